/*
 * Checks that the callback names used in the tables lead to working code, and what that code sends
 * and returns. Names are looked up in one shared registry and run against a fake transport, which
 * answers by method and path and records the requests. The tests then compare the returned message
 * or file with those requests. The last test covers the choices built from a list of academic
 * years.
 */
#include "core/records/callbacks.h"

#include "core/api/kavrel_api.h"
#include "core/records/dataset_config.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using test::FakeTransport;

namespace {

// The order of the members matters: each is built from the one before it. The tests keep hold of
// the fake to script replies and read back requests.
struct Api {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
};

Json call(KavrelApi &api, const QString &name, Json data) {
  const CallbackBody *body = CallbackRegistry::instance().find(name);
  EXPECT_TRUE(body) << name.toStdString();
  // A failed EXPECT does not stop the function, so an unknown name must be kept from being
  // dereferenced here. The call object lives until the end of the full expression, and so for the
  // whole run of the task.
  return body ? test::run((*body)(CallbackCall{api, std::move(data)})) : Json();
}

} // namespace

TEST(Callbacks, EveryNameInEveryTableResolves) {
  const std::vector<CallbackUse> uses = namedCallbacks();
  // Without a lower bound, an empty table would pass the checks below with nothing tested.
  EXPECT_GT(uses.size(), 60u);
  // Joined into one text so that a failure prints the names that lead nowhere.
  EXPECT_EQ(unresolvedCallbacks().join(u", "_s).toStdString(), "");
  // A run action is the core's work and never left to a screen.
  for (const CallbackUse &use : uses)
    if (use.kind == CallbackKind::Run)
      EXPECT_TRUE(CallbackRegistry::instance().find(use.name)) << use.name.toStdString();
}

TEST(Callbacks, ATableNameWithNothingBehindItFails) {
  CallbackRegistry &registry = CallbackRegistry::instance();
  EXPECT_FALSE(registry.resolves(u"_noSuchAction"_s));
  EXPECT_TRUE(registry.isScreenOwned(u"openStoreOrderEditor"_s));
  EXPECT_FALSE(registry.isScreenOwned(u"_publishHomework"_s));
}

TEST(Callbacks, HomeworkAndPlatformButtonsCallTheService) {
  Api a;
  a.fake->reply("PATCH", u"/api/erp/homework/h1"_s, 200, Json::object());
  a.fake->reply("DELETE", u"/api/erp/homework/h1"_s, 200, Json::object());
  a.fake->reply("DELETE", u"/api/erp/students/s9"_s, 200, Json::object());
  a.fake->reply("DELETE", u"/api/erp/staff/t4"_s, 200, Json::object());
  const Json homework = {{"id", "h1"}, {"publish_status", "draft"}};
  EXPECT_EQ(call(a.api, u"_publishHomework"_s, homework)["message"], "Published to the class");
  // The whole body is compared: the row's id goes into the path, and its old draft status is not
  // sent along.
  EXPECT_EQ(FakeTransport::bodyOf(a.fake->requests.last()), (Json{{"publish_status", "published"}}));
  EXPECT_EQ(call(a.api, u"_closeHomework"_s, homework)["message"], "Closed for submissions");
  EXPECT_EQ(FakeTransport::bodyOf(a.fake->requests.last()), (Json{{"publish_status", "closed"}}));
  EXPECT_EQ(call(a.api, u"_deleteHomework"_s, homework)["message"], "Homework deleted");
  EXPECT_EQ(call(a.api, u"_deleteStudent"_s,
                 Json{{"id", "s9"}, {"first_name", "Asha"}, {"last_name", "Rao"}})["message"],
            "Asha Rao deactivated");
  // With no name in the row, the message falls back to a general wording.
  EXPECT_EQ(call(a.api, u"_deleteStaff"_s, Json{{"id", "t4"}})["message"], "Staff member deactivated");
  QStringList methods;
  for (const auto &r : a.fake->requests)
    methods << QString::fromUtf8(r.method) + u' ' + FakeTransport::pathOf(r);
  // The full list fixes the order and the number of requests, so an extra or repeated call fails
  // too.
  EXPECT_EQ(methods, (QStringList{u"PATCH /api/erp/homework/h1"_s, u"PATCH /api/erp/homework/h1"_s,
                                  u"DELETE /api/erp/homework/h1"_s, u"DELETE /api/erp/students/s9"_s,
                                  u"DELETE /api/erp/staff/t4"_s}));
  // The dataset rows carry the same operations.
  const DatasetConfig *students = datasetFor(u"superadmin"_s, u"/students"_s);
  ASSERT_TRUE(students);
  EXPECT_TRUE(students->rowActions.back().run);
}

TEST(Callbacks, FinanceHeadTools) {
  Api a;
  EXPECT_EQ(call(a.api, u"_export"_s, Json{{"rows", Json::array()}})["message"], "Nothing to export");
  const Json sheet =
      call(a.api, u"_export"_s,
           Json{{"rows", Json::array({Json{{"type", "Income"}, {"name", "Fees"}, {"enabled", false}}})}});
  EXPECT_EQ(sheet["fileName"], "finance-heads.csv");
  // The two fields the row lacks become empty cells, and enabled being false is written out as
  // Inactive.
  EXPECT_EQ(sheet["rows"][0], (Json::array({"Income", "Fees", "", "", "Inactive"})));
  a.fake->reply("POST", u"/api/erp/records/fin-head"_s, 200, Json{{"id", 1}});
  // Three lines of text give two heads, because the first line holds the column names and is not
  // counted.
  EXPECT_EQ(call(a.api, u"_import"_s, Json{{"text", "Type, Name\nIncome, Fees\nExpense, Rent"}})["message"],
            "Imported 2 heads");
  const Json voucher = call(a.api, u"expenseVoucherPdf"_s, Json{{"voucherNo", "EV-1"}, {"amount", 500}});
  EXPECT_TRUE(voucher["fileName"].get<std::string>().starts_with("expense-voucher-"));
}

TEST(DatasetChoices, HomeworkSessionsKeepYearsThatHaveOnlyACode) {
  Api a;
  a.fake->reply("GET", u"/api/erp/academic-years"_s, 200,
                Json{{"items", Json::array({Json{{"id", 1}, {"name", "2025-26"}, {"code", "X"}},
                                            Json{{"id", 2}, {"code", "2024-25"}}, Json{{"id", 3}}})}});
  // Year 1 has a name, which wins over its code X. Year 2 has only a code, which becomes its
  // label. Year 3 has neither and is left out, so three items give two choices.
  const std::vector<DatasetChoice> choices = test::run(homeworkSessionChoices(a.api));
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].label, u"2025-26"_s);
  // The service sends the id as a number; the choice carries it as text.
  EXPECT_EQ(choices[1].id, u"2"_s);
  EXPECT_EQ(choices[1].label, u"2024-25"_s);
}
