/*
 * Turns the form values of stock movements, products, categories and extra product fields into
 * refusals, stored data and list columns. The plain functions decide from the values and rows
 * handed to them; the coroutines beside them read what is needed and pass it on. Stock is tied to
 * products by name, so the duplicate-name check on products is what keeps the figures of two
 * products apart.
 */
#include "core/finance/inventory_records.h"

#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "core/finance/inventory_book.h"
#include "core/finance/money_values.h"

namespace kavrel::finance {

namespace {

QString quotedInventory(const QString &s) { return u'"' + s + u'"'; }

// Runs the checks that need no read first, so an incomplete form costs no request. A receipt stops
// there too, since stock on hand limits only what goes out.
QCoro::Task<std::optional<QString>> movementValidate(ApiClient &client, Json values, bool issue) {
  if (auto problem = movementFormProblem(values, issue)) co_return problem;
  if (!issue) co_return std::nullopt;
  // The quantity has to be held against current figures: rows kept from an earlier read could miss
  // an issue saved since, and the same stock would be given out twice.
  const InventoryBook book = co_await InventoryBook::load(client.fresh());
  co_return stockShortfall(values, book);
}

} // namespace

std::optional<QString> movementFormProblem(const Json &values, bool issue) {
  if (textAt(values, "product").isEmpty()) return u"Please select a product"_s;
  // Written as a negated "greater than" so that NaN is refused along with zero and negative
  // quantities.
  if (!(numberAt(values, "qty") > 0)) return u"Quantity must be greater than zero"_s;
  if (textAt(values, "mode").isEmpty())
    return u"Please select a stock "_s + (issue ? u"out"_s : u"in"_s) + u" type"_s;
  if (textAt(values, "description").isEmpty()) return u"Description is required"_s;
  return std::nullopt;
}

// With opening 10, received 5 and issued 12 the stock is 3, so a quantity of 3 passes and 4 is
// refused. A name found in no row has stock 0, which refuses any positive quantity.
std::optional<QString> stockShortfall(const Json &values, const InventoryBook &book) {
  const double stock = book.stockOf(textAt(values, "product"));
  if (numberAt(values, "qty") > stock)
    return u"Insufficient stock — "_s + storedAt(values, "product") + u" has only "_s + plainNumber(stock) +
           u" in stock"_s;
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> stockInValidate(ApiClient &client, Json values) {
  return movementValidate(client, std::move(values), false);
}

QCoro::Task<std::optional<QString>> stockOutValidate(ApiClient &client, Json values) {
  return movementValidate(client, std::move(values), true);
}

// The category is copied from the product into the movement, so a later change to the product
// leaves this row as it was; it is empty when no product has the name. The time is stored in UTC
// with milliseconds, whatever zone `now` is in.
Json stockMovementData(const Json &values, const InventoryBook &book, const QDateTime &now) {
  const QString product = textAt(values, "product");
  return Json{{"product", ss(product)},
              {"category", ss(book.categoryOf(product))},
              {"qty", jsonNumber(numberAt(values, "qty"))},
              {"mode", ss(textAt(values, "mode").toUpper())},
              {"orderId", ss(textAt(values, "orderId"))},
              {"description", ss(textAt(values, "description"))},
              {"date", ss(now.toUTC().toString(Qt::ISODateWithMs))}};
}

QCoro::Task<Json> stockMovementBeforeAdd(ApiClient &client, Json values) {
  const InventoryBook book = co_await InventoryBook::load(client);
  co_return stockMovementData(values, book, Clock::now());
}

Json inventoryProductPrepare(const Json &values) {
  // Starts from a copy so that keys not handled here, such as the rate or unit, are kept. Anything
  // but an object is replaced by an empty one, which can take the two keys set below.
  Json out = values.is_object() ? values : Json::object();
  const QString code = textAt(values, "code");
  out["name"] = ss(textAt(values, "name"));
  out["code"] = ss(code.isEmpty() ? u"N/A"_s : code);
  return out;
}

std::vector<ProductExtraField> productFieldsOf(const std::vector<Json> &fieldRows) {
  std::vector<ProductExtraField> out;
  for (const Json &row : fieldRows) {
    const Json &d = dataOf(row);
    const QString label = textAt(d, "label");
    if (isFalseAt(d, "enabled") || label.isEmpty()) continue;
    const Json &required = valueAt(d, "required");
    // A row labelled Batch with data type Date gives the key "extra.Batch", type "date" and hint
    // "Enter Batch"; other data types become "text". Only a stored boolean true makes the field
    // required, not the text "true" or the number 1.
    out.push_back({u"extra."_s + label, label, textAt(d, "dataType") == u"Date" ? u"date"_s : u"text"_s,
                   required.is_boolean() && required.get<bool>(), u"Enter "_s + label});
  }
  return out;
}

QCoro::Task<std::vector<ProductExtraField>> productCustomFields(ApiClient &client) {
  co_return productFieldsOf(co_await moduleRows(client, u"inv-field"_s));
}

// Products sharing a name each show the joint stock, as the book sums by name. Extra values that
// are not empty are joined into one text, such as "Size: M, Shade: Red".
Json productStockValues(const std::vector<Json> &rows, const InventoryBook &book) {
  Json out = Json::object();
  for (const Json &row : rows) {
    const Json &d = dataOf(row);
    const QString name = textAt(d, "name");
    QStringList shown;
    const Json &extra = valueAt(d, "extra");
    if (extra.is_object())
      for (auto it = extra.begin(); it != extra.end(); ++it)
        if (!asText(it.value()).isEmpty()) shown << qs(it.key()) + u": "_s + storedText(it.value());
    out[ss(idOf(row))] = {{"inStock", jsonNumber(book.openingOf(name) + book.inOf(name) - book.outOf(name))},
                          {"extraShown", ss(shown.join(u", "_s))}};
  }
  return out;
}

QCoro::Task<Json> inventoryProductEnrich(ApiClient &client, std::vector<Json> rows) {
  const InventoryBook book = co_await InventoryBook::load(client);
  co_return productStockValues(rows, book);
}

std::optional<QString> inventoryProductProblem(const Json &values, const std::vector<Json> &rows,
                                               const std::optional<Json> &editing,
                                               const std::vector<ProductExtraField> &fields) {
  if (textAt(values, "name").isEmpty()) return u"Name is required"_s;
  if (textAt(values, "category").isEmpty()) return u"Please select a product category"_s;
  if (textAt(values, "unit").isEmpty()) return u"Please select a unit"_s;
  if (numberAt(values, "rate") < 0) return u"Product rate must be a number of 0 or more"_s;
  if (numberAt(values, "mrp") < 0) return u"Product MRP must be a number of 0 or more"_s;
  if (numberAt(values, "opening") < 0) return u"Opening quantity cannot be negative"_s;
  const Json &extra = valueAt(values, "extra");
  // mid(6) drops the six characters of "extra." and leaves the label, which is the key inside the
  // `extra` object. A change to the prefix in productFieldsOf needs a change here too.
  for (const ProductExtraField &f : fields)
    if (f.required && textAt(extra, ss(f.key.mid(6)).c_str()).isEmpty()) return f.label + u" is required"_s;
  if (auto other = clash(rows, editing, "name", valueAt(values, "name")))
    return u"A product called "_s + quotedInventory(storedAt(*other, "name")) + u" already exists"_s;
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> inventoryProductValidate(ApiClient &client, Json values, std::vector<Json> rows,
                                                             std::optional<Json> editing) {
  // Which extra fields are required is known only from the "inv-field" rows, so they are read
  // before the checks run; the rows for the name check come from the caller.
  const std::vector<ProductExtraField> fields = co_await productCustomFields(client);
  co_return inventoryProductProblem(values, rows, editing, fields);
}

std::optional<QString> inventoryCategoryValidate(const Json &values, const std::vector<Json> &rows,
                                                 const std::optional<Json> &editing) {
  if (textAt(values, "name").isEmpty()) return u"Name is required"_s;
  if (textAt(values, "parent").isEmpty()) return u"Please select a parent category"_s;
  if (sameName(valueAt(values, "name"), valueAt(values, "parent"))) return u"A category cannot be its own parent"_s;
  if (auto other = clash(rows, editing, "name", valueAt(values, "name")))
    return u"A category called "_s + quotedInventory(storedAt(*other, "name")) + u" already exists"_s;
  return std::nullopt;
}

std::optional<QString> productFieldValidate(const Json &values, const std::vector<Json> &rows,
                                            const std::optional<Json> &editing) {
  if (textAt(values, "label").isEmpty()) return u"Enter Display Text for the field"_s;
  // Labels have to differ because productFieldsOf builds the form key from them: two fields called
  // Batch would share "extra.Batch".
  if (auto other = clash(rows, editing, "label", valueAt(values, "label")))
    return u"A field called "_s + quotedInventory(storedAt(*other, "label")) + u" already exists"_s;
  return std::nullopt;
}

} // namespace kavrel::finance
