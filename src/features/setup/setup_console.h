#pragma once
// A set-up page of tabs: an overview first, then one list per record tab of the console entry.
#include "core/records/record_consoles.h"

#include <QWidget>
#include <functional>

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
  // `tabFor` may build a record tab of its own; nothing gives the plain records body.
  using TabBuilder = std::function<QWidget *(const RecordModuleConfig &)>;
  SetupConsolePage(const QString &href, LoadingScreen *overview, TabBuilder tabFor = {}, QWidget *parent = nullptr);
  QTabBar *tabs() const { return tabs_; }
  void openTab(int index);

private:
  QTabBar *tabs_;
  QStackedWidget *pages_;
};

} // namespace kavrel::setup
