#pragma once
// What a store order does to the Student Store's stock: a delivered order has taken its goods
// off the shelf, as one stock-out movement that names the order.
#include "service/db.h"

namespace kavrel::standin::store {

// Brings the order's movement in line with the order: exactly one stock-out while its status is
// "Delivered" (its product, category and quantity following the order), none otherwise or once
// the order is gone. A new movement is stamped `at` (now when empty).
void followOrder(Db &db, const QString &school, const QString &orderId, const QString &at = {});

// A product renamed, of the Student Store (`inv-store-product`) or the school inventory
// (`inv-product`): its movements, and the store's orders neither delivered nor cancelled, take
// the new name in the same work, so its stock reads as before. A delivered order keeps the name
// it was sold under, its movement the product's. Nothing moves while another product still has
// the old name; a new name another product holds is refused (409).
void renameProduct(Db &db, const QString &school, const QString &kind, const QString &productId, const QString &was,
                   const QString &now);

// The movements, in and out, of a store product that is being deleted: they stay on the lists
// as the deleted product's and no longer count towards any stock.
void retireMovementsOf(Db &db, const QString &school, const QString &productId);

} // namespace kavrel::standin::store
