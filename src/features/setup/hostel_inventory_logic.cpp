/*
 * Turns loosely typed JSON records into hostel blocks and inventory categories, then derives
 * tallies, totals, filters and CSV rows from them. Text and numbers are read leniently, with
 * missing values becoming empty or 0, while a record whose data has the wrong shape throws and
 * fails the whole list. Hostel data passes from hostelBlocks() through withRoomTallies() to
 * hostelTotals() and hostelCsvRows(). The functions keep no state between calls and return new
 * values, leaving their inputs unchanged.
 */
#include "features/setup/hostel_inventory_logic.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace kavrel::setup {

namespace {

QString textHostelInventory(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  return it == map.end() || it->is_null() ? QString() : textOf(*it);
}

// A missing key, a null and unreadable text give 0 alike, so callers cannot tell "none" from
// "unknown".
double num(const Json &map, const char *key) {
  if (!map.is_object()) return 0;
  auto it = map.find(key);
  return it == map.end() ? 0 : setupNum(*it);
}

} // namespace

double setupNum(const Json &value) {
  if (value.is_number()) return value.get<double>();
  const QString t = value.is_null() ? QString() : textOf(value).trimmed();
  // Plain decimals pass, so " 12.5 " gives 12.5 and ".5" gives 0.5. Exponents, separators and
  // units do not: "1e3", "1,200" and "12 beds" give 0.
  static const QRegularExpression plain(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
  if (!plain.match(t).hasMatch()) return 0;
  return t.toDouble();
}

QString setupNumText(double v) {
  // The bound keeps the cast well inside qint64, where an out-of-range double would be undefined
  // behaviour. Whole values from 1e15 up take the general format below.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

QString pctText(double v, int digits) { return fixedText(v, digits); }

Json recordData(const Json &row) {
  if (!row.is_object()) return Json::object();
  auto it = row.find("data");
  if (it == row.end() || it->is_null()) return Json::object();
  if (!it->is_object()) throw std::runtime_error("A record's data is not an object.");
  return *it;
}

// Without beds the answer is 0, which avoids a division by zero. The result is not capped: 45 of
// 60 gives 75, but 66 of 60 gives 110, so a caller drawing a bar must clamp it.
int HostelBlock::pct() const {
  if (beds <= 0) return 0;
  return int(std::round(occupied / beds * 100.0));
}

// The bed count is stored under "capacity" in the record, unlike the "beds" key of a room tally.
HostelBlock HostelBlock::fromRow(const Json &row) {
  const Json data = recordData(row);
  HostelBlock b;
  b.id = textHostelInventory(row, "id");
  b.name = textHostelInventory(data, "name");
  b.type = textHostelInventory(data, "type");
  b.warden = textHostelInventory(data, "warden");
  b.status = textHostelInventory(data, "status");
  b.rooms = num(data, "rooms");
  b.beds = num(data, "capacity");
  b.occupied = num(data, "occupied");
  b.data = data;
  return b;
}

std::vector<HostelBlock> hostelBlocks(const std::vector<Json> &rows) {
  std::vector<HostelBlock> out;
  for (const Json &row : rows) out.push_back(HostelBlock::fromRow(row));
  return out;
}

// Matches tallies to blocks by trimmed, lower-case name, so " Block A" meets "block a". A tally
// replaces the record's own figures, and a block without one drops to 0. Tallies that match no
// block follow as extra rows, in the order first seen.
std::vector<HostelBlock> withRoomTallies(const std::vector<HostelBlock> &blocks, const std::vector<Json> &tallies) {
  QStringList order;
  QHash<QString, Json> byKey;
  for (const Json &t : tallies) {
    const QString key = textHostelInventory(t, "block").trimmed().toLower();
    if (!byKey.contains(key)) order << key;
    // A repeated key overwrites, so the last tally wins while its place in the order stays that of
    // the first.
    byKey.insert(key, t);
  }
  std::vector<HostelBlock> out;
  for (HostelBlock b : blocks) {
    const QString key = b.name.trimmed().toLower();
    // take() removes the tally, so a second block of the same name gets a null and counts 0
    // instead of adding the same beds to the totals twice. What remains afterwards is the
    // unmatched set.
    const Json t = byKey.take(key);
    b.rooms = num(t, "rooms");
    b.beds = num(t, "beds");
    b.occupied = num(t, "occupied");
    out.push_back(std::move(b));
  }
  for (const QString &key : order) {
    if (!byKey.contains(key)) continue;
    const Json t = byKey.value(key);
    HostelBlock b;
    b.name = textHostelInventory(t, "block");
    // A made-up id, not that of a stored record; data stays an empty object too.
    b.id = u"rooms:"_s + b.name;
    b.warden = u"—"_s;
    b.status = u"Not set up"_s;
    b.rooms = num(t, "rooms");
    b.beds = num(t, "beds");
    b.occupied = num(t, "occupied");
    out.push_back(std::move(b));
  }
  return out;
}

HostelTotals hostelTotals(const std::vector<HostelBlock> &blocks) {
  HostelTotals t;
  t.blocks = int(blocks.size());
  for (const HostelBlock &b : blocks) {
    t.rooms += b.rooms;
    t.beds += b.beds;
    t.occupied += b.occupied;
  }
  return t;
}

// Column order must match kHostelHeader. Vacant is beds minus occupied and goes negative for an
// overfull block.
QList<QStringList> hostelCsvRows(const std::vector<HostelBlock> &blocks) {
  QList<QStringList> rows;
  for (const HostelBlock &b : blocks)
    rows << QStringList{b.name, b.type, setupNumText(b.rooms), setupNumText(b.beds), setupNumText(b.occupied),
                        setupNumText(b.beds - b.occupied), b.warden, b.status};
  return rows;
}

InvCategory InvCategory::fromData(const Json &data, const QString &id) {
  InvCategory c;
  c.id = id;
  c.name = textHostelInventory(data, "name");
  c.code = textHostelInventory(data, "code").toUpper();
  c.description = textHostelInventory(data, "description");
  c.store = textHostelInventory(data, "store");
  auto it = data.is_object() ? data.find("enabled") : data.end();
  // Just a literal false disables a category; a missing key, a null or the text "false" leaves it
  // enabled.
  c.enabled = !(data.is_object() && it != data.end() && it->is_boolean() && !it->get<bool>());
  return c;
}

std::vector<InvCategory> invCategories(const std::vector<Json> &rows) {
  std::vector<InvCategory> out;
  for (const Json &row : rows) {
    InvCategory c = InvCategory::fromData(recordData(row), textHostelInventory(row, "id"));
    if (!c.name.isEmpty()) out.push_back(std::move(c));
  }
  return out;
}

std::vector<InvCategory> invCategoriesFromData(const std::vector<Json> &data) {
  std::vector<InvCategory> out;
  for (const Json &d : data) {
    InvCategory c = InvCategory::fromData(d);
    if (!c.name.isEmpty()) out.push_back(std::move(c));
  }
  return out;
}

// Counts named products by their exact category text; products without a category gather under the
// empty key.
QHash<QString, int> productCountsByCategory(const std::vector<Json> &rows) {
  QHash<QString, int> out;
  for (const Json &row : rows) {
    const Json data = recordData(row);
    if (textHostelInventory(data, "name").isEmpty()) continue;
    ++out[textHostelInventory(data, "category")];
  }
  return out;
}

// Both conditions must hold. The query ignores case and may match name or code; the store must
// match exactly unless it is "all".
std::vector<InvCategory> filterCategories(const std::vector<InvCategory> &categories, const QString &query,
                                          const QString &store) {
  const QString q = query.trimmed().toLower();
  std::vector<InvCategory> out;
  for (const InvCategory &c : categories) {
    if (!q.isEmpty() && !c.name.toLower().contains(q) && !c.code.toLower().contains(q)) continue;
    if (store != u"all"_s && c.store != store) continue;
    out.push_back(c);
  }
  return out;
}

// Names from categories come first, then those from store records, without blanks or exact
// repeats; "Main" and "main" stay separate.
QStringList invStoreNames(const std::vector<InvCategory> &categories, const std::vector<Json> &storeRows) {
  QStringList out;
  const auto add = [&](const QString &n) {
    if (!n.isEmpty() && !out.contains(n)) out << n;
  };
  for (const InvCategory &c : categories) add(c.store);
  for (const Json &row : storeRows) add(textHostelInventory(recordData(row), "name"));
  return out;
}

// Column order must match kInventoryHeader. Counts are looked up by exact category name, with 0
// when there is none.
QList<QStringList> inventoryCsvRows(const std::vector<InvCategory> &categories, const QHash<QString, int> &counts) {
  QList<QStringList> rows;
  for (const InvCategory &c : categories)
    rows << QStringList{c.name, c.code, c.description, c.store, QString::number(counts.value(c.name, 0)),
                        c.enabled ? u"Active"_s : u"Inactive"_s};
  return rows;
}

} // namespace kavrel::setup
