// The rules of the roles, online-class and payment gateway documents.
#include "features/school_config/payment_gateway_screen.h"
#include "features/school_config/roles_online_logic.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::school_config {
namespace {

using kavrel::test::J;

Json roleNamed(const Json &roles, const QString &name) {
  for (const Json &r : roles)
    if (roleName(r) == name) return r;
  return Json();
}

TEST(RolesRules, SeededRolesCountAndEachMatrixSummary) {
  // A null document stands for nothing stored, and both functions then give the built-in seeds.
  const Json roles = hydrateRoles(Json()), perms = hydratePerms(Json());
  ASSERT_EQ(roles.size(), 8u);
  qint64 staff = 0;
  int custom = 0;
  for (const Json &r : roles) {
    staff += roleStaff(r);
    custom += roleCustom(r);
  }
  EXPECT_EQ(staff, 65);
  EXPECT_EQ(custom, 3);
  struct Case {
    const char16_t *role;
    int full, restricted;
  };
  // The first entry spells out Case so that the list's element type can be deduced; the rest can
  // then use bare braces. The two counts need not add up to the 19 modules: Vice Principal has 17
  // + 1, and Settings, without View, falls in neither.
  for (const Case c : {Case{u"Principal", 10, 9}, {u"Vice Principal", 17, 1}, {u"Admin", 19, 0},
                       {u"Class Teacher", 0, 19}, {u"Accountant", 2, 3}, {u"Receptionist", 0, 7},
                       {u"Librarian", 0, 2}, {u"Transport Manager", 0, 3}}) {
    const Json m = matrixFor(perms, QString::fromUtf16(c.role));
    EXPECT_EQ(fullAccessCount(m), c.full) << QString::fromUtf16(c.role).toStdString();
    EXPECT_EQ(restrictedCount(m), c.restricted) << QString::fromUtf16(c.role).toStdString();
  }
  // a few cells of the table: Principal may not delete admissions, Vice Principal has no settings
  const Json p = matrixFor(perms, u"Principal"_s);
  EXPECT_EQ(p["Admissions"], J(R"({"View":true,"Create":true,"Edit":true,"Delete":false,"Approve":true,"Export":true})"));
  EXPECT_EQ(p["Settings"]["View"], true);
  EXPECT_EQ(matrixFor(perms, u"Vice Principal"_s)["Settings"]["View"], false);
  EXPECT_EQ(matrixFor(perms, u"Librarian"_s)["Library"]["Approve"], false);
  EXPECT_EQ(matrixFor(perms, u"Librarian"_s)["Library"]["Delete"], true);
}

TEST(RolesRules, StoredMatricesOverlayTheSeedsAndKeepTheirExtraKeys) {
  // The stored text mixes a role that has no seed, a seeded role, cells of the wrong type, an
  // extra action, an extra module and an entry that is no module at all, so each rule below has
  // something to act on.
  const Json stored = J(R"({"Ghost": {"Fees": {"View": true}},
                            "Librarian": {"Fees": {"View": "true", "Edit": 1, "Create": true, "Waive": true},
                                          "Robotics": {"View": true, "Run": 2}, "Notes": "x"}})");
  const Json perms = hydratePerms(stored);
  QStringList order;
  for (const auto &[k, v] : perms.items()) order << qs(k);
  // Seeded roles come first in their own order, and a role known only to the store is appended.
  // Ghost is therefore last although it is stored first, and Librarian keeps its seeded place.
  EXPECT_EQ(order, (QStringList{u"Principal"_s, u"Vice Principal"_s, u"Admin"_s, u"Class Teacher"_s, u"Accountant"_s,
                                u"Receptionist"_s, u"Librarian"_s, u"Transport Manager"_s, u"Ghost"_s}));
  const Json lib = perms["Librarian"];
  // Only a JSON true grants: the text "true" and the number 1 both read as false. Missing standard
  // actions are filled in as false, and the extra Waive follows them.
  EXPECT_EQ(lib["Fees"], J(R"({"View":false,"Create":true,"Edit":false,"Delete":false,"Approve":false,"Export":false,"Waive":true})"));
  EXPECT_EQ(lib["Library"]["View"], false); // replaced, not merged with the seed
  // An extra module keeps its own actions and is not filled up with the standard six.
  EXPECT_EQ(lib["Robotics"], J(R"({"View":true,"Run":false})"));
  EXPECT_FALSE(lib.contains("Notes"));
  // Fees now has Create without View, which counts neither as full nor as restricted.
  EXPECT_EQ(fullAccessCount(lib), 0);
  EXPECT_EQ(restrictedCount(lib), 0); // the extra module is never counted
  EXPECT_EQ(fullAccessCount(perms["Admin"]), 19);
}

TEST(RolesRules, RowsIdsAndStaffAreReadLeniently) {
  // A stored empty list is a real answer and stays empty, unlike null, which brings the 8 seeds.
  EXPECT_EQ(hydrateRoles(J("[]")).size(), 0u);
  // Entries that are not objects, here 3 and "x", are dropped.
  EXPECT_EQ(hydrateRoles(J(R"([{"name":"A"}, 3, "x", {"name":"B"}])")).size(), 2u);
  struct Case {
    const char *roles;
    qint64 next;
  };
  // The next id is one more than the highest and at least 1. Numeric text counts, so "12" gives
  // 13; "x" and null count for nothing; -5 still gives 1; 7.9 is cut to 7 and gives 8.
  for (const Case c : {Case{R"([{"id":1},{"id":8},{"id":4}])", 9}, {R"([{"id":"12"},{"id":3}])", 13},
                       {R"([{"id":"x"},{"id":null}])", 1}, {R"([{"id":-5}])", 1}, {"[]", 1}, {R"([{"id":7.9}])", 8}})
    EXPECT_EQ(nextRoleId(J(c.roles)), c.next) << c.roles;
  EXPECT_EQ(roleStaff(J(R"({"staff":"48"})")), 48);
  EXPECT_EQ(roleStaff(J(R"({})")), 0);
  // Staff accepts numeric text, but custom must be a real boolean, so the text "true" does not
  // make a role custom.
  EXPECT_FALSE(roleCustom(J(R"({"custom":"true"})")));
  EXPECT_EQ(roleName(J(R"({"name":12})")), u"12"_s);
}

TEST(RolesRules, AddCloneValidateAndToggle) {
  const Json roles = seedRoles(), perms = seedPerms();
  EXPECT_EQ(validateRoleName(roles, u"   "_s), u"Role name is required."_s);
  // Names are compared trimmed and without regard to case, so this clashes with Principal.
  EXPECT_EQ(validateRoleName(roles, u" principal "_s), u"A role with that name already exists."_s);
  EXPECT_FALSE(validateRoleName(roles, u"Lab Assistant"_s));

  // The name is trimmed before it becomes both the role's name and its key in perms; the two must
  // match for the matrix to be found. The last argument names the role whose matrix is copied.
  const RolesAndPerms added = addRole(roles, perms, u"  Lab Assistant "_s, u"Librarian"_s);
  EXPECT_EQ(added.roles.back(), J(R"({"id":9,"name":"Lab Assistant","staff":0,"custom":true})"));
  EXPECT_EQ(added.perms["Lab Assistant"], perms["Librarian"]);
  EXPECT_EQ(roles.size(), 8u); // arguments unchanged

  const auto cloned = cloneRole(roles, perms, u"Principal"_s);
  ASSERT_TRUE(cloned);
  EXPECT_EQ(roleName(cloned->roles.back()), u"Principal (Copy)"_s);
  EXPECT_EQ(cloned->perms["Principal (Copy)"], perms["Principal"]);
  // The copy's name is already taken in the lists the first clone returned, so the result is
  // empty.
  EXPECT_FALSE(cloneRole(cloned->roles, cloned->perms, u"Principal"_s));
  Json other = roles;
  // The raw string needs its own delimiter j because the text contains a closing bracket followed
  // by a quote, which would end a plain raw literal.
  other.push_back(J(R"j({"name":"principal (copy)"})j"));
  EXPECT_TRUE(cloneRole(other, perms, u"Principal"_s)); // letter case counts here

  // Toggling a role without a matrix first gives it one with all 19 modules, then flips the single
  // cell. View does not follow Edit, and the matrices passed in stay as they were.
  const Json toggled = togglePerm(perms, u"Nobody"_s, u"Settings"_s, u"Edit"_s);
  EXPECT_FALSE(perms.contains("Nobody"));
  const Json m = toggled["Nobody"];
  EXPECT_EQ(m.size(), 19u);
  EXPECT_EQ(m["Settings"]["Edit"], true);
  EXPECT_EQ(m["Settings"]["View"], false);
  EXPECT_EQ(togglePerm(toggled, u"Nobody"_s, u"Settings"_s, u"Edit"_s)["Nobody"]["Settings"]["Edit"], false);
  // the add-role base over an empty list is the Principal, whose seeded matrix is always there
  EXPECT_EQ(addRole(Json::array(), hydratePerms(Json()), u"X"_s, u"Principal"_s).perms["X"], perms["Principal"]);
}

TEST(RolesRules, MergeKeepsEveryOtherKeyInPlace) {
  const Json stored = J(R"({"note":"web","roles":[{"name":"Old","badge":"b1"}],"perms":{},"z":1})");
  const Json merged = mergeRolesDoc(stored, J(R"([{"name":"New"}])"), J(R"({"New":{}})"));
  // Comparing the dumped text checks the order of keys as well as their values. The role list is
  // replaced whole, so the old row's badge is gone, while note and z keep their places.
  EXPECT_EQ(merged.dump(), R"({"note":"web","roles":[{"name":"New"}],"perms":{"New":{}},"z":1})");
  EXPECT_EQ(mergeRolesDoc(Json(), Json::array(), Json::object()).dump(), R"({"roles":[],"perms":{}})");
}

TEST(IntegrationRules, ParseStoredDocuments) {
  // An unknown provider falls back to zoom, and a numeric key becomes empty rather than the text
  // 5. An options object that names only some options has the others read as off.
  IntegrationForm f = parseIntegration(J(R"({"provider":"webex","apiKey":5,"options":{"autoLinks":true}})"));
  EXPECT_EQ(f.provider, u"zoom"_s);
  EXPECT_EQ(f.apiKey, u""_s);
  EXPECT_EQ(f.options, J(R"({"autoRecord":false,"waitingRoom":false,"muteOnEntry":false,"autoLinks":true,"syncAttendance":false,"teacherHost":false})"));
  f = parseIntegration(J(R"({"provider":"meet","secretLast4":"9xQ2","secretSet":false})"));
  EXPECT_EQ(f.provider, u"meet"_s);
  EXPECT_EQ(f.secretLast4, u"9xQ2"_s);
  // With no options object at all the defaults apply instead.
  EXPECT_EQ(f.options, defaultMeetingOptions());
  EXPECT_EQ(parseIntegration(J("[1]")).provider, u"zoom"_s);
  EXPECT_EQ(providerInfo(u"teams"_s).name, u"Microsoft Teams"_s);
  EXPECT_EQ(providerInfo(u"?"_s).name, u"Zoom"_s);
  EXPECT_TRUE(integrationRedirectUrl(u"meet"_s).endsWith(u"/api/integrations/meet/callback"_s));
  EXPECT_TRUE(integrationRedirectUrl(u"meet"_s).startsWith(u"http"_s));
}

TEST(IntegrationRules, TheSecretIsNeverWrittenOnlyItsLastFour) {
  struct Case {
    const char16_t *typed, *kept, *last4;
    bool set;
  };
  // A typed secret is trimmed before its last four are taken: abcdefgh gives efgh. A blank one
  // keeps the four on record, and with neither there is no secret, so secretSet is false.
  for (const Case c : {Case{u"  abcdefgh  ", u"", u"efgh", true}, {u"abc", u"", u"abc", true},
                       {u"", u"wxyz", u"wxyz", true}, {u"   ", u"wxyz", u"wxyz", true}, {u"", u"", u"", false}}) {
    // The last two arguments are the four characters on record and the newly typed secret, in that
    // order; both are strings, so swapping them would still compile.
    const Json doc = buildIntegrationDoc(u" a@b.c "_s, u" key "_s, defaultMeetingOptions(), u"zoom"_s,
                                         QString::fromUtf16(c.kept), QString::fromUtf16(c.typed));
    EXPECT_EQ(qs(doc["secretLast4"].get<std::string>()), QString::fromUtf16(c.last4));
    EXPECT_EQ(doc["secretSet"], c.set);
    EXPECT_EQ(doc["apiKey"], "key");
    EXPECT_EQ(doc["accountEmail"], "a@b.c");
    // The whole document is searched, so the secret would be found under any key.
    EXPECT_EQ(doc.dump().find("abcdefgh"), std::string::npos);
  }
  const Json built = buildIntegrationDoc({}, {}, J(R"({"teacherHost":true})"), u"teams"_s, {}, {});
  // Merging starts from the stored document: keys the form doesn't know survive, in options too,
  // the form's values win, as with teacherHost, and the three keys that could hold a secret are
  // removed.
  const Json sent = mergeIntegrationDoc(
      J(R"({"apiSecret":"s","secret":"t","clientSecret":"u","extra":1,"options":{"custom":true,"teacherHost":false}})"), built);
  EXPECT_FALSE(sent.contains("apiSecret") || sent.contains("secret") || sent.contains("clientSecret"));
  EXPECT_EQ(sent["extra"], 1);
  EXPECT_EQ(sent["options"]["custom"], true);
  EXPECT_EQ(sent["options"]["teacherHost"], true);
  EXPECT_EQ(sent["provider"], "teams");
}

TEST(GatewayRules, StoredValuesOfTheRightTypeOnly) {
  // A value of the wrong type gives way to its default: the text "false" and the number 0 leave
  // both switches on, and 123 leaves the key empty. An empty merchant is still a string, so it is
  // kept and not replaced by the school's name.
  const Json shown = gatewayFromSaved(
      J(R"({"testMode":"false","autoRecon":0,"apiKey":123,"merchant":"","activeProvider":"cashfree",
            "methods":{"wallet":true,"emi":"yes","crypto":true},"other":1})"),
      u"Green Valley"_s);
  EXPECT_EQ(shown["testMode"], true);
  EXPECT_EQ(shown["autoRecon"], true);
  EXPECT_EQ(shown["apiKey"], "");
  EXPECT_EQ(shown["merchant"], "");
  EXPECT_EQ(shown["activeProvider"], "cashfree");
  EXPECT_EQ(shown["methods"], J(R"({"upi":true,"card":true,"netbanking":true,"wallet":true,"emi":false,"crypto":true})"));
  EXPECT_EQ(gatewayFromSaved(Json(), u"Green Valley"_s)["merchant"], "Green Valley");
  EXPECT_EQ(gatewayFromSaved(J("{}"), {})["successUrl"].get<std::string>().substr(0, 4), "http");
  // The lookup falls back to Razorpay for an unknown provider, while the document above keeps the
  // name it was stored with.
  EXPECT_EQ(gatewayProvider(u"cashfree"_s).name, u"Razorpay"_s);
}

TEST(GatewayRules, ASecretInTheStoreIsNeverShownOnlyItsLastFour) {
  // The secret itself is dropped on reading and only a mask goes on: sk_live_998877 leaves 8877.
  const Json legacy = gatewayFromSaved(J(R"({"apiKey":"rzp_1","apiSecret":"sk_live_998877"})"), {});
  EXPECT_FALSE(legacy.contains("apiSecret"));
  EXPECT_EQ(legacy.dump().find("998877"), std::string::npos);
  EXPECT_EQ(legacy["secretLast4"], "8877");
  EXPECT_EQ(legacy["secretSet"], true);
  const Json masked = gatewayFromSaved(J(R"({"secretSet":true,"secretLast4":"T9w4"})"), {});
  EXPECT_EQ(masked["secretLast4"], "T9w4");
  EXPECT_EQ(gatewayFromSaved(J(R"({"secretSet":true})"), {})["secretSet"], true);
  // A secret of nothing but spaces counts as none.
  EXPECT_EQ(gatewayFromSaved(J(R"({"apiSecret":"  "})"), {})["secretSet"], false);
}

TEST(GatewayRules, AddressesAndTheWebhook) {
  struct Case {
    const char16_t *text;
    bool refused;
  };
  // Empty is allowed, and spaces around the address are ignored. Something must follow the scheme,
  // and a space inside the address is refused.
  for (const Case c : {Case{u"", false}, {u"  https://pay.example/ok  ", false}, {u"http://x", false},
                       {u"https://", true}, {u"ftp://x", true}, {u"pay.example", true}, {u"https://a b", true}}) {
    const auto problem = gatewayAddressProblem(u"Payment success URL"_s, QString::fromUtf16(c.text));
    EXPECT_EQ(problem.has_value(), c.refused) << QString::fromUtf16(c.text).toStdString();
    if (problem) EXPECT_EQ(*problem, u"Payment success URL must be a web address starting with http:// or https://"_s);
  }
  // The result is empty for a provider without a webhook, so it is asserted before the lines below
  // look inside it.
  ASSERT_TRUE(gatewayWebhook(u"razorpay"_s));
  EXPECT_TRUE(gatewayWebhook(u"razorpay"_s)->endsWith(u"/api/payments/webhooks/razorpay"_s));
  // Guards the join with the server's address, which must not leave a double slash.
  EXPECT_FALSE(gatewayWebhook(u"razorpay"_s)->contains(u"//api/payments"_s));
  EXPECT_FALSE(gatewayWebhook(u"stripe"_s));
}

} // namespace
} // namespace kavrel::school_config
