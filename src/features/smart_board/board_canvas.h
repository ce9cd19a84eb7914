#pragma once
// The smart board's drawing surface: paints the editor's current page and turns the mouse, the
// wheel, pinches and the keyboard into the editor's gestures. A press that does not move is a
// tap; a drag is a one-finger gesture; Ctrl+wheel and pinches zoom, the wheel pans.
#include "features/smart_board/board_editor.h"

#include <QWidget>

namespace kavrel::smart_board {

class BoardCanvas : public QWidget {
  Q_OBJECT
public:
  explicit BoardCanvas(BoardEditor *editor, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {640, 400}; }
  QSize minimumSizeHint() const override { return {120, 120}; }

Q_SIGNALS:
  // A tap with the text or picture tool, at this scene point.
  void asked(BoardEditor::TapAsk what, Pt at);

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void mousePressEvent(QMouseEvent *) override;
  void mouseMoveEvent(QMouseEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void wheelEvent(QWheelEvent *) override;
  bool event(QEvent *) override;

private:
  BoardEditor *editor_;
  bool fitted_ = false;
  std::optional<QPointF> pressAt_;
  QPointF last_;
  bool dragging_ = false;
};

} // namespace kavrel::smart_board
