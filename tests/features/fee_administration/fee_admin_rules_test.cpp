// The fee administration kit and rules as tables: money, day and number texts, the tiles'
// lines, the forms' checks and bodies (unreadable numbers refused, never sent as 0), the months
// of a fee run, the settings' checks, the cheque moves and the reports' export rows.
#include "core/finance/payment_texts.h"
#include "core/values/clock.h"
#include "features/fee_administration/fee_registers.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fee_structure_rules.h"
#include "features/fee_administration/fees_extra_module.h"
#include "features/fee_administration/fx_common.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kavrel::fees_extra {
namespace {

using namespace Qt::StringLiterals;

TEST(FxKit, MoneyDaysAndPlainNumbers) {
  // Amounts are grouped the Indian way (12,34,567.5) and rounded to two decimals without trailing
  // zeros, so 100.004 becomes 100. Text holding a number is read, while null and other text count
  // as 0.
  const std::pair<Json, const char *> money[] = {{Json(1234567.5), "₹12,34,567.5"}, {Json(100.004), "₹100"}, {Json(-0.05), "-₹0.05"},
                                                 {Json(999), "₹999"},               {Json("2500"), "₹2,500"}, {Json(), "₹0"},
                                                 {Json("lots"), "₹0"}};
  // The dumped value is added to a failure message, since the rows share this one line.
  for (const auto &[v, text] : money) EXPECT_EQ(fxInr(v), QString::fromUtf8(text)) << v.dump();
  EXPECT_EQ(fxDay(Json()), u"—");
  EXPECT_EQ(fxDay(Json("")), u"—");
  // The word null arriving as text is treated like a missing day, while other text that is no date
  // is shown as it came.
  EXPECT_EQ(fxDay(Json("null")), u"—");
  EXPECT_EQ(fxDay(Json("pending")), u"pending");
  EXPECT_EQ(fxDay(Json("2024-04-05")), u"5 Apr 2024");
  EXPECT_EQ(fxIso(QDate(2024, 4, 5)), u"2024-04-05");
  // Whole numbers and decimals keep their kind: 18 prints as 18, but 18.0 keeps its decimal. Text
  // follows the same rule, so "18" gives 18 and "10.00" gives 10.0.
  const std::pair<Json, const char *> plain[] = {{Json(18), "18"},       {Json(12.5), "12.5"}, {Json(18.0), "18.0"},
                                                 {Json("18"), "18"},     {Json("10.00"), "10.0"}, {Json("x"), "0"},
                                                 {Json(), "0"}};
  for (const auto &[v, text] : plain) EXPECT_EQ(fxPlain(v), QString::fromLatin1(text)) << v.dump();
  // The text must be a number as a whole. "18.5.1" gives nothing and not 18.5, which is what lets
  // the forms refuse a mistyped amount. Spaces around a number are ignored.
  EXPECT_FALSE(fxRead(u"18.5.1"_s));
  EXPECT_FALSE(fxRead(u""_s));
  EXPECT_EQ(*fxRead(u" 7.5 "_s), 7.5);
}

TEST(FxKit, TheRouterAnswersThePrincipalAlone) {
  for (const char *href : {"/setup/fee-structure", "/fees/settings", "/fees/cheques", "/fees/imprest", "/fees/day-book",
                           "/payments/receipts", "/fees/gst-report", "/finance/group"}) {
    // The screen is built without a parent, so the caller owns it and the unique_ptr deletes it.
    std::unique_ptr<QWidget> w(buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    EXPECT_TRUE(w) << href;
  }
  std::unique_ptr<QWidget> cheques(buildModuleScreen(u"principal"_s, u"/fees/cheques"_s));
  EXPECT_TRUE(qobject_cast<ChequeRegisterScreen *>(cheques.get()));
  EXPECT_EQ(buildModuleScreen(u"teacher"_s, u"/fees/cheques"_s), nullptr);
  // The path must match exactly; a trailing slash is already an unknown screen and gives null.
  EXPECT_EQ(buildModuleScreen(u"principal"_s, u"/fees/cheques/"_s), nullptr);
}

TEST(FeeStructureRules, TileLines) {
  // The setup holds one active and one inactive component, one year and one class. Ids outside it,
  // such as gone, old and zz, stand for records that are no longer in the lists.
  FeeSetup d;
  d.components = {Json{{"id", "c1"}, {"name", "Tuition"}, {"is_active", true}}, Json{{"id", "c2"}, {"name", "Bus"}, {"is_active", false}}};
  d.years = {{u"y1"_s, u"2026-27"_s, {}, true, {}, {}}};
  d.classes = {{u"k1"_s, u"Class 1"_s, {}, false, {}, {}}};
  EXPECT_EQ(d.activeComponents().size(), 1u);
  EXPECT_EQ(componentTaxLine(Json{{"taxable", true}, {"tax_rate", "18"}, {"hsn_sac", "9992"}}), u"Taxed at 18% · HSN/SAC 9992");
  // The stored rate of 18 is ignored once taxable is false.
  EXPECT_EQ(componentTaxLine(Json{{"taxable", false}, {"tax_rate", 18}}), u"No tax");
  EXPECT_EQ(structureName(Json{{"component_id", "gone"}}, d), u"—");
  // Names are looked up among all components, so a price on the inactive Bus still shows its name,
  // although activeComponents leaves Bus out.
  EXPECT_EQ(structureName(Json{{"component_id", "c2"}}, d), u"Bus");
  EXPECT_EQ(structureScopeLine(Json::object(), d), u"Any · Any");
  // A missing id means no limit and reads Any, while an id that is not found reads as a dash. The
  // two must stay apart, or a price for a removed year would look as if it applied to every year.
  EXPECT_EQ(structureScopeLine(Json{{"academic_year_id", "old"}, {"class_id", "k1"}}, d), u"— · Class 1");
  // The rows cover the parts that drop out: grace days of 0 or missing add no "after" part, and an
  // empty installments list adds no count. WEEKLY has no wording of its own and is shown as
  // stored.
  struct Case {
    Json s;
    const char *line;
  } cases[] = {
      {Json{{"frequency", "MONTHLY"}, {"late_fee_type", "percent"}, {"late_fee_value", 2}, {"grace_days", 5}}, "Monthly · Late fee 2% after 5 days"},
      {Json{{"frequency", "MONTHLY"}, {"late_fee_type", "per_day"}, {"late_fee_value", 10}, {"grace_days", 0}}, "Monthly · Late fee ₹10/day"},
      {Json{{"frequency", "YEARLY"}, {"late_fee_type", "fixed"}, {"late_fee_value", 250}}, "Yearly · Late fee ₹250"},
      {Json{{"frequency", "QUARTERLY"}, {"installments", {1, 2, 3}}, {"late_fee_type", "none"}}, "Quarterly (3) · No late fee"},
      {Json{{"frequency", "WEEKLY"}, {"installments", Json::array()}, {"late_fee_type", "none"}}, "WEEKLY · No late fee"},
  };
  for (const Case &c : cases) EXPECT_EQ(structureTermsLine(c.s), QString::fromUtf8(c.line)) << c.line;
  EXPECT_EQ(concessionValueLine(Json{{"value_type", "percent"}, {"value", 10}, {"max_amount", 500}}), u"10%, up to ₹500");
  // A max_amount of 0 means no cap, so the "up to" part goes.
  EXPECT_EQ(concessionValueLine(Json{{"value_type", "percent"}, {"value", 10}, {"max_amount", 0}}), u"10%");
  EXPECT_EQ(concessionValueLine(Json{{"value_type", "fixed"}, {"value", 1500}}), u"₹1,500");
  // An id that is not found still limits the concession, so it reads one component. Only a missing
  // id reads Every component.
  EXPECT_EQ(concessionScopeLine(Json{{"component_id", "zz"}, {"needs_approval", true}}, d), u"one component · Needs approval");
  EXPECT_EQ(concessionScopeLine(Json{{"needs_approval", false}}, d), u"Every component · Applies at once");
  EXPECT_EQ(concessionKindLine(Json{{"code", "SW"}, {"kind", "staff_ward"}}), u"SW · staff ward");
  // The value is text with decimals, so it prints the way fxPlain does, as 10.0 and not 10.
  EXPECT_EQ(concessionChoiceLabel(Json{{"name", "Sib"}, {"value_type", "percent"}, {"value", "10.00"}}), u"Sib · 10.0%");
  EXPECT_EQ(concessionChoiceLabel(Json{{"name", "Merit"}, {"value_type", "fixed"}, {"value", 500}}), u"Merit · ₹500");
}

// Each body function returns either a problem or a body. The checks stop at the first failure, so
// the inputs are completed one field at a time to reach the next message.
TEST(FeeStructureRules, FormsRefuseWhatDoesNotRead) {
  // components: checks in order, tax fields ignored while tax is off, an unreadable rate refused
  EXPECT_EQ(componentBody({.name = u"  "_s}).problem, u"Give the component a name.");
  EXPECT_EQ(componentBody({.name = u"Tuition"_s}).problem, u"Give it a short code — it is how reports group it.");
  // The rate and the HSN code are filled in while tax is off, so they go out as 0 and null. The
  // name is trimmed, and the code is trimmed and put in capitals.
  const auto off = componentBody({.name = u" Tuition "_s, .code = u" tuition "_s, .rate = u"18"_s, .hsn = u"99"_s});
  ASSERT_FALSE(off.problem);
  // Comparing the dumped text fixes the order of the keys as well as their values.
  EXPECT_EQ(off.body.dump(), R"({"code":"TUITION","name":"Tuition","category":null,"taxable":false,"tax_rate":0,"hsn_sac":null,"refundable":false})");
  EXPECT_EQ(componentBody({.name = u"T"_s, .code = u"T"_s, .taxable = true, .rate = u"18.5.1"_s}).problem,
            u"Enter the tax rate as a number, such as 18.");
  EXPECT_EQ(componentBody({.name = u"T"_s, .code = u"T"_s, .taxable = true, .rate = u"18.5"_s}).body["tax_rate"], 18.5);

  // This one input is changed step by step down to the grace days, so each check relies on the
  // assignments above it.
  StructureInput s{.component = u"c1"_s};
  EXPECT_EQ(structureBody({}).problem, u"Choose the component this prices.");
  EXPECT_EQ(structureBody(s).problem, u"Enter the amount.");
  // 1e20 does read as a number, so it passes the check for an amount and is stopped by the limit
  // of 10 to the power of 13.
  s.amount = u"1e20"_s;
  EXPECT_EQ(structureBody(s).problem, u"The amount must be less than ₹1,00,00,00,00,00,000."_s);
  // An amount of 0 is accepted, as the body further down shows; an empty one is not.
  s.amount = u"0"_s;
  s.frequency = u"CUSTOM"_s;
  EXPECT_TRUE(structureBody(s).problem->startsWith(u"Custom installments"));
  s.frequency = u"MONTHLY"_s;
  s.dueDay = u"10"_s;
  s.lateValue = u"1.2.3"_s; // hidden while there is no late fee: sent as 0
  const auto price = structureBody(s);
  ASSERT_FALSE(price.problem);
  EXPECT_EQ(price.body.dump(),
            R"({"component_id":"c1","academic_year_id":null,"class_id":null,"section_id":null,"student_category":null,"frequency":"MONTHLY","amount":0,"due_day":10,"late_fee_type":"none","late_fee_value":0,"late_fee_cap":0,"grace_days":0})");
  // lateValue still holds 1.2.3. It was ignored while there was no late fee, and the same text is
  // refused as soon as a type is chosen.
  s.lateType = u"percent"_s;
  EXPECT_EQ(structureBody(s).problem, u"Enter the late fee percent as a number.");
  s.lateValue = u"2"_s;
  s.cap = u"5..0"_s;
  EXPECT_EQ(structureBody(s).problem, u"Enter the cap as a number, or 0 for none.");
  // An empty cap counts as none and is not treated as an unreadable number.
  s.cap = u""_s;
  s.grace = u"5"_s;
  EXPECT_EQ(structureBody(s).body["late_fee_value"], 2);
  EXPECT_EQ(structureBody(s).body["grace_days"], 5);

  // The value type starts as a percentage. 100 is still allowed, and 100.5 is the first value here
  // over the limit.
  ConcessionInput c{.name = u"Sibling"_s, .code = u"sib"_s, .value = u"100"_s};
  EXPECT_FALSE(concessionBody(c).problem);
  c.value = u"100.5"_s;
  EXPECT_EQ(concessionBody(c).problem, u"A percentage cannot be more than 100.");
  c.value = u"abc"_s;
  EXPECT_EQ(concessionBody(c).problem, u"Enter how much comes off.");
  c.value = u"10"_s;
  c.cap = u"5.0.0"_s;
  EXPECT_EQ(concessionBody(c).problem, u"Enter the cap as an amount, or 0 for no cap.");
  // The cap still holds the unreadable 5.0.0, but a fixed concession does not look at it and sends
  // 0. The limit of 100 belongs to percentages, so 5000 passes.
  c.valueType = u"fixed"_s;
  c.value = u"5000"_s; // the cap typed before switching is dropped
  const auto fixed = concessionBody(c);
  ASSERT_FALSE(fixed.problem);
  EXPECT_EQ(fixed.body["max_amount"], 0);
  EXPECT_EQ(fixed.body["code"], "SIB");
  // No component was chosen, and the null sent for it stands for every component.
  EXPECT_TRUE(fixed.body["component_id"].is_null());
}

TEST(FeeStructureRules, MonthsOfAFeeRun) {
  // The day is passed in rather than read from the clock, so the months around it are the same on
  // each run.
  const QDate today(2026, 12, 29);
  // Three kinds of year: one with both dates, one without dates, and one that spans 84 months.
  const std::vector<RefEntry> years{{u"a"_s, u"2026-27"_s, {}, true, u"2026-04-01"_s, u"2027-03-31"_s},
                                    {u"b"_s, u"open"_s, {}, false, {}, {}},
                                    {u"c"_s, u"long"_s, {}, false, u"2020-01-01"_s, u"2026-12-31"_s}};
  const auto april = monthChoices(years, u"a"_s, today);
  // The choice for the whole session comes first, followed by the 12 months from April 2026 to
  // March 2027, which makes 13.
  ASSERT_EQ(april.size(), 13u);
  EXPECT_EQ(april[0].label, u"The whole session at once");
  EXPECT_EQ(april[1].id, u"2026-04");
  EXPECT_EQ(april[1].label, u"April 2026");
  EXPECT_EQ(april[12].id, u"2027-03");
  const auto open = monthChoices(years, u"b"_s, today);
  // Without dates the months run from six before today to six after. December 2026 gives June 2026
  // to June 2027, so 13 months and the first choice make 14.
  ASSERT_EQ(open.size(), 14u);
  EXPECT_EQ(open[1].id, u"2026-06");
  EXPECT_EQ(open[13].id, u"2027-06");
  // The list stops at 40 entries, although this year has 84 months.
  EXPECT_EQ(monthChoices(years, u"c"_s, today).size(), 40u);
  // The last argument asks for a trial run and becomes dry_run. Choices left empty are sent as
  // null, not dropped.
  const Json body = runBody({u"a"_s, {}, {}, u"2026-12"_s, {}}, true);
  EXPECT_EQ(body.dump(), R"({"academic_year_id":"a","class_id":null,"section_id":null,"period":"2026-12","due_date":null,"dry_run":true})");
}

TEST(FeeSettingsRules, ChecksAndDocuments) {
  // One form serves all sections, and its values carry over from check to check. settingsSave
  // looks only at the section it is named for: the refused UPI address left behind by the lambda
  // does not stop adv or gst.
  FeeSettingsForm f;
  const auto upi = [&](const char *vpa) {
    f.vpa = QString::fromLatin1(vpa);
    return settingsSave(u"upi"_s, f).refusal.has_value();
  };
  // An empty address is allowed. The refused ones have a single character before the @ or a digit
  // in the part after it.
  EXPECT_FALSE(upi(""));
  EXPECT_FALSE(upi("school.fees@okaxis"));
  EXPECT_TRUE(upi("a@okaxis"));
  EXPECT_TRUE(upi("school@ok1"));
  f.advEnabled = true;
  // While advance payment is on, the percentage must lie strictly between 0 and 100, so both ends
  // and an empty field are refused.
  for (const auto &[percent, refused] : {std::pair{"0", true}, {"100", true}, {"99.5", false}, {"", true}}) {
    f.percent = QString::fromLatin1(percent);
    EXPECT_EQ(settingsSave(u"adv"_s, f).refusal.has_value(), refused) << percent;
  }
  f.advEnabled = false;
  // With the switch off, 150 is not checked and goes into the document as typed.
  f.percent = u"150"_s;
  // Heads are split at the commas and trimmed, and the blank one between Tuition and Transport is
  // dropped.
  f.heads = u" Tuition , ,Transport "_s;
  const auto adv = settingsSave(u"adv"_s, f);
  EXPECT_FALSE(adv.refusal);
  EXPECT_EQ(adv.document.dump(), R"({"enabled":false,"percent":150,"last_date":null,"require_all":true,"heads":["Tuition","Transport"]})");
  f.gstEnabled = true;
  // Small letters are accepted and stored as capitals. The first two digits, 29, are compared with
  // the state code, so 27 is refused and 29 passes.
  f.gstin = u"29abcde1234f1z5"_s;
  f.stateCode = u"27"_s;
  EXPECT_EQ(settingsSave(u"gst"_s, f).refusal, u"The GSTIN's first two digits should be the state code");
  f.stateCode = u"29"_s;
  const auto gst = settingsSave(u"gst"_s, f);
  EXPECT_FALSE(gst.refusal);
  EXPECT_EQ(gst.document["gstin"], "29ABCDE1234F1Z5");
  EXPECT_EQ(gst.document["state"], "Karnataka");
  f.gstin = u"nonsense"_s;
  EXPECT_EQ(settingsSave(u"gst"_s, f).refusal, u"That GSTIN is not in the 15-character format");
  // With GST off neither the format nor the state code is checked, but the number is still put in
  // capitals. Code 99 has no state name, so state is empty.
  f.gstEnabled = false;
  f.stateCode = u"99"_s;
  EXPECT_EQ(settingsSave(u"gst"_s, f).document["gstin"], "NONSENSE");
  EXPECT_EQ(settingsSave(u"gst"_s, f).document["state"], "");
  // what is stored reads back
  const auto read = settingsFormOf(Json::object(), Json{{"percent", 0}, {"heads", {"A", "B"}}}, Json{{"state_code", "29"}});
  // A stored 0 opens as an empty field, and the missing require_all just below reads as true.
  EXPECT_EQ(read.percent, u"");
  EXPECT_TRUE(read.requireAll);
  EXPECT_EQ(read.heads, u"A, B");
  EXPECT_EQ(read.stateCode, u"29");
}

TEST(FeeRegisterRules, ChequeMovesAndReceiptSearch) {
  const QString today = u"2026-12-29"_s;
  // Each call sets only the status and the date, so the allowed moves depend on those two and on
  // today.
  const auto moves = [&](const char *status, const char *dated) {
    return chequeMoves(Json{{"status", status}, {"cheque_date", dated}}, today);
  };
  const ChequeMoves later = moves("received", "2026-12-30");
  // The cheque is dated tomorrow. Banking and clearing are offered but disabled, and the label
  // gives the date as the reason; giving it back and marking it bounced remain open.
  EXPECT_TRUE(later.bank && !later.bankEnabled && later.giveBack && later.clear && !later.clearEnabled && later.bounce);
  EXPECT_EQ(later.bankLabel, u"Banked (dated 30 Dec 2026)");
  const ChequeMoves due = moves("received", "2026-12-29");
  // A cheque dated today already counts as due, so the limit is the day itself and not the day
  // after.
  EXPECT_TRUE(due.bankEnabled && due.clearEnabled);
  const ChequeMoves banked = moves("deposited", "2026-12-01");
  // Once deposited, a cheque can no longer be banked or handed back; it can clear or bounce.
  EXPECT_TRUE(!banked.bank && !banked.giveBack && banked.clearEnabled && banked.bounce);
  const ChequeMoves cleared = moves("cleared", "2026-12-01");
  // Clearing is not the end: a cleared cheque may still bounce.
  EXPECT_TRUE(!cleared.clear && cleared.bounce);
  // Bounced and returned are final, so no move is left.
  for (const char *done : {"bounced", "returned"}) {
    const ChequeMoves m = moves(done, "2026-12-01");
    EXPECT_FALSE(m.bank || m.clear || m.bounce || m.giveBack) << done;
  }
  // A cheque without a date is not treated as post-dated.
  EXPECT_FALSE(chequePostDated(Json{{"status", "received"}}, today));
  // A charge of 0 is left out of the line instead of being shown as ₹0.
  EXPECT_EQ(chequeDetail(Json{{"status", "bounced"}, {"bounce_reason", "Funds"}, {"bounce_charge", 0}}), u"Funds");
  EXPECT_EQ(chequeDetail(Json{{"status", "bounced"}, {"bounce_reason", "Funds"}, {"bounce_charge", 350}}), u"Funds · charge ₹350");
  EXPECT_EQ(chequeHint(Json{{"count", 1}}, u"banked"_s), u"1 cheque, banked");
  // The count may arrive as text and is read as a number. Only 1 takes the singular, and a missing
  // count reads as 0.
  EXPECT_EQ(chequeHint(Json{{"count", "3"}}, u"banked"_s), u"3 cheques, banked");
  EXPECT_EQ(chequeHint(Json::object(), u"banked"_s), u"0 cheques, banked");
  const Json row{{"id", "abcdef123456"}, {"student_name", "Asha Rao"}, {"invoice_title", "Tuition"}};
  // The row has no receipt number of its own. The searched one is made from the first eight
  // characters of the id in capitals, so abcdef123456 is found as RCP/ABCDEF12. Spaces around the
  // search and letter case do not matter.
  EXPECT_TRUE(receiptMatches(row, u" RCP/ABCDEF12 "_s, ReceiptSearch::eachField));
  EXPECT_TRUE(receiptMatches(row, u"asha"_s, ReceiptSearch::eachField));
  EXPECT_FALSE(receiptMatches(row, u"transport"_s, ReceiptSearch::eachField));
  // each field on its own here; the receipt list joins them, so a text may span two
  EXPECT_FALSE(receiptMatches(row, u"rao tuition"_s, ReceiptSearch::eachField));
  // The end of the student's name and the title meet only in the joined text, so the same search
  // matches here and not field by field.
  EXPECT_TRUE(receiptMatches(row, u"rao tuition"_s, ReceiptSearch::joined));
  // A charge sends its description and no method, and a deposit the method and no description. The
  // blank fourth argument adds no key in either, and the amounts go out as numbers.
  EXPECT_EQ(imprestEntryBody(u"charge"_s, u"450"_s, u"cash"_s, u" "_s, u" Trip "_s).dump(), R"({"kind":"charge","amount":450,"description":"Trip"})");
  EXPECT_EQ(imprestEntryBody(u"deposit"_s, u"12.5"_s, u"upi"_s, u""_s, u"Trip"_s).dump(), R"({"kind":"deposit","amount":12.5,"method":"upi"})");
}

TEST(FeeReportRules, ExportRowsRankingAndMonths) {
  // The extra pairs of braces make lists of one or more objects, since the rows are built from
  // arrays of days, receipts and refunds. R1 has no reference and R2 no purpose, which leaves gaps
  // to export.
  const Json book{{"days",
                   {{{"date", "2026-12-01"},
                     {"receipts", {{{"receipt_no", "R1"}, {"student", "A"}, {"for", "Fee"}, {"method", "cash"}, {"amount", 100}},
                                   {{"receipt_no", "R2"}, {"student", "B"}, {"method", "upi"}, {"reference", "U1"}, {"amount", "250.50"}}}},
                     {"refunds", {{{"refund_no", "F1"}, {"student", "C"}, {"reason", "Left"}, {"method", "bank"}, {"amount", 75}}}}}}}};
  const auto rows = dayBookRows(book);
  // One row for each of the two receipts, then one for the refund.
  ASSERT_EQ(rows.size(), 3);
  // The last two columns keep money in and money out apart: a receipt fills the first and a refund
  // the second. Amounts keep the text they came with, so 250.50 does not lose its zero, and the
  // missing purpose is blank.
  EXPECT_EQ(rows[1], (QStringList{u"2026-12-01"_s, u"R2"_s, u"B"_s, u""_s, u"upi"_s, u"U1"_s, u"250.50"_s, u""_s}));
  EXPECT_EQ(rows[2], (QStringList{u"2026-12-01"_s, u"F1"_s, u"C"_s, u"Left"_s, u"bank"_s, u""_s, u""_s, u"75"_s}));
  const auto gst = gstRows(Json{{"lines", {{{"invoice_no", "I1"}, {"rate", 18}, {"total", "118"}}}}});
  ASSERT_EQ(gst.size(), 1);
  // A value missing from the line exports as blank, not as 0, which could be taken for a real
  // amount.
  EXPECT_EQ(gst[0][4], u"");
  EXPECT_EQ(gst[0][5], u"18");
  const Json group{{"campuses", {{{"name", "None"}}, {{"name", "Low"}, {"collection_rate", 0}}, {{"name", "High"}, {"collection_rate", 91.5}}}}};
  QStringList ranked;
  for (const Json &c : rankedCampuses(group)) ranked << fxText(c, "name");
  // A campus without a rate comes after one whose rate is 0, so having no figure is not the same
  // as having collected nothing.
  EXPECT_EQ(ranked, (QStringList{u"High"_s, u"Low"_s, u"None"_s}));
  EXPECT_EQ(groupRows(group)[0][5], u"");
  // The financial year starts on 1 April: 15 March 2026 still belongs to the one that began in
  // 2025, and 1 April opens the new one.
  EXPECT_EQ(financialYearStart(QDate(2026, 3, 15)), QDate(2025, 4, 1));
  EXPECT_EQ(financialYearStart(QDate(2026, 4, 1)), QDate(2026, 4, 1));
  EXPECT_EQ(monthStripLabel(u"2025-04-01"_s), u"Apr 25");
  // A label that is not a date is kept as it is.
  EXPECT_EQ(monthStripLabel(u"Q1"_s), u"Q1");
  EXPECT_EQ(monthBarHeight(0, 1000), 0);
  EXPECT_EQ(monthBarHeight(1000, 1000), 130);
  // The share would be 0.01 / 1000 * 130, far below one unit. It is raised to 4 so a small amount
  // stays visible, while exactly 0 draws no bar.
  EXPECT_EQ(monthBarHeight(0.01, 1000), 4);
}

} // namespace
} // namespace kavrel::fees_extra
