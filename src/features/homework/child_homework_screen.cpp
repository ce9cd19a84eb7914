/*
 * Shows a parent the homework of one child and reads it again when another child is picked. A read
 * passes through fetch(), which leaves the rows in read_ together with the child they belong to,
 * and present(), which moves them to tasks_ only if that child is still the active one. Search,
 * status and subject are kept here and applied by listed() when the cards are drawn, so changing a
 * filter needs no new read. redrawTop() draws the subtitle and the switcher, redraw() the tiles,
 * filters and cards, and redrawList() the cards alone.
 */
#include "features/homework/child_homework_screen.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/document_fields.h"
#include "features/common/family_bits.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/platform_widgets.h"
#include "features/homework/homework_kit.h"
#include "features/homework/homework_logic.h"
#include "features/portals/child_scope.h"
#include "features/portals/parent_data.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::homework {

namespace {

// The key is what setStatus() stores and the chip is its label. The empty key goes with All and
// equals the initial status_, so that chip starts out checked.
struct StatusKey {
  QString key, chip;
};
const StatusKey kStatuses[] = {{QString(), u"All"_s},
                               {u"active"_s, u"To do"_s},
                               {u"overdue"_s, u"Overdue"_s},
                               {u"completed"_s, u"Submitted"_s},
                               {u"closed"_s, u"Closed"_s}};

// Only a boolean true counts as late; a missing, null or text value does not. The object test
// comes first because value() throws on any other kind of Json.
bool lateOf(const Json &t) { return t.is_object() && t.value("is_late", Json(false)) == Json(true); }

} // namespace

ChildHomeworkScreen::ChildHomeworkScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"childHomeworkScreen"_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  // The callback reads the new child's homework, while the changed signal below only redraws the
  // subtitle and the switcher.
  scope_ = new portals::ChildScope(this, [this]() { return onChildChanged(); });
  connect(scope_, &portals::ChildScope::changed, this, [this] { redrawTop(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Assignments"_s, .actions = {refreshButton()}}, this));
  // the subtitle and the child switcher stay above a failed or empty read
  auto *top = new QWidget;
  top_ = new QVBoxLayout(top);
  top_->setContentsMargins(16, 16, 16, 0);
  top_->setSpacing(8);
  setToolbar(readableBand(top, 880));
  // deskScroll() sets column_, so redraw() can only be called after this line.
  setContent(teacher::deskScroll(column_, 880));
  redrawTop();
  redraw();
}

QCoro::Task<void> ChildHomeworkScreen::refresh() { co_await reload(); }

// the switcher's pick reads the new child's tasks; the children's own read runs inside fetch()
QCoro::Task<void> ChildHomeworkScreen::onChildChanged() {
  // A fetch() that is reading the children goes on to the active child's tasks by itself, so a
  // change reported during it must not start a second load.
  if (readingKids_) co_return;
  // the list always belongs to the child named in the subtitle
  tasks_.clear();
  // Drawing the emptied list before the read keeps the former child's cards from standing under
  // the new name while the reply is on its way.
  redraw();
  co_await reload();
}

// The returned object is empty on purpose: the rows travel through read_, because present() needs
// to know which child they were asked for.
QCoro::Task<Json> ChildHomeworkScreen::fetch() {
  QPointer self(this);
  // a failed children read is retried; otherwise only the child's tasks are read again
  const std::optional<QString> child = co_await scope_->childForLoad(readingKids_, kidsFailed_);
  // Nothing is read without a child, and read_ is not set; present() decides from the list of
  // children what to show.
  if (!child) co_return Json::object();
  KavrelApi *api = apiOf(this);
  // A plain return would end in present() and read as "Nothing assigned yet"; the throw keeps it a
  // failed load.
  if (!api) throw std::runtime_error("not signed in");
  auto read = api->erp.childHomework(*child);
  std::vector<Json> rows = co_await std::move(read);
  // The screen may be destroyed during the wait, so its member is reached through self only.
  if (self) self->read_ = Read{*child, std::move(rows)};
  co_return Json::object();
}

void ChildHomeworkScreen::present(const Json &) {
  // Taking the reply out of read_ means it is used once: a later load that reads no tasks cannot
  // bring old rows back.
  std::optional<Read> read = std::exchange(read_, std::nullopt);
  if (scope_->kids().empty()) {
    showEmpty({.text = u"Their assignments appear once the school links them"_s,
               .title = u"No child is linked to your account yet"_s,
               .icon = KvIcon::users});
    return;
  }
  // a reply for a child who is no longer shown is dropped
  if (read && scope_->activeId() == read->child) {
    // The subject is reset with every accepted reply, also on a refresh of the same child, since
    // the new tasks may no longer have it. Status and search stay.
    tasks_ = std::move(read->tasks);
    subject_.clear();
  }
  redraw();
  if (tasks_.empty())
    showEmpty({.text = u"When teachers give homework, it'll show up here"_s, .title = u"Nothing assigned yet"_s});
}

QString ChildHomeworkScreen::failureText(const QString &) const {
  // kidsFailed_ tells which of the two reads in fetch() went wrong; the message passed in is not
  // used.
  return kidsFailed_ ? portals::ChildScope::loadFailure : u"Could not load assignments."_s;
}

// Returns copies in the order of the reply, so the result stays valid when tasks_ is replaced.
std::vector<Json> ChildHomeworkScreen::listed() const {
  std::vector<Json> out;
  for (const Json &t : tasks_)
    if (portals::childTaskMatches(t, search_, status_, subject_)) out.push_back(t);
  return out;
}

// Each subject once, sorted by character code, so "Maths" comes before "art". It goes by all tasks
// and not by listed(), so choosing one subject does not take the others off the list.
QStringList ChildHomeworkScreen::subjectChoices() const {
  QStringList out;
  for (const Json &t : tasks_) {
    const QString s = textAt(t, "subject");
    if (!s.isEmpty() && !out.contains(s)) out << s;
  }
  std::stable_sort(out.begin(), out.end());
  return out;
}

// The chips are checkable one by one and do not uncheck each other, so they are rebuilt with the
// list; otherwise the former choice would stay checked too.
void ChildHomeworkScreen::setStatus(const QString &key) {
  status_ = key;
  redraw();
}

void ChildHomeworkScreen::setSubject(const QString &subject) {
  subject_ = subject;
  redrawList();
}

// Only the cards are redrawn: a full redraw() would replace the search field while the user is
// typing in it.
void ChildHomeworkScreen::setSearch(const QString &text) {
  search_ = text;
  redrawList();
}

void ChildHomeworkScreen::redrawTop() {
  teacher::clearColumn(top_);
  QWidget *host = top_->parentWidget();
  const portals::ChildInfo *kid = scope_->child();
  auto *subtitle = teacher::deskText(kid ? u"Homework and assignments for "_s + kid->name() + u"."_s
                                         : u"Homework and assignments given to your child's class."_s,
                                     14, 500, Kv::secondary, host);
  subtitle->setObjectName(u"childSubtitle"_s);
  subtitle->setWordWrap(true);
  top_->addWidget(subtitle);
  // Until the children are read, or when there are none, the subtitle stands alone.
  if (scope_->kidsLoaded() && !scope_->kids().empty()) top_->addWidget(scope_->childSwitcher(host));
}

void ChildHomeworkScreen::redraw() {
  teacher::clearColumn(column_);
  // The old list goes with the cleared column, so the pointer is dropped until the new one is made
  // below.
  list_ = nullptr;
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  // The total takes in closed and unknown statuses, so the other three need not add up to it: one
  // active, one overdue, two completed and one closed task give 5, 1, 1 and 2. The filters do not
  // change these figures.
  int counts[4] = {int(tasks_.size()), 0, 0, 0};
  for (const Json &t : tasks_) {
    const QString s = textAt(t, "status");
    if (s == u"active") ++counts[1];
    else if (s == u"overdue") ++counts[2];
    else if (s == u"completed") ++counts[3];
  }
  auto *tiles = new CountTiles({{u"Total"_s, counts[0], KvIcon::document, Kv::brand},
                                {u"To do"_s, counts[1], KvIcon::bell, opaque(0x0891B2)},
                                {u"Overdue"_s, counts[2], KvIcon::warning, Kv::danger},
                                {u"Submitted"_s, counts[3], KvIcon::checkCircle, opaque(0x16A34A)}},
                               std::nullopt, {}, host);
  tiles->setObjectName(u"childTiles"_s);
  column_->addWidget(tiles);
  if (!tasks_.empty()) {
    auto *search = new PlatformSearch(u"Search title or subject"_s, [self](QString t) {
      if (self) self->setSearch(t);
    }, host);
    search->setObjectName(u"childSearch"_s);
    {
      // Putting the kept text back is not a new search, so the field's signals are held while it
      // is set.
      const QSignalBlocker block(search);
      search->setText(search_);
    }
    column_->addWidget(search);
    const QStringList subjects = subjectChoices();
    // A single subject leaves nothing to choose between. The empty option put first below stands
    // for all subjects.
    if (subjects.size() >= 2) {
      std::vector<QString> options{QString()};
      for (const QString &s : subjects) options.push_back(s);
      auto *select = platformSelect<QString>(subject_, options, [](const QString &s) { return s.isEmpty() ? u"All subjects"_s : s; },
                                             [self](const QString &s) {
                                               if (self) self->setSubject(s);
                                             },
                                             host);
      select->setObjectName(u"subjectFilter"_s);
      // Ignored lets the field become narrower than its longest subject, so a long name does not
      // widen the whole column.
      select->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      column_->addWidget(select);
    }
    auto *chips = new QWidget(host);
    auto *row = new FlowLayout(chips, 6);
    row->setContentsMargins(0, 0, 0, 0);
    for (const StatusKey &s : kStatuses) {
      auto *chip = new QPushButton(s.chip, chips);
      chip->setObjectName(u"statusChip"_s);
      chip->setCheckable(true);
      chip->setChecked(status_ == s.key);
      const QString key = s.key;
      // The button's own toggling does not last: setStatus() builds new chips from status_, so a
      // click on the checked chip leaves it checked.
      connect(chip, &QPushButton::clicked, this, [self, key] {
        if (self) self->setStatus(key);
      });
      row->addWidget(chip);
    }
    column_->addWidget(chips);
  }
  // The cards get a host of their own so that redrawList() can replace them and leave the tiles
  // and filters in place.
  auto *listHost = new QWidget(host);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(10);
  column_->addWidget(listHost);
  column_->addStretch(1);
  redrawList();
}

void ChildHomeworkScreen::redrawList() {
  if (!list_) return;
  teacher::clearColumn(list_);
  QWidget *host = list_->parentWidget();
  const std::vector<Json> shown = listed();
  if (shown.empty()) {
    list_->addWidget(teacher::deskNoteRow(u"search"_s, u"Nothing matches"_s, u"Change the search or the filters"_s, host));
    return;
  }
  for (const Json &t : shown) list_->addWidget(card(t, host));
}

// Whether the card shows the handed-in work or "Not submitted yet" depends on submitted_at alone;
// the status goes into the badge only. The grade and the feedback therefore appear only on a
// submitted task.
QWidget *ChildHomeworkScreen::card(const Json &t, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto *head = new QHBoxLayout;
  const QString title = textAt(t, "title");
  auto *titleLabel = teacher::deskText(title.isEmpty() ? u"Untitled"_s : title, 16, 700, Kv::ink, inner);
  titleLabel->setWordWrap(true);
  head->addWidget(titleLabel, 1);
  const auto [badge, tone] = childHomeworkBadge(t.value("status", Json()), lateOf(t));
  auto *chip = new KvChip(badge, tone, inner);
  chip->setObjectName(u"taskBadge"_s);
  head->addWidget(chip, 0, Qt::AlignTop);
  column->addLayout(head);
  QString subject = textAt(t, "subject");
  // The kind of task stands in for a missing or null subject. contains() is asked first because
  // operator[] on a const Json must not be given a key that is not there.
  if (!t.contains("subject") || t["subject"].is_null()) subject = textAt(t, "task_type") == u"assignment" ? u"Assignment"_s : u"Homework"_s;
  const QString due = textAt(t, "due_date");
  auto *line = teacher::deskText(subject + u" · "_s + (due.isEmpty() ? u"No due date"_s : u"Due "_s + platformShortDate(due)), 13, 500,
                                 Kv::secondary, inner);
  line->setObjectName(u"taskLine"_s);
  column->addWidget(line);
  if (const QString d = textAt(t, "description"); !d.isEmpty()) {
    auto *desc = teacher::deskText(d, 14, 400, Kv::ink, inner);
    desc->setWordWrap(true);
    // three lines at most
    desc->setMaximumHeight(desc->fontMetrics().lineSpacing() * 3 + 4);
    // The height limit above may cut the text, so the tooltip is given the uncut description.
    desc->setToolTip(plainToolTip(d));
    column->addWidget(desc);
  }
  if (!AttachmentChips::of(t.value("attachments", Json())).empty())
    column->addWidget(new AttachmentChips(t.value("attachments", Json()), true, inner));
  if (!textAt(t, "submitted_at").isEmpty()) {
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new KvChip(lateOf(t) ? u"Submitted late"_s : u"Submitted"_s, lateOf(t) ? KvTone::warn : KvTone::ok, inner));
    // With grade A the chip reads "Reviewed · A" if this is true and "Marked · A" if not. A review
    // without a grade gets a plain "Reviewed", and neither gives no chip.
    const bool reviewed = t.value("reviewed", Json(false)) == Json(true);
    const QString grade = textAt(t, "grade");
    if (!grade.isEmpty()) {
      auto *g = new KvChip((reviewed ? u"Reviewed"_s : u"Marked"_s) + u" · "_s + grade, KvTone::ok, inner);
      g->setObjectName(u"gradeChip"_s);
      chips->addWidget(g);
    } else if (reviewed) {
      chips->addWidget(new KvChip(u"Reviewed"_s, KvTone::ok, inner));
    }
    chips->addStretch(1);
    column->addLayout(chips);
    if (!AttachmentChips::of(t.value("submitted_attachments", Json())).empty())
      column->addWidget(new AttachmentChips(t.value("submitted_attachments", Json()), true, inner));
    if (const QString f = textAt(t, "feedback"); !f.isEmpty()) {
      column->addWidget(quotedFeedback(f, inner));
    }
  } else {
    auto *none = teacher::deskText(u"Not submitted yet"_s, 13, 500, Kv::muted, inner);
    none->setObjectName(u"notSubmitted"_s);
    column->addWidget(none);
  }
  auto *c = new KvCard(inner, QString(), {14, 14, 14, 14}, host);
  c->setObjectName(u"taskCard"_s);
  return c;
}

} // namespace kavrel::homework
