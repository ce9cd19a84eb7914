#pragma once
// Members the principal adds on the Members page (staff, HR, accountant), added through the
// stand-in's own route as the page sends it: no designation entry and no staff record.
#include "e2e/standin_fixture.h"

namespace kavrel::e2e {

// The school-scoped token of a new member of the demo school in `role`, added by the principal;
// empty when the stand-in refused any step.
inline QString addedMemberToken(ApiClient &client, const QString &role) {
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
  if (!password.is_string()) return {};
  client.setToken(qs(run(client.post(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", password}}))["access_token"]));
  const Json scoped = run(client.postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", school}, {"role", ss(role)}},
                                        client.token()));
  return qs(scoped.value("access_token", Json("")));
}

} // namespace kavrel::e2e
