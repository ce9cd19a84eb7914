#pragma once
// Academic years, their terms and the school's holidays as the set-up screens show them, and
// every body those screens send. Plain functions over rows as the server sends them.
#include "core/values/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::setup {

struct AyTerm {
  QString id;
  Json data = Json::object();

  QString s(const char *key) const;
  QString name() const { return s("name"); }
  QString status() const { return s("status"); }
  QString range() const { return s("range"); }
  double weeks() const;
  double days() const;
};

struct AyYear {
  QString id;
  QString label;
  QString status; // "Current", "Past" or "Upcoming"
  QString range;
  int workingDays = 0;
  std::vector<AyTerm> terms; // newest first
  Json row = Json::object();
};

struct AyHoliday {
  QString id;
  Json data = Json::object();

  QString name() const;
  QString type() const;
  QString date() const;
};

// Text of a row member: missing, null or a non-text value that holds no date give "".
QString ayText(const Json &row, const char *key);

std::optional<QDate> ayParseDay(const QString &text);
QString ayFmtDate(const QString &text);
std::optional<QString> ayIsoOrNull(const QString &text);
// A value as a number: numbers as they are, numeric text read, anything else 0.
double ayNumber(const Json &value);
// 26 for 26.0, 12.5 as it is.
QString ayNumberText(double v);

std::vector<Json> ayNewestFirst(const std::vector<Json> &rows);
std::vector<AyTerm> ayTerms(const std::vector<Json> &rows);
QString ayYearStatus(const Json &row, const QDateTime &now);
QString ayRange(const QString &start, const QString &end);
int ayWorkingDays(const QString &start, const QString &end);
std::vector<AyYear> ayBuildYears(const std::vector<Json> &yearRows, const std::vector<Json> &termRows,
                                 const QDateTime &now);
std::vector<AyYear> ayFilterYears(const std::vector<AyYear> &years, const QString &period, const QString &query,
                                  const QString &status);
std::optional<QString> ayValidateYear(const QString &label, const QString &start, const QString &end);

Json ayYearCreateBody(const QString &label, const QString &start, const QString &end);
Json ayYearUpdateBody(const Json &values);
Json ayDuplicateYearBody(const QString &label);
Json ayNewTerm(const QString &yearId, const QString &name, const QString &start, const QString &end);
Json ayTermUpdate(const Json &current, const Json &values);

std::vector<AyHoliday> ayHolidays(const std::vector<Json> &rows);
Json ayHolidayCreate(const Json &values);
Json ayHolidayUpdate(const AyHoliday &holiday, const Json &values);
std::vector<std::pair<QString, int>> ayHolidayCounts(const std::vector<AyHoliday> &holidays);
std::vector<QStringList> ayCalendarRows(const std::vector<AyHoliday> &holidays, const std::vector<AyYear> &years);
QString ayCsv(const std::vector<QStringList> &rows);

} // namespace kavrel::setup
