#pragma once
// The camera button beside a code field: scans and hands over the trimmed text.
#include <QToolButton>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class ScanButton : public QToolButton {
  Q_OBJECT
public:
  ScanButton(std::function<void(QString)> onScan, QString title, QWidget *parent = nullptr);
  // What a scan result does: a text of blanks only, or none, is dropped.
  void deliver(const std::optional<QString> &scanned);

private:
  QCoro::Task<void> scan();
  std::function<void(QString)> onScan_;
  QString title_;
};

} // namespace kavrel
