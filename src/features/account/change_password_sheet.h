#pragma once
// The bottom sheet that changes the signed-in user's password. While the request runs the sheet
// stays open and busy (Escape and closing are refused), so its answer always has a place to show.
#include "features/common/bottom_sheet.h"

#include <chrono>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kavrel::account {

class ChangePasswordSheet : public BottomSheet {
  Q_OBJECT
public:
  explicit ChangePasswordSheet(QWidget *parent);

  bool busy() const { return busy_; }
  QCoro::Task<void> save();
  void reject() override;

  // How long the success text shows before a signed-out role is taken to sign-in.
  static std::chrono::milliseconds signOutPause;

protected:
  void closeEvent(QCloseEvent *e) override;

private:
  void setBusy(bool busy);
  void setShown(bool shown);

  QLineEdit *current_;
  QLineEdit *next_;
  QLineEdit *confirm_;
  QToolButton *eye_;
  QLabel *success_;
  QLabel *error_;
  QPushButton *update_;
  bool busy_ = false;
  bool shown_ = false;
};

// Opens the sheet over `context`; "Password changed successfully" once it closes changed.
QCoro::Task<void> changePassword(QWidget *context);

} // namespace kavrel::account
