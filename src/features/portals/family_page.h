#pragma once
// The frame the family screens share: an optional app bar with Refresh, a readable scrolling
// page that is drawn anew from the screen's state on the next turn, F5, and the first load when
// the screen is first shown.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QProgressBar;
class QScrollArea;
class QToolButton;

namespace kavrel {
class DashTileGrid;
class KavrelApi;
}

namespace kavrel::portals {

class FamilyPage : public QWidget {
  Q_OBJECT
public:
  // The load again past the GET cache (F5, Refresh).
  virtual QCoro::Task<void> refresh() = 0;

Q_SIGNALS:
  void drawn();

protected:
  // `title` adds the app bar (a tab page of the shell has none).
  FamilyPage(const QString &objectName, int readableWidth, std::optional<QString> title, QWidget *parent);
  // Runs once, the first time the screen is shown.
  virtual void start() = 0;
  // Builds the page from the state and hands it to setPage().
  virtual void draw() = 0;
  // Drawn on the next turn: a redraw must not delete the control whose click caused it.
  void scheduleDraw();
  // Puts `page` in place of the previous one, keeping the scroll position; `loading` tells the
  // atlas to wait.
  void setPage(QWidget *page, bool loading);
  // The facades of the signed-in session (a fresh view past the GET cache when asked), or null
  // outside a session.
  std::shared_ptr<KavrelApi> apiFor(bool fresh) const;
  void showEvent(QShowEvent *e) override;

private:
  bool started_ = false;
  bool drawPending_ = false;
  QScrollArea *scroll_;
  QWidget *holder_;
  QWidget *content_ = nullptr;
};

// The thin running bar a family page shows while it loads, heard as `spoken`.
QProgressBar *familyBusyBar(const QString &objectName, const QString &spoken);
// The app bar's Refresh button, and F5 on `owner`, both running `refresh`.
QToolButton *familyRefreshButton(QWidget *owner, std::function<void()> refresh);

// A tile grid that shares 390 points on a phone: long links give way, their text in the tooltip.
DashTileGrid *phoneFitTiles(DashTileGrid *grid);

} // namespace kavrel::portals
