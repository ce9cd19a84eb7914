// The principal's grading set-up against the stand-in: it opens on the school's grading scheme,
// a band edited and saved reaches that scheme, the report card sample shows the school, and the
// setup exports.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/grading/grading_assessment_screen.h"
#include "features/grading/grading_config.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QDialog *openDialog(const QString &name) {
  QDialog *found = nullptr;
  waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible()) found = d;
    return found != nullptr;
  });
  return found;
}

class GradingE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  std::vector<Json> schemes() { return test::run(ErpApi(app->session().client.fresh()).gradingSchemes()); }

  test::FakePlugins fakes{};
};

// The page opens on the bands of the scheme every result is graded by, so its first save, for a
// remark and a grade point, changes no letter of any result.
TEST_F(GradingE2e, EditABandSaveAndTheSchemeFollows) {
  const std::optional<Json> held = grading::pickGradingScheme(schemes());
  ASSERT_TRUE(held);
  ApiClient &api = app->session().client;
  Json exam;
  for (const Json &e : ApiClient::items(test::run(api.fresh().get(u"/api/erp/exams?limit=100"_s))))
    if (exam.is_null() && e["result_status"] == "published" && e["grading_scheme_id"] == (*held)["id"]) exam = e;
  ASSERT_TRUE(exam.is_object());
  const auto resultLetters = [&] {
    QStringList out;
    for (const Json &r : ApiClient::items(test::run(api.fresh().get(u"/api/erp/exams/"_s + qs(exam["id"]) + u"/results"_s))))
      for (const Json &l : r["subjects"]) out << textOf(l["grade_letter"]);
    return out;
  };
  const QStringList lettersBefore = resultLetters();
  ASSERT_FALSE(lettersBefore.isEmpty());

  auto *screen = new grading::GradingAssessmentScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->document().has_value(); })) << (screen->error() ? screen->error()->toStdString() : "");
  EXPECT_FALSE(screen->dirty());
  const Json heldBands = held->value("bands", Json::array());
  const Json shown = screen->document()->at("grades");
  ASSERT_EQ(shown.size(), heldBands.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]["grade"], heldBands[i]["grade"]) << i;
    EXPECT_EQ(shown[i]["from"], heldBands[i]["min_pct"]) << i;
    EXPECT_EQ(shown[i]["to"], heldBands[i]["max_pct"]) << i;
  }

  // the top band's remark, through its dialog
  (void)screen->editGrade(0);
  QDialog *edit = openDialog(u"gradeDialog"_s);
  ASSERT_TRUE(edit);
  edit->findChild<QLineEdit *>(u"remark"_s)->setText(u"Distinction"_s);
  edit->findChild<QLineEdit *>(u"gpa"_s)->setText(u"9.5"_s);
  edit->findChild<QPushButton *>(u"dialogOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->dirty(); }));

  (void)screen->save();
  ASSERT_TRUE(waitUntil([&] { return !screen->saving() && !lastSnack().isEmpty(); }));
  EXPECT_EQ(lastSnack(), u"Grading setup saved"_s);
  EXPECT_FALSE(screen->dirty());

  const std::optional<Json> picked = grading::pickGradingScheme(schemes());
  ASSERT_TRUE(picked);
  EXPECT_EQ((*picked)["id"], (*held)["id"]);
  EXPECT_EQ(picked->value("is_default", Json()), true);
  const Json bands = picked->value("bands", Json::array());
  ASSERT_EQ(bands.size(), heldBands.size());
  for (size_t i = 0; i < bands.size(); ++i)
    for (const char *key : {"grade", "min_pct", "max_pct"}) EXPECT_EQ(bands[i][key], heldBands[i][key]) << i << ' ' << key;
  EXPECT_EQ(bands[0]["grade"], "A1");
  EXPECT_EQ(bands[0]["remark"], "Distinction");
  EXPECT_EQ(bands[0]["points"], 9.5);
  EXPECT_EQ(resultLetters(), lettersBefore);

  // what was saved is what a fresh screen reads
  auto *again = new grading::GradingAssessmentScreen(&window);
  again->resize(window.size());
  again->show();
  ASSERT_TRUE(waitUntil([&] { return again->document().has_value(); }));
  EXPECT_EQ(again->document()->at("grades")[0]["remark"], "Distinction");
  delete again;

  // the sample report card carries the school's name
  (void)screen->previewReport();
  QDialog *preview = openDialog(u"reportPreview"_s);
  ASSERT_TRUE(preview);
  const QString school = app->session().membership()->schoolName;
  EXPECT_TRUE(shownTexts(preview).contains(school)) << school.toStdString();
  preview->accept();

  // the whole setup as CSV
  (void)screen->exportSetup();
  QDialog *ask = openDialog(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !fakes.share->shared.empty(); }));
  EXPECT_EQ(fakes.share->shared[0].fileName, u"grading-setup.csv"_s);
  const QString csv = QString::fromUtf8(fakes.share->shared[0].bytes);
  EXPECT_TRUE(csv.contains(u"\"Grade\",\"A1\",\"91-100%\",\"GPA 9.5\",\"Distinction\",\"Active\""_s)) << csv.toStdString();
}

// Every reader of a mark grades it by one scheme, the exam's own (the school's 9-point here): the
// exam's results, a paper's sheet, the merit list, the analysis, the pupil's results page, her
// portfolio and her report card. With the scheme edited, each reads the edited bands.
TEST_F(GradingE2e, EveryReaderOfAMarkGradesItByTheExamsScheme) {
  ApiClient &api = app->session().client;
  const auto get = [&](const QString &path) { return test::run(api.fresh().get(path)); };
  Json exam;
  for (const Json &e : ApiClient::items(get(u"/api/erp/exams?limit=100"_s)))
    if (e["result_status"] == "published" && qs(e["grading_scheme_id"]) == u"cbse-9-point"_s && !qs(e["section_id"]).isEmpty()) {
      exam = e;
      break;
    }
  ASSERT_TRUE(exam.is_object());
  const QString examId = qs(exam["id"]), examName = qs(exam["name"]), section = qs(exam["section_id"]);
  const std::vector<Json> results = ApiClient::items(get(u"/api/erp/exams/"_s + examId + u"/results"_s));
  ASSERT_FALSE(results.empty());
  const Json pupil = results.front();
  const QString student = qs(pupil["student_id"]);
  Json line; // her first marked paper
  for (const Json &l : pupil["subjects"])
    if (l["marks_obtained"].is_number() && line.is_null()) line = l;
  ASSERT_TRUE(line.is_object());
  const QString subject = qs(line["subject"]);

  // the letters each reader gives: her paper, her exam, and the grades the analysis counts
  const auto letters = [&] {
    std::map<std::string, QString> out;
    for (const Json &r : ApiClient::items(get(u"/api/erp/exams/"_s + examId + u"/results"_s)))
      if (qs(r["student_id"]) == student)
        for (const Json &l : r["subjects"])
          if (qs(l["subject"]) == subject) out["exam results"] = qs(l["grade_letter"]);
    const Json sheet = get(u"/api/erp/exams/papers/"_s + qs(line["paper_id"]) + u"/marks"_s);
    for (const Json &row : sheet["rows"])
      if (qs(row["student_id"]) == student) out["paper sheet"] = qs(row["grade_letter"]);
    for (const Json &row : ApiClient::items(get(u"/api/lms/results/by-student/"_s + student)))
      if (qs(row["exam"]) == examName && qs(row["subject"]) == subject) out["results page"] = qs(row["grade_letter"]);
    const Json portfolio = get(u"/api/erp/students/"_s + student + u"/portfolio"_s);
    for (const Json &e : portfolio["exams"])
      if (qs(e["name"]) == examName) out["portfolio"] = qs(e["grade"]);
    const Json merit = get(u"/api/erp/exams/merit-list?exam_id="_s + examId);
    for (const Json &row : merit.is_object() ? merit.value("rows", Json::array()) : merit)
      if (qs(row["admission_no"]) == qs(pupil["admission_no"])) out["merit list"] = qs(row["grade"]);
    const Json analysis = get(u"/api/erp/exams/analysis?exam_id="_s + examId);
    for (const Json &sub : analysis["subjects"])
      if (qs(sub["subject"]) == subject)
        for (auto it = sub["grades"].begin(); it != sub["grades"].end(); ++it) out["analysis"] += QString::fromStdString(it.key());
    const Json cards = get(u"/api/erp/report-cards/section/"_s + section + u"?term="_s + qs(exam["exam_term"]));
    for (const Json &card : cards["cards"])
      if (qs(card["student_id"]) == student)
        for (const Json &sub : card["subjects"])
          if (qs(sub["subject"]) == subject) out["report card"] = qs(sub["grade"]);
    return out;
  };
  const auto before = letters();
  for (const char *reader : {"exam results", "paper sheet", "results page", "portfolio", "merit list", "analysis", "report card"})
    EXPECT_TRUE(before.count(reader)) << reader;
  // the 9-point letters, one table for all (the portfolio and the results page kept tables of their own)
  static const QStringList nine{u"A1"_s, u"A2"_s, u"B1"_s, u"B2"_s, u"C1"_s, u"C2"_s, u"D"_s, u"E"_s};
  for (const auto &[reader, letter] : before)
    if (reader != "analysis") EXPECT_TRUE(nine.contains(letter)) << reader << ": " << letter.toStdString();
  EXPECT_EQ(before.at("exam results"), before.at("paper sheet"));
  EXPECT_EQ(before.at("exam results"), before.at("results page"));

  // the school edits the exam's scheme: every reader follows
  Json scheme;
  for (const Json &sc : schemes())
    if (qs(sc["id"]) == u"cbse-9-point"_s) scheme = sc;
  ASSERT_TRUE(scheme.is_object());
  scheme["bands"] = Json::array({Json{{"grade", "Pass"}, {"min_pct", 0}, {"max_pct", 100}}});
  scheme.erase("id");
  test::run(api.patch(u"/api/erp/grading-schemes/cbse-9-point"_s, scheme));
  for (const auto &[reader, letter] : letters()) EXPECT_EQ(letter, u"Pass"_s) << reader;
}

} // namespace
