/*
 * Adjusts record module configs, looked up by href. An override takes a config by value, changes
 * its fields, columns, tiles or hooks and returns it, so whatever it leaves alone keeps the value
 * it came in with. The three /orders pages share orderFields(), and the tile and filter helpers
 * compare its status words exactly. headBudgetEnrich is declared early so that the table can name
 * it, and defined after the table.
 */
#include "core/api/kavrel_api.h"
#include "core/values/field_read.h"
#include "core/finance/budgets.h"
#include "core/finance/money_text.h"
#include "core/finance/finance_records.h"
#include "core/finance/purchase_records.h"
#include "core/records/record_module_tables.h"

namespace kavrel::records {

namespace {

// Used by /orders/add, /orders/all and /orders/my, so a change here reaches all three forms. The
// four status words are spelled out again in openOrder and in the tiles and quick action of
// /orders/my; rename one here and those stop matching.
std::vector<RecordField> orderFields() {
  return {field(u"student"_s, u"Student (recipient)"_s).required(), field(u"admission_no"_s, u"Admission No."_s),
          field(u"phone"_s, u"Phone"_s), field(u"item"_s, u"Item"_s).required(),
          field(u"quantity"_s, u"Quantity"_s, u"number"_s).required(),
          field(u"amount"_s, u"Amount (INR)"_s, u"number"_s).required(),
          field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Pending"_s, u"Paid"_s, u"Delivered"_s, u"Cancelled"_s})};
}

const QString kAllOrderColumns = u"student|Student; admission_no|Admission No.; item|Item; quantity|Quantity; "
                                 u"amount|Amount; status|Status"_s;

// A row that is not an object reads as an empty status: it matches none of the tiles below, and
// openOrder counts it as open.
QString statusOf(const Json &data) { return data.is_object() ? strOf(data, "status") : QString(); }

// The tile holds its own copy of the status, because it is evaluated after countOf has returned.
// The inner lambda can borrow that copy, since count_if finishes first.
finance::KpiTile countOf(const QString &label, const QString &status) {
  return {label, [status](const std::vector<Json> &rows) {
            return QString::number(std::count_if(rows.begin(), rows.end(),
                                                 [&](const Json &data) { return statusOf(data) == status; }));
          }};
}

// Open is whatever is not closed, so a missing status stays listed along with Pending and Paid.
bool openOrder(const Json &data) {
  const QString status = statusOf(data);
  return status != u"Delivered"_s && status != u"Cancelled"_s;
}

QString openValue(const std::vector<Json> &rows) {
  // Summed in whole paise so that fractions of a rupee do not drift: 99.50 and 100.25 become 9950
  // + 10025 = 19975, which is 199.75 rupees. A row without a readable amount adds 0.
  qint64 paise = 0;
  for (const Json &data : rows) paise += paiseOf(fieldNumber(data, "amount").value_or(0.0));
  return inr(rupeesOf(paise));
}

QCoro::Task<Json> headBudgetEnrich(KavrelApi &api, RecordRows rows);

} // namespace

// Built once, on the first call, and shared from then on. The map keeps one entry per href, so
// further changes to a page belong in its existing entry.
const std::map<QString, RecordOverride> &recordOverrides() {
  static const std::map<QString, RecordOverride> table{
      {u"/gallery"_s,
       [](RecordModuleConfig c) {
         // Dropping every image field before adding one leaves exactly one, at the end of the
         // form, whatever the incoming config held.
         std::erase_if(c.fields, [](const RecordField &f) { return f.key == u"image"_s; });
         c.fields.push_back(field(u"image"_s, u"Photo"_s, u"image"_s));
         c.columns = columnList(u"album|Album Title; category|Category; date|Date; photos|No. of Photos"_s);
         c.rowActions = {{u"View photo"_s, u"image"_s, u"viewRecordImage"_s}};
         return c;
       }},
      {u"/orders/add"_s,
       [](RecordModuleConfig c) {
         c.subtitle = u"Sell from the Student Store: find the student by admission number and pick the item."_s;
         c.fields = orderFields();
         c.columns = columnList(u"student|Student; admission_no|Admission No.; phone|Phone; item|Item; "
                                u"quantity|Quantity; amount|Amount; status|Status"_s);
         c.filterFields = {u"item"_s};
         c.kpis = finance::kNewOrderKpis();
         c.editor = u"openStoreOrderEditor"_s;
         return c;
       }},
      {u"/orders/all"_s,
       [](RecordModuleConfig c) {
         c.fields = orderFields();
         c.columns = columnList(kAllOrderColumns);
         c.filterFields = {u"item"_s};
         c.kpis = finance::kAllOrderKpis();
         c.editor = u"openStoreOrderEditor"_s;
         return c;
       }},
      {u"/procurement"_s,
       [](RecordModuleConfig c) {
         const auto at = std::find_if(c.fields.begin(), c.fields.end(),
                                      [](const RecordField &f) { return f.key == u"unit_cost"_s; });
         // The tax rule goes right after the unit cost. Without a unit_cost field it goes last,
         // because end() + 1 is not a valid position.
         c.fields.insert(at == c.fields.end() ? at : at + 1,
                         field(u"tax_rule"_s, u"Tax Rule"_s, u"select"_s).source(u"taxRules"_s));
         c.prepare = prepareWith(finance::purchaseOrderPrepare);
         c.columns = columnList(u"vendor|Vendor; item|Item; quantity|Quantity; subtotal|Subtotal; tax_amount|Tax; "
                                u"total|Total; status|Status"_s);
         c.kpis = finance::kPurchaseOrderKpis();
         return c;
       }},
      {u"/setup/finance-heads"_s,
       [](RecordModuleConfig c) {
         c.kpis = finance::kFinanceHeadKpis();
         for (const auto &tile : finance::kFinanceBudgetKpis()) c.kpis.push_back(tile);
         // The shown columns are written out first so that the two new ones follow them. No form
         // field supplies actual or budget.
         c.columns = c.shownColumns();
         c.columns.push_back({u"actual"_s, u"This Year"_s});
         c.columns.push_back({u"budget"_s, u"Budget"_s});
         c.enrich = headBudgetEnrich;
         return c;
       }},
      {u"/attendance/devices/logs"_s,
       [](RecordModuleConfig c) {
         c.fields = {field(u"device"_s, u"Device"_s).required().hint(u"e.g. Main Gate Scanner"_s),
                     field(u"person"_s, u"Person"_s).required().hint(u"Name or ID"_s),
                     field(u"timestamp"_s, u"Date"_s, u"date"_s).required(),
                     field(u"time"_s, u"Time"_s, u"time"_s).required(),
                     field(u"direction"_s, u"Direction"_s, u"select"_s).required().choices({u"In"_s, u"Out"_s}),
                     field(u"result"_s, u"Result"_s, u"select"_s).choices({u"Success"_s, u"Failed"_s, u"Unknown"_s})};
         return c;
       }},
      {u"/work-allocation"_s,
       [](RecordModuleConfig c) {
         // Replaces the field where it stands, which keeps its position in the form. field()
         // starts from a blank one, so a hint or preset it had is not carried over.
         for (RecordField &f : c.fields)
           if (f.key == u"staff"_s) f = field(u"staff"_s, u"Staff"_s, u"select"_s).required().source(u"staff"_s);
         return c;
       }},
      {u"/orders/my"_s,
       [](RecordModuleConfig c) {
         c.title = u"Order Fulfilment"_s;
         c.fields = orderFields();
         c.columns = columnList(kAllOrderColumns);
         c.filterFields = {u"item"_s};
         c.editor = u"openStoreOrderEditor"_s;
         c.rowFilter = openOrder;
         // Gives only the key to change. Delivered is a word openOrder rejects, so a fulfilled
         // order no longer passes rowFilter.
         c.quickAction = RecordQuickAction{u"Fulfill"_s, [](const Json &) { return Json{{"status", "Delivered"}}; }};
         c.kpis = {countOf(u"Awaiting payment"_s, u"Pending"_s), countOf(u"Awaiting delivery"_s, u"Paid"_s),
                   {u"Open value"_s, openValue}};
         return c;
       }},
      {u"/academics/manage-syllabus"_s,
       [](RecordModuleConfig c) {
         c.kpis = {countOf(u"Completed"_s, u"Completed"_s), countOf(u"In Progress"_s, u"In Progress"_s)};
         return c;
       }},
  };
  return table;
}

namespace {
QCoro::Task<Json> headBudgetEnrich(KavrelApi &api, RecordRows rows) {
  // The rows move into the task, but api is held by reference and must outlive it.
  co_return co_await finance::financeHeadBudgetEnrich(api.client, std::move(rows));
}
} // namespace

} // namespace kavrel::records
