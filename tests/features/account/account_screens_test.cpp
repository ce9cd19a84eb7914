// The account pages on a scripted service: what the user sees and what is sent.
#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/account/account_menu.h"
#include "features/account/change_password_sheet.h"
#include "features/account/notification_prefs_screen.h"
#include "features/account/phone_edit_dialog.h"
#include "features/account/profile_details.h"
#include "features/account/profile_screen.h"
#include "features/account/school_settings_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/shell/app_shell.h"
#include "features/shell/route_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::account {
namespace {

using test::ScopedWindow;
using test::run;
using test::settle;

// Shared by the read (GET) and the save (PUT), so a test scripts each method separately.
const QString prefsPath = u"/api/erp/preferences/notifications"_s;

// Fixture for the account pages. Tests sign in and script the replies first, then open a page, act
// on its widgets by object name and let settle() deliver the answers. The recorded requests show
// what was really sent.
struct AccountScreens : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    // A static setting, so it stays at zero for later tests in the same run. Without a pause, the
    // sign-out after a password change can happen within settle().
    ChangePasswordSheet::signOutPause = std::chrono::milliseconds(0);
  }
  // Makes the window the owner of the page and settles once, so the first read has been answered
  // on return. Replies for that read must be scripted before the call.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(sw.window.size());
    sw.window.show();
    w->show();
    settle();
    return w;
  }
  // Returns the bodies in the order they were sent. The path must match in full, and pathOf keeps
  // the query, so a request with a query string needs it in the argument.
  QList<Json> bodiesOf(const QByteArray &method, const QString &path) const {
    QList<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out << test::FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(AccountScreens, PreferencesShowTheDocumentAndKeepOtherKeys) {
  sw.signIn(1);
  // One key of each kind: a real false, a text where a truth value belongs, a key the page has no
  // box for, and no "messages" key at all.
  sw.fake->reply("GET", prefsPath, 200, Json{{"value", {{"fees", false}, {"grades", "no"}, {"digest", "weekly"}}}});
  sw.fake->reply("PUT", prefsPath, 200, Json::object());
  auto *screen = show(new NotificationPrefsScreen);
  auto *fees = screen->findChild<QCheckBox *>(u"pref-fees"_s);
  auto *messages = screen->findChild<QCheckBox *>(u"pref-messages"_s);
  ASSERT_TRUE(fees && messages);
  EXPECT_FALSE(fees->isChecked());
  EXPECT_TRUE(screen->findChild<QCheckBox *>(u"pref-grades"_s)->isChecked()); // text is not a truth value
  EXPECT_TRUE(messages->isEnabled());
  // Having no stored value, messages starts switched on, so this click turns it off.
  QTest::mouseClick(messages, Qt::LeftButton);
  settle();
  QList<Json> sent = bodiesOf("PUT", prefsPath);
  ASSERT_EQ(sent.size(), 1);
  // This reference points into sent, so use it only before sent is assigned again further down.
  const Json &doc = sent[0]["value"];
  EXPECT_EQ(doc["digest"], "weekly");
  EXPECT_EQ(doc["messages"], false);
  EXPECT_EQ(doc["fees"], false);
  // The stored text "no" isn't sent back; the save writes the value the box was showing.
  EXPECT_EQ(doc["grades"], true);
  // "Reset" sends all six on, the other key still there
  QTest::mouseClick(screen->findChild<QPushButton *>(u"reset"_s), Qt::LeftButton);
  settle();
  sent = bodiesOf("PUT", prefsPath);
  ASSERT_EQ(sent.size(), 2);
  for (const NotificationPref &p : notificationPrefs()) EXPECT_EQ(sent[1]["value"][p.key], true) << p.key;
  EXPECT_EQ(sent[1]["value"]["digest"], "weekly");
}

TEST_F(AccountScreens, PreferencesAfterAFailedReadSaveNothingUntilRetried) {
  sw.signIn(1);
  sw.fake->reply("GET", prefsPath, 500, Json{{"detail", "database away"}});
  auto *screen = show(new NotificationPrefsScreen);
  auto *fees = screen->findChild<QCheckBox *>(u"pref-fees"_s);
  EXPECT_TRUE(screen->error().has_value());
  EXPECT_FALSE(fees->isEnabled());
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"reset"_s)->isEnabled());
  // Calls save() directly because the disabled buttons can't be clicked; the guard has to be in
  // save() itself and not just in the widgets.
  run(screen->save(NotificationPrefsScreen::defaults()));
  EXPECT_EQ(sw.fake->count("PUT", prefsPath), 0); // would have wiped the keys it never saw
  // Retry reads again; the stored keys then survive the save
  sw.fake->reply("GET", prefsPath, 200, Json{{"value", {{"digest", "daily"}}}});
  sw.fake->reply("PUT", prefsPath, 200, Json::object());
  QTest::mouseClick(screen->findChild<QPushButton *>(u"retry"_s), Qt::LeftButton);
  settle();
  ASSERT_TRUE(fees->isEnabled());
  // The stored document has only "digest", so fees came up switched on and the click sends false.
  QTest::mouseClick(fees, Qt::LeftButton);
  settle();
  const QList<Json> sent = bodiesOf("PUT", prefsPath);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0]["value"]["digest"], "daily");
  EXPECT_EQ(sent[0]["value"]["fees"], false);
}

TEST_F(AccountScreens, PreferencesNothingStoredYetAndAFailedSave) {
  sw.signIn(1);
  // A 404 here means that nothing has been saved yet. Unlike the 500 in the test above, it leaves
  // the boxes enabled and showing their defaults.
  sw.fake->reply("GET", prefsPath, 404, Json{{"detail", "No preferences stored yet."}});
  sw.fake->reply("PUT", prefsPath, 503, Json{{"detail", "Try later"}});
  auto *screen = show(new NotificationPrefsScreen);
  auto *fees = screen->findChild<QCheckBox *>(u"pref-fees"_s);
  ASSERT_TRUE(fees->isEnabled());
  EXPECT_TRUE(fees->isChecked());
  // The box goes off at once on the click; the 503 then has to switch it on again, or the page
  // would show a value the server doesn't have.
  QTest::mouseClick(fees, Qt::LeftButton);
  settle();
  EXPECT_TRUE(fees->isChecked()); // put back
  EXPECT_TRUE(lastSnack().startsWith(u"Could not save: "_s)) << lastSnack().toStdString();
}

TEST_F(AccountScreens, PasswordSheetStaysOpenAndBusyUntilTheAnswer) {
  // A principal isn't among the roles that sign out after a change, so the session can be checked
  // as still ready at the end.
  sw.signIn(1, "principal");
  sw.fake->reply("POST", u"/api/auth/change-password"_s, 200, Json{{"ok", true}});
  auto *sheet = new ChangePasswordSheet(&sw.window);
  sheet->open();
  auto *update = sheet->findChild<QPushButton *>(u"updatePassword"_s);
  sheet->findChild<QLineEdit *>(u"currentPassword"_s)->setText(u"old-secret"_s);
  sheet->findChild<QLineEdit *>(u"newPassword"_s)->setText(u"new-secret-1"_s);
  sheet->findChild<QLineEdit *>(u"confirmPassword"_s)->setText(u"new-secret-1"_s);
  QTest::mouseClick(update, Qt::LeftButton);
  // These checks come before settle() on purpose: the answer is delivered there, and until then
  // the sheet must be busy with its button locked.
  ASSERT_TRUE(sheet->busy());
  EXPECT_EQ(update->text(), u"Updating…"_s);
  EXPECT_FALSE(update->isEnabled());
  // Two ways of closing are tried, the Escape key and a direct reject(); both must be ignored
  // while the request is running.
  QTest::keyClick(sheet, Qt::Key_Escape);
  sheet->reject();
  EXPECT_TRUE(sheet->isVisible()); // refused while the request runs
  settle();
  EXPECT_FALSE(sheet->isVisible());
  // The value tells the caller that the password was changed, as opposed to a sheet that was
  // merely closed.
  EXPECT_EQ(sheet->value(), QVariant(true));
  const QList<Json> sent = bodiesOf("POST", u"/api/auth/change-password"_s);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0], (Json{{"current_password", "old-secret"}, {"new_password", "new-secret-1"}}));
  EXPECT_EQ(sw.session.stage(), SessionStage::ready); // a principal stays signed in
  delete sheet;
}

TEST_F(AccountScreens, PasswordSheetProblemsAndFailures) {
  sw.signIn(1, "teacher");
  auto *sheet = new ChangePasswordSheet(&sw.window);
  sheet->open();
  auto *current = sheet->findChild<QLineEdit *>(u"currentPassword"_s);
  auto *next = sheet->findChild<QLineEdit *>(u"newPassword"_s);
  auto *confirm = sheet->findChild<QLineEdit *>(u"confirmPassword"_s);
  auto *error = sheet->findChild<QLabel *>(u"passwordError"_s);
  current->setText(u"old-secret"_s);
  next->setText(u"short"_s);
  confirm->setText(u"short"_s);
  run(sheet->save());
  EXPECT_EQ(error->text(), u"The new password needs at least 8 characters."_s);
  // The rule is checked before sending, so a password that is too short costs no request.
  EXPECT_EQ(sw.fake->count("POST", u"/api/auth/change-password"_s), 0);

  // The server's own text, markup included, must not reach the label; a fixed sentence is shown in
  // its place.
  sw.fake->reply("POST", u"/api/auth/change-password"_s, 401, Json{{"detail", "<b>Wrong</b> password"}});
  next->setText(u"new-secret-1"_s);
  confirm->setText(u"new-secret-1"_s);
  run(sheet->save());
  EXPECT_EQ(error->text(), u"Couldn't change password — check your current password."_s);
  EXPECT_EQ(next->text(), u"new-secret-1"_s); // kept as typed
  EXPECT_TRUE(sheet->isVisible());

  // a teacher is told, then signed out
  sw.fake->reply("POST", u"/api/auth/change-password"_s, 200, Json{{"ok", true}});
  QTest::mouseClick(sheet->findChild<QPushButton *>(u"updatePassword"_s), Qt::LeftButton);
  auto *success = sheet->findChild<QLabel *>(u"passwordSuccess"_s);
  // The first settle() brings the answer and the message, the second the sign-out. With a longer
  // signOutPause the second one could end too early.
  settle();
  EXPECT_TRUE(success->text().startsWith(u"Password changed. Signing you out"_s));
  settle();
  EXPECT_EQ(sw.session.stage(), SessionStage::loggedOut);
  delete sheet;
}

TEST_F(AccountScreens, PhoneDialogSendsNullForACleared) {
  sw.signIn(1, "teacher");
  sw.fake->reply("PATCH", u"/api/erp/staff/me"_s, 500, Json{{"detail", "Phone store is down"}});
  bool called = false;
  auto *dialog = new PhoneEditDialog(
      u"98450"_s,
      [&](QString phone) -> QCoro::Task<void> {
        called = true;
        ErpApi api(sw.client);
        co_await api.updateMyStaffRecord(phone);
      },
      &sw.window);
  dialog->open();
  dialog->findChild<QLineEdit *>(u"phone"_s)->setText(u"   "_s);
  QTest::mouseClick(dialog->findChild<QPushButton *>(u"saveChanges"_s), Qt::LeftButton);
  // Read before settle(): Cancel is locked while the save is still running.
  EXPECT_FALSE(dialog->findChild<QPushButton *>(u"cancel"_s)->isEnabled());
  settle();
  EXPECT_TRUE(called);
  EXPECT_TRUE(dialog->isVisible());
  // The failure of the awaited call comes back through the callback, and the dialog shows the
  // server's detail, stays open and keeps the field as typed.
  EXPECT_EQ(dialog->findChild<QLabel *>(u"phoneError"_s)->text(), u"Phone store is down"_s);
  EXPECT_EQ(dialog->findChild<QLineEdit *>(u"phone"_s)->text(), u"   "_s);
  const QList<Json> sent = bodiesOf("PATCH", u"/api/erp/staff/me"_s);
  ASSERT_EQ(sent.size(), 1);
  // The three spaces are sent as JSON null, not as blanks or an empty string.
  EXPECT_TRUE(sent[0]["phone"].is_null());
  delete dialog;
}

TEST_F(AccountScreens, ProfileOfATeacherAndItsDetails) {
  sw.signIn(2, "teacher");
  // With two memberships one has to be chosen first; the role checked on the next line depends on
  // it.
  run(sw.session.selectMembership(sw.session.memberships().front()));
  ASSERT_EQ(sw.session.role(), u"teacher"_s);
  sw.fake->reply("GET", u"/api/erp/staff/me"_s, 200,
                 Json{{"id", "st1"}, {"employee_no", "EMP-7"}, {"first_name", "Kiran"}, {"designation", "Teacher"},
                      {"status", "active"}, {"phone", "98450"}, {"profile", {{"department", "<i>Science</i>"}}}});
  auto *screen = show(new ProfileScreen);
  // No subjects in this profile, so the role line is the designation alone.
  EXPECT_EQ(screen->findChild<QLabel *>(u"profileRoleLine"_s)->text(), u"Teacher"_s);
  // The row for switching schools is there with two memberships; the principal below, with one,
  // doesn't get it.
  EXPECT_NE(screen->findChild<QWidget *>(u"rowSwitchSchool"_s), nullptr);
  EXPECT_TRUE(screen->canEditPhone());
  ProfileDetailsScreen *details = screen->openDetails();
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_NE(details->findChild<QPushButton *>(u"editProfile"_s), nullptr);
  // Starts as false, so the test also fails if no label shows the department with its markup as
  // literal text.
  bool plainDepartment = false;
  for (QLabel *l : details->findChildren<QLabel *>())
    if (l->text() == u"<i>Science</i>"_s) plainDepartment = l->textFormat() == Qt::PlainText;
  EXPECT_TRUE(plainDepartment);
  delete details;
}

TEST_F(AccountScreens, ProfileOfAPrincipalWithoutARecordAndTheRoutes) {
  sw.signIn(1, "principal");
  // No staff record exists for this user: the page still opens, takes its role line from the role,
  // and offers no phone editing since there is nothing to edit.
  sw.fake->reply("GET", u"/api/erp/staff/me"_s, 404, Json{{"detail", "none"}});
  auto *screen = show(new ProfileScreen);
  EXPECT_EQ(screen->findChild<QWidget *>(u"rowSwitchSchool"_s), nullptr);
  EXPECT_FALSE(screen->canEditPhone());
  EXPECT_EQ(screen->findChild<QLabel *>(u"profileRoleLine"_s)->text(), u"Principal"_s);

  // Routes and shell hooks are shared by the whole process. They are emptied first so that only
  // this registration counts, and again at the end so that later tests don't inherit them.
  clearRoutesForTest();
  registerAccountScreens();
  EXPECT_TRUE(nativeBuildersFor(u"principal"_s).count(u"/profile"_s));
  EXPECT_TRUE(nativeBuildersFor(u"student"_s).count(u"/profile"_s));
  EXPECT_TRUE(bool(AppShell::hooks().accountMenu));
  AppShell::hooks() = {};
  clearRoutesForTest();
}

} // namespace
} // namespace kavrel::account

namespace kavrel::account {
namespace {

// The page reads this path with GET and saves to it with PATCH.
const QString schoolPath = u"/api/tenancy/schools/s1"_s;

TEST_F(AccountScreens, SchoolSettingsReadSaveAndChangePassword) {
  sw.signIn(1, "principal");
  sw.fake->reply("GET", schoolPath, 200, Json{{"name", "Green Valley"}, {"slug", "green-valley"}, {"status", "closed"}});
  sw.fake->reply("PATCH", schoolPath, 200, Json::object());
  sw.fake->reply("POST", u"/api/auth/change-password"_s, 200, Json{{"ok", true}});
  auto *screen = show(new SchoolSettingsScreen);
  auto *name = screen->findChild<QLineEdit *>(u"schoolName"_s);
  EXPECT_EQ(name->text(), u"Green Valley"_s);
  // An unknown status such as "closed" falls back to active, and the save below then sends
  // "active".
  EXPECT_EQ(screen->status(), u"active"_s); // not one of the three
  auto *save = screen->findChild<QPushButton *>(u"saveSchool"_s);
  name->setText(u"   "_s);
  // QLineEdit::setText() doesn't emit textEdited, so the signal is sent by hand to make the page
  // react as it does to typing.
  Q_EMIT name->textEdited(name->text());
  EXPECT_FALSE(save->isEnabled());
  name->setText(u"  Green Valley School "_s);
  Q_EMIT name->textEdited(name->text());
  QTest::mouseClick(save, Qt::LeftButton);
  settle();
  const QList<Json> sent = bodiesOf("PATCH", schoolPath);
  ASSERT_EQ(sent.size(), 1);
  // The name goes out trimmed, and the slug that was read isn't sent back.
  EXPECT_EQ(sent[0], (Json{{"name", "Green Valley School"}, {"status", "active"}}));

  // the form's own rule, and the user stays signed in
  screen->findChild<QLineEdit *>(u"newPassword"_s)->setText(u"abcdefgh"_s);
  run(screen->changePassword());
  EXPECT_EQ(screen->findChild<QLabel *>(u"passwordError"_s)->text(), u"Enter your current password."_s);
  // The same 129 characters in all three fields: the sheet would refuse them for length and for
  // being unchanged, but this form sends them.
  const QString same(129, u'x');
  for (const char *f : {"currentPassword", "newPassword", "confirmPassword"})
    screen->findChild<QLineEdit *>(QString::fromLatin1(f))->setText(same);
  run(screen->changePassword());
  // One request in total, which also shows that the attempt without a current password sent
  // nothing.
  EXPECT_EQ(sw.fake->count("POST", u"/api/auth/change-password"_s), 1);
  // After a successful change the fields are emptied, so no password stays on the page.
  for (const char *f : {"currentPassword", "newPassword", "confirmPassword"})
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QString::fromLatin1(f))->text().isEmpty()) << f;
  EXPECT_EQ(sw.session.stage(), SessionStage::ready);
}

TEST_F(AccountScreens, SchoolSettingsShowAFailedReadInTheCard) {
  sw.signIn(1, "principal");
  sw.fake->reply("GET", schoolPath, 500, Json{{"detail", "<b>School store down</b>"}});
  auto *screen = show(new SchoolSettingsScreen);
  auto *error = screen->findChild<QLabel *>(u"schoolError"_s);
  EXPECT_EQ(error->text(), u"<b>School store down</b>"_s);
  // Plain text format keeps the tags in the server's message visible as characters and stops them
  // from being rendered.
  EXPECT_EQ(error->textFormat(), Qt::PlainText);
  // A failed read locks only the school card; changing the password doesn't depend on it and stays
  // possible.
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"saveSchool"_s)->isEnabled());
  EXPECT_TRUE(screen->findChild<QPushButton *>(u"changePassword"_s)->isEnabled());
  // "suspended" is a status the page knows, so it is kept, in contrast to "closed" in the test
  // above.
  sw.fake->reply("GET", schoolPath, 200, Json{{"name", "Green Valley"}, {"status", "suspended"}});
  QTest::mouseClick(screen->findChild<QPushButton *>(u"schoolRetry"_s), Qt::LeftButton);
  settle();
  EXPECT_EQ(screen->status(), u"suspended"_s);
  EXPECT_TRUE(error->isHidden());
}

} // namespace
} // namespace kavrel::account

namespace kavrel::account {
namespace {

TEST_F(AccountScreens, TheAccountMenuLeadsToProfileAndSettings) {
  sw.signIn(1, "principal");
  for (const QString label : {u"Profile"_s, u"Settings & password"_s}) {
    // The menu runs as a coroutine until an entry is chosen, so the task is kept in scope while
    // the test finds the sheet and clicks.
    auto task = showAccountMenu(&sw.window);
    settle();
    // The sheet is a window of its own, so it is looked up among the top-level widgets. The
    // visibility check passes over a sheet from the previous round that is closed but may not be
    // destroyed yet.
    QWidget *sheet = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == u"platformActions" && w->isVisible()) sheet = w;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(u"actionsTitle"_s)->text(), u"Account"_s); // the user has no full name
    QPushButton *entry = nullptr;
    // The entries share one object name, so the text on the button tells them apart.
    for (QPushButton *b : sheet->findChildren<QPushButton *>(u"action"_s))
      if (b->text() == label) entry = b;
    ASSERT_NE(entry, nullptr) << label.toStdString();
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
  }
  ASSERT_EQ(sw.navigator.pushed.size(), 2);
  EXPECT_NE(qobject_cast<ProfileScreen *>(sw.navigator.pushed[0]), nullptr);
  EXPECT_NE(qobject_cast<SchoolSettingsScreen *>(sw.navigator.pushed[1]), nullptr);
  // The test frees the pushed pages itself, so they must not be used after this.
  qDeleteAll(sw.navigator.pushed);
}

} // namespace
} // namespace kavrel::account

namespace kavrel::account {
namespace {

// Finds a visible top-level window by object name and type, or gives nullptr if none is open. The
// pointer is only borrowed; callers check it before use.
template <typename T> T *openTopLevel(const char *name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible())
      if (auto *t = qobject_cast<T *>(w)) return t;
  return nullptr;
}

TEST_F(AccountScreens, SavedPhoneAndChangedPasswordAreSaid) {
  sw.signIn(1, "teacher");
  Json staff{{"id", "st1"}, {"employee_no", "E2"}, {"first_name", "Arjun"}, {"designation", "Teacher"},
             {"status", "active"}, {"phone", "111"}};
  sw.fake->reply("GET", u"/api/erp/staff/me"_s, 200, staff);
  auto *screen = show(new ProfileScreen);
  ASSERT_TRUE(screen->canEditPhone());
  ProfileDetailsScreen *details = screen->openDetails();
  staff["phone"] = "98450 12345";
  // Both the PATCH answer and the next GET carry the new number, so the test holds whether the
  // page uses the answer or reads the record again.
  sw.fake->reply("PATCH", u"/api/erp/staff/me"_s, 200, staff);
  sw.fake->reply("GET", u"/api/erp/staff/me"_s, 200, staff);
  QTest::mouseClick(details->findChild<QPushButton *>(u"editProfile"_s), Qt::LeftButton);
  settle();
  auto *dialog = openTopLevel<PhoneEditDialog>("phoneEditDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLineEdit *>(u"phone"_s)->text(), u"111"_s);
  dialog->findChild<QLineEdit *>(u"phone"_s)->setText(u"98450 12345"_s);
  // Return in the field saves, without a click on the button.
  QTest::keyClick(dialog->findChild<QLineEdit *>(u"phone"_s), Qt::Key_Return);
  settle();
  EXPECT_EQ(lastSnack(), u"Profile updated ✓"_s);
  // The new number must reach the profile page underneath, not only the details page where it was
  // edited.
  EXPECT_EQ(screen->data().staff->phone, u"98450 12345"_s);

  sw.fake->reply("POST", u"/api/auth/change-password"_s, 200, Json{{"ok", true}});
  // Here the sheet is opened through changePassword(), which also reports the result in a snack;
  // the tests above that create the sheet themselves don't cover that step.
  auto task = changePassword(screen);
  settle();
  auto *sheet = openTopLevel<ChangePasswordSheet>("changePasswordSheet");
  ASSERT_NE(sheet, nullptr);
  sheet->findChild<QLineEdit *>(u"currentPassword"_s)->setText(u"old-secret"_s);
  sheet->findChild<QLineEdit *>(u"newPassword"_s)->setText(u"new-secret-1"_s);
  sheet->findChild<QLineEdit *>(u"confirmPassword"_s)->setText(u"new-secret-1"_s);
  QTest::keyClick(sheet->findChild<QLineEdit *>(u"confirmPassword"_s), Qt::Key_Return);
  settle();
  EXPECT_EQ(lastSnack(), u"Password changed successfully"_s);
  EXPECT_EQ(sw.session.stage(), SessionStage::loggedOut); // a teacher signs in again
  delete details;
}

} // namespace
} // namespace kavrel::account
