// The platform administrator's view of the school fee invoices raised on every school: the
// summary across them and the latest of those same invoices, filtered by how far each is paid.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "fees/fee_store.h"
#include "service/paging.h"
#include "service/routes.h"

#include <algorithm>
#include <cmath>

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

// The invoices the summary counts: every school's live ones and the colleges' semester invoices,
// the latest first, so the list's total and the summary's count are one figure.
Reply platformInvoices(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const Page page = pageOf(r);
  const QString filter = r.arg(u"status_filter"_s).value_or(QString()).trimmed();
  const auto shown = [](const QString &status) {
    return status == u"pending" || status == u"overdue" ? u"unpaid"_s : status;
  };
  struct Row {
    QString at;
    qint64 seq;
    Json json;
  };
  std::vector<Row> rows;
  QSqlQuery q = s.db.run(
      u"SELECT id, title, student_name, due_date, amount, amount_paid, status, created_at, seq FROM invoices "
      "WHERE status <> 'cancelled'"_s);
  while (q.next()) {
    const QString status = shown(q.value(6).toString());
    if (!filter.isEmpty() && status != filter) continue;
    Json row = Json::object();
    row["id"] = str(q.value(0).toString());
    row["title"] = str(q.value(1).toString());
    row["student_name"] = q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()));
    row["due_date"] = q.value(3).isNull() ? Json() : Json(str(q.value(3).toString()));
    row["amount"] = rupeesJson(q.value(4).toLongLong());
    row["amount_paid"] = rupeesJson(q.value(5).toLongLong());
    row["status"] = str(status);
    rows.push_back({q.value(7).toString(), q.value(8).toLongLong(), std::move(row)});
  }
  for (QSqlQuery c = s.db.run(u"SELECT id FROM schools WHERE institution_type = 'college'"_s); c.next();)
    for (const Json &inv :
         college::semesterInvoices(s.db, c.value(0).toString(), std::nullopt).value_or(Json::array())) {
      // an overdue one reads unpaid, as a school's does; a cancelled one is left out as a school's is
      const QString status = shown(college::text(inv, "status"));
      if (status == u"cancelled" || (!filter.isEmpty() && status != filter)) continue;
      Json row = Json::object();
      for (const char *key : {"id", "title", "student_name", "due_date"})
        row[key] = inv[key];
      row["amount"] = rupeesJson(std::llround(college::number(inv, "amount") * 100));
      row["amount_paid"] = rupeesJson(std::llround(college::number(inv, "amount_paid") * 100));
      row["status"] = str(status);
      rows.push_back({college::text(inv, "created_at"), 0, std::move(row)});
    }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row &a, const Row &b) { return a.at != b.at ? a.at > b.at : a.seq > b.seq; });
  Json all = Json::array();
  for (Row &row : rows)
    all.push_back(std::move(row.json));
  return {200, pageOfAll(all, page)};
}

} // namespace kavrel::standin
