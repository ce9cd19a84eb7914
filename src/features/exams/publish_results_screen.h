#pragma once
// The office's switch for what families see of an exam: results published or held back, one
// exam at a time or every held-back result of the scope at once.
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::exams {

class SectionExamPicker;

class PublishResultsScreen : public QWidget {
  Q_OBJECT
public:
  explicit PublishResultsScreen(QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false);
  QCoro::Task<void> toggleOne(Json exam);
  QCoro::Task<void> publishAll();
  void chooseSection(std::optional<QString> id, QString label);
  const Json &exams() const { return exams_; }
  QPushButton *publishAllButton() const { return all_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<Json> fetchExams();
  void presentExams(const Json &data);
  void redraw();
  // A label that names no section leaves no scope: "all" would mean the whole school.
  bool scopeKnown() const { return !label_ || sectionId_.has_value(); }

  SectionExamPicker *picker_;
  LoadingPanel *panel_;
  QVBoxLayout *list_;
  QPushButton *all_;
  Json exams_ = Json::array();
  std::optional<QString> sectionId_, label_;
  bool busy_ = false, started_ = false, fresh_ = false;
};

} // namespace kavrel::exams
