/*
 * Lays out two pages: one record module under an app bar, and a console with a tab for each list
 * it can build. Tab bar and page stack are linked only by index, so a tab and its page must be
 * added together. The console's refresh acts on the page in front.
 */
#include "features/records/records_screen.h"

#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"
#include "features/records/records_body.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::records {

RecordsScreen::RecordsScreen(RecordModuleConfig config, QWidget *parent) : QWidget(parent) {
  setObjectName(u"recordsScreen"_s);
  // Copied first, because the next line moves the config away and its title can't be relied on
  // afterwards.
  const QString title = config.title;
  body_ = new RecordsBody(std::move(config));
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  QToolButton *refresh = body_->refreshButton();
  refresh->show();
  box->addWidget(new KvAppBar({.title = title, .actions = {refresh}}, this));
  box->addWidget(new KvReadable(body_, 960, this), 1);
}

RecordConsoleScreen::RecordConsoleScreen(RecordConsole console, AcademicPage academicPage, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"recordConsoleScreen"_s);
  tabs_ = new QTabBar;
  tabs_->setObjectName(u"consoleTabs"_s);
  tabs_->setAccessibleName(console.title);
  const bool scrolls = console.tabs.size() > 3;
  tabs_->setExpanding(!scrolls);
  tabs_->setUsesScrollButtons(scrolls);
  tabs_->setElideMode(Qt::ElideNone);
  pages_ = new QStackedWidget;
  for (const ConsoleTab &tab : console.tabs) {
    QWidget *page = nullptr;
    if (tab.academicList && academicPage) page = academicPage(*tab.academicList);
    else if (tab.module) page = new RecordsBody(*tab.module);
    // Skipping before both add calls keeps the indexes equal: if the second of three tabs yields
    // no page, the third becomes index 1 in both.
    if (!page) continue;
    tabs_->addTab(tab.label);
    pages_->addWidget(new KvReadable(page, 960));
  }
  auto *refresh = kvBarButton(KvIcon::refresh, u"refresh"_s, u"Refresh"_s, this);
  connect(refresh, &QToolButton::clicked, this, [this] {
    // The stack holds the KvReadable wrapper, so the loading screen is searched for among its
    // children.
    if (auto *page = pages_->currentWidget())
      if (auto *screen = page->findChild<LoadingScreen *>()) screen->reload();
  });
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(new KvAppBar({.title = console.title, .actions = {refresh}}, this));
  // beside the bar, not inside it: inside a shell tab the bar gives up its place, the tabs must not
  box->addWidget(tabs_);
  box->addWidget(pages_, 1);
}

} // namespace kavrel::records
