#include "features/setup/setup_console.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"
#include "features/common/shell_tab_scope.h"
#include "features/shell/engine_screens.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// One record tab: the module's rows under its columns.
QWidget *recordTab(const RecordModuleConfig &cfg) {
  EngineScreenArgs args;
  args.name = u"recordTab"_s;
  args.title = cfg.title;
  args.subtitle = cfg.subtitle;
  args.emptyText = u"Nothing here yet."_s;
  args.fetch = [cfg](KavrelApi &api) -> QCoro::Task<EngineTable> {
    const Json reply = co_await api.client.get(cfg.listPath());
    EngineTable t;
    for (const RecordColumn &c : cfg.shownColumns()) t.columns << c.label;
    for (const Json &row : ApiClient::items(reply)) {
      const Json data = row.is_object() && row.contains("data") && row["data"].is_object() ? row["data"] : Json::object();
      QStringList cells;
      for (const RecordColumn &c : cfg.shownColumns()) {
        auto it = data.find(ss(c.key));
        cells << (it == data.end() || it->is_null() ? QString() : textOf(*it));
      }
      t.rows << cells;
    }
    co_return t;
  };
  return new ShellTabScope(new EngineTableScreen(std::move(args)));
}

} // namespace

SetupConsolePage::SetupConsolePage(const QString &href, LoadingScreen *overview, QWidget *parent) : QWidget(parent) {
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
      if (!tab.module) continue;
      tabs_->addTab(tab.label);
      pages_->addWidget(recordTab(*tab.module));
    }
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // the overview's Refresh sits in the page's bar while the overview is shown
  QToolButton *refresh = overview->refreshButton();
  refresh->show();
  col->addWidget(new KvAppBar({.title = console ? console->title : QString(), .actions = {refresh}, .bottom = tabs_}, this));
  connect(tabs_, &QTabBar::currentChanged, refresh, [refresh](int i) { refresh->setVisible(i == 0); });
  col->addWidget(pages_, 1);
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

void SetupConsolePage::openTab(int index) {
  if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

} // namespace kavrel::setup
