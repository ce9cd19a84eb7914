#pragma once
// The office's list of the formal exams one section sits, with a sheet that schedules an exam
// for one section or every section of a class, and the section's date-sheet editor: typed
// times, a confirmation, and Save kept off until the papers were read.
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "features/exams/exams_kit.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

// One create body per section, in the order given.
std::vector<Json> examCreateBodies(const QString &name, const QString &examType, const QString &examTerm,
                                   const QString &subjectScope, const QString &startDate, const QString &endDate,
                                   const QStringList &sectionIds, const QHash<QString, qint64> &counts);
// "Unit Test  ·  2027-01-18 → 2027-01-23  ·  6 papers"
QString scheduleExamDetail(const Json &exam);
// A paper as the section editor keeps it: eight texts.
Json sectionPaperRow(const Json &paper);
Json newSectionPaperRow();
// Every row with a subject, with only the keys the server needs.
Json sectionDatesheetBody(const std::vector<Json> &rows);

class ManageScheduleScreen : public QWidget {
  Q_OBJECT
public:
  explicit ManageScheduleScreen(QWidget *parent = nullptr);

  QCoro::Task<void> boot();
  QCoro::Task<void> load(bool fresh = false);
  void pickClass(const QString &id);
  void pickSection(const QString &id);
  QCoro::Task<void> deleteExam(Json exam);
  QCoro::Task<void> addExam();
  void openDatesheet(const Json &exam);
  const Json &exams() const { return exams_; }
  const std::optional<QString> &sectionId() const { return sectionId_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  void redraw();
  Json classSections() const;
  QWidget *examCard(const Json &exam);

  Json exams_ = Json::array(), sections_ = Json::array(), classes_ = Json::array();
  std::optional<QString> classId_, sectionId_;
  bool loading_ = true, started_ = false, failed_ = false;
  std::uint64_t ticket_ = 0;
  QVBoxLayout *body_;
};

class ExamSheet : public QWidget {
  Q_OBJECT
public:
  explicit ExamSheet(Json sections, QWidget *parent = nullptr);

  QCoro::Task<void> loadClasses();
  QCoro::Task<bool> save();
  QCoro::Task<void> pick(bool end);
  void pickClass(const QString &id);
  void pickApplyTo(const QString &id) { applyTo_ = id; redraw(); }
  void pickType(const QString &id) { type_ = id; redraw(); }
  void pickTerm(const QString &id) { term_ = id; redraw(); }
  void setDates(const QString &start, const QString &end) { start_ = start; end_ = end; redraw(); }
  QLineEdit *nameField() const { return name_; }
  QLineEdit *scopeField() const { return scope_; }

Q_SIGNALS:
  void done(bool created);

protected:
  void showEvent(QShowEvent *e) override;

private:
  Json classSections() const;
  void redraw();

  Json sections_, classes_ = Json::array();
  QString type_ = QStringLiteral("unit_test");
  std::optional<QString> term_, classId_, applyTo_;
  QString start_, end_;
  bool busy_ = false, started_ = false;
  SchoolHoursOnce hours_;
  QLineEdit *name_, *scope_;
  QVBoxLayout *pickers_;
  QPushButton *go_;
};

struct SectionPaper {
  Json data;
  QString loadedDate; // "" for a row added here
};

class SectionDatesheetScreen : public QWidget {
  Q_OBJECT
public:
  explicit SectionDatesheetScreen(Json exam, QWidget *parent = nullptr);

  QCoro::Task<void> load();
  QCoro::Task<bool> save();
  void addPaper();
  void removePaper(const SectionPaper *row);
  void pickSubject(const SectionPaper *row, const QString &id);
  const std::vector<std::shared_ptr<SectionPaper>> &rows() const { return rows_; }
  bool loaded() const { return loaded_; }
  QPushButton *saveButton() const { return save_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> pickDay(std::weak_ptr<SectionPaper> row);
  QWidget *paperCard(const std::shared_ptr<SectionPaper> &row, int index);
  void redraw();

  Json exam_;
  std::vector<std::shared_ptr<SectionPaper>> rows_;
  Json subjects_ = Json::array();
  int cap_ = 0;
  bool loading_ = true, saving_ = false, loaded_ = false, started_ = false;
  SchoolHoursOnce hours_;
  QVBoxLayout *list_;
  QLabel *count_;
  QPushButton *save_;
};

} // namespace kavrel::exams
