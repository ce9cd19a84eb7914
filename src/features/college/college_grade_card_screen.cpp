/*
 * Shows one student's record as a page of cards and lets the user register a backlog course for
 * its next attempt. A load runs through fetch, which reads the record, and present, which keeps it
 * in record_ and calls draw. draw rebuilds the whole body from record_ and registering_, so it can
 * run again without a request. registerBacklog posts the registration, reloads on success and
 * draws again, while registering_ blocks a second registration. The free functions turn JSON rows
 * into display texts and touch no widget.
 */
#include "features/college/college_grade_card_screen.h"

#include "core/net/api_client.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// The cell order must match the column list in draw. A course on attempt 2 with no result gives
// its name with " (attempt 2)", its credits and five dashes.
QStringList gradeCardCells(const Json &course) {
  QString name = str(at(course, "code")) + u" "_s + str(at(course, "title"));
  if (intOf(at(course, "attempt")) >= 2) name += u" (attempt "_s + str(at(course, "attempt")) + u")"_s;
  const Json &result = at(course, "result");
  const bool none = !result.is_object() || result.empty();
  const auto mark = [&](const char *key) -> QString { return none || at(result, key).is_null() ? u"—"_s : plain(at(result, key)); };
  QString grade = u"—"_s;
  // Passing needs the JSON boolean true: null, a missing key or the text "true" adds " (not
  // passed)" to the grade.
  if (!none) grade = str(at(result, "grade")) + (at(result, "passed") == Json(true) ? QString() : u" (not passed)"_s);
  return {name, plain(at(course, "credits")), mark("internal"), mark("external"), mark("total"), grade, mark("grade_point")};
}

QString backlogLine(const Json &b) {
  return str(at(b, "code")) + u" "_s + str(at(b, "title")) + u" · semester "_s + str(at(b, "semester_no")) + u" · "_s +
         str(at(b, "attempts")) + (intOf(at(b, "attempts")) >= 2 ? u" attempts"_s : u" attempt"_s);
}

// Empty parts are left out, so no separator stands alone. The university number wins and gets the
// "Reg. " prefix; the admission number stands in for it without one.
QString gradeCardIdentity(const Json &s) {
  QStringList parts;
  for (const char *key : {"programme", "branch", "batch"})
    if (const QString t = str(at(s, key)); !t.isEmpty()) parts << t;
  const QString uni = str(at(s, "university_reg_no"));
  const QString reg = uni.isEmpty() ? str(at(s, "admission_no")) : u"Reg. "_s + uni;
  if (!reg.isEmpty()) parts << reg;
  return parts.join(u" · "_s);
}

CollegeGradeCardScreen::CollegeGradeCardScreen(QString studentId, QWidget *parent)
    : CollegeScreen(u"Grade card"_s, parent), id_(std::move(studentId)) {
  setObjectName(u"collegeGradeCardScreen"_s);
  setLoadingText(u"Loading the grade card"_s);
}

// With no client the result is null, which present turns into an empty object. A failed read
// leaves as the ApiError thrown by readOr.
QCoro::Task<Json> CollegeGradeCardScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  co_return mapOf(co_await readOr(*api, u"/api/erp/college/students/"_s + encodeComponent(id_) + u"/record"_s, u"Could not load the grade card."_s));
}

void CollegeGradeCardScreen::present(const Json &data) {
  record_ = mapOf(data);
  draw();
}

void CollegeGradeCardScreen::draw() {
  clearLayout(body());
  // Emptied together with the layout, because registerBacklog walks this list and must not meet
  // buttons from an earlier draw.
  backlogButtons_.clear();
  const Json student = mapOf(at(record_, "student"));
  const std::vector<Json> backlogs = rowsOf(at(record_, "backlogs"));
  QVBoxLayout *head = nullptr;
  QWidget *c = card({}, &head);
  head->addWidget(plainLine(u"GRADE CARD"_s, nullptr, Kv::muted, 11, 700));
  head->addWidget(plainLine(str(at(student, "name")), nullptr, Kv::ink, 20, 700));
  head->addWidget(plainLine(gradeCardIdentity(student), nullptr, Kv::muted, 12.5));
  head->addWidget(new KpiRow({new KpiTile(u"CGPA"_s, gpa(at(record_, "cgpa"))),
                              new KpiTile(u"Credits earned"_s, plain(at(record_, "credits_earned"))),
                              new KpiTile(u"Backlogs"_s, QString::number(backlogs.size()))}));
  body()->addWidget(c);
  QPointer<CollegeGradeCardScreen> self(this);
  if (!backlogs.empty()) {
    auto *box = new QFrame;
    box->setObjectName(u"backlogs"_s);
    box->setStyleSheet(u"QFrame#backlogs{background:#FFF1F2;border:1px solid #FBD5DC;border-radius:14px;}"_s);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->addWidget(plainLine(u"Courses still to clear"_s, box, Kv::danger, 14, 700));
    for (const Json &b : backlogs) {
      auto *row = new QHBoxLayout;
      row->addWidget(plainLine(backlogLine(b), box, Kv::ink, 13), 1);
      auto *go = new QPushButton(u"Register next attempt"_s, box);
      go->setProperty("kind", u"outlined"_s);
      go->setStyleSheet(u"color:#E11D48;"_s);
      go->setAccessibleName(u"Register next attempt of "_s + str(at(b, "code")));
      // The reload inside registerBacklog can draw while registering_ is still true; buttons made
      // then start disabled and the closing draw enables them.
      go->setEnabled(!registering_);
      const QString course = str(at(b, "course_id"));
      connect(go, &QPushButton::clicked, this, [self, course] {
        if (self) self->registerBacklog(course);
      });
      backlogButtons_ << go;
      row->addWidget(go);
      col->addLayout(row);
    }
    body()->addWidget(box);
  }
  const std::vector<Json> semesters = rowsOf(at(record_, "semesters"));
  if (semesters.empty()) body()->addWidget(new Note(u"No courses yet."_s));
  const QStringList columns{u"Course"_s, u"Credits"_s, u"Internal"_s, u"External"_s, u"Total"_s, u"Grade"_s, u"Points"_s};
  for (const Json &s : semesters) {
    QVBoxLayout *box = nullptr;
    QWidget *sc = card({}, &box);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(u"Semester "_s + str(at(s, "semester_no")), nullptr, Kv::ink, 14, 700), 1);
    QLabel *right = plainLine(u"SGPA "_s + gpa(at(s, "sgpa")) + u" · credits "_s + plain(at(s, "credits_earned")) + u"/"_s +
                                  plain(at(s, "credits_registered")),
                              nullptr, Kv::secondary, 12.5);
    right->setAlignment(Qt::AlignRight);
    top->addWidget(right);
    box->addLayout(top);
    QList<QStringList> rows;
    for (const Json &course : rowsOf(at(s, "courses"))) rows << gradeCardCells(course);
    box->addWidget(new KvTable(columns, rows));
    body()->addWidget(sc);
  }
}

// The course id is taken by value because the coroutine goes on after the click handler has
// returned.
QCoro::Task<void> CollegeGradeCardScreen::registerBacklog(QString courseId) {
  if (registering_) co_return;
  registering_ = true;
  for (QPushButton *b : backlogButtons_) b->setEnabled(false);
  Json body = Json::object();
  body["student_id"] = ss(id_);
  body["course_id"] = ss(courseId);
  QPointer<CollegeGradeCardScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("POST", u"/api/erp/college/registrations/backlog"_s, body, u"Could not register"_s);
  // The screen may have been closed during the request; from here on its members may be used only
  // if it still exists.
  if (!self) co_return;
  if (reply) {
    showSnack(this, u"Registered for attempt "_s + str(at(*reply, "attempt")));
    // registering_ stays true until the new record is in, so the old backlog rows cannot be
    // registered again in between.
    co_await reload();
    if (!self) co_return;
  }
  // Success and failure both end here. After a failure sendWrite has already shown the message,
  // and this redraw makes the buttons usable again.
  registering_ = false;
  draw();
}

} // namespace kavrel::college_core
