#pragma once
// A college teacher's own course offerings, each with its semester, credits, registered
// students and classes held, opening the attendance register or marks entry for it.
#include "features/college/extras_kit.h"

class QPushButton;

namespace kavrel::college_extras {

// "BCOM 24–27 · semester 3 · 4 credits".
QString offeringLine(const Json &row);
// "1 student · 12 classes held".
QString offeringCounts(const Json &row);

class MyCollegeCoursesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit MyCollegeCoursesScreen(QWidget *parent = nullptr);
  // What a card's buttons open: the register (the list reads again when it is closed) or marks.
  void openAttendance(const QString &key);
  void openMarks(const QString &key);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
};

} // namespace kavrel::college_extras
