// The online paper screens on a scripted service: what staff and students see and what goes
// out, and the faults mended (the card's time in local time, one save at a time, a hand-in
// retried under the same key and a refused one under a new key).
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/snack.h"
#include "features/online_exams/exam_questions_screen.h"
#include "features/online_exams/kept_answers.h"
#include "features/online_exams/my_exams_screen.h"
#include "features/online_exams/online_exam_results_screen.h"
#include "features/online_exams/online_exam_sheet.h"
#include "features/online_exams/online_exams_screen.h"
#include "features/online_exams/sit_paper_screen.h"
#include "features/online_exams/take_exam_screen.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QMenu>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::online_exams {
namespace {

using test::ScopedWindow;
using test::settle;

// Drops the query, so one entry in replies or writes answers a path whatever parameters a screen
// adds, and sent() counts those requests together: "/a/b?x=1" is matched as "/a/b".
QString pathOnly(const HttpRequest &r) { return test::FakeTransport::pathOf(r).section(u'?', 0, 0); }

// Looks through every widget of the application, so the caller needs no pointer to the dialog's
// parent. Only a visible dialog counts: one that was closed and still waits for deletion is passed
// over. Null means no such dialog is up yet, which confirm() uses to keep polling.
QDialog *openDialog(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

// Gathers what a user could read inside w: first the labels, then the chips, duplicates kept.
// Visibility is asked relative to w, so the result does not depend on whether w's own window is on
// screen. Button captions are not included; tests read those from the button itself.
QStringList texts(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  for (KvChip *c : w->findChildren<KvChip *>())
    if (c->isVisibleTo(w)) out << c->label();
  return out;
}

// Base of the online paper tests. It puts a scripted handler in front of the one the window came
// with, so a test states only the replies it cares about and then checks the screen's texts and
// the requests recorded by the fake transport.
struct OnlineDesk : ::testing::Test {
  ScopedWindow sw;
  test::FakePlugins fakes;
  // The handler found at set-up. Requests that no script covers, sign-in among them, fall through
  // to it.
  std::function<test::Scripted(const HttpRequest &)> auth;
  QHash<QString, Json> replies;          // GET replies by path
  QHash<QString, std::deque<test::Scripted>> writes; // "METHOD path" -> replies in turn (the last repeats)

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    auth = sw.fake->handler;
    // The order of the checks decides who answers. A script in writes comes first, for whatever
    // method its key names, then a fixed GET reply, then a general success for other writes, and
    // last the handler saved in auth. The lambda captures this, so it must not be called after the
    // fixture is gone.
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = pathOnly(r);
      const QString key = QString::fromLatin1(r.method) + u' ' + path;
      // Replies are used up from the front, but the last one stays. A script of 503, 422, 200
      // answers four requests with 503, 422, 200, 200, while a script of one reply serves every
      // retry. An empty queue counts as no script.
      if (auto it = writes.find(key); it != writes.end() && !it->empty()) {
        test::Scripted s = it->front();
        if (it->size() > 1) it->pop_front();
        return s;
      }
      if (r.method == "GET" && replies.contains(path)) return {200, QByteArray::fromStdString(replies.value(path).dump())};
      // Writes under the online exams path succeed unless scripted otherwise. A test therefore
      // cannot take the success shown on screen as proof of what was sent; it has to look at
      // sent().
      if (r.method != "GET" && path.startsWith(u"/api/erp/online-exams"_s)) return {200, "{\"id\":\"x1\"}"};
      return auth(r);
    };
  }
  // The fakes were installed through a static call and do not go away with the fixture's window,
  // so they are put back here before the next test runs.
  void TearDown() override { Plugins::resetForTest(); }
  // Makes the widget a child of the test window, which then owns and deletes it. The order
  // matters: QWidget::setParent hides the widget, so its own show() has to come after it.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(sw.window.size());
    sw.window.show();
    w->show();
    return w;
  }
  // The recorded requests with exactly this method and path, in the order they went out. The
  // copies stay valid when later steps send more requests, so a test can hold one result while it
  // goes on.
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && pathOnly(r) == path) out << r;
    return out;
  }
  static test::Scripted json(int status, const Json &j) { return {status, QByteArray::fromStdString(j.dump())}; }
  // Answers the confirmation dialog by the object name of a button. The dialog appears only once
  // the waiting code has run, so it is polled for up to 50 rounds; false means it never came. The
  // last settle lets the code that waited for the answer go on and send its request before the
  // test looks.
  bool confirm(const char *button = "confirmOk") {
    QDialog *d = nullptr;
    for (int i = 0; i < 50 && !d; ++i) {
      settle(2);
      d = openDialog(u"confirmDialog"_s);
    }
    if (!d) return false;
    d->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    settle(10);
    return true;
  }
};

// ---- sitting a paper ------------------------------------------------------------------------

struct Sitting : OnlineDesk {
  // The base set-up runs first, so that the scripted handler and the fake plugins are in place
  // before anyone signs in. The scripts added after it describe one paper of three questions.
  void SetUp() override {
    OnlineDesk::SetUp();
    sw.signIn(1, "student");
    replies[u"/api/erp/online-exams/p1/take"_s] =
        Json{{"questions", Json::array({Json{{"id", "q1"}, {"text", "One"}, {"options", {"a", "b", "c"}}},
                                        Json{{"id", "q2"}, {"text", "Two"}, {"options", {"a", "b"}}},
                                        Json{{"id", "q3"}, {"text", "Three"}, {"options", {"a", "b"}}}})}};
    // The stored answers come in three shapes on purpose: "2" as text is read as option 2, the
    // number 1 as it is, and "x" is no option and is dropped. A sitting therefore starts with two
    // answers out of three.
    writes[u"POST /api/erp/online-exams/p1/attempts"_s] = {json(200, Json{{"id", "t1"}, {"started_at", "2025-03-04T10:00:00"},
                                                                            {"answers", {{"q1", "2"}, {"q2", 1}, {"q3", "x"}}}})};
  }
  // Opens paper p1 with a limit of 30 minutes and, when given, a pass mark. The settle gives the
  // reads of the questions and the attempt time to finish, so callers can look at the answers at
  // once.
  SitPaperScreen *open(std::optional<double> pass = std::nullopt) {
    auto *s = show(new SitPaperScreen({.examId = u"p1"_s, .title = u"Quiz"_s, .durationMins = 30, .passMarks = pass}));
    settle(40);
    return s;
  }
};

TEST_F(Sitting, ResumesTheAttemptsAnswersAndSavesTheWholeSetOnEachChoice) {
  auto *s = open();
  ASSERT_FALSE(s->loading());
  ASSERT_FALSE(s->error());
  EXPECT_EQ(s->answers(), (Answers{{u"q1"_s, 2}, {u"q2"_s, 1}}));
  // Started at 10:00 with 30 minutes allowed gives 10:30. The service's text has no zone, and the
  // expected value is built in local time to match.
  EXPECT_EQ(s->deadline(), QDateTime(QDate(2025, 3, 4), QTime(10, 30)));
  EXPECT_TRUE(texts(s).contains(u"2 of 3 answered"_s));
  EXPECT_TRUE(texts(s).contains(u"Question 1 of 3"_s));
  EXPECT_FALSE(s->previousButton()->isEnabled());
  // Option 0 is a real choice and has to be counted and sent as such, not treated as no answer.
  s->choose(0);
  settle(10);
  const auto saves = sent("PATCH", u"/api/erp/online-exams/attempts/t1/answers"_s);
  ASSERT_EQ(saves.size(), 1);
  // The body holds the whole set: q2 travels although only q1 changed, and q3 is left out because
  // its stored "x" was never an answer.
  EXPECT_EQ(test::FakeTransport::bodyOf(saves[0]).dump(), R"({"answers":{"q1":0,"q2":1}})");
  // Two steps lead from question 1 to question 3, the last, where the main button hands the paper
  // in instead of moving on.
  s->goNext();
  s->goNext();
  EXPECT_EQ(s->mainButton()->text(), u"Hand in"_s);
}

TEST_F(Sitting, AFailedHandInKeepsItsAnswersAndItsKeyARefusedOneGetsANewKey) {
  // Three replies for three hand-ins: a server failure, a refusal and a success. The difference
  // between the first two is what decides whether the key is kept, so their order matters to the
  // comparisons below.
  writes[u"POST /api/erp/online-exams/attempts/t1/submit"_s] = {json(503, Json{{"detail", "Try again."}}),
                                                               json(422, Json{{"detail", "Not yet."}}), json(200, Json::object())};
  // A pass mark of 40 is given so that the score dialog at the end has something to compare with.
  auto *s = open(40);
  (void)s->submit();
  ASSERT_TRUE(confirm());
  EXPECT_TRUE(lastSnack().startsWith(u"Could not hand in: "_s)) << lastSnack().toStdString();
  // The screen must leave its submitting state after a failure, or the second hand-in would not go
  // out.
  EXPECT_FALSE(s->submitting());
  EXPECT_EQ(s->answers().size(), 2);
  (void)s->submit(false);
  settle(20);
  (void)s->submit(false);
  settle(20);
  // The first hand-in went through the confirmation; the two made with false go out without one.
  // All three appear here in the order sent, so k0 belongs to the 503, k1 to the 422 and k2 to the
  // success.
  const auto posts = sent("POST", u"/api/erp/online-exams/attempts/t1/submit"_s);
  ASSERT_EQ(posts.size(), 3);
  const QByteArray k0 = posts[0].header("Idempotency-Key"), k1 = posts[1].header("Idempotency-Key"), k2 = posts[2].header("Idempotency-Key");
  EXPECT_FALSE(k0.isEmpty());
  EXPECT_EQ(k0, k1) << "a retry after a server failure is the same hand-in";
  EXPECT_NE(k1, k2) << "after a refusal the next hand-in is a new write";
  EXPECT_EQ(test::FakeTransport::bodyOf(posts[2]).dump(), R"({"answers":{"q1":2,"q2":1}})");
  QDialog *score = openDialog(u"handedInDialog"_s);
  ASSERT_TRUE(score);
  // The successful reply is an empty object. Missing score and maximum read as 0, giving "0 / 0",
  // and 0 against the pass mark of 40 is below it.
  EXPECT_TRUE(texts(score).contains(u"0 / 0"_s));
  EXPECT_TRUE(texts(score).contains(u"Below pass mark · pass 40"_s));
  score->accept();
}

TEST_F(Sitting, KeepWorkingSendsNothingAndAFailedOpeningSaysSo) {
  auto *s = open();
  (void)s->submit();
  // Choosing to go on working ends the hand-in: no request is made, and the screen is ready for
  // another attempt.
  ASSERT_TRUE(confirm("confirmCancel"));
  EXPECT_TRUE(sent("POST", u"/api/erp/online-exams/attempts/t1/submit"_s).isEmpty());
  EXPECT_FALSE(s->submitting());
  // Replaces the successful opening set by the fixture, so the next screen is refused. The first
  // screen stays open beside it and is not affected.
  writes[u"POST /api/erp/online-exams/p1/attempts"_s] = {json(409, Json{{"detail", "You have already handed this paper in."}})};
  auto *failed = open();
  // The expected text is the screen's own sentence. The detail sent with the 409 is not what is
  // shown here.
  EXPECT_EQ(failed->error(), u"Could not open this paper."_s);
  EXPECT_TRUE(texts(failed).contains(u"Could not open this paper."_s));
}

// A chosen answer stays on the device until the server has it: a client stopped with the save
// on its way, or after it failed, sends it again when the paper is next opened.
TEST_F(Sitting, AnswersNotYetSavedSurviveAStopAndAFailedSaveIsShownAndSentAgain) {
  // Kept answers outlive a screen, and other tests here use the same attempt t1. Clearing them
  // first stops one test's leftovers from deciding another's result.
  KeptAnswers::forget(u"t1"_s);
  test::Scripted lost;
  lost.fail = true; // no answer reaches the client
  // The three saves of this test in order: the first choice, whose answer is lost; the save made
  // when the paper is opened again, refused with 503; and the press on the resend button, which
  // succeeds.
  writes[u"PATCH /api/erp/online-exams/attempts/t1/answers"_s] = {lost, json(503, Json{{"detail", "busy"}}),
                                                                 json(200, Json::object())};
  auto *first = open();
  first->choose(0); // q1 -> 0; the server still holds q1 -> 2
  settle(10);
  delete first; // and the client is stopped
  // The kept set is complete, like the body of a save: q2 is in it although only q1 was chosen on
  // this screen.
  ASSERT_EQ(KeptAnswers::of(u"t1"_s), (Answers{{u"q1"_s, 0}, {u"q2"_s, 1}}));

  // Forgets the first screen's requests, so the counts below cover only the second opening.
  sw.fake->requests.clear();
  auto *again = open();
  EXPECT_EQ(again->answers(), (Answers{{u"q1"_s, 0}, {u"q2"_s, 1}})) << "the kept answer is newer than the server's";
  auto saves = sent("PATCH", u"/api/erp/online-exams/attempts/t1/answers"_s);
  // No choice has been made on the second screen, so this one save was sent by the opening itself,
  // from the kept answers.
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(test::FakeTransport::bodyOf(saves[0]).dump(), R"({"answers":{"q1":0,"q2":1}})");
  auto *unsaved = again->findChild<QWidget *>(u"answersUnsaved"_s);
  ASSERT_TRUE(unsaved);
  EXPECT_TRUE(unsaved->isVisibleTo(again)) << "a failed save is shown";
  EXPECT_TRUE(KeptAnswers::of(u"t1"_s)) << "and still kept";

  again->findChild<QPushButton *>(u"resendAnswers"_s)->click();
  settle(10);
  // One save from the opening and one from the button. Only the second was confirmed, which is why
  // the warning goes away and the kept copy is dropped now and not earlier.
  EXPECT_EQ(sent("PATCH", u"/api/erp/online-exams/attempts/t1/answers"_s).size(), 2);
  EXPECT_FALSE(unsaved->isVisibleTo(again));
  EXPECT_FALSE(KeptAnswers::of(u"t1"_s)) << "confirmed answers leave the device";
}

// The countdown runs from the service's time read with the attempt: changing the device's clock
// during the sitting moves nothing, and only time that passes counts.
TEST_F(Sitting, TheCountdownFollowsTheServiceNotTheDevicesClock) {
  test::FrozenClock clock(QDateTime(QDate(2025, 3, 4), QTime(7, 0))); // the device is three hours slow
  writes[u"POST /api/erp/online-exams/p1/attempts"_s] = {
      json(200, Json{{"id", "t2"}, {"started_at", "2025-03-04T10:00:00"}, {"server_time", "2025-03-04T10:05:00"},
                     {"answers", Json::object()}})};
  // Thirty minutes from 10:00, read at 10:05 by the service's clock, leaves 25:00. Counting from
  // the device's 7:00 would give 3 hours and 30 minutes.
  auto *s = open();
  EXPECT_EQ(s->countdownText(), u"25:00 left"_s);
  // Moves only the wall time, to long after the deadline. The text must not change; advancing the
  // frozen clock by four minutes below does count and gives 21:00.
  Clock::setWallForTest(QDateTime(QDate(2025, 3, 4), QTime(23, 0)));
  EXPECT_EQ(s->countdownText(), u"25:00 left"_s);
  clock.advance(std::chrono::minutes(4));
  EXPECT_EQ(s->countdownText(), u"21:00 left"_s);
}

TEST_F(Sitting, NoCountdownWithoutADuration) {
  // Leaves out the duration as well as the pass mark. The attempt still has a start time, so this
  // shows that a start alone gives no deadline, and that the text is then empty rather than 0:00.
  auto *s = show(new SitPaperScreen({.examId = u"p1"_s, .title = u"Quiz"_s}));
  settle(40);
  EXPECT_FALSE(s->deadline());
  EXPECT_TRUE(s->countdownText().isEmpty());
}

// ---- the student's list ---------------------------------------------------------------------

TEST_F(OnlineDesk, StudentListOpensOnlyLivePapersNotHandedIn) {
  sw.signIn(1, "student");
  // The rows come in the shapes the list has to read: the paper nested under "exam", the same with
  // an attempt beside it, and the paper's fields directly in the row. All three must count as
  // papers.
  replies[u"/api/erp/online-exams/mine"_s] = Json{{"items", Json::array({Json{{"exam", {{"id", "p1"}, {"title", "Live one"}, {"status", "live"}}}},
                                                                        Json{{"exam", {{"id", "p2"}, {"title", "Done"}, {"status", "live"}}},
                                                                             {"attempt", {{"status", "submitted"}, {"score", 3}, {"max_score", 4}}}},
                                                                        Json{{"id", "p3"}, {"title", "Later"}, {"status", "scheduled"}}})}};
  auto *list = show(new TakeExamScreen);
  settle(40);
  ASSERT_EQ(list->papers().size(), 3u);
  EXPECT_TRUE(texts(list).contains(u"Start"_s));
  EXPECT_TRUE(texts(list).contains(u"3/4"_s));
  // A null result means that nothing was opened. The second paper is live but has been handed in,
  // the third is only scheduled; the first is the single one pushed to the navigator.
  EXPECT_EQ(list->open(list->papers()[1]), nullptr);
  EXPECT_EQ(list->open(list->papers()[2]), nullptr);
  EXPECT_NE(list->open(list->papers()[0]), nullptr);
  EXPECT_EQ(sw.navigator.pushed.size(), 1);
}

// ---- the staff's list -----------------------------------------------------------------------

struct StaffList : OnlineDesk {
  // The rows are uneven on purpose: a status in capitals, a paper with no status, and a student
  // count that is text and no number. The summary gives its total as the text "12" and leaves out
  // its other figures.
  void SetUp() override {
    OnlineDesk::SetUp();
    sw.signIn(1, "principal");
    replies[u"/api/erp/subjects"_s] = Json{{"items", Json::array({Json{{"id", 5}, {"name", "Maths"}}})}};
    replies[u"/api/erp/online-exams/summary"_s] = Json{{"total", "12"}, {"live", 2}};
    replies[u"/api/erp/online-exams"_s] =
        Json{{"items", Json::array({Json{{"id", "p1"}, {"title", "Shouting"}, {"status", "LIVE"}, {"subject_id", 5},
                                         {"scheduled_at", "2025-03-04T04:00:00Z"}, {"total_students", 30}, {"participants", 4}},
                                    Json{{"id", "p2"}, {"title", "No status"}},
                                    Json{{"id", "p3"}, {"title", "Finished"}, {"status", "completed"}, {"total_students", "x"}}})}};
  }
};

TEST_F(StaffList, FiltersTilesPillsAndTheCardsLocalTime) {
  auto *list = show(new OnlineExamsScreen);
  settle(40);
  ASSERT_EQ(list->papers().size(), 3u);
  const QStringList shown = texts(list);
  // "12" was sent as text, 2 as a number, and 0 stands for a figure missing from the summary.
  EXPECT_TRUE(shown.contains(u"12"_s) && shown.contains(u"2"_s) && shown.contains(u"0"_s));
  // The expected time is worked out with the machine's own zone, so the test holds wherever it
  // runs. In UTC it reads 2025-03-04 04:00, in a zone five and a half hours ahead 09:30.
  const QString local = QDateTime(QDate(2025, 3, 4), QTime(4, 0), QTimeZone::utc()).toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
  EXPECT_TRUE(shown.contains(local)) << "the stored UTC time is shown in local time";
  QStringList pills;
  for (KvChip *c : list->findChildren<KvChip *>(u"statusPill"_s)) pills << c->label();
  EXPECT_EQ(pills, (QStringList{u"live"_s, u"draft"_s, u"completed"_s})) << "the pill shows the lower-cased status";
  EXPECT_TRUE(shown.contains(u"4 of 30 sat"_s));
  EXPECT_TRUE(list->exportButton()->isEnabled());
  // The filter finds the paper stored as "LIVE", so letter case does not matter. The paper without
  // a status has a draft pill, yet the draft filter does not pick it.
  list->setFilter(u"live"_s);
  ASSERT_EQ(list->visible().size(), 1u);
  list->setFilter(u"draft"_s);
  EXPECT_TRUE(list->visible().empty()) << "an empty status is not the draft filter";
  list->setFilter(u"cancelled"_s);
  settle(5);
  EXPECT_TRUE(texts(list).contains(u"Nothing is cancelled."_s));
  EXPECT_FALSE(list->exportButton()->isEnabled());
}

TEST_F(StaffList, StatusMovesAndDeletion) {
  auto *list = show(new OnlineExamsScreen);
  settle(40);
  QStringList moves;
  for (QObject *m : list->findChildren<QMenu *>(u"paperMenu"_s))
    for (QAction *a : qobject_cast<QMenu *>(m)->actions()) moves << a->text();
  // The menus in row order: a live paper can be completed or cancelled, the one without a status
  // only cancelled, and a completed one offers its results alone.
  EXPECT_EQ(moves, (QStringList{u"View results"_s, u"Mark completed"_s, u"Cancel"_s, u"View results"_s, u"Cancel"_s, u"View results"_s}));
  (void)list->setStatus(list->papers()[0], u"completed"_s);
  settle(20);
  const auto patches = sent("PATCH", u"/api/erp/online-exams/p1"_s);
  ASSERT_EQ(patches.size(), 1);
  EXPECT_EQ(test::FakeTransport::bodyOf(patches[0]).dump(), R"({"status":"completed"})");
  EXPECT_EQ(lastSnack(), u"Status updated"_s);
  // The delete is scripted to fail before it is asked for twice: the first time the user cancels
  // and nothing is sent, the second time the one request goes out and its failure is told.
  writes[u"DELETE /api/erp/online-exams/p2"_s] = {json(500, Json{{"detail", "Broken."}})};
  (void)list->confirmDelete(list->papers()[1]);
  ASSERT_TRUE(confirm("confirmCancel"));
  EXPECT_TRUE(sent("DELETE", u"/api/erp/online-exams/p2"_s).isEmpty());
  (void)list->confirmDelete(list->papers()[1]);
  ASSERT_TRUE(confirm());
  EXPECT_EQ(sent("DELETE", u"/api/erp/online-exams/p2"_s).size(), 1);
  EXPECT_TRUE(lastSnack().startsWith(u"Could not delete: "_s)) << lastSnack().toStdString();
}

// ---- the editor, the questions and the results ---------------------------------------------

TEST_F(OnlineDesk, EditorNeedsATitleAndASectionAndSavesOnce) {
  sw.signIn(1, "principal");
  replies[u"/api/erp/sections"_s] = Json{{"items", Json::array({Json{{"id", 11}, {"class_id", 1}, {"name", "8-A"}}})}};
  auto *sheet = new OnlineExamSheet(std::nullopt, &sw.window);
  sheet->show();
  settle(30);
  // With a single section in the reply it is chosen without the user, and its numeric id 11 is
  // held as text. Only the title is then missing.
  EXPECT_EQ(sheet->sectionId(), u"11"_s);
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  sheet->titleField()->setText(u"   "_s);
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  sheet->titleField()->setText(u"Unit quiz"_s);
  EXPECT_TRUE(sheet->saveButton()->isEnabled());
  (void)sheet->save();
  (void)sheet->save();
  settle(20);
  const auto posts = sent("POST", u"/api/erp/online-exams"_s);
  // Both calls to save() were made before the event loop ran, so the second found the first still
  // under way and sent nothing.
  ASSERT_EQ(posts.size(), 1);
  const Json body = test::FakeTransport::bodyOf(posts[0]);
  EXPECT_EQ(body["section_id"], "11");
  EXPECT_EQ(body["duration_mins"], 30);
  // Fields the user left blank are not in the body at all, neither as null nor as 0. The duration
  // is sent because the form starts with 30.
  EXPECT_FALSE(body.contains("pass_marks"));
  EXPECT_FALSE(body.contains("status"));
  // The sheet's value tells its opener whether something was saved; here it has to be set and
  // true.
  ASSERT_TRUE(sheet->value());
  EXPECT_TRUE(sheet->value()->toBool());
  delete sheet;
}

TEST_F(OnlineDesk, QuestionsTotalTheMarksAndOpenThePaper) {
  sw.signIn(1, "principal");
  replies[u"/api/erp/online-exams/p1/questions"_s] =
      Json{{"items", Json::array({Json{{"id", "a"}, {"text", "A"}, {"options", {"x", "y"}}, {"correct_index", 1}, {"marks", 2}},
                                  Json{{"id", "b"}, {"text", "B"}, {"options", {"x", "y"}}},
                                  Json{{"id", "c"}, {"text", "C"}, {"options", {"x", "y"}}, {"marks", "abc"}}})}};
  auto *screen = show(new ExamQuestionsScreen(Json{{"id", "p1"}, {"title", "Quiz"}, {"status", "draft"}}));
  settle(40);
  ASSERT_EQ(screen->questions().size(), 3u);
  // The total is 4: question a has 2 marks, b has none stored and counts as 1, and the "abc" of c
  // also counts as 1. The same figure goes out when the paper is opened to the class.
  EXPECT_TRUE(texts(screen).contains(u"4"_s));
  ASSERT_TRUE(screen->publishButton());
  EXPECT_EQ(screen->publishButton()->text(), u"Open to the class"_s);
  (void)screen->publish();
  settle(20);
  const auto patches = sent("PATCH", u"/api/erp/online-exams/p1"_s);
  ASSERT_EQ(patches.size(), 1);
  EXPECT_EQ(test::FakeTransport::bodyOf(patches[0]).dump(), R"({"status":"live","num_questions":3,"total_marks":4})");
  EXPECT_EQ(lastSnack(), u"The paper is open to the class."_s);

  // A second screen on the same paper, now given as live, shows that the button depends on the
  // paper's status and cannot open it twice.
  auto *live = show(new ExamQuestionsScreen(Json{{"id", "p1"}, {"status", "live"}}));
  settle(40);
  EXPECT_EQ(live->publishButton()->text(), u"Already open"_s);
  EXPECT_FALSE(live->publishButton()->isEnabled());

  auto *sheet = new QuestionSheet(u"p1"_s, 3, &sw.window);
  sheet->show();
  sheet->questionField()->setPlainText(u"Which?"_s);
  sheet->optionField(0)->setText(u"one"_s);
  // Marks the third option while its field is still blank. An answer key that points at no text
  // would be wrong for every student, so adding stays off.
  sheet->mark(2);
  EXPECT_FALSE(sheet->addButton()->isEnabled()) << "the marked option is empty";
  sheet->optionField(1)->setText(u"two"_s);
  // The third field stays blank and the fourth is filled, which sets up a gap among the options to
  // be sent.
  sheet->optionField(3)->setText(u"four"_s);
  sheet->mark(3);
  // a figure too long for a question's marks is told, and nothing is added
  sheet->marksField()->setText(u"99999999999999999999"_s);
  (void)sheet->save();
  settle(20);
  EXPECT_EQ(lastSnack(), u"Marks cannot exceed 100000"_s);
  EXPECT_TRUE(sent("POST", u"/api/erp/online-exams/p1/questions"_s).empty());
  // Marks that are no number do not block the question; it goes out with 1 mark, unlike the
  // overlong figure above, which is refused.
  sheet->marksField()->setText(u"ab"_s);
  ASSERT_TRUE(sheet->addButton()->isEnabled());
  (void)sheet->save();
  settle(20);
  const auto adds = sent("POST", u"/api/erp/online-exams/p1/questions"_s);
  ASSERT_EQ(adds.size(), 1);
  // The blank third option is dropped, so the marked field 3 becomes index 2 in the list that is
  // sent. Sending the field's own number would point past the end of the three options.
  EXPECT_EQ(test::FakeTransport::bodyOf(adds[0]).dump(),
            R"({"text":"Which?","options":["one","two","four"],"correct_index":2,"marks":1,"position":3})");
  delete sheet;
}

TEST_F(OnlineDesk, ResultsCountOnlyHandedInAttempts) {
  sw.signIn(1, "principal");
  // The third row says "Submitted" with a capital. The comparison is exact, so it does not count
  // as handed in and is shown as in progress.
  replies[u"/api/erp/online-exams/p1/results"_s] =
      Json{{"items", Json::array({Json{{"status", "submitted"}, {"roll_no", 1}, {"student_name", "Asha"}, {"score", 4}, {"max_score", 5}, {"passed", true}},
                                  Json{{"status", "submitted"}, {"student_name", "Ravi"}, {"score", 1}, {"max_score", 5}},
                                  Json{{"status", "Submitted"}, {"student_name", "Meera"}}})}};
  auto *screen = show(new OnlineExamResultsScreen(Json{{"id", "p1"}, {"title", "Quiz"}}));
  settle(40);
  // The paper carries neither a pass mark nor a total, and both are shown as 0.
  EXPECT_TRUE(texts(screen).contains(u"Quiz · pass mark 0/0"_s));
  auto *table = screen->findChild<KvTable *>(u"resultTable"_s);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->cell(0, 2), u"4/5"_s);
  // Ravi's row has no "passed" field, and a missing one counts as a fail. His missing roll number
  // is shown as a dash in column 0.
  EXPECT_EQ(table->cell(1, 4), u"Fail"_s);
  EXPECT_EQ(table->cell(2, 3), u"In progress"_s);
  EXPECT_EQ(table->cell(1, 0), u"—"_s);
}

// ---- my exams -------------------------------------------------------------------------------

TEST_F(OnlineDesk, ParentWithoutChildrenAsksForNoExams) {
  sw.signIn(1, "parent");
  replies[u"/api/erp/guardians/me/children"_s] = Json{{"items", Json::array()}};
  auto *screen = show(new MyExamsScreen(true));
  settle(40);
  EXPECT_FALSE(screen->loading());
  EXPECT_TRUE(texts(screen).contains(u"The report card hasn't been released by the school yet."_s));
  EXPECT_TRUE(texts(screen).contains(u"No exam schedule has been published yet."_s));
  // With no child there is no path to ask for. A request ending in /exams would mean that the
  // screen had used an empty or wrong child id.
  for (const HttpRequest &r : sw.fake->requests) EXPECT_FALSE(pathOnly(r).endsWith(u"/exams"_s)) << pathOnly(r).toStdString();
}

// The children's failure stands alone; Refresh reads the children again before their exams.
TEST_F(OnlineDesk, ParentWhoseChildrenFailedRefreshesThemFirst) {
  sw.signIn(1, "parent");
  // This GET is scripted in writes because its two reads must answer differently, first 503 and
  // then the child. An entry in replies would give the same answer both times.
  writes[u"GET /api/erp/guardians/me/children"_s] = {
      {503, R"({"detail": "The school server is busy."})"},
      {200, QByteArray::fromStdString(Json{{"items", Json::array({Json{{"id", "k1"}, {"first_name", "Zoya"}}})}}.dump())}};
  replies[u"/api/erp/guardians/me/children/k1/exams"_s] = Json{{"items", Json::array({Json{{"id", "e1"}, {"name", "Unit Test 1"}}})}};
  auto *screen = show(new MyExamsScreen(true));
  settle(40);
  EXPECT_FALSE(screen->loading());
  EXPECT_EQ(screen->error(), u"The school server is busy."_s);
  EXPECT_TRUE(texts(screen).contains(u"The school server is busy."_s));
  (void)screen->load(true);
  settle(60);
  EXPECT_FALSE(screen->error());
  EXPECT_EQ(screen->childId(), u"k1"_s);
  ASSERT_EQ(screen->exams().size(), 1u);
  EXPECT_FALSE(texts(screen).contains(u"The school server is busy."_s));
}

TEST_F(OnlineDesk, StudentTilesFilterAndTheBannerNamesReleasedTerms) {
  sw.signIn(1, "student");
  replies[u"/api/erp/exams/mine"_s] = Json{{"items", Json::array({Json{{"id", "e1"}, {"name", "Unit"}},
                                                                  Json{{"id", "e2"}, {"name", "Term"}, {"start_date", "2001-01-01"},
                                                                       {"end_date", "2001-01-05"}, {"results_published", true}}})}};
  replies[u"/api/erp/report-cards/mine"_s] = Json{{"items", Json::array({Json{{"term", "Annual"}}, Json{{"term", "Term 1"}}})}};
  auto *screen = show(new MyExamsScreen(false));
  settle(40);
  ASSERT_EQ(screen->exams().size(), 2u);
  // The reply lists Annual before Term 1 and the banner names them the other way round, so the
  // terms are put in order and not shown as they arrive.
  EXPECT_TRUE(texts(screen).contains(u"Report card released for Term 1, Annual."_s));
  screen->tapTile(1);
  ASSERT_EQ(screen->shown().size(), 1u);
  EXPECT_EQ(screen->shown()[0]["id"], "e1");
  // A second tap on the tile in use takes the filter off again. Without the return to all, the tap
  // on tile 2 below would not start from the full list.
  screen->tapTile(1);
  EXPECT_EQ(screen->filter(), ExamFilter::all);
  screen->tapTile(2);
  EXPECT_EQ(screen->shown().size(), 1u);
}

} // namespace
} // namespace kavrel::online_exams
