/*
 * Describes the form of each certificate kind and holds the rules for filling, checking and
 * printing it. The catalogue gives a kind its fields; certFill offers starting values that fields
 * pick by their fill key, and typed values then travel as a map from field key to text.
 * missingCertField looks for blanks, certFieldProblem judges one field, and certCheck compares
 * fields with each other, so a form needs all three. From the same map come the printed rows, the
 * attendance figures and the leaving details. Dates stay text in year-month-day form and are
 * compared as such.
 */
#include "core/academic/certificates.h"

#include "core/values/month_names.h"
#include "core/files/csv.h"
#include "core/values/clock.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace kavrel {

namespace {

QString trim(const QString &t) { return csvTrimmed(t); }
QString valueOf(const CertValues &v, const QString &key) { return v.value(key); }

CertField text(const char *key, const char *label, bool required = false) {
  return {.key = QString::fromUtf8(key), .label = QString::fromUtf8(label), .required = required};
}
CertField withType(CertField f, const char *type) {
  f.type = QString::fromLatin1(type);
  return f;
}
// notBefore is the key of another field in the same form, the one whose date this one must not
// precede; without it the field has no lower limit.
CertField date(const char *key, const char *label, bool required, bool notFuture, const char *notBefore = nullptr) {
  CertField f = withType(text(key, label, required), "date");
  f.notFuture = notFuture;
  if (notBefore) f.notBefore = QString::fromLatin1(notBefore);
  return f;
}
// count marks a figure that must be whole, such as days or a year; amounts of money pass false and
// may have decimals.
CertField number(const char *key, const char *label, bool required, bool count) {
  CertField f = withType(text(key, label, required), "number");
  f.count = count;
  return f;
}
// A field has either fixed options or the name of a list in from; the fields that use from pass no
// options of their own.
CertField choose(const char *key, const char *label, bool required, QStringList options, const char *from = nullptr) {
  CertField f = withType(text(key, label, required), "select");
  f.options = std::move(options);
  if (from) f.optionsFrom = QString::fromLatin1(from);
  return f;
}
// fill has to be one of the keys certFill writes, which may differ from the field's own key:
// enrollmentNumber is filled from "enrollment".
CertField filled(CertField f, const char *fill) {
  f.fill = QString::fromLatin1(fill);
  return f;
}
// The role lets certRegisterKey find a field by its part in the attendance register, whatever key
// the field has.
CertField role(CertField f, const char *r) {
  f.registerRole = QString::fromLatin1(r);
  return f;
}

// Puts the reference number first and the purpose last around a kind's own fields. The order is
// also that of the printed rows and of the search for the first missing field.
std::vector<CertField> framed(std::vector<CertField> middle, bool purpose = true) {
  std::vector<CertField> out{text("referenceNo", "Reference No", true)};
  for (CertField &f : middle) out.push_back(std::move(f));
  if (purpose) out.push_back(text("purpose", "Purpose", true));
  return out;
}

const std::map<QString, std::vector<CertField>> &catalogue() {
  static const std::map<QString, std::vector<CertField>> m = [] {
    std::map<QString, std::vector<CertField>> c;
    const CertField dob = filled(date("dob", "DOB", true, true), "dob");
    const CertField roll = filled(text("rollNo", "Roll No", true), "rollNo");
    const CertField designation =
        filled(choose("designation", "Designation", true, {}, "designations"), "designation");
    c[u"bonafide"_s] = framed({dob, roll});
    // The one kind without a purpose field: it has a leaving reason instead, which leavingDetails
    // reads first. The leaving date may lie in the future but not before the admission date.
    c[u"transfer"_s] = framed(
        {filled(text("enrollmentNumber", "Enrollment Number", true), "enrollment"),
         filled(text("penNumber", "PEN Number", true), "pen"),
         filled(text("aaparNumber", "AAPAR Number", true), "apaar"),
         filled(choose("guardianRelation", "Guardian Relation", false, {u"Father"_s, u"Mother"_s, u"Guardian"_s}),
                "guardianRelation"),
         choose("qualifiedHigher", "Candidate Qualified For Higher Classes", true, {u"Yes"_s, u"No"_s}),
         filled(date("admissionDate", "Admission Date", true, true), "admissionDate"),
         date("leavingDate", "Leaving Date", true, false, "admissionDate"),
         number("totalWorkingDays", "Total Working Days", false, true),
         number("totalPresent", "Total Present", false, true), text("extraActivity", "Extra Activity(If Any)"),
         text("candidateCharacter", "Candidate Character", true), text("leavingReason", "Leaving Reason", true),
         number("dueAmount", "Due Amount(If any)", false, false)},
        false);
    c[u"character"_s] = framed({dob, roll, text("character", "Character / Conduct", true)});
    c[u"study"_s] = framed({text("classStudied", "Class Studied", true),
                            choose("fromSession", "From Session", true, {}, "sessions"),
                            choose("toSession", "To Session", true, {}, "sessions")});
    c[u"conduct"_s] = framed({date("periodFrom", "Period From", true, true),
                              date("periodTo", "Period To", true, true, "periodFrom"),
                              text("conduct", "Conduct", true)});
    c[u"migration"_s] = framed({filled(text("enrollmentNumber", "Enrollment Number", true), "enrollment"),
                                text("board", "Board / University"), text("examPassed", "Examination Passed"),
                                number("passingYear", "Year Of Passing", false, true)});
    c[u"provisional"_s] = framed({text("examPassed", "Examination Passed", true), text("result", "Result / Division"),
                                  number("passingYear", "Year Of Passing", false, true)});
    c[u"fee"_s] = framed({choose("session", "Session", false, {}, "sessions"),
                          number("dueAmount", "Due Amount", false, false)});
    CertField percent = text("attendancePercent", "Attendance %");
    // A computed field is skipped by missingCertField, and certComputed works out its value from
    // the two day counts.
    percent.computed = true;
    c[u"attendance"_s] = framed({role(date("periodFrom", "Period From", true, true), "start"),
                                 role(date("periodTo", "Period To", true, true, "periodFrom"), "end"),
                                 role(number("totalWorkingDays", "Total Working Days", true, true), "workingDays"),
                                 role(number("totalPresent", "Total Present", true, true), "present"), percent});
    c[u"experience"_s] = framed({designation, date("fromDate", "From Date", true, true),
                                 date("toDate", "To Date", true, true, "fromDate"), text("conduct", "Conduct")});
    c[u"salary"_s] = framed({designation, number("monthlySalary", "Monthly Salary", true, false),
                             text("period", "Period")});
    c[u"insurance"_s] = framed({filled(choose("className", "Class / Section", true, {}, "classSections"), "classSection"),
                                text("schemeName", "Insurance / Scheme Name", true), text("policyNo", "Policy No"),
                                number("sumAssured", "Sum Assured (₹)", false, false),
                                date("validTill", "Valid Till", true, false)});
    return c;
  }();
  return m;
}

// 12 for 12.0, 12.5 as it is.
QString plainNumber(double v) {
  // Whole values print without a fraction. The rest get 15 significant digits, which hides binary
  // rounding: 0.1 + 0.2 prints as 0.3.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

// Blank, unreadable and non-finite text all count as 0, so a caller that must tell blank from zero
// has to look at the text first, as certComputed does.
double numberOr0(const QString &t) {
  bool ok = false;
  const double v = trim(t).toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

} // namespace

// The keys have to match those of the catalogue, or a kind would get an empty form. The two
// entries with false are the same two that isStudentCertificate excludes, so a change to one
// belongs in the other.
const std::vector<CertKind> &certificateKinds() {
  static const std::vector<CertKind> kinds{
      {u"bonafide"_s, u"Bonafide Certificate"_s},       {u"transfer"_s, u"School Leaving Certificate"_s},
      {u"character"_s, u"Character Certificate"_s},     {u"study"_s, u"Study Certificate"_s},
      {u"conduct"_s, u"Conduct Certificate"_s},         {u"migration"_s, u"Migration Certificate"_s},
      {u"provisional"_s, u"Provisional Certificate"_s}, {u"fee"_s, u"Fee / No Dues Certificate"_s},
      {u"attendance"_s, u"Attendance Certificate"_s},   {u"experience"_s, u"Experience Certificate"_s, false},
      {u"salary"_s, u"Salary Certificate"_s, false},    {u"insurance"_s, u"Insurance Certificate"_s}};
  return kinds;
}

QString certificateHeading(const QString &kind) {
  for (const CertKind &k : certificateKinds())
    if (k.key == kind) return k.heading;
  return u"Certificate"_s;
}

bool isStudentCertificate(const QString &kind) { return kind != u"experience" && kind != u"salary"; }

const std::vector<CertField> &certificateFields(const QString &kind) {
  // An unknown kind gets this static empty list, as the function returns a reference that must
  // outlive the call.
  static const std::vector<CertField> none;
  auto it = catalogue().find(kind);
  return it == catalogue().end() ? none : it->second;
}

// Kept apart from the catalogue, so certificateFields does not include it and a form has to add
// and check it separately.
const CertField &issueDateField() {
  static const CertField f = date("issueDate", "Date of Issue", true, true);
  return f;
}

// Stops at the first gap in form order. Text made of spaces counts as blank.
std::optional<QString> missingCertField(const std::vector<CertField> &fields, const CertValues &values) {
  for (const CertField &f : fields)
    if (f.required && !f.computed && trim(valueOf(values, f.key)).isEmpty()) return f.label + u" is required"_s;
  return std::nullopt;
}

std::optional<QString> certFieldProblem(const CertField &field, const CertValues &values,
                                        const std::vector<CertField> &fields) {
  const QString v = trim(valueOf(values, field.key));
  // A blank passes here, because missingCertField decides whether it is allowed.
  if (v.isEmpty()) return std::nullopt;
  if (field.type == u"number") {
    // Digits with an optional decimal part, so "12.5" passes while "-5", "1e3" and ".5" do not. A
    // count field must also match the stricter pattern, which refuses "12.5".
    static const QRegularExpression plain(u"^\\d+(\\.\\d+)?$"_s), whole(u"^\\d+$"_s);
    if (!plain.match(v).hasMatch() || (field.count && !whole.match(v).hasMatch()))
      return field.label + u" has to be "_s + (field.count ? u"a whole number"_s : u"a number"_s) + u"."_s;
  }
  if (field.type == u"date") {
    // Text comparison gives date order because year, month and day come in that order with fixed
    // widths: "2024-09-30" sorts before "2024-10-01".
    if (field.notFuture && v > certToday()) return field.label + u" cannot be in the future."_s;
    if (!field.notBefore.isEmpty()) {
      const QString other = trim(valueOf(values, field.notBefore));
      if (!other.isEmpty() && v < other) {
        // The message falls back to the raw key when the given fields do not include the other
        // date.
        QString otherLabel = field.notBefore;
        for (const CertField &f : fields)
          if (f.key == field.notBefore) {
            otherLabel = f.label;
            break;
          }
        return field.label + u" cannot be before "_s + otherLabel + u"."_s;
      }
    }
  }
  return std::nullopt;
}

std::optional<QString> certCheck(const QString &kind, const CertValues &values) {
  const auto v = [&](const char *key) { return trim(valueOf(values, QString::fromLatin1(key))); };
  if (kind == u"study") {
    // Sessions are compared as text, so "2024-2025" comes before "2025-2026"; the same session on
    // both sides is accepted.
    if (!v("fromSession").isEmpty() && !v("toSession").isEmpty() && v("toSession") < v("fromSession"))
      return u"To Session cannot be before From Session."_s;
  } else if (kind == u"migration" || kind == u"provisional") {
    const QString year = v("passingYear");
    if (!year.isEmpty()) {
      static const QRegularExpression four(u"^\\d{4}$"_s);
      const int now = Clock::today().year();
      // The pattern comes first, so toInt sees exactly four digits. Both ends of the range are
      // allowed, the current year included.
      if (!four.match(year).hasMatch() || year.toInt() < 1950 || year.toInt() > now)
        return u"Year Of Passing is a year from 1950 to "_s + QString::number(now) + u"."_s;
    }
  } else if (kind == u"transfer" || kind == u"attendance") {
    // Compared when both figures are filled in; equal figures pass, as for full attendance.
    if (!v("totalPresent").isEmpty() && !v("totalWorkingDays").isEmpty()) {
      const double present = numberOr0(v("totalPresent")), working = numberOr0(v("totalWorkingDays"));
      if (present > working)
        return u"Total Present ("_s + plainNumber(present) + u") cannot be more than Total Working Days ("_s +
               plainNumber(working) + u")."_s;
    }
  }
  return std::nullopt;
}

QString certComputed(const CertField &field, const CertValues &values) {
  if (field.key != u"attendancePercent") return {};
  const double working = numberOr0(valueOf(values, u"totalWorkingDays"_s));
  const QString presentText = trim(valueOf(values, u"totalPresent"_s));
  // Without working days there is nothing to divide by. A blank presence gives no percentage,
  // whereas a typed 0 gives "0".
  if (working <= 0 || presentText.isEmpty()) return {};
  // Rounds to one decimal by way of tenths of a percent: 183 of 220 days is 831.8 tenths, rounded
  // to 832, which prints as 83.2.
  const double tenths = std::round(numberOr0(presentText) / working * 1000);
  return plainNumber(tenths / 10);
}

CertValues certFill(const CertFillInput &in) {
  const auto prof = [&](const char *key) -> QString {
    if (!in.profile.is_object() || !in.profile.contains(key) || in.profile[key].is_null()) return {};
    return trim(textOf(in.profile[key]));
  };
  // Keeps the date part of a timestamp: "2015-06-01T00:00:00Z" becomes "2015-06-01".
  const auto cut10 = [](const QString &t) { return t.size() > 10 ? t.left(10) : t; };
  CertValues out;
  out[u"rollNo"_s] = trim(in.rollNo);
  out[u"dob"_s] = cut10(trim(in.dateOfBirth));
  // The profile's date comes first, then the original admission date, and the record's creation
  // time as a last resort.
  QString admitted = prof("admissionDate");
  if (admitted.isEmpty()) admitted = trim(in.origAdmissionDate);
  if (admitted.isEmpty()) admitted = trim(in.createdAt);
  out[u"admissionDate"_s] = cut10(admitted);
  out[u"enrollment"_s] = !prof("regNo").isEmpty() ? prof("regNo") : trim(in.admissionNo);
  out[u"pen"_s] = prof("pen");
  out[u"apaar"_s] = prof("apaar");
  // The first name present decides, in the order father, mother, guardian; with none of them the
  // relation stays blank.
  out[u"guardianRelation"_s] = !prof("fatherName").isEmpty()   ? u"Father"_s
                               : !prof("motherName").isEmpty()   ? u"Mother"_s
                               : !prof("guardianName").isEmpty() ? u"Guardian"_s
                                                                 : QString();
  out[u"classSection"_s] = in.classSection;
  out[u"designation"_s] = trim(in.designation);
  return out;
}

// Gives an empty key when no field has the role, as in the kinds that do not use the register.
QString certRegisterKey(const std::vector<CertField> &fields, const QString &r) {
  for (const CertField &f : fields)
    if (f.registerRole == r) return f.key;
  return {};
}

// A single day is a valid period, and today may be its last day. Blank ends are refused before the
// comparison, since empty text would sort ahead of any date.
bool attendancePeriodOk(const QString &from, const QString &to) {
  return !from.isEmpty() && !to.isEmpty() && from <= to && to <= certToday();
}

QString certToday() { return isoDate(Clock::today()); }

std::optional<std::pair<QString, QString>> sessionPeriod(const std::optional<Json> &year) {
  if (!year || !year->is_object()) return std::nullopt;
  const QString start = year->contains("start_date") ? textOf((*year)["start_date"]) : QString();
  if (start.size() < 10) return std::nullopt;
  const QString endText = year->contains("end_date") ? textOf((*year)["end_date"]) : QString();
  QString end = certToday();
  // The period ends with the session or today, whichever is earlier, so a running session is
  // counted up to now. For a session that has not begun, the end falls before the start, and
  // attendancePeriodOk refuses such a pair.
  if (endText.size() >= 10 && endText.left(10) < end) end = endText.left(10);
  return std::pair{start.left(10), end};
}

std::optional<Json> attendanceFigures(const std::vector<CertField> &fields, const CertValues &values,
                                      const QString &start, const QString &end, bool fromRegister) {
  // Blank, unreadable, negative or non-finite text gives no figure, which leaves the member out
  // instead of sending 0. A fraction is rounded to a whole day.
  const auto figure = [&](const char *key) -> std::optional<qint64> {
    const QString t = trim(valueOf(values, QString::fromLatin1(key)));
    if (t.isEmpty()) return std::nullopt;
    const std::optional<double> v = readNumber(t);
    if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
    return wholeNumber(std::round(*v));
  };
  const std::optional<qint64> present = figure("totalPresent"), total = figure("totalWorkingDays");
  QString percent;
  const CertField *computed = nullptr;
  for (const CertField &f : fields)
    if (f.key == u"attendancePercent" && f.computed) computed = &f;
  // If the form has the computed field, the percentage is worked out again from the current
  // counts, so an outdated stored value is not used.
  percent = trim(computed ? certComputed(*computed, values) : valueOf(values, u"attendancePercent"_s));
  if (!present && !total && percent.isEmpty()) return std::nullopt;
  Json out = Json::object();
  if (present) out["present"] = *present;
  if (total) out["total"] = *total;
  // Register figures go out with their period and no percentage; typed figures go out with the
  // percentage and no period.
  if (fromRegister) {
    out["start"] = ss(start);
    out["end"] = ss(end);
  } else if (!percent.isEmpty()) {
    out["percentage"] = ss(percent);
  }
  return out;
}

std::optional<Json> leavingDetails(const QString &kind, const CertValues &values) {
  if (kind != u"transfer" && kind != u"migration") return std::nullopt;
  Json out = Json::object();
  // The test is whether the key exists, not whether it is filled: a blank leaving reason stays
  // blank, and the purpose steps in for forms without that field, such as migration.
  const QString reason = values.contains(u"leavingReason"_s) ? values.value(u"leavingReason"_s)
                                                              : values.value(u"purpose"_s);
  out["reason"] = ss(trim(reason));
  const QString last = trim(values.value(u"leavingDate"_s)), conduct = trim(values.value(u"candidateCharacter"_s));
  if (!last.isEmpty()) out["last_date"] = ss(last);
  if (!conduct.isEmpty()) out["conduct"] = ss(conduct);
  const QString qualified = trim(values.value(u"qualifiedHigher"_s));
  // Another answer, or none, leaves the member out, so the result holds nothing but "Yes" or "No"
  // here.
  if (qualified == u"Yes" || qualified == u"No") out["qualified"] = ss(qualified);
  return out;
}

std::vector<CertRow> certificateRows(const std::vector<CertField> &fields, const CertValues &values,
                                     const QString &className, const QString &sessionName) {
  std::vector<CertRow> rows;
  if (!className.isEmpty()) rows.emplace_back(u"Class"_s, className);
  if (!sessionName.isEmpty()) rows.emplace_back(u"Session"_s, sessionName);
  for (const CertField &f : fields) {
    const QString v = trim(values.value(f.key));
    // A blank field still gets its row, with a dash, while a missing class or session above gets
    // no row.
    rows.emplace_back(f.label, v.isEmpty() ? u"—"_s : v);
  }
  return rows;
}

QString certificateLead(const QString &name, bool student) {
  return u"This is to certify that "_s + name + u" "_s +
         (student ? u"is/was a bonafide student of this institution."_s
                  : u"is/was an employee of this institution."_s) +
         u" The details are as follows:"_s;
}

bool sameCertificateHolder(const Json &row, const QString &admissionNo, const QString &name,
                           const QString &personId) {
  const auto cellText = [&](const char *key) {
    return row.is_object() && row.contains(key) ? textOf(row[key]) : QString();
  };
  const QString rowId = cellText("student_id");
  // The strongest identifier that both sides have settles the matter, and weaker ones are not
  // tried: ids 12 and 15 mean two people even when the names agree. The text "null" counts as no
  // id.
  if (!personId.isEmpty() && !rowId.isEmpty() && rowId != u"null") return rowId == personId;
  const QString rowAdm = cellText("adm_no");
  if (!admissionNo.isEmpty() && !rowAdm.isEmpty() && rowAdm != u"null")
    return trim(rowAdm).toLower() == trim(admissionNo).toLower();
  // Reached when neither the ids nor the admission numbers can be compared. Case and outer spaces
  // are ignored, and two people with the same name count as one here.
  return trim(cellText("student_name")).toLower() == trim(name).toLower();
}

// Returns a copy of the first match in the order given. Rejected certificates are passed over, so
// a rejected one does not count as existing.
std::optional<Json> existingCertificate(const std::vector<Json> &rows, const QString &admissionNo,
                                        const QString &name, const QString &personId) {
  for (const Json &row : rows)
    if (strOf(row, "status") != u"rejected" && sameCertificateHolder(row, admissionNo, name, personId)) return row;
  return std::nullopt;
}

QString certDay(const QString &text) {
  // Ten characters cover the date, so a full timestamp works too; text that is no date comes back
  // unchanged and uncut.
  const std::optional<QDate> d = parseIsoDate(text.left(10));
  return d ? dayMonthYear(*d, true) : text;
}

} // namespace kavrel
