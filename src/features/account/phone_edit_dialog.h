#pragma once
// The dialog that edits the signed-in staff member's phone. The caller's save operation does the
// saving; a failure keeps the dialog open with the message under the field.
#include <QDialog>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel::account {

class PhoneEditDialog : public QDialog {
  Q_OBJECT
public:
  using SaveOperation = std::function<QCoro::Task<void>(QString)>;
  PhoneEditDialog(const QString &phone, SaveOperation save, QWidget *parent);

  bool busy() const { return busy_; }
  QCoro::Task<void> submit();
  void reject() override;

private:
  void setBusy(bool busy);

  SaveOperation save_;
  QLineEdit *phone_;
  QLabel *error_;
  QPushButton *cancel_;
  QPushButton *saveButton_;
  bool busy_ = false;
};

} // namespace kavrel::account
