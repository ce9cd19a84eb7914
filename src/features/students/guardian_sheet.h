#pragma once
// The sheet that adds a guardian to a student or edits a guardian record. It saves itself and
// closes with true; its close button closes it with false.
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kavrel::students {

class GuardianSheet : public BottomSheet {
  Q_OBJECT
public:
  GuardianSheet(std::optional<Json> record, std::vector<StudentRecord> students, ApiClient &client, QWidget *parent);
  QCoro::Task<bool> run();
  bool ready() const;
  QCoro::Task<void> save();
  void pick(const QString &studentId);

private:
  void sync();

  std::optional<Json> record_;
  std::vector<StudentRecord> students_;
  ApiClient &client_;
  QString relation_;
  bool busy_ = false;
  class StudentPicker *picker_ = nullptr;
  QLineEdit *first_ = nullptr, *last_ = nullptr, *phone_ = nullptr, *email_ = nullptr;
  QComboBox *relationBox_ = nullptr;
  QPushButton *save_ = nullptr;
};

} // namespace kavrel::students
