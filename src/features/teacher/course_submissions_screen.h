#pragma once
// The hand-ins of one course assignment, each graded here with points out of the assignment's
// maximum. A graded hand-in shows its points and cannot be graded again from this page.
#include "features/common/loading_screen.h"

#include <QHash>
#include <QSet>
#include <memory>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::teacher {

// The assignment's maximum: its `max_points` as a number, 100 when missing or not a number.
double assignmentMax(const Json &assignment);
// The points a new field starts with: the whole number nearest 0.8 × the maximum.
QString defaultPoints(double max);
// Who handed in: the roster's name, else "Student " and the first 8 characters of the id.
QString handInName(const Json &submission, const QHash<QString, QString> &names);

class CourseSubmissionsScreen : public LoadingScreen {
  Q_OBJECT
public:
  CourseSubmissionsScreen(Json assignment, QHash<QString, QString> names, QWidget *parent = nullptr);

  double max() const { return max_; }
  const std::vector<Json> &handIns() const { return handIns_; }
  // Null until the hand-in has been loaded once, or for a graded hand-in on screen.
  QLineEdit *pointsField(const QString &submissionId) const;
  QPushButton *gradeButton(const QString &submissionId) const;
  bool grading(const QString &submissionId) const { return inFlight_.contains(submissionId); }
  QCoro::Task<void> grade(QString submissionId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QWidget *card(const Json &submission, QWidget *host);

  Json assignment_;
  QHash<QString, QString> names_;
  double max_;
  std::shared_ptr<std::vector<Json>> fetched_ = std::make_shared<std::vector<Json>>();
  std::vector<Json> handIns_;
  // Typed points by hand-in id: kept across reloads, so a typed value survives one.
  QHash<QString, QString> points_;
  QSet<QString> inFlight_;
  QHash<QString, QLineEdit *> fields_;
  QHash<QString, QPushButton *> buttons_;
  bool loaded_ = false;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
