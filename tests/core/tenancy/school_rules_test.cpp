// The tenant list's figures and filter, and the provisioning rules the sheet and import share.
#include "core/tenancy/school_rules.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Builds one tenant row as the server would send it. A null plan, status or owner leaves the key
// out altogether, which lets the tests cover rows that lack it. The slug doubles as the id.
Json school(const char *name, const char *slug, Json plan, Json status, Json owner = nullptr) {
  Json s{{"id", slug}, {"name", name}, {"slug", slug}};
  if (!plan.is_null()) s["plan"] = plan;
  if (!status.is_null()) s["status"] = status;
  if (!owner.is_null()) s["owner_email"] = owner;
  return s;
}

// Reduces a result to its names, so one comparison checks both which schools were kept and their
// order.
QStringList names(const std::vector<Json> &list) {
  QStringList out;
  for (const Json &s : list) out << QString::fromStdString(s["name"].get<std::string>());
  return out;
}

TEST(SchoolRules, FiguresCountStatusesAndPlansAsTheyStand) {
  const std::vector<Json> list{school("A", "a", "Premium", "active"), school("B", "b", "premium", "Active"),
                               school("C", "c", "basic", "suspended"), school("D", "d", nullptr, nullptr),
                               school("E", "e", "", "closed"), school("F", "f", "basic", "archived")};
  // Each row falls into one status figure: 2 active, 1 suspended, 1 archived and 2 unrecognised
  // make the 6. Adding a recognised status moves rows out of the last figure.
  const SchoolKpis k = schoolKpis(list);
  EXPECT_EQ(k.total, 6);
  EXPECT_EQ(k.active, 2);    // compared lower-cased
  EXPECT_EQ(k.suspended, 1);
  EXPECT_EQ(k.archived, 1);
  EXPECT_EQ(k.plans, 3);     // "Premium" and "premium" are two plans; the empty one is none
  EXPECT_EQ(k.unrecognised, 2); // the missing status and "closed"
}

TEST(SchoolRules, FilterSearchesFourKeysAndSortsWithNameAsTie) {
  // The rows mix capitals, a missing plan and status, and an owner address that contains another
  // school's name.
  const std::vector<Json> list{school("zeta", "z", "basic", "trial", "x@b.in"), school("Alpha", "a", "premium", "active"),
                               school("beta", "b", "Basic", "active", "owner@zeta.in"), school("Gamma", "g", nullptr, nullptr)};
  // A query of blanks filters nothing. The names sort without regard to case, otherwise "Alpha"
  // and "Gamma" would come before "beta".
  EXPECT_EQ(names(schoolsFiltered(list, {}, u"   "_s, u"name"_s, {})), (QStringList{u"Alpha"_s, u"beta"_s, u"Gamma"_s, u"zeta"_s}));
  // the query meets the owner's e-mail as well as the name
  EXPECT_EQ(names(schoolsFiltered(list, {}, u" ZETA "_s, u"name"_s, {})), (QStringList{u"beta"_s, u"zeta"_s}));
  // The plan filter ignores case, so it keeps both "Basic" and "basic".
  EXPECT_EQ(names(schoolsFiltered(list, u"BASIC"_s, {}, u"name"_s, {})), (QStringList{u"beta"_s, u"zeta"_s}));
  // The missing plan sorts first. "Basic" and "basic" count as equal, so the name decides between
  // beta and zeta.
  EXPECT_EQ(names(schoolsFiltered(list, {}, {}, u"plan"_s, {})),
            (QStringList{u"Gamma"_s, u"beta"_s, u"zeta"_s, u"Alpha"_s}));
  // Sorting by status leaves two equal rows, which the name puts in order.
  EXPECT_EQ(names(schoolsFiltered(list, {}, {}, u"status"_s, u"Active"_s)), (QStringList{u"Alpha"_s, u"beta"_s}));
  // The values offered for a filter are distinct by exact spelling and sorted with capitals first,
  // and the missing plan adds no empty entry.
  EXPECT_EQ(schoolValuesOf(list, "plan"), (QStringList{u"Basic"_s, u"basic"_s, u"premium"_s}));
}

TEST(SchoolRules, SlugKeepsLettersDigitsAndSingleHyphens) {
  // A run of other characters becomes one hyphen, and hyphens at the ends are dropped. Accented
  // letters count as separators too, so "Ünïcode" leaves "n-code". When nothing usable remains the
  // slug is empty, which a caller has to expect.
  const std::pair<QString, QString> cases[] = {
      {u"Hill View School!"_s, u"hill-view-school"_s}, {u"  --St. Mary's__2 "_s, u"st-mary-s-2"_s},
      {u"!!!"_s, QString()},                          {u"Ünïcode Schule"_s, u"n-code-schule"_s},
  };
  for (const auto &[in, out] : cases) EXPECT_EQ(schoolSlug(in), out) << in.toStdString();
}

TEST(SchoolRules, TemporaryPasswordsAreLongAndUnpredictable) {
  // Requires a capitalised word, an @ and twelve digits, the first of them not zero. Being static,
  // the expression is compiled once.
  static const QRegularExpression shape(u"^[A-Z][a-z]+@[1-9][0-9]{11}$"_s);
  QSet<QString> seen;
  // Twelve digits allow 900 billion numbers for a word. If they are drawn evenly, the 2016 pairs
  // among 64 passwords have about a two in a billion chance of a repeat, so a failure here points
  // at the generator.
  for (int i = 0; i < 64; ++i) {
    const QString p = platformTempPassword();
    EXPECT_TRUE(shape.match(p).hasMatch()) << p.toStdString();
    seen.insert(p);
  }
  // four digits after one of eight words would repeat within a few dozen draws
  EXPECT_EQ(seen.size(), 64);
}

TEST(SchoolRules, ProvisionBodyTrimsContactsAndNamesThePrincipal) {
  // The admin name and the password are left unset, which exercises the fallbacks below.
  const Json body = schoolProvisionBody({.address = u"  "_s,
                                         .adminEmail = u"head@school.in"_s,
                                         .city = u" Pune "_s,
                                         .name = u"Hill View"_s,
                                         .phone = u""_s,
                                         .plan = u"premium"_s,
                                         .slug = u"hill-view"_s,
                                         .status = u"trial"_s});
  // Blank contacts are sent as null, and the city is trimmed. The principal's name is made from
  // the school's. With no password given, the admin part has no password key at all, rather than a
  // null one.
  EXPECT_EQ(body, Json::parse(R"({"school": {"name": "Hill View", "slug": "hill-view", "plan": "premium",
      "status": "trial", "phone": null, "city": "Pune", "address": null},
    "admin": {"email": "head@school.in", "full_name": "Hill View Principal", "role": "principal"},
    "reset_existing_password": false})"));
  // A given name and password go through unchanged, and the reset flag is passed on because the
  // caller set it.
  const Json withPassword = schoolProvisionBody(
      {.adminEmail = u"a@b.in"_s, .adminName = u"Asha"_s, .name = u"X"_s, .password = u"Secret123"_s, .resetExisting = true});
  EXPECT_EQ(withPassword["admin"]["password"], "Secret123");
  EXPECT_EQ(withPassword["admin"]["full_name"], "Asha");
  EXPECT_EQ(withPassword["reset_existing_password"], true);
}

} // namespace
} // namespace kavrel

namespace kavrel {
namespace {

TEST(SchoolMembers, BreakdownCountsRolesAsTheyStandAndTitlesFallBack) {
  // Two spellings of teacher and a null role test that roles are counted exactly as written.
  const std::vector<Json> members{{{"role", "teacher"}}, {{"role", "hr"}},      {{"role", "Teacher"}},
                                  {{"role", "hr"}},      {{"role", nullptr}},   {{"role", "teacher"}},
                                  {{"role", "parent"}},  {{"role", "Teacher"}}};
  // The null role is not counted, so the figures add up to 7 of the 8 members. Roles with equal
  // counts stand in the order they first appear.
  const std::vector<std::pair<QString, int>> want{{u"teacher"_s, 2}, {u"hr"_s, 2}, {u"Teacher"_s, 2}, {u"parent"_s, 1}};
  EXPECT_EQ(roleBreakdown(members), want);
  // The title takes the name, then the e-mail, then the user id.
  EXPECT_EQ(memberTitle(Json{{"full_name", "Asha"}, {"email", "a@b.in"}}), u"Asha"_s);
  EXPECT_EQ(memberTitle(Json{{"email", "a@b.in"}, {"user_id", "123"}}), u"a@b.in"_s);
  EXPECT_EQ(memberTitle(Json{{"user_id", "12345678"}}), u"12345678"_s);
  // An id longer than eight characters is cut and marked with an ellipsis, while the one of
  // exactly eight above stays whole.
  EXPECT_EQ(memberTitle(Json{{"user_id", "123456789"}}), u"12345678…"_s);
}

} // namespace
} // namespace kavrel

namespace kavrel {
namespace {

TEST(SchoolImport, HeadersNormaliseAndShortRowsReadEmpty) {
  // A header without rows and an empty text both give no records, so a caller can treat them
  // alike.
  EXPECT_TRUE(schoolCsvRecords(u"name,admin_email\n"_s).empty());
  EXPECT_TRUE(schoolCsvRecords(QString()).empty());
  // The text starts with a byte order mark, which would otherwise become part of the first
  // column's name. Headers are trimmed and lower-cased, with inner spaces turned into one
  // underscore. The quoted comma must not split its cell, and the last row is shorter than the
  // header.
  const auto records = schoolCsvRecords(u"\uFEFF Name , Admin   Email,plan,Plan\n\"Hill, View\",  HEAD@Hill.in ,basic,GOLD,extra\nRiver\n"_s);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].value(u"name"_s), u"Hill, View"_s);
  // Cells are trimmed but keep their case, unlike the headers.
  EXPECT_EQ(records[0].value(u"admin_email"_s), u"HEAD@Hill.in"_s);
  EXPECT_EQ(records[0].value(u"plan"_s), u"GOLD"_s); // the later duplicate column wins
  EXPECT_EQ(records[0].size(), 3);                    // the cell past the header is dropped
  // A short row still has the key, with an empty value, so asking whether a column exists gives
  // the same answer for each row of the file.
  EXPECT_TRUE(records[1].contains(u"admin_email"_s));
  EXPECT_EQ(records[1].value(u"admin_email"_s), QString());
}

TEST(SchoolImport, RowsBecomeTheProvisioningRequest) {
  // The file has both an admin_email and an email column, and each row tests one thing: defaults,
  // odd values, a missing address and a blank name.
  const auto rows = schoolCsvRecords(
      u"name,slug,plan,status,admin_email,email,admin_name,city\n"
      "Hill View,,ENTERPRISE,Trial, Head@Hill.in ,,,Pune\n"
      "Lake School,My Lake!,gold,hibernating,a@lake.in,,Asha Rao,\n"
      "No Mail,,,,,b@x.in,,\n"
      "   ,,,,c@x.in,,,\n"_s);
  // The row with a blank name is still a record here; it is schoolImportRow that judges it.
  ASSERT_EQ(rows.size(), 4u);
  const SchoolImportRow hill = schoolImportRow(rows[0], u"Pw@123456789012"_s);
  // The request is optional, and reading it when it is absent would be undefined, so the test
  // stops here if there is none.
  ASSERT_TRUE(hill.request);
  EXPECT_EQ(hill.request->adminEmail, u"Head@Hill.in"_s); // trimmed, not lower-cased
  EXPECT_EQ(hill.request->plan, u"enterprise"_s);
  EXPECT_EQ(hill.request->status, u"trial"_s);
  // The slug cell is blank, so the slug is made from the name.
  EXPECT_EQ(hill.request->slug, u"hill-view"_s);
  // The password comes from the caller and not from the file.
  EXPECT_EQ(hill.request->password, u"Pw@123456789012"_s);
  // An import does not ask for a reset, so the password of a login that already exists is left
  // alone.
  EXPECT_FALSE(hill.request->resetExisting);
  // Passes the request through the same body function as the form, so the fallback name and the
  // null phone apply to imported rows too.
  const Json body = schoolProvisionBody(*hill.request);
  EXPECT_EQ(body["admin"]["full_name"], "Hill View Principal");
  EXPECT_EQ(body["school"]["city"], "Pune");
  EXPECT_TRUE(body["school"]["phone"].is_null());

  const SchoolImportRow lake = schoolImportRow(rows[1], u"x"_s);
  ASSERT_TRUE(lake.request);
  // A plan the import does not know becomes premium.
  EXPECT_EQ(lake.request->plan, u"premium"_s);
  EXPECT_EQ(lake.request->status, u"hibernating"_s); // sent unchecked
  // A slug typed in the file is cleaned by the same rule as one made from a name.
  EXPECT_EQ(lake.request->slug, u"my-lake"_s);
  EXPECT_EQ(lake.request->adminName, u"Asha Rao"_s);

  // with an admin_email column, a blank one is not read from email
  const SchoolImportRow noMail = schoolImportRow(rows[2], u"x"_s);
  // The name is returned even without a request, so the summary can say which school failed.
  EXPECT_EQ(noMail.name, u"No Mail"_s);
  EXPECT_FALSE(noMail.request);
  // An empty name marks a row that names no school, as opposed to one that lacks its e-mail.
  EXPECT_TRUE(schoolImportRow(rows[3], u"x"_s).name.isEmpty());

  // Here the file has no admin_email column at all, and that is when the email column is read.
  const auto fallback = schoolCsvRecords(u"name,email\nOak,oak@x.in\n"_s);
  EXPECT_EQ(schoolImportRow(fallback[0], u"x"_s).request->adminEmail, u"oak@x.in"_s);
}

TEST(SchoolImport, SummaryListsEachKindInItsBlock) {
  SchoolImportOutcome out;
  // The temporary password appears in the summary when the reply says it was set and also carries
  // its text. The next two replies each miss one half.
  out.accepted(u"Hill"_s, u"h@x.in"_s, Json{{"password_set", true}, {"temp_password", "Kavrel@1"}});
  out.accepted(u"Lake"_s, u"l@x.in"_s, Json{{"password_set", false}, {"temp_password", nullptr}});
  // An empty password has nothing to hand over, so the school is listed like one whose login
  // already existed.
  out.accepted(u"Oak"_s, u"o@x.in"_s, Json{{"password_set", true}, {"temp_password", ""}});
  out.refused(u"Pine"_s, u"The web address \"pine\" is already taken."_s);
  out.withoutEmail(u"Elm"_s);
  // The outcome counts the three accepted schools itself, but the number of rows comes from the
  // caller.
  EXPECT_EQ(out.title(5), u"Imported 3 of 5"_s);
  // Blocks are separated by a blank line and follow a fixed order, with the sign-in details first.
  // Refused schools and those without an e-mail share the last block, each with its reason in
  // brackets.
  EXPECT_EQ(out.text(), u"Sign-in details (shown once):\nHill — h@x.in / Kavrel@1\n\n"
                        "Lake — l@x.in already had a login, so its password is unchanged\n"
                        "Oak — o@x.in already had a login, so its password is unchanged\n\n"
                        "Failed:\nPine (The web address \"pine\" is already taken.)\nElm (no valid admin_email column)"_s);
  SchoolImportOutcome onlyFailed;
  onlyFailed.withoutEmail(u"Elm"_s);
  // A block with no entries leaves out its heading and its blank line, so the text starts directly
  // with the failures.
  EXPECT_EQ(onlyFailed.text(), u"Failed:\nElm (no valid admin_email column)"_s);
}

} // namespace
} // namespace kavrel
