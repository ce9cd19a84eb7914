#include "core/academic/report_card_texts.h"
#include "core/values/number_cell.h"

#include "core/academic/json_read.h"

#include <algorithm>

namespace kavrel::academic {

QString issueSummary(const ReportCardIssue &issue) {
  const qsizetype n = issue.documentNos.size();
  // The server's reprint count, kept within the cards issued: "-2 new" would be no count at all.
  const qint64 r = std::clamp<qint64>(issue.reprinted, 0, n);
  QString text = QString::number(n) + u" report card"_s + (n == 1 ? u""_s : u"s"_s);
  if (n >= 1) text += u" · "_s + issue.documentNos.first();
  if (n >= 2) text += u" – "_s + issue.documentNos.last();
  if (r != 0)
    text += u" ("_s + QString::number(n - r) + u" new, "_s + QString::number(r) +
            u" already issued — stored copy)"_s;
  return text;
}

QStringList releasedTerms(const Json &entries) {
  QStringList terms;
  for (const Json &e : listOr(entries)) {
    const QString t = textAt(e, "term");
    if (!t.isEmpty() && !terms.contains(t)) terms.append(t);
  }
  static const QStringList known = {u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};
  auto place = [](const QString &t) {
    const qsizetype i = known.indexOf(t);
    return i < 0 ? known.size() : i;
  };
  std::stable_sort(terms.begin(), terms.end(), [&](const QString &a, const QString &b) {
    const auto pa = place(a), pb = place(b);
    return pa != pb ? pa < pb : a < b;
  });
  return terms;
}

std::optional<QString> cardTermFor(const QStringList &terms, const QString &wanted) {
  if (terms.contains(wanted)) return wanted;
  if (terms.isEmpty()) return std::nullopt;
  return terms.last();
}

QString cardFigure(std::optional<double> value) {
  if (!value) return u"—"_s;
  return numberCell(*value);
}

QString cardPct(std::optional<double> value) { return value ? cardFigure(value) + u'%' : u"—"_s; }

std::optional<QString> cardRank(const ReportCard &card) {
  if (!card.rank) return std::nullopt;
  QString text = u"Rank "_s + QString::number(*card.rank);
  if (card.classSize) text += u" / "_s + QString::number(*card.classSize);
  return text;
}

std::optional<QString> cardAttendance(const ReportCard &card) {
  if (!card.attendancePct) return std::nullopt;
  return u"Attendance "_s + QString::number(card.attendancePresent.value_or(0)) + u'/' +
         QString::number(card.attendanceTotal.value_or(0)) + u" days ("_s + cardFigure(card.attendancePct) +
         u"%)"_s;
}

QString belowPassText(const QStringList &failedIn) {
  return failedIn.isEmpty() ? u"Result incomplete"_s : u"Below the pass mark in "_s + failedIn.join(u", "_s);
}

QStringList failedInOf(const Json &row) {
  QStringList names;
  if (!row.is_object()) return names;
  const auto it = row.find("failed_in");
  if (it == row.end() || !it->is_array()) return names;
  for (const Json &n : *it)
    if (!n.is_null()) names << textOf(n);
  return names;
}

std::optional<QString> cardFailReason(const ReportCard &card) {
  if (card.result != u"Fail") return std::nullopt;
  QStringList failed;
  for (const CardSubject &s : card.subjects)
    if (!s.passed) failed << s.subject;
  return belowPassText(failed);
}

QStringList reportCardSummaryColumns() {
  return {u"Student"_s, u"Total"_s, u"%"_s, u"Grade"_s, u"Result"_s, u"Rank"_s};
}

QStringList reportCardSummaryRow(const ReportCard &card) {
  return {card.studentName,
          card.hasResults() ? cardFigure(card.totalObtained) + u'/' + cardFigure(card.totalMax) : u"—"_s,
          cardPct(card.percentage),
          card.grade.value_or(u"—"_s),
          card.result.isEmpty() ? u"—"_s : card.result,
          card.rank ? QString::number(*card.rank) : u"—"_s};
}

} // namespace kavrel::academic
