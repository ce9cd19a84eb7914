#pragma once
// What a store order does to the Student Store's stock: a delivered order has taken its goods
// off the shelf, as one stock-out movement that names the order.
#include "service/db.h"

namespace kavrel::standin::store {

// Brings the order's movement in line with the order: exactly one stock-out while its status is
// "Delivered" (its product, category and quantity following the order), none otherwise or once
// the order is gone. A new movement is stamped `at` (now when empty).
void followOrder(Db &db, const QString &school, const QString &orderId, const QString &at = {});

// The movements, in and out, of a store product that is being deleted: they stay on the lists
// as the deleted product's and no longer count towards any stock.
void retireMovementsOf(Db &db, const QString &school, const QString &productId);

} // namespace kavrel::standin::store
