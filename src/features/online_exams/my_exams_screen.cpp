/*
 * Shows a student's or a child's exams with their papers, results and report-card state. The first
 * show event runs boot(), which for a parent reads the children and settles childId_ before
 * load(). load() has the panel call fetchExams() and hand the reply to presentExams(), which
 * stores it and calls redraw(). redraw() rebuilds the head and the cards from the members alone,
 * so a change of child or filter is made by setting the member and redrawing. A failure to read
 * the children is kept in childrenError_ and shown through the same panel.
 */
#include "features/online_exams/my_exams_screen.h"

#include "features/results/exam_sheets.h"

#include "core/academic/exam_phase.h"
#include "core/academic/json_read.h"
#include "core/academic/report_card_texts.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/active_child.h"
#include "core/values/month_names.h"
#include "core/values/platform_format.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/exams/exams_kit.h"
#include "features/online_exams/online_kit.h"
#include "features/shell/open_by_href.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::online_exams {

using academic::ExamPhase;
using academic::member;
using academic::textAt;
using academic::textOr;

namespace {

// One set of sheet functions shared by all these screens, made on first use.
ExamCardSheets &sheets() {
  static ExamCardSheets s;
  return s;
}

bool resultsOut(const Json &exam) { return academic::isTrueAt(exam, "results_published"); }

std::pair<QString, KvTone> phaseChip(ExamPhase p) {
  switch (p) {
  case ExamPhase::upcoming: return {u"Upcoming"_s, KvTone::brand};
  case ExamPhase::ongoing: return {u"Ongoing"_s, KvTone::warn};
  case ExamPhase::completed: return {u"Completed"_s, KvTone::neutral};
  case ExamPhase::unscheduled: break;
  }
  return {u"Dates to come"_s, KvTone::neutral};
}

} // namespace

// Has to run before the cards are drawn: examCard() adds a button only for a function that is
// already set.
void provideExamCardSheets(ExamCardSheets s) { sheets() = std::move(s); }

// An exam without dates counts as upcoming here, though its chip reads "Dates to come".
QString examWhen(const Json &exam) {
  switch (academic::examPhase(exam)) {
  case ExamPhase::completed: return u"done"_s;
  case ExamPhase::ongoing: return u"running"_s;
  default: return u"upcoming"_s;
  }
}

// The filters overlap: a completed exam with its results out matches held, published and all. An
// ongoing one matches all, and published once its results are out, but neither upcoming nor held.
bool examMatches(ExamFilter filter, const Json &exam) {
  switch (filter) {
  case ExamFilter::all: return true;
  case ExamFilter::upcoming: return examWhen(exam) == u"upcoming";
  case ExamFilter::held: return examWhen(exam) == u"done";
  case ExamFilter::published: return resultsOut(exam);
  }
  return true;
}

// The end time and the room are left out when null, so a paper without them reads as subject,
// date, start and maximum marks.
QString paperLine(const Json &paper) {
  QString line = textAt(paper, "subject") + u" — "_s + textAt(paper, "paper_date") + u' ' + results::examClock(member(paper, "start_time"));
  if (!member(paper, "end_time").is_null()) line += u"–"_s + results::examClock(member(paper, "end_time"));
  if (!member(paper, "room").is_null()) line += u" · "_s + textAt(paper, "room");
  return line + u" · max "_s + results::examNumber(member(paper, "max_marks"));
}

// ---- the screen -----------------------------------------------------------------------------

MyExamsScreen::MyExamsScreen(bool parentView, QWidget *parent) : QWidget(parent), parentView_(parentView) {
  setObjectName(u"myExamsScreen"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *refresh = kvRefreshButton(this, u"refresh"_s, [this] { load(true); });
  outer->addWidget(new KvAppBar({.title = u"Exams & Report Cards"_s, .actions = {refresh}}, this));
  // Filled in by deskScroll() on the next line, before it is used.
  QVBoxLayout *page = nullptr;
  outer->addWidget(teacher::deskScroll(page, 880), 1);
  // The head sits outside the panel, so the child picker, the banner and the tiles don't depend on
  // whether the panel shows its loading text, a failure or the cards.
  auto *head = new QWidget;
  column_ = new QVBoxLayout(head);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  page->addWidget(head);
  // Both callbacks use this screen's members; the panel itself sits in the screen's own page.
  panel_ = new LoadingPanel([this] { return fetchExams(); }, [this](LoadingPanel &, const Json &data) { presentExams(data); });
  panel_->setFailureText([](const QString &message) { return message; });
  // Refresh (and F5) reads again, the children first when they failed
  panel_->setRetry({}, RetryShape::none);
  panel_->setLoadingText(u"Loading exams"_s);
  auto *cards = new QWidget;
  list_ = new QVBoxLayout(cards);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  panel_->setContent(cards);
  page->addWidget(panel_);
  page->addStretch(1);
  // Draws the head before the first read. exams_ is empty and booted_ false, so the panel is left
  // as it is.
  redraw();
}

// While the children are being read the panel has not started yet, so booted_ covers that stretch.
bool MyExamsScreen::loading() const { return !booted_ || panel_->busy(); }
const std::optional<QString> &MyExamsScreen::error() const { return panel_->error(); }

// Show events come again whenever the screen is hidden and shown, so started_ lets only the first
// one boot.
void MyExamsScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  boot();
}

// For a parent the order is children, then the active child, then the exams, because fetchExams()
// needs childId_. A student goes straight to load().
QCoro::Task<void> MyExamsScreen::boot() {
  QPointer self(this);
  if (parentView_) {
    KavrelApi *api = exams::examsApi(this);
    if (!api) co_return;
    std::optional<QString> failure;
    std::vector<StudentRecord> kids;
    try {
      kids = co_await api->erp.myChildren();
    } catch (const std::exception &e) {
      failure = messageOf(e);
    }
    if (!self) co_return;
    if (failure) {
      // the children's failure is the panel's to say
      childrenError_ = failure;
      booted_ = true;
      // This reload doesn't read exams: fetchExams() finds childrenError_ and throws it, which
      // puts the message in the panel.
      co_await panel_->reload();
      co_return;
    }
    children_ = std::move(kids);
    QStringList ids;
    for (const StudentRecord &k : children_) ids << k.id;
    // The first child stands in until ActiveChild answers, so the picker has a value in the
    // meantime. With no children it stays unset.
    childId_ = ids.isEmpty() ? std::nullopt : std::optional(ids.first());
    redraw();
    auto choosing = ActiveChild::choose(ids);
    const QString chosen = co_await std::move(choosing);
    if (!self) co_return;
    childId_ = chosen.isEmpty() ? std::nullopt : std::optional(chosen);
    redraw();
  }
  // Set before load(), because redraw() reports an empty schedule only once booted_ is true.
  booted_ = true;
  co_await load();
}

// Reads the exams, or starts over from the children when they were what failed.
QCoro::Task<void> MyExamsScreen::load(bool fresh) {
  if (!exams::examsApi(this)) co_return;
  if (childrenError_) {
    // the children come first: read them again
    childrenError_.reset();
    booted_ = false;
    // childrenError_ is cleared first, so the load() at the end of boot() takes the plain path
    // below and doesn't come back here.
    co_await boot();
    co_return;
  }
  // The panel's fetch callback takes no argument, so the wish for a fresh read is left in a member
  // for fetchExams() to pick up.
  fresh_ = fresh;
  co_await panel_->reload();
}

// A failed exam read is thrown on to the panel, while failed report cards only leave that list
// empty.
QCoro::Task<Json> MyExamsScreen::fetchExams() {
  if (childrenError_) throw ApiError(0, *childrenError_);
  KavrelApi *api = exams::examsApi(this);
  if (!api) throw std::runtime_error("Not signed in.");
  // Copied before the reads, as childId_ may change during them. The copy goes into the reply, so
  // presentExams() can tell whose exams they are.
  const std::optional<QString> child = childId_;
  // The exchange uses the request up: the next load is an ordinary one unless it asks again.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  ErpApi erp(fresh ? api->erp.client().fresh() : api->erp.client());
  std::vector<Json> exams, cards;
  const bool parentView = parentView_; // the screen may go during the reads
  // A parent with no child chosen causes no read and gets two empty lists.
  if (!parentView || child) {
    if (parentView) exams = co_await erp.childExams(*child);
    else exams = co_await erp.myFormalExams();
    // no report cards when they cannot be read
    try {
      if (parentView) cards = co_await erp.childReportCards(*child);
      else cards = co_await erp.myReportCards();
    } catch (...) {
      cards.clear();
    }
  }
  co_return Json{{"child", child ? Json(ss(*child)) : Json()}, {"exams", Json(exams)}, {"cards", Json(cards)}};
}

void MyExamsScreen::presentExams(const Json &data) {
  // a reply for another child is dropped (an older load the panel drops itself)
  const std::optional<QString> child =
      data.at("child").is_string() ? std::optional(textOf(data.at("child"))) : std::nullopt;
  // If child A's reply comes after B was chosen, "A" differs from childId_ and both lists stay as
  // they are.
  if (child == childId_) {
    exams_ = data.at("exams").get<std::vector<Json>>();
    cards_ = data.at("cards").get<std::vector<Json>>();
  }
  redraw();
}

// childId_ changes before load(), so the new reply carries the new child and one still on its way
// for the former child no longer matches. An empty id clears the choice here but is not passed to
// ActiveChild.
QCoro::Task<void> MyExamsScreen::chooseChild(QString id) {
  if (!id.isEmpty()) ActiveChild::set(id);
  childId_ = id.isEmpty() ? std::nullopt : std::optional(id);
  redraw();
  co_await load();
}

// Parents get the whole list, as their tiles only count and don't filter.
std::vector<Json> MyExamsScreen::shown() const {
  if (parentView_) return exams_;
  std::vector<Json> out;
  for (const Json &e : exams_)
    if (examMatches(filter_, e)) out.push_back(e);
  return out;
}

// The index is the tile's place, which is also the ExamFilter value. Tapping tile 2 shows held
// exams, and tapping it again goes back to all.
void MyExamsScreen::tapTile(int index) {
  if (parentView_ || index < 0 || index > 3) return;
  const auto f = ExamFilter(index);
  filter_ = filter_ == f ? ExamFilter::all : f;
  redraw();
}

QWidget *MyExamsScreen::examCard(const Json &exam, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  auto *name = teacher::deskText(textAt(exam, "name"), 16, 700, Kv::ink, inner);
  name->setWordWrap(true);
  head->addWidget(name, 1);
  const ExamPhase phase = academic::examPhase(exam);
  const auto [chip, tone] = phaseChip(phase);
  head->addWidget(new KvChip(chip, tone, inner), 0, Qt::AlignTop);
  col->addLayout(head);
  const academic::ExamSpan span = academic::examSpan(exam);
  QStringList parts;
  if (span.first) parts << platformShortDate(*span.first);
  // An exam that starts and ends on the same day shows one date, not a range.
  if (span.last && span.last != span.first) parts << u"→ "_s + platformShortDate(*span.last);
  if (phase == ExamPhase::ongoing)
    if (auto next = academic::nextPaperDate(exam)) parts << u"next paper "_s + platformShortDate(*next);
  // Either sign is enough for "Results out": the results_published flag or a result_status of
  // "published".
  parts << (resultsOut(exam) || textAt(exam, "result_status") == u"published" ? u"Results out"_s : u"Results not published"_s);
  // An empty part would leave two separators side by side.
  parts.removeAll(QString());
  auto *when = teacher::deskText(parts.join(u"  ·  "_s), 13, 500, Kv::secondary, inner);
  when->setObjectName(u"examWhen"_s);
  when->setWordWrap(true);
  col->addWidget(when);
  for (const Json &p : academic::listOr(member(exam, "papers"))) {
    if (!p.is_object()) continue;
    auto *line = teacher::deskText(paperLine(p), 13, 400, Kv::ink, inner);
    line->setObjectName(u"paperLine"_s);
    line->setWordWrap(true);
    col->addWidget(line);
  }
  const ExamCardSheets &s = sheets();
  // The admit card is offered to students only; without either function the card has no button
  // row.
  if (s.results || (!parentView_ && s.admitCard)) {
    auto *buttons = new QHBoxLayout;
    QPointer self(this);
    if (s.results) {
      auto *b = new QPushButton(kvKeyIcon(u"result"_s, kvColor(Kv::brand)), u"Results"_s, inner);
      b->setObjectName(u"examResults"_s);
      // The exam is copied into the handler because the next load replaces exams_. The sheet
      // function is looked up again at the click.
      connect(b, &QPushButton::clicked, this, [self, exam] {
        // A parent's sheet is told which child is meant; a student's gets no id.
        if (self && sheets().results) sheets().results(self, exam, self->parentView_ ? self->childId_ : std::nullopt);
      });
      buttons->addWidget(b);
    }
    if (!parentView_ && s.admitCard) {
      auto *b = new QPushButton(kvKeyIcon(u"badge"_s, kvColor(Kv::brand)), u"Admit card"_s, inner);
      b->setObjectName(u"admitCard"_s);
      connect(b, &QPushButton::clicked, this, [self, exam] {
        if (self && sheets().admitCard) sheets().admitCard(self, exam);
      });
      buttons->addWidget(b);
    }
    buttons->addStretch(1);
    col->addLayout(buttons);
  }
  auto *card = new KvCard(inner, QString(), {14, 14, 14, 14}, host);
  card->setObjectName(u"examCard"_s);
  card->setAccessibleName(textAt(exam, "name"));
  return card;
}

// Works in two parts: the head is always rebuilt, then the panel gets cards or an empty note, or
// is left alone while it has an error or a read is unfinished.
void MyExamsScreen::redraw() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  // With one child there is nothing to choose, so the picker needs at least two.
  if (parentView_ && children_.size() >= 2) {
    std::vector<Choice> choices;
    for (const StudentRecord &k : children_) choices.push_back({k.id, k.name()});
    auto *picker = new KvPicker({.label = u"Child"_s, .value = childId_, .choices = choices, .onChanged = [self](QString id) {
                                   if (self) self->chooseChild(id);
                                 }},
                                host);
    picker->setObjectName(u"childPicker"_s);
    column_->addWidget(new KvCard(picker, QString(), {14, 10, 14, 10}, host));
  }
  // the report-card banner
  {
    Json rows = Json::array();
    for (const Json &c : cards_) rows.push_back(c);
    const QStringList terms = academic::releasedTerms(rows);
    auto *inner = new QWidget(host);
    auto *line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(inner);
    const bool out = !terms.isEmpty();
    icon->setPixmap(kvKeyPixmap(out ? u"award"_s : u"clock"_s, kvColor(out ? Kv::okText : Kv::muted), 24, devicePixelRatioF()));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *text = teacher::deskText(out ? u"Report card released for "_s + terms.join(u", "_s) + u"."_s
                                       : u"The report card hasn't been released by the school yet."_s,
                                   14, 500, Kv::ink, inner);
    text->setObjectName(u"cardBanner"_s);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    if (out) {
      auto *view = new QPushButton(u"View"_s, inner);
      view->setObjectName(u"viewCards"_s);
      connect(view, &QPushButton::clicked, this, [self] {
        if (self) openModuleByHref(self, u"/grades"_s);
      });
      line->addWidget(view);
    }
    column_->addWidget(new KvCard(inner, QString(), {14, 12, 14, 12}, host));
  }
  if (!exams_.empty()) {
    QList<CountTile> tiles;
    if (parentView_) {
      // These counts go by the exact phase, so an exam without dates adds to the total but not to
      // Upcoming or Ongoing.
      int up = 0, on = 0, pub = 0;
      for (const Json &e : exams_) {
        const ExamPhase p = academic::examPhase(e);
        if (p == ExamPhase::upcoming) ++up;
        if (p == ExamPhase::ongoing) ++on;
        if (textAt(e, "result_status") == u"published") ++pub;
      }
      tiles = {{u"Total exams"_s, qint64(exams_.size()), KvIcon::document, Kv::brand},
               {u"Upcoming"_s, up, KvIcon::bell, opaque(0x0891B2)},
               {u"Ongoing"_s, on, KvIcon::layers, Kv::warnText},
               {u"Results published"_s, pub, KvIcon::checkCircle, opaque(0x16A34A)}};
      // No selected tile and no handler: a parent's tiles can't be tapped to filter.
      auto *t = new CountTiles(tiles, std::nullopt, {}, host);
      t->setObjectName(u"examTiles"_s);
      column_->addWidget(t);
    } else {
      // Counted over all of exams_ and not the filtered list, so the numbers hold still when a
      // filter is tapped. A completed exam with results out adds one to places 0, 2 and 3.
      int counts[4] = {0, 0, 0, 0};
      for (const Json &e : exams_)
        for (int i = 0; i < 4; ++i)
          if (examMatches(ExamFilter(i), e)) ++counts[i];
      tiles = {{u"Total"_s, counts[0], KvIcon::document, Kv::brand},
               {u"Upcoming"_s, counts[1], KvIcon::bell, opaque(0x0891B2)},
               {u"Held"_s, counts[2], KvIcon::checkCircle, opaque(0x16A34A)},
               {u"Results out"_s, counts[3], KvIcon::award, opaque(0xF59E0B)}};
      auto *t = new CountTiles(tiles, int(filter_), [self](int i) {
        if (self) self->tapTile(i);
      }, host);
      t->setObjectName(u"examTiles"_s);
      column_->addWidget(t);
    }
  }
  // Emptied before the error check, so no old cards remain behind a failure message.
  teacher::clearColumn(list_);
  QWidget *cardsHost = list_->parentWidget();
  if (panel_->error()) return; // the panel says what went wrong
  if (!exams_.empty()) {
    const std::vector<Json> list = shown();
    for (const Json &e : list) list_->addWidget(examCard(e, cardsHost));
    // Indexed by ExamFilter, so the order must match the tiles: total, upcoming, held, results
    // out.
    static const QString empty[4] = {u"No exams scheduled."_s, u"No exams coming up — nothing is scheduled ahead of today."_s,
                                     u"No exams held yet."_s, u"No results out yet."_s};
    if (list.empty()) panel_->showEmpty({.text = empty[int(filter_)], .icon = KvIcon::bell});
    else panel_->showContent();
  } else if (booted_ && !panel_->busy()) {
    // Reached only after booting and with the panel idle, so an unfinished read isn't reported as
    // an empty schedule.
    panel_->showEmpty({.text = u"No exam schedule has been published yet."_s, .icon = KvIcon::bell});
  }
}

} // namespace kavrel::online_exams
