/*
 * Draws a screen that loads its data through a coroutine, switching one stack between failure,
 * loading, empty and content pages. reload() is the centre: it takes a ticket, awaits the
 * subclass's fetch(), drops the result if the screen is gone or a newer load has begun, then
 * either shows the failure or hands the data to present(). The flags error_, presented_ and
 * emptyAsked_ decide which page may show, and an error outranks the other two. The first show
 * starts a load by itself, unless reload() was called before.
 */
#include "features/common/loading_screen.h"

#include "core/net/api_error.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <utility>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {

QLabel *centredLine(const QString &name, QWidget *parent) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  // Plain text, so markup inside an error message shows as typed.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(kvFont(13));
  setTextColor(l, Kv::muted);
  return l;
}

// A button never hidden shows with its page: only a hidden one is shown again, which spares the
// style's work at every screen's construction.
void showWithPage(QWidget *w, bool shown) {
  // Qt sets this attribute once a widget has been shown or hidden by an explicit call.
  if (shown && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
  w->setVisible(shown);
}

// One part of stretch here and two parts added by the callers at the end put the lines above the
// middle: 300 spare pixels split into 100 above and 200 below.
QVBoxLayout *statePage(QWidget *page) {
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 34, 16, 34);
  box->setSpacing(10);
  box->addStretch(1);
  return box;
}

} // namespace

LoadingScreen::LoadingScreen(QWidget *parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(u"busy"_s);
  // An empty range makes the bar run as a busy indicator without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  progress_->setAccessibleName(u"Loading"_s);
  progress_->hide();
  column_->addWidget(progress_);

  // the failure of a reload over data that stays shown
  failureNote_ = new QWidget(this);
  failureNote_->setObjectName(u"loadFailureNote"_s);
  failureNote_->setAttribute(Qt::WA_StyledBackground);
  // The selector names the object, so the fill and border stay off the label and button inside.
  failureNote_->setStyleSheet(u"QWidget#loadFailureNote { background: %1; border-bottom: 1px solid %2; }"_s.arg(
      kvCss(Kv::dangerFill), kvCss(Kv::rim)));
  auto *noteLine = new QHBoxLayout(failureNote_);
  noteLine->setContentsMargins(16, 8, 12, 8);
  noteLine->setSpacing(10);
  auto *noteGlyph = new QLabel(failureNote_);
  noteGlyph->setPixmap(kvPixmap(KvIcon::cloudOff, Kv::danger, 18, devicePixelRatioF()));
  noteLine->addWidget(noteGlyph, 0, Qt::AlignTop);
  failureNoteText_ = new QLabel(failureNote_);
  failureNoteText_->setObjectName(u"loadErrorNote"_s);
  failureNoteText_->setTextFormat(Qt::PlainText);
  failureNoteText_->setWordWrap(true);
  failureNoteText_->setFont(kvFont(12.5));
  setTextColor(failureNoteText_, Kv::danger);
  noteLine->addWidget(failureNoteText_, 1);
  noteRetry_ = new QPushButton(u"Retry"_s, failureNote_);
  noteRetry_->setObjectName(u"noteRetry"_s);
  noteRetry_->setAccessibleName(u"Retry"_s);
  noteRetry_->setProperty("kind", u"text"_s);
  noteLine->addWidget(noteRetry_, 0, Qt::AlignVCenter);
  failureNote_->hide();
  column_->addWidget(failureNote_);

  stack_ = new QStackedWidget(this);

  // the failure page stays the stack's first page: a screen without content shows it blank
  // until its first load starts, as before
  failure_ = new QWidget(stack_);
  failure_->setObjectName(u"loadFailure"_s);
  auto *failureBox = statePage(failure_);
  auto *glyph = new QLabel(failure_);
  glyph->setPixmap(kvPixmap(KvIcon::cloudOff, Kv::muted, 30, devicePixelRatioF()));
  glyph->setAlignment(Qt::AlignCenter);
  failureBox->addWidget(glyph);
  failureText_ = centredLine(u"loadError"_s, failure_);
  failureBox->addWidget(failureText_);
  retry_ = new QPushButton(u"Retry"_s, failure_);
  retry_->setObjectName(u"retry"_s);
  retry_->setAccessibleName(u"Retry"_s);
  retry_->setProperty("kind", u"outlined"_s);
  retry_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  failureBox->addWidget(retry_, 0, Qt::AlignHCenter);
  failureBox->addStretch(2);
  stack_->addWidget(failure_);

  loading_ = new QWidget(stack_);
  loading_->setObjectName(u"loadingPage"_s);
  auto *loadingBox = statePage(loading_);
  spinner_ = new QProgressBar(loading_);
  spinner_->setObjectName(u"loadingSpinner"_s);
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setMaximumWidth(240);
  spinner_->setAccessibleName(u"Loading"_s);
  loadingBox->addWidget(spinner_, 0, Qt::AlignHCenter);
  loadingLine_ = centredLine(u"loadingText"_s, loading_);
  loadingLine_->hide();
  loadingBox->addWidget(loadingLine_);
  loadingBox->addStretch(2);
  stack_->addWidget(loading_);

  empty_ = new QWidget(stack_);
  empty_->setObjectName(u"loadEmpty"_s);
  auto *emptyBox = statePage(empty_);
  emptyGlyph_ = new QLabel(empty_);
  emptyGlyph_->setAlignment(Qt::AlignCenter);
  emptyBox->addWidget(emptyGlyph_);
  emptyTitle_ = centredLine(u"loadEmptyTitle"_s, empty_);
  emptyTitle_->setFont(kvFont(15, QFont::DemiBold));
  setTextColor(emptyTitle_, Kv::ink);
  emptyBox->addWidget(emptyTitle_);
  emptyText_ = centredLine(u"loadEmptyText"_s, empty_);
  emptyBox->addWidget(emptyText_);
  emptyAction_ = new QPushButton(empty_);
  emptyAction_->setObjectName(u"loadEmptyAction"_s);
  emptyAction_->setProperty("kind", u"outlined"_s);
  emptyAction_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  emptyBox->addWidget(emptyAction_, 0, Qt::AlignHCenter);
  emptyBox->addStretch(2);
  // Connected once and reading the stored callback at the click, so repeated showEmpty() calls
  // swap the action without piling up connections.
  connect(emptyAction_, &QPushButton::clicked, this, [this] {
    if (onEmptyAction_) onEmptyAction_();
  });
  stack_->addWidget(empty_);
  column_->addWidget(stack_, 1);

  refresh_ = new QToolButton(this);
  refresh_->setObjectName(u"refresh"_s);
  refresh_->setIcon(kvIcon(KvIcon::refresh, Kv::ink, 22));
  refresh_->setIconSize({22, 22});
  refresh_->setToolTip(u"Refresh"_s);
  refresh_->setAccessibleName(u"Refresh"_s);
  refresh_->setAutoRaise(true);
  refresh_->hide(); // shown once a screen places it

  auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // F5 works while the focus is on this screen or a widget inside it.
  f5->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f5, &QShortcut::activated, this, [this] {
    if (refreshable_) askedReload();
  });
  connect(refresh_, &QToolButton::clicked, this, &LoadingScreen::askedReload);
  connect(retry_, &QPushButton::clicked, this, &LoadingScreen::askedReload);
  connect(noteRetry_, &QPushButton::clicked, this, &LoadingScreen::askedReload);
}

// what the user asks for (F5, Refresh, Retry) reads past the GET cache
void LoadingScreen::askedReload() {
  refreshAsked_ = true;
  // The returned task is let go: a QCoro task starts at once and runs on without anyone awaiting
  // it.
  reload();
}

LoadingScreen::State LoadingScreen::state() const {
  // The error is cleared only when a later fetch succeeds, so the state stays error during a retry
  // and also while older data is still shown under the failure note.
  if (error_) return State::error;
  if (!presented_) return State::loading;
  return emptyAsked_ ? State::empty : State::filled;
}

QString LoadingScreen::failureText(const QString &message) const {
  // A fixed sentence replaces the message altogether; without one, "timeout" becomes "Could not
  // load: timeout".
  return sentence_ ? *sentence_ : u"Could not load: "_s + message;
}

// Goes to the top of the column, above the progress bar.
void LoadingScreen::setHeader(QWidget *header) { column_->insertWidget(0, header); }

void LoadingScreen::setToolbar(QWidget *toolbar) {
  if (toolbar_) {
    column_->removeWidget(toolbar_);
    toolbar_->deleteLater();
  }
  toolbar_ = toolbar;
  // Placed by the note's current index, so the toolbar stays between the progress bar and the note
  // whether or not a header was added.
  column_->insertWidget(column_->indexOf(failureNote_), toolbar_);
}

void LoadingScreen::setContent(QWidget *content) {
  if (content_) {
    stack_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = content;
  stack_->insertWidget(0, content_);
  // Content set during the first load waits behind the loading page. Inside present() busy_ is
  // already false, so content set there shows at once.
  const bool onLoadingPage = stack_->currentWidget() == loading_ && busy_ && !presented_;
  if (!error_ && !emptyAsked_ && !onLoadingPage) stack_->setCurrentWidget(content_);
}

void LoadingScreen::setFailureSentence(const QString &sentence) { sentence_ = sentence; }

void LoadingScreen::setRetry(const QString &label, RetryShape shape) {
  const bool shown = shape != RetryShape::none && !label.isEmpty();
  const QString kind = shape == RetryShape::line ? u"text"_s : u"outlined"_s;
  // Compared before the property is overwritten below.
  const bool restyled = retry_->property("kind").toString() != kind;
  retry_->setText(label);
  retry_->setAccessibleName(label);
  retry_->setProperty("kind", kind);
  showWithPage(retry_, shown);
  noteRetry_->setText(label);
  noteRetry_->setAccessibleName(label);
  showWithPage(noteRetry_, shown);
  // a restyled button picks up its kind's look; one that keeps its kind keeps its look
  if (restyled) {
    retry_->style()->unpolish(retry_);
    retry_->style()->polish(retry_);
  }
}

void LoadingScreen::setLoadingText(const QString &text) {
  // A text here also makes reload() show the loading page before the first data on a screen that
  // already has content.
  loadingText_ = text;
  spinner_->setAccessibleName(text.isEmpty() ? u"Loading"_s : text);
  progress_->setAccessibleName(text.isEmpty() ? u"Loading"_s : text);
  loadingLine_->setText(text);
  loadingLine_->setVisible(!text.isEmpty());
}

// Matters for nested screens: two enabled F5 shortcuts that both cover the focus are ambiguous to
// Qt, and neither would fire activated.
void LoadingScreen::setRefreshable(bool on) {
  refreshable_ = on;
  // a screen that refreshes in its own way takes F5 itself
  for (QShortcut *key : findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly)) key->setEnabled(on);
  if (!on) refresh_->hide();
}

void LoadingScreen::showEmpty(const EmptyState &state) {
  // reload() clears this flag just before present() and reads it right after, so calling
  // showEmpty() from present() keeps the empty page up.
  emptyAsked_ = true;
  emptyGlyph_->setVisible(state.icon.has_value());
  if (state.icon) emptyGlyph_->setPixmap(kvPixmap(*state.icon, Kv::muted, 30, devicePixelRatioF()));
  emptyTitle_->setText(state.title);
  emptyTitle_->setVisible(!state.title.isEmpty());
  emptyText_->setText(state.text);
  emptyText_->setVisible(!state.text.isEmpty());
  // Without a title the text becomes the accessible name and the description stays blank, so it is
  // not announced twice.
  empty_->setAccessibleName(state.title.isEmpty() ? state.text : state.title);
  empty_->setAccessibleDescription(state.title.isEmpty() ? QString() : state.text);
  onEmptyAction_ = state.action;
  // The button needs both a callback and a label.
  const bool act = state.action && !state.actionLabel.isEmpty();
  emptyAction_->setText(state.actionLabel);
  emptyAction_->setAccessibleName(state.actionLabel);
  emptyAction_->setVisible(act);
  // While an error stands, the page is prepared but not shown.
  if (!error_) showPage(empty_);
}

void LoadingScreen::showingKept() {
  // Counts data put up outside reload() as presented: the next load skips the loading page, and a
  // failure can become a note over that data.
  presented_ = true;
  if (!error_ && !emptyAsked_ && content_) showPage(content_);
}

void LoadingScreen::showContent() {
  emptyAsked_ = false;
  if (!error_ && content_) showPage(content_);
}

void LoadingScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // reload() sets started_ as well, so a screen loaded before it is first shown does not load
  // twice.
  if (!started_) {
    started_ = true;
    reload();
  }
}

void LoadingScreen::showPage(QWidget *page) { stack_->setCurrentWidget(page); }

void LoadingScreen::setBusy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  // Only the button is blocked. F5 can still start another load, which then takes over by its
  // ticket.
  refresh_->setEnabled(!busy);
}

void LoadingScreen::noteFailure(const QString &sentence) {
  failureNoteText_->setText(sentence);
  failureNote_->setAccessibleName(sentence);
  failureNote_->show();
}

void LoadingScreen::showFailure(const QString &text) {
  // Set before anything is shown or emitted, so slots on failed() already see the error state.
  error_ = text;
  // The note is used only where the screen keeps its data and has some; a first load that fails
  // gets the whole page.
  if (keepOnFailure_ && presented_) {
    noteFailure(text);
    Q_EMIT failed(text);
    return;
  }
  failureText_->setText(text);
  failure_->setAccessibleName(text);
  showPage(failure_);
  Q_EMIT failed(text);
}

// For work that outlasts one load: the returned check turns false when a newer load starts or the
// screen is destroyed. The pointer is tested first, because the generation counter lives in the
// screen.
std::function<bool()> LoadingScreen::loadIsCurrent() const {
  QPointer<const LoadingScreen> self(this);
  const std::uint64_t ticket = generation_.current();
  return [self, ticket] { return self && self->generation_.isCurrent(ticket); };
}

QCoro::Task<void> LoadingScreen::reload() {
  started_ = true;
  // If a second load starts while the first still waits, the first one's ticket is out of date and
  // its answer is dropped, whichever arrives first.
  const auto ticket = generation_.next();
  setBusy(true);
  // before the first data: the loading page where the screen asks for it
  if (!presented_ && (!content_ || !loadingText_.isEmpty())) showPage(loading_);
  // Set before fetch() runs, so the fetch can read it. The request is used up here, and the next
  // reload is an ordinary one unless the user asks again.
  freshRead_ = std::exchange(refreshAsked_, false);
  // The screen can be destroyed during the await. This pointer lives in the coroutine's frame, so
  // it can still be tested afterwards.
  QPointer<LoadingScreen> self(this);
  Json data;
  std::optional<QString> problem;
  try {
    data = co_await fetch();
  } catch (const ApiError &e) {
    // Failures are only recorded here; no member may be touched until the two checks below have
    // passed.
    problem = e.message;
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  } catch (...) {
    problem = u"Something went wrong."_s;
  }
  if (!self) co_return;
  if (!generation_.isCurrent(ticket)) co_return; // a newer load owns the screen now
  // Comes after the ticket check: an outdated load must not switch off the busy bar of the one
  // that replaced it.
  setBusy(false);
  if (problem) {
    showFailure(failureText(*problem));
    co_return;
  }
  // Cleared before present(), because showEmpty() and showContent() leave the page alone while an
  // error is set.
  error_.reset();
  failureNote_->hide();
  emptyAsked_ = false;
  try {
    present(data);
  } catch (const std::exception &e) {
    // data the screen cannot read fails like a load, not like a crash
    showFailure(failureText(QString::fromUtf8(e.what())));
    co_return;
  }
  // Set only once present() has returned. If it throws on the first load, the screen still counts
  // as without data and shows the full failure page.
  presented_ = true;
  if (!emptyAsked_ && content_) showPage(content_);
  // Emitted last, with the page and state already settled for whoever listens.
  Q_EMIT loaded();
}

} // namespace kavrel
