#pragma once
// The teacher's own staff attendance as the office marked it, a month at a time, with the
// late arrivals and early departures it logged. The reply holds every month: moving between
// months only redraws.
#include "features/common/loading_screen.h"

#include <QDate>
#include <optional>

class QVBoxLayout;

namespace kavrel::teacher {

class MyStaffAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MyStaffAttendanceScreen(QWidget *parent = nullptr);

  QDate month() const { return month_; }
  void previousMonth();
  void nextMonth();
  bool canGoNext() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your attendance."_s; }

private:
  void redraw();

  std::optional<Json> reply_;
  QDate month_;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
