/*
 * Checks the shared bases of screens, panels and form sheets that load, show states and submit.
 * The probes' fetch waits on a promise that the test keeps, so a test decides when each load ends,
 * in which order and with what result. Settling afterwards lets the resumed coroutine reach the
 * widgets before they are inspected. The sheet tests drive the submit button and check what was
 * sent, what is shown and where it lies on the screen.
 */
#include "core/net/api_error.h"
#include "features/common/form_sheet.h"
#include "features/common/loading_panel.h"
#include "features/common/loading_screen.h"
#include "features/common/snack.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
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
  // One promise for each load, in the order they started, so waiting[1] is the second load.
  // Entries are not removed, which lets a test answer them out of order and count loads by size.
  std::deque<std::shared_ptr<QPromise<Json>>> waiting;
  QStringList presented;
  QLabel *shown;

  // Finishing the promise is what wakes the fetch waiting on it, and settle then runs the events
  // that carry the data on to present.
  void answer(std::size_t i, Json value) {
    waiting[i]->addResult(value);
    waiting[i]->finish();
    settle();
  }
  // The exception is thrown again at the co_await in fetch, so to the base class it looks as if
  // fetch itself had failed.
  void fail(std::size_t i, const ApiError &e) {
    waiting[i]->setException(std::make_exception_ptr(e));
    waiting[i]->finish();
    settle();
  }

protected:
  QCoro::Task<Json> fetch() override {
    // Shared between this coroutine and the test's list. A test can also take its own copy and so
    // answer after the screen is gone.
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

// isVisibleTo asks whether the widget would be seen if root were shown, so this also works on a
// root that is not. Hidden and missing children both give null.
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
  // The default sentence is a fixed beginning followed by the error's own text.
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
  // The screen is not shown here, so the two reloads are the only loads: 0 is the older and 1 the
  // newer.
  screen.reload();
  screen.reload();
  ASSERT_EQ(screen.waiting.size(), 2u);
  screen.answer(1, "newer");
  // The newest load alone decides whether the screen is busy, although load 0 is still unanswered.
  EXPECT_FALSE(screen.busy());
  screen.answer(0, "older");
  EXPECT_EQ(screen.presented, QStringList{u"newer"_s});

  // a stale failure does not cover fresh data either
  screen.reload();
  // These are loads 2 and 3, so answering 3 first makes the failure of 2 the stale one.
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
  // This copy keeps the promise alive, since the screen's own list is destroyed with it.
  auto promise = screen->waiting[0];
  delete screen;
  promise->addResult(Json("late"));
  promise->finish();
  settle(); // nothing is touched after the screen went away
  SUCCEED();
}

namespace {

// A probe that says "No houses yet." for an empty text and fixes its own failure sentence.
class StatesScreen : public ProbeScreen {
public:
  using LoadingScreen::setFailureSentence;
  using LoadingScreen::setLoadingText;
  using LoadingScreen::setRefreshable;
  using LoadingScreen::setRetry;
  using LoadingScreen::showContent;
  int added = 0;

protected:
  // The base records the text first, and showEmpty then replaces the content with the empty state
  // and its action.
  void present(const Json &data) override {
    ProbeScreen::present(data);
    if (data.get<std::string>().empty())
      showEmpty({.text = u"No houses yet."_s, .title = u"Houses"_s, .actionLabel = u"Add a house"_s, .action = [this] { ++added; }});
  }
};

// Gives an empty string when the label is missing, hidden or no label at all, so a match with real
// text also proves that it is visible.
QString visibleText(QWidget *root, const QString &name) {
  auto *l = qobject_cast<QLabel *>(visibleChild(root, name));
  return l ? l->text() : QString();
}

} // namespace

TEST(LoadingScreen, DrawsEmptyThenFilledAndKeepsTheDataDuringAReload) {
  StatesScreen screen;
  screen.resize(400, 300);
  screen.show();
  EXPECT_EQ(screen.state(), LoadingScreen::State::loading);
  screen.answer(0, "");
  EXPECT_EQ(screen.state(), LoadingScreen::State::empty);
  EXPECT_EQ(visibleText(&screen, u"loadEmptyText"_s), u"No houses yet."_s);
  EXPECT_EQ(visibleText(&screen, u"loadEmptyTitle"_s), u"Houses"_s);
  EXPECT_FALSE(screen.shown->isVisibleTo(&screen));
  // The empty state is announced by its title, not by its longer text.
  EXPECT_EQ(screen.findChild<QWidget *>(u"loadEmpty"_s)->accessibleName(), u"Houses"_s);
  auto *add = qobject_cast<QPushButton *>(visibleChild(&screen, u"loadEmptyAction"_s));
  ASSERT_TRUE(add);
  EXPECT_EQ(add->accessibleName(), u"Add a house"_s);
  add->click();
  EXPECT_EQ(screen.added, 1);

  screen.reload();
  screen.answer(1, "Tagore");
  EXPECT_EQ(screen.state(), LoadingScreen::State::filled);
  EXPECT_TRUE(screen.shown->isVisibleTo(&screen));
  EXPECT_FALSE(visibleChild(&screen, u"loadEmpty"_s));

  // a reload keeps the rows on screen under the busy bar
  screen.reload();
  EXPECT_TRUE(screen.busy());
  EXPECT_EQ(screen.state(), LoadingScreen::State::filled);
  EXPECT_TRUE(screen.shown->isVisibleTo(&screen));
  EXPECT_TRUE(visibleChild(&screen, u"busy"_s));
  screen.answer(2, "Raman");
  EXPECT_EQ(screen.shown->text(), u"Raman"_s);
}

// The failure sentence and retry each screen names; "Retry" where it names none.
TEST(LoadingScreen, TheScreensOwnFailureSentenceAndRetry) {
  // An absent sentence or retry means that its setter is not called, so the first row tests the
  // defaults.
  struct Case {
    std::optional<QString> sentence;
    std::optional<std::pair<QString, RetryShape>> retry;
    QString shownText;
    QString retryText; // empty: no retry drawn
    QString kind;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, u"Could not load: boom"_s, u"Retry"_s, u"outlined"_s},
      {u"Could not load the exams."_s, std::pair{u"Try again"_s, RetryShape::button}, u"Could not load the exams."_s,
       u"Try again"_s, u"outlined"_s},
      {u"Could not load grades."_s, std::pair{u"Pull down to try again"_s, RetryShape::line}, u"Could not load grades."_s,
       u"Pull down to try again"_s, u"text"_s},
      {u"Could not load the datesheet."_s, std::pair{QString(), RetryShape::none}, u"Could not load the datesheet."_s,
       QString(), QString()},
  };
  for (const Case &c : cases) {
    StatesScreen screen;
    if (c.sentence) screen.setFailureSentence(*c.sentence);
    if (c.retry) screen.setRetry(c.retry->first, c.retry->second);
    screen.resize(400, 300);
    screen.show();
    screen.fail(0, ApiError(500, u"boom"_s));
    EXPECT_EQ(screen.state(), LoadingScreen::State::error);
    // A screen's own sentence replaces the whole text, error included: "boom" appears only in the
    // row that sets none.
    EXPECT_EQ(screen.error(), c.shownText);
    EXPECT_EQ(visibleText(&screen, u"loadError"_s), c.shownText);
    EXPECT_EQ(screen.findChild<QWidget *>(u"loadFailure"_s)->accessibleName(), c.shownText);
    auto *retry = qobject_cast<QPushButton *>(visibleChild(&screen, u"retry"_s));
    if (c.retryText.isEmpty()) {
      EXPECT_FALSE(retry) << c.shownText.toStdString();
      continue;
    }
    ASSERT_TRUE(retry) << c.shownText.toStdString();
    EXPECT_EQ(retry->text(), c.retryText);
    EXPECT_EQ(retry->accessibleName(), c.retryText);
    // The two shapes differ in style only: a button is drawn outlined and a line as plain text,
    // and both start a load when clicked.
    EXPECT_EQ(retry->property("kind").toString(), c.kind);
    retry->click();
    ASSERT_EQ(screen.waiting.size(), 2u);
    screen.answer(1, "back");
    EXPECT_EQ(screen.state(), LoadingScreen::State::filled);
  }
}

TEST(LoadingScreen, ALoadingPageBeforeTheFirstDataAndNoF5WhereThereIsNoRefresh) {
  StatesScreen screen;
  screen.setLoadingText(u"Loading the datesheet"_s);
  screen.setRefreshable(false);
  screen.resize(400, 300);
  screen.show();
  EXPECT_TRUE(visibleChild(&screen, u"loadingPage"_s));
  EXPECT_EQ(visibleText(&screen, u"loadingText"_s), u"Loading the datesheet"_s);
  EXPECT_EQ(screen.findChild<QWidget *>(u"loadingSpinner"_s)->accessibleName(), u"Loading the datesheet"_s);
  EXPECT_FALSE(screen.shown->isVisibleTo(&screen));
  screen.answer(0, "Tagore");
  EXPECT_FALSE(visibleChild(&screen, u"loadingPage"_s));
  EXPECT_TRUE(screen.shown->isVisibleTo(&screen));
  // A key press reaches the shortcut only in an active window with a focused widget. Without this
  // setup the unchanged count below would prove nothing.
  QApplication::setActiveWindow(&screen);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  screen.shown->setFocusPolicy(Qt::StrongFocus);
  screen.shown->setFocus();
  QTest::keyClick(screen.shown, Qt::Key_F5);
  // Still the one load from show: F5 did nothing while refreshing was off. The same key starts the
  // second load once it is on.
  EXPECT_EQ(screen.waiting.size(), 1u);
  screen.setRefreshable(true);
  QTest::keyClick(screen.shown, Qt::Key_F5);
  EXPECT_EQ(screen.waiting.size(), 2u);
}

namespace {

// The list under a screen's pickers: its own fetch, which the test answers.
struct PanelHost {
  std::deque<std::shared_ptr<QPromise<Json>>> waiting;
  QStringList presented;
  QCoro::Task<Json> fetch() {
    auto promise = std::make_shared<QPromise<Json>>();
    promise->start();
    waiting.push_back(promise);
    QFuture<Json> future = promise->future();
    co_return co_await future;
  }
  void answer(std::size_t i, Json value) {
    waiting[i]->addResult(value);
    waiting[i]->finish();
    settle();
  }
};

} // namespace

TEST(LoadingPanel, LoadsWhenAskedAndDrawsItsOwnStates) {
  PanelHost host;
  // The panel takes its fetch and present as functions instead of overrides. Both refer to host,
  // which is declared first and so outlives the panel.
  LoadingPanel panel([&host] { return host.fetch(); },
                     [&host](LoadingPanel &p, const Json &data) {
                       host.presented << qs(data.get<std::string>());
                       if (host.presented.last().isEmpty()) p.showEmpty({.text = u"No exams for this section yet."_s});
                     });
  panel.setFailureSentence(u"Could not load this section's exams."_s);
  panel.setLoadingText(u"Loading exams"_s);
  panel.resize(400, 300);
  panel.show();
  settle();
  EXPECT_TRUE(host.waiting.empty()); // nothing until the screen asks
  EXPECT_FALSE(visibleChild(&panel, u"loadFailure"_s));
  panel.reload();
  EXPECT_TRUE(visibleChild(&panel, u"loadingPage"_s));
  host.answer(0, "");
  EXPECT_EQ(panel.state(), LoadingScreen::State::empty);
  EXPECT_EQ(visibleText(&panel, u"loadEmptyText"_s), u"No exams for this section yet."_s);
  panel.reload();
  // Fails the second load by hand, in the same way as ProbeScreen::fail.
  host.waiting[1]->setException(std::make_exception_ptr(ApiError(500, u"boom"_s)));
  host.waiting[1]->finish();
  settle();
  EXPECT_EQ(visibleText(&panel, u"loadError"_s), u"Could not load this section's exams."_s);
  qobject_cast<QPushButton *>(visibleChild(&panel, u"retry"_s))->click();
  host.answer(2, "Unit Test");
  EXPECT_EQ(panel.state(), LoadingScreen::State::filled);
  // Two entries from three loads: the failed one in the middle was never presented.
  EXPECT_EQ(host.presented, (QStringList{QString(), u"Unit Test"_s}));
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
  // A sentence stops the sheet before submit is called; nullopt lets the values go on.
  std::optional<QString> firstProblem(const Json &v) const override {
    if (v["name"].get<std::string>().empty()) return u"Enter the house name."_s;
    return std::nullopt;
  }
  QCoro::Task<void> submit(Json values) override {
    // Recorded before the throw, so a failed attempt counts as sent too.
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
  // The name is trimmed on its way out while the field keeps its blanks, as checked below. The
  // keys follow the order in which the fields were added.
  EXPECT_EQ(sheet->sent[0].dump(), R"({"name":"Tagore","colour":"Red"})");
  EXPECT_EQ(lastSnack(), u"Could not save: Server busy"_s);
  EXPECT_TRUE(sheet->isVisible()); // the form stays
  EXPECT_EQ(sheet->name->text(), u"  Tagore "_s);

  sheet->failing = false;
  sheet->submitButton()->click();
  settle();
  // The sheet closes as accepted only after a submit that did not throw; until then finished would
  // still be -1.
  EXPECT_EQ(finished, QDialog::Accepted);
  delete sheet;
}

TEST(FormSheet, ItsSentenceTakesItsOwnRoomAndItsFailureShowsAboveIt) {
  QWidget window;
  window.resize(390, 560);
  window.show();
  auto *sheet = new NameSheet(&window);
  QList<QLineEdit *> fields;
  // Eight more fields make the form too tall for a window 560 high, so that it has to scroll.
  for (int i = 0; i < 8; ++i)
    fields << sheet->addTextField(u"line"_s + QString::number(i), u"Address line"_s);
  sheet->open();
  settle();
  // Counts only vertical bars that are visible and have somewhere to scroll to, as a sheet may own
  // bars that do nothing.
  const auto scrollBarsShown = [&] {
    int shown = 0;
    for (const QScrollBar *bar : sheet->findChildren<QScrollBar *>())
      if (bar->orientation() == Qt::Vertical && bar->isVisible() && bar->maximum() > bar->minimum()) ++shown;
    return shown;
  };
  const QRect windowRect(window.mapToGlobal(QPoint(0, 0)), window.size());
  // The widget must lie within the window, compared in global coordinates, and within the sheet
  // itself; either one alone could leave it cut off by the other.
  const auto inView = [&](const QWidget *w) {
    return windowRect.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())) &&
           sheet->rect().contains(QRect(w->mapTo(sheet, QPoint(0, 0)), w->size()));
  };
  EXPECT_EQ(scrollBarsShown(), 1) << "the fields scroll, in the sheet's one scroll area";

  // The name is still empty, so this click brings up the sentence and sends nothing.
  sheet->submitButton()->click();
  settle();
  ASSERT_TRUE(sheet->problemLabel()->isVisible());
  EXPECT_EQ(scrollBarsShown(), 1) << "the sentence grows no second scroll bar";
  EXPECT_TRUE(inView(sheet->problemLabel()));
  EXPECT_TRUE(inView(sheet->submitButton())) << "the main button stays in view";
  // The label must be at least as tall as its text needs when wrapped at its present width, or the
  // last lines would be cut.
  EXPECT_GE(sheet->problemLabel()->height(),
            sheet->problemLabel()->heightForWidth(sheet->problemLabel()->width()));
  for (const QLineEdit *f : fields)
    EXPECT_GE(f->height(), f->minimumSizeHint().height()) << "the fields keep their height";

  // a failed send: the snack bar lies above the sheet, over none of its buttons
  sheet->name->setText(u"Tagore"_s);
  sheet->failing = true;
  sheet->submitButton()->click();
  settle();
  // Looked up among the window's direct children only, so a snack placed inside the sheet would
  // not be found.
  auto *bar = window.findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(bar && bar->isVisible());
  // The lower edge of the bar may touch the top of the sheet's frame but not pass it.
  EXPECT_LE(bar->mapToGlobal(QPoint(0, bar->height())).y(), sheet->frameGeometry().top());
  EXPECT_GE(bar->y(), 0);
  hideSnack(sheet);
  EXPECT_FALSE(bar->isVisible());
  delete sheet;
}

TEST(OpenAndWait, ADeletedDialogCountsAsDismissed) {
  QWidget window;
  auto *dialog = new QDialog(&window);
  bool done = false;
  // Starts at a value other than Rejected, so the check below shows that a result was really
  // written.
  int result = -1;
  // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
  // coroutine's frame, while captures would live in the lambda object, which is gone after this
  // statement, before the coroutine resumes.
  auto waiter = [](QDialog *d, bool *done, int *result) -> QCoro::Task<void> {
    *result = co_await openAndWait(d);
    *done = true;
  }(dialog, &done, &result);
  // The dialog goes away without emitting a normal answer, and the waiting coroutine still has to
  // wake up and end.
  delete dialog;
  settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(result, QDialog::Rejected);
}
