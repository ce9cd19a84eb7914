/*
 * Checks the admission form's values and turns them into the JSON body that admits the student.
 * Both work on the same key-to-text map and read it through one trimming helper, so a field of
 * blanks counts as empty in the check and in the body alike. The body builder checks nothing
 * itself, so validateAdmission has to pass first.
 */
#include "features/admissions/admission_rules.h"

#include "core/forms/people_rules.h"
#include "core/forms/student_forms.h"
#include "core/values/bounded_number.h"

#include <QDateTime>
#include <QRegularExpression>
#include <tuple>

namespace kavrel::admissions {

namespace {

// A key that isn't in the map reads as empty text, so a missing field and a blank one are treated
// the same.
QString v(const AdmissionValues &values, const char *key) { return values.value(QString::fromLatin1(key)).trimmed(); }

// Exactly ten digits, the first from 6 to 9: 9876543210 passes, while 5876543210 and +919876543210
// do not.
bool isMobile(const QString &text) {
  static const QRegularExpression pattern(u"^[6-9]\\d{9}$"_s);
  return pattern.match(text).hasMatch();
}

// For fields where "not given" must reach the server as null rather than as an empty string.
Json textOrNull(const QString &t) { return t.isEmpty() ? Json(nullptr) : Json(ss(t)); }

} // namespace

// The first name filled in wins, in the order father, guardian, mother. With a guardian and a
// mother but no father, the guardian is taken; with none, the result is empty.
QString admissionParentName(const AdmissionValues &values) {
  for (const char *key : {"fatherName", "guardianName", "motherName"})
    if (const QString t = v(values, key); !t.isEmpty()) return t;
  return {};
}

// Returns the first problem found, or nothing when the form may be sent, so the order of the
// checks decides which message the user sees. The current time is passed in, which keeps the
// result dependent on the arguments alone.
std::optional<QString> validateAdmission(const AdmissionValues &values, int sectionCount, const QDateTime &now) {
  if (v(values, "name").isEmpty()) return u"Student's name is required."_s;
  if (!isIndianPhone(v(values, "phone"))) return u"Enter a valid 10-digit Indian mobile number."_s;
  const QString email = v(values, "email");
  if (!email.isEmpty() && !isEmailish(email)) return u"Enter a valid email — it is what creates the student's login."_s;
  const std::pair<const char *, const char *> contacts[] = {{"fatherContact", "the father"},
                                                            {"motherContact", "the mother"}};
  for (const auto &[key, who] : contacts) {
    const QString t = v(values, key);
    // The parents' numbers are optional, but once given must be bare ten-digit mobiles.
    if (!t.isEmpty() && !isMobile(t))
      return u"Enter a valid 10-digit mobile number for "_s + QString::fromLatin1(who) + u"."_s;
  }
  if (const QString g = v(values, "guardianPhone"); !g.isEmpty() && !isIndianPhone(g))
    return u"Guardian phone must be a valid 10-digit Indian mobile."_s;
  const std::pair<const char *, const char *> emails[] = {
      {"fatherEmail", "the father"}, {"motherEmail", "the mother"}, {"guardianEmail", "the guardian"}};
  for (const auto &[key, who] : emails) {
    const QString t = v(values, key);
    if (t.isEmpty()) continue;
    const QString person = QString::fromLatin1(who);
    if (!isEmailish(t)) return u"Enter a valid email for "_s + person + u"."_s;
    // Compared without regard to case, so capitals don't hide a repeat. An empty student email
    // can't match, as blank contact emails were skipped above.
    if (t.toLower() == email.toLower())
      return u"That is the student's own email — give "_s + person + u" their own, or leave it blank."_s;
  }
  const QDate dob = parseIsoDate(v(values, "dob")).value_or(QDate());
  // Compares the start of the day, so a child born today is accepted: that midnight is not later
  // than now.
  if (dob.isValid() && dob.startOfDay() > now) return u"Date of birth cannot be in the future."_s;
  if (v(values, "fatherName").isEmpty()) return u"Father's name is required."_s;
  if (v(values, "session").isEmpty()) return u"Session is required — pick the academic year this admission is for."_s;
  if (v(values, "classId").isEmpty()) return u"Class is required."_s;
  // A class without sections has nothing to pick, so the section is asked for only when the count
  // is above zero.
  if (sectionCount > 0 && v(values, "sectionId").isEmpty())
    return u"Section is required — pick the section this student joins."_s;
  // the height in feet and the weight in kilograms are numbers when given
  for (const auto &[key, label, most] : {std::tuple{"height", u"Height"_s, 10.0}, std::tuple{"weight", u"Weight"_s, 500.0}})
    if (const BoundedNumber n = readBounded(v(values, key), label, optionalRule(markRule(most))); n.problem) return *n.problem + u"."_s;
  return std::nullopt;
}

// Writes the student record at the top level and the fuller details under "profile". Top-level
// blanks become null, whereas most profile fields keep an empty string; the photo and admission
// number are null in both cases.
Json buildAdmissionPayload(const AdmissionValues &values, const std::vector<AcademicRow> &academic,
                           const std::vector<AdmissionDocument> &documents, bool enabled) {
  auto t = [&](const char *key) { return v(values, key); };
  const NameParts name = splitName(t("name"));
  const QString gender = t("gender");

  Json body = Json::object();
  body["admission_no"] = textOrNull(t("admissionNo"));
  body["first_name"] = ss(name.first);
  // A name that splits without a last part sends null, not an empty string.
  body["last_name"] = name.last ? Json(ss(*name.last)) : Json(nullptr);
  // Lower-cased here only; the profile keeps the gender as it was chosen, so "Female" goes out as
  // "female" and "Female".
  body["gender"] = textOrNull(gender.toLower());
  body["date_of_birth"] = textOrNull(t("dob"));
  body["roll_no"] = textOrNull(t("rollNo"));
  body["section_id"] = textOrNull(t("sectionId"));
  body["status"] = "active";

  Json profile = Json::object();
  profile["photoUrl"] = textOrNull(t("photoUrl"));
  profile["dob"] = ss(t("dob"));
  profile["phone"] = ss(t("phone"));
  // The one phone number fills both keys, so they can't differ.
  profile["contact"] = ss(t("phone"));
  for (const char *key : {"email", "gender", "bloodGroup", "smartCard", "aadhar", "religion", "category", "height",
                          "weight", "pen", "apaar", "fatherAadhar", "motherAadhar"})
    profile[key] = ss(t(key));
  profile["enabled"] = enabled;
  profile["remarks"] = ss(t("remarks"));
  Json rows = Json::array();
  // These cells are copied as they are, without the trimming the other fields get, and a row with
  // all cells blank is still sent.
  for (const AcademicRow &row : academic) {
    Json r = Json::object();
    for (const char *key : {"course", "passingYear", "marks", "institution"})
      r[key] = ss(row.value(QString::fromLatin1(key)));
    rows.push_back(r);
  }
  profile["academic"] = rows;
  profile["session"] = ss(t("session"));
  profile["feePlan"] = ss(t("feePlan"));
  profile["className"] = ss(t("className"));
  profile["admissionNo"] = textOrNull(t("admissionNo"));
  for (const char *key :
       {"joiningDate", "regNo", "rollNo", "hostelRequired", "hostelName", "hostelRoom", "transportRequired",
        "transportRoute", "busNo", "fatherName", "motherName", "fatherContact", "motherContact", "fatherEmail",
        "motherEmail", "fatherOccupation", "motherOccupation", "fatherQualification", "motherQualification",
        "guardianName", "guardianPhone", "guardianEmail"})
    profile[key] = ss(t(key));
  profile["parent"] = ss(admissionParentName(values));
  for (const char *key : {"city", "pincode", "currentAddress", "permanentAddress"}) profile[key] = ss(t(key));
  // The current address is sent a second time under "address".
  profile["address"] = ss(t("currentAddress"));
  Json docs = Json::array();
  for (const AdmissionDocument &d : documents)
    docs.push_back(Json{{"name", ss(d.name)}, {"type", ss(d.type)}, {"url", ss(d.url)}});
  profile["documents"] = docs;
  // The profile is copied into the body at this point, so anything meant for it has to be set
  // before this line.
  body["profile"] = profile;
  return body;
}

} // namespace kavrel::admissions
