/*
 * Shows the notification switches and saves a change as soon as a switch is clicked. fetch reads
 * the stored preferences; present keeps them in document_, fills toggles_ from them and sets
 * readDone_, which lets the user edit. save shows the new values first, sends the whole document
 * and, on failure, puts the old values back. showToggles and syncEnabled carry this state to the
 * widgets, so both must run after it changes.
 */
#include "features/account/notification_prefs_screen.h"

#include "features/account/account_scroll.h"
#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::account {

// The keys are field names in the stored document: a renamed key would not find the saved choice,
// and its switch would fall back to on. List order is screen order.
const QList<NotificationPref> &notificationPrefs() {
  static const QList<NotificationPref> prefs{
      {"announcements", u"Announcements"_s, u"Notices your school posts"_s},
      {"assignments", u"Assignments"_s, u"New homework and due-date reminders"_s},
      {"grades", u"Results"_s, u"When a result is published"_s},
      {"attendance", u"Attendance"_s, u"When a day is marked absent or late"_s},
      {"fees", u"Fees"_s, u"Invoices raised and payments received"_s},
      {"messages", u"Messages"_s, u"Direct messages from school staff"_s},
  };
  return prefs;
}

NotificationPrefsScreen::Toggles NotificationPrefsScreen::defaults() {
  Toggles t;
  for (const NotificationPref &p : notificationPrefs()) t[QString::fromLatin1(p.key)] = true;
  return t;
}

NotificationPrefsScreen::NotificationPrefsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"notificationPrefsScreen"_s);
  setHeader(new KvAppBar({.title = u"Notifications"_s, .actions = {}}, this));

  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 12, 16, 24);
  box->setSpacing(10);
  auto *head = new QHBoxLayout;
  auto *heading = new QLabel(u"Preferences"_s, page);
  heading->setFont(kvFont(16, 700));
  head->addWidget(heading, 1);
  reset_ = new QPushButton(u"Reset"_s, page);
  reset_->setObjectName(u"reset"_s);
  reset_->setProperty("kind", u"text"_s);
  reset_->setAccessibleName(u"Reset to all on"_s);
  head->addWidget(reset_);
  box->addLayout(head);
  connect(reset_, &QPushButton::clicked, this, [this] { save(defaults()); });

  for (const NotificationPref &p : notificationPrefs()) {
    const QString key = QString::fromLatin1(p.key);
    auto *inner = new QWidget;
    auto *line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(p.title, inner);
    title->setFont(kvFont(15, 700));
    auto *description = new QLabel(p.description, inner);
    description->setWordWrap(true);
    description->setFont(kvFont(13));
    setTextColor(description, Kv::muted);
    texts->addWidget(title);
    texts->addWidget(description);
    line->addLayout(texts, 1);
    auto *toggle = new QCheckBox(inner);
    toggle->setObjectName(u"pref-"_s + key);
    toggle->setAccessibleName(p.title);
    toggle->setAccessibleDescription(p.description);
    line->addWidget(toggle);
    // clicked fires for the user's clicks and not for setChecked, so showToggles can repaint the
    // boxes without starting a save.
    connect(toggle, &QCheckBox::clicked, this, [this, key](bool on) {
      Toggles next = toggles_;
      next[key] = on;
      save(next);
    });
    switches_[key] = toggle;
    box->addWidget(new KvCard(inner));
  }
  box->addStretch(1);
  QScrollArea *scroll = readableScroll(page, 720);
  setContent(scroll);
  // toggles_ is still empty here, so the boxes show on, and they stay disabled until the first
  // read is presented.
  showToggles();
  syncEnabled();
}

QCoro::Task<Json> NotificationPrefsScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ErpApi api(once(this, scope->session->client));
  try {
    co_return co_await api.preference();
  } catch (const ApiError &e) {
    if (e.status != 404) throw; // 404: nothing stored yet, every switch on
  }
  // An empty object has no "value" field, so present ends up with the defaults.
  co_return Json::object();
}

void NotificationPrefsScreen::present(const Json &data) {
  const auto value = data.is_object() ? data.find("value") : data.end();
  // Keeps the whole object, including keys this screen does not know, because save sends it back.
  // With a value of {"fees": false, "x": 1}, Fees shows off, the other five show on, and x stays
  // in document_.
  document_ = value != data.end() && value->is_object() ? *value : Json::object();
  toggles_ = defaults();
  for (auto it = toggles_.begin(); it != toggles_.end(); ++it) {
    const auto at = document_.find(ss(it.key()));
    // A missing or non-boolean entry leaves the default, which is on.
    if (at != document_.end() && at->is_boolean()) it.value() = at->get<bool>();
  }
  readDone_ = true;
  showToggles();
  syncEnabled();
}

void NotificationPrefsScreen::showToggles() {
  for (auto it = switches_.begin(); it != switches_.end(); ++it) it.value()->setChecked(toggles_.value(it.key(), true));
}

void NotificationPrefsScreen::syncEnabled() {
  // The switches wait only for the first read; Reset is also locked while a save runs.
  for (QCheckBox *s : std::as_const(switches_)) s->setEnabled(readDone_);
  reset_->setEnabled(readDone_ && !saving_);
}

QCoro::Task<void> NotificationPrefsScreen::save(Toggles next) {
  if (!readDone_) co_return;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  // Kept to restore if the request fails; document_ does not change until it succeeds.
  const Toggles before = toggles_;
  toggles_ = next;
  saving_ = true;
  showToggles();
  syncEnabled();
  // Starts from the stored document so that unknown keys survive, then overwrites the six known
  // ones.
  Json sent = document_;
  for (const NotificationPref &p : notificationPrefs()) sent[p.key] = next.value(QString::fromLatin1(p.key), true);
  QPointer self(this);
  std::optional<QString> failure;
  try {
    ErpApi api(once(this, scope->session->client));
    co_await api.putPreference(sent);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // The catch blocks only record the failure, so this check comes before any member or widget is
  // touched.
  if (!self) co_return;
  if (failure) {
    toggles_ = before;
    showSnack(this, u"Could not save: "_s + *failure);
  } else {
    document_ = sent;
  }
  saving_ = false;
  showToggles();
  syncEnabled();
}

} // namespace kavrel::account
