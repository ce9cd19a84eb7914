#include "features/messages/thread_screen.h"

#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/comm_changes.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/once_writes.h"
#include "features/portals/family_page.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using portals::plainLabel;

ThreadFlags ThreadFlags::fromJson(const Json &c) {
  ThreadFlags f;
  if (!c.is_object()) return f;
  f.archived = academic::isTrueAt(c, "archived");
  f.muted = academic::isTrueAt(c, "muted");
  f.blocked = academic::isTrueAt(c, "blocked");
  f.canSend = !academic::isFalseAt(c, "can_send");
  return f;
}

ThreadScreen::ThreadScreen(QString conversationId, QString title, QString line, ThreadFlags flags, QString draft, QWidget *parent)
    : QWidget(parent), id_(std::move(conversationId)), flags_(flags) {
  setObjectName(u"threadScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QToolButton *refresh = portals::familyRefreshButton(this, [this] { (void)load(true); });
  column->addWidget(new KvAppBar({.title = title, .actions = {refresh}}, this));

  auto *page = new QWidget;
  auto *pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(16, 12, 16, 16);
  pageColumn->setSpacing(10);
  QLabel *who = plainLabel(line, 12.5, 500, Kv::muted);
  who->setObjectName(u"threadLine"_s);
  who->setVisible(!line.isEmpty());
  pageColumn->addWidget(who);
  auto *listHolder = new QWidget;
  list_ = new QVBoxLayout(listHolder);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  pageColumn->addWidget(listHolder);
  pageColumn->addStretch(1);
  column->addWidget(readableScroll(page, 760), 1);

  auto *composerBox = new QWidget;
  composerBox->setObjectName(u"composerBox"_s);
  auto *composerRow = new QVBoxLayout(composerBox);
  composerRow->setContentsMargins(16, 8, 16, 12);
  sendError_ = plainLabel({}, 12.5, 500, Kv::danger);
  sendError_->setObjectName(u"sendError"_s);
  sendError_->hide();
  composerRow->addWidget(sendError_);
  auto *line2 = new QHBoxLayout;
  composer_ = new QPlainTextEdit;
  composer_->setObjectName(u"composer"_s);
  composer_->setAccessibleName(u"Message"_s);
  composer_->setPlaceholderText(u"Write a message"_s);
  composer_->setPlainText(draft);
  composer_->setFixedHeight(72);
  composer_->setTabChangesFocus(true);
  line2->addWidget(composer_, 1);
  send_ = new QPushButton(u"Send"_s);
  send_->setObjectName(u"send"_s);
  send_->setAccessibleName(u"Send message"_s);
  connect(send_, &QPushButton::clicked, this, [this] { (void)sendTyped(); });
  line2->addWidget(send_, 0, Qt::AlignBottom);
  composerRow->addLayout(line2);
  const bool open = flags_.canSend && !flags_.blocked;
  if (!open) {
    composer_->setEnabled(false);
    send_->setEnabled(false);
    QLabel *closed = plainLabel(flags_.blocked ? u"This conversation is blocked."_s : u"You can't reply in this conversation."_s,
                                12.5, 500, Kv::muted);
    closed->setObjectName(u"threadClosed"_s);
    composerRow->insertWidget(0, closed);
  }
  column->addWidget(composerBox);
  draw();
}

void ThreadScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  (void)load(false);
  composer_->setFocus();
}

QCoro::Task<void> ThreadScreen::load(bool fresh) {
  QPointer<ThreadScreen> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  busy_ = true;
  error_.reset();
  draw();
  auto api = std::make_shared<KavrelApi>(fresh ? app->session->client.fresh() : app->session->client);
  try {
    MessagePage page = co_await api->comm.messagePage(id_);
    if (!self) co_return;
    // the service sends the newest first; a thread reads oldest first
    std::vector<Json> rows = page.items;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json &a, const Json &b) { return academic::textAt(a, "created_at") < academic::textAt(b, "created_at"); });
    messages_ = std::move(rows);
    // opening the thread read its messages: the badges and the bell read their counts again
    notifyCommChanged();
  } catch (...) {
    if (!self) co_return;
    error_ = u"Could not load the messages."_s;
  }
  busy_ = false;
  draw();
  setProperty("loading", false);
}

QCoro::Task<void> ThreadScreen::sendTyped() {
  const QString text = composer_->toPlainText().trimmed();
  if (text.isEmpty() || sending_) co_return;
  QPointer<ThreadScreen> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  sending_ = true;
  send_->setEnabled(false);
  send_->setText(u"Sending…"_s);
  sendError_->hide();
  try {
    Json sent = co_await CommApi(once(this, app->session->api.client)).sendMessage(id_, text);
    if (!self) co_return;
    composer_->clear();
    if (sent.is_object()) messages_.push_back(sent);
    draw();
  } catch (const ApiError &e) {
    if (!self) co_return;
    sendError_->setText(u"Could not send: "_s + e.message);
    sendError_->show();
  } catch (...) {
    if (!self) co_return;
    sendError_->setText(u"Could not send the message."_s);
    sendError_->show();
  }
  sending_ = false;
  send_->setEnabled(true);
  send_->setText(u"Send"_s);
}

void ThreadScreen::draw() {
  while (QLayoutItem *item = list_->takeAt(0)) {
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    delete item;
  }
  AppScope *app = AppScope::of(this);
  const QString me = app && app->session && app->session->user() ? app->session->user()->id : QString();
  if (busy_ && messages_.empty()) {
    list_->addWidget(portals::familyBusyBar(u"threadBusy"_s, u"Loading the messages"_s));
    return;
  }
  if (error_) {
    list_->addWidget(new PlatformRow({.icon = KvIcon::cloudOff, .title = *error_, .subtitle = u"Pull down to try again"_s}));
    return;
  }
  if (messages_.empty()) {
    list_->addWidget(new PlatformRow({.icon = KvIcon::mail, .title = u"No messages yet"_s, .subtitle = u"Write the first one below"_s}));
    return;
  }
  for (const Json &m : messages_) {
    const bool mine = !me.isEmpty() && academic::textAt(m, "sender_id", academic::textAt(m, "sender_user_id")) == me;
    auto *bubble = new QWidget;
    bubble->setObjectName(u"message"_s);
    bubble->setAttribute(Qt::WA_StyledBackground);
    bubble->setStyleSheet(u"#message { background: %1; border-radius: 12px; }"_s.arg(kvCss(mine ? Kv::brandTint : Kv::white)));
    auto *inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(12, 8, 12, 8);
    inner->setSpacing(2);
    const QString sender = mine ? u"You"_s : academic::textAt(m, "sender_name");
    if (!sender.isEmpty()) inner->addWidget(plainLabel(sender, 12, 700, mine ? Kv::brand : Kv::secondary));
    QLabel *body = plainLabel(academic::textAt(m, "body"), 13.5, 400, Kv::ink);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(body);
    const QString at = academic::textAt(m, "created_at").left(16).replace(u'T', u' ');
    if (!at.isEmpty()) inner->addWidget(plainLabel(at, 11, 400, Kv::muted));
    bubble->setAccessibleName(sender + u": "_s + academic::textAt(m, "body"));
    auto *row = new QHBoxLayout;
    if (mine) row->addStretch(1);
    row->addWidget(bubble, 4);
    if (!mine) row->addStretch(1);
    auto *holder = new QWidget;
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    list_->addWidget(holder);
  }
}

} // namespace kavrel::messages
