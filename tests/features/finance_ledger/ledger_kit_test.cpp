// The books' kit as tables: value reading, rupee, side and sign texts, dates and financial
// years, queries, account choices, the router's table and the loading base's states.
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "features/finance_ledger/finance_ledger_module.h"
#include "features/finance_ledger/ledger_common.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace kavrel::finance_ledger {
namespace {

using namespace Qt::StringLiterals;

// Decodes the literal as UTF-8, so a rupee sign or a dash in an expected text compares as one
// character and not as separate bytes.
QString u8LedgerKit(const char *t) { return QString::fromUtf8(t); }

TEST(LedgerKit, MoneySidesAndSigns) {
  // Digits group the Indian way: the last three, then pairs, so 12345678.9 reads 1,23,45,678.90.
  // Ties round away from zero (0.125 gives 0.13), and the sign follows the rounded value: -0.005
  // keeps its minus as 0.01, while -0.004 becomes a plain zero.
  const std::pair<double, const char *> cases[] = {
      {0, "₹0.00"},          {999, "₹999.00"},           {1000, "₹1,000.00"},       {100000, "₹1,00,000.00"},
      {1234567.891, "₹12,34,567.89"}, {12345678.9, "₹1,23,45,678.90"}, {-1500, "-₹1,500.00"}, {-0.005, "-₹0.01"},
      {-0.004, "₹0.00"},     {0.125, "₹0.13"},           {123456789012.0, "₹1,23,45,67,89,012.00"}};
  for (const auto &[v, text] : cases) EXPECT_EQ(money(v), u8LedgerKit(text)) << v;
  EXPECT_EQ(money(std::nan("")), u8LedgerKit("—"));
  EXPECT_EQ(drcr(0), u8LedgerKit("₹0.00"));
  EXPECT_EQ(drcr(-2500), u8LedgerKit("₹2,500.00 Cr"));
  // The side comes from the value before rounding: 0.001 prints as 0.00 but is still a debit.
  // Exact zero has no side.
  EXPECT_EQ(drcr(0.001), u8LedgerKit("₹0.00 Dr"));
  EXPECT_EQ(drcr(75.5), u8LedgerKit("₹75.50 Dr"));
  EXPECT_EQ(signedMoney(0), u8LedgerKit("₹0.00"));
  // The minus here is the typographic sign, not the ASCII hyphen that money() puts before negative
  // amounts, so the two texts never match each other.
  EXPECT_EQ(signedMoney(-50), u8LedgerKit("−₹50.00"));
  EXPECT_EQ(signedMoney(12), u8LedgerKit("+₹12.00"));
  EXPECT_EQ(pct(Json()), u8LedgerKit("—"));
  // The number is printed as JSON holds it: an integer 0 has no decimals, while a floating 40.0
  // keeps its ".0".
  EXPECT_EQ(pct(Json(0)), u8LedgerKit("0%"));
  EXPECT_EQ(pct(Json(12.5)), u8LedgerKit("12.5%"));
  EXPECT_EQ(pct(Json(40.0)), u8LedgerKit("40.0%"));
}

TEST(LedgerKit, ReadingValues) {
  // Text is trimmed and must be a number as a whole. "1,000" and "₹10" give 0 rather than the part
  // that could be read, booleans give 0, and hex works: 0x1F is 16 + 15 = 31.
  const std::pair<Json, double> numbers[] = {{Json(), 0},        {Json(""), 0},      {Json("1,000"), 0}, {Json(" 7 "), 7},
                                             {Json(3.5), 3.5},   {Json("12.50"), 12.5}, {Json(true), 0},   {Json("₹10"), 0},
                                             {Json("0x1F"), 31}, {Json("-4"), -4},   {Json("1e3"), 1000}, {Json(".5"), 0.5}};
  for (const auto &[v, x] : numbers) EXPECT_EQ(n(v), x) << v.dump();
  // Not-a-number and infinity pass through instead of becoming 0, so a caller of n() can receive a
  // value that isn't finite. NaN never equals itself, hence isnan.
  EXPECT_TRUE(std::isnan(n(Json("NaN"))));
  EXPECT_TRUE(std::isinf(n(Json("Infinity"))));
  EXPECT_EQ(s(Json()), u"");
  EXPECT_EQ(s(Json(0)), u"0");
  EXPECT_EQ(s(Json(5.5)), u"5.5");
  // A floating 5.0 keeps its decimal, so as text it differs from an integer 5.
  EXPECT_EQ(s(Json(5.0)), u"5.0");
  EXPECT_EQ(s(Json(true)), u"true");
  EXPECT_EQ(s(Json{{"a", 1}}, "b"), u"");
  EXPECT_TRUE(rows(Json{{"items", Json::array()}}).empty());
  // rows() takes a bare array as well as an object with "items". Elements that aren't objects are
  // dropped, so one of these three is left.
  const auto kept = rows(Json::array({1, Json{{"id", 2}}, "x"}));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["id"], 2);
}

TEST(LedgerKit, DatesAndFinancialYears) {
  // The date is taken as written, with no shift of time zone: 18:30 UTC is already midnight of 2
  // April in India, yet the day stays the 1st.
  EXPECT_EQ(fmtDay(Json("2025-04-01T18:30:00Z")), u"01 Apr 2025");
  EXPECT_EQ(fmtDay(Json("")), u8LedgerKit("—"));
  EXPECT_EQ(fmtDay(Json()), u8LedgerKit("—"));
  EXPECT_EQ(fmtDay(Json("2025-02-30")), u8LedgerKit("—"));
  EXPECT_EQ(monthLabel(u"2025-12"_s), u"Dec 25");
  // A missing month falls back to January. With only "20" there are no year digits left to print,
  // which leaves the trailing space.
  EXPECT_EQ(monthLabel(u"2025"_s), u"Jan 25");
  EXPECT_EQ(monthLabel(u"20"_s), u"Jan ");
  // The clock is pinned on both sides of 1 April, where the financial year turns: an hour before
  // midnight the year is still the one begun in 2025, five minutes after midnight it is the next.
  Clock::setForTest(QDateTime(QDate(2026, 3, 31), QTime(23, 0)));
  EXPECT_EQ(fyStartIso(), u"2025-04-01");
  EXPECT_EQ(todayIso(), u"2026-03-31");
  Clock::setForTest(QDateTime(QDate(2026, 4, 1), QTime(0, 5)));
  EXPECT_EQ(fyStartIso(), u"2026-04-01");
  // A start that can't be read gives the label of the current year, so this line needs the pinned
  // clock and has to come before the reset.
  EXPECT_EQ(fyLabel(u"abcd"_s), u"2026-27");
  Clock::reset();
  EXPECT_EQ(fyLabel(u"2025-04-01"_s), u"2025-26");
  // The second year is cut to two digits, so 2100 shows as 00.
  EXPECT_EQ(fyLabel(u"2099-04-01"_s), u"2099-00");
  EXPECT_EQ(fyShift(u"2025-04-01"_s, -2), u"2023-04-01");
  EXPECT_EQ(fyShift(u"2025-04-01"_s, 1), u"2026-04-01");
}

TEST(LedgerKit, Queries) {
  // Null and empty values are left out, and with none remaining there is no question mark either.
  EXPECT_EQ(withQuery(u"/p"_s, {{u"a"_s, Json()}, {u"b"_s, Json("")}}), u"/p");
  EXPECT_EQ(withQuery(u"/p"_s, {{u"from"_s, Json("2025-04-01")}, {u"to"_s, Json("")}}), u"/p?from=2025-04-01");
  EXPECT_EQ(withQuery(u"/p"_s, {{u"q"_s, Json("rent & rates")}}), u"/p?q=rent+%26+rates");
  // False and 0 are real values and stay in the query. The rupee sign goes out as its three UTF-8
  // bytes, while "-._~" need no escaping.
  EXPECT_EQ(withQuery(u"/p"_s, {{u"x"_s, Json(false)}, {u"limit"_s, Json(0)}, {u"k"_s, Json(u8LedgerKit("₹-._~").toStdString())}}),
            u"/p?x=false&limit=0&k=%E2%82%B9-._~");
}

TEST(LedgerKit, AccountChoicesSkipDisabledAndSortByTypeThenCode) {
  // Only an "active" of false removes an account; a null or a missing one counts as active. One
  // row has an unknown type and one has no id, and both are kept.
  const std::vector<Json> accounts{
      {{"id", 1}, {"code", "1001"}, {"name", "Tuition Fees"}, {"acc_type", "income"}},
      {{"id", 2}, {"code", "3001"}, {"name", "Corpus Fund"}, {"acc_type", "equity"}},
      {{"id", "x"}, {"code", "20"}, {"name", "Old"}, {"acc_type", "asset"}, {"active", false}},
      {{"id", 4}, {"code", "100"}, {"name", "Cash"}, {"acc_type", "asset"}, {"is_cash_bank", true}},
      {{"id", 5}, {"code", "20"}, {"name", "Bank"}, {"acc_type", "asset"}, {"active", nullptr}},
      {{"id", 6}, {"code", "9"}, {"name", "Odd"}, {"acc_type", "other"}},
      {{"code", "5106"}, {"name", "Sports Expenses"}, {"acc_type", "expense"}}};
  const auto all = accountChoices(accounts);
  QStringList ids;
  for (const auto &c : all) ids << c.id;
  // The unknown type sorts ahead of assets. Codes compare as text, so "100" (id 4) comes before
  // "20" (id 5), the reverse of their order as numbers.
  EXPECT_EQ(ids, (QStringList{u"6"_s, u"4"_s, u"5"_s, u"2"_s, u"1"_s, u""_s}));
  EXPECT_EQ(all.back().label, u8LedgerKit("5106 · Sports Expenses (Expenses)"));
  EXPECT_EQ(all.front().label, u8LedgerKit("9 · Odd ()"));
  // Most rows have no "is_cash_bank" key, so value() supplies false for them.
  const auto cash = accountChoices(accounts, [](const Json &a) { return a.value("is_cash_bank", false) == true; });
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(cash[0].id, u"4");
}

TEST(LedgerKit, RouterTable) {
  // A null screen has two causes: the role may not open a known path, or the path is unknown even
  // to a role that may.
  EXPECT_EQ(buildModuleScreen(u"teacher"_s, u"/finance/vouchers"_s), nullptr);
  EXPECT_EQ(buildModuleScreen(u"principal"_s, u"/finance/unknown"_s), nullptr);
  EXPECT_EQ(modulePath(u"/finance/ledger?account=42"_s), u"/finance/ledger");
  EXPECT_EQ(accountOf(u"/finance/ledger?account=42"_s), u"42"_s);
  EXPECT_EQ(accountOf(u"/finance/ledger"_s), std::nullopt);
  EXPECT_EQ(accountOf(u"/finance/ledger?account=a%20b%2Bc"_s), u"a b+c"_s);
}

TEST(LedgerKit, ControlsShowWhatTheyAreGiven) {
  std::unique_ptr<KvChip> journal(voucherTag(u"journal"_s));
  EXPECT_EQ(journal->label(), u"Journal");
  EXPECT_EQ(journal->colors().text, toneColours(LedgerTone::blue).text);
  // A type without a name of its own shows its raw text, in the same blue as a journal.
  std::unique_ptr<KvChip> other(voucherTag(u"adjustment"_s));
  EXPECT_EQ(other->label(), u"adjustment");
  EXPECT_EQ(other->colors().text, toneColours(LedgerTone::blue).text);
  // The second argument is added to the name as it is, so the caller brings the leading space.
  EXPECT_EQ(std::unique_ptr<KvChip>(voucherTag(u"receipt"_s, u8LedgerKit(" ₹5.00")))->label(), u8LedgerKit("Receipt ₹5.00"));

  std::unique_ptr<DateControl> none(dateButton({.label = u"Date"_s, .value = std::nullopt, .clearable = true}));
  EXPECT_EQ(none->face()->text(), u"Pick a date");
  EXPECT_TRUE(none->clearButton()->isHidden());
  // Starts with a text so that a callback passing "no value" can be told from no callback at all.
  std::optional<QString> changed = u"start"_s;
  std::unique_ptr<DateControl> clearable(
      dateButton({.label = u"Date"_s, .value = u"2025-04-01"_s, .onChanged = [&](std::optional<QString> v) { changed = v; },
                  .first = QDate(2025, 5, 10), .clearable = true}));
  EXPECT_EQ(clearable->face()->text(), u"01 Apr 2025");
  // The value, 1 April, lies before the first date allowed, so the calendar opens on that bound
  // while the face still shows the value.
  EXPECT_EQ(clearable->opensOn(), QDate(2025, 5, 10));
  ASSERT_FALSE(clearable->clearButton()->isHidden());
  clearable->clearButton()->click();
  EXPECT_EQ(changed, std::nullopt);

  AmountRow plain({.label = u"Cash"_s, .amount = money(5), .note = {}});
  EXPECT_EQ(plain.noteText(), nullptr);
  ErrorLine empty(u""_s);
  EXPECT_TRUE(empty.isHidden());
  ErrorLine shown(u"Pick both accounts"_s);
  EXPECT_FALSE(shown.isHidden());
}

TEST(LedgerKit, TheSheetHeadsCloseGivesNoValue) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  const std::function<QWidget *(BottomSheet *)> build = [](BottomSheet *) -> QWidget * { return new SheetHead(u"New voucher"_s, u"Pick one"_s); };
  auto waiting = showSheet(&window, build);
  QCoreApplication::processEvents();
  SheetHead *head = nullptr;
  // The test gets no pointer to the sheet, so its head is searched for under every visible
  // top-level widget.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *h = w->findChild<SheetHead *>(); h && w->isVisible()) head = h;
  ASSERT_NE(head, nullptr);
  head->closeButton()->click();
  EXPECT_EQ(test::run(std::move(waiting)), std::nullopt);
}

// A host whose reads the test hands out.
class ScriptedHost : public LedgerLoad {
public:
  // An unset function and one that returns nullopt both mean there is nothing to read.
  std::function<std::optional<QCoro::Task<Json>>()> next;
  int draws = 0;

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override { return next ? next() : std::nullopt; }
  void draw() override { ++draws; }
};

QCoro::Task<Json> answer(Json j) { co_return j; }
// The co_return is never reached, but it makes this a coroutine: the error is then stored in the
// task and thrown where it is awaited, not at the call in next().
QCoro::Task<Json> refuse(QString message) {
  throw ApiError(500, message);
  co_return Json();
}

TEST(LedgerKit, LoadingKeepsTheReplyThroughFailuresAndShowsTheError) {
  ScriptedHost host;
  host.next = [] { return std::optional(answer(Json{{"items", Json::array()}})); };
  host.reload();
  QCoreApplication::processEvents();
  ASSERT_TRUE(host.reply());
  EXPECT_FALSE(host.loadErrorText());
  std::unique_ptr<QWidget> body(host.loaded([](const Json &) { return new QLabel(u"body"_s); }));
  EXPECT_EQ(qobject_cast<QLabel *>(body.get())->text(), u"body");

  host.next = [] { return std::optional(refuse(u"Server down"_s)); };
  host.reload();
  QCoreApplication::processEvents();
  ASSERT_TRUE(host.reply()); // the old reply stays
  EXPECT_EQ(host.loadErrorText(), u"Server down"_s);
  // The old reply is still held, yet loaded() puts the error and its retry button in place of the
  // body.
  std::unique_ptr<QWidget> failed(host.loaded([](const Json &) { return new QLabel(u"body"_s); }));
  EXPECT_EQ(failed->objectName(), u"ledgerError");
  EXPECT_NE(failed->findChild<QPushButton *>(u"ledgerTryAgain"_s), nullptr);

  // nothing to read: a plain reload changes nothing, a fresh one empties the reply
  host.next = nullptr;
  // Comparing the count before and after shows that a plain reload with nothing to read doesn't
  // even redraw.
  const int before = host.draws;
  host.reload();
  QCoreApplication::processEvents();
  EXPECT_EQ(host.draws, before);
  EXPECT_TRUE(host.loadErrorText());
  host.reload(true);
  QCoreApplication::processEvents();
  EXPECT_FALSE(host.reply());
  EXPECT_FALSE(host.loadErrorText());
  std::unique_ptr<QWidget> empty(host.loaded([](const Json &) { return new QLabel(u"body"_s); }));
  EXPECT_EQ(empty->height() == 0 || empty->maximumHeight() == 0, true);

  // a list is no body either
  host.next = [] { return std::optional(answer(Json::array({1}))); };
  host.reload();
  QCoreApplication::processEvents();
  std::unique_ptr<QWidget> list(host.loaded([](const Json &) { return new QLabel(u"body"_s); }));
  EXPECT_EQ(qobject_cast<QLabel *>(list.get()), nullptr);
}

} // namespace
} // namespace kavrel::finance_ledger
