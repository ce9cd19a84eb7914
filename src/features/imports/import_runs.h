#pragma once
// What went in from one file of an import kind. Leaving mid-import, or a reply lost on the way,
// once left nothing behind: importing the same file again created the same staff or students
// twice, and a row without its own number got a new made-up code on every attempt. The record
// of the last file of each kind (in secure storage, erased at sign-out with the rest) lets a
// retry of that file send only the rows still missing, with the codes of the first attempt.
#include "core/files/csv.h"
#include "features/imports/import_specs.h"

#include <QSet>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

struct ImportRun {
  QString file;     // the fingerprint of what is imported, and where
  qint64 stamp = 0; // the stamp of the run's made-up codes
  QSet<int> done;   // the rows that went in, by their index from 0
};

// A stamp for made-up codes never handed out before in this run of the client, even when two
// imports start within one millisecond or the clock stands still.
qint64 importStamp();
// "IMP-" or "STU-", the stamp, "-" and the row's index or number.
QString madeUpCode(const QString &prefix, qint64 stamp, qint64 row);

// One text for the rows of a file in the school they go to, with their placement: the same file
// placed elsewhere (another school, class or session) is another import.
QString importFingerprint(const QString &schoolId, const CsvRows &rows, const ImportPlacement &placement);

// The record under `key` when it is of this file, else a new run of it with a fresh stamp. A
// record that cannot be read counts as none.
QCoro::Task<ImportRun> openImportRun(QString key, QString file);
// Writes the record; a failed write is ignored (the rows already sent stay sent).
QCoro::Task<void> keepImportRun(QString key, ImportRun run);

} // namespace kavrel
