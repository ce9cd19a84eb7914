#pragma once
// The school setting "dashboard-config" that switches dashboard panels off, and the three
// panels at the dashboard's foot: quick actions, recent notices and the communication summary.
#include "core/values/json.h"
#include "core/values/models.h"
#include "core/values/kv.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace kavrel::home {

// The rows of a "dashboard-config" reply: the objects of value.rows, in order.
std::vector<Json> dashboardConfigRows(const std::optional<Json> &reply);
// False only when a row names the item with `enabled` exactly false.
bool dashboardShows(const std::vector<Json> &rows, const QString &item);

struct QuickAction {
  QString href;
  QString icon;
  QString label;
  Argb tone;
};
const std::vector<QuickAction> &quickActions();

class DashboardQuickActions : public QWidget {
  Q_OBJECT
public:
  explicit DashboardQuickActions(QWidget *parent = nullptr);
};

// Notices, or none while they load.
class RecentNoticesPanel : public QWidget {
  Q_OBJECT
public:
  explicit RecentNoticesPanel(const std::optional<std::vector<Announcement>> &notices, QWidget *parent = nullptr);
};

class CommunicationSummaryPanel : public QWidget {
  Q_OBJECT
public:
  CommunicationSummaryPanel(const Json &overview, qint64 assessments, QWidget *parent = nullptr);
};

// A value of the overview as its whole part; 0 when absent or not a number.
qint64 wholePartOf(const Json &overview, const char *key);

} // namespace kavrel::home
