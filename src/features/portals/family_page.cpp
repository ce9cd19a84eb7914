/*
 * Runs the loads of a family screen through one LoadingPanel and swaps the drawn page inside a
 * scroll area that stays in place. load() asks the panel to reload, the panel calls fetchBody(),
 * which numbers the load and awaits the subclass's read(), and the panel's second callback then
 * calls draw(), which hands its widget to setPage(). A read that cannot finish leaves through
 * fail(), whose exception ends the load.
 */
#include "features/portals/family_page.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

FamilyPage::FamilyPage(const QString &objectName, int readableWidth, std::optional<QString> title, QWidget *parent)
    : QWidget(parent), readableWidth_(readableWidth) {
  setObjectName(objectName);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The helper also installs F5 on this page, so it is called even without a title, when the
  // button itself stays hidden.
  QToolButton *refreshButton = familyRefreshButton(this, [this] { (void)refresh(); });
  if (title) column->addWidget(new KvAppBar({.title = *title, .actions = {refreshButton}}, this));
  else refreshButton->hide();
  // loaded_ is set before draw(), because a draw() that calls setEmpty() for the first load would
  // otherwise be ignored.
  body_ = new LoadingPanel([this] { return fetchBody(); }, [this](LoadingPanel &, const Json &) {
    loaded_ = true;
    draw();
  }, this);
  body_->setObjectName(u"familyBody"_s);
  body_->setRetry(u"Pull down to try again"_s, RetryShape::line);
  // A sentence that came through fail() is shown as it stands; another error's message gets the
  // prefix.
  body_->setFailureText([this](const QString &message) {
    return sentences_.contains(message) ? message : u"Could not load: "_s + message;
  });
  holder_ = new QWidget;
  auto *holder = new QVBoxLayout(holder_);
  holder->setContentsMargins(0, 0, 0, 0);
  scroll_ = readableScroll(holder_, readableWidth);
  body_->setContent(scroll_);
  column->addWidget(body_, 1);
}

bool FamilyPage::busy() const { return body_->busy() || body_->state() == LoadingScreen::State::loading; }

const std::optional<QString> &FamilyPage::error() const { return body_->error(); }

QCoro::Task<void> FamilyPage::load(bool fresh) {
  // The panel's fetch callback takes no arguments, so the wish for a fresh read waits in this flag
  // until fetchBody() picks it up.
  freshNext_ = fresh;
  return body_->reload();
}

// the panel's load: the screen's reads under a ticket of their own
QCoro::Task<Json> FamilyPage::fetchBody() {
  // Taking the flag also clears it, so one refresh does not make later loads fresh.
  const bool fresh = std::exchange(freshNext_, false) || body_->freshRead();
  // Counted up before read() starts, so that read() sees its own number in ticket() and an older
  // read fails current().
  ++ticket_;
  co_await read(fresh);
  co_return Json();
}

void FamilyPage::fail(const QString &sentence) {
  sentences_.insert(sentence);
  throw std::runtime_error(sentence.toStdString());
}

void FamilyPage::setEmpty(const std::optional<EmptyState> &empty) {
  if (!loaded_) return; // nothing is known to be empty before the first load
  if (empty) body_->showEmpty(*empty);
  else body_->showContent();
}

void FamilyPage::setControls(QWidget *controls) {
  body_->setToolbar(controls ? readableBand(controls, readableWidth_) : new QWidget);
}

QProgressBar *familyBusyBar(const QString &objectName, const QString &spoken) {
  auto *b = new QProgressBar;
  b->setObjectName(objectName);
  // An empty range makes Qt draw a moving bar with no percentage.
  b->setRange(0, 0);
  b->setFixedHeight(3);
  b->setTextVisible(false);
  b->setAccessibleName(spoken);
  return b;
}

QToolButton *familyRefreshButton(QWidget *owner, std::function<void()> refresh) {
  auto *button = new QToolButton(owner);
  button->setObjectName(u"refresh"_s);
  button->setIcon(QIcon(kvPixmap(KvIcon::refresh, Kv::ink, 20, 2.0)));
  button->setToolTip(u"Refresh"_s);
  button->setAccessibleName(u"Refresh"_s);
  QObject::connect(button, &QToolButton::clicked, owner, refresh);
  auto *f5 = new QShortcut(QKeySequence::Refresh, owner);
  QObject::connect(f5, &QShortcut::activated, owner, refresh);
  return button;
}

void FamilyPage::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  start();
}

void FamilyPage::scheduleDraw() {
  if (drawPending_) return;
  // Several calls in one turn share a single draw, and the flag drops before draw() so that a call
  // made while drawing queues another.
  drawPending_ = true;
  QTimer::singleShot(0, this, [this] {
    drawPending_ = false;
    draw();
  });
}

void FamilyPage::setPage(QWidget *page, bool loading) {
  // Read before the old page leaves, since the scroll range may shrink with it.
  const int scrolled = scroll_->verticalScrollBar()->value();
  if (content_) {
    // Unparenting takes the old page out of the layout now; deletion waits for the event loop, as
    // one of its controls may still be handling a click.
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = page;
  holder_->layout()->addWidget(page);
  scroll_->verticalScrollBar()->setValue(scrolled);
  setProperty("loading", loading);
  Q_EMIT drawn();
}

std::shared_ptr<KavrelApi> FamilyPage::apiFor(bool fresh) const {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) return nullptr;
  return std::make_shared<KavrelApi>(fresh ? app->session->client.fresh() : app->session->client);
}

DashTileGrid *phoneFitTiles(DashTileGrid *grid) {
  for (QPushButton *link : grid->findChildren<QPushButton *>()) {
    // With the Ignored policy the text's width no longer sets the link's, so the grid can narrow
    // it.
    link->setMinimumWidth(1);
    link->setSizePolicy(QSizePolicy::Ignored, link->sizePolicy().verticalPolicy());
    link->setToolTip(plainToolTip(link->text()));
  }
  for (QLabel *label : grid->findChildren<QLabel *>()) {
    label->setMinimumWidth(1);
    label->setWordWrap(true);
  }
  return grid;
}

} // namespace kavrel::portals
