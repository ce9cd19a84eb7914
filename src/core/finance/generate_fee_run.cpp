#include "core/finance/generate_fee_run.h"

#include "core/finance/fee_items.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kavrel {

namespace {

int wholeCount(const Json &reply, const char *key) {
  if (!reply.is_object() || !reply.contains(key)) return 0;
  const auto v = readNumber(reply.at(key));
  return v ? int(std::trunc(*v)) : 0;
}

} // namespace

QCoro::Task<RunResult> generateFeeRun(ApiClient &client, QDate dueDate, QDate month, Json settingValue,
                                      std::vector<RunStudent> students) {
  const std::vector<RunLine> lines = feeRunLines(configuredHeads(settingValue), month, students);
  RunResult result;
  if (lines.empty()) co_return result;

  // Heads are told apart by name; the head met last gives the values.
  std::vector<FeeHead> heads;
  QHash<QString, size_t> headAt;
  for (const RunLine &l : lines)
    for (const FeeHead &h : l.heads) {
      if (auto it = headAt.find(h.name); it != headAt.end()) heads[*it] = h;
      else {
        headAt.insert(h.name, heads.size());
        heads.push_back(h);
      }
    }

  // The whole list: an item missed past the first page would be created again and its
  // students billed twice for the period.
  const std::vector<Json> items = co_await allFeeItems(client);
  QHash<QString, QString> itemIdByName;
  for (const Json &item : items) {
    const Json name = item.is_object() && item.contains("name") ? item.at("name") : Json();
    const Json id = item.is_object() && item.contains("id") ? item.at("id") : Json();
    itemIdByName.insert(name.is_null() ? QString() : textOf(name), id.is_null() ? QString() : textOf(id));
  }

  const QString dueText = isoDate(dueDate);
  for (const FeeHead &head : heads) {
    Json list = Json::array();
    for (const RunLine &l : lines) {
      const bool has = std::any_of(l.heads.begin(), l.heads.end(), [&](const FeeHead &h) { return h.name == head.name; });
      if (has) list.push_back(Json{{"student_id", ss(l.student.id)}, {"student_name", ss(l.student.name)}});
    }
    const QString title = periodTitle(head, month);
    QString itemId;
    if (auto it = itemIdByName.find(title); it != itemIdByName.end()) {
      itemId = *it;
    } else {
      Json body;
      body["name"] = ss(title);
      body["amount"] = moneyJson(head.amount);
      body["due_date"] = ss(dueText);
      body["is_active"] = true;
      const QString createPath = u"/api/payments/fee-items"_s;
      const Json created = co_await client.post(createPath, body);
      const Json id = created.is_object() && created.contains("id") ? created.at("id") : Json();
      itemId = id.is_null() ? QString() : textOf(id);
      // Without an id there is nothing to assign; stop rather than post to a made-up path.
      if (itemId.isEmpty()) throw ApiFormatError(200);
      ++result.items;
      itemIdByName.insert(title, itemId);
    }
    Json assignBody;
    assignBody["students"] = list;
    const QString assignPath = u"/api/payments/fee-items/"_s + encodeComponent(itemId) + u"/assign"_s;
    const Json reply = co_await client.post(assignPath, assignBody);
    result.invoices += wholeCount(reply, "created");
    result.skipped += wholeCount(reply, "skipped");
  }
  co_return result;
}

} // namespace kavrel
