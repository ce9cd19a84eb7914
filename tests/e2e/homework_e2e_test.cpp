// Homework's main road against the stand-in: a teacher sets homework for the demo student's
// class from the form, the student hands in an answer, the teacher asks for a suggested mark
// and saves a mark, and the student and the parent see it.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/homework/homework_form_screen.h"
#include "features/homework/homework_logic.h"
#include "features/homework/homework_submissions_screen.h"
#include "features/homework/my_homework_screen.h"
#include "support/fake_plugins.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// One signed-in window of a demo role.
struct Seat {
  // `storage` and `dir` stand before `app`, which is given the address of one and the path of the
  // other, so they outlive it; `window`, declared after, goes before the session its screens use.
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
  // Each seat has its own storage, folder, transport and session, which lets teacher, student and
  // parent be signed in side by side. A constructor cannot use gtest's ASSERT_ macros, so the
  // login's outcome is left for the test to check through stage().
  Seat(quint16 port, const char *role) {
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail(role), demoPassword(), false));
    scope->session = &app->session();
    scope->access = &app->access();
    scope->attach(&window);
    window.resize(1280, 800);
  }
  // The window becomes the parent and so the owner of the screen. setParent() hides a widget,
  // which is why show() comes after it.
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    window.show();
    w->show();
    return w;
  }
};

class HomeworkE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    test::installFakePlugins();
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  // Asked anew at each step, so the test works with what the student would see then, not with the
  // list it started from.
  std::vector<Json> mine(Seat &student) { return test::run(ErpApi(student.app->session().client.fresh()).myHomework()); }
};

TEST_F(HomeworkE2e, TeacherSetsStudentHandsInTeacherMarks) {
  Seat student(standin.port(), "student");
  ASSERT_EQ(student.app->session().stage(), SessionStage::ready);
  const std::vector<Json> before = mine(student);
  ASSERT_FALSE(before.empty());
  // The class is taken from homework the student already has; another section on the teacher's
  // form might not be the student's, and the new work would not reach this list.
  const QString section = homework::textAt(before.front(), "section_id");

  // the teacher sets homework for the student's class
  Seat teacher(standin.port(), "teacher");
  ASSERT_EQ(teacher.app->session().stage(), SessionStage::ready);
  auto *form = teacher.show(new homework::HomeworkFormScreen);
  // titleField() is part of the wait because the field is used through its pointer right below.
  ASSERT_TRUE(waitUntil([&] { return !form->busy() && form->titleField(); }));
  form->pickSection(section);
  form->titleField()->setText(u"Road test: fractions"_s);
  form->marksField()->setText(u"10"_s);
  form->notesField()->setPlainText(u"Answer all three."_s);
  // Three days from today, so the work is still open for handing in whatever day the test runs.
  form->state().dueDate = isoDate(QDate::currentDate().addDays(3));
  bool saved = false;
  QObject::connect(form, &homework::HomeworkFormScreen::saved, [&] { saved = true; });
  (void)form->save();
  ASSERT_TRUE(waitUntil([&] { return saved; })) << lastSnack().toStdString();

  std::optional<Json> set;
  for (const Json &h : mine(student))
    if (homework::textAt(h, "title") == u"Road test: fractions") set = h;
  ASSERT_TRUE(set) << "the student sees the new homework";
  EXPECT_EQ((*set)["max_marks"], 10);
  EXPECT_EQ((*set)["can_submit"], true);

  // the student hands in
  auto *list = student.show(new homework::MyHomeworkScreen);
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && !list->homework().empty(); }));
  auto *sheet = new homework::HandInSheet(*set, list);
  sheet->answer()->setPlainText(u"1. 3/4  2. 1/2  3. 5/8"_s);
  (void)sheet->send();
  // The task send() returns is not awaited; value() being set is the sign that the sheet is done,
  // and the last snack helps tell why if it never is.
  ASSERT_TRUE(waitUntil([&] { return sheet->value().has_value(); })) << lastSnack().toStdString();
  EXPECT_TRUE(sheet->value()->toBool());
  delete sheet;

  // the teacher reads the hand-in, asks for a suggestion, then marks it
  Json row = *set;
  auto *handIns = teacher.show(new homework::HomeworkSubmissionsScreen(row));
  ASSERT_TRUE(waitUntil([&] { return !handIns->busy() && handIns->handIns().size() == 1; }));
  const Json handIn = handIns->handIns().front();
  EXPECT_EQ(handIn["content"], "1. 3/4  2. 1/2  3. 5/8");
  auto *ask = new homework::MarkSheet(handIn, row, handIns);
  (void)ask->askAi();
  ASSERT_TRUE(waitUntil([&] { return ask->value().has_value(); })) << lastSnack().toStdString();
  delete ask;
  (void)handIns->reload();
  // The suggestion is read from the reloaded row: !busy() alone could also hold for the old list,
  // so the wait asks for ai_marks too. The second sheet is then built on that newer row.
  ASSERT_TRUE(waitUntil([&] { return !handIns->busy() && handIns->handIns().front().contains("ai_marks"); }));
  auto *mark = new homework::MarkSheet(handIns->handIns().front(), row, handIns);
  mark->grade()->setText(u"9/10"_s);
  mark->feedback()->setPlainText(u"Well worked."_s);
  (void)mark->save();
  ASSERT_TRUE(waitUntil([&] { return mark->value().has_value(); })) << lastSnack().toStdString();
  delete mark;

  // the student sees the teacher's mark and can no longer change the hand-in
  std::optional<Json> after;
  for (const Json &h : mine(student))
    if (homework::textAt(h, "id") == homework::textAt(*set, "id")) after = h;
  ASSERT_TRUE(after);
  const std::optional<Json> own = homework::mySubmission(*after);
  ASSERT_TRUE(own);
  const auto score = homework::homeworkScore(*own, (*after)["max_marks"]);
  ASSERT_TRUE(score);
  EXPECT_EQ(score->text(), u"9/10"_s);
  // The hand-in carries a suggested mark as well; the teacher's saved mark must win over it, as
  // shown by fromAi being false.
  EXPECT_FALSE(score->fromAi);
  EXPECT_EQ((*after)["can_submit"], false);
  EXPECT_EQ(homework::homeworkLockMessage(*after, *own), u"Checked by your teacher. It can no longer be changed."_s);

  // the teacher's edit keeps the work's kinds: a wrong one is refused whole, the work stays in its
  // section's list as it was, and the edit dialog's own body still goes
  ApiClient &desk = teacher.app->session().client;
  const QString path = u"/api/erp/homework/"_s + homework::textAt(*set, "id");
  // Each body has at least one value of the wrong kind: an array or null for the section, a number
  // for a text, 2.5 for a count. The first pairs two, so an edit applied by halves would show in
  // the section's list. The due date may be null, as the accepted edit below shows, but not a
  // number.
  const Json wrong[] = {Json{{"section_id", Json::array()}, {"title", 5}}, Json{{"section_id", nullptr}},
                        Json{{"title", Json::object()}},            Json{{"description", 12}},
                        Json{{"max_marks", "ten"}},                 Json{{"total_students", 2.5}},
                        Json{{"allow_upload", "yes"}},              Json{{"attachments", "a file"}},
                        Json{{"due_date", 20250101}}};
  for (const Json &body : wrong) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(failureOf(desk.fresh().patch(path, body)).status, 422);
  }
  // Looks the homework up through its section's list and not by its own path, so a changed
  // section_id makes it vanish and gives a null Json. The request asks for at most 100 entries.
  const auto inSection = [&] {
    for (const Json &h : ApiClient::items(test::run(desk.fresh().get(u"/api/erp/homework?limit=100&section_id="_s + section))))
      if (homework::textAt(h, "id") == homework::textAt(*set, "id")) return h;
    return Json();
  };
  ASSERT_TRUE(inSection().is_object()) << "a refused edit moved the homework out of its section";
  EXPECT_EQ(inSection()["title"], "Road test: fractions");
  EXPECT_EQ(inSection()["max_marks"], 10);
  test::run(desk.patch(path, Json{{"title", "Road test: fractions, part 1"}, {"due_date", nullptr}}));
  EXPECT_EQ(inSection()["title"], "Road test: fractions, part 1");

  // the parent follows the same work
  Seat parent(standin.port(), "parent");
  const std::vector<StudentRecord> kids = test::run(ErpApi(parent.app->session().client).myChildren());
  bool seen = false;
  for (const StudentRecord &k : kids)
    for (const Json &t : test::run(ErpApi(parent.app->session().client.fresh()).childHomework(k.id)))
      if (homework::textAt(t, "title") == u"Road test: fractions, part 1") {
        // The checks sit inside a match, so without this flag they would pass unrun if no child of
        // the parent had the homework.
        seen = true;
        EXPECT_EQ(t["grade"], "9/10");
        EXPECT_EQ(t["reviewed"], true);
        EXPECT_EQ(t["status"], "completed");
      }
  EXPECT_TRUE(seen);
}

} // namespace
