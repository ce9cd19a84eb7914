// The platform administrator's view of the school fee invoices raised on every school: the
// summary across them and the latest invoices, filtered by how far each is paid.
#include "college/college_store.h"
#include "fees/fee_store.h"
#include "service/paging.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

void requirePlatformAdmin(Service &s, const Request &r) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 0)
    fail(403, u"Choose a school first."_s);
}

// Unpaid bills read "unpaid" whether or not their due date has passed.
const QString kShown = u"CASE WHEN status IN ('pending', 'overdue') THEN 'unpaid' ELSE status END"_s;

} // namespace

// The schools' own fee totals added up, so a school's billing and the platform's tell one figure;
// the counts by how far each live invoice is paid.
Reply platformFeeSummary(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const FeeTotals t = feeTotals(s.db, QString());
  QSqlQuery q = s.db.run(u"SELECT COALESCE(SUM("_s + kShown + u" = 'paid'), 0), COALESCE(SUM("_s + kShown +
                             u" = 'partial'), 0), COALESCE(SUM("_s + kShown + u" = 'unpaid'), 0) FROM invoices WHERE status <> 'cancelled'"_s);
  q.next();
  qint64 paid = q.value(0).toLongLong(), partial = q.value(1).toLongLong(), unpaid = q.value(2).toLongLong();
  // the colleges' semester invoices count as theirs
  for (QSqlQuery c = s.db.run(u"SELECT id FROM schools WHERE institution_type = 'college'"_s); c.next();) {
    const college::CollegeFees f = college::collegeFees(college::load(s.db, c.value(0).toString()));
    paid += f.paid;
    partial += f.partial;
    unpaid += f.invoices - f.paid - f.partial;
  }
  Json reply = Json::object();
  reply["total_billed"] = rupeesJson(t.billed);
  reply["total_collected"] = rupeesJson(t.collected);
  reply["outstanding"] = rupeesJson(t.outstanding);
  reply["collection_rate_pct"] = t.billed ? double(t.collected) * 100.0 / double(t.billed) : 0.0;
  reply["paid_count"] = paid;
  reply["partial_count"] = partial;
  reply["unpaid_count"] = unpaid;
  reply["invoices"] = t.invoices;
  return {200, reply};
}

Reply platformInvoices(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const Page page = pageOf(r);
  const QString filter = r.arg(u"status_filter"_s).value_or(QString()).trimmed();
  const QVariant wanted = filter.isEmpty() ? QVariant() : QVariant(filter);
  // every invoice issued is listed, a cancelled one under its own status; the filters pick by payment
  const QString where = u" FROM invoices WHERE (? IS NULL OR "_s + kShown + u" = ?)"_s;
  const qint64 total = s.db.scalar(u"SELECT COUNT(*)"_s + where, {wanted, wanted}).toLongLong();
  QSqlQuery q = s.db.run(u"SELECT id, title, student_name, due_date, amount, amount_paid, "_s + kShown + where +
                             u" ORDER BY created_at DESC, seq DESC LIMIT ? OFFSET ?"_s,
                         {wanted, wanted, page.limit, page.offset});
  Json rows = Json::array();
  while (q.next()) {
    Json row = Json::object();
    row["id"] = str(q.value(0).toString());
    row["title"] = str(q.value(1).toString());
    row["student_name"] = q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()));
    row["due_date"] = q.value(3).isNull() ? Json() : Json(str(q.value(3).toString()));
    row["amount"] = rupeesJson(q.value(4).toLongLong());
    row["amount_paid"] = rupeesJson(q.value(5).toLongLong());
    row["status"] = str(q.value(6).toString());
    rows.push_back(std::move(row));
  }
  return {200, pagedReply(std::move(rows), total, page)};
}

} // namespace kavrel::standin
