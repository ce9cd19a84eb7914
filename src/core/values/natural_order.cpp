/*
 * Compares two labels by cutting each into digit and non-digit runs and letting the first
 * differing pair decide.
 */
#include "core/values/natural_order.h"

#include <QRegularExpression>
#include <QStringList>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

QStringList runsOf(const QString &text) {
  static const QRegularExpression runs(u"(\\d+)|(\\D+)"_s);
  QStringList out;
  for (auto it = runs.globalMatch(text.toLower()); it.hasNext();) out << it.next().captured(0);
  return out;
}

int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

} // namespace

// A result of 0 does not mean equal texts: "A02" and "a2" tie. "Class 2" precedes "Class 10"
// because 2 < 10, where plain text would put "10" first. An empty text has no runs and sorts
// first.
int naturalCompare(const QString &a, const QString &b) {
  const QStringList x = runsOf(a), y = runsOf(b);
  for (qsizetype i = 0; i < x.size() && i < y.size(); ++i) {
    bool okX = false, okY = false;
    const qlonglong nx = x[i].toLongLong(&okX), ny = y[i].toLongLong(&okY);
    const bool digits = okX && okY && x[i].front().isDigit() && y[i].front().isDigit();
    const int c = digits ? (nx < ny ? -1 : (nx > ny ? 1 : 0)) : sign(QString::compare(x[i], y[i], Qt::CaseSensitive));
    if (c != 0) return c;
  }
  return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

} // namespace kavrel
