#pragma once
// The principal's grading and assessment set-up: the grade scale, assessment weightage,
// class-wise rules, promotion criteria and the result and report-card switches of the school's
// "grading_config" document. Edits stay here until "Save Changes", which re-reads the stored
// document, lays the six sections over it, writes it and copies the active bands into the
// school's grading scheme.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/shell/back_handler.h"

#include <optional>

class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kavrel::grading {

class GradingAssessmentScreen : public LoadingScreen, public BackHandler {
  Q_OBJECT
public:
  explicit GradingAssessmentScreen(QWidget *parent = nullptr);

  const std::optional<Json> &document() const { return doc_; }
  bool dirty() const;
  bool saving() const { return saving_; }
  int loadGeneration() const { return generation_; }

  QCoro::Task<void> save();
  QCoro::Task<void> addGrade() { return editGrade(-1); }
  QCoro::Task<void> editGrade(int index);
  QCoro::Task<void> editAssessment(int index);
  QCoro::Task<void> editRule(int index);
  QCoro::Task<void> importBands();
  QCoro::Task<void> exportSetup();
  QCoro::Task<void> previewReport();
  void toggleRow(const char *list, int index);
  void removeRow(const char *list, int index);

  bool handleBack() override;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QCoro::Task<void> leave();
  void redraw();
  void buildSettings();
  void showSaving();
  QString schoolName() const;
  Json &section(const char *key);

  std::optional<Json> doc_;
  QString saved_;
  bool saving_ = false;
  bool leaving_ = false;
  int generation_ = 0;
  QStackedWidget *states_ = nullptr;
  QToolButton *more_ = nullptr;
  QPushButton *saveButton_ = nullptr;
  QWidget *bottom_ = nullptr;
  QVBoxLayout *kpis_ = nullptr, *alerts_ = nullptr, *grades_ = nullptr, *assessments_ = nullptr, *rules_ = nullptr,
              *promotion_ = nullptr, *results_ = nullptr, *reports_ = nullptr;
};

} // namespace kavrel::grading
