#pragma once
// Lists the account's memberships (one row per school and role) and switches the session to
// the one tapped. The root screen while a school must be chosen; also opened on top of the
// shell by "Switch school", then with a back arrow, closing itself after the switch.
#include "core/session/session_models.h"

#include <QPointer>
#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;
class QLabel;

namespace kavrel {
class KvAppBar;
class Session;
} // namespace kavrel

namespace kavrel::auth {

class SchoolPickerScreen : public QWidget {
  Q_OBJECT
public:
  SchoolPickerScreen(Session &session, bool openedOnTop, QWidget *parent = nullptr);

  static QString pickerTitle(const std::vector<Membership> &memberships);
  static QString pickerIntro(const std::vector<Membership> &memberships);
  static QString roleLabel(const QString &role);

Q_SIGNALS:
  // Opened on top: the switch is done and the picker asks to be closed.
  void closeRequested();

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void sync();
  QCoro::Task<void> pick(Membership m);

  QPointer<Session> session_;
  bool onTop_;
  QVBoxLayout *layout_;
  KvAppBar *bar_ = nullptr;
  QLabel *intro_ = nullptr;
  QWidget *rows_ = nullptr;
};

} // namespace kavrel::auth
