/*
 * Shows one school to the platform administrator and runs the actions on it: logo, plan, status,
 * subscription term, members, owner password and deletion. What the page shows lives in member
 * fields, and draw() rebuilds the cards from them, so a handler changes a field and calls draw()
 * instead of touching a widget. fetch() gathers three reads into one JSON object and present()
 * applies them; later reloads use the same apply functions. The handlers are coroutines that hold
 * a QPointer to the page, because it may be closed while they wait.
 */
#include "features/superadmin/school_detail_screen.h"
#include "core/values/json.h"
#include "features/superadmin/servers_screen.h"

#include "core/api/control_plane_api.h"
#include "core/api/tenancy_api.h"
#include "core/forms/people_rules.h"
#include "core/net/api_error.h"
#include "core/session/app_config.h"
#include "core/session/school_logos.h"
#include "core/session/session.h"
#include "core/tenancy/school_rules.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "core/values/status_words.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/photo_field.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/superadmin/add_member_dialog.h"
#include "features/superadmin/platform_kit.h"
#include "features/superadmin/schools_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb kAmberSchoolDetail = opaque(0xB45309);

QProgressBar *thinBar() {
  auto *bar = new QProgressBar;
  // Equal minimum and maximum put a QProgressBar in its busy state: it moves without claiming a
  // share done.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(3);
  return bar;
}

// Returns the widget and hands its layout back through the reference, so a card can fill col and
// then wrap the widget in a KvCard. The widget has no parent until then.
QWidget *column(QVBoxLayout *&col) {
  auto *w = new QWidget;
  col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  return w;
}

// The text doubles as the accessible name, so a button rebuilt as "Saving…" is announced that way
// too. The object name stays the same across such changes, and the button has no parent until a
// layout takes it.
QPushButton *button(const QString &text, const QString &name, const QString &kind = u"filled"_s) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", kind);
  b->setAccessibleName(text);
  return b;
}

// Reads only the day of a date or timestamp: "2025-04-01T00:00:00Z" is cut to "2025-04-01" before
// parsing. Text under ten characters, a blank one included, gives no date.
std::optional<QDate> dayOf(const Json &row, const char *key) {
  const QString text = fieldText(row, key);
  if (text.size() < 10) return std::nullopt;
  return parseIsoDate(text.left(10));
}

// The school's members: {"items": [...]}, or {"error": its sentence}.
QCoro::Task<Json> membersPart(ApiClient &client, QString schoolId) {
  Json out = Json::object();
  // Without an id there is nothing to ask for. The empty object carries neither key, so
  // applyMembers() changes no data and only ends the busy state.
  if (schoolId.isEmpty()) co_return out;
  try {
    std::vector<Json> list = co_await TenancyApi(client).schoolMembers(schoolId);
    Json items = Json::array();
    for (Json &m : list) items.push_back(std::move(m));
    out["items"] = std::move(items);
  } catch (const std::exception &e) {
    // The failure becomes data instead of an exception, so fetch() can still collect the other two
    // parts.
    out["error"] = ss(cpErrorText(e));
  }
  co_return out;
}

// The logo in the school's own settings: {"url", "name"}; {"none"} when the settings hold no
// general document yet; or {"error": its sentence}.
QCoro::Task<Json> logoPart(Session &session, QString schoolId) {
  Json out = Json::object();
  if (schoolId.isEmpty()) co_return out;
  try {
    const SchoolLogo logo = co_await SchoolLogos::readFor(session, schoolId);
    out["url"] = ss(logo.url);
    out["name"] = ss(logo.name);
  } catch (const ApiError &e) {
    // A 404 is an answer here and not a failure. It is flagged as none, for which applyLogo() just
    // clears the error, so the logo field stays usable and a first logo can be chosen.
    if (e.status == 404) out["none"] = true;
    else out["error"] = ss(u"Couldn't read this school's logo: "_s + cpErrorText(e));
  } catch (const std::exception &e) {
    out["error"] = ss(u"Couldn't read this school's logo: "_s + cpErrorText(e));
  }
  co_return out;
}

// The school's row in the platform directory, always read past the cache: {"row"}; {"missing",
// "servers": how many are registered, null when that read failed}; or {"error": the message}.
QCoro::Task<Json> termPart(ApiClient &client, QString schoolId) {
  Json out = Json::object();
  ControlPlaneApi cp(client.fresh());
  try {
    const std::optional<Json> row = co_await cp.school(schoolId);
    if (row) {
      // A row that is found ends the read here. The second request, for the servers, is made only
      // for a school the directory does not list.
      out["row"] = *row;
      co_return out;
    }
  } catch (const std::exception &e) {
    out["error"] = ss(cpErrorText(e, {}));
    co_return out;
  }
  out["missing"] = true;
  // Set to null before the request, so a failed count leaves null behind. termCard() then shows
  // the general advice and does not claim that no server is registered.
  out["servers"] = nullptr;
  try {
    out["servers"] = int((co_await cp.deployments()).size());
  } catch (const std::exception &) {
  }
  co_return out;
}

} // namespace

SchoolDetailScreen::SchoolDetailScreen(Json school, SchoolsMode mode, QWidget *parent)
    : LoadingScreen(parent), school_(std::move(school)), mode_(mode) {
  setObjectName(u"schoolDetail"_s);
  plan_ = fieldText(school_, "plan");
  // Only a missing or null status becomes active; other stored text is kept.
  status_ = school_.contains("status") && !school_["status"].is_null() ? fieldText(school_, "status") : u"active"_s;
  // status_ is what the picker holds and savedStatus_ what the server is last known to have. The
  // gap between them tells savePlan() whether a suspension or an archiving is new.
  savedStatus_ = status_;
  // A logo remembered from earlier shows before the read is back. A result for an empty id is
  // ignored, since it belongs to no school.
  if (const std::optional<QString> cached = SchoolLogos::cached(id()); cached && !id().isEmpty()) logo_ = *cached;
  setHeader(new KvAppBar({.title = name(), .actions = {refreshButton()}}, this));
  auto *body = new QWidget;
  auto *outer = new QVBoxLayout(body);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *page = new QWidget;
  cards_ = new QVBoxLayout(page);
  cards_->setContentsMargins(8, 12, 8, 90);
  cards_->setSpacing(0);
  outer->addWidget(readableScroll(page, 880), 1);
  QPalette pale = palette();
  pale.setColor(QPalette::Window, QColor(0xF5F8FF));
  setPalette(pale);
  // A plain child widget does not paint its Window colour by itself; without this the pale
  // background would not show.
  setAutoFillBackground(true);
  // This button sits in body, outside cards_, so draw() neither removes nor rebuilds it.
  auto *add = new QPushButton(u"Add member"_s, body);
  add->setObjectName(u"addMember"_s);
  add->setProperty("kind", u"filled"_s);
  add->setIcon(kvKeyIcon(u"person-add"_s, Qt::white));
  QPointer<SchoolDetailScreen> self(this);
  connect(add, &QPushButton::clicked, this, [self] {
    if (self) self->addMember();
  });
  outer->addWidget(add, 0, Qt::AlignRight);
  // the record's facts show at once; each part keeps its bar until its read is in
  setContent(body);
  draw();
}

// The logo, the term and the members are read side by side; each part says how it went, so a
// failure of one shows in its own card and never hides the others.
QCoro::Task<Json> SchoolDetailScreen::fetch() {
  Session *s = session();
  Json out = Json::object();
  // With no session the result has no parts at all; present() still accepts it.
  if (!s) co_return out;
  // This choice reaches only the members' read. The logo goes through the session, and termPart()
  // asks for a fresh client itself.
  ApiClient &client = freshRead() ? s->client.fresh() : s->client;
  const QString schoolId = id();
  // A QCoro task starts running when it is called, so all three requests are under way before the
  // first co_await below. Awaiting each call on its own line would run them one after another.
  auto members = membersPart(client, schoolId);
  auto logo = logoPart(*s, schoolId);
  auto term = termPart(s->client, schoolId);
  out["members"] = co_await std::move(members);
  out["logo"] = co_await std::move(logo);
  out["term"] = co_await std::move(term);
  co_return out;
}

// Members and logo fall back to an empty object, which still ends their loading state. A missing
// term leaves termState_ as it was, which is what happens when fetch() found no session.
void SchoolDetailScreen::present(const Json &data) {
  applyMembers(data.value("members", Json::object()));
  applyLogo(data.value("logo", Json::object()));
  if (data.contains("term")) applyTerm(data["term"]);
  draw();
}

// An empty id is an allowed state: draw() then leaves out the logo and link cards, and the reads
// of members and logo return at once.
QString SchoolDetailScreen::id() const { return fieldText(school_, "id"); }
// A missing or null name reads as School, in the cards as well as in the questions and messages
// built from it.
QString SchoolDetailScreen::name() const {
  const QString n = fieldText(school_, "name");
  return school_.contains("name") && !school_["name"].is_null() ? n : u"School"_s;
}
QString SchoolDetailScreen::owner() const { return fieldText(school_, "owner_email"); }

// Looked up through the widget tree on each call instead of being stored. It can be null, so each
// handler tests it before using the client.
Session *SchoolDetailScreen::session() const {
  AppScope *scope = AppScope::of(this);
  return scope ? scope->session : nullptr;
}

// The strings are taken by value because a coroutine outlives the call that started it, and
// references to the caller's temporaries could dangle once it is suspended. Each question asked
// through here is marked as dangerous.
QCoro::Task<bool> SchoolDetailScreen::confirm(QString title, QString body, QString action) {
  ConfirmArgs ask{.title = std::move(title), .text = std::move(body), .confirm = std::move(action), .danger = true};
  co_return co_await confirmDialog(this, std::move(ask));
}

void SchoolDetailScreen::close() {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->pop(this);
}

// Reads the members alone, after one was added or removed, so the logo and an unsaved term stay
// untouched.
QCoro::Task<void> SchoolDetailScreen::loadMembers() {
  Session *s = session();
  if (!s || id().isEmpty()) {
    // The cards show a bar or a dash while this flag is set, so it has to be cleared on this early
    // way out as well.
    membersBusy_ = false;
    draw();
    co_return;
  }
  membersBusy_ = true;
  draw();
  QPointer<SchoolDetailScreen> self(this);
  const Json part = co_await membersPart(s->client, id());
  // The page may have been closed during the read, and its fields must not be touched then.
  if (!self) co_return;
  applyMembers(part);
  draw();
}

// A failed read keeps the members of the last good one, under its sentence.
void SchoolDetailScreen::applyMembers(const Json &part) {
  // A good answer replaces the whole list and clears the old error. If 12 members are held and a
  // later read fails, the header, the people card and the members card's title still say 12, while
  // the body of that last card shows the sentence in place of the rows.
  if (const auto it = part.find("items"); it != part.end() && it->is_array()) {
    members_ = std::vector<Json>(it->begin(), it->end());
    membersError_.clear();
  }
  if (part.contains("error")) membersError_ = fieldText(part, "error");
  membersBusy_ = false;
}

// The logo that SchoolLogos remembered stays in the header when the read fails.
void SchoolDetailScreen::applyLogo(const Json &part) {
  // The parts are tested one by one, and a key that is absent leaves its field alone. An empty url
  // is still an answer: it clears the logo.
  if (part.contains("url")) {
    logo_ = fieldText(part, "url");
    logoName_ = fieldText(part, "name");
    logoError_.clear();
  }
  if (part.contains("none")) logoError_.clear();
  if (part.contains("error")) logoError_ = fieldText(part, "error");
  // Cleared for each outcome, an empty part included, because logoCard() keeps the field disabled
  // while it is set.
  logoLoading_ = false;
}

// Shows the new logo at once and takes it back if the write fails. An empty url removes the logo.
QCoro::Task<void> SchoolDetailScreen::saveLogo(QString url, QString fileName) {
  Session *s = session();
  if (!s) co_return;
  // Kept for the way back: the handler below restores both, so the url and its file name always
  // belong together.
  const QString oldUrl = logo_, oldName = logoName_;
  logo_ = url;
  logoName_ = fileName;
  logoSaving_ = true;
  draw();
  QPointer<SchoolDetailScreen> self(this);
  try {
    co_await SchoolLogos::writeFor(*s, id(), url, fileName);
    if (self) showSnack(this, url.isEmpty() ? u"Logo removed."_s : u"Logo saved to "_s + name() + u"."_s);
  } catch (const std::exception &e) {
    if (!self) co_return;
    logo_ = oldUrl;
    logoName_ = oldName;
    showSnack(this, u"Could not save the logo: "_s + cpErrorText(e));
  }
  // Reached after success and after a handled failure, so the field is enabled again either way.
  if (!self) co_return;
  logoSaving_ = false;
  draw();
}

// Reads the directory entry alone, after a sync and when the servers page closes. It sets no busy
// flag, so the card stays as it is until the answer is in.
QCoro::Task<void> SchoolDetailScreen::loadTerm() {
  Session *s = session();
  if (!s) co_return;
  QPointer<SchoolDetailScreen> self(this);
  const Json part = co_await termPart(s->client, id());
  if (!self) co_return;
  applyTerm(part);
  draw();
}

// A row held from an earlier read stays, with its form, when a later read fails.
void SchoolDetailScreen::applyTerm(const Json &part) {
  // termPart() gives one of three shapes, and each sets its own state. Only a row or a definite
  // "missing" changes row_.
  if (const auto it = part.find("row"); it != part.end() && it->is_object()) {
    row_ = *it;
    termState_ = u"ok"_s;
    subscription_ = it->contains("subscription_status") && !(*it)["subscription_status"].is_null()
                        ? fieldText(*it, "subscription_status")
                        : u"active"_s;
    // A newly read row overwrites dates that were picked but not saved. A date the row lacks
    // becomes empty and shows as "Not set".
    start_ = dayOf(*it, "period_start");
    end_ = dayOf(*it, "period_end");
  } else if (part.contains("missing")) {
    // The directory has answered that the school is not listed, so an older row is dropped and the
    // form gives way to the message with the sync button.
    row_.reset();
    termState_ = u"missing"_s;
    const Json servers = part.value("servers", Json());
    // A count of 0 is stored as 0 and leads to the advice on registering a server. A null count
    // becomes no value and leads to the general text, so the two cases must stay distinct.
    servers_ = servers.is_number_integer() ? std::optional<int>(servers.get<int>()) : std::nullopt;
  } else if (part.contains("error")) {
    termState_ = u"error"_s;
    termError_ = fieldText(part, "error");
  }
}

// Pulls the schools of the registered servers into the directory, then looks for this one again.
QCoro::Task<void> SchoolDetailScreen::syncDirectory() {
  Session *s = session();
  if (!s || syncing_) co_return;
  // Set before the first wait, so a second press returns at the check above.
  syncing_ = true;
  draw();
  QPointer<SchoolDetailScreen> self(this);
  try {
    const Json reply = co_await ControlPlaneApi(once(this, s->client)).syncAll();
    if (!self) co_return;
    // The reply is read as one entry per server. With {"north": {"error": "timeout"}, "south": {}}
    // only north is listed, and the message reads "Couldn't reach: north". An error that is null
    // does not count as a failure.
    QStringList failed;
    if (reply.is_object())
      for (const auto &[key, v] : reply.items())
        if (v.is_object() && v.contains("error") && !v["error"].is_null()) failed << qs(key);
    showSnack(this, failed.isEmpty() ? u"Every server synced."_s : u"Couldn't reach: "_s + failed.join(u", "_s));
    // Runs while syncing_ is still set, so the button stays disabled until the directory has been
    // read again. If the school has arrived, the term form takes the message's place.
    co_await loadTerm();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not sync: "_s + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  syncing_ = false;
  draw();
}

// Changes only the field behind the button; nothing is sent before saveTerm(). Leaving the picker
// without a date keeps the old value.
QCoro::Task<void> SchoolDetailScreen::pickTermDate(bool first) {
  const std::optional<QDate> current = first ? start_ : end_;
  const QDate today = QDate::currentDate();
  QPointer<SchoolDetailScreen> self(this);
  // The range follows today's year: in 2025 it runs from 1 January 2023 to 1 January 2031. With no
  // date set the picker opens on today.
  DatePickArgs args = dateArgs(current.value_or(today), QDate(today.year() - 2, 1, 1), QDate(today.year() + 6, 1, 1),
                               first ? u"Term starts"_s : u"Term ends"_s);
  const std::optional<QDate> picked = co_await pickDate(this, std::move(args));
  if (!self || !picked) co_return;
  (first ? start_ : end_) = *picked;
  draw();
}

QCoro::Task<void> SchoolDetailScreen::saveTerm() {
  Session *s = session();
  if (!s || savingTerm_) co_return;
  // The order is checked only when both dates are set, and a term that starts and ends on the same
  // day passes.
  if (start_ && end_ && *end_ < *start_) {
    showSnack(this, u"The subscription cannot end before it starts."_s);
    co_return;
  }
  savingTerm_ = true;
  draw();
  Json body = Json::object();
  body["subscription_status"] = ss(subscription_);
  // A date that is not set is left out of the body, not sent as null.
  if (start_) body["period_start"] = ss(isoDate(*start_));
  if (end_) body["period_end"] = ss(isoDate(*end_));
  QPointer<SchoolDetailScreen> self(this);
  try {
    co_await ControlPlaneApi(once(this, s->client)).updateSchool(id(), body);
    if (self) showSnack(this, u"Subscription term saved"_s);
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save the term: "_s + QString::fromUtf8(e.what()));
  }
  // Both handlers fall through to here, so savingTerm_ is cleared after a failure too and the
  // button can be pressed again.
  if (!self) co_return;
  savingTerm_ = false;
  draw();
}

// The one write behind savePlan() and toggleSuspend(). It sets saving_, which both test on entry
// and which disables their buttons.
QCoro::Task<void> SchoolDetailScreen::patch(Json body, QString okMessage) {
  Session *s = session();
  if (!s) co_return;
  saving_ = true;
  draw();
  QPointer<SchoolDetailScreen> self(this);
  try {
    co_await TenancyApi(once(this, s->client)).updateSchool(id(), body);
    if (!self) co_return;
    // Moves only after the server took the change. If suspending an active school fails,
    // savedStatus_ stays active, so the quick action still offers to suspend and savePlan() asks
    // again.
    if (body.contains("status") && !body["status"].is_null()) savedStatus_ = qs(body["status"].get<std::string>());
    showSnack(this, okMessage);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save: "_s + cpErrorText(e));
  }
  if (!self) co_return;
  saving_ = false;
  draw();
}

QCoro::Task<void> SchoolDetailScreen::savePlan() {
  if (saving_) co_return;
  QPointer<SchoolDetailScreen> self(this);
  // Asks only when the save would newly shut people out. Going from trial to suspended asks;
  // changing the plan of a school that is already suspended does not.
  if (status_ != savedStatus_ && (status_ == u"archived" || status_ == u"suspended")) {
    const bool archive = status_ == u"archived";
    const QString title = (archive ? u"Archive "_s : u"Suspend "_s) + name() + u"?"_s;
    const QString text =
        archive ? u"It is removed from the directory and its people can no longer sign in. Data is preserved, so this can be undone."_s
                : u"Everyone in this school is blocked from signing in until it is reactivated."_s;
    const QString verb = archive ? u"Archive"_s : u"Suspend"_s;
    const bool go = co_await confirm(title, text, verb);
    // Declining leaves the pickers as they were set and sends nothing.
    if (!self || !go) co_return;
  }
  Json body = Json::object();
  body["plan"] = ss(plan_);
  body["status"] = ss(status_);
  co_await patch(body, u"School updated"_s);
}

// Works from savedStatus_ and not from the picker, which may hold a choice not yet saved. A
// suspended school is reactivated; a school in another state, trial for one, is suspended.
QCoro::Task<void> SchoolDetailScreen::toggleSuspend() {
  if (saving_) co_return;
  const QString target = savedStatus_ == u"suspended" ? u"active"_s : u"suspended"_s;
  QPointer<SchoolDetailScreen> self(this);
  if (target == u"suspended") {
    const bool go = co_await confirm(u"Suspend "_s + name() + u"?"_s,
                                     u"Its users won't be able to sign in until reactivated."_s, u"Suspend"_s);
    if (!self || !go) co_return;
  }
  // The picker in the subscription card follows, as patch() draws the page right after this.
  status_ = target;
  // Only the status is sent, so a plan picked but not saved stays out of this request.
  Json body = Json::object();
  body["status"] = ss(target);
  const QString done = name() + (target == u"suspended" ? u" suspended."_s : u" reactivated."_s);
  co_await patch(body, done);
}

QCoro::Task<void> SchoolDetailScreen::deleteSchool() {
  Session *s = session();
  // one deletion at a time: a second press while the first is out sends nothing
  if (!s || deleting_) co_return;
  // Set before the question is asked, so pressing again while the dialog is open does nothing
  // either.
  deleting_ = true;
  draw();
  QPointer<SchoolDetailScreen> self(this);
  const bool go = co_await confirm(u"Delete \""_s + name() + u"\"?"_s,
                                   u"It will be removed from the directory. Its data is archived (not erased), so it can be restored later."_s,
                                   u"Delete"_s);
  if (!self) co_return;
  if (go) {
    try {
      co_await TenancyApi(once(this, s->client)).deleteSchool(id());
      if (!self) co_return;
      // Shown on the window, because this page is about to close and a message on it would go with
      // it.
      showSnack(window(), u"\""_s + name() + u"\" deleted."_s);
      // Sent before close(), so listeners hear of the deletion while the page still exists.
      Q_EMIT deleted();
      close();
      co_return;
    } catch (const std::exception &e) {
      if (self) showSnack(this, cpErrorText(e));
    }
    if (!self) co_return;
  }
  // Reached after a refusal or a failed request, where the page stays and the button has to work
  // again. After a deletion the function has already returned.
  deleting_ = false;
  draw();
}

QCoro::Task<void> SchoolDetailScreen::resetOwnerPassword() {
  Session *s = session();
  if (!s || resetting_) co_return;
  // Checked before a password is made, since without an address there is no account to name in the
  // request.
  if (owner().isEmpty()) {
    showSnack(this, u"No owner email recorded for this school."_s);
    co_return;
  }
  // The password is made here, and the same string is sent to the server and shown to the
  // administrator afterwards.
  const QString password = platformTempPassword();
  resetting_ = true;
  draw();
  QPointer<SchoolDetailScreen> self(this);
  try {
    Json body = Json::object();
    body["email"] = ss(owner());
    body["password"] = ss(password);
    body["school_name"] = ss(name());
    const Json reply = co_await TenancyApi(once(this, s->client)).resetSchoolAdminPassword(body);
    if (!self) co_return;
    // Only a JSON true counts as emailed. A missing key, null or the text "true" leads to the
    // advice to hand the password over, so delivery is not claimed without a clear answer.
    const bool emailed = reply.value("emailed", Json()) == Json(true);
    const QString handOver = emailed ? u"It was emailed to them too."_s : u"Email delivery is off — hand it over yourself."_s;
    const QString shown = u"Sign-in: "_s + owner() + u"\nNew password: "_s + password + u"\n\n"_s + handOver;
    // Waiting here keeps resetting_ set until showOnceText() has finished, so no second password
    // can be made in the meantime.
    co_await showOnceText(this, u"Owner password reset"_s, shown);
  } catch (const std::exception &e) {
    if (self) showSnack(this, cpErrorText(e));
  }
  if (!self) co_return;
  resetting_ = false;
  draw();
}

QCoro::Task<void> SchoolDetailScreen::addMember() {
  Session *s = session();
  if (!s) co_return;
  QPointer<SchoolDetailScreen> self(this);
  const std::optional<std::pair<QString, QString>> picked = co_await askNewMember(this);
  // No pair means the dialog was left without an answer, and nothing is sent. Otherwise first is
  // the email and second the role.
  if (!self || !picked) co_return;
  Json body = Json::object();
  body["email"] = ss(picked->first);
  body["role"] = ss(picked->second);
  try {
    co_await TenancyApi(once(this, s->client)).addSchoolMember(id(), body);
    if (!self) co_return;
    showSnack(this, picked->first + u" added as "_s + picked->second + u"."_s);
    // The list is read again instead of being extended here, so the new row carries the id that
    // removeMember() needs.
    co_await loadMembers();
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not add that member: "_s + cpErrorText(e));
  }
}

// Takes its own copy of the member, since the rows may be rebuilt and members_ replaced while the
// question is open.
QCoro::Task<void> SchoolDetailScreen::removeMember(Json member) {
  Session *s = session();
  if (!s) co_return;
  QString person;
  // Names the person by the best value at hand: the full name, else the email, else the role. With
  // the first two null and the role teacher, the question reads "Remove this teacher?".
  if (member.contains("full_name") && !member["full_name"].is_null()) person = fieldText(member, "full_name");
  else if (member.contains("email") && !member["email"].is_null()) person = fieldText(member, "email");
  else person = u"this "_s + fieldText(member, "role");
  QPointer<SchoolDetailScreen> self(this);
  const bool go = co_await confirm(u"Remove "_s + person + u"?"_s,
                                   person + u" ("_s + fieldText(member, "role") + u") loses access to "_s + name() + u"."_s,
                                   u"Remove"_s);
  if (!self || !go) co_return;
  try {
    co_await TenancyApi(once(this, s->client)).removeMember(fieldText(member, "id"));
    if (!self) co_return;
    showSnack(this, u"Member removed."_s);
    co_await loadMembers();
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not remove: "_s + cpErrorText(e));
  }
}

// Replaces each card, so no pointer to a widget inside one may be kept across a call. Choices not
// yet saved survive, because the pickers write them to plan_, status_ and subscription_ and the
// new pickers start from those.
void SchoolDetailScreen::draw() {
  clearLayout(cards_);
  cards_->addWidget(headerCard());
  if (!id().isEmpty()) cards_->addWidget(logoCard());
  cards_->addWidget(actionsCard());
  if (!id().isEmpty()) cards_->addWidget(linkCard());
  cards_->addWidget(detailsCard());
  cards_->addWidget(peopleCard());
  cards_->addWidget(subscriptionCard());
  cards_->addWidget(termCard());
  cards_->addWidget(membersCard());
  cards_->addStretch(1);
}

QWidget *SchoolDetailScreen::headerCard() {
  auto *w = new QWidget;
  auto *line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  if (!logo_.isEmpty()) line->addWidget(new LogoImage(logo_, 52));
  else line->addWidget(new PlatformIconBox(u"building"_s, 52));
  auto *who = new QVBoxLayout;
  // the name and slug take the room left beside the logo and the count, wrapping within it
  for (QLabel *l : {plainLine(name(), nullptr, Kv::ink, 17, 700),
                    plainLine(fieldText(school_, "slug") + u" · "_s + platformTitleCase(plan_) + u" plan"_s, nullptr, Kv::muted, 12)}) {
    // With this policy the label's own preferred width is ignored, so a long name wraps in the
    // space it gets and does not push the count off the card.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(60);
    who->addWidget(l);
  }
  line->addLayout(who, 1);
  auto *count = new QVBoxLayout;
  // A dash stands in while the members are being read, so a count of 0 is not shown before it is
  // known.
  auto *n = plainLine(membersBusy_ ? u"—"_s : QString::number(members_.size()), nullptr, Kv::ink, 18, 700);
  n->setObjectName(u"memberCount"_s);
  n->setAlignment(Qt::AlignRight);
  count->addWidget(n);
  auto *cap = plainLine(u"Members"_s, nullptr, Kv::muted, 11.5);
  cap->setAlignment(Qt::AlignRight);
  count->addWidget(cap);
  line->addLayout(count);
  return new KvCard(w);
}

QWidget *SchoolDetailScreen::logoCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  if (logoLoading_) col->addWidget(thinBar());
  // The error takes the place of the field, so no new logo can be chosen over one that could not
  // be read.
  if (!logoError_.isEmpty()) {
    col->addWidget(plainLine(logoError_, nullptr, kAmberSchoolDetail, 12.5));
  } else {
    QPointer<SchoolDetailScreen> self(this);
    auto *field = new LogoField(logoSaving_ ? u"Saving…"_s : u"Logo"_s, logo_, logoName_,
                                [self](QString url, QString file) {
                                  if (self) self->saveLogo(url, file);
                                },
                                524288, false);
    // Disabled during the read and the save, so a second write cannot start while the first is
    // out.
    field->setEnabled(!logoLoading_ && !logoSaving_);
    col->addWidget(field);
  }
  col->addWidget(new PlatformHint(u"Saved in the school's own General Settings — the logo its principal sees there, on "
                                  "the top bar and on printed documents."_s,
                                  KvIcon::image));
  return new KvCard(w, u"School logo"_s);
}

QWidget *SchoolDetailScreen::actionsCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  QPointer<SchoolDetailScreen> self(this);
  // Captures by reference, which holds because it is called only inside this function. The run
  // functions outlive it in the connections, so they capture self by value.
  const auto action = [&](const QString &icon, const QString &label, const QString &name, bool danger, bool enabled,
                          std::function<void()> run) {
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    b->setProperty("kind", u"text"_s);
    b->setIcon(kvKeyIcon(icon, kvColor(danger ? Kv::danger : Kv::brand)));
    if (danger) b->setStyleSheet(u"QPushButton { color: %1; text-align: left; }"_s.arg(kvCss(Kv::danger)));
    else b->setStyleSheet(u"QPushButton { text-align: left; }"_s);
    b->setEnabled(enabled);
    b->setAccessibleName(label);
    connect(b, &QPushButton::clicked, this, std::move(run));
    col->addWidget(b);
  };
  action(u"open-in-new"_s, u"Open Principal portal"_s, u"openPortal"_s, false, true, [self] {
    if (self) platformOpenLink(self, AppConfig::portalFor(u"principal"_s));
  });
  action(u"key"_s, resetting_ ? u"Resetting password…"_s : u"Reset owner password"_s, u"resetOwner"_s, false, !resetting_,
         [self] {
           if (self) self->resetOwnerPassword();
         });
  // Reads the same field as toggleSuspend(), so the label always matches what a press will do,
  // whatever the status picker shows.
  const bool suspended = savedStatus_ == u"suspended";
  action(suspended ? u"play"_s : u"power"_s, suspended ? u"Reactivate tenant"_s : u"Suspend tenant"_s, u"toggleSuspend"_s,
         !suspended, !saving_, [self] {
           if (self) self->toggleSuspend();
         });
  action(u"trash"_s, u"Delete school"_s, u"deleteSchool"_s, true, !deleting_, [self] {
    if (self) self->deleteSchool();
  });
  return new KvCard(w, u"Quick actions"_s);
}

QWidget *SchoolDetailScreen::linkCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  // the id above its Copy button: a whole id fits a phone-wide card in a small monospace
  auto *line = new QVBoxLayout;
  auto *idText = new KvCopyText(id(), u"Link ID"_s);
  QFont mono(u"monospace"_s);
  // Where no font is called monospace, the hint makes Qt choose another fixed-width one.
  mono.setStyleHint(QFont::Monospace);
  mono.setPointSizeF(8.5);
  idText->setFont(mono);
  line->addWidget(idText);
  auto *copy = button(u"Copy"_s, u"copyLink"_s, u"text"_s);
  QPointer<SchoolDetailScreen> self(this);
  connect(copy, &QPushButton::clicked, this, [self] {
    if (!self) return;
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(self->id());
    showSnack(self, u"Link ID copied"_s);
  });
  line->addWidget(copy, 0, Qt::AlignLeft);
  col->addLayout(line);
  col->addWidget(factLine(u"Register with email"_s, owner()));
  col->addWidget(new PlatformHint(u"In Kavrel AI admin, create the school with this link ID and the principal's email. "
                                  "Staff and students then open Kavrel AI from the ERP straight into their school."_s,
                                  KvIcon::sparkles));
  return new KvCard(w, u"Kavrel AI link"_s);
}

// Reads the record the page was opened with. fetch() does not refresh it, so these lines stay the
// same while the page is open.
QWidget *SchoolDetailScreen::detailsCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  col->setSpacing(0);
  col->addWidget(factLine(u"School name"_s, name()));
  col->addWidget(factLine(u"Subdomain slug"_s, fieldText(school_, "slug")));
  col->addWidget(factLine(u"Owner"_s, fieldText(school_, "owner_name")));
  col->addWidget(factLine(u"Contact email"_s, owner()));
  col->addWidget(factLine(u"Phone"_s, fieldText(school_, "phone")));
  col->addWidget(factLine(u"Address"_s, fieldText(school_, "address")));
  col->addWidget(factLine(u"City"_s, fieldText(school_, "city")));
  return new KvCard(w, u"School details"_s);
}

QWidget *SchoolDetailScreen::peopleCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  col->setSpacing(0);
  // While a read is out the bar replaces the figures, on a reload too, so old totals are not taken
  // for new ones.
  if (membersBusy_) {
    col->addWidget(thinBar());
  } else if (members_.empty()) {
    col->addWidget(factLine(u"Members"_s, QString()));
  } else {
    col->addWidget(factLine(u"Total members"_s, QString::number(members_.size())));
    // One line for each role that roleBreakdown() returns, under the total of all memberships.
    for (const auto &[role, count] : roleBreakdown(members_)) col->addWidget(factLine(platformTitleCase(role), QString::number(count)));
  }
  return new KvCard(w, u"People (from memberships)"_s);
}

// The pickers only write to plan_ and status_; nothing is sent or redrawn until the button calls
// savePlan().
QWidget *SchoolDetailScreen::subscriptionCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  QPointer<SchoolDetailScreen> self(this);
  const QStringList plans{u"basic"_s, u"premium"_s, u"enterprise"_s};
  const QStringList statuses{u"active"_s, u"trial"_s, u"suspended"_s, u"archived"_s};
  auto *plan = new KvPicker({.label = u"Plan"_s,
                             .value = plans.contains(plan_) ? plan_ : u"basic"_s,
                             .choices = codeChoices(plans),
                             .onChanged = [self](QString v) { if (self) self->plan_ = v; },
                             .labelAbove = true});
  plan->setObjectName(u"detailPlan"_s);
  col->addWidget(plan);
  auto *status = new KvPicker({.label = u"Status"_s,
                               .value = statuses.contains(status_) ? status_ : u"active"_s,
                               .choices = codeChoices(statuses),
                               .onChanged = [self](QString v) { if (self) self->status_ = v; },
                               .labelAbove = true});
  status->setObjectName(u"detailStatus"_s);
  col->addWidget(status);
  // Shares saving_ with the suspend button, so only one of the two writes can be out at a time.
  auto *save = button(saving_ ? u"Saving…"_s : u"Save plan"_s, u"savePlan"_s);
  save->setEnabled(!saving_);
  connect(save, &QPushButton::clicked, this, [self] {
    if (self) self->savePlan();
  });
  col->addWidget(save);
  return new KvCard(w, u"Subscription"_s);
}

QWidget *SchoolDetailScreen::termCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  QPointer<SchoolDetailScreen> self(this);
  // The held row decides, not termState_: after a good read the form stays even when a later one
  // ends in an error. Without a row the card shows a bar, or a message with the two ways to get
  // the school listed.
  if (!row_) {
    if (termState_ == u"loading") {
      col->addWidget(thinBar());
      return new KvCard(w, u"Subscription term"_s);
    }
    QString message;
    if (termState_ == u"error")
      message = u"Couldn't read the platform directory, where the subscription term is kept: "_s +
                (termError_.isEmpty() ? u"unknown error"_s : termError_);
    else if (servers_ && *servers_ == 0)
      message = u"The subscription term is kept in the platform directory, and this school is not in it: no server is "
                "registered yet. Set CELL_SECRET in this server's backend .env and restart it (it then registers "
                "itself), or add the school's server under Servers — then Sync from servers."_s;
    else
      message = u"The subscription term is kept in the platform directory, and this school is not in it yet. Sync from "
                "servers to pull every server's schools in; if it is still missing, check that its server is "
                "registered under Servers."_s;
    auto *note = plainLine(message, nullptr, kAmberSchoolDetail, 12.5);
    note->setObjectName(u"termMissing"_s);
    col->addWidget(note);
    auto *sync = button(syncing_ ? u"Syncing…"_s : u"Sync from servers"_s, u"syncServers"_s);
    sync->setIcon(kvKeyIcon(u"refresh"_s, Qt::white));
    sync->setEnabled(!syncing_);
    connect(sync, &QPushButton::clicked, this, [self] {
      if (self) self->syncDirectory();
    });
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(sync);
    // the servers page; the term is read again when it closes
    auto *servers = button(u"Open Servers"_s, u"openServers"_s, u"outlined"_s);
    servers->setIcon(kvKeyIcon(u"server"_s, kvColor(Kv::brand)));
    connect(servers, &QPushButton::clicked, this, [self] {
      AppScope *scope = self ? AppScope::of(self) : nullptr;
      // Without a navigator there is nowhere to open the page, so it is not created at all.
      if (!scope || !scope->navigator) return;
      auto *page = new ServersScreen;
      // The page's destruction marks the moment it was left. Having self as the context drops the
      // connection if this screen goes first.
      QObject::connect(page, &QObject::destroyed, self, [self] {
        if (self) self->loadTerm();
      });
      scope->navigator->push(page);
    });
    actions->addWidget(servers);
    actions->addStretch(1);
    col->addLayout(actions);
    return new KvCard(w, u"Subscription term"_s);
  }
  col->addWidget(plainLine(u"What the school is paid up for. Kept in the platform directory, and pushed to its server."_s,
                           nullptr, Kv::muted, 12.5));
  auto *sub = new KvPicker({.label = u"Subscription"_s,
                            .value = subscription_,
                            .choices = codeChoices({u"trialing"_s, u"active"_s, u"past_due"_s, u"cancelled"_s, u"expired"_s}),
                            .onChanged = [self](QString v) { if (self) self->subscription_ = v; },
                            .labelAbove = true});
  sub->setObjectName(u"subscriptionStatus"_s);
  col->addWidget(sub);
  auto *dates = new QHBoxLayout;
  // Builds the start button and then the end button. Each click handler holds its own copy of
  // first, so pickTermDate() knows which date it is for.
  for (bool first : {true, false}) {
    const std::optional<QDate> d = first ? start_ : end_;
    auto *b = button(d ? isoDate(*d) : u"Not set"_s, first ? u"termStart"_s : u"termEnd"_s, u"outlined"_s);
    connect(b, &QPushButton::clicked, this, [self, first] {
      if (self) self->pickTermDate(first);
    });
    dates->addWidget(new FieldLabel(first ? u"Term starts"_s : u"Term ends"_s, b), 1);
  }
  col->addLayout(dates);
  auto *save = button(savingTerm_ ? u"Saving…"_s : u"Save term"_s, u"saveTerm"_s);
  save->setEnabled(!savingTerm_);
  connect(save, &QPushButton::clicked, this, [self] {
    if (self) self->saveTerm();
  });
  col->addWidget(save);
  return new KvCard(w, u"Subscription term"_s);
}

QWidget *SchoolDetailScreen::membersCard() {
  QVBoxLayout *col;
  QWidget *w = column(col);
  col->setSpacing(2);
  QPointer<SchoolDetailScreen> self(this);
  if (!membersError_.isEmpty()) {
    col->addWidget(plainLine(membersError_, nullptr, kAmberSchoolDetail, 12.5));
  } else if (!members_.empty() || membersBusy_) {
    // With no members and a read still out, this loop adds nothing. The branch is taken all the
    // same, so the note that no one holds a role waits for a finished read.
    for (const Json &m : members_) {
      auto *row = new QWidget;
      row->setObjectName(u"memberRow"_s);
      auto *line = new QHBoxLayout(row);
      line->setContentsMargins(0, 2, 0, 2);
      auto *text = new QVBoxLayout;
      text->setSpacing(0);
      text->addWidget(plainLine(breakableAddress(memberTitle(m)), nullptr, Kv::ink, 13.5, 500));
      QStringList sub;
      // The email joins the second line only when there is a full name. A member without one, with
      // the role teacher and the status active, gets "Teacher · active".
      if (!fieldText(m, "full_name").isEmpty()) sub << fieldText(m, "email");
      sub << platformTitleCase(fieldText(m, "role")) << fieldText(m, "status");
      // Empty values go before the join, so a member without a status does not end in a stray
      // separator.
      sub.removeAll(QString());
      text->addWidget(plainLine(breakableAddress(sub.join(u" · "_s)), nullptr, Kv::muted, 11.5));
      line->addLayout(text, 1);
      auto *remove = new QToolButton;
      remove->setObjectName(u"removeMember"_s);
      remove->setIcon(kvKeyIcon(u"user-remove"_s, kvColor(Kv::muted)));
      remove->setToolTip(u"Remove"_s);
      remove->setAccessibleName(u"Remove "_s + memberTitle(m));
      // m is copied into the handler, because the loop's reference points into members_, which a
      // reload replaces.
      connect(remove, &QToolButton::clicked, this, [self, m] {
        if (self) self->removeMember(m);
      });
      line->addWidget(remove);
      col->addWidget(row);
    }
  } else {
    col->addWidget(new Note(u"No one holds a role in this school yet."_s, KvIcon::users));
  }
  // Counts the held list, so the number stays visible beside an error.
  return new KvCard(w, u"Members ("_s + QString::number(members_.size()) + u")"_s);
}

} // namespace kavrel::superadmin
