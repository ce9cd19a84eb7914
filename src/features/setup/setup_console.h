#pragma once
// A set-up page of tabs: an overview first, then one list per record tab of the console entry.
#include "core/records/record_consoles.h"

#include <QWidget>

class QTabBar;
class QStackedWidget;

namespace kavrel {
class LoadingScreen;
}

namespace kavrel::setup {

class SetupConsolePage : public QWidget {
  Q_OBJECT
public:
  // `overview` becomes the first tab; the entry's record tabs follow in order.
  SetupConsolePage(const QString &href, LoadingScreen *overview, QWidget *parent = nullptr);
  QTabBar *tabs() const { return tabs_; }
  void openTab(int index);

private:
  QTabBar *tabs_;
  QStackedWidget *pages_;
};

} // namespace kavrel::setup
