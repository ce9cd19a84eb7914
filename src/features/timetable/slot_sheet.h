#pragma once
// The sheet that creates, changes or clears the one slot of a section's day and period. It
// closes with true when the timetable changed and keeps what was typed when a request fails.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace kavrel {
class ErpApi;
class KvPicker;
} // namespace kavrel

namespace kavrel::timetable {

class SlotSheet : public BottomSheet {
  Q_OBJECT
public:
  SlotSheet(QString sectionId, int day, int period, std::vector<Json> subjects, std::vector<StaffRecord> staff,
            std::optional<Json> slot, QWidget *parent);

  QString title() const;
  bool busy() const { return busy_; }
  const std::optional<QString> &subject() const { return subject_; }
  const std::optional<QString> &teacher() const { return teacher_; }
  void chooseSubject(std::optional<QString> id);
  void chooseTeacher(std::optional<QString> id);
  // The request body of a save, from what is on the sheet now.
  Json requestBody() const;

  QCoro::Task<void> save();
  QCoro::Task<void> clear();

private:
  void sync();
  struct Failure {
    bool service; // the server's refusal, not a failure to reach it
    QString message;
  };
  // Runs a request with the sheet busy; success closes it with true. Gives the failure, if any,
  // with the sheet still open.
  QCoro::Task<std::optional<Failure>> send(std::function<QCoro::Task<Json>(ErpApi)> request);

  QString sectionId_;
  int day_;
  int period_;
  std::optional<Json> slot_;
  std::optional<QString> subject_;
  std::optional<QString> teacher_;
  bool busy_ = false;
  KvPicker *subjects_;
  KvPicker *teachers_;
  QLineEdit *start_;
  QLineEdit *end_;
  QPushButton *clear_ = nullptr;
  QPushButton *save_;
};

// A stored time as the field shows it: padded to five characters, cut to five, trimmed.
QString timeFieldText(const Json &slot, const char *key);

} // namespace kavrel::timetable
