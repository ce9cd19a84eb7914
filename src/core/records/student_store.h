#pragma once
// The student store's book (products and stock arithmetic, by product name), its option
// lists and the rules of a store order.
#include "core/values/json.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

struct StoreProduct {
  QString id;
  QString name;
  QString code;
  QString category;
  double price = 0;
  double cost = 0;
  double opening = 0;
  double reorder = 0;
  bool active = true;

  static StoreProduct fromRow(const Json &row);
};

class StoreBook {
public:
  // Reads products, stock in and stock out together; a failed read raises ApiError.
  static QCoro::Task<StoreBook> load(KavrelApi &api);
  static StoreBook from(const std::vector<Json> &products, const std::vector<Json> &stockIn,
                        const std::vector<Json> &stockOut);

  const std::vector<StoreProduct> &products() const { return products_; }
  QStringList productNames() const;
  std::optional<StoreProduct> productOf(const QString &name) const;
  double openingOf(const QString &name) const;
  double inOf(const QString &name) const { return in_.value(name, 0.0); }
  double outOf(const QString &name) const { return out_.value(name, 0.0); }
  double stockOf(const QString &name) const { return openingOf(name) + inOf(name) - outOf(name); }

private:
  std::vector<StoreProduct> products_;
  QHash<QString, double> in_;
  QHash<QString, double> out_;
};

// "invUnits" and "storeProducts"; any other name gives an empty list.
QCoro::Task<QStringList> storeOptions(KavrelApi &api, QString source);
QCoro::Task<QStringList> inventoryUnitNames(KavrelApi &api);
QStringList unitNamesFrom(const std::vector<Json> &rows);

// Indian digit grouping without the rupee sign: 100000 -> "1,00,000".
QString indianNumber(double n);
// Whole numbers without decimals, others in their usual decimal form.
QString plainCount(double n);

// quantity x unit price, to the paisa (halves away from zero); an integer when whole.
Json storeOrderAmount(const QString &quantity, const QString &unitPrice);

struct StoreOrderEntry {
  bool editing = false;
  QString unitPrice;
  QString item;
  QString quantity;
  QString status;
};

// The first problem of an order, or the empty text when it is fine.
QString storeOrderProblem(const StoreOrderEntry &entry, bool studentFound,
                          const std::optional<StoreProduct> &product, double stockOnShelf);
// The order data to send: nothing-values left out of a new order, sent as null for an edit.
Json storeOrderData(const Json &student, const StoreOrderEntry &entry, const std::optional<Json> &storedOrder,
                    const std::optional<StoreProduct> &product);

// The hooks of the three store modules: products ("/orders/products") and the two movement
// lists. A product name is unique (any case); stock out never takes more than is in hand.
QCoro::Task<std::optional<QString>> storeProductValidate(KavrelApi &api, Json values, std::vector<Json> rows,
                                                         std::optional<Json> editing);
Json storeProductPrepare(const Json &values);
QCoro::Task<Json> storeProductEnrich(KavrelApi &api, std::vector<Json> rows); // id -> {stock}
// `editing`: the stored movement being changed; a stock-out's own old quantity is back on the
// shelf while it is edited.
QCoro::Task<std::optional<QString>> storeMovementValidate(KavrelApi &api, Json values, bool out,
                                                          std::optional<Json> editing = std::nullopt);
QCoro::Task<Json> storeMovementBeforeAdd(KavrelApi &api, Json values);
Json storeMovementDerive(const std::vector<Json> &rows); // id -> {productShown, when, reference}

// A 10-digit Indian mobile number read from any text, or "".
QString mobileOf(const Json &value);

} // namespace kavrel
