/*
 * Runs a list query in two steps, a total and one page of rows, and holds two helpers that carry
 * null between JSON and SQL.
 */
#include "list_query.h"

namespace kavrel::standin {

Json pagedRows(Db &db, const Request &request, const ListQuery &query, const std::function<Json(QSqlQuery &)> &row) {
  const Page page = pageOf(request);
  const qint64 total = db.scalar(query.count, query.binds).toLongLong();
  QVariantList binds = query.binds;
  // Limit and offset go last, so the select's final two placeholders must take them in that order.
  binds << page.limit << page.offset;
  QSqlQuery q = db.run(query.select, binds);
  Json rows = Json::array();
  while (q.next()) rows.push_back(row(q));
  return pagedReply(std::move(rows), total, page);
}

Json textOrNull(const QVariant &v) { return v.isNull() ? Json(nullptr) : Json(str(v.toString())); }

QVariant nullable(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>()); }

} // namespace kavrel::standin
