/*
 * Holds the whole state of the sign-in screen in plain fields and keeps pointers to the widgets
 * that show it. build() makes those widgets and has to run before render(), which copies mode,
 * tab, busy flag, messages and picked portal onto them. Handlers change the fields and then call
 * render(), so a new piece of state needs a field here and a line there. The calls that return a
 * QCoro task suspend and resume later, while the screen goes on handling events.
 */
#pragma once
// The first screen of a user who is not signed in: sign-in by e-mail or by school code and ID,
// the demo accounts, the portal cards, the school lock banner and the password reset.
#include "login_rules.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class Session;
}

namespace kavrel::auth {

class ErrorBox;
class LearningScene;
class LoginBackdrop;
class LoginField;
class PortalCards;
class SchoolLockBanner;
class SignInButton;
class TopTabs;

class LoginScreen : public QWidget {
  Q_OBJECT
public:
  explicit LoginScreen(Session &session, QWidget *parent = nullptr);
  ~LoginScreen() override;

  // The pause before a typed school code reaches the session.
  static constexpr int schoolCodeDebounceMs = 600;

  LoginMode mode() const { return mode_; }
  bool busy() const { return busy_; }
  const std::optional<QString> &error() const { return error_; }
  const std::optional<QString> &notice() const { return notice_; }
  const std::optional<QString> &pickedRole() const { return pickedRole_; }
  const QStringList &offeredDemoRoles() const { return offeredDemo_; }

protected:
  void resizeEvent(QResizeEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void fitColumn();

private:
  void build();
  QWidget *buildCard(QWidget *parent);
  QWidget *buildDemo(QWidget *parent);
  void render();

  QCoro::Task<void> submit();
  void pickPortal(const QString &role, bool fromDemo);
  QCoro::Task<void> forgotPassword();
  void onSchoolCode();
  void onSchoolTimer();
  void syncSchoolCode();
  QCoro::Task<void> probeDemo();
  void openDemo();
  void chooseTab(bool demo);
  bool validate();
  QString demoTarget() const;

  // Not owned: the pointer turns null when the session is destroyed, so test it after any wait.
  QPointer<Session> session_;
  LoginMode mode_ = LoginMode::email;
  bool busy_ = false;
  bool showPassword_ = false;
  bool remember_ = true;
  // Shared by both tabs; render() puts it in the box of the tab in front and empties the other.
  std::optional<QString> error_;
  std::optional<QString> notice_;
  std::optional<QString> pickedRole_;
  // Says which of the two card grids gets the mark, since the same role can have a card in both.
  bool pickedFromDemo_ = false;
  bool demoTab_ = false;
  // The order does not matter here: render() shows these roles in the order of portals() and drops
  // those outside that table.
  QStringList offeredDemo_;
  bool probeStarted_ = false;
  bool schoolCodeEdited_ = false;
  QTimer *schoolTimer_;

  LoginBackdrop *backdrop_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  QWidget *column_ = nullptr;
  TopTabs *tabs_ = nullptr;
  QWidget *loginSection_ = nullptr;
  QWidget *demoSection_ = nullptr;
  QLabel *cardIcon_ = nullptr;
  QLabel *cardTitle_ = nullptr;
  QLabel *cardSubtitle_ = nullptr;
  SchoolLockBanner *banner_ = nullptr;
  LoginField *email_ = nullptr;
  LoginField *schoolCode_ = nullptr;
  LoginField *idNumber_ = nullptr;
  LoginField *password_ = nullptr;
  QAction *eye_ = nullptr;
  QCheckBox *rememberBox_ = nullptr;
  QPushButton *forgot_ = nullptr;
  ErrorBox *errorBox_ = nullptr;
  SignInButton *signIn_ = nullptr;
  QPushButton *modeSwitch_ = nullptr;
  PortalCards *schoolPortals_ = nullptr;
  QWidget *demoContent_ = nullptr;
  PortalCards *demoPortals_ = nullptr;
  SignInButton *openDemo_ = nullptr;
  ErrorBox *demoError_ = nullptr;
  QLabel *noticeLabel_ = nullptr;
};

} // namespace kavrel::auth
