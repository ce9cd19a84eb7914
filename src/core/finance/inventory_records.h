#pragma once
// Checks, completions and list values of the product inventory modules: products, categories,
// additional product fields and stock movements. Validations return the first problem as a
// sentence, or nothing; "editing" is the row being edited as stored ({id, data}).
#include "core/values/json.h"

#include <QDateTime>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class ApiClient;
}

namespace kavrel::finance {

class InventoryBook;

// Stock movements ("inv-stock-in", "inv-stock-out"). The form checks, then, for an issue, the
// stock on hand; the tasks read the inventory past the cache for that.
std::optional<QString> movementFormProblem(const Json &values, bool issue);
std::optional<QString> stockShortfall(const Json &values, const InventoryBook &book);
QCoro::Task<std::optional<QString>> stockInValidate(ApiClient &client, Json values);
QCoro::Task<std::optional<QString>> stockOutValidate(ApiClient &client, Json values);
// The values stored for a new movement, with the product's category and the time of saving.
Json stockMovementData(const Json &values, const InventoryBook &book, const QDateTime &now);
QCoro::Task<Json> stockMovementBeforeAdd(ApiClient &client, Json values);

// Products ("inv-product").
Json inventoryProductPrepare(const Json &values);

// One form field asked on every product form, from an enabled "inv-field" row.
struct ProductExtraField {
  QString key;   // "extra." and the label
  QString label;
  QString type;  // "date" or "text"
  bool required = false;
  QString hint;  // "Enter " and the label
};
std::vector<ProductExtraField> productFieldsOf(const std::vector<Json> &fieldRows);
QCoro::Task<std::vector<ProductExtraField>> productCustomFields(ApiClient &client);

// Row id -> {inStock, extraShown}.
Json productStockValues(const std::vector<Json> &rows, const InventoryBook &book);
QCoro::Task<Json> inventoryProductEnrich(ApiClient &client, std::vector<Json> rows);

std::optional<QString> inventoryProductProblem(const Json &values, const std::vector<Json> &rows,
                                               const std::optional<Json> &editing,
                                               const std::vector<ProductExtraField> &fields);
QCoro::Task<std::optional<QString>> inventoryProductValidate(ApiClient &client, Json values, std::vector<Json> rows,
                                                             std::optional<Json> editing);

// Categories ("inv-category") and additional fields ("inv-field").
std::optional<QString> inventoryCategoryValidate(const Json &values, const std::vector<Json> &rows,
                                                 const std::optional<Json> &editing);
std::optional<QString> productFieldValidate(const Json &values, const std::vector<Json> &rows,
                                            const std::optional<Json> &editing);

} // namespace kavrel::finance
