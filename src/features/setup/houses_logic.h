#pragma once
// Houses as the server sends them and the rules over a list of them: colours, figures, the
// leaderboard, the members summary with its pages and totals, the two exports, the house form's
// body, and the bodies of assigning, awarding and importing.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace kavrel::setup {

struct House {
  QString id;
  QString name;
  QString color;
  std::optional<QString> master;
  qint64 members = 0, points = 0, senior = 0, middle = 0, junior = 0, male = 0, female = 0;

  // Throws std::runtime_error when `master` is neither text nor null.
  static House fromJson(const Json &row);
  qint64 counter(const QString &key) const;
};

inline const QStringList kHouseColours{u"blue"_s, u"green"_s, u"red"_s, u"amber"_s, u"violet"_s, u"rose"_s};

QString normHouseColour(const QString &colour);
Argb houseColour(const QString &colour);

struct HouseKpis {
  int houses = 0;
  qint64 students = 0;
  qint64 points = 0;
  std::optional<House> leader;
  double average = 0;
};

struct HouseShare {
  House house;
  double pct = 0;
};

struct HouseTotals {
  qint64 members = 0, senior = 0, middle = 0, junior = 0, male = 0, female = 0;
  double average = 0;
};

struct HousePage {
  int first = 0, last = 0, page = 1, pages = 1;
  std::vector<House> rows;
};

std::vector<House> houseLeaderboard(const std::vector<House> &houses);
HouseKpis houseKpis(const std::vector<House> &houses);
std::vector<House> houseSummaryRows(const std::vector<House> &houses, const QString &level, const QString &house,
                                    const QString &query);
HouseTotals houseTotals(const std::vector<House> &rows);
HousePage housePage(const std::vector<House> &rows, int page);
std::vector<HouseShare> houseShares(const std::vector<House> &houses);
// Points per member with two decimals, "0.00" without members.
QString houseAverage(qint64 points, qint64 members);
QList<QStringList> houseReportCsvRows(const std::vector<House> &houses);
QList<QStringList> houseSummaryCsvRows(const std::vector<House> &houses);
inline const QStringList kHouseReportHeader{u"Rank"_s, u"House"_s, u"Master"_s, u"Members"_s, u"Points"_s, u"Avg Points"_s,
                                            u"Share %"_s};
inline const QStringList kHouseSummaryHeader{u"House"_s,  u"Master"_s, u"Members"_s, u"Senior"_s,
                                             u"Middle"_s, u"Junior"_s, u"Male"_s,    u"Female"_s,
                                             u"Points"_s, u"Avg Points"_s, u"Color"_s};

// The body of the house form, or its first problem. `keptColour` is the stored colour of an
// edited house whose colour was not touched: it is sent as stored, whatever its spelling.
std::variant<Json, QString> houseFormBody(const QString &name, const QString &colour, const QString &master,
                                          const QString &members, const QString &points,
                                          const std::optional<QString> &keptColour = std::nullopt);

std::optional<Json> assignStudentsBody(const House &house, const QString &count, const QString &level,
                                       const QString &gender);
std::optional<Json> awardPointsBody(const House &house, const QString &points);

using CsvRecord = std::vector<std::pair<QString, QString>>; // header name → cell, in header order
std::vector<CsvRecord> parseHouseCsv(const QString &text);

struct HouseImportEntry {
  Json body;
  std::optional<QString> id;
};
struct HouseImportPlan {
  std::vector<HouseImportEntry> entries;
  std::optional<QString> problem; // a cell that is not a plain number: nothing is sent
};
HouseImportPlan houseImportPlan(const std::vector<CsvRecord> &rows, const std::vector<House> &houses);

} // namespace kavrel::setup
