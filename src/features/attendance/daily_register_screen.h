/*
 * The day screen keeps what it loaded (ref_, students_, statuses_) apart from what the user chose
 * (date_, classFilter_), and rows() combines the two on demand, so no joined list is stored that
 * could go stale. The calendar shares no state with it and passes the tapped date to its
 * constructor.
 */
#pragma once
// Every student's mark of one day, by class, counted and exported; and a month calendar
// that opens the day of a tapped date.
#include "core/values/models.h"
#include "features/attendance/class_section_ref.h"
#include "features/attendance/handoff.h"
#include "features/attendance/register_models.h"
#include "features/common/loading_screen.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <map>
#include <optional>

class QBoxLayout;
class QLabel;
class QListView;
class QToolButton;

namespace kavrel {
class DateControl;
}

namespace kavrel::attendance {

class MessageBlock;

struct DailyRow {
  StudentRecord student;
  QString label;  // "Class 5 · A", or "—"
  QString status; // "" when not marked
};

class DailyRowsModel : public RowsModel<DailyRow> {
  Q_OBJECT
public:
  using RowsModel::RowsModel;
  QVariant data(const QModelIndex &index, int role) const override;
};

class StudentDailyAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  // Limits the rows handed to the list's model; the counts and the export go by the full rows().
  static constexpr int shownRows = 400;
  explicit StudentDailyAttendanceScreen(std::optional<QDate> day = std::nullopt, QWidget *parent = nullptr);

  std::vector<DailyRow> rows() const;
  QStringList tileTexts() const;
  QString moreNote() const;
  DailyRowsModel *model() const { return model_; }
  QDate date() const { return date_; }
  QString exportName() const;
  QList<QStringList> exportRows() const;
  void setClassFilter(const QString &classId);
  void setDate(const QDate &day);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void buildPicker();
  void sync();

  QDate date_;
  std::optional<QString> classFilter_;
  ClassSectionRef ref_;
  std::vector<StudentRecord> students_;
  QHash<QString, QString> statuses_;
  // Set once classes and students have been handled, after which loads read marks only.
  bool booted_ = false;
  // Why the students couldn't be read; unset when they could, which hides the note.
  std::optional<QString> bootError_;
  // Carries the marks from fetch() to present(), which swaps them into statuses_.
  Handoff<QHash<QString, QString>> fetched_;

  DailyRowsModel *model_;
  QToolButton *export_;
  DateControl *dateButton_;
  QBoxLayout *pickerSlot_;
  QWidget *picker_ = nullptr;
  QBoxLayout *tilesSlot_;
  QWidget *tiles_ = nullptr;
  QLabel *note_;
  QListView *list_;
  QLabel *more_;
};

// Sunday-first days of a month, every one of them tappable.
class AttendanceCalendarScreen : public QWidget {
  Q_OBJECT
public:
  explicit AttendanceCalendarScreen(QWidget *parent = nullptr);
  QDate month() const { return month_; }
  void shift(int months);
  void openDay(int day);
  QString title() const;

private:
  void rebuild();
  // Kept on the first day of the shown month; rebuild() takes the weekday of the 1st from it.
  QDate month_;
  QLabel *title_;
  QWidget *grid_ = nullptr;
  QBoxLayout *gridSlot_;
};

} // namespace kavrel::attendance
