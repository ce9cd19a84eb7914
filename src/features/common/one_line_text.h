#pragma once
// A label of one line that gives way to a narrow window with "…"; the whole text is its
// tooltip and its accessible name.
#include "core/values/kv.h"

#include <QFont>
#include <QLabel>

namespace kavrel {

class OneLineText : public QLabel {
public:
  OneLineText(const QString &text, const QFont &font, Argb color, QWidget *parent = nullptr);
  QString fullText() const { return full_; }
  // Shows `text` in place of the last, cut to the width it has.
  void setFullText(const QString &text);
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  QString full_;
};

} // namespace kavrel
