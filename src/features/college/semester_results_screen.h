#pragma once
// A college student's results as the college publishes them (or, for a parent, the active
// child's): the grade card with CGPA, credits and backlogs, each semester's SGPA and course
// grades, the supplementary exams still to sit and this semester's attendance per course.
#include "features/college/extras_kit.h"

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::college_extras {

struct AttendanceLook {
  QString label;
  Argb labelColour, barColour;
};
// The look of an attendance status; anything unknown is "none".
AttendanceLook attendanceLook(const QString &status);
// The courses below the minimum when the rule is enforced, as the banner says it; empty
// otherwise.
QString shortageBanner(const Json &attendance);
// "FA101 Financial Accounting · semester 1 · 2 attempts".
QString backlogLine(const Json &backlog);
// "12 Jun 2025 · 10:00–13:00 · Hall B".
QString supplementaryWhen(const Json &row);
// Semesters, the latest first.
std::vector<Json> semestersLatestFirst(const Json &results);
// "SGPA 8.00 · credits 20/22", or "Results not published yet" when no course has a result.
QString semesterSummary(const Json &semester);
// "4 credits · internal 32 · external 48 · total 80".
QString courseMarksLine(const Json &course);

// The fill of an attendance bar and its minimum's marker, as shares of the track (0 to 1).
double barShare(std::optional<double> percent);

class SemesterResultsScreen : public CollegePage {
  Q_OBJECT
public:
  explicit SemesterResultsScreen(bool family, QWidget *parent = nullptr);
  bool family() const { return family_; }
  portals::ChildScope *scope() const { return scope_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *gradeCard(const Json &results);
  QWidget *attendanceCard(const Json &attendance);
  QWidget *supplementaryCard(const std::vector<Json> &rows);
  bool family_;
  portals::ChildScope *scope_ = nullptr;
};

} // namespace kavrel::college_extras
