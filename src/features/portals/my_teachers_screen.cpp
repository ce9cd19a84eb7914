/*
 * Loads a student's teachers together with the user's own ratings and draws them as a class
 * teacher row and one card per subject. In family mode a ChildScope supplies the active child, and
 * its changes queue a redraw. read() fills teachers_ and ratings_, draw() builds the page from
 * them, and actions() adds the message and rating buttons. A rating given in the sheet comes back
 * through onRated(), which changes the local map and redraws without a new load.
 */
#include "features/portals/my_teachers_screen.h"

#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/messages/message_user.h"
#include "features/portals/child_scope.h"
#include "features/portals/portal_panels.h"
#include "features/portals/teacher_rating_sheet.h"
#include "features/common/one_line_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

std::map<QString, double> teacherRatings(const std::vector<Json> &items) {
  std::map<QString, double> out;
  for (const Json &item : items) {
    if (!item.is_object()) continue;
    const QString id = academic::textAt(item, "teacher_id");
    if (id.isEmpty()) continue;
    const std::optional<double> n = readNumber(academic::member(item, "rating"));
    // An unreadable later rating also removes the earlier one: 4 followed by "x" leaves the
    // teacher without a rating.
    if (n && std::isfinite(*n)) out[id] = *n;
    else out.erase(id);
  }
  return out;
}

QString ratingText(double rating) {
  // The bound keeps the cast well inside the range of qint64; larger values go through realText().
  if (std::floor(rating) == rating && std::abs(rating) < 1e15) return QString::number(qint64(rating));
  return realText(rating);
}

QString teacherRoleLabel(const QString &role) {
  if (role == u"primary") return u"Subject teacher"_s;
  if (role == u"co-teacher") return u"Co-teacher"_s;
  if (role == u"lab") return u"Lab"_s;
  return role;
}

MyTeachersScreen::MyTeachersScreen(bool family, QWidget *parent)
    : FamilyPage(family ? u"childTeachers"_s : u"myTeachers"_s, 880, family ? u"Teachers"_s : u"My Teachers"_s, parent), family_(family) {
  // Outside family mode scope_ stays null, so each use of it must stay behind a test of family_.
  if (family_) {
    scope_ = new ChildScope(this, [this]() { return load(false); });
    connect(scope_, &ChildScope::changed, this, &MyTeachersScreen::scheduleDraw);
  }
  body()->setLoadingText(u"Loading the teachers"_s);
}

void MyTeachersScreen::onRated(const QString &staffId, double rating) {
  ratings_[staffId] = rating;
  scheduleDraw();
}

QCoro::Task<void> MyTeachersScreen::read(bool fresh) {
  // The screen can be destroyed while a request is pending, so self is tested after the awaits
  // before a member is touched.
  QPointer<MyTeachersScreen> self(this);
  // Taken before the first await; taken later, it could already be the number of a newer load.
  const auto ticket = this->ticket();
  const QString failure = family_ ? u"Couldn't load the teachers."_s : u"Couldn't load your teachers."_s;
  // The coroutine holds the facade by shared pointer, which keeps it alive across the awaits
  // below.
  auto api = apiFor(fresh);
  if (!api) fail(failure);
  // family mode: the children first, and without them no child read goes out
  if (family_ && (!scope_->kidsLoaded() || scope_->kidsError() || (fresh && !scope_->activeId()))) {
    // Reached when the children were never read, when their last read failed, or on a refresh with
    // no active child.
    co_await scope_->readKids();
    if (!self) co_return;
    if (scope_->kidsError()) fail(*scope_->kidsError());
  }
  // Having no child to ask about is not a failure: the load ends normally and draw() picks the
  // empty state.
  if (family_ && !scope_->activeId()) co_return;
  const std::optional<QString> child = family_ ? scope_->activeId() : std::nullopt;
  std::optional<MyTeachers> got;
  // An error here only leaves got empty. The failure is raised further down, after the ratings
  // have been read and the ticket checked, so a voided load does not report it.
  try {
    if (child) {
      MyTeachers t = co_await api->erp.childTeachers(*child);
      got = std::move(t);
    } else {
      MyTeachers t = co_await api->erp.myTeachers();
      got = std::move(t);
    }
  } catch (...) {
  }
  if (!self) co_return;
  std::map<QString, double> ratings;
  // Ratings are an extra: if they cannot be read the map stays empty, the buttons offer "Rate",
  // and the teachers still appear.
  try {
    const std::vector<Json> items = co_await api->comm.myTeacherFeedback();
    ratings = teacherRatings(items);
  } catch (...) {
  }
  // a newer load (another child chosen meanwhile) makes this one void
  if (!self || !current(ticket)) co_return;
  // Stored before the possible failure below, while teachers_ keeps its previous value when the
  // teachers could not be read.
  ratings_ = std::move(ratings);
  if (!got) fail(failure);
  teachers_ = std::move(got);
}

// The buttons for one teacher, stacked in a column. A teacher without a user id gets a dash in
// place of the message button, and one without a staff id gets no rating button, since ratings are
// kept by staff id. `line` goes along to the message as the teacher's description.
QWidget *MyTeachersScreen::actions(const MyTeacher &t, const QString &line) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  if (!t.userId) {
    QLabel *dash = plainLabel(u"\u2014"_s, 13, 600, Kv::muted);
    dash->setObjectName(u"noLogin"_s);
    dash->setToolTip(plainToolTip(t.name + u" has no login to message yet"_s));
    dash->setAlignment(Qt::AlignCenter);
    col->addWidget(dash);
  } else {
    auto *message = new QPushButton(QIcon(kvKeyPixmap(u"communication"_s, kvColor(Kv::brand), 16, 2.0)), u"Message"_s);
    message->setObjectName(u"messageTeacher"_s);
    message->setAccessibleName(u"Message "_s + t.name);
    message->setFlat(true);
    message->setStyleSheet(u"QPushButton { color: %1; font-weight: 600; border: 1px solid %2; border-radius: 14px; padding: 4px 10px; }"_s.arg(
        kvCss(Kv::brand), kvCss(Kv::outlineBorder)));
    QPointer<MyTeachersScreen> self(this);
    // The teacher is captured by value, because a reload may replace teachers_ while the button is
    // still there. userId can be dereferenced since this branch runs only when it is set.
    connect(message, &QPushButton::clicked, this, [self, t, line] {
      if (self) (void)messages::messageUser(self, t.name, line, *t.userId);
    });
    col->addWidget(message);
  }
  if (!t.staffId.isEmpty()) {
    const auto it = ratings_.find(t.staffId);
    // A stored value below 1 is treated as no rating, so 0 shows "Rate" and 4.5 shows "Rated
    // 4.5/5".
    const bool rated = it != ratings_.end() && it->second >= 1;
    auto *rate = new QPushButton(QIcon(kvKeyPixmap(rated ? u"star-filled"_s : u"star"_s, kvColor(rated ? Kv::okText : Kv::brand), 16, 2.0)),
                                 rated ? u"Rated "_s + ratingText(it->second) + u"/5"_s : u"Rate"_s);
    rate->setObjectName(u"rateTeacher"_s);
    rate->setAccessibleName((rated ? rate->text() + u", "_s : u"Rate "_s) + t.name);
    rate->setFlat(true);
    rate->setStyleSheet(u"QPushButton { color: %1; font-weight: 600; }"_s.arg(kvCss(rated ? Kv::okText : Kv::brand)));
    QPointer<MyTeachersScreen> self(this);
    connect(rate, &QPushButton::clicked, this, [self, t] {
      if (!self) return;
      // The coroutine takes the screen and teacher as parameters, which are copied into its frame.
      // Captures would belong to the lambda object, which is gone once this statement ends, while
      // the sheet may stay open long after.
      [](QPointer<MyTeachersScreen> s, MyTeacher teacher) -> QCoro::Task<void> {
        auto *sheet = new TeacherRatingSheet(teacher, s);
        QPointer<TeacherRatingSheet> held(sheet);
        co_await openAndWait(sheet);
        // The sheet may have been destroyed during the wait, and then there is no value to read.
        const std::optional<QVariant> value = held ? held->value() : std::nullopt;
        if (held) held->deleteLater();
        // Closing the sheet without a choice leaves the rating as it was.
        if (s && value && value->toInt() >= 1) s->onRated(teacher.staffId, value->toInt());
      }(self, t);
    });
    col->addWidget(rate);
  }
  return box;
}

void MyTeachersScreen::draw() {
  // the introduction and the switcher stay above the teachers, whatever they show
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 12, 16, 0);
  top->setSpacing(10);
  QString intro = u"Your class teacher and who teaches you each subject."_s;
  if (family_) {
    // child() may give null, for instance before the children are known, and the general sentence
    // is used then.
    const ChildInfo *kid = scope_->child();
    intro = kid ? kid->name() + u"'s class teacher and subject teachers."_s : u"Your child's class teacher and subject teachers."_s;
  }
  top->addWidget(plainLabel(intro, 13, 400, Kv::secondary));
  if (family_) top->addWidget(scope_->childSwitcher());
  // The controls are built anew with each drawing, so the name in the introduction follows the
  // active child.
  setControls(controls);

  auto *page = new QWidget;
  page->setObjectName(u"teachersPage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 10, 16, 24);
  col->setSpacing(10);
  const auto muted = [&](const QString &text) {
    QLabel *l = plainLabel(text, 12, 400, Kv::muted);
    col->addWidget(l);
    return l;
  };
  // The order matters: without a linked child there is also no class, so the missing child is
  // tested first to give the more exact message. Otherwise `empty` stays unset and the rows are
  // built.
  std::optional<EmptyState> empty;
  if (family_ && scope_->kidsLoaded() && scope_->kids().empty() && !scope_->kidsError()) {
    empty = EmptyState{.text = u"Please contact the school office"_s, .title = u"No child is linked to your account yet"_s, .icon = KvIcon::users};
  } else if (!teachers_ || !teachers_->classLabel) {
    empty = EmptyState{.text = u"So there are no teachers to show"_s, .title = u"Not placed in a class yet"_s, .icon = KvIcon::school};
  } else {
    const MyTeachers &m = *teachers_;
    auto *lead = new PlatformRow({.icon = KvIcon::person,
                                  .title = m.classTeacher ? m.classTeacher->name : u"Not assigned yet"_s,
                                  .subtitle = u"Class teacher \u00B7 "_s + *m.classLabel,
                                  .trailing = m.classTeacher ? actions(*m.classTeacher, u"Class teacher"_s) : nullptr});
    lead->setObjectName(u"classTeacherRow"_s);
    col->addWidget(lead);
    col->addWidget(new PlatformSection(u"Subjects"_s));
    if (m.subjects.empty())
      col->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"The school hasn't set up this class's subjects yet"_s}));
    for (const MyTeacherSubject &s : m.subjects) {
      auto *card = new QWidget;
      auto *row = new QHBoxLayout(card);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(12);
      row->addWidget(new PlatformIconBox(u"study-document"_s, 40), 0, Qt::AlignTop);
      auto *words = new QVBoxLayout;
      words->setSpacing(2);
      auto *name = new OneLineText(s.subject, kvFont(14, 700), Kv::ink);
      name->setObjectName(u"subjectName"_s);
      words->addWidget(name);
      if (s.teachers.empty()) {
        words->addWidget(plainLabel(u"Not assigned yet"_s, 12.5, 500, Kv::muted));
      } else {
        // The first teacher in the list is the main one. A primary teacher is shown by name alone,
        // another role follows in brackets, as in "Name (Lab)".
        const MyTeacher &main = s.teachers.front();
        words->addWidget(plainLabel(main.role == u"primary" ? main.name : main.name + u" ("_s + teacherRoleLabel(main.role) + u")"_s,
                                    12.5, 600, Kv::secondary));
        for (const MyTeacher &t : s.rest())
          words->addWidget(plainLabel(t.name + u" ("_s + teacherRoleLabel(t.role) + u")"_s, 12, 400, Kv::muted));
      }
      words->addWidget(plainLabel(s.periodsPerWeek ? QString::number(*s.periodsPerWeek) + u" periods a week"_s : u"Periods a week: \u2014"_s,
                                  12, 400, Kv::muted));
      row->addLayout(words, 1);
      // Only the first teacher gets buttons; the others are listed by name and role.
      if (!s.teachers.empty()) row->addWidget(actions(s.teachers.front(), s.subject + u" teacher"_s), 0, Qt::AlignTop);
      auto *tile = new KvCard(card);
      tile->setObjectName(u"subjectCard"_s);
      tile->setAccessibleName(s.subject);
      col->addWidget(tile);
    }
    if (const std::optional<QString> note = unstaffedNote(m.unstaffed())) muted(*note)->setObjectName(u"unstaffedNote"_s);
    muted(u"Rate a teacher to tell the school office how their teaching is going. The school sees your rating; the teacher does not."_s);
  }
  col->addStretch(1);
  // The page is replaced even when it holds no rows, so old teachers do not come back later;
  // setEmpty() then decides whether the page or the empty state is seen.
  setPage(page, false);
  setEmpty(empty);
}

} // namespace kavrel::portals
