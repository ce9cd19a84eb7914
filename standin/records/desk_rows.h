#pragma once
// The teacher desk's table of JSON rows (one kind each, an owner, kept in insertion order),
// read and written the same way by every area that keeps its rows there.
#include "service/db.h"
#include "service/http.h"

#include <QVariant>
#include <optional>
#include <vector>

namespace kavrel::standin {

struct DeskRow {
  QString id;
  Json data;
};

// A school's rows of one kind, oldest first; only those of `owner` when it is given.
std::vector<DeskRow> deskRows(Db &db, const QString &school, const char *kind, const QVariant &owner = QVariant());
std::optional<DeskRow> deskRowById(Db &db, const QString &school, const char *kind, const QString &id);
void saveDeskRow(Db &db, const QString &school, const QString &id, const Json &data);
// `data` carries its own "id".
void insertDeskRow(Db &db, const QString &school, const char *kind, const QString &owner, const Json &data);

// Leave is kept as desk rows ("staff_leave", "student_leave"). The first request of the person
// (`personKey` = `personId`) still standing (pending or approved) that shares a day with
// from..to (yyyy-MM-dd, both included), if any.
std::optional<DeskRow> standingLeaveOver(Db &db, const QString &school, const char *kind, const char *personKey,
                                         const QString &personId, const QString &from, const QString &to);
// "3 Jan 2027" or "3 Jan 2027 to 5 Jan 2027": the days of a leave request in a sentence.
QString leaveDaysText(const Json &row);
// "3 Jan 2027" for a day kept as yyyy-MM-dd (a longer stamp is read by its day); anything else as it is.
QString dayInWords(const QString &iso);

} // namespace kavrel::standin
