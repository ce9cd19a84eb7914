#pragma once
// The one CSV reader: rows of untrimmed cell texts, with quoted cells that may hold commas,
// quotes and line breaks; rows whose cells are all blank are left out.
#include <QList>
#include <QString>
#include <QStringList>

namespace kavrel {

QList<QStringList> parseCsv(const QString &text);
// Trims the characters the importers treat as blank, the byte-order mark among them.
QString csvTrimmed(const QString &text);

} // namespace kavrel
