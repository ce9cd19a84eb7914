#pragma once
// One taught section's formal exam marks, one subject at a time, as the server gives them, with
// the section's class-test sheets and the ways into exam and class-test mark entry.
#include "core/values/json.h"
#include "features/common/loading_panel.h"
#include "features/teacher/teacher_data.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
class PlatformAddButton;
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

class GradebookScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit GradebookScreen(QWidget *parent = nullptr);

  // the sections or the marks are being read
  bool busy() const { return LoadingScreen::busy() || marks_->busy(); }
  std::optional<QString> sectionId() const { return sectionId_; }
  std::optional<QString> examId() const { return examId_; }
  const std::vector<Json> &exams() const { return exams_; }
  const std::vector<Json> &sheets() const { return sheets_; }
  QString subject() const { return subject_; }
  // The marks below the choices, read on their own so that a failed read leaves the choices, the
  // sheets and "Change exam" in place.
  LoadingPanel *marks() const { return marks_; }

  void chooseSection(const QString &id);
  void chooseSubject(const QString &name);
  QCoro::Task<void> loadResults(QString examId);
  void openSheet(std::optional<Json> sheet);
  void enterExamMarks();

protected:
  // The teacher's sections, read until they have been once; then the chosen section's marks.
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  // What the marks read: a section's exams (the newest with marks tried first) or one exam's results.
  struct MarksAsk {
    QString sectionId, classId;
    std::optional<QString> examId;
  };
  struct MarksGot {
    std::optional<std::vector<Json>> sheets, exams; // read with a section's exams
    std::optional<QString> examId;
    std::vector<Json> results;
  };
  QCoro::Task<void> askMarks(std::optional<MarksAsk> ask, bool fresh);
  QCoro::Task<Json> fetchMarks(std::optional<MarksAsk> ask, bool fresh);
  QCoro::Task<void> askExams(bool fresh);
  QCoro::Task<void> reloadSheets();
  void apply(MarksGot got);
  void setResults(std::vector<Json> rows);
  std::optional<Json> exam() const;
  void redraw();
  void redrawMarks();

  QVBoxLayout *column_;
  QVBoxLayout *controls_;
  LoadingPanel *marks_;
  QVBoxLayout *marksColumn_;
  std::optional<MarksAsk> ask_;
  bool askFresh_ = false;
  std::optional<MarksGot> got_;
  PlatformAddButton *add_;
  std::optional<TeacherSections> sections_, fetched_;
  std::optional<QString> sectionId_, examId_;
  std::vector<Json> exams_, results_, sheets_;
  QString subject_;
};

} // namespace kavrel::teacher
