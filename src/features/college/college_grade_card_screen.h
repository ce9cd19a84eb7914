#pragma once
// One student's grade card over every semester: identity, CGPA and credits, the courses still
// to clear with a registration for the next attempt, and each semester's course results.
#include "features/college/college_kit.h"

#include <QStringList>

class QPushButton;

namespace kavrel::college_core {

// The cells of one course line: Course, Credits, Internal, External, Total, Grade, Points.
QStringList gradeCardCells(const Json &course);
QString backlogLine(const Json &backlog);
QString gradeCardIdentity(const Json &student);

class CollegeGradeCardScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeGradeCardScreen(QString studentId, QWidget *parent = nullptr);
  QString studentId() const { return id_; }
  QCoro::Task<void> registerBacklog(QString courseId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  QString id_;
  Json record_;
  bool registering_ = false;
  QList<QPushButton *> backlogButtons_;
};

} // namespace kavrel::college_core
