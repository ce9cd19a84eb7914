#pragma once
// Replacing a wrongly marked day of a student or an employee: the day's mark goes straight to
// the server and one line is added to the school's log of corrections.
#include "core/values/kv_rules.h"
#include "core/values/models.h"
#include "features/attendance/correction_parts.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <map>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel {
class PlatformSegments;
} // namespace kavrel

namespace kavrel {
class DateControl;
}

namespace kavrel::attendance {


// Field key ("person", "date", "to", "reason") -> sentence; empty when the correction may go.
std::map<QString, QString> correctionErrors(const QString &current, const QString &date,
                                            const std::optional<QString> &personId, const QString &personType,
                                            const QString &reason, const std::optional<QString> &status,
                                            const QString &today);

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
  const std::vector<Json> &logRows() const { return log_.rows(); }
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
  EntryLog log_;
  std::optional<std::vector<Json>> fetchedLog_;

  PlatformSegments *segments_;
  QBoxLayout *pickerSlot_;
  QWidget *pickers_ = nullptr;
  DateControl *dateButton_;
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

} // namespace kavrel::attendance
