/*
 * Runs one open conversation: it shows the messages, polls for new ones, sends text and files, and
 * offers the message and conversation actions. Pages read from the service go through take() or
 * loadEarlier() into thread_, which holds the merged messages, and from there into model_ for the
 * list. flags_ decides whether the composer or the closed bar is shown, and drawFlags() must run
 * after each change to it. The work is done in coroutines that can outlive the widget, so they
 * hold a QPointer to it and check that after a wait before touching members. close() ends the
 * polling and leaves the screen.
 */
#include "features/messages/thread_screen.h"
#include "features/common/table_export.h"

#include "core/academic/json_read.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/choice_dialog.h"
#include "features/common/comm_changes.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/pdf_view_page.h"
#include "features/common/plain_text.h"
#include "features/common/save_failure.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/messages/report_sheet.h"
#include "features/messages/thread_model.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// Conversations are matched against id_ by this text, and the edit, delete and attachment calls
// are given it too.
QString idText(const Json &m) { return textOf(academic::member(m, "id")); }

// The server's sentence, or ours when it gave none.
QString sentenceOf(const ApiError &e, const QString &fallback) { return e.message.trimmed().isEmpty() ? fallback : e.message; }

QLabel *strip(const QString &text, const char *name, Argb fill) {
  QLabel *l = plainLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  l->setStyleSheet(u"background: %1; padding: 8px 16px; color: %2;"_s.arg(kvCss(fill), kvCss(Kv::ink)));
  return l;
}

// The extension of a pending file for its chip: after the last dot, when that dot is neither
// first nor last.
bool isPdfName(const QString &name) {
  // "scan.PDF" has its dot at 4 of 8 characters and the lowercased rest is "pdf", so it counts.
  // ".pdf" fails because its dot is at 0, and "notes." fails because nothing follows the dot.
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 && dot < name.size() - 1 && name.mid(dot + 1).toLower() == u"pdf";
}

} // namespace

// Reads the flags from one conversation object. The first three need an explicit true, while
// canSend needs an explicit false to be turned off, so an object without "can_send" leaves the
// composer open. Anything but an object gives the default flags.
ThreadFlags ThreadFlags::fromJson(const Json &c) {
  ThreadFlags f;
  if (!c.is_object()) return f;
  f.archived = academic::isTrueAt(c, "archived");
  f.muted = academic::isTrueAt(c, "muted");
  f.blocked = academic::isTrueAt(c, "blocked");
  f.canSend = !academic::isFalseAt(c, "can_send");
  return f;
}

// Builds the column from top to bottom: app bar, muted strip, message panel, composer, closed bar.
// The timers are only set up here; they and the first read start in showEvent(). The three draw
// calls at the end need the widgets above them to exist, and they give the initial height, title
// and visibility.
ThreadScreen::ThreadScreen(QString conversationId, QString name, QString roleLabel, ThreadFlags flags,
                           std::optional<QString> lastSeen, QString draft, QWidget *parent)
    : QWidget(parent), id_(std::move(conversationId)), name_(std::move(name)), roleLabel_(std::move(roleLabel)), flags_(flags),
      lastSeen_(std::move(lastSeen)) {
  setObjectName(u"threadScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *title = new QWidget;
  auto *titleCol = new QVBoxLayout(title);
  titleCol->setContentsMargins(0, 0, 0, 0);
  titleCol->setSpacing(0);
  titleName_ = plainLabel(name_);
  titleName_->setObjectName(u"threadName"_s);
  applyAppBarTitle(titleName_);
  titleName_->setMinimumWidth(40);
  // Ignored drops the label's own width from the layout's sum, so a long name cannot force the
  // window wider; it is cut to the room left, down to the 40 pixels set above.
  titleName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleLine_ = plainLabel();
  titleLine_->setObjectName(u"threadLine"_s);
  titleLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleCol->addWidget(titleName_);
  titleCol->addWidget(titleLine_);
  options_ = kvBarButton(KvIcon::menu, u"conversationOptions"_s, u"Conversation options"_s);
  // The menu is built anew at each click, so that its labels follow flags_ as it is now: Mute or
  // Unmute, Archive or Move back, Block or Unblock. choose() then flips the same flags.
  connect(options_, &QToolButton::clicked, this, [this] {
    QMenu menu(this);
    menu.setObjectName(u"conversationMenu"_s);
    const std::pair<QString, Option> items[] = {{u"Mark unread"_s, Option::unread},
                                                {flags_.muted ? u"Unmute"_s : u"Mute"_s, Option::mute},
                                                {flags_.archived ? u"Move back to conversations"_s : u"Archive"_s, Option::archive},
                                                {u"Report to the principal"_s, Option::report},
                                                {flags_.blocked ? u"Unblock"_s : u"Block"_s, Option::block},
                                                {u"Delete chat"_s, Option::remove}};
    for (const auto &[label, option] : items) {
      QAction *a = menu.addAction(label);
      a->setData(int(option));
    }
    // exec() runs until the menu closes and gives null when the user dismisses it, in which case
    // nothing is chosen. The option travels as an int in the action's data, so the order and
    // wording of the labels can change freely.
    QAction *picked = menu.exec(options_->mapToGlobal(QPoint(0, options_->height())));
    if (picked) (void)choose(Option(picked->data().toInt()));
  });
  column->addWidget(new KvAppBar({.titleWidget = title, .actions = {options_}}, this));

  mutedStrip_ = strip(u"Muted: new messages here do not notify you."_s, "mutedStrip", Kv::brandTint);
  column->addWidget(mutedStrip_);

  // the list's own load states; the composer below stays whatever they show
  panel_ = new LoadingPanel([this] { return fetchNewest(); }, [this](LoadingPanel &, const Json &page) { presentNewest(page); });
  panel_->setObjectName(u"threadPanel"_s);
  panel_->setLoadingText(u"Loading the messages"_s);
  panel_->setFailureSentence(u"Could not load the messages."_s);
  panel_->setRetry(u"Try again"_s);
  panel_->setRefreshable(false);
  auto *content = new QWidget;
  auto *contentCol = new QVBoxLayout(content);
  contentCol->setContentsMargins(0, 0, 0, 0);
  contentCol->setSpacing(0);
  // The button and its failure line share this row, which stays hidden until take() finds that the
  // thread has earlier messages.
  earlierRow_ = new QWidget;
  auto *earlierCol = new QVBoxLayout(earlierRow_);
  earlierCol->setContentsMargins(16, 8, 16, 4);
  earlier_ = new QPushButton(u"Load earlier messages"_s);
  earlier_->setObjectName(u"loadEarlier"_s);
  earlier_->setIcon(kvIcon(KvIcon::refresh, Kv::brand));
  connect(earlier_, &QPushButton::clicked, this, [this] { (void)loadEarlier(); });
  earlierCol->addWidget(earlier_, 0, Qt::AlignHCenter);
  earlierFailure_ = plainLabel();
  earlierFailure_->setObjectName(u"earlierError"_s);
  earlierFailure_->setWordWrap(true);
  earlierFailure_->setAlignment(Qt::AlignHCenter);
  earlierFailure_->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::danger)));
  earlierFailure_->hide();
  earlierCol->addWidget(earlierFailure_);
  earlierRow_->hide();
  contentCol->addWidget(earlierRow_);
  model_ = new ThreadModel(this);
  view_ = new ThreadView;
  view_->setModel(model_);
  // Scrolling near the top loads the next older page by itself, but not after a failure:
  // earlierError_ would otherwise let each scroll repeat a failing request. The button still works
  // then, and as loadEarlier() clears the error first, a successful press turns the automatic
  // loading back on.
  connect(view_, &ThreadView::nearOldest, this, [this] {
    if (thread_.hasEarlier() && !loadingEarlier_ && !earlierError_) (void)loadEarlier();
  });
  connect(view_, &ThreadView::held, this, [this](int row) { (void)holdMessage(row); });
  connect(view_, &ThreadView::attachmentClicked, this, [this](int row, int file) {
    // A copy, so that the message stays valid whatever happens to the model's rows while the
    // attachment is fetched.
    const Json m = model_->at(row);
    int n = 0;
    // The list's attachment number counts only entries that are objects, so the loop must count
    // the same way. With an object, a null and an object, number 1 is the third entry: the null
    // fails is_object() and never reaches n++.
    for (const Json &a : academic::listOr(academic::member(m, "attachments")))
      if (a.is_object() && n++ == file) {
        (void)openAttachment(m, a);
        return;
      }
  });
  contentCol->addWidget(view_, 1);
  panel_->setContent(content);
  column->addWidget(panel_, 1);

  composerBox_ = new QWidget;
  composerBox_->setObjectName(u"composerBox"_s);
  auto *composerCol = new QVBoxLayout(composerBox_);
  composerCol->setContentsMargins(12, 6, 12, 10);
  composerCol->setSpacing(6);
  chips_ = new QHBoxLayout;
  chips_->setSpacing(6);
  composerCol->addLayout(chips_);
  auto *line = new QHBoxLayout;
  attach_ = new QToolButton;
  attach_->setObjectName(u"attach"_s);
  attach_->setIcon(kvIcon(KvIcon::uploadFile, Kv::muted));
  attach_->setToolTip(u"Attach a photo or PDF"_s);
  attach_->setAccessibleName(u"Attach a photo or PDF"_s);
  attach_->setAutoRaise(true);
  connect(attach_, &QToolButton::clicked, this, [this] { (void)attach(); });
  line->addWidget(attach_, 0, Qt::AlignBottom);
  composer_ = new QPlainTextEdit;
  composer_->setObjectName(u"composer"_s);
  composer_->setAccessibleName(u"Message"_s);
  composer_->setPlaceholderText(u"Message..."_s);
  // The draft goes in before textChanged is connected, so it does not resize the field by itself;
  // the fitComposer() call at the end of the constructor does that once.
  composer_->setPlainText(draft);
  composer_->setTabChangesFocus(true);
  composer_->installEventFilter(this);
  connect(composer_, &QPlainTextEdit::textChanged, this, [this] { fitComposer(); });
  line->addWidget(composer_, 1);
  send_ = new QPushButton(u"➤"_s);
  send_->setObjectName(u"send"_s);
  send_->setToolTip(u"Send"_s);
  send_->setAccessibleName(u"Send"_s);
  send_->setFixedSize(40, 40);
  send_->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 20px; font-size: 16px; }"
                       "QPushButton:disabled { background: %2; }"_s.arg(kvCss(Kv::brand), kvCss(Kv::muted)));
  connect(send_, &QPushButton::clicked, this, [this] { (void)send(); });
  line->addWidget(send_, 0, Qt::AlignBottom);
  composerCol->addLayout(line);
  column->addWidget(composerBox_);

  // Takes the composer's place when flags_.canSend is false. Its Unblock button is for a block set
  // by this user; in other cases drawFlags() hides the button and leaves just the sentence.
  closedBar_ = new QWidget;
  closedBar_->setObjectName(u"thread-blocked"_s);
  auto *closedRow = new QHBoxLayout(closedBar_);
  closedRow->setContentsMargins(16, 10, 16, 12);
  auto *lockIcon = new QLabel;
  lockIcon->setPixmap(kvPixmap(KvIcon::lock, Kv::muted, 18));
  closedRow->addWidget(lockIcon);
  closedText_ = plainLabel();
  closedText_->setObjectName(u"closedText"_s);
  closedText_->setWordWrap(true);
  closedRow->addWidget(closedText_, 1);
  unblock_ = new QPushButton(u"Unblock"_s);
  unblock_->setObjectName(u"unblock"_s);
  connect(unblock_, &QPushButton::clicked, this, [this] { (void)setBlocked(false); });
  closedRow->addWidget(unblock_);
  column->addWidget(closedBar_);

  poll_ = new QTimer(this);
  poll_->setInterval(pollMs);
  connect(poll_, &QTimer::timeout, this, [this] { (void)load(true); });
  presence_ = new QTimer(this);
  presence_->setInterval(presenceMs);
  connect(presence_, &QTimer::timeout, this, [this] { (void)refreshPresence(); });

  fitComposer();
  drawTitle();
  drawFlags();
}

// The id of the signed-in user, or an empty string when there is no app scope, session or user.
QString ThreadScreen::me() const {
  AppScope *app = AppScope::of(this);
  return app && app->session && app->session->user() ? app->session->user()->id : QString();
}

// A widget can be shown many times, for example when a page above it goes away, so started_ lets
// only the first showing begin the reads and timers. The model is told who the user is before the
// first read, since it needs that to tell own messages from theirs.
void ThreadScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  model_->setMe(me());
  (void)panel_->reload();
  poll_->start();
  // Without a last-seen time from the caller the title would lack it until the first tick of the
  // presence timer, so it is asked for at once.
  if (!lastSeen_) (void)refreshPresence();
  presence_->start();
  composer_->setFocus();
}

bool ThreadScreen::eventFilter(QObject *watched, QEvent *event) {
  if (watched == composer_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter sends; Shift+Enter starts a new line
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
      (void)send();
      // The key is swallowed even when send() declines, as with an empty composer or a send under
      // way; otherwise the editor would add a line break.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ThreadScreen::fitComposer() {
  // one to four lines
  const QFontMetrics fm(composer_->font());
  // A QPlainTextEdit's document reports its height in lines, not pixels, wrapped lines included.
  // Six lines are clamped to 4, giving four line spacings plus 14 pixels, and the rest scrolls; an
  // empty field still gets one line.
  const int lines = std::clamp(int(composer_->document()->size().height()), 1, 4);
  composer_->setFixedHeight(fm.lineSpacing() * lines + 14);
}

bool ThreadScreen::busy() const { return panel_->busy() || panel_->state() == LoadingScreen::State::loading; }

// The label's text holds HTML, so the plain wording is read from the accessible name that
// drawTitle() keeps beside it.
QString ThreadScreen::titleLine() const { return titleLine_->accessibleName(); }

// Composes the line under the name twice, as HTML with a coloured "Online" and as plain text for
// accessibility. For an online person with the role "Teacher" the plain form is "Online ·
// Teacher". Otherwise the presence text, if there is one, comes first in the same style as the
// role. With neither, the line is hidden.
void ThreadScreen::drawTitle() {
  const QString p = presenceText(lastSeen_, Clock::now());
  QStringList rest;
  if (!p.isEmpty() && p != u"Online") rest << p;
  if (!roleLabel_.isEmpty()) rest << roleLabel_;
  QString html;
  QString plain;
  if (p == u"Online") {
    html = u"<span style=\"color:%1\">Online</span>"_s.arg(kvCss(Kv::okText));
    plain = u"Online"_s;
    if (!rest.isEmpty()) html += u" · "_s, plain += u" · "_s;
  }
  // The role label comes from outside and the label shows rich text, so this part is escaped; a
  // "<" in it would otherwise be read as markup.
  html += rest.join(u" · "_s).toHtmlEscaped();
  plain += rest.join(u" · "_s);
  titleLine_->setTextFormat(Qt::RichText);
  titleLine_->setText(html);
  titleLine_->setAccessibleName(plain);
  titleLine_->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(kvCss(Kv::muted)));
  titleLine_->setVisible(!plain.isEmpty());
  titleLine_->setProperty("plain", plain);
}

// Brings the widgets in line with flags_ and sending_. The composer and the closed bar are
// opposites, so exactly one of them is set visible. While a message is being sent both attach and
// send are disabled, and the send button shows an ellipsis.
void ThreadScreen::drawFlags() {
  mutedStrip_->setVisible(flags_.muted);
  composerBox_->setVisible(flags_.canSend);
  closedBar_->setVisible(!flags_.canSend);
  closedText_->setText(flags_.blocked ? u"You blocked "_s + name_ + u"."_s : u"You can't reply to this conversation."_s);
  unblock_->setVisible(flags_.blocked);
  attach_->setEnabled(!sending_);
  send_->setEnabled(!sending_);
  send_->setText(sending_ ? u"…"_s : u"➤"_s);
}

// The panel's load function passes its result on as one Json value, so the page is packed into an
// object with "items" and "total", which presentNewest() unpacks. Errors are thrown on to the
// panel, which owns the failure state.
QCoro::Task<Json> ThreadScreen::fetchNewest() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) throw ApiError(0, u"you are not signed in"_s);
  auto api = std::make_shared<CommApi>(app->session->client);
  const MessagePage page = co_await api->messagePage(id_);
  Json out = Json::object();
  out["items"] = Json(page.items);
  out["total"] = page.total;
  co_return out;
}

void ThreadScreen::presentNewest(const Json &reply) {
  MessagePage page;
  for (const Json &m : academic::listOr(academic::member(reply, "items"))) page.items.push_back(m);
  // When the total is missing or not an integer, the number of items received stands in for it.
  page.total = academic::member(reply, "total").is_number_integer() ? reply["total"].get<qint64>() : qint64(page.items.size());
  take(page);
}

// The one way in for a newest page, from the panel's first load as well as from later polls. It
// merges the page into thread_, redraws the list, marks the conversation read when needed and
// scrolls if the newest message changed.
void ThreadScreen::take(const MessagePage &page) {
  // Must be read before addLatest(), as the comparison at the end tells a new newest message from
  // a poll that brought nothing.
  const std::optional<QString> newest = thread_.newestId();
  thread_.addLatest(page.items, page.total);
  model_->update(thread_.messages());
  earlierRow_->setVisible(thread_.hasEarlier());
  if (thread_.messages().empty())
    panel_->showEmpty({.text = u"Say hello."_s, .title = u"No messages yet"_s, .icon = KvIcon::mail});
  else
    panel_->showContent();
  view_->viewport()->update(); // edit windows and day headings move with the clock
  const QString self = me();
  // Only the page just read is searched for messages from the other side without a read time, not
  // the whole held thread.
  bool unreadFromThem = false;
  for (const Json &m : page.items)
    if (textAt(m, "sender_id") != self && academic::member(m, "read_at").is_null()) unreadFromThem = true;
  AppScope *app = AppScope::of(this);
  // The first page marks the conversation read whatever it holds. Later pages do so only if they
  // hold an unread message from the other side, so an idle poll costs no extra write.
  if ((!markedRead_ || unreadFromThem) && app && app->session) {
    markedRead_ = true;
    // not awaited: the thread does not wait on the mark
    auto mark = [](ApiClient *client, QString id) -> QCoro::Task<void> {
      // This goes on after take() has returned. The id is therefore a parameter, copied into the
      // coroutine, and nothing here refers to the screen. Other parts of the app are notified only
      // once the mark has succeeded.
      try {
        co_await CommApi(*client).markConversationRead(id);
        notifyCommChanged();
      } catch (...) {
        // sent again at the next read that still holds an unread message
      }
    };
    (void)mark(&app->session->client, id_);
  }
  // Scrolls only when the newest id differs, so a poll without news leaves a reader further up
  // where they are. The zero timer waits for the event loop, letting the list take in its new rows
  // first, and with view_ as its context it is dropped if the view is destroyed.
  if (thread_.newestId() != newest)
    QTimer::singleShot(0, view_, [view = view_] { view->scrollToBottom(); });
}

// One read of the newest page, used by the poll and after a send, edit or delete. Errors from its
// own request are swallowed, so a failed poll keeps what is on screen and the next tick tries
// again.
QCoro::Task<void> ThreadScreen::load(bool quiet) {
  if (closed_) co_return;
  // until a first read has succeeded the panel's own load (with its states) does the reading
  if (panel_->state() == LoadingScreen::State::loading || panel_->state() == LoadingScreen::State::error) {
    // A poll that comes while the panel is still reading must not start a second load. In the
    // error state it acts as an automatic retry.
    if (!panel_->busy()) co_await panel_->reload();
    co_return;
  }
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  auto api = std::make_shared<CommApi>(app->session->client);
  try {
    const MessagePage page = co_await api->messagePage(id_);
    // close() may have run during the wait. Taking the page then could mark the conversation read,
    // undoing a "Mark unread" that had just closed the screen.
    if (!self || closed_) co_return;
    take(page);
  } catch (...) {
    // a failed poll changes nothing and shows nothing
    (void)quiet;
  }
}

// Fetches the page before the oldest held message. With no message held there is no cursor and
// nothing to ask for. loadingEarlier_ is set before the first wait, so a scroll and a button press
// together make one request.
QCoro::Task<void> ThreadScreen::loadEarlier() {
  const std::optional<QString> cursor = thread_.oldestId();
  if (!cursor || loadingEarlier_) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  loadingEarlier_ = true;
  earlierError_.reset();
  earlier_->setEnabled(false);
  earlier_->setText(u"Loading earlier messages…"_s);
  earlierFailure_->hide();
  auto api = std::make_shared<CommApi>(app->session->client);
  try {
    const MessagePage page = co_await api->messagePage(id_, cursor);
    if (!self) co_return;
    thread_.addEarlier(page.items);
    model_->update(thread_.messages());
  } catch (const ApiError &e) {
    if (!self) co_return;
    earlierError_ = sentenceOf(e, u"Could not load earlier messages."_s);
  } catch (...) {
    if (!self) co_return;
    earlierError_ = u"Could not load earlier messages."_s;
  }
  // Success and failure both come through here, so the button is always usable again while the
  // screen exists. The row disappears once thread_ has no earlier messages left, taking any
  // failure line with it.
  loadingEarlier_ = false;
  earlier_->setEnabled(true);
  earlier_->setText(u"Load earlier messages"_s);
  earlierFailure_->setText(earlierError_.value_or(QString()));
  earlierFailure_->setVisible(earlierError_.has_value());
  earlierRow_->setVisible(thread_.hasEarlier());
}

// Presence has no read of its own here: the conversation list is fetched and this conversation
// looked up in it by id. A null or unchanged time keeps the present title, and so does a
// conversation that is not in the list.
QCoro::Task<void> ThreadScreen::refreshPresence() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  auto api = std::make_shared<CommApi>(app->session->client);
  try {
    const std::vector<Json> list = co_await api->conversations();
    if (!self) co_return;
    for (const Json &c : list) {
      if (idText(c) != id_) continue;
      const Json &seen = academic::member(c, "other_last_seen");
      if (!seen.is_null() && textOf(seen) != lastSeen_.value_or(QString())) {
        lastSeen_ = textOf(seen);
        drawTitle();
      }
      break;
    }
  } catch (...) {
    // presence is a nicety: a failed read keeps the old line
  }
}

// Sends the trimmed text with the pending files; either may be missing, but not both. A refused
// file or a failed request leaves the composer and the chips as they were, so the user can correct
// and send again.
QCoro::Task<void> ThreadScreen::send() {
  const QString text = composer_->toPlainText().trimmed();
  if ((text.isEmpty() && pending_.empty()) || sending_) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  // Set before the first wait, so that a second Enter while the request is under way ends at the
  // check above. Enter does not go through the disabled button, so the flag has to stop it.
  sending_ = true;
  drawFlags();
  std::vector<Json> files;
  std::optional<QString> refused;
  for (const PickedFile &f : pending_) {
    // typed by what the file holds; a name alone never says
    const std::optional<QString> mime = messageAttachmentMime(f.name, f.bytes.left(16));
    if (!mime) {
      refused = u"\""_s + f.name + u"\" is not a photo or PDF, so it cannot be sent."_s;
      // One unsuitable file stops the whole message: the request below is skipped, and the files
      // already encoded are not sent without it.
      break;
    }
    files.push_back(Json{{"file_name", f.name.toStdString()}, {"content_type", mime->toStdString()}, {"data_b64", f.bytes.toBase64().toStdString()}});
  }
  std::optional<QString> problem = refused;
  if (!refused) {
    try {
      CommApi api(once(this, app->session->client));
      co_await api.sendMessage(id_, text, files);
      if (!self) co_return;
      composer_->clear();
      pending_.clear();
      drawPending();
      // Reads the thread again so the sent message appears now rather than at the next poll.
      // sending_ is still true during this read.
      co_await load(true);
      if (!self) co_return;
    } catch (const ApiError &e) {
      problem = e.message.trimmed().isEmpty() ? u"Could not send: the service gave no reason."_s : e.message;
    } catch (const std::exception &e) {
      problem = u"Could not send: "_s + QString::fromUtf8(e.what());
    }
  }
  // The screen may have gone during a request that then failed; the catch blocks touch only
  // locals, so this check comes before the first use of a member.
  if (!self) co_return;
  if (problem) showSnack(this, *problem);
  sending_ = false;
  drawFlags();
}

// Adds the suitable files among those picked, up to three pending in all. Unsuitable ones are
// reported and do not use up room. With two pending and two suitable files picked, room is 1: the
// first is added, the second is left out and the limit is shown.
void ThreadScreen::takePicked(const std::vector<PickedFile> &files) {
  const int room = 3 - int(pending_.size());
  std::vector<PickedFile> accepted;
  for (const PickedFile &f : files) {
    // A file with skippedSize set is judged by its name and that size; others are judged by their
    // bytes.
    const std::optional<QString> no =
        f.skippedSize ? rejectMessageAttachment(f.name, *f.skippedSize) : refuseMessageFile(f.name, f.bytes);
    if (no) {
      showSnack(this, *no);
      continue;
    }
    accepted.push_back(f);
  }
  if (int(accepted.size()) > room) showSnack(this, u"Up to 3 files a message."_s);
  for (int i = 0; i < int(accepted.size()) && i < room; ++i) pending_.push_back(accepted[size_t(i)]);
  drawPending();
}

QCoro::Task<void> ThreadScreen::attach() {
  // Checked before the picker opens, so nobody chooses files that could not be added.
  if (3 - int(pending_.size()) <= 0) {
    showSnack(this, u"Up to 3 files a message."_s);
    co_return;
  }
  QStringList extensions;
  for (const AttachmentType &t : messageAttachmentTypes()) extensions << t.extension;
  QPointer<ThreadScreen> self(this);
  std::vector<PickedFile> picked;
  try {
    // a file past the limit is refused by its size, never read
    picked = co_await pickFiles(extensions, kMaxMessageFileBytes);
  } catch (const std::exception &e) {
    if (self) showSnack(this, QString::fromUtf8(e.what()));
    co_return;
  }
  if (!self || picked.empty()) co_return;
  takePicked(picked);
}

void ThreadScreen::dropPending(int i) {
  if (i < 0 || i >= int(pending_.size())) return;
  pending_.erase(pending_.begin() + i);
  drawPending();
}

// Rebuilds the row of chips from pending_. It must run after each change to pending_, because a
// chip's remove button keeps the index it had when drawn; with "a", "b", "c" and "a" removed, "b"
// moves from 1 to 0 and needs a new button.
void ThreadScreen::drawPending() {
  while (QLayoutItem *item = chips_->takeAt(0)) {
    // A remove button's click leads here while its signal is still being handled, so its chip is
    // hidden now and deleted later by the event loop. Deleting it at once would destroy the button
    // in the middle of its own signal.
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    delete item;
  }
  for (int i = 0; i < int(pending_.size()); ++i) {
    const PickedFile &f = pending_[size_t(i)];
    auto *chip = new QWidget;
    chip->setObjectName(u"pendingFile"_s);
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(u"#pendingFile { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::brandTint)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 4, 2);
    auto *icon = new QLabel;
    icon->setPixmap(kvPixmap(isPdfName(f.name) ? KvIcon::document : KvIcon::image, Kv::brand, 14));
    row->addWidget(icon);
    QLabel *name = plainLabel(f.name);
    name->setMaximumWidth(140);
    name->setText(name->fontMetrics().elidedText(f.name, Qt::ElideRight, 140));
    row->addWidget(name);
    auto *drop = new QToolButton;
    drop->setIcon(kvIcon(KvIcon::close, Kv::muted));
    drop->setAutoRaise(true);
    drop->setToolTip(plainToolTip(u"Remove "_s + f.name));
    drop->setAccessibleName(u"Remove "_s + f.name);
    connect(drop, &QToolButton::clicked, this, [this, i] { dropPending(i); });
    row->addWidget(drop);
    chips_->addWidget(chip);
  }
  if (!pending_.empty()) chips_->addStretch(1);
}

// Fetches one attachment and shows it by type: an image in a dialog, a PDF on its own page,
// anything else through saving. The parameters are copies, as the list may change during the
// fetch.
QCoro::Task<void> ThreadScreen::openAttachment(Json message, Json attachment) {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  const std::optional<qint64> index = CommApi::wholeNumberText(academic::member(attachment, "index"));
  auto api = std::make_shared<CommApi>(app->session->client);
  std::optional<QString> problem;
  try {
    const Json file = co_await api->messageAttachment(idText(message), int(index.value_or(0)));
    if (!self) co_return;
    // The name and type in the fetched file come first, then those in the message's own entry. A
    // file with no name in either is called "file".
    QString name = textAt(file, "file_name");
    if (name.isEmpty()) name = textAt(attachment, "name");
    if (name.isEmpty()) name = u"file"_s;
    QString type = textAt(file, "content_type");
    if (type.isEmpty()) type = textAt(attachment, "type");
    const QByteArray bytes = QByteArray::fromBase64(textAt(file, "data_b64").toLatin1());
    if (type.startsWith(u"image/"_s)) {
      QImage image;
      image.loadFromData(bytes);
      auto *dialog = new QDialog(window());
      dialog->setObjectName(u"imageViewer"_s);
      dialog->setAccessibleName(name);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      auto *col = new QVBoxLayout(dialog);
      auto *top = new QHBoxLayout;
      QLabel *title = plainLabel(name);
      title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      top->addWidget(title, 1);
      auto *save = new QPushButton(kvIcon(KvIcon::upload, Kv::brand), u"Save"_s);
      save->setObjectName(u"saveImage"_s);
      QPointer<QDialog> held(dialog);
      connect(save, &QPushButton::clicked, dialog, [held, name, bytes, type] {
        // The lambda captures nothing and takes its values as parameters, so they live in the
        // coroutine and outlast the click. The dialog may be closed during the save, hence the
        // QPointer and the check before an error is shown.
        auto keep = [](QPointer<QDialog> d, QString n, QByteArray b, QString t) -> QCoro::Task<void> {
          try {
            co_await saveAndTell(d, n, b, t);
          } catch (const std::exception &e) {
            if (d) showSnack(d, QString::fromUtf8(e.what()));
          }
        };
        (void)keep(held, name, bytes, type);
      });
      top->addWidget(save);
      auto *shut = new QToolButton;
      shut->setIcon(kvIcon(KvIcon::close, Kv::ink));
      shut->setToolTip(u"Close"_s);
      shut->setAccessibleName(u"Close"_s);
      connect(shut, &QToolButton::clicked, dialog, &QDialog::close);
      top->addWidget(shut);
      col->addLayout(top);
      auto *picture = new QLabel;
      picture->setAlignment(Qt::AlignCenter);
      // Pictures get at most 80 percent of the window and are only ever made smaller. In a window
      // of 400 by 700 the room is 320 by 560, so a picture of 1000 by 500 becomes 320 by 160,
      // while one of 200 by 100 keeps its size.
      const QSize room = window()->size() * 0.8;
      if (!image.isNull()) picture->setPixmap(QPixmap::fromImage(image.size().width() > room.width() || image.size().height() > room.height()
                                                                     ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                                     : image));
      else picture->setText(u"This picture cannot be shown."_s);
      auto *scroll = new QScrollArea;
      scroll->setWidget(picture);
      scroll->setWidgetResizable(true);
      col->addWidget(scroll, 1);
      dialog->resize(room.expandedTo(QSize(320, 240)));
      dialog->open();
    } else if (type == u"application/pdf") {
      if (app->navigator) app->navigator->push(new PdfViewPage(name, bytes));
    } else {
      co_await saveAndTell(this, name, bytes, type);
    }
  } catch (const ApiError &e) {
    problem = sentenceOf(e, u"Could not open that file."_s);
  } catch (...) {
    problem = u"Could not open that file."_s;
  }
  if (self && problem) showSnack(this, *problem);
}

// A held message leads to edit and delete if it is the user's own and may still be changed, and to
// a report if it is the other side's and not deleted. In the remaining cases the press does
// nothing.
QCoro::Task<void> ThreadScreen::holdMessage(int row) {
  if (row < 0 || row >= model_->rowCount()) co_return;
  const Json m = model_->at(row);
  if (model_->mine(row)) {
    if (canChangeMessage(m, me(), Clock::now())) co_await messageActions(m);
    co_return;
  }
  if (!academic::member(m, "deleted_at").is_null()) co_return;
  co_await report(m);
}

// Offers edit and delete in a sheet, asks for the new text or a confirmation, and only then
// writes. Both choices end up as one function in change, so that they share the write, its error
// message and the reload.
QCoro::Task<void> ThreadScreen::messageActions(Json m) {
  QPointer<ThreadScreen> self(this);
  QPointer<BottomSheet> sheet(new BottomSheet(window(), 0.5, true));
  sheet->setObjectName(u"messageActions"_s);
  sheet->setAccessibleName(u"Message actions"_s);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(16, 8, 16, 16);
  QLabel *why = plainLabel(u"You can edit or delete a message for 15 minutes after sending it."_s);
  why->setWordWrap(true);
  col->addWidget(why);
  const QString body = textOf(academic::member(m, "body"));
  // A message with no text, such as one with only files, offers just Delete.
  if (!body.isEmpty()) {
    auto *edit = new QPushButton(u"Edit"_s);
    edit->setObjectName(u"editMessage"_s);
    connect(edit, &QPushButton::clicked, sheet, [s = sheet.data()] { s->finishWith(u"edit"_s); });
    col->addWidget(edit);
  }
  auto *remove = new QPushButton(u"Delete"_s);
  remove->setObjectName(u"deleteMessage"_s);
  remove->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::danger)));
  connect(remove, &QPushButton::clicked, sheet, [s = sheet.data()] { s->finishWith(u"delete"_s); });
  col->addWidget(remove);
  co_await openAndWait(sheet);
  // Dismissing the sheet leaves it without a value, which gives an empty choice and ends here
  // without a change.
  const QString choice = sheet && sheet->value() ? sheet->value()->toString() : QString();
  if (sheet) sheet->deleteLater();
  if (!self || choice.isEmpty()) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  std::function<QCoro::Task<void>(CommApi &)> change;
  if (choice == u"edit") {
    QPointer<QDialog> dialog(new QDialog(window()));
    dialog->setObjectName(u"editDialog"_s);
    dialog->setWindowTitle(u"Edit message"_s);
    dialog->setAccessibleName(u"Edit message"_s);
    auto *dcol = new QVBoxLayout(dialog);
    QLabel *head = plainLabel(u"Edit message"_s);
    head->setStyleSheet(u"font-weight: 700; font-size: 16px;"_s);
    dcol->addWidget(head);
    auto *field = new QPlainTextEdit(body);
    field->setObjectName(u"editField"_s);
    field->setAccessibleName(u"Message"_s);
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 5 + 14);
    dcol->addWidget(field);
    QLabel *counter = plainLabel();
    counter->setAlignment(Qt::AlignRight);
    limitText(field, counter, 4000);
    dcol->addWidget(counter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"editCancel"_s);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *save = new QPushButton(u"Save"_s);
    save->setObjectName(u"editSave"_s);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    dcol->addLayout(buttons);
    field->setFocus();
    const int answer = co_await openAndWait(dialog);
    // field belongs to the dialog, so it may be read only while the dialog exists, and before the
    // dialog is scheduled for deletion.
    const QString result = dialog ? field->toPlainText().trimmed() : QString();
    if (dialog) dialog->deleteLater();
    // An empty text or one equal to the old body sends nothing; emptying the field is not taken as
    // a delete.
    if (!self || answer != QDialog::Accepted || result.isEmpty() || result == body) co_return;
    change = [id = idText(m), result](CommApi &api) -> QCoro::Task<void> { co_await api.editMessage(id, result); };
  } else {
    ChoiceArgs ask{.title = u"Delete this message?"_s,
                   .text = u"Both of you will see \u201CMessage deleted\u201D in its place."_s,
                   .confirm = u"Delete"_s,
                   .confirmDanger = true};
    const ChoiceAnswer answer = co_await askChoice(this, ask);
    if (!self || answer != ChoiceAnswer::confirmed) co_return;
    change = [id = idText(m)](CommApi &api) -> QCoro::Task<void> { co_await api.deleteMessage(id); };
  }
  // The result is true only if the write succeeded and the screen still exists, so load() can be
  // called without another check.
  if (co_await conversationWrite(app->session->client, change, u"Could not change that message."_s)) co_await load(true);
}

void ThreadScreen::close() {
  // Set first, so that a read already on its way is dropped when it returns. Stopping the timers
  // prevents new reads but cannot call that one back.
  closed_ = true;
  poll_->stop();
  presence_->stop();
  Q_EMIT closing();
  AppScope *app = AppScope::of(this);
  if (app && app->navigator) app->navigator->pop(this);
}

QCoro::Task<void> ThreadScreen::choose(Option option) {
  switch (option) {
  case Option::unread: {
    ConversationPrefs p{.unread = true};
    co_await prefs(p);
    break;
  }
  case Option::mute: {
    ConversationPrefs p{.muted = !flags_.muted};
    co_await prefs(p);
    break;
  }
  case Option::archive: {
    ConversationPrefs p{.archived = !flags_.archived};
    co_await prefs(p);
    break;
  }
  case Option::report: co_await report(std::nullopt); break;
  case Option::block: co_await setBlocked(!flags_.blocked); break;
  case Option::remove: co_await deleteChat(); break;
  }
}

// Runs one write and turns its failure into a snack. call is taken by value because the lambdas
// passed in are coroutines with captures, which live in the function object and must last until
// the write has finished. False means that it failed or that the screen has gone; true means that
// callers may go on using members.
QCoro::Task<bool> ThreadScreen::conversationWrite(ApiClient &client, std::function<QCoro::Task<void>(CommApi &)> call,
                                                  QString failed) {
  QPointer<ThreadScreen> self(this);
  std::exception_ptr failure;
  try {
    CommApi api(once(this, client));
    co_await call(api);
  } catch (...) {
    failure = std::current_exception();
  }
  // Comes before the failure is shown, as the snack needs the screen; the exception is kept aside
  // until then.
  if (!self) co_return false;
  if (failure) {
    showSnack(this, failureMessage(failure, failed));
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> ThreadScreen::prefsWrite(ApiClient &client, ConversationPrefs p) {
  const auto call = [id = id_, p](CommApi &api) -> QCoro::Task<void> { co_await api.setConversationPrefs(id, p); };
  co_return co_await conversationWrite(client, call, u"Could not change that."_s);
}

// Writes one changed preference and, only after it succeeded, copies it into flags_. A field left
// unset in p is not touched. Marking unread and archiving also close the screen; moving back from
// the archive redraws and says nothing.
QCoro::Task<void> ThreadScreen::prefs(ConversationPrefs p) {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  if (!co_await prefsWrite(app->session->client, p)) co_return;
  if (p.unread.value_or(false)) {
    // no further read, and so no read mark, after the user asked for it to stay unread
    close();
    co_return;
  }
  if (p.archived) flags_.archived = *p.archived;
  if (p.muted) flags_.muted = *p.muted;
  drawFlags();
  if (p.archived.value_or(false)) {
    showSnack(this, u"Archived. It comes back when they write again."_s);
    close();
  } else if (p.muted) {
    showSnack(this, *p.muted ? u"Muted: no notifications from this conversation."_s : u"Notifications back on."_s);
  }
}

// Blocking asks for confirmation first, unblocking does not.
QCoro::Task<void> ThreadScreen::setBlocked(bool wanted) {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  if (wanted) {
    ChoiceArgs ask{.title = u"Block "_s + name_ + u"?"_s,
                   .text = u"Neither of you will be able to send messages in this chat until you unblock. They are not told. "
                           "To tell the school why, use Report."_s,
                   .confirm = u"Block"_s,
                   .confirmDanger = true};
    const ChoiceAnswer answer = co_await askChoice(this, ask);
    if (!self || answer != ChoiceAnswer::confirmed) co_return;
  }
  const ConversationPrefs p{.blocked = wanted};
  if (!co_await prefsWrite(app->session->client, p)) co_return;
  // the change went through; from here a failure is only of reading the flags back
  flags_.blocked = wanted;
  // Holds until the server's own flags are read back just below, which may differ: after an
  // unblock can_send can still be false, and the closed bar then stays without its button. If that
  // read fails, these values remain.
  flags_.canSend = !wanted;
  drawFlags();
  const QString done = wanted ? u"Blocked."_s : u"Unblocked."_s;
  try {
    co_await refreshBlock();
  } catch (const ApiError &e) {
    if (self)
      showSnack(this, done + u" Could not read the chat again: "_s +
                          (e.message.trimmed().isEmpty() ? u"try reopening it."_s : e.message));
    co_return;
  } catch (...) {
    if (self) showSnack(this, done + u" Could not read the chat again: try reopening it."_s);
    co_return;
  }
  if (self) showSnack(this, done);
}

// Reads the block and send flags from the conversation list, leaving muted and archived alone.
// Unlike refreshPresence() it lets errors through, as its callers answer them differently:
// setBlocked() tells the user, report() ends quietly.
QCoro::Task<void> ThreadScreen::refreshBlock() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  auto api = std::make_shared<CommApi>(app->session->client.fresh());
  const std::vector<Json> list = co_await api->conversations();
  if (!self) co_return;
  for (const Json &c : list) {
    if (idText(c) != id_) continue;
    flags_.blocked = academic::isTrueAt(c, "blocked");
    flags_.canSend = !academic::isFalseAt(c, "can_send");
    drawFlags();
    break;
  }
}

QCoro::Task<void> ThreadScreen::deleteChat() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ThreadScreen> self(this);
  ChoiceArgs ask{.title = u"Delete this chat for you?"_s,
                 .text = u"Its messages leave your list; "_s + name_ + u" keeps theirs. It comes back if a new message arrives."_s,
                 .confirm = u"Delete chat"_s,
                 .confirmDanger = true};
  const ChoiceAnswer answer = co_await askChoice(this, ask);
  if (!self || answer != ChoiceAnswer::confirmed) co_return;
  // The notice is sent inside the write, directly after the delete succeeded, and uses nothing of
  // the screen.
  const auto call = [id = id_](CommApi &api) -> QCoro::Task<void> {
    co_await api.deleteConversation(id);
    notifyCommChanged();
  };
  const bool deleted = co_await conversationWrite(app->session->client, call, u"Could not delete this chat."_s);
  if (!deleted) co_return;
  // Shown before close(), while this screen is still there to show it on.
  showSnack(this, u"Chat deleted for you."_s);
  close();
}

// Reports one message, or the conversation as a whole when message is empty, as from the options
// menu. Cancelling the sheet ends here without a further read.
QCoro::Task<void> ThreadScreen::report(std::optional<Json> message) {
  QPointer<ThreadScreen> self(this);
  const bool sent = co_await showReportSheet(this, id_, name_, std::move(message), !flags_.blocked);
  if (!self || !sent) co_return;
  try {
    co_await refreshBlock();
  } catch (...) {
    co_return; // the report went; a failed read of the flags says nothing more
  }
  if (self) showSnack(this, u"Reported to the principal. Thank you for telling the school."_s);
}

} // namespace kavrel::messages
