#pragma once
// The full-screen camera page that watches for a printed code and returns its text.
#include "platform/plugins.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace kavrel {

inline const QString kCameraRefused = u"Camera access was refused. Allow it in Settings, or type the code instead."_s;
inline const QString kCameraCannotStart = u"The camera could not start. Type the code instead."_s;

class ScanPage : public QDialog {
  Q_OBJECT
public:
  explicit ScanPage(const QString &title, QWidget *parent = nullptr);
  ~ScanPage() override;

  // The accepted code; nothing until one is seen.
  std::optional<QString> result() const { return result_; }
  bool torchOn() const { return torch_; }
  // The sentence shown in place of the camera picture, or empty.
  QString problem() const;
  QToolButton *torchButton() const { return torchButton_; }
  QToolButton *backButton() const { return backButton_; }

  void onCode(const QString &code);
  void onFailure(const QString &sentence);

protected:
  void resizeEvent(QResizeEvent *) override;
  void paintEvent(QPaintEvent *) override;

private:
  void layoutBody();

  std::unique_ptr<ScannerSession> session_;
  QWidget *bar_;
  QWidget *body_;
  QWidget *overlay_;
  QLabel *message_;
  QToolButton *torchButton_;
  QToolButton *backButton_;
  QPointer<QWidget> view_;
  std::optional<QString> result_;
  bool done_ = false;
  bool torch_ = false;
};

// Opens the scan page over the window of `context` and completes with the code, or nothing
// when the user leaves without one.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget *context, QString title);

} // namespace kavrel
