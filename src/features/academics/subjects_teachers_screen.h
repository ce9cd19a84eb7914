#pragma once
// The principal's page of who teaches each subject in each section of a class: the subject
// teacher, co-teachers and lab teachers, set and ended one request at a time, each followed by
// a fresh read of the class's grid; and the old name-based mappings nobody matched.
#include "core/academic/teaching_grid.h"
#include "features/common/loading_screen.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace kavrel {
class KvComboBox;
}

namespace kavrel::academics {

class SubjectsTeachersScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SubjectsTeachersScreen(QWidget *parent = nullptr);

  const std::optional<QString> &chosenClass() const { return classId_; }
  const std::optional<TeachingGrid> &grid() const { return grid_; }
  const std::vector<Json> &classes() const { return classes_; }
  void chooseClass(const QString &id);
  QCoro::Task<void> setPrimary(QString sectionId, QString subjectId);
  QCoro::Task<void> addOther(QString sectionId, QString subjectId);
  QCoro::Task<void> end(QString assignmentId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QCoro::Task<void> loadGrid(bool quiet);
  QCoro::Task<void> loadUnmatched();
  // Sends one change; then the sentence and a quiet reload, or the server's refusal (else `fallback`).
  QCoro::Task<void> change(std::function<QCoro::Task<Json>()> request, QString fallback, QString done);
  void redrawBar();
  void redrawGrid();
  void redrawUnmatched();
  QWidget *sectionCard(const TeachingGrid::Section &s, const std::vector<TeachingGrid::Subject> &subjects);
  QWidget *cell(const TeachingGrid::Section &s, const TeachingGrid::Subject &subject, QWidget *parent);
  QString className() const;

  std::vector<Json> classes_;
  std::vector<ActiveTeacher> teachers_;
  std::optional<QString> classId_;
  std::optional<TeachingGrid> grid_;
  bool gridBusy_ = false;
  std::optional<QString> gridError_;
  std::optional<QString> savingCell_;
  bool acting_ = false;
  bool showAll_ = false;
  std::vector<UnmatchedMapping> unmatched_;
  bool empty_ = false;

  QWidget *bar_;
  QWidget *gridBox_;
  QWidget *unmatchedBox_;
};

} // namespace kavrel::academics
