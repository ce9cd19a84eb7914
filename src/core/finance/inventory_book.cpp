/*
 * Loads products and stock movements into one value and answers stock questions by scanning them
 * for a product name. Names are matched exactly and the lists are walked anew on each call, so a
 * product and its movements are tied together by name alone.
 */
#include "core/finance/inventory_book.h"

#include "core/net/api_client.h"
#include "core/finance/money_values.h"

namespace kavrel::finance {

QCoro::Task<InventoryBook> InventoryBook::load(ApiClient &client) {
  auto products = moduleRows(client, u"inv-product"_s);
  // The three reads are started before the first is awaited; awaiting each one here would run them
  // in turn.
  auto in = moduleRows(client, u"inv-stock-in"_s);
  auto out = moduleRows(client, u"inv-stock-out"_s);
  InventoryBook book;
  book.products = co_await std::move(products);
  book.stockIn = co_await std::move(in);
  book.stockOut = co_await std::move(out);
  co_return book;
}

QString InventoryBook::categoryOf(const QString &product) const {
  for (const Json &row : products)
    if (textAt(dataOf(row), "name") == product) return textAt(dataOf(row), "category");
  return {};
}

double InventoryBook::openingOf(const QString &product) const {
  double total = 0;
  for (const Json &row : products)
    if (textAt(dataOf(row), "name") == product) total += numberAt(dataOf(row), "opening");
  return total;
}

double InventoryBook::sum(const std::vector<Json> &movements, const QString &product) {
  double total = 0;
  for (const Json &row : movements)
    if (textAt(dataOf(row), "product") == product) total += numberAt(dataOf(row), "qty");
  return total;
}

} // namespace kavrel::finance
