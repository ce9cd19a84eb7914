// The assistant's conversation rules and the build run its events make.
#include "core/site/site_run.h"

#include <gtest/gtest.h>

namespace kavrel::site {
namespace {

TEST(SiteRun, RepliesStreamIntoOneAssistantEntryUntilSomeoneElseSpeaks) {
  EXPECT_EQ(chatSay({}, u"Hi"_s), (std::vector<ChatMsg>{{u"assistant"_s, u"Hi"_s, {}}}));
  // The tool made an assistant entry with empty text, and the reply fills that entry instead of
  // adding a second.
  EXPECT_EQ(chatSay(chatActing({}, u"write_page"_s), u"Hi"_s),
            (std::vector<ChatMsg>{{u"assistant"_s, u"Hi"_s, {u"write_page"_s}}}));
  const std::vector<ChatMsg> user{{u"user"_s, u"Q"_s, {}}};
  EXPECT_EQ(chatSay(user, u"A"_s).size(), 2u);
  EXPECT_EQ(chatActing(user, u"t"_s).back(), (ChatMsg{u"assistant"_s, {}, {u"t"_s}}));
}

TEST(SiteRun, BuildEventsMakeTheRun) {
  // With no run under way, neither a step, an end nor an unknown event may create one;
  // import_started and import_resumed do.
  EXPECT_FALSE(reduceImportRun(std::nullopt, u"import_step"_s, Json::object()));
  EXPECT_FALSE(reduceImportRun(std::nullopt, u"import_done"_s, Json::object()));
  EXPECT_FALSE(reduceImportRun(std::nullopt, u"something"_s, Json::object()));

  Json eight = Json::array();
  for (int i = 0; i < 8; ++i) eight.push_back(Json{{"title", "P" + std::to_string(i)}, {"is_home", i == 0}});
  const auto resumed = reduceImportRun(std::nullopt, u"import_resumed"_s, Json{{"done", 3}, {"pages", eight}});
  ASSERT_TRUE(resumed);
  // The event gives only done and the pages: total is the number of pages, 8, and built starts at
  // the 3 already done.
  EXPECT_EQ(std::tuple(resumed->done, resumed->total, resumed->built), std::tuple(3, 8, 3));
  EXPECT_EQ(resumed->stage, u"page"_s);
  EXPECT_TRUE(resumed->pages[0].isHome);

  auto run = reduceImportRun(std::nullopt, u"import_started"_s, Json{{"url", "old.in"}});
  EXPECT_EQ(run->current, u"Reading your current website"_s);
  run = reduceImportRun(run, u"import_note"_s, Json{{"message", "Could not read it"}});
  EXPECT_TRUE(run->url.isEmpty());
  run = reduceImportRun(run, u"import_plan"_s, Json{{"pages", eight}, {"skipped", {"Alumni"}}});
  EXPECT_EQ(run->total, 8);
  // A count sent as text is read as a number, and the total of 8 from the plan stays.
  run = reduceImportRun(run, u"import_step"_s, Json{{"title", "P2"}, {"done", "2"}});
  EXPECT_EQ(std::tuple(run->done, run->total, run->current), std::tuple(2, 8, u"P2"_s));
  const auto done = reduceImportRun(run, u"import_done"_s, Json{{"ok", true}, {"stopped", "yes"}, {"failed", {"P0"}}});
  EXPECT_TRUE(done->finished());
  EXPECT_TRUE(done->ok);
  EXPECT_FALSE(done->stopped); // only true counts
  // The event names no built count, so the 2 pages done stand in for it.
  EXPECT_EQ(done->built, 2);
  EXPECT_TRUE(done->current.isEmpty());

  EXPECT_EQ(importMarker(u"import_step"_s, Json{{"title", "About"}}), u"Building About"_s);
  // Outside page building the title stands alone, without "Building" before it.
  EXPECT_EQ(importMarker(u"import_step"_s, Json{{"title", "Styles"}, {"stage", "design"}}), u"Styles"_s);
  // With no url there is no old site to read, so the note speaks of the answers instead.
  EXPECT_EQ(importMarker(u"import_started"_s, Json::object()), u"Reading your answers"_s);
  EXPECT_FALSE(importMarker(u"import_plan"_s, Json::object()));
}

TEST(SiteRun, EachPlannedPageHasItsState) {
  ImportRun run;
  for (int i = 0; i < 5; ++i) run.pages.push_back({u"P"_s + QString::number(i), false});
  // done is a count and also the index of the page in work: with 2, pages 0 and 1 are done, page 2
  // is being made and the rest wait.
  run.done = 2;
  run.total = 5;
  run.stage = u"page"_s;
  QStringList states;
  for (int i = 0; i < 5; ++i) states << importPageState(run, i);
  EXPECT_EQ(states, (QStringList{u"done"_s, u"done"_s, u"doing"_s, u"waiting"_s, u"waiting"_s}));
  run.stage = u"finished"_s;
  run.failed = {u"P1"_s};
  // Failure is looked up by title and outranks the count: P1 is below done, yet failed. Once the
  // run is finished, page 2 is no longer in work and falls back to waiting.
  EXPECT_EQ(importPageState(run, 1), u"failed"_s);
  EXPECT_EQ(importPageState(run, 2), u"waiting"_s);
}

} // namespace
} // namespace kavrel::site
