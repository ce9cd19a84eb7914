/*
 * Covers the catalogue of record screens, the pipeline that turns form values into the JSON to
 * store, and the hooks that individual screens plug into it. Catalogue tests look a configuration
 * up by href and inspect it, hook tests call the records functions with literal rows, and pipeline
 * tests drive the recordAddValues and recordEditValues coroutines to their end with test::run. The
 * pipeline yields a RecordSave carrying either the values to store or a problem to show; it leaves
 * the write itself to its caller. Where a hook reads from the server, the replies are scripted on
 * a fake transport whose recorded requests are then counted.
 */
#include "core/records/record_module.h"
#include "core/records/record_module_hooks.h"

#include "core/api/kavrel_api.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QSet>
#include <qcoro6/qcoro/qcorofuture.h>

using namespace kavrel;
using test::FakeTransport;

namespace {

// Builds a stored record: the fields sit under data and the id beside it. Form values are the bare
// inner object, so the two shapes must not be mixed up when calling a hook.
Json row(const char *id, Json data) { return Json{{"id", id}, {"data", std::move(data)}}; }

// One per test, so scripted replies and recorded requests do not carry over from another test.
// Members initialise in declaration order and each initialiser uses the one above it, so these
// lines cannot be reordered.
struct RecordModuleApi {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
};

} // namespace

TEST(RecordModuleCatalogue, EveryHrefResolvesOnce) {
  EXPECT_EQ(kRecordModules().size(), 34u);
  EXPECT_EQ(kManagedRecordModules().size(), 28u);
  // The set spans both tables, so an href used once in each is caught as well. The 34 and 28
  // entries must therefore leave 62 distinct hrefs.
  QSet<QString> hrefs;
  for (const auto *table : {&kRecordModules(), &kManagedRecordModules()})
    for (const RecordModuleConfig &config : *table) {
      EXPECT_FALSE(hrefs.contains(config.href)) << config.href.toStdString();
      hrefs.insert(config.href);
      const auto found = recordModuleFor(config.href);
      // An ASSERT rather than an EXPECT, because the next lines dereference the optional.
      ASSERT_TRUE(found) << config.href.toStdString();
      EXPECT_EQ(found->kind, config.kind);
      EXPECT_FALSE(config.fields.empty());
      EXPECT_EQ(config.listPath(), u"/api/erp/records/"_s + config.kind + u"?limit=100"_s);
    }
  EXPECT_EQ(hrefs.size(), 62);
  // Lookup takes the full href: /orders/my is a screen, but its parent path resolves to nothing.
  EXPECT_FALSE(recordModuleFor(u"/orders"_s));
}

TEST(RecordModuleCatalogue, OverridesAndFlags) {
  const auto mine = recordModuleFor(u"/orders/my"_s);
  EXPECT_EQ(mine->title, u"Order Fulfilment"_s);
  // Hrefs are unique but kinds are not. /orders/my and /orders/add both work on the orders
  // records, so a kind cannot identify a screen.
  EXPECT_EQ(mine->kind, u"orders"_s);
  EXPECT_EQ(recordModuleFor(u"/orders/add"_s)->kind, u"orders"_s);
  // The filter reads the bare fields, not the row with its id, and hides delivered orders from
  // this screen.
  EXPECT_FALSE(mine->rowFilter(Json{{"status", "Delivered"}}));
  EXPECT_TRUE(mine->rowFilter(Json{{"status", "Paid"}}));
  // The quick action takes a whole row, returns its inner data and changes the status alone; the
  // item is carried over, so saving the result loses no field.
  EXPECT_EQ(quickActionValues(*mine->quickAction, row("1", {{"item", "Diary"}, {"status", "Paid"}})),
            (Json{{"item", "Diary"}, {"status", "Delivered"}}));
  // An amount that is not a number adds nothing: 999.6 plus "abc" is 999.6, which is shown as
  // ₹1,000.
  const std::vector<Json> open = {{{"amount", 999.6}, {"status", "Pending"}}, {{"amount", "abc"}, {"status", "Paid"}}};
  EXPECT_EQ(mine->kpis.at(2).value(open), u"₹1,000"_s);
  EXPECT_EQ(mine->kpis.at(0).value(open), u"1"_s);

  const auto procurement = recordModuleFor(u"/procurement"_s);
  const auto unitCost = std::find_if(procurement->fields.begin(), procurement->fields.end(),
                                     [](const RecordField &f) { return f.key == u"unit_cost"_s; });
  // Checks position as well as presence: tax_rule has to come directly after unit_cost in the
  // form.
  EXPECT_EQ((unitCost + 1)->key, u"tax_rule"_s);
  const auto gallery = recordModuleFor(u"/gallery"_s);
  EXPECT_EQ(gallery->fields.back().type, u"image"_s);
  EXPECT_EQ(gallery->rowActions.at(0).label, u"View photo"_s);
  EXPECT_EQ(recordModuleFor(u"/work-allocation"_s)->fieldOf(u"staff"_s)->source, u"staff"_s);
  EXPECT_EQ(recordModuleFor(u"/setup/finance-heads"_s)->shownColumns().back().key, u"budget"_s);

  // one column per field, "today" fields included, in form order
  const auto events = recordModuleFor(u"/events"_s);
  // Stops here on a wrong size, since the next line indexes into the columns.
  ASSERT_EQ(events->shownColumns().size(), 4u);
  EXPECT_EQ(events->shownColumns()[1].label, u"Date"_s);
  const auto salaryHead = recordModuleFor(u"/employee-salary/salary-head"_s);
  EXPECT_EQ(salaryHead->shownColumns().size(), 5u);

  // Plain UTF-16 literals keep the array a list of pointers; each one becomes a QString inside the
  // loop.
  for (const char16_t *href : {u"/orders/stock-in", u"/product-inventory/stock-out"}) {
    const auto m = recordModuleFor(QString::fromUtf16(href));
    EXPECT_FALSE(m->editable);
    EXPECT_FALSE(m->deletable);
  }
  const auto fields = recordModuleFor(u"/product-inventory/additional-fields"_s);
  // The two flags are independent: this screen refuses edits yet allows deletion, while the stock
  // screens above refuse both.
  EXPECT_FALSE(fields->editable);
  EXPECT_TRUE(fields->deletable);

  const auto lateFee = recordModuleFor(u"/payments/late-fee-rule"_s);
  const RecordField *mode = lateFee->fieldOf(u"mode"_s);
  // legacyValue and initial differ on purpose of the data, flat against per_day, so neither can
  // stand in for the other.
  EXPECT_EQ(*mode->legacyValue, "flat");
  EXPECT_EQ(*mode->initial, "per_day");
  EXPECT_EQ(mode->optionLabels["flat"], "One-time (flat)");
  const auto products = recordModuleFor(u"/orders/products"_s);
  const RecordField *price = products->fieldOf(u"price"_s);
  // value_or(0) turns a missing limit into a plain failed comparison instead of a read from an
  // empty optional.
  EXPECT_EQ(price->max.value_or(0), 10000000);
  EXPECT_EQ(recordModuleFor(u"/product-inventory/product"_s)->fieldOf(u"image"_s)->imageKey, u"imageData"_s);
}

TEST(ExtraValues, FoldAndUnfold) {
  // A dotted key is moved into the extra object and merged with what is already there:
  // extra.Colour joins Size instead of replacing it.
  const Json folded = foldExtraValues(Json{{"name", "Shirt"}, {"extra.Colour", "Blue"}, {"extra", {{"Size", "M"}}}});
  EXPECT_EQ(folded, (Json{{"name", "Shirt"}, {"extra", {{"Size", "M"}, {"Colour", "Blue"}}}}));
  // Without any extra keys the values come back unchanged, with no empty extra object added.
  const Json plain = {{"name", "Shirt"}, {"qty", 2}};
  EXPECT_EQ(foldExtraValues(plain), plain);
  // Unfolding adds the dotted keys beside the nested object and leaves that object in place, so
  // both forms are present afterwards.
  const Json unfolded = unfoldExtraValues(folded);
  EXPECT_EQ(unfolded["extra.Colour"], "Blue");
  EXPECT_EQ(unfolded["extra"]["Size"], "M");
}

// The last three digits form one group and the rest go in pairs: 1234567 splits into 12, 34 and
// 567. Amounts are rounded to whole rupees first, so 99.5 shows as 100.
TEST(Inr, IndianGrouping) {
  EXPECT_EQ(inr(1234567), u"₹12,34,567"_s);
  EXPECT_EQ(inr(1000), u"₹1,000"_s);
  EXPECT_EQ(inr(999), u"₹999"_s);
  EXPECT_EQ(inr(99.5), u"₹100"_s);
  EXPECT_EQ(inr(123456789), u"₹12,34,56,789"_s);
  // 1e19 lies above the largest signed 64-bit integer, about 9.22e18, so formatting by way of such
  // an integer would overflow.
  EXPECT_EQ(inr(1e19), u"₹1,00,00,00,00,00,00,00,00,000"_s); // exact digits, never a wrapped integer
  // The minus sign goes before the currency sign, and each of the three characters compared is one
  // UTF-16 unit.
  EXPECT_EQ(inr(-1e19).left(3), u"-₹1"_s);
}

TEST(RecordSavePipeline, AddRunsFoldValidatePrepareBeforeAddInOrder) {
  RecordModuleApi a;
  // The hooks append their names here by reference, which gives the order of the steps as one list
  // to compare.
  std::vector<QString> calls;
  RecordModuleConfig config;
  config.kind = u"x"_s;
  // Supplies no fields of its own, yet the dotted key in the first run below must still reach
  // validate already folded.
  config.extraFields = [](KavrelApi &) -> QCoro::Task<std::vector<RecordField>> { co_return {}; };
  // A coroutine hook takes its values by value so that its frame owns them across a suspension.
  // prepare is an ordinary function that returns before its caller goes on, so references are
  // enough there.
  config.validate = [&calls](KavrelApi &, Json values, RecordRows, std::optional<Json> editing)
      -> QCoro::Task<std::optional<QString>> {
    calls.push_back(u"validate"_s);
    EXPECT_FALSE(editing);
    // Of the three runs only the one named ok sends a dotted key, so only there can extra be
    // expected.
    if (values.value("name", "") == "ok") EXPECT_TRUE(values.contains("extra"));
    if (values.value("name", "") == "bad") co_return u"Name is bad"_s;
    co_return std::nullopt;
  };
  config.prepare = [&calls](const Json &values, const RecordRows &, const std::optional<Json> &) -> std::optional<Json> {
    calls.push_back(u"prepare"_s);
    Json out = values;
    out["prepared"] = true;
    return out;
  };
  config.beforeAdd = [&calls](KavrelApi &, Json values, RecordRows) -> QCoro::Task<Json> {
    calls.push_back(u"beforeAdd"_s);
    // The marker set by prepare must be visible here, which shows that beforeAdd receives the
    // output of prepare and not the raw form values.
    EXPECT_TRUE(values.value("prepared", false));
    if (values.value("name", "") == "dup") throw FormProblem(u"Already there"_s);
    values["last"] = true;
    co_return values;
  };

  const RecordSave saved = test::run(recordAddValues(config, a.api, Json{{"name", "ok"}, {"extra.Size", "M"}}, {}));
  ASSERT_TRUE(saved.sent());
  EXPECT_EQ(calls, (std::vector<QString>{u"validate"_s, u"prepare"_s, u"beforeAdd"_s}));
  // The stored values hold the trace of each step: the folded extra, the mark from prepare and the
  // mark from beforeAdd.
  EXPECT_EQ(*saved.values, (Json{{"name", "ok"}, {"extra", {{"Size", "M"}}}, {"prepared", true}, {"last", true}}));

  // The list is shared between runs and has to be emptied before the next order check.
  calls.clear();
  const RecordSave stopped = test::run(recordAddValues(config, a.api, Json{{"name", "bad"}}, {}));
  EXPECT_EQ(stopped.problem, u"Name is bad"_s);
  // A message from validate ends the run at once, so prepare and beforeAdd are not called.
  EXPECT_EQ(calls, std::vector<QString>{u"validate"_s});

  // A FormProblem thrown by beforeAdd does not escape to the caller. It comes back as the problem
  // of an unsent save, just as a validation message does.
  const RecordSave refused = test::run(recordAddValues(config, a.api, Json{{"name", "dup"}}, {}));
  EXPECT_FALSE(refused.sent());
  EXPECT_EQ(refused.problem, u"Already there"_s);
  EXPECT_TRUE(a.fake->requests.isEmpty());
}

TEST(RecordSavePipeline, EditOverlaysStoredDataAndSkipsBeforeAdd) {
  RecordModuleApi a;
  const auto halls = recordModuleFor(u"/exam-management/hall-detail"_s);
  const Json stored = row("h1", {{"name", "Hall A"}, {"capacity", 30}, {"enabled", true}});
  // The form sends capacity alone. Name and enabled come from the stored record, so a partial edit
  // does not drop the fields it leaves out.
  const RecordSave ok = test::run(recordEditValues(*halls, a.api, Json{{"capacity", 40}}, {stored}, stored));
  EXPECT_EQ(*ok.values, (Json{{"name", "Hall A"}, {"capacity", 40}, {"enabled", true}}));
  const RecordSave zero = test::run(recordEditValues(*halls, a.api, Json{{"capacity", 0}}, {stored}, stored));
  // The same failed rule reads differently on the two paths: an edit prefixes it with "Could not
  // save: ", an add shows it bare.
  EXPECT_EQ(zero.problem, u"Could not save: Sitting capacity must be a positive number"_s);
  const RecordSave added = test::run(recordAddValues(*halls, a.api, Json{{"name", "B"}, {"capacity", 0}}, {}));
  EXPECT_EQ(added.problem, u"Sitting capacity must be a positive number"_s);
  EXPECT_EQ(disabledValues(RecordModuleConfig{.disableWith = Json{{"enabled", false}}}, stored)["enabled"], false);
}

TEST(ExpenseVoucher, NumbersFromTheLargestAndKeepsAnEditedNumber) {
  // With no earlier vouchers the numbering starts at 1001.
  EXPECT_EQ(records::expenseVoucherPrepare(Json{{"head", "Supplies"}}, {}, std::nullopt)["voucherNo"], 1001);
  // A voucher number that is text and a row without any data are both passed over, so the largest
  // number is 1001 and the next is 1002.
  const RecordRows rows = {row("1", {{"voucherNo", 1001}}), row("2", {{"voucherNo", "abc"}}), Json{{"id", "3"}}};
  const Json next = records::expenseVoucherPrepare(Json{{"head", "Supplies"}, {"employee", " Ravi "}}, rows, std::nullopt);
  EXPECT_EQ(next["voucherNo"], 1002);
  EXPECT_EQ(next["for"], "Ravi");
  // With a record being edited, the stored 1001 wins over the 1002 that the rows would give.
  EXPECT_EQ(records::expenseVoucherPrepare(Json{{"head", "Supplies"}}, rows, Json{{"voucherNo", 1001}})["voucherNo"],
            1001);
  // The for field takes the trimmed employee when there is one and falls back to the head.
  EXPECT_EQ(records::expenseVoucherPrepare(Json{{"head", "Supplies"}}, rows, std::nullopt)["for"], "Supplies");
}

TEST(ExpenseVoucher, NewVoucherIsNumberedOverEveryPage) {
  RecordModuleApi a;
  Json first = {{"items", Json::array()}, {"meta", {{"pages", 2}, {"total", 150}}}};
  // The first page holds 1001 to 1100. Numbering from it alone would give 1101, although the
  // second page already reaches 1150.
  for (int i = 1; i <= 100; ++i) first["items"].push_back(row("a", {{"voucherNo", 1000 + i}}));
  Json second = {{"items", Json::array({row("b", {{"voucherNo", 1150}}), row("c", {{"voucherNo", "x"}})})}};
  a.fake->reply("GET", u"/api/erp/records/fin-expense?limit=100&offset=0"_s, 200, first);
  a.fake->reply("GET", u"/api/erp/records/fin-expense?limit=100&offset=100"_s, 200, second);

  const auto expense = recordModuleFor(u"/finance/expense"_s);
  // Stands for the rows a screen has loaded, here just the first page; the add must not rely on
  // them for the next number.
  const RecordRows listed(first["items"].begin(), first["items"].end());
  const Json values = {{"head", "Supplies"}, {"amount", 500}, {"date", "2025-06-01"}, {"account", "Cash"}};
  const RecordSave saved = test::run(recordAddValues(*expense, a.api, values, listed));
  ASSERT_TRUE(saved.sent()) << saved.problem.toStdString();
  EXPECT_EQ((*saved.values)["voucherNo"], 1151);
  EXPECT_EQ(a.fake->count("GET", u"/api/erp/records/fin-expense?limit=100&offset=100"_s), 1);

  // an edit keeps its number and reads nothing
  const Json stored = row("a", {{"voucherNo", 1004}, {"head", "Supplies"}, {"amount", 10}});
  const RecordSave edited = test::run(recordEditValues(*expense, a.api, Json{{"amount", 20}}, listed, stored));
  EXPECT_EQ((*edited.values)["voucherNo"], 1004);
  // Both requests are the page reads of the add above, so the edit has sent none.
  EXPECT_EQ(a.fake->requests.size(), 2);
}

TEST(IncomeVoucher, FromStudentElseHeadElseKeptSource) {
  EXPECT_EQ(records::incomeVoucherPrepare(Json{{"head", "Fees"}, {"student", " Asha "}}, {}, std::nullopt)["from"], "Asha");
  EXPECT_EQ(records::incomeVoucherPrepare(Json{{"head", "Fees"}}, {}, std::nullopt)["from"], "Fees");
  // The stored source differs from the head and no student is set, so an edit must keep it rather
  // than overwrite it with Fees.
  const Json stored = {{"head", "Fees"}, {"from", "Parent body"}, {"student", ""}};
  EXPECT_EQ(records::incomeVoucherPrepare(Json{{"head", "Fees"}}, {}, stored)["from"], "Parent body");
}

TEST(SalaryHead, CodeRequiredAndNotRepeated) {
  const RecordRows rows = {row("1", {{"code", "001"}})};
  try {
    // The code is trimmed before it is compared, so " 001 " collides with the stored "001". Codes
    // stay text, which keeps their leading zeros.
    records::salaryHeadChecked(Json{{"code", " 001 "}, {"name", "Basic"}}, rows);
    FAIL();
  } catch (const FormProblem &r) {
    EXPECT_EQ(r.message, u"A salary head with code 001 already exists"_s);
  }
  // A code of spaces is empty once trimmed and is refused like a missing one.
  EXPECT_THROW(records::salaryHeadChecked(Json{{"code", "  "}}, rows), FormProblem);
  EXPECT_EQ(records::salaryHeadChecked(Json{{"code", " 002 "}, {"name", " HRA "}}, rows),
            (Json{{"code", "002"}, {"name", "HRA"}}));
}

TEST(Templates, SmsSampleAndEmailDownload) {
  EXPECT_EQ(records::systemSmsPrepare(Json{{"smsBody", "Fee due"}})["sample"], "Fee due");
  EXPECT_EQ(records::systemSmsPrepare(Json::object())["sample"], "");
  // Each run of other characters becomes a single hyphen and none is left at the ends: the space
  // and bracket before Term give one, the closing bracket gives none.
  EXPECT_EQ(records::emailTemplateFileName("Fee Reminder (Term 1)"), u"Fee-Reminder-Term-1.html"_s);
  // Nothing usable remains of this name, so a fixed file name takes its place.
  EXPECT_EQ(records::emailTemplateFileName(" !! "), u"email-template.html"_s);
  // Name and body are both escaped, so tags in the body appear as text in the download. The body
  // also keeps its outer spaces.
  const QString html = records::emailTemplateHtml(
      Json{{"name", "A<b>&"}, {"subject", "Hi"}, {"ccEmail", "c@x"}, {"body", " <p>x</p><script>alert(1)</script> "}});
  EXPECT_EQ(html, u"<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                  u"<title>A&lt;b&gt;&amp;</title></head><body>\n<h1>A&lt;b&gt;&amp;</h1>\n"
                  u"<p><strong>Subject:</strong> Hi</p>\n<p><strong>Cc:</strong> c@x</p>\n<hr>\n"
                  u"<div> &lt;p&gt;x&lt;/p&gt;&lt;script&gt;alert(1)&lt;/script&gt; </div>\n</body></html>"_s);
}

TEST(Transport, VehicleDriverStoppageChecks) {
  const RecordRows vehicles = {row("v1", {{"name", "Bus 1"}, {"number", "KA01 AB 1"}})};
  // Vehicle numbers match without regard to case. The message repeats the number as typed and
  // names the vehicle that holds it.
  EXPECT_EQ(records::vehicleProblem(Json{{"name", "Van"}, {"number", "ka01 ab 1"}, {"seats", "20"}}, vehicles, std::nullopt),
            u"Vehicle number “ka01 ab 1” already exists (Bus 1)."_s);
  EXPECT_EQ(records::vehicleProblem(Json{{"name", "Van"}, {"number", "X"}, {"seats", "2.5"}}, vehicles, std::nullopt),
            u"Seat capacity must be a whole number greater than zero."_s);
  // The third argument is the row being edited, which must not count as a duplicate of itself.
  // Seats may be a number or, as above, text.
  EXPECT_FALSE(records::vehicleProblem(Json{{"name", "Bus"}, {"number", "KA01 AB 1"}, {"seats", 40}}, vehicles, vehicles[0]));
  // "40.0" passes as a whole number and is stored as the integer 40, while the absent model and
  // gpsId are filled with N/A.
  EXPECT_EQ(records::vehiclePrepare(Json{{"name", " Bus "}, {"number", "X"}, {"seats", "40.0"}}),
            (Json{{"name", "Bus"}, {"number", "X"}, {"seats", 40}, {"model", "N/A"}, {"gpsId", "N/A"}}));

  const Json driver = {{"name", "Raj"}, {"license", "ka-01 2019 0012345"}, {"aadhaar", "2345 6789 0123"}, {"age", "30"}};
  EXPECT_FALSE(records::driverProblem(driver, {}, std::nullopt));
  Json young = driver;
  young["age"] = "17";
  EXPECT_EQ(records::driverProblem(young, {}, std::nullopt), u"Age must be a whole number from 18 to 70."_s);
  Json noAadhaar = driver;
  // This has the full 12 digits, so it is the leading 1 that gets it refused.
  noAadhaar["aadhaar"] = "1234 5678 9012";
  EXPECT_EQ(records::driverProblem(noAadhaar, {}, std::nullopt),
            u"An Aadhaar number is 12 digits and does not start with 0 or 1."_s);
  // Case, spaces and hyphens are ignored in the comparison: ka-01 2019 0012345 matches the stored
  // KA0120190012345.
  EXPECT_EQ(records::driverProblem(driver, {row("d2", {{"name", "Om"}, {"license", "KA0120190012345"}})}, std::nullopt),
            u"Licence “ka-01 2019 0012345” is already on file for Om."_s); // as typed, not in its normal form
  EXPECT_EQ(records::stoppageProblem(Json{{"name", " gate "}}, {row("s", {{"name", "Gate"}})}, std::nullopt),
            u"A stoppage called “gate” already exists."_s);
}

TEST(ExamHalls, AllocationText) {
  Json plans = Json::array({row("p1", {{"exam_name", "Term 1"}, {"section_label", "7 A"},
                                             {"allocations", Json::array()}})});
  for (int i = 0; i < 32; ++i) plans[0]["data"]["allocations"].push_back(Json{{"hall_id", "h1"}});
  // The result is keyed by hall id. 32 allocations against 30 seats are reported as over capacity,
  // and a hall that no plan mentions still gets a text.
  Json values = records::hallAllocationValues({row("h1", {{"capacity", 30}}), row("h2", {{"capacity", "10"}})},
                                              plans);
  EXPECT_EQ(values["h1"]["allocated"], "32 / 30 seats (over capacity) — Term 1 (7 A)");
  EXPECT_EQ(values["h2"]["allocated"], "No sitting plan yet");
}

// A school with more plans than one page holds counts the seats of every page.
TEST(ExamHalls, AllocationsReadEverySittingPlan) {
  RecordModuleApi a;
  const auto plan = [](int n) {
    // The temporary string lives until the end of this full expression, and row has copied the id
    // into JSON by then.
    return row(std::to_string(n).c_str(), {{"exam_name", "Term 1"}, {"section_label", "7 A"},
                                          {"allocations", Json::array({Json{{"hall_id", "h1"}}})}});
  };
  // 100 plans and then 20, each seating one student in h1. Stopping after the first page would
  // report 100 instead of 120.
  for (int page = 0; page < 2; ++page) {
    Json items = Json::array();
    for (int i = 0; i < (page ? 20 : 100); ++i) items.push_back(plan(page * 100 + i));
    a.fake->reply("GET", u"/api/erp/records/exam-sitting-plan?limit=100&offset="_s + QString::number(page * 100), 200,
                  Json{{"items", items}, {"meta", {{"total", 120}, {"pages", 2}, {"page", page + 1}, {"limit", 100}}}});
  }
  const Json values = test::run(records::hallAllocations(a.api, {row("h1", {{"capacity", 200}})}));
  EXPECT_TRUE(qs(values["h1"]["allocated"].get<std::string>()).startsWith(u"120 / 200 seats"_s)) << values.dump();
}

TEST(RecordSavePipeline, TheConfigurationOutlivesTheCallersCopy) {
  RecordModuleApi a;
  // A future that stays unfinished until the test says so, which holds both saves inside their
  // validate hook.
  QPromise<void> gate;
  gate.start();
  const QFuture<void> opened = gate.future();
  // Long enough not to fit the small buffer inside a string, so the text lives on the heap and a
  // hook read after its destruction would not find it by luck.
  const std::string marker(80, 'm');
  auto held = std::make_shared<int>(0);
  // Watches the captured pointer without keeping it alive, so it tells whether any copy of the
  // prepare hook still exists.
  const std::weak_ptr<int> watch = held;
  // Declared outside the block so that the pending tasks outlive the configuration they were
  // started with.
  std::optional<QCoro::Task<RecordSave>> add;
  std::optional<QCoro::Task<RecordSave>> edit;
  {
    RecordModuleConfig config;
    config.validate = [opened](KavrelApi &, Json, RecordRows, std::optional<Json>) -> QCoro::Task<std::optional<QString>> {
      co_await opened;
      co_return std::nullopt;
    };
    config.prepare = [marker, held](const Json &values, const RecordRows &,
                                    const std::optional<Json> &) -> std::optional<Json> {
      Json out = values;
      out["m"] = marker;
      return out;
    };
    // A QCoro task starts running when it is called, so each save reaches the closed gate before
    // the block ends.
    add.emplace(recordAddValues(config, a.api, Json{{"name", "a"}}, {}));
    edit.emplace(recordEditValues(config, a.api, Json{{"name", "b"}}, {}, row("1", Json::object())));
    // Drops the test's own reference. Once config is destroyed too, only copies held by the
    // pending saves can keep the pointer alive.
    held.reset();
  } // the screen's copy is gone while the hooks wait
  EXPECT_FALSE(watch.expired()); // the pending saves hold configurations of their own
  { std::vector<std::string> reuse(64, std::string(256, 'x')); }
  // Only now can validate return, so prepare runs after the caller's configuration is gone and
  // must still produce the full marker.
  gate.finish();
  const RecordSave added = test::run(std::move(*add));
  const RecordSave edited = test::run(std::move(*edit));
  ASSERT_TRUE(added.sent() && edited.sent());
  EXPECT_EQ(added.values->value("m", ""), marker);
  EXPECT_EQ(edited.values->value("m", ""), marker);
}
