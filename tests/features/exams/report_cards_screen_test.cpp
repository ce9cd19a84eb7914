// The report-card desk on a scripted service: its sentences, what a student choice narrows and
// sends, buttons that follow the cards' results, and replies for a term no longer chosen.
#include "core/academic/report_card_texts.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_table.h"
#include "features/common/snack.h"
#include "features/exams/report_cards_screen.h"
#include "features/print/print_button.h"
#include "features/common/length_limit.h"
#include "support/json_literal.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;
using namespace academic;

using kavrel::test::J;

// One SectionReportCards and one ReportCardIssue are changed a field at a time, so each expected
// sentence differs from the one before only through the field just set.
TEST(ReportCardTexts, NotesWhenAndPanel) {
  // The JSON leaves out exams and scheme. Both then read as empty, which is how one sentence shows
  // the no-exam wording and the built-in scale together.
  SectionReportCards cards = SectionReportCards::fromJson(J(R"({"class_label": "Class 5 · Section A", "term": "Term 2"})"));
  EXPECT_EQ(reportCardBasis(cards), u"No released exam of Class 5 · Section A is set to Term 2 yet. Graded on the built-in "
                                    u"scale (no default scheme in Grading Setup)."_s);
  cards.exams = {u"Unit Test 1"_s};
  cards.scheme = u"CBSE 9-point"_s;
  EXPECT_EQ(reportCardBasis(cards), u"Built from 1 released exam: Unit Test 1. Graded on CBSE 9-point."_s);
  cards.exams << u"Half Yearly"_s;
  EXPECT_TRUE(reportCardBasis(cards).startsWith(u"Built from 2 released exams: Unit Test 1, Half Yearly."_s));

  // Text that cannot be read as a time comes back unchanged instead of turning blank.
  EXPECT_EQ(releaseWhen(u"not a time"_s), u"not a time"_s);
  const QString when = releaseWhen(u"2027-01-07T09:05:00Z"_s);
  // The expected text goes through toLocalTime as well, so the check holds in whatever time zone
  // the tests run.
  EXPECT_EQ(when, QDateTime(QDate(2027, 1, 7), QTime(9, 5), Qt::UTC).toLocalTime().toString(u"dd MMM yyyy, HH:mm"_s));

  ReportCardIssue issue = ReportCardIssue::fromJson(J(R"({"documents": [{"document_no": "RC-1"}], "reprinted": 1})"));
  EXPECT_TRUE(issuedPanelText(issue, u"Term 1"_s).endsWith(u" 1 was already issued for Term 1, so this is the stored copy."_s));
  // The documents list still holds one entry, yet the sentence now says "2 were". The number and
  // the verb follow reprinted, not the length of the list.
  issue.reprinted = 2;
  EXPECT_TRUE(issuedPanelText(issue, u"Term 1"_s).contains(u" 2 were already issued"_s));
  issue.reprinted = 0;
  EXPECT_EQ(issuedPanelText(issue, u"Term 1"_s), u"Issued on your school's report-card template (Settings › Document Templates)."_s);
}

// Asha has a subject and totals (20 of 25, 80 percent), while Bilal's subjects are empty, so the
// screen counts two students but one with results. The null published_at marks these cards as not
// released.
const char *kTerm1 = R"({"section_id": "sA", "class_label": "Class 5 · Section A", "term": "Term 1",
  "scheme": "CBSE 9-point", "published_at": null, "exams": ["Unit Test 1"], "held_back": ["Half Yearly"], "no_term": [],
  "cards": [{"student_id": "s1", "student_name": "Asha Rao", "subjects": [{"subject": "Maths", "obtained": 20, "max": 25}],
             "total_obtained": 20, "total_max": 25, "percentage": 80, "grade": "A2", "result": "Pass", "rank": 1},
            {"student_id": "s2", "student_name": "Bilal Khan", "subjects": []}]})";
// Only Bilal is on these cards, and published_at is set. Asha's absence is what lets a test watch
// a chosen student drop out on a change of term.
const char *kTerm2 = R"({"section_id": "sA", "class_label": "Class 5 · Section A", "term": "Term 2",
  "published_at": "2027-01-07T09:05:00Z", "cards": [{"student_id": "s2", "student_name": "Bilal Khan", "subjects": []}]})";

// The handler answers both section reads and the issue call itself and passes other requests to
// the fixture's usual one. The screen is a child of sw.window, which deletes it.
struct Cards : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  ReportCardsScreen *screen = nullptr;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // The usual handler has to be kept before it is replaced, because the new one calls it for
    // paths it does not know.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      // The compared path includes the query with its space encoded as %20, so a read with another
      // term or an extra parameter would not match here.
      if (path == u"/api/erp/report-cards/section/sA?term=Term%201"_s) return {200, kTerm1};
      if (path == u"/api/erp/report-cards/section/sA?term=Term%202"_s) return {200, kTerm2};
      if (path == u"/api/erp/report-cards/issue"_s)
        return {200, R"({"documents": [{"document_no": "RC-9"}], "html": "<p>card</p>", "reprinted": 0})"};
      return base(r);
    };
    screen = new ReportCardsScreen;
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(20);
  }
  // Returns the first match that is not hidden inside the screen, or null when there is none, so a
  // test can also use it to show that a button is absent.
  template <typename T> T *named(const char *name) const {
    for (T *w : screen->findChildren<T *>(QString::fromLatin1(name)))
      if (w->isVisibleTo(screen)) return w;
    return nullptr;
  }
  // Gives the body of the first issue request, even after later ones, and a null Json when none
  // was sent. A test that issues twice must walk the requests itself.
  Json issued() const {
    for (const auto &r : sw.fake->requests)
      if (test::FakeTransport::pathOf(r) == u"/api/erp/report-cards/issue"_s) return test::FakeTransport::bodyOf(r);
    return {};
  }
};

TEST_F(Cards, AStudentChoiceNarrowsTheCardsAndTheIssue) {
  EXPECT_FALSE(screen->reply());
  screen->pickSection(u"sA"_s, u"Class 5 · A"_s);
  settle(40);
  ASSERT_TRUE(screen->ready());
  EXPECT_EQ(screen->cards().size(), 2);
  EXPECT_TRUE(screen->printAction()->isVisibleTo(screen));
  // Widgets given to deleteLater stay children of the screen until this event is delivered.
  // Without it, named could return a label from an earlier draw.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(named<QLabel>("cardCount"));
  EXPECT_EQ(named<QLabel>("cardCount")->text(), u"2 students · 1 with results"_s);
  EXPECT_EQ(named<KvTable>("cardSummary")->cell(0, 1), u"20/25"_s);
  // Bilal's card has no totals, so the cell holds a dash and not 0/0.
  EXPECT_EQ(named<KvTable>("cardSummary")->cell(1, 1), u"—"_s);

  screen->issue();
  settle(40);
  // Reading a missing key also gives null, so this accepts a null student_ids as well as one left
  // out. Either way the issue is not narrowed to a student.
  EXPECT_EQ(issued()["student_ids"], Json());
  EXPECT_TRUE(issued()["verify_base_url"].get<std::string>().ends_with("/app/verify"));
  ASSERT_TRUE(screen->issueResult());
  EXPECT_EQ(lastSnack(), u"1 report card · RC-9"_s);

  screen->pickStudent(u"s2"_s);
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen->issueResult()); // the panel belongs to the choice it was issued for
  // Bilal has no subjects, so the count with results falls to 0, and the three buttons and the
  // print action below follow from that.
  EXPECT_EQ(named<QLabel>("cardCount")->text(), u"1 student · 0 with results"_s);
  EXPECT_FALSE(named<QPushButton>("issueCards")->isEnabled());
  EXPECT_FALSE(named<QPushButton>("printWorkingCopy")->isEnabled());
  EXPECT_FALSE(named<QPushButton>("releaseCards")->isEnabled());
  EXPECT_FALSE(screen->printAction()->isVisibleTo(screen));

  // Term 2 keeps Bilal, who is on its cards; its cards are out, so withdrawing stays possible
  screen->pickTerm(u"Term 2"_s);
  settle(40);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen->studentId(), u"s2"_s);
  ASSERT_TRUE(named<QPushButton>("withdrawCards"));
  EXPECT_TRUE(named<QPushButton>("withdrawCards")->isEnabled());
  // A null result means that no visible release button exists while the cards are out.
  EXPECT_FALSE(named<QPushButton>("releaseCards"));
  screen->pickStudent(u"s2"_s);
  screen->issue();
  settle(40);
  // issued() would return the first body again, so the loop counts to the second request. The
  // total of 2 also shows that choosing a student or a term issues nothing.
  int issues = 0;
  for (const auto &r : sw.fake->requests)
    if (test::FakeTransport::pathOf(r) == u"/api/erp/report-cards/issue"_s) {
      ++issues;
      if (issues == 2) {
        EXPECT_EQ(test::FakeTransport::bodyOf(r)["student_ids"], J(R"(["s2"])"));
      }
    }
  EXPECT_EQ(issues, 2);

  // back to Term 1: Asha's card is the one shown, and a student missing from a term falls back
  screen->pickStudent(u"s1"_s);
  screen->pickTerm(u"Term 1"_s);
  settle(40);
  // Asha was picked while Term 2 was loaded, which has no card for her. The choice still stands
  // once the Term 1 cards arrive.
  EXPECT_EQ(screen->studentId(), u"s1"_s);
  screen->pickTerm(u"Term 2"_s);
  settle(40);
  // An empty student id is the whole-section choice, so the desk does not stay narrowed to a
  // student these cards lack.
  EXPECT_EQ(screen->studentId(), QString());
}

TEST_F(Cards, AReplyForATermNoLongerChosenIsDropped) {
  // The earlier handler is copied into the new lambda. Calling sw.fake->handler from inside it
  // would call the lambda itself without end.
  auto slow = sw.fake->handler;
  sw.fake->handler = [slow](const HttpRequest &r) -> test::Scripted {
    if (test::FakeTransport::pathOf(r).endsWith(u"Term%201"_s)) return {500, R"({"detail": "Working out failed"})"};
    return slow(r);
  };
  // Choosing the section starts a read for Term 1, which is bound to fail here. The term changes
  // before the event loop runs, so that failure arrives when Term 2 is already chosen and must
  // leave no error text.
  screen->pickSection(u"sA"_s, u"Class 5 · A"_s);
  screen->pickTerm(u"Term 2"_s); // before the first reply lands
  settle(60);
  ASSERT_TRUE(screen->reply());
  EXPECT_EQ(screen->reply()->term, u"Term 2"_s);
  EXPECT_FALSE(screen->errorText());
  // The same failure now belongs to the chosen term, so it is shown, and the Term 2 reply is
  // cleared with it.
  screen->pickTerm(u"Term 1"_s);
  settle(60);
  EXPECT_FALSE(screen->reply());
  ASSERT_TRUE(screen->errorText());
  EXPECT_FALSE(screen->errorText()->isEmpty());
}

TEST_F(Cards, AReissueNeedsAReasonAndSendsItTrimmed) {
  QDialog *dialog = buildReissueDialog(&sw.window, u"Term 1"_s);
  dialog->show();
  auto *ok = dialog->findChild<QPushButton *>(u"reissueOk"_s);
  auto *reason = dialog->findChild<QLineEdit *>(u"reissueReason"_s);
  reason->setText(u"   "_s);
  EXPECT_FALSE(ok->isEnabled());
  reason->setText(u"  Science marks corrected "_s);
  EXPECT_TRUE(ok->isEnabled());
  // A click on a disabled button does nothing, so the accepted result below also depends on the
  // button having been enabled. The trimmed reason is then read from the dialog's dynamic
  // property.
  ok->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->property("reason").toString(), u"Science marks corrected"_s);
  EXPECT_EQ(lengthLimit(reason), 300);
  delete dialog;

  screen->pickSection(u"sA"_s, u"Class 5 · A"_s);
  settle(40);
  // Passing a reason is what makes this a reissue: the body then carries reissue as true beside
  // the reason and the term.
  screen->issue(u"Science marks corrected"_s);
  settle(40);
  EXPECT_EQ(issued()["reissue"], Json(true));
  EXPECT_EQ(issued()["reason"], Json("Science marks corrected"));
  EXPECT_EQ(issued()["term"], Json("Term 1"));
}

} // namespace
} // namespace kavrel::exams
