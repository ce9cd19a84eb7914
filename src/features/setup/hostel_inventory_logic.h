#pragma once
// The hostel and inventory set-up overviews: blocks with the room register's tallies and their
// totals, inventory categories with their product counts, the store filter and both exports.
#include "core/values/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavrel::setup {

// A number from a record: numbers as they are, numeric text read, anything else 0.
double setupNum(const Json &value);
// 12 for 12.0, 2.5 as it is.
QString setupNumText(double v);
QString pctText(double v, int digits = 2);
// The row's data object; throws when it is present but not an object.
Json recordData(const Json &row);

struct HostelBlock {
  QString id, name, type, warden, status;
  double rooms = 0, beds = 0, occupied = 0;
  Json data = Json::object();
  int pct() const;
  bool isGirls() const { return type == u"Girls"_s; }
  static HostelBlock fromRow(const Json &row);
};

struct HostelTotals {
  int blocks = 0;
  double rooms = 0, beds = 0, occupied = 0;
  double occupiedPct() const { return beds <= 0 ? 0 : occupied / beds * 100.0; }
  double vacantPct() const { return 100.0 - occupiedPct(); }
  double vacant() const { return beds - occupied; }
};

std::vector<HostelBlock> hostelBlocks(const std::vector<Json> &rows);
std::vector<HostelBlock> withRoomTallies(const std::vector<HostelBlock> &blocks, const std::vector<Json> &tallies);
HostelTotals hostelTotals(const std::vector<HostelBlock> &blocks);
QList<QStringList> hostelCsvRows(const std::vector<HostelBlock> &blocks);
inline const QStringList kHostelHeader{u"Block"_s,    u"Type"_s,   u"Rooms"_s,  u"Capacity"_s,
                                       u"Occupied"_s, u"Vacant"_s, u"Warden"_s, u"Status"_s};

struct InvCategory {
  QString id, name, code, description, store;
  bool enabled = true;
  static InvCategory fromData(const Json &data, const QString &id = {});
};

struct InventoryTotals {
  int categories = 0, stores = 0, units = 0, suppliers = 0;
};

std::vector<InvCategory> invCategories(const std::vector<Json> &rows);
std::vector<InvCategory> invCategoriesFromData(const std::vector<Json> &data);
QHash<QString, int> productCountsByCategory(const std::vector<Json> &rows);
std::vector<InvCategory> filterCategories(const std::vector<InvCategory> &categories, const QString &query,
                                          const QString &store);
QStringList invStoreNames(const std::vector<InvCategory> &categories, const std::vector<Json> &storeRows);
QList<QStringList> inventoryCsvRows(const std::vector<InvCategory> &categories, const QHash<QString, int> &counts);
inline const QStringList kInventoryHeader{u"Category"_s,      u"Code"_s,       u"Description"_s,
                                          u"Default Store"_s, u"Item Count"_s, u"Status"_s};

} // namespace kavrel::setup
