#pragma once
// Who sat each paper of an exam: one card per paper with a line per student, marked present or
// absent and saved whole, or only shown.
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::exams {

// Paper id -> (student id -> status), both in the order they were first set.
using PaperStatuses = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

class ExamAttendanceScreen : public QWidget {
  Q_OBJECT
public:
  explicit ExamAttendanceScreen(bool viewOnly, QWidget *parent = nullptr);

  QCoro::Task<void> boot();
  void chooseClass(const QString &id);
  QCoro::Task<void> chooseSection(const QString &id);
  QCoro::Task<void> chooseExam(const QString &id);
  QCoro::Task<void> loadSheet();
  void mark(const QString &paperId, const QString &studentId, const QString &status);
  void markAll(const QString &paperId, const QString &status);
  QCoro::Task<void> save();

  int taken() const;
  std::optional<QString> statusOf(const QString &paperId, const QString &studentId) const;
  // The save body's entries, in the order they are sent.
  Json entries() const;
  const std::vector<Json> &papers() const { return papers_; }
  const std::vector<Json> &rows() const { return rows_; }
  bool viewOnly() const { return viewOnly_; }
  bool saving() const { return saving_; }
  bool sheetLoading() const;

protected:
  void showEvent(QShowEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  bool cardWide() const;
  QCoro::Task<Json> fetchClasses();
  QCoro::Task<Json> fetchSheet();
  void presentSheet(const Json &data);
  void clearFailure();
  void redraw();
  QWidget *pickers();
  QWidget *paperCard(const Json &paper);
  QWidget *cell(const QString &paperId, const QString &studentId);
  std::vector<std::pair<QString, QString>> *statusesOf(const QString &paperId);

  bool viewOnly_;
  LoadingPanel *bootPanel_, *sheetPanel_;
  QVBoxLayout *pickers_, *cards_;
  std::vector<Json> classes_, sections_, exams_, papers_, rows_;
  std::optional<QString> classId_, sectionId_, examId_, sheetExamId_;
  PaperStatuses statuses_;
  bool drawnWide_ = false;
  bool saving_ = false, started_ = false;
  std::uint64_t examsAsked_ = 0;
};

// "5 Mar", or "No date".
QString attendancePaperDate(const Json &paper);

} // namespace kavrel::exams
