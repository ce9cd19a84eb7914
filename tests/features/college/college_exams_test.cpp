// Examiners and supplementary sittings: the fee and time rules (a negative fee and a sitting that
// ends before it starts are refused), the export's cells, the examiners screen's sessions and a
// late list dropped, the appointment bodies and a lost reply stored once, and the supplementary
// screen's lists, counts and schedule form.
#include "core/net/api_error.h"
#include "e2e/screen_waits.h"
#include "features/college/college_core_module.h"
#include "features/college/college_examiner_sheets.h"
#include "features/college/college_examiners_screen.h"
#include "features/college/college_supplementary_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::college_core {
namespace {

using test::run;
using test::Scripted;
using test::settle;

// An empty fee is allowed and becomes null, while "0" is a real fee of 0. A thousands comma, a
// minus sign, letters and a third decimal are refused rather than cut down to something readable.
TEST(CollegeExaminerRules, FeesStatusesAndTheExport) {
  const struct {
    const char *typed;
    bool ok;
    Json sent;
  } fees[] = {
      {"", true, Json()},          {"1500", true, Json(1500)},   {" 1250.5 ", true, Json(1250.5)},
      {"1,500", false, Json()},    {"-5", false, Json()},         {"abc", false, Json()},
      {"12.345", false, Json()},   {"0", true, Json(0)},
  };
  for (const auto &f : fees) {
    SCOPED_TRACE(f.typed);
    EXPECT_EQ(!feeProblem(QString::fromUtf8(f.typed)).has_value(), f.ok);
    // The value is asked for only when the text passed feeProblem; what feeValue gives for refused
    // text is not pinned here.
    if (f.ok) {
      EXPECT_EQ(feeValue(QString::fromUtf8(f.typed)), f.sent);
    }
  }
  EXPECT_EQ(feeProblem(u"-5"_s).value_or(QString()), u"Fee cannot be negative"_s);
  // An unknown status is shown as invited, but only for display: the export further down still
  // writes "odd", and the change sheet sends an unknown status back untouched.
  EXPECT_EQ(examinerStatus(u"odd"_s).id, u"invited"_s);
  EXPECT_TRUE(examinerStatus(u"declined"_s).struck);
  // The chosen session is appended only when the list lacks it, so a session just started can be
  // offered before the service knows it, and a known one is not listed twice.
  EXPECT_EQ(sessionChoices({u"A"_s, u"B"_s}, u"New"_s), (QStringList{u"A"_s, u"B"_s, u"New"_s}));
  EXPECT_EQ(sessionChoices({u"A"_s, u"B"_s}, u"B"_s), (QStringList{u"A"_s, u"B"_s}));

  // The three entries cover someone from the college, an outside appointee with no institution,
  // and one whose external flag, status and fee are all absent.
  const std::vector<Json> list{
      Json{{"code", "BC301"}, {"title", "Costing"}, {"programme", "B.Com"}, {"role_label", "Paper setter"}, {"name", "Meera"},
           {"external", false}, {"status", "accepted"}, {"fee", 2000.0}},
      Json{{"code", "BC301"}, {"name", "Dr. Menon"}, {"external", true}, {"email", "m@x.in"}, {"status", "odd"}, {"fee", 1250.5}},
      Json{{"code", "BC302"}, {"name", "Ravi"}, {"institution", "Guest"}},
  };
  const QList<QStringList> rows = examinersRows(list);
  ASSERT_EQ(rows.size(), 3);
  // Cell 5 is the institution, which reads "This college" when the external flag is false. Cells 6
  // and 7 are empty because no contact details are held, 8 is the raw status, and 9 is the fee,
  // written as 2000 and not 2000.0.
  EXPECT_EQ(rows[0], (QStringList{u"BC301"_s, u"Costing"_s, u"B.Com"_s, u"Paper setter"_s, u"Meera"_s, u"This college"_s, QString(),
                                  QString(), u"accepted"_s, u"2000"_s}));
  EXPECT_EQ(rows[1][5], QString()); // an outside appointee without an institution
  EXPECT_EQ(rows[1][8], u"odd"_s);
  EXPECT_EQ(rows[1][9], u"1250.5"_s);
  EXPECT_EQ(rows[2][5], u"Guest"_s);
  EXPECT_EQ(rows[2][9], QString());
  // The header and the cells are built by separate functions, so a column added to one must be
  // added to the other.
  EXPECT_EQ(examinersHeader().size(), rows[0].size());
}

TEST(CollegeExamRoutes, ThePrincipalOpensBothScreens) {
  // The unique_ptr destroys the built screen once its name is read. No screen at all gives an
  // empty name, which is how the refusals below are recognised: a query is ignored when matching,
  // but a trailing slash or the teacher role gives nothing.
  auto built = [](const char *role, const char *href) -> QString {
    std::unique_ptr<QWidget> w(buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href)));
    return w ? w->objectName() : QString();
  };
  EXPECT_EQ(built("principal", "/college/examiners"), u"collegeExaminersScreen"_s);
  EXPECT_EQ(built("principal", "/college/supplementary?x=1"), u"collegeSupplementaryScreen"_s);
  EXPECT_EQ(built("principal", "/college/examiners/"), QString());
  EXPECT_EQ(built("teacher", "/college/supplementary"), QString());
}

TEST(CollegeSupplementaryRules, TimesSessionsAndCounts) {
  EXPECT_EQ(hhmm(QTime(9, 5)), u"09:05"_s);
  EXPECT_EQ(hhmm(QTime(13, 0)), u"13:00"_s);
  EXPECT_FALSE(hhmm(std::nullopt));
  // The start decides whether there is anything to show. With an empty end only the start is
  // written, and with no start the result is a dash even though an end is known.
  EXPECT_EQ(sittingTime(Json{{"start_time", "10:00"}, {"end_time", "13:00"}}), u"10:00–13:00"_s);
  EXPECT_EQ(sittingTime(Json{{"start_time", "10:00"}, {"end_time", ""}}), u"10:00"_s);
  EXPECT_EQ(sittingTime(Json{{"start_time", nullptr}, {"end_time", "13:00"}}), u"—"_s);
  // Sessions keep the order of first appearance, B before A, and the second B is dropped. An entry
  // without a session adds an empty string instead of being skipped.
  EXPECT_EQ(sittingSessions({Json{{"session", "B"}}, Json{{"session", "A"}}, Json{{"session", "B"}}, Json::object()}),
            (QStringList{u"B"_s, u"A"_s, QString()}));
  EXPECT_EQ(studentsText(1), u"1 student"_s);
  EXPECT_EQ(studentsText(0), u"0 students"_s);
  EXPECT_EQ(defaultSupplementarySession(QDate(2026, 3, 9)), u"Supplementary exams, March 2026"_s);
  // Only an end earlier than the start is a problem. Equal times pass, and so does a missing
  // start, since there is nothing to compare.
  EXPECT_TRUE(sittingTimesProblem(QTime(13, 0), QTime(10, 0)).has_value());
  EXPECT_FALSE(sittingTimesProblem(QTime(10, 0), QTime(10, 0)));
  EXPECT_FALSE(sittingTimesProblem(std::nullopt, QTime(10, 0)));
}

// The picker drawn last: those drawn before are hidden and go at the next loop turn.
KvPicker *shownPicker(QWidget *in, const QString &name) {
  for (KvPicker *p : in->findChildren<KvPicker *>(name))
    if (p->isVisibleTo(in)) return p;
  return nullptr;
}

// The screens open on the first programme, p1, which is why the fixture scripts the course list
// for that id alone.
const Json kProgrammes = Json::array({Json{{"id", "p1"}, {"name", "B.Com"}}, Json{{"id", "p2"}, {"name", "BCA"}}});
const Json kCourses = Json::array({Json{{"id", "c1"}, {"code", "BC301"}, {"title", "Costing"}, {"semester_no", 3}}});

// Session, course and role label are fixed, so the label reads "Evaluator" whatever role is
// passed. The fee is null until a test sets one.
Json appointment(const char *id, const char *name, const char *role, const char *status) {
  return Json{{"id", id},     {"session", "End sem 2026"}, {"course_id", "c1"}, {"code", "BC301"},   {"title", "Costing"},
              {"role", role}, {"role_label", "Evaluator"},  {"name", name},      {"status", status}, {"fee", nullptr}};
}

struct ExamScreens : ::testing::Test {
  test::ScopedWindow sw;
  // The last snack bar is remembered outside the fixture, so it is cleared before each test. The
  // programme, course and staff replies are scripted here because several screens and sheets read
  // them on opening.
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.resize(1000, 760);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200, kProgrammes);
    sw.fake->reply("GET", u"/api/erp/college/courses?programme_id=p1"_s, 200, kCourses);
    sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "st1"}, {"first_name", "Meera"}, {"last_name", "Iyer"},
                                                    {"designation", "Professor"}, {"status", "active"}}})}});
  }
  void TearDown() override {
    // The hooks are shared by all tests in the program; one left set would answer the pickers of a
    // later test.
    datePickHooksForTest() = {};
    settle();
    // Objects released with deleteLater go only when their delete event is delivered. Sending
    // those events here destroys them while the window and the scripted service still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename S> S *open() {
    auto *s = new S(&sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    // The wait is limited to 60 rounds, so a read that never ends shows up as a failed expectation
    // rather than a hung test. The extra rounds after it let late redraws finish.
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(3);
  }
  // What the college writes sent, in order.
  QList<Json> bodies(const QByteArray &method) {
    QList<Json> out;
    // Sign-in and other traffic passes through the same fake, so only paths under the college
    // prefix are collected. Callers use value(0), which gives a default Json instead of going out
    // of range when nothing was sent.
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).startsWith(u"/api/erp/college/"_s)) out << test::FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(ExamScreens, ExaminersOpenOnTheFirstSessionAndShowEachRolesNamesInOrder) {
  sw.fake->reply("GET", u"/api/erp/college/examiners/sessions"_s, 200,
                 Json::array({Json{{"session", "End sem 2026"}}, Json{{"session", "Mid sem"}}}));
  sw.fake->reply("GET", u"/api/erp/college/examiners?session=End+sem+2026"_s, 200,
                 Json::array({appointment("a1", "Ravi", "evaluator", "declined"), appointment("a2", "Asha", "evaluator", "odd")}));
  auto *s = open<CollegeExaminersScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->session(), u"End sem 2026"_s);
  EXPECT_EQ(s->programmeId(), u"p1"_s);
  EXPECT_TRUE(s->exportButton()->isVisibleTo(s));
  // the evaluator's two names, in list order, then its Add button
  QList<QPushButton *> line;
  // There is an Add button for more than one role, so it is matched by its role property as well
  // as its name; name pills are taken from wherever they are visible.
  for (QPushButton *b : s->findChildren<QPushButton *>())
    if (b->isVisibleTo(s) && (b->objectName() == u"examinerPill" || (b->objectName() == u"addExaminer" && b->property("role") == u"evaluator"_s)))
      line << b;
  ASSERT_EQ(line.size(), 3);
  EXPECT_EQ(line[0]->text(), u"Ravi"_s);
  EXPECT_TRUE(line[0]->font().strikeOut());
  EXPECT_EQ(line[1]->text(), u"Asha"_s);
  EXPECT_FALSE(line[1]->font().strikeOut());
  EXPECT_EQ(line[1]->property("status"), u"invited"_s); // an unknown status in the invited colours
  EXPECT_EQ(line[2]->objectName(), u"addExaminer"_s);
  // The search above follows the widget tree, which need not match what is seen, so the position
  // is checked in the layout itself.
  EXPECT_LT(line[0]->parentWidget()->layout()->indexOf(line[1]), line[0]->parentWidget()->layout()->indexOf(line[2]));
}

TEST_F(ExamScreens, AStartedSessionNeedsThreeCharactersAndStaysAcrossARefresh) {
  sw.fake->reply("GET", u"/api/erp/college/examiners/sessions"_s, 200, Json::array({Json{{"session", "Old"}}}));
  sw.fake->reply("GET", u"/api/erp/college/examiners?session=Old"_s, 200, Json::array());
  sw.fake->reply("GET", u"/api/erp/college/examiners?session=Re+exams"_s, 200, Json::array());
  auto *s = open<CollegeExaminersScreen>();
  // Six characters, but two after trimming, so the session cannot be started. " Re exams " below
  // passes and is used without its outer spaces.
  s->newSessionField()->setText(u"  ab  "_s);
  EXPECT_FALSE(s->useButton()->isEnabled());
  s->newSessionField()->setText(u" Re exams "_s);
  ASSERT_TRUE(s->useButton()->isEnabled());
  QTest::mouseClick(s->useButton(), Qt::LeftButton);
  settle(5);
  EXPECT_EQ(s->session(), u"Re exams"_s);
  EXPECT_TRUE(s->newSessionField()->text().isEmpty());
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/college/examiners?session=Re+exams"_s), 1);
  // The service still lists only "Old", so the started session survives the refresh because the
  // screen keeps it. The picker then holds both.
  run(s->reload());
  waitIdle(s);
  KvPicker *picker = shownPicker(s, u"examSession"_s);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->selectedId(), u"Re exams"_s);
  EXPECT_EQ(picker->combo()->count(), 2);
  s->chooseSession(u"Old"_s);
  settle(5);
  // The picker is looked up again because choosing a session redraws it. A started session that is
  // no longer chosen and has no place in the service's list disappears, leaving "Old" alone.
  EXPECT_EQ(shownPicker(s, u"examSession"_s)->combo()->count(), 1);
}

TEST_F(ExamScreens, AListForASessionNoLongerChosenIsDropped) {
  sw.fake->reply("GET", u"/api/erp/college/examiners/sessions"_s, 200,
                 Json::array({Json{{"session", "End sem 2026"}}, Json{{"session", "Mid sem"}}}));
  sw.fake->reply("GET", u"/api/erp/college/examiners?session=End+sem+2026"_s, 200,
                 Json::array({appointment("a1", "Late Ravi", "evaluator", "accepted")}));
  sw.fake->reply("GET", u"/api/erp/college/examiners?session=Mid+sem"_s, 200,
                 Json::array({appointment("a2", "Asha", "evaluator", "accepted")}));
  auto *s = new CollegeExaminersScreen(&sw.window);
  s->resize(900, 700);
  // The first load is started but not run to its end, so the choice of "Mid sem" comes while it is
  // under way. Finishing it afterwards must not put the earlier session's names on the screen.
  // Each session has a different name in its reply, so the shown text tells which list was drawn.
  auto first = s->reload();
  s->chooseSession(u"Mid sem"_s);
  run(std::move(first));
  s->show();
  waitIdle(s);
  EXPECT_EQ(s->session(), u"Mid sem"_s);
  const QString shown = e2e::shownTexts(s).join(u" | "_s);
  EXPECT_TRUE(shown.contains(u"Asha"_s)) << shown.toStdString();
  EXPECT_FALSE(shown.contains(u"Late Ravi"_s)) << shown.toStdString();
}

TEST_F(ExamScreens, AnOutsideAppointeeGoesWithoutStaffAndALostReplyIsStoredOnce) {
  AppointExaminerSheet sheet(u"End sem 2026"_s, Json{{"id", "c1"}, {"code", "BC301"}, {"title", "Costing"}}, u"paper_setter"_s,
                             u"Paper setter"_s, &sw.window);
  sheet.show();
  settle(3);
  ASSERT_EQ(sheet.staffPicker()->combo()->count(), 1);
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  sheet.chooseStaff(u"st1"_s);
  EXPECT_TRUE(sheet.submitButton()->isEnabled());
  // For someone from the college, external is null and staff_id is set; for an outside appointee
  // it is the other way round. An empty fee is sent as null.
  EXPECT_EQ(sheet.appointBody(), (Json{{"session", "End sem 2026"}, {"course_id", "c1"}, {"role", "paper_setter"}, {"staff_id", "st1"},
                                       {"external", nullptr}, {"fee", nullptr}}));
  // the staff member chosen first is not sent once the appointee is from outside
  QTest::mouseClick(sheet.findChild<QPushButton *>(u"fromOutside"_s), Qt::LeftButton);
  ASSERT_TRUE(sheet.outside());
  // One letter is too short for a name. The longer name is sent trimmed, and the phone field
  // holding only spaces goes out as null.
  sheet.nameField()->setText(u"K"_s);
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  sheet.nameField()->setText(u" Dr. Kavita Menon "_s);
  sheet.phoneField()->setText(u"  "_s);
  sheet.feeField()->setText(u"-5"_s);
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  EXPECT_TRUE(e2e::shownTexts(&sheet).contains(u"Fee cannot be negative"_s));
  sheet.feeField()->setText(u"1500"_s);
  ASSERT_TRUE(sheet.submitButton()->isEnabled());
  const Json sent = sheet.appointBody();
  EXPECT_EQ(sent["staff_id"], Json());
  EXPECT_EQ(sent["external"], (Json{{"name", "Dr. Kavita Menon"}, {"institution", nullptr}, {"email", nullptr}, {"phone", nullptr}}));
  EXPECT_EQ(sent["fee"], Json(1500));

  const QString post = u"/api/erp/college/examiners"_s;
  // A status of 0 with fail set stands for a request that got no reply, so the sheet cannot know
  // whether the appointment was stored. It stays open with the fields as typed, ready to send
  // again.
  sw.fake->reply("POST", post, Scripted{.status = 0, .fail = true});
  run(sheet.submitForm());
  EXPECT_FALSE(sheet.value().has_value());
  EXPECT_TRUE(sheet.problemLabel()->isVisibleTo(&sheet));
  EXPECT_EQ(sheet.nameField()->text(), u" Dr. Kavita Menon "_s);
  EXPECT_EQ(sheet.submitButton()->text(), u"Appoint"_s);
  sw.fake->reply("POST", post, 201, Json{{"name", "Dr. Kavita Menon"}});
  run(sheet.submitForm());
  ASSERT_TRUE(sheet.value().has_value());
  EXPECT_EQ(sheet.value()->toString(), u"Dr. Kavita Menon appointed paper setter for BC301"_s);
  // Both attempts must carry the same key, so that the service can recognise the second as a
  // repeat and not appoint twice. The set therefore holds one key, and the check for an empty one
  // matters because two requests without a key would also leave a single entry.
  QSet<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == post) keys.insert(r.header("Idempotency-Key"));
  EXPECT_EQ(keys.size(), 1);
  EXPECT_FALSE(keys.contains(QByteArray()));
}

TEST_F(ExamScreens, AnExternalExaminerOffersNoChips) {
  AppointExaminerSheet sheet(u"S1"_s, Json{{"id", "c1"}, {"code", "BC301"}}, u"external_examiner"_s, u"External examiner"_s, &sw.window);
  sheet.show();
  settle(3);
  // This role is always filled from outside, so there is no choice to offer, and asking for the
  // college side in code has no effect either.
  EXPECT_FALSE(sheet.findChild<QPushButton *>(u"fromCollege"_s));
  EXPECT_TRUE(sheet.outside());
  sheet.setOutside(false);
  EXPECT_TRUE(sheet.outside());
  EXPECT_FALSE(sheet.staffPicker()->isVisibleTo(&sheet));
}

TEST_F(ExamScreens, TheChangeSheetShowsTheFeePlainlyAndRemovesWithoutAsking) {
  Json a = appointment("a7", "Ravi", "evaluator", "retired");
  a["fee"] = 1500.0;
  a["external"] = true;
  EditExaminerSheet sheet(a, &sw.window);
  sheet.show();
  EXPECT_EQ(sheet.feeField()->text(), u"1500"_s);
  // "retired" matches none of the offered statuses, so nothing is selected, rather than a default
  // that would overwrite it on saving.
  EXPECT_EQ(sheet.statusPicker()->selectedId(), std::nullopt);
  EXPECT_TRUE(e2e::shownTexts(&sheet).contains(u"From outside the college"_s));
  sheet.feeField()->clear();
  EXPECT_EQ(sheet.changeBody(), (Json{{"status", "retired"}, {"fee", nullptr}})); // an unknown status goes back as it was
  sheet.feeField()->setText(u"-1"_s);
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  sheet.feeField()->setText(u"1250.5"_s);
  sheet.chooseStatus(u"completed"_s);
  sw.fake->reply("PATCH", u"/api/erp/college/examiners/a7"_s, 200, Json::object());
  run(sheet.submitForm());
  ASSERT_TRUE(sheet.value().has_value());
  EXPECT_EQ(sheet.value()->toString(), u"Ravi: saved"_s);
  EXPECT_EQ(bodies("PATCH").value(0), (Json{{"status", "completed"}, {"fee", 1250.5}}));

  EditExaminerSheet other(appointment("a8", "Asha", "evaluator", "invited"), &sw.window);
  other.show();
  sw.fake->reply("DELETE", u"/api/erp/college/examiners/a8"_s, 503, Json{{"detail", "Try later."}});
  // A failed removal leaves the sheet open without a value and its button enabled, so the second
  // call can succeed. The value is set only once the service has accepted.
  run(other.remove());
  EXPECT_FALSE(other.value().has_value());
  EXPECT_EQ(other.problemLabel()->text(), u"Try later."_s);
  EXPECT_TRUE(other.removeButton()->isEnabled());
  sw.fake->reply("DELETE", u"/api/erp/college/examiners/a8"_s, 204, Json());
  run(other.remove());
  ASSERT_TRUE(other.value().has_value());
  EXPECT_EQ(other.value()->toString(), u"Asha removed from BC301"_s);
}

// The two counts decide different things: course 11 has one student outstanding, while 12 has four
// registered and none outstanding. The ids are numbers here and must go back as numbers when a
// sitting is scheduled.
const Json kCandidates = Json::array({
    Json{{"course_id", 11}, {"code", "BC201"}, {"title", "Law"}, {"programme", "B.Com"}, {"semester_no", 2}, {"outstanding", 1}, {"registered", 0}},
    Json{{"course_id", 12}, {"code", "BC202"}, {"title", "Tax"}, {"programme", "B.Com"}, {"semester_no", 2}, {"outstanding", 0}, {"registered", 4}},
});
// The end time and the venue are empty strings, not null, to show that the screen treats them as
// missing: the time reads "10:00" alone and the venue a dash.
const Json kSittings = Json::array({
    Json{{"id", "s1"}, {"session", "Supp May"}, {"code", "BC101"}, {"title", "Accounts"}, {"programme", "B.Com"}, {"exam_date", "2026-05-04"},
         {"start_time", "10:00"}, {"end_time", ""}, {"venue", ""}, {"registered", 1}},
});

TEST_F(ExamScreens, SupplementaryListsOnlyWaitingCoursesAndCountsNewRegistrations) {
  sw.fake->reply("GET", u"/api/erp/college/supplementary/candidates"_s, 200, kCandidates);
  sw.fake->reply("GET", u"/api/erp/college/supplementary"_s, 200, kSittings);
  auto *s = open<CollegeSupplementaryScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"BC201 Law"_s));
  EXPECT_FALSE(shown.contains(u"BC202 Tax"_s)); // nobody waiting, though some are registered
  EXPECT_TRUE(shown.contains(u"4 May 2026 · 10:00"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"B.Com · — · 1 student"_s));
  sw.fake->reply("POST", u"/api/erp/college/supplementary/s1/register"_s, 200, Json{{"registered", 0}});
  // The count in the reply is of newly registered students, not the total, so 0 gets a sentence of
  // its own.
  run(s->registerMore(u"s1"_s));
  EXPECT_EQ(lastSnack(), u"Nobody new to register"_s);
  sw.fake->reply("POST", u"/api/erp/college/supplementary/s1/register"_s, 200, Json{{"registered", 2}});
  run(s->registerMore(u"s1"_s));
  EXPECT_EQ(lastSnack(), u"2 more registered"_s);
  EXPECT_EQ(bodies("POST").value(0), Json::object());

  // Only the sittings read is made to fail; the candidates are still answered. One failed read is
  // enough to put the whole screen in its error state with the service's sentence.
  sw.fake->reply("GET", u"/api/erp/college/supplementary"_s, 503, Json{{"detail", "Exams are closed."}});
  QTest::keyClick(s, Qt::Key_F5); // past the cache
  waitIdle(s);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Exams are closed."_s));
}

TEST_F(ExamScreens, ScheduleFormRefusesAnEndBeforeTheStartAndSendsClearedTimesAsNull) {
  ScheduleSittingSheet sheet(kCandidates[0], {u"Supp May"_s}, &sw.window);
  sheet.show();
  EXPECT_FALSE(sheet.findChild<QPushButton *>(u"sessionChip"_s)); // one known session: no chips
  EXPECT_EQ(sheet.sessionField()->text(), u"Supp May"_s);
  EXPECT_TRUE(e2e::shownTexts(&sheet).contains(u"1 student will be registered for their next attempt."_s));
  EXPECT_FALSE(sheet.submitButton()->isEnabled()); // no date yet
  // The hook answers in place of the date dialog, so the click returns a date without anyone
  // choosing it. The time hook below works the same way.
  datePickHooksForTest().date = [](const DatePickArgs &) { return std::optional<QDate>(QDate(2026, 5, 11)); };
  QTest::mouseClick(sheet.dateBox()->face(), Qt::LeftButton);
  settle(3);
  ASSERT_TRUE(sheet.submitButton()->isEnabled());
  sheet.sessionField()->setText(u"ab   "_s);
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  sheet.sessionField()->setText(u" Supp June "_s);
  datePickHooksForTest().time = [](QTime) { return std::optional<QTime>(QTime(9, 30)); };
  // Passing false selects the To field and true the From field. Only To is picked, yet 09:30 is
  // refused, so the form already holds a later From.
  QTest::mouseClick(sheet.timeField(false), Qt::LeftButton);
  settle(3);
  EXPECT_EQ(sheet.timeField(false)->text(), u"09:30"_s);
  EXPECT_FALSE(sheet.submitButton()->isEnabled());
  QLabel *why = sheet.findChild<QLabel *>(u"timesProblem"_s);
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->isVisibleTo(&sheet));
  EXPECT_EQ(why->text(), u"The sitting cannot end before it starts: set To after From."_s);
  // Submitting directly goes round the disabled button, which shows that the form checks the times
  // itself before it sends.
  run(sheet.submitForm());
  EXPECT_TRUE(bodies("POST").isEmpty());

  // With both times cleared there is nothing left to compare, so the form can be sent again, and
  // each cleared time goes out as null rather than as an empty string.
  QTest::mouseClick(sheet.findChild<QToolButton *>(u"clearFrom"_s), Qt::LeftButton);
  QTest::mouseClick(sheet.findChild<QToolButton *>(u"clearTo"_s), Qt::LeftButton);
  EXPECT_EQ(sheet.timeField(true)->text(), u"Not set"_s);
  ASSERT_TRUE(sheet.submitButton()->isEnabled());
  sw.fake->reply("POST", u"/api/erp/college/supplementary"_s, 201, Json{{"registered", 1}});
  run(sheet.submitForm());
  EXPECT_EQ(bodies("POST").value(0), (Json{{"session", "Supp June"}, {"course_id", 11}, {"exam_date", "2026-05-11"}, {"start_time", nullptr},
                                           {"end_time", nullptr}, {"venue", nullptr}}));
  ASSERT_TRUE(sheet.value().has_value());
  EXPECT_EQ(sheet.value()->toString(), u"BC201 scheduled; 1 student registered"_s);
}

} // namespace
} // namespace kavrel::college_core
