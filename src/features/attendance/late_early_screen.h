#pragma once
// Recording an employee's late arrival or early departure against the school's thresholds: the
// day's mark goes straight to the server and one line is added to the school's late/early log.
#include "core/values/models.h"
#include "features/attendance/correction_parts.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QTime>
#include <map>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel {
class DateControl;
}

namespace kavrel::attendance {


struct Thresholds {
  QString late = u"09:00"_s;
  QString early = u"16:00"_s;
  bool lateFromRule = false;
};

// The first clock time in the value's text as "HH:MM", or nothing.
std::optional<QString> hhmm(const Json &value);
Thresholds lateEarlyThresholds(const std::vector<Json> &rows);

struct Outcome {
  QString status;
  QString sentence;
};
// type is "Late In" or "Early Out"; time "HH:MM".
Outcome lateEarlyOutcome(const QString &current, const QString &type, const Thresholds &t, const QString &time);

class LateEarlyScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit LateEarlyScreen(QWidget *parent = nullptr);

  void choosePerson(const QString &id);
  void setDate(const QDate &day);
  void setType(const QString &type);
  void setTime(const QTime &time);
  QCoro::Task<void> pickTimeOfDay();
  QCoro::Task<void> submit();
  QCoro::Task<void> refreshCurrent();
  QCoro::Task<void> loadLog();

  const Thresholds &thresholds() const { return thresholds_; }
  std::optional<Outcome> outcome() const;
  QString current() const { return current_; }
  MarkRead markRead() const { return markRead_; }
  const std::map<QString, QString> &errors() const { return errors_; }
  const std::vector<Json> &logRows() const { return log_.rows(); }
  QLabel *caption() const { return caption_; }
  QLabel *outcomeBox() const { return outcome_; }
  QLineEdit *reasonField() const { return reason_; }
  QPushButton *saveButton() const { return save_; }
  QWidget *logColumn() const { return logBox_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void rebuildPickers();
  void showErrors();
  void showCurrent();
  void showLog();

  std::vector<StaffRecord> staff_;
  std::optional<QString> person_;
  QDate date_;
  std::optional<QString> type_;
  std::optional<QTime> time_;
  QString current_;
  MarkRead markRead_ = MarkRead::none;
  Thresholds thresholds_;
  std::map<QString, QString> errors_;
  bool saving_ = false;
  EntryLog log_;
  std::optional<std::vector<Json>> fetchedLog_;
  std::vector<Json> fetchedRules_;

  QLabel *caption_;
  QBoxLayout *personSlot_;
  QWidget *personPicker_ = nullptr;
  DateControl *dateButton_;
  QPushButton *timeButton_;
  QBoxLayout *typeSlot_;
  QWidget *typePicker_ = nullptr;
  QLineEdit *reason_;
  QLabel *currentText_;
  QBoxLayout *badgeSlot_;
  QWidget *badge_ = nullptr;
  QPushButton *retryMark_;
  QLabel *outcome_;
  std::map<QString, QLabel *> errorLabels_;
  QPushButton *save_;
  QLabel *logTitle_;
  QWidget *logBox_;
};

} // namespace kavrel::attendance
