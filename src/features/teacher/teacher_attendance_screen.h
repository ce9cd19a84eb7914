#pragma once
// The teacher's attendance hub: the daily register, the period attendance and the month-by-
// month records, as three tabs. The screens inside belong to the attendance area, which
// registers them here; the period tab comes from the attendance group, loaded on first use.
// A tab is built the first time it is shown and then kept, with its state, for the hub's life.
#include "features/shell/route_table.h"

#include <QWidget>
#include <array>

class QStackedWidget;
class QTabBar;

namespace kavrel::teacher {

// The attendance area's screens for the hub's tabs, by their hrefs ("/attendance",
// "/attendance/periods", "/attendance/records").
void registerAttendanceTab(const QString &href, ScreenBuilder builder);

class TeacherAttendanceScreen : public QWidget {
  Q_OBJECT
public:
  explicit TeacherAttendanceScreen(int initialTab, QWidget *parent = nullptr);

  int currentTab() const;
  void showTab(int index);
  QTabBar *tabBar() const { return tabs_; }
  // The tab's page once built, else null.
  QWidget *page(int index) const { return pages_[size_t(index)]; }

private:
  QWidget *build(int index);

  QTabBar *tabs_;
  QStackedWidget *stack_;
  std::array<QWidget *, 3> pages_{};
};

} // namespace kavrel::teacher
