// The date-sheet editor: rows as loaded, the body sent, and no save over a sheet never read.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/datesheet_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

// The members below are read by the scripted handler or at sign-in, so a test sets them before the
// step that uses them: papersStatus before open(), role before start().
struct Datesheet : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  int papersStatus = 200;
  const char *role = "principal";
  bool hasMarks = false;

  void SetUp() override { start(); }
  // Kept apart from SetUp so that one test can sign in again under another role.
  void start() {
    clearLastSnack();
    sw.signIn(1, role);
    // Taken a second time, base would be the handler below, which calls base itself, and an
    // unknown request would never end.
    if (!base) base = sw.fake->handler; // the fixture's own, once: a second start wraps it again
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      // A failing status still carries the same paper in its body, so a screen that ignored the
      // status would show a row.
      if (r.method == "GET" && path == u"/api/erp/exams/e1/papers"_s)
        return {papersStatus, QByteArray(R"({"items": [{"id": 7, "subject_id": "m", "subject_name": "Maths", "paper_date": "2027-01-18",
                                              "max_marks": 80, "pass_marks": 27, "has_marks": )") +
                                  (hasMarks ? "true" : "false") + "}]}"};
      if (r.method == "GET" && path.startsWith(u"/api/erp/subjects"_s))
        return {200, R"({"items": [{"id": "m", "name": "Maths"}, {"id": "e", "name": "English"}], "total": 2})"};
      if (r.method == "GET" && path.startsWith(u"/api/erp/academic-years"_s))
        return {200, R"({"items": [{"id": "y1", "is_current": true}]})"};
      if (r.method == "PUT") return {200, R"({"items": []})"};
      return base(r);
    };
  }
  DatesheetScreen *open(const char *resultStatus = "upcoming") {
    auto *screen = new DatesheetScreen(
        Json{{"id", "e1"}, {"name", "Unit Test"}, {"class_id", "c1"}, {"result_status", resultStatus}});
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  // The bodies of all PUT requests so far; nothing clears them between the rounds of a loop.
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
  // Writes into the new row's data directly, past its input fields; index 1 is the row that add()
  // has just put after the loaded one.
  screen->rows()[1]->data["subject_id"] = "e";
  screen->rows()[1]->data["subject_name"] = "English";
  screen->save();
  settle(60);
  ASSERT_EQ(puts().size(), 1);
  const Json body = puts()[0];
  ASSERT_EQ(body.size(), 2u);
  // The loaded paper came with id 7, which must not go back.
  EXPECT_FALSE(body[0].contains("id"));
  EXPECT_EQ(body[0]["max_marks"], Json(80));
  // Positions count from 0, so the second row has 1.
  EXPECT_EQ(body[1]["position"], Json(1));
  // The value a new row starts with. The loaded paper has 27, so it was not copied from there.
  EXPECT_EQ(body[1]["pass_marks"], Json(33));
}

TEST_F(Datesheet, AFailedReadNeverSavesAnEmptyList) {
  papersStatus = 500;
  DatesheetScreen *screen = open();
  EXPECT_FALSE(screen->loaded());
  EXPECT_EQ(screen->saveButton(), nullptr); // only the note is shown
  // Called directly because there is no button to press: save() itself must refuse when the papers
  // were never read, or an empty list would replace the stored sheet.
  screen->save();
  settle(30);
  EXPECT_TRUE(puts().isEmpty());
}

// What a member may not change shows as fixed, with why: a published exam's papers for everyone,
// a marked paper's maximum and pass marks for all but the principal.
TEST_F(Datesheet, FixedFieldsShowTheirReasonAndSendNothing) {
  // Two separate locks. A published result fixes the whole sheet whatever the role; marks already
  // entered fix only the maximum and pass marks, and not for a principal. The first case has marks
  // and still expects no note about them, since its role is principal.
  const struct {
    const char *role, *status;
    bool hasMarks, sheetFixed, marksFixed;
  } cases[] = {{"principal", "published", true, true, false},   {"teacher", "published", false, true, false},
               {"teacher", "draft", true, false, true},         {"principal", "draft", true, false, false},
               {"teacher", "draft", false, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.role) + ' ' + c.status + (c.hasMarks ? " marked" : ""));
    role = c.role;
    hasMarks = c.hasMarks;
    // Signs in afresh with the role set above, so it has to come after that line and before
    // open().
    start();
    QPointer<DatesheetScreen> screen = open(c.status);
    ASSERT_TRUE(screen->loaded());
    EXPECT_EQ(screen->fixedReason().has_value(), c.sheetFixed);
    EXPECT_EQ(screen->findChild<QWidget *>(u"datesheetFixed"_s) != nullptr, c.sheetFixed);
    EXPECT_EQ(screen->findChild<QWidget *>(u"paperMarksFixed"_s) != nullptr, c.marksFixed);
    ASSERT_NE(screen->saveButton(), nullptr);
    EXPECT_EQ(screen->saveButton()->isEnabled(), !c.sheetFixed);
    // Both start as closed, so a case that expects an open field also fails when the field is not
    // found at all.
    bool maxOpen = false, dateOpen = false;
    for (auto *f : screen->findChildren<QLineEdit *>())
      if (f->accessibleName() == u"Max marks"_s) maxOpen = f->isEnabled();
    if (auto *date = screen->findChild<QPushButton *>(u"paperDate"_s)) dateOpen = date->isEnabled();
    EXPECT_EQ(maxOpen, !c.sheetFixed && !c.marksFixed);
    EXPECT_EQ(dateOpen, !c.sheetFixed);
    // Earlier rounds have left their requests in the list, so the check below compares the growth,
    // not the total.
    const qsizetype sent = puts().size();
    screen->save();
    settle(30);
    // Only the lock on the whole sheet stops a save; a teacher whose marks are fixed still sends
    // one request.
    EXPECT_EQ(puts().size(), sent + (c.sheetFixed ? 0 : 1));
    // Removes the screen before the next round, which would otherwise open its own beside it in
    // the same window.
    delete screen.data();
  }
}

} // namespace
} // namespace kavrel::exams
