// "/admissions/start", "/students/edit", "/admissions/enquiry" and "/admissions/new".
#include "core/forms/student_forms.h"

#include "core/api/kavrel_api.h"
#include "core/values/clock.h"
#include "core/forms/entity_form_areas.h"
#include "core/forms/guardians.h"
#include "core/forms/people_rules.h"
#include "core/forms/service_calls.h"
#include "core/records/options.h"

#include <QRegularExpression>
#include <algorithm>

namespace kavrel {

namespace forms {
// Defined in student_form_fields.cpp and declared here by hand, so a name changed on one side
// alone fails at link time.
std::vector<SettingSection> admissionStartSections();
std::vector<SettingSection> studentEditSections();
std::vector<SettingSection> enquirySections();
std::vector<SettingSection> pipelineSections();
} // namespace forms

namespace {

// Used by studentEditPrefill to match stored values; the lists have to equal the choices the edit
// form offers.
const QStringList kGenders{u"Male"_s, u"Female"_s, u"Other"_s};
const QStringList kBloodGroups{u"A+"_s, u"A-"_s, u"B+"_s, u"B-"_s, u"AB+"_s, u"AB-"_s, u"O+"_s, u"O-"_s};
// The five choices of the edit form, without the "Other" that the admission form adds.
const QStringList kCategories{u"General"_s, u"OBC"_s, u"SC"_s, u"ST"_s, u"EWS"_s};

// An empty field is sent as JSON null, not as an empty string.
Json textOrNullStudentForms(const QString &t) { return t.isEmpty() ? Json(nullptr) : Json(ss(t)); }
// A missing key, a null value and a map that is not an object all give an empty string, so callers
// need no checks of their own.
QString rawText(const Json &map, const char *key) {
  const Json v = map.is_object() ? map.value(key, Json()) : Json();
  return v.is_null() ? QString() : textOf(v);
}

// The order of the keys is the order of preference: with fatherName blank and guardianName "Ravi",
// the keys fatherName, guardianName, motherName give "Ravi".
QString firstFilled(const FormValues &v, std::initializer_list<const char *> keys) {
  for (const char *key : keys)
    if (const QString t = formText(v, key); !t.isEmpty()) return t;
  return QString();
}

// A name without a last part sends last_name as null instead of leaving it out, so an edit down to
// one word also says that the old last name is gone.
void putNameStudentForms(Json &body, const QString &fullName) {
  const NameParts name = splitName(fullName);
  body["first_name"] = ss(name.first);
  body["last_name"] = name.last ? Json(ss(*name.last)) : Json(nullptr);
}

// Works in steps: account, student, roll numbers, admissions register. A failure after something
// was made raises FormProblem with the keys of what stands, and the next press reads them back
// from v to skip those steps. The values are taken by copy because the coroutine still needs them
// after it suspends.
QCoro::Task<QString> submitCreateStudent(KavrelApi &api, FormValues v) {
  if (!v.is_object()) v = Json::object();
  const QString name = formText(v, "name");
  if (name.isEmpty()) throw FormProblem(u"Name is required."_s);
  const QString className = formText(v, "className");
  // Looked up before any account is made, so a failure here leaves nothing behind.
  const std::optional<QString> sectionId = co_await resolveSectionId(api, formText(v, "section"), className);

  const QString email = formText(v, "email");
  // A press after one that stopped part-way goes on from what that one made: its account and
  // its student stand, and only the steps after them run again.
  const Json madeAccount = v.value(madeAccountKey, Json());
  const QString madeStudent = formText(v, madeRecordKey);
  // An account from an earlier press counts even if the email field has changed since. Without
  // one, an address that fails the check does not stop the admission; the student just gets no
  // sign-in.
  const bool withLogin = madeAccount.is_object() || isEmailAddress(email);
  Json account = madeAccount.is_object() ? madeAccount : Json::object();
  if (withLogin && !madeAccount.is_object()) {
    Json member{{"email", ss(email)}, {"full_name", ss(name)}, {"role", "student"}};
    account = co_await forms::addMember(api.client, member);
    if (!account.is_object()) account = Json::object();
    // Kept with the account so that a later press reads the sign-in address from it and not from
    // the form, which may have been edited.
    account["email"] = ss(email);
  }
  const QString loginEmail = withLogin ? formText(account, "email") : QString();

  Json body = Json::object();
  // Links the student to the sign-in; left out when there is no account or its reply carried no
  // user id.
  if (account.contains("user_id") && !account["user_id"].is_null()) body["user_id"] = account["user_id"];
  QString admissionNo = formText(v, "admissionNo");
  // The current time in milliseconds makes the number, such as ADM-1700000000000.
  if (admissionNo.isEmpty()) admissionNo = u"ADM-"_s + QString::number(Clock::now().toMSecsSinceEpoch());
  body["admission_no"] = ss(admissionNo);
  putNameStudentForms(body, name);
  body["gender"] = textOrNullStudentForms(formText(v, "gender"));
  body["date_of_birth"] = textOrNullStudentForms(formText(v, "dob"));
  body["roll_no"] = textOrNullStudentForms(formText(v, "rollNo"));
  if (sectionId) body["section_id"] = ss(*sectionId);
  body["status"] = "active";
  Json profile = Json::object();
  if (withLogin) {
    profile["loginEmail"] = ss(loginEmail);
    profile["username"] = ss(loginEmail);
  }
  // Blank fields are written too, so each of these keys exists in the profile. submitUpdateStudent
  // relies on that when it tests for prevSchool and aadhar before updating them.
  for (const char *key :
       {"phone",        "email",        "bloodGroup", "feePlan",   "fatherName", "motherName", "guardianName",
        "fatherAadhar", "motherAadhar", "aadhar",     "smartCard", "religion",   "category",   "pen",
        "apaar",        "prevSchool",   "prevClass",  "prevYear",  "prevMarks",  "remarks"})
    profile[key] = ss(formText(v, key));
  body["profile"] = profile;
  Json made = Json::object();
  // Travels with each FormProblem raised below and comes back in the values of the next press.
  if (withLogin) made[madeAccountKey] = account;
  made[madeRecordKey] = ss(madeStudent);
  // An id from an earlier press means the student exists; creating again would admit the same
  // person twice.
  if (madeStudent.isEmpty()) {
    try {
      const Json created = co_await forms::createStudent(api.client, body);
      made[madeRecordKey] = ss(formText(created.is_object() ? created.value("id", Json()) : Json()));
    } catch (const ApiError &e) {
      // the account stands without a student: its sign-in is said now, as it is shown only once
      if (!withLogin) throw;
      throw FormProblem(u"Could not admit the student: "_s + e.message + u" The sign-in was made: "_s +
                            madeSignIn(account) + u". Press Admit Student again to add the student."_s,
                        made);
    }
  }
  // Built before the renumbering so that a failure there still shows the sign-in.
  const QString admitted = withLogin ? u"Student admitted — sign-in "_s + madeSignIn(account) : u"Student admitted"_s;

  if (sectionId) {
    try {
      co_await resequenceSectionRolls(api, *sectionId);
    } catch (const ApiError &e) {
      // The student already exists at this point. With both keys in made, another press skips to
      // the renumbering and then writes the register.
      throw FormProblem(admitted + u" — rolls not renumbered: "_s + e.message, made);
    }
  }

  // the admissions register is a record of the admission, never a reason to fail it
  Json admission{{"applicant_name", ss(name)}};
  if (const QString s = formText(v, "session"); !s.isEmpty()) admission["academic_year"] = ss(s);
  if (!className.isEmpty()) admission["class_applied"] = ss(className);
  // The same order of preference as the parent entry that submitUpdateStudent writes to the
  // profile.
  admission["parent_name"] = ss(firstFilled(v, {"fatherName", "guardianName", "motherName"}));
  if (const QString p = formText(v, "phone"); !p.isEmpty()) admission["phone"] = ss(p);
  if (!email.isEmpty()) admission["email"] = ss(email);
  admission["source"] = "walk_in";
  admission["stage"] = "enrolled";
  admission["notes"] = "Direct admission (Start Admission form)";
  // Comes last, so a press repeated after a failed renumbering does not add a second register
  // entry.
  try {
    co_await forms::createAdmission(api.client, admission);
  } catch (const std::exception &) {
  }

  co_return admitted;
}

// Settles the section first, then saves the student and last the guardians, so an unknown class or
// section stops the edit before anything is written. The hidden keys _id, _section_id and _profile
// come from studentEditPrefill.
QCoro::Task<QString> submitUpdateStudent(KavrelApi &api, FormValues v) {
  if (!v.is_object()) v = Json::object();
  const QString id = formText(v, "_id");
  const QString fullName = formText(v, "fullName");
  if (fullName.isEmpty()) throw FormProblem(u"Name is required."_s);

  std::optional<QString> sectionId;
  // The current section stands unless a class is picked below.
  if (const QString current = formText(v, "_section_id"); !current.isEmpty()) sectionId = current;
  const QString className = formText(v, "className");
  if (!className.isEmpty()) {
    auto classesTask = forms::classes(api.client); // both reads go out together
    auto sectionsTask = forms::sections(api.client);
    const forms::Rows classes = co_await std::move(classesTask);
    const forms::Rows sections = co_await std::move(sectionsTask);
    auto cl = std::find_if(classes.begin(), classes.end(),
                           [&](const Json &c) { return rawText(c, "name") == className; });
    if (cl == classes.end()) throw FormProblem(u"Class \""_s + className + u"\" was not found."_s);
    const QString classId = rawText(*cl, "id");
    const QString label = formText(v, "section");
    std::optional<QString> found;
    for (const auto &s : sections) {
      if (rawText(s, "class_id") != classId) continue;
      // The form's label carries the prefix and the stored name does not: "Section B" matches a
      // section named "B". With no label, the first section listed for the class is taken.
      if (label.isEmpty() || u"Section "_s + rawText(s, "name") == label) {
        found = rawText(s, "id");
        break;
      }
    }
    if (!found)
      throw FormProblem(className + u" has no "_s + (label.isEmpty() ? u"sections"_s : label) + u"."_s);
    sectionId = found;
  }

  // With contact blank and a father's contact filled in, the father's number becomes the student's
  // contact.
  const QString contact = firstFilled(v, {"contact", "fatherContact", "motherContact"});
  Json body = Json::object();
  putNameStudentForms(body, fullName);
  // Sent in lower case, so "Female" goes out as "female".
  body["gender"] = textOrNullStudentForms(formText(v, "gender").toLower());
  body["date_of_birth"] = textOrNullStudentForms(formText(v, "dob"));
  body["roll_no"] = textOrNullStudentForms(formText(v, "rollNo"));
  if (sectionId) body["section_id"] = ss(*sectionId);
  // Starts from the stored profile so that entries without a field in this form, such as pen,
  // apaar or loginEmail, stay in what is sent.
  Json profile = v.value("_profile", Json());
  if (!profile.is_object()) profile = Json::object();
  for (const char *key : {"bloodGroup", "category", "religion", "nationality", "aadhaar", "email", "address",
                          "city", "state", "pincode", "previousSchool", "fatherName", "fatherOccupation",
                          "fatherContact", "motherName", "motherContact", "guardianName", "parentEmail"})
    profile[key] = ss(formText(v, key));
  // the admission's spellings follow the edit, so a cleared previous school stays cleared and the
  // Aadhaar saved here is the one the profile and the APAAR register read
  if (profile.contains("prevSchool")) profile["prevSchool"] = profile["previousSchool"];
  if (profile.contains("aadhar")) profile["aadhar"] = profile["aadhaar"];
  // Both keys get the same number: the admission writes phone, while the edit prefill looks at
  // contact first.
  profile["contact"] = ss(contact);
  profile["phone"] = ss(contact);
  profile["parent"] = ss(firstFilled(v, {"fatherName", "guardianName", "motherName"}));
  body["profile"] = profile;
  co_await forms::updateStudent(api.client, id, body);

  // the guardians follow what the form changed since it opened on the stored profile
  const FormValues entered = v;
  // The profile as it was when the form opened, not as just saved; comparing with the saved one
  // would show no change.
  const Json opened = v.value("_profile", Json::object());
  auto parents = parentsFrom([&entered](const QString &key) { return formText(entered, ss(key).c_str()); });
  auto before = parentsFrom([&opened](const QString &key) { return formText(opened, ss(key).c_str()); });
  // The student is already saved if this fails. Pressing again with the same values compares
  // against the same opened profile, so the guardian changes are still found.
  co_await syncGuardians(api, id, parents, before);
  co_return u"Student updated"_s;
}

// Serves both the enquiry and the pipeline form. All checks on the fields run before the first
// request, so a refused form sends nothing.
QCoro::Task<QString> submitCreateEnquiry(KavrelApi &api, FormValues v) {
  if (!v.is_object()) v = Json::object();
  const QString name = formText(v, "applicantName");
  if (name.isEmpty()) throw FormProblem(u"Student name is required."_s);
  // Cleaned before the checks: text without digits, such as "n/a", becomes empty and counts as no
  // phone at all.
  const QString phone = sanitizePhone(formText(v, "phone"));
  const QString email = formText(v, "email");
  if (phone.isEmpty() && email.isEmpty())
    throw FormProblem(u"Add a phone number or an email, or nobody can follow this up."_s);
  if (!phone.isEmpty() && !isIndianPhone(phone))
    throw FormProblem(u"Enter a valid 10-digit Indian mobile number."_s);
  if (!email.isEmpty() && !isEmailish(email)) throw FormProblem(u"Enter a valid email address."_s);
  const QString notes = formText(v, "notes");
  // QString counts UTF-16 units, so an emoji outside the basic plane takes two of the 512.
  if (notes.size() > 512)
    throw FormProblem(u"Notes can be at most 512 characters — this one is "_s +
                      QString::number(notes.size()) + u"."_s);
  // An empty slug is treated the same as no source picked.
  const QString slug = enquirySourceSlug(formText(v, "source"));
  if (slug.isEmpty()) throw FormProblem(u"Pick the enquiry source."_s);
  const bool application = formText(v, "stage").toLower() == u"application";
  QString year = formText(v, "session");
  // The years are fetched only when the form leaves the session blank.
  if (year.isEmpty()) year = co_await currentSession(api);

  const Json body =
      admissionCreateBody(year, formText(v, "className"), email, name, notes, formText(v, "parentName"),
                          phone, slug, application ? u"application"_s : u"enquiry"_s);
  co_await forms::createAdmission(api.client, body);
  co_return application ? u"Application added for "_s + name + u"."_s
                        : u"Enquiry logged for "_s + name + u"."_s;
}

EntityForm formOf(QString href, QString title, QString subtitle, QString submitLabel,
                  std::vector<SettingSection> sections, FormSubmit submit) {
  EntityForm f;
  f.href = std::move(href);
  f.title = std::move(title);
  f.subtitle = std::move(subtitle);
  f.submitLabel = std::move(submitLabel);
  f.sections = std::move(sections);
  f.submit = std::move(submit);
  return f;
}

} // namespace

// Reduces typed text to at most ten digits. "+91 98765 43210" becomes 919876543210, loses the
// country code and gives 9876543210. It does not judge the result; isIndianPhone does that.
QString sanitizePhone(const QString &text) {
  QString digits;
  for (QChar ch : text)
    if (ch >= u'0' && ch <= u'9') digits += ch;
  // The length test protects ten-digit numbers that begin with 91: 9123456789 stays whole. This
  // runs before the zeros are removed, so "+91 098765 43210" loses first the code and then the
  // zero.
  if (digits.size() > 10 && digits.startsWith(u"91"_s)) digits = digits.mid(2); // country code
  while (digits.startsWith(u'0'))
    digits.remove(0, 1);
  return digits.left(10);
}

// Ten digits with the first from 6 to 9. Only outer spaces are ignored, so "98765 43210" fails
// unless sanitizePhone has joined it first.
bool isIndianPhone(const QString &text) {
  static const QRegularExpression pattern(u"^[6-9]\\d{9}$"_s);
  return pattern.match(text.trimmed()).hasMatch();
}

bool isEmailish(const QString &text) {
  static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@.]+\\.[^\\s@]{2,}$"_s);
  return pattern.match(text.trimmed()).hasMatch();
}

// The first four entries are always sent, even when empty; the other five are left out when blank.
// Values go in untrimmed, as trimming serves only the blank test.
Json admissionCreateBody(const QString &academicYear, const QString &className, const QString &email,
                         const QString &applicantName, const QString &notes, const QString &parentName,
                         const QString &phone, const QString &sourceSlug, const QString &stage) {
  Json body{{"applicant_name", ss(applicantName)},
            {"academic_year", ss(academicYear)},
            {"source", ss(sourceSlug)},
            {"stage", ss(stage)}};
  // Pointers to the caller's strings avoid copies and are used only during this call.
  const std::pair<const char *, const QString *> optional[] = {{"class_applied", &className},
                                                               {"parent_name", &parentName},
                                                               {"phone", &phone},
                                                               {"email", &email},
                                                               {"notes", &notes}};
  for (const auto &[key, value] : optional)
    if (!value->trimmed().isEmpty()) body[key] = ss(*value);
  return body;
}

// Prefers the first year marked current, then the first one listed, then a fixed year when the
// list is empty or the chosen name is blank. The name is cut to 16 characters.
QCoro::Task<QString> currentSession(KavrelApi &api) {
  const forms::Rows years = co_await forms::academicYears(api.client);
  const Json *chosen = nullptr;
  for (const auto &y : years)
    if (y.is_object() && y.value("is_current", Json()) == Json(true)) {
      // Points into years, which has to stay alive and unchanged until the name is read below.
      chosen = &y;
      break;
    }
  if (!chosen && !years.empty()) chosen = &years.front();
  const QString name = chosen ? rawText(*chosen, "name").trimmed() : QString();
  co_return name.isEmpty() ? u"2025-26"_s : name.left(16);
}

// Numbers the section from 1 in name order, so one new student can shift many others, and a roll
// number typed at admission gives way to this order. Call it after the student exists, or the new
// one is not counted.
QCoro::Task<void> resequenceSectionRolls(KavrelApi &api, QString sectionId) {
  forms::Rows students = co_await forms::allStudents(api.client, sectionId);
  auto key = [](const Json &s) {
    return QString(rawText(s, "first_name") + u" "_s + rawText(s, "last_name")).trimmed().toLower();
  };
  // Names compare in lower case, so "bina" sorts between "Asha" and "Chetan". Students with equal
  // names keep the order they arrived in.
  std::stable_sort(students.begin(), students.end(),
                   [&](const Json &a, const Json &b) { return key(a) < key(b); });
  // The requests are gathered first and awaited afterwards, so they can overlap instead of running
  // one by one.
  std::vector<QCoro::Task<Json>> pending;
  for (size_t i = 0; i < students.size(); ++i) {
    const QString roll = QString::number(i + 1);
    // Sends only real changes: with rolls 1, 2, 4 in name order, just the third student is
    // patched.
    if (rawText(students[i], "roll_no") == roll) continue;
    Json body{{"roll_no", ss(roll)}};
    pending.push_back(
        api.client.patch(u"/api/erp/students/"_s + encodeComponent(rawText(students[i], "id")), body));
  }
  // Each request is awaited even after one fails, and the first failure is kept: if the second of
  // three fails, the third still finishes before the error goes out.
  std::exception_ptr failure;
  for (auto &task : pending) {
    try {
      co_await std::move(task);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // Keeps the original exception type, which submitCreateStudent needs to catch an ApiError here.
  if (failure) std::rethrow_exception(failure);
}

// Turns a stored student into the edit form's values. Keys with an underscore have no field; they
// carry the id, the section and the untouched profile through to submitUpdateStudent. Class and
// section stay unset, so saving without touching them moves nobody.
Json studentEditPrefill(const Json &record) {
  const Json profile = profileOf(record);
  auto raw = [](const Json &map, const char *key) {
    return map.is_object() ? map.value(key, Json()) : Json();
  };
  Json out = Json::object();
  out["_id"] = raw(record, "id");
  out["_section_id"] = raw(record, "section_id");
  out["_profile"] = profile;
  // Trimmed so that a student without a last name gets no trailing space.
  out["fullName"] =
      ss(QString(rawText(record, "first_name") + u" "_s + rawText(record, "last_name")).trimmed());
  out["dob"] = raw(record, "date_of_birth");
  // The key is left out when there is no value to show, as for blood group and category below.
  if (auto g = pickOrStored(raw(record, "gender"), kGenders)) out["gender"] = ss(*g);
  out["rollNo"] = raw(record, "roll_no");
  if (auto b = pickOrStored(raw(profile, "bloodGroup"), kBloodGroups)) out["bloodGroup"] = ss(*b);
  out["email"] = raw(profile, "email");
  // A contact key that exists wins even when empty, so a number cleared in an edit does not return
  // from phone.
  out["contact"] = profile.contains("contact") ? profile["contact"] : raw(profile, "phone");
  if (auto c = pickOrStored(raw(profile, "category"), kCategories)) out["category"] = ss(*c);
  out["religion"] = raw(profile, "religion");
  out["nationality"] = raw(profile, "nationality");
  // Falls back to the admission's spelling only while the profile has no aadhaar key.
  out["aadhaar"] = profile.contains("aadhaar") ? profile["aadhaar"] : raw(profile, "aadhar");
  for (const char *key :
       {"fatherName", "fatherOccupation", "fatherContact", "motherName", "motherContact", "guardianName",
        "parentEmail", "address", "city", "state", "pincode"})
    out[key] = raw(profile, key);
  // the admission writes the previous school as `prevSchool`; an edit before this one may have
  // left `previousSchool` blank beside it
  const QString previous = formText(raw(profile, "previousSchool"));
  // Here a blank value does fall back. A school cleared by the edit form still stays cleared,
  // because submitUpdateStudent blanks prevSchool along with it.
  out["previousSchool"] = previous.isEmpty() && profile.contains("prevSchool") ? profile["prevSchool"]
                                                                              : raw(profile, "previousSchool");
  return out;
}

namespace forms {

// Pairs each address with its fields and its submit. The last two entries share one submit and
// differ in their fields, so a change to submitCreateEnquiry affects both.
std::vector<EntityForm> studentForms() {
  return {
      formOf(u"/admissions/start"_s, u"Start Admission"_s,
             u"Admit a student directly, without an enquiry first."_s, u"Admit Student"_s,
             admissionStartSections(), submitCreateStudent),
      formOf(u"/students/edit"_s, u"Edit Student"_s, u"Update this student's details."_s, u"Save changes"_s,
             studentEditSections(), submitUpdateStudent),
      formOf(u"/admissions/enquiry"_s, u"Admission Enquiry"_s, u"Log a new prospective-student enquiry."_s,
             u"Log Enquiry"_s, enquirySections(), submitCreateEnquiry),
      formOf(u"/admissions/new"_s, u"New Enquiry / Application"_s,
             u"Add someone to the admissions pipeline."_s, u"Add"_s, pipelineSections(), submitCreateEnquiry),
  };
}

} // namespace forms
} // namespace kavrel
