/*
 * Runs a paged SQL read and shapes its rows as JSON. The reply's total comes from a count query
 * and its items from a select, which share one set of filter values; the caller's function turns a
 * row into JSON.
 */
#include "service/list_query.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

Json pagedRows(Db &db, const Request &request, const ListQuery &query, const std::function<Json(QSqlQuery &)> &row) {
  const Page page = pageOf(request);
  const qint64 total = db.scalar(query.count, query.binds).toLongLong();
  QVariantList binds = query.binds;
  // The limit and offset go after the filter values, because Qt fills positional placeholders in
  // order; the count above ran without them.
  binds << page.limit << page.offset;
  QSqlQuery q = db.run(query.select, binds);
  Json rows = Json::array();
  while (q.next()) rows.push_back(row(q));
  return pagedReply(std::move(rows), total, page);
}

Json textOrNull(const QVariant &v) { return v.isNull() ? Json(nullptr) : Json(str(v.toString())); }

Json studentBasics(const QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["admission_no"] = str(q.value(1).toString());
  row["first_name"] = str(q.value(2).toString());
  row["last_name"] = textOrNull(q.value(3));
  row["gender"] = textOrNull(q.value(4));
  row["date_of_birth"] = textOrNull(q.value(5));
  row["roll_no"] = textOrNull(q.value(6));
  row["section_id"] = textOrNull(q.value(7));
  row["status"] = str(q.value(8).toString());
  row["user_id"] = textOrNull(q.value(9));
  row["profile"] = jsonColumn(q.value(10));
  return row;
}

Json withLoginEmail(Db &db, Json row) {
  const Json user = row.is_object() ? row.value("user_id", Json()) : Json();
  if (!user.is_string() || user.get<std::string>().empty()) return row;
  const QString email = db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {qstr(user.get<std::string>())}).toString();
  if (email.isEmpty()) return row;
  // The address needs an object to sit in, so a null profile is replaced by an empty one first.
  if (!row["profile"].is_object()) row["profile"] = Json::object();
  row["profile"]["loginEmail"] = str(email);
  return row;
}

// No value becomes a null variant of the string type, which Qt binds as SQL NULL.
QVariant nullable(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>()); }

} // namespace kavrel::standin
