/*
 * Turns raw invoice values into DueLine records and does the arithmetic on them. dueLineOf asks
 * computeFine for the late fee the school's rules add and keeps it apart from the fine already
 * stored; allocateCollection and groupByDueMonth then work from the finished lines. Amounts become
 * whole paise before they are added or compared, and rupees again in the result. The current time
 * is passed in as `now`, so one value should serve a whole batch of lines.
 */
#include "core/finance/due_lines.h"
#include "core/values/month_names.h"

#include "core/finance/money_text.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace kavrel {

namespace {

// Any value as a number: numbers as they are, numeric text read, everything else 0.
double numberOf(const Json &v) {
  if (v.is_null()) return 0;
  if (v.is_number() || v.is_string()) return readNumber(v).value_or(0);
  return readNumber(textOf(v)).value_or(0);
}

std::optional<QDateTime> dueMoment(const std::optional<QString> &dueDate) {
  if (!dueDate) return std::nullopt;
  return parseIsoDateTime(*dueDate);
}


} // namespace

LateFeeRule LateFeeRule::fromData(const Json &data) {
  LateFeeRule r;
  if (!data.is_object()) return r;
  const auto at = [&](const char *key) -> Json { return data.contains(key) ? data.at(key) : Json(); };
  const Json name = at("name");
  r.name = name.is_null() ? QString() : textOf(name);
  r.amount = readNumber(at("amount")).value_or(0);
  const std::optional<double> after = readNumber(at("afterDays"));
  // When no whole number can be had, a positive count becomes the largest qint64, which no number
  // of days exceeds, and any other becomes 0.
  if (after) r.afterDays = wholeNumber(*after).value_or(*after > 0 ? std::numeric_limits<qint64>::max() : 0);
  const Json list = at("applicable");
  if (list.is_array())
    for (const Json &e : list)
      r.applicable << textOf(e);
  // Any mode other than "per_day" is a single flat charge. A rule without "enabled" is on.
  r.perDay = at("mode") == Json("per_day");
  r.enabled = at("enabled") != Json(false);
  return r;
}

double DueLine::payable() const { return rupeesOf(paiseOf(amount) + paiseOf(lateFee)); }
double DueLine::balance() const {
  // An overpaid line owes 0, not a negative amount that would lower a total.
  return rupeesOf(std::max<qint64>(0, paiseOf(amount) + paiseOf(lateFee) - paiseOf(paid)));
}
bool DueLine::collectable() const { return balance() > 0 && status != u"cancelled"; }
double DueLine::fine() const { return rupeesOf(paiseOf(storedFine) + paiseOf(lateFee)); }
// `amount` is taken to be after discount and with the stored fine in it: 1050 with a discount of
// 100 and a fine of 50 gives 1100. That is also why payable() adds only lateFee.
double DueLine::gross() const { return rupeesOf(paiseOf(amount) + paiseOf(discount) - paiseOf(storedFine)); }
QString DueLine::shownStatus() const { return overdue && status != u"paid" ? u"overdue"_s : status; }

int daysOverdue(const std::optional<QString> &dueDate, const QDateTime &now) {
  const auto due = dueMoment(dueDate);
  if (!due) return 0;
  // Counts local calendar dates, not spans of 24 hours: due at 23:00 and seen at 01:00 the next
  // morning is one day.
  const qint64 days = due->toLocalTime().date().daysTo(now.toLocalTime().date());
  return days > 0 ? int(days) : 0;
}

// Gives the single largest charge among the fitting rules, never their sum. Settled, paid,
// cancelled and already fined invoices get an empty result.
FineResult computeFine(const Json &amount, const Json &paid, const std::optional<QString> &dueDate,
                       const Json &storedFine, const std::vector<LateFeeRule> &rules, const QString &status,
                       const QString &title, const QDateTime &now) {
  if (paiseOf(numberOf(amount)) - paiseOf(numberOf(paid)) <= 0) return {};
  if (status == u"paid" || status == u"cancelled") return {};
  if (numberOf(storedFine) > 0) return {}; // the server has fined it already
  const int days = daysOverdue(dueDate, now);
  const QString head = invoiceHead(title).toLower();
  FineResult best;
  qint64 bestPaise = 0;
  for (const LateFeeRule &rule : rules) {
    if (!rule.enabled) continue;
    if (!rule.applicable.isEmpty()) {
      // Matches in both directions and without regard to case, so for the head "tuition fee" both
      // "Tuition" and "Tuition Fee Yearly" fit.
      const bool fits = std::any_of(rule.applicable.begin(), rule.applicable.end(), [&](const QString &e) {
        const QString entry = e.toLower();
        return head.contains(entry) || entry.contains(head);
      });
      if (!fits) continue;
    }
    // The grace days themselves are free: with afterDays 5 the first charge comes on day 6. On day
    // 8 a per-day rule of 10 charges 3 x 10 = 30, a flat one 10.
    if (!(rule.afterDays < days)) continue;
    const qint64 charge = paiseOf(rule.amount * (rule.perDay ? double(days - rule.afterDays) : 1.0));
    // Strictly greater, so on a tie the earlier rule is kept, and a charge of 0 never names a
    // rule.
    if (charge > bestPaise) {
      bestPaise = charge;
      best = {rupeesOf(charge), rule};
    }
  }
  return best;
}

DueLine dueLineOf(const Json &amount, const Json &paid, const std::optional<QString> &dueDate,
                  const QString &id, const std::vector<LateFeeRule> &rules, const QString &status,
                  const QString &title, const QDateTime &now, const Json &discount, const Json &fine) {
  const FineResult f = computeFine(amount, paid, dueDate, fine, rules, status, title, now);
  DueLine l;
  l.id = id;
  l.title = title;
  l.status = status;
  l.dueDate = dueDate;
  l.amount = numberOf(amount);
  l.paid = numberOf(paid);
  l.discount = numberOf(discount);
  l.storedFine = numberOf(fine);
  l.lateFee = f.lateFee;
  if (f.rule) l.lateFeeRule = f.rule->name;
  const auto due = dueMoment(dueDate);
  // Compares exact moments, whereas daysOverdue compares dates: a line due at 10:00 is overdue at
  // 11:00 with 0 days counted. The late fee plays no part in this test.
  l.overdue = due && *due < now && paiseOf(l.paid) < paiseOf(l.amount) && status != u"cancelled";
  return l;
}

// Collecting 1000 over balances of 600 and 700 gives 600 and 400. Dates are compared as text,
// which follows time only while they share one ISO form. Status is not looked at, so pass only the
// lines that should take money.
std::vector<Allocation> allocateCollection(const std::vector<DueLine> &lines, double collected) {
  std::vector<DueLine> sorted = lines;
  std::stable_sort(sorted.begin(), sorted.end(), [](const DueLine &a, const DueLine &b) {
    return a.dueDate.value_or(QString()) < b.dueDate.value_or(QString());
  });
  std::vector<Allocation> out;
  qint64 remaining = paiseOf(collected);
  for (const DueLine &line : sorted) {
    if (remaining <= 0) break;
    const qint64 balance =
        std::max<qint64>(0, paiseOf(line.amount) + paiseOf(line.lateFee) - paiseOf(line.paid));
    const qint64 pay = std::min(remaining, balance);
    if (pay > 0) {
      out.push_back({line, rupeesOf(pay)});
      remaining -= pay;
    }
  }
  return out;
}

double DueMonth::billed() const {
  qint64 sum = 0;
  for (const DueLine &l : lines)
    sum += paiseOf(l.amount);
  return rupeesOf(sum);
}
double DueMonth::paid() const {
  qint64 sum = 0;
  for (const DueLine &l : lines)
    sum += paiseOf(l.paid);
  return rupeesOf(sum);
}
// Each line is held at 0 or above, so overpaying one does not pay for another: 100 billed with 150
// paid, plus 200 unpaid, gives 200 due, not 150. Late fees are not included.
double DueMonth::due() const {
  qint64 sum = 0;
  for (const DueLine &l : lines)
    sum += std::max<qint64>(0, paiseOf(l.amount) - paiseOf(l.paid));
  return rupeesOf(sum);
}

std::vector<DueMonth> groupByDueMonth(const std::vector<DueLine> &lines) {
  std::vector<DueMonth> months;
  // Holds positions in `months`, not pointers, because push_back may move the elements.
  QHash<QString, size_t> index;
  for (const DueLine &line : lines) {
    if (line.status == u"cancelled") continue;
    const auto due = dueMoment(line.dueDate);
    if (!due) continue;
    const QDate d = due->toLocalTime().date();
    // The zero-padded month makes text order equal to time order, which the sort at the end relies
    // on.
    const QString key = QString::number(d.year()) + u'-' + QString::number(d.month()).rightJustified(2, u'0');
    auto it = index.find(key);
    if (it == index.end()) {
      it = index.insert(key, months.size());
      months.push_back(
          {key, shortMonthName(d.month()) + u' ' + QString::number(d.year()), {}});
    }
    months[*it].lines.push_back(line);
  }
  std::stable_sort(months.begin(), months.end(),
                   [](const DueMonth &a, const DueMonth &b) { return a.key < b.key; });
  return months;
}

QString invoiceHead(const QString &title) {
  const qsizetype at = title.indexOf(u" — "_s);
  return (at < 0 ? title : title.left(at)).trimmed();
}

} // namespace kavrel
