#pragma once
// The student's online subjects: the courses of their own section with how many are ongoing
// and completed, and one course's lessons and assignments, where an answer is handed in.
#include "features/common/loading_screen.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kavrel::courses {

// "completed" or "archived" in any case.
bool courseCompleted(const Json &status);
// The subject's and the teacher's names of a course, those known, or "General".
QString courseSubjectLine(const Json &course, const QHash<QString, QString> &subjects,
                          const QHash<QString, QString> &teachers);

class MyCoursesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MyCoursesScreen(QWidget *parent = nullptr);
  const std::vector<Json> &courses() const { return courses_; }
  bool enrolled() const { return enrolled_; }
  const std::optional<QString> &studentId() const { return studentId_; }
  QWidget *openCourse(const Json &course);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Read {
    std::optional<QString> student;
    bool enrolled = true;
    std::vector<Json> courses;
    QHash<QString, QString> subjects, teachers;
  };
  void redraw();
  std::shared_ptr<Read> read_ = std::make_shared<Read>();
  std::vector<Json> courses_;
  std::optional<QString> studentId_;
  bool enrolled_ = true;
  QHash<QString, QString> subjects_, teachers_;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

class StudentCourseDetailScreen : public LoadingScreen {
  Q_OBJECT
public:
  StudentCourseDetailScreen(Json course, std::optional<QString> studentId, QWidget *parent = nullptr);
  int tab() const { return tab_; }
  void showTab(int tab);
  const std::vector<Json> &lessons() const { return lessons_; }
  const std::vector<Json> &assignments() const { return assignments_; }
  bool handedIn(const QString &assignmentId) const { return handedIn_.contains(assignmentId); }
  // Sends the answer (trimmed; nothing for a blank one) as the student's hand-in.
  QCoro::Task<void> submit(Json assignment, QString answer);
  // The answer sheet, then submit().
  QCoro::Task<void> askAndSubmit(Json assignment);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QWidget *lessonCard(const Json &lesson, QWidget *host);
  QWidget *assignmentCard(const Json &assignment, QWidget *host);

  struct Read {
    std::vector<Json> lessons, assignments;
  };
  Json course_;
  std::optional<QString> studentId_;
  int tab_ = 0;
  std::shared_ptr<Read> read_ = std::make_shared<Read>();
  std::vector<Json> lessons_, assignments_;
  QSet<QString> handedIn_;
  bool loaded_ = false;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::courses
