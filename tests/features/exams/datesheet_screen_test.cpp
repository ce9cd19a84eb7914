// The date-sheet editor: rows as loaded, the body sent, and no save over a sheet never read.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/datesheet_screen.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

struct Datesheet : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  int papersStatus = 200;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      if (r.method == "GET" && path == u"/api/erp/exams/e1/papers"_s)
        return {papersStatus, R"({"items": [{"id": 7, "subject_id": "m", "subject_name": "Maths", "paper_date": "2027-01-18",
                                              "max_marks": 80, "pass_marks": 27}]})"};
      if (r.method == "GET" && path.startsWith(u"/api/erp/subjects"_s))
        return {200, R"({"items": [{"id": "m", "name": "Maths"}, {"id": "e", "name": "English"}], "total": 2})"};
      if (r.method == "GET" && path.startsWith(u"/api/erp/academic-years"_s))
        return {200, R"({"items": [{"id": "y1", "is_current": true}]})"};
      if (r.method == "PUT") return {200, R"({"items": []})"};
      return base(r);
    };
  }
  DatesheetScreen *open() {
    auto *screen = new DatesheetScreen(Json{{"id", "e1"}, {"name", "Unit Test"}, {"class_id", "c1"}});
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  QList<Json> puts() const {
    QList<Json> out;
    for (const auto &r : sw.fake->requests)
      if (r.method == "PUT") out << test::FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(Datesheet, SavesTheWholeListWithoutPaperIds) {
  DatesheetScreen *screen = open();
  ASSERT_TRUE(screen->loaded());
  ASSERT_EQ(screen->rows().size(), 1u);
  screen->add();
  screen->rows()[1]->data["subject_id"] = "e";
  screen->rows()[1]->data["subject_name"] = "English";
  screen->save();
  settle(60);
  ASSERT_EQ(puts().size(), 1);
  const Json body = puts()[0];
  ASSERT_EQ(body.size(), 2u);
  EXPECT_FALSE(body[0].contains("id"));
  EXPECT_EQ(body[0]["max_marks"], Json(80));
  EXPECT_EQ(body[1]["position"], Json(1));
  EXPECT_EQ(body[1]["pass_marks"], Json(33));
}

TEST_F(Datesheet, AFailedReadNeverSavesAnEmptyList) {
  papersStatus = 500;
  DatesheetScreen *screen = open();
  EXPECT_FALSE(screen->loaded());
  EXPECT_EQ(screen->saveButton(), nullptr); // only the note is shown
  screen->save();
  settle(30);
  EXPECT_TRUE(puts().isEmpty());
}

} // namespace
} // namespace kavrel::exams
