/*
 * Lists the user's conversations, keeps the list current with a timer and opens threads from it.
 * fetch() shows its progress and failures, quietLoad() does neither; both pass their reply to
 * take(), which fills conversations_ and the contacts, and draw() rebuilds the rows that visible()
 * lets through. Each read raises quietRun_, so that an older quiet reply cannot replace newer
 * rows. A new message goes from pickContact() through startWith() to open().
 */
#include "features/messages/messages_screen.h"

#include "core/academic/json_read.h"
#include "core/api/comm_api.h"
#include "core/messaging/messaging.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/messages/thread_screen.h"
#include "platform/dialog_wait.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// A key without a case of its own, "all" among them, is labelled "All".
QString filterLabel(const QString &key) {
  if (key == u"unread") return u"Unread"_s;
  if (key == u"staff") return u"Teachers"_s;
  if (key == u"archived") return u"Archived"_s;
  return u"All"_s;
}

// The time, in blue and bold while unread, and the unread number under it.
QWidget *trailingOf(const Json &c) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  const qint64 unread = conversationUnread(c);
  auto *top = new QHBoxLayout;
  top->setSpacing(4);
  top->addStretch(1);
  if (academic::isTrueAt(c, "muted")) {
    auto *muted = new QLabel;
    muted->setPixmap(kvPixmap(KvIcon::bell, Kv::muted, 14));
    muted->setAccessibleName(u"Muted"_s);
    top->addWidget(muted);
  }
  QLabel *when = plainLabel(friendlyWhen(textAt(c, "last_message_at"), Clock::now()));
  when->setObjectName(u"conversationWhen"_s);
  when->setStyleSheet(unread > 0 ? u"color: %1; font-weight: 700;"_s.arg(kvCss(Kv::brand)) : u"color: %1;"_s.arg(kvCss(Kv::muted)));
  top->addWidget(when);
  col->addLayout(top);
  if (unread > 0) {
    auto *pill = new KvChip(QString::number(unread), KvToneColors{Kv::brand, Kv::white});
    pill->setObjectName(u"unreadPill"_s);
    pill->setAccessibleName(QString::number(unread) + u" unread"_s);
    col->addWidget(pill, 0, Qt::AlignRight);
  }
  return box;
}

} // namespace

// Each detail is taken from the conversation first and from the contact with the other person's id
// second; a name missing from both becomes "School member". With "u1" as the user and "u1" and
// "u2" as participants, the other person is "u2".
ConversationLookups lookupsOf(const Json &c, const QHash<QString, Json> &contacts, const QString &me) {
  ConversationLookups out;
  const QString a = textAt(c, "participant_a"), b = textAt(c, "participant_b");
  out.otherId = a == me ? b : a;
  // The empty object as default lets the reads below find nothing, with no separate case for an
  // unknown contact.
  const Json contact = contacts.value(out.otherId, Json::object());
  out.name = textAt(c, "other_name");
  if (out.name.isEmpty()) out.name = textAt(contact, "name");
  if (out.name.isEmpty()) out.name = u"School member"_s;
  out.role = textAt(c, "other_role");
  if (out.role.isEmpty()) out.role = textAt(contact, "role");
  QString seen = textAt(c, "other_last_seen");
  if (seen.isEmpty()) seen = textAt(contact, "last_seen");
  // Left unset when neither source has a time, so that "not known" stays apart from an empty text.
  if (!seen.isEmpty()) out.lastSeen = seen;
  return out;
}

// Parents and students get one more choice, "staff", which is labelled "Teachers". The order here
// is the order of the chips, and the index of a chip leads back to its key.
QStringList conversationFilters(const QString &role) {
  if (role == u"parent" || role == u"student") return {u"all"_s, u"unread"_s, u"staff"_s, u"archived"_s};
  return {u"all"_s, u"unread"_s, u"archived"_s};
}

MessagesScreen::MessagesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"messagesScreen"_s);
  setHeader(new KvAppBar({.title = u"Messages"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Try again"_s);
  setLoadingText(u"Loading your conversations"_s);

  auto *bar = new QWidget;
  auto *barCol = new QVBoxLayout(bar);
  barCol->setContentsMargins(16, 8, 16, 4);
  barCol->setSpacing(8);
  auto *search = new PlatformSearch(u"Search conversations"_s, [this](const QString &t) { setSearch(t); });
  search->setObjectName(u"conversationSearch"_s);
  search->setAccessibleName(u"Search conversations"_s);
  barCol->addWidget(search);
  setToolbar(bar);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 88); // room under the last row for the floating button
  list_ = new QVBoxLayout;
  list_->setSpacing(6);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 760));

  compose_ = addFloatingButton(this, u"edit"_s, u"New message"_s, u"newMessage"_s);
  compose_->setToolTip(u"New message"_s);
  compose_->setAccessibleName(u"New message"_s);
  // Stays hidden until draw() finds contacts, because the sheet it opens would have nobody to
  // list.
  compose_->hide();
  connect(compose_, &QPushButton::clicked, this, [this] { (void)pickContact(); });

  poll_ = new QTimer(this);
  poll_->setInterval(pollMs);
  connect(poll_, &QTimer::timeout, this, [this] { (void)quietLoad(); });
  // Polling begins after the first load that succeeds. Later loads find the timer running and
  // leave its rhythm alone.
  connect(this, &LoadingScreen::loaded, this, [this] {
    if (!poll_->isActive()) poll_->start();
  });

  // the chips wait for the role; the toolbar keeps a place for them
  QPointer<QWidget> holder(bar);
  // A zero timer fires once control is back in the event loop, after the caller has had the chance
  // to put the screen in place. By then the toolbar may be gone, and barCol with it, which is what
  // the holder check is for.
  QTimer::singleShot(0, this, [this, holder, barCol] {
    if (!holder || chips_) return;
    AppScope *app = AppScope::of(this);
    filters_ = conversationFilters(app && app->session ? app->session->role().value_or(QString()) : QString());
    QStringList labels;
    for (const QString &k : filters_) labels << filterLabel(k);
    // An index outside the list falls back to "all".
    chips_ = new PlatformSegments(labels, 0, [this](int i) { setFilter(filters_.value(i, u"all"_s)); });
    chips_->setObjectName(u"conversationFilters"_s);
    chips_->setAccessibleName(u"Show conversations"_s);
    barCol->addWidget(chips_);
  });
}

// The cast is there because the scope lookup takes a non-const widget. Without a signed-in user
// the id is empty.
QString MessagesScreen::me() const {
  AppScope *app = AppScope::of(const_cast<MessagesScreen *>(this));
  return app && app->session && app->session->user() ? app->session->user()->id : QString();
}

QString MessagesScreen::failureText(const QString &message) const { return u"Could not load: "_s + message; }

QCoro::Task<Json> MessagesScreen::fetch() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) throw ApiError(0, u"you are not signed in"_s);
  ++quietRun_; // a quiet read still running is older than this one
  auto api = std::make_shared<CommApi>(freshRead() ? app->session->client.fresh() : app->session->client);
  // Contacts are read while none are held; after that a refresh reads the conversations alone. An
  // empty contact list is therefore asked for again each time.
  const bool needContacts = contacts_.isEmpty();
  // both reads go out together
  auto conversations = api->conversations();
  std::optional<QCoro::Task<std::vector<Json>>> contacts;
  if (needContacts) contacts.emplace(api->contacts());
  Json out = Json::object();
  out["conversations"] = co_await conversations;
  if (contacts) out["contacts"] = co_await *contacts;
  co_return out;
}

// Shared by the loud and the quiet read. It changes the held data and draws nothing, so the caller
// decides whether the page may be redrawn.
void MessagesScreen::take(const Json &data) {
  std::vector<Json> rows;
  for (const Json &c : academic::listOr(academic::member(data, "conversations"))) rows.push_back(c);
  // Newest first. The times are compared as text, which works for ISO times of one format:
  // "2026-03-05T08:00" sorts before "2026-03-04T21:00" here. Rows without a time go last, and
  // equal times keep the order of the reply.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "last_message_at") > textAt(b, "last_message_at"); });
  conversations_ = std::move(rows);
  // A reply without contacts means they were not asked for, so the held ones stay.
  if (data.contains("contacts")) {
    contacts_.clear();
    contactOrder_.clear();
    for (const Json &c : academic::listOr(data["contacts"])) {
      const QString id = textAt(c, "user_id");
      // A repeated user id keeps its first place but takes the later row: A, B and a second A give
      // the second A, then B. The test must come before the insert below, or every id would look
      // repeated.
      if (!contacts_.contains(id)) contactOrder_.push_back(c);
      else
        for (Json &held : contactOrder_)
          if (textAt(held, "user_id") == id) held = c;
      contacts_.insert(id, c);
    }
  }
}

void MessagesScreen::present(const Json &data) {
  take(data);
  draw();
}

// Reads in the background for the timer, after a thread closes and before a newly started one
// opens. Failures end here, so a caller that waits for it can carry on in any case.
QCoro::Task<void> MessagesScreen::quietLoad() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer self(this);
  // Each read takes the next number. If a poll holds 7 and another read starts, the counter stands
  // at 8, and the poll's reply no longer matches and is dropped.
  const quint64 run = ++quietRun_;
  auto api = std::make_shared<CommApi>(app->session->client);
  const bool needContacts = contacts_.isEmpty();
  try {
    auto conversations = api->conversations();
    std::optional<QCoro::Task<std::vector<Json>>> contacts;
    if (needContacts) contacts.emplace(api->contacts());
    Json data = Json::object();
    data["conversations"] = co_await conversations;
    if (contacts) data["contacts"] = co_await *contacts;
    // a newer read has started since: this one's list is older
    if (!self || run != quietRun_ || busy()) co_return;
    take(data);
    // A loading or failed page keeps its look; the rows just taken wait in conversations_ for the
    // next draw.
    if (state() == State::filled || state() == State::empty) draw();
  } catch (...) {
    // a poll that fails changes nothing and says nothing
  }
}

// Applies the filter first and looks up names just for a search with text in it. The search covers
// name, role and last message in one lowered text, so "teacher" finds a person by role as well as
// a message that mentions one.
std::vector<Json> MessagesScreen::visible() const {
  const QString needle = search_.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &c : conversations_) {
    if (!conversationInFilter(c, filter_)) continue;
    if (!needle.isEmpty()) {
      const ConversationLookups l = lookupsOf(c, contacts_, me());
      const QString hay = (l.name + u' ' + l.role + u' ' + textAt(c, "last_message")).toLower();
      if (!hay.contains(needle)) continue;
    }
    out.push_back(c);
  }
  return out;
}

void MessagesScreen::setFilter(const QString &key) {
  filter_ = key;
  // The chips do not exist until the zero timer of the constructor has run. Comparing the
  // selection first keeps a change that came from the chips from being set on them a second time.
  if (chips_) {
    const int i = int(filters_.indexOf(key));
    if (i >= 0 && chips_->selected() != i) chips_->setSelected(i);
  }
  if (state() == State::filled || state() == State::empty) draw();
}

void MessagesScreen::setSearch(const QString &text) {
  search_ = text;
  if (state() == State::filled || state() == State::empty) draw();
}

// Rebuilds the list from the held data without reading anything. The old rows are cleared before
// either empty page is shown, so none are left behind it.
void MessagesScreen::draw() {
  compose_->setVisible(!contacts_.isEmpty());
  compose_->raise();
  while (QLayoutItem *item = list_->takeAt(0)) {
    // Hiding takes the row off the page at once, while the deferred delete keeps the object until
    // the event loop runs, in case one of its handlers is still active. The layout item belongs to
    // the caller after takeAt(), hence the delete below.
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    delete item;
  }
  // Having no conversations at all is told apart from having none that match, because the advice
  // differs: start one, or change the search or filter.
  if (conversations_.empty()) {
    showEmpty({.text = u"Tap the pencil to start one."_s, .title = u"No conversations yet"_s, .icon = KvIcon::mail});
    return;
  }
  const std::vector<Json> shown = visible();
  if (shown.empty()) {
    if (filter_ == u"archived")
      showEmpty({.text = u"A thread you archive waits here until they write again."_s, .title = u"No archived conversations"_s,
                 .icon = KvIcon::search});
    else
      showEmpty({.text = u"Change the search or the filter."_s, .title = u"No conversation matches"_s, .icon = KvIcon::search});
    return;
  }
  showContent();
  const QString self = me();
  for (const Json &c : shown) {
    const ConversationLookups l = lookupsOf(c, contacts_, self);
    QString sub = conversationPreview(c, self);
    // A conversation without preview text shows the person's role in its place.
    if (sub.isEmpty()) sub = platformTitleCase(l.role);
    auto *icon = new PlatformIconBox(KvIcon::mail, 44);
    icon->setAccessibleName(isOnline(l.lastSeen, Clock::now()) ? u"Online"_s : QString());
    // The row keeps its own copy of the conversation, since a poll can replace conversations_
    // between the draw and the tap.
    auto *row = new PlatformRow({.title = l.name, .subtitle = sub, .trailing = trailingOf(c), .onTap = [this, c] { open(c); },
                                 .leading = icon});
    row->setObjectName(u"conversationRow"_s);
    const qint64 unread = conversationUnread(c);
    row->setAccessibleName(l.name + (unread > 0 ? u", "_s + QString::number(unread) + u" unread"_s : QString()));
    list_->addWidget(row);
  }
}

void MessagesScreen::open(const Json &c) {
  AppScope *app = AppScope::of(this);
  if (!app || !app->navigator) return;
  const ConversationLookups l = lookupsOf(c, contacts_, me());
  auto *thread = new ThreadScreen(textOf(academic::member(c, "id")), l.name, platformTitleCase(l.role), ThreadFlags::fromJson(c), l.lastSeen);
  QPointer self(this);
  // whichever way the thread closes, the list reads again quietly
  connect(thread, &QObject::destroyed, this, [self] {
    if (self) (void)self->quietLoad();
  });
  app->navigator->push(thread);
}

// The contact is held by reference across the waits, so the caller must keep it alive until the
// task ends. pickContact() does so by waiting for it with the list in its own frame.
QCoro::Task<void> MessagesScreen::startWith(const Json &contact) {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer self(this);
  QString why;
  try {
    const Json reply = co_await CommApi(once(this, app->session->api.client)).startConversation(textAt(contact, "user_id"));
    if (!self) co_return;
    // Brings the list up to date before the thread covers it. The wait gives the screen another
    // chance to close, so self is checked again afterwards.
    co_await quietLoad();
    if (!self) co_return;
    // The contact's name and role are put in first and the reply is laid over them. A reply with
    // its own "other_name" wins, and one without it still opens a thread with the right title.
    Json c{{"other_name", contact.value("name", Json())}, {"other_role", contact.value("role", Json())}};
    if (reply.is_object())
      for (auto it = reply.begin(); it != reply.end(); ++it) c[it.key()] = it.value();
    open(c);
    co_return;
  } catch (const ApiError &e) {
    why = e.message;
  } catch (const std::exception &e) {
    why = QString::fromUtf8(e.what());
  }
  if (self) showSnack(self, u"Could not start that conversation: "_s + why);
}

// Shows the contacts in a sheet and starts a conversation with the one tapped. The sheet answers
// with a position in people, and closing it without a choice ends the task with nothing done.
QCoro::Task<void> MessagesScreen::pickContact() {
  QPointer self(this);
  auto *sheet = new BottomSheet(window(), 0.75, true);
  sheet->setAccessibleName(u"New message"_s);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(16, 8, 16, 16);
  QLabel *title = plainLabel(u"New message"_s);
  title->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
  col->addWidget(title);
  auto *rows = new QVBoxLayout;
  // A copy, because a poll can replace contactOrder_ while the sheet is open and the position
  // would then point at another person.
  const std::vector<Json> people = contactOrder_;
  const auto fill = [sheet, rows, people](const QString &text) {
    while (QLayoutItem *item = rows->takeAt(0)) {
      if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
      delete item;
    }
    const QString needle = text.trimmed().toLower();
    int n = 0;
    for (size_t i = 0; i < people.size(); ++i) {
      const Json &p = people[i];
      const QString name = textAt(p, "name");
      // An empty search text is contained in every name, so the first fill lists everyone.
      if (!name.toLower().contains(needle)) continue;
      QStringList sub;
      const QString role = textAt(p, "role");
      if (!role.isEmpty()) sub << role;
      const QString seen = textAt(p, "last_seen");
      const QString presence = presenceText(seen.isEmpty() ? std::nullopt : std::optional(seen), Clock::now());
      if (!presence.isEmpty()) sub << presence;
      // The position is the one in the full list, not among the rows left by the search: if just
      // the fifth person matches, the tap still answers 4.
      auto *row = new PlatformRow({.icon = KvIcon::person, .title = name, .subtitle = sub.join(u" · "_s),
                                   .onTap = [sheet, i] { sheet->finishWith(qulonglong(i)); }});
      row->setObjectName(u"contactRow"_s);
      row->setAccessibleName(name);
      rows->addWidget(row);
      ++n;
    }
    if (n == 0) {
      QLabel *none = plainLabel(u"No contacts found."_s);
      none->setObjectName(u"noContacts"_s);
      rows->addWidget(none);
    }
  };
  auto *search = new PlatformSearch(u"Search people…"_s, fill);
  search->setObjectName(u"contactSearch"_s);
  search->setAccessibleName(u"Search people"_s);
  col->addWidget(search);
  auto *listBox = new QWidget;
  auto *listCol = new QVBoxLayout(listBox);
  listCol->setContentsMargins(0, 0, 0, 0);
  listCol->addLayout(rows);
  listCol->addStretch(1);
  col->addWidget(readableScroll(listBox, 760), 1);
  // Lists the people once by hand, so the sheet opens with rows before anything is typed.
  fill({});
  search->setFocus();
  // The sheet is tied to the window and may be destroyed during the wait, so its value is read
  // through this pointer. If it is still there, it is deleted after the read.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  const std::optional<QVariant> chosen = held ? held->value() : std::nullopt;
  if (held) held->deleteLater();
  if (!self || !chosen) co_return;
  const auto i = size_t(chosen->toULongLong());
  if (i >= people.size()) co_return;
  co_await startWith(people[i]);
}

} // namespace kavrel::messages
