#pragma once
// The class homework report: every student of the section with completed, late or not
// submitted, a grade and a remark; the changed lines are saved as the students' hand-in records.
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/homework/homework_logic.h"
#include "features/teacher/teacher_data.h"

#include <QHash>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::homework {

class PlatformSegmentsHost;

class ReportLineSheet : public BottomSheet {
  Q_OBJECT
public:
  ReportLineSheet(const StudentRecord &student, HwReportRow line, QWidget *parent);
  void setMark(HwMark m);
  QLineEdit *grade() const { return grade_; }
  QLineEdit *remark() const { return remark_; }
  HwReportRow result() const;
  void done();

private:
  HwMark mark_;
  QLineEdit *grade_, *remark_;
};

class HomeworkReportScreen : public QWidget {
  Q_OBJECT
public:
  explicit HomeworkReportScreen(std::optional<Json> task = std::nullopt, QWidget *parent = nullptr);

  bool busy() const;
  const std::vector<Json> &tasks() const { return tasks_; }
  const std::vector<StudentRecord> &roster() const { return roster_; }
  std::optional<QString> homeworkId() const { return homeworkId_; }
  std::optional<QString> sectionId() const { return sectionId_; }
  HwReportRow lineOf(const QString &studentId) const;
  void setLine(const QString &studentId, const HwReportRow &line);
  QStringList changedStudents() const;
  QPushButton *saveButton() const { return save_; }

  QCoro::Task<void> boot();
  QCoro::Task<void> loadTasks();
  QCoro::Task<void> loadRoster();
  void chooseSection(const QString &id);
  void chooseHomework(const QString &id);
  void chooseSubject(const QString &id);
  void chooseSession(const QString &id);
  QCoro::Task<void> save();
  // by value: the row that asks may be drawn again while its sheet is open
  QCoro::Task<void> edit(StudentRecord student);

protected:
  void showEvent(QShowEvent *e) override;

private:
  // Where a load of the body starts: every later step runs after it, ending with the roster.
  enum class Stage { start, tasks, roster };
  QCoro::Task<void> loadFrom(Stage stage);
  QCoro::Task<Json> fetchBody(Stage from);
  // Each step leaves its results on the screen; false when a newer load took over.
  QCoro::Task<bool> readStart();
  QCoro::Task<bool> readTasks();
  QCoro::Task<bool> readRoster();
  void presentBody();
  bool isTeacher() const;
  void redraw();
  std::optional<Json> chosen() const;

  std::optional<Json> task_;
  teacher::TeacherSections sections_;
  std::vector<Json> pickable_, years_, subjects_, tasks_;
  QString sessionId_, subjectId_;
  std::optional<QString> sectionId_, homeworkId_;
  std::vector<StudentRecord> roster_;
  QHash<QString, Json> stored_;
  QHash<QString, HwReportRow> lines_;
  QString rosterFor_; // the homework the roster and lines belong to
  bool tasksLoading_ = false, saving_ = false, started_ = false;
  quint64 rosterTicket_ = 0, tasksTicket_ = 0;
  Stage stage_ = Stage::start;
  QVBoxLayout *column_ = nullptr;
  QVBoxLayout *filters_ = nullptr;
  LoadingPanel *panel_ = nullptr;
  QVBoxLayout *rows_ = nullptr;
  QPushButton *save_ = nullptr;
};

} // namespace kavrel::homework
