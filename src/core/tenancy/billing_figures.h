#pragma once
// The platform billing page's figures and words: fee invoice numbers read leniently, the
// collection rate and line, the opening sentence, invoice rows and the search.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QString>
#include <vector>

namespace kavrel {

// A JSON number as it is; otherwise the number its text holds, 0 when it holds none.
double billingNumber(const Json &object, const char *key);
// `collection_rate_pct` rounded when sent; else collected × 100 ÷ billed, 0 when nothing was billed.
int collectionRate(const Json &summary);
// "68% of ₹12,00,000 collected · 3 paid, 1 part-paid, 2 unpaid — across all 6 invoices".
QString collectionLine(const Json &summary);
// "Fee invoices raised across the platform", and when fewer rows than the total were read,
// how many of them the list shows; ends with a full stop.
QString billingIntro(qint64 loaded, qint64 total);
// The reply's `meta.total` cut to a whole number (the row count when it has none).
qint64 invoiceTotal(const Json &reply, qint64 rows);

struct StatusChip {
  QString text;
  KvTone tone;
};
StatusChip invoiceStatusChip(const Json &invoice);
// The student, the due day and what was paid, joined by " · ".
QString invoiceSubtitle(const Json &invoice);
bool invoiceMatches(const Json &invoice, const QString &query);

} // namespace kavrel
