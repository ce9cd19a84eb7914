// Exam attendance: counts and marks per paper, statuses the screen does not set sent back as
// they came, the view-only mode, and statuses never sent under another exam's id.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/exam_attendance_screen.h"
#include "support/json_literal.h"
#include "features/common/kv_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// The only stored status is "late" for s1 in p2, one that the present and absent buttons do not
// set. p2 has no date.
const char *kSheet = R"({"papers": [{"id": "p1", "subject_name": "Maths", "paper_date": "2026-03-05"},
                                    {"id": "p2", "subject_name": "English"}],
  "rows": [{"student_id": "s1", "student_name": "Asha", "roll_no": "1", "attendance": {"p2": "late"}},
           {"student_id": "s2", "student_name": "Bilal", "admission_no": "A-2", "attendance": {}},
           {"student_id": "s3", "student_name": "Chitra", "attendance": {}}]})";

// There is no SetUp: each test calls open() first, because the view-only mode is fixed when the
// screen is built.
struct Attendance : ::testing::Test {
  ScopedWindow sw;
  ExamAttendanceScreen *screen = nullptr;
  // Read when exam e2 is asked for, so a test can set it after open().
  bool secondFails = false;
  void open(bool viewOnly) {
    clearLastSnack();
    sw.signIn(1);
    auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      if (path.startsWith(u"/api/erp/classes"_s)) return {200, R"({"items": [{"id": "c5", "name": "Class 5"}]})"};
      if (path.startsWith(u"/api/erp/sections"_s))
        return {200, R"({"items": [{"id": "sA", "name": "A", "class_id": "c5"}], "meta": {"pages": 1}})"};
      // Only the GET is answered here; a save to the same path falls through to the later line for
      // e1. Both stand before the general "/api/erp/exams" test, which would otherwise catch them.
      if (path == u"/api/erp/exams/e1/attendance"_s && r.method == "GET") return {200, kSheet};
      if (path == u"/api/erp/exams/e2/attendance"_s) return secondFails ? test::Scripted{500, R"({"detail": "down"})"}
                                                                        : test::Scripted{200, R"({"papers": [], "rows": []})"};
      if (path == u"/api/erp/exams/e1/attendance"_s) return {200, R"({"ok": true})"};
      if (path.startsWith(u"/api/erp/exams"_s)) return {200, R"({"items": [{"id": "e1", "name": "Half Yearly"}]})"};
      return base(r);
    };
    screen = new ExamAttendanceScreen(viewOnly);
    screen->setParent(&sw.window);
    sw.window.resize(1000, 700);
    sw.window.show();
    screen->show();
    settle(30);
    // Class, section and exam are chosen in this order, and the last two are run to their end, so
    // the sheet of e1 is loaded when open() returns.
    screen->chooseClass(u"c5"_s);
    test::run(screen->chooseSection(u"sA"_s));
    test::run(screen->chooseExam(u"e1"_s));
    settle();
  }
  // Old cards wait for a deferred delete and would still be found, shifting the index, so they are
  // cleared first. A paper that is not there gives an empty text, which fails the comparison
  // without reading past the list.
  QString count(int paper) const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the cards of earlier draws
    const auto counts = screen->findChildren<QLabel *>(u"paperCount"_s);
    return paper < counts.size() ? counts[paper]->text() : QString();
  }
  // Gives null when no button has that name, which the view-only test relies on; other callers use
  // the result at once.
  QPushButton *button(const QString &name) const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the controls of earlier draws
    return screen->findChild<QPushButton *>(name);
  }
  // The body of the first PUT only, or a null Json when nothing was saved.
  Json saved() const {
    for (const auto &r : sw.fake->requests)
      if (r.method == "PUT") return test::FakeTransport::bodyOf(r);
    return {};
  }
};

TEST_F(Attendance, AllPresentThenOneAbsentIsCountedAndSentWhole) {
  open(false);
  ASSERT_EQ(screen->papers().size(), 2u);
  EXPECT_EQ(screen->taken(), 1); // the server's "late" is held
  EXPECT_TRUE(button(u"saveAttendance"_s)->isEnabled());
  // Sets the three students of p1 and leaves p2 alone.
  screen->markAll(u"p1"_s, u"present"_s);
  EXPECT_EQ(count(0), u"3P / 0A"_s);
  screen->mark(u"p1"_s, u"s2"_s, u"absent"_s);
  EXPECT_EQ(count(0), u"2P / 1A"_s);
  EXPECT_EQ(count(1), u"0P / 0A"_s); // "late" counts as neither
  test::run(screen->save());
  // All that is held goes out, not just what was changed here: three statuses for p1 and the
  // untouched "late" for p2. Students without a status in p2 are left out, not sent as absent.
  EXPECT_EQ(saved(), J(R"({"entries": [
    {"paper_id": "p1", "student_id": "s1", "status": "present"},
    {"paper_id": "p1", "student_id": "s2", "status": "absent"},
    {"paper_id": "p1", "student_id": "s3", "status": "present"},
    {"paper_id": "p2", "student_id": "s1", "status": "late"}]})"));
  EXPECT_EQ(lastSnack(), u"Attendance saved ✓"_s);
}

TEST_F(Attendance, TheViewShowsLabelsAndOffersNoChange) {
  open(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(screen->findChildren<QToolButton *>(u"markPresent"_s).isEmpty());
  EXPECT_EQ(button(u"saveAttendance"_s), nullptr);
  EXPECT_EQ(button(u"allPresent"_s), nullptr);
  QStringList labels;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (KvChip *c : screen->findChildren<KvChip *>(u"attendanceStatus"_s)) labels << c->label();
  // Three students in two papers make six labels.
  EXPECT_EQ(labels.count(u"Not taken"_s), 6); // "late" is not taken either
  EXPECT_EQ(attendancePaperDate(J(R"({"paper_date": "2026-03-05"})")), u"5 Mar"_s);
  // A paper without a date gets words, not an empty label.
  EXPECT_EQ(attendancePaperDate(J("{}")), u"No date"_s);
}

TEST_F(Attendance, StatusesOfOneExamAreNeverSentUnderAnother) {
  open(false);
  // Set only now, so that e1 has loaded and "late" is held when the switch to e2 fails.
  secondFails = true;
  test::run(screen->chooseExam(u"e2"_s));
  settle();
  EXPECT_EQ(lastSnack(), u"down"_s);
  EXPECT_EQ(screen->papers().size(), 2u); // the earlier sheet stays in view
  // The sheet in view belongs to e1 while e2 is the exam chosen, so its statuses must not be
  // saved.
  EXPECT_FALSE(button(u"saveAttendance"_s)->isEnabled());
  // Calls save() past the disabled button: the refusal has to be in save() too, or the statuses of
  // e1 could go out under e2.
  test::run(screen->save());
  EXPECT_TRUE(saved().is_null());
}

} // namespace
} // namespace kavrel::exams
