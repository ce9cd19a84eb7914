// The two daily registers on a scripted school: what they show, what they send, and how a
// save ends (sent, queued in the outbox, or refused).
#include "attendance_fixture.h"
#include "core/values/month_names.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/attendance/mark_staff_attendance_screen.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_picker.h"
#include "features/common/platform_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;
using kavrel::test::FakeTransport;
using kavrel::test::Scripted;
using kavrel::test::run;

// Lets the loads or the save that a test has just started finish before it looks at the screen.
void settleLongRegisters() { kavrel::test::settle(200); }

// Reads the ids through the model's rows, so the result follows the order and the filter in force,
// not the whole class.
QStringList shownIds(const StudentRegisterModel *m) {
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->shown(r)->id;
  return out;
}

// SetUp does not sign in, because some tests must first set the role or the kind of institution
// that the sign-in is to pick up.
struct Registers : ::testing::Test {
  SchoolWindow sw;
  void SetUp() override { clearLastSnack(); }
};

TEST_F(Registers, AClassOfEverySectionIsSavedWithEachStudentsOwnSection) {
  sw.signIn();
  sw.dayRows = Json::array({{{"person_id", "a1"}, {"status", "absent"}}, {{"person_id", "b1"}, {"status", "leave"}}});
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  ASSERT_FALSE(screen->teacherMode());
  // Sections come first, then whole classes. The "class:" prefix tells a class id from a section
  // id in the one list of choices.
  EXPECT_EQ(screen->pickable(), (QStringList{u"s5a"_s, u"s5b"_s, u"s6a"_s, u"class:c5"_s, u"class:c6"_s}));
  // The word is doubled because the class's own name is already "Class 5".
  EXPECT_EQ(screen->choiceLabel(u"class:c5"_s), u"Class Class 5 · All sections"_s);
  EXPECT_EQ(*screen->choice(), u"s5a"_s); // the first section opens at once

  screen->choose(u"class:c5"_s);
  settleLongRegisters();
  EXPECT_EQ(screen->sectionLabel(), u"Class 5 · all sections"_s);
  EXPECT_EQ(shownIds(screen->model()), (QStringList{u"a2"_s, u"b1"_s, u"a1"_s})); // by name
  EXPECT_EQ(screen->model()->markOf(u"a1"_s), Mark::absent);
  EXPECT_EQ(screen->model()->markOf(u"b1"_s), Mark::present); // leave shows as present
  screen->setOrder(u"Roll No"_s);
  // The new order also decides which student the next tap hits and the order of the saved records.
  EXPECT_EQ(shownIds(screen->model()), (QStringList{u"b1"_s, u"a2"_s, u"a1"_s}));

  // a tap moves a mark on; the filter shows only that status
  QListView *list = screen->list();
  // An item view takes its mouse events on the viewport, and visualRect is in viewport
  // coordinates, so the click goes there. Row 0 is b1 in roll order, which moves from present to
  // absent.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(screen->model()->index(0)).center());
  EXPECT_EQ(screen->model()->markOf(u"b1"_s), Mark::absent);
  // Filter 3 is late. The marks are now absent, present, absent, so no row is left and the message
  // takes the list's place.
  screen->setFilter(3);
  EXPECT_EQ(screen->model()->rowCount(), 0);
  EXPECT_EQ(screen->message()->title(), u"Nobody marked late"_s);
  screen->setFilter(0);

  // The count covers each student of the class, not only those marked by hand.
  EXPECT_EQ(screen->saveButton()->text(), u"Save register · 3 marks"_s);
  QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
  settleLongRegisters();
  ASSERT_EQ(sw.bulkBodies.size(), 1);
  const Json &records = sw.bulkBodies[0]["records"];
  ASSERT_EQ(records.size(), 3u);
  // Records follow the rows on screen, so b1 is first and a1 last. Each carries the student's own
  // section, since the choice itself was a class and has no single section to give.
  EXPECT_EQ(records[0], (Json{{"person_id", "b1"}, {"person_type", "student"}, {"section_id", "s5b"},
                              {"date", ss(screen->dateText())}, {"status", "absent"}}));
  EXPECT_EQ(records[2]["section_id"], "s5a");
  EXPECT_EQ(lastSnack(), u"Attendance saved for Class 5 · all sections"_s);
  // A save that got its answer leaves nothing behind to be sent a second time.
  EXPECT_TRUE(sw.outbox.queue().isEmpty());
}

// A college keeps a batch's register on its classes: a day its week holds no lesson and no class
// was held on says so as soon as it is picked, and its register cannot be saved; a school's
// section saves on any day.
TEST_F(Registers, ACollegeBatchsDayWithoutAClassSaysSoAndOffersNoSave) {
  // Steps back from today to the nearest such weekday, today included, so it takes six steps at
  // most and never gives a future day.
  const auto last = [](int weekday) {
    QDate d = QDate::currentDate();
    while (d.dayOfWeek() != weekday) d = d.addDays(-1);
    return d;
  };
  const QDate monday = last(Qt::Monday), saturday = last(Qt::Saturday);
  sw.institution = u"college"_s;
  // The week counts its days from Monday as 0, so 5 is Saturday, one less than Qt's numbers.
  // Section s5a has its only lesson on Monday.
  sw.week = Json::array({{{"section_id", "s5a"}, {"day_of_week", 0}, {"period_no", 1}, {"is_break", false}},
                         {{"section_id", "s5b"}, {"day_of_week", 5}, {"period_no", 1}, {"is_break", false}},
                         {{"section_id", nullptr}, {"day_of_week", 5}, {"period_no", 4}, {"is_break", true}}});
  sw.signIn();
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  ASSERT_EQ(*screen->choice(), u"s5a"_s);
  const struct {
    const char *name;
    QDate day;
    Json dayRows;
    bool holds;
  } cases[] = {
      {"a lesson of its week", monday, Json::array(), true},
      {"another batch's lesson and the school's break", saturday, Json::array(), false},
      {"a class held off its week", saturday, Json::array({{{"person_id", "a1"}, {"section_id", "s5a"}, {"status", "absent"}}}), true},
  };
  for (const auto &c : cases) {
    // The second and third cases use the same Saturday and differ only in these rows, so setDate
    // must read the marks again even when the day stays the same.
    sw.dayRows = c.dayRows;
    screen->setDate(c.day);
    settleLongRegisters();
    // A lesson in the week or a mark already saved for the batch is enough for a class that day.
    // Another batch's lesson and a break without a section are not.
    EXPECT_EQ(screen->noClassThatDay(), !c.holds) << c.name;
    EXPECT_EQ(screen->saveButton()->isEnabled(), c.holds) << c.name;
    EXPECT_EQ(screen->message()->isVisible(), !c.holds) << c.name;
    if (!c.holds) {
      EXPECT_EQ(screen->message()->title(), screen->sectionLabel() + u" has no class on "_s + longDate(c.day)) << c.name;
      // Calls save directly, past the disabled button, to show that the save itself refuses and
      // does not rely on the button.
      run(screen->save());
      EXPECT_TRUE(sw.bulkBodies.empty()) << c.name;
    }
  }

  // A second window with its institution left at the default, so the same Saturday is tried on a
  // school that has no lesson scripted for it.
  SchoolWindow school;
  school.signIn();
  // The underscore is needed because register is a reserved word in C++.
  auto *register_ = school.show(new MarkAttendanceScreen);
  settleLongRegisters();
  register_->setDate(saturday);
  settleLongRegisters();
  EXPECT_FALSE(register_->noClassThatDay());
  EXPECT_TRUE(register_->saveButton()->isEnabled());
}

// The keyboard walks the rows before it reaches Save, so Space on a row marks and never saves.
TEST_F(Registers, TabStepsThroughTheRowsBeforeSave) {
  sw.signIn();
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  screen->choose(u"class:c5"_s);
  settleLongRegisters();
  QListView *list = screen->list();
  ASSERT_EQ(screen->model()->rowCount(), 3);
  // Qt gives keyboard focus only to a widget in the active window. Without this line hasFocus
  // could fail although the tab order is right.
  QApplication::setActiveWindow(list->window());
  list->setFocus();
  list->setCurrentIndex(screen->model()->index(0));
  // Tab moves the current row from 0 to 1 while the focus stays in the list; a plain list would
  // hand the focus to the next widget.
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_TRUE(list->hasFocus());
  EXPECT_EQ(list->currentIndex().row(), 1);
  QTest::keyClick(list, Qt::Key_Space);
  settleLongRegisters();
  EXPECT_TRUE(sw.bulkBodies.empty()) << "Space on a row must not save the register";
}

TEST_F(Registers, StudentsWithoutASectionAreSentWithTheOneSectionShownElseNull) {
  sw.signIn();
  // Clears the section of each student in both sections of class 5, so the save has to find one
  // elsewhere or send none.
  for (const char *section : {"s5a", "s5b"})
    for (Json &s : sw.roster[QString::fromLatin1(section)]) s["section_id"] = nullptr;
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  run(screen->save());
  ASSERT_EQ(sw.bulkBodies.size(), 1);
  // One section is on screen, so it fills the gap.
  EXPECT_EQ(sw.bulkBodies[0]["records"][0]["section_id"], "s5a");
  screen->choose(u"class:c5"_s);
  settleLongRegisters();
  run(screen->save());
  ASSERT_EQ(sw.bulkBodies.size(), 2);
  // The whole class covers two sections and nothing tells which one a student belongs to, so null
  // is sent and no section is made up.
  for (const Json &r : sw.bulkBodies[1]["records"]) EXPECT_TRUE(r["section_id"].is_null());
}

TEST_F(Registers, NoAnswerQueuesTheRegisterAndARefusalQueuesNothing) {
  sw.signIn();
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  // The request fails without any answer. That is the case that goes to the outbox; a reply with
  // an error status, as below, does not.
  sw.bulkReply = Scripted{.fail = true};
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"No signal — saved on this phone and queued. It will send itself."_s);
  ASSERT_EQ(sw.outbox.queue().size(), 1);
  // The label names the section and the day, so a waiting register can be told from others in the
  // queue.
  EXPECT_EQ(sw.outbox.queue()[0].label, u"Attendance · 5-A · "_s + screen->dateText());
  EXPECT_EQ(sw.outbox.queue()[0].path, u"/api/erp/attendance/bulk"_s);

  sw.bulkReply = Scripted{403, R"({"detail":"Only the class teacher may mark this section."})"};
  // Must come before the next save, which is meant to reach the server and get the 403.
  sw.outbox.discard(sw.outbox.queue()[0].id); // a write to the same path would wait behind it
  run(screen->save());
  EXPECT_TRUE(lastSnack().startsWith(u"Could not save: "_s)) << lastSnack().toStdString();
  EXPECT_TRUE(sw.outbox.queue().isEmpty());
  EXPECT_EQ(screen->model()->students().size(), 2u); // the marks stay for another try
}

TEST_F(Registers, ALateReplyForAnEarlierChoiceIsNotShown) {
  sw.signIn();
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  // the students of 5-B come slowly; 6-A is chosen meanwhile and answers at once
  sw.net->hold = [](const HttpRequest &r) { return FakeTransport::pathOf(r).contains(u"section_id=s5b"_s); };
  screen->choose(u"s5b"_s);
  settleLongRegisters();
  // Ends the holding for new requests only. The one already held waits until release is called.
  sw.net->hold = nullptr;
  screen->choose(u"s6a"_s);
  settleLongRegisters();
  EXPECT_EQ(shownIds(screen->model()), (QStringList{u"c1"_s}));
  // Delivers the held 5-B reply after 6-A is on screen. The screen has to see that the reply
  // belongs to an older choice and drop it, or the 5-B students would stand under the heading of
  // 6-A.
  sw.net->release(0);
  settleLongRegisters();
  EXPECT_EQ(shownIds(screen->model()), (QStringList{u"c1"_s}));
  EXPECT_EQ(*screen->choice(), u"s6a"_s);
}

TEST_F(Registers, ATeacherSeesOnlyTheSectionsWhoseRegisterTheyKeep) {
  // The role is set before signing in, so the session starts as a teacher's.
  sw.role = u"teacher"_s;
  sw.signIn();
  sw.staffMe = Json{{"id", "st1"}, {"employee_no", "E002"}, {"first_name", "Arjun"}, {"designation", "Teacher"}, {"status", "active"}};
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  EXPECT_TRUE(screen->teacherMode());
  // Found by object name, so renaming the label in the screen breaks this lookup, not the build.
  auto *fixed = screen->findChild<QLabel *>(u"sectionFixed"_s);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->text(), u"Class 5-A"_s);
  EXPECT_EQ(screen->model()->students().size(), 2u);

  // without a section of their own
  sw.staffMe.reset();
  // Without this the second screen could be given the staff record the first one read, and would
  // still show 5-A.
  sw.client.clearCache();
  auto *other = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  EXPECT_EQ(other->findChild<QLabel *>(u"sectionFixed"_s)->text(), u"No class of your own"_s);
  EXPECT_EQ(other->message()->title(), u"You're not a class teacher of any section"_s);
  // With no section to keep there is nothing to save, so the button is hidden, not just disabled.
  EXPECT_FALSE(other->saveButton()->isVisible());
}

TEST_F(Registers, ANarrowWindowStacksTheClassOverTheDate) {
  sw.role = u"teacher"_s;
  sw.signIn();
  sw.staffMe = Json{{"id", "st1"}, {"first_name", "Arjun"}, {"status", "active"}};
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  sw.window.resize(390, 844); // the window narrows after the first layout
  screen->resize(sw.window.size());
  settleLongRegisters();
  auto *date = screen->findChild<PlatformTapField *>(u"dateField"_s);
  auto *section = screen->findChild<QLabel *>(u"sectionFixed"_s);
  ASSERT_TRUE(date && section);
  // The two widgets may have different parents, so both are mapped to the screen's coordinates
  // before they are compared.
  const QRect d(date->mapTo(screen, QPoint()), date->size()), c(section->mapTo(screen, QPoint()), section->size());
  EXPECT_GE(date->height(), 48);
  EXPECT_FALSE(d.intersects(c));
  // QRect::bottom is top + height - 1, so a date field that starts right under the section label
  // passes.
  EXPECT_GE(d.top(), c.bottom());
}

TEST_F(Registers, RefreshReadsPastTheCache) {
  sw.signIn();
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  // The count goes by the exact path, query and paging included, so a change in how the screen
  // asks for students shows up here.
  const QString students = u"/api/erp/students?section_id=s5a&limit=100&offset=0"_s;
  ASSERT_EQ(sw.fake().count("GET", students), 1);
  screen->reload(); // a load after an action reads through the cache
  settleLongRegisters();
  EXPECT_EQ(sw.fake().count("GET", students), 1);
  // The button must go to the server even though the same list is cached, which raises the count
  // from 1 to 2.
  QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
  settleLongRegisters();
  EXPECT_EQ(sw.fake().count("GET", students), 2);
}

TEST_F(Registers, AFailedLoadKeepsTheSaveAway) {
  sw.signIn();
  // Only the marks fail; the student list still answers. Saving now would send marks that were
  // never compared with those already on the server.
  sw.fake().reply("GET", u"/api/erp/attendance?date="_s + ymd(today()) + u"&person_type=student"_s, 500,
                  Json{{"detail", "database away"}});
  auto *screen = sw.show(new MarkAttendanceScreen);
  settleLongRegisters();
  ASSERT_TRUE(screen->error().has_value());
  // The screen shows its own sentence and not the detail from the reply.
  EXPECT_EQ(*screen->error(), u"Could not load the register."_s);
  // The call goes past the button, so it is save that has to hold back after a failed load.
  run(screen->save());
  EXPECT_TRUE(sw.bulkBodies.isEmpty());
}

// ---- staff ----------------------------------------------------------------------------

Json employee(const char *id, const char *first, const char *no, const char *designation, const char *status = "active") {
  return Json{{"id", id}, {"employee_no", no}, {"first_name", first}, {"designation", designation}, {"status", status}};
}

// Adds a scripted staff to the register fixture. Each test calls open itself, so the one about a
// failed read can script its failure first.
struct StaffRegister : Registers {
  MarkStaffAttendanceScreen *open() {
    // Out of name order on purpose, with one inactive employee whose status is capitalised, so the
    // screen has to sort, filter and ignore case.
    sw.staff = Json::array({employee("e2", "Vikram", "E002", "Teacher"), employee("e1", "Anita", "E001", "Librarian"),
                            employee("e3", "Old", "E003", "Clerk", "Inactive"), employee("e4", "Meena", "E004", "Driver")});
    sw.staffRows = Json::array({{{"person_id", "e1"}, {"status", "absent"}}, {{"person_id", "e4"}, {"status", "leave"}}});
    sw.signIn();
    auto *screen = sw.show(new MarkStaffAttendanceScreen);
    settleLongRegisters();
    return screen;
  }
};

TEST_F(StaffRegister, ShowsTheSavedMarksOfActiveEmployees) {
  auto *screen = open();
  ASSERT_EQ(screen->staff().size(), 3u); // the inactive one is left out
  EXPECT_EQ(screen->staff()[0].firstName, u"Anita"_s);
  // e1 and e4 have a saved record and e2 has none. The inactive employee is in neither number.
  EXPECT_EQ(screen->markedLine()->text(), u"2 of 3 already marked — showing the saved marks."_s);
  EXPECT_EQ(screen->model()->markOf(u"e1"_s), Mark::absent);
  EXPECT_EQ(screen->model()->markOf(u"e4"_s), Mark::present); // leave counts as marked, shows present
  // Present are e4, whose leave shows as present, and e2, who starts as present without a record.
  // Absent is e1.
  EXPECT_EQ(screen->countsLabel()->text(), u"P 2 · L 0 · A 1"_s);
  // Matches the employee numbers E001, E002 and E004 whatever the case; the next search finds
  // Driver, so the designation is searched too.
  screen->setSearch(u"e00"_s);
  EXPECT_EQ(screen->visible().size(), 3u);
  screen->setSearch(u"driv"_s);
  ASSERT_EQ(screen->visible().size(), 1u);
  EXPECT_EQ(screen->countsLabel()->text(), u"P 2 · L 0 · A 1"_s); // the whole scope still counts
  screen->setSearch({});

  run(screen->save());
  ASSERT_EQ(sw.bulkBodies.size(), 1);
  const Json &records = sw.bulkBodies[0]["records"];
  ASSERT_EQ(records.size(), 3u);
  // A staff record has no section_id key at all, where a student's has one even when it is null.
  EXPECT_EQ(records[0], (Json{{"person_id", "e1"}, {"person_type", "staff"}, {"date", ss(screen->dateText())}, {"status", "absent"}}));
  // This is e4, second by name. The leave is sent as the present that the row shows.
  EXPECT_EQ(records[1]["status"], "present");
  EXPECT_EQ(lastSnack(), u"Attendance updated for 3 employees on "_s + screen->dateText() + u"."_s);
}

TEST_F(StaffRegister, OneChosenEmployeeIsSavedAlone) {
  auto *screen = open();
  // A fixed day lets the message below be compared as a whole.
  screen->setDate(QDate(2026, 3, 5));
  settleLongRegisters();
  screen->select(u"e1"_s);
  EXPECT_EQ(screen->saveButton()->text(), u"Update this employee"_s);
  // With one employee chosen, setAll reaches only that one, and the counts and the save shrink to
  // the same scope.
  screen->setAll();
  EXPECT_EQ(screen->model()->markOf(u"e1"_s), Mark::present);
  EXPECT_EQ(screen->countsLabel()->text(), u"P 1 · L 0 · A 0"_s);
  run(screen->save());
  ASSERT_EQ(sw.bulkBodies.size(), 1);
  EXPECT_EQ(sw.bulkBodies[0]["records"].size(), 1u);
  EXPECT_EQ(lastSnack(), u"Attendance updated for 1 employee on 2026-03-05."_s);

  sw.bulkReply = Scripted{.fail = true};
  settleLongRegisters();
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"No signal — queued 1 employees. It will send itself."_s);
  ASSERT_EQ(sw.outbox.queue().size(), 1);
  EXPECT_EQ(sw.outbox.queue()[0].label, u"Employee attendance · "_s + screen->dateText());
}

TEST_F(StaffRegister, AFutureDayIsRefused) {
  auto *screen = open();
  auto *bar = screen->findChild<QLabel *>(u"dateText"_s);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), today().toString(u"yyyy-MM-dd"_s));
  screen->setDate(QDate(2026, 3, 5));
  settleLongRegisters();
  EXPECT_EQ(bar->text(), u"2026-03-05"_s); // the day as the register keys it
  // Tomorrow can be picked and shown; the refusal comes from the save, before any request is made.
  screen->setDate(today().addDays(1));
  settleLongRegisters();
  run(screen->save());
  EXPECT_EQ(lastSnack(), u"Attendance can't be marked for a future date."_s);
  EXPECT_TRUE(sw.bulkBodies.isEmpty());
}

TEST_F(StaffRegister, TheRoundButtonsAndKeysSetAMark) {
  auto *screen = open();
  QListView *list = screen->list();
  const QRect row = list->visualRect(screen->model()->index(1));
  // buttonRect works out the place of a round button from the row's rectangle, so the click
  // follows the delegate's layout and holds no fixed pixels.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, StaffRowDelegate::buttonRect(row, Mark::late).center());
  EXPECT_EQ(screen->model()->markOf(screen->model()->shown()[1].id), Mark::late);
  list->setCurrentIndex(screen->model()->index(2));
  // A key acts on the current row, so the index has to be set first. Rows 1 and 2 both start as
  // present, so each check sees a real change.
  QTest::keyClick(list, Qt::Key_A);
  EXPECT_EQ(screen->model()->markOf(screen->model()->shown()[2].id), Mark::absent);
}

TEST_F(StaffRegister, AFailedReadOffersToTryAgain) {
  sw.staffFails = true;
  sw.signIn();
  auto *screen = sw.show(new MarkStaffAttendanceScreen);
  settleLongRegisters();
  QPushButton *retry = nullptr;
  // Several buttons may carry this text, so hidden ones are passed over. isVisibleTo leaves aside
  // whether the window itself is on screen.
  for (QPushButton *b : screen->findChildren<QPushButton *>())
    if (b->isVisibleTo(screen) && b->text() == u"Try again"_s) retry = b;
  ASSERT_TRUE(retry);
  // The server has to be well again before the click, because retry loads at once.
  sw.staffFails = false;
  sw.staff = Json::array({employee("e1", "Anita", "E001", "Librarian")});
  retry->click();
  settleLongRegisters();
  EXPECT_EQ(screen->staff().size(), 1u);
}

} // namespace
} // namespace kavrel::attendance
