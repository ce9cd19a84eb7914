#pragma once
// A class test's mark sheet for one section: a new sheet or a saved one continued, one row per
// student with a mark and an absent tick, percentage and grade letter as the teacher types,
// checked as a whole before anything is sent. The sheet is stored and graded with one maximum.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_parity.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::teacher {

class ClassTestMarksScreen : public QWidget {
  Q_OBJECT
public:
  explicit ClassTestMarksScreen(std::optional<Json> sheet = std::nullopt, QWidget *parent = nullptr);

  // what a test or a caller reads
  bool booted() const { return sections_.has_value(); }
  bool busy() const { return studentsLoading_ || titlesLoading_ || saving_; }
  const std::vector<StudentRecord> &students() const { return students_; }
  const std::vector<Json> &sheets() const { return sheets_; }
  std::optional<QString> openSheetId() const { return sheetId_; }
  std::optional<QString> classId() const { return classId_; }
  std::optional<QString> sectionId() const { return sectionId_; }
  QString examType() const { return type_; }
  QString title() const;
  double max() const;
  int entered() const;
  int bad() const;
  std::optional<QString> problem() const;
  QString appBarTitle() const;
  QLineEdit *markField(const QString &studentId) const;
  QCheckBox *absentBox(const QString &studentId) const;
  QLabel *rowLine(const QString &studentId) const;
  QLineEdit *maxField() const { return maxEdit_; }
  QLineEdit *titleField() const { return titleEdit_; }
  QLabel *statusLine() const { return status_; }
  QPushButton *saveButton() const { return save_; }

  void chooseClass(const QString &classId);
  QCoro::Task<void> chooseSection(QString sectionId);
  QCoro::Task<void> openSheet(QString sheetId);
  void newSheet();
  void pickTitle(std::optional<QString> choice);
  QCoro::Task<void> save();

protected:
  void showEvent(QShowEvent *e) override;

private:
  bool started_ = false;
  struct Row {
    StudentRecord student;
    QLineEdit *field = nullptr;
    QCheckBox *absent = nullptr;
    QLabel *line = nullptr;
    QLabel *error = nullptr;
  };

  QCoro::Task<void> boot();
  QCoro::Task<void> loadSection(QString sectionId);
  QCoro::Task<Json> fetchSection();
  void presentSection(const Json &data);
  void sectionFailed();
  void resetGrid();
  void redrawForm();
  void buildMarks();
  void redrawMarks();
  void redrawRow(Row &row);
  void redrawStatus();
  void setAppBar();
  bool titleIsExam() const;
  std::optional<QString> titleChoice() const;
  std::vector<Json> mySections() const;

  std::optional<Json> given_;
  QVBoxLayout *root_;
  QWidget *bar_ = nullptr;
  QString barTitle_;
  QVBoxLayout *column_;
  QLabel *noStaff_;
  QVBoxLayout *classBox_, *sheetBox_, *titleBox_, *subjectBox_;
  QWidget *sheetArea_;
  QLabel *sheetLine_;
  QLineEdit *titleEdit_;
  QLabel *titleCaption_;
  QPushButton *date_;
  QLineEdit *maxEdit_;
  LoadingPanel *panel_;
  QVBoxLayout *marks_;
  QLabel *status_;
  QPushButton *save_;

  std::optional<TeacherSections> sections_;
  // Why the open class test is not this member's to change (another's, of a section it does not teach).
  std::optional<QString> heldReason() const;
  QHash<QString, QString> classNames_;
  std::vector<Json> subjects_;
  std::vector<StudentRecord> students_;
  std::vector<Json> sheets_;
  std::vector<ExamTitle> titles_;
  bool booting_ = true, studentsLoading_ = false, titlesLoading_ = false, saving_ = false, otherTitle_ = false, focusTitle_ = false;
  std::optional<QString> classId_, sectionId_, subjectId_, sheetId_;
  // A sheet made by a save that failed before all its results were stored: the next save of
  // that section continues it rather than making another.
  std::optional<std::pair<QString, QString>> madeSheet_; // section id, sheet id
  QString type_ = u"unit"_s, dateText_;
  std::vector<Row> rows_;
  QSet<QString> absent_;
  QHash<QString, QString> kept_;
  // what the section's read brought, for presentSection to take
  struct SectionRead {
    std::vector<StudentRecord> students;
    std::vector<Json> sheets, exams;
  };
  std::optional<SectionRead> arrived_;
  std::optional<QString> studentsOf_; // the section the students held belong to
};

} // namespace kavrel::teacher
