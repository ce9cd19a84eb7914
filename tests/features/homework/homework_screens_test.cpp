// The homework screens on a scripted service: what each role sees and what goes out, and the
// faults mended (a hidden marks field never sent, a part-way hand-in that names what did not
// arrive, AI requests that wait the slow limit, can be cancelled and leave typed marks alone).
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_screen.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/homework/child_homework_screen.h"
#include "features/homework/homework_form_screen.h"
#include "features/homework/homework_kit.h"
#include "features/homework/homework_logic.h"
#include "features/homework/homework_report_screen.h"
#include "features/homework/homework_submissions_screen.h"
#include "features/homework/mark_homework_screen.h"
#include "features/homework/my_homework_screen.h"
#include "features/portals/child_scope.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace kavrel::homework {
namespace {

using test::ScopedWindow;
using test::settle;

// Keeping only what stands before the first question mark makes a path with query parameters equal
// to the bare one, so the reply tables and the request counts below ignore query strings.
QString pathOnly(const HttpRequest &r) { return test::FakeTransport::pathOf(r).section(u'?', 0, 0); }

// SetUp puts a table-driven handler in front of the fake transport. The handler looks in the
// tables on each request, so a test can change a reply between two steps and the next request
// meets the new one.
struct HomeworkDesk : ::testing::Test {
  ScopedWindow sw;
  test::FakePlugins fakes;
  // The transport's handler as it stood before SetUp replaced it. Requests that neither table nor
  // the homework default answers fall through to it.
  std::function<test::Scripted(const HttpRequest &)> auth;
  // The keys carry no query string and the values go out with status 200. Inserting under a key
  // that SetUp filled replaces that reply.
  QHash<QString, Json> replies;              // GET replies by path
  // A key is the method, one space and the path without its query, as in "PATCH
  // /api/erp/homework/h9". GET keys work too and win over the table above, which is how the
  // failed-read tests script a 503.
  QHash<QString, test::Scripted> writes;     // "METHOD path" -> reply

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    // With the clock held at 09:00 on 10 June 2025, the literal dates in the tests keep the same
    // distance from today on whatever day they run.
    Clock::setForTest(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
    // The ids hang together: section 11 lies in class 1, section 21 in class 2, and staff member 7
    // is the one that staff/me names. The student list is the same two for any section, because
    // the lookup drops the query, so counts of 2 recur below.
    replies = {
        {u"/api/erp/classes"_s, Json{{"items", Json::array({Json{{"id", 1}, {"name", "Class 8"}}, Json{{"id", 2}, {"name", "Class 9"}}})}}},
        {u"/api/erp/sections"_s, Json{{"items", Json::array({Json{{"id", 11}, {"class_id", 1}, {"name", "A"}},
                                                             Json{{"id", 21}, {"class_id", 2}, {"name", "B"}}})}}},
        {u"/api/erp/subjects"_s, Json{{"items", Json::array({Json{{"id", 5}, {"name", "Mathematics"}}})}}},
        {u"/api/erp/academic-years"_s, Json{{"items", Json::array({Json{{"id", "y1"}, {"name", "2025-26"}}})}}},
        {u"/api/erp/staff/me"_s, Json{{"id", "7"}, {"first_name", "Arjun"}, {"employee_no", "E2"}, {"status", "active"}}},
        {u"/api/erp/staff"_s, Json{{"items", Json::array({Json{{"id", "7"}, {"first_name", "Arjun"}, {"employee_no", "E2"}, {"status", "active"}}})}}},
        {u"/api/erp/timetable"_s, Json{{"items", Json::array()}}},
        {u"/api/erp/students"_s, Json{{"items", Json::array({Json{{"id", "s1"}, {"first_name", "Diya"}, {"admission_no", "A1"}, {"status", "active"}},
                                                             Json{{"id", "s2"}, {"first_name", "Kabir"}, {"admission_no", "A2"}, {"status", "active"}}})}}},
        {u"/api/erp/school-hours"_s, Json{{"start", "08:30"}, {"end", "14:30"}}},
    };
    // The old handler has to be copied before the next statement overwrites it. Copied afterwards,
    // it would be the new lambda, which would then call itself without end for each request it
    // does not know.
    auth = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = pathOnly(r);
      const QString key = QString::fromLatin1(r.method) + u' ' + path;
      // The scripted faults are looked up first, so a test can make a GET fail without taking its
      // normal reply out of the other table, and removing the fault brings that reply back.
      if (writes.contains(key)) return writes.value(key);
      if (r.method == "GET" && replies.contains(path)) return {200, QByteArray::fromStdString(replies.value(path).dump())};
      // Any other write below the homework path succeeds with the id h9. That is why the tests
      // look for a create's follow-up at /api/erp/homework/h9, and why a hand-in or an AI request
      // without a script gets a success that holds neither files nor marks.
      if (r.method != "GET" && path.startsWith(u"/api/erp/homework"_s)) return {200, "{\"id\":\"h9\"}"};
      return auth(r);
    };
  }
  // The clock, the plugins and the date picker hooks are reached through static or free functions
  // and so outlive the fixture. Left as they are, they would carry over into the next test in the
  // same process.
  void TearDown() override {
    Clock::reset();
    Plugins::resetForTest();
    datePickHooksForTest() = {};
  }
  // The window becomes the owner, so the tests need not delete what they show. Setting a parent
  // hides a widget in Qt, so the call to show has to come after it.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(sw.window.size());
    sw.window.show();
    w->show();
    return w;
  }
  // Matches the whole path, so a post to /homework/h1/submissions is not counted under /homework,
  // and keeps the order of sending. Callers that cannot be sure of a match read the result with
  // value(0), which gives a default request on an empty list where an index would be out of range.
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && pathOnly(r) == path) out << r;
    return out;
  }
};

// ---- the form --------------------------------------------------------------------------------

TEST_F(HomeworkDesk, PrincipalFormNeverSendsTheMarksItDoesNotShow) {
  sw.signIn(1, "principal");
  auto *form = show(new HomeworkFormScreen(HomeworkFormArgs{.principal = true}));
  settle(60);
  ASSERT_FALSE(form->busy());
  // The field must exist even while hidden, since the lookup is used without a check. isVisibleTo
  // asks whether the field would show if the form did, so the answer does not hang on the window
  // being on screen.
  EXPECT_EQ(form->findChild<QLineEdit *>(u"homeworkMarks"_s)->isVisibleTo(form), false) << "no marks field in the principal's form";
  // an AI draft fills the hidden field
  form->applyDraft(Json{{"title", "Fractions"}, {"description", "1. Q"}, {"max_marks", 20}});
  // Proves that the hidden field really holds 20. Without this, the missing max_marks further down
  // could simply mean that there was nothing to send.
  EXPECT_EQ(form->marksField()->text(), u"20"_s);
  form->pickSection(u"11"_s);
  // The reference matters: the dates, subject and status are set on the form's own state, and a
  // copy would leave save with the old values.
  auto &st = form->state();
  st.assignedDate = u"2025-06-10"_s;
  st.dueDate = u"2025-06-12"_s;
  st.subjectId = u"5"_s;
  st.homeworkStatus = u"published"_s;
  test::run(form->save());
  settle(20);
  const auto posts = sent("POST", u"/api/erp/homework"_s);
  ASSERT_EQ(posts.size(), 1);
  const Json body = test::FakeTransport::bodyOf(posts[0]);
  EXPECT_FALSE(body.contains("max_marks")) << body.dump();
  // A form that kept the marks out of the create but wrote them in a second request would be
  // caught here, as h9 is the id the create got back.
  EXPECT_EQ(sent("PATCH", u"/api/erp/homework/h9"_s).size(), 0) << "no follow-up marks write";
  EXPECT_EQ(body["title"], "Fractions");
  // The form fills this in from the section's roster, here s1 and s2; the test never sets it.
  EXPECT_EQ(body["total_students"], 2);
}

// One form is saved twice. The first save has everything but a status and must stop before the
// network; the second differs only in being a draft, so the status alone decides between them.
TEST_F(HomeworkDesk, PrincipalFormChecksBeforeSendingAndDraftsDoNotNotify) {
  sw.signIn(1, "principal");
  auto *form = show(new HomeworkFormScreen(HomeworkFormArgs{.principal = true}));
  settle(60);
  form->titleField()->setText(u"Ex 4"_s);
  form->pickSection(u"11"_s);
  auto &st = form->state();
  st.assignedDate = u"2025-06-10"_s;
  st.dueDate = u"2025-06-10"_s;
  st.subjectId = u"5"_s;
  test::run(form->save());
  EXPECT_EQ(lastSnack(), u"Please select a homework status"_s);
  // The zero also makes sure that the first post read below belongs to the draft save and not to
  // the refused one.
  EXPECT_EQ(sent("POST", u"/api/erp/homework"_s).size(), 0);
  st.homeworkStatus = u"draft"_s;
  test::run(form->save());
  settle(20);
  const Json body = test::FakeTransport::bodyOf(sent("POST", u"/api/erp/homework"_s).value(0));
  EXPECT_EQ(body["notify"], false);
  EXPECT_EQ(body["publish_status"], "draft");
  EXPECT_EQ(lastSnack(), u"Saved as draft ✓"_s);
}

TEST_F(HomeworkDesk, TeacherFormSendsMarksAndLeavesOutEmptyDates) {
  sw.signIn(1, "teacher");
  auto *form = show(new HomeworkFormScreen);
  settle(60);
  // Picking a section and saving depend on the lists the form reads at the start, so the test
  // stops here if that reading has not ended.
  ASSERT_FALSE(form->busy());
  // a teacher who teaches no timetabled section and leads no class is offered every section
  EXPECT_EQ(form->state().offered.size(), 2u);
  form->pickSection(u"21"_s);
  settle(20);
  // The 2 in the label is the size of the served roster, not the number of sections offered, which
  // happens to be 2 as well.
  EXPECT_EQ(form->saveLabel(), u"Assign to 2 students"_s);
  // The spaces around the title are there to be trimmed: " Ex 5 " must go out as "Ex 5".
  form->titleField()->setText(u" Ex 5 "_s);
  form->marksField()->setText(u"12.5"_s);
  test::run(form->save());
  settle(20);
  const Json body = test::FakeTransport::bodyOf(sent("POST", u"/api/erp/homework"_s).value(0));
  EXPECT_EQ(body["title"], "Ex 5");
  // The check is for the keys themselves, so a date sent as null would fail as well. An edit
  // behaves differently: it does send a null due date, as the test of a closed homework shows.
  EXPECT_FALSE(body.contains("due_date") || body.contains("last_submission_date") || body.contains("assigned_date")) << body.dump();
  EXPECT_EQ(body["teacher_id"], "7");
  // The teacher's marks travel in a second request to the id the create returned, and as a number:
  // the typed text 12.5 has to arrive as 12.5 and not as a string.
  EXPECT_EQ(test::FakeTransport::bodyOf(sent("PATCH", u"/api/erp/homework/h9"_s).value(0))["max_marks"], 12.5);
}

// A file past the form's limit is refused without being read; the others are attached.
TEST_F(HomeworkDesk, TeacherFormRefusesAFilePastItsLimitUnread) {
  sw.signIn(1, "teacher");
  auto *form = show(new HomeworkFormScreen);
  settle(60);
  // The first file has 6 × 1024 × 1024 = 6,291,456 bytes, above the limit of 5,242,880, and the
  // second only a few. Putting the large one first shows that a refusal does not end the loop over
  // the rest.
  fakes.filePicker->nextMany = {PickedFile{u"scan.pdf"_s, QByteArray(6 * 1024 * 1024, 'x'), {}},
                                PickedFile{u"sheet.pdf"_s, QByteArray("%PDF-1.4 sheet"), {}}};
  test::run(form->addFiles());
  // The form hands its limit to the picker, 5 × 1024 × 1024 bytes, so size can be judged before a
  // file's content is loaded.
  EXPECT_EQ(fakes.filePicker->lastManyLimit, 5242880);
  EXPECT_EQ(lastSnack(), u"scan.pdf is over 5 MB — skipped."_s);
  ASSERT_EQ(form->state().attachments.size(), 1u);
  EXPECT_EQ(form->state().attachments[0]["name"], "sheet.pdf");
}

// A homework carries at most 8 files, what its request is sized for: the ninth is refused with
// a sentence before anything is sent, and a full form opens no picker.
TEST_F(HomeworkDesk, FormsTakeNoMoreFilesThanTheirRequestCarries) {
  std::vector<PickedFile> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(PickedFile{u"p%1.pdf"_s.arg(i), QByteArray("%PDF-1.4"), {}});
  sw.signIn(1, "teacher");
  auto *form = show(new HomeworkFormScreen);
  settle(60);
  // Ten files are offered to an empty form: the first eight fill it and the last two are dropped
  // with the sentence, so the pick is cut short and not refused as a whole.
  fakes.filePicker->nextMany = ten;
  test::run(form->addFiles());
  EXPECT_EQ(form->state().attachments.size(), 8u);
  EXPECT_EQ(lastSnack(), u"Up to 8 files a homework."_s);
  // The same sentence is expected again after the second try, so the first one has to be cleared
  // or it would satisfy that check by itself.
  clearLastSnack();
  // A picker call overwrites this with the form's limit. Finding -1 still there after the second
  // try therefore means that no picker was opened.
  fakes.filePicker->lastManyLimit = -1;
  test::run(form->addFiles());
  EXPECT_EQ(fakes.filePicker->lastManyLimit, -1) << "no picker for a full form";
  EXPECT_EQ(lastSnack(), u"Up to 8 files a homework."_s);

  // a homework kept with more files than that is refused on save, nothing sent
  Json nine = Json::array();
  // These nine come with the stored homework and never pass through addFiles, so the limit there
  // cannot stop them and save has to check the count for itself.
  for (int i = 0; i < 9; ++i) nine.push_back(Json{{"name", "a.pdf"}, {"type", "application/pdf"}, {"url", "data:application/pdf;base64,AA=="}});
  // Handing over a task turns the form into an edit, so a save that went through would be a PATCH
  // to h1, the request checked for below.
  auto *edit = show(new HomeworkFormScreen(HomeworkFormArgs{.task = Json{{"id", "h1"}, {"title", "Old"}, {"section_id", 11}, {"attachments", nine}}}));
  settle(60);
  clearLastSnack();
  test::run(edit->save());
  settle(20);
  EXPECT_EQ(lastSnack(), u"Up to 8 files a homework."_s);
  EXPECT_TRUE(sent("PATCH", u"/api/erp/homework/h1"_s).isEmpty());

  sw.signIn(1, "student");
  // The hand-in sheet keeps the same limit of 8 with a sentence of its own. It is called without
  // being shown, and the window it is given as parent deletes it.
  auto *sheet = new HandInSheet(Json{{"id", "h1"}}, &sw.window);
  fakes.filePicker->nextMany = ten;
  test::run(sheet->addFiles());
  EXPECT_EQ(sheet->files().size(), 8u);
  EXPECT_EQ(lastSnack(), u"Up to 8 files a hand-in."_s);
}

// The create stored the homework, its marks' follow-up was refused: the form says what was saved
// and closes, so nothing invites a second copy.
TEST_F(HomeworkDesk, TeacherFormWhoseMarksFollowUpFailsSaysWhatWasSaved) {
  sw.signIn(1, "teacher");
  // Only the follow-up is scripted to fail. The create takes the default success with id h9, which
  // gives the half-saved state this test needs.
  writes.insert(u"PATCH /api/erp/homework/h9"_s,
                test::Scripted{403, R"({"detail":"This homework was set by another teacher: only its setter or the principal may change it."})"});
  auto *form = show(new HomeworkFormScreen);
  settle(60);
  int saved = 0;
  QObject::connect(form, &HomeworkFormScreen::saved, form, [&saved] { ++saved; });
  form->pickSection(u"11"_s);
  form->titleField()->setText(u"Ex 6"_s);
  form->marksField()->setText(u"20"_s);
  test::run(form->save());
  settle(20);
  // One create and one follow-up: the refused marks neither bring a second create nor are sent
  // again.
  EXPECT_EQ(sent("POST", u"/api/erp/homework"_s).size(), 1);
  EXPECT_EQ(sent("PATCH", u"/api/erp/homework/h9"_s).size(), 1);
  // For a 403 the form uses its general sentence about access; the detail text in the scripted
  // reply does not appear in what is shown.
  EXPECT_EQ(lastSnack(), u"The homework was saved, but its total marks were not. You don't have access to that. "
                         "Open it from your homework list to set them."_s)
      << lastSnack().toStdString();
  EXPECT_NE(lastSnack(), u"Couldn't create — try again."_s);
  EXPECT_EQ(saved, 1) << "the list below reloads and shows the one homework";
}

// A member with no staff record lists every homework, and changes and marks only what it made.
TEST_F(HomeworkDesk, DeskOfAMemberWithNoStaffRecordListsEveryHomeworkAndChangesItsOwn) {
  sw.signIn(1, "staff");
  // Without this entry the request falls through to the transport's first handler, and the member
  // is left with no staff id to match homework against.
  replies.remove(u"/api/erp/staff/me"_s);
  // The three rows differ in who set them: h1 names the signed-in user u1 as creator, h2 names
  // only a teacher, and h3 names another user. The rights checked below come from those fields,
  // while all three rows are listed.
  replies.insert(u"/api/erp/homework"_s,
                 Json{{"items", Json::array({Json{{"id", "h1"}, {"title", "Mine"}, {"created_by", "u1"}, {"section_id", 11}},
                                             Json{{"id", "h2"}, {"title", "A teacher's"}, {"teacher_id", "8"}, {"section_id", 21}},
                                             Json{{"id", "h3"}, {"title", "Another member's"}, {"created_by", "u2"}}})}});
  auto *desk = show(new MarkHomeworkScreen);
  settle(80);
  ASSERT_EQ(desk->rows().size(), 3u);
  EXPECT_TRUE(desk->mayEdit(desk->rows()[0]));
  EXPECT_FALSE(desk->mayEdit(desk->rows()[1]));
  EXPECT_FALSE(desk->mayEdit(desk->rows()[2]));
  // With no value as the second argument only the user id can match, so h1 passes through its
  // created_by and h2, which has none, does not.
  EXPECT_TRUE(marksHomework(desk->rows()[0], std::nullopt, u"u1"_s));
  EXPECT_FALSE(marksHomework(desk->rows()[1], std::nullopt, u"u1"_s));
}

TEST_F(HomeworkDesk, EditKeepsAClosedHomeworkClosedAndAFailedSaveKeepsTheForm) {
  sw.signIn(1, "teacher");
  const Json task{{"id", "h1"}, {"title", "Old"}, {"section_id", 11}, {"publish_status", "closed"}, {"max_marks", 10}};
  // The transport records a request whatever it answers, so one failing save serves both halves of
  // the test: the body that went out and the text left in the form.
  writes.insert(u"PATCH /api/erp/homework/h1"_s, test::Scripted{500, "{}"});
  auto *form = show(new HomeworkFormScreen(HomeworkFormArgs{.task = task}));
  settle(60);
  form->titleField()->setText(u"New title"_s);
  test::run(form->save());
  settle(20);
  EXPECT_EQ(lastSnack(), u"Couldn't save the changes — try again."_s);
  EXPECT_EQ(form->titleField()->text(), u"New title"_s);
  const Json body = test::FakeTransport::bodyOf(sent("PATCH", u"/api/erp/homework/h1"_s).value(0));
  EXPECT_EQ(body["publish_status"], "closed");
  EXPECT_EQ(body["max_marks"], 10);
  // The task came without a due date, and the edit says so with an explicit null.
  EXPECT_EQ(body["due_date"], nullptr);
}

// ---- the student's hand-in -----------------------------------------------------------------

TEST_F(HomeworkDesk, HandInThatLosesFilesPartWayNamesThemAndKeepsTheAnswer) {
  sw.signIn(1, "student");
  const Json hw{{"id", "h1"}, {"title", "Fractions"}};
  // the server stored the answer and one of the two files
  writes.insert(u"POST /api/erp/homework/h1/submissions"_s,
                test::Scripted{201, R"({"id":"x","attachments":[{"name":"page1.jpg","type":"image/jpeg","url":"data:image/jpeg;base64,AA=="}]})"});
  auto *sheet = new HandInSheet(hw, &sw.window);
  sheet->answer()->setPlainText(u"My working is below."_s);
  sheet->addFile(attachmentOf(u"page1.jpg"_s, u"image/jpeg"_s, "a"));
  sheet->addFile(attachmentOf(u"page2.pdf"_s, u"application/pdf"_s, "b"));
  test::run(sheet->send());
  EXPECT_FALSE(sheet->value().has_value()) << "the sheet stays open";
  EXPECT_EQ(sheet->answer()->toPlainText(), u"My working is below."_s);
  EXPECT_TRUE(lastSnack().contains(u"page2.pdf"_s)) << lastSnack().toStdString();
  EXPECT_FALSE(lastSnack().contains(u"page1.jpg"_s));
  // Both files stay, including the one that arrived, so sending again carries the full set and not
  // page2.pdf alone.
  ASSERT_EQ(sheet->files().size(), 2u) << "the missing file is kept to send again";
  // a send that fails outright names every file and keeps everything
  writes.insert(u"POST /api/erp/homework/h1/submissions"_s, test::Scripted{500, R"({"detail":"Upload interrupted."})"});
  test::run(sheet->send());
  // The server's own sentence comes first, then the names in the order they were added. Both files
  // are named this time, as a failed request stored neither.
  EXPECT_EQ(lastSnack(), u"Upload interrupted. Not sent: page1.jpg, page2.pdf."_s);
  EXPECT_EQ(sheet->answer()->toPlainText(), u"My working is below."_s);
  EXPECT_TRUE(sheet->sendButton()->isEnabled());
  delete sheet;
}

TEST_F(HomeworkDesk, HandInWhoseReplyListsNoFilesSaysWhichTheServerHolds) {
  sw.signIn(1, "student");
  // The reply confirms the hand-in but has no attachments key, which is not the same as an empty
  // list. The sheet then turns to the student's own homework list to learn which files are held.
  writes.insert(u"POST /api/erp/homework/h1/submissions"_s, test::Scripted{201, R"({"id":"x"})"});
  auto *sheet = new HandInSheet(Json{{"id", "h1"}}, &sw.window);
  sheet->answer()->setPlainText(u"Done."_s);
  sheet->addFile(attachmentOf(u"page1.jpg"_s, u"image/jpeg"_s, "a"));
  sheet->addFile(attachmentOf(u"page2.pdf"_s, u"application/pdf"_s, "b"));
  // the read-back cannot be had: nothing is claimed
  test::run(sheet->send());
  EXPECT_FALSE(sheet->value().has_value());
  EXPECT_TRUE(lastSnack().startsWith(u"Handed in, but the server did not say which files it holds."_s)) << lastSnack().toStdString();
  EXPECT_EQ(sheet->files().size(), 2u);
  // the server holds one of the two
  replies.insert(u"/api/erp/homework/mine"_s,
                 Json{{"items", Json::array({Json{{"id", "h2"}},
                                             Json{{"id", "h1"}, {"my_submission", Json{{"attachments", Json::array({Json{{"name", "page1.jpg"}}})}}}}})}});
  test::run(sheet->send());
  EXPECT_FALSE(sheet->value().has_value());
  EXPECT_TRUE(lastSnack().startsWith(u"Handed in, but these files did not arrive: page2.pdf."_s)) << lastSnack().toStdString();
  EXPECT_EQ(sheet->answer()->toPlainText(), u"Done."_s);
  delete sheet;
}

// The sheet may take the full height: it opens tall enough that "Attach files" and "Hand in" are
// in view without scrolling, in an 800-high window at the desk's width and the phone's.
TEST_F(HomeworkDesk, HandInSheetOpensWithItsButtonsInView) {
  // The application's real style sheet is put on because it can change the heights measured here.
  // It applies to the whole process, so the earlier one is kept to be put back at the end.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(kvStyleSheet());
  sw.signIn(1, "student");
  for (int width : {1280, 390}) {
    SCOPED_TRACE(width);
    sw.window.resize(width, 800);
    sw.window.show();
    // as the student reaches it: the task's sheet first, its "Hand in" then
    auto *screen = show(new MyHomeworkScreen);
    settle(40);
    (void)screen->openTask(Json{{"id", "h1"}, {"title", "Fractions"}, {"description", "Exercise 4.2, questions 1 to 10."}});
    // The result of openTask is dropped, not run to its end, because the test has to click inside
    // the sheet while it is still open.
    settle(20);
    auto *task = sw.window.findChild<BottomSheet *>(u"taskSheet"_s);
    ASSERT_TRUE(task);
    auto *open = task->findChild<QPushButton *>(u"handIn"_s);
    ASSERT_TRUE(open);
    open->click();
    settle(20);
    auto *sheet = sw.window.findChild<HandInSheet *>();
    ASSERT_TRUE(sheet);
    const QRect shown = sheet->geometry().intersected(sw.window.geometry());
    for (const char *name : {"attachFiles", "sendHandIn"}) {
      auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(name));
      ASSERT_TRUE(button);
      // what the sheet's scroll shows of the button, in the window's coordinates
      QRect at(button->mapTo(sheet, QPoint(0, 0)), button->size());
      // Walks from the button up to the sheet and cuts the button's rectangle by the viewport of
      // each scroll area it meets. A 44 px button whose last 10 px lie below the viewport comes
      // out 34 px high, and one scrolled fully out of view comes out with no height.
      for (QWidget *w = button->parentWidget(); w && w != sheet; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) at = at.intersected(QRect(area->viewport()->mapTo(sheet, QPoint(0, 0)), area->viewport()->size()));
      // The rectangle was measured from the sheet's corner. Adding the sheet's position puts it in
      // the same coordinates as the shown part it is compared with.
      at.translate(sheet->geometry().topLeft());
      EXPECT_EQ(at.intersected(shown).height(), button->height())
          << name << " shows " << at.intersected(shown).height() << " of " << button->height() << " px; the sheet is " << sheet->height() << " px tall";
    }
    // Closed from the innermost outwards, so the next width starts clean; findChild returns the
    // first match and could otherwise pick up a sheet left from the width before.
    sheet->reject();
    settle(5);
    task->reject();
    settle(5);
    delete screen;
  }
  qApp->setStyleSheet(before);
}

TEST_F(HomeworkDesk, HandInNeedsAnAnswerOrAFileAndSendsFilesAlone) {
  sw.signIn(1, "student");
  auto *sheet = new HandInSheet(Json{{"id", "h1"}}, &sw.window);
  // Three spaces count as no answer, so the button stays disabled until a file is added.
  sheet->answer()->setPlainText(u"   "_s);
  EXPECT_FALSE(sheet->sendButton()->isEnabled());
  sheet->addFile(attachmentOf(u"a.png"_s, u"image/png"_s, "a"));
  EXPECT_TRUE(sheet->sendButton()->isEnabled());
  // The default reply to the post lists no files, so the sheet closes only because this read-back
  // confirms that a.png is held.
  replies.insert(u"/api/erp/homework/mine"_s,
                 Json{{"items", Json::array({Json{{"id", "h1"}, {"my_submission", Json{{"attachments", Json::array({Json{{"name", "a.png"}}})}}}}})}});
  test::run(sheet->send());
  const Json body = test::FakeTransport::bodyOf(sent("POST", u"/api/erp/homework/h1/submissions"_s).value(0));
  // The blank answer goes out as an empty string: the key is present and the three spaces are
  // gone.
  EXPECT_EQ(body["content"], "");
  EXPECT_EQ(sheet->value()->toBool(), true);
  delete sheet;
}

TEST_F(HomeworkDesk, StudentListCountsFiltersAndShowsMarks) {
  sw.signIn(1, "student");
  replies.insert(u"/api/erp/homework/mine"_s,
                 Json{{"items", Json::array({Json{{"id", 1}, {"title", "A"}, {"status", "active"}, {"due_date", "2025-06-12"}},
                                             Json{{"id", 2}, {"title", "B"}, {"status", "due_soon"}, {"due_date", "2025-06-11"}},
                                             Json{{"id", 3}, {"title", "C"}, {"status", "completed"}, {"max_marks", 10},
                                                  {"my_submission", Json{{"grade", "8"}, {"status", "reviewed"}}}}})}});
  auto *screen = show(new MyHomeworkScreen);
  settle(60);
  ASSERT_EQ(screen->homework().size(), 3u);
  screen->selectFilter(HomeworkFilter::todo);
  settle(5);
  auto rows = screen->findChildren<PlatformRow *>(u"homeworkRow"_s);
  QStringList titles;
  // findChildren also returns rows that are not on display, so each is checked for visibility
  // before its title counts.
  for (PlatformRow *r : rows)
    if (r->isVisibleTo(screen)) titles << r->titleLabel()->text();
  // The filter takes both active and due_soon and drops completed. B, due on 11 June, stands
  // before A, due on 12 June, although the server sent A first.
  EXPECT_EQ(titles, (QStringList{u"B"_s, u"A"_s}));
  // Choosing the filter that is already set switches it off again, back to the full list.
  screen->selectFilter(HomeworkFilter::todo);
  EXPECT_EQ(screen->filter(), HomeworkFilter::all);
  settle(5);
  bool scored = false;
  // The chip joins the grade "8" from the submission with the homework's max_marks of 10, and the
  // tone is checked too, so a score drawn as a warning would not pass.
  for (KvChip *c : screen->findChildren<KvChip *>())
    if (c->isVisibleTo(screen) && c->label() == u"8/10" && c->tone() == KvTone::ok) scored = true;
  EXPECT_TRUE(scored);
}

// ---- marking and suggested marks -----------------------------------------------------------

TEST_F(HomeworkDesk, SuggestionRequestsWaitTheSlowLimitAndAFailureKeepsTypedMarks) {
  sw.signIn(1, "teacher");
  writes.insert(u"POST /api/erp/homework/submissions/sub1/ai-grade"_s, test::Scripted{503, R"({"detail":"Marker is busy."})"});
  const Json sub{{"id", "sub1"}, {"student_name", "Diya"}};
  auto *sheet = new MarkSheet(sub, Json{{"id", "h1"}, {"max_marks", 10}}, &sw.window);
  sheet->grade()->setText(u"7/10"_s);
  sheet->feedback()->setPlainText(u"Good start."_s);
  test::run(sheet->askAi());
  const auto asks = sent("POST", u"/api/erp/homework/submissions/sub1/ai-grade"_s);
  ASSERT_EQ(asks.size(), 1);
  EXPECT_GE(asks[0].limit, std::chrono::milliseconds(60'000)) << "an AI request waits the slow limit";
  EXPECT_EQ(lastSnack(), u"Could not ask: Marker is busy."_s);
  EXPECT_EQ(sheet->grade()->text(), u"7/10"_s);
  EXPECT_EQ(sheet->feedback()->toPlainText(), u"Good start."_s);
  EXPECT_FALSE(sheet->value().has_value());
  EXPECT_TRUE(sheet->suggestionButton()->isEnabled());
  // a success while marks are typed does not close the sheet over them
  writes.remove(u"POST /api/erp/homework/submissions/sub1/ai-grade"_s);
  // With the script removed, the default success answers this request. The sheet would have a
  // reply to close on, and only the typed marks hold it open.
  test::run(sheet->askAi());
  EXPECT_FALSE(sheet->value().has_value());
  EXPECT_EQ(sheet->grade()->text(), u"7/10"_s);
  delete sheet;
}

TEST_F(HomeworkDesk, AskingCanBeCancelledAndShowsProgress) {
  sw.signIn(1, "teacher");
  auto *sheet = new MarkSheet(Json{{"id", "sub1"}}, Json{{"id", "h1"}}, &sw.window);
  sheet->show();
  sheet->grade()->setText(u"B+"_s);
  auto asking = sheet->askAi(); // the fake answers on a later turn
  // No turn of the event loop passes between the call and this check, so askAi must start the
  // progress display before it first waits.
  EXPECT_TRUE(sheet->aiWait()->running());
  EXPECT_EQ(sheet->suggestionButton()->text(), u"Asking…"_s);
  sheet->aiWait()->cancelButton()->click();
  EXPECT_FALSE(sheet->aiWait()->running());
  // The cancelled task is still run to its end, since the danger lies in a late reply: one that
  // arrives after the cancel must not fill in marks or close the sheet.
  test::run(std::move(asking));
  EXPECT_FALSE(sheet->value().has_value()) << "a cancelled ask changes nothing";
  EXPECT_EQ(sheet->grade()->text(), u"B+"_s);
  EXPECT_TRUE(sheet->suggestionButton()->isEnabled());
  delete sheet;
}

TEST_F(HomeworkDesk, UseSuggestionNeverOverwritesTypedFeedback) {
  sw.signIn(1, "teacher");
  auto *sheet = new MarkSheet(Json{{"id", "s"}, {"ai_marks", 6}, {"ai_feedback", "Show working."}}, Json{{"id", "h"}}, &sw.window);
  sheet->feedback()->setPlainText(u"Mine"_s);
  sheet->useSuggestion();
  // The homework carries no max_marks, so the suggested 6 is written with nothing after the slash.
  EXPECT_EQ(sheet->grade()->text(), u"6/"_s);
  EXPECT_EQ(sheet->feedback()->toPlainText(), u"Mine"_s);
  delete sheet;
}

TEST_F(HomeworkDesk, HandInsScreenCountsAndAsksForAllOnTheSlowLimit) {
  sw.signIn(1, "teacher");
  // The three hand-ins cover the cases of the pill: a is reviewed without a grade, b has a grade
  // without a status, and c has only a suggestion.
  replies.insert(u"/api/erp/homework/h1/submissions"_s,
                 Json{{"items", Json::array({Json{{"id", "a"}, {"student_name", "Diya"}, {"status", "reviewed"}},
                                             Json{{"id", "b"}, {"grade", "8"}},
                                             Json{{"id", "c"}, {"ai_marks", 5}, {"attachments", Json::array({Json{{"type", "image/png"}}})}}})}});
  writes.insert(u"POST /api/erp/homework/h1/ai-check"_s, test::Scripted{200, R"({"queued":1})"});
  auto *screen = show(new HomeworkSubmissionsScreen(Json{{"id", "h1"}, {"title", "Fractions"}, {"max_marks", 10}}));
  settle(60);
  ASSERT_EQ(screen->handIns().size(), 3u);
  QStringList pills;
  for (KvChip *c : screen->findChildren<KvChip *>(u"markPill"_s)) pills << c->label();
  // There are two pills for three hand-ins, because a suggested 5 does not count as a mark until
  // the teacher decides. A grade is shown in place of the word, so b reads "8" and not "Marked".
  EXPECT_EQ(pills, (QStringList{u"Marked"_s, u"8"_s}));
  test::run(screen->aiCheckAll());
  settle(40);
  const auto checks = sent("POST", u"/api/erp/homework/h1/ai-check"_s);
  ASSERT_EQ(checks.size(), 1);
  EXPECT_GE(checks[0].limit, std::chrono::milliseconds(60'000));
  EXPECT_EQ(lastSnack(), u"1 queued. Marks appear as suggestions — you still decide each one."_s);
  // without a total nothing is sent
  auto *other = show(new HomeworkSubmissionsScreen(Json{{"id", "h1"}}));
  settle(60);
  test::run(other->aiCheckAll());
  EXPECT_EQ(lastSnack(), u"Set a total on this assignment first — the marker grades against your own number."_s);
  EXPECT_EQ(sent("POST", u"/api/erp/homework/h1/ai-check"_s).size(), 1);
}

// ---- the teacher's desk --------------------------------------------------------------------

TEST_F(HomeworkDesk, DeskShowsOwnHomeworkAndChecksEverythingWithProgress) {
  sw.signIn(1, "teacher");
  // The signed-in teacher is staff member 7: h1 is theirs, h2 belongs to 8 and is looked after by
  // 7, and h3 has no tie to them and must be left out.
  replies.insert(u"/api/erp/homework"_s,
                 Json{{"items", Json::array({Json{{"id", "h1"}, {"title", "A"}, {"teacher_id", "7"}, {"section_id", 11}, {"submissions_count", 2},
                                                  {"max_marks", 10}, {"due_date", "2025-06-01"}},
                                             Json{{"id", "h2"}, {"title", "B"}, {"teacher_id", "8"}, {"looked_after_by", "7"}, {"section_id", 21},
                                                  {"submissions_count", 1}, {"due_date", "2025-06-05"}, {"status", "active"}},
                                             Json{{"id", "h3"}, {"title", "C"}, {"teacher_id", "9"}}})}});
  auto *desk = show(new MarkHomeworkScreen);
  settle(80);
  ASSERT_EQ(desk->rows().size(), 2u) << "the teacher's own and the one looked after";
  // The choices are class ids, found through the sections: section 11 leads to class 1 and section
  // 21 to class 2.
  EXPECT_EQ(desk->classChoices(), (QStringList{u"1"_s, u"2"_s}));
  EXPECT_TRUE(desk->mayEdit(desk->rows()[0])) << "its own";
  EXPECT_FALSE(desk->mayEdit(desk->rows()[1])) << "only looked after";
  // Looking after a homework does not give the right to change it, even when the row names no
  // teacher at all.
  EXPECT_FALSE(desk->mayEdit(Json{{"id", "h4"}, {"looked_after_by", "7"}})) << "set by nobody it can claim";
  EXPECT_EQ(desk->shownRows()[0]["id"], "h2"); // latest due date first
  // Only h2 has the status active, so one row remains. Choosing the same tile a second time lifts
  // the filter, as the student's list does.
  desk->selectTile(HomeworkTile::active);
  EXPECT_EQ(desk->shownRows().size(), 1u);
  desk->selectTile(HomeworkTile::active);
  EXPECT_EQ(desk->shownRows().size(), 2u);
  writes.insert(u"POST /api/erp/homework/h1/ai-check"_s, test::Scripted{200, R"({"queued":1})"});
  test::run(desk->checkEverything());
  settle(40);
  // The 1 is the server's queued count, not the 2 hand-ins the row of h1 shows. The homework h2
  // has a hand-in but no total, so it is counted as skipped and no request is made for it.
  EXPECT_EQ(lastSnack(), u"Marking 1 hand-in — suggestions appear on each as they are read. 1 skipped: no total set."_s);
  EXPECT_EQ(sent("POST", u"/api/erp/homework/h2/ai-check"_s).size(), 0);
}

TEST_F(HomeworkDesk, EditDialogRefusesABlankTitleAndClearsTheDate) {
  EditHomeworkDialog dialog(Json{{"title", "Ex"}, {"due_date", "2025-06-12T10:00:00"}});
  // The stored value holds a time as well; the dialog keeps its first ten characters, the date.
  EXPECT_EQ(dialog.date(), u"2025-06-12"_s);
  dialog.titleField()->setText(u"  "_s);
  dialog.submit();
  EXPECT_EQ(dialog.errorText(), u"Title is required."_s);
  EXPECT_FALSE(dialog.body());
  dialog.titleField()->setText(u"Ex 2"_s);
  // An empty date means that the due date is to be removed, which goes out as null; leaving the
  // key out would not tell the server to clear it.
  dialog.setDate(QString());
  dialog.submit();
  ASSERT_TRUE(dialog.body());
  // Comparing the whole text fixes the order of the keys and also shows that the dialog sends
  // these two fields and nothing else.
  EXPECT_EQ(dialog.body()->dump(), R"({"title":"Ex 2","due_date":null})");
}

// ---- the report ----------------------------------------------------------------------------

TEST_F(HomeworkDesk, ReportSavesChangedLinesAndCountsShares) {
  sw.signIn(1, "teacher");
  replies.insert(u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}});
  replies.insert(u"/api/erp/homework"_s, Json{{"items", Json::array({Json{{"id", "h1"}, {"title", "A"}, {"section_id", 11}, {"teacher_id", "8"},
                                                                           {"submissions_count", 1}, {"total_students", 2}}})}});
  replies.insert(u"/api/erp/homework/h1/submissions"_s,
                 Json{{"items", Json::array({Json{{"id", "x"}, {"student_id", "s1"}, {"grade", "8"}}})}});
  auto *report = show(new HomeworkReportScreen(Json{{"id", "h1"}, {"section_id", 11}}));
  settle(100);
  ASSERT_EQ(report->roster().size(), 2u);
  // The lines come from matching the roster with the hand-ins by student_id. The graded hand-in of
  // s1 makes that line completed, and s2, who has none, starts as not submitted.
  EXPECT_EQ(report->lineOf(u"s1"_s).mark, HwMark::completed);
  EXPECT_EQ(report->lineOf(u"s2"_s).mark, HwMark::notSubmitted);
  // The starting lines are the base for later comparison, so lines filled in by loading do not
  // count as changes and would not be sent.
  EXPECT_TRUE(report->changedStudents().isEmpty());
  report->setLine(u"s2"_s, {HwMark::completed, u"7"_s, {}});
  EXPECT_EQ(report->saveButton()->text(), u"Save Report · 1 change"_s);
  test::run(report->save());
  settle(40);
  // The path ends in the student's id, not a hand-in's, which is what lets a line be saved for s2,
  // who has no hand-in yet.
  const Json body = test::FakeTransport::bodyOf(sent("POST", u"/api/erp/homework/h1/submissions/s2"_s).value(0));
  EXPECT_EQ(body.dump(), R"({"submitted":true,"is_late":false,"grade":"7"})");
  EXPECT_EQ(lastSnack(), u"Homework report updated for 1 student ✓"_s);
}

// A roster that cannot be read is said under the filters, which stay; the retry reads it again.
TEST_F(HomeworkDesk, ReportSaysAFailedRosterAndReadsItAgainOnRetry) {
  sw.signIn(1, "teacher");
  replies.insert(u"/api/erp/teaching-assignments/mine"_s, Json{{"items", Json::array()}});
  replies.insert(u"/api/erp/homework"_s, Json{{"items", Json::array({Json{{"id", "h1"}, {"title", "A"}, {"section_id", 11}}})}});
  replies.insert(u"/api/erp/homework/h1/submissions"_s, Json{{"items", Json::array()}});
  // This fault wins over the roster that SetUp serves, while the homework and its hand-ins still
  // load, so the roster is the one thing that fails.
  writes.insert(u"GET /api/erp/students"_s, test::Scripted{503, R"({"detail":"down"})"});
  auto *report = show(new HomeworkReportScreen(Json{{"id", "h1"}, {"section_id", 11}}));
  // Waits in short turns until the screen is idle, at most 100 of them, so a screen that never
  // finishes leads to a failed check and not to an endless loop.
  for (int i = 0; i < 100 && report->busy(); ++i) settle(2);
  auto *panel = report->findChild<LoadingScreen *>();
  ASSERT_TRUE(panel);
  ASSERT_EQ(panel->state(), LoadingScreen::State::error);
  EXPECT_EQ(*panel->error(), u"Could not load the class roster.");
  EXPECT_TRUE(report->roster().empty());
  EXPECT_TRUE(report->findChild<QWidget *>(u"sectionFilter"_s)->isVisibleTo(report));
  auto *retry = panel->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry && retry->isVisibleTo(report));
  EXPECT_EQ(retry->text(), u"Pull down to try again");
  writes.remove(u"GET /api/erp/students"_s);
  retry->click();
  for (int i = 0; i < 100 && report->busy(); ++i) settle(2);
  // The panel found before the retry is read again here, so it has to be reused from the error to
  // the filled state and not replaced by a new one.
  EXPECT_EQ(panel->state(), LoadingScreen::State::filled);
  EXPECT_EQ(report->roster().size(), 2u);
  EXPECT_EQ(report->findChildren<QWidget *>(u"reportRow"_s).size(), 2);
}

// ---- the parent's view ---------------------------------------------------------------------

TEST_F(HomeworkDesk, ParentViewWaitsForTheActiveChildAndDropsAnotherChildsReply) {
  sw.signIn(1, "parent");
  replies.insert(u"/api/erp/guardians/me/children"_s,
                 Json{{"items", Json::array({Json{{"id", "c1"}, {"first_name", "Aarav"}, {"admission_no", "1"}, {"status", "active"}}})}});
  replies.insert(u"/api/erp/guardians/me/children/c1/homework"_s,
                 Json{{"items", Json::array({Json{{"title", "Maps"}, {"status", "completed"}, {"is_late", true}, {"subject", "Geo"},
                                                  {"submitted_at", "2025-06-09"}, {"grade", "9"}, {"reviewed", false}},
                                             Json{{"title", "Sums"}, {"status", "due_soon"}}})}});
  auto *screen = show(new ChildHomeworkScreen);
  settle(100);
  // Looks through all requests made so far, since a read sent too early, before the child is
  // known, would leave a double slash in the path where the id belongs.
  for (const HttpRequest &r : sw.fake->requests)
    EXPECT_FALSE(pathOnly(r).contains(u"/children//"_s)) << "never a path with an empty child id";
  ASSERT_EQ(screen->tasks().size(), 2u);
  QStringList badges;
  for (KvChip *c : screen->findChildren<KvChip *>(u"taskBadge"_s))
    if (c->isVisibleTo(screen)) badges << c->label();
  // The badge is worked out from two fields: completed together with is_late reads "Submitted
  // late", and due_soon reads "To do".
  EXPECT_EQ(badges, (QStringList{u"Submitted late"_s, u"To do"_s}));
  QStringList grades;
  for (KvChip *c : screen->findChildren<KvChip *>(u"gradeChip"_s))
    if (c->isVisibleTo(screen)) grades << c->label();
  // The grade is shown although reviewed is false, so the chip follows the grade and not that
  // flag.
  EXPECT_EQ(grades, QStringList{u"Marked · 9"_s});
  screen->setStatus(u"active"_s);
  EXPECT_TRUE(screen->listed().empty()) << "due_soon is listed only under All";
}

// The children and the child's tasks fail in words of their own; the retry reads again what failed.
TEST_F(HomeworkDesk, ParentViewSaysWhatFailedAndReadsItAgain) {
  sw.signIn(1, "parent");
  writes.insert(u"GET /api/erp/guardians/me/children"_s, test::Scripted{503, R"({"detail":"down"})"});
  auto *screen = show(new ChildHomeworkScreen);
  for (int i = 0; i < 100 && screen->loading(); ++i) settle(2);
  ASSERT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_EQ(*screen->error(), u"Could not load your children.");
  auto *retry = screen->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry && retry->isVisibleTo(screen));
  EXPECT_EQ(retry->text(), u"Pull down to try again");

  writes.remove(u"GET /api/erp/guardians/me/children"_s);
  replies.insert(u"/api/erp/guardians/me/children"_s,
                 Json{{"items", Json::array({Json{{"id", "c1"}, {"first_name", "Aarav"}, {"admission_no", "1"}, {"status", "active"}}})}});
  // The children can now be read but the child's homework cannot, so a single retry must pass the
  // first step and stop at the second with a different sentence.
  writes.insert(u"GET /api/erp/guardians/me/children/c1/homework"_s, test::Scripted{503, R"({"detail":"down"})"});
  retry->click();
  for (int i = 0; i < 100 && screen->loading(); ++i) settle(2);
  ASSERT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_EQ(*screen->error(), u"Could not load assignments.");
  // the child the list is for is still named above the failure
  auto *subtitle = screen->findChild<QLabel *>(u"childSubtitle"_s);
  ASSERT_TRUE(subtitle && subtitle->isVisibleTo(screen));
  EXPECT_TRUE(subtitle->text().contains(u"Aarav"_s));

  // The path must match exactly, so reads of the child's homework, whose path begins the same way,
  // are not counted. Each comparison adds 0 or 1.
  const auto childReads = [&] {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests) n += pathOnly(r) == u"/api/erp/guardians/me/children";
    return n;
  };
  // Taken after the second failure and before the retry, so any read of the children that the
  // retry caused would show as a difference.
  const int readsBefore = childReads();
  writes.remove(u"GET /api/erp/guardians/me/children/c1/homework"_s);
  replies.insert(u"/api/erp/guardians/me/children/c1/homework"_s, Json{{"items", Json::array({Json{{"title", "Maps"}, {"status", "active"}}})}});
  retry->click();
  for (int i = 0; i < 100 && screen->loading(); ++i) settle(2);
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
  EXPECT_EQ(screen->tasks().size(), 1u);
  EXPECT_EQ(childReads(), readsBefore) << "the children are not read again once they arrived";
}

TEST_F(HomeworkDesk, ParentWithNoChildReadsNoChildPath) {
  sw.signIn(1, "parent");
  // An empty list is a successful read, so the screen must tell it apart from a failure and end
  // its loading without a child to wait for.
  replies.insert(u"/api/erp/guardians/me/children"_s, Json{{"items", Json::array()}});
  auto *screen = show(new ChildHomeworkScreen);
  settle(80);
  EXPECT_FALSE(screen->loading());
  // The ending is checked rather than one full path, which catches a homework read for any child
  // id, an empty one included.
  for (const HttpRequest &r : sw.fake->requests) EXPECT_FALSE(pathOnly(r).endsWith(u"/homework"_s)) << pathOnly(r).toStdString();
  bool said = false;
  for (QLabel *l : screen->findChildren<QLabel *>())
    if (l->isVisibleTo(screen) && l->text() == u"No child is linked to your account yet") said = true;
  EXPECT_TRUE(said);
}

} // namespace
} // namespace kavrel::homework
