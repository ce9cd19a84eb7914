// The semester fee plan: which cells count as changed, the amounts it refuses, what a
// semester's save sends, and the screen for a programme and for one batch on a scripted service.
#include "college_fixture.h"
#include "features/college/college_fee_plan_screen.h"
#include "features/college/college_fee_billing_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kavrel::college_core {
namespace {

using test::run;
using test::settle;
using test_support::CollegeScreenTest;

// Builds the texts of the fee fields under the key "semester:component id", so "2:l" is the Lab
// field of semester 2. A key given twice keeps its last text, as insert() replaces.
QHash<QString, QString> cells(std::initializer_list<std::pair<const char *, const char *>> list) {
  QHash<QString, QString> out;
  for (const auto &[k, v] : list) out.insert(QString::fromLatin1(k), QString::fromUtf8(v));
  return out;
}

// One amount is a number and the other a string, so the readers must take both. The two lines
// differ in source to tell a batch's own amounts from the programme's, and semester 2 has no
// lines, so its fields load empty.
const Json plan{{"programme", Json{{"name", "BCA"}}},
                {"components", Json::array({Json{{"id", "t"}, {"name", "Tuition"}}, Json{{"id", "l"}, {"name", "Lab"}}})},
                {"semesters", Json::array({Json{{"semester_no", 1},
                                                {"lines", Json::array({Json{{"component_id", "t"}, {"amount", 45000.0}, {"source", "programme"}},
                                                                       Json{{"component_id", "l"}, {"amount", "1250.5"}, {"source", "batch"}}})}},
                                           Json{{"semester_no", 2}, {"lines", Json::array()}}})}};

// Semesters are ordered as numbers: 10 comes after 2, which a sort of the key texts would turn
// round.
TEST(CollegeFeePlan, LoadedTextsAndChangedSemesters) {
  const QHash<QString, QString> all = loadedFeeTexts(plan, false);
  EXPECT_EQ(all.value(u"1:t"_s), u"45000"_s);
  EXPECT_EQ(all.value(u"1:l"_s), u"1250.5"_s);
  EXPECT_EQ(loadedFeeTexts(plan, true).keys(), QList<QString>{u"1:l"_s}); // a batch loads only its own
  // Keeps the line whose source is batch too, and turns its string into a number.
  EXPECT_EQ(programmeFeeAmounts(plan).value(u"1:l"_s), 1250.5);
  // 45000.0 against a loaded 45000 is a change; clearing a field that loaded empty is none
  EXPECT_EQ(changedFeeSemesters(cells({{"1:t", "45000.0"}, {"2:t", ""}}), all), QList<int>{1});
  // Spaces around a text do not count. The unchanged Lab amount has to be passed along, or
  // semester 1 would be in the list.
  EXPECT_TRUE(changedFeeSemesters(cells({{"1:t", " 45000 "}, {"1:l", "1250.5"}, {"2:l", ""}}), all).isEmpty());
  // a loaded text without a field counts as cleared; semesters come in ascending order
  EXPECT_EQ(changedFeeSemesters(cells({{"10:t", "5"}, {"2:l", "7"}}), all), (QList<int>{1, 2, 10}));
}

TEST(CollegeFeePlan, AmountsThatAreNoAmountAreRefused) {
  for (const char *bad : {"1.2.3", ".", "12a"})
    EXPECT_EQ(feeAmountProblem(plan, cells({{"1:t", "100"}, {"2:l", bad}})), u"An amount is not a number."_s) << bad;
  // 10.555 is a number but has three decimals; the message finds the name Lab in the plan through
  // the component id l.
  EXPECT_EQ(feeAmountProblem(plan, cells({{"2:l", "10.555"}})), u"Semester 2 Lab can have at most two decimals"_s);
  // An empty field and a zero are no mistakes here; such heads are left out of what is sent.
  EXPECT_FALSE(feeAmountProblem(plan, cells({{"1:t", ""}, {"1:l", "0"}, {"2:t", "12.5"}})));
}

TEST(CollegeFeePlan, ASemesterSendsItsPricedHeadsOnly) {
  // Lab is dropped for its 0 and the 9 because it belongs to semester 2, while the empty batch id
  // becomes null.
  const Json body = feePlanBody(plan, u"p1"_s, QString(), 1, cells({{"1:t", " 45000 "}, {"1:l", "0"}, {"2:t", "9"}}));
  EXPECT_EQ(body, (Json{{"programme_id", "p1"}, {"batch_id", nullptr}, {"semester_no", 1},
                        {"lines", Json::array({Json{{"component_id", "t"}, {"amount", 45000}}})}}));
  // Json compares 45000 and 45000.0 as equal, so the check above cannot tell whether a whole
  // amount was sent as an integer.
  EXPECT_TRUE(body["lines"][0]["amount"].is_number_integer());
  const Json own = feePlanBody(plan, u"p1"_s, u"b1"_s, 2, cells({{"2:l", "1250.5"}}));
  EXPECT_EQ(own["batch_id"], Json("b1"));
  EXPECT_EQ(own["lines"], Json::array({Json{{"component_id", "l"}, {"amount", 1250.5}}}));
}

// The first batch the picker chooses starts the load that counts: the one begun on opening,
// still waiting for the batches, sends nothing of its own.
TEST_F(CollegeScreenTest, BillingOpensWithOneReadOfEach) {
  // Semester 2 is the batch's current_semester, so this path can only be asked for once the
  // batches have been read.
  const QString billing = u"/api/payments/college-fees/billing?batch_id=b1&semester_no=2"_s;
  const QString dues = u"/api/payments/college-fees/dues?batch_id=b1"_s;
  sw.fake->reply("GET", u"/api/erp/college/batches"_s, 200,
                 Json::array({Json{{"id", "b1"}, {"name", "BCA 2024"}, {"current_semester", 2}}}));
  sw.fake->reply("GET", billing, 200, Json{{"semester_no", 2}, {"students", Json::array()}});
  sw.fake->reply("GET", dues, 200, Json{{"students", Json::array()}});
  auto *s = open(new CollegeFeeBillingScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(count("GET", billing), 1);
  EXPECT_EQ(count("GET", dues), 1);
}

struct FeePlanScreen : CollegeScreenTest {
  const QString planPath = u"/api/payments/college-fees/plan?programme_id=p1"_s;
  const QString batchPlanPath = u"/api/payments/college-fees/plan?programme_id=p1&batch_id=b1"_s;
  // Scripts the replies first, because open() waits for the load they feed before it returns. The
  // batch's plan is left to the tests that choose a batch.
  CollegeSemesterFeesScreen *openScreen() {
    sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200, Json::array({Json{{"id", "p1"}, {"name", "BCA"}}}));
    sw.fake->reply("GET", u"/api/erp/college/batches?programme_id=p1"_s, 200, Json::array({Json{{"id", "b1"}, {"name", "BCA 2024"}}}));
    sw.fake->reply("GET", planPath, 200, plan);
    return open(new CollegeSemesterFeesScreen);
  }
  // Takes the semester from 1 up and relies on the labels being found in semester order. A label
  // that is missing gives an empty text, so the test fails on its comparison instead of reading
  // past the list.
  QString total(CollegeSemesterFeesScreen *s, int semester) {
    const auto labels = s->findChildren<QLabel *>(u"semesterTotal"_s);
    return labels.size() >= semester ? labels[semester - 1]->text() : QString();
  }
};

TEST_F(FeePlanScreen, SavesTheChangedSemestersOneAfterAnother) {
  auto *s = openScreen();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->programmeId(), u"p1"_s);
  EXPECT_EQ(s->field(1, u"t"_s)->text(), u"45000"_s);
  EXPECT_EQ(s->field(2, u"t"_s)->placeholderText(), u"—"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled());
  QTest::keyClicks(s->field(2, u"t"_s), u"4x0000"_s); // the letter is dropped
  EXPECT_EQ(s->field(2, u"t"_s)->text(), u"40000"_s);
  s->field(1, u"l"_s)->clear();
  EXPECT_EQ(s->saveButton()->text(), u"Save 2 semesters"_s);
  // Digits and dots each pass as typed, so only the check of the whole text can catch this one and
  // turn saving off.
  QTest::keyClicks(s->field(2, u"l"_s), u"1.2.3"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled());
  EXPECT_EQ(s->findChild<QLabel *>(u"formError"_s)->text(), u"An amount is not a number."_s);
  s->field(2, u"l"_s)->setText(u"500"_s);
  EXPECT_TRUE(s->saveButton()->isEnabled());

  sw.fake->reply("PUT", u"/api/payments/college-fees/plan"_s, 503, Json{{"detail", "Fees are closed."}});
  run(s->save());
  EXPECT_EQ(lastSnack(), u"Fees are closed."_s);
  EXPECT_EQ(count("PUT", u"/api/payments/college-fees/plan"_s), 1); // stopped at the first
  EXPECT_EQ(s->field(2, u"t"_s)->text(), u"40000"_s);               // what was typed stays

  sw.fake->reply("PUT", u"/api/payments/college-fees/plan"_s, 200, Json::object());
  // After the refusal both semesters still count as changed, so this save starts again at semester
  // 1: one refused request and two accepted ones make the three counted below.
  run(s->save());
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Fees saved for 2 semesters"_s);
  const std::vector<Json> sent = bodies("PUT", u"/api/payments/college-fees/plan"_s);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1]["semester_no"], Json(1));
  EXPECT_EQ(sent[1]["lines"], Json::array({Json{{"component_id", "t"}, {"amount", 45000}}})); // the cleared head is left out
  EXPECT_EQ(sent[2]["semester_no"], Json(2));
  EXPECT_EQ(sent[2]["lines"].size(), 2u);
  EXPECT_EQ(s->field(2, u"t"_s)->text(), QString()); // read again: the typed amounts give way
}

TEST_F(FeePlanScreen, ABatchShowsTheProgrammeFeeAsItsHints) {
  auto *s = openScreen();
  const Json ownPlan{{"programme", Json{{"name", "BCA"}}}, {"components", plan["components"]},
                     {"semesters", Json::array({Json{{"semester_no", 1}, {"lines", Json::array()}}})}};
  sw.fake->reply("GET", batchPlanPath, 200, ownPlan);
  s->chooseBatch(u"b1"_s);
  waitIdle(s);
  EXPECT_EQ(s->field(1, u"t"_s)->text(), QString());
  EXPECT_EQ(s->field(1, u"t"_s)->placeholderText(), u"45000"_s);
  // Both hints count as amounts: 45000 + 1250.5 = 46250.5. The typed 50000 then replaces only the
  // Tuition hint, giving 50000 + 1250.5 = 51250.5.
  EXPECT_EQ(total(s, 1), money(Json(46250.5)));
  QTest::keyClicks(s->field(1, u"t"_s), u"50000"_s);
  EXPECT_EQ(total(s, 1), money(Json(51250.5)));
  EXPECT_EQ(s->saveButton()->text(), u"Save 1 semester"_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"BCA · BCA 2024"_s));
  // another programme goes back to the programme as a whole
  s->chooseProgramme(u"p1"_s);
  // p1 was already the programme, so choosing it again is enough to drop the batch.
  EXPECT_EQ(s->batchId(), QString());
}

TEST_F(FeePlanScreen, APlanThatCouldNotBeReadIsNeverSavedOver) {
  auto *s = openScreen();
  QTest::keyClicks(s->field(2, u"t"_s), u"40000"_s);
  ASSERT_TRUE(s->saveButton()->isEnabled());
  // the batch's plan fails: the programme's amounts must not be saved as the batch's own
  sw.fake->reply("GET", batchPlanPath, 503, Json{{"detail", "Plans are being moved."}});
  s->chooseBatch(u"b1"_s);
  EXPECT_FALSE(s->saveButton()->isEnabled()); // at once, before the read answers
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Plans are being moved."_s);
  EXPECT_FALSE(s->field(2, u"t"_s));
  EXPECT_FALSE(s->saveButton()->isEnabled());
  // Calls save() past the disabled button: it has to refuse by itself while no plan is loaded.
  run(s->save());
  EXPECT_EQ(count("PUT", u"/api/payments/college-fees/plan"_s), 0);
}

} // namespace
} // namespace kavrel::college_core
