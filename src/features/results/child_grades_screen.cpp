/*
 * Shows a parent one child's published exam results, assignment marks and report card. read()
 * fetches the children first, then that child's grades, assignments and released terms one after
 * another, and stores them together once it knows the reply still belongs to the child on screen.
 * draw() builds the whole page anew from those stored members. Failed grades fail the page,
 * whereas failed assignments show a message in their own card and failed terms just leave the list
 * empty.
 */
#include "features/results/child_grades_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/report_card_texts.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/platform_format.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/portals/child_scope.h"
#include "features/results/family_report_card.h"
#include "features/results/grades_view.h"
#include "features/teacher/desk_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;
using attendance::plainLabel;

namespace {

// Returns a reference, so the fallback is a static null that outlives the call. A found member
// belongs to the summary passed in and is valid only as long as that is.
const Json &summaryMember(const std::optional<Json> &summary, const char *key) {
  static const Json none;
  return summary && summary->is_object() ? member(*summary, key) : none;
}

// No reply and a reply without items both give an empty list, so the card has to test the reply
// itself to tell loading from nothing graded. Entries that are not objects are left out.
std::vector<Json> itemsOf(const std::optional<Json> &reply) {
  std::vector<Json> out;
  if (!reply) return out;
  for (const Json &i : academic::listOr(member(*reply, "items")))
    if (i.is_object()) out.push_back(i);
  return out;
}

std::optional<Json> summaryOf(const std::optional<Json> &reply) {
  if (!reply) return std::nullopt;
  const Json &s = member(*reply, "summary");
  if (!s.is_object()) return std::nullopt;
  return s;
}

// Takes its arguments by value because they must last until the reply arrives. The session is
// tested first, since the card can ask for a term after sign-out has removed it.
QCoro::Task<academic::SectionReportCards> childCard(QPointer<Session> s, QString child, QString term) {
  if (!s) throw ApiError(0, u"You are signed out."_s);
  co_return co_await s->api.erp.childReportCard(child, term);
}

// A school name made of blanks counts as missing and gives way to "School".
QString schoolOf(const QWidget *w) {
  Session *s = attendance::sessionOf(w);
  if (s && s->membership() && !s->membership()->schoolName.trimmed().isEmpty()) return s->membership()->schoolName;
  return u"School"_s;
}

} // namespace

QString assignmentAverage(const std::optional<Json> &summary) {
  const Json &v = summaryMember(summary, "average_percent");
  // Halves round away from zero, so 86.5 shows as "87%". A missing or non-numeric average, or one
  // that wholeNumber turns down, shows a dash and not a misleading 0%.
  const auto whole = v.is_number() ? wholeNumber(std::round(v.get<double>())) : std::nullopt;
  if (!whole) return u"—"_s;
  return QString::number(*whole) + u"%"_s;
}

QString assignmentAverageCaption(const std::optional<Json> &summary) {
  const Json &v = summaryMember(summary, "scored");
  // A missing or unusable count reads as 0, which gives "0 scored assignments"; exactly 1 drops
  // the plural.
  const qint64 n = boundedCount(v).value_or(0);
  return u"Average of "_s + QString::number(n) + u" scored assignment"_s + (n == 1 ? QString() : u"s"_s);
}

// The task type only stands in for a missing subject; the two are not shown together. A late
// course task in Maths without a hand-in date reads "Maths · course assignment (late)".
QString assignmentGradeLine(const Json &item) {
  QStringList parts;
  const QString subject = textAt(item, "subject"), type = textAt(item, "task_type");
  if (!subject.isEmpty()) parts << subject;
  else if (!type.isEmpty()) parts << type;
  if (textAt(item, "source") == u"course") parts << u"course assignment"_s;
  const Json &at = member(item, "submitted_at");
  if (const QString d = platformShortDate(at.is_string() ? std::optional<QString>(textOf(at)) : std::nullopt); !d.isEmpty())
    parts << u"handed in "_s + d;
  QString out = parts.join(u" · "_s);
  // Added after the join, so it follows the last part directly and gets no separator of its own.
  if (academic::isTrueAt(item, "is_late")) out += u" (late)"_s;
  return out;
}

AssignmentGradesCard::AssignmentGradesCard(const std::optional<Json> &reply, bool failed, QWidget *parent) : QWidget(parent) {
  setObjectName(u"assignmentGrades"_s);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  const auto centred = [&](const QString &text, const QString &name) {
    QLabel *l = plainLabel(text, 13, 400, Kv::muted, inner);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignHCenter);
    col->addWidget(l);
  };
  const std::vector<Json> items = itemsOf(reply);
  const std::optional<Json> summary = summaryOf(reply);
  // The order of these tests matters. A failed load has no reply either, so testing for the
  // missing reply first would show the loading bar for good.
  if (failed) {
    centred(u"Couldn't load assignment grades. Please try again later."_s, u"assignmentsFailed"_s);
  } else if (!reply) {
    auto *bar = new QProgressBar(inner);
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setMaximumHeight(4);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Loading assignment grades"_s);
    col->addWidget(bar);
  } else if (items.empty()) {
    centred(u"No assignment has been graded yet."_s, u"assignmentsNone"_s);
  } else {
    auto *figures = new QHBoxLayout;
    const auto figure = [&](const QString &value, const QString &caption, const QString &name) {
      auto *box = new QVBoxLayout;
      box->setSpacing(0);
      QLabel *v = plainLabel(value, 22, 800, Kv::ink, inner);
      v->setObjectName(name);
      box->addWidget(v);
      QLabel *c = plainLabel(caption, 12, 400, Kv::muted, inner);
      c->setObjectName(name + u"Caption"_s);
      box->addWidget(c);
      figures->addLayout(box, 1);
    };
    figure(assignmentAverage(summary), assignmentAverageCaption(summary), u"assignmentAverage"_s);
    const Json &graded = summaryMember(summary, "graded");
    // The server's own count is preferred; the number of listed items is used only when the
    // summary has none.
    figure(graded.is_null() ? QString::number(items.size()) : textOf(graded), u"Assignments marked"_s, u"assignmentsMarked"_s);
    col->addLayout(figures);
    col->addWidget(plainLabel(u"Assignments are scored separately; they are not part of the exam Overall above."_s, 12, 400,
                              Kv::muted, inner));
    auto *rule = new QFrame(inner);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
    col->addWidget(rule);
    for (const Json &item : items) {
      auto *row = new QWidget(inner);
      row->setObjectName(u"assignmentRow"_s);
      auto *h = new QHBoxLayout(row);
      h->setContentsMargins(0, 4, 0, 4);
      auto *left = new QVBoxLayout;
      left->setSpacing(2);
      const QString title = textAt(item, "title");
      left->addWidget(plainLabel(title.isEmpty() ? u"Assignment"_s : title, 13.5, 600, Kv::ink, row));
      QLabel *line = plainLabel(assignmentGradeLine(item), 12, 400, Kv::muted, row);
      line->setObjectName(u"assignmentLine"_s);
      left->addWidget(line);
      // A provisional mark gets both an explanation on the left and a warning colour on its grade,
      // so it isn't taken for the teacher's final mark.
      const bool provisional = academic::isTrueAt(item, "provisional");
      if (provisional)
        left->addWidget(plainLabel(u"Checked by the AI; the teacher hasn't confirmed this mark yet."_s, 12, 500, Kv::warnText, row));
      if (const QString fb = textAt(item, "feedback").trimmed(); !fb.isEmpty())
        left->addWidget(plainLabel(u"“"_s + fb + u"”"_s, 12, 400, Kv::secondary, row));
      h->addLayout(left, 1);
      auto *right = new QVBoxLayout;
      right->setSpacing(2);
      right->addWidget(new KvChip(textAt(item, "grade"), provisional ? KvTone::warn : KvTone::brand, row), 0, Qt::AlignRight);
      const Json &pct = member(item, "percent");
      // Rounded like the average above; without a usable number the row shows the grade alone.
      if (const auto whole = pct.is_number() ? wholeNumber(std::round(pct.get<double>())) : std::nullopt) {
        QLabel *p = plainLabel(QString::number(*whole) + u"%"_s, 12, 600, Kv::secondary, row);
        p->setObjectName(u"assignmentPct"_s);
        p->setAlignment(Qt::AlignRight);
        right->addWidget(p);
      }
      h->addLayout(right);
      col->addWidget(row);
    }
  }
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvCard(inner, u"Assignment Grades"_s));
}

ChildGradesScreen::ChildGradesScreen(QWidget *parent)
    : FamilyPage(u"childGradesScreen"_s, 880, u"Grades & Performance"_s, parent) {
  // The scope is given a way to start a normal, not fresh, load of this page; its changed signal
  // only asks for a redraw.
  scope_ = new portals::ChildScope(this, [this]() { return load(false); });
  connect(scope_, &portals::ChildScope::changed, this, &ChildGradesScreen::scheduleDraw);
  body()->setLoadingText(u"Loading grades"_s);
}

QCoro::Task<void> ChildGradesScreen::read(bool fresh) {
  QPointer self(this);
  // Taken before the first wait, so that the check at the end can tell whether this load was
  // voided meanwhile.
  const auto ticket = this->ticket();
  // the children first, and without them no child read goes out
  if (!scope_->kidsLoaded() || scope_->kidsError()) {
    co_await scope_->readKids();
    if (!self) co_return;
    if (scope_->kidsError()) fail(*scope_->kidsError());
  }
  const std::optional<QString> child = scope_->activeId();
  // With no child chosen there is nothing to fetch, and draw() explains the case of an account
  // without children.
  if (!child || child->isEmpty()) co_return;
  Session *session = attendance::sessionOf(this);
  if (!session) fail(u"Could not load grades."_s);
  ErpApi erp(fresh ? session->client.fresh() : session->client);
  // the other reads still run when the grades fail
  std::optional<std::vector<Json>> grades;
  try {
    std::vector<Json> got = co_await erp.childGrades(*child);
    // Filled only after the call succeeds. An empty list therefore means that nothing is
    // published, while an unset optional means that the read failed.
    grades.emplace();
    // Results marked as unpublished are removed here, before they reach rows_, so the statistics
    // don't count them either.
    for (const Json &r : got)
      if (!academic::isFalseAt(r, "published")) grades->push_back(r);
  } catch (...) {
  }
  if (!self) co_return;
  std::optional<Json> assignments;
  try {
    Json got = co_await erp.childAssignmentGrades(*child);
    assignments = std::move(got);
  } catch (...) {
  }
  if (!self) co_return;
  QStringList terms;
  try {
    std::vector<Json> cards = co_await erp.childReportCards(*child);
    Json list = Json::array();
    for (const Json &c : cards) list.push_back(c);
    // If this read fails the terms stay empty and no message is shown; grades and assignments are
    // not affected.
    terms = academic::releasedTerms(list);
  } catch (...) {
  }
  // a reply for a child no longer shown, or of a voided load, is dropped
  if (!self || !current(ticket) || scope_->activeId() != child) co_return;
  terms_ = std::move(terms);
  assignments_ = std::move(assignments);
  // Tests the member and not the local: a moved-from optional still counts as holding a value, so
  // the local would hide a failure.
  assignmentsFailed_ = !assignments_;
  // Comes after the other two results are stored, so they are kept even when the grades failed.
  // The next line relies on fail() not returning, since there would be no list to move.
  if (!grades) fail(u"Could not load grades."_s);
  rows_ = std::move(*grades);
}

void ChildGradesScreen::draw() {
  // The old card belongs to the page being replaced. It is set again below only if there is a
  // child, so it stays null on the page without children.
  card_ = nullptr;
  // the introduction and the switcher stay above the grades, whatever they show
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 12, 16, 0);
  top->setSpacing(10);
  const portals::ChildInfo *kid = scope_->child();
  QLabel *subtitle = plainLabel(kid ? kid->name() + u"'s exam results, as published by their teachers."_s
                                    : u"Your child's exam results, as published by their teachers."_s,
                                14, 500, Kv::secondary, controls);
  subtitle->setObjectName(u"gradesSubtitle"_s);
  top->addWidget(subtitle);
  if (scope_->kidsLoaded() && !scope_->kids().empty()) top->addWidget(scope_->childSwitcher(controls));
  setControls(controls);

  auto *page = new QWidget;
  page->setObjectName(u"gradesPage"_s);
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 10, 16, 24);
  column->setSpacing(12);
  // Needs a finished read without an error; otherwise a page still loading would claim that no
  // child is linked.
  if (scope_->kidsLoaded() && scope_->kids().empty() && !scope_->kidsError()) {
    setPage(page, false);
    setEmpty(EmptyState{.text = u"Please contact the school office"_s, .title = u"No child is linked to your account yet"_s, .icon = KvIcon::users});
    return;
  }
  const GradeStats stats = gradeStats(rows_);
  QList<CountTile> tiles{{u"Overall"_s, Json(ss(QString::number(stats.overallPct) + u"%"_s)), KvIcon::award, Kv::brand},
                         {u"Exams graded"_s, Json(ss(QString::number(stats.count))), KvIcon::checkCircle, opaque(0x16A34A)}};
  // With a best subject the percentage goes into the caption and the subject's name is the figure,
  // as in "Best subject · 92%" over "Science"; without one the tile shows a dash.
  if (stats.best)
    tiles.push_back({u"Best subject · "_s + QString::number(stats.best->pct) + u"%"_s, Json(ss(stats.best->label)),
                     KvIcon::graduationCap, opaque(0x7C3AED)});
  else tiles.push_back({u"Best subject"_s, Json("—"), KvIcon::graduationCap, opaque(0x7C3AED)});
  auto *countTiles = new CountTiles(tiles, std::nullopt, {}, page);
  countTiles->setObjectName(u"gradeTiles"_s);
  column->addWidget(countTiles);
  column->addWidget(new PlatformSection(u"Exam results"_s, {}, {}, page));
  if (rows_.empty())
    column->addWidget(teacher::deskNoteRow(u"badge"_s, u"No grades published yet"_s,
                                           u"Marks show here once the school publishes them"_s, page));
  else column->addWidget(new ResultRows(rows_, page));
  column->addWidget(new AssignmentGradesCard(assignments_, assignmentsFailed_, page));
  if (kid) {
    // The card calls its loader later, when a term is asked for, so the lambda holds a guarded
    // session pointer and a copy of the id, not the kid pointer, which the scope may have replaced
    // by then.
    QPointer<Session> s(attendance::sessionOf(this));
    const QString child = kid->id();
    card_ = new FamilyReportCard(schoolOf(this), terms_, [s, child](QString term) { return childCard(s, child, term); }, page);
    card_->setObjectName(u"report-card-"_s + child);
    column->addWidget(card_);
  }
  column->addStretch(1);
  setPage(page, false);
  // Clears the notice an earlier draw may have set while no child was linked.
  setEmpty(std::nullopt);
}

} // namespace kavrel::results
