#pragma once
// The stand-in's SQLite store. Every statement is a fixed text with "?" placeholders; values
// only ever travel as bound parameters.
#include "service/http.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <stdexcept>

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

  // All-or-nothing work: commits when `body` returns, rolls back when it throws.
  template <typename F> auto atomically(F body) -> decltype(body()) {
    begin();
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
        commit();
      } else {
        auto result = body();
        commit();
        return result;
      }
    } catch (...) {
      rollback();
      throw;
    }
  }

private:
  void begin();
  void commit();
  void rollback();
  void createSchema();
  QString name_;
  QSqlDatabase db_;
};

QString newId();
// A JSON text column read back; an unreadable one reads as an empty object.
Json jsonColumn(const QVariant &v);
QString jsonText(const Json &j);

} // namespace kavrel::standin
