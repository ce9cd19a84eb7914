#pragma once
// The frame the family screens share: an optional app bar with Refresh, F5, and the shared load
// screen below it, whose body is a readable scrolling page drawn anew from the screen's state on
// the next turn. The controls a screen sets (a child switcher) stand above the body and stay
// when a load fails; the first load runs when the screen is first shown.
#include "features/common/loading_panel.h"

#include <QSet>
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
  virtual QCoro::Task<void> refresh() { return load(true); }
  // From creation until a load has settled, and while one runs.
  virtual bool busy() const;
  // The failure sentence the body shows, if the last load failed.
  const std::optional<QString> &error() const;
  LoadingPanel *body() const { return body_; }

Q_SIGNALS:
  void drawn();

protected:
  // `title` adds the app bar (a tab page of the shell has none).
  FamilyPage(const QString &objectName, int readableWidth, std::optional<QString> title, QWidget *parent);
  // Runs once, the first time the screen is shown.
  virtual void start() { (void)load(false); }
  // The reads of one load. They store what they read only while current(ticket) holds for the
  // ticket taken at their start, and end a failed load with fail().
  virtual QCoro::Task<void> read(bool fresh) = 0;
  // Builds the page from the state and hands it to setPage(); it runs after every load.
  virtual void draw() = 0;

  // Runs read() through the load screen; a newer load voids an older one.
  QCoro::Task<void> load(bool fresh);
  std::uint64_t ticket() const { return ticket_; }
  bool current(std::uint64_t ticket) const { return ticket == ticket_; }
  // Ends the running load with the screen's own sentence.
  [[noreturn]] void fail(const QString &sentence);
  // Drawn on the next turn: a redraw must not delete the control whose click caused it.
  void scheduleDraw();
  // Puts `page` in place of the previous one, keeping the scroll position; `loading` tells the
  // atlas to wait.
  void setPage(QWidget *page, bool loading);
  // The body's empty state in place of the page, or the page again.
  void setEmpty(const std::optional<EmptyState> &empty);
  // What stays above the body whatever it shows (null for nothing).
  void setControls(QWidget *controls);
  // The facades of the signed-in session (a fresh view past the GET cache when asked), or null
  // outside a session.
  std::shared_ptr<KavrelApi> apiFor(bool fresh) const;
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<Json> fetchBody();

  bool started_ = false;
  bool drawPending_ = false;
  bool freshNext_ = false;
  bool loaded_ = false;
  int readableWidth_;
  std::uint64_t ticket_ = 0;
  QSet<QString> sentences_;
  LoadingPanel *body_;
  QScrollArea *scroll_;
  QWidget *holder_;
  QWidget *content_ = nullptr;
};

// The thin running bar a family page shows while a part of it loads, heard as `spoken`.
QProgressBar *familyBusyBar(const QString &objectName, const QString &spoken);
// The app bar's Refresh button, and F5 on `owner`, both running `refresh`.
QToolButton *familyRefreshButton(QWidget *owner, std::function<void()> refresh);

// A tile grid that shares 390 points on a phone: long links give way, their text in the tooltip.
DashTileGrid *phoneFitTiles(DashTileGrid *grid);

} // namespace kavrel::portals
