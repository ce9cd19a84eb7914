#pragma once
// The tiles of the day book and the account ledger, painted from an item model so thousands
// of entries cost no widgets. The list is as tall as its tiles and scrolls with the page.
#include "features/finance_ledger/ledger_books_model.h"

#include <QListView>

namespace kavrel::finance_ledger {

class BookTileList : public QListView {
  Q_OBJECT
public:
  explicit BookTileList(QAbstractItemModel *model, QWidget *parent = nullptr);
  // A tile's height when the list is `width` wide.
  static int tileHeight(const BookTile &tile, int width);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {120, 0}; }

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  void refit();
  int fittedWidth_ = -1;
  int height_ = 0;
};

} // namespace kavrel::finance_ledger
