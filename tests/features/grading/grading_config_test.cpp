// The grading document's rules: defaults, reading a stored copy, checks, sample card, the
// scheme copy and CSV both ways.
#include "features/grading/grading_config.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::grading {
namespace {

using kavrel::test::J;

TEST(GradingConfig, NothingStoredReadsAsTheDefaults) {
  const QString defaults = gradingSnapshot(gradingDefaults());
  EXPECT_EQ(gradingSnapshot(normaliseGradingDoc(std::nullopt)), defaults);
  const Json doc = normaliseGradingDoc(Json::object());
  EXPECT_EQ(gradingSnapshot(doc), defaults);
  EXPECT_EQ(nextGradingId(doc), 15);
  EXPECT_EQ(doc["classRules"][0]["group"], "Grade 1\u20135");
  EXPECT_EQ(doc["result"]["Re-exam / back paper allowed"], false);
  EXPECT_EQ(doc["report"].size(), 10u);
}

TEST(GradingConfig, StoredSectionsWinAndOtherKeysStay) {
  const Json doc = normaliseGradingDoc(J(R"({"grades":[],"promotion":{"attendance":80,"extra":"x"},
      "classRules":[{"id":"40","group":"G","active":"false"},{"id":41.7,"active":false},7],"portal":{"k":1}})"));
  EXPECT_TRUE(doc["grades"].empty());
  EXPECT_EQ(doc["assessments"].size(), 4u);
  EXPECT_EQ(doc["promotion"]["attendance"], 80);
  EXPECT_EQ(doc["promotion"]["overallPct"], "33");
  EXPECT_EQ(doc["promotion"]["extra"], "x");
  ASSERT_EQ(doc["classRules"].size(), 2u); // the number is no row
  EXPECT_EQ(doc["classRules"][0]["active"], true); // only the boolean false switches off
  EXPECT_EQ(doc["classRules"][1]["active"], false);
  EXPECT_EQ(doc["portal"]["k"], 1);
  EXPECT_EQ(nextGradingId(doc), 42);
}

TEST(GradingConfig, MergeTakesTheSectionsFromTheEditorAndTheRestFromTheServer) {
  const Json merged = mergeGradingDoc(J(R"({"portal":2,"grades":[1]})"), J(R"({"grades":[],"portal":1,"report":{}})"));
  EXPECT_EQ(merged, J(R"({"portal":2,"grades":[],"report":{}})"));
}

TEST(GradingConfig, SnapshotSeesNumberAndTextForms) {
  Json a = gradingDefaults();
  Json b = a;
  b["promotion"]["attendance"] = 75;
  EXPECT_NE(gradingSnapshot(a), gradingSnapshot(b));
  b["promotion"]["attendance"] = "75";
  EXPECT_EQ(gradingSnapshot(a), gradingSnapshot(b));
}

TEST(GradingConfig, Alerts) {
  std::vector<GradingAlert> alerts = gradingAlerts(gradingDefaults());
  ASSERT_EQ(alerts.size(), 4u);
  for (const GradingAlert &a : alerts) EXPECT_TRUE(a.passes) << a.title.toStdString();
  EXPECT_EQ(alerts[0].detail, u"Total is 100%"_s);
  EXPECT_EQ(alerts[1].detail, u"No overlaps detected"_s);
  EXPECT_EQ(alerts[2].detail, u"Minimum passing is 33%"_s);
  EXPECT_EQ(alerts[3].detail, u"All classes mapped"_s);

  Json doc = gradingDefaults();
  doc["assessments"] = J(R"([{"weightage":20},{"weightage":30},{"weightage":40,"active":false}])");
  doc["promotion"]["subjectPass"] = "";
  const struct {
    int rules;
    const char16_t *detail;
  } mapped[] = {{2, u"2 class groups mapped"}, {1, u"1 class group mapped"}, {0, u"0 class groups mapped"}};
  for (const auto &m : mapped) {
    doc["classRules"] = Json::array();
    for (int i = 0; i < m.rules; ++i) doc["classRules"].push_back(Json::object());
    alerts = gradingAlerts(doc);
    EXPECT_FALSE(alerts[3].passes);
    EXPECT_EQ(alerts[3].detail, QString::fromUtf16(m.detail));
  }
  EXPECT_FALSE(alerts[0].passes);
  EXPECT_EQ(alerts[0].detail, u"Total is 90% \u2014 adjust to 100%"_s);
  EXPECT_FALSE(alerts[2].passes);
  EXPECT_EQ(alerts[2].detail, u"Minimum passing is %"_s);
  doc["promotion"]["subjectPass"] = "0";
  EXPECT_FALSE(gradingAlerts(doc)[2].passes);
}

TEST(GradingConfig, BandsOverlapOnSharedBounds) {
  EXPECT_TRUE(bandsOverlap(J(R"([{"from":80,"to":90},{"from":90,"to":100}])")));
  EXPECT_FALSE(bandsOverlap(J(R"([{"from":80,"to":89},{"from":90,"to":100}])")));
  EXPECT_TRUE(bandsOverlap(J(R"([{"from":"80","to":"95","active":false},{"from":90,"to":100}])")));
}

TEST(GradingConfig, BandLookupAndNumbers) {
  const Json grades = gradingDefaults()["grades"];
  const struct {
    double mark;
    const char16_t *grade, *gpa;
  } cases[] = {{89.5, u"\u2014", u"0"}, {101, u"\u2014", u"0"}, {90, u"A+", u"10"}, {89, u"A", u"9"}, {0, u"F", u"0"}};
  for (const auto &c : cases) {
    EXPECT_EQ(gradeFor(grades, c.mark), QString::fromUtf16(c.grade)) << c.mark;
    EXPECT_EQ(gpaFor(grades, c.mark), QString::fromUtf16(c.gpa)) << c.mark;
  }
  EXPECT_EQ(fmtNum(Json(90.0)), u"90"_s);
  EXPECT_EQ(fmtNum(Json(92.5)), u"92.5"_s);
  EXPECT_EQ(fmtNum(Json(" 7.25 ")), u"7.25"_s);
  EXPECT_EQ(fmtNum(Json("abc")), u"0"_s);
  EXPECT_EQ(gNumValue(Json("90")), Json(90));
}

TEST(GradingConfig, ReportCardSample) {
  Json doc = gradingDefaults();
  EXPECT_EQ(previewAverage(), 80);
  EXPECT_EQ(previewColumns(doc["report"]), (QStringList{u"Subject"_s, u"Marks"_s, u"%"_s, u"Grade"_s, u"GPA"_s}));
  const QList<QStringList> rows = previewRows(doc);
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0], (QStringList{u"Mathematics"_s, u"92/100"_s, u"92%"_s, u"A+"_s, u"10"_s}));
  EXPECT_EQ(rows[1], (QStringList{u"Science"_s, u"78/100"_s, u"78%"_s, u"B+"_s, u"8"_s}));
  EXPECT_EQ(rows[3], (QStringList{u"Social Studies"_s, u"66/100"_s, u"66%"_s, u"B"_s, u"7"_s}));
  EXPECT_EQ(rows[4], (QStringList{u"Overall"_s, u"80/100"_s, u"80%"_s, u"A"_s, u"9"_s}));
  EXPECT_EQ(previewWeightageLine(doc), u"Unit Test 20% \u00b7 Half Yearly 30% \u00b7 Assignment 20% \u00b7 Final Exam 30%"_s);
  for (auto it = doc["report"].begin(); it != doc["report"].end(); ++it) it.value() = false;
  EXPECT_EQ(previewColumns(doc["report"]), QStringList{u"Subject"_s});
  EXPECT_EQ(previewRows(doc)[4], QStringList{u"Overall"_s});
  for (Json &a : doc["assessments"]) a["active"] = false;
  EXPECT_EQ(previewWeightageLine(doc), u"none configured"_s);
}

TEST(GradingConfig, SchemeCopy) {
  Json grades = gradingDefaults()["grades"];
  std::swap(grades[0], grades[6]);
  const Json bands = schemeBandsPayload(grades);
  ASSERT_EQ(bands.size(), 7u);
  EXPECT_EQ(bands[0], J(R"({"grade":"A+","min_pct":90,"max_pct":100,"points":10,"remark":"Outstanding"})"));
  EXPECT_EQ(bands[6]["grade"], "F");
  EXPECT_EQ(bands[6]["max_pct"], 39);
  for (Json &g : grades) g["active"] = false;
  EXPECT_TRUE(schemeBandsPayload(grades).empty());

  const std::vector<Json> schemes{J(R"({"id":"d","name":"CBSE","is_default":true})"), J(R"({"id":"s","name":"School Grading Scale"})")};
  EXPECT_EQ(pickGradingScheme(schemes)->value("id", Json()), "s");
  EXPECT_EQ(pickGradingScheme({schemes[0]})->value("id", Json()), "d");
  EXPECT_FALSE(pickGradingScheme({J(R"({"id":"x","name":"Other"})")}));
  EXPECT_EQ(newGradingSchemeBody(bands)["name"], "School Grading Scale");
  EXPECT_EQ(updateGradingSchemeBody(bands), (Json{{"bands", bands}, {"is_default", true}, {"is_enabled", true}}));
}

TEST(GradingConfig, CsvExport) {
  Json doc = gradingDefaults();
  doc["grades"][1]["gpa"] = 9.5;
  doc["grades"][2]["gpa"] = 9.0;
  doc["grades"][0]["remark"] = "Say \"wow\"";
  const QStringList lines = buildGradingCsv(doc).split(u'\n');
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines[0], u"\"Section\",\"Name\",\"Detail 1\",\"Detail 2\",\"Detail 3\",\"Detail 4\""_s);
  EXPECT_EQ(lines[1], u"\"Grade\",\"A+\",\"90-100%\",\"GPA 10\",\"Say \"\"wow\"\"\",\"Active\""_s);
  EXPECT_TRUE(lines[2].contains(u"\"GPA 9.5\""_s));
  EXPECT_TRUE(lines[3].contains(u"\"GPA 9\""_s));
  EXPECT_EQ(lines[8], u"\"Assessment\",\"Unit Test\",\"Written\",\"20%\",\"Max 20\",\"Active\""_s);
  EXPECT_EQ(lines[12], u"\"Class Rule\",\"Grade 1\u20135\",\"Grade-based\",\"Passing 33%\",\"Foundational\",\"Auto promotion policy\""_s);
  EXPECT_FALSE(buildGradingCsv(doc).endsWith(u'\n'));
}

TEST(GradingConfig, GradeBandImport) {
  Json bands = parseGradeBandsCsv(u"Grade,From,To,GPA,Remark\r\nA+,90,100,10,Outstanding\n"_s, 15);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0], J(R"({"id":15,"grade":"A+","from":90,"to":100,"gpa":10,"remark":"Outstanding","active":true})"));

  bands = parseGradeBandsCsv(u"B,60,69\nC,50,\n\"D\", 40 ,49,x,Needs, work\nE,abc,3\nUpgrade,1,2\n,1,2\nF,NaN,3"_s, 20);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0]["gpa"], 0);
  EXPECT_EQ(bands[0]["remark"], "\u2014");
  EXPECT_EQ(bands[1]["grade"], "D");
  EXPECT_EQ(bands[1]["from"], 40);
  EXPECT_EQ(bands[1]["remark"], "Needs"); // quotes do not protect commas
  EXPECT_EQ(bands[1]["id"], 21);

  EXPECT_TRUE(parseGradeBandsCsv(buildGradingCsv(gradingDefaults()), 15).empty());
}

} // namespace
} // namespace kavrel::grading
