/*
 * Each screen derives from LoadingScreen and overrides fetch and present: fetch gathers a Run,
 * Handoff carries it across the Json interface, and present stores it in shown_. Current filters
 * and the shown Run are separate members, which lets the user change filters without disturbing
 * the results. The getters read the shown state, and private sync methods rebuild the widgets from
 * it.
 */
#pragma once
// The range reports: one class's students totalled over a range, every employee totalled
// over a range, and one employee's days. Each searches on request; its heading and file are
// named after the search whose results are shown, not after filters changed since.
#include "features/attendance/class_section_ref.h"
#include "features/attendance/report_counting.h"
#include "features/attendance/report_parts.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <map>
#include <optional>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace kavrel::attendance {

class StudentAttendanceDownloadScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentAttendanceDownloadScreen(QWidget *parent = nullptr);
  // Headings in the order in which tableRows fills its cells; change the two together.
  static const QStringList columns;
  QList<QStringList> tableRows() const;
  QString exportName() const;
  QToolButton *exportButton() const { return export_; }
  QPushButton *searchButtonWidget() const { return search_; }

  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  void setRange(const QDate &from, const QDate &to);
  void search();
  QCoro::Task<void> exportTable();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  // One search with its answer. Class and range are copies taken when the read began, and
  // exportName uses them.
  struct Run {
    QString classId;
    RunRange range;
    std::vector<StudentRecord> students;
    // Keyed by student id; students without marks may be absent.
    QHash<QString, Tally> tallies;
  };
  void buildFilters();
  void sync();

  ClassSectionRef ref_;
  // True once the classes and sections have been loaded, which then is not repeated.
  bool booted_ = false;
  // Set by the first search and not cleared again, so later reloads also read marks.
  bool asked_ = false;
  // The pickers' current choice, which may differ from the class in shown_.
  std::optional<QString> classId_, sectionId_;
  QDate from_, to_;
  // Empty until the first search has finished.
  std::optional<Run> shown_;
  Handoff<Run> fetched_;

  QToolButton *export_;
  QBoxLayout *pickerSlot_;
  QWidget *pickers_ = nullptr;
  QPushButton *search_;
  QBoxLayout *tableSlot_;
  QWidget *table_ = nullptr;
};

// Totals for the whole staff. The staff list is kept beside the Run, so a new range needs just new
// marks.
class EmployeeAttendanceSummaryScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit EmployeeAttendanceSummaryScreen(QWidget *parent = nullptr);
  static const QStringList columns;
  QList<QStringList> tableRows() const;
  QString exportName() const;
  QToolButton *exportButton() const { return export_; }
  void setRange(const QDate &from, const QDate &to);
  QCoro::Task<void> exportTable();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Run {
    RunRange range;
    QHash<QString, Tally> tallies;
  };
  void sync();

  QDate from_, to_;
  std::vector<StaffRecord> staff_;
  std::optional<Run> shown_;
  // Staff and Run are handed over together so that they change in one step.
  Handoff<std::pair<std::vector<StaffRecord>, Run>> fetched_;

  QToolButton *export_;
  QPushButton *search_;
  QBoxLayout *tableSlot_;
  QWidget *table_ = nullptr;
};

// The rows and notes getters give empty containers while no report is shown.
class EmployeeAttendanceViewScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit EmployeeAttendanceViewScreen(QWidget *parent = nullptr);
  QString heading() const;
  Tally tally() const;
  // day -> the late-arrival and early-departure lines of the shown employee
  const QHash<QString, QStringList> &notes() const;
  const std::vector<Json> &rows() const;
  void choose(const QString &staffId);
  void setRange(const QDate &from, const QDate &to);
  void submit();

  // "Late In 09:25 · Traffic": type, time, reason; trimmed.
  static QString noteLine(const Json &data);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Run {
    QString staffId;
    RunRange range;
    // Just this employee's marks, latest date first.
    std::vector<Json> rows;
    QHash<QString, QStringList> notes;
  };
  void buildPicker();
  void sync();

  std::vector<StaffRecord> staff_;
  bool booted_ = false;
  bool asked_ = false;
  // The picker's choice; the employee of the report on screen is shown_->staffId.
  std::optional<QString> chosen_;
  QDate from_, to_;
  std::optional<Run> shown_;
  Handoff<Run> fetched_;

  QBoxLayout *pickerSlot_;
  QWidget *picker_ = nullptr;
  QPushButton *submit_;
  QBoxLayout *resultSlot_;
  // The whole report as one widget, replaced by each sync; null while there is no report.
  QWidget *result_ = nullptr;
};

} // namespace kavrel::attendance
