/*
 * Joins a count and its noun; 0 and negative counts take the plural.
 */
#include "core/values/count_text.h"

namespace kavrel {

QString countText(qint64 count, const QString &word, const QString &plural) {
  return QString::number(count) + u' ' + (count == 1 ? word : plural.isEmpty() ? word + u's' : plural);
}

} // namespace kavrel
