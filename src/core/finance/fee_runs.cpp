/*
 * Turns configured fee heads and student records into a billing plan for one month.
 * configuredHeads cleans and filters the heads, feeRunStudents resolves class labels, and
 * feeRunLines pairs each student with the heads that are due and apply. planFeeRun then adds up
 * those lines and splits the due heads into billed and unmatched. The functions work on their
 * arguments alone, so the month and the current time come from the caller.
 */
#include "core/finance/fee_runs.h"
#include "core/values/month_names.h"

#include "core/finance/money_text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace kavrel {

namespace {

QString loose(const Json &v) { return v.is_null() ? QString() : textOf(v); }

Json member(const Json &map, const char *key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(key);
  return it == map.end() ? Json() : *it;
}

// Plain integers take the exact path; other text, or digits too long for 64 bits, goes to
// readNumber and becomes 0 when unreadable. configuredHeads then drops the head, since it keeps
// only amounts above 0.
double headAmount(const Json &v) {
  static const QRegularExpression whole(uR"(^[+-]?[0-9]+$)"_s);
  const QString t = loose(v).trimmed();
  if (whole.match(t).hasMatch()) {
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) return double(n);
  }
  return readNumber(t).value_or(0);
}


} // namespace

std::vector<FeeHead> configuredHeads(const Json &value) {
  std::vector<FeeHead> heads;
  const Json list = member(value, "heads");
  if (!list.is_array()) return heads;
  for (const Json &e : list) {
    if (!e.is_object()) continue;
    FeeHead h;
    h.name = loose(member(e, "name")).trimmed();
    h.amount = headAmount(member(e, "amount"));
    const Json freq = member(e, "freq");
    h.freq = freq.is_null() ? u"Monthly"_s : textOf(freq);
    h.applies = feeAppliesJoin(member(e, "applies"));
    // Only a literal JSON false turns these two flags off; a missing key or null leaves them on.
    h.mandatory = member(e, "mandatory") != Json(false);
    h.active = member(e, "active") != Json(false);
    if (!h.name.isEmpty() && h.amount > 0 && h.active) heads.push_back(h);
  }
  return heads;
}

QStringList feeAppliesList(const Json &applies) {
  QStringList pieces;
  if (applies.is_array()) {
    for (const Json &e : applies)
      pieces << loose(e);
  } else {
    static const QRegularExpression sep(uR"([,/])"_s);
    pieces = loose(applies).split(sep);
  }
  QStringList out;
  for (const QString &p : pieces)
    if (const QString t = p.trimmed(); !t.isEmpty()) out << t;
  return out;
}

bool meansAllClasses(const QString &entry) { return entry.toLower().startsWith(u"all"_s); }

// Entries meaning every class are removed before joining, so ["All Classes", "Class 1", "Class 1"]
// becomes "Class 1". An empty or absent list becomes "All Classes", which headAppliesTo reads as
// everyone.
QString feeAppliesJoin(const Json &applies) {
  QStringList kept;
  for (const QString &e : feeAppliesList(applies))
    if (!meansAllClasses(e) && !kept.contains(e)) kept << e;
  return kept.isEmpty() ? u"All Classes"_s : kept.join(u", "_s);
}

bool headDueIn(const FeeHead &head, const QDate &month) {
  const int m = month.month();
  if (head.freq == u"Monthly") return true;
  // Quarterly heads fall due in April, July, October and January, annual ones in April. The match
  // is exact, so any other frequency text is never due.
  if (head.freq == u"Quarterly") return m == 4 || m == 7 || m == 10 || m == 1;
  if (head.freq == u"Annually") return m == 4;
  return false;
}

bool headAppliesTo(const FeeHead &head, const QString &classLabel) {
  const QStringList entries = feeAppliesList(Json(ss(head.applies)));
  if (entries.isEmpty() || std::any_of(entries.begin(), entries.end(), meansAllClasses)) return true;
  const QString label = classLabel.trimmed().toLower();
  // A student without a known class is billed only for heads that apply to everyone.
  if (label.isEmpty()) return false;
  // An entry may name a class or one section of it: for "Class 1 · A" both "Class 1" and "Class 1
  // · A" match, but "Class 1 · B" does not.
  const QString base = label.section(u'·', 0, 0).trimmed();
  return std::any_of(entries.begin(), entries.end(), [&](const QString &e) {
    const QString entry = e.toLower();
    return entry == base || entry == label;
  });
}

std::vector<RunStudent> feeRunStudents(const std::vector<Json> &students,
                                       const QHash<QString, QString> &classOfSection) {
  std::vector<RunStudent> out;
  for (const Json &s : students) {
    if (loose(member(s, "status")) == u"inactive") continue;
    QStringList parts;
    for (const char *key : {"first_name", "last_name"})
      if (const QString p = loose(member(s, key)); !p.isEmpty()) parts << p;
    out.push_back(
        {classOfSection.value(loose(member(s, "section_id"))), loose(member(s, "id")), parts.join(u' ')});
  }
  return out;
}

std::vector<RunLine> feeRunLines(const std::vector<FeeHead> &heads, const QDate &month,
                                 const std::vector<RunStudent> &students) {
  std::vector<FeeHead> due;
  std::copy_if(heads.begin(), heads.end(), std::back_inserter(due),
               [&](const FeeHead &h) { return headDueIn(h, month); });
  std::vector<RunLine> lines;
  for (const RunStudent &s : students) {
    RunLine line{{}, s};
    for (const FeeHead &h : due)
      if (headAppliesTo(h, s.classLabel)) line.heads.push_back(h);
    // Students without a matching head get no line, which lets planFeeRun use the number of lines
    // as its student count.
    if (!line.heads.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

RunPlan planFeeRun(const std::vector<FeeHead> &heads, const QDate &month,
                   const std::vector<RunStudent> &students) {
  const std::vector<RunLine> lines = feeRunLines(heads, month, students);
  RunPlan plan;
  QSet<QString> billed;
  qint64 total = 0;
  for (const RunLine &l : lines) {
    for (const FeeHead &h : l.heads) {
      billed.insert(h.name);
      // Summing whole paise keeps fractions from drifting over many invoices; rupees are restored
      // once at the end.
      total += paiseOf(h.amount);
    }
    plan.invoiceCount += int(l.heads.size());
  }
  QSet<QString> seen;
  for (const FeeHead &h : heads) {
    // Heads not due this month are skipped, so a name shared with such a head is no conflict.
    if (!headDueIn(h, month)) continue;
    // The run keeps one fee item per name, so two heads of one name would be billed at one
    // amount and the plan would not show what is raised.
    if (seen.contains(h.name) && !plan.problem)
      plan.problem = u"More than one fee head due this month is named \""_s + h.name +
                     u"\" — give each head its own name in Fee Structure before raising invoices."_s;
    seen.insert(h.name);
    (billed.contains(h.name) ? plan.dueHeads : plan.unmatchedHeads).push_back(h);
  }
  plan.studentCount = int(lines.size());
  plan.totalAmount = rupeesOf(total);
  return plan;
}

QString periodTitle(const FeeHead &head, const QDate &month) {
  return head.name + u" — "_s + monthName(month.month()) + u' ' +
         QString::number(month.year());
}

QDate defaultFeeDueDate(const QDate &month, const QDateTime &today) {
  const QDate tenth(month.year(), month.month(), 10);
  // With today at 15 April, a run for April is due on the 25th; on 10 April itself the 10th still
  // stands.
  if (tenth < today.date()) return today.addSecs(10 * 24 * 3600).date();
  return tenth;
}

// A fee due today is not past; the day is taken from local time even when now is given in UTC.
bool feeDueIsPast(const QDate &dueDate, const QDateTime &now) { return dueDate < now.toLocalTime().date(); }

Json moneyJson(double amount) {
  // 1500.0 is sent as 1500 while 1500.5 stays a double. The size limit keeps the conversion to
  // qint64 within range.
  if (std::isfinite(amount) && amount == std::trunc(amount) && std::fabs(amount) < 1e15)
    return qint64(amount);
  return amount;
}

} // namespace kavrel
