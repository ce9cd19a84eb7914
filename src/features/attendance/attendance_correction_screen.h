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

class AttendanceCorrectionScreen : public MarkLogScreen {
  Q_OBJECT
public:
  explicit AttendanceCorrectionScreen(QWidget *parent = nullptr);

  void setPersonType(const QString &type); // "student" or "staff"
  void chooseSection(const QString &id);
  void chooseStatus(const QString &status);
  QCoro::Task<void> submit() override;
  QCoro::Task<void> refreshCurrent() override;

  QString personType() const { return personType_; }
  const std::vector<Choice> &sectionChoices() const { return sections_; }
  const std::vector<StudentRecord> &students() const { return students_; }
  const std::vector<StaffRecord> &staff() const { return staff_; }
  QLabel *currentLine() const { return currentText_; }
  QLabel *logTitle() const { return logTitle_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void rebuildPickers() override;
  void showCurrent() override;
  void showLog() override;
  QString personName() const;

  QString personType_ = u"student"_s;
  std::vector<StaffRecord> staff_;
  std::vector<Choice> sections_;
  std::optional<QString> section_;
  std::vector<StudentRecord> students_;
  std::optional<QString> status_;

  PlatformSegments *segments_;
  QBoxLayout *pickerSlot_;
  QWidget *pickers_ = nullptr;
  QBoxLayout *toSlot_;
  QWidget *toPicker_ = nullptr;
};

} // namespace kavrel::attendance
