/*
 * Reads the record that fits the session's role and rebuilds the whole page from it. fetch()
 * writes into the shared fetched_ and returns just a "read" flag; present() copies fetched_ into
 * data_ when that flag is true, and redraw() turns data_ and the session facts into widgets. A
 * change of the session also leads to redraw(), which passes the update on to an open details
 * page. That page gets its sections and its phone edit through callbacks into this screen, and
 * these test a QPointer first because either page may go away before the other.
 */
#include "features/account/profile_screen.h"
#include "features/common/plain_text.h"
#include "features/portals/student_profile_extras.h"

#include "features/account/account_scroll.h"
#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/account/change_password_sheet.h"
#include "features/account/notification_prefs_screen.h"
#include "features/account/phone_edit_dialog.h"
#include "features/account/profile_details.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/privacy_rows.h"
#include "features/common/profile_blocks.h"
#include "features/common/once_writes.h"
#include "features/shell/app_shell.h"
#include "platform/dialog_wait.h"
#include "features/common/page_wait.h"

#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::account {

namespace {

// Null when the widget has no AppScope or the scope has no session; the callers here test for it.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}


QLabel *centred(const QString &text, double size, int weight, Argb color, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

} // namespace

ProfileScreen::ProfileScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"profileScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Profile"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  page_ = new QVBoxLayout(page);
  page_->setContentsMargins(16, 16, 16, 24);
  page_->setSpacing(10);
  QScrollArea *scroll = readableScroll(page, 720);
  setContent(scroll);
  // Draws once before any read, so the page has its rows and placeholders while the first fetch is
  // still running.
  redraw();
}

// Without a session the facts are empty: no role and no memberships. The page can then still be
// drawn, with dashes for the missing values.
ProfileSessionFacts ProfileScreen::facts() const {
  const Session *s = sessionOf(this);
  return s ? ProfileSessionFacts::of(*s) : ProfileSessionFacts{};
}

ProfileView ProfileScreen::view() const { return profileView(data_, facts()); }
QString ProfileScreen::roleLine() const { return profileRoleLine(data_, facts()); }

// Both parts matter: editPhone() starts from the staff record's phone, and data_.staff stays empty
// until a staff read has succeeded.
bool ProfileScreen::canEditPhone() const { return facts().role == u"teacher" && data_.staff.has_value(); }

QCoro::Task<Json> ProfileScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json{{"read", false}};
  const QString role = session->role().value_or(QString());
  auto out = fetched_; // a copy the reads fill even if the page closes meanwhile
  // the first read may come from the GET cache; a refresh always asks the server
  ErpApi api(readOnce_ ? session->client.fresh() : session->client);
  // Set before the first co_await, so a read that fails or is still running counts too, and the
  // next one goes past the cache.
  readOnce_ = true;
  try {
    if (role == u"parent") {
      out->guardian = co_await api.myGuardianProfile();
    } else if (role == u"student") {
      out->student = co_await api.myStudentProfile();
    } else {
      // Roles other than parent and student end up here, an empty role included.
      out->staff = co_await api.myStaffRecord();
      // A missing or non-object profile becomes an empty object, so no profile from an earlier
      // read is left beside the new staff record.
      out->staffProfile = out->staff && out->staff->profile.is_object() ? out->staff->profile : Json::object();
    }
  } catch (const std::exception &) {
    co_return Json{{"read", false}}; // nothing shown: the page keeps what it had
  }
  co_return Json{{"read", true}};
}

void ProfileScreen::present(const Json &data) {
  if (data.value("read", false)) data_ = *fetched_;
  // Connects once per screen. Without listening_ each refresh would add another connection, and
  // one session change would then redraw the page several times. If no session is found yet, the
  // next present() tries again.
  if (Session *session = sessionOf(this); session && !listening_) {
    listening_ = true;
    connect(session, &Session::changed, this, &ProfileScreen::redraw);
  }
  redraw();
}

void ProfileScreen::redraw() {
  if (!page_) return;
  while (QLayoutItem *item = page_->takeAt(0)) {
    // The extras widget is taken out of the layout but not deleted; further down the same widget
    // is added again. Other widgets are built anew on each redraw, and deleteLater() lets a row
    // whose tap led here finish its event first.
    if (QWidget *w = item->widget(); w && w != extras_) w->deleteLater();
    delete item;
  }
  QWidget *host = page_->parentWidget();
  // Taken once, so the name, the role line and the rows below are built from the same session
  // state.
  const ProfileSessionFacts f = facts();
  const ProfileView v = profileView(data_, f);

  auto *avatar = new ProfileTile(QString(), QString(), 72, host);
  avatar->setAccessibleName(u"Profile picture"_s);
  page_->addWidget(avatar, 0, Qt::AlignHCenter);
  QLabel *name = centred(v.name, 22, 700, Kv::ink, host);
  name->setObjectName(u"profileName"_s);
  page_->addWidget(name);
  const QString line = profileRoleLine(data_, f);
  if (!line.isEmpty()) {
    QLabel *role = centred(line, 14, 500, Kv::secondary, host);
    role->setObjectName(u"profileRoleLine"_s);
    page_->addWidget(role);
  }
  if (!f.schoolName.isEmpty()) page_->addWidget(centred(f.schoolName, 13, 400, Kv::muted, host));
  if (f.role == u"student" && data_.student) {
    // Built from the student record at hand on the first such redraw; later redraws reuse the
    // widget and do not pass it the newer record.
    if (!extras_) extras_ = new portals::StudentProfileExtras(*data_.student, host);
    page_->addSpacing(8);
    page_->addWidget(extras_);
  }

  auto *heading = new QLabel(u"Account"_s, host);
  heading->setFont(kvFont(16, 700));
  page_->addSpacing(8);
  page_->addWidget(heading);
  const QString detailsLine = f.role == u"parent"    ? u"Name, phone, children"_s
                              : f.role == u"student" ? u"Class, admission no., guardians"_s
                                                     : u"Name, phone, address"_s;
  auto addRow = [&](const QString &objectName, std::optional<KvIcon> icon, const QString &title, const QString &subtitle,
                    std::function<void()> tap) {
    auto *row = new PlatformRow({.icon = icon, .title = title, .subtitle = subtitle, .onTap = std::move(tap)}, host);
    row->setObjectName(objectName);
    row->setAccessibleName(title);
    row->setToolTip(plainToolTip(subtitle)); // the row shortens a long subtitle on narrow windows
    page_->addWidget(row);
  };
  // The row callbacks hold this guarded pointer instead of `this`, so a tap that is delivered
  // after the screen is gone does nothing.
  QPointer self(this);
  addRow(u"rowDetails"_s, KvIcon::person, u"Personal details"_s, detailsLine, [self] {
    if (self) self->openDetails();
  });
  addRow(u"rowPassword"_s, KvIcon::lock, u"Change password"_s, u"You will need your current password"_s, [self] {
    if (self) changePassword(self);
  });
  addRow(u"rowNotifications"_s, KvIcon::bell, u"Notifications"_s, u"Announcements, results, fees, messages"_s, [self] {
    if (self) pushPageOrDrop(self, new NotificationPrefsScreen);
  });
  if (f.memberships >= 2)
    addRow(u"rowSwitchSchool"_s, KvIcon::swap, u"Switch school"_s, QString::number(f.memberships) + u" memberships"_s,
           [self] {
             // The school picker comes from a hook that may be unset or may return null; in both
             // cases the tap has no effect.
             if (!self || !AppShell::hooks().schoolPicker) return;
             if (QWidget *picker = AppShell::hooks().schoolPicker(self)) pushPageOrDrop(self, picker);
           });
  page_->addWidget(new PrivacyRows(host));
  auto *out = new QPushButton(kvIcon(KvIcon::logout, Kv::danger), u"Sign out"_s, host);
  out->setObjectName(u"profileSignOut"_s);
  out->setProperty("kind", u"outlined"_s);
  connect(out, &QPushButton::clicked, this, [this] { signOut(this); });
  page_->addSpacing(8);
  page_->addWidget(out);
  page_->addStretch(1);
  // Keeps an open details page in step with a refresh, a session change or a saved phone. details_
  // is a QPointer and turns null when that page is destroyed.
  if (details_) details_->redraw();
}

ProfileDetailsScreen *ProfileScreen::openDetails() {
  QPointer self(this);
  ProfileDetailsScreen::Edit edit;
  // Decided once, when the page opens. If editing is not allowed, `edit` stays an empty function
  // and the details page leaves out its button.
  if (canEditPhone())
    edit = [self](QWidget *context) -> QCoro::Task<bool> {
      if (!self) co_return false;
      co_return co_await self->editPhone(context);
    };
  auto *details = new ProfileDetailsScreen(
      [self]() { return self ? self->view().sections : QList<ProfileSection>{}; }, std::move(edit),
      facts().role == u"parent");
  // Must be stored for redraw() to reach the page; opening details again replaces the earlier
  // pointer.
  details_ = details;
  pushPageOrDrop(this, details);
  return details;
}

QCoro::Task<bool> ProfileScreen::editPhone(QWidget *context) {
  Session *session = sessionOf(this);
  if (!session || !data_.staff) co_return false;
  QPointer self(this);
  QPointer<Session> held(session);
  auto *dialog = new PhoneEditDialog(
      data_.staff->phone.value_or(QString()),
      [held](QString phone) -> QCoro::Task<void> {
        // The session may end while the dialog is open. PhoneEditDialog::submit() catches this
        // exception and shows its text under the field.
        if (!held) throw std::runtime_error("Not signed in.");
        ErpApi api(once(&held->client, held->client));
        co_await api.updateMyStaffRecord(phone);
      },
      context);
  // The dialog frees itself on closing, so the outcome is taken from openAndWait() and the pointer
  // is not used afterwards.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(dialog);
  if (!self || result != QDialog::Accepted) co_return false;
  // read again past the GET cache, so the new phone shows
  if (held) {
    ErpApi api(held->client.fresh());
    auto staff = co_await api.myStaffRecord();
    // The phone was saved even though this screen has gone meanwhile, so the answer is still true;
    // data_ can no longer be touched.
    if (!self) co_return true;
    // An empty answer leaves the earlier staff record in place instead of blanking the page.
    if (staff) {
      data_.staff = staff;
      data_.staffProfile = staff->profile.is_object() ? staff->profile : Json::object();
    }
    redraw();
  }
  co_return true;
}

} // namespace kavrel::account
