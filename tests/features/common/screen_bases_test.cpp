#include "core/net/api_error.h"
#include "features/common/form_sheet.h"
#include "features/common/loading_screen.h"
#include "features/common/snack.h"
#include "support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorofuture.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

// Each load waits on a promise the test keeps.
class ProbeScreen : public LoadingScreen {
public:
  ProbeScreen() {
    shown = new QLabel;
    setContent(shown);
  }
  std::deque<std::shared_ptr<QPromise<Json>>> waiting;
  QStringList presented;
  QLabel *shown;

  void answer(std::size_t i, Json value) {
    waiting[i]->addResult(value);
    waiting[i]->finish();
    settle();
  }
  void fail(std::size_t i, const ApiError &e) {
    waiting[i]->setException(std::make_exception_ptr(e));
    waiting[i]->finish();
    settle();
  }

protected:
  QCoro::Task<Json> fetch() override {
    auto promise = std::make_shared<QPromise<Json>>();
    promise->start();
    waiting.push_back(promise);
    QFuture<Json> future = promise->future();
    Json data = co_await future;
    co_return data;
  }
  void present(const Json &data) override {
    presented << qs(data.get<std::string>());
    shown->setText(presented.last());
  }
};

QWidget *visibleChild(QWidget *root, const QString &name) {
  auto *w = root->findChild<QWidget *>(name);
  return w && w->isVisibleTo(root) ? w : nullptr;
}

} // namespace

TEST(LoadingScreen, FailureShowsCouldNotLoadWithRetry) {
  ProbeScreen screen;
  screen.resize(400, 300);
  screen.show(); // the first show starts the load
  ASSERT_EQ(screen.waiting.size(), 1u);
  EXPECT_TRUE(screen.busy());
  screen.fail(0, ApiError(0, ApiError::noAnswer));
  EXPECT_FALSE(screen.busy());
  ASSERT_TRUE(screen.error());
  EXPECT_TRUE(screen.error()->startsWith(u"Could not load"_s));
  EXPECT_TRUE(screen.error()->endsWith(ApiError::noAnswer));
  auto *retry = qobject_cast<QPushButton *>(visibleChild(&screen, u"retry"_s));
  ASSERT_TRUE(retry);
  EXPECT_TRUE(screen.findChild<QLabel *>(u"loadError"_s)->text().startsWith(u"Could not load"_s));

  retry->click();
  ASSERT_EQ(screen.waiting.size(), 2u);
  screen.answer(1, "fresh");
  EXPECT_FALSE(screen.error());
  EXPECT_EQ(screen.presented, QStringList{u"fresh"_s});
  EXPECT_FALSE(visibleChild(&screen, u"retry"_s));
  EXPECT_TRUE(screen.shown->isVisibleTo(&screen));
}

TEST(LoadingScreen, ANewerLoadVoidsAnOlderOne) {
  ProbeScreen screen;
  screen.reload();
  screen.reload();
  ASSERT_EQ(screen.waiting.size(), 2u);
  screen.answer(1, "newer");
  EXPECT_FALSE(screen.busy());
  screen.answer(0, "older");
  EXPECT_EQ(screen.presented, QStringList{u"newer"_s});

  // a stale failure does not cover fresh data either
  screen.reload();
  screen.reload();
  screen.answer(3, "latest");
  screen.fail(2, ApiError(500, u"boom"_s));
  EXPECT_FALSE(screen.error());
  EXPECT_EQ(screen.presented.last(), u"latest"_s);
}

TEST(LoadingScreen, RefreshButtonRunsTheSameLoad) {
  ProbeScreen screen;
  screen.refreshButton()->click();
  EXPECT_EQ(screen.waiting.size(), 1u);
  EXPECT_FALSE(screen.refreshButton()->isEnabled()); // busy
  screen.answer(0, "one");
  EXPECT_TRUE(screen.refreshButton()->isEnabled());
}

TEST(LoadingScreen, DeletedWhileLoading) {
  auto *screen = new ProbeScreen;
  screen->reload();
  auto promise = screen->waiting[0];
  delete screen;
  promise->addResult(Json("late"));
  promise->finish();
  settle(); // nothing is touched after the screen went away
  SUCCEED();
}

namespace {

class NameSheet : public FormSheet {
public:
  explicit NameSheet(QWidget *parent) : FormSheet(u"New house"_s, u"Save"_s, parent) {
    name = addTextField(u"name"_s, u"Name *"_s);
    addTextField(u"colour"_s, u"Colour"_s, u"Red"_s);
  }
  QLineEdit *name;
  QList<Json> sent;
  bool failing = false;

protected:
  std::optional<QString> firstProblem(const Json &v) const override {
    if (v["name"].get<std::string>().empty()) return u"Enter the house name."_s;
    return std::nullopt;
  }
  QCoro::Task<void> submit(Json values) override {
    sent << values;
    if (failing) throw ApiError(500, u"Server busy"_s);
    co_return;
  }
};

} // namespace

TEST(FormSheet, ChecksFirstThenSubmits) {
  QWidget window;
  window.resize(600, 500);
  window.show();
  auto *sheet = new NameSheet(&window);
  int finished = -1;
  QObject::connect(sheet, &QDialog::finished, [&](int r) { finished = r; });
  sheet->open();

  sheet->submitButton()->click();
  settle();
  EXPECT_EQ(sheet->problem(), u"Enter the house name."_s);
  EXPECT_TRUE(sheet->problemLabel()->isVisible());
  EXPECT_TRUE(sheet->sent.isEmpty());

  sheet->name->setText(u"  Tagore "_s);
  sheet->failing = true;
  clearLastSnack();
  sheet->submitButton()->click();
  settle();
  ASSERT_EQ(sheet->sent.size(), 1);
  EXPECT_EQ(sheet->sent[0].dump(), R"({"name":"Tagore","colour":"Red"})");
  EXPECT_EQ(lastSnack(), u"Could not save: Server busy"_s);
  EXPECT_TRUE(sheet->isVisible()); // the form stays
  EXPECT_EQ(sheet->name->text(), u"  Tagore "_s);

  sheet->failing = false;
  sheet->submitButton()->click();
  settle();
  EXPECT_EQ(finished, QDialog::Accepted);
  delete sheet;
}

TEST(OpenAndWait, ADeletedDialogCountsAsDismissed) {
  QWidget window;
  auto *dialog = new QDialog(&window);
  bool done = false;
  int result = -1;
  auto waiter = [](QDialog *d, bool *done, int *result) -> QCoro::Task<void> {
    *result = co_await openAndWait(d);
    *done = true;
  }(dialog, &done, &result);
  delete dialog;
  settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(result, QDialog::Rejected);
}
