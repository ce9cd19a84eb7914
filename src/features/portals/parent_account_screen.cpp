/*
 * Shows a guardian's account in six tabs that share two loading sides: one for the guardian record
 * and children, one for the stored preference document. Both loads start when the screen is first
 * shown, and each fills members from which draw() builds the page of the current tab. A changed
 * setting goes through set(), which alters the local document at once and queues the patch for a
 * single worker. The queue and its counters live in a shared Saves object that the worker holds
 * too, so writing can go on after the screen is gone. The office contact button is a widget with a
 * load of its own.
 */
#include "features/portals/parent_account_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/records/parent_preferences.h"
#include "core/session/active_child.h"
#include "core/session/session.h"
#include "features/account/change_password_sheet.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/privacy_rows.h"
#include "features/common/readable_scroll.h"
#include "features/common/once_writes.h"
#include "features/messages/message_user.h"
#include "features/portals/family_page.h"
#include "features/portals/parent_data_export.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {
// The order must match the values of ParentAccountTab, because a tab's index is cast to that type
// and back.
const QStringList tabLabels{u"Profile"_s, u"Security"_s, u"Notifications"_s, u"App preferences"_s, u"Payments"_s, u"Privacy & data"_s};

QWidget *shaded(QWidget *content) {
  auto *box = new QWidget;
  box->setObjectName(u"shadedBox"_s);
  // A plain QWidget paints a style sheet background only with this attribute. The rule names the
  // box by id so that the widgets inside do not inherit the fill.
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#shadedBox { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::page)));
  auto *l = new QVBoxLayout(box);
  l->setContentsMargins(12, 10, 12, 10);
  l->addWidget(content);
  return box;
}

QWidget *factRow(const QString &icon, const QString &label, const QString &value) {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->setSpacing(12);
  line->addWidget(new PlatformIconBox(icon, 36));
  auto *words = new QVBoxLayout;
  words->setSpacing(1);
  words->addWidget(plainLabel(label.toUpper(), 11, 700, Kv::muted));
  QLabel *v = plainLabel(value.isEmpty() ? u"Not on record"_s : value, 13.5, value.isEmpty() ? 400 : 600,
                         value.isEmpty() ? Kv::muted : Kv::ink);
  v->setObjectName(u"factValue"_s);
  words->addWidget(v);
  line->addLayout(words, 1);
  // Spoken as one phrase, such as "Phone Number: Not on record" when the value is empty.
  row->setAccessibleName(label + u": "_s + (value.isEmpty() ? u"Not on record"_s : value));
  return row;
}

QFrame *divider() {
  auto *d = new QFrame;
  d->setFrameShape(QFrame::HLine);
  d->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  return d;
}
} // namespace

// ---- the office contact button ----

AskOfficeButton::AskOfficeButton(QWidget *parent) : QWidget(parent) {
  setObjectName(u"askOffice"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  draw();
}

void AskOfficeButton::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Show events come again whenever the widget reappears; the contact is looked up once.
  if (started_) return;
  started_ = true;
  (void)load();
}

// Having no session, a failed request and a list without a suitable contact all end the same way,
// with contact_ empty and the advice to call or visit.
QCoro::Task<void> AskOfficeButton::load() {
  QPointer<AskOfficeButton> self(this);
  AppScope *app = AppScope::of(this);
  std::optional<Json> contact;
  if (app && app->session) {
    try {
      const std::vector<Json> rows = co_await app->session->api.comm.contacts();
      contact = officeContact(rows);
    } catch (...) {
    }
  }
  if (!self) co_return;
  contact_ = contact;
  loading_ = false;
  draw();
}

void AskOfficeButton::draw() {
  while (QLayoutItem *item = box_->takeAt(0)) {
    // deleteLater() leaves the widget alive until the event loop runs, so it is hidden first to
    // keep it from showing beside its replacement. The layout item is separate from the widget and
    // is deleted by hand.
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    delete item;
  }
  if (loading_ || !contact_) {
    QLabel *l = plainLabel(loading_ ? u"Finding the school office…"_s
                                    : u"The school has no office or principal you can message here yet. Please call or visit the school office."_s,
                           12.5, 400, Kv::muted);
    box_->addWidget(l);
    l->show();
    return;
  }
  auto *ask = new QPushButton(QIcon(kvPixmap(KvIcon::mail, Kv::brand, 18, 2.0)), u"Ask the office to correct them"_s);
  ask->setObjectName(u"askOfficeButton"_s);
  // compact, so it fits a phone's card beside nothing else
  ask->setStyleSheet(u"QPushButton { color: %1; font-weight: 600; font-size: 13px; background: white; border: 1px solid %2; border-radius: 14px; "
                     "padding: 6px 12px; }"_s.arg(kvCss(Kv::brand), kvCss(Kv::outlineBorder)));
  // The click handler keeps its own copy of the contact, independent of later changes to contact_.
  const Json c = *contact_;
  QPointer<AskOfficeButton> self(this);
  connect(ask, &QPushButton::clicked, this, [self, c] {
    if (!self) return;
    (void)messages::messageUser(self, textAt(c, "name"), textAt(c, "role"), textAt(c, "user_id"),
                                u"Please correct my details on the school record. What should change: "_s);
  });
  box_->addWidget(ask, 0, Qt::AlignLeft);
  ask->show(); // at once, not on the next turn: the contact arrived on its own
}

// ---- the screen ----

struct ParentAccountScreen::Saves {
  // Patches not yet taken up by the worker, oldest first.
  std::deque<Json> queue;
  // True while a worker is going through the queue, so that a second one is not started.
  bool running = false;
  // Patches queued or being written; set() adds one, and the worker takes one off when a write has
  // ended either way.
  int pending = 0;
  // Stays true after a failed write until the next call of set().
  bool failed = false;
  // Turns null when the screen is destroyed, which the worker tests before it touches the screen.
  QPointer<ParentAccountScreen> screen;
  // Borrowed from the session on the first show. While it is null, set() queues patches but starts
  // no worker.
  ApiClient *client = nullptr;
};

ParentAccountScreen::ParentAccountScreen(ParentAccountTab tab, QWidget *parent) : QWidget(parent), tab_(tab), saves_(std::make_shared<Saves>()) {
  setObjectName(u"parentAccount"_s);
  saves_->screen = this;
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QToolButton *refreshButton = familyRefreshButton(this, [this] { (void)refresh(); });
  column->addWidget(new KvAppBar({.title = u"Account"_s, .actions = {refreshButton}}, this));

  auto *header = new QWidget;
  header->setObjectName(u"accountHeader"_s);
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(u"#accountHeader { background: white; }"_s);
  auto *headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(16, 10, 16, 0);
  headerColumn->setSpacing(6);
  headerColumn->addWidget(plainLabel(u"Your details with the school, your sign-in and your preferences."_s, 13, 400, Kv::secondary));
  status_ = plainLabel({}, 12, 600, Kv::okText);
  status_->setObjectName(u"saveStatus"_s);
  headerColumn->addWidget(status_);
  tabs_ = new QTabBar;
  tabs_->setObjectName(u"accountTabs"_s);
  tabs_->setDocumentMode(true);
  tabs_->setUsesScrollButtons(true);
  tabs_->setExpanding(false);
  for (const QString &l : tabLabels) {
    QString shown = l;
    tabs_->addTab(shown.replace(u"&"_s, u"&&"_s)); // a lone "&" would be read as a shortcut mark
  }
  // Set before the signal is connected: selectTab() uses the two sides, which do not exist yet at
  // this point.
  tabs_->setCurrentIndex(int(tab_));
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { selectTab(ParentAccountTab(i)); });
  headerColumn->addWidget(tabs_);
  column->addWidget(header);

  sides_ = new QStackedWidget;
  profileSide_ = side(false);
  profileSide_.panel->setObjectName(u"profilePanel"_s);
  profileSide_.panel->setLoadingText(u"Loading your details"_s);
  prefsSide_ = side(true);
  prefsSide_.panel->setObjectName(u"prefsPanel"_s);
  prefsSide_.panel->setLoadingText(u"Loading your settings"_s);
  prefsSide_.panel->setFailureSentence(u"Couldn't load your settings. Check your connection and try again."_s);
  prefsSide_.panel->setRetry(u"Try again"_s);
  column->addWidget(sides_, 1);
  // Comes last because it needs the status label, the stack and both sides.
  draw();
}

// Builds one side as panel, scroll area and holder, nested in that order. The two sides differ in
// the fetch they run; both redraw the screen when it ends. The holder stays, and draw() swaps the
// page within it.
ParentAccountScreen::Side ParentAccountScreen::side(bool prefs) {
  Side s;
  s.holder = new QWidget;
  auto *holder = new QVBoxLayout(s.holder);
  holder->setContentsMargins(0, 0, 0, 0);
  s.scroll = readableScroll(s.holder, 960);
  s.panel = new LoadingPanel(prefs ? LoadingPanel::Fetch([this] { return fetchPrefs(); }) : LoadingPanel::Fetch([this] { return fetchProfile(); }),
                             [this](LoadingPanel &, const Json &) { draw(); }, sides_);
  s.panel->setContent(s.scroll);
  sides_->addWidget(s.panel);
  return s;
}

// Profile and security read from the guardian record, the other four tabs from the preference
// document.
bool ParentAccountScreen::onPrefsSide() const { return tab_ != ParentAccountTab::profile && tab_ != ParentAccountTab::security; }

void ParentAccountScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  // Looked up here and not in the constructor, when the widget may not yet stand below its scope.
  if (AppScope *app = AppScope::of(this); app && app->session) saves_->client = &app->session->client;
  (void)loadProfile(false);
  (void)loadPrefs();
}

// Works for a click on the tab bar and for a call from code. In the second case setCurrentIndex()
// emits the signal and enters this method again, but tab_ and the index agree by then, so it goes
// no deeper.
void ParentAccountScreen::selectTab(ParentAccountTab tab) {
  tab_ = tab;
  if (tabs_->currentIndex() != int(tab)) tabs_->setCurrentIndex(int(tab));
  // Tabs of one side share a scroll area and draw() keeps its position, so without this a new tab
  // would open where the last one was scrolled to.
  shownSide().scroll->verticalScrollBar()->setValue(0);
  sides_->setCurrentWidget(shownSide().panel);
  scheduleDraw();
}

int ParentAccountScreen::pendingSaves() const { return saves_->pending; }
bool ParentAccountScreen::saveFailed() const { return saves_->failed; }

// A failure outranks pending writes: with one failed and two still waiting, the text reports the
// failure.
QString ParentAccountScreen::saveStatusText() const {
  if (saves_->failed) return u"Couldn't save that change"_s;
  if (saves_->pending < 1) return u"Changes save automatically"_s;
  return u"Saving…"_s;
}

// Only the side on view is loaded again. The preferences need no fresh flag, since fetchPrefs()
// goes past the cache each time.
QCoro::Task<void> ParentAccountScreen::refresh() {
  if (tab_ == ParentAccountTab::profile || tab_ == ParentAccountTab::security) return loadProfile(true);
  return loadPrefs();
}

void ParentAccountScreen::scheduleDraw() {
  // Requests made in the same turn are merged into one drawing.
  if (drawPending_) return;
  drawPending_ = true;
  QTimer::singleShot(0, this, [this] {
    drawPending_ = false;
    draw();
  });
}

QCoro::Task<void> ParentAccountScreen::loadProfile(bool fresh) {
  // Kept in a member because the panel's fetch callback takes no arguments; fetchProfile() reads
  // and clears it.
  freshProfile_ = fresh;
  return profileSide_.panel->reload();
}

// Reads in two steps, the guardian record first and the children after it. The record is stored
// and a redraw queued as soon as it arrives, so the page can be built from it while the children
// are still on their way.
QCoro::Task<Json> ParentAccountScreen::fetchProfile() {
  QPointer<ParentAccountScreen> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return Json();
  const bool fresh = std::exchange(freshProfile_, false) || profileSide_.panel->freshRead();
  auto api = std::make_shared<KavrelApi>(fresh ? app->session->client.fresh() : app->session->client);
  profileLoading_ = true;
  scheduleDraw();
  std::optional<Json> record = co_await api->erp.myGuardianProfile();
  if (!self) co_return Json();
  profile_ = record;
  profileLoading_ = false;
  scheduleDraw();
  // Failing to read the children does not fail the load. The record stays, and childrenFailed_
  // hides the choice of a default child.
  try {
    std::vector<ChildInfo> kids = co_await loadChildren(*api);
    QStringList ids;
    for (const ChildInfo &k : kids) ids << k.id();
    // The ids of the linked children are what the choice is made from. An empty answer is stored
    // as no default, and drawProfile() then preselects the first child.
    const QString chosen = co_await ActiveChild::choose(ids);
    // One test covers both awaits, as only local variables are touched between them.
    if (!self) co_return Json();
    children_ = std::move(kids);
    defaultChild_ = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    childrenFailed_ = false;
  } catch (...) {
    if (!self) co_return Json();
    childrenFailed_ = true;
  }
  co_return Json();
}

QCoro::Task<void> ParentAccountScreen::loadPrefs() { return prefsSide_.panel->reload(); }

QCoro::Task<Json> ParentAccountScreen::fetchPrefs() {
  QPointer<ParentAccountScreen> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return Json();
  loadFailed_ = false;
  // Without a document draw() shows no settings and set() ignores changes, so nothing can be
  // edited on top of values that are about to be replaced.
  document_.reset();
  scheduleDraw();
  KavrelApi api(app->session->client.fresh());
  try {
    Json doc = co_await api.family.preference(u"parent-portal"_s);
    if (!self) co_return Json();
    // A stored value that is not an object is treated as an empty document.
    document_ = doc.is_object() ? doc : Json::object();
  } catch (const ApiError &e) {
    if (!self) co_return Json();
    // nothing stored yet is an empty document, not a failure
    if (e.status != 404) {
      // The flag hides the save status and ends the "loading" property; throwing on lets the panel
      // show its failure sentence.
      loadFailed_ = true;
      throw;
    }
    document_ = Json::object();
  } catch (...) {
    if (!self) co_return Json();
    loadFailed_ = true;
    throw;
  }
  co_return Json();
}

Json ParentAccountScreen::values() const { return parentPrefValues(document_.value_or(Json::object())); }

// Applies a patch locally first, so the control shows its new value on the next drawing, then
// leaves the writing to the worker. Two quick changes raise pending to 2, and the status reads
// "Saving…" until both are written.
void ParentAccountScreen::set(const Json &patch) {
  if (!document_) return;
  document_ = parentPrefBody(*document_, patch);
  saves_->pending += 1;
  saves_->failed = false;
  saves_->queue.push_back(patch);
  scheduleDraw();
  // A running worker finds the new patch itself, as it tests the queue again after each write.
  if (saves_->running || !saves_->client) return;
  // one worker writes the queued changes in order; it outlives the screen so none is lost
  [](std::shared_ptr<Saves> s) -> QCoro::Task<void> {
    // A QCoro task runs at once up to its first suspension, so this is set before set() returns
    // and the next call sees it.
    s->running = true;
    while (!s->queue.empty()) {
      // Copied because pop_front() destroys the element, while the patch is needed after the
      // awaits.
      const Json change = s->queue.front();
      s->queue.pop_front();
      KavrelApi api(s->client->fresh());
      Json stored;
      try {
        // The patch is laid over the document as stored now, not over the screen's copy, so a
        // setting changed elsewhere in the meantime is kept.
        stored = co_await api.family.preference(u"parent-portal"_s);
      } catch (...) {
        stored = s->screen && s->screen->document_ ? *s->screen->document_ : Json::object();
      }
      bool saved = false;
      try {
        // The write is awaited before the next patch is taken, so a later patch builds on what the
        // earlier one stored.
        co_await FamilyApi(once(&api.client, api.client)).putPreference(u"parent-portal"_s, parentPrefBody(stored, change));
        saved = true;
      } catch (...) {
      }
      // A reload that ended during the write may have replaced document_ with a state from before
      // the change, so the change is applied again.
      if (saved && s->screen && s->screen->document_) s->screen->document_ = parentPrefBody(*s->screen->document_, change);
      if (!saved && s->screen) {
        s->failed = true;
        s->screen->scheduleDraw();
        // The screen already shows the change that was not stored, so the stored document is read
        // back to show what really holds. If that read fails too, the local copy stays.
        try {
          Json again = co_await api.family.preference(u"parent-portal"_s);
          if (s->screen) s->screen->document_ = again.is_object() ? again : Json::object();
        } catch (...) {
        }
      }
      // Runs after success and failure alike; otherwise the status would stay at "Saving…".
      s->pending -= 1;
      if (s->screen) s->screen->scheduleDraw();
    }
    // Nothing suspends between the loop's last test and this line, so a call of set() cannot add a
    // patch that no worker sees.
    s->running = false;
  }(saves_);
}

// exporting_ is raised for as long as the export runs, with a redraw on either side so that the
// page can reflect it. The screen may be closed meanwhile, hence the test before the flag is
// cleared.
QCoro::Task<void> ParentAccountScreen::runExport(bool spreadsheet) {
  QPointer<ParentAccountScreen> self(this);
  exporting_ = true;
  scheduleDraw();
  co_await exportParentData(this, spreadsheet, children_);
  if (!self) co_return;
  exporting_ = false;
  scheduleDraw();
}

// Rebuilds the whole page of the current tab from the members, so whoever changes one of them only
// needs to ask for a redraw. The previous page is dropped, and with it any state held only in its
// widgets.
void ParentAccountScreen::draw() {
  const bool prefsTab = tab_ != ParentAccountTab::profile && tab_ != ParentAccountTab::security;
  // The save status means something only when there is a loaded document to change.
  const bool showStatus = prefsTab && document_ && !loadFailed_;
  status_->setVisible(showStatus);
  if (showStatus) {
    status_->setText(saveStatusText());
    setTextColor(status_, saves_->failed ? Kv::danger : saves_->pending < 1 ? Kv::okText : Kv::muted);
  }
  auto *page = new QWidget;
  page->setObjectName(u"accountPage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  if (tab_ == ParentAccountTab::profile) {
    // Until the record has arrived the page stays blank, since it would otherwise claim that the
    // login is not linked.
    if (!profileLoading_) drawProfile(col);
  } else if (tab_ == ParentAccountTab::security) {
    drawSecurity(col);
  } else if (document_) {
    const Json v = values();
    if (tab_ == ParentAccountTab::notifications) drawNotifications(col, v);
    else if (tab_ == ParentAccountTab::preferences) drawPreferences(col, v);
    else if (tab_ == ParentAccountTab::payments) drawPayments(col, v);
    else drawPrivacy(col, v);
  }
  col->addStretch(1);
  Side &shown = shownSide();
  sides_->setCurrentWidget(shown.panel);
  // Read before the old page is taken out, because the scroll range can shrink without it.
  const int scrolled = shown.scroll->verticalScrollBar()->value();
  if (shown.content) {
    // Leaves the layout now but is deleted later, as the redraw may have begun with one of its own
    // controls.
    shown.content->setParent(nullptr);
    shown.content->deleteLater();
  }
  shown.content = page;
  shown.holder->layout()->addWidget(page);
  shown.scroll->verticalScrollBar()->setValue(scrolled);
  // A profile load counts on every tab; a missing document counts only on the tabs that need it,
  // and not after its load has failed.
  setProperty("loading", profileLoading_ || (onPrefsSide() && !document_ && !loadFailed_));
  Q_EMIT drawn();
}

void ParentAccountScreen::drawProfile(QVBoxLayout *col) {
  AppScope *app = AppScope::of(this);
  const Session *session = app ? app->session : nullptr;
  const std::optional<UserOut> user = session ? session->user() : std::nullopt;
  const std::optional<Json> &record = profile_;
  const QString name = guardianDisplayName(record, user ? user->fullName.value_or(QString()) : QString());
  QString email = record ? textAt(*record, "email") : QString();
  // The address on the school's record comes first and the sign-in address stands in when the
  // record has none.
  if (email.isEmpty() && user) email = user->email;
  email = email.toLower();
  const QString phone = record ? textAt(*record, "phone") : QString();
  const QString relation = record ? relationLabel(academic::member(*record, "relation")).value_or(QString()) : QString();

  auto *who = new QWidget;
  auto *whoColumn = new QVBoxLayout(who);
  whoColumn->setContentsMargins(0, 0, 0, 0);
  auto *line = new QHBoxLayout;
  line->setSpacing(12);
  QLabel *avatar = plainLabel(nameInitials(name), 18, 800, Kv::brand);
  avatar->setObjectName(u"accountInitials"_s);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(56, 56);
  // The radius is half of the 56 point side, which makes the square a circle.
  avatar->setStyleSheet(u"background: %1; border-radius: 28px; color: %2;"_s.arg(kvCss(Kv::brandTint), kvCss(Kv::brand)));
  line->addWidget(avatar, 0, Qt::AlignTop);
  auto *words = new QVBoxLayout;
  words->setSpacing(2);
  QLabel *nameLabel = plainLabel(name, 17, 700, Kv::ink);
  nameLabel->setObjectName(u"accountName"_s);
  words->addWidget(nameLabel);
  if (!email.isEmpty()) words->addWidget(plainLabel(email, 13, 400, Kv::secondary));
  if (!phone.isEmpty()) words->addWidget(plainLabel(phone, 13, 400, Kv::secondary));
  line->addLayout(words, 1);
  whoColumn->addLayout(line);
  // Without a guardian record the card falls back on the account's name and email and says why the
  // rest is absent.
  if (!record)
    whoColumn->addWidget(plainLabel(u"Your login isn't linked to a guardian record yet, so only your account name and email are shown. "
                                    "Ask the school office to link it."_s,
                                    12.5, 400, Kv::warnText));
  col->addWidget(new KvCard(who));

  auto *facts = new QWidget;
  auto *factColumn = new QVBoxLayout(facts);
  factColumn->setContentsMargins(0, 0, 0, 0);
  factColumn->addWidget(factRow(u"user"_s, u"Full Name"_s, name));
  factColumn->addWidget(factRow(u"mail"_s, u"Email Address"_s, email));
  factColumn->addWidget(factRow(u"phone"_s, u"Phone Number"_s, phone));
  factColumn->addWidget(factRow(u"users"_s, u"Relationship"_s, relation));
  auto *office = new QWidget;
  auto *officeColumn = new QVBoxLayout(office);
  officeColumn->setContentsMargins(0, 0, 0, 0);
  officeColumn->addWidget(plainLabel(u"The school office keeps these details. Something wrong?"_s, 12.5, 500, Kv::secondary));
  // Looks up its contact by itself once shown, so the card does not wait for it.
  officeColumn->addWidget(new AskOfficeButton);
  factColumn->addWidget(shaded(office));
  col->addWidget(new KvCard(facts, u"Personal Information"_s));

  auto *kids = new QWidget;
  auto *kidColumn = new QVBoxLayout(kids);
  kidColumn->setContentsMargins(0, 0, 0, 0);
  // Counts the rows really shown: a list whose entries are not objects still ends in the sentence
  // that no child is linked.
  int entries = 0;
  if (record)
    for (const Json &c : academic::listOr(academic::member(*record, "children"))) {
      if (!c.is_object()) continue;
      ++entries;
      const QString adm = textAt(c, "admission_no");
      auto *r = new PlatformRow({.icon = KvIcon::school, .title = textAt(c, "name"),
                                 .subtitle = adm.isEmpty() ? u"No admission number on file"_s : u"Adm "_s + adm});
      r->setObjectName(u"recordChild"_s);
      kidColumn->addWidget(r);
    }
  if (entries == 0) kidColumn->addWidget(plainLabel(u"No child is linked to your account yet."_s, 13, 400, Kv::muted));
  // The rows above come from the guardian record, this choice from the separately loaded children.
  // It needs at least two of them, which also means that front() below exists.
  if (children_.size() >= 2 && !childrenFailed_) {
    kidColumn->addWidget(divider());
    std::vector<QString> ids;
    for (const ChildInfo &c : children_) ids.push_back(c.id());
    const QString current = defaultChild_.value_or(children_.front().id());
    // The select's callback looks names up in its own copy, as a reload may replace children_
    // while the select is still on the page.
    std::vector<ChildInfo> kidsCopy = children_;
    QPointer<ParentAccountScreen> self(this);
    PlatformSelect *pick = platformSelect<QString>(
        current, ids,
        [kidsCopy](const QString &id) {
          for (const ChildInfo &c : kidsCopy)
            if (c.id() == id) return c.name();
          return QString();
        },
        [self](const QString &id) {
          if (!self) return;
          ActiveChild::set(id);
          self->defaultChild_ = id;
          // Queued and not drawn directly, because drawing replaces the page that holds the select
          // whose callback is running.
          self->scheduleDraw();
        });
    pick->setObjectName(u"defaultChild"_s);
    pick->setAccessibleName(u"Default child"_s);
    kidColumn->addWidget(new FieldLabel(u"Default child"_s, pick));
    kidColumn->addWidget(plainLabel(u"The child every screen opens on."_s, 12, 400, Kv::muted));
  }
  kidColumn->addWidget(plainLabel(u"Only the school office can link or unlink a child. Contact them if someone is missing."_s, 12, 400, Kv::muted));
  col->addWidget(new KvCard(kids, u"My Children"_s));
}

// Sets the sign-in address beside the one on the school's record, and offers the password change
// and sign-out. Both addresses are lowercased first, so a difference in capitals alone does not
// bring up the hint about the record.
void ParentAccountScreen::drawSecurity(QVBoxLayout *col) {
  AppScope *app = AppScope::of(this);
  const Session *session = app ? app->session : nullptr;
  const QString signIn = session && session->user() ? session->user()->email.toLower() : QString();
  const QString recordEmail = profile_ ? textAt(*profile_, "email").toLower() : QString();
  auto *card = new QWidget;
  auto *c = new QVBoxLayout(card);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  // Lays out one row with words on the left and its control on the right; an empty hint adds no
  // second line.
  const auto line = [&](const QString &caption, const QString &hint, QWidget *control) {
    auto *row = new QHBoxLayout;
    auto *words = new QVBoxLayout;
    words->addWidget(plainLabel(caption, 13.5, 600, Kv::ink));
    if (!hint.isEmpty()) words->addWidget(plainLabel(hint, 12, 400, Kv::muted));
    row->addLayout(words, 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    c->addLayout(row);
  };
  QLabel *emailLabel = plainLabel(signIn.isEmpty() ? u"\u2014"_s : signIn, 13, 500, Kv::secondary);
  emailLabel->setObjectName(u"signInEmail"_s);
  // The hint appears only when the record has an address and it differs from the sign-in one.
  line(u"Sign-in email"_s,
       !recordEmail.isEmpty() && recordEmail != signIn ? u"The school's record has "_s + recordEmail + u": see the Profile tab"_s : QString(),
       emailLabel);
  c->addWidget(divider());
  auto *password = new QPushButton(u"Change Password"_s);
  password->setObjectName(u"changePassword"_s);
  password->setProperty("kind", u"outlined"_s);
  // The returned task is dropped on purpose: the coroutine goes on without a holder, and the click
  // handler returns at once.
  connect(password, &QPushButton::clicked, this, [this] { (void)account::changePassword(this); });
  line(u"Password"_s, {}, password);
  c->addWidget(divider());
  auto *out = new QPushButton(QIcon(kvPixmap(KvIcon::logout, Kv::danger, 18, 2.0)), u"Sign out"_s);
  out->setObjectName(u"accountSignOut"_s);
  out->setProperty("kind", u"outlined"_s);
  out->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(kvCss(Kv::danger)));
  connect(out, &QPushButton::clicked, this, [this] { (void)signOut(this); });
  line(u"This device"_s, {}, out);
  c->addWidget(shaded(plainLabel(u"Two-factor authentication isn't available on this portal yet. Your account is protected by your password "
                                 "alone. The school will let you know when 2FA is offered."_s,
                                 12.5, 400, Kv::secondary)));
  col->addWidget(new KvCard(card, u"Sign-in & Security"_s));
  col->addWidget(new PrivacyRows);
}

} // namespace kavrel::portals
