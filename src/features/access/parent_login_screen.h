#pragma once
// The office's parent logins: students found by class or by a guardian's registered phone, with
// the guardian and the login's state; a login created for a student's parent, a new password,
// or the login switched on and off. Credentials the service makes are shown once; a parent
// e-mail that is one of the student's own sign-in e-mails is refused before anything is sent.
#include "core/net/generation.h"
#include "features/common/loading_screen.h"

#include <exception>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::access {

class ParentLoginScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ParentLoginScreen(bool createMode, QWidget *parent = nullptr);

  bool byPhone() const { return byPhone_; }
  void setByPhone(bool on);
  void chooseClass(const QString &classId) { classId_ = classId; }
  QLineEdit *phoneField() const { return phone_; }
  QPushButton *searchButton() const { return searchButton_; }
  QLabel *messageLabel() const { return message_; }
  CardListView *list() const { return list_; }
  const std::vector<Json> &rows() const { return rows_; }

  QCoro::Task<void> search();
  QCoro::Task<void> createFor(Json row);
  QCoro::Task<void> reset(Json row);
  QCoro::Task<void> toggle(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void refreshRows();
  void setMessage(const QString &text);
  void setActing(bool on);
  // A create, reset or switch that failed says why and frees the buttons; one that went through
  // shows the list again first.
  void actionFailed(const std::exception_ptr &error);
  QCoro::Task<void> searchAfterAction();
  QCoro::Task<void> refuseChildsOwnEmail(QString studentId, QString email);
  QCoro::Task<void> showCredentials(Json reply, QString title);
  ApiClient *client() const;

  bool create_;
  bool byPhone_ = false;
  bool searching_ = false;
  bool acting_ = false;
  QString classId_;
  std::vector<Json> rows_;
  Generation searches_;
  QPushButton *classTab_;
  QPushButton *phoneTab_;
  QWidget *classBox_;
  QVBoxLayout *classHolder_;
  QLineEdit *phone_;
  QPushButton *searchButton_;
  QProgressBar *progress_;
  QLabel *message_;
  CardModel *model_;
  CardListView *list_;
};

} // namespace kavrel::access
