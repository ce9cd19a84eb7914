/*
 * Shows the servers that schools run on as a column of cards and runs the actions on them. fetch
 * asks the control plane for the list, present stores its usable entries in servers_, and
 * drawCards builds the cards from those plus running_, which maps a server id to the action under
 * way. act and rotate share one order: mark the id in running_, redraw, await the reply, reload on
 * success, then clear the mark and redraw. Adding a server goes through AddServerSheet, whose
 * stored reply is handed to the same key dialog that rotate uses. A widget can be destroyed during
 * an await, so the coroutines hold a QPointer to themselves and test it before touching members
 * again.
 */
#include "features/superadmin/servers_screen.h"

#include "core/api/control_plane_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/plan_figures.h"
#include "core/tenancy/server_rules.h"
#include "core/values/field_read.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/superadmin/platform_kit.h"
#include "platform/dialog_wait.h"

#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// These labels double as values: the picker shows them, kind_ holds the chosen one, and submit
// passes that text on in ServerDraft. A change of wording therefore also changes what
// serverAddBody receives.
const QString kShared = u"Shared — several schools"_s;
const QString kDedicated = u"Dedicated — one school"_s;

// value is the word compared with the server's status and sent on a change; label is only what the
// menu shows.
struct StatusChoice {
  const char16_t *value;
  const char16_t *label;
};
// Plain UTF-16 pointers keep the table constexpr; serverCard turns them into QString as it builds
// each menu.
constexpr StatusChoice kStatuses[] = {
    {u"active", u"Active"}, {u"draining", u"Draining (no new schools)"}, {u"disabled", u"Disabled"}};

// A control of the card's action row: 44 points tall, its icon swapped for the busy mark while
// its action runs.
QPushButton *actionButton(const QString &text, const QString &icon, bool runningHere, bool enabled) {
  auto *b = new QPushButton(text);
  b->setProperty("kind", u"outlined"_s);
  // Only the button whose own action runs gets the refresh icon. The others on that card are
  // merely disabled, through enabled.
  b->setIcon(kvKeyIcon(runningHere ? u"refresh"_s : icon, Kv::brand));
  b->setIconSize({18, 18});
  b->setMinimumHeight(44);
  b->setEnabled(enabled);
  b->setAccessibleName(runningHere ? text + u", working"_s : text);
  return b;
}

// Builds the row from two separate fields: health decides the mark and the spoken result,
// last_seen_at the time. Without a health object there is no mark, and the accessible name goes
// straight from "Last answered: " to the time.
QWidget *lastAnswered(const Json &server) {
  auto *line = new QWidget;
  line->setObjectName(u"lastAnswered"_s);
  auto *h = new QHBoxLayout(line);
  h->setContentsMargins(0, 0, 0, 8);
  h->setSpacing(8);
  auto *label = plainLine(u"Last answered"_s, line, Kv::muted, 12.5);
  label->setFixedWidth(130);
  h->addWidget(label, 0, Qt::AlignTop);
  const Json health = server.value("health", Json());
  QString heard;
  if (health.is_object()) {
    // Only a JSON true counts as an answer. A missing ok, null, 1 or "true" all show the danger
    // mark.
    const bool ok = health.value("ok", Json()) == Json(true);
    auto *mark = new QLabel(line);
    mark->setObjectName(ok ? u"healthOk"_s : u"healthDown"_s);
    mark->setPixmap(kvKeyPixmap(ok ? u"check-circle"_s : u"error"_s, kvColor(ok ? Kv::okText : Kv::danger), 18,
                                line->devicePixelRatioF()));
    mark->setFixedSize(18, 18);
    mark->setAccessibleName(ok ? u"answered"_s : u"did not answer"_s);
    heard = ok ? u"answered, "_s : u"did not answer, "_s;
    h->addWidget(mark, 0, Qt::AlignTop);
  }
  const QString stamp = fieldText(server, "last_seen_at");
  // An empty stamp is passed as nullopt, so fmtWhen chooses the wording for a server with no
  // recorded time.
  const QString when = fmtWhen(stamp.isEmpty() ? std::nullopt : std::optional<QString>(stamp));
  auto *value = plainLine(when, line, Kv::ink, 13.5, 700);
  value->setObjectName(u"lastSeen"_s);
  h->addWidget(value, 1);
  // The icon's meaning is repeated in words here, so with ok true the line reads "Last answered:
  // answered, " followed by the time.
  line->setAccessibleName(u"Last answered: "_s + heard + when);
  return line;
}

} // namespace

ServersScreen::ServersScreen(QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"serversScreen"_s);
  makePanel(u"Loading the servers"_s);
  sayFailure(u"Couldn't load servers."_s);
  setRowsPage(u"Where each school runs. Schools share a server or have one of their own; this console "
              "manages all of them."_s,
              rows_, {16, 8, 16, 88});
  // The scaffold keeps this callback, so it captures a guarded pointer and does nothing once the
  // screen is gone.
  QPointer<ServersScreen> self(this);
  scaffold_ = new PlatformScaffold(
      u"Servers"_s, panel_,
      [self] {
        if (self) self->addServer();
      },
      u"Add server"_s);
  placeScaffold(this, scaffold_);
}

QCoro::Task<Json> ServersScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // The exchange stands on the left so that fresh_ is reset on every fetch. With the operands
  // swapped, a true freshRead() would short-circuit and leave the flag set for the next read.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  ControlPlaneApi cp(fresh ? client->fresh() : *client);
  co_return Json(co_await cp.deployments());
}

// Replaces the whole list, which invalidates any pointer that find returned earlier. Entries that
// are not objects are dropped, so a reply of two objects and a null gives two cards, and the card
// code can call value() without a type error.
void ServersScreen::present(const Json &data) {
  servers_.clear();
  for (const Json &s : data)
    if (s.is_object()) servers_.push_back(s);
  drawCards();
}

// The result points into servers_ and is good only until the next present. Copy what is needed
// from it before a co_await, as rotate does with the name.
const Json *ServersScreen::find(const QString &id) const {
  for (const Json &s : servers_)
    if (fieldText(s, "id") == id) return &s;
  return nullptr;
}

// Rebuilds every card from servers_ and running_. Cards read both only while being built, so a
// change to running_ shows only after another call.
void ServersScreen::drawCards() {
  clearLayout(rows_);
  if (servers_.empty()) {
    panel_->showEmpty({.text = u"Set CELL_SECRET on this server and it registers itself as the primary server on the "
                               "next visit — or add a school server with +."_s,
                       .title = u"No servers registered."_s,
                       .icon = KvIcon::layers});
    // Returns before showContent, which would otherwise replace the empty notice.
    return;
  }
  for (const Json &server : servers_) rows_->addWidget(serverCard(server));
  panel_->showContent();
}

QWidget *ServersScreen::serverCard(const Json &server) {
  const QString id = fieldText(server, "id");
  // An absent id yields an empty string, which means free. With "sync" stored, Sync schools shows
  // the busy icon and every action button on this card is disabled, while other servers' cards
  // stay usable.
  const QString mark = running_.value(id);
  const bool free = mark.isEmpty();
  const bool primary = server.value("is_primary", Json()) == Json(true);
  const QString status = serverStatus(server);
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);

  auto *head = new QHBoxLayout;
  head->setSpacing(10);
  head->addWidget(new PlatformIconBox(u"server"_s, 44), 0, Qt::AlignTop);
  auto *who = new QVBoxLayout;
  who->setSpacing(2);
  auto *nameLine = new QHBoxLayout;
  auto *title = plainLine(serverTitle(server), nullptr, Kv::ink, 15, 700);
  title->setObjectName(u"serverTitle"_s);
  nameLine->addWidget(title, 1);
  if (primary) nameLine->addWidget(cpPill(u"primary"_s, u"brand"_s), 0, Qt::AlignTop);
  who->addLayout(nameLine);
  who->addWidget(plainLine(serverSubline(server), nullptr, Kv::muted, 12));
  head->addLayout(who, 1);
  auto *pill = cpPill(status, serverStatusTone(status));
  pill->setObjectName(u"serverStatusPill"_s);
  head->addWidget(pill, 0, Qt::AlignTop);
  col->addLayout(head);

  // A missing or null schools field is shown as 0; other values go through textOf. The is_object
  // test comes first because the lookup is meant for objects only.
  const auto schools = server.is_object() ? server.find("schools") : server.end();
  col->addWidget(factLine(u"Schools"_s, schools == server.end() || schools->is_null() ? u"0"_s : textOf(*schools)));
  col->addWidget(factLine(u"API"_s, fieldText(server, "api_url")));
  const QString portal = serverPortal(server);
  if (!portal.isEmpty()) col->addWidget(factLine(u"Portals"_s, portal));
  col->addWidget(factLine(u"Key"_s, serverKeyText(server)));
  col->addWidget(lastAnswered(server));
  const Json health = server.value("health", Json());
  // The error line needs both a result other than true and some text, so an old error beside ok:
  // true stays hidden.
  if (health.is_object() && health.value("ok", Json()) != Json(true) && !fieldText(health, "error").isEmpty()) {
    auto *error = plainLine(fieldText(health, "error"), nullptr, Kv::danger, 12.5);
    error->setObjectName(u"healthError"_s);
    // A label does not paint its own background by default; without this the pale Window colour
    // set below would not show.
    error->setAutoFillBackground(true);
    QPalette pale = error->palette();
    pale.setColor(QPalette::Window, kvColor(Kv::dangerFill));
    error->setPalette(pale);
    error->setContentsMargins(10, 8, 10, 8);
    col->addWidget(error);
  }

  auto *controls = new QWidget;
  auto *flow = new FlowLayout(controls, 8);
  flow->setContentsMargins(0, 4, 0, 0);
  QPointer<ServersScreen> self(this);
  auto *check = actionButton(u"Check"_s, u"signal"_s, mark == u"check", free);
  check->setObjectName(u"server-check-"_s + id);
  // The id is captured by value because the card, and the server entry it was built from, are
  // replaced on each redraw or reload.
  connect(check, &QPushButton::clicked, this, [self, id] {
    if (self) self->act(id, u"check"_s);
  });
  flow->addWidget(check);
  auto *sync = actionButton(u"Sync schools"_s, u"sync"_s, mark == u"sync", free);
  sync->setObjectName(u"server-sync-"_s + id);
  connect(sync, &QPushButton::clicked, this, [self, id] {
    if (self) self->act(id, u"sync"_s);
  });
  flow->addWidget(sync);
  // The primary server gets no New key button, and rotate refuses it again on its own.
  if (!primary) {
    auto *key = actionButton(u"New key"_s, u"key"_s, mark == u"rotate", free);
    key->setObjectName(u"server-rotate-"_s + id);
    connect(key, &QPushButton::clicked, this, [self, id] {
      if (self) self->rotate(id);
    });
    flow->addWidget(key);
  }
  auto *menuButton = actionButton(u"Status"_s, u"tune"_s, mark == u"status", free);
  menuButton->setObjectName(u"server-status-"_s + id);
  menuButton->setToolTip(plainToolTip(u"Server status"_s));
  // Replaces the name set by actionButton, so the current status is spoken along with the button's
  // purpose.
  menuButton->setAccessibleName(u"Server status, "_s + status);
  // setMenu does not take ownership; the button as parent is what deletes the menu with the card.
  auto *menu = new QMenu(menuButton);
  for (const StatusChoice &c : kStatuses) {
    const QString value = QString::fromUtf16(c.value);
    QAction *a = menu->addAction(QString::fromUtf16(c.label));
    a->setCheckable(true);
    a->setChecked(value == status);
    a->setObjectName(u"status-"_s + value);
    // Choosing the status the server already has sends nothing. On an active server, Draining
    // calls act with "status" and "draining".
    connect(a, &QAction::triggered, this, [self, id, value, status] {
      if (self && value != status) self->act(id, u"status"_s, value);
    });
  }
  menuButton->setMenu(menu);
  flow->addWidget(menuButton);
  col->addWidget(controls);

  auto *card = new KvCard(body);
  card->setObjectName(u"serverCard"_s);
  card->setProperty("serverId", id);
  card->setAccessibleName(serverTitle(server) + u", "_s + status);
  return card;
}

// Runs check, sync or a status change for one server. Any action other than the first two takes
// the last branch, where status is the value sent: "draining" gives the body {"status":
// "draining"}. The strings are taken by value so they live in the coroutine's frame after the
// button that started it is gone.
QCoro::Task<void> ServersScreen::act(QString id, QString action, QString status) {
  // a second press while this server works sends nothing
  if (running_.contains(id)) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<ServersScreen> self(this);
  // Marked before the first co_await, so no second press can slip between the test above and the
  // mark. It also follows the client check, so that early return leaves no mark behind.
  running_.insert(id, action);
  drawCards();
  QString said;
  // Separates a reply from a failure after the try block: both show a message, but only success
  // reloads. The reload cannot sit in the handler anyway, since C++ forbids co_await there.
  bool done = false;
  try {
    ControlPlaneApi cp(once(this, *client));
    if (action == u"check") {
      const Json reply = co_await cp.checkDeployment(id);
      said = checkResultText(reply);
    } else if (action == u"sync") {
      const Json reply = co_await cp.syncDeployment(id);
      said = syncResultText(reply);
    } else {
      Json body = Json::object();
      body["status"] = ss(status);
      auto saving = cp.updateDeployment(id, std::move(body));
      co_await std::move(saving);
      said = u"Saved."_s;
    }
    done = true;
  } catch (const std::exception &e) {
    said = cpErrorText(e);
  }
  if (!self) co_return;
  cpSay(this, said);
  if (done) {
    // The mark stays set during the reload, so the card's buttons remain disabled until the new
    // list has been dealt with.
    co_await load(true);
    if (!self) co_return;
  }
  running_.remove(id);
  drawCards();
}

// Asks first, then issues the key, shows it and reloads. The server stays marked until the key
// dialog has closed and the reload is over; a failure skips the remaining steps, shows the error
// and still clears the mark.
QCoro::Task<void> ServersScreen::rotate(QString id) {
  const Json *found = find(id);
  if (!found || running_.contains(id) || found->value("is_primary", Json()) == Json(true)) co_return;
  // Copied now because found may dangle after the question, if the list was reloaded meanwhile.
  const QString name = serverTitle(*found);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<ServersScreen> self(this);
  ConfirmArgs question{.title = u"Issue a new key?"_s,
                       .text = name + u" stops working until its .env carries the new key and it restarts."_s,
                       .confirm = u"Issue new key"_s,
                       .danger = true};
  auto asking = confirmDialog(this, std::move(question));
  const bool go = co_await std::move(asking);
  // running_ is tested again because another action on this server may have started while the
  // question was open.
  if (!self || !go || running_.contains(id)) co_return;
  running_.insert(id, u"rotate"_s);
  drawCards();
  {
    try {
      ControlPlaneApi cp(once(this, *client));
      const Json reply = co_await cp.rotateDeploymentKey(id);
      if (!self) co_return;
      co_await showIssued(reply);
      if (!self) co_return;
      co_await load(true);
      if (!self) co_return;
    } catch (const std::exception &e) {
      if (!self) co_return;
      cpSay(this, cpErrorText(e));
    }
  }
  running_.remove(id);
  drawCards();
}

QCoro::Task<void> ServersScreen::addServer() {
  QPointer<AddServerSheet> sheet = new AddServerSheet(this);
  QPointer<ServersScreen> self(this);
  const int result = co_await openAndWait(sheet);
  Json reply;
  // The reply is read before the sheet is released. This happens ahead of the result test so that
  // a cancelled sheet is deleted too.
  if (sheet) {
    reply = sheet->reply();
    sheet->deleteLater();
  }
  if (!self || result != QDialog::Accepted) co_return;
  co_await showIssued(reply);
  if (!self) co_return;
  co_await load(true);
}

// The new key, shown this once: nothing keeps the block after the dialog closes.
QCoro::Task<void> ServersScreen::showIssued(Json reply) {
  QString name = fieldText(reply.value("deployment", Json()), "name");
  if (name.isEmpty()) name = u"the server"_s;
  QPointer<QDialog> dialog = new QDialog(this);
  dialog->setObjectName(u"issuedKeyDialog"_s);
  dialog->setWindowTitle(u"Key for "_s + name);
  // The dialog deletes itself on closing, hence the QPointer rather than a plain pointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(dialog);
  auto *heading = plainLine(u"Key for "_s + name, dialog, Kv::ink, 17, 700);
  box->addWidget(heading);
  box->addWidget(plainLine(u"Shown once. Put it on that server, then restart its backend."_s, dialog, Kv::secondary, 13));
  const QString env = fieldText(reply, "env");
  auto *block = new QLabel(env, dialog);
  block->setObjectName(u"envBlock"_s);
  // Shows the block literally; QLabel's automatic detection could otherwise render text that looks
  // like markup.
  block->setTextFormat(Qt::PlainText);
  block->setWordWrap(true);
  block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  block->setFocusPolicy(Qt::StrongFocus);
  block->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  block->setStyleSheet(u"QLabel { background: #0B1220; color: #E3EAF8; border-radius: 8px; padding: 12px; }"_s);
  block->setAccessibleName(u"Server environment block"_s);
  box->addWidget(block);
  box->addWidget(plainLine(u"Once it restarts, press Check, then Sync schools. Its AI then runs through this server, "
                           "with no provider key of its own."_s,
                           dialog, Kv::secondary, 13));
  auto *row = new QHBoxLayout;
  auto *copy = new QPushButton(kvKeyIcon(u"copy"_s, Kv::brand), u"Copy"_s, dialog);
  copy->setObjectName(u"copy"_s);
  copy->setProperty("kind", u"outlined"_s);
  QObject::connect(copy, &QPushButton::clicked, dialog, [dialog, env] {
    QGuiApplication::clipboard()->setText(env);
    if (dialog) showSnack(dialog, u"Copied."_s);
  });
  row->addWidget(copy);
  row->addStretch(1);
  auto *done = new QPushButton(u"Done"_s, dialog);
  done->setObjectName(u"done"_s);
  done->setProperty("kind", u"filled"_s);
  done->setDefault(true);
  QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(done);
  box->addLayout(row);
  // Keeps a 32 pixel allowance on narrow windows: a 400 wide window gives 368, a 1000 wide one
  // gives 480.
  dialog->setMinimumWidth(std::min(480, window() ? window()->width() - 32 : 480));
  co_await openAndWait(dialog);
}

// kind_ starts at the same value the picker shows, so submitting without touching the picker sends
// the shared kind.
AddServerSheet::AddServerSheet(QWidget *parent) : FormSheet(u"Add a server"_s, u"Add server"_s, parent), kind_(kShared) {
  setObjectName(u"addServerSheet"_s);
  setFailureInSheet(true);
  addWidget(plainLine(u"A school server running the ERP, reachable from this one."_s, nullptr, Kv::secondary, 13));
  QPointer<AddServerSheet> self(this);
  // Builds one labelled field and returns its line edit. The key becomes the object name, which is
  // what field() searches by, and each edit re-evaluates the submit button.
  auto line = [this, self](const QString &key, const QString &label, const QString &hint, const QString &helper) {
    auto *field = new CpField({.label = label, .hint = hint, .helperText = helper, .onChanged = [self](QString) {
                                 if (self) self->refreshReady();
                               }});
    field->edit()->setObjectName(key);
    field->edit()->setAccessibleName(label);
    addWidget(field);
    return field->edit();
  };
  code_ = line(u"serverCode"_s, u"Code"_s, {}, u"Short and permanent, e.g. mumbai-2"_s);
  name_ = line(u"serverName"_s, u"Name"_s, u"Mumbai shared 2"_s, {});
  auto *kind = new KvChoice({.label = u"Kind"_s,
                             .value = kShared,
                             .options = {kShared, kDedicated},
                             .onChanged = [self](QString v) {
                               if (self) self->kind_ = std::move(v);
                             },
                             .labelAbove = true});
  kind->setObjectName(u"serverKind"_s);
  addWidget(kind);
  region_ = line(u"serverRegion"_s, u"Region (optional)"_s, {}, {});
  apiUrl_ = line(u"serverApiUrl"_s, u"Backend address"_s, {}, u"How this server reaches it, e.g. http://10.0.4.12:8000"_s);
  apiUrl_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  portal_ = line(u"serverPortal"_s, u"Portal domain"_s, u"school.example.in"_s,
                 u"Its portals are student., staff., parent. and app. under this"_s);
  portal_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  // Must come after the fields are created, since it reads code_, name_ and apiUrl_. It leaves the
  // button disabled on the empty form.
  refreshReady();
}

QLineEdit *AddServerSheet::field(const QString &name) const { return findChild<QLineEdit *>(name); }

// Code, name and backend address are required, and spaces alone do not count. Region and portal
// domain never hold the button back.
void AddServerSheet::refreshReady() {
  const bool ready = !code_->text().trimmed().isEmpty() && !name_->text().trimmed().isEmpty() &&
                     !apiUrl_->text().trimmed().isEmpty();
  submitButton()->setEnabled(ready && !busy());
}

// Reads the fields directly and ignores the passed Json. Only the code and address are checked
// here; an empty name is held back by refreshReady.
std::optional<QString> AddServerSheet::firstProblem(const Json &) const {
  return serverDraftProblem({.code = code_->text(), .apiUrl = apiUrl_->text()});
}

QString AddServerSheet::failureText(const QString &message) const {
  return message.trimmed().isEmpty() ? u"Something went wrong."_s : message;
}

// Sends the draft and keeps the reply in reply_, where addServer collects it for the key dialog.
// Failures leave as exceptions, including a missing session, which is raised before the button
// text changes.
QCoro::Task<void> AddServerSheet::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Sign in again to add a server.");
  const ServerDraft draft{.code = code_->text(),
                          .name = name_->text(),
                          .kind = kind_,
                          .region = region_->text(),
                          .apiUrl = apiUrl_->text(),
                          .portalDomain = portal_->text()};
  QPointer<AddServerSheet> self(this);
  submitButton()->setText(u"Adding…"_s);
  Json reply;
  try {
    ControlPlaneApi cp(sheetWrites(*client));
    Json body = serverAddBody(draft);
    auto adding = cp.addDeployment(std::move(body));
    reply = co_await std::move(adding);
  } catch (...) {
    // Restores the label for another try, then rethrows so the caller still sees the failure. If
    // the sheet is already gone, the button must not be touched.
    if (self) submitButton()->setText(u"Add server"_s);
    throw;
  }
  if (!self) co_return;
  submitButton()->setText(u"Add server"_s);
  reply_ = std::move(reply);
}

} // namespace kavrel::superadmin
