#pragma once
// The office's staff upload: a CSV table from a file or the clipboard, planned row by row before
// anything is sent, then one staff record per good row.
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::hr {

struct StaffUploadResult {
  QString email;
  QString message;
  QString name;
  bool ok = false;
  int row = 0;
};

class StaffUploadScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StaffUploadScreen(QWidget *parent = nullptr);

  // The table to plan, as a chosen file or pasted text would give it.
  void takeText(const QString &text, const QString &source);
  // A chosen file: only .csv is read.
  void takeFile(const QString &name, const QByteArray &bytes);
  QCoro::Task<void> choose();
  void paste();
  QCoro::Task<void> upload();
  const std::vector<StaffUploadResult> &results() const { return results_; }
  std::optional<QString> error() const { return error_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &) override;

private:
  void draw();

  QString text_;
  qint64 stamp_ = 0;
  std::optional<QString> source_;
  std::optional<QString> error_;
  bool busy_ = false;
  int done_ = 0;
  int total_ = 0;
  std::vector<StaffUploadResult> results_;
  QVBoxLayout *box_ = nullptr;
};

} // namespace kavrel::hr
