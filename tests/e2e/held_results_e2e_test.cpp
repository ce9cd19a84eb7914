// A result the school holds back reaches no family before it is published: the family's grades,
// results, portfolio and exam results carry no mark of it, on the parent's and the student's
// tokens, while the staff still read it flagged; the parent's portfolio screen does not show it.
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/admissions/parent_portfolio_screen.h"
#include "features/portals/child_scope.h"

#include <QSet>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class HeldResultsE2e : public SignedInTest {
protected:
  // The exams whose result rows of `student` the principal reads flagged unpublished.
  QSet<QString> heldBackExams(const QString &student) {
    enterDemoSchool("principal");
    QSet<QString> out;
    for (const Json &row :
         ApiClient::items(test::run(client->fresh().get(u"/api/lms/results/by-student/"_s + student))))
      if (row.value("published", Json(true)) == Json(false)) out << textOf(row["exam"]);
    return out;
  }
  // Every exam name a family's reply of result rows, portfolio or exam result names.
  static QStringList examsIn(const Json &reply) {
    QStringList out;
    for (const Json &row : ApiClient::items(reply))
      out << textOf(row.value("exam", row.value("name", Json(""))));
    if (reply.is_object() && reply.contains("exams"))
      for (const Json &e : reply["exams"])
        out << textOf(e["name"]);
    return out;
  }
};

TEST_F(HeldResultsE2e, NoFamilyRouteCarriesAMarkOfAResultHeldBack) {
  enterDemoSchool("parent");
  const std::vector<Json> kids =
      ApiClient::items(test::run(client->get(u"/api/erp/guardians/me/children"_s)));
  ASSERT_FALSE(kids.empty());
  const QString child = textOf(kids[0]["id"]);
  enterDemoSchool("student");
  const QString own = textOf(test::run(client->get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  ASSERT_FALSE(own.isEmpty());

  struct Family {
    const char *role;
    QString student;
    QStringList paths;
  };
  const Family families[] = {
      {"parent",
       child,
       {u"/api/erp/guardians/me/children/%1/grades"_s, u"/api/erp/guardians/me/children/%1/portfolio"_s,
        u"/api/erp/students/%1/portfolio"_s, u"/api/lms/results/by-student/%1"_s}},
      {"student", own, {u"/api/erp/students/%1/portfolio"_s, u"/api/lms/results/by-student/%1"_s}},
  };
  for (const Family &f : families) {
    SCOPED_TRACE(f.role);
    const QSet<QString> held = heldBackExams(f.student);
    ASSERT_FALSE(held.isEmpty()) << "the demo school holds a result back";
    enterDemoSchool(f.role);
    for (const QString &path : f.paths) {
      const Json reply = test::run(client->fresh().get(path.arg(f.student)));
      const QStringList exams = examsIn(reply);
      EXPECT_FALSE(exams.isEmpty()) << path.toStdString() << ": the published results are still there";
      for (const QString &exam : exams)
        EXPECT_FALSE(held.contains(exam)) << path.toStdString() << " carries " << exam.toStdString();
      for (const Json &row : ApiClient::items(reply))
        EXPECT_NE(row.value("published", Json(true)), Json(false)) << row.dump();
    }
  }

  // the family's exam list tells it the result is not out, and the child's result of it has no marks
  enterDemoSchool("parent");
  const QSet<QString> held = heldBackExams(child);
  enterDemoSchool("parent");
  bool asked = false;
  for (const Json &exam :
       ApiClient::items(test::run(client->get(u"/api/erp/guardians/me/children/"_s + child + u"/exams"_s)))) {
    if (!held.contains(textOf(exam["name"]))) continue;
    EXPECT_EQ(exam.value("results_published", Json(true)), Json(false));
    const Json result = test::run(
        client->get(u"/api/erp/guardians/me/children/"_s + child + u"/exam-results/"_s + textOf(exam["id"])));
    EXPECT_EQ(result.value("published", Json(true)), Json(false)) << result.dump();
    EXPECT_TRUE(result.value("subjects", Json::array()).empty()) << result.dump();
    asked = true;
  }
  EXPECT_TRUE(asked) << "the held-back exam is on the family's exam list";
}

TEST_F(HeldResultsE2e, TheParentsPortfolioShowsOnlyPublishedResults) {
  signIn("parent");
  auto *screen = new admissions_records::ParentPortfolioScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->portfolio().has_value(); }));
  const QString child = screen->scope()->activeId().value_or(QString());
  const QSet<QString> held = heldBackExams(child);
  ASSERT_FALSE(held.isEmpty());
  ASSERT_FALSE((*screen->portfolio())["exams"].empty());
  const QString shown = shownTexts(screen).join(u" | "_s);
  for (const QString &exam : held)
    EXPECT_FALSE(shown.contains(exam)) << shown.toStdString();
}

} // namespace
