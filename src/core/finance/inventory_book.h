#pragma once
// The loaded product inventory: stock is the opening quantity plus stock received minus stock
// issued, counted by product name.
#include "core/values/json.h"

#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

class InventoryBook {
public:
  std::vector<Json> products; // "inv-product" rows
  std::vector<Json> stockIn;  // "inv-stock-in" rows
  std::vector<Json> stockOut; // "inv-stock-out" rows

  // Reads the three modules together.
  static QCoro::Task<InventoryBook> load(ApiClient &client);

  QString categoryOf(const QString &product) const; // of the first product of that name
  double openingOf(const QString &product) const;   // summed over every product of that name
  double inOf(const QString &product) const { return sum(stockIn, product); }
  double outOf(const QString &product) const { return sum(stockOut, product); }
  double stockOf(const QString &product) const { return openingOf(product) + inOf(product) - outOf(product); }

private:
  static double sum(const std::vector<Json> &movements, const QString &product);
};

} // namespace kavrel::finance
