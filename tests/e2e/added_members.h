#pragma once
// Members the principal adds on the Members page (staff, HR, accountant), added through the
// stand-in's own route as the page sends it: no designation entry and no staff record. And a
// member of staff given one office page alone, by its staff record.
#include "e2e/standin_fixture.h"

namespace kavrel::e2e {

// A member the principal added: the sign-in it was handed, and its school.
struct AddedMember {
  QString email, password;
  Json school;
};

// A new member of the demo school in `role`, added by the principal; no password when the
// stand-in refused any step.
inline AddedMember addedMember(ApiClient &client, const QString &role) {
  using test::run;
  client.setToken(qs(run(client.post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("principal"))},
                                                                 {"password", ss(demoPassword())}}))["access_token"]));
  const auto memberships = ApiClient::items(run(client.get(u"/api/tenancy/memberships/me"_s)));
  if (memberships.empty()) return {};
  const Json school = memberships[0]["school_id"];
  const QString email = role + u".added@demo.kavrel.example"_s;
  const Json added = run(client.post(u"/api/tenancy/schools/"_s + qs(school) + u"/rbac/members"_s,
                                     Json{{"email", ss(email)}, {"full_name", ss(u"Added "_s + role)},
                                          {"role", ss(role)}, {"status", "active"}, {"send_invite", true}}));
  const Json password = added.value("temp_password", Json());
  return {email, password.is_string() ? qs(password) : QString(), school};
}

// The school-scoped token of a new member of the demo school in `role`, added by the principal;
// empty when the stand-in refused any step.
inline QString addedMemberToken(ApiClient &client, const QString &role) {
  using test::run;
  const AddedMember member = addedMember(client, role);
  if (member.password.isEmpty()) return {};
  client.setToken(qs(run(client.post(u"/api/auth/login"_s, Json{{"email", ss(member.email)}, {"password", ss(member.password)}}))["access_token"]));
  const Json scoped = run(client.postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", member.school}, {"role", ss(role)}},
                                        client.token()));
  return qs(scoped.value("access_token", Json("")));
}

// A pupil's own login made by the office's "Create login" (`office` signed in to the pupil's
// school): `own` signs in with it and takes its school-scoped token.
inline void signInAsNewPupilLogin(ApiClient &office, ApiClient &own, const QString &studentId) {
  using test::run;
  const Json made = run(office.fresh().post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(studentId)}}));
  own.setToken(qs(run(own.post(u"/api/auth/login"_s, Json{{"email", made["username"]}, {"password", made["password"]}}))["access_token"]));
  const Json home = ApiClient::items(run(own.get(u"/api/tenancy/memberships/me"_s))).at(0)["school_id"];
  own.setToken(qs(run(own.postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", home}, {"role", "student"}}, own.token()))["access_token"]));
}

// The principal gives the staff record `staff` the office page `page` (as "tree::/path") alone.
inline void giveOnePage(ApiClient &client, const QString &principal, const QString &staff, const QString &page) {
  client.setToken(principal);
  test::run(client.put(u"/api/erp/settings/employee_privileges"_s,
                       Json{{"value", {{"employees", Json::array({Json{{"id", ss(staff)}, {"granted", {ss(page)}}}})}}}}));
}

} // namespace kavrel::e2e
