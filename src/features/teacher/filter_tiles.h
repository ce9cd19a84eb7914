#pragma once
// A wrapping row of figure tiles that filter a list: four to a line above 520 points, else
// two. Each tile is a button (icon, value, label); the selected one is outlined in blue.
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class QGridLayout;

namespace kavrel::teacher {

struct FilterTile {
  QString iconKey;
  QString label;
  bool selected = false;
  std::function<void()> onTap;
  QString value;
};

class FilterTileButton : public QAbstractButton {
  Q_OBJECT
public:
  FilterTileButton(const FilterTile &tile, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  bool selected() const { return tile_.selected; }
  QString value() const { return tile_.value; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  FilterTile tile_;
};

class FilterTiles : public QWidget {
  Q_OBJECT
public:
  explicit FilterTiles(const QList<FilterTile> &tiles, QWidget *parent = nullptr);
  QList<FilterTileButton *> buttons() const { return buttons_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  void place(int perLine);
  QWidget *inner_;
  QGridLayout *grid_;
  QList<FilterTileButton *> buttons_;
  int perLine_ = 0;
};

} // namespace kavrel::teacher
