/*
 * Loads the student store's products and stock movements into a StoreBook, and checks and builds
 * store orders. StoreBook::load fetches three lists and passes them to from, which keeps the
 * products and sums the moved quantities per product. Products are looked up by name, not by id.
 * For an order, storeOrderProblem must come first and return an empty string; storeOrderData then
 * turns the same entry into Json and reads any bad number as 0 without complaint.
 */
#include "core/records/student_store.h"

#include "core/api/kavrel_api.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/values/name_rules.h"

#include <QSet>
#include <cmath>

namespace kavrel {

namespace {

using finance::asNumber;

QString asText(const Json &v) { return v.is_null() ? QString() : textOf(v); }
const Json &dataOf(const Json &row) { return finance::dataOf(row); }
QString dataText(const Json &row, const char *key) {
  const Json &d = dataOf(row);
  return d.is_object() ? asText(d.value(key, Json())) : QString();
}

// Sums the quantities under each row's product text. Rows whose "retired" is the boolean true are
// left out; a missing flag counts as not retired.
QHash<QString, double> totals(const std::vector<Json> &rows) {
  QHash<QString, double> sums;
  for (const auto &row : rows) {
    const Json &d = dataOf(row);
    if (!d.is_object()) continue;
    if (d.value("retired", Json()) == Json(true)) continue;
    sums[asText(d.value("product", Json()))] += asNumber(d.value("qty", Json()));
  }
  return sums;
}

// A whole number from 1 up, read from text; nothing otherwise.
std::optional<double> wholeFromOne(const QString &text) {
  auto n = readNumber(text);
  if (!n || *n != std::floor(*n) || *n < 1) return std::nullopt;
  return n;
}

Json numberJson(double v) { return finance::jsonNumber(v); }

} // namespace

StoreProduct StoreProduct::fromRow(const Json &row) {
  StoreProduct p;
  p.id = finance::idOf(row);
  p.name = dataText(row, "name").trimmed();
  p.code = dataText(row, "code");
  p.category = dataText(row, "category");
  const Json &d = dataOf(row);
  auto num = [&](const char *key) { return d.is_object() ? asNumber(d.value(key, Json())) : 0.0; };
  p.price = num("price");
  p.cost = num("cost");
  p.opening = num("opening");
  p.reorder = num("reorder");
  // Any status other than exactly "Inactive", a missing one included, leaves the product active.
  p.active = dataText(row, "status") != u"Inactive";
  return p;
}

StoreBook StoreBook::from(const std::vector<Json> &products, const std::vector<Json> &stockIn,
                          const std::vector<Json> &stockOut) {
  StoreBook book;
  for (const auto &row : products) {
    StoreProduct p = StoreProduct::fromRow(row);
    // Products with a blank name are dropped, since every lookup in the book goes by name.
    if (!p.name.isEmpty()) book.products_.push_back(p);
  }
  book.in_ = totals(stockIn);
  book.out_ = totals(stockOut);
  return book;
}

QCoro::Task<StoreBook> StoreBook::load(KavrelApi &api) {
  // the three reads go out together
  auto products = finance::moduleRows(api.client, u"inv-store-product"_s);
  auto stockIn = finance::moduleRows(api.client, u"inv-store-stock-in"_s);
  auto stockOut = finance::moduleRows(api.client, u"inv-store-stock-out"_s);
  // Each read is awaited in its own try, so a failed one does not keep the others from being
  // awaited. The first failure, in the order products, stock in, stock out, is rethrown once all
  // three are done.
  std::exception_ptr failure;
  std::vector<Json> p, i, o;
  try {
    p = co_await std::move(products);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    i = co_await std::move(stockIn);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    o = co_await std::move(stockOut);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return from(p, i, o);
}

QStringList StoreBook::productNames() const {
  QStringList out;
  for (const auto &p : products_)
    if (p.active) out << p.name;
  return out;
}

// Gives the first product with this name, active or not, whereas productNames lists active ones
// only.
std::optional<StoreProduct> StoreBook::productOf(const QString &name) const {
  for (const auto &p : products_)
    if (p.name == name) return p;
  return std::nullopt;
}

// Adds up every product of this name, to match the stock sums, which are also kept per name:
// openings of 10 and 5 give 15.
double StoreBook::openingOf(const QString &name) const {
  double sum = 0;
  for (const auto &p : products_)
    if (p.name == name) sum += p.opening;
  return sum;
}

// The built-in units stand in only when no row has a name. If named rows exist but all are
// inactive, the list is empty.
QStringList unitNamesFrom(const std::vector<Json> &rows) {
  // These pointers lead into rows, which outlives them within this function.
  std::vector<const Json *> named;
  for (const auto &row : rows)
    if (!dataText(row, "name").trimmed().isEmpty()) named.push_back(&row);
  if (named.empty()) return {u"Piece"_s, u"Box"_s, u"Set"_s, u"Pair"_s, u"Dozen"_s, u"Kg"_s, u"Litre"_s};
  QStringList out;
  for (const Json *row : named) {
    if (dataText(*row, "status").trimmed() == u"Inactive") continue;
    const QString name = dataText(*row, "name").trimmed();
    if (!out.contains(name)) out << name;
  }
  return out;
}

QCoro::Task<QStringList> inventoryUnitNames(KavrelApi &api) {
  co_return unitNamesFrom(co_await finance::moduleRows(api.client, u"inv-unit"_s));
}

// source is taken by value because a coroutine may resume after the caller's string is gone. An
// unknown source gives an empty list.
QCoro::Task<QStringList> storeOptions(KavrelApi &api, QString source) {
  if (source == u"invUnits") co_return co_await inventoryUnitNames(api);
  if (source == u"storeProducts") {
    // load takes its api by reference, so current has to live in this coroutine until the await is
    // over.
    KavrelApi current(api.client.fresh());
    StoreBook book = co_await StoreBook::load(current);
    co_return book.productNames();
  }
  co_return QStringList();
}

QString indianNumber(double n) {
  QString text = inrExact(n);
  text.remove(u'₹');
  return text;
}

QString plainCount(double n) { return finance::plainNumber(n); }

// Rounds to two decimals by way of hundredths: 3 at 12.50 is 3750 hundredths, or 37.5. Text that
// can't be read counts as 0.
Json storeOrderAmount(const QString &quantity, const QString &unitPrice) {
  const double q = readNumber(quantity.trimmed()).value_or(0);
  const double p = readNumber(unitPrice.trimmed()).value_or(0);
  return numberJson(roundHalfAway(q * p * 100) / 100);
}

// Returns the message for the first check that fails, or an empty string when the order can be
// stored.
QString storeOrderProblem(const StoreOrderEntry &e, bool studentFound,
                          const std::optional<StoreProduct> &product, double stockOnShelf) {
  if (!studentFound) return u"Find the student by admission number first."_s;
  if (auto problem = nameProblem(e.item, u"Item"_s)) return *problem;
  // An edited order may come without a product; storeOrderData then keeps the one already stored.
  if (!e.editing && !product) return u"Pick a product from the Student Store."_s;
  const auto qty = wholeFromOne(e.quantity.trimmed());
  if (!qty) return u"Quantity must be a whole number of 1 or more."_s;
  // the bound of a stock movement, so quantity x price stays an amount
  if (*qty > 100000) return u"Quantity can be at most "_s + indianNumber(100000) + u"."_s;
  const auto price = readNumber(e.unitPrice.trimmed());
  // isfinite is needed because NaN is not less than 0 and would pass the last test.
  if (!price || !std::isfinite(*price) || *price < 0) return u"Unit price must be a number of 0 or more."_s;
  if (*price > 10000000) return u"Unit price can be at most "_s + indianNumber(10000000) + u"."_s;
  // Stock limits an order only when it is marked Delivered and its product was found: 5 ordered
  // with 3 on the shelf is refused then, but accepted under another status.
  if (e.status == u"Delivered" && product && *qty > stockOnShelf)
    return u"Insufficient stock: "_s + e.item + u" has only "_s + plainCount(stockOnShelf) +
           u" in the store."_s;
  return QString();
}

Json storeOrderData(const Json &student, const StoreOrderEntry &e, const std::optional<Json> &storedOrder,
                    const std::optional<StoreProduct> &product) {
  Json data = Json::object();
  // An absent value is written as null when editing, but on a new order its key is left out.
  auto put = [&](const char *key, std::optional<Json> value) {
    if (value)
      data[key] = *value;
    else if (e.editing)
      data[key] = nullptr;
  };
  auto trimmedOf = [&](const char *key) -> std::optional<Json> {
    const QString t = student.is_object() ? asText(student.value(key, Json())).trimmed() : QString();
    return t.isEmpty() ? std::nullopt : std::optional<Json>(ss(t));
  };
  data["student"] = ss(student.is_object() ? asText(student.value("student", Json())) : QString());
  put("student_id", trimmedOf("student_id"));
  put("admission_no", trimmedOf("admission_no"));
  put("phone", trimmedOf("phone"));
  put("class_name", trimmedOf("class_name"));
  // A product found in the store is recorded under the entry's item name. Otherwise the stored
  // order's product is carried over, so an edit doesn't lose it.
  if (product)
    put("product", Json(ss(e.item)));
  else if (storedOrder && storedOrder->is_object() && storedOrder->contains("product") &&
           !(*storedOrder)["product"].is_null())
    put("product", (*storedOrder)["product"]);
  else
    put("product", std::nullopt);
  data["item"] = ss(e.item);
  put("category",
      product && !product->category.isEmpty() ? std::optional<Json>(ss(product->category)) : std::nullopt);
  data["quantity"] = numberJson(readNumber(e.quantity.trimmed()).value_or(0));
  data["unit_price"] = numberJson(readNumber(e.unitPrice.trimmed()).value_or(0));
  // The amount is worked out again from quantity and price, so the three can't disagree.
  data["amount"] = storeOrderAmount(e.quantity, e.unitPrice);
  data["status"] = ss(e.status);
  return data;
}

// Reduces a phone value to ten digits: 12 digits starting with 91 lose those two, 11 starting with
// 0 lose the zero. Any other length, or a first digit outside 6 to 9, gives an empty string.
QString mobileOf(const Json &value) {
  QString digits;
  for (QChar ch : asText(value))
    if (ch >= u'0' && ch <= u'9') digits += ch;
  if (digits.size() == 12 && digits.startsWith(u"91"_s)) digits = digits.mid(2);
  if (digits.size() == 11 && digits.startsWith(u'0')) digits = digits.mid(1);
  if (digits.size() == 10 && QStringLiteral("6789").contains(digits[0])) return digits;
  return QString();
}

} // namespace kavrel
