/*
 * Holds the rules of particular record kinds: numbering vouchers, checking salary heads and hall
 * capacities, filling derived fields and turning an email template into a page. Most functions
 * take a record's values and return an adjusted copy, or throw FormProblem to refuse;
 * recordAddValues and recordEditValues turn such a refusal into a message when it comes from a
 * prepare or beforeAdd hook. Rules that need more than the rows at hand first fetch every page of
 * a record list and then pass it to the plain function that applies the rule.
 */
#include "core/records/record_module_hooks.h"
#include "core/values/field_read.h"

#include "core/academic/exam_halls.h"
#include "core/api/kavrel_api.h"

#include <QRegularExpression>

namespace kavrel::records {

namespace {

QString trimmedAt(const Json &data, const char *key) { return fieldText(data, key).trimmed(); }

// A missing number or one such as "12A" counts as 0, so it can't raise the largest number found.
qint64 voucherNumberOf(const Json &row) {
  bool ok = false;
  const qint64 n = fieldText(storedDataOf(row), "voucherNo").toLongLong(&ok);
  return ok ? n : 0;
}

} // namespace

Json expenseVoucherPrepare(const Json &values, const RecordRows &rows, const std::optional<Json> &stored) {
  // Numbering starts at 1001. With vouchers 1004 and 1007 the next is 1008, so gaps aren't filled.
  qint64 largest = 1000;
  for (const Json &row : rows) largest = std::max(largest, voucherNumberOf(row));
  Json out = values;
  // An edit keeps the number the voucher already has; a stored voucher without one gets the next
  // free number. A submitted voucherNo is overwritten in both cases.
  if (stored && stored->is_object() && stored->contains("voucherNo") && !(*stored)["voucherNo"].is_null())
    out["voucherNo"] = (*stored)["voucherNo"];
  else
    out["voucherNo"] = largest + 1;
  const QString employee = trimmedAt(values, "employee");
  out["for"] = ss(employee.isEmpty() ? fieldText(values, "head") : employee);
  return out;
}

// Numbers the voucher again over all pages, since a number worked out from a partial list could
// repeat one that is already in use.
QCoro::Task<Json> expenseVoucherBeforeAdd(KavrelApi &api, Json values, RecordRows) {
  const RecordRows every = co_await api.erp.allPages(u"/api/erp/records/fin-expense"_s);
  co_return expenseVoucherPrepare(values, every, std::nullopt);
}

Json incomeVoucherPrepare(const Json &values, const RecordRows &, const std::optional<Json> &stored) {
  const QString student = trimmedAt(values, "student");
  Json out = values;
  if (student.isEmpty() && stored) {
    const QString storedFrom = fieldText(*stored, "from");
    // Keeps a payer that came from neither a student nor the head. Stored from "Alumni" with head
    // "Donation" survives the edit, but stored from "Donation" with the same head follows the head
    // when that changes.
    if (trimmedAt(*stored, "student").isEmpty() && !storedFrom.isEmpty() && storedFrom != fieldText(*stored, "head")) {
      out["from"] = (*stored)["from"];
      return out;
    }
  }
  out["from"] = ss(student.isEmpty() ? fieldText(values, "head") : student);
  return out;
}

// Codes are compared trimmed and without regard to case, so " da " collides with a stored "DA". No
// row is exempt, so this fits an add only: an edited record would collide with itself.
Json salaryHeadChecked(const Json &values, const RecordRows &rows) {
  const QString code = trimmedAt(values, "code");
  if (code.isEmpty()) throw FormProblem(u"Salary head code is required"_s);
  for (const Json &row : rows)
    if (trimmedAt(storedDataOf(row), "code").toLower() == code.toLower())
      throw FormProblem(u"A salary head with code "_s + code + u" already exists"_s);
  Json out = values;
  out["code"] = ss(code);
  out["name"] = ss(trimmedAt(values, "name"));
  return out;
}

QCoro::Task<Json> salaryHeadBeforeAdd(KavrelApi &, Json values, RecordRows rows) {
  co_return salaryHeadChecked(values, rows);
}

Json systemSmsPrepare(const Json &values) {
  Json out = values;
  out["sample"] = ss(fieldText(values, "smsBody"));
  return out;
}

// Each run of other characters becomes one hyphen, and hyphens at the ends are cut: "Fee Reminder
// (2nd)" gives "Fee-Reminder-2nd.html". A name without Latin letters or digits gives
// "email-template.html".
QString emailTemplateFileName(const Json &name) {
  static const QRegularExpression others(u"[^A-Za-z0-9]+"_s);
  QString base = (name.is_null() ? QString() : textOf(name)).trimmed();
  base.replace(others, u"-"_s);
  while (base.startsWith(u'-')) base.remove(0, 1);
  while (base.endsWith(u'-')) base.chop(1);
  return (base.isEmpty() ? u"email-template"_s : base) + u".html"_s;
}

QString emailTemplateHtml(const Json &data) {
  const auto escape = [](QString text) {
    // The ampersand must go first, otherwise the one in a fresh "&lt;" would be escaped again.
    // Quotes stay as they are, so the result fits text between tags, not attribute values.
    return text.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
  };
  const auto escaped = [&](const char *key) { return escape(trimmedAt(data, key)); };
  QStringList lines{u"<!doctype html>"_s, u"<html lang=\"en\"><head><meta charset=\"utf-8\">"_s,
                    u"<title>"_s + escaped("name") + u"</title></head><body>"_s,
                    u"<h1>"_s + escaped("name") + u"</h1>"_s,
                    u"<p><strong>Subject:</strong> "_s + escaped("subject") + u"</p>"_s};
  if (!trimmedAt(data, "fromEmail").isEmpty()) lines << u"<p><strong>From:</strong> "_s + escaped("fromEmail") + u"</p>"_s;
  if (!trimmedAt(data, "ccEmail").isEmpty()) lines << u"<p><strong>Cc:</strong> "_s + escaped("ccEmail") + u"</p>"_s;
  if (!trimmedAt(data, "bccEmail").isEmpty()) lines << u"<p><strong>Bcc:</strong> "_s + escaped("bccEmail") + u"</p>"_s;
  lines << u"<hr>"_s << u"<div>"_s + escape(fieldText(data, "body")) + u"</div>"_s << u"</body></html>"_s;
  return lines.join(u'\n');
}

// The result is keyed by hall id, the shape shownDataOf expects, with the text under "allocated".
// A hall without a capacity passes null on to hallAllocationText.
Json hallAllocationValues(const RecordRows &halls, const Json &sittingPlans) {
  const academic::HallAllocation allocation = academic::hallAllocation(sittingPlans);
  Json out = Json::object();
  for (const Json &hall : halls) {
    const QString id = hall.is_object() && hall.contains("id") ? textOf(hall["id"]) : QString();
    const Json capacity = storedDataOf(hall).value("capacity", Json());
    out[ss(id)] = {{"allocated", ss(academic::hallAllocationText(academic::hallSeatsFor(allocation, id), capacity))}};
  }
  return out;
}

QCoro::Task<Json> hallAllocations(KavrelApi &api, RecordRows rows) {
  // every page: a school with more than a hundred plans still counts each seat
  const std::vector<Json> plans = co_await api.erp.allPages(u"/api/erp/records/exam-sitting-plan"_s);
  co_return hallAllocationValues(rows, Json(plans));
}

QCoro::Task<Json> checkHallCapacity(KavrelApi &, Json values, RecordRows) {
  if (auto problem = academic::hallCapacityError(values.value("capacity", Json()))) throw FormProblem(*problem);
  co_return values;
}

// A prepare hook runs on adds too, so the check is limited to edits here; checkHallCapacity has
// the shape of a beforeAdd hook and covers adds.
std::optional<Json> hallCapacityOnEdit(const Json &values, const RecordRows &, const std::optional<Json> &stored) {
  if (stored)
    if (auto problem = academic::hallCapacityError(values.value("capacity", Json()))) throw FormProblem(*problem);
  return values;
}

// The result is at least 1, so it can be used as a divisor: "4" gives 4, while "0", "-2", "two"
// and a blank give 1.
int noticesPerPage(const Json &data) {
  bool ok = false;
  const int n = trimmedAt(data, "perPage").toInt(&ok);
  return ok && n > 0 ? n : 1;
}

} // namespace kavrel::records
