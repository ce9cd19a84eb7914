#pragma once
// The sheet that adds or edits one record entry, with its documents for the kinds that carry
// them. It saves itself and closes with true; "Cancel" closes it with false.
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "platform/plugins.h"
#include "features/students/record_rules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::students {

class RecordEntrySheet : public BottomSheet {
  Q_OBJECT
public:
  RecordEntrySheet(RecordKind kind, std::vector<StudentRecord> students, std::optional<Json> record,
                   ApiClient &client, QWidget *parent);
  // Opens the sheet and completes with whether it saved.
  QCoro::Task<bool> run();

  QString date() const { return date_; }
  const Json &files() const { return files_; }
  QLabel *errorLabel() const { return error_; }
  QCoro::Task<void> save();
  // Uploads a picked file as the entry's next document.
  QCoro::Task<void> attach(PickedFile file);

private:
  EntryValues values() const;
  void sync();
  void showFiles();
  QCoro::Task<void> changeDate();
  QCoro::Task<void> upload();

  RecordKind kind_;
  std::vector<StudentRecord> students_;
  std::optional<Json> record_;
  ApiClient &client_;
  QString studentId_;
  std::optional<QString> category_;
  QString date_;
  Json files_ = Json::array();
  bool saving_ = false, uploading_ = false;

  QComboBox *student_ = nullptr;
  QLineEdit *title_ = nullptr;
  QLineEdit *points_ = nullptr;
  QPlainTextEdit *note_ = nullptr;
  QLabel *dateText_ = nullptr;
  QPushButton *changeDate_ = nullptr;
  QVBoxLayout *fileBox_ = nullptr;
  QPushButton *upload_ = nullptr;
  QLabel *uploadHint_ = nullptr;
  QLabel *error_ = nullptr;
  QPushButton *save_ = nullptr;
  QPushButton *cancel_ = nullptr;
};

} // namespace kavrel::students
