/*
 * Works out which unpaid invoices belong on a demand notice. Month names and due dates are both
 * turned into one running month number, so the window test in demandLines() is a plain comparison
 * that holds across years. The matching invoices become lines, which are merged by fee head on
 * request.
 */
#include "features/fees/demand_lines.h"

#include "core/values/month_names.h"
#include "core/finance/money_text.h"
#include "features/fees/billing_rules.h"

#include <QRegularExpression>

namespace kavrel::fees {

namespace {


std::optional<QDate> dateOf(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  if (auto d = parseIsoDate(text->trimmed())) return d;
  if (auto dt = parseIsoDateTime(text->trimmed())) return dt->date();
  return std::nullopt;
}

// Months counted from April of year 0, so every month of every year has its own number.
int absoluteMonth(int startYear, int position) { return startYear * 12 + position; }
// March 2027 belongs to the year starting in 2026, giving 2026 * 12 + 11 = 24323; April 2027 gives
// 24324, the next number.
int absoluteMonth(const QDate &d) {
  const int position = (d.month() + 8) % 12; // April 0 … March 11
  const int startYear = d.month() >= 4 ? d.year() : d.year() - 1;
  return absoluteMonth(startYear, position);
}

} // namespace

int academicMonthIndex(const QString &monthName) {
  for (int i = 0; i < 12; ++i)
    if (monthName == kavrel::monthName((i + 3) % 12 + 1)) return i;
  return -1;
}

std::optional<int> sessionStartYear(const QString &session) {
  static const QRegularExpression year(u"(\\d{4})"_s);
  const auto m = year.match(session);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toInt();
}

std::vector<DemandLine> demandLines(const std::vector<Invoice> &invoices, bool combined, const QString &month,
                                    bool previousDues, const QString &tillMonth, int startYear) {
  const int startPos = academicMonthIndex(month);
  const int endPos = tillMonth.isEmpty() ? startPos : academicMonthIndex(tillMonth);
  // the window and "before it" are months of this academic year, not month names of any year
  const int start = absoluteMonth(startYear, startPos);
  const int end = absoluteMonth(startYear, endPos);
  auto inWindow = [&](const Invoice &inv) {
    const auto d = dateOf(inv.dueDate);
    // An invoice without a readable due date is demanded whatever the window.
    if (!d) return true;
    const int at = absoluteMonth(*d);
    return (at >= start && at <= end) || (previousDues && at < start);
  };
  std::vector<DemandLine> lines;
  for (const Invoice &inv : invoices) {
    if (inv.status == u"cancelled") continue;
    // The unpaid remainder is demanded: 1000 with 400 paid gives 600.
    const double owed = moneyOf(inv.amount) - moneyOf(inv.amountPaid);
    if (owed <= 0 || !inWindow(inv)) continue;
    lines.push_back({owed, inv.dueDate, inv.title});
  }
  if (!combined) return lines;
  std::vector<DemandLine> merged;
  std::vector<QString> heads;
  for (const DemandLine &l : lines) {
    // The head is the text before the first dash: "Tuition — April" and "Tuition — May" merge
    // under "Tuition", keeping the first one's due date.
    const QString head = l.title.section(u" — "_s, 0, 0).trimmed();
    auto it = std::find(heads.begin(), heads.end(), head);
    if (it == heads.end()) {
      heads.push_back(head);
      merged.push_back({l.amount, l.due, head});
    } else {
      DemandLine &m = merged[size_t(it - heads.begin())];
      m.amount = rupeesOf(paiseOf(m.amount) + paiseOf(l.amount));
    }
  }
  return merged;
}

} // namespace kavrel::fees
