#include "core/finance/generate_fee_run.h"
#include "core/values/field_read.h"

#include "core/api/payments_api.h"
#include "core/finance/fee_items.h"
#include "core/forms/form_problem.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace kavrel {

namespace {

// A member as text; missing and null give the empty text.
// A count the server gives; one that is no whole number of int size counts as missing.
int wholeCount(const Json &reply, const char *key) {
  if (!reply.is_object() || !reply.contains(key)) return 0;
  const std::optional<qint64> n = readWhole(reply.at(key));
  return n && *n >= 0 && *n <= std::numeric_limits<int>::max() ? int(*n) : 0;
}

// One head of the run with the requests it needs; worked out before any request is sent.
struct HeadRequests {
  QString title;
  Json itemBody;
  std::vector<Json> students; // each `student_id`, `student_name`
};

std::vector<HeadRequests> requestsOf(const std::vector<RunLine> &lines, const QDate &dueDate,
                                     const QDate &month) {
  // Heads are told apart by name; the head met last gives the values.
  std::vector<FeeHead> heads;
  QHash<QString, size_t> headAt;
  for (const RunLine &l : lines)
    for (const FeeHead &h : l.heads) {
      if (auto it = headAt.find(h.name); it != headAt.end())
        heads[*it] = h;
      else {
        headAt.insert(h.name, heads.size());
        heads.push_back(h);
      }
    }
  std::vector<HeadRequests> out;
  for (const FeeHead &head : heads) {
    std::vector<Json> students;
    for (const RunLine &l : lines) {
      const bool has =
          std::any_of(l.heads.begin(), l.heads.end(), [&](const FeeHead &h) { return h.name == head.name; });
      if (has)
        students.push_back(Json{{"student_id", ss(l.student.id)}, {"student_name", ss(l.student.name)}});
    }
    HeadRequests r;
    r.title = periodTitle(head, month);
    r.itemBody["name"] = ss(r.title);
    r.itemBody["amount"] = moneyJson(head.amount);
    r.itemBody["due_date"] = ss(isoDate(dueDate));
    r.itemBody["is_active"] = true;
    r.students = std::move(students);
    out.push_back(std::move(r));
  }
  return out;
}

QHash<QString, QString> itemIdsByName(const std::vector<Json> &items) {
  QHash<QString, QString> ids; // a later item of the same name replaces an earlier one
  for (const Json &item : items)
    ids.insert(fieldText(item, "name"), fieldText(item, "id"));
  return ids;
}

} // namespace

QCoro::Task<RunResult> generateFeeRun(ApiClient &client, QDate dueDate, QDate month, Json settingValue,
                                      std::vector<RunStudent> students) {
  const std::vector<FeeHead> heads = configuredHeads(settingValue);
  // Two heads of one name would share one fee item and bill one amount: refused before any write.
  if (const RunPlan plan = planFeeRun(heads, month, students); plan.problem) throw FormProblem(*plan.problem);
  const std::vector<RunLine> lines = feeRunLines(heads, month, students);
  RunResult result;
  if (lines.empty()) co_return result;
  const std::vector<HeadRequests> requests = requestsOf(lines, dueDate, month);

  // The whole list: an item missed past the first page would be created again and its
  // students billed twice for the period.
  const std::vector<Json> items = co_await allFeeItems(client);
  QHash<QString, QString> itemIds = itemIdsByName(items);

  PaymentsApi payments(client);
  for (const HeadRequests &r : requests) {
    QString itemId = itemIds.value(r.title);
    if (!itemIds.contains(r.title)) {
      const Json created = co_await payments.createFeeItem(r.itemBody);
      itemId = fieldText(created, "id");
      // Without an id there is nothing to assign; stop rather than post to a made-up path.
      if (itemId.isEmpty()) throw ApiFormatError(200);
      ++result.items;
      itemIds.insert(r.title, itemId);
    }
    const Json reply = co_await payments.assignFeeItem(itemId, r.students);
    result.invoices += wholeCount(reply, "created");
    result.skipped += wholeCount(reply, "skipped");
    result.notBilled += wholeCount(reply, "not_billed");
  }
  co_return result;
}

} // namespace kavrel
