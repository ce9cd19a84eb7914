#pragma once
// A teacher's marks of a formal exam, one subject paper at a time: pick an exam of a section
// taught, pick its paper, type marks, tick absentees, add remarks, and save only the rows that
// changed. Marks outside 0 to the paper's maximum, or not numbers, block the save and the
// first such student is named; a locked sheet cannot be edited.
#include "core/net/generation.h"
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/teacher/teacher_data.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
class Note;
}

namespace kavrel::teacher {

class TeacherMarkModel;

class TeacherMarksScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherMarksScreen(QWidget *parent = nullptr);

  const std::vector<Json> &exams() const { return exams_; }
  const std::vector<Json> &papers() const { return papers_; }
  bool examsLoading() const { return examsLoading_; }
  bool papersLoading() const { return papersLoading_; }
  bool sheetLoading() const { return paperId_ && busy(); }
  bool saving() const { return saving_; }
  bool noStaff() const { return noStaff_; }
  std::optional<QString> loadError() const { return error(); }
  bool sheetLoaded() const { return sheet_.has_value(); }
  TeacherMarkModel *model() const { return model_; }
  QTableView *table() const { return table_; }
  QPushButton *saveButton() const { return save_; }
  QLabel *barMessage() const { return message_; }
  QString bannerText() const;
  // Whom the open sheet is for: class and section, exam and subject.
  QString sheetHeading() const;
  // An exam as the picker names it: its name and whom it is for.
  QString examLabel(const Json &exam) const;
  std::vector<Json> changedRows() const;
  double maximum() const;
  bool locked() const;

  void pickExam(std::optional<QString> examId);
  QCoro::Task<void> loadSheet(QString paperId);
  QCoro::Task<void> save();

protected:
  // The sheet of the chosen paper; nothing before a paper is chosen.
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  void showEvent(QShowEvent *e) override;

private:
  bool examsAsked_ = false;
  QCoro::Task<void> loadExams();
  QCoro::Task<void> loadPapers(QString examId);
  std::optional<Json> selectedExam() const;
  std::optional<Json> selectedPaper() const;
  void redrawPickers();
  void redraw();

  QVBoxLayout *pickers_;
  QWidget *card_;
  Note *noStaffNote_;
  QWidget *sheetPage_;
  QLabel *heading_;
  QLabel *banner_;
  QTableView *table_;
  TeacherMarkModel *model_;
  QWidget *bar_;
  QLabel *message_;
  QPushButton *save_;

  bool noStaff_ = false, examsLoading_ = true, papersLoading_ = false, saving_ = false;
  TeacherSections taught_;
  std::vector<Json> exams_, papers_;
  std::optional<QString> examId_, paperId_;
  std::optional<Json> sheet_, fetched_;
  size_t shownExamCount_ = size_t(-1), shownPaperCount_ = size_t(-1);
  Generation papersLoad_;
};

} // namespace kavrel::teacher
