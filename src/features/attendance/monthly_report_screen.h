#pragma once
// One class (or one of its sections) for one month: a letter per student and day, holidays
// included, with each student's counts and percentage, exported as CSV.
#include "features/attendance/class_section_ref.h"
#include "features/attendance/month_grid.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <map>
#include <optional>

class QBoxLayout;
class QPushButton;
class QToolButton;

namespace kavrel::attendance {

class MessageBlock;

class AttendanceMonthlyReportScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AttendanceMonthlyReportScreen(std::optional<QString> classId = std::nullopt,
                                         std::optional<QString> month = std::nullopt, QWidget *parent = nullptr);

  MonthGridModel *grid() const { return grid_; }
  MonthGridView *gridView() const { return view_; }
  MessageBlock *message() const { return message_; }
  QToolButton *exportButton() const { return export_; }
  const QString &month() const { return month_; }

  void chooseClass(const QString &classId);
  void chooseSection(const QString &sectionId); // "" for all sections
  void setMonth(const QString &month);
  QCoro::Task<void> pickMonth();
  // The file name and lines of the export, from the grid on screen.
  QString exportName() const;
  QStringList exportHeader() const;
  QList<QStringList> exportRows() const;
  QCoro::Task<void> exportGrid();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Shown {
    QString classId, sectionId, month;
  };
  struct Loaded {
    Shown asked;
    std::vector<StudentRecord> students;
    MonthMarks marks;
  };
  void buildPickers();
  void filtersChanged();
  void sync();

  ClassSectionRef ref_;
  Holidays holidays_;
  bool booted_ = false;
  std::optional<QString> classId_;
  std::optional<QString> sectionId_;
  QString month_;
  std::optional<Shown> shown_; // what the grid on screen was read for
  Handoff<Loaded> fetched_;

  MonthGridModel *grid_;
  MonthGridView *view_;
  MessageBlock *message_;
  QToolButton *export_;
  QBoxLayout *pickerSlot_;
  QWidget *pickers_ = nullptr;
  QPushButton *monthButton_;
};

// The month picker of the reports: any day of a month gives its "yyyy-MM".
QCoro::Task<std::optional<QString>> pickReportMonth(QWidget *context, const QString &month);
QString monthButtonText(const QString &month);

} // namespace kavrel::attendance
