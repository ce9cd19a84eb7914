// The rules of the online papers: the sitting's deadline and countdown, the answers an attempt
// brings back, one save at a time with the newest last, the rows of the student's list, the
// card's opening time in local time, and the bodies the sheets send.
#include "features/results/exam_sheets.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "features/online_exams/answer_saver.h"
#include "features/online_exams/exam_questions_screen.h"
#include "features/online_exams/my_exams_screen.h"
#include "features/online_exams/online_exam_sheet.h"
#include "features/online_exams/online_exams_screen.h"
#include "features/online_exams/sit_paper.h"
#include "features/online_exams/take_exam_screen.h"
#include "support/run_task.h"

#include <QFuture>
#include <QPromise>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::online_exams {
namespace {

// Calls the rule functions directly with hand-made JSON and fixed local times, so no window or
// scripted service takes part. The AnswerSaver tests are the ones that need the event loop: Gate
// records each save and holds it until the test finishes it, and settling then lets the saver move
// on to whatever is waiting. Times are passed in as arguments, except in the exam filter test,
// which sets the shared Clock and has to reset it.
QDateTime at(int h, int m, int s = 0) { return QDateTime(QDate(2025, 3, 4), QTime(h, m, s)); }

TEST(SitPaperRules, DeadlineIsTheEarlierOfStartAndOpeningPlusDuration) {
  const Json started = ss(at(10, 0).toString(Qt::ISODate));
  // Opening 09:50 + 30 minutes = 10:20 comes before start 10:00 + 30 = 10:30, so a late start does
  // not win extra time.
  EXPECT_EQ(paperDeadline(30, started, at(9, 50)), at(10, 20));
  EXPECT_EQ(paperDeadline(30, started, std::nullopt), at(10, 30));
  // Either time is enough by itself. Without a readable start and without an opening, or with a
  // zero or missing duration, there is no deadline.
  EXPECT_EQ(paperDeadline(30, Json(), at(9, 50)), at(10, 20));
  EXPECT_EQ(paperDeadline(30, Json("not a time"), std::nullopt), std::nullopt);
  EXPECT_EQ(paperDeadline(0, started, at(9, 50)), std::nullopt);
  EXPECT_EQ(paperDeadline(std::nullopt, started, at(9, 50)), std::nullopt);
}

TEST(SitPaperRules, CountdownTextAndTone) {
  // The tone turns to danger below five minutes: 300 s is still warn, 299 s is not. Minutes are
  // not carried into hours, so 125 minutes reads 125:00. Seconds are rounded down, so 999 ms shows
  // 00:00, and the time is up once the deadline has passed.
  struct Case {
    qint64 msLeft;
    const char *text;
    KvTone tone;
  } cases[] = {{299'000, "04:59 left", KvTone::danger}, {300'000, "05:00 left", KvTone::warn},
               {(125 * 60) * 1000, "125:00 left", KvTone::warn}, {425'000, "07:05 left", KvTone::warn},
               {999, "00:00 left", KvTone::danger}, {-1, "Time up", KvTone::danger}};
  const QDateTime deadline = at(11, 0);
  for (const Case &c : cases) {
    // The current time is worked back from the deadline, so -1 means one millisecond after it.
    const Countdown got = countdownAt(deadline, deadline.addMSecs(-c.msLeft));
    EXPECT_EQ(got.text, QString::fromLatin1(c.text)) << c.msLeft;
    EXPECT_EQ(got.tone, c.tone) << c.msLeft;
  }
}

TEST(SitPaperRules, RestoresWholeNumberAnswersAndWordsTheHandIn) {
  // Whole numbers are kept, also when sent as text like "2"; "x" and 1.5 are dropped without
  // losing the other answers. An answers value that is an array and not an object gives an empty
  // set.
  const Answers a = restoredAnswers(Json{{"answers", {{"q1", "2"}, {"q2", 1}, {"q3", "x"}, {"q4", 1.5}}}});
  EXPECT_EQ(a, (Answers{{u"q1"_s, 2}, {u"q2"_s, 1}}));
  EXPECT_TRUE(restoredAnswers(Json{{"answers", Json::array()}}).isEmpty());
  // The count is mentioned only while answers are missing. More answers than questions, 6 of 5,
  // reads like a complete paper.
  EXPECT_EQ(handInQuestion(2, 5), u"You have answered 2 of 5. You cannot change your answers after this."_s);
  EXPECT_EQ(handInQuestion(5, 5), u"You cannot change your answers after this."_s);
  EXPECT_EQ(handInQuestion(6, 5), u"You cannot change your answers after this."_s);
  EXPECT_EQ(passMarkText(40.0), u"40"_s);
  EXPECT_EQ(passMarkText(37.5), u"37.5"_s);
}

// A save that completes only when the test says so.
struct Gate {
  struct Open {
    QPromise<void> promise;
    bool ok = true;
  };
  // Both lists grow together, so index i in sent and in open is the same save.
  std::vector<Answers> sent;
  std::vector<std::shared_ptr<Open>> open;
  // The returned function keeps a pointer to this Gate, so the Gate has to outlive the saver. The
  // tests declare it first, which makes it the last to be destroyed.
  AnswerSaver::Send send() {
    return [this](Answers a) -> QCoro::Task<void> {
      sent.push_back(a);
      // Shared between the list and the suspended coroutine, so the entry stays valid for both
      // while the vector grows.
      auto o = std::make_shared<Open>();
      o->promise.start();
      open.push_back(o);
      QFuture<void> f = o->promise.future();
      co_await qCoro(f).waitForFinished();
      if (!o->ok) throw std::runtime_error("save failed");
    };
  }
  void finish(std::size_t i, bool ok = true) {
    // The outcome is set before the promise finishes, because the coroutine reads it as soon as it
    // resumes. The settle afterwards lets the saver take the result and start a waiting save.
    open[i]->ok = ok;
    open[i]->promise.finish();
    test::settle(5);
  }
};

TEST(AnswerSaverTest, OneSaveInFlightAndOnlyTheNewestAfterIt) {
  Gate gate;
  AnswerSaver saver(gate.send());
  // The first save goes out at once. The next two arrive while it is in flight, and 3 replaces 2
  // as the waiting one, so three calls end in two sends.
  saver.save({{u"q1"_s, 0}});
  saver.save({{u"q1"_s, 2}});
  saver.save({{u"q1"_s, 3}});
  test::settle(5);
  ASSERT_EQ(gate.sent.size(), 1u) << "a second save waits for the first";
  EXPECT_TRUE(saver.busy());
  gate.finish(0);
  ASSERT_EQ(gate.sent.size(), 2u);
  EXPECT_EQ(gate.sent[1], (Answers{{u"q1"_s, 3}})) << "the older waiting answer is skipped";
  bool idle = false;
  // Connected only now, with the second save in flight, so the flag can be set only by a signal
  // sent after this point.
  QObject::connect(&saver, &AnswerSaver::idle, [&] { idle = true; });
  gate.finish(1);
  EXPECT_TRUE(idle);
  EXPECT_FALSE(saver.busy());
  EXPECT_EQ(saver.sentCount(), 2);
}

TEST(AnswerSaverTest, AFailedSaveDoesNotStopTheNextOne) {
  Gate gate;
  AnswerSaver saver(gate.send());
  saver.save({{u"q1"_s, 1}});
  test::settle(5);
  saver.save({{u"q1"_s, 2}});
  // The first save fails while another is waiting; the waiting one is still sent, and its success
  // clears the failure.
  gate.finish(0, false);
  ASSERT_EQ(gate.sent.size(), 2u);
  gate.finish(1);
  EXPECT_FALSE(saver.lastFailed());
  saver.save({{u"q1"_s, 3}});
  test::settle(5);
  // Nothing is waiting this time, so the failure stays visible and the saver goes idle without
  // sending the answers again.
  gate.finish(2, false);
  EXPECT_TRUE(saver.lastFailed());
  EXPECT_FALSE(saver.busy());
}

TEST(StudentPaperRows, ChipToneAndWhatOpens) {
  // A row is either the paper itself or an exam with its attempt. The paper's status matches in
  // capitals too, but an attempt marked "Submitted" does not count as handed in and still reads
  // Resume. The verdict needs a pass mark: 39.5 against 40 is Failed, and without one only the
  // score shows. A cancelled paper falls to the Scheduled chip.
  struct Case {
    const char *name;
    Json row;
    const char *chip;
    KvTone tone;
    bool opens;
  } cases[] = {
      {"bare live paper", Json{{"id", 1}, {"status", "LIVE"}}, "Start", KvTone::ok, true},
      {"live with attempt", Json{{"exam", {{"id", 1}, {"status", "live"}}}, {"attempt", {{"status", "in_progress"}}}}, "Resume", KvTone::ok, true},
      {"submitted below pass", Json{{"exam", {{"id", 1}, {"status", "live"}, {"pass_marks", 40}}}, {"attempt", {{"status", "submitted"}, {"score", 39.5}, {"max_score", 50}}}},
       "39.5/50 · Failed", KvTone::danger, false},
      {"submitted without pass", Json{{"exam", {{"id", 1}, {"status", "live"}}}, {"attempt", {{"status", "submitted"}, {"score", 39.5}, {"max_score", 50}}}},
       "39.5/50", KvTone::ok, false},
      {"attempt status in capitals", Json{{"exam", {{"id", 1}, {"status", "live"}}}, {"attempt", {{"status", "Submitted"}}}}, "Resume", KvTone::ok, true},
      {"missed", Json{{"id", 1}, {"status", "completed"}}, "Missed", KvTone::neutral, false},
      {"cancelled", Json{{"id", 1}, {"status", "cancelled"}}, "Scheduled", KvTone::brand, false},
  };
  for (const Case &c : cases) {
    const PaperRowView v = paperRowView(c.row);
    EXPECT_EQ(v.chip, QString::fromUtf8(c.chip)) << c.name;
    EXPECT_EQ(v.tone, c.tone) << c.name;
    EXPECT_EQ(v.live && !v.submitted, c.opens) << c.name;
  }
}

TEST(StudentPaperRows, SubtitleAndWhatTheSittingIsGiven) {
  const QDateTime local(QDate(2022, 3, 7), QTime(9, 30)); // a Monday
  const Json paper{{"id", 7}, {"title", "Fractions"}, {"status", "live"}, {"exam_type", "quiz"}, {"total_marks", 20},
                   {"scheduled_at", ss(local.toUTC().toString(Qt::ISODate))}, {"duration_mins", 30}, {"pass_marks", "12"}};
  // The local time goes out as UTC and is shown as local again, so 09:30 holds in whatever time
  // zone the test runs.
  const PaperRowView v = paperRowView(paper);
  EXPECT_EQ(v.subtitle, u"Quiz · 20 marks · Mon 7 Mar · 09:30 · 30 min"_s);
  EXPECT_EQ(v.sit.examId, u"7"_s);
  EXPECT_EQ(v.sit.durationMins, 30);
  EXPECT_EQ(v.sit.passMarks, 12.0);
  // With no title the list says Untitled while the sitting says Paper. The 30.0 is still printed
  // in the subtitle but gives the sitting no duration, and paperDeadline returns no deadline
  // without one.
  const PaperRowView bare = paperRowView(Json{{"status", "live"}, {"duration_mins", 30.0}});
  EXPECT_EQ(bare.subtitle, u"Exam · 0 questions · 30.0 min"_s);
  EXPECT_EQ(bare.sit.durationMins, std::nullopt) << "30.0 is not read as minutes";
  EXPECT_EQ(bare.sit.title, u"Paper"_s);
  EXPECT_EQ(bare.title, u"Untitled"_s);
}

TEST(StaffPaperRules, CardOpeningIsShownInLocalTime) {
  const QDateTime utc(QDate(2025, 3, 4), QTime(4, 0), QTimeZone::utc());
  // The expected text is converted by the same local zone, so the check does not depend on the
  // machine. A bare date or unreadable text is shown as it came.
  EXPECT_EQ(cardOpening(Json("2025-03-04T04:00:00Z")), utc.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s));
  EXPECT_EQ(cardOpening(Json("2025-03-04")), u"2025-03-04"_s);
  EXPECT_EQ(cardOpening(Json("tomorrow")), u"tomorrow"_s);
  // Whole numbers count, as text too; "3.0" and a missing key both give 0.
  const Json summary{{"total", "12"}, {"live", 2}, {"completed", "3.0"}};
  EXPECT_EQ(summaryCount(summary, "total"), 12);
  EXPECT_EQ(summaryCount(summary, "live"), 2);
  EXPECT_EQ(summaryCount(summary, "completed"), 0);
  EXPECT_EQ(summaryCount(summary, "draft"), 0);
}

TEST(StaffPaperRules, PaperBodySendsUtcAndReadsItsNumbers) {
  const QDateTime local(QDate(2025, 3, 4), QTime(9, 30));
  // Minutes that are not a number fall back to 30, and empty pass marks leave the key out
  // altogether. Comparing the dumps also compares the set of keys, so an extra one would fail.
  Json b = onlinePaperBody(u"s1"_s, u"  Quiz 1 "_s, u"exam"_s, local, u"abc"_s, QString());
  EXPECT_EQ(b.dump(), Json({{"section_id", "s1"}, {"title", "Quiz 1"}, {"exam_type", "exam"},
                            {"scheduled_at", ss(local.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z')}, {"duration_mins", 30}})
                          .dump());
  // Pass marks that were typed but cannot be read are sent as null, unlike empty ones, which are
  // not sent.
  b = onlinePaperBody(u"s1"_s, u"Q"_s, u"quiz"_s, local, u" 45 "_s, u"ten"_s);
  EXPECT_EQ(b["duration_mins"], 45);
  ASSERT_TRUE(b.contains("pass_marks"));
  EXPECT_TRUE(b["pass_marks"].is_null());
  EXPECT_EQ(onlinePaperBody(u"s1"_s, u"Q"_s, u"quiz"_s, local, QString(), u"12"_s)["pass_marks"], 12);
  EXPECT_TRUE(utcStamp(local).endsWith(u".000Z"_s));
  // a long figure is told rather than sent whole or dropped for the fallback
  EXPECT_EQ(onlinePaperProblem(u"99999999999999999999"_s, {}), u"Minutes cannot exceed 1000000000"_s);
  // This figure still fits a signed 64-bit integer while the 20-digit one above does not; both get
  // the same kind of message.
  EXPECT_EQ(onlinePaperProblem(u"45"_s, u"9223372036854775807"_s), u"Pass marks cannot exceed 1000000000"_s);
  EXPECT_EQ(onlinePaperProblem(u"abc"_s, u"33"_s), std::nullopt);
}

TEST(StaffPaperRules, QuestionBodyAndMarks) {
  // The blank third option is dropped, so the correct index moves from 3 to 2 and still points at
  // "d". Marks that cannot be read become 1.
  const Json b = questionBody(u" What? "_s, {u"a"_s, u"b"_s, u""_s, u" d "_s}, 3, u"x"_s, 3);
  EXPECT_EQ(b.dump(), Json({{"text", "What?"}, {"options", {"a", "b", "d"}}, {"correct_index", 2}, {"marks", 1}, {"position", 3}}).dump());
  // A question with missing or unreadable marks counts as 1: 2 + 1 + 1 = 4.
  EXPECT_EQ(totalMarks({Json{{"marks", 2}}, Json::object(), Json{{"marks", "abc"}}}), 4);
  // Each figure fits a signed 64-bit integer but their sum does not; the total comes out as if
  // each question were worth 1.
  EXPECT_EQ(totalMarks({Json{{"marks", 9000000000000000000}}, Json{{"marks", 9000000000000000000}}}), 2); // no wrapped total
}

TEST(MyExamsRules, TextsOfTheCard) {
  // Seconds are cut from the times, and the room may be a number. Without an end time only the
  // start is shown, and missing maximum marks become a dash.
  EXPECT_EQ(paperLine(Json{{"subject", "Maths"}, {"paper_date", "2025-03-07"}, {"start_time", "09:30:00"}, {"end_time", "12:30:00"},
                           {"room", 12}, {"max_marks", 80}}),
            u"Maths — 2025-03-07 09:30–12:30 · 12 · max 80"_s);
  EXPECT_EQ(paperLine(Json{{"subject", "Maths"}, {"paper_date", "2025-03-07"}, {"start_time", "09:30:00"}, {"max_marks", 80}}),
            u"Maths — 2025-03-07 09:30 · max 80"_s);
  EXPECT_TRUE(paperLine(Json{{"subject", "Maths"}}).endsWith(u"max —"_s));
  EXPECT_EQ(results::examNumber(Json(40.0)), u"40"_s);
  EXPECT_EQ(results::examNumber(Json("37.5")), u"37.5"_s);
  // At most one decimal is kept, and a whole value such as 40.0 loses its decimal.
  EXPECT_EQ(results::examNumber(Json(12.34)), u"12.3"_s);
  EXPECT_EQ(results::examClock(Json("9:3")), u"9:3"_s);
}

TEST(MyExamsRules, FiltersByPhaseAndPublication) {
  // Fixes today at 10 June 2025, which puts the exam of 9 to 12 June in progress: it is neither
  // upcoming nor held. An exam without dates counts as upcoming.
  Clock::setForTest(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
  const Json none = Json::object();
  const Json ahead{{"start_date", "2025-06-20"}};
  const Json running{{"start_date", "2025-06-09"}, {"end_date", "2025-06-12"}};
  const Json held{{"start_date", "2025-05-01"}, {"end_date", "2025-05-05"}, {"results_published", true}};
  const Json statusOnly{{"start_date", "2025-05-01"}, {"end_date", "2025-05-05"}, {"result_status", "published"}};
  EXPECT_TRUE(examMatches(ExamFilter::upcoming, none));
  EXPECT_TRUE(examMatches(ExamFilter::upcoming, ahead));
  EXPECT_FALSE(examMatches(ExamFilter::upcoming, running));
  EXPECT_FALSE(examMatches(ExamFilter::held, running));
  EXPECT_TRUE(examMatches(ExamFilter::held, held));
  EXPECT_TRUE(examMatches(ExamFilter::published, held));
  // Publication is read from results_published; a result_status of "published" does not count.
  EXPECT_FALSE(examMatches(ExamFilter::published, statusOnly));
  // The clock is shared by the whole process, so tests that run later would otherwise still see
  // June 2025.
  Clock::reset();
}

} // namespace
} // namespace kavrel::online_exams
