#pragma once
// The student's document files: listed, opened, verified, rejected with a reason, archived,
// and uploaded (a PDF, photo or Word file of at most 10 MB, sent as a base64 data URL).
#include "core/values/json.h"
#include "platform/plugins.h"

#include <QDate>
#include <QDialog>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class WrapButton;
}

namespace kavrel::students {

using namespace Qt::StringLiterals;

constexpr qint64 kUploadMaxBytes = 10485760;

std::vector<Json> vaultUploads(const std::vector<Json> &rows);
QString vaultSize(double bytes);
// The MIME type sent for a file name's extension (any case); nothing for other files.
std::optional<QString> uploadMimeType(const QString &fileName);
// The sentence that stops an upload of this file, or nothing when it may go.
std::optional<QString> uploadProblem(const PickedFile &file);
Json uploadBody(const QString &kind, const QString &title, const PickedFile &file, const std::optional<QDate> &validUntil);

class StudentDocumentVault : public QWidget {
  Q_OBJECT
public:
  explicit StudentDocumentVault(QString studentId, QWidget *parent = nullptr);

  const std::vector<Json> &rows() const { return rows_; }
  const std::vector<Json> &kinds() const { return kinds_; }
  QString message() const { return message_; }
  bool loading() const { return loading_; }
  QCoro::Task<void> load();
  QCoro::Task<void> upload();
  QCoro::Task<void> setStatus(Json row, QString status, QString note = {});
  QCoro::Task<void> reject(Json row);
  QCoro::Task<void> open(Json row);

Q_SIGNALS:
  void changed();

protected:
  void showEvent(QShowEvent *e) override;

private:
  ApiClient *client() const;
  void redraw();
  QWidget *rowWidget(const Json &row);

  QString studentId_;
  std::vector<Json> rows_;
  std::vector<Json> kinds_;
  bool loading_ = true;
  bool started_ = false;
  QString message_;
  QVBoxLayout *body_ = nullptr;
};

class UploadDialog : public QDialog {
  Q_OBJECT
public:
  UploadDialog(ApiClient &client, QString studentId, std::vector<Json> kinds, QWidget *parent = nullptr);
  // The uploaded document's title, or nothing when cancelled.
  QCoro::Task<std::optional<QString>> run();

  QString kind() const { return kind_; }
  QString error() const { return error_; }
  bool busy() const { return busy_; }
  const std::optional<PickedFile> &file() const { return file_; }
  void setFile(PickedFile file);
  void setValidUntil(std::optional<QDate> date);
  QCoro::Task<void> pick();
  QCoro::Task<void> pickValidUntil();
  QCoro::Task<void> send();

private:
  void sync();

  ApiClient &client_;
  QString studentId_;
  std::vector<Json> kinds_;
  QString kind_;
  std::optional<QDate> validUntil_;
  std::optional<PickedFile> file_;
  bool busy_ = false;
  QString error_;
  std::optional<QString> result_;
  QComboBox *kindBox_;
  QLineEdit *title_;
  QLabel *dateLabel_;
  QPushButton *clearDate_;
  WrapButton *fileButton_;
  QLabel *errorLabel_;
  QPushButton *cancel_;
  QPushButton *upload_;
};

// The reason for a rejection, trimmed, or nothing when the user goes back.
QCoro::Task<std::optional<QString>> askRejectReason(QWidget *context, QString title);

} // namespace kavrel::students
