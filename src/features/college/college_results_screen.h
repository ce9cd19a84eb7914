#pragma once
// One batch semester's results: processed from the marks by the server, checked student by
// student, published, and exported.
#include "features/college/college_kit.h"

#include <QStringList>

class QPushButton;
class QToolButton;

namespace kavrel::college_core {

// Every course code of the students' courses, in first-seen order.
QStringList resultCourseCodes(const Json &reply);
// The result of `code` in a student row (the last course of that code decides), or null.
Json courseResult(const Json &student, const QString &code);
qint64 pendingResults(const Json &reply);
QString processedText(const Json &reply);
QStringList resultsHeader(const QStringList &codes);
QList<QStringList> resultsRows(const Json &reply, const QStringList &codes);

class CollegeResultsScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeResultsScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  QPushButton *processButton() const { return process_; }
  QPushButton *publishButton() const { return publish_; }
  QCoro::Task<void> process();
  QCoro::Task<void> publish();
  QCoro::Task<void> exportResults();
  // The student's grade card on top; the results are read again when it closes.
  QCoro::Task<void> openCard(QString studentId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void picked(QString batch, std::optional<int> semester);
  void draw();
  void refreshState();

  BatchSemesterPicker *picker_;
  QVBoxLayout *missingBox_;
  QString batchId_;
  std::optional<int> semester_;
  Json reply_;
  std::vector<Json> missing_;
  QPushButton *process_, *publish_;
  QToolButton *export_;
  bool busyWriting_ = false;
};

} // namespace kavrel::college_core
