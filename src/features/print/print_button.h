#pragma once
// The app-bar action that starts a print: an outlined printer icon with the label as tooltip.
#include <QToolButton>
#include <functional>

namespace kavrel {

class PrintButton : public QToolButton {
  Q_OBJECT
public:
  PrintButton(const QString &label, std::function<void()> action, QWidget *parent = nullptr);
  const QString &label() const { return label_; }

protected:
  void changeEvent(QEvent *event) override;

private:
  void paintIcon();
  QString label_;
  std::function<void()> action_;
};

// The outlined printer, drawn in `color`.
QIcon outlinedPrinterIcon(const QColor &color, int size = 24);

} // namespace kavrel
