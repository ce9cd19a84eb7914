// Not the forms fixture: options.h and academic_lists.h both declare an OptionSource.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/records/record_consoles.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

struct RecordConsoleCalls : ::testing::Test {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
  void get(const QString &path, const Json &reply) { fake->reply("GET", path, 200, reply); }
};

TEST_F(RecordConsoleCalls, NineConsolesWithTwentyModuleAndListTabs) {
  EXPECT_EQ(recordConsoles().size(), 9u);
  size_t tabs = 0;
  for (const auto &[href, c] : recordConsoles()) {
    tabs += c.tabs.size();
    for (const ConsoleTab &t : c.tabs) EXPECT_NE(t.academicList.has_value(), t.module.has_value()) << href.toStdString();
  }
  EXPECT_EQ(tabs, 20u);
  EXPECT_EQ(recordConsoleFor(u"/academics"_s)->tabs[1].academicList->title, u"Classes"_s);
}

TEST_F(RecordConsoleCalls, TermsStoreTheYearIdNeverTheSession) {
  get(u"/api/erp/academic-years"_s, Json{{"items", {Json{{"id", 7}, {"code", "2025-26"}}, Json{{"id", 8}, {"name", "2026-27"}, {"code", "X"}}}}});
  const Json term = run(academicTermResolveYear(api, Json{{"session", "2025-26"}, {"yearId", "bad"}, {"name", "T1"}, {"range", " "}}, {}));
  EXPECT_EQ(term, (Json{{"yearId", "7"}, {"name", "T1"}, {"range", "Dates to be set"}}));
  EXPECT_THROW(run(academicTermResolveYear(api, Json{{"session", "X"}}, {})), FormProblem);
  const Json edit = academicTermPrepare(Json{{"session", "2026-27"}, {"range", ""}}, {}, Json{{"yearId", "7"}, {"range", "Apr–Sep"}});
  EXPECT_EQ(edit, (Json{{"range", "Apr–Sep"}, {"yearId", "7"}}));
}
