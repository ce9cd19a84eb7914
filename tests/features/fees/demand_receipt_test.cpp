// Demand notices on a scripted service: the checks before building, which dues a notice holds,
// the due date read as chosen now, and the pages the notices are cut into.
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/fees/demand_receipt_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::run;
using test::ScopedWindow;
using test::settle;

// findChildren searches the whole tree under the widget, so labels nested inside cards count too,
// and empty texts stay in the list. The checks below use contains, so they do not depend on the
// order of the labels.
QStringList labelsOf(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>()) out << l->text();
  return out;
}

// Scripts the four lists the screen reads on opening. A student reaches a class only through the
// section: st1 and st2 sit in s5a of c5, and st3 sits in s6 of c6. Section s6 has an empty name.
struct DemandScreen : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    // The last snack is kept outside the fixture, so a message left by an earlier test could
    // otherwise meet an expectation here.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200,
                   Json{{"items", {{{"id", 7}, {"name", "2026-27"}, {"is_current", true}}}}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200,
                   Json{{"items", {{{"id", "c5"}, {"name", "Class 5"}}, {{"id", "c6"}, {"name", "Class 6"}}}}});
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200,
                   Json{{"items", {{{"id", "s5a"}, {"class_id", "c5"}, {"name", "A"}},
                                   {{"id", "s6"}, {"class_id", "c6"}, {"name", ""}}}}});
    sw.fake->reply("GET", u"/api/erp/students?limit=100&offset=0"_s, 200,
                   Json{{"items",
                         {{{"id", "st1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"admission_no", "A-1"}, {"section_id", "s5a"}},
                          {{"id", "st2"}, {"first_name", "Ravi"}, {"last_name", "Iyer"}, {"admission_no", "A-2"}, {"section_id", "s5a"}},
                          {{"id", "st3"}, {"first_name", "Mira"}, {"admission_no", "B-1"}, {"section_id", "s6"}}}}});
  }
  // The student id is part of the scripted path, so each student gets a separate reply. It must be
  // set before submit() asks for the invoices.
  void invoices(const char *student, const Json &items) {
    sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id="_s + QString::fromLatin1(student), 200,
                   Json{{"items", items}});
  }
  // Waits until the screen is idle and the session picker is filled, or until an error is set, for
  // at most 100 rounds. ASSERT_FALSE returns from this helper only, so the calling test still runs
  // on after a failure here.
  void open(DemandReceiptScreen &screen) {
    screen.show();
    auto *sessions = screen.findChild<QComboBox *>(u"demandSession"_s);
    for (int i = 0; i < 100 && (screen.busy() || sessions->count() == 0) && !screen.error(); ++i) settle(2);
    ASSERT_FALSE(screen.error()) << screen.error()->toStdString();
  }
};

TEST_F(DemandScreen, RefusesAnIncompleteFormInOrder) {
  DemandReceiptScreen screen(&sw.window);
  open(screen);
  EXPECT_EQ(screen.studentFilter()->itemText(0), u"Select a class first");
  struct Step {
    std::function<void()> fill;
    const char *refusal;
  };
  // The fills add up: each step sets one more field on the same screen, and the refusal then names
  // the next one missing. The first step fills nothing. This pins the order of the checks as
  // session, class, due date, month.
  const std::vector<Step> steps{{[] {}, "Please select a session"},
                                {[&] { screen.setSession(u"2026-27"_s); }, "Please select a class"},
                                {[&] { screen.setClass(u"Class 5"_s); }, "Please select a due date"},
                                {[&] { screen.setDue(QDate(2026, 7, 10)); }, "Please select a month"}};
  for (const Step &s : steps) {
    s.fill();
    run(screen.submit());
    EXPECT_EQ(lastSnack(), QString::fromUtf8(s.refusal));
    // A refused form must leave demands() unset, which differs from a finished build that found no
    // dues.
    EXPECT_FALSE(screen.demands().has_value());
  }
  EXPECT_EQ(screen.studentFilter()->itemText(0), u"All students of Class 5");
  EXPECT_EQ(screen.studentFilter()->count(), 3); // Asha and Ravi; Mira is in Class 6
  EXPECT_EQ(screen.studentFilter()->itemText(1), u"Asha Rao (A-1)");
}

TEST_F(DemandScreen, BuildsTheDuesOfTheWindowAndReadsThePayByAsChosenNow) {
  // a June of the year before must count as a previous due, not as this June
  invoices("st1", Json::array({{{"id", "a"}, {"title", "Tuition Fee — Jun"}, {"amount", 2000}, {"amount_paid", 500},
                                {"status", "partial"}, {"due_date", "2026-06-10"}},
                               {{"id", "b"}, {"title", "Old Fee"}, {"amount", 700}, {"status", "pending"}, {"due_date", "2025-06-10"}},
                               {{"id", "c"}, {"title", "Bus"}, {"amount", 300}, {"status", "pending"}},
                               {{"id", "d"}, {"title", "Void"}, {"amount", 900}, {"status", "cancelled"}, {"due_date", "2026-06-01"}},
                               {{"id", "e"}, {"title", "August"}, {"amount", 400}, {"status", "pending"}, {"due_date", "2026-08-01"}}}));
  // Nothing is left of this bill, 100 less 100, so st2 gets no demand at all rather than one with
  // no lines.
  invoices("st2", Json::array({{{"id", "f"}, {"title", "Paid"}, {"amount", 100}, {"amount_paid", 100}, {"status", "paid"},
                                {"due_date", "2026-06-01"}}}));
  DemandReceiptScreen screen(&sw.window);
  open(screen);
  screen.setSession(u"2026-27"_s);
  screen.setClass(u"Class 5"_s);
  screen.setDue(QDate(2026, 7, 10));
  // With session 2026-27 the window is June to July 2026. Invoice a falls inside it, c has no date
  // and is still taken, e is due in August and left out, and d is cancelled and left out despite
  // its June date.
  screen.setMonths(u"June"_s, u"July"_s);
  screen.setPreviousDues(false);
  run(screen.submit());
  ASSERT_TRUE(screen.demands().has_value());
  ASSERT_EQ(screen.demands()->size(), 1u); // Ravi owes nothing
  const Demand &d = screen.demands()->front();
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].title, u"Tuition Fee — Jun");
  // A line carries what is still owed, 2000 less 500. With the 300 for the bus the total is 1800.
  EXPECT_DOUBLE_EQ(d.lines[0].amount, 1500);
  EXPECT_EQ(d.lines[1].title, u"Bus");
  EXPECT_DOUBLE_EQ(d.total(), 1800);
  EXPECT_EQ(d.classLabel, u"Class 5 – A");
  EXPECT_EQ(lastSnack(), u"Demand receipt generated for Class 5");
  auto *card = screen.findChild<KvCard *>(u"demandCard0"_s);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->titleLabel()->text(), u"Asha Rao · A-1");
  EXPECT_TRUE(labelsOf(card).contains(u"Bus  ·  —"_s)); // no due date shows a dash
  EXPECT_TRUE(labelsOf(card).contains(u"Tuition Fee — Jun  ·  2026-06-10"_s)); // the invoice's own due day
  // The class label already begins with "Class" here, and the card puts its own "Class" before it,
  // hence the doubled word.
  EXPECT_TRUE(labelsOf(card).contains(u"Class Class 5 – A · Pay by 2026-07-10"_s));
  QStringList buttons;
  for (QPushButton *b : screen.findChildren<QPushButton *>()) buttons << b->text();
  EXPECT_TRUE(buttons.contains(u"Due 2026-07-10"_s));
  EXPECT_TRUE(labelsOf(&screen).contains(u"Demand Receipts · Class 5 · June – July · 1 student with dues"_s)) << labelsOf(&screen).join(u" | "_s).toStdString();

  screen.setPreviousDues(true);
  run(screen.submit());
  ASSERT_EQ(screen.demands()->front().lines.size(), 3u);
  // The older bill takes the place it has in the reply, between a and c, although its due date is
  // the earliest of the three.
  EXPECT_EQ(screen.demands()->front().lines[1].title, u"Old Fee");

  // a new due date shows at once; another class drops what was built
  screen.setDue(QDate(2026, 7, 20));
  // The card is looked up again instead of reusing the earlier pointer, which would dangle if the
  // cards were rebuilt for the new date.
  card = screen.findChild<KvCard *>(u"demandCard0"_s);
  ASSERT_TRUE(card);
  EXPECT_TRUE(labelsOf(card).contains(u"Class Class 5 – A · Pay by 2026-07-20"_s));
  screen.setClass(u"Class 6"_s);
  EXPECT_FALSE(screen.demands().has_value());
}

TEST_F(DemandScreen, NoDuesSaysSoAndAFailedReadIsShown) {
  // Mira is the only student of Class 6, so one empty invoice list covers the whole class.
  invoices("st3", Json::array());
  DemandReceiptScreen screen(&sw.window);
  open(screen);
  screen.setSession(u"2026-27"_s);
  screen.setClass(u"Class 6"_s);
  screen.setDue(QDate(2026, 7, 10));
  // An empty second month is accepted: one month alone is enough to build.
  screen.setMonths(u"April"_s, {});
  run(screen.submit());
  ASSERT_TRUE(screen.demands().has_value());
  // The value is set but empty, which is how a finished build without dues is told from no build.
  EXPECT_TRUE(screen.demands()->empty());
  settle(2);
  bool noted = false;
  for (Note *n : screen.findChildren<Note *>()) noted = noted || n->text() == u"No outstanding dues for the selected month(s).";
  EXPECT_TRUE(noted);

  // The same path is scripted again with a failure, so the second submit meets it where the first
  // succeeded. The detail of the reply ends the snack.
  sw.fake->reply("GET", u"/api/payments/invoices?limit=100&student_id=st3"_s, 503, Json{{"detail", "Down."}});
  run(screen.submit());
  EXPECT_EQ(lastSnack(), u"Could not build the demand receipts: Down.");
  // The building state must end after a failure as well, or the screen would stay stuck in it.
  EXPECT_FALSE(screen.building());
}

TEST(DemandNotices, AreCutIntoPagesOfTheChosenSize) {
  std::vector<Demand> nine(9);
  for (Demand &d : nine) d.lines = {{100, std::nullopt, u"Fee"_s}};
  struct Case {
    QString perPage;
    std::vector<size_t> notices;
  };
  // Nine notices at 4 a page give 4, 4 and 1. Text that is no number, such as "x", falls back to 2
  // a page, giving four full pages and a last one with a single notice.
  for (const Case &c : std::vector<Case>{{u"4"_s, {4, 4, 1}}, {u"1"_s, std::vector<size_t>(9, 1)}, {u"x"_s, {2, 2, 2, 2, 1}}}) {
    const auto pages = demandNoticePages(nine, noticesPerPage(c.perPage), {}, u"2026-27"_s, std::nullopt);
    // This has to be fatal, because the loop below indexes c.notices by page number.
    ASSERT_EQ(pages.size(), c.notices.size()) << c.perPage.toStdString();
    // Each notice adds four blocks, so a page of 4 notices holds 16 and the last page, with one,
    // holds 4.
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].size(), c.notices[i] * 4); // title, facts, table, words
  }
  // No demands give no pages, not one blank page.
  EXPECT_TRUE(demandNoticePages({}, 2, {}, {}, std::nullopt).empty());
}

} // namespace
} // namespace kavrel::fees
