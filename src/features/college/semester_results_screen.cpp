/*
 * Shows one student's results, supplementary exams and attendance, for the student or for a
 * parent's active child. The free functions turn JSON rows into the sentences, order and bar
 * shares that the cards display. fetch settles whose records to read, starts three reads together
 * and packs the replies into one object; present takes that object apart and builds the cards from
 * top to bottom. In family mode a ChildScope names the active child and calls reload through its
 * callback, so fetch stamps the reply with the child's id and present drops a reply that no longer
 * matches.
 */
#include "features/college/semester_results_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/share_track.h"
#include "features/portals/child_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb red = opaque(0xE11D48);

// Hands back the widget and, through the pointer, its layout, so callers can fill a borderless
// column. The pointer must not be null. The widget has no parent until the caller adds it to a
// layout.
QWidget *column(QVBoxLayout **into, int spacing = 4) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  *into = col;
  return w;
}

} // namespace

// The first colour is for the label and the second for the bar. A backlog attempt and the fallback
// share both colours, so only the label separates them.
AttendanceLook attendanceLook(const QString &status) {
  if (status == u"ok") return {u"Eligible"_s, opaque(0x047857), opaque(0x10B981)};
  if (status == u"condoned") return {u"Shortage condoned"_s, opaque(0x0369A1), opaque(0x0EA5E9)};
  if (status == u"condonable") return {u"Short: may be condoned"_s, opaque(0xB45309), opaque(0xF59E0B)};
  if (status == u"detained") return {u"Detained"_s, opaque(0xE11D48), opaque(0xF43F5E)};
  if (status == u"exempt") return {u"Backlog attempt"_s, opaque(0x6B7690), opaque(0xCBD5E1)};
  return {u"No classes yet"_s, opaque(0x6B7690), opaque(0xCBD5E1)};
}

QString shortageBanner(const Json &attendance) {
  const Json rule = college_core::mapOf(at(attendance, "rule"));
  // The flag has to be a JSON true; a missing rule or any other value gives no banner.
  if (at(rule, "enforce") != Json(true)) return {};
  QStringList codes;
  for (const Json &c : rowsOf(at(attendance, "courses"))) {
    const QString status = str(at(c, "status"));
    // A course already condoned is left out, as the sentence warns only of exams that are still
    // barred.
    if (status == u"condonable" || status == u"detained") codes << str(at(c, "code"));
  }
  if (codes.isEmpty()) return {};
  // With a minimum of 75 and the codes FA101 and FA102 this reads "Below 75% in FA101, FA102", and
  // the ending says "these courses". A single code turns it into "this course".
  return u"Below "_s + numText(numberOf(at(rule, "minimum")).value_or(0)) + u"% in "_s + codes.join(u", "_s) +
         u". Unless the college condones it, the exam in "_s + (codes.size() == 1 ? u"this course"_s : u"these courses"_s) +
         u" cannot be taken."_s;
}

// A missing attempts value counts as 0 and so takes the plural, "0 attempts"; only exactly 1 takes
// the singular.
QString backlogLine(const Json &backlog) {
  const qint64 attempts = wholeOf(at(backlog, "attempts"));
  return str(at(backlog, "code")) + u" "_s + str(at(backlog, "title")) + u" · semester "_s + str(at(backlog, "semester_no")) +
         u" · "_s + QString::number(attempts) + (attempts == 1 ? u" attempt"_s : u" attempts"_s);
}

// An end time is used only when there is a start time, so a row never shows a closing hour alone.
// Missing parts are skipped with their separators; a missing date still leaves a dash in front.
QString supplementaryWhen(const Json &row) {
  QStringList parts{fmtDay(at(row, "exam_date"))};
  if (const auto start = strOrNull(at(row, "start_time"))) {
    QString time = *start;
    if (const auto end = strOrNull(at(row, "end_time"))) time += u"–"_s + *end;
    parts << time;
  }
  if (const auto venue = strOrNull(at(row, "venue"))) parts << *venue;
  return parts.join(u" · "_s);
}

std::vector<Json> semestersLatestFirst(const Json &results) {
  std::vector<Json> out = rowsOf(at(results, "semesters"));
  // The stable sort keeps the reply's order for equal numbers. A semester without a readable
  // number counts as 0 and sinks below the numbered ones: 1, none, 3 becomes 3, 1, none.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return wholeOf(at(a, "semester_no")) > wholeOf(at(b, "semester_no")); });
  return out;
}

// One course with a result object is enough to show the SGPA and credits, even while others in the
// semester still wait for theirs.
QString semesterSummary(const Json &semester) {
  bool any = false;
  for (const Json &c : rowsOf(at(semester, "courses")))
    if (at(c, "result").is_object()) any = true;
  if (!any) return u"Results not published yet"_s;
  return u"SGPA "_s + fixed2(at(semester, "sgpa")) + u" · credits "_s + numText(at(semester, "credits_earned")) + u"/"_s +
         numText(at(semester, "credits_registered"));
}

// Credits belong to the course and are shown either way; the three marks come from its result and
// turn into dashes until there is one.
QString courseMarksLine(const Json &course) {
  const Json &result = at(course, "result");
  const auto mark = [&](const char *key) { return result.is_object() ? numText(at(result, key)) : u"—"_s; };
  return numText(at(course, "credits")) + u" credits · internal "_s + mark("internal") + u" · external "_s + mark("external") +
         u" · total "_s + mark("total");
}

// 62 gives 0.62 and 120 is held at 1, so a bar cannot overrun its track. No percentage gives an
// empty bar.
double barShare(std::optional<double> percent) { return percent ? std::clamp(*percent / 100.0, 0.0, 1.0) : 0.0; }

SemesterResultsScreen::SemesterResultsScreen(bool family, QWidget *parent)
    : CollegePage(u"Semester Results"_s, parent), family_(family) {
  setObjectName(u"semesterResultsScreen"_s);
  choices()->addWidget(college_core::lede(
      family ? u"Attendance this semester, and grades, SGPA and CGPA as the college publishes them."_s
             : u"Your attendance this semester, and your grades, SGPA and CGPA as the college publishes them."_s));
  // A student's own view has no scope, so scope_ stays null and code that uses it must be limited
  // to family mode.
  if (family_) {
    QPointer<SemesterResultsScreen> self(this);
    scope_ = new portals::ChildScope(this, [self]() -> QCoro::Task<void> {
      if (self) co_await self->reload();
    });
  }
}

QCoro::Task<Json> SemesterResultsScreen::fetch() {
  ApiClient *api = reader();
  QPointer<SemesterResultsScreen> self(this);
  Json out = Json::object();
  if (!api) co_return out;
  QString key = u"mine"_s;
  // Copied to a local because the later waits are not followed by a check that the screen still
  // exists; from there on only locals are used.
  const bool family = family_;
  if (family) {
    // the children first: without a child no read goes out
    if (!scope_->kidsLoaded() || scope_->kidsError()) {
      // Children are read again when the last attempt ended in an error, so a reload can recover
      // from it.
      co_await scope_->readKids();
      if (!self) co_return out;
    }
    if (scope_->kidsError()) throw ApiError(0, *scope_->kidsError());
    const std::optional<QString> child = scope_->activeId();
    if (!child || child->isEmpty()) {
      // Having no linked child is an answer and not a failure: present turns this flag into its
      // own empty message.
      out["no_child"] = true;
      co_return out;
    }
    // Records whose data this is, since the active child can change while the reads are under way.
    out["child"] = ss(*child);
    key = u"child/"_s + encodeComponent(*child);
  }
  // the three go out together; only the results can fail the load
  auto attendanceRead = college_core::attempt(*api, u"/api/erp/college/attendance/"_s + key);
  auto supplementaryRead = college_core::attempt(*api, u"/api/erp/college/supplementary/"_s + key);
  auto resultsRead = college_core::attempt(*api, u"/api/erp/college/results/"_s + key);
  // QCoro tasks start when they are created, so all three requests are already running and the
  // order of waiting adds no delay. Each is awaited before a failure is raised.
  const college_core::ReadOutcome results = co_await std::move(resultsRead);
  const college_core::ReadOutcome attendance = co_await std::move(attendanceRead);
  const college_core::ReadOutcome supplementary = co_await std::move(supplementaryRead);
  if (results.failure) {
    QString sentence = u"The results could not be loaded. Try again in a moment."_s;
    if (!family) {
      sentence = u"Your results could not be loaded. Try again in a moment."_s;
      try {
        // The failure is held as an exception pointer, so it has to be thrown again to learn its
        // type and status.
        std::rethrow_exception(results.failure);
      } catch (const ApiError &e) {
        // Only a student's own view gets this sentence. A parent, and any other status or kind of
        // error, gets the general one.
        if (e.status == 403) sentence = u"Your sign-in is not linked to a student record yet. Ask the college office to link it."_s;
      } catch (...) {
      }
    }
    // A new error is raised in place of the caught one so that it carries the sentence chosen
    // above.
    throw ApiError(0, sentence);
  }
  out["results"] = college_core::mapOf(results.value);
  // A failed attendance read leaves the key out, and attendanceCard then returns no card.
  if (!attendance.failure && attendance.value.is_object()) out["attendance"] = attendance.value;
  // A failed read looks the same as no exams: the list is empty and the box is not drawn.
  out["supplementary"] = supplementary.failure ? Json::array() : Json(rowsOf(supplementary.value));
  co_return out;
}

// The check for another child's reply comes before the layout is cleared, so a late reply leaves
// the present cards untouched.
void SemesterResultsScreen::present(const Json &data) {
  // a reply for a child no longer shown waits for the load the switch started
  if (family_ && scope_ && data.contains("child") && std::optional<QString>(str(at(data, "child"))) != scope_->activeId()) return;
  clearLayout(body());
  if (family_ && scope_) {
    // With a single child there is nothing to switch between, so the switcher is left out.
    if (scope_->kids().size() >= 2) body()->addWidget(scope_->childSwitcher());
  }
  if (at(data, "no_child") == Json(true)) {
    showEmpty({.text = u"No child is linked to your account yet."_s, .icon = KvIcon::users});
    return;
  }
  if (!at(data, "results").is_object()) {
    showEmpty({.text = u"No courses registered yet."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  // Null means there is no attendance to show, and a null widget must not reach the layout.
  if (QWidget *att = attendanceCard(at(data, "attendance"))) body()->addWidget(att);
  const std::vector<Json> supplementary = rowsOf(at(data, "supplementary"));
  if (!supplementary.empty()) body()->addWidget(supplementaryCard(supplementary));
  body()->addWidget(gradeCard(at(data, "results")));
  body()->addStretch(1);
}

// The wrapper stacks the student's own card and then one card per semester, latest first, and is
// returned without a parent for present to place.
QWidget *SemesterResultsScreen::gradeCard(const Json &results) {
  auto *wrap = new QWidget;
  auto *outer = new QVBoxLayout(wrap);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  QVBoxLayout *box = nullptr;
  QWidget *card = college_core::card({}, &box);
  card->setObjectName(u"gradeCard"_s);
  const Json student = college_core::mapOf(at(results, "student"));
  const std::vector<Json> backlogs = rowsOf(at(results, "backlogs"));
  box->addWidget(faint(u"GRADE CARD"_s, nullptr, 11));
  box->addWidget(strong(str(at(student, "name")), nullptr, 18));
  QStringList parts;
  for (const char *k : {"programme", "branch", "batch"})
    if (const auto v = strOrNull(at(student, k))) parts << *v;
  // The university's number is preferred; the admission number stands in only when the first is
  // blank or missing.
  if (const auto uni = strOrNull(at(student, "university_reg_no"))) parts << u"Reg. "_s + *uni;
  else if (const auto adm = strOrNull(at(student, "admission_no"))) parts << u"Reg. "_s + *adm;
  box->addWidget(faint(parts.join(u" · "_s)));
  auto *tiles = new QHBoxLayout;
  const auto tile = [&](const QString &caption, const QString &value, Argb colour) {
    QVBoxLayout *col = nullptr;
    QWidget *t = column(&col, 2);
    col->addWidget(faint(caption, t, 11));
    QLabel *v = plainLine(value, t, colour, 18, 700);
    // Caption and value are separate labels on screen, so the value's spoken name joins them, as
    // in "CGPA 8.00".
    v->setAccessibleName(caption + u" "_s + value);
    col->addWidget(v);
    tiles->addWidget(t, 1);
  };
  tile(u"CGPA"_s, fixed2(at(results, "cgpa")), Kv::ink);
  tile(u"Credits earned"_s, numText(at(results, "credits_earned")), Kv::ink);
  tile(u"Backlogs"_s, QString::number(backlogs.size()), backlogs.empty() ? Kv::ink : red);
  box->addLayout(tiles);
  if (!backlogs.empty()) {
    QVBoxLayout *col = nullptr;
    QWidget *b = column(&col, 4);
    b->setObjectName(u"backlogBox"_s);
    b->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box itself, so its fill and rounded corners are not applied to the
    // labels inside it.
    b->setStyleSheet(u"QWidget#backlogBox{background:#FFF1F2;border-radius:10px;}"_s);
    col->setContentsMargins(12, 10, 12, 10);
    col->addWidget(plainLine(u"Courses still to clear"_s, b, red, 13, 700));
    for (const Json &row : backlogs) col->addWidget(plainLine(backlogLine(row), b, Kv::ink, 12.5));
    col->addWidget(plainLine(u"The college registers you for the next attempt."_s, b, red, 12));
    box->addWidget(b);
  }
  outer->addWidget(card);
  const std::vector<Json> semesters = semestersLatestFirst(results);
  if (semesters.empty()) {
    QVBoxLayout *nb = nullptr;
    QWidget *none = college_core::card({}, &nb);
    nb->addWidget(new Note(u"No courses registered yet."_s));
    outer->addWidget(none);
  }
  for (const Json &sem : semesters) {
    QVBoxLayout *sb = nullptr;
    QWidget *sc = college_core::card({}, &sb);
    sc->setObjectName(u"semesterCard"_s);
    auto *head = new QHBoxLayout;
    head->addWidget(strong(u"Semester "_s + str(at(sem, "semester_no"))), 1);
    QLabel *summary = plainLine(semesterSummary(sem), nullptr, Kv::secondary, 12.5);
    summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(summary, 1);
    sb->addLayout(head);
    for (const Json &course : rowsOf(at(sem, "courses"))) {
      const Json &result = at(course, "result");
      // Only an explicit false counts as failed. A course without a result, or with the flag
      // missing, stays in the normal ink.
      const bool failed = result.is_object() && at(result, "passed") == Json(false);
      auto *rule = new QFrame;
      rule->setFrameShape(QFrame::HLine);
      rule->setStyleSheet(u"color:#E3EAF8;"_s);
      sb->addWidget(rule);
      auto *row = new QHBoxLayout;
      QVBoxLayout *left = nullptr;
      QWidget *l = column(&left, 2);
      QString title = str(at(course, "code")) + u" "_s + str(at(course, "title"));
      // A first attempt is not mentioned, and a missing number counts as 0 and is treated the same
      // way.
      if (wholeOf(at(course, "attempt")) > 1) title += u" (attempt "_s + str(at(course, "attempt")) + u")"_s;
      left->addWidget(plainLine(title, l, Kv::ink, 13, 600));
      left->addWidget(faint(courseMarksLine(course), l));
      if (failed)
        if (const auto reason = strOrNull(at(result, "reason"))) left->addWidget(plainLine(*reason, l, red, 12));
      row->addWidget(l, 1);
      QVBoxLayout *right = nullptr;
      QWidget *r = column(&right, 0);
      const QString grade = result.is_object() ? strOrNull(at(result, "grade")).value_or(u"—"_s) : u"—"_s;
      QLabel *g = plainLine(grade, r, failed ? red : Kv::ink, 15, 700);
      g->setAlignment(Qt::AlignRight);
      g->setObjectName(u"grade"_s);
      right->addWidget(g);
      QLabel *pts = faint((result.is_object() ? numText(at(result, "grade_point")) : u"—"_s) + u" pts"_s, r);
      pts->setAlignment(Qt::AlignRight);
      right->addWidget(pts);
      row->addWidget(r);
      sb->addLayout(row);
    }
    outer->addWidget(sc);
  }
  return wrap;
}

QWidget *SemesterResultsScreen::attendanceCard(const Json &attendance) {
  const std::vector<Json> courses = rowsOf(at(attendance, "courses"));
  // The card needs a semester and at least one course; otherwise the caller gets null and skips
  // it.
  if (!attendance.is_object() || at(attendance, "semester_no").is_null() || courses.empty()) return nullptr;
  const Json rule = college_core::mapOf(at(attendance, "rule"));
  // Without a minimum the text says 0% and the marker sits at the very start of the bar.
  const double minimum = numberOf(at(rule, "minimum")).value_or(0);
  const bool enforced = at(rule, "enforce") == Json(true);
  QVBoxLayout *box = nullptr;
  QWidget *card = college_core::card({}, &box);
  card->setObjectName(u"attendanceCard"_s);
  box->addWidget(strong(u"Attendance · semester "_s + str(at(attendance, "semester_no"))));
  // The exam is mentioned only when the rule is enforced; otherwise the minimum stands as plain
  // guidance.
  box->addWidget(faint(u"At least "_s + numText(minimum) + u"% in each course"_s + (enforced ? u" to sit its end-semester exam"_s : QString())));
  if (const QString b = shortageBanner(attendance); !b.isEmpty()) {
    auto *l = banner(b, tone::red);
    l->setObjectName(u"shortageBanner"_s);
    box->addWidget(l);
  }
  for (const Json &c : courses) {
    const AttendanceLook look = attendanceLook(str(at(c, "status")));
    // An unknown percentage stays empty and is not read as 0: the text shows a dash, though the
    // bar looks the same as at 0%.
    const std::optional<double> percent = numberOf(at(c, "percent"));
    auto *row = new QHBoxLayout;
    row->addWidget(plainLine(str(at(c, "code")) + u" "_s + str(at(c, "title")), nullptr, Kv::ink, 13, 600), 1);
    QVBoxLayout *right = nullptr;
    QWidget *r = column(&right, 0);
    QLabel *p = plainLine(percent ? numText(percent) + u"%"_s : u"—"_s, r, Kv::ink, 13.5, 700);
    p->setAlignment(Qt::AlignRight);
    right->addWidget(p);
    QLabel *s = plainLine(look.label, r, look.labelColour, 11.5, 600);
    s->setAlignment(Qt::AlignRight);
    right->addWidget(s);
    row->addWidget(r);
    box->addLayout(row);
    // Fill and marker go through the same scale, so they compare directly: 62% against a minimum
    // of 75% fills to 0.62 and stops short of the marker at 0.75.
    auto *bar = new ShareTrack(barShare(percent), {.track = opaque(0xE3EAF8), .fill = look.barColour, .height = 14, .marker = barShare(minimum)});
    bar->setAccessibleName(str(at(c, "code")) + u" "_s + (percent ? numText(percent) + u"%"_s : u"—"_s));
    box->addWidget(bar);
    box->addWidget(faint(str(at(c, "attended")) + u" of "_s + str(at(c, "held")) + u" hours"_s));
  }
  return card;
}

QWidget *SemesterResultsScreen::supplementaryCard(const std::vector<Json> &rows) {
  QVBoxLayout *col = nullptr;
  QWidget *b = column(&col, 4);
  b->setObjectName(u"supplementaryBox"_s);
  b->setAttribute(Qt::WA_StyledBackground);
  b->setStyleSheet(u"QWidget#supplementaryBox{background:#FFFBEB;border-radius:12px;}"_s);
  col->setContentsMargins(14, 12, 14, 12);
  col->addWidget(plainLine(u"Supplementary exams"_s, b, tone::amber.fg, 14, 700));
  col->addWidget(faint(u"Re-exams for courses still to clear. Internal marks are carried over; only the exam is taken again."_s, b));
  for (const Json &r : rows) {
    col->addWidget(plainLine(str(at(r, "code")) + u" "_s + str(at(r, "title")), b, Kv::ink, 13, 700));
    col->addWidget(plainLine(supplementaryWhen(r), b, Kv::secondary, 12.5));
  }
  // The gap of 12 below the box needs an outer widget, because the box's own margins lie inside
  // its coloured background.
  auto *wrap = new QWidget;
  auto *w = new QVBoxLayout(wrap);
  w->setContentsMargins(0, 0, 0, 12);
  w->addWidget(b);
  return wrap;
}

} // namespace kavrel::college_extras
