// The family's side of the online courses against the stand-in: the student's subjects of their
// own class, a hand-in the teacher then finds among the assignment's hand-ins, and the study
// material of the student's class for the student and for the parent.
#include "core/api/teacher_ops.h"
#include "e2e/added_members.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/courses/my_courses_screen.h"
#include "features/courses/principal_courses_screen.h"
#include "features/courses/study_documents_screen.h"
#include "features/courses/study_material_screen.h"
#include "features/portals/child_scope.h"
#include "support/fake_plugins.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace kavrel::e2e {
namespace {

class CoursesE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override { Plugins::resetForTest(); }
  test::FakePlugins fakes;
};

TEST_F(CoursesE2e, StudentHandsInAnAssignmentOfTheirClassCourse) {
  signIn("student");
  auto *list = new courses::MyCoursesScreen(&window);
  list->resize(window.size());
  list->show();
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && !list->courses().empty(); }));
  ASSERT_TRUE(list->enrolled());
  ASSERT_TRUE(list->studentId().has_value());
  // the course with an assignment to hand in
  courses::StudentCourseDetailScreen *detail = nullptr;
  Json course;
  for (const Json &c : list->courses()) {
    // Closes the previous course before the next one opens; in the first round the pointer is null
    // and nothing happens. The break leaves the matching course open, and `course` keeps its data
    // for the checks on access.
    delete detail;
    detail = new courses::StudentCourseDetailScreen(c, list->studentId(), &window);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return !detail->busy() && detail->state() != LoadingScreen::State::loading; }));
    course = c;
    if (!detail->assignments().empty()) break;
  }
  // Covers both ways to come out empty: no course opened at all, or the last one opened had no
  // assignments either.
  ASSERT_TRUE(detail && !detail->assignments().empty()) << "one of the class's courses sets an assignment";
  const Json assignment = detail->assignments().front();
  // The blanks at both ends must be gone in the stored hand-in, while the minus sign, which is not
  // ASCII, has to survive the trip as UTF-8.
  test::run(detail->submit(assignment, u"  Q1 −7, Q2 12: worked on the number line  "_s));
  EXPECT_EQ(lastSnack(), u"Submitted.");
  detail->showTab(1);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(detail).contains(u"Submitted"_s); }));

  // the hand-in is among the assignment's hand-ins the teacher grades
  const std::vector<Json> handIns =
      test::run(TeacherApi(app->client()).assignmentSubmissions(QString::fromStdString(assignment["id"].get<std::string>())));
  bool found = false;
  // Pupil and text must match on the same hand-in; a match of each on different ones would prove
  // nothing.
  for (const Json &h : handIns)
    found = found || (h.value("student_id", "") == list->studentId()->toStdString() &&
                      h.value("content", "") == "Q1 −7, Q2 12: worked on the number line");
  EXPECT_TRUE(found);

  // a pupil of another section neither lists that course nor reads it, its lessons, its
  // assignments or their hand-ins, nor hands in to it; the class's own student reads them all
  enterDemoSchool("principal");
  QString elsewhere;
  // Pupils without a section are passed over, since a missing section also differs from the
  // course's. The last pupil that fits is the one used.
  for (const Json &st : ApiClient::items(test::run(client->get(u"/api/erp/students?limit=100"_s))))
    if (st["section_id"].is_string() && st["section_id"] != course["section_id"]) elsewhere = qs(st["id"]);
  ASSERT_FALSE(elsewhere.isEmpty());
  // A client of its own, so the new pupil's login does not replace the office's in `client`, which
  // is still needed to make the second login below.
  ApiClient other(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  signInAsNewPupilLogin(*client, other, elsewhere);
  for (const Json &c : ApiClient::items(test::run(other.fresh().get(u"/api/lms/courses"_s)))) EXPECT_NE(c["id"], course["id"]);
  const QString coursePath = u"/api/lms/courses/"_s + qs(course["id"]);
  const QString handInsPath = u"/api/lms/assignments/"_s + qs(assignment["id"]) + u"/submissions"_s;
  // Each path is tried twice: the outsider must get 404, as if the course did not exist, and the
  // class's own student must be able to read it. Without the second half, a mistyped path would
  // pass for a refusal.
  for (const QString &path : QStringList{coursePath, coursePath + u"/lessons"_s, coursePath + u"/assignments"_s, handInsPath}) {
    EXPECT_EQ(failureOf(other.fresh().get(path)).status, 404) << path.toStdString();
    EXPECT_NO_THROW(test::run(app->client().fresh().get(path))) << path.toStdString();
  }
  // The outsider hands in under its own id, so the refusal is about the class and not about
  // writing for somebody else.
  EXPECT_EQ(failureOf(other.post(handInsPath, Json{{"student_id", ss(elsewhere)}, {"content", "Not my class"}})).status, 404);

  // a classmate reads the assignment's hand-ins, but only its own: not the demo student's work
  QString classmate;
  // The query is limited to the course's section, so whoever is found besides the demo student
  // shares the class and may read the assignment.
  for (const Json &st :
       ApiClient::items(test::run(client->get(u"/api/erp/students?limit=100&section_id="_s + qs(course["section_id"])))))
    if (qs(st["id"]) != *list->studentId()) classmate = qs(st["id"]);
  ASSERT_FALSE(classmate.isEmpty());
  ApiClient mate(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  signInAsNewPupilLogin(*client, mate, classmate);
  // The classmate may have handed in nothing, and an empty list is then a correct answer. What
  // must not turn up is a hand-in of another pupil.
  for (const Json &h : ApiClient::items(test::run(mate.fresh().get(handInsPath)))) EXPECT_EQ(h["student_id"], ss(classmate));
  // Nothing was added since the earlier read, as the outsider's attempt was refused, so the two
  // counts have to agree.
  EXPECT_EQ(ApiClient::items(test::run(client->fresh().get(handInsPath))).size(), handIns.size()) << "the office reads them all";
}

TEST_F(CoursesE2e, StudentAndParentSeeTheClassesStudyMaterial) {
  signIn("student");
  auto *mine = new courses::StudyMaterialScreen(false, &window);
  mine->resize(window.size());
  mine->show();
  ASSERT_TRUE(waitUntil([&] { return !mine->busy() && !mine->materials().empty(); }));
  EXPECT_FALSE(mine->error().has_value());
  // Taken with no category chosen. The shorter list is the sign that the filtered reply has
  // arrived, which relies on the demo class having material besides notes.
  const size_t all = mine->materials().size();
  mine->chooseCategory(1); // notes
  ASSERT_TRUE(waitUntil([&] { return !mine->busy() && mine->materials().size() < all; }));
  for (const Json &m : mine->materials()) EXPECT_EQ(m.value("category", ""), "note");
  ASSERT_FALSE(mine->materials().empty());
  test::run(courses::downloadMaterial(mine, mine->materials().front()));
  // The download ends in the fake share plugin, where the test can see that one file arrived and
  // has content.
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_FALSE(fakes.share->shared.back().bytes.isEmpty());
  // Removed before the parent signs in, so the student's screen is not left on the window under
  // another account.
  delete mine;

  signIn("parent");
  auto *family = new courses::StudyMaterialScreen(true, &window);
  family->resize(window.size());
  family->show();
  ASSERT_TRUE(waitUntil([&] { return !family->busy() && !family->materials().empty(); }));
  // The test picks no child, so the family screen must have settled on one by itself.
  EXPECT_TRUE(family->scope()->activeId().has_value());
}

TEST_F(CoursesE2e, PrincipalPublishesAStudyDocumentThatTheSectionListsThen) {
  signIn("principal");
  auto *screen = new courses::StudyDocumentsScreen(false, &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  const courses::SchoolLists lists = screen->lists();
  ASSERT_FALSE(lists.sections.empty());
  ASSERT_FALSE(lists.subjects.empty());
  const Json section = lists.sections.front();
  // An id may be a number or a string in the JSON. dump() writes the number 7 as 7 but the string
  // 7 with quotes around it, and taking the quotes away gives the same text for both.
  const QString classId = QString::fromStdString(section["class_id"].dump()).remove(u'"');
  const QString sectionId = QString::fromStdString(section["id"].dump()).remove(u'"');
  const QString subjectId = QString::fromStdString(lists.subjects.front()["id"].dump()).remove(u'"');

  auto *sheet = new courses::StudyDocumentSheet(lists, &window);
  // Class, section and subject go from wide to narrow, and the class id is read from the chosen
  // section itself, so the two belong together.
  sheet->setClass(classId);
  sheet->setSection(sectionId);
  sheet->setSubject(subjectId);
  sheet->findChild<QLineEdit *>(u"documentTitle"_s)->setText(u"Unit 3: Fractions & Decimals"_s);
  sheet->findChild<QPlainTextEdit *>(u"documentText"_s)->setPlainText(u"Halves, quarters — and ä tenth."_s);
  test::run(sheet->submitForm());
  EXPECT_TRUE(sheet->problemLabel()->text().isEmpty() || sheet->problemLabel()->isHidden()) << sheet->problemLabel()->text().toStdString();
  delete sheet;

  // The list is narrowed to the same class and section the document was published for, or it might
  // not be among the rows.
  screen->chooseClass(classId);
  screen->chooseSection(sectionId);
  ASSERT_TRUE(waitUntil([&] {
    for (const Json &d : screen->documents())
      if (d.value("title", "") == "Unit 3: Fractions & Decimals") return true;
    return false;
  }));
  // The wait above has already found this title, so the iterator points at a document and can be
  // used without a check against end().
  const auto doc = std::find_if(screen->documents().begin(), screen->documents().end(),
                                [](const Json &d) { return d.value("title", "") == "Unit 3: Fractions & Decimals"; });
  // The file name is made from the title: lower case, with each run of blanks and signs turned
  // into one hyphen, so " & " gives a single "-", and ".txt" added.
  EXPECT_EQ(doc->value("file_name", ""), "unit-3-fractions-decimals.txt");
  // The size counts bytes, not characters. The text has 31 characters, but the dash takes 3 bytes
  // in UTF-8 and the "ä" takes 2, which makes 34.
  EXPECT_EQ(doc->value("file_size", 0), QString(u"Halves, quarters — and ä tenth."_s).toUtf8().size());
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Unit 3: Fractions & Decimals"_s); }));
}

TEST_F(CoursesE2e, PrincipalUploadsACourseMaterialForTheChosenSection) {
  signIn("principal");
  auto *console = new courses::PrincipalCoursesScreen(&window);
  console->resize(window.size());
  console->show();
  ASSERT_TRUE(waitUntil([&] { return !console->busy() && console->state() == LoadingScreen::State::filled; }));
  ASSERT_TRUE(console->sectionId().has_value());
  EXPECT_FALSE(console->tasks().empty()) << "the demo school sets homework for its first section";
  const size_t before = console->materials().size();
  // The form uploads to the section the console is showing, so the new row can appear in its list.
  // It lives on the stack although it has a parent, which works because it is destroyed at the end
  // of the test, before the window.
  courses::MaterialUploadForm form(*console->sectionId(), Json::array(), &window);
  // Hands the file over directly, without the picker. No title is typed, and the list is later
  // expected to show the file's name without its ending, "Chapter 5 — Notes".
  form.offer(u"Chapter 5 — Notes.txt"_s, QByteArray("Notes for chapter five.\n"));
  test::run(form.submitForm());
  // The form was not opened from the console, so the test asks for the new list itself before
  // turning to the tab that shows it.
  test::run(console->reload());
  console->showTab(1);
  ASSERT_TRUE(waitUntil([&] { return !console->busy() && console->materials().size() == before + 1; }));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(console).contains(u"Chapter 5 — Notes"_s); }));
}

} // namespace
} // namespace kavrel::e2e
