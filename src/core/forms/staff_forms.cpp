// "/staff/add" and "/staff/edit": checks, prefills and the requests they send.
#include "core/forms/staff_forms.h"

#include "core/api/kavrel_api.h"
#include "core/values/clock.h"
#include "core/forms/entity_form_areas.h"
#include "core/forms/people_rules.h"
#include "core/forms/row_actions.h"
#include "core/forms/service_calls.h"
#include "core/finance/money_text.h"
#include "core/records/options.h"
#include "core/values/bounded_number.h"
#include "core/values/json.h"

#include <QRegularExpression>

namespace kavrel {

namespace forms {
// Defined in staff_form_fields.cpp and declared here by hand, so name, namespace and parameters
// have to match there or the link fails.
std::vector<SettingSection> staffAddSections();
std::vector<SettingSection> staffEditSections();
} // namespace forms

namespace {

using namespace staff_choices;

// The class-teacher label the form opened with, read from the sections.
constexpr const char *ledSectionKey = "_classTeacherOf";

// An empty text stays an empty string here, while textOrNull turns it into null. Profile entries
// use the first, record columns such as phone the second.
Json textJson(const QString &t) { return ss(t); }
Json textOrNull(const QString &t) { return t.isEmpty() ? Json(nullptr) : Json(ss(t)); }
// A map that is not an object reads the same as one without the key, so callers can pass a nested
// value without checking it first.
QString storedText(const Json &map, const char *key) {
  return formText(map.is_object() ? map.value(key, Json()) : Json());
}

Json stringList(const QStringList &list) {
  Json out = Json::array();
  for (const auto &t : list)
    out.push_back(ss(t));
  return out;
}

// Everything but "Inactive" counts as active, including an empty status and "On Leave"; the exact
// word shown is kept apart in the profile's displayStatus.
QString statusOf(const QString &shown) { return shown == u"Inactive" ? u"inactive"_s : u"active"_s; }

// The member role for a role choice, else the designation.
QString memberRoleFor(const QString &role, const QString &designation) {
  return mapMemberRole(role.isEmpty() ? designation : role);
}

// A name without a last part sends last_name as an explicit null rather than leaving the key out,
// so an update can also clear a last name stored before.
void putName(Json &body, const QString &fullName) {
  const NameParts name = splitName(fullName);
  body["first_name"] = ss(name.first);
  body["last_name"] = name.last ? Json(ss(*name.last)) : Json(nullptr);
}

// Why a role sync changed nothing, in words.
QString roleSyncRefusal(const Json &reply, const QString &email) {
  // no_login is the one reason put into words, with the address that was tried. Another reason is
  // quoted as it came, and a missing one gives the plain sentence.
  const QString reason = formText(reply.value("reason", Json()));
  if (reason == u"no_login") return u"no staff login of this school signs in with "_s + email + u"."_s;
  return reason.isEmpty() ? u"the service changed nothing."_s : u"the service changed nothing ("_s + reason + u")."_s;
}

// The ids are taken by value because the coroutine can suspend at the request; a reference to a
// caller's temporary could be gone by then. The client is a reference and has to outlive the call.
QCoro::Task<void> makeClassTeacher(ApiClient &client, QString sectionId, QString staffId) {
  Json body{{"class_teacher_id", ss(staffId)}};
  co_await client.patch(u"/api/erp/sections/"_s + encodeComponent(sectionId), body);
}

// Runs in a fixed order: local checks, the class-teacher lookup, the sign-in account, the staff
// record, then the section's class teacher. Each later step needs a result of an earlier one, such
// as the account's user_id or the new staff id. What went wrong leaves as an exception; the
// returned text is the success message.
QCoro::Task<QString> submitCreateStaff(KavrelApi &api, FormValues v) {
  if (!v.is_object()) v = Json::object();
  const QString fullName = formText(v, "fullName");
  const QString email = formText(v, "email");
  if (fullName.isEmpty()) throw FormProblem(u"Name is required."_s);
  if (email.isEmpty()) throw FormProblem(u"Email is required."_s);
  if (!isEmailAddress(email)) throw FormProblem(u"Enter a valid email address."_s);
  if (auto problem = staffAddError(v)) throw FormProblem(*problem);

  QString employeeNo = formText(v, "employeeId");
  // The generated code is the current time in milliseconds, for example EMP-1700000000000.
  if (employeeNo.isEmpty()) employeeNo = u"EMP-"_s + QString::number(Clock::now().toMSecsSinceEpoch());

  // The class-teacher label is resolved before any account exists, so a wrong label
  // leaves no sign-in account without a staff record.
  std::optional<QString> sectionId;
  const QString classTeacherOf = formText(v, "classTeacherOf");
  if (!classTeacherOf.isEmpty()) sectionId = co_await resolveSectionId(api, classTeacherOf);

  // A press after one that stopped part-way goes on from what that one made: its account and
  // its staff record stand, and only the steps after them run again.
  const Json madeAccount = v.value(madeAccountKey, Json());
  const QString madeStaff = formText(v, madeRecordKey);
  // An account made by an earlier press counts as a login even if the box has been unticked since,
  // so the record is still linked to it.
  const bool withLogin = madeAccount.is_object() || formFlag(v, "enableLogin");
  Json account = madeAccount.is_object() ? madeAccount : Json::object();
  if (withLogin && !madeAccount.is_object()) {
    Json member{{"email", ss(email)},
                {"full_name", ss(fullName)},
                {"role", ss(memberRoleFor(formText(v, "role"), formText(v, "designation")))}};
    const QString password = formText(v, "password");
    // The key is left out when no password was typed, so that the service sees no password instead
    // of an empty one.
    if (!password.isEmpty()) member["password"] = ss(password);
    account = co_await forms::addMember(api.client, member);
    // A reply that is not an object is replaced, because the next line sets a key on it. The email
    // is kept with the account so that a later press still knows which address signs in, even if
    // the form's email has changed.
    if (!account.is_object()) account = Json::object();
    account["email"] = ss(email);
  }
  const QString loginEmail = withLogin ? formText(account, "email") : QString();

  Json body = Json::object();
  // The link to the account is written only when there is an id; without a login the key is absent
  // from the record.
  if (account.contains("user_id") && !account["user_id"].is_null()) body["user_id"] = account["user_id"];
  body["employee_no"] = ss(employeeNo);
  putName(body, fullName);
  body["email"] = ss(email);
  body["phone"] = textOrNull(formText(v, "phone"));
  body["designation"] = ss(formText(v, "designation"));
  body["status"] = ss(statusOf(formText(v, "status")));

  Json profile = Json::object();
  for (const char *key : {"gender", "dob", "bloodGroup", "fatherName"})
    profile[key] = textJson(formText(v, key));
  // Unlike the keys around it, the spouse's name is left out when empty, and so is the photo
  // further down.
  if (const QString spouse = formText(v, "husbandName"); !spouse.isEmpty())
    profile["husbandName"] = ss(spouse);
  for (const char *key : {"department", "role", "reportingTo", "joiningDate"})
    profile[key] = textJson(formText(v, key));
  profile["joinedEarlier"] = formFlag(v, "joinedEarlier");
  for (const char *key : {"qualification", "experience", "rfid", "city", "address", "permanentAddress"})
    profile[key] = textJson(formText(v, key));
  profile["subjects"] = stringList(staffList(v.value("subjects", Json())));
  profile["classes"] = stringList(staffList(v.value("classes", Json())));
  profile["sections"] = stringList(staffSections(v.value("sections", Json())));
  profile["classTeacherOf"] = ss(classTeacherOf);
  profile["timetableLoad"] = ss(formText(v, "timetableLoad"));
  if (const QString photo = formText(v, "photoUrl"); !photo.isEmpty()) profile["photoUrl"] = ss(photo);
  profile["workExperience"] = staffWorkExperience(v.value("workExperience", Json()));
  profile["documents"] = staffDocuments(v.value("documents", Json()));
  const QString username = formText(v, "username");
  // The email stands in for an empty username, whether or not a login is made.
  profile["username"] = ss(username.isEmpty() ? email : username);
  profile["enableLogin"] = withLogin;
  const QString shown = formText(v, "status");
  profile["displayStatus"] = ss(shown.isEmpty() ? u"Active"_s : shown);
  if (withLogin) profile["loginEmail"] = ss(loginEmail);
  body["profile"] = profile;

  // Collects what already exists on the server and travels with a FormProblem, so the next press
  // can pick it up under the same two keys. The account goes in before the record is tried, the
  // record's id after it.
  Json made = Json::object();
  if (withLogin) made[madeAccountKey] = account;
  QString staffId = madeStaff;
  // With an id from an earlier press the create request is skipped; sending it again would ask for
  // a second record for the same person.
  if (staffId.isEmpty()) {
    try {
      const Json created = co_await forms::createStaff(api.client, body);
      staffId = formText(created.is_object() ? created.value("id", Json()) : Json());
    } catch (const ApiError &e) {
      // the account stands without a record: its sign-in is said now, as it is shown only once
      if (!withLogin) throw;
      // Only the failure after an account was made is reworded and given the made values. Without
      // a login nothing exists yet, and the original error goes on unchanged.
      throw FormProblem(u"Could not add the employee: "_s + e.message + u" The sign-in was made: "_s +
                            madeSignIn(account) + u". Press Add Employee again to add the employee."_s,
                        made);
    }
  }
  made[madeRecordKey] = ss(staffId);
  const QString added = withLogin ? u"Employee added — sign-in "_s + madeSignIn(account) : u"Employee added"_s;
  if (sectionId && !staffId.isEmpty()) {
    try {
      co_await makeClassTeacher(api.client, *sectionId, staffId);
    } catch (const ApiError &e) {
      // The employee exists at this point, so the message opens with the success text and its
      // sign-in details. The made values include the staff id, which limits the next press to this
      // last step.
      throw FormProblem(added + u" — class teacher not set: "_s + e.message, made);
    }
  }
  co_return added;
}

// The profile is sent whole, so it starts from the stored copy the prefill put under _profile and
// the form's values are laid over it. Keys the form does not show, such as the username, survive
// the save that way. The checks and the section lookup come before the first write, so a bad
// salary or label changes nothing.
QCoro::Task<QString> submitUpdateStaff(KavrelApi &api, FormValues v) {
  if (!v.is_object()) v = Json::object();
  const QString id = formText(v, "_id");
  const QString fullName = formText(v, "fullName");
  const QString email = formText(v, "email");
  if (fullName.isEmpty()) throw FormProblem(u"Name is required."_s);
  if (!email.isEmpty() && !isEmailAddress(email)) throw FormProblem(u"Enter a valid email address."_s);

  Json profile = v.value("_profile", Json());
  if (!profile.is_object()) profile = Json::object();
  // a password is never written back into a profile
  profile.erase("initialPassword");
  // Worked out early because it throws on a bad salary, but merged only after the other fields. It
  // reads the stored payroll from the profile as it came.
  const Json access = staffAccessPayrollProfile(profile, v);

  // the pick is weighed against what the sections said when the form opened, not the profile's
  // copy, which Classes & Sections does not move
  std::optional<QString> sectionId;
  const QString classTeacherOf = formText(v, "classTeacherOf");
  // The prefill sets the opening label only when the record lists its sections; otherwise the
  // profile's own copy is compared.
  const QString ledBefore = v.contains(ledSectionKey) ? formText(v, ledSectionKey) : storedText(profile, "classTeacherOf");
  // Opened with "5 · A" and saved with "5 · A", no section is touched; changed to "6 · B", that
  // label is resolved and the section updated after the record.
  if (!classTeacherOf.isEmpty() && classTeacherOf != ledBefore) sectionId = co_await resolveSectionId(api, classTeacherOf);

  Json body = Json::object();
  putName(body, fullName);
  body["email"] = textOrNull(email);
  body["phone"] = textOrNull(formText(v, "phone"));
  // An empty designation or employee code is left out and the stored one stays, while an emptied
  // phone or email above is sent as null.
  if (const QString d = formText(v, "designation"); !d.isEmpty()) body["designation"] = ss(d);
  if (const QString no = formText(v, "employeeId"); !no.isEmpty()) body["employee_no"] = ss(no);
  body["status"] = ss(statusOf(formText(v, "status")));

  // Each of these keys is overwritten even when its field is empty, so clearing a field on the
  // form clears it in the profile.
  for (const char *key : {"gender",
                          "dob",
                          "bloodGroup",
                          "department",
                          "role",
                          "joiningDate",
                          "qualification",
                          "experience",
                          "city",
                          "address",
                          "fatherName",
                          "husbandName",
                          "emergencyContact",
                          "emergencyRelation",
                          "employmentType",
                          "shift",
                          "staffCategory",
                          "reportingTo",
                          "rfid",
                          "timetableLoad",
                          "permanentAddress"})
    profile[key] = textJson(formText(v, key));
  // No photo in the form means no change: the stored one is kept from the profile copy.
  if (const QString photo = formText(v, "photoUrl"); !photo.isEmpty()) profile["photoUrl"] = ss(photo);
  profile["joinedEarlier"] = formFlag(v, "joinedEarlier");
  profile["subjects"] = stringList(staffList(v.value("subjects", Json())));
  profile["classes"] = stringList(staffList(v.value("classes", Json())));
  profile["sections"] = stringList(staffSections(v.value("sections", Json())));
  profile["workExperience"] = staffWorkExperience(v.value("workExperience", Json()));
  profile["documents"] = staffDocuments(v.value("documents", Json()));
  const QString shown = formText(v, "status");
  profile["displayStatus"] = ss(shown.isEmpty() ? u"Active"_s : shown);
  // Comes last so that these values win over the profile's, above all the payroll object, which
  // already holds both the stored and the new entries.
  for (auto it = access.begin(); it != access.end(); ++it)
    profile[it.key()] = it.value();
  body["profile"] = profile;

  const Json saved = co_await forms::updateStaff(api.client, id, body);
  if (sectionId) co_await makeClassTeacher(api.client, *sectionId, id);

  // the role follows the login's own address, which the record keeps when its e-mail changes
  QString loginEmail = saved.is_object() ? staffLoginEmail(saved) : QString();
  // The saved record is asked first, then the profile's loginEmail, and the form's email only when
  // neither has an address. The form's email may just have been changed, and then would not match
  // the login.
  if (loginEmail.isEmpty()) loginEmail = storedText(profile, "loginEmail");
  if (loginEmail.isEmpty()) loginEmail = email;
  const QString roleText = formText(v, "role").isEmpty() ? formText(v, "designation") : formText(v, "role");
  // Without an address or a role there is nothing to sync, and the plain message makes no claim
  // about the role.
  if (loginEmail.isEmpty() || roleText.isEmpty()) co_return u"Staff updated"_s;
  Json synced;
  try {
    synced = co_await forms::updateMemberRole(api.client, loginEmail, mapMemberRole(roleText));
  } catch (const ApiError &e) {
    // the record is saved; a member role that can't follow is not the form's failure, but it is said
    co_return u"Staff updated — role not synced: "_s + e.message;
  } catch (const std::exception &) {
    co_return u"Staff updated — role not synced"_s;
  }
  // Only an explicit false counts as a refusal. A reply without the synced key is reported as
  // synced.
  if (synced.is_object() && synced.value("synced", Json()) == Json(false))
    co_return u"Staff updated — role not synced: "_s + roleSyncRefusal(synced, loginEmail);
  co_return u"Staff updated — role synced"_s;
}

std::optional<double> decimalOf(const QString &text) {
  static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
  if (!number.match(text).hasMatch()) return std::nullopt;
  return text.toDouble();
}

} // namespace

// Returns the first problem found, in the order below. Only the add form runs these checks; an
// edit may leave the phone, department or joining date empty.
std::optional<QString> staffAddError(const FormValues &v) {
  // Ten digits starting with 6 to 9 and nothing else: 9876543210 matches, the same number with a
  // country code, spaces or a leading 0 does not.
  static const QRegularExpression mobile(u"^[6-9]\\d{9}$"_s);
  if (!mobile.match(formText(v, "phone")).hasMatch())
    return u"Enter a valid 10-digit Indian mobile number."_s;
  if (formText(v, "designation").isEmpty()) return u"Designation is required."_s;
  if (formText(v, "department").isEmpty()) return u"Department is required."_s;
  if (formText(v, "joiningDate").isEmpty()) return u"Joining date is required."_s;
  const QString password = formText(v, "password");
  // An empty password passes, since the field may be left blank. One of 5 characters is refused
  // and the message says it has 5.
  if (!password.isEmpty() && password.size() < 6)
    return u"The password needs at least 6 characters — this one has "_s + QString::number(password.size()) +
           u"."_s;
  return std::nullopt;
}

QStringList staffSections(const Json &value) {
  QStringList out;
  for (QString s : staffList(value)) {
    // The prefix with its space is 8 characters long: "Section A" becomes "A", and a plain "A"
    // stays. staffEditPrefill puts the prefix back for the form.
    if (s.startsWith(u"Section "_s)) s = s.mid(8);
    out << s;
  }
  return out;
}

Json staffWorkExperience(const Json &rows) {
  Json out = Json::array();
  if (!rows.is_array()) return out;
  for (const auto &row : rows) {
    if (!row.is_object()) continue;
    Json entry = Json::object();
    bool any = false;
    // The saved entry has exactly these three keys, empty strings included. A row with only the
    // role "Clerk" is kept with an empty employer and years, while a row of blanks is dropped.
    for (const char *key : {"employer", "role", "years"}) {
      const QString t = formText(row.value(key, Json()));
      any = any || !t.isEmpty();
      entry[key] = ss(t);
    }
    // a row with a value only under another column still counts as filled in
    for (auto it = row.begin(); it != row.end() && !any; ++it)
      any = !formText(it.value()).isEmpty();
    if (any) out.push_back(entry);
  }
  return out;
}

// Keeps the objects and drops other items; anything but a list becomes an empty list. The edit
// prefill uses it for the work experience rows too.
Json staffDocuments(const Json &value) {
  Json out = Json::array();
  if (!value.is_array()) return out;
  for (const auto &item : value)
    if (item.is_object()) out.push_back(item);
  return out;
}

// Returns only the keys the caller lays over the profile and leaves the stored object unchanged.
// Throws a FormProblem on a bad salary, so it has to run before any request is sent.
Json staffAccessPayrollProfile(const Json &stored, const FormValues &v) {
  const QString salaryText = formText(v, "basicSalary");
  const bool payrollOn = formFlag(v, "payrollEnabled");
  std::optional<double> salary;
  if (!salaryText.isEmpty()) {
    salary = decimalOf(salaryText);
    if (!salary) throw FormProblem(u"Basic salary must be a number."_s);
    // Zero is refused only while payroll is enabled; with payroll off, 0 gets past this check. An
    // empty salary skips all three checks.
    if (payrollOn && *salary <= 0) throw FormProblem(u"Basic salary must be greater than zero."_s);
    if (!isMoneyAmount(*salary)) throw FormProblem(amountTooLarge(u"Basic salary"_s) + u'.');
  }
  Json out = Json::object();
  out["classTeacherOf"] = ss(formText(v, "classTeacherOf"));
  out["permissionProfile"] = ss(formText(v, "permissionProfile"));
  out["permissions"] = stringList(staffList(v.value("permissions", Json())));
  out["enableLogin"] = formFlag(v, "enableLogin");
  // Starts from the stored payroll so that entries this form does not edit, such as the salary
  // components, are still there after the save.
  Json payroll = stored.is_object() ? stored.value("payroll", Json::object()) : Json::object();
  if (!payroll.is_object()) payroll = Json::object();
  payroll["enabled"] = payrollOn;
  payroll["salaryType"] = ss(formText(v, "salaryType"));
  // An empty field is stored as null, not 0. "35000" is stored as the whole number 35000, and
  // "35000.50" as the decimal 35000.5.
  if (!salary)
    payroll["basicSalary"] = nullptr;
  else if (salaryText.contains(u'.'))
    payroll["basicSalary"] = *salary;
  else if (const std::optional<qint64> whole = wholeNumber(*salary))
    payroll["basicSalary"] = *whole;
  else
    payroll["basicSalary"] = *salary;
  const QString frequency = formText(v, "payFrequency");
  payroll["payFrequency"] = ss(frequency.isEmpty() ? u"Monthly"_s : frequency);
  out["payroll"] = payroll;
  return out;
}

// The counterpart of staffAccessPayrollProfile, with defaults for what was never stored. The
// profile has to be an object, because value() throws on other JSON types.
Json staffAccessPayrollPrefill(const Json &profile) {
  Json out = Json::object();
  out["classTeacherOf"] = ss(storedText(profile, "classTeacherOf"));
  const QString permissionProfile = storedText(profile, "permissionProfile");
  out["permissionProfile"] = ss(permissionProfile.isEmpty() ? u"Teacher Default"_s : permissionProfile);
  QStringList granted = staffList(profile.value("permissions", Json()));
  out["permissions"] = stringList(granted.isEmpty() ? permissions : granted);
  const Json login = profile.value("enableLogin", Json());
  // A missing or non-boolean value shows the login as enabled; only a stored false unticks it.
  out["enableLogin"] = login.is_boolean() ? login.get<bool>() : true;
  const Json payroll = profile.value("payroll", Json::object());
  out["payrollEnabled"] = payroll.is_object() && payroll.value("enabled", Json()) == Json(true);
  out["salaryType"] = ss(storedText(payroll, "salaryType"));
  const QString frequency = storedText(payroll, "payFrequency");
  out["payFrequency"] = ss(frequency.isEmpty() ? u"Monthly"_s : frequency);
  // the salary structure's basic is the one every reckoning reads
  const Json components = payroll.is_object() ? payroll.value("components", Json()) : Json();
  const Json structured = components.is_object() ? components.value("basic", Json()) : Json();
  // With a structured basic of 42000 and a stored basicSalary of 35000, the form shows 42000. A
  // basic that is missing, not a number, or not above 0 falls back to basicSalary.
  QString salary = structured.is_number() && structured.get<double>() > 0 ? formText(structured)
                                                                         : storedText(payroll, "basicSalary");
  // Zeros are cut only behind a decimal point: "35000.50" becomes "35000.5" and "35000.00" becomes
  // "35000". Without this condition a plain "35000" would shrink to "35".
  if (salary.contains(u'.')) {
    while (salary.endsWith(u'0'))
      salary.chop(1);
    if (salary.endsWith(u'.')) salary.chop(1);
  }
  out["basicSalary"] = ss(salary);
  return out;
}

Json staffEditPrefill(const Json &record) {
  const Json profile = profileOf(record);
  // Gives null for a missing key, so the reads below need no check of their own.
  auto raw = [&](const Json &map, const char *key) {
    return map.is_object() ? map.value(key, Json()) : Json();
  };
  Json out = Json::object();
  // These two are not fields of the form. submitUpdateStaff reads them back to address the record
  // and to keep the profile entries the form does not show.
  out["_id"] = raw(record, "id");
  out["_profile"] = profile;
  out["fullName"] = ss(recordPersonName(record));
  out["phone"] = raw(record, "phone");
  out["email"] = raw(record, "email");
  out["employeeId"] = raw(record, "employee_no");
  out["designation"] = raw(record, "designation");
  const std::pair<const char *, const QStringList *> picks[] = {
      {"gender", &genders}, {"bloodGroup", &bloodGroups},
      {"role", &roles},     {"employmentType", &employmentTypes},
      {"shift", &shifts},   {"staffCategory", &categories}};
  for (const auto &[key, choices] : picks)
    if (auto c = pickOrStored(raw(profile, key), *choices)) out[key] = ss(*c);
  // A key the profile lacks is left out of the prefill instead of being set to null.
  for (const char *key : {"dob", "department", "joiningDate", "qualification", "experience", "city",
                          "address", "fatherName", "husbandName", "emergencyContact", "emergencyRelation",
                          "reportingTo", "rfid", "timetableLoad", "permanentAddress"})
    if (profile.contains(key)) out[key] = profile[key];

  bool joinedEarlier = raw(profile, "joinedEarlier") == Json(true);
  if (!joinedEarlier) {
    const Json joining = raw(profile, "joiningDate");
    const QString text = joining.is_null() ? QString() : textOf(joining);
    // The first ten characters are compared as text, which gives date order for ISO dates:
    // "2024-03-31" is before "2024-04-01". Someone who joins today is not ticked, and a shorter
    // text never is.
    joinedEarlier = text.size() >= 10 && text.left(10) < isoDate(Clock::today());
  }
  out["joinedEarlier"] = joinedEarlier;

  QString status = u"Active"_s;
  // The record's status decides first: a record that is not active shows Inactive even if the
  // profile still says On Leave.
  if (formText(raw(record, "status")) != u"active")
    status = u"Inactive"_s;
  else if (formText(raw(profile, "displayStatus")) == u"On Leave")
    status = u"On Leave"_s;
  out["status"] = ss(status);

  // The photo key is read only when photoUrl is absent; a photoUrl that is present but empty is
  // taken as it is.
  out["photoUrl"] = profile.contains("photoUrl") ? profile["photoUrl"] : raw(profile, "photo");
  out["subjects"] = stringList(staffList(raw(profile, "subjects")));
  out["classes"] = stringList(staffList(raw(profile, "classes")));
  QStringList sections;
  for (const QString &s : staffList(raw(profile, "sections")))
    sections << (s.startsWith(u"Section "_s) ? s : u"Section "_s + s);
  out["sections"] = stringList(sections);
  out["workExperience"] = staffDocuments(raw(profile, "workExperience"));
  out["documents"] = staffDocuments(raw(profile, "documents"));
  const Json access = staffAccessPayrollPrefill(profile);
  for (auto it = access.begin(); it != access.end(); ++it)
    out[it.key()] = it.value();
  // the section that names this employee its class teacher (the first in class order), as the
  // service reads the sections; the profile's copy only where the record does not say
  if (const Json led = raw(record, "class_teacher_sections"); led.is_array()) {
    // An empty list means the employee leads no section, so the label becomes empty and replaces
    // the profile's copy set by the loop above. Class "5" with section "A" gives "5 · A", the form
    // in which the pick is compared on save.
    const Json first = led.empty() ? Json() : led.front();
    const QString label = first.is_object() ? formText(first.value("class_name", Json())) + u" · "_s +
                                                  formText(first.value("name", Json()))
                                            : QString();
    out["classTeacherOf"] = ss(label);
    // Kept beside the visible field so that submitUpdateStaff can tell a changed pick from an
    // untouched one.
    out[ledSectionKey] = ss(label);
  }
  return out;
}

namespace forms {

// Pairs each path with its sections and its submit function. The sections decide which keys the
// values carry and the submit reads them by name, so the two have to be changed together.
std::vector<EntityForm> staffForms() {
  EntityForm add;
  add.href = u"/staff/add"_s;
  add.title = u"Add Employee"_s;
  add.subtitle = u"A new member of staff, on the school roll."_s;
  add.submitLabel = u"Add Employee"_s;
  add.sections = staffAddSections();
  add.submit = submitCreateStaff;

  EntityForm edit;
  edit.href = u"/staff/edit"_s;
  edit.title = u"Edit Employee"_s;
  edit.subtitle = u"A change of role also changes what their login can open."_s;
  edit.submitLabel = u"Save changes"_s;
  edit.sections = staffEditSections();
  edit.submit = submitUpdateStaff;
  return {add, edit};
}

} // namespace forms
} // namespace kavrel
