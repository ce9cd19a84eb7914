#pragma once
// One destination of the navigation rail or bottom bar: the tab's icon over its label, the
// chosen one on the theme's indicator pill. Painted here, so no platform button frame shows.
#include "features/shell/role_tabs.h"

#include <QAbstractButton>

namespace kavrel {

class NavDestination : public QAbstractButton {
  Q_OBJECT
public:
  // `rail`: a fixed-width destination of the rail; otherwise one share of the bottom bar.
  NavDestination(const ShellTab &tab, bool chosen, bool rail, QWidget *parent = nullptr);

  static constexpr int iconSize = 23;
  QString iconKey() const { return tab_.icon; }
  bool chosen() const { return isChecked(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Where the icon is drawn (the unread badge sits on its corner).
  QRect iconRect() const;

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  ShellTab tab_;
  bool rail_;
};

} // namespace kavrel
