/*
 * Checks, prepares and summarises the store's product and stock-movement records. The validators
 * return the first problem as text, or no value when the record may be saved; the other hooks
 * build new JSON and leave their input as it was. Stock is not kept on a row: it is worked out
 * from a StoreBook, looked up by product name, so the trimmed name links products to movements.
 * Text fields are mostly read through textIn, so surrounding spaces do not count in comparisons or
 * empty checks.
 */
#include "core/records/student_store.h"
#include "core/values/month_names.h"

#include "core/api/kavrel_api.h"
#include "core/finance/money_values.h"
#include "core/values/clock.h"
#include "core/values/name_rules.h"

#include <cmath>

namespace kavrel {

namespace {

// Bounds opening stock, reorder level and a single movement's quantity. wholeProblem spells the
// figure out in its message, so change both together.
constexpr double kMaxStock = 100000;

QString textIn(const Json &map, const char *key) { return finance::storedAt(map, key).trimmed(); }

// Empty text passes, so both stock fields may stay blank. 12.5 is refused because its truncation
// is 12, and 100000 itself is accepted.
std::optional<QString> wholeProblem(const QString &text, const QString &label) {
  if (text.isEmpty()) return std::nullopt;
  const std::optional<double> n = readNumber(text);
  if (n && *n == std::trunc(*n) && *n >= 0 && *n <= kMaxStock) return std::nullopt;
  return label + u" must be a whole number from 0 to 100000."_s;
}

// A value that is not a string, or does not parse as a date, shows as a dash. Day, hour and minute
// are padded to two digits, so 9:07 reads 09:07 in local time.
QString createdText(const Json &value) {
  const std::optional<QDateTime> at =
      value.is_string() ? parseIsoDateTime(qs(value.get<std::string>())) : std::nullopt;
  if (!at) return u"—"_s;
  const QDateTime local = at->toLocalTime();
  const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  return two(local.date().day()) + u' ' + shortMonthName(local.date().month()) + u' ' +
         QString::number(local.date().year()) + u", "_s + two(local.time().hour()) + u':' +
         two(local.time().minute());
}

} // namespace

QCoro::Task<std::optional<QString>> storeProductValidate(KavrelApi &, Json values, std::vector<Json> rows,
                                                         std::optional<Json> editing) {
  const QString name = textIn(values, "name");
  const QString editedId = editing ? finance::idOf(*editing) : QString();
  if (!name.isEmpty())
    for (const Json &row : rows) {
      // Without this skip an edited product would clash with its own stored name.
      if (editing && finance::idOf(row) == editedId) continue;
      if (textIn(finance::dataOf(row), "name").compare(name, Qt::CaseInsensitive) == 0)
        co_return u"“"_s + name + u"” is already on the list. Pick a different product name."_s;
    }
  const Json stored = editing ? finance::dataOf(*editing) : Json::object();
  for (const auto &[key, label] :
       {std::pair{"opening", u"Opening Stock"_s}, std::pair{"reorder", u"Reorder Level"_s}}) {
    // A figure left unchanged is not judged again, so a product stored with an out-of-range number
    // can still have its other fields edited.
    if (editing && textIn(values, key) == textIn(stored, key)) continue;
    if (auto problem = wholeProblem(textIn(values, key), label)) co_return problem;
  }
  // This comparison is case-sensitive, so changing only the capitals still goes through
  // nameProblem.
  if (editing && name == textIn(stored, "name")) co_return std::nullopt;
  co_return nameProblem(name, u"Product name"_s);
}

Json storeProductPrepare(const Json &values) {
  Json out = values;
  out["name"] = ss(textIn(values, "name"));
  return out;
}

// The book is loaded once for all rows. Opening 50, 20 in and 5 out give a stock of 65.
QCoro::Task<Json> storeProductEnrich(KavrelApi &api, std::vector<Json> rows) {
  const StoreBook book = co_await StoreBook::load(api);
  Json out = Json::object();
  for (const Json &row : rows)
    out[ss(finance::idOf(row))] = {
        {"stock", ss(plainCount(book.stockOf(textIn(finance::dataOf(row), "name"))))}};
  co_return out;
}

QCoro::Task<std::optional<QString>> storeMovementValidate(KavrelApi &api, Json values, bool out,
                                                          std::optional<Json> editing) {
  const QString product = textIn(values, "product");
  if (product.isEmpty()) co_return u"Please select a product"_s;
  const std::optional<double> qty = readNumber(textIn(values, "qty"));
  if (!qty || *qty != std::trunc(*qty) || *qty < 1)
    co_return u"Quantity must be a whole number of 1 or more"_s;
  if (*qty > kMaxStock) co_return u"Quantity can be at most "_s + indianNumber(kMaxStock);
  if (out) {
    // Never below zero: the stock in hand is read past the cache.
    KavrelApi current(api.client.fresh());
    const StoreBook book = co_await StoreBook::load(current);
    double stock = book.stockOf(product);
    if (editing) {
      // the movement being changed already counts in the book: its quantity is not gone yet
      const Json &stored = finance::dataOf(*editing);
      // With 6 in hand and an old quantity of 4, the edit may take up to 10. If the product was
      // switched, the old quantity belongs to another product's stock and is not added; a retired
      // movement adds nothing either.
      if (textIn(stored, "product") == product && finance::valueAt(stored, "retired") != Json(true))
        stock += finance::asNumber(finance::valueAt(stored, "qty"));
    }
    if (*qty > stock)
      co_return u"Insufficient stock — "_s + product + u" has only "_s + plainCount(stock) + u" in stock"_s;
  }
  if (textIn(values, "mode").isEmpty())
    co_return u"Please select a stock "_s + (out ? u"out"_s : u"in"_s) + u" type"_s;
  if (textIn(values, "description").isEmpty()) co_return u"Description is required"_s;
  co_return std::nullopt;
}

// The result starts empty, so other submitted keys are dropped. The category comes from the book,
// or is empty for an unknown product, and the date is the current UTC time whatever was submitted.
QCoro::Task<Json> storeMovementBeforeAdd(KavrelApi &api, Json values) {
  const StoreBook book = co_await StoreBook::load(api);
  const QString product = textIn(values, "product");
  const std::optional<StoreProduct> known = book.productOf(product);
  Json out = Json::object();
  out["product"] = ss(product);
  out["category"] = ss(known ? known->category : QString());
  out["qty"] = finance::jsonNumber(finance::asNumber(finance::valueAt(values, "qty")));
  out["mode"] = ss(textIn(values, "mode").toUpper());
  out["orderId"] = ss(textIn(values, "orderId"));
  out["description"] = ss(textIn(values, "description"));
  out["date"] = ss(Clock::now().toUTC().toString(Qt::ISODateWithMs));
  co_return out;
}

Json storeMovementDerive(const std::vector<Json> &rows) {
  Json out = Json::object();
  for (const Json &row : rows) {
    const Json &d = finance::dataOf(row);
    const bool retired = finance::valueAt(d, "retired") == Json(true);
    // A store order id wins over a typed reference when a row has both.
    const QString order = textIn(d, "storeOrderId"), reference = textIn(d, "orderId");
    out[ss(finance::idOf(row))] = {
        {"productShown",
         ss(finance::storedAt(d, "product") + (retired ? u" (deleted product)"_s : QString()))},
        {"when", ss(createdText(row.is_object() ? row.value("created_at", Json()) : Json()))},
        {"reference", ss(!order.isEmpty()       ? u"Store order"_s
                         : !reference.isEmpty() ? reference
                                                : u"—"_s)}};
  }
  return out;
}

} // namespace kavrel
