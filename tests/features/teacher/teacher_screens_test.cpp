// The teacher desk's screens on a scripted service: what the teacher sees, what is sent, and
// the faults mended (leave without types, meeting links of other schemes).
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/teacher/my_staff_attendance_screen.h"
#include "features/teacher/my_subjects_screen.h"
#include "features/teacher/ptm_schedule_sheet.h"
#include "features/teacher/teacher_home_screen.h"
#include "features/teacher/teacher_leave_screen.h"
#include "features/teacher/teacher_meetings_screen.h"
#include "features/teacher/teacher_account_screen.h"
#include "features/teacher/teacher_payslips_screen.h"
#include "core/files/xlsx.h"
#include "features/teacher/teacher_timetable_screen.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

using test::ScopedWindow;
using test::settle;

// Cuts off the query, so one entry in the replies table answers a path whatever parameters are
// sent with it.
QString pathOnly(const HttpRequest &r) { return test::FakeTransport::pathOf(r).section(u'?', 0, 0); }

// A teacher (staff 7) of sections 11 and 12, with a timetable for Monday 2025-03-10.
struct TeacherDesk : ::testing::Test {
  ScopedWindow sw;
  test::FakePlugins fakes;
  // Keeps the handler that was in place before SetUp puts its own in front.
  std::function<test::Scripted(const HttpRequest &)> auth;
  QHash<QString, Json> replies;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    // This time is in the computer's own zone; the tests that depend on the school's clock set a
    // UTC time instead.
    Clock::setForTest(QDateTime(QDate(2025, 3, 10), QTime(9, 0))); // a Monday, 9 AM
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Class 8"}}})}}},
        {u"/api/erp/sections"_s,
         Json{{"items", Json::array({Json{{"id", 11}, {"class_id", 1}, {"name", "A"}, {"class_teacher_id", 7}},
                                     Json{{"id", 12}, {"class_id", 1}, {"name", "B"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"employee_no", "E2"}, {"status", "active"}}},
        {u"/api/erp/timetable"_s,
         Json{{"items", Json::array({Json{{"day_of_week", 0}, {"period_no", 1}, {"start_time", "08:30:00"}, {"end_time", "09:10:00"},
                                          {"section_id", 11}, {"subject_id", 5}},
                                     Json{{"day_of_week", 0}, {"period_no", 3}, {"start_time", "09:50:00"}, {"section_id", 12}, {"subject_id", 5}},
                                     Json{{"day_of_week", 0}, {"is_break", true}, {"start_time", "11:10:00"}},
                                     Json{{"day_of_week", 2}, {"period_no", 2}, {"start_time", "09:10:00"}, {"section_id", 12}, {"subject_id", 6}}})}}},
        {u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/subjects"_s, Json{{"items", Json::array({Json{{"id", 5}, {"name", "Mathematics"}}, Json{{"id", 6}, {"name", "Science"}}})}}},
        {u"/api/erp/attendance"_s, Json{{"items", Json::array({Json{{"section_id", 11}}})}}},
        {u"/api/erp/homework"_s, Json{{"items", Json::array({Json{{"teacher_id", 7}, {"submissions_count", 4}, {"reviewed_count", 1}}})}}},
        {u"/api/erp/student-leave"_s, Json{{"items", Json::array({Json{{"status", "pending"}}, Json{{"status", "approved"}}})}}},
        {u"/api/comm/announcements"_s,
         Json{{"items", Json::array({Json{{"id", "n1"}, {"title", "Staff meeting"}, {"body_text", "At 12:30"}, {"created_at", "2025-03-09"}}})}}},
        {u"/api/comm/notifications"_s, Json{{"items", Json::array({Json{{"id", "x1"}, {"kind", "announcement"}, {"reference_id", "n1"}}})}}},
        {u"/api/comm/notifications/unread-count"_s, Json{{"unread", 3}}},
        {u"/api/erp/students"_s, Json{{"items", Json::array({Json{{"id", "s1"}, {"first_name", "Diya"}, {"admission_no", "A1"}, {"section_id", "11"}, {"status", "active"}}})}}},
        {u"/api/erp/school-hours"_s, Json{{"start", "08:30"}, {"end", "14:30"}}},
        {u"/api/erp/ptm/meetings"_s, Json{{"items", Json::array()}}},
    };
    // Must be saved before the next statement replaces the handler, because the new one passes on
    // to it what it cannot answer.
    auth = sw.fake->handler;
    // A GET for a path in the table is answered from there, and anything else goes to the earlier
    // handler. The table is looked up when the request comes, so a test may still change replies
    // after SetUp.
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = pathOnly(r);
      if (r.method == "GET" && replies.contains(path)) return {200, QByteArray::fromStdString(replies.value(path).dump())};
      return auth(r);
    };
    // Comes after the handler is in place, so requests made during sign-in already pass through
    // it.
    sw.signIn(1, "teacher");
  }
  void TearDown() override {
    // The clock and the plugins are global, and without these two calls the test values would leak
    // into later tests.
    Clock::reset();
    Plugins::resetForTest();
  }
  // Puts the widget into the test window at the window's size. The window becomes its parent and
  // deletes it in the end, unless the test does so first.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(sw.window.size());
    sw.window.show();
    w->show();
    return w;
  }
  // Counts requests by path alone, whatever their method or query.
  int sent(const QString &path) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (pathOnly(r) == path) ++n;
    return n;
  }
  // Returns the text of the labels with this object name. A null name matches every label, which
  // is how the meeting tests collect the whole text of a screen.
  static QStringList labels(QWidget *w, const QString &name) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>(name))
      if (l->isVisibleTo(w)) out << l->text(); // a redraw hides what it replaces
    return out;
  }
};

TEST_F(TeacherDesk, HomeSendsItsReadsTogetherAndShowsTheDay) {
  // Taken before the screen exists, so that the requests of the sign-in are not counted as the
  // home's.
  const qsizetype before = sw.fake->requests.size();
  auto *home = show(new TeacherHomeScreen);
  // nothing has been answered yet: every read that needs nothing else is already out
  const qsizetype inFlight = sw.fake->requests.size() - before;
  // No events have run since the screen was shown, so a read that waited for another's reply could
  // not be out yet. The loop below also checks that each of these paths is asked once, not twice.
  EXPECT_GE(inFlight, 9) << "the home's first reads go out together";
  for (const QString &p : {u"/api/erp/homework"_s, u"/api/comm/announcements"_s, u"/api/comm/notifications/unread-count"_s,
                           u"/api/erp/student-leave"_s, u"/api/erp/subjects"_s, u"/api/erp/attendance"_s, u"/api/erp/classes"_s,
                           u"/api/erp/sections"_s, u"/api/erp/staff/me"_s})
    EXPECT_EQ(sent(p), 1) << p.toStdString();
  settle(60);
  ASSERT_FALSE(home->busy());
  Json s = home->snapshot();
  ASSERT_TRUE(s["next"].is_object()) << s.dump();
  // Monday has two lessons; the break is not counted.
  EXPECT_EQ(s["periodsToday"], 2);
  EXPECT_EQ(s["toMark"], 1);      // section 12 has no register today
  // The homework has 4 submissions and 1 reviewed. The figure counts homework, not submissions, so
  // it is 1 and not 3.
  EXPECT_EQ(s["toReview"], 1);
  EXPECT_EQ(s["pendingLeave"], 1);
  EXPECT_EQ(s["unread"], 3);
  EXPECT_EQ(s["periodsWeek"], 3);
  // Sections are counted, not pairs of section and subject: 12 has both Mathematics and Science
  // but counts once.
  EXPECT_EQ(s["classesTaught"], 2);
  // The table ignores the query, so the same single pupil answers the request for each section and
  // is counted twice.
  EXPECT_EQ(s["students"], 2); // one per taught section
  // At 9:00 the 08:30 period has already started, so the next one is the 09:50 lesson in section
  // 12, which is labelled 8-B.
  EXPECT_EQ(s["next"]["title"], "Mathematics · 8-B");
  EXPECT_EQ(s["next"]["start"], "09:50");
  EXPECT_TRUE(labels(home, u"heroTitle"_s).value(0).startsWith(u"Hello, "_s) || labels(home, u"heroTitle"_s).value(0) == u"Welcome");
  EXPECT_EQ(labels(home, u"heroSubtitle"_s), QStringList{u"School · teacher"_s});
  EXPECT_NE(home->findChild<QWidget *>(u"newChip"_s), nullptr);

  // opening the unread notice marks it read, and the "New" chip goes once that succeeded
  sw.fake->reply("PATCH", u"/api/comm/notifications/x1/read"_s, 200, Json::object());
  // The chip may go only after the PATCH has succeeded, which is why its reply is set up first and
  // the events are run before the chip is looked for.
  test::run(home->openNotice(u"n1"_s));
  settle();
  EXPECT_EQ(home->findChild<QWidget *>(u"newChip"_s), nullptr);
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/comm/notifications/x1/read"_s), 1);

  // a second home paints the last snapshot before any reply
  auto *again = new TeacherHomeScreen;
  EXPECT_EQ(again->snapshot()["periodsToday"], 2);
  EXPECT_EQ(again->state(), LoadingScreen::State::filled);
  delete again;
}

TEST_F(TeacherDesk, HomeOfAnUnlinkedLoginStillFills) {
  // Without this entry the home finds no staff record for the login, as the figures below show.
  replies.remove(u"/api/erp/staff/me"_s);
  auto *home = show(new TeacherHomeScreen);
  settle(60);
  Json s = home->snapshot();
  // The timetable figures are null, not 0, because nothing is known about this login's periods.
  EXPECT_TRUE(s["periodsToday"].is_null());
  EXPECT_TRUE(s["next"].is_null());
  EXPECT_EQ(s["toReview"], 1); // all homework counts without a staff record
  // The timetable read depends on the staff record, so it must not be sent at all here.
  EXPECT_EQ(sent(u"/api/erp/timetable"_s), 0);
}

TEST_F(TeacherDesk, TimetableShowsTheChosenDay) {
  auto *screen = show(new TeacherTimetableScreen);
  settle(60);
  // The screen opens on today's weekday, and the clock stands on a Monday, which is day 0.
  EXPECT_EQ(screen->day(), 0);
  EXPECT_EQ(screen->rowTitles(), (QStringList{u"Mathematics"_s, u"Mathematics"_s, u"Break"_s}));
  // Section and day filter together, and the section stays chosen when the day changes: day 2
  // leaves the one Science lesson of section 12.
  screen->chooseSection(u"12"_s);
  screen->chooseDay(2);
  EXPECT_EQ(screen->section(), u"12");
  EXPECT_EQ(screen->rowTitles(), (QStringList{u"Science"_s}));
  screen->chooseDay(4);
  EXPECT_TRUE(screen->rowTitles().isEmpty());
}

TEST_F(TeacherDesk, OwnAttendanceMovesByMonth) {
  // One reply holds days of two months, so the screen itself has to sort them by month.
  replies.insert(u"/api/erp/attendance/staff/mine"_s,
                 Json{{"days", Json::array({Json{{"date", "2025-03-03"}, {"status", "present"}}, Json{{"date", "2025-02-03"}, {"status", "late"}}})},
                      {"late_early", Json::array()}});
  auto *screen = show(new MyStaffAttendanceScreen);
  settle(60);
  // The current month is the last one that can be shown, so the way forward opens only after a
  // step back.
  EXPECT_FALSE(screen->canGoNext());
  EXPECT_EQ(labels(screen, u"monthLabel"_s), QStringList{u"March 2025"_s});
  screen->previousMonth();
  settle();
  EXPECT_TRUE(screen->canGoNext());
  EXPECT_EQ(labels(screen, u"monthLabel"_s), QStringList{u"February 2025"_s});
  // Set before the next screen is built, since it opens on the month of the clock.
  Clock::setForTest(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
  auto *january = show(new MyStaffAttendanceScreen);
  january->previousMonth();
  // Going back from January must also change the year. The month moves at once, without waiting
  // for a reply.
  EXPECT_EQ(january->month(), QDate(2024, 12, 1));
}

TEST_F(TeacherDesk, LeaveWithoutTypesCannotBeSubmitted) {
  auto *page = show(new QWidget);
  // The first argument is the list of leave types. Dates and a reason are filled in below, so the
  // missing types are the one thing left that can hold the form back.
  LeaveApplySheet sheet({}, {}, page);
  sheet.setFrom(QDate(2025, 3, 12));
  sheet.setTo(QDate(2025, 3, 12));
  sheet.findChild<QPlainTextEdit *>(u"reason"_s)->setPlainText(u"Fever"_s);
  EXPECT_FALSE(sheet.canSubmit());
  EXPECT_FALSE(sheet.findChild<QPushButton *>(u"submit"_s)->isEnabled());
  EXPECT_TRUE(sheet.problemText().contains(u"not set up any leave type"_s));
  // Calls submit directly, past the disabled button, to check that the method itself also refuses
  // to send.
  test::run(sheet.submit());
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/hr/leave/mine"_s), 0);

  // No type is chosen in this part, so the "casual" in the body sent is the sheet's own
  // preselection.
  LeaveApplySheet typed(builtInLeaveTypes(), {}, page);
  typed.setFrom(QDate(2025, 3, 12));
  typed.setTo(QDate(2025, 3, 13));
  typed.findChild<QPlainTextEdit *>(u"reason"_s)->setPlainText(u"Fever"_s);
  EXPECT_TRUE(typed.canSubmit());
  sw.fake->reply("POST", u"/api/erp/hr/leave/mine"_s, 201, Json{{"id", "l1"}});
  test::run(typed.submit());
  // The requests hold other traffic as well, so this picks out the bodies posted to the leave
  // path.
  const QList<Json> bodies = [&] {
    QList<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "POST" && pathOnly(r) == u"/api/erp/hr/leave/mine") out << test::FakeTransport::bodyOf(r);
    return out;
  }();
  ASSERT_EQ(bodies.size(), 1);
  // The whole object is compared, so an additional key in the body would fail the test too. Dates
  // go out as year-month-day.
  EXPECT_EQ(bodies[0], (Json{{"leave_type", "casual"}, {"from_date", "2025-03-12"}, {"to_date", "2025-03-13"}, {"reason", "Fever"}}));
}

// A long programme's name beside its chips is shown whole on every row, on a desktop and a phone.
TEST_F(TeacherDesk, MySubjectsShowsALongProgrammeNameWhole) {
  // The class name is the same in the three rows and the subjects differ, so the screen must make
  // three rows that each repeat the long name.
  Json assignments = Json::array();
  for (const char *subject : {"Financial Accounting", "Business Communication", "Programming in C"})
    assignments.push_back(Json{{"class_id", "bca"}, {"class_name", "Bachelor of Computer Applications"}, {"subject_id", subject},
                               {"subject", subject}, {"section", "BCA 2025"}});
  replies[u"/api/erp/teaching-assignments/mine"_s] = Json{{"items", assignments}};
  replies[u"/api/erp/content-context"_s] = Json{{"board", nullptr}, {"classes", Json::array()}};
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    // The window is resized before the screen is made, because show() copies the window's size to
    // the widget.
    sw.window.resize(size);
    auto *screen = show(new MySubjectsScreen);
    // Waits until the rows exist, up to 5 seconds; the settle after it gives the layout time to
    // reach its final sizes before anything is measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->findChildren<QWidget *>(u"subjectRow"_s).size() == 3; }, 5000));
    settle(4);
    int named = 0;
    for (QWidget *row : screen->findChildren<QWidget *>(u"subjectRow"_s))
      for (QLabel *l : row->findChildren<QLabel *>()) {
        // A row holds other labels too, such as its chips, so everything but the visible programme
        // name is passed over.
        if (!l->isVisibleTo(screen) || l->text() != u"Bachelor of Computer Applications"_s) continue;
        ++named;
        // heightForWidth is the height the wrapped text needs at the label's present width. A
        // label lower than that would cut off a line.
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "the name needs " << l->heightForWidth(l->width()) << " at "
                                                              << l->width() << " wide and has " << l->height();
        // The label may sit deeper than one level inside the row, so its position is converted to
        // the row's coordinates before the two are compared.
        const QRect inRow(l->mapTo(row, QPoint(0, 0)), l->size());
        EXPECT_TRUE(row->rect().contains(inRow));
      }
    // Without this count the test would pass if no label with the full name were found at all.
    EXPECT_EQ(named, 3);
    // Removed before the next size, so that the window does not hold two screens at once.
    delete screen;
  }
}

// The day-count line grows the sheet upward: Submit stays inside the window at both widths.
TEST_F(TeacherDesk, TheLeaveSheetKeepsSubmitInTheWindowAsItsDayCountShows) {
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    sw.window.resize(size);
    auto *page = show(new QWidget);
    LeaveApplySheet sheet(builtInLeaveTypes(), {}, page);
    // The sheet has to be really open, since its position on the screen is what is measured below.
    sheet.open();
    settle();
    // Setting both dates is what brings up the day-count line, and with it the sheet's growth.
    sheet.setFrom(QDate(2025, 3, 12));
    sheet.setTo(QDate(2025, 3, 14));
    sheet.findChild<QPlainTextEdit *>(u"reason"_s)->setPlainText(u"Family function"_s);
    settle();
    // Makes sure the sheet is measured in its taller state; without the line the check on Submit
    // would prove nothing.
    ASSERT_TRUE(sheet.findChild<QLabel *>(u"allowanceNote"_s)->isVisible());
    auto *submit = sheet.findChild<QPushButton *>(u"submit"_s);
    // Window and button are both converted to screen coordinates, because positions within their
    // own parents could not be compared.
    const QRect window(sw.window.mapToGlobal(QPoint(0, 0)), sw.window.size());
    const QRect button(submit->mapToGlobal(QPoint(0, 0)), submit->size());
    EXPECT_TRUE(window.contains(button)) << size.width() << " wide: Submit at " << button.y() << ".." << button.bottom()
                                         << " of a window ending at " << window.bottom();
    sheet.reject();
    delete page;
  }
}

TEST_F(TeacherDesk, MeetingLinksOfOtherSchemesAreNeverOpened) {
  // only the web link gets "Join" and "Copy"; script, file, mail and phone links get neither
  Json meetings = Json::array();
  // Numbers the meetings m1 to m5 so that each has an id of its own.
  int n = 0;
  for (const char *link : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.example", "tel:+9198", "https://meet.example/ok"})
    meetings.push_back(Json{{"id", "m" + std::to_string(++n)}, {"status", "scheduled"}, {"mode", "online"}, {"meeting_url", link},
                            {"scheduled_at", "2025-03-12T05:00:00Z"}, {"student_name", "Diya"}});
  replies.insert(u"/api/erp/ptm/meetings"_s, Json{{"items", meetings}});
  auto *screen = show(new TeacherMeetingsScreen);
  settle(60);
  int joins = 0, copies = 0;
  // Adds 1 for each visible button. Hidden ones may exist, so counting the objects found would not
  // do.
  for (QWidget *b : screen->findChildren<QPushButton *>(u"joinMeeting"_s)) joins += b->isVisibleTo(screen);
  for (QWidget *b : screen->findChildren<QPushButton *>(u"copyLink"_s)) copies += b->isVisibleTo(screen);
  EXPECT_EQ(joins, 1);
  EXPECT_EQ(copies, 1);
  // Calls join directly, because a missing button alone does not show that the method refuses such
  // a link too.
  test::run(screen->join(u"javascript:alert(document.cookie)"_s));
  test::run(screen->join(u"file:///etc/passwd"_s));
  EXPECT_TRUE(fakes.urls->opened.empty());
  // The refusal is told to the user, not passed over in silence.
  EXPECT_EQ(lastSnack(), u"This meeting link can't be opened: only web addresses (https:// or http://) are.");
  test::run(screen->join(u"https://meet.example.org/room"_s));
  // Exactly one address has been opened after three calls, so the two refused links left nothing
  // behind.
  ASSERT_EQ(fakes.urls->opened.size(), 1u);
  EXPECT_EQ(fakes.urls->opened.back().toString(), u"https://meet.example.org/room");
}

// "+" is offered only to a member with a pupil to book a meeting about; one with none is told why.
TEST_F(TeacherDesk, MeetingsSayWhenThereIsNoPupilToMeetAbout) {
  // One situation of the member, with the sentence the empty screen has to show in it.
  struct Case {
    const char *name;
    bool staffRecord;
    bool pupils;
    const char *sentence; // none: "+" is offered
  };
  for (const Case &c : {Case{"a teacher of a class", true, true, nullptr},
                        Case{"a teacher whose classes are empty", true, false,
                             "A meeting is booked about a pupil of your classes, and no class is yours yet."},
                        Case{"a member with no staff record", false, true,
                             "Your login isn't linked to a staff record yet, so a meeting can't be booked. Please ask the school office."}}) {
    SCOPED_TRACE(c.name);
    if (!c.staffRecord) replies.remove(u"/api/erp/staff/me"_s);
    if (!c.pupils) replies.insert(u"/api/erp/students"_s, Json{{"items", Json::array()}});
    sw.session.client.clearCache(); // each case reads afresh
    auto *screen = show(new TeacherMeetingsScreen);
    settle(60);
    // The button exists in every case and is merely hidden when it is not offered, so its
    // visibility is what is tested, not its presence.
    auto *add = screen->findChild<QWidget *>(u"addMeeting"_s);
    ASSERT_TRUE(add);
    const QStringList shown = labels(screen, QString());
    // The screen's own answer, the "+" button and the text must agree: with a sentence there is no
    // "+", and without one there is.
    EXPECT_EQ(screen->noPupils(), c.sentence != nullptr);
    EXPECT_EQ(add->isVisibleTo(screen), c.sentence == nullptr);
    if (c.sentence) {
      EXPECT_TRUE(shown.contains(u"No pupils to meet about"_s)) << shown.join(u" | "_s).toStdString();
      EXPECT_TRUE(shown.contains(QString::fromUtf8(c.sentence))) << shown.join(u" | "_s).toStdString();
      // The hint to tap "+" would be misleading while the button is hidden, so the two texts must
      // not appear together.
      EXPECT_FALSE(shown.contains(u"Tap + to set up a parent-teacher meeting."_s));
    } else {
      EXPECT_TRUE(shown.contains(u"Tap + to set up a parent-teacher meeting."_s)) << shown.join(u" | "_s).toStdString();
    }
    delete screen;
  }
}

TEST_F(TeacherDesk, ScheduleSheetKeepsTheSchoolDayAndSendsUtc) {
  auto *page = show(new QWidget);
  // The sheet takes its pupils as a future. This one is already finished with an empty list, so
  // nothing is left to wait for.
  QPromise<std::vector<StudentRecord>> none;
  none.start();
  none.addResult(std::vector<StudentRecord>{});
  none.finish();
  // 9:00 device time is the school's clock here: the school offset is +5:30 and the device UTC
  Clock::setForTest(QDateTime(QDate(2025, 3, 10), QTime(3, 30), Qt::UTC)); // 9:00 at the school
  PtmScheduleSheet sheet(SchoolHours(), std::nullopt, none.future(), {}, page);
  EXPECT_EQ(sheet.time(), QTime(10, 0));
  // The latest start is the closing time less the meeting's length: 2:30 PM minus 30 minutes.
  EXPECT_EQ(sheet.findChild<QLabel *>(u"hoursHint"_s)->text(),
            u"School hours are 8:30 AM to 2:30 PM. A 30-minute meeting starts by 2:00 PM.");
  // 14:15 lies within school hours, but half an hour later is 14:45, past the close at 14:30. The
  // time is refused at once and the earlier 10:00 stays.
  sheet.takeTime(QTime(14, 15));
  EXPECT_EQ(sheet.error(), u"Meetings are held during school hours, 8:30 AM to 2:30 PM. Choose a time from 8:30 AM that ends by 2:30 PM.");
  EXPECT_EQ(sheet.time(), QTime(10, 0));
  sheet.findChild<QLineEdit *>(u"title"_s)->setText(u" Progress "_s);
  // A past date is accepted by takeDate and refused only on save; 5 March lies before the clock's
  // 10 March.
  sheet.takeDate(QDate(2025, 3, 5));
  test::run(sheet.save());
  EXPECT_EQ(sheet.error(), u"A meeting can't be scheduled in the past.");
  sheet.takeDate(QDate(2025, 3, 11));
  sheet.setMode(u"online"_s);
  // The link is checked on save as well, and both refusals must leave the count of POST requests
  // at zero.
  sheet.findChild<QLineEdit *>(u"meetingLink"_s)->setText(u"javascript:alert(1)"_s);
  test::run(sheet.save());
  EXPECT_EQ(sheet.error(), u"The meeting link must be a web address starting with https:// or http://.");
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/ptm/meetings"_s), 0);
  sheet.setMode(u"phone"_s); // a link typed for another mode is not sent
  sw.fake->reply("POST", u"/api/erp/ptm/meetings"_s, 201, Json{{"id", "m1"}});
  test::run(sheet.save());
  ASSERT_EQ(sw.fake->count("POST", u"/api/erp/ptm/meetings"_s), 1);
  // The loop goes through the POST requests and ends with the body of the last one, which is the
  // meeting just saved.
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST") body = test::FakeTransport::bodyOf(r);
  // The title is trimmed, and 10:00 at the school less 5:30 is 04:30 UTC. The object is compared
  // whole, so neither a link nor an empty pupil may be in it.
  EXPECT_EQ(body, (Json{{"title", "Progress"}, {"scheduled_at", "2025-03-11T04:30:00.000Z"}, {"mode", "phone"}}));
}

// The sheet picks 10:00 on the school's clock (+5:30); the list shows the stored time at the same
// 10:00 on a computer of any zone, and the sheet opened again reads it back as 10:00.
TEST_F(TeacherDesk, MeetingListShowsTheHourTheSheetPicked) {
  const QByteArray zone = qgetenv("TZ");
  // 04:00 UTC is 9:30 at the school, and the date is before the meeting's 8 January, so the save
  // is not refused as past.
  Clock::setForTest(QDateTime(QDate(2027, 1, 4), QTime(4, 0), Qt::UTC));
  QPromise<std::vector<StudentRecord>> none;
  none.start();
  none.addResult(std::vector<StudentRecord>{});
  none.finish();
  for (const char *tz : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(tz);
    // The zone is changed before the sheet and the list are made, so both work under it.
    qputenv("TZ", tz);
    tzset();
    auto *page = show(new QWidget);
    PtmScheduleSheet sheet(SchoolHours(), std::nullopt, none.future(), {}, page);
    sheet.findChild<QLineEdit *>(u"title"_s)->setText(u"Progress"_s);
    sheet.takeDate(QDate(2027, 1, 8));
    sheet.takeTime(QTime(10, 0));
    sw.fake->reply("POST", u"/api/erp/ptm/meetings"_s, 201, Json{{"id", "m1"}});
    test::run(sheet.save());
    Json body;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "POST" && pathOnly(r) == u"/api/erp/ptm/meetings") body = test::FakeTransport::bodyOf(r);
    // The same UTC time must be sent in both passes: what counts is the school's offset, not the
    // computer's zone.
    EXPECT_EQ(body["scheduled_at"], "2027-01-08T04:30:00.000Z");
    // The stored time has no milliseconds, unlike the one sent, so reading must accept both forms.
    const Json stored{{"id", "m1"}, {"status", "scheduled"}, {"title", "Progress"}, {"student_name", "Aditi Rao"},
                      {"scheduled_at", "2027-01-08T04:30:00Z"}, {"duration_mins", 30}};
    replies.insert(u"/api/erp/ptm/meetings"_s, Json{{"items", Json::array({stored})}});
    // The meetings reply has just changed, and a copy kept by the client from an earlier read must
    // not be shown in its place.
    sw.session.client.clearCache();
    auto *screen = show(new TeacherMeetingsScreen);
    settle(60);
    const QStringList shown = labels(screen, QString());
    EXPECT_TRUE(shown.contains(u"About Aditi Rao · 08 Jan 2027, 10:00 am · 30m"_s)) << shown.join(u" | "_s).toStdString();
    PtmScheduleSheet again(SchoolHours(), stored, none.future(), {}, page);
    // Opening the stored meeting turns UTC back into the school's day and hour, the reverse of
    // what save did.
    EXPECT_EQ(again.date(), QDate(2027, 1, 8));
    EXPECT_EQ(again.time(), QTime(10, 0));
    delete screen;
    delete page;
  }
  // Puts the process's zone back as it was, removing the variable if it had not been set.
  zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
  tzset();
}

TEST_F(TeacherDesk, PayslipFilesAreNamedByMonthAndHoldTheServersFigures) {
  replies.insert(u"/api/erp/hr/payroll/payslips/mine"_s,
                 Json{{"items", Json::array({Json{{"month", "2025-05"}, {"basic", 30000.4}, {"allowances", 4999.4}, {"deductions", 1800},
                                                   {"net", 33200}, {"status", "paid"}}})}});
  auto *screen = show(new TeacherPayslipsScreen);
  settle(60);
  ASSERT_EQ(screen->payslips().size(), 1u);
  test::run(screen->downloadPdf(screen->payslips().front()));
  test::run(screen->downloadXlsx(screen->payslips().front()));
  test::run(screen->exportHistoryXlsx());
  // The shared files stand in the order of the three calls above, and the indexes below rely on
  // that.
  ASSERT_EQ(fakes.share->shared.size(), 3u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"payslip-2025-05.pdf");
  // A PDF file begins with these characters, so this checks the kind of content and not just the
  // name.
  EXPECT_TRUE(fakes.share->shared[0].bytes.startsWith("%PDF"));
  EXPECT_EQ(fakes.share->shared[1].fileName, u"payslip-2025-05.xlsx");
  const XlsxRows sheet = parseXlsx(fakes.share->shared[1].bytes);
  ASSERT_GE(sheet.size(), 2);
  // The title is the sheet's second row, which is why at least two rows are required before it is
  // read.
  EXPECT_EQ(sheet[1], QStringList{u"Payslip · May 2025"_s});
  const XlsxRows history = parseXlsx(fakes.share->shared[2].bytes);
  // One heading row and one payslip. The figures are rounded column by column, as in
  // payslipHistoryRow.
  ASSERT_EQ(history.size(), 2);
  EXPECT_EQ(history[1], (QStringList{u"May 2025"_s, u"30000"_s, u"4999"_s, u"1800"_s, u"33200"_s, u"paid"_s}));
}

TEST_F(TeacherDesk, AccountWorksOutClassesAndSubjects) {
  // Surrounding and repeated blanks are ignored and only the first two words count, so the third
  // name adds no letter. An empty name gives "T".
  EXPECT_EQ(accountInitials(u"  arjun  kumar mehta "_s), u"AK");
  EXPECT_EQ(accountInitials(u"Priya"_s), u"P");
  EXPECT_EQ(accountInitials(QString()), u"T");
  auto *account = show(new TeacherAccountScreen(5));
  // A tab number past the end is brought back to the last tab, 1, and a negative one further down
  // to the first.
  EXPECT_EQ(account->currentTab(), 1);
  settle(60);
  // Section A comes from the class teacher id and section B from the timetable, since the list of
  // teaching assignments is empty. Here the class name is kept in full, unlike the short "8-B" on
  // the home.
  EXPECT_EQ(account->classesText(), u"Class 8-A, Class 8-B");
  EXPECT_EQ(account->subjectsText(), u"Mathematics, Science");
  ASSERT_TRUE(account->staff());
  EXPECT_NE(account->findChild<QWidget *>(u"editProfile"_s), nullptr);
  auto *unlinked = new TeacherAccountScreen(-3);
  EXPECT_EQ(unlinked->currentTab(), 0);
  delete unlinked;
}

} // namespace
} // namespace kavrel::teacher
