#pragma once
// One paged read of a school's table: a count and a page of rows in a fixed order.
#include "service/db.h"
#include "service/paging.h"

#include <functional>

namespace kavrel::standin {

struct ListQuery {
  QString count;  // SELECT COUNT(*) ... with the filter placeholders
  QString select; // SELECT ... with the filter placeholders, then "LIMIT ? OFFSET ?"
  QVariantList binds;
};

Json pagedRows(Db &db, const Request &request, const ListQuery &query, const std::function<Json(QSqlQuery &)> &row);
Json textOrNull(const QVariant &v);
// A student's own columns as every student reply gives them, read from the first eleven of a
// row selected as: id, admission_no, first_name, last_name, gender, date_of_birth, roll_no,
// section_id, status, user_id, profile.
Json studentBasics(const QSqlQuery &q);
// A student row whose record has a login names the address it signs in with as its profile's
// `loginEmail`, whichever page made the login (the login's own address holds).
Json withLoginEmail(Db &db, Json row);
// The order every read of a student's guardians lists them in: the primary first, then as they
// were linked (on guardians `g` joined through student_guardians `sg`).
inline QString guardianOrder() { return QStringLiteral("g.is_primary DESC, sg.rowid"); }
QVariant nullable(const std::optional<QString> &v);

} // namespace kavrel::standin
