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

class LateEarlyScreen : public MarkLogScreen {
  Q_OBJECT
public:
  explicit LateEarlyScreen(QWidget *parent = nullptr);

  void setType(const QString &type);
  void setTime(const QTime &time);
  QCoro::Task<void> pickTimeOfDay();
  QCoro::Task<void> submit() override;
  QCoro::Task<void> refreshCurrent() override;

  const Thresholds &thresholds() const { return thresholds_; }
  std::optional<Outcome> outcome() const;
  QLabel *caption() const { return caption_; }
  QLabel *outcomeBox() const { return outcome_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void rebuildPickers() override;
  void showCurrent() override;
  void showLog() override;

  std::vector<StaffRecord> staff_;
  std::optional<QString> type_;
  std::optional<QTime> time_;
  Thresholds thresholds_;
  std::vector<Json> fetchedRules_;

  QLabel *caption_;
  QBoxLayout *personSlot_;
  QWidget *personPicker_ = nullptr;
  QPushButton *timeButton_;
  QBoxLayout *typeSlot_;
  QWidget *typePicker_ = nullptr;
  QLabel *outcome_;
};

} // namespace kavrel::attendance
