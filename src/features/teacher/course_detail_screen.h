#pragma once
// One of the teacher's courses: its lessons, its assignments and the roster of its section,
// with a lesson published or an assignment added from here.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <memory>

class QVBoxLayout;

namespace kavrel::teacher {

class CourseSubmissionsScreen;

bool courseIsActive(const Json &course);
// "100" for 100 or 100.0, "12.5" for 12.25 rounded to one decimal, "—" for no number.
QString pointsText(const Json &value);
// The new-assignment body's points: the typed number as typed (integer or decimal), else 100.
Json maxPointsOf(const QString &typed);
// A typed maximum past the bound of marks, which is never sent: its sentence.
std::optional<QString> maxPointsProblem(const QString &typed);

class CourseDetailScreen : public LoadingScreen {
  Q_OBJECT
public:
  CourseDetailScreen(Json course, QString context, QWidget *parent = nullptr);

  int tab() const { return tab_; }
  void showTab(int tab);
  const Json &course() const { return course_; }
  const std::vector<Json> &lessons() const { return lessons_; }
  const std::vector<Json> &assignments() const { return assignments_; }
  QCoro::Task<void> addLesson(QString title, QString body);
  QCoro::Task<void> addAssignment(QString title, QString maxPoints);
  // The hand-ins of one assignment, named by the roster of the course's section.
  CourseSubmissionsScreen *openSubmissions(const Json &assignment);
  QHash<QString, QString> rosterNames() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load this course."_s; }

private:
  void redraw();
  QCoro::Task<void> askLesson();
  QCoro::Task<void> askAssignment();
  QString id() const;
  std::optional<QString> sectionId() const;

  struct Loaded {
    std::optional<Json> course;
    std::vector<Json> lessons, assignments;
    std::vector<StudentRecord> roster;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  Json course_;
  QString context_;
  int tab_ = 0;
  std::vector<Json> lessons_, assignments_;
  std::vector<StudentRecord> roster_;
  bool loaded_ = false;
  bool readOnce_ = false;
  QWidget *add_ = nullptr;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
