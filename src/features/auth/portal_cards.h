#pragma once
// The four portal cards of the sign-in screen: which kind of user is signing in.
#include "auth_icons.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QGridLayout;
class QVariantAnimation;

namespace kavrel::auth {

struct Portal {
  QString role;
  QString title;
  QString subtitle;
  AuthIcon icon;
  QColor color;
};

const std::vector<Portal> &portals();
// A role's portal title; the role text itself for a role outside the table.
QString portalNameOf(const QString &role);
// `color` at `opacity` laid over white.
QColor wash(const QColor &color, double opacity);

class PortalCard : public QWidget {
  Q_OBJECT
public:
  PortalCard(const Portal &portal, QWidget *parent = nullptr);
  const Portal &portal() const { return portal_; }
  bool marked() const { return marked_; }
  void setMarked(bool marked);
  QSize sizeHint() const override { return {240, 74}; }
  QSize minimumSizeHint() const override { return {150, 74}; }

Q_SIGNALS:
  void picked(const QString &role);

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void changeEvent(QEvent *e) override;

private:
  Portal portal_;
  bool marked_ = false;
  double markLevel_ = 0; // 0 plain … 1 marked, animated
  QVariantAnimation *anim_;
};

// The cards of some roles (in portal-table order), two to a row when there is room.
class PortalCards : public QWidget {
  Q_OBJECT
public:
  PortalCards(const QStringList &roles, QWidget *parent = nullptr);
  void setRoles(const QStringList &roles);
  void setMarked(const std::optional<QString> &role);
  QList<PortalCard *> cards() const { return cards_; }
  PortalCard *card(const QString &role) const;

Q_SIGNALS:
  void picked(const QString &role);

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  void relayout();
  QGridLayout *grid_;
  QList<PortalCard *> cards_;
  std::optional<QString> marked_;
  int columns_ = 0;
};

} // namespace kavrel::auth
