/*
 * Turns student and staff records, academic years and school settings into the texts of identity
 * cards. studentCard and staffCard build one IdCardPerson each, with labels from sectionLabels and
 * a date from idCardValidTill prepared by the caller; cardDataOf then joins a person with the
 * school's settings. Cards are filtered by cardVisible, which compares the trimmed department and
 * designation and searches the details. Missing values become a dash where a card would otherwise
 * show a gap, and stay empty where they are searched.
 */
#include "features/id_cards/id_card_people.h"
#include "core/values/month_names.h"

#include <QRegularExpression>

namespace kavrel::id_cards {

namespace {
const QString dash = u"\u2014"_s;

// A row that is no object, a missing key and a null all read as empty text, so callers can pass
// server rows unchecked.
QString text(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return textOf(*it);
}
QString profileText(const Json &profile, const char *key) { return text(profile, key); }
QString orDash(const QString &s) { return s.isEmpty() ? dash : s; }
// Trims before testing, so a value of blanks does not stop the search for the next key. Gives the
// dash when no key is filled.
QString firstFilled(const Json &profile, std::initializer_list<const char *> keys) {
  for (const char *k : keys)
    if (const QString v = profileText(profile, k).trimmed(); !v.isEmpty()) return v;
  return dash;
}
QString valueOr(const std::optional<QString> &v) { return v.value_or(QString()); }
} // namespace

// Takes the year marked current, else the first in the list, and reads the end year from its name.
// When that gives no two numbers, the date follows from today.
QString idCardValidTill(const std::vector<Json> &academicYears, QDate today) {
  const Json *year = nullptr;
  for (const Json &y : academicYears)
    if (y.is_object() && y.value("is_current", Json(false)) == Json(true)) {
      year = &y;
      break;
    }
  if (!year && !academicYears.empty()) year = &academicYears.front();
  if (year) {
    QString name = text(*year, "name");
    // The code is used when the name is absent or null; a name that is present but has no years in
    // it leads to the fallback on today.
    if (!year->is_object() || !year->contains("name") || (*year)["name"].is_null()) name = text(*year, "code");
    QStringList runs;
    // Collects the runs of digits: "2025-26" gives 2025 and 26, and 26 becomes 2026 below. Numbers
    // too long for toLongLong leave their flag false and end in the fallback too.
    for (const auto &m : QRegularExpression(u"\\d+"_s).globalMatch(name)) runs << m.captured();
    bool okA = false, okB = false;
    const qint64 a = runs.size() >= 2 ? runs[0].toLongLong(&okA) : 0;
    qint64 b = runs.size() >= 2 ? runs[1].toLongLong(&okB) : 0;
    if (okA && okB) {
      if (b < 100) {
        // a two-digit end year belongs to the century of the start, or to the next one when
        // the session crosses it ("2099-00" ends in 2100)
        b += (a / 100) * 100;
        if (b < a) b += 100;
      }
      return u"31 Mar "_s + QString::number(b);
    }
  }
  // The session is taken to end on 31 March: 15 Mar 2026 gives 2026, 1 Apr 2026 gives 2027.
  const int y = today.month() <= 3 ? today.year() : today.year() + 1;
  return u"31 Mar "_s + QString::number(y);
}

QString idCardDob(const std::optional<QString> &dateOfBirth, const QString &fallback) {
  const QString stored = valueOr(dateOfBirth).trimmed();
  // The first ten characters are the date part, so a stored timestamp such as 2014-06-09T00:00:00
  // reads as well. The fallback is shown as written, without parsing.
  const QDate d = QDate::fromString(stored.left(10), Qt::ISODate);
  if (d.isValid()) return slashDate(d);
  return fallback.isEmpty() ? dash : fallback;
}

QString placeholderEmail(CardPopulation population, const QString &slug) {
  QString word;
  // Keeps ASCII letters and digits only, so green-hill becomes greenhill; a slug with none of them
  // falls back to a fixed word.
  for (QChar c : slug)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) word += c;
  if (word.isEmpty()) word = u"school"_s;
  return (population == CardPopulation::student ? u"student@"_s : u"staff@"_s) + word + u".edu.in"_s;
}

QString schoolAddressOf(const Json &general) {
  const auto join = [](const QStringList &parts, const QString &by) {
    QStringList kept;
    for (const QString &p : parts)
      if (!p.isEmpty()) kept << p;
    return kept.join(by);
  };
  // City and state are joined by a space first and then count as one part. Empty parts are
  // dropped, so a missing one leaves no stray comma.
  const QString cityState = join({text(general, "city").trimmed(), text(general, "state").trimmed()}, u" "_s);
  return join({text(general, "address").trimmed(), cityState, text(general, "pincode").trimmed()}, u", "_s);
}

QMap<QString, QString> sectionLabels(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  QMap<QString, QString> classNames;
  for (const Json &c : classes) classNames.insert(text(c, "id"), text(c, "name"));
  QMap<QString, QString> out;
  // "Class 5" and "B" give "Class 5 B". A section whose class is unknown keeps its own name, with
  // the leading space trimmed away. For a repeated id the later row wins.
  for (const Json &s : sections)
    out.insert(text(s, "id"), QString(classNames.value(text(s, "class_id")) + u" "_s + text(s, "name")).trimmed());
  return out;
}

IdCardPerson studentCard(const StudentRecord &s, const QMap<QString, QString> &labels, const QString &validTill,
                         const QString &slug) {
  const Json &p = s.profile;
  IdCardPerson c;
  c.id = s.id;
  c.name = s.name();
  const QString roll = valueOr(s.rollNo), dob = valueOr(s.dateOfBirth);
  const QString father = profileText(p, "fatherName"), guardian = profileText(p, "guardianName"),
                mother = profileText(p, "motherName");
  // searchTextOf matches these values, so they stay raw: a missing one adds no dash to the search,
  // and the birth date is found in its stored form.
  c.details = {{u"Admission No"_s, s.admissionNo},       {u"Roll No"_s, roll},
               {u"Date of Birth"_s, dob},                {u"Blood Group"_s, profileText(p, "bloodGroup")},
               {u"Father's Name"_s, father},             {u"Phone"_s, profileText(p, "phone")}};
  c.sectionId = s.sectionId;
  // No section, or one missing from labels, gives an empty label that shows as a dash.
  const QString label = s.sectionId ? labels.value(*s.sectionId) : QString();
  c.fields = {{u"classDesig"_s, orDash(label)},
              {u"idNo"_s, roll.isEmpty() ? s.admissionNo : roll},
              {u"blood"_s, orDash(profileText(p, "bloodGroup"))},
              {u"address"_s, profileText(p, "address")},
              {u"phone"_s, orDash(profileText(p, "phone"))},
              {u"validTill"_s, validTill}};
  c.emergencyName = firstFilled(p, {"fatherName", "guardianName", "motherName"});
  // the relation names whoever gave the name above
  c.emergencyRelation = !father.trimmed().isEmpty()     ? u"Father"_s
                        : !guardian.trimmed().isEmpty() ? u"Guardian"_s
                        : !mother.trimmed().isEmpty()   ? u"Mother"_s
                                                        : dash;
  c.emergencyPhone = firstFilled(p, {"fatherContact", "contact", "phone"});
  const QString email = profileText(p, "email");
  c.email = email.isEmpty() ? placeholderEmail(CardPopulation::student, slug) : email;
  // At most one of the three is printed, father before guardian before mother, so the back has two
  // or three lines.
  if (!father.isEmpty()) c.backLines << qMakePair(u"Father's Name"_s, father);
  else if (!guardian.isEmpty()) c.backLines << qMakePair(u"Guardian"_s, guardian);
  else if (!mother.isEmpty()) c.backLines << qMakePair(u"Mother's Name"_s, mother);
  c.backLines << qMakePair(u"DOB"_s, idCardDob(s.dateOfBirth, profileText(p, "dob")))
              << qMakePair(u"Admission No"_s, s.admissionNo);
  return c;
}

IdCardPerson staffCard(const StaffRecord &s, const QString &validTill, const QString &slug) {
  const Json &p = s.profile;
  IdCardPerson c;
  c.id = s.id;
  c.name = s.name();
  const QString department = profileText(p, "department"), phone = valueOr(s.phone), email = valueOr(s.email);
  c.details = {{u"Employee No"_s, s.employeeNo},  {u"Designation"_s, s.designation}, {u"Department"_s, department},
               {u"Blood Group"_s, profileText(p, "bloodGroup")}, {u"Phone"_s, phone}, {u"Email"_s, email}};
  // Trimmed because cardVisible compares them exactly with the filter's choice, and choicesWith
  // trims its entries too.
  c.department = department.trimmed();
  c.designation = s.designation.trimmed();
  const QString role = profileText(p, "role");
  c.fields = {{u"classDesig"_s, role.isEmpty() ? s.designation : role},
              {u"idNo"_s, s.employeeNo},
              {u"blood"_s, orDash(profileText(p, "bloodGroup"))},
              {u"address"_s, profileText(p, "address")},
              {u"phone"_s, orDash(phone)},
              {u"validTill"_s, validTill}};
  c.emergencyName = firstFilled(p, {"emergencyName", "emergencyContactName"});
  c.emergencyRelation = orDash(profileText(p, "emergencyRelation").trimmed());
  c.emergencyPhone = firstFilled(p, {"emergencyContact", "emergencyPhone"});
  c.email = email.isEmpty() ? placeholderEmail(CardPopulation::employee, slug) : email;
  QString dept = department.trimmed();
  // The designation fills the department line when the record names no department.
  if (dept.isEmpty()) dept = s.designation.trimmed();
  c.backLines = {{u"Join Date"_s, orDash(profileText(p, "joiningDate").trimmed())},
                 {u"Department"_s, orDash(dept)},
                 {u"Employee ID"_s, s.employeeNo}};
  return c;
}

// Merges both lists in order, options first, keeping the first of equal entries. The comparison is
// case-sensitive, so "Math" and "math" both stay.
QStringList choicesWith(const QStringList &options, const QStringList &values) {
  QStringList out;
  for (const QStringList *list : {&options, &values})
    for (const QString &v : *list) {
      const QString t = v.trimmed();
      if (!t.isEmpty() && !out.contains(t)) out << t;
    }
  return out;
}

// person may be null, as in sampleCardData: the school's part is filled, the emergency texts are
// dashes and the personal ones stay empty.
IdCardData cardDataOf(const CardSetting &setting, const IdCardPerson *person) {
  IdCardData d;
  d.school = setting.school.isEmpty() ? u"School"_s : setting.school;
  d.brand = u"Kavrel AI"_s;
  d.tagline = u"Learn \u00B7 Grow \u00B7 Lead"_s;
  d.website = text(setting.general, "website").trimmed();
  d.schoolAddress = schoolAddressOf(setting.general);
  d.isStaff = setting.population == CardPopulation::employee;
  d.emergencyName = d.emergencyRelation = d.emergencyPhone = dash;
  if (person) {
    d.name = person->name;
    d.fields = person->fields;
    d.emergencyName = person->emergencyName;
    d.emergencyRelation = person->emergencyRelation;
    d.emergencyPhone = person->emergencyPhone;
    d.email = person->email;
    d.backLines = person->backLines;
  }
  // Read from the fields copied above, so it must follow them; it is empty without a person.
  d.validTill = d.fields.value(u"validTill"_s);
  return d;
}

IdCardData sampleCardData(const CardSetting &setting) {
  IdCardData d = cardDataOf(setting, nullptr);
  const bool staff = setting.population == CardPopulation::employee;
  d.name = staff ? u"Meera Iyer"_s : u"Aarav Sharma"_s;
  d.fields = {{u"classDesig"_s, staff ? u"Asst. Professor"_s : u"Class 5 \u00B7 B"_s},
              {u"idNo"_s, staff ? u"EMP-001"_s : u"R-001"_s},
              {u"blood"_s, u"B+"_s},
              {u"phone"_s, u"+91 98765 43210"_s},
              {u"validTill"_s, u"31 Mar 2027"_s}};
  // Set again by hand, because cardDataOf read it before the sample fields existed.
  d.validTill = u"31 Mar 2027"_s;
  return d;
}

QString searchTextOf(const IdCardPerson &card) {
  QStringList values;
  for (const auto &[label, value] : card.details) values << value;
  // Only the values are searched, not their labels. The query can run across neighbouring values,
  // since they are joined by a space.
  return (card.name + u" "_s + values.join(u" "_s)).toLower();
}

bool cardVisible(const IdCardPerson &card, const CardFilter &f) {
  const bool students = f.population == CardPopulation::student;
  // For students an empty pick list means all of them; for staff under "Particular Employee" it
  // means none.
  if (students && !f.picked.isEmpty() && !f.picked.contains(card.id)) return false;
  if (f.sectionId && card.sectionId != f.sectionId) return false;
  if (!students) {
    if (f.scope == u"Department Wise") {
      // Until a choice is made the first department in the list applies. With an empty list the
      // wanted name is empty, which matches cards without a department.
      const QString want = f.department.value_or(f.departments.value(0));
      if (card.department != want) return false;
    } else if (f.scope == u"Designation Wise") {
      const QString want = f.designation.value_or(f.designations.value(0));
      if (card.designation != want) return false;
    } else if (f.scope == u"Particular Employee") {
      if (!f.picked.contains(card.id)) return false;
    }
  }
  const QString q = f.query.trimmed().toLower();
  // Both sides are lower-cased, and a blank query lets through every card that passed the tests
  // above.
  return q.isEmpty() || searchTextOf(card).contains(q);
}

} // namespace kavrel::id_cards
