#pragma once
// Figure tiles: KpiTile, and KpiRow laying them out 4 a line above 520 points, else 2.
#include "core/values/kv.h"
#include "features/common/kv_icons.h"

#include <QFont>
#include <QLayout>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;

namespace kavrel {

// Puts a figure on one line of `room` points: in `base`, or a smaller type when it does not fit,
// cut with "…" only when even that is too wide.
void fitFigure(QLabel *label, const QFont &base, const QString &full, int room);

class KpiTile : public QWidget {
  Q_OBJECT
public:
  KpiTile(const QString &label, const QString &value, std::optional<KvIcon> icon = std::nullopt,
          Argb color = Kv::brand, QWidget *parent = nullptr);
  QLabel *valueLabel() const { return value_; }
  QLabel *label() const { return label_; }

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;

private:
  QString fullValue_;
  std::optional<QFont> baseFont_; // the value's type before a narrow tile shrinks it
  QLabel *value_;
  QLabel *label_;
};

// Lays out its items in lines of equal-width cells with 8 points between them.
class KpiLayout : public QLayout {
public:
  explicit KpiLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  ~KpiLayout() override;
  void addItem(QLayoutItem *item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem *itemAt(int i) const override { return items_.value(i); }
  QLayoutItem *takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect &r) override;

private:
  int place(const QRect &r, bool apply) const;
  QList<QLayoutItem *> items_;
};

class KpiRow : public QWidget {
  Q_OBJECT
public:
  explicit KpiRow(const QList<QWidget *> &tiles, QWidget *parent = nullptr);
};

} // namespace kavrel
