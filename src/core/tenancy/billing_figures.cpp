/*
 * Reads fee summaries, invoices and reply metadata and words them for the billing page. Numbers
 * pass through billingNumber, which gives 0 for anything missing or unreadable, so a line can
 * still be built from a partial reply. The collection line takes its rate from collectionRate and
 * its amounts and counts from the same summary object.
 */
#include "core/tenancy/billing_figures.h"

#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"

#include <QStringList>
#include <cmath>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Wide bounds: a figure past them is no figure a fee book holds.
const NumberRule kAny = markRule(1e15, -1e15);

// Counts are cut toward zero, not rounded: 3.9 gives 3.
qint64 count(const Json &summary, const char *key) { return qint64(std::trunc(billingNumber(summary, key))); }

} // namespace

double billingNumber(const Json &object, const char *key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number()) return boundedValue(*it, kAny).value_or(0);
  // Amounts sent as text take this path, under the same bounds as real numbers.
  return boundedValue(Json(fieldText(object, key).toStdString()), kAny).value_or(0);
}

int collectionRate(const Json &summary) {
  // A null rate counts as not sent and is computed below, while a sent 0 is kept. The contains
  // test must come before the indexing, because indexing a const object by a missing key is
  // undefined.
  if (summary.is_object() && summary.contains("collection_rate_pct") && !summary["collection_rate_pct"].is_null())
    return int(std::round(billingNumber(summary, "collection_rate_pct")));
  const double billed = billingNumber(summary, "total_billed");
  // Prevents a division by zero. With 600 billed and 400 collected, the next line gets 66.67 and
  // returns 67.
  if (billed == 0) return 0;
  return int(std::round(billingNumber(summary, "total_collected") * 100.0 / billed));
}

QString collectionLine(const Json &summary) {
  return QString::number(collectionRate(summary)) + u"% of "_s + platformInr(billingNumber(summary, "total_billed")) +
         u" collected · "_s + QString::number(count(summary, "paid_count")) + u" paid, "_s +
         QString::number(count(summary, "partial_count")) + u" part-paid, "_s +
         QString::number(count(summary, "unpaid_count")) + u" unpaid — across all "_s +
         QString::number(count(summary, "invoices")) + u" invoices"_s;
}

QString billingIntro(qint64 loaded, qint64 total) {
  QString text = u"Fee invoices raised across the platform"_s;
  // With 50 loaded of 120 the clause is added; when the rows reach or pass the total, the sentence
  // stays short.
  if (loaded < total)
    text += u" — the list shows the latest "_s + QString::number(loaded) + u" of "_s + QString::number(total) +
            u"; the totals cover all of them"_s;
  return text + u"."_s;
}

qint64 invoiceTotal(const Json &reply, qint64 rows) {
  if (!reply.is_object()) return rows;
  const Json meta = reply.value("meta", Json());
  // The row count stands in only when `meta` or its `total` is missing; a total that is there but
  // holds no number gives 0.
  if (!meta.is_object() || !meta.contains("total")) return rows;
  return qint64(std::trunc(billingNumber(meta, "total")));
}

StatusChip invoiceStatusChip(const Json &invoice) {
  const QString status = fieldText(invoice, "status");
  // Statuses are matched exactly, case included. An unfamiliar one is still shown, title-cased and
  // in a neutral tone.
  if (status == u"paid") return {u"Paid"_s, KvTone::ok};
  if (status == u"partial") return {u"Part-paid"_s, KvTone::warn};
  if (status == u"unpaid") return {u"Unpaid"_s, KvTone::danger};
  if (status.isEmpty()) return {u"—"_s, KvTone::neutral};
  return {platformTitleCase(status), KvTone::neutral};
}

QString invoiceSubtitle(const Json &invoice) {
  QStringList parts;
  const QString student = fieldText(invoice, "student_name");
  if (!student.isEmpty()) parts << student;
  const QString due = fieldText(invoice, "due_date");
  const QString day = platformShortDate(due.isEmpty() ? std::nullopt : std::optional<QString>(due));
  if (!day.isEmpty()) parts << day;
  const double paid = billingNumber(invoice, "amount_paid");
  // A zero or negative payment adds no part to the line.
  if (paid > 0) parts << u"paid "_s + platformInr(paid);
  return parts.join(u" · "_s);
}

bool invoiceMatches(const Json &invoice, const QString &query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  // The search covers the stored status, so "partial" finds an invoice whose chip reads
  // "Part-paid", but "part-paid" does not find it by status.
  for (const char *key : {"title", "student_name", "status"})
    if (fieldText(invoice, key).toLower().contains(q)) return true;
  return false;
}

} // namespace kavrel
