// The home pages' rules: panel switches, orders, notification links and ages, the audit chips,
// report rows and export, and the family summaries.
#include "core/values/clock.h"
#include "features/home/audit_log_screen.h"
#include "features/home/dashboard_config.h"
#include "features/home/dashboard_panels.h"
#include "features/home/early_warning_screen.h"
#include "features/home/family_panels.h"
#include "features/home/notification_rules.h"
#include "features/home/reports_screen.h"
#include "features/home/role_home.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace kavrel::home {
namespace {

Json parse(const char *text) { return Json::parse(text); }

TEST(DashboardConfig, OnlyAnExactFalseHidesAnItem) {
  EXPECT_TRUE(dashboardConfigRows(parse(R"({"value": "text"})")).empty());
  EXPECT_TRUE(dashboardConfigRows(parse(R"({"value": {"rows": {"item": "Staff"}}})")).empty());
  EXPECT_TRUE(dashboardConfigRows(std::nullopt).empty());
  const auto rows = dashboardConfigRows(parse(
      R"({"value": {"rows": [1, "x", {"item": "Recent Notices", "enabled": true}, {"item": "Recent Notices", "enabled": false},
          {"item": "Staff", "enabled": "false"}, {"item": "Quick Actions", "enabled": false, "designation": "Teacher"}]}})"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FALSE(dashboardShows(rows, u"Recent Notices"_s));
  EXPECT_TRUE(dashboardShows(rows, u"Staff"_s)); // text is no truth value
  EXPECT_FALSE(dashboardShows(rows, u"Quick Actions"_s));
  EXPECT_TRUE(dashboardShows({}, u"Students"_s));
  EXPECT_EQ(quickActions().size(), 8u);
}

TEST(DashboardPanels, OrdersAndFigures) {
  const auto sorted = sortedExams({parse(R"({"title": "b", "avg_pct": 82})"), parse(R"({"title": "none"})"),
                                   parse(R"({"title": "a", "avg_pct": 45})")});
  EXPECT_EQ(sorted[0]["title"], "a");
  EXPECT_EQ(sorted[1]["title"], "b");
  EXPECT_EQ(sorted[2]["title"], "none");
  EXPECT_EQ(averageColours(45).first, Kv::danger);
  EXPECT_EQ(averageColours(50).first, Kv::warnText);
  EXPECT_EQ(averageColours(70).first, Kv::okText);
  for (const char *yes : {"HOD Science", "Vice Principal", "Teacher", "Visiting Faculty", "Assistant Professor", "senior lecturer"})
    EXPECT_TRUE(countsAsTeacher(QString::fromLatin1(yes))) << yes;
  EXPECT_FALSE(countsAsTeacher(u"Lab Assistant"_s));
  EXPECT_DOUBLE_EQ(collectedShare(parse(R"({"total_billed": "0", "total_collected": "5"})")), 0);
  EXPECT_DOUBLE_EQ(collectedShare(parse(R"({"total_billed": "200", "total_collected": "abc"})")), 0);
  EXPECT_DOUBLE_EQ(collectedShare(parse(R"({"total_billed": "200.00", "total_collected": 50})")), 25);
  EXPECT_EQ(shareOfTotal(1, 8), 13); // 12.5 away from zero
  EXPECT_EQ(shareOfTotal(3, 0), 0);
  EXPECT_EQ(wholePartOf(parse(R"({"announcements": 12.9})"), "announcements"), 12);
  EXPECT_EQ(wholePartOf(parse(R"({})"), "announcements"), 0);
  EXPECT_EQ(wholePartOf(parse(R"({"students": "340"})"), "students"), 340);
  EXPECT_EQ(wholePartOf(parse(R"({"students": "many"})"), "students"), 0);
}

TEST(NotificationRules, LinksLengthsAgesAndBadge) {
  EXPECT_EQ(notificationHref(u"parent"_s, u"fee"_s), u"/fees"_s);
  EXPECT_EQ(notificationHref(u"teacher"_s, u"fee"_s), std::nullopt);
  EXPECT_EQ(notificationHref(u"accountant"_s, u"leave"_s), u"/leave"_s); // staff roles use the teacher column
  EXPECT_EQ(notificationHref(u"principal"_s, u"message_report"_s), u"/message-reports"_s);
  EXPECT_EQ(notificationHref(u"teacher"_s, u"grievance"_s), u"/college/grievances"_s); // the committee's desk
  EXPECT_EQ(notificationHref(u"student"_s, u"grievance"_s), std::nullopt);
  EXPECT_EQ(notificationHref(u"superadmin"_s, u"fee"_s), std::nullopt);
  EXPECT_EQ(notificationHref(u"parent"_s, u"Fee"_s), std::nullopt);
  const QString body140(140, u'x'), title70(70, u'y');
  EXPECT_FALSE(notificationIsLong(Json{{"body", body140.toStdString()}, {"title", title70.toStdString()}}));
  EXPECT_TRUE(notificationIsLong(Json{{"body", QString(body140 + u'x').toStdString()}}));
  EXPECT_TRUE(notificationIsLong(Json{{"title", QString(title70 + u'y').toStdString()}}));
  const QDateTime now(QDate(2026, 7, 10), QTime(12, 0));
  const auto ago = [&](qint64 secs) { return notificationAge(now.addSecs(-secs).toUTC().toString(Qt::ISODate), now); };
  EXPECT_EQ(ago(30), u"1m ago"_s);
  EXPECT_EQ(ago(-600), u"1m ago"_s);
  EXPECT_EQ(ago(90 * 60), u"1h ago"_s);
  EXPECT_EQ(ago(47 * 3600), u"1d ago"_s);
  EXPECT_EQ(ago(8 * 86400), u"2/7/2026"_s);
  EXPECT_EQ(notificationAge(u"soon"_s, now), QString());
  EXPECT_EQ(badgeText(0), std::nullopt);
  EXPECT_EQ(badgeText(99), u"99"_s);
  EXPECT_EQ(badgeText(100), u"99+"_s);
}

AtRiskStudent student(const char *name, const char *risk, QStringList flags = {}) {
  AtRiskStudent s;
  s.name = QString::fromLatin1(name);
  s.risk = QString::fromLatin1(risk);
  s.flags = flags;
  return s;
}

TEST(EarlyWarning, FilterSearchOrderAndSentences) {
  const std::vector<AtRiskStudent> all{student("Ok One", "ok"), student("Watch One", "watch", {u"Fees overdue"_s}),
                                       student("High One", "high")};
  auto shown = visibleAtRisk(all, u"all"_s, {});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].name, u"High One"_s);
  EXPECT_EQ(shown[2].name, u"Ok One"_s);
  shown = visibleAtRisk(all, u"all"_s, u"  OVERDUE "_s);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, u"Watch One"_s);
  EXPECT_TRUE(visibleAtRisk(all, u"high"_s, u"watch"_s).empty());
  EarlyWarning scan;
  scan.capped = true;
  scan.scanned = 30;
  EXPECT_EQ(noRiskSentence(scan, false), u"None of the first 30 students is flagged. Scan all to check the rest."_s);
  EXPECT_EQ(noRiskSentence(scan, true), u"No student matches."_s);
  scan.capped = false;
  EXPECT_EQ(noRiskSentence(scan, false), u"No student is flagged. That is the good outcome."_s);
}

TEST(AuditLog, ChipsCountLoadedRowsAndTimesAreLocal) {
  auto chips = auditChips({});
  ASSERT_EQ(chips.size(), 5u);
  EXPECT_EQ(chips[0], (AuditChip{QString(), u"All"_s}));
  EXPECT_EQ(chips[2].label, u"Fee paid"_s);
  chips = auditChips({parse(R"({"action": "fee.pay"})"), parse(R"({"action": "fee.pay"})"), parse(R"({"action": "fee.pay"})"),
                      parse(R"({"action": "grade.record"})"), parse(R"({"action": "other.kind"})")});
  ASSERT_EQ(chips.size(), 5u);
  EXPECT_EQ(chips[1].label, u"Grade recorded · 1"_s);
  EXPECT_EQ(chips[2].label, u"Fee paid · 3"_s);
  EXPECT_EQ(chips[3].label, u"Book issued"_s);
  EXPECT_EQ(auditLabel(u"other.kind"_s), u"other.kind"_s);
  EXPECT_EQ(auditWhen(Json("not a time")), u"—"_s);
  EXPECT_EQ(auditWhen(nullptr), u"—"_s);
  const QDateTime local(QDate(2025, 3, 7), QTime(9, 5));
  EXPECT_EQ(auditWhen(Json(local.toUTC().toString(Qt::ISODate).toStdString())), u"07 Mar 2025, 09:05"_s);
}

TEST(Reports, RowsLabelsAndExport) {
  EXPECT_TRUE(reportRows(parse(R"({"rows": [], "data": [{"a": 1}]})")).empty());
  EXPECT_EQ(reportRows(parse(R"({"summary": [{"label": "x"}], "other": 3})")).size(), 1u);
  EXPECT_EQ(reportRows(parse(R"({"items": [1, {"a": 1}, "x"]})")).size(), 1u);
  EXPECT_THROW(reportMaps(parse(R"({"summary": {"a": 1}})"), "summary"), std::exception);
  EXPECT_EQ(reportLabel(u"fee_due"_s), u"Fee due"_s);
  EXPECT_EQ(reportLabel(u"totalAmount"_s), u"TotalAmount"_s);
  EXPECT_EQ(reportLabel(u"_"_s), u"_"_s);
  const QString csv = reportCsv({parse(R"({"name": "A \"B\"", "amount": 12})"), parse(R"({"name": "C", "due": null, "class": "8"})")});
  EXPECT_EQ(csv, u"\"name\",\"amount\",\"due\",\"class\"\n\"A \"\"B\"\"\",\"12\",,\n\"C\",,,\"8\"\n"_s);
  EXPECT_EQ(reportFileName(u"../fees/due"_s).contains(u'/'), false);
  EXPECT_EQ(reportFileName(u"fee_due"_s), u"fee_due.csv"_s);
  EXPECT_TRUE(reportMatches(parse(R"({"key": "fee_due"})"), u"fee"_s));
  EXPECT_TRUE(reportMatches(parse(R"({"key": "x", "title": "Fee Dues"})"), u"dues"_s));
  EXPECT_FALSE(reportMatches(parse(R"({"key": "x", "title": "Staff"})"), u"fee"_s));
}

TEST(FamilyPanels, SummariesAndPicks) {
  const std::vector<Json> results{parse(R"({"subject": "Maths", "marks_obtained": 10, "max_marks": 20, "exam_date": "2026-01-02"})"),
                                  parse(R"({"subject": "Science", "marks_obtained": "90", "max_marks": "100", "exam_date": "2026-02-01"})")};
  const auto weighted = performance(results, true);
  const auto plain = performance(results, false);
  ASSERT_TRUE(weighted && plain);
  EXPECT_EQ(weighted->overallPct, 83);
  EXPECT_EQ(plain->overallPct, 70);
  EXPECT_EQ(plain->bestSubject, u"Science"_s);
  EXPECT_EQ(plain->lastPct, 90);
  EXPECT_EQ(plain->grade, u"B"_s);
  EXPECT_FALSE(performance({}).has_value());
  const auto zero = parse(R"({"subject": "Art", "marks_obtained": 5, "max_marks": 0})");
  EXPECT_EQ(performance({zero}, false)->bestSubject, u"Art"_s);
  EXPECT_EQ(performance({zero}, false)->grade, u"F"_s);
  EXPECT_EQ(performance({zero}, true)->bestSubject, u"—"_s);
  EXPECT_EQ(marksText(parse(R"({"marks_obtained": 18.5, "max_marks": 25})")), u"18.5/25"_s);
  EXPECT_EQ(marksText(parse(R"({"max_marks": 25})")), u"—/25"_s);
  const auto pending = pendingHomework({parse(R"({"status": "Submitted"})"), parse(R"({"status": "GRADED"})"), parse(R"({})")});
  EXPECT_EQ(pending.size(), 1u);
  const auto soon = dueSoon({parse(R"({"due_date": "2026-03-05"})"), parse(R"({})"), parse(R"({"due_date": "2026-03-01"})"),
                             parse(R"({"due_date": "2026-03-09"})"), parse(R"({"due_date": "2026-03-02"})")});
  ASSERT_EQ(soon.size(), 3u);
  EXPECT_EQ(soon[0]["due_date"], "2026-03-01");
  EXPECT_EQ(soon[2]["due_date"], "2026-03-05");
  FeeStatus f{.billed = 1000, .paid = 1200, .invoices = 2};
  EXPECT_EQ(f.status(), u"Fully paid"_s);
  f.paid = 0;
  EXPECT_EQ(f.status(), u"Payment due"_s);
  Clock::setForTest(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  const auto ahead = examsAhead({parse(R"({"name": "undated"})"), parse(R"({"name": "past", "start_date": "2026-01-01", "end_date": "2026-01-05"})"),
                                 parse(R"({"name": "next", "start_date": "2026-04-01"})")});
  Clock::reset();
  ASSERT_EQ(ahead.size(), 2u);
  EXPECT_EQ(ahead[0]["name"], "next");
  EXPECT_EQ(ahead[1]["name"], "undated");
  EXPECT_EQ(examSubtitle(parse(R"({"exam_type": "term_exam", "papers": [{"paper_date": "2026-01-01"}], "results_published": true})"))
                .contains(u"Term exam · 1 paper · Results out"_s),
            true);
}

TEST(RoleHome, AttendanceShare) {
  EXPECT_EQ(presentShare({}), std::nullopt);
  EXPECT_EQ(presentShare({parse(R"({"status": "present"})"), parse(R"({"status": "present"})"), parse(R"({"status": "Present"})")}),
            u"67%"_s);
}

} // namespace
} // namespace kavrel::home
