#pragma once
// One whiteboard page on screen: its live elements drawn in order through a board view that
// fits the page when it changes, pans when dragged or with the arrow keys and zooms about the
// pointer with the wheel ("+", "-" and "0" from the keyboard).
#include "core/content/board_doc.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace kavrel::board {

class BoardSurface : public QWidget {
  Q_OBJECT
public:
  explicit BoardSurface(QWidget *parent = nullptr);

  // Shows the page, fitted.
  void setPage(BoardPage page);
  const BoardPage &page() const { return page_; }
  const BoardView &view() const { return view_; }
  void setView(const BoardView &view);
  void fitToPage();

  // The box around the page's live elements; nothing for a page without any.
  static std::optional<Box> pageBounds(const BoardPage &page);

  QSize sizeHint() const override { return {640, 400}; }

Q_SIGNALS:
  void viewChanged();

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void mousePressEvent(QMouseEvent *) override;
  void mouseMoveEvent(QMouseEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void wheelEvent(QWheelEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  const QImage &imageOf(const QString &fileId);

  BoardPage page_;
  BoardView view_;
  bool fitted_ = true; // refits on resize until the user moves the view
  std::optional<QPointF> dragFrom_;
  QHash<QString, QImage> images_;
};

} // namespace kavrel::board
