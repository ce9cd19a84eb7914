#pragma once
// The figure cards of the dashboards: StatCard, StatGrid, SectionTitle and StatMessage.
#include "core/values/stat.h"
#include "features/common/kv_icons.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace kavrel {

class StatCard : public QWidget {
  Q_OBJECT
public:
  explicit StatCard(Stat stat, QWidget *parent = nullptr);
  const Stat &stat() const { return stat_; }
  bool tappable() const { return stat_.href.has_value(); }
  bool showsArrow() const { return stat_.note && stat_.href; }
  // Where the figure column starts (after the icon square, when there is one).
  int textLeft() const;
  // The plain colour the card sits on, when its screen knows it: the card's box is then kept
  // as an opaque picture and copied, not blended, on every paint.
  void setBackdrop(Argb colour);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }
  void tap();

Q_SIGNALS:
  // The card's module address, for the shell to open.
  void openHref(QString href);

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;
  void enterEvent(QEnterEvent *) override;
  void leaveEvent(QEvent *) override;

private:
  void paintLabels(QPainter &p, const StatColours &c, qreal dpr) const;

  Stat stat_;
  QString shown_; // the figure as printed, read once: the stat never changes
  bool hover_ = false;
  std::optional<Argb> backdrop_;
  // the names its box and face pictures are kept under, for the size and screen they were made at
  struct PictureKeys {
    QSize size;
    qreal dpr = 0;
    int dpi = 0;
    std::optional<Argb> backdrop;
    QString box, face;
  } keys_;
};

class StatGrid : public QWidget {
  Q_OBJECT
public:
  explicit StatGrid(QList<Stat> stats, QWidget *parent = nullptr);
  QList<StatCard *> cards() const { return cards_; }
  void setBackdrop(Argb colour);

private:
  QList<StatCard *> cards_;
};

class SectionTitle : public QWidget {
  Q_OBJECT
public:
  explicit SectionTitle(const QString &title, const std::optional<QString> &note = std::nullopt,
                        QWidget *parent = nullptr);
};

class StatMessage : public QWidget {
  Q_OBJECT
public:
  struct Action {
    QString label;
    std::function<void()> onPressed;
  };
  StatMessage(KvIcon icon, const QString &title, const std::optional<QString> &message = std::nullopt,
              std::optional<Action> action = std::nullopt, QWidget *parent = nullptr);
  QPushButton *actionButton() const { return button_; }

private:
  QPushButton *button_ = nullptr;
};

} // namespace kavrel
