#pragma once
// One month of student attendance for the whole school, class by class, with the school's
// totals; a class opens into its month grid.
#include "features/attendance/class_section_ref.h"
#include "core/values/kv.h"
#include "features/attendance/report_counting.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <map>

class QBoxLayout;
class QPushButton;

namespace kavrel::attendance {

class ClassMonthlyAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ClassMonthlyAttendanceScreen(QWidget *parent = nullptr);

  const QString &month() const { return month_; }
  const QHash<QString, Tally> &tallies() const { return tallies_; }
  Tally schoolTally() const;
  void setMonth(const QString &month);
  QCoro::Task<void> pickMonth();
  void openClass(const QString &classId);

  // "—" with nothing marked, else the percentage; and the figure's colour.
  static QString pctText(const Tally &t);
  static Argb pctColour(const Tally &t);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void rebuild();

  ClassSectionRef ref_;
  std::vector<StudentRecord> students_;
  bool booted_ = false;
  QString month_;
  QHash<QString, Tally> tallies_;
  Handoff<QHash<QString, Tally>> fetched_;

  QPushButton *monthButton_;
  QBoxLayout *tilesSlot_;
  QWidget *tiles_ = nullptr;
  QBoxLayout *rowsSlot_;
  QWidget *rows_ = nullptr;
};

} // namespace kavrel::attendance
