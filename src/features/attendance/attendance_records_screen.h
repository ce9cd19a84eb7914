#pragma once
// A teacher's look back at one of their own classes, a month at a time: a letter per student
// and marked day, each student's percentage and the class average. It only reads.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/attendance/teacher_sections.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <map>
#include <optional>

class QBoxLayout;
class QLabel;
class QTableView;
class QToolButton;

namespace kavrel::attendance {

struct AttendanceGrid {
  QHash<QString, QHash<QString, QString>> byStudent; // student id -> day -> status
  QStringList days;                                  // ascending
};

// The records of the section's students; a record naming another section is left out.
AttendanceGrid attendanceGrid(const std::vector<Json> &records, const QSet<QString> &studentIds, const QString &sectionId);
// present or late days of the student's days in the grid; nothing without a day
std::optional<qint64> attendancePercent(const QHash<QString, QString> &days);
// Numbered rolls first, by number, then the rest; each by name, then by id: a total order.
void sortByRoll(std::vector<StudentRecord> &students);

class RecordsGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;
  void setGrid(std::vector<StudentRecord> students, AttendanceGrid grid);
  const AttendanceGrid &grid() const { return grid_; }
  const std::vector<StudentRecord> &students() const { return students_; }
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<StudentRecord> students_;
  AttendanceGrid grid_;
};

class AttendanceRecordsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AttendanceRecordsScreen(QWidget *parent = nullptr);
  RecordsGridModel *model() const { return model_; }
  QString summary() const;
  QString bodyText() const; // the sentence shown in place of the table, "" with the table
  QDate month() const { return month_; }
  std::optional<qint64> classAverage() const;
  std::vector<Json> mine() const;
  void choose(const QString &sectionId);
  void shift(int months);
  QToolButton *nextButton() const { return next_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  struct Loaded {
    QString section;
    QDate month;
    std::vector<StudentRecord> students;
    std::vector<Json> records;
  };
  void buildPicker();
  void sync();

  std::optional<TeacherSections> teacher_;
  QString chosen_;
  QDate month_;
  bool loaded_ = false;
  Handoff<Loaded> fetched_;

  RecordsGridModel *model_;
  QBoxLayout *pickerSlot_;
  QWidget *picker_ = nullptr;
  QLabel *monthLabel_;
  QToolButton *next_;
  QLabel *summary_;
  QLabel *body_;
  QTableView *table_;
};

} // namespace kavrel::attendance
