/*
 * Loads the submissions of one assignment, draws a card for each and sends the points typed on a
 * card. A read goes from fetch() through the shared fetched_ to present(), which seeds the point
 * fields and calls redraw(); redraw() rebuilds every card and the id-to-widget maps. Typed text
 * lives in points_, not in the widgets, because a redraw throws the widgets away. grade() marks an
 * id in inFlight_, sends, reloads the list and only then clears the mark.
 */
#include "features/teacher/course_submissions_screen.h"

#include "core/api/lms_api.h"
#include "core/api/teacher_ops.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "core/values/bounded_number.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/teacher/course_detail_screen.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::teacher {

// Anything that is not an object, or whose value boundedValue() gives no number for, counts as
// 100, so the title, the default points and the range check all have a maximum to work with.
double assignmentMax(const Json &assignment) {
  const Json points = assignment.is_object() ? assignment.value("max_points", Json()) : Json();
  return boundedValue(points, markRule()).value_or(100);
}

// A maximum of 100 gives 80; 33 gives 26.4, shown as 26.
QString defaultPoints(double max) { return QString::number(qint64(std::round(0.8 * max))); }

QString handInName(const Json &submission, const QHash<QString, QString> &names) {
  const QString id = textAt(submission, "student_id");
  // An id missing from the roster and an id with an empty name both fall through to the "Student"
  // form.
  if (const QString name = names.value(id); !name.isEmpty()) return name;
  return u"Student "_s + id.left(8);
}

// max_ is computed from assignment_, not from the moved-from parameter, so assignment_ has to stay
// declared before max_ in the class.
CourseSubmissionsScreen::CourseSubmissionsScreen(Json assignment, QHash<QString, QString> names, QWidget *parent)
    : LoadingScreen(parent), assignment_(std::move(assignment)), names_(std::move(names)),
      max_(assignmentMax(assignment_)) {
  setObjectName(u"courseSubmissionsScreen"_s);
  setFailureSentence(u"Could not load the submissions."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  const QString title = textAt(assignment_, "title").isEmpty() ? u"Assignment"_s : textAt(assignment_, "title");
  setHeader(new KvAppBar({.title = title + u" · "_s + pointsText(Json(max_)) + u" pts"_s, .actions = {refreshButton()}},
                         this));
  setContent(deskScroll(column_, 880));
}

QLineEdit *CourseSubmissionsScreen::pointsField(const QString &id) const { return fields_.value(id); }
QPushButton *CourseSubmissionsScreen::gradeButton(const QString &id) const { return buttons_.value(id); }

// The list travels through fetched_ and the returned Json is just an empty object. The local copy
// of the shared pointer keeps the target alive if the screen is destroyed while the request is
// out.
QCoro::Task<Json> CourseSubmissionsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  auto out = fetched_;
  const QString id = textAt(assignment_, "id");
  *out = co_await TeacherApi(readClient(*session, readOnce_)).assignmentSubmissions(id);
  co_return Json::object();
}

void CourseSubmissionsScreen::present(const Json &) {
  handIns_ = *fetched_;
  for (const Json &s : handIns_) {
    const QString id = textAt(s, "id");
    // Only ids not seen before get the default, so a reload leaves what the teacher typed in
    // place.
    if (!points_.contains(id)) points_.insert(id, defaultPoints(max_));
  }
  loaded_ = true;
  redraw();
}

void CourseSubmissionsScreen::redraw() {
  // The maps go first: clearColumn() schedules the old fields and buttons for deletion, and
  // pointers left here would dangle.
  fields_.clear();
  buttons_.clear();
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  if (loaded_ && handIns_.empty())
    column_->addWidget(deskNoteRow(u"inbox"_s, u"No submissions yet"_s, QString(), host));
  for (const Json &s : handIns_) column_->addWidget(card(s, host));
  // The stretch is an item of the column too, so clearColumn() removed it and each redraw has to
  // add it again.
  column_->addStretch(1);
}

QWidget *CourseSubmissionsScreen::card(const Json &s, QWidget *host) {
  const QString id = textAt(s, "id");
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  const QString name = handInName(s, names_);
  col->addWidget(deskText(name, 15, 700, Kv::ink));
  const QString content = textAt(s, "content");
  QLabel *answer = deskText(content.isEmpty() ? u"—"_s : content, 13.5, 400, Kv::secondary);
  answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(answer);
  auto *line = new QHBoxLayout;
  line->setSpacing(8);
  // A graded hand-in gets a chip and no entry in fields_ or buttons_, which is why pointsField()
  // and gradeButton() return null for it.
  if (textAt(s, "status") == u"graded") {
    QString chip = u"Graded"_s;
    // The key is checked before it is indexed, because s is const and indexing cannot add a
    // missing key. Without points the chip says just "Graded".
    if (s.contains("points") && !s["points"].is_null())
      chip += u" · "_s + pointsText(s["points"]) + u" / "_s + pointsText(Json(max_));
    line->addWidget(new KvChip(chip, KvTone::ok));
  } else {
    auto *field = new QLineEdit(points_.value(id));
    field->setObjectName(u"points"_s);
    field->setAccessibleName(u"Points for "_s + name);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setFixedWidth(80);
    fields_.insert(id, field);
    // textEdited fires for the user's typing alone, and the raw text is stored; it is parsed only
    // when grade() runs.
    connect(field, &QLineEdit::textEdited, this, [this, id](const QString &t) { points_.insert(id, t); });
    auto *suffix = deskText(u"/ "_s + pointsText(Json(max_)), 13.5, 500, Kv::secondary);
    suffix->setWordWrap(false);
    auto *button = new QPushButton(kvIcon(KvIcon::forward, Kv::brand, 18), u"Grade"_s);
    button->setObjectName(u"grade"_s);
    button->setAccessibleName(u"Grade "_s + name);
    // A redraw while this id is being sent builds a new button, which must start disabled like the
    // one it replaces.
    button->setEnabled(!inFlight_.contains(id));
    buttons_.insert(id, button);
    QPointer self(this);
    const auto press = [self, id] {
      if (self) self->grade(id);
    };
    connect(button, &QPushButton::clicked, this, press);
    // Enter in the field takes the same path as the button but is not stopped by a disabled
    // button, so grade() checks inFlight_ itself.
    connect(field, &QLineEdit::returnPressed, this, press);
    line->addWidget(field);
    line->addWidget(suffix);
    line->addStretch(1);
    line->addWidget(button);
  }
  if (textAt(s, "status") == u"graded") line->addStretch(1);
  col->addLayout(line);
  auto *c = new KvCard(inner, QString(), {16, 14, 16, 14}, host);
  c->setObjectName(u"handIn"_s);
  return c;
}

// The id is taken by value because the coroutine outlives the click that started it. Text that
// readBounded() refuses ends in a snack and nothing is sent.
QCoro::Task<void> CourseSubmissionsScreen::grade(QString id) {
  if (inFlight_.contains(id)) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  const BoundedNumber points = readBounded(points_.value(id).trimmed(), u"Points"_s, markRule(max_));
  if (!points.ok()) {
    // the reader's own sentence says what is wrong with too many decimals; the rest is the range
    showSnack(this, points.fault == NumberFault::decimals
                        ? *points.problem
                        : u"Points must be between 0 and "_s + pointsText(Json(max_)) + u"."_s);
    co_return;
  }
  // The id is marked before the first suspension, so a second press during the request returns at
  // once.
  inFlight_.insert(id);
  if (QPushButton *b = buttons_.value(id)) b->setEnabled(false);
  bool sent = false;
  try {
    // Only the request sits inside the try; the reload comes after it, so trouble with the reload
    // is not reported as a failed grading.
    co_await LmsApi(once(this, session->client)).gradeSubmission(id, points.json());
    sent = true;
  } catch (const ApiError &e) {
    if (self) showSnack(self, e.message.isEmpty() ? u"Could not grade that."_s : e.message);
  } catch (...) {
    if (self) showSnack(self, u"Could not grade that."_s);
  }
  // The reload runs while the id is still in flight, so the button stays disabled until the list
  // has been read again.
  if (sent && self) co_await self->reload();
  if (!self) co_return;
  self->inFlight_.remove(id);
  // The button is looked up anew, since the reload may have replaced it. A hand-in now drawn as
  // graded has none, and after a failure this makes another try possible.
  if (QPushButton *b = self->buttons_.value(id)) b->setEnabled(true);
}

} // namespace kavrel::teacher
