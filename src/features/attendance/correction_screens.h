#pragma once
// Replacing a wrongly marked day of a student or an employee, and recording an employee's late
// arrival or early departure against the school's thresholds. Both write the day's mark
// straight to the server and add one line to their own log of school records.
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "core/values/models.h"
#include "features/common/kv_controls.h"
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
class Session;
class PlatformSegments;
} // namespace kavrel

namespace kavrel::attendance {

// A record row's `data` object, or an empty object.
Json recordData(const Json &row);

// The status of the person on the day (fresh from the server), "" when not marked. Throws.
QCoro::Task<QString> currentMark(Session &session, QString personType, QString personId, QString date);

// A pill coloured by the status key; the label, else capMark of the status.
class MarkBadge : public KvChip {
  Q_OBJECT
public:
  MarkBadge(const QString &status, const QString &label = {}, QWidget *parent = nullptr);
};

// Field key ("person", "date", "to", "reason") -> sentence; empty when the correction may go.
std::map<QString, QString> correctionErrors(const QString &current, const QString &date,
                                            const std::optional<QString> &personId, const QString &personType,
                                            const QString &reason, const std::optional<QString> &status,
                                            const QString &today);

// The state of the shown person's current mark: a save needs it read.
enum class MarkRead { none, loading, read, failed };

class AttendanceCorrectionScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AttendanceCorrectionScreen(QWidget *parent = nullptr);

  void setPersonType(const QString &type); // "student" or "staff"
  void chooseSection(const QString &id);
  void choosePerson(const QString &id);
  void setDate(const QDate &day);
  void chooseStatus(const QString &status);
  QCoro::Task<void> submit();
  QCoro::Task<void> refreshCurrent();
  QCoro::Task<void> loadLog();

  QString personType() const { return personType_; }
  const std::vector<Choice> &sectionChoices() const { return sections_; }
  const std::vector<StudentRecord> &students() const { return students_; }
  const std::vector<StaffRecord> &staff() const { return staff_; }
  QString current() const { return current_; }
  MarkRead markRead() const { return markRead_; }
  const std::map<QString, QString> &errors() const { return errors_; }
  const std::vector<Json> &logRows() const { return log_; }
  QLineEdit *reasonField() const { return reason_; }
  QPushButton *saveButton() const { return save_; }
  QLabel *currentLine() const { return currentText_; }
  QWidget *logColumn() const { return logBox_; }
  QLabel *logTitle() const { return logTitle_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void rebuildPickers();
  void showErrors();
  void showCurrent();
  void showLog();
  QString personName() const;

  QString personType_ = u"student"_s;
  std::vector<StaffRecord> staff_;
  std::vector<Choice> sections_;
  std::optional<QString> section_;
  std::vector<StudentRecord> students_;
  std::optional<QString> person_;
  QDate date_;
  QString current_;
  MarkRead markRead_ = MarkRead::none;
  std::optional<QString> status_;
  std::map<QString, QString> errors_;
  bool saving_ = false;
  std::vector<Json> log_;
  bool logLoading_ = true;
  std::vector<Json> fetchedLog_;
  bool fetchedLogOk_ = false;

  PlatformSegments *segments_;
  QBoxLayout *pickerSlot_;
  QWidget *pickers_ = nullptr;
  QPushButton *dateButton_;
  QLabel *currentText_;
  QBoxLayout *badgeSlot_;
  QWidget *badge_ = nullptr;
  QPushButton *retryMark_;
  QBoxLayout *toSlot_;
  QWidget *toPicker_ = nullptr;
  QLineEdit *reason_;
  std::map<QString, QLabel *> errorLabels_;
  QPushButton *save_;
  QLabel *logTitle_;
  QWidget *logBox_;
};

// ---- late arrivals and early departures ----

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
  const std::vector<Json> &logRows() const { return log_; }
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
  std::vector<Json> log_;
  bool logLoading_ = true;
  std::vector<Json> fetchedLog_;
  bool fetchedLogOk_ = false;
  std::vector<Json> fetchedRules_;

  QLabel *caption_;
  QBoxLayout *personSlot_;
  QWidget *personPicker_ = nullptr;
  QPushButton *dateButton_;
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
