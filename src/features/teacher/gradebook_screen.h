#pragma once
// One taught section's formal exam marks, one subject at a time, as the server gives them, with
// the section's class-test sheets and the ways into exam and class-test mark entry.
#include "core/values/json.h"
#include "features/teacher/teacher_data.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::teacher {

// A mark or maximum as the gradebook shows it: whole, else one decimal; "" when not a number.
QString gradebookFigure(const Json &value);
// The exams of a section: the section's and its class's lists, other sections' dropped, one per
// id, latest first.
std::vector<Json> gradebookExams(const std::vector<Json> &ofSection, const std::vector<Json> &ofClass,
                                 const QString &sectionId);
// The distinct subject names of the result rows, sorted.
QStringList gradebookSubjectNames(const std::vector<Json> &results);

class GradebookScreen : public QWidget {
  Q_OBJECT
public:
  explicit GradebookScreen(QWidget *parent = nullptr);

  bool busy() const { return busy_; }
  std::optional<QString> error() const { return error_; }
  std::optional<QString> sectionId() const { return sectionId_; }
  std::optional<QString> examId() const { return examId_; }
  const std::vector<Json> &exams() const { return exams_; }
  const std::vector<Json> &sheets() const { return sheets_; }
  QString subject() const { return subject_; }

  void chooseSection(const QString &id);
  void chooseSubject(const QString &name);
  QCoro::Task<void> loadResults(QString examId);
  QCoro::Task<void> refresh();
  void openSheet(std::optional<Json> sheet);
  void enterExamMarks();

protected:
  void keyPressEvent(QKeyEvent *e) override;

protected:
  void showEvent(QShowEvent *e) override;

private:
  bool started_ = false;
  QCoro::Task<void> boot(bool fresh);
  QCoro::Task<void> loadExams(bool fresh);
  QCoro::Task<void> reloadSheets();
  void setResults(std::vector<Json> rows);
  std::optional<Json> exam() const;
  void redraw();

  QVBoxLayout *column_;
  std::optional<TeacherSections> sections_;
  std::optional<QString> sectionId_, examId_, error_;
  std::vector<Json> exams_, results_, sheets_;
  QString subject_;
  bool busy_ = true;
};

} // namespace kavrel::teacher
