#pragma once
// The office's switch for an exam's date sheet: published to students and parents, or back in
// draft. Class, section and exam are picked in turn; the papers are listed, not edited.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::exams {

// "2027-01-18 · 09:30:00–10:30:00 · Room 105", empty parts left out.
QString schedulePaperDetail(const Json &paper);
// Max marks, then " / " and the pass marks when there are any.
QString schedulePaperMarks(const Json &paper);

class PublishScheduleScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PublishScheduleScreen(QWidget *parent = nullptr);

  QCoro::Task<void> boot() { return reload(); }
  void pickClass(const QString &id);
  void pickSection(const QString &id);
  void pickExam(const QString &id);
  QCoro::Task<void> loadExams();
  QCoro::Task<void> loadPapers();
  QCoro::Task<void> toggle(bool publish);
  std::optional<Json> exam() const;
  const Json &papers() const { return papers_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();

  Json classes_ = Json::array(), sections_ = Json::array(), exams_ = Json::array(), papers_ = Json::array();
  std::optional<QString> classId_, sectionId_, examId_;
  bool loading_ = false, busy_ = false;
  QVBoxLayout *body_;
};

} // namespace kavrel::exams
