#pragma once
// The principal's school settings: the school's name and status, the link ID for the separate
// AI service, and a password form of its own (the user stays signed in after a change here).
// A failed read shows its sentence in the school card with Retry; the form keeps what was typed.
#include "features/common/loading_screen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::account {

class SchoolSettingsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SchoolSettingsScreen(QWidget *parent = nullptr);

  QString status() const { return status_; }
  QCoro::Task<void> save();
  QCoro::Task<void> changePassword();
  void copy();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QString schoolId() const;
  void setStatus(const QString &status);
  void setError(const std::optional<QString> &text);
  void sync();

  QString slug_;
  QString status_ = u"active"_s;
  bool saving_ = false;
  bool saved_ = false;
  bool changing_ = false;
  bool passwordChanged_ = false;
  bool copied_ = false;
  bool built_ = false;

  QLineEdit *name_;
  QLabel *slugBox_;
  QVBoxLayout *statusBox_;
  QWidget *select_ = nullptr;
  QLabel *error_;
  QPushButton *retry_;
  QPushButton *saveButton_;
  QLabel *savedMark_;
  QWidget *linkCard_;
  QLabel *linkId_;
  QPushButton *copyButton_;
  QLineEdit *current_;
  QLineEdit *next_;
  QLineEdit *confirm_;
  QLabel *passwordError_;
  QPushButton *changeButton_;
  QLabel *changedMark_;
};

} // namespace kavrel::account
