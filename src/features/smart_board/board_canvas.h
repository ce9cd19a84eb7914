#pragma once
// A board's drawing surface: paints what its owner gives and turns the mouse, the wheel and
// pinches into gestures. A press that does not move is a tap; a drag is a one-finger gesture;
// Ctrl+wheel and pinches zoom, the wheel pans.
#include "features/board/board_painter.h"

#include <QWidget>
#include <functional>

namespace kavrel::smart_board {

class BoardCanvas : public QWidget {
  Q_OBJECT
public:
  using Painter = std::function<board::BoardPainter()>;
  explicit BoardCanvas(Painter painter, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {640, 400}; }
  QSize minimumSizeHint() const override { return {120, 120}; }
  // What Copy (Ctrl+C) puts on the clipboard, as plain text; with none nothing is copied.
  std::function<QString()> copyText;
  // Screen readers hear the board's own sentence, then the readable text of each formula drawn.
  void describe(const BoardPage &page);

Q_SIGNALS:
  void gestureStarted(QPointF focal, int pointers);
  void gestureMoved(QPointF focal, QPointF delta, double scale, int pointers);
  void gestureEnded();
  void tapped(QPointF at);
  void resized(QSizeF size);
  void panned(QPointF delta);
  void zoomed(QPointF focal, double factor);

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void mousePressEvent(QMouseEvent *) override;
  void mouseMoveEvent(QMouseEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void wheelEvent(QWheelEvent *) override;
  bool event(QEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  Painter painter_;
  std::optional<QPointF> pressAt_;
  QPointF last_;
  bool dragging_ = false;
};

} // namespace kavrel::smart_board
