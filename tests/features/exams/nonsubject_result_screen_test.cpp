// Co-scholastic grades on a scripted service: a save rewrites only its own group, and when the
// stored document cannot be read again nothing is written at all.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/nonsubject_result_screen.h"
#include "support/json_literal.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Edits co-scholastic grades held in one settings document for all groups, and checks that a save
// changes its own part only. Grades are stored by group, then student, then area, where a group
// key joins section id and term, as in "x::Term 1". Saving reads the document again, puts the
// screen's group into it and sends the whole of it back, so the outcome of that second read
// decides whether anything is written. The tests change the scripted reply between loading and
// saving to reach each outcome.
const char *kDocument = R"({"key": "nonsubject_results", "value": {"keep": true, "byGroup": {
  "x::Term 1": {"st2": {"Discipline": "A", "Art Education": "E"}},
  "x::Term 2": {"st1": {"Discipline": "C"}}}}})";

struct CoScholastic : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  QHash<QString, std::pair<int, Json>> answers;
  NonSubjectResultScreen *screen = nullptr;

  // Takes the place of SetUp because the screen is told whether it is editable when it is built. A
  // test must call it before anything else; it returns with class, section and term picked and the
  // grades loaded.
  void open(bool editable) {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + r.url.path(); // queries aside
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      return base(r);
    };
    answers[u"GET /api/erp/classes"_s] = {200, J(R"({"items": [{"id": "c5", "name": "Class 5"}]})")};
    answers[u"GET /api/erp/sections"_s] = {200, J(R"({"items": [{"id": "x", "class_id": "c5", "name": "A"}]})")};
    // Pre-board stands first in the reply but is expected last among the terms offered.
    answers[u"GET /api/erp/exams"_s] = {200, J(R"({"items": [{"exam_term": "Pre-board"}, {"exam_term": "Term 1"}]})")};
    // Zoya is listed before Arun, so the order of the reply and the order by name differ.
    answers[u"GET /api/erp/students"_s] = {
        200, J(R"({"items": [{"id": "st1", "first_name": "Zoya", "admission_no": "1", "status": "active"},
                              {"id": "st2", "first_name": "Arun", "admission_no": "2", "status": "active"}],
                   "meta": {"total": 2}})")};
    answers[u"GET /api/erp/settings/nonsubject_results"_s] = {200, J(kDocument)};
    answers[u"PUT /api/erp/settings/nonsubject_results"_s] = {200, J(R"({"ok": true})")};
    screen = new NonSubjectResultScreen(editable);
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(40);
    // Picked from the outside in: section x belongs to class c5, and section and term together
    // name the group to load.
    screen->pickClass(u"c5"_s);
    screen->pickSection(u"x"_s);
    screen->pickTerm(u"Term 1"_s);
    settle(60);
  }
  QList<Json> putBodies() const {
    QList<Json> out;
    for (const auto &r : sw.fake->requests)
      if (r.method == "PUT") out << test::FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(CoScholastic, SavingWritesItsGroupAndKeepsTheRest) {
  open(true);
  ASSERT_TRUE(screen->ready());
  EXPECT_EQ(screen->terms().back(), u"Pre-board"_s);
  ASSERT_EQ(screen->students().size(), 2u);
  EXPECT_EQ(screen->students().front().firstName, u"Arun"_s); // by name
  const auto boxes = screen->findChildren<QComboBox *>(u"coGrade"_s);
  // Two students with five areas each. Index 1 is therefore Arun's second area, the one stored as
  // "E".
  ASSERT_EQ(boxes.size(), 10);
  EXPECT_EQ(boxes[1]->currentIndex(), -1); // "E" is not offered: no choice shown
  screen->setGrade(u"st1"_s, u"Work Education"_s, u"B"_s);
  screen->save();
  settle(60);
  const QList<Json> bodies = putBodies();
  ASSERT_EQ(bodies.size(), 1);
  // The document that was sent must still hold what this screen does not edit: the `keep` flag and
  // the group of the other term.
  const Json &doc = bodies[0]["value"];
  EXPECT_EQ(doc["keep"], Json(true));
  EXPECT_EQ(doc["byGroup"]["x::Term 2"], J(R"({"st1": {"Discipline": "C"}})"));
  // Arun's "E" is kept although his box shows no choice; a grade that is not offered must not be
  // lost by saving. Zoya had no entry in this term and gets one with the single grade set.
  EXPECT_EQ(doc["byGroup"]["x::Term 1"],
            J(R"({"st2": {"Discipline": "A", "Art Education": "E"}, "st1": {"Work Education": "B"}})"));
  EXPECT_EQ(lastSnack(), u"Non-subject results saved"_s);
}

TEST_F(CoScholastic, AFailedFreshReadRefusesTheWrite) {
  open(true);
  screen->setGrade(u"st1"_s, u"Discipline"_s, u"A+"_s);
  // Fails only now, after the grades were loaded, so it is the read made by save() that is hit.
  // Writing without it could wipe out the other groups.
  answers[u"GET /api/erp/settings/nonsubject_results"_s] = {503, J(R"({"detail": "Service unavailable"})")};
  screen->save();
  settle(60);
  EXPECT_TRUE(putBodies().isEmpty());
  EXPECT_EQ(lastSnack(),
            u"The saved grades could not be read, so nothing was saved. Check the connection and save again."_s);
  EXPECT_EQ(screen->grades()["st1"]["Discipline"], Json("A+")); // the choice stays for another try
  // a document that does not exist yet is no failure: the group is written into a new one
  answers[u"GET /api/erp/settings/nonsubject_results"_s] = {404, J(R"({"detail": "No settings document"})")};
  screen->save();
  settle(60);
  // One PUT over both tries: the refused save added none.
  ASSERT_EQ(putBodies().size(), 1);
  EXPECT_EQ(putBodies()[0]["value"]["byGroup"]["x::Term 1"]["st1"], J(R"({"Discipline": "A+"})"));
}

TEST_F(CoScholastic, ViewingShowsOnlyGradedStudents) {
  open(false);
  EXPECT_TRUE(screen->findChildren<QComboBox *>(u"coGrade"_s).isEmpty());
  // One student with five areas, so areas without a grade have a label too. Zoya's only grade is
  // in Term 2, which leaves her out here.
  EXPECT_EQ(screen->findChildren<QLabel *>(u"coGradeShown"_s).size(), 5); // Arun only
  // The button exists in this mode too but is hidden.
  EXPECT_FALSE(screen->saveButton()->isVisible());
}

} // namespace
} // namespace kavrel::exams
