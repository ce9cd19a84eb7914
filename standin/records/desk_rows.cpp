/*
 * Reads and writes a school's JSON rows in desk_rows and works out from them which leave requests
 * overlap. insertDeskRow numbers the rows with seq, and deskRows reads them back in that order, so
 * standingLeaveOver, which scans through deskRows, answers the earliest added match. The day
 * helpers turn the stored ISO days into words for messages.
 */
#include "records/desk_rows.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

// Only an invalid QVariant means every owner; one holding an empty string still filters, on an
// empty owner.
std::vector<DeskRow> deskRows(Db &db, const QString &school, const char *kind, const QVariant &owner) {
  QSqlQuery q = owner.isValid()
                    ? db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = ? AND owner = ? ORDER BY seq"_s,
                             {school, QString::fromLatin1(kind), owner})
                    : db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = ? ORDER BY seq"_s,
                             {school, QString::fromLatin1(kind)});
  std::vector<DeskRow> out;
  while (q.next()) out.push_back({q.value(0).toString(), jsonColumn(q.value(1))});
  return out;
}

std::optional<DeskRow> deskRowById(Db &db, const QString &school, const char *kind, const QString &id) {
  QSqlQuery q = db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = ? AND id = ?"_s,
                       {school, QString::fromLatin1(kind), id});
  if (!q.next()) return std::nullopt;
  return DeskRow{q.value(0).toString(), jsonColumn(q.value(1))};
}

// Replaces the whole document, so pass the complete row and not just the changed members. An id
// with no row changes nothing and raises no error here.
void saveDeskRow(Db &db, const QString &school, const QString &id, const Json &data) {
  db.run(u"UPDATE desk_rows SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), school, id});
}

// `data` must already hold "id" as a string, since it becomes the row's key.
void insertDeskRow(Db &db, const QString &school, const char *kind, const QString &owner, const Json &data) {
  // The number runs across all kinds of the school: after a row with seq 7 of any kind the next
  // gets 8, and a school's first row gets 1.
  const qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {school}).toLongLong();
  db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
         {qstr(data["id"].get<std::string>()), school, QString::fromLatin1(kind), owner, jsonText(data), seq});
}

namespace {

QString member(const Json &row, const char *key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

} // namespace

std::optional<DeskRow> standingLeaveOver(Db &db, const QString &school, const char *kind, const char *personKey,
                                         const QString &personId, const QString &from, const QString &to) {
  for (DeskRow &row : deskRows(db, school, kind)) {
    if (member(row.data, personKey) != personId) continue;
    const QString status = member(row.data, "status").toLower();
    // a request without a status is pending
    if (!status.isEmpty() && status != u"pending" && status != u"approved") continue;
    // Cut to the day, because a longer stamp such as "2027-01-05T09:00" would sort after
    // "2027-01-05" and miss a shared last day.
    const QString first = member(row.data, "from_date").left(10);
    QString last = member(row.data, "to_date").left(10);
    // A request without an end covers its first day only. Leave from 3 to 5 January overlaps 5 to
    // 7 January, since 3 <= 7 and 5 <= 5.
    if (last.isEmpty()) last = first;
    if (first.isEmpty()) continue;
    // ISO days compare as text
    if (first <= to && from <= last) return std::move(row);
  }
  return std::nullopt;
}

QString dayInWords(const QString &iso) {
  // The C locale below keeps the month names English whatever the machine's language.
  const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
  return d.isValid() ? QLocale::c().toString(d, u"d MMM yyyy"_s) : iso;
}

QString leaveDaysText(const Json &row) {
  const QString first = member(row, "from_date"), last = member(row, "to_date");
  if (last.isEmpty() || last.left(10) == first.left(10)) return dayInWords(first);
  return dayInWords(first) + u" to "_s + dayInWords(last);
}

} // namespace kavrel::standin
