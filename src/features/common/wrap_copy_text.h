#pragma once
// Plain text the user can select and copy (mouse and keyboard) that wraps to its width, and
// breaks inside a word too long for a line (an address, a link), never cut and never widening
// its column. What is selected is the text itself: no break or "…" is put into it.
#include "core/values/kv.h"

#include <QTextEdit>

namespace kavrel {

class WrapCopyText : public QTextEdit {
  Q_OBJECT
public:
  explicit WrapCopyText(const QString &text, QWidget *parent = nullptr);
  QString text() const { return toPlainText(); }
  void setColor(Argb color);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *e) override;
};

} // namespace kavrel
