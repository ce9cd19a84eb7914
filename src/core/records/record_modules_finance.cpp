/*
 * Builds the modules for accounts, vouchers, the student store, school inventory and late fees as
 * one list of configs. A block in financeModules() describes the form, then the columns, then
 * attaches hooks, and moves the finished config into the list. The small functions before it fit
 * the finance and store rules to the hook signatures: they pick api.client where it is wanted,
 * drop arguments a rule does not use and turn plain results into tasks. Many columns have no form
 * field of the same key; those values come from the hooks or from the stored record.
 */
#include "core/records/record_module_tables.h"

#include "core/api/kavrel_api.h"
#include "core/finance/finance_heads.h"
#include "core/finance/finance_records.h"
#include "core/finance/inventory_records.h"
#include "core/records/record_module_hooks.h"
#include "core/records/student_store.h"

namespace kavrel::records {

namespace {

// Refuses the add by throwing, with the problem as the text; the exception travels in the task and
// surfaces where it is awaited. If there is no problem the values go back unchanged.
QCoro::Task<Json> noDuplicateHead(KavrelApi &, Json values, RecordRows rows) {
  if (auto problem = finance::duplicateHeadProblem(values, rows)) throw FormProblem(*problem);
  co_return values;
}

// The rows are moved into the task, while api stays a reference that has to outlive it. The same
// holds for the other wrappers here that await a call on api.client.
QCoro::Task<Json> accountEnrich(KavrelApi &api, RecordRows rows) {
  co_return co_await finance::financeAccountEnrich(api.client, std::move(rows));
}

// The listed transfers are ignored. The rule asks through the client instead, and gets the record
// being edited.
QCoro::Task<std::optional<QString>> transferValidate(KavrelApi &api, Json values, RecordRows,
                                                     std::optional<Json> editing) {
  co_return co_await finance::financeTransferValidate(api.client, std::move(values), std::move(editing));
}

// Shared by expense and income vouchers. Only the entered values reach the rule, so it cannot
// compare a voucher with the listed ones or with its stored state.
RecordValidate voucherValidate() {
  return validateWith([](const Json &values, const RecordRows &, const std::optional<Json> &) {
    return finance::financeVoucherValidate(values);
  });
}

// Passes everything on, rows and edited record included, unlike the two stock checks below, which
// look at the values alone.
QCoro::Task<std::optional<QString>> productValidate(KavrelApi &api, Json values, RecordRows rows,
                                                    std::optional<Json> editing) {
  co_return co_await finance::inventoryProductValidate(api.client, std::move(values), std::move(rows),
                                                       std::move(editing));
}

QCoro::Task<Json> productEnrich(KavrelApi &api, RecordRows rows) {
  co_return co_await finance::inventoryProductEnrich(api.client, std::move(rows));
}

// Turns the configured extra product fields into form fields. Key, label, type, required and hint
// are copied; the remaining settings of a RecordField, such as options and range, keep their
// defaults.
QCoro::Task<std::vector<RecordField>> productExtraFields(KavrelApi &api) {
  const std::vector<finance::ProductExtraField> extra = co_await finance::productCustomFields(api.client);
  std::vector<RecordField> out;
  for (const auto &one : extra) {
    // Inside this loop the name field means this variable and hides the field() builder.
    RecordField field;
    field.key = one.key;
    field.label = one.label;
    field.type = one.type;
    field.required = one.required;
    field.hint = one.hint;
    out.push_back(std::move(field));
  }
  co_return out;
}

// Sets the three hooks that the store's stock-in and stock-out pages have in common, so that both
// are checked and shown by the same code. The flag out tells the directions apart and is used only
// by the validation.
void storeMovementHooks(RecordModuleConfig &m, bool out) {
  // The flag is captured by value because the hook runs after storeMovementHooks has returned. The
  // lambda is no coroutine itself: it hands the flag on as an argument, so the task does not
  // depend on the closure.
  m.validate = [out](KavrelApi &api, Json values, RecordRows, std::optional<Json> editing) {
    return storeMovementValidate(api, std::move(values), out, std::move(editing));
  };
  // Works from the rows alone. It captures nothing and takes the rows by value, so the running
  // task owns all it reads.
  m.derive = [](KavrelApi &, RecordRows rows) -> QCoro::Task<Json> { co_return storeMovementDerive(rows); };
  m.beforeAdd = [](KavrelApi &api, Json values, RecordRows) {
    return storeMovementBeforeAdd(api, std::move(values));
  };
}

// The finance:: prefix is needed here and in the next two wrappers: the bare name would find the
// wrapper itself. The edited record is ignored, which fits pages that set editable to false.
QCoro::Task<std::optional<QString>> stockInValidate(KavrelApi &api, Json values, RecordRows, std::optional<Json>) {
  co_return co_await finance::stockInValidate(api.client, std::move(values));
}

// The rows are dropped because they are earlier stock-out entries and cannot show what was
// received. The rule is given the client instead.
QCoro::Task<std::optional<QString>> stockOutValidate(KavrelApi &api, Json values, RecordRows, std::optional<Json>) {
  co_return co_await finance::stockOutValidate(api.client, std::move(values));
}

// Serves both directions of school inventory. The store pages use storeMovementBeforeAdd in its
// place.
QCoro::Task<Json> stockMovementBeforeAdd(KavrelApi &api, Json values, RecordRows) {
  co_return co_await finance::stockMovementBeforeAdd(api.client, std::move(values));
}

// Needs no request; co_return only wraps the finished result in the task that the enrich hook must
// return.
QCoro::Task<Json> lateFeeEnrich(KavrelApi &, RecordRows rows) { co_return finance::lateFeeRuleEnrich(rows); }

} // namespace

// Money, store and inventory modules, with configured columns.
std::vector<RecordModuleConfig> financeModules() {
  // Filled block by block in the order of the returned list, 16 modules in all. Each block ends by
  // moving its m away, so every column, hook and flag has to be set before that push_back.
  std::vector<RecordModuleConfig> rows;
  // /setup/finance-heads
  {
    // The kind fin-head is used again by /finance/head below with another form: code and
    // description are asked for here, a create date there. The words Income and Expense are the
    // choices in both and must stay alike. recordOverrides() has an entry for this href that sets
    // tiles, two more columns and an enrich hook.
    RecordModuleConfig m = module(u"/setup/finance-heads"_s, u"Income & Expense Heads"_s, u"fin-head"_s,
                    u"The heads income and expense are booked against."_s,
                    u"Add Head"_s,
                    {field(u"type"_s, u"Head Type"_s, u"select"_s).required().choices({u"Income"_s, u"Expense"_s}).initial(Json("Income")),
                     field(u"name"_s, u"Head Name"_s).required(),
                     field(u"code"_s, u"Code"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s),
                     field(u"enabled"_s, u"Active"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Head; type|Type; code|Code; enabled|Active"_s);
    m.filterFields = {u"type"_s, u"enabled"_s};
    // The last value of a tool is the name of its action, given as text. The compiler does not
    // check it, so a renamed action has to be renamed here too.
    m.tools = {{u"Add default heads"_s, {}, u"_seed"_s}, {u"Import heads (CSV)"_s, {}, u"_import"_s},
               {u"Export heads CSV"_s, {}, u"_export"_s}, {u"Budget vs actual"_s, {}, u"openFinanceBudgets"_s}};
    // Runs as beforeAdd and not as validate, so it is tied to adding a head. The page
    // /finance/head attaches its own check through validate.
    m.beforeAdd = noDuplicateHead;
    rows.push_back(std::move(m));
  }
  // /rate-plan-tax/all
  {
    // The form comes whole from ratePlanFields() and no hooks are set, so this page changes
    // whenever that list does. The column keys below have to exist there.
    RecordModuleConfig m = module(u"/rate-plan-tax/all"_s, u"All Product Rate Plan"_s, u"rate-plans"_s,
                    u"Every rate plan the school offers, with its price and tax."_s,
                    u"Add Rate Plan"_s,
                    ratePlanFields());
    m.columns = columnList(u"name|Plan Name; amount|Amount; frequency|Frequency; tax|Tax %; status|Status"_s);
    rows.push_back(std::move(m));
  }
  // /finance/account
  {
    // Balance here is the opening balance the user types. The current one is a separate value,
    // liveBalance, which has a column but no field and so cannot be edited.
    RecordModuleConfig m = module(u"/finance/account"_s, u"Finance Account Details"_s, u"fin-account"_s,
                    u"The accounts money is received into and paid out of."_s,
                    u"Add Finance Account"_s,
                    {field(u"name"_s, u"Account Name"_s).required().hint(u"Enter Name"_s),
                     field(u"type"_s, u"Account Type"_s, u"select"_s).required().choices({u"Bank"_s, u"Cash"_s, u"E-Wallet"_s, u"Cheque"_s}),
                     field(u"balance"_s, u"Opening Balance"_s, u"number"_s).required(),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Account Name; type|Account Type; liveBalance|Balance; balance|Opening Balance; startDate|Account Start Date; enabled|Enabled"_s);
    // The rule already has the three parameters of a PlainValidate and is passed by name. It sees
    // the listed accounts and the one being edited.
    m.validate = validateWith(finance::financeAccountValidate);
    m.enrich = accountEnrich;
    // Written out because prepareWith would drop the stored record, which this rule needs. Only
    // the rows are left out.
    m.prepare = [](const Json &values, const RecordRows &, const std::optional<Json> &stored) -> std::optional<Json> {
      return finance::financeAccountPrepare(values, stored);
    };
    rows.push_back(std::move(m));
  }
  // /finance/head
  {
    // The other form for fin-head records. Unlike /setup/finance-heads it presets no type, so the
    // user has to choose between Income and Expense.
    RecordModuleConfig m = module(u"/finance/head"_s, u"Income And Expense Head"_s, u"fin-head"_s,
                    u"What money is booked against — the heads every entry picks from."_s,
                    u"Add Head"_s,
                    {field(u"name"_s, u"Head Name"_s).required().hint(u"Enter Name"_s),
                     field(u"type"_s, u"Head Type(Expense/Income)"_s, u"select"_s).required().choices({u"Income"_s, u"Expense"_s}),
                     field(u"createDate"_s, u"Create Date"_s, u"today"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Head Name; type|Head Type; createDate|Create Date; enabled|Enabled"_s);
    m.validate = validateWith(finance::financeHeadValidate);
    rows.push_back(std::move(m));
  }
  // /finance/transfer
  {
    // Both selects draw on live:finAccountBalances, as do the account fields of the expense and
    // income vouchers. Nothing in the two field entries keeps an account from being picked on both
    // sides; such rules are for the validate hook.
    RecordModuleConfig m = module(u"/finance/transfer"_s, u"Account Balance Transfer"_s, u"fin-transfer"_s,
                    u"Move a balance from one finance account to another."_s,
                    u"Add Transfer"_s,
                    {field(u"from"_s, u"From Account"_s, u"select"_s).required().source(u"live:finAccountBalances"_s),
                     field(u"to"_s, u"To Account"_s, u"select"_s).required().source(u"live:finAccountBalances"_s),
                     field(u"amount"_s, u"Amount"_s, u"number"_s).required(),
                     field(u"createDate"_s, u"Date of Transaction"_s, u"date"_s).required(),
                     field(u"valueDate"_s, u"Value Date"_s, u"date"_s),
                     field(u"remarks"_s, u"Remarks"_s, u"textarea"_s).required()});
    // createDate is one value under two labels: Date of Transaction in the form, Create Date in
    // the table.
    m.columns = columnList(u"amount|Amount; from|From Account; to|To Account; createDate|Create Date; valueDate|Value Date; remarks|Remarks"_s);
    m.validate = transferValidate;
    rows.push_back(std::move(m));
  }
  // /finance/expense
  {
    // Employee and remarks may be left empty; head, amount, date and account may not. The voucher
    // number is not asked for, since the hooks below supply it.
    RecordModuleConfig m = module(u"/finance/expense"_s, u"Finance Expense Voucher"_s, u"fin-expense"_s,
                    u"Money paid out, against a head and an account."_s,
                    u"Record Expense"_s,
                    {field(u"head"_s, u"Expense Head"_s, u"select"_s).required().source(u"expenseHeads"_s),
                     field(u"amount"_s, u"Total Expense Amount"_s, u"number"_s).required(),
                     field(u"date"_s, u"Date of Expense"_s, u"date"_s).required(),
                     field(u"employee"_s, u"Select Employee"_s, u"select"_s).source(u"staff"_s),
                     field(u"account"_s, u"From Account"_s, u"select"_s).required().source(u"live:finAccountBalances"_s),
                     field(u"remarks"_s, u"Remarks"_s, u"textarea"_s)});
    // voucherNo and for have no field in this form, so renaming a form key does not affect those
    // two columns, but a change in the stored keys does.
    m.columns = columnList(u"voucherNo|Voucher No; head|Expense Head; amount|Amount; date|Date; account|From Account; for|Paid For; remarks|Remarks"_s);
    // The middle value is left empty. The gallery override puts a field key, image, in that place.
    m.rowActions = {{u"Voucher PDF"_s, {}, u"expenseVoucherPdf"_s}};
    m.validate = voucherValidate();
    // Numbers from the rows it is given, starting at 1001, and lets an edited voucher keep its own
    // number.
    m.prepare = expenseVoucherPrepare;
    // Needed besides prepare because the listed rows may be just the first page: a number in use
    // on a later page would not be seen there and could be given out twice.
    m.beforeAdd = expenseVoucherBeforeAdd;
    rows.push_back(std::move(m));
  }
  // /finance/income
  {
    // Differs from an expense in that remarks are required and the payer is a student, not an
    // employee. The account is the one the money goes into.
    RecordModuleConfig m = module(u"/finance/income"_s, u"Record Finance Income"_s, u"fin-income"_s,
                    u"Money received, against a head and an account."_s,
                    u"Record Income"_s,
                    {field(u"head"_s, u"Income Head"_s, u"select"_s).required().source(u"incomeHeads"_s),
                     field(u"account"_s, u"In Account"_s, u"select"_s).required().source(u"live:finAccountBalances"_s),
                     field(u"amount"_s, u"Amount"_s, u"number"_s).required(),
                     field(u"date"_s, u"Date of Income"_s, u"date"_s).required(),
                     field(u"student"_s, u"Select Student"_s, u"select"_s).source(u"students"_s),
                     field(u"remarks"_s, u"Remarks"_s, u"textarea"_s).required()});
    m.columns = columnList(u"head|Income Head; amount|Amount; date|Date; account|In Account; from|Student; remarks|Remarks"_s);
    // The same check as for expenses. A rule for one side only would need its own function, not a
    // change in voucherValidate().
    m.validate = voucherValidate();
    // No beforeAdd is set here, and the table has no voucher number column.
    m.prepare = incomeVoucherPrepare;
    rows.push_back(std::move(m));
  }
  // /orders/products
  {
    // Kept under its own kind, inv-store-product, apart from the inv-product records of school
    // inventory; the two also have different keys, price and cost here against rate and mrp there.
    // The two prices share one range and the two stock figures another.
    RecordModuleConfig m = module(u"/orders/products"_s, u"Store Products"_s, u"inv-store-product"_s,
                    u"What the Student Store sells to students. School Inventory products are set up under Product."_s,
                    u"Add Store Product"_s,
                    {field(u"name"_s, u"Product Name"_s).required().hint(u"e.g. School Diary 2026"_s),
                     field(u"code"_s, u"Product Code"_s),
                     field(u"category"_s, u"Category"_s).hint(u"e.g. Uniform, Books, Stationery"_s),
                     field(u"unit"_s, u"Unit"_s, u"select"_s).source(u"invUnits"_s),
                     field(u"price"_s, u"Selling Price (INR)"_s, u"number"_s).required().range(0, 10000000),
                     field(u"cost"_s, u"Purchase Price (INR)"_s, u"number"_s).range(0, 10000000),
                     field(u"opening"_s, u"Opening Stock"_s, u"number"_s).range(0, 100000),
                     field(u"reorder"_s, u"Reorder Level"_s, u"number"_s).range(0, 100000),
                     field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Active"_s, u"Inactive"_s}).initial(Json("Active"))});
    // stock has no field: the form asks only for the opening stock, and the figure in hand depends
    // on later movements.
    m.columns = columnList(u"name|Product Name; code|Product Code; category|Category; price|Selling Price (INR); stock|In Stock; status|Status"_s);
    m.validate = storeProductValidate;
    m.enrich = storeProductEnrich;
    // storeProductPrepare takes the values alone, so prepareWith supplies the missing parameters.
    // The two hooks before it match their signatures and are assigned directly.
    m.prepare = prepareWith(storeProductPrepare);
    rows.push_back(std::move(m));
  }
  // /orders/stock-in
  {
    // The product comes from storeProducts, not from the invProducts used by the school inventory
    // pages, so the two stocks do not mix.
    RecordModuleConfig m = module(u"/orders/stock-in"_s, u"Store Inventory In"_s, u"inv-store-stock-in"_s,
                    u"Stock the store sells to students. School Inventory is kept separately."_s,
                    u"Add stock to the Student Store"_s,
                    {field(u"product"_s, u"Product"_s, u"select"_s).required().source(u"storeProducts"_s),
                     field(u"qty"_s, u"Quantity"_s, u"number"_s).required(),
                     field(u"mode"_s, u"Stock In Type"_s, u"select"_s).required().choices({u"Purchase"_s, u"Return"_s, u"Opening Stock"_s, u"Adjustment"_s}),
                     field(u"orderId"_s, u"Reference"_s).hint(u"Bill or order number"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s).required()});
    m.columns = columnList(u"productShown|Product; category|Category; when|Date; qty|Qty; mode|Mode; reference|Reference; description|Description"_s);
    // false means stock coming in. The flag has to agree with the kind and the choices of this
    // form, as nothing else tells the check which way the goods move.
    storeMovementHooks(m, false);
    // Entries can be neither deleted nor edited, so a mistake is put right by a second movement:
    // if 50 was entered for 40, an Adjustment of 10 on the stock-out page brings the stock back.
    m.deletable = false;
    m.editable = false;
    rows.push_back(std::move(m));
  }
  // /orders/stock-out
  {
    RecordModuleConfig m = module(u"/orders/stock-out"_s, u"Store Inventory Out"_s, u"inv-store-stock-out"_s,
                    u"Damaged, lost or returned stock. Orders delivered to students are taken out by Order Fulfilment."_s,
                    u"Take stock out of the Student Store"_s,
                    {field(u"product"_s, u"Product"_s, u"select"_s).required().source(u"storeProducts"_s),
                     field(u"qty"_s, u"Quantity"_s, u"number"_s).required(),
                     field(u"mode"_s, u"Stock Out Type"_s, u"select"_s).required().choices({u"Damaged"_s, u"Lost"_s, u"Returned to Supplier"_s, u"Adjustment"_s}),
                     field(u"orderId"_s, u"Reference"_s).hint(u"Bill or order number"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s).required()});
    m.columns = columnList(u"productShown|Product; category|Category; when|Date; qty|Qty; mode|Mode; reference|Reference; description|Description"_s);
    // true means stock going out. The columns and the other hooks are the same as for stock in.
    storeMovementHooks(m, true);
    m.deletable = false;
    m.editable = false;
    rows.push_back(std::move(m));
  }
  // /product-inventory/category
  {
    // Shares the kind inv-category with the inventory console, but makes the parent category
    // required. Records added on the other form have no parent key.
    RecordModuleConfig m = module(u"/product-inventory/category"_s, u"Product Category"_s, u"inv-category"_s,
                    u"The categories products are filed under."_s,
                    u"Add Category"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"parent"_s, u"Parent Category"_s, u"select"_s).required().source(u"invParentCategories"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"name|Name; parent|Parent Category Name; enabled|Enabled"_s);
    // Gets the listed categories and the edited one as well as the values, so it can compare names
    // and parents across them.
    m.validate = validateWith(finance::inventoryCategoryValidate);
    rows.push_back(std::move(m));
  }
  // /product-inventory/product
  {
    // Unit is a fixed list here, while store products take theirs from invUnits. Parent and sub
    // category both read invCategories, and only the sub category is required. The image field
    // also names a second key, imageData, which is not a field of its own.
    RecordModuleConfig m = module(u"/product-inventory/product"_s, u"Product"_s, u"inv-product"_s,
                    u"Books, uniforms and everything else the school sells or issues."_s,
                    u"Add Product"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"code"_s, u"Product Code"_s).hint(u"Enter Product Code"_s),
                     field(u"barcode"_s, u"Barcode No"_s).hint(u"Enter Barcode No"_s),
                     field(u"parentCategory"_s, u"Parent Product Category"_s, u"select"_s).source(u"invCategories"_s),
                     field(u"category"_s, u"Select Product Sub Category"_s, u"select"_s).required().source(u"invCategories"_s),
                     field(u"unit"_s, u"Unit"_s, u"select"_s).required().choices({u"Piece"_s, u"Box"_s, u"Set"_s, u"Pair"_s, u"Dozen"_s, u"Kg"_s, u"Litre"_s}),
                     field(u"rate"_s, u"Product Rate"_s, u"number"_s).required(),
                     field(u"mrp"_s, u"Product MRP"_s, u"number"_s),
                     field(u"opening"_s, u"Opening Quantity"_s, u"number"_s).initial(0),
                     field(u"brand"_s, u"Brand Name"_s).hint(u"Enter Brand Name"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s),
                     field(u"image"_s, u"Primary Product Image"_s, u"imageFile"_s).imageKey(u"imageData"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    // inStock and extraShown are not in the form. The opening quantity is, but it is only the
    // starting figure and has no column.
    m.columns = columnList(u"name|Name; code|Product Code; category|Category Name; unit|Unit; mrp|MRP; rate|Rate; inStock|In Stock; extraShown|Additional; enabled|Enabled"_s);
    m.validate = productValidate;
    m.enrich = productEnrich;
    // Fetched through the API when the form is needed, so extra fields can change without a change
    // to this table. Their keys should not repeat one of the fixed keys above.
    m.extraFields = productExtraFields;
    m.prepare = prepareWith(finance::inventoryProductPrepare);
    rows.push_back(std::move(m));
  }
  // /product-inventory/stock-in
  {
    // Every field but the order id is required. Category and date appear in the table without
    // being asked for.
    RecordModuleConfig m = module(u"/product-inventory/stock-in"_s, u"Product Inventory In"_s, u"inv-stock-in"_s,
                    u"Stock received — each receipt adds to the product's stock."_s,
                    u"Add Product Stock"_s,
                    {field(u"product"_s, u"Product"_s, u"select"_s).required().source(u"invProducts"_s),
                     field(u"qty"_s, u"Quantity"_s, u"number"_s).required().hint(u"Enter Quantity"_s),
                     field(u"mode"_s, u"Stock In Type"_s, u"select"_s).required().choices({u"Purchase"_s, u"Return"_s, u"Opening Stock"_s, u"Adjustment"_s}),
                     field(u"orderId"_s, u"Order Id"_s).hint(u"Enter Order Id"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s).required()});
    m.columns = columnList(u"product|Product Name; category|Category Name; date|Date; qty|Qty; orderId|Order Id; mode|Mode; description|Description"_s);
    m.validate = stockInValidate;
    // The same function prepares receipts and issues, so a change to it affects both pages.
    m.beforeAdd = stockMovementBeforeAdd;
    m.deletable = false;
    m.editable = false;
    rows.push_back(std::move(m));
  }
  // /product-inventory/stock-out
  {
    // The form mirrors stock in, but with its own modes. Return is a choice on both pages and
    // means opposite directions, so a mode can be read only together with the kind of the record.
    RecordModuleConfig m = module(u"/product-inventory/stock-out"_s, u"Product Inventory Out"_s, u"inv-stock-out"_s,
                    u"Stock issued — never more than the shelf holds."_s,
                    u"Issue Product Stock"_s,
                    {field(u"product"_s, u"Product"_s, u"select"_s).required().source(u"invProducts"_s),
                     field(u"qty"_s, u"Quantity"_s, u"number"_s).required().hint(u"Enter Issue Quantity"_s),
                     field(u"mode"_s, u"Stock Out Type"_s, u"select"_s).required().choices({u"Sale"_s, u"Damage"_s, u"Return"_s, u"Adjustment"_s}),
                     field(u"orderId"_s, u"Order Id"_s).hint(u"Enter Order Id"_s),
                     field(u"description"_s, u"Description"_s, u"textarea"_s).required()});
    m.columns = columnList(u"product|Product Name; category|Category Name; date|Date; qty|Qty; orderId|Order Id; mode|Mode; description|Description"_s);
    // Checks through the client, because how much can be issued depends on the product and its
    // other movements, none of which are in the values.
    m.validate = stockOutValidate;
    m.beforeAdd = stockMovementBeforeAdd;
    // Closed to changes like the receipts: an issue of 12 entered for 10 is balanced by an
    // Adjustment of 2 on the stock-in page.
    m.deletable = false;
    m.editable = false;
    rows.push_back(std::move(m));
  }
  // /product-inventory/additional-fields
  {
    // The tab index choices are texts, so its initial value is the text "1" and not the number;
    // sorting or comparing them has to allow for that. Category is optional, unlike the display
    // text.
    RecordModuleConfig m = module(u"/product-inventory/additional-fields"_s, u"Product Additional Fields"_s, u"inv-field"_s,
                    u"Extra fields every product form asks for."_s,
                    u"Add Field"_s,
                    {field(u"category"_s, u"Select Product Category"_s, u"select"_s).source(u"invCategories"_s),
                     field(u"label"_s, u"Display Text"_s).required().hint(u"Enter Display Text"_s),
                     field(u"type"_s, u"Field Type"_s, u"select"_s).choices({u"Text Box"_s, u"Dropdown"_s, u"Checkbox"_s, u"Radio"_s, u"Date"_s}).initial(Json("Text Box")),
                     field(u"dataType"_s, u"Field Data Type"_s, u"select"_s).choices({u"Text"_s, u"Number"_s, u"Date"_s, u"Boolean"_s}).initial(Json("Text")),
                     field(u"tabIndex"_s, u"Display Tab Index"_s, u"select"_s).choices({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}).initial(Json("1")),
                     field(u"required"_s, u"Required"_s, u"checkbox"_s),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    m.columns = columnList(u"label|Display Text; type|Field Type; dataType|Data Type; category|Category; required|Required; enabled|Enabled"_s);
    m.validate = validateWith(finance::productFieldValidate);
    // Only editing is switched off. Unlike the stock pages, this one leaves deletable as module()
    // set it, so a field is changed by adding another one.
    m.editable = false;
    rows.push_back(std::move(m));
  }
  // /payments/late-fee-rule
  {
    // The charge is stored as per_day or flat, and labels only supplies the wording shown, so a
    // new choice needs an entry in both places. The initial value is per_day while the legacy
    // value is flat: they are separate settings, and changing one does not move the other.
    RecordModuleConfig m = module(u"/payments/late-fee-rule"_s, u"Class Fee Late Payment Rule"_s, u"pay-late-fee-rule"_s,
                    u"What is charged, on which fees, once a due date passes."_s,
                    u"Add Late Payment Rule"_s,
                    {field(u"name"_s, u"Name"_s).required().hint(u"Enter Name"_s),
                     field(u"session"_s, u"Session"_s, u"select"_s).required().source(u"sessions"_s),
                     field(u"applicable"_s, u"Applicable Fee Type For Late Fine"_s, u"multiselect"_s).required().source(u"feeTypes"_s),
                     field(u"lateType"_s, u"Late Fine Fee Type"_s, u"select"_s).required().choices({u"Late Fine"_s, u"Tuition Fee"_s, u"Admission Fee"_s, u"Annual Fee"_s, u"Examination Fee"_s, u"Library Fee"_s, u"Transport Fee"_s}),
                     field(u"amount"_s, u"Late Fee Amount"_s, u"number"_s).required(),
                     field(u"afterDays"_s, u"Late Fee Charge After Below Due Day"_s, u"number"_s).initial(0),
                     field(u"mode"_s, u"Charge"_s, u"select"_s).required().choices({u"per_day"_s, u"flat"_s}).labels(Json{{"per_day", "Per day after due"}, {"flat", "One-time (flat)"}}).initial(Json("per_day")).legacy(Json("flat")),
                     field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true)});
    // charge takes the place of amount and mode in the table and has no field of its own.
    m.columns = columnList(u"name|Name; session|Session; charge|Late Fee Amount; afterDays|Apply after due in days; applicable|Applicable Fee Types; lateType|Late Fee Type; enabled|Enabled"_s);
    // The rule takes the values alone, so the lambda drops the rows and the edited record to fit
    // PlainValidate. Rules such as financeHeadValidate that take all three are passed without one.
    m.validate = validateWith([](const Json &values, const RecordRows &, const std::optional<Json> &) {
      return finance::lateFeeRuleValidate(values);
    });
    m.enrich = lateFeeEnrich;
    rows.push_back(std::move(m));
  }
  return rows;
}

} // namespace kavrel::records
