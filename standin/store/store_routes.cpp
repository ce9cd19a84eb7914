// What the record consoles read beside the generic records: pictures uploaded for records; and
// what a store order does to the Student Store's stock.
#include "service/routes.h"
#include "store/store_orders.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The limit applies to the decoded picture, 5,242,880 bytes; the base64 text that carries it is
// about a third longer.
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

// Only picture types are kept, so a stored file is never served as a page.
const QStringList &pictureTypes() {
  static const QStringList types{u"image/png"_s, u"image/jpeg"_s, u"image/webp"_s, u"image/gif"_s};
  return types;
}

// The checks run from cheap to costly, and nothing is written until all have passed. The school
// comes from the signed-in user, never from the body; reading it relies on the route being
// registered for school access.
Reply uploadMedia(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString name = requiredText(body, "filename");
  const QString type = requiredText(body, "content_type");
  const QString data = requiredText(body, "data_b64");
  if (!pictureTypes().contains(type))
    invalid(422, u"Upload a PNG, JPEG, WebP or GIF picture."_s, u"unsupported_media"_s, Json{{"field", "content_type"}});
  // With this option a single character outside the base64 alphabet fails the whole decoding
  // instead of being skipped. A "data:image/png;base64," prefix is therefore refused, as is text
  // that decodes to nothing.
  auto bytes = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes || bytes.decoded.isEmpty())
    invalid(422, u"data_b64 is not base64."_s, u"invalid_field"_s, Json{{"field", "data_b64"}});
  if (bytes.decoded.size() > kMaxPictureBytes) invalid(413, u"The picture is larger than 5 MB."_s, u"too_large"_s);
  const QString id = newId();
  // The text is stored as it was sent; the decoded bytes serve only for the checks above, and
  // servedMedia decodes again on each read.
  Json record{{"filename", str(name)}, {"content_type", str(type)}, {"data_b64", str(data)}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'site-media', ?, datetime('now'), datetime('now'))"_s,
           {id, *r.who().schoolId, jsonText(record)});
  return {201, Json{{"id", str(id)}, {"url", str(u"/api/erp/site/media/"_s + id)}, {"filename", str(name)}}};
}

// Pictures are read by plain image loads without a token: the id is the secret.
Reply servedMedia(Service &s, const Request &r) {
  static const QRegularExpression idShape(u"^[A-Za-z0-9-]{8,64}$"_s);
  if (!idShape.match(r.params[0]).hasMatch()) fail(404, u"Not found."_s);
  // No school is part of the lookup, since an open request brings no user to take one from. The
  // fixed kind keeps other records from being read through this route.
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE kind = 'site-media' AND id = ?"_s, {r.params[0]});
  if (!q.next()) fail(404, u"Not found."_s);
  const Json data = jsonColumn(q.value(0));
  Reply reply{200, Json::object(), std::nullopt};
  // The raw pair holds the body and its content type. A record without a type is served as plain
  // bytes, not as a picture.
  reply.raw = std::pair{QByteArray::fromBase64(QByteArray::fromStdString(data.value("data_b64", std::string()))),
                        QByteArray::fromStdString(data.value("content_type", std::string("application/octet-stream")))};
  return reply;
}

} // namespace

// The handlers hold the service by reference, so it must outlive the router.
void addStoreRoutes(Router &router, Service &s) {
  router.add("POST", u"/api/erp/site/media"_s, Access::school, [&s](const Request &r) { return uploadMedia(s, r); });
  router.add("GET", u"/api/erp/site/media/{}"_s, Access::open, [&s](const Request &r) { return servedMedia(s, r); });
}

} // namespace kavrel::standin

namespace kavrel::standin::store {

using namespace Qt::StringLiterals;

namespace {

// A value that is not an object gives an empty string, where asking it for a member would throw.
// That lets followOrder read a deleted order as one with no status and no product. Trimming makes
// " Delivered" count as "Delivered".
QString memberOf(const Json &data, const char *key) {
  return data.is_object() ? valueText(data.value(key, Json())).trimmed() : QString();
}

// The store's products go by name: the movements of a product are those that name it.
Json productNamed(Db &db, const QString &school, const QString &name) {
  // Gives a null Json when no product has the name, which followOrder takes as no longer sold.
  QSqlQuery q = db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'inv-store-product' "
                       "AND trim(json_extract(data, '$.name')) = ? LIMIT 1"_s,
                       {school, name});
  return q.next() ? jsonColumn(q.value(0)) : Json();
}

} // namespace

// Works from what is stored, not from what changed, so it can be called after any edit or deletion
// of an order. It reads the movements and the order, removes surplus movements, then inserts or
// updates the one that remains. A second call with nothing changed writes nothing.
void followOrder(Db &db, const QString &school, const QString &orderId, const QString &at) {
  std::vector<std::pair<QString, Json>> made;
  // The oldest movement comes first and is the one kept; rowid settles equal stamps.
  QSqlQuery q = db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'inv-store-stock-out' "
                       "AND json_extract(data, '$.storeOrderId') = ? ORDER BY created_at, rowid"_s,
                       {school, orderId});
  while (q.next()) made.emplace_back(q.value(0).toString(), jsonColumn(q.value(1)));

  const QVariant stored = db.scalar(u"SELECT data FROM records WHERE school_id = ? AND kind = 'orders' AND id = ?"_s,
                                    {school, orderId});
  const Json order = stored.isValid() ? jsonColumn(stored) : Json();
  const QString product = memberOf(order, "product").isEmpty() ? memberOf(order, "item") : memberOf(order, "product");
  const double qty = valueNumber(order.is_object() ? order.value("quantity", Json()) : Json()).value_or(0);
  // A quantity below 1, or one that cannot be read and so counts as 0, takes nothing off the shelf
  // even when the status is "Delivered".
  const bool delivered = memberOf(order, "status") == u"Delivered"_s && !product.isEmpty() && qty >= 1;

  // every movement past the one a delivered order keeps goes
  for (size_t i = delivered ? 1 : 0; i < made.size(); ++i)
    db.run(u"DELETE FROM records WHERE school_id = ? AND kind = 'inv-store-stock-out' AND id = ?"_s, {school, made[i].first});
  if (!delivered) return;

  // Starting from the stored movement keeps the members not set below, such as its description and
  // date.
  Json data = made.empty() ? Json::object() : made.front().second;
  // an order delivered before its product was renamed still names it as sold; its movement keeps
  // the product's new name until the order names another product
  QString onShelf = product;
  // Say an order sold "School Tie" and the product became "House Tie": orderProduct is "School
  // Tie", matches the order, and the movement stays with "House Tie". If the order is then changed
  // to "Geometry Box", the match fails, orderProduct is dropped and the movement follows the
  // order.
  if (memberOf(data, "orderProduct") == product) onShelf = memberOf(data, "product");
  else data.erase("orderProduct");
  const Json shelf = productNamed(db, school, onShelf);
  QString category = memberOf(order, "category");
  if (category.isEmpty()) category = memberOf(shelf, "category");
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  const QString stamp = at.isEmpty() ? now : at;
  // Set once, when the movement is made. storeOrderId is the link the query at the top searches
  // by; without it the next call would add a second movement.
  if (made.empty()) {
    const QString student = memberOf(order, "student");
    data["mode"] = "SALE";
    data["orderId"] = "";
    data["storeOrderId"] = str(orderId);
    data["description"] = str(student.isEmpty() ? u"Store order delivered"_s : u"Delivered to "_s + student);
    data["date"] = str(stamp);
  }
  data["product"] = str(onShelf);
  data["category"] = str(category);
  // 2.0 is stored as 2, while 1.5 stays as it is.
  data["qty"] = qty == std::floor(qty) ? Json(qint64(qty)) : Json(qty);
  // an order for a product the store no longer sells counts against no stock
  if (shelf.is_null())
    data["retired"] = true;
  else
    data.erase("retired");
  // An unchanged movement is left alone, so its updated_at moves only with a real change. `at`
  // dates a new movement only; an update is stamped with the current time.
  if (made.empty())
    db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'inv-store-stock-out', ?, ?, ?)"_s,
           {newId(), school, jsonText(data), stamp, stamp});
  else if (data != made.front().second)
    db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = 'inv-store-stock-out' AND id = ?"_s,
           {jsonText(data), now, school, made.front().first});
}

void renameProduct(Db &db, const QString &school, const QString &kind, const QString &productId, const QString &was,
                   const QString &now) {
  const bool store = kind == u"inv-store-product"_s;
  if ((!store && kind != u"inv-product"_s) || was == now || was.isEmpty() || now.isEmpty()) return;
  // The product itself is left out of the search, so changing only the case of its own name is not
  // refused as a duplicate.
  const auto heldByAnother = [&](const QString &name, Qt::CaseSensitivity cs) {
    QSqlQuery q = db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id <> ?"_s, {school, kind, productId});
    while (q.next())
      if (memberOf(jsonColumn(q.value(0)), "name").compare(name, cs) == 0) return true;
    return false;
  };
  // two products of one name would share one stock
  if (heldByAnother(now, Qt::CaseInsensitive))
    invalid(409, u"“"_s + now + u"” is already on the list. Pick a different product name."_s, u"duplicate"_s,
            Json{{"field", "name"}});
  // another product of the old name keeps its movements
  if (heldByAnother(was, Qt::CaseSensitive)) return;
  const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  const QStringList moves = store ? QStringList{u"inv-store-stock-in"_s, u"inv-store-stock-out"_s}
                                  : QStringList{u"inv-stock-in"_s, u"inv-stock-out"_s};
  for (const QString &moveKind : moves) {
    QSqlQuery q = db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ? "
                         "AND trim(json_extract(data, '$.product')) = ?"_s,
                         {school, moveKind, was});
    // The rows are read to the end before the first update, because the updates change the very
    // name the query selects by.
    std::vector<std::pair<QString, Json>> named;
    while (q.next()) named.emplace_back(q.value(0).toString(), jsonColumn(q.value(1)));
    for (auto &[id, data] : named) {
      // Only the first rename records the name sold under. Sold as A, then renamed to B and to C,
      // the movement has orderProduct A and product C, which still matches the order in
      // followOrder. Movements not made by an order need no such note.
      if (!memberOf(data, "storeOrderId").isEmpty() && !data.contains("orderProduct")) data["orderProduct"] = str(was);
      data["product"] = str(now);
      db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), stamp, school, id});
    }
  }
  if (!store) return;
  QSqlQuery q = db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'orders'"_s, {school});
  std::vector<std::pair<QString, Json>> orders;
  while (q.next()) orders.emplace_back(q.value(0).toString(), jsonColumn(q.value(1)));
  for (auto &[id, data] : orders) {
    const QString status = memberOf(data, "status");
    // A delivered order is matched to its movement through orderProduct, so its own text can stay
    // as it was.
    if (!data.is_object() || status == u"Delivered"_s || status == u"Cancelled"_s) continue;
    bool named = false;
    // Either member may hold the name, and each is changed only if it held the old one.
    for (const char *key : {"product", "item"})
      if (memberOf(data, key) == was) {
        data[key] = str(now);
        named = true;
      }
    if (named)
      db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), stamp, school, id});
  }
}

// Must run before the product's record is deleted: the name is read from that record, and without
// it nothing is marked.
void retireMovementsOf(Db &db, const QString &school, const QString &productId) {
  const QVariant stored = db.scalar(u"SELECT data FROM records WHERE school_id = ? AND kind = 'inv-store-product' AND id = ?"_s,
                                    {school, productId});
  if (!stored.isValid()) return;
  const QString name = memberOf(jsonColumn(stored), "name");
  // another product of the name keeps them
  if (name.isEmpty() || db.scalar(u"SELECT 1 FROM records WHERE school_id = ? AND kind = 'inv-store-product' AND id <> ? "
                                  "AND trim(json_extract(data, '$.name')) = ?"_s,
                                  {school, productId, name}).isValid())
    return;
  // json('true') stores a JSON boolean, where a bare 'true' would be stored as text. followOrder
  // takes the mark off a delivered order's movement again if it later finds a product of that
  // name.
  db.run(u"UPDATE records SET data = json_set(data, '$.retired', json('true')), updated_at = ? "
         "WHERE school_id = ? AND kind IN ('inv-store-stock-in', 'inv-store-stock-out') "
         "AND trim(json_extract(data, '$.product')) = ?"_s,
         {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), school, name});
}

} // namespace kavrel::standin::store
