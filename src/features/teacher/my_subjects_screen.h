#pragma once
// The subjects the teacher teaches, class by class, with the sections taught and whether the
// board's syllabus is in the syllabus bank; a subject opens its syllabus and the teacher's
// courses for it.
#include "features/common/loading_screen.h"
#include "features/shell/route_table.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_desk_rules.h"

#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace kavrel::teacher {

// The courses area's course page (a course map and a context label); none until it registers.
void registerCourseDetail(std::function<QWidget *(Json course, QString label)> builder);

class MySubjectsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MySubjectsScreen(QWidget *parent = nullptr);
  const std::vector<SubjectRow> &rows() const { return rows_; }
  void openRow(const SubjectRow &row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Couldn't load the subjects you teach."_s; }

private:
  void redraw();
  struct Loaded {
    std::vector<SubjectRow> rows;
    std::optional<Json> context;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  std::vector<SubjectRow> rows_;
  std::optional<Json> context_;
  bool loaded_ = false;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

class SubjectCoursesTab;

class SubjectDetailScreen : public QWidget {
  Q_OBJECT
public:
  SubjectDetailScreen(QString subjectId, QString classId, QString subjectName, std::optional<Json> context,
                      QWidget *parent = nullptr);
  int tab() const { return tab_; }
  void showTab(int tab);
  QString title() const;

private:
  QCoro::Task<void> loadContext();
  QCoro::Task<void> loadSyllabus();
  void redraw();
  std::optional<std::pair<Json, Json>> found() const; // subject, class

  QString subjectId_, classId_, subjectName_;
  std::optional<Json> context_;
  bool contextLoading_ = true;
  std::optional<Json> syllabus_;
  bool syllabusLoading_ = false, syllabusFailed_ = false;
  int tab_ = 0;
  QVBoxLayout *column_ = nullptr;
  class QLabel *title_ = nullptr;
  class QLabel *subtitle_ = nullptr;
};

// The teacher's own courses for one subject, and the way to create one.
class SubjectCoursesTab : public QWidget {
  Q_OBJECT
public:
  SubjectCoursesTab(QString subjectId, QString subjectLabel, QWidget *parent = nullptr);
  QCoro::Task<void> load();
  QCoro::Task<void> create();
  const std::vector<Json> &courses() const { return courses_; }
  // The create dialog's section choices (id, label).
  std::vector<std::pair<QString, QString>> offer() const;
  QString sectionLabel(const Json &course) const;

private:
  void redraw();
  QString subjectId_, label_;
  std::vector<Json> courses_;
  std::optional<TeacherSections> sections_;
  bool loading_ = true;
  std::optional<QString> error_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
