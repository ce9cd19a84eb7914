// Not the forms fixture: options.h and academic_lists.h both declare an OptionSource.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/records/record_consoles.h"
#include "core/records/record_module.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

// Members are built in the order they are declared, and each one needs the one before: client
// takes fake, and api takes client. The shared pointer lets a test go on scripting replies after
// the client has it.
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
    // Two booleans that differ mean exactly one is set, so a tab shows either an academic list or
    // a record module, never both or neither.
    for (const ConsoleTab &t : c.tabs) EXPECT_NE(t.academicList.has_value(), t.module.has_value()) << href.toStdString();
  }
  EXPECT_EQ(tabs, 20u);
  const ConsoleTab &blocks = recordConsoleFor(u"/setup/hostel"_s)->tabs[0];
  ASSERT_TRUE(blocks.module);
  EXPECT_EQ(blocks.module->kind, u"hostel-block"_s);
  EXPECT_EQ(blocks.module->fieldOf(u"floors"_s)->max, 50);
  EXPECT_EQ(recordConsoleFor(u"/support"_s)->tabs[0].module->fieldOf(u"raisedOn"_s)->type, u"now"_s);
  EXPECT_EQ(recordConsoleFor(u"/academics"_s)->tabs[1].academicList->title, u"Classes"_s);
}

TEST_F(RecordConsoleCalls, TermsStoreTheYearIdNeverTheSession) {
  get(u"/api/erp/academic-years"_s, Json{{"items", {Json{{"id", 7}, {"code", "2025-26"}}, Json{{"id", 8}, {"name", "2026-27"}, {"code", "X"}}}}});
  // The session is looked up by name, or by code for a year without a name, and gives the id 7,
  // stored as text. That id replaces the "bad" one passed in, the session itself is dropped, and
  // the blank range gets a placeholder text.
  const Json term = run(academicTermResolveYear(api, Json{{"session", "2025-26"}, {"yearId", "bad"}, {"name", "T1"}, {"range", " "}}, {}));
  EXPECT_EQ(term, (Json{{"yearId", "7"}, {"name", "T1"}, {"range", "Dates to be set"}}));
  // "X" is the code of year 8, but that year has a name, so its code is not accepted as a session.
  EXPECT_THROW(run(academicTermResolveYear(api, Json{{"session", "X"}}, {})), FormProblem);
  // On an edit the stored year stays, whatever session the form sends, and an empty range keeps
  // the old dates.
  const Json edit = academicTermPrepare(Json{{"session", "2026-27"}, {"range", ""}}, {}, Json{{"yearId", "7"}, {"range", "Apr–Sep"}});
  EXPECT_EQ(edit, (Json{{"range", "Apr–Sep"}, {"yearId", "7"}}));
}

TEST_F(RecordConsoleCalls, EveryModuleTabHasItsWholeConfiguration) {
  for (const auto &[href, c] : recordConsoles())
    for (const ConsoleTab &t : c.tabs) {
      // Tabs that show an academic list have no module to check.
      if (!t.module) continue;
      EXPECT_FALSE(t.module->kind.isEmpty()) << href.toStdString();
      EXPECT_FALSE(t.module->fields.empty()) << href.toStdString();
      EXPECT_EQ(t.module->columns.size() > 0, true) << t.module->href.toStdString();
      // A module's address is the console's own or continues it after a #, so it leads back to the
      // same console.
      EXPECT_TRUE(t.module->href == href || t.module->href.startsWith(href + u'#')) << t.module->href.toStdString();
    }
  const RecordModuleConfig &feeTypes = *recordConsoleFor(u"/fees/class-fee-type"_s)->tabs[0].module;
  EXPECT_TRUE(feeTypes.deleteGuard);
  EXPECT_EQ(feeTypes.disableWith, (Json{{"enabled", false}}));
  EXPECT_EQ(feeTypes.filterFields, QStringList{u"session"_s});
}

TEST_F(RecordConsoleCalls, TermRefusalsComeBackAsSentencesFromTheSavePipeline) {
  const RecordModuleConfig terms = *recordConsoleFor(u"/setup/academic-year"_s)->tabs[1].module;
  // No list of years has been scripted at this point; the blank session is refused with its own
  // sentence.
  const RecordSave blank = run(recordAddValues(terms, api, Json{{"session", " "}, {"name", "T1"}}, {}));
  EXPECT_FALSE(blank.sent());
  EXPECT_EQ(blank.problem, u"Pick the session."_s);
  get(u"/api/erp/academic-years"_s, Json{{"items", Json::array({Json{{"id", 7}, {"name", "2025-26"}}})}});
  const RecordSave gone = run(recordAddValues(terms, api, Json{{"session", "2019-20"}}, {}));
  // The refusal arrives as text in the result, where the direct call to academicTermResolveYear
  // throws a FormProblem.
  EXPECT_EQ(gone.problem, u"That session no longer exists."_s);
}
