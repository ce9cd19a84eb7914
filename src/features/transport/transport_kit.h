#pragma once
// What the tracking screens share: the bus's status pill and our own drawing of a route, its
// stops in order on a rail with the bus drawn at the stop it last passed, or between that stop
// and the next while it moves. No map is involved.
#include "core/values/json.h"
#include "features/common/kv_controls.h"
#include "features/transport/transport_rules.h"

#include <QLabel>
#include <functional>

class QComboBox;
#include <QPushButton>
#include <QWidget>

namespace kavrel::transport {

// "Active" on green or "Inactive" on grey; with `onTap` it is a button that turns the route
// the other way.
QWidget *activePill(bool active, std::function<void()> onTap = {});

// The bus's status in words in its colours, named "busStatus".
KvChip *busStatusChip(const Json &status, const Json &minutes, QWidget *parent = nullptr);

struct RouteDrawingArgs {
  std::vector<RouteStop> stops;
  int busAt = -1;          // the stop the bus last passed, -1 when unknown
  bool moving = false;     // drawn between busAt and the next stop
  QString boarding = {};   // the child's stop, marked blue with " · your stop"
  int passedUpTo = -1;     // stops up to this one carry a "Passed" chip
};

class RouteDrawing : public QWidget {
  Q_OBJECT
public:
  explicit RouteDrawing(RouteDrawingArgs args, QWidget *parent = nullptr);
  const RouteDrawingArgs &args() const { return args_; }

private:
  RouteDrawingArgs args_;
};

// A pick of the route's stop names (each once, in route order; with its time when `withTimes`),
// the empty choice first; a current stop the route no longer has still shows, by its name.
QComboBox *stopPicker(const QString &name, const std::vector<RouteStop> &stops, const QString &current,
                      const QString &emptyLabel, bool withTimes);

// A push button whose long text wraps onto a second line in a narrow window instead of
// pushing the page wider.
class WrapButton : public QPushButton {
  Q_OBJECT
public:
  explicit WrapButton(const QString &text, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QRect textRect(int width) const;
};

// Pushes the entity form at `href` started from `initial` (its hidden values); the page, or
// null outside a window that can push pages.
QWidget *pushTransportForm(QWidget *context, const QString &href, const Json &initial);

} // namespace kavrel::transport
