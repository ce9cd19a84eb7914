/*
 * Lists a teacher's course offerings as cards and opens the attendance register or the marks sheet
 * for the one chosen. fetch() passes the offerings on as one JSON array, present() rebuilds the
 * body from it, and the two buttons on a card carry that offering's courseKey to openAttendance()
 * or openMarks(). Closing the register reads the list again; closing the marks sheet does not, as
 * no line on a card is drawn from marks.
 */
#include "features/college/my_courses_screen.h"

#include "core/net/api_client.h"
#include "features/college/class_attendance_screen.h"
#include "features/college/marks_entry_screen.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

QString offeringLine(const Json &row) {
  return str(at(row, "batch")) + u" · semester "_s + str(at(row, "semester_no")) + u" · "_s + numText(at(row, "credits")) +
         u" credits"_s;
}

QString offeringCounts(const Json &row) {
  // The plural "classes" is passed in full because it is not made by adding an s.
  const qint64 students = wholeOf(at(row, "students")), classes = wholeOf(at(row, "classes"));
  return countText(students, u"student"_s) + u" · "_s + countText(classes, u"class"_s, u"classes"_s) + u" held"_s;
}

MyCollegeCoursesScreen::MyCollegeCoursesScreen(QWidget *parent) : CollegePage(u"My College Courses"_s, parent) {
  setObjectName(u"myCollegeCoursesScreen"_s);
  choices()->addWidget(college_core::lede(
      u"The courses you teach, and to which batch. Record each class's attendance and enter marks from here."_s));
}

void MyCollegeCoursesScreen::openAttendance(const QString &key) {
  // The callback runs after the pushed page closes, when this screen may itself be gone; the
  // QPointer then reads null and no reload is tried.
  QPointer<MyCollegeCoursesScreen> self(this);
  // the classes-held counts follow what was saved or removed there
  pushPage(this, new ClassAttendanceScreen(key), [self] {
    if (self) self->reload();
  });
}

void MyCollegeCoursesScreen::openMarks(const QString &key) { pushPage(this, new CollegeMarksEntryScreen(key)); }

QCoro::Task<Json> MyCollegeCoursesScreen::fetch() {
  ApiClient *api = reader();
  // With no client the answer is an empty array, which present() turns into the empty state
  // instead of cards.
  if (!api) co_return Json::array();
  const std::vector<Json> rows = co_await myCourses(*api);
  co_return Json(rows);
}

void MyCollegeCoursesScreen::present(const Json &data) {
  // present() runs again after a reload, so the old cards go first; otherwise the new ones would
  // be added below them.
  clearLayout(body());
  const std::vector<Json> rows = rowsOf(data);
  if (rows.empty()) {
    showEmpty({.text = u"No courses assigned to you yet. The principal assigns teachers to each course in College, Courses & Credits."_s,
               .icon = KvIcon::document});
    return;
  }
  showContent();
  QPointer<MyCollegeCoursesScreen> self(this);
  for (const Json &row : rows) {
    QVBoxLayout *box = nullptr;
    QWidget *card = college_core::card({}, &box);
    card->setObjectName(u"courseCard"_s);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(plainLine(str(at(row, "code")), nullptr, Kv::brand, 12, 700));
    left->addWidget(strong(str(at(row, "title")), nullptr, 15));
    left->addWidget(faint(offeringLine(row)));
    top->addLayout(left, 1);
    // Compared with JSON true itself: a null or the text "true" counts as not current and gives
    // the grey "Semester 3" kind of pill.
    const bool current = at(row, "current") == Json(true);
    auto *pill = tonePill(current ? u"This semester"_s : u"Semester "_s + str(at(row, "semester_no")), current ? tone::green : tone::grey);
    top->addWidget(pill, 0, Qt::AlignTop);
    box->addLayout(top);
    box->addWidget(plainLine(offeringCounts(row), nullptr, Kv::secondary, 12.5));
    auto *buttons = new QHBoxLayout;
    // Copied into both click handlers, because the row belongs to a local list that ends with
    // present().
    const QString key = courseKey(row);
    auto *attendance = new QPushButton(kvKeyIcon(u"check"_s, kvColor(Kv::white)), u"Attendance"_s);
    attendance->setProperty("kind", u"filled"_s);
    attendance->setAccessibleName(u"Attendance of "_s + str(at(row, "code")));
    connect(attendance, &QPushButton::clicked, this, [self, key] {
      if (self) self->openAttendance(key);
    });
    auto *marks = new QPushButton(kvIcon(KvIcon::award, Kv::brand, 18), u"Marks"_s);
    marks->setProperty("kind", u"outlined"_s);
    marks->setAccessibleName(u"Marks of "_s + str(at(row, "code")));
    connect(marks, &QPushButton::clicked, this, [self, key] {
      if (self) self->openMarks(key);
    });
    buttons->addWidget(attendance, 1);
    buttons->addWidget(marks, 1);
    box->addLayout(buttons);
    body()->addWidget(card);
  }
}

} // namespace kavrel::college_extras
