#pragma once
// A box that acts on a tap, Enter or Space, and takes keyboard focus: a card or row whose
// whole area opens something. Its children keep their own clicks.
#include <QFrame>
#include <functional>
#include <optional>

namespace kavrel {

class TapFrame : public QFrame {
  Q_OBJECT
public:
  explicit TapFrame(std::function<void()> onTap, QWidget *parent = nullptr);
  // The kit's white tile holding `child` edge to edge, with `margin` left outside the tile.
  TapFrame(QWidget *child, std::function<void()> onTap, QMargins margin = {0, 0, 0, 8}, QWidget *parent = nullptr);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  // Draws the white tile inside `margin`: rounded by `radius`, a hairline rim, a brand one while
  // focused.
  void setTileLook(QMargins margin = {}, double radius = 18);
  void tap();

protected:
  void paintEvent(QPaintEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  std::function<void()> onTap_;
  struct Tile {
    QMargins margin;
    double radius;
  };
  std::optional<Tile> tile_;
};

} // namespace kavrel
