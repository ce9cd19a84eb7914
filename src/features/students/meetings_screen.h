#pragma once
// The principal's register of parent-teacher meetings: each with its status, time, student,
// mode, outcome and notes; "Book" opens the booking sheet and each card the outcome sheet. Times
// are read and picked on the school's clock, as the teacher's and the family's meeting pages
// show them, so every computer shows the hour that was booked.
#include "core/academic/school_hours.h"
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"

#include <QDateTime>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kavrel {
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::students {

class MeetingsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MeetingsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &meetings() const { return meetings_; }
  CardListView *list() const { return list_; }
  QCoro::Task<void> book();
  QCoro::Task<void> close(Json meeting);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  std::vector<Json> meetings_;
  std::vector<StudentRecord> students_;
  // the school's clock of the last load; the load fills it, so it outlives the screen
  std::shared_ptr<SchoolHours> hours_ = std::make_shared<SchoolHours>();
  QStackedWidget *stack_ = nullptr;
  CardListView *list_ = nullptr;
  CardModel *model_ = nullptr;
};

class BookSheet : public BottomSheet {
  Q_OBJECT
public:
  BookSheet(std::vector<StudentRecord> students, SchoolHours hours, ApiClient &client, QWidget *parent);
  QCoro::Task<bool> run();
  // the meeting's moment (an instant; the button shows it on the school's clock)
  QDateTime when() const { return when_; }
  QCoro::Task<void> pickWhen();
  QCoro::Task<void> submit();
  void pick(const QString &studentId);
  class StudentPicker *picker() const { return picker_; }

private:
  void sync();
  std::vector<StudentRecord> students_;
  SchoolHours hours_;
  ApiClient &client_;
  class StudentPicker *picker_ = nullptr;
  QDateTime when_;
  QString mode_ = QStringLiteral("in_person");
  bool busy_ = false;
  QLineEdit *title_ = nullptr, *topic_ = nullptr;
  QPushButton *whenButton_ = nullptr, *book_ = nullptr;
};

class CloseSheet : public BottomSheet {
  Q_OBJECT
public:
  CloseSheet(Json meeting, ApiClient &client, QWidget *parent);
  QCoro::Task<bool> run();
  QString status() const { return status_; }
  QCoro::Task<void> submit();

private:
  Json meeting_;
  ApiClient &client_;
  QString status_;
  bool busy_ = false;
  QLineEdit *outcome_ = nullptr;
  QPlainTextEdit *notes_ = nullptr;
  QPushButton *save_ = nullptr;
};

} // namespace kavrel::students
