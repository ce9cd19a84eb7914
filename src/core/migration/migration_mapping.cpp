/*
 * Turns the columns of a picked student file into records ready for upload, driven by one constant
 * table of target fields. That table decides which template columns are offered, how a header is
 * guessed and what a mapping must cover, so a change to one entry reaches all of these together.
 * Guessing yields a hash from header text to field key; mapMigrationRows() takes such a hash,
 * checks that it is complete and then builds the records row by row. A problem ends the conversion
 * with a sentence and no rows.
 */
#include "core/migration/migration_mapping.h"

#include "core/files/csv.h"

#include <QRegularExpression>
#include <cmath>

namespace kavrel {

using namespace Qt::StringLiterals;

// Built on the first call and kept until the program ends, so references and pointers to its
// entries stay valid. Entries are filled by position: key, label, aliases, required, the one-of
// group, needsAadhaar. Two flags swapped in an entry would still compile.
const std::vector<MigrationTarget> &migrationTargets() {
  // Guessing walks the entries from top to bottom, so an alias shared by two entries would go to
  // the upper one. Aliases are compared in normalised form: "blood group" and "blood_group" become
  // equal there, but "father's name" ("fathersname") and "father name" ("fathername") do not, so
  // both need listing. Headers that name no person, such as "mobile" or "parent name", lead to the
  // guardian fields.
  static const std::vector<MigrationTarget> targets{
      {u"name"_s, u"Full Name"_s, {u"name"_s, u"student name"_s, u"student's name"_s, u"full name"_s, u"student full name"_s}, false, MigrationOneOf::name, false},
      {u"first_name"_s, u"First Name"_s, {u"first name"_s, u"first_name"_s, u"firstname"_s}, false, MigrationOneOf::name, false},
      {u"last_name"_s, u"Last Name"_s, {u"last name"_s, u"last_name"_s, u"lastname"_s, u"surname"_s}, false, std::nullopt, false},
      {u"date_of_birth"_s, u"Date of Birth"_s, {u"date of birth"_s, u"date_of_birth"_s, u"dob"_s, u"birth date"_s}, true, std::nullopt, false},
      {u"gender"_s, u"Gender"_s, {u"gender"_s, u"sex"_s}, true, std::nullopt, false},
      {u"blood_group"_s, u"Blood Group"_s, {u"blood group"_s, u"blood_group"_s, u"blood"_s}, false, std::nullopt, false},
      {u"category"_s, u"Category"_s, {u"category"_s, u"student category"_s, u"caste category"_s, u"social category"_s}, false, std::nullopt, false},
      {u"nationality"_s, u"Nationality"_s, {u"nationality"_s}, false, std::nullopt, false},
      {u"religion"_s, u"Religion"_s, {u"religion"_s}, false, std::nullopt, false},
      {u"aadhaar"_s, u"Aadhaar / ID No."_s, {u"student aadhaar"_s, u"aadhaar"_s, u"aadhar"_s, u"aadhaar no"_s, u"student aadhar"_s, u"aadhar number"_s, u"aadhaar number"_s, u"id no"_s}, false, std::nullopt, true},
      {u"height"_s, u"Height (In Feet)"_s, {u"height"_s, u"height in feet"_s, u"height (feet)"_s}, false, std::nullopt, false},
      {u"weight"_s, u"Weight (In Kg)"_s, {u"weight"_s, u"weight in kg"_s, u"weight (kg)"_s}, false, std::nullopt, false},
      {u"pen"_s, u"Student P.E.N"_s, {u"p.e.n"_s, u"pen"_s, u"pen no"_s, u"student pen"_s}, false, std::nullopt, false},
      {u"apaar"_s, u"Student APAAR No"_s, {u"apaar no"_s, u"apaar"_s, u"apaar id"_s, u"student apaar"_s}, false, std::nullopt, false},
      {u"smart_card"_s, u"Smart Card Number"_s, {u"smart card no"_s, u"smart card"_s, u"smart_card"_s, u"rfid"_s, u"card no"_s}, false, std::nullopt, false},
      {u"admission_no"_s, u"Admission No."_s, {u"admission no"_s, u"admission_no"_s, u"adm no"_s, u"admno"_s, u"admission number"_s, u"student code"_s, u"code"_s}, true, std::nullopt, false},
      {u"session"_s, u"Session"_s, {u"session"_s, u"academic year"_s, u"academic session"_s, u"year"_s}, false, std::nullopt, false},
      {u"class_name"_s, u"Class"_s, {u"class"_s, u"class name"_s, u"class_name"_s, u"grade"_s, u"standard"_s}, true, std::nullopt, false},
      {u"section_name"_s, u"Section"_s, {u"section"_s, u"section name"_s, u"section_name"_s, u"div"_s, u"division"_s}, true, std::nullopt, false},
      {u"roll_no"_s, u"Roll No."_s, {u"roll no"_s, u"roll_no"_s, u"roll"_s, u"roll number"_s}, false, std::nullopt, false},
      {u"session_status"_s, u"Session Status"_s, {u"session status"_s, u"session_status"_s, u"result"_s, u"year result"_s, u"promotion status"_s}, false, std::nullopt, false},
      {u"orig_admission_date"_s, u"Admission Date"_s, {u"admission date"_s, u"orig_admission_date"_s, u"date of admission"_s, u"doa"_s, u"joining date"_s}, false, std::nullopt, false},
      {u"admission_type"_s, u"Admission Type"_s, {u"admission type"_s, u"admission_type"_s}, false, std::nullopt, false},
      {u"previous_school"_s, u"Previous School"_s, {u"previous school"_s, u"previous_school"_s, u"last school"_s}, false, std::nullopt, false},
      {u"reg_no"_s, u"Registration No"_s, {u"registration no"_s, u"reg no"_s, u"reg_no"_s, u"registration number"_s}, false, std::nullopt, false},
      {u"fee_plan"_s, u"Fee Plan"_s, {u"fee plan"_s, u"fee_plan"_s}, false, std::nullopt, false},
      {u"prev_course"_s, u"Course / Class Name"_s, {u"previous course"_s, u"previous class"_s, u"course"_s, u"course name"_s, u"prev_course"_s}, false, std::nullopt, false},
      {u"prev_passing_year"_s, u"Passing Year"_s, {u"passing year"_s, u"year of passing"_s, u"prev_passing_year"_s}, false, std::nullopt, false},
      {u"prev_marks"_s, u"Total Marks / Grade"_s, {u"total marks"_s, u"marks"_s, u"previous marks"_s, u"prev_marks"_s}, false, std::nullopt, false},
      {u"prev_institution"_s, u"College / School Name"_s, {u"college name"_s, u"school name"_s, u"previous institution"_s, u"prev_institution"_s}, false, std::nullopt, false},
      {u"email"_s, u"Email"_s, {u"student email"_s, u"student_email"_s, u"email"_s, u"email id"_s}, false, std::nullopt, false},
      {u"phone"_s, u"Contact No."_s, {u"student phone"_s, u"student mobile"_s, u"student contact"_s, u"phone"_s, u"contact"_s, u"contact no"_s, u"contact number"_s, u"phone no"_s}, false, MigrationOneOf::mobile, false},
      {u"address"_s, u"Residential Address"_s, {u"address"_s, u"residential address"_s, u"current address"_s}, false, std::nullopt, false},
      {u"permanent_address"_s, u"Permanent Address"_s, {u"permanent address"_s, u"permanent_address"_s}, false, std::nullopt, false},
      {u"state"_s, u"State"_s, {u"state"_s}, false, std::nullopt, false},
      {u"city"_s, u"City"_s, {u"city"_s, u"town"_s}, false, std::nullopt, false},
      {u"pincode"_s, u"Pincode"_s, {u"pincode"_s, u"pin code"_s, u"pin"_s, u"zip"_s}, false, std::nullopt, false},
      {u"father_name"_s, u"Father's Name"_s, {u"father's name"_s, u"father name"_s, u"father_name"_s, u"father"_s}, false, MigrationOneOf::parent, false},
      {u"father_phone"_s, u"Father's Contact"_s, {u"father's phone"_s, u"father phone"_s, u"father_phone"_s, u"father mobile"_s, u"father's contact"_s, u"father contact"_s}, false, MigrationOneOf::mobile, false},
      {u"father_email"_s, u"Father's Email"_s, {u"father's email"_s, u"father email"_s, u"father_email"_s}, false, std::nullopt, false},
      {u"father_occupation"_s, u"Father's Occupation"_s, {u"father's occupation"_s, u"father occupation"_s, u"father_occupation"_s}, false, std::nullopt, false},
      {u"father_qualification"_s, u"Father's Qualification"_s, {u"father qualification"_s, u"father_qualification"_s, u"father's education"_s}, false, std::nullopt, false},
      {u"father_aadhaar"_s, u"Father's Aadhaar"_s, {u"father's aadhaar"_s, u"father aadhaar"_s, u"father_aadhaar"_s, u"father's aadhar"_s, u"father's aadhar number"_s, u"father aadhar number"_s}, false, std::nullopt, true},
      {u"mother_name"_s, u"Mother's Name"_s, {u"mother's name"_s, u"mother name"_s, u"mother_name"_s, u"mother"_s}, false, MigrationOneOf::parent, false},
      {u"mother_phone"_s, u"Mother's Contact"_s, {u"mother's phone"_s, u"mother phone"_s, u"mother_phone"_s, u"mother mobile"_s, u"mother's contact"_s, u"mother contact"_s}, false, MigrationOneOf::mobile, false},
      {u"mother_email"_s, u"Mother's Email"_s, {u"mother's email"_s, u"mother email"_s, u"mother_email"_s}, false, std::nullopt, false},
      {u"mother_occupation"_s, u"Mother's Occupation"_s, {u"mother's occupation"_s, u"mother occupation"_s, u"mother_occupation"_s}, false, std::nullopt, false},
      {u"mother_qualification"_s, u"Mother's Qualification"_s, {u"mother qualification"_s, u"mother_qualification"_s, u"mother's education"_s}, false, std::nullopt, false},
      {u"mother_aadhaar"_s, u"Mother's Aadhaar"_s, {u"mother's aadhaar"_s, u"mother aadhaar"_s, u"mother_aadhaar"_s, u"mother's aadhar"_s, u"mother's aadhar number"_s, u"mother aadhar number"_s}, false, std::nullopt, true},
      {u"guardian_name"_s, u"Guardian (if different)"_s, {u"guardian name"_s, u"guardian_name"_s, u"guardian"_s, u"parent name"_s, u"parent"_s}, false, MigrationOneOf::parent, false},
      {u"guardian_phone"_s, u"Guardian Phone"_s, {u"guardian phone"_s, u"guardian_phone"_s, u"parent phone"_s, u"mobile"_s, u"guardian mobile"_s}, false, MigrationOneOf::mobile, false},
      {u"guardian_email"_s, u"Guardian Email"_s, {u"guardian email"_s, u"guardian_email"_s, u"parent email"_s}, false, std::nullopt, false},
      {u"guardian_relation"_s, u"Relation"_s, {u"relation"_s, u"guardian relation"_s, u"relationship"_s}, false, std::nullopt, false},
      {u"hostel_required"_s, u"Hostel Required"_s, {u"hostel required"_s, u"hostel_required"_s, u"hostel"_s}, false, std::nullopt, false},
      {u"hostel_name"_s, u"Hostel Name"_s, {u"hostel name"_s, u"hostel_name"_s}, false, std::nullopt, false},
      {u"hostel_room"_s, u"Hostel Room No"_s, {u"hostel room no"_s, u"hostel room"_s, u"room no"_s, u"hostel_room"_s}, false, std::nullopt, false},
      {u"transport_required"_s, u"Transport Required"_s, {u"transport required"_s, u"transport_required"_s, u"transport"_s}, false, std::nullopt, false},
      {u"transport_route"_s, u"Transport Route Name"_s, {u"transport route name"_s, u"transport route"_s, u"route"_s, u"route name"_s, u"transport_route"_s}, false, std::nullopt, false},
      {u"bus_no"_s, u"Bus No"_s, {u"bus no"_s, u"bus number"_s, u"bus_no"_s}, false, std::nullopt, false},
      {u"legacy_id"_s, u"Legacy ID"_s, {u"legacy id"_s, u"legacy_id"_s, u"old id"_s, u"student id"_s}, false, std::nullopt, false},
      {u"prior_dues"_s, u"Prior Dues"_s, {u"prior dues"_s, u"prior_dues"_s, u"dues"_s, u"opening balance"_s, u"balance"_s}, false, std::nullopt, false},
      {u"remarks"_s, u"Remarks"_s, {u"remarks"_s, u"admission remarks"_s, u"notes"_s}, false, std::nullopt, false},
  };
  return targets;
}

// The key must match exactly, case included; an unknown or empty one gives null. The pointer leads
// into the static table, so the caller does not own it.
const MigrationTarget *migrationTarget(const QString &key) {
  for (const MigrationTarget &t : migrationTargets())
    if (t.key == key) return &t;
  return nullptr;
}

// Full Name and First Name both read "Required", although mapping either one satisfies
// migrationMissingFields(). The Aadhaar fields of student, father and mother are "Required" while
// requireAadhaar is set and "Optional" otherwise.
QString migrationRequiredText(const MigrationTarget &target, bool requireAadhaar) {
  if (target.required || (target.needsAadhaar && requireAadhaar) || target.oneOf == MigrationOneOf::name) return u"Required"_s;
  if (target.oneOf == MigrationOneOf::parent) return u"Required: any one parent's name"_s;
  if (target.oneOf == MigrationOneOf::mobile) return u"Required: any one mobile number"_s;
  return u"Optional"_s;
}

// The two name parts are left out because mapMigrationRows() derives them from the full name.
// Headers and sample rows are built from this same list, which keeps the three aligned column by
// column.
QStringList migrationTemplateColumns() {
  QStringList out;
  for (const MigrationTarget &t : migrationTargets())
    if (t.key != u"first_name"_s && t.key != u"last_name"_s) out << t.key;
  return out;
}

// The star marks fields whose text is exactly "Required": the name column becomes "Full Name *",
// while Father's Name, needed only as one of a group, gets none. A filled template still maps
// back, because normMigrationHeader() drops the star and the space before the label is compared.
QStringList migrationTemplateHeaders(bool requireAadhaar) {
  QStringList out;
  for (const QString &key : migrationTemplateColumns()) {
    // Dereferenced without a null check because the key was just read from the same table.
    const MigrationTarget &t = *migrationTarget(key);
    out << t.label + (migrationRequiredText(t, requireAadhaar) == u"Required"_s ? u" *"_s : QString());
  }
  return out;
}

// The samples are held by key and then laid out through migrationTemplateColumns(), since a QHash
// has no order of its own. A column without a sample, such as hostel_name, becomes an empty cell,
// because value() gives an empty string for an absent key.
QList<QStringList> migrationTemplateSamples() {
  const QHash<QString, QString> first{
      {u"name"_s, u"Aarav Kulkarni"_s}, {u"date_of_birth"_s, u"2012-06-14"_s}, {u"gender"_s, u"Male"_s},
      {u"blood_group"_s, u"B+"_s}, {u"category"_s, u"General"_s}, {u"nationality"_s, u"Indian"_s}, {u"religion"_s, u"Hindu"_s},
      {u"aadhaar"_s, u"4821 7390 5614"_s}, {u"height"_s, u"4.8"_s}, {u"weight"_s, u"38"_s}, {u"admission_no"_s, u"ADM2025001"_s},
      {u"session"_s, u"2025-26"_s}, {u"class_name"_s, u"Class 7"_s}, {u"section_name"_s, u"A"_s}, {u"roll_no"_s, u"12"_s},
      {u"session_status"_s, u"Promoted"_s}, {u"orig_admission_date"_s, u"2025-04-03"_s}, {u"admission_type"_s, u"New"_s},
      {u"previous_school"_s, u"Sunrise Public School"_s}, {u"reg_no"_s, u"REG-2025-10231"_s}, {u"fee_plan"_s, u"REGULAR"_s},
      {u"prev_course"_s, u"Class 6"_s}, {u"prev_passing_year"_s, u"2025"_s}, {u"prev_marks"_s, u"82%"_s},
      {u"prev_institution"_s, u"Sunrise Public School"_s}, {u"phone"_s, u"9822012345"_s},
      {u"address"_s, u"14 Lake View Road, Kothrud"_s}, {u"permanent_address"_s, u"14 Lake View Road, Kothrud"_s},
      {u"state"_s, u"Maharashtra"_s}, {u"city"_s, u"Pune"_s}, {u"pincode"_s, u"411005"_s}, {u"father_name"_s, u"Sameer Kulkarni"_s},
      {u"father_phone"_s, u"9822012345"_s}, {u"father_email"_s, u"parent@example.com"_s}, {u"father_occupation"_s, u"Engineer"_s},
      {u"father_qualification"_s, u"Graduate"_s}, {u"father_aadhaar"_s, u"5932 8401 6725"_s},
      {u"mother_name"_s, u"Neha Kulkarni"_s}, {u"mother_phone"_s, u"9822067890"_s}, {u"mother_occupation"_s, u"Teacher"_s},
      {u"mother_qualification"_s, u"Post Graduate"_s}, {u"mother_aadhaar"_s, u"6043 9512 7836"_s}, {u"hostel_required"_s, u"No"_s},
      {u"transport_required"_s, u"Both Way"_s}, {u"transport_route"_s, u"Route 3"_s}, {u"bus_no"_s, u"MH12 AB 1234"_s},
      {u"prior_dues"_s, u"0"_s}, {u"remarks"_s, u"Joined in Class 7"_s}};
  // The second row repeats the student under the same admission number with a later session and
  // class, which shows how a further year is entered. Fields not copied, such as the address, stay
  // blank in it.
  QHash<QString, QString> second;
  // A key mistyped in this list would insert an empty string and raise no error, so the names must
  // match those in the table.
  for (const char *key : {"name", "date_of_birth", "gender", "aadhaar", "admission_no", "roll_no", "section_name", "father_name",
                          "father_phone", "father_aadhaar", "mother_name", "mother_aadhaar"})
    second.insert(QString::fromLatin1(key), first.value(QString::fromLatin1(key)));
  second.insert(u"session"_s, u"2026-27"_s);
  second.insert(u"class_name"_s, u"Class 8"_s);
  // Two empty rows are created up front so that out[0] and out[1] exist before cells are appended
  // to them.
  QList<QStringList> out{{}, {}};
  for (const QString &key : migrationTemplateColumns()) {
    out[0] << first.value(key);
    out[1] << second.value(key);
  }
  return out;
}

// "Father's Name *" and "fathers_name" both become "fathersname". A header written wholly in
// another script ends up empty, which guessMigrationField() treats as no match.
QString normMigrationHeader(const QString &text) {
  QString out;
  for (const QChar c : text.toLower())
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out.append(c);
  return out;
}

// The whole normalised text has to be equal; there is no partial or closest match. "Student Name
// (Full)" becomes "studentnamefull", which equals no label, key or alias, so the column stays
// unmapped.
QString guessMigrationField(const QString &header) {
  const QString norm = normMigrationHeader(header);
  if (norm.isEmpty()) return {};
  for (const MigrationTarget &t : migrationTargets()) {
    if (normMigrationHeader(t.label) == norm || normMigrationHeader(t.key) == norm) return t.key;
    for (const QString &alias : t.aliases)
      if (normMigrationHeader(alias) == norm) return t.key;
  }
  return {};
}

// A header whose field is already taken gets no second choice: in a file with "Name" and then
// "Full Name", the second is left out. Headers that are left out are absent from the hash, and
// mapMigrationRows() skips their columns.
QHash<QString, QString> autoMapHeaders(const QStringList &headers) {
  QHash<QString, QString> out;
  QStringList claimed;
  for (const QString &h : headers) {
    const QString key = guessMigrationField(h);
    if (key.isEmpty() || claimed.contains(key)) continue;
    out.insert(h, key);
    claimed << key;
  }
  return out;
}

// Takes field keys, not header texts; repeated or empty keys make no difference. With nothing
// mapped it returns 5 labels and 3 phrases, so 8 entries, and 11 when requireAadhaar adds the
// three Aadhaar labels.
QStringList migrationMissingFields(const QStringList &mappedKeys, bool requireAadhaar) {
  QStringList out;
  for (const MigrationTarget &t : migrationTargets())
    if ((t.required || (t.needsAadhaar && requireAadhaar)) && !mappedKeys.contains(t.key)) out << t.label;
  // One mapped member is enough for a group, so Mother's Name alone covers the parent group.
  // Membership comes from the table's oneOf value, so a new field joins a group through its entry.
  const auto anyMapped = [&](MigrationOneOf group) {
    for (const MigrationTarget &t : migrationTargets())
      if (t.oneOf == group && mappedKeys.contains(t.key)) return true;
    return false;
  };
  // These phrases spell out the members of each group by hand, so they have to be edited along
  // with the table when a group gains or loses a field.
  if (!anyMapped(MigrationOneOf::name)) out << u"the student's name (Full Name, or First Name)"_s;
  if (!anyMapped(MigrationOneOf::parent)) out << u"a parent's name (Father's, Mother's or Guardian Name)"_s;
  if (!anyMapped(MigrationOneOf::mobile)) out << u"a mobile number (Contact No., or Father's, Mother's or Guardian Phone)"_s;
  return out;
}

namespace {

// Empty cells are stored as null, so the presence of a key does not mean there is a value. The
// get<std::string>() calls below depend on this test, since reading null as a string throws.
bool holds(const Json &record, const char *key) { return record.contains(key) && !record[key].is_null(); }

// Whole numbers first, then decimals; anything else (and not-a-number) is 0.
Json duesNumber(const QString &text) {
  const QString t = text.trimmed();
  bool ok = false;
  // The integer parse comes first so that "1200" is stored as the whole number 1200; "1200.50"
  // fails it and is then read as the decimal 1200.5.
  const qlonglong whole = t.toLongLong(&ok);
  if (ok) return Json(whole);
  const double d = t.toDouble(&ok);
  if (ok && !std::isnan(d)) return Json(d);
  return Json(0);
}

} // namespace

// The mapping is checked once for the file, then the rows are converted in order. Within a row the
// order matters: cells are copied, dues become a number, the full name is split, and only then are
// the needed values checked, which lets a sheet with just Full Name pass the test on first_name. A
// file without data rows gives no error and an empty list.
MigrationRowsResult mapMigrationRows(const QStringList &headers, const QList<QStringList> &rows,
                                     const QHash<QString, QString> &mapping, bool requireAadhaar) {
  MigrationRowsResult out;
  // This asks whether the columns are mapped, not whether their cells are filled. An empty Class
  // cell passes as null, because the check inside the loop looks at the admission number and first
  // name alone.
  const QStringList missing = migrationMissingFields(mapping.values(), requireAadhaar);
  if (!missing.isEmpty()) {
    out.error = u"Map a source column to "_s + missing.join(u", "_s) + u" before uploading"_s;
    return out;
  }
  static const QRegularExpression space(u"\\s+"_s);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    Json record = Json::object();
    for (qsizetype j = 0; j < headers.size(); ++j) {
      // A header that is not in the mapping gives an empty key, and its column is dropped from the
      // upload.
      const QString key = mapping.value(headers[j]);
      if (key.isEmpty()) continue;
      // A row shorter than the header line is read as if its missing cells were empty; without the
      // size test the index would run past the end. Cells beyond the last header are ignored,
      // because j runs over the headers.
      const QString cell = csvTrimmed(j < rows[i].size() ? rows[i][j] : QString());
      // An empty cell is written as null rather than left out, so the record still names the
      // mapped field.
      record[ss(key)] = cell.isEmpty() ? Json(nullptr) : Json(ss(cell));
    }
    // The loop above stored the cell as text, so reading a string is valid here, and from here on
    // the field is a number. An empty cell stays null instead of turning into 0.
    if (holds(record, "prior_dues")) record["prior_dues"] = duesNumber(qs(record["prior_dues"].get<std::string>()));
    // A filled first name column wins: the full name is split only when first_name is absent or
    // empty.
    if (holds(record, "name") && !holds(record, "first_name")) {
      // Runs of spaces count as one gap. "Aarav Dev Kulkarni" gives the first name "Aarav" and the
      // last name "Dev Kulkarni"; a single word sets no last name, and a last name from its own
      // column is kept.
      const QStringList words = qs(record["name"].get<std::string>()).split(space, Qt::SkipEmptyParts);
      if (!words.isEmpty()) {
        record["first_name"] = ss(words.front());
        if (!holds(record, "last_name") && words.size() > 1) record["last_name"] = ss(words.mid(1).join(u' '));
      }
    }
    if (!holds(record, "admission_no") || !holds(record, "first_name")) {
      // i counts data rows from 0 and the header takes the first line, so i = 0 is reported as row
      // 2, matching the numbering of a spreadsheet with one record per line.
      out.error = u"Row "_s + QString::number(i + 2) + u": Admission No. and Full Name are required"_s;
      // Rows converted before the failing one are thrown away, so the caller gets the whole file
      // or none of it.
      out.rows.clear();
      return out;
    }
    out.rows.push_back(std::move(record));
  }
  return out;
}

// A row that is not an object counts as not bad; the is_object() test comes first because asking
// such a value for a member would throw. The two words are compared exactly, case included.
bool migrationRowBad(const Json &row) {
  const Json status = row.is_object() ? row.value("status", Json()) : Json();
  return status == Json("invalid") || status == Json("failed");
}

} // namespace kavrel
