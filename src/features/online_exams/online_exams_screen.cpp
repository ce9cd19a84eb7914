/*
 * Lists the online papers with count tiles, status filters and a card per paper. fetch() bundles
 * papers, summary and subject names into one object, present() unpacks it into members, and
 * redraw() rebuilds the column from those members and filter_. Changing the filter therefore needs
 * no request, while saved edits, status changes and deletions go to the server and then reload the
 * list. The actions are coroutines, which check that the screen still exists after a wait before
 * they touch it.
 */
#include "features/online_exams/online_exams_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/online_exam_rules.h"
#include "core/api/kavrel_api.h"
#include "core/values/month_names.h"
#include "core/values/status_words.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "features/exams/exams_kit.h"
#include "features/online_exams/exam_questions_screen.h"
#include "features/online_exams/online_exam_results_screen.h"
#include "features/online_exams/online_exam_sheet.h"
#include "features/online_exams/online_kit.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::online_exams {

using academic::member;
using academic::textAt;

namespace {

// The chips in their order on screen. These values are compared with the lower-case status of a
// paper, so they have to be lower case too; "all" is the one that is no status.
const char *const filters[] = {"all", "scheduled", "live", "completed", "draft", "cancelled"};

// Pill, filter and status menu all read the status through here, so "Live" and "live" count as the
// same.
QString lowStatus(const Json &paper) { return textAt(paper, "status").toLower(); }

// A status without a branch of its own, draft among them, keeps the warn colours. An empty status
// is worded as draft.
QWidget *statusPill(const QString &status, QWidget *parent) {
  KvToneColors c = Kv::tone(KvTone::warn);
  if (status == u"live") c = Kv::tone(KvTone::ok);
  else if (status == u"scheduled") c = Kv::tone(KvTone::brand);
  else if (status == u"completed") c = {Kv::page, Kv::secondary};
  else if (status == u"cancelled") c = {Kv::page, Kv::danger};
  auto *pill = new KvChip(status.isEmpty() ? u"draft"_s : status, c, parent);
  pill->setObjectName(u"statusPill"_s);
  pill->setType(11, 600);
  return pill;
}

QString countText(const Json &paper, const char *key) { return textAt(paper, key, u"0"_s); }

} // namespace

// Turns the stored opening into local time: 09:30 UTC reads as 11:30 on a machine two hours ahead.
// Text that can't be parsed is shown as it came.
QString cardOpening(const Json &scheduledAt) {
  const QString text = academic::textOr(scheduledAt);
  // "2025-03-07" has 10 characters, while "2025-03-07T09:30" has the 16 that day and time need.
  // Moving a bare day between time zones could show the wrong day.
  if (text.size() < 16) return text; // a day alone has no time to move
  if (auto t = parseIsoDateTime(text)) return isoDayTimeText(t->toLocalTime());
  return text;
}

// Reads the count through its text, with blanks trimmed. A missing key or text that is no whole
// number, such as "12.5", gives 0.
qint64 summaryCount(const Json &summary, const char *key) {
  bool ok = false;
  const qint64 n = textAt(summary, key).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

OnlineExamsScreen::OnlineExamsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"onlineExamsScreen"_s);
  refreshButton()->show();
  export_ = kvBarButton(KvIcon::upload, u"exportCsv"_s, u"Export CSV"_s, this);
  export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  // Stays disabled until redraw() has papers to show.
  export_->setEnabled(false);
  QPointer self(this);
  connect(export_, &QToolButton::clicked, this, [self] {
    if (self) self->exportShown();
  });
  setHeader(new KvAppBar({.title = u"Online Exam / Quiz"_s, .actions = {export_, refreshButton()}}, this));
  setContent(teacher::deskScroll(column_, 960));
  auto *fab = addFloatingButton(this, u"plus"_s, u"New paper"_s, u"newPaper"_s);
  connect(fab, &QPushButton::clicked, this, [self] {
    if (self) self->edit(std::nullopt);
  });
}

// The paper list is the one request that must succeed; its exception leaves fetch(). Summary and
// subjects are extras, so their failures are swallowed and the papers still appear.
QCoro::Task<Json> OnlineExamsScreen::fetch() {
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return Json::object();
  ErpApi erp(freshRead() ? api->erp.client().fresh() : api->erp.client());
  const auto rows = co_await erp.onlineExams();
  Json summary = Json::object();
  try {
    summary = co_await erp.onlineExamsSummary();
  } catch (...) {
  }
  std::vector<Json> subjects;
  try {
    subjects = co_await erp.subjects();
  } catch (...) {
  }
  Json papers = Json::array();
  for (const Json &r : rows) papers.push_back(r);
  Json names = Json::object();
  // Maps subject id to name. Should an id come twice, the later name wins.
  for (const Json &s : subjects) names[ss(textAt(s, "id"))] = ss(textAt(s, "name"));
  Json out = Json::object();
  out["papers"] = papers;
  // An answer that is no object is replaced by an empty one, which redraw() takes as "no summary".
  out["summary"] = summary.is_object() ? summary : Json::object();
  out["subjects"] = names;
  co_return out;
}

// Replaces the data but leaves filter_ alone, so a reload after an edit keeps the chosen chip.
void OnlineExamsScreen::present(const Json &data) {
  papers_.clear();
  for (const Json &p : academic::listOr(member(data, "papers"))) papers_.push_back(p);
  summary_ = member(data, "summary").is_object() ? member(data, "summary") : Json::object();
  subjects_.clear();
  if (const Json &names = member(data, "subjects"); names.is_object())
    for (auto it = names.begin(); it != names.end(); ++it) subjects_.insert(qs(it.key()), academic::textOr(it.value()));
  redraw();
}

// Both the cards and the CSV export take their papers from here, so the file matches what the
// filter shows.
std::vector<Json> OnlineExamsScreen::visible() const {
  std::vector<Json> out;
  for (const Json &p : papers_)
    if (filter_ == u"all" || lowStatus(p) == filter_) out.push_back(p);
  return out;
}

void OnlineExamsScreen::setFilter(const QString &filter) {
  filter_ = filter;
  redraw();
}

void OnlineExamsScreen::redraw() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  // Without a summary the total comes from the loaded list: 12 papers and a failed summary request
  // still give 12. The tiles ignore the filter in either case.
  const qint64 total = summary_.empty() ? qint64(papers_.size()) : summaryCount(summary_, "total");
  auto *kpis = new KpiRow({new KpiTile(u"Papers"_s, QString::number(total)),
                           new KpiTile(u"Live now"_s, QString::number(summaryCount(summary_, "live")), std::nullopt, Kv::okText),
                           new KpiTile(u"Completed"_s, QString::number(summaryCount(summary_, "completed")), std::nullopt, Kv::secondary)},
                          host);
  kpis->setObjectName(u"paperKpis"_s);
  column_->addWidget(kpis);
  // the status chips; they wrap on a narrow window rather than hide behind a scroll bar
  auto *chips = new QWidget(host);
  chips->setObjectName(u"statusFilters"_s);
  auto *chipLine = new FlowLayout(chips, 6);
  chipLine->setContentsMargins(0, 0, 0, 0);
  QPointer self(this);
  for (const char *f : filters) {
    const QString value = QString::fromLatin1(f);
    const QString label = statusWords(value);
    auto *chip = new QPushButton(label, chips);
    chip->setObjectName(u"filter_"_s + value);
    chip->setCheckable(true);
    // The checked state is set from filter_ on each rebuild. Clicking the chip that is already
    // chosen would uncheck it, but setFilter() redraws and it comes back checked.
    chip->setChecked(filter_ == value);
    chip->setProperty("kind", u"chip"_s);
    connect(chip, &QPushButton::clicked, this, [self, value] {
      if (self) self->setFilter(value);
    });
    chipLine->addWidget(chip);
  }
  column_->addWidget(chips);
  const std::vector<Json> shown = visible();
  export_->setEnabled(!shown.empty());
  if (shown.empty()) {
    // An empty list and a filter without matches get different words. "Nothing is all." can't
    // appear, because "all" lets every loaded paper through.
    auto *note = new Note(papers_.empty() ? u"No online papers set yet."_s : u"Nothing is "_s + filter_ + u"."_s, KvIcon::document, host);
    note->setObjectName(u"noPapers"_s);
    column_->addWidget(note);
  }
  for (const Json &p : shown) column_->addWidget(paperCard(p, host));
  column_->addSpacing(72); // room under the floating button
  column_->addStretch(1);
}

// Builds one card: title and pill, opening time, facts, then the buttons. The handlers capture a
// copy of the paper, since the reference passed in points into a list local to redraw() and is
// gone by the time a button is clicked.
QWidget *OnlineExamsScreen::paperCard(const Json &paper, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  const QString title = textAt(paper, "title", u"Untitled"_s);
  auto *name = teacher::deskText(title, 15, 700, Kv::ink, inner);
  name->setWordWrap(true);
  head->addWidget(name, 1);
  head->addWidget(statusPill(lowStatus(paper), inner), 0, Qt::AlignTop);
  col->addLayout(head);
  // A paper without an opening time gets no line here rather than an empty one.
  if (const Json &at = member(paper, "scheduled_at"); !academic::textOr(at).isEmpty()) {
    auto *when = teacher::deskText(cardOpening(at), 12, 500, Kv::secondary, inner);
    when->setObjectName(u"openingLine"_s);
    col->addWidget(when);
  }
  auto *factsBox = new QWidget(inner);
  auto *facts = new FlowLayout(factsBox, 12);
  facts->setContentsMargins(0, 0, 0, 0);
  const auto fact = [&](const QString &t) {
    auto *l = teacher::deskText(t, 12, 500, Kv::muted, factsBox);
    l->setObjectName(u"fact"_s);
    facts->addWidget(l);
  };
  fact(textAt(paper, "exam_type", u"exam"_s));
  fact(countText(paper, "num_questions") + u" questions"_s);
  fact(countText(paper, "duration_mins") + u" min"_s);
  fact(countText(paper, "total_marks") + u" marks"_s);
  // The turnout is shown only for a whole number of students above zero. 18 participants of 24
  // read "18 of 24 sat"; with a total that is 0 or missing the fact is left out.
  bool whole = false;
  const qint64 students = textAt(paper, "total_students").toLongLong(&whole);
  if (whole && students > 0) fact(countText(paper, "participants") + u" of "_s + textAt(paper, "total_students") + u" sat"_s);
  col->addWidget(factsBox);
  auto *controls = new QHBoxLayout;
  QPointer self(this);
  auto *questions = new QPushButton(u"Questions"_s, inner);
  questions->setObjectName(u"paperQuestions"_s);
  questions->setProperty("kind", u"outlined"_s);
  questions->setAccessibleName(u"Questions of "_s + title);
  connect(questions, &QPushButton::clicked, this, [self, paper] {
    if (self) self->openQuestions(paper);
  });
  controls->addWidget(questions, 1);
  // Adds the button to the row as it makes it, so the order of the calls below is the order on
  // screen. The title in the accessible name tells apart the same icons on different cards.
  const auto iconButton = [&](const QString &icon, const QString &tip, const QString &object) {
    auto *b = new QToolButton(inner);
    b->setObjectName(object);
    b->setIcon(kvKeyIcon(icon, kvColor(Kv::secondary)));
    b->setToolTip(plainToolTip(tip));
    b->setAccessibleName(tip + u": "_s + title);
    controls->addWidget(b);
    return b;
  };
  connect(iconButton(u"edit"_s, u"Edit"_s, u"editPaper"_s), &QToolButton::clicked, this, [self, paper] {
    if (self) self->edit(paper);
  });
  connect(iconButton(u"trash"_s, u"Delete paper"_s, u"deletePaper"_s), &QToolButton::clicked, this, [self, paper] {
    if (self) self->confirmDelete(paper);
  });
  QToolButton *more = iconButton(u"more"_s, u"More"_s, u"morePaper"_s);
  // The menu opens on press, so this button needs no clicked handler of its own.
  more->setPopupMode(QToolButton::InstantPopup);
  // setMenu() does not take ownership; having the button as parent is what deletes the menu along
  // with the card.
  auto *menu = new QMenu(more);
  menu->setObjectName(u"paperMenu"_s);
  connect(menu->addAction(u"View results"_s), &QAction::triggered, this, [self, paper] {
    if (self) self->openResults(paper);
  });
  // The moves on offer depend on the paper's present status, so the menu is right only for the
  // status the card was built with. A status change reloads the list and builds the menus anew.
  for (const academic::StatusMove &m : academic::onlineExamStatusMoves(lowStatus(paper))) {
    QAction *a = menu->addAction(m.label);
    if (m.status == u"cancelled") a->setIcon(kvKeyIcon(u"close"_s, kvColor(Kv::warnText)));
    const QString to = m.status;
    connect(a, &QAction::triggered, this, [self, paper, to] {
      if (self) self->setStatus(paper, to);
    });
  }
  more->setMenu(menu);
  col->addLayout(controls);
  auto *card = new KvCard(inner, QString(), {14, 14, 14, 14}, host);
  card->setObjectName(u"paperCard"_s);
  card->setAccessibleName(title);
  return card;
}

// Collects the papers before the first wait, so switching the filter while the export runs doesn't
// change the file. With 2 live papers out of 12 and the "live" chip chosen, 2 go into the export.
QCoro::Task<void> OnlineExamsScreen::exportShown() {
  Json shown = Json::array();
  for (const Json &p : visible()) shown.push_back(p);
  if (shown.empty()) co_return;
  QPointer self(this);
  const ExportRows rows = academic::onlineExamCsvRows(shown, subjects_);
  std::optional<QString> failure;
  try {
    co_await exportCsv(this, u"online-exams.csv"_s, academic::onlineExamCsvColumns(), rows);
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  if (self && failure) showSnack(this, u"Could not export: "_s + *failure);
}

// No paper means a new one. Closing the sheet without saving skips the reload, as nothing has
// changed.
QCoro::Task<void> OnlineExamsScreen::edit(std::optional<Json> paper) {
  QPointer self(this);
  auto *sheet = new OnlineExamSheet(std::move(paper), this);
  auto opening = sheetSaved(sheet);
  const bool saved = co_await std::move(opening);
  if (self && saved) co_await self->reload();
}

// Paper and status are taken by value because the coroutine outlives the click: its frame keeps
// the copies even if the card and its menu are rebuilt during the request.
QCoro::Task<void> OnlineExamsScreen::setStatus(Json paper, QString status) {
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  Json body = Json::object();
  // The body carries the status alone, so the paper's other settings are not sent along from a
  // card that may be out of date.
  body["status"] = ss(status);
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, api->client)).updateOnlineExam(textAt(paper, "id"), body);
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  if (!self) co_return;
  // A failure ends here without a reload, and the card goes on showing its old status.
  if (failure) {
    showSnack(this, u"Could not update: "_s + *failure);
    co_return;
  }
  showSnack(this, u"Status updated"_s);
  co_await reload();
}

// Nothing is sent until the user confirms. The paper is a copy, so the id deleted is that of the
// card clicked, whatever happens to the list while the dialog is open.
QCoro::Task<void> OnlineExamsScreen::confirmDelete(Json paper) {
  QPointer self(this);
  ConfirmArgs question{.title = u"Delete this paper?"_s,
                       .text = u"“"_s + textAt(paper, "title") +
                               u"”, its questions and any attempts already made against it. This cannot be undone."_s,
                       .confirm = u"Delete"_s};
  auto asking = confirmDialog(this, std::move(question));
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, api->client)).deleteOnlineExam(textAt(paper, "id"));
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not delete: "_s + *failure);
    co_return;
  }
  co_await reload();
}

// The callback reloads the list because the question count and total marks on the cards come from
// the questions.
void OnlineExamsScreen::openQuestions(const Json &paper) {
  QPointer self(this);
  exams::openExamPage(this, new ExamQuestionsScreen(paper), [self] {
    if (self) self->reload();
  });
}

// No callback here: the results page only reads, so the cards have nothing new to show after it.
void OnlineExamsScreen::openResults(const Json &paper) { exams::openExamPage(this, new OnlineExamResultsScreen(paper)); }

} // namespace kavrel::online_exams
