/*
 * Stores the service's data in one SQLite database, creating its tables on opening and running
 * each statement as prepared text with bound values. A statement that fails becomes a DbError,
 * which the surrounding work turns into a rollback on its way out. Work objects nest: the first
 * opens a transaction and deeper ones open savepoints, with depth_ as their shared count, so they
 * have to end innermost first. Effects queued along the way carry the level that asked for them,
 * move outward as inner work is kept, and run after the outermost commit. Copies of the whole
 * store go through SQLite's backup calls and are refused while work is open.
 */
#include "service/db.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <sqlite3.h>
#include <utility>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {
// These run in order at every opening, and IF NOT EXISTS makes them pass over what a file already
// has. A column added to a CREATE TABLE here therefore never reaches an existing file by itself;
// it needs an entry in addedColumns too, as is_primary of guardians has. An index has to come
// after its table, as attendance_by_day does.
const char *const schema[] = {
    R"(CREATE TABLE IF NOT EXISTS schools (
         id TEXT PRIMARY KEY, name TEXT NOT NULL, slug TEXT NOT NULL UNIQUE,
         code TEXT NOT NULL UNIQUE COLLATE NOCASE, institution_type TEXT NOT NULL DEFAULT 'school',
         status TEXT NOT NULL DEFAULT 'active', timezone TEXT NOT NULL DEFAULT 'Asia/Kolkata'))",
    // schools whose present standing their own principal set; any other standing is the platform's
    "CREATE TABLE IF NOT EXISTS self_held_schools (school_id TEXT PRIMARY KEY REFERENCES schools(id))",
    R"(CREATE TABLE IF NOT EXISTS users (
         id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, full_name TEXT,
         password_salt TEXT NOT NULL, password_hash TEXT NOT NULL,
         is_superadmin INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1))",
    // the school whose page made a login (the platform's console acting in it included), which
    // alone sets its password or switches it off; a link never moves it. A login with no row here
    // is the platform's own, or one made before homes were kept
    R"(CREATE TABLE IF NOT EXISTS login_homes (
         user_id TEXT PRIMARY KEY REFERENCES users(id), school_id TEXT NOT NULL REFERENCES schools(id)))",
    R"(CREATE TABLE IF NOT EXISTS memberships (
         id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id),
         school_id TEXT NOT NULL REFERENCES schools(id), role TEXT NOT NULL,
         status TEXT NOT NULL DEFAULT 'active', login_id TEXT COLLATE NOCASE,
         UNIQUE (school_id, login_id)))",
    // one row per sign-in: its tokens carry its id, so ending it refuses them all
    R"(CREATE TABLE IF NOT EXISTS sessions (
         id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), ended INTEGER NOT NULL DEFAULT 0))",
    // sign-ins a school switched off for itself alone: their tokens for that school stay refused
    R"(CREATE TABLE IF NOT EXISTS school_session_cuts (
         session_id TEXT NOT NULL REFERENCES sessions(id), school_id TEXT NOT NULL,
         PRIMARY KEY (session_id, school_id)))",
    R"(CREATE TABLE IF NOT EXISTS refresh_tokens (
         token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id),
         session_id TEXT NOT NULL REFERENCES sessions(id),
         expires_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS classes (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, name TEXT NOT NULL, sort_order INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS sections (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, class_id TEXT NOT NULL REFERENCES classes(id),
         name TEXT NOT NULL, capacity INTEGER NOT NULL DEFAULT 40, class_teacher_id TEXT,
         assistant_teacher_id TEXT))",
    R"(CREATE TABLE IF NOT EXISTS subjects (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, class_id TEXT, name TEXT NOT NULL, code TEXT))",
    R"(CREATE TABLE IF NOT EXISTS academic_years (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, name TEXT NOT NULL, start_date TEXT,
         end_date TEXT, is_current INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS staff (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, user_id TEXT, employee_no TEXT NOT NULL,
         first_name TEXT NOT NULL, last_name TEXT, email TEXT, phone TEXT, designation TEXT NOT NULL,
         department TEXT, status TEXT NOT NULL DEFAULT 'active', profile TEXT NOT NULL DEFAULT '{}'))",
    R"(CREATE TABLE IF NOT EXISTS students (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, user_id TEXT, admission_no TEXT NOT NULL,
         first_name TEXT NOT NULL, last_name TEXT, gender TEXT, date_of_birth TEXT, roll_no TEXT,
         section_id TEXT REFERENCES sections(id), status TEXT NOT NULL DEFAULT 'active',
         profile TEXT NOT NULL DEFAULT '{}'))",
    // the section each login last admitted a pupil into: the rolls its admission renumbers
    R"(CREATE TABLE IF NOT EXISTS admitted_sections (
         school_id TEXT NOT NULL, user_id TEXT NOT NULL, section_id TEXT NOT NULL,
         PRIMARY KEY (school_id, user_id)))",
    // the employee each login last added: the one its Add Employee then makes a class teacher
    R"(CREATE TABLE IF NOT EXISTS added_staff (
         school_id TEXT NOT NULL, user_id TEXT NOT NULL, staff_id TEXT NOT NULL,
         PRIMARY KEY (school_id, user_id)))",
    R"(CREATE TABLE IF NOT EXISTS guardians (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, user_id TEXT, first_name TEXT NOT NULL,
         last_name TEXT, relation TEXT NOT NULL, phone TEXT, email TEXT, is_primary INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS student_guardians (
         student_id TEXT NOT NULL REFERENCES students(id), guardian_id TEXT NOT NULL REFERENCES guardians(id),
         PRIMARY KEY (student_id, guardian_id)))",
    R"(CREATE TABLE IF NOT EXISTS settings (
         school_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated_at TEXT NOT NULL,
         PRIMARY KEY (school_id, key)))",
    R"(CREATE TABLE IF NOT EXISTS school_hours (
         school_id TEXT PRIMARY KEY, start TEXT NOT NULL, end TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS attendance (
         school_id TEXT NOT NULL, person_type TEXT NOT NULL, person_id TEXT NOT NULL, date TEXT NOT NULL,
         status TEXT NOT NULL, section_id TEXT, marked_by TEXT,
         PRIMARY KEY (school_id, person_type, person_id, date)))",
    R"(CREATE TABLE IF NOT EXISTS holidays (
         school_id TEXT NOT NULL, date TEXT NOT NULL, end_date TEXT, name TEXT NOT NULL, sort_order INTEGER NOT NULL,
         id TEXT, type TEXT, description TEXT))",
    "CREATE INDEX IF NOT EXISTS attendance_by_day ON attendance (school_id, person_type, date)",
    R"(CREATE TABLE IF NOT EXISTS records (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, kind TEXT NOT NULL, data TEXT NOT NULL,
         created_at TEXT NOT NULL, updated_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS preferences (
         school_id TEXT NOT NULL, user_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
         PRIMARY KEY (school_id, user_id, key)))",
    R"(CREATE TABLE IF NOT EXISTS exams (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, section_id TEXT, data TEXT NOT NULL, created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS exam_papers (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, exam_id TEXT NOT NULL REFERENCES exams(id),
         position INTEGER NOT NULL, data TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS paper_marks (
         school_id TEXT NOT NULL, paper_id TEXT NOT NULL REFERENCES exam_papers(id), student_id TEXT NOT NULL,
         marks_obtained REAL, is_absent INTEGER NOT NULL DEFAULT 0, remarks TEXT,
         PRIMARY KEY (paper_id, student_id)))",
    R"(CREATE TABLE IF NOT EXISTS grading_schemes (
         id TEXT NOT NULL, school_id TEXT NOT NULL, data TEXT NOT NULL, seq INTEGER NOT NULL,
         PRIMARY KEY (school_id, id)))",
    R"(CREATE TABLE IF NOT EXISTS report_card_releases (
         school_id TEXT NOT NULL, section_id TEXT NOT NULL, term TEXT NOT NULL, published_at TEXT NOT NULL,
         PRIMARY KEY (school_id, section_id, term)))",
    R"(CREATE TABLE IF NOT EXISTS report_card_documents (
         document_no TEXT PRIMARY KEY, school_id TEXT NOT NULL, section_id TEXT NOT NULL, term TEXT NOT NULL,
         student_id TEXT NOT NULL, issued_at TEXT NOT NULL, revoked_at TEXT, reason TEXT, seq INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS records_by_kind ON records (school_id, kind, created_at)",
    // the teacher desk's rows (timetable, meetings, leave, payslips, notices ...), one JSON each
    R"(CREATE TABLE IF NOT EXISTS desk_rows (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, kind TEXT NOT NULL, owner TEXT,
         data TEXT NOT NULL, seq INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS desk_rows_by_kind ON desk_rows (school_id, kind, owner, seq)",
    R"(CREATE TABLE IF NOT EXISTS exam_attendance (
         school_id TEXT NOT NULL, exam_id TEXT NOT NULL, paper_id TEXT NOT NULL, student_id TEXT NOT NULL,
         status TEXT NOT NULL, PRIMARY KEY (paper_id, student_id)))",
    // each answered write's "Idempotency-Key" with its answer, kept in the write's own transaction
    R"(CREATE TABLE IF NOT EXISTS idempotency_keys (
         user_id TEXT NOT NULL, key TEXT NOT NULL, method TEXT NOT NULL, path TEXT NOT NULL,
         body_hash TEXT NOT NULL, status INTEGER NOT NULL, reply TEXT NOT NULL, created_at INTEGER NOT NULL,
         PRIMARY KEY (user_id, key)))",
    "CREATE INDEX IF NOT EXISTS idempotency_keys_by_age ON idempotency_keys (created_at)",
};

// Columns added to a table after it was first made: a database file an earlier stand-in wrote gains them.
const std::pair<const char *, const char *> addedColumns[] = {{"guardians", "is_primary INTEGER NOT NULL DEFAULT 0"}};

} // namespace

// A random UUID as 36 characters of text, hyphens kept, which serves both as a row id and as the
// unique part of a connection name.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Parsing with exceptions off marks bad text as discarded instead of throwing. A NULL column reads
// as empty text, which is no JSON either, so it also gives {}. Valid JSON of another type, such as
// [1], comes back as it is, so a caller that needs an object still has to check.
Json jsonColumn(const QVariant &v) {
  const QByteArray text = v.toString().toUtf8();
  Json j = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
  return j.is_discarded() ? Json::object() : j;
}

// Members are written in the order they were inserted, since Json is the ordered kind. dump()
// throws on a string that is not valid UTF-8.
QString jsonText(const Json &j) { return qstr(j.dump()); }

// Qt keeps connections in a registry by name, so each store takes a fresh name; two stores in one
// process would otherwise replace each other's connection.
Db::Db(const QString &path) : name_(u"standin-"_s + newId()) {
  db_ = QSqlDatabase::addDatabase(u"QSQLITE"_s, name_);
  db_.setDatabaseName(path);
  if (!db_.open()) throw DbError("cannot open the database: " + db_.lastError().text().toStdString());
  run(u"PRAGMA foreign_keys = ON"_s);
  createSchema();
}

// Qt wants no handle left on a connection when it is removed, hence the empty database assigned to
// db_ first. Queries returned by run() should be gone by then as well.
Db::~Db() {
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name_);
}

// One transaction covers every table and added column, so a failure part way leaves the file as it
// was.
void Db::createSchema() {
  atomically([&] {
    for (const char *statement : schema) run(QString::fromUtf8(statement));
    for (const auto &[table, column] : addedColumns) {
      // The column's name is the first word of its definition: "is_primary INTEGER NOT NULL
      // DEFAULT 0" gives "is_primary".
      const QString name = QString::fromLatin1(column).section(u' ', 0, 0);
      // A new file already has the column from its CREATE TABLE, so the lookup finds a row and
      // nothing is altered. In an older file there is no row, scalar() returns an invalid variant
      // and the column is added. SQLite accepts a NOT NULL column on an existing table only with a
      // default that is not null.
      if (!scalar(u"SELECT 1 FROM pragma_table_info(?) WHERE name = ?"_s, {QString::fromLatin1(table), name}).isValid())
        run(u"ALTER TABLE "_s + QString::fromLatin1(table) + u" ADD COLUMN "_s + QString::fromLatin1(column));
    }
  });
}

// Values fill the placeholders in order. The query returned has been executed but stands before
// its first row, so a reader calls next() before value().
QSqlQuery Db::run(const QString &sql, const QVariantList &binds) {
  QSqlQuery q(db_);
  if (!q.prepare(sql)) throw DbError("prepare failed: " + q.lastError().text().toStdString());
  for (const QVariant &v : binds) q.addBindValue(v);
  if (!q.exec()) throw DbError("statement failed: " + q.lastError().text().toStdString());
  return q;
}

// This opens no transaction of its own: if the third row fails, the first two stay written unless
// the caller wraps the call in atomically(). An empty list still prepares the statement, so faulty
// SQL throws even then.
void Db::runMany(const QString &sql, const QList<QVariantList> &rows) {
  QSqlQuery q(db_);
  if (!q.prepare(sql)) throw DbError("prepare failed: " + q.lastError().text().toStdString());
  for (const QVariantList &binds : rows) {
    // Binding by position, from 0, puts each row's values over those of the row before; a row
    // needs one value for each placeholder.
    for (qsizetype i = 0; i < binds.size(); ++i) q.bindValue(int(i), binds[i]);
    if (!q.exec()) throw DbError("statement failed: " + q.lastError().text().toStdString());
  }
}

// A row whose column is NULL gives a null but valid variant, so isValid() tells "no row" from "no
// value"; createSchema() depends on that.
QVariant Db::scalar(const QString &sql, const QVariantList &binds) {
  QSqlQuery q = run(sql, binds);
  return q.next() ? q.value(0) : QVariant();
}

namespace {

// The connection Qt's SQLite driver holds: the same library, linked once into the process.
sqlite3 *handleOf(const QSqlDatabase &db) {
  // The variant holds the sqlite3 pointer itself, so constData() points at that pointer and is
  // dereferenced once more below. The type name is checked first because the cast would be
  // undefined for another driver's handle.
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) throw DbError("the store is not SQLite");
  return *static_cast<sqlite3 *const *>(v.constData());
}

// Replaces everything in `to` with the pages of `from`. SQLite leaves an error in starting the
// backup on the destination, which is why that message is read from `to`.
void copyPages(sqlite3 *from, sqlite3 *to) {
  sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) throw DbError(std::string("cannot copy the store: ") + sqlite3_errmsg(to));
  // -1 asks for all remaining pages in one step, so success is SQLITE_DONE; SQLITE_OK would mean
  // that pages are still to come.
  const int step = sqlite3_backup_step(backup, -1);
  // Finishing comes first in the condition because it must happen even after a failed step, to
  // release the backup. Its own result does not report a busy or locked step, so the step's result
  // is checked as well.
  if (sqlite3_backup_finish(backup) != SQLITE_OK || step != SQLITE_DONE)
    throw DbError(std::string("cannot copy the store: ") + sqlite3_errstr(step));
}

// Copies the store to or from the file at `path`, opened with `flags` for this copy alone.
void copyWithFile(sqlite3 *store, const QString &path, int flags, bool toFile) {
  // SQLite usually hands back a handle even when opening fails, and it must be closed too. The
  // guard is therefore set before the result is checked; closing a null handle does nothing.
  sqlite3 *file = nullptr;
  const int opened = sqlite3_open_v2(path.toUtf8().constData(), &file, flags, nullptr);
  const auto close = qScopeGuard([&] { sqlite3_close(file); });
  if (opened != SQLITE_OK) throw DbError("cannot open " + path.toStdString() + ": " + sqlite3_errstr(opened));
  toFile ? copyPages(store, file) : copyPages(file, store);
}

} // namespace

// The depth check keeps a copy from being taken in the middle of unfinished writes. The flags
// create the file if it is absent, and an existing database there is overwritten.
void Db::saveTo(const QString &path) {
  if (depth_ != 0) throw DbError("a store is copied outside any work");
  copyWithFile(handleOf(db_), path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true);
}

// The file must already exist, as it is opened read-only and without the create flag.
// createSchema() is not run again, so the store takes the file's tables as they stand.
void Db::loadFrom(const QString &path) {
  if (depth_ != 0) throw DbError("a store is copied outside any work");
  copyWithFile(handleOf(db_), path, SQLITE_OPEN_READONLY, false);
}

// With no work open, depth_ is 0 and this becomes level 1, the transaction; opened inside that,
// the next is level 2 and issues "SAVEPOINT work2". The level in the name keeps open savepoints
// apart.
Db::Work::Work(Db &db) : db_(db), level_(db.depth_ + 1) {
  if (level_ == 1) {
    if (!db_.db_.transaction()) throw DbError("cannot begin a transaction");
  } else {
    db_.run(u"SAVEPOINT work"_s + QString::number(level_));
  }
  // Counted only once the transaction or savepoint is open: a constructor that throws gets no
  // destructor call, so nothing would lower the count again.
  db_.depth_ = level_;
}

// The effect is tagged with the innermost open level, so undoing that level drops it while effects
// asked for by outer work remain.
void Db::afterCommit(std::function<void()> effect) {
  if (depth_ == 0) return effect();
  effects_.emplace_back(depth_, std::move(effect));
}

// A second call does nothing. If the commit or release throws, done_ is still false, and the
// destructor then undoes the work.
void Db::Work::keep() {
  if (done_) return;
  if (level_ == 1) {
    if (!db_.db_.commit()) throw DbError("cannot commit");
  } else {
    db_.run(u"RELEASE SAVEPOINT work"_s + QString::number(level_));
  }
  // Both are settled before any effect runs: a throwing effect can no longer lead to a rollback of
  // committed work, and one that opens work of its own starts again at level 1.
  done_ = true;
  db_.depth_ = level_ - 1;
  // An effect asked for at level 3 becomes level 2 when that work is kept, then level 1, and runs
  // at the commit. Were level 2 undone instead, the effect would go with it.
  if (level_ > 1) {
    // kept with the outer work: its effects wait for that work's end
    for (auto &[level, effect] : db_.effects_)
      if (level >= level_) level = level_ - 1;
    return;
  }
  // The queue is emptied before the first effect runs, in the order they were asked for, so work
  // opened by an effect neither repeats these nor changes the list under the loop.
  for (auto &effect : std::exchange(db_.effects_, {})) effect.second();
}

Db::Work::~Work() {
  if (done_) return;
  // undoing must not throw; a failed statement that already ended the transaction leaves
  // nothing to undo
  if (level_ == 1) {
    db_.db_.rollback();
  } else {
    // A plain query is used because run() throws, and a throw from here during another exception's
    // unwinding would end the process.
    QSqlQuery q(db_.db_);
    const QString name = u"work"_s + QString::number(level_);
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so it is released as well.
    if (q.exec(u"ROLLBACK TO SAVEPOINT "_s + name)) q.exec(u"RELEASE SAVEPOINT "_s + name);
  }
  db_.depth_ = level_ - 1;
  // Undoing level 2 drops effects tagged 2 or higher and keeps those tagged 1, which still wait
  // for the transaction.
  std::erase_if(db_.effects_, [this](const auto &e) { return e.first >= level_; });
}

} // namespace kavrel::standin
