// Period attendance and the subject-wise report on a scripted school: what a sheet starts from,
// what a save sends, that replies for an older choice are dropped, the shortfall and export,
// the absence alerts sent, and the group's router.
#include "desk_fixture.h"
#include "features/attendance/absence_alerts_screen.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_exams_module.h"
#include "features/attendance/period_attendance_screen.h"
#include "features/attendance/subject_attendance_screen.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::Desk;
using kavrel::test::run;

// The tests below share this one wait, so its length is changed in a single place.
void settleLongPeriodSubject() { kavrel::test::settle(200); }

// Builds one period as the server would list it. Entries in the extra object replace the defaults,
// so a null section name there takes the place of "A". A count of marked pupils is present only
// when a test passes one.
Json period(const char *section, int no, Json extra = Json::object()) {
  Json p{{"section_id", section}, {"period_no", no}, {"subject", "Maths"}, {"class_name", "Class 5"}, {"section_name", "A"}};
  for (auto &[k, v] : extra.items()) p[k] = v;
  return p;
}

TEST(PeriodTexts, HeadingsMarkedCountsAndStartingMarks) {
  EXPECT_EQ(periodHeading(Json{{"period_no", 3}}), u"Period 3"_s);
  EXPECT_EQ(periodHeading(Json{{"period_no", 3}, {"start_time", "09:40"}}), u"Period 3 · 09:40"_s);
  EXPECT_EQ(periodHeading(Json{{"period_no", 3}, {"start_time", "09:40"}, {"end_time", "10:20"}}), u"Period 3 · 09:40–10:20"_s);
  // A missing count and a count of zero both read as not marked; the strength alone never makes a
  // period look marked.
  EXPECT_EQ(periodMarkedText(Json{{"strength", 40}}), u"Not marked"_s);
  EXPECT_EQ(periodMarkedText(Json{{"marked", 0}, {"strength", 40}}), u"Not marked"_s);
  EXPECT_EQ(periodMarkedText(Json{{"marked", 12}, {"strength", 40}}), u"Marked (12 of 40)"_s);
  // A mark already saved for the period wins over the day's mark. Without one, only an absence for
  // the day carries over: a pupil who was late for the day starts the period as present.
  EXPECT_EQ(startingMark(Json{{"status", "late"}, {"day_status", "absent"}}), u"late"_s);
  EXPECT_EQ(startingMark(Json{{"day_status", "absent"}}), u"absent"_s);
  EXPECT_EQ(startingMark(Json{{"day_status", "late"}}), u"present"_s);
}

// The tile's "Not marked" and "Marked" lines keep their amber and green under the app's
// button style (which colours button text blue).
TEST(PeriodScreen, TileStatusLinesKeepTheirColours) {
  // The style sheet belongs to the whole application, which the other tests share, so the old one
  // is kept here and put back at the end.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(kvStyleSheet());
  Desk d;
  d.sw.signIn();
  // One period of each state is listed, so both colours can be looked for on the same screen.
  d.periods = Json::array({period("s5a", 1, {{"marked", 0}, {"strength", 2}}), period("s5a", 2, {{"marked", 2}, {"strength", 2}})});
  auto *screen = d.sw.show(new PeriodAttendanceScreen(false));
  settleLongPeriodSubject();
  screen->chooseSection(u"s5a"_s);
  settleLongPeriodSubject();
  // Collects every colour drawn by the tile labels that carry the given text. It reads the painted
  // pixels because a style sheet can override the colour a label was given. The alpha is forced to
  // full so that equal colours compare equal.
  const auto inks = [&](const QString &text) {
    QSet<QRgb> out;
    for (QPushButton *tile : screen->findChildren<QPushButton *>(u"periodTile"_s))
      for (QLabel *l : tile->findChildren<QLabel *>())
        if (l->text() == text) {
          const QImage img = l->grab().toImage();
          for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) out.insert(img.pixel(x, y) | 0xFF000000u);
        }
    return out;
  };
  // Text edges are blended with the background, so an exact match is not asked for. The
  // differences in red, green and blue are added and must stay below 30: differences of 10, 10 and
  // 5 match, while 10, 10 and 10 do not.
  const auto near = [](const QSet<QRgb> &pixels, Argb want) {
    const QColor w = kvColor(want);
    for (QRgb p : pixels) {
      const QColor c(p);
      if (std::abs(c.red() - w.red()) + std::abs(c.green() - w.green()) + std::abs(c.blue() - w.blue()) < 30) return true;
    }
    return false;
  };
  EXPECT_TRUE(near(inks(u"Not marked"_s), Kv::warnText));
  EXPECT_TRUE(near(inks(u"Marked (2 of 2)"_s), Kv::okText));
  // Blue is what the button style would give if it reached the label. The check two lines up has
  // already shown that the label was found, so this one cannot pass merely for want of pixels.
  EXPECT_FALSE(near(inks(u"Not marked"_s), Kv::brand));
  qApp->setStyleSheet(before);
}

// A subject that wraps in the tile's width ("Python Programming") shows whole: every line of a
// tile has the height its text needs at its width, one below the other, inside the tile.
TEST(PeriodScreen, ATileShowsEachOfItsLinesWhole) {
  const QString before = qApp->styleSheet();
  // The app's own style sets fonts and spacing, so the heights are measured with it in place.
  qApp->setStyleSheet(kvStyleSheet());
  Desk d;
  d.sw.signIn();
  // The first period has no section name and the second has no times, so the place and heading
  // lines are also laid out with parts missing.
  d.periods = Json::array({period("s5a", 1, {{"subject", "Python Programming"}, {"class_name", "BCA 2025–28"}, {"section_name", nullptr},
                                             {"teacher", "Suresh Pillai"}, {"start_time", "09:00"}, {"end_time", "09:50"}}),
                           period("s5a", 2, {{"subject", "Data Structures and Algorithms Laboratory"}, {"teacher", "Suresh Pillai"}})});
  // A fixed window size keeps the tiles' width, and with it the wrapping, the same from run to
  // run.
  d.sw.window.resize(1280, 800);
  auto *screen = d.sw.show(new PeriodAttendanceScreen(true));
  settleLongPeriodSubject();
  const auto tiles = screen->findChildren<QPushButton *>(u"periodTile"_s);
  ASSERT_EQ(tiles.size(), 2);
  for (QPushButton *tile : tiles) {
    SCOPED_TRACE(tile->accessibleName().toStdString());
    // Carries the bottom edge of the line just checked, so each label is compared with the one
    // above it. It starts again at the top for each tile.
    int below = 0;
    for (const char *name : {"periodHeading", "periodSubject", "periodPlace", "periodStatus"}) {
      auto *l = tile->findChild<QLabel *>(QString::fromLatin1(name));
      ASSERT_TRUE(l) << name;
      // The label's position is turned into the tile's coordinates, so the comparison holds even
      // if the label sits in a nested widget.
      const QRect at(l->mapTo(tile, QPoint(0, 0)), l->size());
      // A wrapped label needs more height as it gets narrower, so the height it has is compared
      // with what its text needs at its present width.
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << name << ": " << l->text().toStdString() << " is cut";
      EXPECT_GE(at.top(), below) << name << " lies over the line above";
      EXPECT_LE(at.bottom(), tile->height()) << name << " reaches past the tile";
      below = at.bottom();
    }
  }
  qApp->setStyleSheet(before);
}

TEST(PeriodScreen, TheOfficeChoosesAClassAndSavesAPeriod) {
  Desk d;
  d.sw.signIn();
  // Only period 1 has a sheet below. Period 2 is listed without one, so the desk answers its sheet
  // with a 404, which the last part of this test uses.
  d.periods = Json::array({period("s5a", 1, {{"marked", 0}, {"strength", 2}}), period("s5a", 2)});
  // One student id is a number and the other is text. The marks are looked up by text, yet the
  // save must send the number back as a number.
  d.sheets[u"s5a|1"_s] = Json{{"subject", "Maths"},
                              {"marked", true},
                              {"students", Json::array({{{"student_id", 7}, {"roll_no", "1"}, {"name", "Asha"}, {"day_status", "absent"}},
                                                        {{"student_id", "b"}, {"roll_no", "2"}, {"name", "Bala"}, {"status", "late"}}})}};
  auto *screen = d.sw.show(new PeriodAttendanceScreen(false));
  settleLongPeriodSubject();
  EXPECT_TRUE(d.periodReads.isEmpty()); // nothing read before a class is chosen
  EXPECT_EQ(screen->emptyNote()->text(), u"Choose a class."_s);
  EXPECT_EQ(screen->sectionChoices().size(), 3u);
  screen->chooseSection(u"s5a"_s);
  settleLongPeriodSubject();
  ASSERT_EQ(d.periodReads.size(), 1);
  EXPECT_EQ(d.periodReads[0], u"date="_s + isoDay(QDate::currentDate()) + u"&section_id=s5a"_s);
  ASSERT_EQ(screen->periods()->size(), 2u);
  run(screen->open(d.periods[0]));
  // Asha has no mark for the period, so she starts from the day's absence. Bala starts from the
  // mark already saved for the period.
  EXPECT_EQ(screen->marks().value(u"7"_s), u"absent"_s);
  EXPECT_EQ(screen->marks().value(u"b"_s), u"late"_s);
  screen->setMark(u"b"_s, u"present"_s);
  // Marking everyone present overwrites earlier choices, so the absence has to be set after it.
  // The final marks are 7 absent and b present.
  screen->allPresent();
  screen->setMark(u"7"_s, u"absent"_s);
  run(screen->save());
  settleLongPeriodSubject();
  ASSERT_EQ(d.sheetWrites.size(), 1);
  // Comparing the whole body as text also catches a changed type: the id 7 sent as a string would
  // differ.
  EXPECT_EQ(d.sheetWrites[0].dump(),
            Json({{"section_id", "s5a"}, {"date", ss(isoDay(QDate::currentDate()))}, {"period_no", 1},
                  {"records", Json::array({{{"student_id", 7}, {"status", "absent"}}, {{"student_id", "b"}, {"status", "present"}}})}})
                .dump());
  // The counts in this message come from the desk's fixed reply to a save.
  EXPECT_EQ(screen->message(), u"Saved Maths: 1 present, 0 late, 1 absent"_s);
  EXPECT_EQ(d.periodReads.size(), 2); // the tiles reload with the new count

  // a sheet that will not load says so; a new day closes the open period and its marks
  run(screen->open(d.periods[1]));
  EXPECT_EQ(screen->message(), u"Could not load the class list"_s);
  // With no sheet loaded there is nothing to save, so the button must be off as well.
  EXPECT_FALSE(screen->sheet());
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  screen->setDay(QDate::currentDate().addDays(-1));
  settleLongPeriodSubject();
  EXPECT_FALSE(screen->openPeriod());
  EXPECT_TRUE(screen->marks().isEmpty());
}

TEST(PeriodScreen, RepliesForAnOlderChoiceAreDropped) {
  Desk d;
  d.sw.signIn();
  d.sheets[u"s5a|1"_s] = Json{{"students", Json::array({{{"student_id", "a"}, {"name", "A"}}})}};
  d.sheets[u"s5a|2"_s] = Json{{"students", Json::array({{{"student_id", "z"}, {"name", "Z"}}})}};
  d.periods = Json::array({period("s5a", 1)});
  auto *screen = d.sw.show(new PeriodAttendanceScreen(true));
  settleLongPeriodSubject();
  // In this mode the screen reads the user's own periods straight away, with no class to choose
  // first.
  ASSERT_EQ(d.periodReads.value(0), u"date="_s + isoDay(QDate::currentDate()) + u"&mine=true"_s);

  // the first day's periods arrive after the second day's: only the second day's show
  d.sw.net->hold = [](const HttpRequest &r) { return kavrel::test::FakeTransport::pathOf(r).contains(u"/periods?"_s); };
  screen->setDay(QDate::currentDate().addDays(-2));
  screen->setDay(QDate::currentDate().addDays(-1));
  settleLongPeriodSubject();
  ASSERT_EQ(d.sw.net->gates.size(), 2u);
  // the periods wait under the load screen's own bar, not a line of their own
  EXPECT_TRUE(screen->busy());
  EXPECT_TRUE(screen->findChild<QProgressBar *>(u"busy"_s)->isVisibleTo(screen));
  for (QLabel *l : screen->findChildren<QLabel *>()) EXPECT_FALSE(l->text().startsWith(u"Loading periods"_s) && l->isVisibleTo(screen));
  // The reply is made when a gate is released, so the list is changed before each release. The
  // newer choice gets two periods and the older one gets one, which makes the size tell whose
  // reply is showing.
  d.periods = Json::array({period("s5a", 2), period("s5a", 3)});
  d.sw.net->release(1);
  settleLongPeriodSubject();
  d.periods = Json::array({period("s5a", 9)});
  // The older reply comes last. If it were taken, the list would shrink from two periods to one.
  d.sw.net->release(0);
  settleLongPeriodSubject();
  ASSERT_TRUE(screen->periods());
  EXPECT_EQ(screen->periods()->size(), 2u);

  // two taps before the first sheet arrives: only the second sheet shows
  d.sw.net->hold = [](const HttpRequest &r) { return kavrel::test::FakeTransport::pathOf(r).contains(u"/sheet?"_s); };
  // Neither call is waited for, so both sheets are on their way at once.
  screen->open(period("s5a", 1));
  screen->open(period("s5a", 2));
  settleLongPeriodSubject();
  ASSERT_EQ(d.sw.net->gates.size(), 2u);
  d.sw.net->release(1);
  settleLongPeriodSubject();
  d.sw.net->release(0);
  settleLongPeriodSubject();
  ASSERT_TRUE(screen->sheet());
  // Student z is only on the sheet of period 2, the second tap.
  EXPECT_EQ((*screen->sheet())["students"][0]["student_id"], "z");
  d.sw.net->hold = nullptr;
}

TEST(SubjectReport, RequiredPercentTexts) {
  // Empty text, zero in any spelling and text that is not a number all fall back to 75.
  for (const char *t : {"", "0", "0.0", "abc", "  "}) EXPECT_EQ(requiredText(QString::fromLatin1(t)), u"75"_s) << t;
  EXPECT_EQ(requiredText(u"80"_s), u"80"_s);
  EXPECT_EQ(requiredText(u" 72.5 "_s), u"72.5"_s);
  // The text is kept as typed apart from the spaces around it, while the value next to it is the
  // number used for comparing.
  EXPECT_EQ(requiredText(u"80.0"_s), u"80.0"_s);
  EXPECT_EQ(requiredValue(u"80.0"_s), 80.0);
}

// Asha has every figure. Bala lacks a roll number, a Science entry and an overall percentage,
// which shows how gaps are handled. Only Asha is in the list of shortfalls, with 6 of 9 in Maths.
Json report() {
  return Json{{"subjects", {"Maths", "Science"}},
              {"periods_held", {{"Maths", 10}}},
              {"students",
               {{{"name", "Asha"}, {"roll_no", "1"}, {"admission_no", "A1"}, {"percent", 80.0},
                 {"subjects", {{"Maths", {{"percent", 66.7}, {"attended", 6}, {"held", 9}}},
                               {"Science", {{"percent", 100.0}, {"attended", 1}, {"held", 1}}}}}},
                {{"name", "Bala"}, {"admission_no", "A2"}, {"subjects", {{"Maths", {{"percent", 90}, {"attended", 9}, {"held", 10}}}}}}}},
              {"short", {{{"name", "Asha"}, {"subject", "Maths"}, {"percent", 66.7}, {"attended", 6}, {"held", 9}}}}};
}

TEST(SubjectReport, ExportTable) {
  const SubjectTable t = subjectTable(report());
  // There is one column per subject, in the order of the report's subject list and not of each
  // student's entries.
  EXPECT_EQ(t.header, (QStringList{u"Student"_s, u"Roll"_s, u"Maths %"_s, u"Science %"_s, u"Overall %"_s}));
  ASSERT_EQ(t.rows.size(), 2);
  // Whole percentages lose their decimal, so 100.0 becomes 100, while 66.7 keeps it.
  EXPECT_EQ(t.rows[0], (QStringList{u"Asha"_s, u"1"_s, u"66.7"_s, u"100"_s, u"80"_s}));
  // A missing figure leaves an empty cell and not a zero, so the later columns stay under their
  // headings.
  EXPECT_EQ(t.rows[1], (QStringList{u"Bala"_s, QString(), u"90"_s, QString(), QString()}));
}

TEST(SubjectReport, AClassIsReadWithTheRequiredPercentAndStaleRepliesAreDropped) {
  Desk d;
  d.sw.signIn();
  d.subjectReport = report();
  auto *screen = d.sw.show(new SubjectAttendanceScreen);
  settleLongPeriodSubject();
  EXPECT_TRUE(d.reportReads.isEmpty());
  EXPECT_FALSE(screen->exportButton()->isVisible());
  // The percentage is set before a class is chosen, so the single read that follows must already
  // carry it.
  screen->requiredField()->setText(u"72.5"_s);
  screen->chooseSection(u"s5b"_s);
  settleLongPeriodSubject();
  ASSERT_EQ(d.reportReads.size(), 1);
  // Without a choice of dates, the range starts 30 days before today.
  EXPECT_TRUE(d.reportReads[0].startsWith(u"section_id=s5b&from="_s + isoDay(QDate::currentDate().addDays(-30))));
  EXPECT_TRUE(d.reportReads[0].endsWith(u"&below=72.5"_s));
  ASSERT_TRUE(screen->report());
  EXPECT_TRUE(screen->exportButton()->isVisible());
  auto *card = screen->body()->findChild<QWidget *>(u"shortCard"_s);
  ASSERT_TRUE(card);
  // The heading repeats the percentage asked for, not the default of 75.
  EXPECT_EQ(static_cast<KvCard *>(card)->titleLabel()->text(), u"Below 72.5% in a subject"_s);
  EXPECT_EQ(screen->body()->findChildren<QWidget *>(u"studentCard"_s).size(), 2);
  EXPECT_EQ(screen->exportName(),
            u"subject-attendance-"_s + isoDay(QDate::currentDate().addDays(-30)) + u"-"_s + isoDay(QDate::currentDate()) + u".csv"_s);

  // a newer range wins over an older reply
  d.sw.net->hold = [](const HttpRequest &r) { return kavrel::test::FakeTransport::pathOf(r).contains(u"/report?"_s); };
  // Each change of date starts its own read, so two are held at once.
  screen->setFrom(QDate(2025, 1, 1));
  screen->setFrom(QDate(2025, 2, 1));
  settleLongPeriodSubject();
  ASSERT_EQ(d.sw.net->gates.size(), 2u);
  // The newer read gets an empty report and the older one a full report. If the older reply were
  // taken, students would appear.
  d.subjectReport = Json{{"subjects", Json::array()}, {"students", Json::array()}};
  d.sw.net->release(1);
  settleLongPeriodSubject();
  d.subjectReport = report();
  d.sw.net->release(0);
  settleLongPeriodSubject();
  d.sw.net->hold = nullptr;
  ASSERT_TRUE(screen->report());
  EXPECT_TRUE((*screen->report())["students"].empty());
  // A report without students has nothing to export, so the button hides although a report is
  // loaded.
  EXPECT_FALSE(screen->exportButton()->isVisible());
  EXPECT_TRUE(screen->exportName().startsWith(u"subject-attendance-2025-02-01-"_s));
}

TEST(SubjectReport, AReportThatFailsLeavesTheClassAndDatesToChooseAgain) {
  Desk d;
  d.sw.signIn();
  // The request itself succeeds, but its body is a list where an object is expected. The screen
  // must treat that as a failed load.
  d.subjectReport = Json::array(); // not a report
  auto *screen = d.sw.show(new SubjectAttendanceScreen);
  settleLongPeriodSubject();
  screen->chooseSection(u"s5a"_s);
  settleLongPeriodSubject();
  EXPECT_EQ(screen->error(), std::optional<QString>(u"Could not load the report."_s));
  QWidget *picker = nullptr; // a redrawn picker waits hidden for its deletion
  for (QWidget *w : screen->findChildren<QWidget *>(u"classPicker"_s))
    if (w->isVisible()) picker = w;
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isEnabled());
  EXPECT_TRUE(screen->findChild<QWidget *>(u"fromField"_s)->isVisible());
  d.subjectReport = report();
  // Choosing a class again is enough to clear the error and read the report anew.
  screen->chooseSection(u"s5b"_s);
  settleLongPeriodSubject();
  EXPECT_FALSE(screen->error());
  EXPECT_EQ(screen->body()->findChildren<QWidget *>(u"studentCard"_s).size(), 2);
}

TEST(AbsenceAlerts, OnlyAbsenceAlertsWithTheirDeliveryState) {
  EXPECT_EQ(deliveryState(u"not_configured"_s).label, u"In-app only"_s);
  EXPECT_EQ(deliveryState(u"failed"_s).tone, KvTone::danger);
  // A state the app does not know is shown as it came, in a neutral tone, so it is neither hidden
  // nor taken for a success or a failure.
  EXPECT_EQ(deliveryState(u"queued_x"_s).label, u"queued_x"_s);
  EXPECT_EQ(deliveryState(u"queued_x"_s).tone, KvTone::neutral);
  Desk d;
  d.sw.signIn();
  // The log mixes kinds of message, and only the two absence messages may be listed. The second of
  // them has no audience and a date that is only a year, and must still get its row.
  d.outbound = Json::array({{{"template", "fee_reminder"}, {"audience_label", "Fees"}},
                            {{"template", "student_absent"}, {"audience_label", "Ravi's parent"}, {"channel", "sms"},
                             {"provider_status", "sent"}, {"created_at", "2025-03-04T08:15:00Z"}},
                            {{"template", "student_absent"}, {"body", "x"}, {"created_at", "2025"}}});
  auto *screen = d.sw.show(new AttendanceNotificationsScreen);
  screen->showTab(1);
  settleLongPeriodSubject();
  // The tab is shown before this cast, which relies on page 1 being the list of sent alerts.
  auto *sent = static_cast<SentAlerts *>(screen->page(1));
  ASSERT_EQ(sent->rows().size(), 2u);
  EXPECT_EQ(sent->countLine()->text(), u"2 in the communication log"_s);
  auto rows = sent->list()->findChildren<PlatformRow *>(u"alertRow"_s);
  ASSERT_EQ(rows.size(), 2);
  // The first line is empty because this message has no body. The missing delivery counts read as
  // 0 of 0, the channel is in capitals, and the time is cut to the minute.
  EXPECT_EQ(rows[0]->subtitleLabel()->text(), u"\nSMS · 0 of 0\n2025-03-04 08:15"_s);
  EXPECT_EQ(rows[1]->titleLabel()->text(), u"—"_s);
}

TEST(GroupRouter, RoutesEachRoleToItsScreen) {
  // Gives the name of the screen built for a role and an address, or an empty string when the
  // router builds none. The caller owns the widget, so the pointer deletes it on return.
  const auto made = [](const char *role, const char *href) {
    std::unique_ptr<QWidget> w(buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href)));
    return w ? w->objectName() : QString();
  };
  EXPECT_EQ(made("principal", "/attendance/periods"), u"periodAttendanceScreen"_s);
  {
    // The screen has to stay alive while it is asked for its mode, so it is built here and not
    // through the helper, which keeps only the name.
    std::unique_ptr<QWidget> w(buildModuleScreen(u"teacher"_s, u"/attendance/periods"_s));
    EXPECT_TRUE(static_cast<PeriodAttendanceScreen *>(w.get())->mine());
  }
  EXPECT_EQ(made("principal", "/attendance/subject-wise"), u"subjectAttendanceScreen"_s);
  // The office's address exists, but not for a teacher. The router builds nothing and does not
  // fall back to another screen.
  EXPECT_EQ(made("teacher", "/attendance/subject-wise"), QString());
  EXPECT_EQ(made("parent", "/attendance/periods"), QString());
  EXPECT_EQ(made("principal", "/result-management/merit-list"), u"meritListScreen"_s);
  EXPECT_EQ(made("principal", "/result-management/upload-marks"), u"uploadMarksScreen"_s);
  EXPECT_EQ(made("principal", "/result-management/performance-analysis"), u"performanceAnalysisScreen"_s);
  EXPECT_EQ(made("teacher", "/result-management/merit-list"), QString());
}

} // namespace
} // namespace kavrel::attendance
