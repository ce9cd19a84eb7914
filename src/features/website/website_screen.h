#pragma once
// The principal's entry to the school's public website: whether it is live and where, publish
// or take it down, the draft preview, the pages in menu order (the top level reorderable), a
// new page, and the settings form; it leads to the editor, the templates and the flash news.
#include "features/common/loading_screen.h"

#include <QPointer>
#include <vector>

class QTabBar;
class QStackedWidget;
class QVBoxLayout;

namespace kavrel::site {
class PreviewTokenKeeper;
}

namespace kavrel::website {

class WebsiteScreen : public LoadingScreen {
  Q_OBJECT
public:
  // 0 Overview, 1 Pages, 2 Settings (clamped).
  explicit WebsiteScreen(int initialTab = 0, QWidget *parent = nullptr);
  ~WebsiteScreen() override;

  int tab() const;
  bool busyFlag() const { return busy_; }
  QString siteUrl() const;
  bool published() const;
  const Json &settings() const { return settings_; }
  const std::vector<Json> &pages() const { return pages_; }
  site::PreviewTokenKeeper *keeper() const { return keeper_; }

  QCoro::Task<void> move(Json page, int offset);
  QCoro::Task<void> addPage();
  QCoro::Task<void> togglePublish();
  QCoro::Task<void> saveSettings(Json body);
  void openPreview();
  void copyAddress();
  // Loads again past the GET cache.
  QCoro::Task<void> reloadFresh();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  void drawOverview();
  void drawPages();
  void drawSettings();
  QWidget *pageTile(const Json &page, bool moves, bool first, bool last);
  void setBusy(bool on);
  void push(QWidget *screen);
  void openHref(const QString &href);

  Json settings_ = Json::object();
  std::vector<Json> pages_;
  bool busy_ = false;
  bool fresh_ = false;
  site::PreviewTokenKeeper *keeper_ = nullptr;
  QTabBar *tabs_;
  QStackedWidget *stack_;
  QVBoxLayout *overview_ = nullptr;
  QVBoxLayout *pagesBox_ = nullptr;
  QVBoxLayout *settingsBox_ = nullptr;
};

} // namespace kavrel::website
