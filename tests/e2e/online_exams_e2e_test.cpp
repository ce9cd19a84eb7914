// Online papers against the stand-in: staff author a paper in its sheets and open it; the student sits it,
// the client is killed part-way and the paper resumes with the server's time and the saved
// answers; a hand-in whose reply is lost is tried again and counted once; the staff's results
// and the student's list show the score.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "core/net/api_error.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/online_exams/exam_questions_screen.h"
#include "features/online_exams/my_exams_screen.h"
#include "features/online_exams/online_exam_sheet.h"
#include "features/online_exams/online_exams_screen.h"
#include "features/online_exams/sit_paper_screen.h"
#include "features/online_exams/take_exam_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::online_exams;

namespace {

// Passes everything to the stand-in; while `loseSubmit` is set, a hand-in reaches the server
// but its reply is lost on the way back.
class LossyReplies : public HttpTransport {
public:
  std::shared_ptr<HttpTransport> live;
  bool loseSubmit = false;
  int submits = 0;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool submit = r.method == "POST" && r.url.path().endsWith(u"/submit"_s);
    if (submit) ++submits;
    HttpReply reply = co_await live->send(std::move(r));
    if (submit && loseSubmit) {
      loseSubmit = false;
      throw TransportError(true);
    }
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live->open(std::move(r)); }
};

// Pages pushed on the seat's window, one over the other.
struct OnlineExamsPages : Navigator {
  QWidget *window = nullptr;
  void push(QWidget *page) override {
    page->setParent(window);
    page->resize(window->size());
    page->show();
    page->raise();
  }
  bool canPop(const QWidget *) const override { return true; }
  void pop(QWidget *w) override { w->deleteLater(); }
  void popToRoot() override {}
};

struct Seat {
  OnlineExamsPages pages;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::shared_ptr<LossyReplies> lossy = std::make_shared<LossyReplies>();
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
  Seat(quint16 port, const char *role) {
    lossy->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
    app = std::make_unique<AppState>(AppState::Options{lossy, &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail(role), demoPassword(), false));
    scope->session = &app->session();
    scope->access = &app->access();
    pages.window = &window;
    scope->navigator = &pages;
    scope->attach(&window);
    window.resize(1280, 800);
  }
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    window.show();
    w->show();
    return w;
  }
  ErpApi erp() { return ErpApi(app->session().client.fresh()); }
};

QDialog *openDialog(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

bool answerDialog(const QString &dialog, const QString &button) {
  QDialog *d = nullptr;
  if (!waitUntil([&] { return (d = openDialog(dialog)) != nullptr; })) return false;
  auto *b = d->findChild<QPushButton *>(button);
  if (!b) return false;
  b->click();
  return true;
}

class OnlineExamsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    test::installFakePlugins();
    clearLastSnack();
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
};

std::optional<Json> rowTitled(const std::vector<Json> &rows, const QString &title) {
  for (const Json &r : rows)
    if (paperRowView(r).title == title) return r;
  return std::nullopt;
}

TEST_F(OnlineExamsE2e, StaffAuthorAndOpenStudentSitsResumesAndHandsInOnce) {
  Seat student(standin.port(), "student");
  ASSERT_EQ(student.app->session().stage(), SessionStage::ready);
  const std::vector<Json> mine = test::run(student.erp().myOnlineExams());
  ASSERT_FALSE(mine.empty()) << "the demo student's class has papers";
  const QString section = QString::fromStdString(paperRowView(mine.front()).paper["section_id"].get<std::string>());

  // staff author a two-question paper for the student's class and open it
  Seat principal(standin.port(), "principal");
  ASSERT_EQ(principal.app->session().stage(), SessionStage::ready);
  // the paper is made in its sheet; it opens tomorrow, so the countdown runs from the start
  auto *list = principal.show(new OnlineExamsScreen);
  ASSERT_TRUE(waitUntil([&] { return !list->busy(); }));
  auto *sheet = new OnlineExamSheet(std::nullopt, list);
  sheet->show();
  ASSERT_TRUE(waitUntil([&] { return sheet->sectionBox()->count() > 0; }));
  const int place = sheet->sectionBox()->findData(section);
  ASSERT_GE(place, 0);
  sheet->sectionBox()->setCurrentIndex(place);
  Q_EMIT sheet->sectionBox()->activated(place);
  sheet->titleField()->setText(u"Road test quiz"_s);
  sheet->minutesField()->setText(u"20"_s);
  sheet->passField()->setText(u"2"_s);
  (void)sheet->save();
  ASSERT_TRUE(waitUntil([&] { return sheet->value().has_value(); })) << lastSnack().toStdString();
  delete sheet;
  (void)list->reload();
  std::optional<Json> paper;
  ASSERT_TRUE(waitUntil([&] {
    if (list->busy()) return false;
    for (const Json &p : list->papers())
      if (p.value("title", "") == "Road test quiz") paper = p;
    return paper.has_value();
  }));
  const QString paperId = QString::fromStdString((*paper)["id"].get<std::string>());
  EXPECT_EQ((*paper)["section_id"], section.toStdString());
  EXPECT_EQ((*paper)["duration_mins"], 20);

  // two questions from the question sheet, then the paper is opened to the class
  auto *questions = principal.show(new ExamQuestionsScreen(*paper));
  ASSERT_TRUE(waitUntil([&] { return !questions->busy(); }));
  for (int i = 0; i < 2; ++i) {
    auto *ask = new QuestionSheet(paperId, i, questions);
    ask->show();
    ask->questionField()->setPlainText(i ? u"2 + 2"_s : u"1 + 1"_s);
    ask->optionField(0)->setText(u"2"_s);
    ask->optionField(1)->setText(u"4"_s);
    ask->optionField(2)->setText(u"5"_s);
    ask->mark(i);
    (void)ask->save();
    ASSERT_TRUE(waitUntil([&] { return ask->value().has_value(); })) << lastSnack().toStdString();
    delete ask;
  }
  (void)questions->reload();
  ASSERT_TRUE(waitUntil([&] { return !questions->busy() && questions->questions().size() == 2; }));
  bool opened = false;
  QObject::connect(questions, &ExamQuestionsScreen::opened, [&] { opened = true; });
  (void)questions->publish();
  ASSERT_TRUE(waitUntil([&] { return opened; })) << lastSnack().toStdString();
  (void)list->reload();
  std::optional<Json> listed;
  ASSERT_TRUE(waitUntil([&] {
    if (list->busy()) return false;
    for (const Json &p : list->papers())
      if (p["id"] == (*paper)["id"]) listed = p;
    return listed.has_value();
  }));
  EXPECT_EQ((*listed)["status"], "live");
  EXPECT_EQ((*listed)["num_questions"], 2);
  EXPECT_EQ((*listed)["total_marks"], 2);

  // the student starts it from the list and answers the first question
  auto *papers = student.show(new TakeExamScreen);
  ASSERT_TRUE(waitUntil([&] { return !papers->busy() && rowTitled(papers->papers(), u"Road test quiz"_s); }));
  const Json row = *rowTitled(papers->papers(), u"Road test quiz"_s);
  EXPECT_EQ(paperRowView(row).chip, u"Start"_s);
  SitPaperScreen *sit = papers->open(row);
  ASSERT_TRUE(sit);
  EXPECT_EQ(sit->parentWidget(), &student.window) << "pushed as a page";
  ASSERT_TRUE(waitUntil([&] { return !sit->loading(); }));
  ASSERT_FALSE(sit->error()) << sit->error()->toStdString();
  ASSERT_EQ(sit->questions().size(), 2u);
  ASSERT_TRUE(sit->deadline());
  const QDateTime deadline = *sit->deadline();
  sit->choose(0); // right
  sit->goNext();
  sit->choose(2); // wrong first
  sit->choose(1); // then right: the newest answer must be what the server keeps
  ASSERT_TRUE(waitUntil([&] { return !sit->saver()->busy(); }));
  EXPECT_FALSE(sit->saver()->lastFailed());

  // the client is killed; the paper opened again resumes the server's attempt
  delete sit;
  sit = nullptr;
  const std::vector<Json> again = test::run(student.erp().myOnlineExams());
  const Json resumed = *rowTitled(again, u"Road test quiz"_s);
  EXPECT_EQ(paperRowView(resumed).chip, u"Resume"_s);
  auto *back = student.show(new SitPaperScreen(paperRowView(resumed).sit));
  ASSERT_TRUE(waitUntil([&] { return !back->loading(); }));
  ASSERT_FALSE(back->error());
  EXPECT_EQ(back->deadline(), deadline) << "the countdown runs from the server's start, not from this opening";
  ASSERT_EQ(back->answers().size(), 2);
  const QString q1 = QString::fromStdString(back->questions()[1]["id"].get<std::string>());
  EXPECT_EQ(back->answers().value(q1), 1) << "the newest answer was saved, not an older one";

  // the first hand-in reaches the server but its reply is lost; trying again counts it once
  student.lossy->loseSubmit = true;
  bool handedIn = false;
  QObject::connect(back, &SitPaperScreen::handedIn, [&] { handedIn = true; });
  (void)back->submit();
  ASSERT_TRUE(answerDialog(u"confirmDialog"_s, u"confirmOk"_s));
  ASSERT_TRUE(waitUntil([&] { return !back->submitting() && lastSnack().startsWith(u"Could not hand in: "_s); }))
      << lastSnack().toStdString();
  EXPECT_EQ(back->answers().size(), 2) << "nothing typed is lost";
  (void)back->submit(false); // the snack bar's Retry
  QDialog *score = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (score = openDialog(u"handedInDialog"_s)) != nullptr; })) << lastSnack().toStdString();
  EXPECT_TRUE(shownTexts(score).contains(u"2 / 2"_s)) << shownTexts(score).join(u" | "_s).toStdString();
  EXPECT_TRUE(shownTexts(score).contains(u"Passed · pass 2"_s));
  score->findChild<QPushButton *>(u"backToQuizzes"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return handedIn; }));
  EXPECT_EQ(student.lossy->submits, 2);

  // one attempt, handed in once, scored 2 of 2
  const std::vector<Json> results = test::run(principal.erp().onlineExamResults(paperId));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["status"], "submitted");
  EXPECT_EQ(results[0]["score"], 2);
  const Json done = *rowTitled(test::run(student.erp().myOnlineExams()), u"Road test quiz"_s);
  EXPECT_EQ(paperRowView(done).chip, u"2/2 · Passed"_s);
  EXPECT_THROW(test::run(student.erp().startAttempt(paperId)), ApiError) << "a handed-in paper is not sat again";

  // her result stands on the pass mark she sat under: raising it on the settings sheet after her
  // hand-in is refused in words, while the sheet saved with the pass mark as it was goes through
  const auto editSheet = [&] {
    auto *edit = new OnlineExamSheet(*listed, list);
    edit->show();
    EXPECT_TRUE(waitUntil([&] { return edit->ready(); }));
    return edit;
  };
  auto *raise = editSheet();
  raise->passField()->setText(u"3"_s);
  clearLastSnack();
  test::run(raise->save());
  EXPECT_EQ(lastSnack(), u"Could not save: Pupils have already handed this paper in: its pass mark stays as it was."_s);
  EXPECT_FALSE(raise->value().has_value());
  delete raise;
  auto *rename = editSheet();
  rename->titleField()->setText(u"Road test quiz, term 1"_s);
  test::run(rename->save());
  EXPECT_TRUE(rename->value().has_value()) << lastSnack().toStdString();
  delete rename;
  const std::vector<Json> after = test::run(principal.erp().onlineExamResults(paperId));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["passed"], true);
  const Json still = *rowTitled(test::run(student.erp().myOnlineExams()), u"Road test quiz, term 1"_s);
  EXPECT_EQ(paperRowView(still).chip, u"2/2 · Passed"_s);
  EXPECT_EQ(paperRowView(still).paper["pass_marks"], 2);
}

TEST_F(OnlineExamsE2e, StudentAndParentSeeTheirFormalExams) {
  Seat student(standin.port(), "student");
  auto *mine = student.show(new MyExamsScreen(false));
  ASSERT_TRUE(waitUntil([&] { return !mine->loading(); }));
  ASSERT_FALSE(mine->error()) << mine->error()->toStdString();
  EXPECT_FALSE(mine->exams().empty());
  Seat parent(standin.port(), "parent");
  auto *child = parent.show(new MyExamsScreen(true));
  ASSERT_TRUE(waitUntil([&] { return !child->loading() && child->childId(); }));
  ASSERT_FALSE(child->error()) << child->error()->toStdString();
  EXPECT_FALSE(child->exams().empty());
  // cards laid into a shown column appear on the next turn of the event loop
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(child).filter(u"Half Yearly"_s).isEmpty(); }))
      << shownTexts(child).join(u" | "_s).toStdString();
}

} // namespace
