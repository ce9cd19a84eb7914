#pragma once
#include "platform/dialog_wait.h"
// A modal sheet rising from the bottom of its window (a sheet opened from inside another sheet:
// of the window below both), and awaiting a dialog without a nested
// event loop: open() it, then co_await its `finished`. The sheet keeps to its content's height
// within its share of the window, sitting on the window's bottom edge as either changes; what
// does not fit scrolls, so no button of it ever lies out of reach. A body that holds a scroll of
// its own (its fields, stretched, between a title and buttons that stay) is not scrolled again:
// the sheet grows to all of that scroll's content and only the scroll gives way, so a sentence
// shown below it takes room from the fields and never pushes the buttons off. Any scroll in the
// body's column counts at its content's height, as the sheet's own counts the body's.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QScrollArea;

namespace kavrel {

using namespace Qt::StringLiterals;

class BottomSheet : public QDialog {
  Q_OBJECT
public:
  // `maxHeightRatio` of the window's height at most.
  explicit BottomSheet(QWidget *parent, double maxHeightRatio = 0.88, bool dragHandle = false);

  // The content goes in this widget's layout.
  QWidget *body() const { return body_; }
  // Closes the sheet with a value (accepted); reject() closes it with none.
  void finishWith(QVariant value);
  std::optional<QVariant> value() const { return value_; }
  // Keeps `px` of the window free above the sheet (for a message shown there); 0 gives it back.
  void keepRoomAbove(int px);
  // The sheet that holds `w`, if any.
  static BottomSheet *of(QWidget *w);

protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  void place();
  void placeSoon();
  void holdBodyStill();
  // How much more the scrolls in the body's column need than they ask for, at `width`.
  int scrollsShortfall(int width);
  QList<QPointer<QObject>> watchedScrolls_;
  QScrollArea *fieldScroll_ = nullptr;
  QWidget *body_;
  bool placing_ = false;
  int roomAbove_ = 0;
  double maxHeightRatio_;
  std::optional<QVariant> value_;
};


} // namespace kavrel
