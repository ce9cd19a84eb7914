// The admissions office's campaign form, payment receipts, fee estimate and APAAR rules.
#include "features/admissions/admission_analytics_screen.h"
#include "features/admissions/admission_payments_screen.h"
#include "features/admissions/ai_lab_screen.h"
#include "features/admissions/ai_usage_screen.h"
#include "features/admissions/apaar_screen.h"
#include "features/admissions/campaigns_screen.h"
#include "features/admissions/catchment_screen.h"
#include "features/admissions/document_templates_screen.h"
#include "features/admissions/fee_estimator_screen.h"
#include "features/admissions/parent_live_classes_screen.h"

#include <gtest/gtest.h>

namespace kavrel::admissions_records {
namespace {

// Checks the logic behind the office screens without a service: functions take typed text or the
// service's JSON and return a body, a label, a sentence or export rows. A few rules run through
// many of them. Missing numbers count as zero, missing facts are drawn as a dash or left out, and
// unknown keys are mostly shown as they came. Where typed input can be wrong, the function returns
// a sentence or a flag in place of guessing. Each test stands alone; those that need a current
// time or month pass it in.
TEST(Campaigns, CostReadsIndianGroupingOrStopsTheSave) {
  CampaignDraft d;
  d.name = u"  Hoarding  "_s;
  // Commas, spaces and the rupee sign are dropped before reading, and a blank cost means 0. "₹
  // 25,000.50" is sent as the number 25000.5.
  const std::vector<std::pair<QString, Json>> costs{
      {u""_s, Json(0)}, {u"1,50,000"_s, Json(150000)}, {u"₹ 25,000.50"_s, Json(25000.5)}, {u"2500"_s, Json(2500)}};
  for (const auto &[typed, sent] : costs) {
    d.cost = typed;
    // The result is either the body to send or the sentence to show, so the kind is asserted
    // before the value is taken out.
    const auto body = campaignBody(d);
    ASSERT_TRUE(std::holds_alternative<Json>(body)) << typed.toStdString();
    EXPECT_EQ(std::get<Json>(body)["cost"], sent) << typed.toStdString();
  }
  // a word is refused with a sentence instead of being sent as nothing spent
  for (const QString &bad : {u"fifty thousand"_s, u"-500"_s, u"1e5"_s}) {
    d.cost = bad;
    EXPECT_TRUE(std::holds_alternative<QString>(campaignBody(d))) << bad.toStdString();
  }
  // The cost is cleared as well, so the name is the only thing left to refuse.
  d.name = u"   "_s;
  d.cost = QString();
  EXPECT_EQ(std::get<QString>(campaignBody(d)), u"Give the campaign a name"_s);
}

TEST(Campaigns, BodyFromANameAloneAndFromAStoredCampaign) {
  CampaignDraft only;
  only.name = u"Open day"_s;
  const Json body = std::get<Json>(campaignBody(only));
  // Comparing the whole text also pins the order of the keys and the defaults: newspaper, no
  // dates, cost 0, no notes, active.
  EXPECT_EQ(body.dump(), R"({"name":"Open day","channel":"newspaper","start_on":null,"end_on":null,"cost":0,"notes":null,"active":true})");
  const Json stored{{"name", "Fair"}, {"channel", "radio"}, {"cost", 25000.0}, {"end_on", "2026-05-01"}, {"active", false}};
  const CampaignDraft d = campaignDraftOf(stored);
  // A whole amount opens without decimals, so 25000.0 does not turn into "25000.0" in the field.
  EXPECT_EQ(d.cost, u"25000"_s);
  EXPECT_EQ(d.channel, u"radio"_s); // an unknown channel is kept
  EXPECT_FALSE(d.active);
  // A stored 0 opens as a blank field, and a blank field is sent as 0, so opening and saving
  // changes nothing.
  EXPECT_EQ(campaignDraftOf(Json{{"cost", 0}}).cost, QString());
  EXPECT_EQ(channelLabel(u"radio"_s), u"radio"_s);
  EXPECT_EQ(campaignRuns(stored), u"Runs — to 01 May 2026"_s);
}

TEST(Campaigns, Totals) {
  // The costs add up to 50000, the second being read from text, and 20 enrolled gives 2,500 each.
  EXPECT_EQ(campaignTotals({Json{{"cost", 30000}, {"leads", 10.7}}, Json{{"cost", "20000"}, {"enrolled", 20}}}).perAdmission,
            u"₹2,500.00"_s);
  // Nobody enrolled means there is nothing to divide by, so a dash is shown. The leads are cut,
  // not rounded: 3.9 gives 3.
  const CampaignTotals none = campaignTotals({Json{{"cost", 5000}, {"leads", 3.9}}});
  EXPECT_EQ(none.perAdmission, u"—"_s);
  EXPECT_EQ(none.leads, u"3"_s);
}

TEST(AdmissionPayments, ReceiptFactsAndExport) {
  // The blank payer makes the receipt fall back to the parent. The class holds the word "null" as
  // text, which must count as missing: no class line is expected below.
  const Json form{{"payer_name", ""},  {"parent_name", "Ravi Rao"}, {"applicant_name", "Asha Rao"}, {"class_applied", "null"},
                  {"kind", "form"},    {"form_number", "F-9"},     {"kind_label", "Admission form fee"},
                  {"method", "upi"},   {"reference", "UTR1"},      {"amount", "1500"}};
  const auto facts = receiptFacts(form);
  std::vector<std::pair<QString, QString>> expected{{u"Received from"_s, u"Ravi Rao"_s}, {u"For the child"_s, u"Asha Rao"_s},
                                                    {u"Application form no."_s, u"F-9"_s}, {u"Towards"_s, u"Admission form fee"_s},
                                                    {u"Mode"_s, u"UPI (UTR1)"_s}};
  EXPECT_EQ(facts, expected);
  // The form number is still present in this copy, so the missing line proves that the kind of
  // payment decides it. Both the kind and the method are ones without a label here.
  Json seat = form;
  seat["kind"] = "deposit";
  seat["method"] = "barter";
  seat["reference"] = "";
  bool formLine = false;
  for (const auto &f : receiptFacts(seat)) formLine = formLine || f.first == u"Application form no."_s;
  EXPECT_FALSE(formLine);
  const QList<QStringList> rows = paymentsExportRows({seat});
  // The copy still carries the form fee's label, yet the export shows "deposit", so that cell
  // comes from the kind itself.
  EXPECT_EQ(rows.front()[4], u"deposit"_s);
  EXPECT_EQ(rows.front()[5], u"barter"_s);
  EXPECT_EQ(rows.front()[7], QString()); // "Paid by" is the payer alone
  EXPECT_EQ(rows.front()[8], u"1500"_s);
  EXPECT_EQ(receiptCount(1), u"1 receipt"_s);
  EXPECT_EQ(receiptCount(0), u"0 receipts"_s);
}

TEST(Apaar, IdentifierShape) {
  // The flag is true for a bad identifier. Spaces and hyphens are ignored and exactly twelve
  // digits are needed; blank text is not an error, since the identifier may not be known yet.
  const std::vector<std::pair<QString, bool>> cases{{u""_s, false},           {u"   "_s, false},         {u"123456789012"_s, false},
                                                    {u"1234 5678 9012"_s, false}, {u"1234-5678-9012 "_s, false}, {u"12345678901"_s, true},
                                                    {u"1234567890123"_s, true}, {u"12345678901a"_s, true}};
  for (const auto &[typed, bad] : cases) EXPECT_EQ(apaarBad(typed), bad) << typed.toStdString();
}

TEST(Apaar, CsvRows) {
  using Rows = std::vector<ApaarImportRow>;
  // One text covers the marks a spreadsheet leaves: a byte order mark, Windows line ends, quotes
  // and a space after the comma. The row without an admission number is dropped, while A-2 without
  // an identifier is kept with an empty one.
  EXPECT_EQ(parseApaarCsv(u"\uFEFFAdmission No,APAAR ID\r\nA-1, \"123456789012\"\r\n,999\r\nA-2,\n"_s),
            (Rows{{u"A-1"_s, u"123456789012"_s}, {u"A-2"_s, QString()}}));
  // With no header the first line must not be skipped, or the first student would be lost.
  EXPECT_EQ(parseApaarCsv(u"A-1,111\nA-2,222"_s), (Rows{{u"A-1"_s, u"111"_s}, {u"A-2"_s, u"222"_s}}));
  // a header without an identifier column is read as data
  EXPECT_EQ(parseApaarCsv(u"admission,id\nA-1,111"_s), (Rows{{u"admission"_s, u"id"_s}, {u"A-1"_s, u"111"_s}}));
  EXPECT_TRUE(parseApaarCsv(u"\n , ,\n,,\n"_s).empty());
  // The three counts come in three forms: the length of a list, a number and a number held as
  // text.
  EXPECT_EQ(apaarPreviewSummary(Json{{"to_update", Json::array({1, 2})}, {"unchanged", 3}, {"problem_count", "1"}}),
            u"2 to save · 3 already match · 1 to fix in the file first"_s);
  EXPECT_EQ(apaarStateLabel(u"frozen"_s), u"frozen"_s);
}

TEST(FeeEstimator, OftenInstalmentsAndBefore) {
  EXPECT_EQ(feeOften(Json{{"frequency_label", "Monthly"}, {"times", 12}}), u"Monthly (12 times)"_s);
  // The count is cut to a whole number, so 2.5 gives 2 times.
  EXPECT_EQ(feeOften(Json{{"frequency_label", "Twice"}, {"times", 2.5}}), u"Twice (2 times)"_s);
  // No count follows when there is one payment, when the count is missing, or when the frequency
  // is custom, even with 5 given.
  for (const Json &once : {Json{{"frequency_label", "Once"}, {"times", 1}}, Json{{"frequency_label", "Once"}},
                           Json{{"frequency_label", "Once"}, {"frequency", "CUSTOM"}, {"times", 5}}})
    EXPECT_EQ(feeOften(once), u"Once"_s);
  EXPECT_EQ(feeInstalments(Json{{"installments", Json::array({Json{{"label", "T1"}, {"amount", 100}}, Json{{"label", "T2"}, {"amount", "50"}}})}}),
            u"T1: ₹100.00, T2: ₹50.00"_s);
  EXPECT_EQ(feeBefore(Json{{"seat_confirmation", 2000}}),
            QStringList{u"Seat confirmation: ₹2,000.00, taken off the admission fee"_s});
  // Only a real true includes a line; the text "yes" does not count.
  const Json e{{"lines", Json::array({Json{{"component", "A"}, {"included", true}}, Json{{"component", "B"}, {"included", "yes"}}})}};
  ASSERT_EQ(includedLines(e).size(), 1u);
}

TEST(FeeEstimator, QuerySendsOnlyTheCategoriesOnTheForm) {
  // The year is empty and the category only spaces, so neither parameter appears in the query.
  EXPECT_EQ(estimateQuery(u"c1"_s, QString(), u"  "_s, {}, {}), u"class_id=c1"_s);
  // Values are trimmed and then percent-encoded: the space in the class id becomes %20 and the
  // comma between categories %2C.
  EXPECT_EQ(estimateQuery(u"c 1"_s, u"y1"_s, u" RTE "_s, {u"hostel"_s, u"transport"_s}, {u"transport"_s, u"hostel"_s}),
            u"class_id=c%201&academic_year_id=y1&student_category=RTE&include=hostel%2Ctransport"_s);
  // a category switched on for another class, whose chip this estimate does not show
  EXPECT_EQ(estimateQuery(u"c1"_s, QString(), QString(), {u"hostel"_s, u"transport"_s}, {u"transport"_s}),
            u"class_id=c1&include=transport"_s);
}

TEST(AiUsage, AgoLabelsActorsAndCache) {
  const QDateTime now(QDate(2026, 12, 30), QTime(12, 0), Qt::UTC);
  // Turns an age in seconds into the text the service would send. A negative age lies in the
  // future.
  const auto before = [&](qint64 secs) { return Json(now.addSecs(-secs).toString(Qt::ISODate).toStdString()); };
  // Hours and days are rounded to the nearest: 89 minutes is 1 hr and 90 is 2 hr. 23 hours 30
  // minutes rounds to 24 hours and so moves on to 1 day. A time ahead of now, as from a clock that
  // runs fast, reads "just now".
  const std::vector<std::pair<qint64, QString>> agos{{30, u"just now"_s},         {-600, u"just now"_s},     {59 * 60, u"59 min ago"_s},
                                                     {89 * 60, u"1 hr ago"_s},     {90 * 60, u"2 hr ago"_s},   {(23 * 60 + 29) * 60, u"23 hr ago"_s},
                                                     {(23 * 60 + 30) * 60, u"1 day ago"_s}, {36 * 3600, u"2 days ago"_s}};
  for (const auto &[secs, text] : agos) EXPECT_EQ(aiAgo(before(secs), now), text) << secs;
  EXPECT_EQ(aiAgo(Json("soon"), now), u"—"_s);
  // The part before the dot is enough to find these labels; a key that matches nothing is shown
  // unchanged.
  EXPECT_EQ(aiFeatureLabel(Json("voice.tts")), u"Voice"_s);
  EXPECT_EQ(aiFeatureLabel(Json("images.x")), u"Images"_s);
  EXPECT_EQ(aiFeatureLabel(Json("summary")), u"summary"_s);
  EXPECT_EQ(aiFeatureLabel(Json(nullptr)), u"—"_s);
  EXPECT_EQ(aiFeatureLabel(Json("grading")), u"Assignment checking"_s);
  AiNames names;
  // Names are stored under the bare id, while the usage log writes "u:42", so the prefix has to
  // come off before the lookup. An unknown id gives no value.
  names.insert(u"42"_s, {u"Meena Iyer"_s, u"Staff"_s});
  EXPECT_EQ(aiActor(names, u"u:42"_s)->first, u"Meena Iyer"_s);
  EXPECT_FALSE(aiActor(names, u"u:7"_s));
  // The share is rounded to a whole percent with halves going up: 12.5 gives 13 and 12.4 gives 12.
  EXPECT_EQ(cacheShare(Json{{"cache_hit_rate", 0.125}}), u"13%"_s);
  EXPECT_EQ(cacheShare(Json{{"cache_hit_rate", 0.124}}), u"12%"_s);
  EXPECT_EQ(cacheShare(Json::object()), u"0%"_s);
}

TEST(ParentLiveClasses, RoomStatesAndOrder) {
  // Builds one class with fixed times, so the sort tests differ only in status and day.
  const auto cls = [](const char *id, const char *status, const char *day, const char *platform = "classroom") {
    return Json{{"id", id}, {"status", status}, {"class_date", day}, {"start_time", "09:00"}, {"end_time", "09:45"}, {"platform", platform}};
  };
  // Live classes come first, then the scheduled ones with the nearest day first, then the ended
  // ones with the latest first, and the cancelled last. An empty status also counts as scheduled,
  // which puts "late" after "LIVE" by its date.
  std::vector<Json> list{cls("cancel", "cancelled", "2026-05-01"), cls("old", "ended", "2026-01-01"), cls("late", "", "2026-06-02"),
                         cls("LIVE", "LIVE", "2026-06-01"),        cls("new", "ended", "2026-02-01"), cls("now", "live", "2026-03-01")};
  QStringList order;
  for (const Json &c : sortedLiveClasses(list)) order << QString::fromStdString(c["id"].get<std::string>());
  // "LIVE" in capitals is scheduled
  EXPECT_EQ(order, (QStringList{u"now"_s, u"LIVE"_s, u"late"_s, u"new"_s, u"old"_s, u"cancel"_s}));
  Json ended = cls("e", "ended", "2026-01-01");
  EXPECT_EQ(roomState(ended).action, u"Details"_s);
  // The recording is offered only once its status says ready; until then an ended class just opens
  // its details.
  ended["recording_status"] = "ready";
  EXPECT_EQ(roomState(ended).action, u"Watch recording"_s);
  EXPECT_TRUE(roomState(cls("l", "live", "2026-01-01")).canJoin);
  EXPECT_EQ(liveClassSubtitle(Json{{"class_date", "2026-04-05"}, {"start_time", "09:00"}, {"end_time", "13:30"}}),
            u"05 Apr 2026, 09:00 AM – 01:30 PM"_s);
  // Date and times that are missing each keep their place as a dash, so the line's shape does not
  // change.
  EXPECT_EQ(liveClassSubtitle(Json{{"class_name", "Class 5"}, {"section_name", "A"}, {"teacher_name", "Ms Rao"}}),
            u"Class 5 A · Ms Rao — —, — – —"_s);
}

TEST(AiLab, AddressCarriesTheRole) {
  AiLabScreen student(u"student"_s);
  EXPECT_TRUE(student.url().endsWith(u"/dashboard?role=student"_s));
  // Joining the base address and the path must not double the slash.
  EXPECT_FALSE(student.url().contains(u"//dashboard"_s));
}

TEST(AdmissionAnalytics, LabelsFactsAndExports) {
  EXPECT_EQ(sourceLabel(u"walk_in"_s), u"Walk-in"_s);
  // An unknown source is made readable: the underscore becomes a space and the first letter a
  // capital. A lone underscore leaves nothing. Contact modes, below, are shown unchanged.
  EXPECT_EQ(sourceLabel(u"school_fair"_s), u"School fair"_s);
  EXPECT_EQ(sourceLabel(u"_"_s), QString());
  EXPECT_EQ(contactModeLabel(u"letter"_s), u"letter"_s);
  // The month is malformed and the cost is 0 on purpose, to show that neither breaks a table.
  const Json report{{"by_campaign", Json::array({Json{{"key", "Hoarding"}, {"enquiries", 0}, {"cost", 0}, {"lost", 3}}})},
                    {"by_month", Json::array({Json{{"key", "2026-4"}}})},
                    {"by_contact_mode", Json::array()}};
  const std::vector<ConversionTable> tables = conversionTables(report);
  // The set of tables is fixed: it has six even though this report fills only three lists.
  // Stopping here also protects the indexing below.
  ASSERT_EQ(tables.size(), 6u);
  const ConversionTable &campaign = tables[3];
  // The bar scale is at least 1, because a bar's length is a row's value divided by it.
  EXPECT_EQ(campaign.barMax(), 1); // no division by zero with no enquiries
  EXPECT_EQ(campaign.facts(campaign.rows[0]), u"0 enquiries · 0 contacted · 0 applied · 0 admitted · 3 lost · Cost: — · Per admission: —"_s);
  // A cost of 0 is treated as not recorded, so both the cost and the cost per admission are
  // dashes, in the export as on screen.
  EXPECT_EQ(campaign.exportRows().front(),
            (QStringList{u"Hoarding"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"3"_s, QString(), u"—"_s, u"—"_s}));
  EXPECT_EQ(campaign.exportHeader().back(), u"Per admission"_s);
  EXPECT_EQ(tables[1].name(tables[1].rows[0]), u"2026-4"_s);
  EXPECT_EQ(tables[5].exportName(), u"admissions-by-by-preferred-contact.csv"_s);
  EXPECT_TRUE(tables[5].rows.empty());
}

TEST(DocumentTemplates, ProblemsNoticesAndTheLayoutSent) {
  // Each list is longer than its sentence shows. Unknown and missing names are cut after four and
  // blocks after three, with an ellipsis only if something was left out: six names end in "d…",
  // while exactly four have none.
  const Json preview{{"unknown", Json::array({"a", "b", "c", "d", "e", "f"})},
                     {"missing", Json::array({"w", "x", "y", "z"})},
                     {"stray", Json::array({"#if", "#if", "#each", "#if"})}};
  // Repeated entries are kept, so two unclosed blocks of the same kind are both listed.
  EXPECT_EQ(templateProblems(preview),
            (QStringList{u"Not a variable this document has: a, b, c, d…. Pick from the variable list."_s,
                         u"Nothing to fill in for: w, x, y, z. Check the spelling."_s,
                         u"Unclosed block: #if, #if, #each…. Every {{#if}} needs a {{/if}} and every {{#each}} a {{/each}}."_s}));
  EXPECT_TRUE(templateProblems(Json::object()).isEmpty());
  // The notice is read before saving, so it names the version in use and the next one. The message
  // after saving, below, gets the new version already.
  EXPECT_EQ(issuedNotice(Json{{"version", 3}, {"issued_count", 3}}),
            u"3 document(s) were issued from version 3. Saving makes version 4 — those documents keep the layout they were issued with."_s);
  EXPECT_TRUE(issuedNotice(Json{{"version", 3}}).isEmpty());
  EXPECT_EQ(savedVersionMessage(Json{{"version", 4}, {"issued_count", 2}}),
            u"Saved as version 4. Documents already issued keep the layout they were issued with."_s);
  EXPECT_EQ(savedVersionMessage(Json{{"version", 4}}), u"Saved as version 4."_s);

  // Values outside the known choices fall back to A4 and portrait. The match is exact, so the
  // capital in "Landscape" makes it unknown. Margins run top, right, bottom, left, and one that is
  // absent opens at 20.
  TemplateDraft d = TemplateDraft::of(Json{{"page_size", "B5"}, {"orientation", "Landscape"}, {"margins", Json{{"top", 12}}}});
  EXPECT_EQ(d.pageSize, u"A4"_s);
  EXPECT_EQ(d.orientation, u"portrait"_s);
  EXPECT_EQ(d.margins[2], u"20"_s);
  d.margins[0] = u" 12 "_s;
  d.margins[1] = u"12.5"_s;
  d.margins[2] = u"abc"_s;
  d.margins[3] = QString();
  // Margins become numbers only here: spaces are trimmed, whole values are sent without decimals,
  // and text or a blank gives 0.
  EXPECT_EQ(d.layout()["margins"].dump(), R"({"top":12,"right":12.5,"bottom":0,"left":0})");
  EXPECT_TRUE(d.layout()["notes"].is_null());
}

TEST(Catchment, AreasAsOfAMonthColoursAndNotices) {
  // The area holds its totals and a share for each month. What lies outside the listed months sits
  // under "before" and joins only the running totals.
  const Json area{{"label", "560034"}, {"students", 5}, {"enquiries", 9}, {"enrolled", 2},
                  {"by_month", Json{{"before", Json{{"students", 5}}},
                                    {"2026-04", Json{{"enquiries", 3}, {"enrolled", 1}}},
                                    {"2026-05", Json{{"enquiries", 4}, {"enrolled", 2}}}}}};
  // The last argument picks the month alone; false adds up everything to the end of that month.
  const Json april = areaAsOf(area, u"2026-04"_s, true);
  EXPECT_EQ(april["enquiries"], Json(3.0));
  EXPECT_EQ(april["students"], Json(0.0)); // "before" never counts for one month
  // One enrolled out of three enquiries, rounded to one decimal.
  EXPECT_EQ(april["conversion_rate"], Json(33.3));
  const Json upToMay = areaAsOf(area, u"2026-05"_s, false);
  EXPECT_EQ(upToMay["students"], Json(5.0));
  // Three from April and four from May. The 9 in the area's own total is not used once a month is
  // chosen.
  EXPECT_EQ(upToMay["enquiries"], Json(7.0));
  EXPECT_EQ(areaAsOf(area, u"2026-05"_s, true)["conversion_rate"].dump(), "50.0");
  // Without a month the area is returned as it came, its totals included.
  EXPECT_EQ(areaAsOf(area, std::nullopt, true), area);
  // Students and enquiries are added, 4 read from text plus 3.
  EXPECT_EQ(areaValue(Json{{"students", "4"}, {"enquiries", 3}}, Measure::both), 7);
  EXPECT_EQ(areaValue(Json{{"enquiries", 3}}, Measure::students), 0);

  // The scale has three stops, yellow, orange and red, with 0.5 landing exactly on the middle one.
  EXPECT_EQ(heatColour(0).name(), u"#fde047"_s);
  EXPECT_EQ(heatColour(0.5).name(), u"#f26522"_s);
  EXPECT_EQ(heatColour(1).name(), u"#dc2626"_s);
  // One colour per case: blue with students, green at a rate of 25, orange when some enrolled but
  // at the lower rate of 11.1, and grey for enquiries alone.
  EXPECT_EQ(dotColour(Json{{"students", 3}}).name(), u"#0a55eb"_s);
  EXPECT_EQ(dotColour(Json{{"enquiries", 4}, {"conversion_rate", 25}}).name(), u"#059669"_s);
  EXPECT_EQ(dotColour(Json{{"enquiries", 9}, {"enrolled", 1}, {"conversion_rate", 11.1}}).name(), u"#f26522"_s);
  EXPECT_EQ(dotColour(Json{{"enquiries", 9}}).name(), u"#94a3b8"_s);

  // Each count picks its own singular or plural, and a group with none is left out of the
  // sentence.
  EXPECT_TRUE(unplacedNotice(Json{{"students", 1}, {"enquiries", 2}}).startsWith(u"1 student and 2 enquiries have no pincode or city"_s));
  EXPECT_TRUE(unplacedNotice(Json{{"students", 0}, {"enquiries", 1}}).startsWith(u"1 enquiry have no pincode or city"_s));
  EXPECT_TRUE(unplacedNotice(Json::object()).isEmpty());
  const QList<QStringList> rows = catchmentExportRows(Json{{"areas", Json::array({Json{{"label", "Hosur"}}})}});
  // An area with only a name still fills the whole row: counts become 0 and the unknown texts stay
  // empty.
  EXPECT_EQ(rows.front(), (QStringList{u"Hosur"_s, QString(), u"0"_s, u"0"_s, u"0"_s, QString()}));
}

} // namespace
} // namespace kavrel::admissions_records
