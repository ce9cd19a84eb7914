#pragma once
// The class timetable one school day at a time: the student's own, or in family mode the active
// child's, with the weeks, holidays and exam days of the school calendar.
#include "core/values/json.h"
#include "features/portals/family_page.h"

#include <QDate>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>


namespace kavrel::portals {

class ChildScope;

// "6 Jan": the day without a leading zero and the short English month.
QString dayMonth(const QDate &d);

class StudentTimetableScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit StudentTimetableScreen(bool family, QWidget *parent = nullptr);
  ChildScope *children() const { return scope_; }
  int selectedDay() const { return selected_; }
  QDate shownMonday() const { return monday_; }
  int dayCount() const;
  void selectDay(int day);
  void moveWeek(int weeks);
  void thisWeek();

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  QWidget *controls(int days, int day, const QStringList &labels);

  bool family_;
  ChildScope *scope_ = nullptr;
  std::vector<Json> rows_, calendar_, exams_;
  QDate monday_;
  int selected_ = 0;
};

} // namespace kavrel::portals
