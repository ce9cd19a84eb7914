/*
 * Shows a teacher's own account on two tabs, one for profile facts and one for password,
 * notifications and signing out. fetch() writes the staff record and the worked-out classes and
 * subjects through fetched_, present() copies them into members, and redraw() rebuilds both tabs
 * from those members and the session. Facts with no value appear as a dash. editPhone() and
 * changePassword() each open a dialog, wait for it and go on only if it was accepted; a changed
 * phone number leads to a reload.
 */
#include "features/teacher/teacher_account_screen.h"

#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "features/account/change_password_sheet.h"
#include "features/account/notification_prefs_screen.h"
#include "features/account/password_rules.h"
#include "features/account/phone_edit_dialog.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/privacy_rows.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/shell/app_shell.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_desk_rules.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLocale>
#include <cmath>

namespace kavrel::teacher {

// Takes the first letter of at most two words, so "first middle last" gives "FM". A blank name
// gives "T", which keeps the avatar from being empty.
QString accountInitials(const QString &name) {
  const QStringList words = name.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
  QString out;
  for (qsizetype i = 0; i < words.size() && i < 2; ++i) out += words[i].left(1).toUpper();
  return out.isEmpty() ? u"T"_s : out;
}

namespace {

// Null and blank text both become a dash, so a fact row is not left without a value.
QString dash(const Json &value) {
  if (value.is_null()) return u"—"_s;
  const QString t = textOf(value).trimmed();
  return t.isEmpty() ? u"—"_s : t;
}
QString dash(const std::optional<QString> &value) { return value && !value->trimmed().isEmpty() ? value->trimmed() : u"—"_s; }
// The key is checked first because reading a missing key from a const JSON object with [] is
// undefined.
QString dashAt(const Json &map, const char *key) { return map.is_object() && map.contains(key) ? dash(map[key]) : u"—"_s; }

// Only the first ten characters are parsed, so a time after the date is ignored. Text that is not
// a date is shown whole rather than hidden, and month names are English whatever the system's
// language.
QString dateFact(const Json &profile, const char *key) {
  const QString t = textAt(profile, key);
  if (t.isEmpty()) return u"—"_s;
  const auto d = parseIsoDate(t.left(10));
  if (!d) return t;
  return d->toString(u"dd "_s) + QLocale(QLocale::English).monthName(d->month(), QLocale::ShortFormat) + u' ' +
         QString::number(d->year());
}

// A filled list in the profile wins over workedOut, the text fetch() derived from sections and
// subjects. A missing key, a value that is no array and an empty array all fall back to it.
QString listFact(const Json &profile, const char *key, const QString &workedOut) {
  if (profile.is_object() && profile.contains(key) && profile[key].is_array() && !profile[key].empty()) {
    QStringList parts;
    for (const Json &v : profile[key]) parts << textOf(v);
    return parts.join(u", "_s);
  }
  return workedOut;
}

QWidget *fact(const QString &label, const QString &value, QWidget *parent, std::optional<Argb> color = std::nullopt) {
  auto *row = new QWidget(parent);
  row->setObjectName(u"fact"_s);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 3, 0, 3);
  QLabel *l = deskText(label, 13, 500, Kv::muted, row);
  l->setFixedWidth(120);
  line->addWidget(l, 0, Qt::AlignTop);
  QLabel *v = deskText(value, 13.5, 700, color.value_or(Kv::ink), row);
  v->setObjectName(u"factValue"_s);
  // a long address without blanks (an e-mail) may not widen the card past a narrow window
  v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  v->setToolTip(plainToolTip(value));
  v->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line->addWidget(v, 1);
  row->setAccessibleName(label + u": "_s + value);
  return row;
}

// The children arrive without a parent, as redraw() builds its facts with nullptr; here inner
// takes them over, and the returned card takes inner.
QWidget *card(const QString &title, const QList<QWidget *> &children, QWidget *parent) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  for (QWidget *w : children) {
    w->setParent(inner);
    col->addWidget(w);
  }
  return new KvCard(inner, title, {16, 14, 16, 14}, parent);
}

// A whole number is printed without decimals, so 3.0 gives "3 Years"; a fraction such as 2.5 is
// left to realText(). The singular is for exactly 1, so 0.5 still gets "Years".
QString leaveYears(double years) {
  const QString n = std::floor(years) == years ? QString::number(qint64(years)) : realText(years);
  return n + (years == 1 ? u" Year"_s : u" Years"_s);
}

} // namespace

TeacherAccountScreen::TeacherAccountScreen(int initialTab, QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherAccountScreen"_s);
  refreshButton()->show();
  auto *header = new QWidget(this);
  auto *headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(0);
  headerColumn->addWidget(new KvAppBar({.title = u"Account"_s, .actions = {refreshButton()}}, header));
  tabs_ = new QTabBar(header);
  tabs_->setObjectName(u"accountTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  tabs_->addTab(u"Profile"_s);
  tabs_->addTab(u"Security"_s);
  headerColumn->addWidget(tabs_);
  setHeader(header);
  stack_ = new QStackedWidget(this);
  // The pages must be added in the same order as the tabs, because showTab() uses one index for
  // both.
  stack_->addWidget(deskScroll(profile_, 760));
  stack_->addWidget(deskScroll(security_, 760));
  setContent(stack_);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
  showTab(std::clamp(initialTab, 0, 1));
  // Draws once before any data is read, with what the session knows and dashes elsewhere. It needs
  // profile_ and security_, which the deskScroll() calls above set.
  redraw();
}

int TeacherAccountScreen::currentTab() const { return tabs_->currentIndex(); }

void TeacherAccountScreen::showTab(int index) {
  index = std::clamp(index, 0, 1);
  // After a click the tab bar already has the new index and just the stack follows. When called
  // from code, the bar is moved with its signals blocked, so that currentChanged does not call
  // showTab() again.
  if (tabs_->currentIndex() != index) {
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  stack_->setCurrentIndex(index);
}

QCoro::Task<Json> TeacherAccountScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // From the first await on, results are written through out and no member of the screen is
  // touched, since the screen may be closed by then.
  auto out = fetched_;
  ErpApi erp(readClient(*session, readOnce_));
  out->staff = co_await erp.myStaffRecord();
  // Both reads are started before either is awaited, so they overlap. tryLoad() hands back an
  // optional, so a missing result leaves the other facts usable, while an exception from
  // myStaffRecord() above ends the whole load. erp must outlive both tasks, as the lambdas hold it
  // by reference.
  QCoro::Task<std::optional<TeacherSections>> sectionsRead = tryLoad<TeacherSections>([&erp] { return loadTeacherSections(erp); });
  QCoro::Task<std::optional<std::vector<Json>>> subjectsRead = tryLoad<std::vector<Json>>([&erp] { return erp.subjects(); });
  const std::optional<TeacherSections> sections = co_await std::move(sectionsRead);
  const std::optional<std::vector<Json>> subjects = co_await std::move(subjectsRead);
  // Clears what an earlier load left, so that present() does not take old values for new ones.
  // Unset means not known this time; a dash, set below, means known to be none.
  out->classes.reset();
  out->subjects.reset();
  if (sections && subjects) {
    QStringList classes;
    for (const Json &s : sections->sections) {
      const QString id = idText(s, "id");
      if (!sections->taughtIds.contains(id)) continue;
      const QString label = u"Class "_s + sections->labels.value(id);
      if (!classes.contains(label)) classes << label;
    }
    out->classes = classes.isEmpty() ? u"—"_s : classes.join(u", "_s);
    QHash<QString, QString> names;
    for (const Json &s : *subjects) names.insert(textAt(s, "id"), textAt(s, "name"));
    QStringList taught;
    // A subject may appear in both lists and many times in each, so names are collected once. An
    // id without a known name is skipped.
    for (const auto *list : {&sections->assignments, &sections->timetable})
      for (const Json &e : *list) {
        const QString name = names.value(textAt(e, "subject_id"));
        if (!name.isEmpty() && !taught.contains(name)) taught << name;
      }
    // Sorted without regard to case; names that differ in case alone keep the order in which they
    // were found.
    std::stable_sort(taught.begin(), taught.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    out->subjects = taught.isEmpty() ? u"—"_s : taught.join(u", "_s);
  }
  co_return Json::object();
}

void TeacherAccountScreen::present(const Json &) {
  // The staff record is replaced even by an empty one, whereas classes_ and subjects_ keep their
  // last values when this load could not work them out.
  staff_ = fetched_->staff;
  if (fetched_->classes) classes_ = *fetched_->classes;
  if (fetched_->subjects) subjects_ = *fetched_->subjects;
  // Lets redraw() show the note about a missing staff record, which would be premature before a
  // load has finished.
  loaded_ = true;
  redraw();
}

// The session's name comes first, then the staff record's, then "Teacher". Blank names are passed
// over, so the result always has something to show and to take initials from.
QString TeacherAccountScreen::fullName() const {
  const Session *s = sessionOf(this);
  if (s && s->user() && s->user()->fullName && !s->user()->fullName->trimmed().isEmpty()) return s->user()->fullName->trimmed();
  if (staff_ && !staff_->name().trimmed().isEmpty()) return staff_->name().trimmed();
  return u"Teacher"_s;
}

// Looks in the staff profile before the session's membership, the reverse of fullName(). Just the
// first letter is raised: "teacher" becomes "Teacher" and the rest stays as it came.
QString TeacherAccountScreen::roleLabel() const {
  QString role = staff_ ? textAt(staff_->profile, "role") : QString();
  const Session *s = sessionOf(this);
  if (role.isEmpty() && s && s->membership()) role = s->membership()->role;
  if (role.isEmpty()) role = u"Teacher"_s;
  return role.left(1).toUpper() + role.mid(1);
}

void TeacherAccountScreen::redraw() {
  clearColumn(profile_);
  clearColumn(security_);
  const Session *session = sessionOf(this);
  QPointer self(this);
  // Falls back to an empty object, so the key lookups below work without a staff record and simply
  // find nothing.
  const Json profile = staff_ && staff_->profile.is_object() ? staff_->profile : Json::object();
  QWidget *host = profile_->parentWidget();
  if (loaded_ && !staff_)
    profile_->addWidget(new Note(u"Your login isn't linked to a staff record yet, so some HR details below show as “—”."_s,
                                 KvIcon::brokenImage, host));
  const QString school = session && session->membership() ? session->membership()->schoolName : u"—"_s;
  // The staff record's email is used only when the session has no user; a user with a blank email
  // gets a dash.
  const QString email = session && session->user() ? dash(session->user()->email) : dash(staff_ ? staff_->email : std::nullopt);

  auto *who = new QWidget;
  auto *whoLine = new QHBoxLayout(who);
  whoLine->setContentsMargins(0, 0, 0, 0);
  whoLine->setSpacing(14);
  auto *avatar = new QLabel(accountInitials(fullName()), who);
  avatar->setObjectName(u"accountAvatar"_s);
  // The 32px corner radius set below is half of this size, which makes the square a circle; change
  // the two together.
  avatar->setFixedSize(64, 64);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFont(kvFont(22, 700));
  avatar->setStyleSheet(u"color: white; border-radius: 32px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                        "stop:0 #F59E0B, stop:1 %1);"_s.arg(kvCss(Kv::accent)));
  avatar->setAccessibleName(u"Initials "_s + avatar->text());
  whoLine->addWidget(avatar);
  auto *whoText = new QVBoxLayout;
  QLabel *name = deskText(fullName(), 20, 700, Kv::ink, who);
  name->setObjectName(u"accountName"_s);
  whoText->addWidget(name);
  auto *roleLine = new QHBoxLayout;
  roleLine->addWidget(new KvChip(roleLabel(), KvTone::brand, who));
  roleLine->addWidget(deskText(school, 13, 400, Kv::muted, who), 1);
  whoText->addLayout(roleLine);
  whoLine->addLayout(whoText, 1);
  QList<QWidget *> facts{who};
  // editPhone() needs the staff record for the current number and returns at once without it, so
  // the button is left out too.
  if (staff_) {
    auto *edit = new QPushButton(kvKeyIcon(u"configuration"_s, kvColor(Kv::brand)), u"Edit Profile"_s);
    edit->setObjectName(u"editProfile"_s);
    edit->setProperty("kind", u"outlined"_s);
    connect(edit, &QPushButton::clicked, this, [self] {
      if (self) self->editPhone();
    });
    facts << edit;
  }
  // Employee number and designation are wrapped as optionals to pick the dash() overload that
  // turns blank text into a dash.
  facts << fact(u"Full Name"_s, fullName(), nullptr) << fact(u"Email"_s, email, nullptr)
        << fact(u"Role"_s, roleLabel(), nullptr) << fact(u"School"_s, school, nullptr)
        << fact(u"Phone"_s, dash(staff_ ? staff_->phone : std::nullopt), nullptr)
        << fact(u"Department"_s, dashAt(profile, "department"), nullptr)
        << fact(u"Employee ID"_s, staff_ ? dash(std::optional<QString>(staff_->employeeNo)) : u"—"_s, nullptr)
        << fact(u"Joined On"_s, dateFact(profile, "joiningDate"), nullptr)
        << fact(u"Designation"_s, staff_ ? dash(std::optional<QString>(staff_->designation)) : u"—"_s, nullptr)
        << deskText(u"Staff details are maintained by the school office — ask them to correct anything wrong here."_s, 12, 400,
                    Kv::muted);
  profile_->addWidget(card(QString(), facts, host));
  QString emergency = u"—"_s;
  if (profile.contains("emergencyContact")) {
    // The relation is added in brackets behind the contact, and is not looked at when the profile
    // has no contact key.
    emergency = dashAt(profile, "emergencyContact");
    if (profile.contains("emergencyRelation")) emergency += u" ("_s + textAt(profile, "emergencyRelation") + u")"_s;
  }
  profile_->addWidget(card(u"Personal Information"_s,
                           {fact(u"Date of Birth"_s, dateFact(profile, "dob"), nullptr), fact(u"Gender"_s, dashAt(profile, "gender"), nullptr),
                            fact(u"Address"_s, dashAt(profile, "address"), nullptr), fact(u"Emergency Contact"_s, emergency, nullptr),
                            fact(u"Blood Group"_s, dashAt(profile, "bloodGroup"), nullptr)},
                           host));
  QString experience = u"—"_s;
  if (profile.contains("workExperience") && profile["workExperience"].is_array()) {
    double years = 0;
    // Entries that are not objects add 0. Entries of 2 and 1.5 years add up to 3.5; a total of 0
    // leaves the dash in place.
    for (const Json &e : profile["workExperience"]) years += e.is_object() ? numberAt(e, "years") : 0;
    if (years > 0) experience = leaveYears(years);
  }
  profile_->addWidget(card(u"Professional Information"_s,
                           {fact(u"Department"_s, dashAt(profile, "department"), nullptr),
                            fact(u"Designation"_s, staff_ ? dash(std::optional<QString>(staff_->designation)) : u"—"_s, nullptr),
                            fact(u"Subjects"_s, listFact(profile, "subjects", subjects_), nullptr),
                            fact(u"Experience"_s, experience, nullptr), fact(u"Qualification"_s, dashAt(profile, "qualification"), nullptr),
                            fact(u"Classes Assigned"_s, listFact(profile, "classes", classes_), nullptr)},
                           host));
  profile_->addStretch(1);

  // ---- security ----
  QWidget *sec = security_->parentWidget();
  security_->addWidget(new PlatformSection(u"Password"_s, QString(), {}, sec));
  auto *password = new PlatformRow({.icon = KvIcon::lock, .title = u"Change Password"_s, .subtitle = u"Update your account password"_s,
                                    .trailing = nullptr, .onTap = [self] {
                                      if (self) self->changePassword();
                                    }},
                                   sec);
  password->setObjectName(u"changePassword"_s);
  security_->addWidget(password);
  security_->addWidget(new Note(u"Two-factor authentication isn't available on this portal yet. Your account is protected by your password alone."_s,
                                KvIcon::privacy, sec));
  security_->addWidget(new PlatformSection(u"Signed in as"_s, QString(), {}, sec));
  security_->addWidget(new PlatformRow({.icon = KvIcon::mail, .title = email.toLower(), .subtitle = u"The email you sign in with"_s}, sec));
  security_->addWidget(new PlatformSection(u"Account Summary"_s, QString(), {}, sec));
  QString status = u"—"_s;
  // A filled displayStatus is shown as it is. Otherwise "active" reads Active and every other
  // status reads Inactive, and with no staff record it stays a dash. The colour below goes by the
  // exact text "Active", so other wording keeps the normal ink.
  if (staff_) status = !textAt(profile, "displayStatus").isEmpty() ? textAt(profile, "displayStatus") : staff_->status == u"active" ? u"Active"_s : u"Inactive"_s;
  security_->addWidget(card(QString(),
                            {fact(u"Account Type"_s, roleLabel() + u" Account"_s, nullptr),
                             fact(u"Status"_s, status, nullptr, status == u"Active" ? std::optional<Argb>(Kv::okText) : std::nullopt)},
                            sec));
  security_->addWidget(new PlatformSection(u"On this device"_s, QString(), {}, sec));
  auto *notes = new PlatformRow({.icon = KvIcon::bell, .title = u"Notifications"_s, .subtitle = u"Announcements, results, fees, messages"_s,
                                 .onTap = [self] {
                                   if (self) pushPageOrDrop(self, new account::NotificationPrefsScreen);
                                 }},
                                sec);
  notes->setObjectName(u"notificationPrefs"_s);
  security_->addWidget(notes);
  const size_t memberships = session ? session->memberships().size() : 0;
  if (memberships >= 2) {
    auto *swap = new PlatformRow({.icon = KvIcon::swap, .title = u"Switch school"_s,
                                  .subtitle = QString::number(memberships) + u" memberships"_s, .onTap = [self] {
                                    // The picker comes from a hook that may not be set, and the
                                    // hook may return null; in both cases the tap does nothing.
                                    if (!self || !AppShell::hooks().schoolPicker) return;
                                    if (QWidget *picker = AppShell::hooks().schoolPicker(self)) pushPageOrDrop(self, picker);
                                  }},
                                 sec);
    swap->setObjectName(u"switchSchool"_s);
    security_->addWidget(swap);
  }
  security_->addWidget(new PrivacyRows(sec));
  auto *out = new QPushButton(kvIcon(KvIcon::logout, Kv::danger), u"Sign out"_s, sec);
  out->setObjectName(u"accountSignOut"_s);
  out->setProperty("kind", u"outlined"_s);
  connect(out, &QPushButton::clicked, this, [this] { signOut(this); });
  security_->addWidget(out);
  security_->addStretch(1);
}

QCoro::Task<void> TeacherAccountScreen::editPhone() {
  Session *session = sessionOf(this);
  if (!session || !staff_) co_return;
  QPointer self(this);
  // The dialog calls back later, when the session may have ended, so the callback holds a guarded
  // pointer and throws if it has become null.
  QPointer<Session> held(session);
  auto *dialog = new account::PhoneEditDialog(
      staff_->phone.value_or(QString()),
      [held](QString phone) -> QCoro::Task<void> {
        if (!held) throw std::runtime_error("Not signed in.");
        co_await ErpApi(once(&held->client, held->client)).updateMyStaffRecord(phone);
      },
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(dialog);
  // The dialog deletes itself on closing, so from here on only result is used, and the screen
  // itself may be gone as well.
  if (!self || result != QDialog::Accepted) co_return;
  // Must be set before reload(), because fetch() passes it to readClient() when it starts.
  readOnce_ = true; // the next read asks the server
  co_await self->reload();
  if (self) showSnack(self, u"Profile updated"_s);
}

QCoro::Task<void> TeacherAccountScreen::changePassword() {
  Session *session = sessionOf(this);
  // The role is copied before the sheet opens, so the decision after the wait does not depend on
  // the session still being there. Without a session it is empty.
  const QString role = session && session->role() ? *session->role() : QString();
  QPointer self(this);
  auto *sheet = new account::ChangePasswordSheet(this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(sheet);
  if (!self || result != QDialog::Accepted) co_return;
  // For these roles the pages are closed down to the root and no message is shown; the others stay
  // here and see the confirmation.
  if (account::signsOutAfterPasswordChange(role)) {
    if (AppScope *scope = AppScope::of(self); scope && scope->navigator) scope->navigator->popToRoot();
    co_return;
  }
  showSnack(self, u"Password changed successfully"_s);
}

} // namespace kavrel::teacher
