#pragma once
// The module hub's pieces: the tile (icon square over a name of at most two lines), the grid
// that reflows its tiles with the width, the tier badge and the caption.
#include "core/registry/module_entry.h"

#include <QAbstractButton>
#include <QLabel>
#include <functional>
#include <vector>

namespace kavrel {

class KvChip;

struct HubTileArgs {
  QString label;
  QString icon;
  std::function<void()> onTap;
  bool dimmed = false;
  bool unread = false;
};

class HubTile : public QAbstractButton {
  Q_OBJECT
public:
  explicit HubTile(HubTileArgs args, QWidget *parent = nullptr);
  // The name as shown: plain text, never a mnemonic.
  QString label() const { return args_.label; }
  QString iconKey() const { return args_.icon; }
  bool dimmed() const { return args_.dimmed; }
  bool unread() const { return args_.unread; }
  // The icon square (the unread badge sits on its corner).
  QRect iconSquare() const;
  // The name in at most two lines, the second ending in "…" when it had to be cut; a word
  // wider than a line is set smaller, then broken, never cut on the first line.
  QStringList shownLines() const;
  QFont labelFont() const;

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;

private:
  HubTileArgs args_;
};

// Tiles at most 150 points wide with 12-point gaps, a width to height of 0.98; as many columns
// as the width holds, and only the height it needs.
class TileGrid : public QWidget {
  Q_OBJECT
public:
  explicit TileGrid(const std::vector<HubTileArgs> &tiles, QWidget *parent = nullptr);
  static constexpr int maxTile = 150;
  static constexpr int gap = 12;
  static int columnsFor(int width);
  int columns() const { return columnsFor(width()); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  QList<HubTile *> tiles_;
};

KvChip *tierBadge(ModuleTier tier);
QLabel *hubCaption(const QString &text, bool first);

} // namespace kavrel
