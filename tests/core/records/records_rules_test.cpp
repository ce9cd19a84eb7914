/*
 * Checks the rules that work on plain values without a server: subject CSV lines, list callbacks,
 * settings checks and conversion, session dates, money sums, alert preferences and exam averages.
 * Most functions take literal JSON and return a new value, so the tests compare results directly.
 * Settings values pass through two steps, start values for the form and then conversion of what
 * was typed, and averages are taken after unpublished rows have been filtered out. Session ranges
 * depend on today, so that test freezes the clock before it calls them.
 */
#include "core/forms/entity_form.h"
#include "core/records/doc_list_callbacks.h"
#include "core/records/parent_preferences.h"
#include "core/records/record_module.h"
#include "core/records/settings_forms.h"
#include "core/records/student_profile_data.h"
#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(SubjectsCsv, OneNameFillsTheDefaults) {
  // The id continues from the existing 4, and the code is made from the first three letters of the
  // name in capitals.
  const DocRows rows = parseSubjectsCsv(u"Biology"_s, {Json{{"id", 4}}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Json{{"id", 5}, {"name", "Biology"}, {"code", "BIO"}, {"type", "Core"}, {"from", 1},
                           {"to", 12}, {"teacher", "—"}, {"maxMarks", 100}, {"active", true}}));
  // The first line has no name and is skipped. For Art, the type matches despite its small
  // letters, while a from of 0 and marks of "abc" fall back to 1 and 100. PE names an unknown type
  // and becomes Core.
  const DocRows more = parseSubjectsCsv(u", X\nArt, , language, 0, , , abc\nPE,,Sports"_s, {});
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[0]["id"], 2); // the skipped line used id 1
  EXPECT_EQ(more[0]["type"], "Language");
  EXPECT_EQ(more[0]["from"], 1);
  EXPECT_EQ(more[0]["maxMarks"], 100);
  EXPECT_EQ(more[1]["type"], "Core");
  EXPECT_TRUE(subjectCsvHeader(u"Name,Code,Type"_s));
  EXPECT_FALSE(subjectCsvHeader(u"Biology,BIO"_s));
}

TEST(DocCallbacks, BarsAndPreparation) {
  // Staff counts are typed text: " 12 " counts as 12, while "twelve" and a missing value must not
  // break the chart.
  const std::vector<DocRows> tabs{{Json{{"name", "A"}, {"staff", " 12 "}, {"hex", "#3b82f6"}},
                                   Json{{"name", "B"}, {"staff", "twelve"}, {"hex", "11223344"}},
                                   Json{{"name", "C"}, {"hex", ""}}}};
  const auto bars = hrStaffByDepartment(tabs);
  EXPECT_EQ(bars[0].count, 12);
  EXPECT_EQ(bars[0].color.value_or(0), 0xFF3B82F6u);
  EXPECT_EQ(bars[1].count, 0);
  // Eight digits are read as alpha and colour, but the alpha is replaced by full opacity: 11223344
  // becomes FF223344. The # is optional.
  EXPECT_EQ(bars[1].color.value_or(0), 0xFF223344u);
  EXPECT_FALSE(bars[2].color);
  // Copies come back as text, at least 1, with fractions cut off: -3 gives "1" and 2.9 gives "2".
  EXPECT_EQ(libraryBookPrepare(Json{{"copies", -3}})["copies"], "1");
  EXPECT_EQ(libraryBookPrepare(Json{{"copies", 2.9}, {"category", ""}})["category"], "Other");
  EXPECT_EQ(libraryBookPrepare(Json{{"copies", 2.9}})["copies"], "2");
  // Both ends of the range count, so Class 12 is inside 1 to 12. The class is compared as a
  // number, which keeps Class 10 out of 1 to 5.
  EXPECT_TRUE(subjectInClass(Json{{"from", 1}, {"to", 12}}, u"Class 12"_s));
  EXPECT_FALSE(subjectInClass(Json{{"from", 1}, {"to", 5}}, u"Class 10"_s));
  // The Active filter lets drafts through and holds back archived templates.
  EXPECT_TRUE(notificationStatusMatch(Json{{"status", "Draft"}}, u"Active"_s));
  EXPECT_FALSE(notificationStatusMatch(Json{{"status", "Archived"}}, u"Active"_s));
  // Placeholders are gathered from subject and body in order of appearance, and {a}, used in both,
  // is listed once.
  const Json tmpl = notificationTemplatePrepare(Json{{"subject", "{a} {b}"}, {"smsBody", "{a}"}});
  EXPECT_EQ(tmpl["variables"], (Json::array({"{a}", "{b}"})));
}

TEST(SettingsForms, TableLookupAndGeneralChecks) {
  EXPECT_EQ(settingsForms().size(), 7u);
  ASSERT_NE(settingsFormFor(u"parent"_s, u"/settings"_s), nullptr);
  // The same href gives a form for one role and a null pointer for another, so the result has to
  // be checked before use.
  EXPECT_EQ(settingsFormFor(u"teacher"_s, u"/settings"_s), nullptr);
  EXPECT_EQ(settingsFormFor(u"parent"_s, u"/settings"_s)->path(), u"/api/erp/preferences/parent-portal"_s);
  const Json ok{{"schoolName", "S"}, {"email", ""}, {"passingMarks", "0"}, {"workingDays", {"Mon"}}};
  EXPECT_FALSE(settingsFormError(u"/setup/general"_s, ok));
  // Changes one field of a valid set, so a message can come from that field alone. An empty string
  // stands for no error.
  auto with = [&](const char *k, Json v) {
    Json j = ok;
    j[k] = v;
    return settingsFormError(u"/setup/general"_s, j).value_or(u""_s);
  };
  EXPECT_EQ(with("schoolName", " "), u"School name is required."_s);
  EXPECT_EQ(with("email", "a@b"), u"Enter a valid contact email."_s);
  // The limits 0 and 100 are themselves allowed; a blank field is refused rather than read as 0.
  for (const char *bad : {"100.5", "-1", "", "many"})
    EXPECT_EQ(with("passingMarks", bad), u"Passing marks must be between 0 and 100."_s) << bad;
  EXPECT_EQ(with("passingMarks", "100"), u""_s);
  EXPECT_EQ(with("workingDays", Json::array()), u"Select at least one working day."_s);
  EXPECT_FALSE(settingsFormError(u"/setup/print"_s, Json::object()));
}

TEST(SettingsForms, StartValuesAndConversion) {
  const SettingsForm &general = settingsForms().at(u"/setup/general"_s);
  // A stored name made of spaces counts as missing, so the school name passed as the third
  // argument is used.
  const Json start = settingsStartValues(general, Json{{"schoolName", " "}}, u"Sample School"_s);
  EXPECT_EQ(start["schoolName"], "Sample School");
  EXPECT_EQ(start["country"], "India");
  EXPECT_EQ(start["showOnDocs"], false);
  const SettingsForm &library = settingsForms().at(u"/setup/library/rules"_s);
  const Json lib = settingsStartValues(library, Json::object());
  // The sign > in a key marks a step into a nested object, and each weekday is a separate on or
  // off value in the form.
  EXPECT_EQ(lib["workingDays>Mon"], true);
  EXPECT_EQ(lib["workingDays>Sun"], false);
  const SettingsForm &print = settingsForms().at(u"/setup/print"_s);
  Json values = settingsStartValues(print, Json::object());
  values["page>margins>top"] = " 12 ";
  const Json converted = settingsConvertedValues(print, values);
  EXPECT_EQ(converted["page>margins>top"], 12);
  // a cleared field is stored as nothing, and grouped digits are the number they group
  const std::pair<Json, Json> typed[] = {{Json(""), Json(nullptr)},      {Json("   "), Json(nullptr)},
                                         {Json("1,200"), Json(1200)},   {Json("1,20,000"), Json(120000)},
                                         {Json("12.5"), Json(12.5)},    {Json("-3"), Json(-3)},
                                         {Json(nullptr), Json(nullptr)}};
  for (const auto &[in, out] : typed) {
    values["page>margins>top"] = in;
    EXPECT_EQ(settingsConvertedValues(print, values)["page>margins>top"], out) << in.dump();
  }
  // A comma is accepted only as a grouping mark. "1,2" and "12,5" do not end in a group of three
  // digits, so they are refused instead of being read as 12, 125 or 12.5.
  for (const char *bad : {"wide", "1,2", "12,5"}) {
    values["page>margins>top"] = bad;
    EXPECT_THROW(settingsConvertedValues(print, values), FormProblem) << bad;
  }
}

TEST(ProfileData, SessionYearsAndMonths) {
  // A session year starts on 1 April, so 31 March 2024 still belongs to 2023. A year without month
  // and day gives an empty result.
  EXPECT_EQ(sessionYearOf(u"2024-03-31"_s), u"2023"_s);
  EXPECT_EQ(sessionYearOf(u"2024-04-01"_s), u"2024"_s);
  EXPECT_EQ(sessionYearOf(u"2024"_s), u""_s);
  // The first and last months are cut to the session: April starts on the 15th and June ends on
  // the 10th, with May whole between them.
  const auto months = sessionMonths({u"S"_s, u"2024-04-15"_s, u"2024-06-10"_s, false});
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(months[0].from + u".."_s + months[0].to, u"2024-04-15..2024-04-30"_s);
  EXPECT_EQ(months[1].from + u".."_s + months[1].to, u"2024-05-01..2024-05-31"_s);
  EXPECT_EQ(months[2].from + u".."_s + months[2].to + u' ' + months[2].ym, u"2024-06-01..2024-06-10 2024-06"_s);
  // A session that ends before it starts has no months.
  EXPECT_TRUE(sessionMonths({u"S"_s, u"2024-05-01"_s, u"2024-04-01"_s, false}).empty());
}

TEST(ProfileData, SessionRanges) {
  test::FrozenClock clock(QDateTime(QDate(2025, 2, 10), QTime(9, 0)));
  // A past session takes its dates from its name: 2023-24 runs from 1 April 2023 to 31 March 2024.
  const SessionRange past = sessionRange(Json{{"name", "2023-24"}}, false);
  EXPECT_EQ(past.from + u".."_s + past.to, u"2023-04-01..2024-03-31"_s);
  // For the current session the clock decides, not the name. In February 2025 the running year
  // began in April 2024, and the range stops at today.
  const SessionRange now = sessionRange(Json{{"name", "2023-24"}}, true);
  EXPECT_EQ(now.from + u".."_s + now.to, u"2024-04-01..2025-02-10"_s);
  const SessionRange none = profileRange(std::nullopt, {});
  EXPECT_TRUE(none.current);
  EXPECT_EQ(none.from, u"2024-04-01"_s);
  // Two rows for the same academic year become one session, which is current because one of them
  // says so.
  const auto sessions = profileSessions(
      {Json{{"academic_year_id", 1}, {"session_name", "old"}}, Json{{"academic_year_id", 1}, {"is_current", true}}},
      {Json{{"id", 1}, {"name", "2024-25"}}});
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions[0].isCurrent());
  Invoice dueToday;
  // Due on the frozen date itself, which already counts as overdue.
  dueToday.dueDate = u"2025-02-10"_s;
  EXPECT_EQ(profileInvoiceStatus(dueToday), u"Overdue"_s);
}

// Money is added in whole paise: what is billed and paid in parts balances to exactly nothing,
// and the store's open value rounds the true sum, not a sum a hair below its half rupee.
TEST(MoneySums, PartsAddUpExactly) {
  const auto invoice = [](const char *amount, const char *paid, const char *status = "pending") {
    Invoice i;
    i.amount = QString::fromLatin1(amount);
    i.amountPaid = QString::fromLatin1(paid);
    i.status = QString::fromLatin1(status);
    return i;
  };
  // In binary floating point 0.1 plus 0.2 is slightly more than 0.3, which would leave a tiny
  // debt. The cancelled invoice adds neither its amount nor its payment.
  const FeeTotals settled = profileFeeTotals({invoice("0.1", "0"), invoice("0.2", "0.3"), invoice("5", "1", "cancelled")});
  EXPECT_EQ(settled.billed, 0.3);
  EXPECT_EQ(settled.paid, 0.3);
  EXPECT_EQ(settled.outstanding, 0.0);
  // Adding 0.1 ten times as doubles gives slightly less than 1, so the exact comparison below
  // holds only if paise are summed.
  std::vector<Invoice> tenths(10, invoice("0.1", "0.05"));
  const FeeTotals t = profileFeeTotals(tenths);
  EXPECT_EQ(t.billed, 1.0);
  EXPECT_EQ(t.outstanding, 0.5);

  const std::optional<RecordModuleConfig> orders = recordModuleFor(u"/orders/my"_s);
  ASSERT_TRUE(orders);
  const auto open = std::find_if(orders->kpis.begin(), orders->kpis.end(), [](const auto &k) { return k.label == u"Open value"; });
  ASSERT_NE(open, orders->kpis.end());
  // Amounts may be numbers or text. 1, 201 and 48 paise make 250, exactly the half rupee that
  // rounds up to ₹3.
  const std::vector<Json> rows{Json{{"amount", 0.01}}, Json{{"amount", "2.01"}}, Json{{"amount", 0.48}}};
  EXPECT_EQ(open->value(rows), u"₹3"_s); // 2.50 in all, shown to the whole rupee
}

TEST(ParentPreferences, DefaultsSummaryAndContacts) {
  // The text "true" is not the boolean, so this alert counts as off: 15 are on by default and 14
  // remain.
  const Json values = parentPrefValues(Json{{"notify.fee.email", "true"}});
  EXPECT_EQ(notifOnCount(values), 14);
  EXPECT_EQ(notifSummary(parentPrefValues(Json::object())), u"15 of 18 on"_s);
  EXPECT_FALSE(channelOn(parentPrefValues(Json::object()), u"sms"_s));
  EXPECT_TRUE(channelOn(parentPrefValues(Json::object()), u"email"_s));
  EXPECT_EQ(notifSummary(parentPrefBody(Json::object(), allNotifPatch(false))), u"Every alert is off"_s);
  // The second patch is laid over the first: everything is off, then the app channel alone is
  // turned on, which makes 6.
  EXPECT_EQ(notifOnCount(parentPrefBody(allNotifPatch(false), channelPatch(u"app"_s, true))), 6);
  auto staff = [](const char *role) { return Json{{"kind", "staff"}, {"role", role}, {"name", role}}; };
  // Vice Principal comes first in the list and contains the word Principal, yet the Principal must
  // be chosen, so roles cannot be matched by a part of their text.
  std::vector<Json> contacts{staff("Vice Principal"), staff("Principal"), staff("Accountant"),
                             staff("Administrative Officer")};
  EXPECT_EQ(officeContact(contacts).value_or(Json())["role"], "Principal");
  // Added last and still chosen, so the rank of the role decides and not the position in the list.
  contacts.push_back(staff("Front Desk"));
  EXPECT_EQ(officeContact(contacts).value_or(Json())["role"], "Front Desk");
  // An empty name falls back to P, and a longer name gives the initials of its first two words
  // only.
  EXPECT_EQ(nameInitials(u""_s), u"P"_s);
  EXPECT_EQ(nameInitials(u"asha rao menon"_s), u"AR"_s);
}

// A child's average is taken over the exams the family may see, in per cent before the mean: a
// unit test averaging 63.5% shows 64% in the office as at home, and an unpublished exam's marks
// do not pull it down.
TEST(StudentAverage, PublishedExamsInPerCentBeforeTheMean) {
  std::vector<Json> rows;
  // The eight marks add up to 127 of 200, or 63.5 per cent, which rounds up to 64.
  for (const int m : {12, 21, 15, 11, 18, 19, 13, 18}) rows.push_back(Json{{"marks_obtained", m}, {"max_marks", 25}, {"published", true}});
  EXPECT_EQ(averageOf(rows), std::optional<int>(64));
  rows.push_back(Json{{"marks_obtained", 37}, {"max_marks", 80}, {"published", false}});
  rows.push_back(Json{{"marks_obtained", 42}, {"max_marks", 80}});
  EXPECT_EQ(publishedResults(rows).size(), 9u); // a row that says nothing of publishing is kept
  // This is the 42 of 80 row, which counted as published only while it had no flag.
  rows[9]["published"] = false;
  EXPECT_EQ(averageOf(publishedResults(rows)), std::optional<int>(64));
  // averageOf does not filter by itself. All ten percentages add up to 606.75, a mean of about
  // 60.7, shown as 61; dividing total marks by total maximum, 206 by 360, would give 57.
  EXPECT_EQ(averageOf(rows), std::optional<int>(61));
}
