// The demo school's shop and stores: the Student Store's products, stock movements and orders,
// the school inventory, and the finance heads with a term of income and expense vouchers.
#include "service/seed_parts.h"
#include "store/store_orders.h"

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Whole amounts are stored as integers, as the forms send them.
Json amount(double v) { return v == double(qint64(v)) ? Json(qint64(v)) : Json(v); }

// Each record gets its own second after 01:00 UTC on the first day of the year, so sorting by
// created_at gives back the seeding order: order 0 is 01:00:00.000 and order 90 is 01:01:30.000.
QString seedStamp(int order) { return yearStart().startOfDay(Qt::UTC).addSecs(3600 + order).toString(Qt::ISODateWithMs); }

// Created and updated carry the same stamp, so a seeded record reads as never edited. The returned
// id matters only for the orders, where followOrder needs it to find the row just written.
QString addRecordSeedStore(School &s, const char *kind, const Json &data, int order) {
  const QString id = newId(), stamp = seedStamp(order);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, s.id, QString::fromLatin1(kind), jsonText(data), stamp, stamp});
  return id;
}

// `name` is more than a label: movements and orders refer to a product by this text, not by its
// record id. Prices are doubles so that amount() decides how they are stored.
struct StoreItem {
  const char *name, *code, *category;
  double price, cost;
  int opening, reorder;
};

// The names must stay the same as the literals used in seedStore for stock received and damaged,
// or those movements would belong to no product. The order loop walks this table with i % 8, so it
// needs at least eight entries.
const StoreItem storeItems[] = {
    {"School Diary 2026", "DIA-26", "Books", 120, 80, 150, 20},
    {"Summer Uniform Shirt", "UNI-SS", "Uniform", 450, 310, 60, 15},
    {"Winter Sweater", "UNI-SW", "Uniform", 780, 560, 20, 10},
    {"School Tie", "UNI-TIE", "Uniform", 90, 55, 80, 20},
    {"Notebook Pack (6)", "STN-NB6", "Stationery", 240, 170, 5, 25},
    {"Geometry Box", "STN-GEO", "Stationery", 180, 120, 40, 10},
    // its one shirt went to the order delivered: out of stock
    {"Sports T-shirt (House)", "SPT-TS", "Sports", 350, 240, 1, 10},
    {"ID Card Holder", "ACC-IDH", "Accessories", 40, 18, 200, 30},
};

struct InvItem {
  const char *name, *code, *category, *unit;
  double rate;
  int opening;
};

// Nothing in the store refers to these; only the two inventory movements in seedStore name entries
// here, "A4 Paper Ream" and "Whiteboard Marker", and must be changed along with them.
const InvItem inventoryItems[] = {
    {"Whiteboard Marker", "INV-MRK", "Classroom", "Box", 240, 30}, {"Chalk (dustless)", "INV-CHK", "Classroom", "Box", 60, 80},
    {"A4 Paper Ream", "INV-A4", "Office", "Piece", 320, 50},      {"Printer Toner", "INV-TNR", "Office", "Piece", 2600, 4},
    {"Football", "INV-FTB", "Sports", "Piece", 900, 12},          {"Cricket Kit", "INV-CRK", "Sports", "Set", 6500, 3},
    {"Lab Beaker 250 ml", "INV-BKR", "Laboratory", "Piece", 85, 60}, {"First Aid Kit", "INV-FAK", "Health", "Set", 1200, 6},
};

} // namespace

// One counter runs through the whole function and gives every record its stamp. The products have
// to be written before the orders: followOrder looks the product up by name and would mark the
// movement as retired if it found none.
void seedStore(School &s) {
  int order = 0;
  for (const StoreItem &p : storeItems)
    addRecordSeedStore(s, "inv-store-product",
              Json{{"name", p.name}, {"code", p.code}, {"category", p.category}, {"unit", "Piece"}, {"price", amount(p.price)},
                   {"cost", amount(p.cost)}, {"opening", p.opening}, {"reorder", p.reorder}, {"status", "Active"}},
              order++);
  const std::pair<const char *, int> received[] = {{"Summer Uniform Shirt", 40}, {"Notebook Pack (6)", 30}, {"Winter Sweater", 15}};
  for (const auto &[name, qty] : received)
    addRecordSeedStore(s, "inv-store-stock-in",
              Json{{"product", name}, {"qty", qty}, {"mode", "Purchase"}, {"orderId", "PO-" + std::to_string(2600 + order)},
                   {"description", "Received from the supplier"}},
              order++);
  // This movement has no storeOrderId, so followOrder never picks it up, and neither updates nor
  // deletes it.
  addRecordSeedStore(s, "inv-store-stock-out",
            Json{{"product", "Geometry Box"}, {"qty", 3}, {"mode", "Damaged"}, {"orderId", ""}, {"description", "Broken hinges"}},
            order++);

  // orders from real students of the school, by admission number order
  QSqlQuery q = s.db.run(u"SELECT st.id, st.admission_no, st.first_name, coalesce(st.last_name, ''), c.name || ' - ' || se.name "
                         "FROM students st LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "
                         "WHERE st.school_id = ? ORDER BY st.admission_no LIMIT 14"_s,
                         {s.id});
  // Seven statuses against eight products and three quantities keep the combinations from
  // repeating together: i = 0 is a pending diary, while i = 8 is the diary again but paid, three
  // of them. With all 14 students, i = 2, 6, 9 and 13 are delivered.
  const char *const statuses[] = {"Pending", "Paid", "Delivered", "Pending", "Cancelled", "Paid", "Delivered"};
  int i = 0;
  while (q.next()) {
    // At i = 6 this is the sports T-shirt, with quantity 1 + 6 % 3 = 1 and status "Delivered",
    // which uses up its opening stock of 1. Reordering the products or statuses would lose that
    // case.
    const StoreItem &p = storeItems[i % 8];
    const int qty = 1 + i % 3;
    const char *status = statuses[i % 7];
    // The counter is not advanced in this call, because the stock movement made below for a
    // delivered order must get the same stamp as the order itself.
    const QString id = addRecordSeedStore(s, "orders",
              Json{{"student", str(QString(q.value(2).toString() + u' ' + q.value(3).toString()).trimmed())},
                   {"student_id", str(q.value(0).toString())},
                   {"admission_no", str(q.value(1).toString())},
                   {"class_name", str(q.value(4).toString())},
                   {"product", p.name},
                   {"item", p.name},
                   {"category", p.category},
                   {"quantity", qty},
                   {"unit_price", amount(p.price)},
                   {"amount", amount(p.price * qty)},
                   {"status", status}},
              order);
    // a delivered order took its goods off the shelf when it was delivered
    if (QByteArray(status) == "Delivered") store::followOrder(s.db, s.id, id, seedStamp(order));
    // Advanced once per order, after both the order and its possible movement are written.
    ++order;
    ++i;
  }

  // the inventory's categories are the set-up's
  for (const InvItem &p : inventoryItems)
    addRecordSeedStore(s, "inv-product",
              Json{{"name", p.name}, {"code", p.code}, {"barcode", ""}, {"parentCategory", p.category}, {"category", p.category},
                   {"unit", p.unit}, {"rate", amount(p.rate)}, {"mrp", amount(p.rate)}, {"opening", p.opening}, {"brand", ""}, {"enabled", true}},
              order++);
  // The inventory keeps its movements under kinds of its own, without "store" in them, so they
  // never mix with the shop's stock.
  addRecordSeedStore(s, "inv-stock-in", Json{{"product", "A4 Paper Ream"}, {"qty", 40}, {"mode", "Purchase"}, {"orderId", "PO-771"},
                                    {"description", "Term supply"}}, order++);
  addRecordSeedStore(s, "inv-stock-out", Json{{"product", "Whiteboard Marker"}, {"qty", 12}, {"mode", "Adjustment"}, {"orderId", ""},
                                     {"description", "Issued to the senior block"}}, order++);

  // Vouchers name their head by its text. "Tuition Fee", "Electricity" and "Stationery" are used
  // below, so renaming one here means renaming it there too.
  const std::tuple<const char *, const char *, const char *> heads[] = {
      {"Income", "Tuition Fee", "TUI"}, {"Income", "Transport Fee", "TRN"}, {"Income", "Store Sales", "STR"},
      {"Expense", "Salaries", "SAL"},  {"Expense", "Electricity", "ELE"},  {"Expense", "Stationery", "STN"},
      {"Expense", "Maintenance", "MNT"}};
  for (const auto &[type, name, code] : heads)
    addRecordSeedStore(s, "fin-head", Json{{"type", type}, {"name", name}, {"code", code}, {"description", ""}, {"enabled", true}}, order++);
  addRecordSeedStore(s, "fin-account", Json{{"name", "Main Account"}, {"type", "Bank"}, {"balance", 250000}, {"enabled", true}}, order++);
  addRecordSeedStore(s, "fin-account", Json{{"name", "Cash Box"}, {"type", "Cash"}, {"balance", 15000}, {"enabled", true}}, order++);
  const QDate first = yearStart();
  // Six months with three vouchers each, all dated four days after the month's start date. Each
  // date is counted from `first`, not from the previous month, so a short month cannot shift the
  // later ones.
  for (int m = 0; m < 6; ++m) {
    const std::string day = str(first.addMonths(m).addDays(4).toString(Qt::ISODate));
    addRecordSeedStore(s, "fin-income", Json{{"head", "Tuition Fee"}, {"account", "Main Account"}, {"amount", 185000 + 2500 * m},
                                    {"date", day}, {"remarks", "Fee collection of the month"}}, order++);
    // The two expenses of a month share one number series: electricity takes the odd numbers 1001
    // to 1011 and stationery the even ones 1002 to 1012, so no number is used twice.
    addRecordSeedStore(s, "fin-expense", Json{{"voucherNo", 1001 + 2 * m}, {"head", "Electricity"}, {"amount", 14200 + 650 * m},
                                     {"date", day}, {"account", "Main Account"}, {"remarks", "Power bill"}}, order++);
    addRecordSeedStore(s, "fin-expense", Json{{"voucherNo", 1002 + 2 * m}, {"head", "Stationery"}, {"amount", 3800 + 120 * m},
                                     {"date", day}, {"account", "Cash Box"}, {"remarks", "Office supplies"}}, order++);
  }
}

} // namespace kavrel::standin::seeding
