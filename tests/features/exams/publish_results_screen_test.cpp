// Result publication: a class & section that names no section never widens to the school.
#include "features/common/common_fixture.h"
#include "features/exams/publish_results_screen.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

// The screen over a service whose exam lists hold `exams`; a publish answers that three were published.
PublishResultsScreen *openOver(ScopedWindow &sw, const char *exams) {
  sw.signIn(1);
  auto base = sw.fake->handler;
  sw.fake->handler = [base, exams](const HttpRequest &r) -> test::Scripted {
    if (r.method == "GET" && test::FakeTransport::pathOf(r).startsWith(u"/api/erp/exams"_s)) return {200, exams};
    if (r.method == "POST") return {200, R"({"published": 3})"};
    return base(r);
  };
  auto *screen = new PublishResultsScreen;
  screen->setParent(&sw.window);
  sw.window.show();
  screen->show();
  settle(40);
  return screen;
}

TEST(PublishResults, AnUnresolvedSectionPublishesNothing) {
  ScopedWindow sw;
  auto *screen = openOver(sw, R"({"items": [{"id": 1, "name": "Half Yearly", "result_status": "draft"}]})");
  EXPECT_EQ(screen->exams().size(), 1u); // no section chosen yet: the school's exams
  EXPECT_TRUE(screen->publishAllButton()->isEnabled());

  screen->chooseSection(std::nullopt, u"Class 9 · Z"_s);
  settle(20);
  EXPECT_FALSE(screen->publishAllButton()->isEnabled());
  EXPECT_TRUE(screen->exams().empty());
  screen->publishAll();
  settle(20);
  for (const auto &r : sw.fake->requests) EXPECT_FALSE(test::FakeTransport::pathOf(r).startsWith(u"/api/erp/exams/publish"_s));
}

// An exam's detail line: its type, first day and result status as stored.
TEST(PublishResults, TheDetailLineKeepsTheStoredWords) {
  ScopedWindow sw;
  auto *screen = openOver(sw, R"({"items": [{"id": 1, "name": "Unit 1", "exam_type": "unit_test", "start_date": "2026-07-20",
                                  "result_status": "published"}, {"id": 2, "name": "Mid", "result_status": "not_published"}]})");
  QStringList lines;
  for (QLabel *l : screen->findChildren<QLabel *>()) lines << l->text();
  EXPECT_TRUE(lines.contains(u"unit_test  ·  from 2026-07-20  ·  published"_s)) << lines.join(u" | "_s).toStdString();
  EXPECT_TRUE(lines.contains(u"not_published"_s));
}

} // namespace
} // namespace kavrel::exams
