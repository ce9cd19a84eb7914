/*
 * Declares two widgets that take their data and callback in the constructor and offer no public
 * setter for them afterwards. ChildSwitcher keeps the current choice itself as an optional id,
 * while CountTiles works out its height from its width.
 */
#pragma once
// Pieces of the family screens: the child switcher and the counting tiles.
#include "core/values/json.h"
#include "features/common/kv_icons.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace kavrel {

struct ChildEntry {
  QString id; // the student id
  QString name;
};

class ChildSwitcher : public QWidget {
  Q_OBJECT
public:
  ChildSwitcher(QList<ChildEntry> children, std::optional<QString> activeId,
                std::function<void(QString)> onChanged, QWidget *parent = nullptr);
  QList<QPushButton *> chips() const { return chips_; }
  std::optional<QString> activeId() const { return activeId_; }

private:
  void choose(const QString &id);
  void restyle();
  QList<ChildEntry> children_;
  std::optional<QString> activeId_;
  std::function<void(QString)> onChanged_;
  QList<QPushButton *> chips_;
};

struct CountTile {
  QString label;
  Json value;
  KvIcon icon;
  Argb color;
};

class CountTiles : public QWidget {
  Q_OBJECT
public:
  CountTiles(QList<CountTile> tiles, std::optional<int> selected = std::nullopt,
             std::function<void(int)> onSelect = {}, QWidget *parent = nullptr);
  QList<QWidget *> tileWidgets() const { return tiles_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The height comes from the same heightForWidth() that a layout asks, here for a nominal width
  // of 600, so the two cannot disagree. A layout that honours height for width asks again with the
  // real width.
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  QList<QWidget *> tiles_;
  QList<CountTile> entries_;
};

} // namespace kavrel
