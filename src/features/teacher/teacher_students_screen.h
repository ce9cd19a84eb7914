/*
 * Two widgets and two free helpers make up this interface. The list screen plugs into
 * LoadingScreen by overriding fetch() and present(), and its filters sit in separate members, so
 * view, section, gender and search can each change alone. The profile is a plain QWidget with its
 * own load(), and it keeps student, attendance and results in separate optionals, so each part can
 * be present or absent on its own.
 */
#pragma once
// The students of the sections a teacher leads or teaches, with a view switch, filter tiles, a
// search and a class pick; a tap opens the student's read-only profile with this year's
// attendance and the exam results.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/teacher/teacher_data.h"
#include "features/common/loading_screen.h"
#include "features/teacher/teacher_parity.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::teacher {

enum class GenderTile { all, boys, girls };
bool genderMatches(GenderTile tile, const std::optional<QString> &gender);

struct AttendanceTally {
  int present = 0, absent = 0, late = 0, marked = 0;
  // Unset is a different state from 0 percent, so test it before reading the number.
  std::optional<int> percent;
};
AttendanceTally attendanceTally(const std::vector<Json> &rows, const QString &studentId);

class TeacherStudentsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherStudentsScreen(QWidget *parent = nullptr);

  StudentsScope scope() const;
  // the students shown now, in their order
  std::vector<StudentRecord> shown() const;
  void pickView(StudentsView view);
  void pickSection(std::optional<QString> sectionId);
  void setGender(GenderTile gender);
  void setSearch(const QString &text);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  // Ties both lists together, so the optional below holds sections and students at once or
  // neither.
  struct Loaded {
    TeacherSections sections;
    std::vector<StudentRecord> students;
  };
  std::vector<Json> mySections() const;
  void pickClass();
  void redraw();
  void redrawList();

  QVBoxLayout *column_;
  QVBoxLayout *list_ = nullptr;
  std::optional<TeacherSections> sections_;
  std::vector<StudentRecord> students_;
  std::optional<Loaded> fetched_;
  std::optional<QString> picked_;
  QString search_;
  GenderTile gender_ = GenderTile::all;
  std::optional<StudentsView> view_;
};

class TeacherStudentProfileScreen : public QWidget {
  Q_OBJECT
public:
  TeacherStudentProfileScreen(QString studentId, QString classLabel, QWidget *parent = nullptr);
  // An error counts as loaded too, so true here does not promise that a student is there.
  bool loaded() const { return student_.has_value() || error_.has_value(); }
  // An empty list that has arrived also gives true; only an unset optional means that the rows are
  // not in.
  bool attendanceIn() const { return attendance_.has_value(); }
  bool resultsIn() const { return results_.has_value(); }

protected:
  void showEvent(QShowEvent *e) override;

private:
  bool started_ = false;
  QCoro::Task<void> load();
  void redraw();

  QString id_, label_;
  QVBoxLayout *root_;
  QWidget *bar_ = nullptr;
  QVBoxLayout *column_;
  std::optional<Json> student_;
  std::optional<std::vector<Json>> attendance_, results_;
  std::optional<QString> error_;
};

} // namespace kavrel::teacher
