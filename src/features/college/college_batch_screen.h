#pragma once
// One batch: its semesters with their dates, its students, moving it on to its next semester
// or marking it graduated, a student's registration number, branch and status, taking a
// student out of the batch and adding students who are in no batch yet.
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

#include <QHash>
#include <QPair>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

// In its last semester when the current one is at least the number of semesters.
bool lastSemester(const Json &batch);
// The changes of the student sheet against the row, as text; null for a cleared value.
Json studentChanges(const Json &row, const QString &regNo, const QString &branchId, const QString &status, bool wasGraduated);
// "Add 3 students", "Add students" with none selected.
QString addStudentsLabel(int selected);
// The sentence that refuses a semester's dates, or nothing.
std::optional<QString> semesterDatesProblem(const QString &start, const QString &end);

class StudentSheet : public CollegeSheet {
  Q_OBJECT
public:
  StudentSheet(Json row, std::vector<Json> branches, QWidget *parent = nullptr);
  QLineEdit *regNoField() const { return regNo_; }
  KvPicker *branchPicker() const { return branch_; }
  KvPicker *statusPicker() const { return status_; }
  QPushButton *removeButton() const { return remove_; }
  Json changes() const;
  QCoro::Task<void> removeFromBatch();

protected:
  QCoro::Task<void> submit(Json values) override;

private:
  Json row_;
  bool graduated_;
  QString branchId_, statusKey_;
  QLineEdit *regNo_;
  KvPicker *branch_ = nullptr;
  KvPicker *status_;
  QPushButton *remove_;
};

class AddStudentsSheet : public CollegeSheet {
  Q_OBJECT
public:
  AddStudentsSheet(QString batchId, std::vector<Json> branches, QWidget *parent = nullptr);
  QLineEdit *searchField() const { return search_; }
  KvPicker *branchPicker() const { return branch_; }
  QCheckBox *allBox() const { return all_; }
  const QStringList &selected() const { return selected_; }
  void tick(const QString &id, bool on);
  // Selects every row shown, or, when every row shown is selected, empties the whole selection.
  void selectAll();
  QCoro::Task<void> search();
  bool searched() const { return rows_.has_value(); }

protected:
  void showEvent(QShowEvent *e) override;
  QCoro::Task<void> submit(Json values) override;

private:
  void drawRows();
  void recheck();
  QString batchId_, branchId_;
  QLineEdit *search_;
  KvPicker *branch_ = nullptr;
  QCheckBox *all_ = nullptr;
  QVBoxLayout *rowsBox_;
  std::optional<std::vector<Json>> rows_;
  QStringList selected_;
  bool started_ = false;
  int searches_ = 0;
};

class CollegeBatchScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeBatchScreen(QString batchId, QWidget *parent = nullptr);
  QString batchId() const { return batchId_; }
  QPushButton *advanceButton() const { return advance_; }
  bool running() const { return running_; }
  // A picked date of one semester, kept until that semester's dates are saved.
  void pickDate(const QString &semesterId, bool start, const QString &day);
  std::optional<QPair<QString, QString>> unsaved(const QString &semesterId) const;
  QCoro::Task<void> saveDates(QString semesterId);
  QCoro::Task<void> advance();
  QCoro::Task<void> openStudent(Json row);
  QCoro::Task<void> openAdd();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  // Runs one write at a time: its sentence in a snack bar, then the batch read again.
  QCoro::Task<void> run(QByteArray method, QString path, Json body, QString done, QString failure, bool doneFromReply);
  void draw();
  QWidget *semesterPanel(const Json &sem);
  QWidget *studentRow(const Json &row);
  void refreshState();

  QString batchId_;
  Json batch_;
  std::vector<Json> branches_;
  QHash<QString, QPair<QString, QString>> unsaved_;
  bool running_ = false;
  QPushButton *advance_;
};

} // namespace kavrel::college_core
