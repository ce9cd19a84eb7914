#pragma once
// Reading CSV text: cells split by ",", rows by a line feed, a carriage return or both; a
// quoted cell may hold commas and line breaks, and "" inside it is one quote. Rows whose cells
// are all blank after trimming are dropped.
#include <QList>
#include <QString>
#include <QStringList>

namespace kavrel {

QList<QStringList> parseCsv(const QString &text);

} // namespace kavrel
