/*
 * Gives each import a stamp and a fingerprint, and keeps in secure storage which rows went in. A
 * run starts with openImportRun under the fingerprint of its rows, then passes the changed
 * ImportRun to keepImportRun after each accepted row. The stamp kept there makes madeUpCode give a
 * row the same code on a retry.
 */
#include "features/imports/import_runs.h"

#include "core/session/secure_storage.h"
#include "core/values/clock.h"
#include "core/values/json.h"

#include <QCryptographicHash>
#include <algorithm>

namespace kavrel {

using namespace Qt::StringLiterals;

qint64 importStamp() {
  static qint64 last = 0;
  // With last at 1000 and the clock at 990 this gives 1001, so the stamps keep rising.
  last = std::max(last + 1, Clock::now().toMSecsSinceEpoch());
  return last;
}

QString madeUpCode(const QString &prefix, qint64 stamp, qint64 row) {
  return prefix + QString::number(stamp) + u'-' + QString::number(row);
}

QString importFingerprint(const QString &schoolId, const CsvRows &rows, const ImportPlacement &placement) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  // unit and record separators keep "a,b" + "c" apart from "a" + "b,c"
  h.addData(schoolId.toUtf8());
  h.addData(QByteArrayView("\x1d"));
  QStringList keys = placement.keys();
  // Sorted so that equal placements hash alike whatever order keys() returns.
  std::sort(keys.begin(), keys.end());
  for (const QString &k : keys) {
    h.addData(QString(k + u'=' + placement.value(k)).toUtf8());
    h.addData(QByteArrayView("\x1f"));
  }
  h.addData(QByteArrayView("\x1d"));
  for (const QStringList &row : rows) {
    for (const QString &cell : row) {
      h.addData(cell.toUtf8());
      h.addData(QByteArrayView("\x1f"));
    }
    // Ending each row keeps two rows of one cell apart from one row of two.
    h.addData(QByteArrayView("\x1e"));
  }
  return QString::fromLatin1(h.result().toHex());
}

QCoro::Task<ImportRun> openImportRun(QString key, QString file) {
  std::optional<QString> stored;
  try {
    stored = co_await secureStorage().read(key);
  } catch (...) {
  }
  if (stored)
    if (const std::optional<Json> j = tryParseJson(stored->toStdString());
        j && j->is_object() && strOf(*j, "file") == file && j->contains("stamp") && j->at("stamp").is_number_integer()) {
      ImportRun run{file, j->at("stamp").get<qint64>(), {}};
      if (j->contains("done") && (*j)["done"].is_array())
        for (const Json &row : (*j)["done"])
          if (row.is_number_integer()) run.done.insert(row.get<int>());
      co_return run;
    }
  co_return ImportRun{file, importStamp(), {}};
}

QCoro::Task<void> keepImportRun(QString key, ImportRun run) {
  QList<int> done = run.done.values();
  // A QSet has no fixed order; sorting makes equal sets give equal text.
  std::sort(done.begin(), done.end());
  Json rows = Json::array();
  for (int row : done) rows.push_back(row);
  const Json record{{"file", ss(run.file)}, {"stamp", run.stamp}, {"done", rows}};
  try {
    co_await secureStorage().write(key, qs(record.dump()));
  } catch (...) {
  }
}

} // namespace kavrel
