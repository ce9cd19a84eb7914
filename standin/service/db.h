#pragma once
// The stand-in's SQLite store. Every statement is a fixed text with "?" placeholders; values
// only ever travel as bound parameters.
#include "service/http.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace kavrel::standin {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Db {
public:
  explicit Db(const QString &path); // ":memory:" for a store that ends with the process
  ~Db();
  Db(const Db &) = delete;
  Db &operator=(const Db &) = delete;

  // Runs one prepared statement; throws DbError on failure.
  QSqlQuery run(const QString &sql, const QVariantList &binds = {});
  // Runs one statement once per row of binds, prepared once (for seeding many rows).
  void runMany(const QString &sql, const QList<QVariantList> &rows);
  // The first row's first column, or an invalid variant when there is no row.
  QVariant scalar(const QString &sql, const QVariantList &binds = {});

  // The whole store page by page (SQLite's backup), outside any work: written to the file
  // `path`, or replacing this store with the file's. A copy is the same store, ids and all.
  void saveTo(const QString &path);
  void loadFrom(const QString &path);

  // All-or-nothing work: commits when `body` returns, rolls back when it throws. Inside other
  // work (a request's own transaction, above all) it is a savepoint: its writes are undone when
  // it throws and kept with the outer work otherwise, so only the outermost work commits.
  template <typename F> auto atomically(F body) -> decltype(body()) {
    Work work(*this);
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      work.keep();
    } else {
      auto result = body();
      work.keep();
      return result;
    }
  }

  // Runs `effect` once the work under way commits, and never if it is undone (a request's
  // answer that is not 2xx, a throw, a trial): for what a handler changes outside the store
  // (memory, held streams). Outside any work it runs at once.
  void afterCommit(std::function<void()> effect);

  // One piece of all-or-nothing work held open: undone unless keep() is called before it ends.
  class Work {
  public:
    explicit Work(Db &db);
    ~Work();
    Work(const Work &) = delete;
    Work &operator=(const Work &) = delete;
    void keep();

  private:
    Db &db_;
    int level_;
    bool done_ = false;
  };

private:
  int depth_ = 0; // open pieces of work: 0 is none, 1 the transaction, more are savepoints
  std::vector<std::pair<int, std::function<void()>>> effects_; // by the level of work that asked
  void createSchema();
  QString name_;
  QSqlDatabase db_;
};

QString newId();
// A JSON text column read back; an unreadable one reads as an empty object.
Json jsonColumn(const QVariant &v);
QString jsonText(const Json &j);

} // namespace kavrel::standin
