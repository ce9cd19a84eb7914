#pragma once
#include <QString>
#include <QtGlobal>

namespace kavrel {

// "1 student", "3 students": the count and its noun, "s" added for any count but 1 unless the
// plural is given ("1 entry", "2 entries").
QString countText(qint64 count, const QString &word, const QString &plural = {});

} // namespace kavrel
