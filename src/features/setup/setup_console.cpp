/*
 * Builds a tab bar over a stack of pages, the overview first and then a page for each console tab
 * that has a module. Bar and stack are filled in step and joined by currentChanged, so a tab's
 * index is also its page's index. Without a console entry for the href only the overview remains.
 */
#include "features/setup/setup_console.h"

#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"
#include "features/common/records_body.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::setup {


SetupConsolePage::SetupConsolePage(const QString &href, LoadingScreen *overview, TabBuilder tabFor, QWidget *parent) : QWidget(parent) {
  const RecordConsole *console = recordConsoleFor(href);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"setupTabs"_s);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setDrawBase(false);
  pages_ = new QStackedWidget(this);
  tabs_->addTab(u"Overview"_s);
  pages_->addWidget(overview);
  if (console)
    for (const ConsoleTab &tab : console->tabs) {
      // Skipped before either add, so a tab without a module takes no index: of three tabs with
      // the second skipped, the third becomes index 2.
      if (!tab.module) continue;
      tabs_->addTab(tab.label);
      QWidget *page = tabFor ? tabFor(*tab.module) : nullptr;
      pages_->addWidget(page ? page : new RecordsBody(*tab.module));
    }
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // the overview's Refresh sits in the page's bar while the overview is shown
  QToolButton *refresh = overview->refreshButton();
  refresh->show();
  col->addWidget(new KvAppBar({.title = console ? console->title : QString(), .actions = {refresh}, .bottom = tabs_}, this));
  // The first tab is already current at this point, so the button starts out shown without a
  // signal.
  connect(tabs_, &QTabBar::currentChanged, refresh, [refresh](int i) { refresh->setVisible(i == 0); });
  col->addWidget(pages_, 1);
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

// An index outside the bar is ignored and the current tab stays.
void SetupConsolePage::openTab(int index) {
  if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

} // namespace kavrel::setup
