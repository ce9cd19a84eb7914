#include "records/desk_rows.h"

#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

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

void saveDeskRow(Db &db, const QString &school, const QString &id, const Json &data) {
  db.run(u"UPDATE desk_rows SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), school, id});
}

void insertDeskRow(Db &db, const QString &school, const char *kind, const QString &owner, const Json &data) {
  const qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {school}).toLongLong();
  db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
         {qstr(data["id"].get<std::string>()), school, QString::fromLatin1(kind), owner, jsonText(data), seq});
}

} // namespace kavrel::standin
