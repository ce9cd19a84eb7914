#pragma once
// Who teaches a student: the class teacher and each subject's teachers, with a message and a
// rating beside each main teacher. The student's own class, or in family mode the active child's.
#include "core/academic/teaching_grid.h"
#include "features/portals/family_page.h"

#include <map>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::portals {

class ChildScope;

// The signed-in user's ratings by staff id; a later item of a teacher wins. Ratings are read as
// real numbers (4.0 and 4.5 count), anything else is left out.
std::map<QString, double> teacherRatings(const std::vector<Json> &items);
// "4" for a whole rating, "4.5" otherwise.
QString ratingText(double rating);
// "Subject teacher", "Co-teacher", "Lab", or the role as it comes.
QString teacherRoleLabel(const QString &role);

class MyTeachersScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit MyTeachersScreen(bool family, QWidget *parent = nullptr);
  ChildScope *children() const { return scope_; }
  const std::optional<MyTeachers> &teachers() const { return teachers_; }
  const std::map<QString, double> &ratings() const { return ratings_; }
  void onRated(const QString &staffId, double rating);

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  QWidget *actions(const MyTeacher &t, const QString &line);

  bool family_;
  ChildScope *scope_ = nullptr;
  std::optional<MyTeachers> teachers_;
  std::map<QString, double> ratings_;
};

} // namespace kavrel::portals
