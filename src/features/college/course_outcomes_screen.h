#pragma once
// The principal's course outcomes of one course, how strongly each serves the programme's
// outcomes (3 high, 2 medium, 1 low) and which assessment components test each. Outcomes are
// saved before they are mapped: while they differ from the saved ones the mapping is hidden.
#include "features/college/programme_outcomes_screen.h"

#include <QStringList>

namespace kavrel::college_extras {

// "Sem 3 · FA301 Costing".
QString courseChoiceLabel(const Json &course);
// The rows differ from the saved outcomes: count, ids, the texts as typed, the Bloom level.
bool outcomesDirty(const std::vector<OutcomeRow> &rows, const Json &saved);
// The mapping body: cells above 0 in the order they were set, every component's ticks.
using Matrix = std::vector<std::pair<QString, int>>;
using Ticks = std::vector<std::pair<QString, QStringList>>;
Json mappingBody(const Matrix &matrix, const Ticks &ticks);

class CourseOutcomesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit CourseOutcomesScreen(QWidget *parent = nullptr);
  const std::vector<OutcomeRow> &rows() const { return rows_; }
  std::optional<QString> selectedCourse() const { return course_; }
  bool dirty() const;
  QPushButton *saveButton() const { return save_; }
  QPushButton *saveMappingButton() const { return saveMap_; }
  void chooseProgramme(const QString &id);
  void chooseCourse(const QString &id);
  void add();
  void removeRow(QWidget *editor);
  void setStrength(const QString &coId, const QString &poId, int strength);
  void setTick(const QString &componentId, const QString &coId, bool on);
  int strength(const QString &coId, const QString &poId) const;
  QCoro::Task<void> saveOutcomes();
  QCoro::Task<void> saveMapping();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> loadCourses();
  QCoro::Task<void> loadObe();
  void apply(const Json &record);
  void appendRow(OutcomeRow row, const Json &record);
  void dropRecord();
  void drawPickers();
  void drawMapping();
  void refreshState();
  Json saved() const { return at(record_, "outcomes"); }

  std::vector<Json> programmes_, courses_;
  std::optional<QString> programme_, course_;
  Json record_;
  std::vector<OutcomeRow> rows_;
  Matrix matrix_;
  Ticks ticks_;
  quint64 ticket_ = 0;
  bool courseLoading_ = false, savingOutcomes_ = false, savingMap_ = false, shownDirty_ = false;
  QVBoxLayout *pickers_;
  QWidget *busyLine_;
  QWidget *cosCard_;
  QWidget *rowsNote_;
  QVBoxLayout *rowsBox_;
  Banner *banner_;
  QWidget *mappingCard_;
  QVBoxLayout *mappingBox_;
  QPushButton *save_, *saveMap_;
};

} // namespace kavrel::college_extras
