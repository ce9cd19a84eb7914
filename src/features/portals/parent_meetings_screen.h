#pragma once
// The parent's parent-teacher meetings: those the teachers set up and those the parent asked
// for, one meeting's details, and the request sheet for a meeting within school hours.
#include "core/academic/school_hours.h"
#include "core/academic/teaching_grid.h"
#include "core/api/erp_api.h"
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/portals/family_page.h"
#include "features/portals/parent_data.h"

#include <QDateTime>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PlatformTapField;
}

namespace kavrel::portals {

inline constexpr int ptmMinutes = 30;

// The calendar part of the check of a wished-for moment against now, both on the school clock.
std::optional<QString> ptmRequestTimeProblem(const QDateTime &moment, const QDateTime &now);
// The first problem of a wished-for moment (school wall-clock time), or none.
std::optional<QString> ptmRequestProblem(const QDateTime &moment, const SchoolHours &hours);
QString ptmStatusLabel(const QString &status);
QString ptmModeLabel(const QString &mode);
// Upcoming scheduled meetings first (soonest first), then the rest, latest first.
std::vector<Json> orderedMeetings(std::vector<Json> meetings, const QDateTime &now);

struct TeacherOption {
  QString id, name, what;
};
// One option per staff id, in order of first appearance: the class teacher, then each subject.
std::vector<TeacherOption> teacherOptions(const MyTeachers &teachers);

class PtmRequestSheet : public BottomSheet {
  Q_OBJECT
public:
  PtmRequestSheet(std::vector<ChildInfo> children, QWidget *parent);
  const QString &child() const { return child_; }
  void chooseChild(const QString &id);
  void chooseTeacher(const QString &staffId);
  void setMoment(const QDateTime &wall) { moment_ = wall, redraw(); }
  void setMode(const QString &mode) { mode_ = mode; }
  const std::optional<std::vector<TeacherOption>> &options() const { return options_; }
  QPlainTextEdit *topic() const { return topic_; }
  QLabel *errorLabel() const { return error_; }
  QPushButton *sendButton() const { return send_; }
  QCoro::Task<void> pickMoment();
  QCoro::Task<void> send();
  // The school's hours, read at most once per sheet and shared by every step that needs them.
  QCoro::Task<SchoolHours> schoolHours();

Q_SIGNALS:
  void hoursArrived();

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadTeachers();
  void redraw();
  void setError(std::optional<QString> text);

  std::vector<ChildInfo> children_;
  QString child_;
  std::optional<std::vector<TeacherOption>> options_;
  std::optional<QString> teacher_;
  std::optional<QDateTime> moment_;
  QString mode_ = QStringLiteral("in_person");
  bool sending_ = false;
  bool started_ = false;
  SchoolHours hours_;
  bool hoursStarted_ = false;
  std::optional<SchoolHours> hoursGot_;
  int teacherLoad_ = 0;
  QVBoxLayout *dynamic_;
  QPlainTextEdit *topic_;
  QLabel *error_;
  QPushButton *send_;
};

class ParentMeetingsScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit ParentMeetingsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &meetings() const { return meetings_; }
  const std::vector<ChildInfo> &kids() const { return children_; }
  QCoro::Task<void> request();
  QCoro::Task<void> details(Json meeting);

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  QWidget *row(const Json &meeting);

  std::vector<Json> meetings_;
  std::vector<ChildInfo> children_;
  SchoolHours hours_ = ErpApi::keptSchoolHours().value_or(ErpApi::defaultSchoolHours());
};

} // namespace kavrel::portals
