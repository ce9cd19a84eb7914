// The migration pipeline rules over the server's maps: counts, labels and steps, the offered
// steps, the figures without a summary, alerts, the most common problem and delete blocking.
#include "core/migration/migration_rules.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Counts come from loosely typed server values: 2.9 is cut to 2, the text " 7 " is read as 7, and
// null or unreadable text counts as 0. The noun is singular for 1 alone.
TEST(MigrationRules, CountsLabelsAndNames) {
  const std::vector<std::pair<Json, const char *>> counts{
      {Json(1), "1 row"}, {Json(0), "0 rows"}, {Json(), "0 rows"}, {Json("many"), "0 rows"}, {Json(2.9), "2 rows"}, {Json(" 7 "), "7 rows"}};
  for (const auto &[count, text] : counts) EXPECT_EQ(migrationCount(count, u"row"_s), QString::fromUtf8(text)) << count.dump();
  // Two server statuses share the label Approved, so a label cannot be turned back into its
  // status. An unknown status is shown as it came.
  EXPECT_EQ(migrationStatusLabel(u"staged"_s), u"Approved"_s);
  EXPECT_EQ(migrationStatusLabel(u"deduped"_s), u"Approved"_s);
  EXPECT_EQ(migrationStatusLabel(u"committed"_s), u"Provisioned"_s);
  EXPECT_EQ(migrationStatusLabel(u"paused"_s), u"paused"_s);
  // Just the last extension is cut. A dot at the very end stays, and a name that is all extension
  // leaves nothing.
  const std::vector<std::pair<QString, QString>> names{{u"class 5.csv"_s, u"class 5"_s}, {u"old.tar.gz"_s, u"old.tar"_s},
                                                       {u"sheet."_s, u"sheet."_s},      {u"sheet"_s, u"sheet"_s},
                                                       {u".csv"_s, QString()}};
  for (const auto &[file, name] : names) EXPECT_EQ(migrationBatchName(file), name) << file.toStdString();
  // Aadhaar is waived by a real boolean false in the batch and by none of the other values here:
  // the text "false", a null and a missing batch all leave it required.
  EXPECT_FALSE(migrationRequiresAadhaar(Json{{"require_aadhaar", false}}));
  EXPECT_TRUE(migrationRequiresAadhaar(Json("false")));
  EXPECT_TRUE(migrationRequiresAadhaar(Json()));
  EXPECT_TRUE(migrationRequiresAadhaar(std::nullopt));
  EXPECT_TRUE(migrationRequiresAadhaar(Json{{"require_aadhaar", "false"}}));
}

TEST(MigrationRules, StepsAndOfferedStepsFollowTheStatus) {
  struct Case {
    Json batch;
    std::vector<Json> rows;
    int step;
    // Flags not named in a case are false, so {} means that no step is offered.
    MigrationActions offered; // validate, approve, provision, retry, rollback
    bool retryProvisions;
  };
  const Json staged = Json{{"status", "staged"}};
  // Approval needs at least one row without an error: 3 errors in 3 rows offer a retry alone, 1 in
  // 3 offers both. Provisioning looks at the rows themselves and needs one that is staged. A
  // failed batch is placed by completed_at: null puts it back at step 2, a time puts it at step 5,
  // where a retry provisions again. With no rows at all it stands at step 1 with nothing to retry.
  const Case cases[] = {
      {Json{{"status", "uploaded"}, {"total_rows", 0}, {"error_count", 2}}, {}, 1, {}, false},
      {Json{{"status", "uploaded"}, {"total_rows", 3}}, {}, 2, {.validate = true}, false},
      {Json{{"status", "validated"}, {"total_rows", 3}, {"error_count", 3}}, {}, 3, {.retry = true}, false},
      {Json{{"status", "validated"}, {"total_rows", 3}, {"error_count", 1}}, {}, 3, {.approve = true, .retry = true}, false},
      {Json{{"status", "staged"}, {"total_rows", 3}}, {}, 4, {}, false},
      {Json{{"status", "deduped"}, {"total_rows", 3}}, {Json{{"status", "invalid"}}}, 4, {}, false},
      {Json{{"status", "staged"}, {"total_rows", 3}}, {Json{{"status", "invalid"}}, staged}, 4, {.provision = true}, false},
      {Json{{"status", "failed"}, {"total_rows", 3}, {"error_count", 1}, {"completed_at", nullptr}}, {}, 2, {.retry = true}, false},
      {Json{{"status", "failed"}, {"total_rows", 0}, {"completed_at", nullptr}}, {}, 1, {}, false},
      {Json{{"status", "failed"}, {"total_rows", 3}, {"error_count", 1}, {"completed_at", "2026-12-01T10:00:00Z"}}, {}, 5, {.retry = true}, true},
      {Json{{"status", "committed"}, {"total_rows", 3}}, {}, 5, {.rollback = true}, true},
      {Json{{"status", "rolled_back"}, {"total_rows", 3}, {"error_count", 2}}, {}, 2, {}, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(migrationStepOf(c.batch), c.step) << c.batch.dump();
    const MigrationActions a = migrationActions(c.batch, c.rows);
    // Both tuples list the flags in the same order. A flag added to MigrationActions must go into
    // both, or this check passes without looking at it.
    EXPECT_EQ((std::tuple{a.validate, a.approve, a.provision, a.retry, a.rollback}),
              (std::tuple{c.offered.validate, c.offered.approve, c.offered.provision, c.offered.retry, c.offered.rollback}))
        << c.batch.dump();
    // This tells what a retry would do, not whether one is offered: it is true for the committed
    // batch, which offers rollback alone.
    EXPECT_EQ(migrationRetryProvisions(c.batch), c.retryProvisions) << c.batch.dump();
  }
  EXPECT_EQ(migrationStepOf(std::nullopt), 0);
  const MigrationActions none = migrationActions(std::nullopt, {});
  EXPECT_FALSE(none.validate || none.approve || none.provision || none.retry || none.rollback);
}

TEST(MigrationRules, FiguresWithAndWithoutASummary) {
  // Without a summary the second argument, 4, stands in as the number of batches and the other
  // figures are 0.
  const std::vector<MigrationKpi> bare = migrationKpis(std::nullopt, 4);
  ASSERT_EQ(bare.size(), 4u);
  EXPECT_EQ((std::vector<qint64>{bare[0].value, bare[1].value, bare[2].value, bare[3].value}), (std::vector<qint64>{4, 0, 0, 0}));
  EXPECT_EQ((QStringList{bare[0].sub, bare[1].sub, bare[2].sub, bare[3].sub}),
            (QStringList{u"0 provisioned"_s, u"0 of 0 rows provisioned"_s, u"All validated"_s, u"No failures"_s}));
  for (const MigrationStage &s : migrationPipeline(std::nullopt)) EXPECT_EQ(s.value, 0) << s.key.toStdString();

  // The pending count is text here and must still be read as 1, or the third figure would say "All
  // validated".
  const Json summary{{"batches", 6}, {"batches_provisioned", 2}, {"batches_pending_validation", "1"}, {"students", 40},
                     {"total_rows", 55}, {"rows", {{"provisioned", 40}, {"failed", 5}, {"skipped", 3}}}};
  const std::vector<MigrationKpi> k = migrationKpis(summary, 9);
  // The summary's own 6 batches win over the 9 passed in.
  EXPECT_EQ(k[0].value, 6);
  EXPECT_EQ(k[1].sub, u"40 of 55 rows provisioned"_s);
  EXPECT_EQ(k[2].sub, u"Needs review"_s);
  EXPECT_EQ(k[3].sub, u"Fix and retry, or correct the sheet"_s);
  const std::vector<MigrationStage> p = migrationPipeline(summary);
  ASSERT_EQ(p.size(), 7u);
  EXPECT_EQ(p[5].key, u"skipped"_s);
  EXPECT_EQ(p[5].value, 3);
  EXPECT_EQ(p[5].hint, u"Already in the school for that session"_s);
}

TEST(MigrationRules, AlertsProblemsAndDeleteBlocking) {
  std::vector<Json> batches;
  batches.push_back(Json{{"id", 0}, {"status", "committed"}, {"error_count", 0}});
  // Batch 1 is failed without errors, and 2 to 7 are validated with one error each, so all seven
  // qualify while batch 0 does not. Alerts keep the given order and stop at five, which leaves out
  // 6 and 7.
  for (int i = 1; i <= 7; ++i) batches.push_back(Json{{"id", i}, {"status", i == 1 ? "failed" : "validated"}, {"error_count", i == 1 ? 0 : 1}});
  const std::vector<Json> alerts = migrationAlerts(batches);
  ASSERT_EQ(alerts.size(), 5u);
  EXPECT_EQ(alerts.front()["id"], 1); // failed with no refused rows still needs attention
  EXPECT_EQ(alerts.back()["id"], 5);

  const auto row = [](const char *status, Json errors) { return Json{{"status", status}, {"validation_errors", errors}}; };
  // A problem is the text before the first colon or bracket, so differently worded errors are
  // counted together. "Date of birth" is in rows 1, 2 and 5, and "Phone" in rows 1, 2 and 4. Were
  // the staged row counted too, "Phone" would lead with four. The blank text and the number 42 in
  // the last row are passed over.
  const std::vector<Json> rows{row("invalid", {"Date of birth: not a date", "Phone (mobile) too short"}),
                               row("failed", {"Phone: 12 digits", "Date of birth (dd/mm)"}),
                               row("staged", {"Phone: ignored, not refused"}),
                               row("invalid", {"Phone"}), row("invalid", {"Date of birth", "  ", 42})};
  const std::optional<MigrationProblem> top = migrationTopProblem(rows);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->text, u"Date of birth"_s); // three each: the one met first wins
  EXPECT_EQ(top->rows, 3);
  EXPECT_FALSE(migrationTopProblem({row("staged", {"Phone"})}));

  // Either count above zero blocks the delete, and a count that is absent is taken as zero.
  EXPECT_FALSE(migrationDeleteBlocked(Json{{"students", 0}, {"class_records", 0}}));
  EXPECT_EQ(migrationStillInSchool(Json{{"students", 0}}), QString());
  EXPECT_TRUE(migrationDeleteBlocked(Json{{"class_records", 1}}));
  EXPECT_EQ(migrationStillInSchool(Json{{"class_records", 1}}), u"1 past-session class record"_s);
  // Zero parts are left out, so "and" appears when both counts are above zero. Each noun follows
  // its own count, and the text "1" is read as a number.
  EXPECT_EQ(migrationStillInSchool(Json{{"students", 12}, {"class_records", "1"}}), u"12 students and 1 past-session class record"_s);
}

} // namespace
} // namespace kavrel
