/*
 * Lets a teacher go through the hand-ins of one homework and mark them. The screen's fetch reads
 * the hand-ins as a JSON array, present keeps them as rows, and redraw rebuilds the tiles and
 * cards from those rows. A card opens a MarkSheet on its own copy of the hand-in, and the list is
 * loaded again only if the sheet closed with a true value. Both the sheet and the screen can ask
 * for AI suggestions. Each keeps a ticket counter, so a reply that comes back after a cancel
 * changes nothing.
 */
#include "features/homework/homework_submissions_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/document_fields.h"
#include "features/common/kpi.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/homework/homework_kit.h"
#include "features/homework/homework_logic.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::homework {

namespace {


// Only a missing or null max_marks means no total; a total of 0 still counts as one.
bool hasTotal(const Json &homework) { return homework.is_object() && homework.contains("max_marks") && !homework["max_marks"].is_null(); }

} // namespace

// ---- the mark sheet ------------------------------------------------------------------------

MarkSheet::MarkSheet(Json submission, Json homework, QWidget *parent)
    : BottomSheet(parent, 0.9), submission_(std::move(submission)), homework_(std::move(homework)) {
  setObjectName(u"markSheet"_s);
  auto *column = new QVBoxLayout(body());
  column->setContentsMargins(20, 12, 20, 16);
  column->setSpacing(10);
  const QString name = textAt(submission_, "student_name");
  column->addWidget(teacher::sheetHeading(name.isEmpty() ? u"Mark"_s : name, this));
  grade_ = new QLineEdit(textAt(submission_, "grade"), body());
  grade_->setObjectName(u"grade"_s);
  grade_->setPlaceholderText(hasTotal(homework_) ? u"out of "_s + textOf(homework_["max_marks"]) : u"e.g. B+ or 8/10"_s);
  column->addWidget(new FieldLabel(u"Grade"_s, grade_, body()));
  feedback_ = new QPlainTextEdit(textAt(submission_, "feedback"), body());
  feedback_->setObjectName(u"feedback"_s);
  // Without this, Tab would type a tab character into the feedback instead of moving on to the
  // next control.
  feedback_->setTabChangesFocus(true);
  // The box is held between three and six text lines, plus 18 pixels. With a line spacing of 16
  // that is 66 to 114 pixels.
  feedback_->setMinimumHeight(feedback_->fontMetrics().lineSpacing() * 3 + 18);
  feedback_->setMaximumHeight(feedback_->fontMetrics().lineSpacing() * 6 + 18);
  column->addWidget(new FieldLabel(u"Feedback"_s, feedback_, body()));
  // Decided once, when the sheet is built, and captured by the click handler below. The button
  // therefore either fills in an existing suggestion or asks for one, and keeps that role while
  // the sheet is open.
  const bool suggested = submission_.contains("ai_marks") && !submission_["ai_marks"].is_null();
  suggest_ = new QPushButton(kvIcon(KvIcon::sparkles, Kv::brand, 18), suggested ? u"Use suggestion"_s : u"Ask for a suggestion"_s, body());
  suggest_->setObjectName(u"suggestion"_s);
  connect(suggest_, &QPushButton::clicked, this, [this, suggested] {
    if (suggested) useSuggestion();
    else askAi();
  });
  column->addWidget(suggest_);
  wait_ = new AiWait(body());
  connect(wait_, &AiWait::cancelled, this, [this] { cancelAsk(); });
  column->addWidget(wait_);
  column->addWidget(teacher::deskText(u"The student and their guardians see both."_s, 12, 500, Kv::secondary, body()));
  save_ = new QPushButton(u"Save mark"_s, body());
  save_->setObjectName(u"saveMark"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(save_);
  refresh();
}

// Brings both buttons in line with asking_ and saving_, so it has to run after either flag
// changes. The suggestion button's text is touched only when the hand-in came without a
// suggestion; otherwise "Use suggestion" stays.
void MarkSheet::refresh() {
  const bool suggested = submission_.contains("ai_marks") && !submission_["ai_marks"].is_null();
  if (!suggested) suggest_->setText(asking_ ? u"Asking…"_s : u"Ask for a suggestion"_s);
  suggest_->setEnabled(!asking_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save mark"_s);
  save_->setEnabled(!saving_);
}

QCoro::Task<void> MarkSheet::save() {
  if (saving_) co_return;
  KavrelApi *api = apiOf(parentWidget());
  // Leaving before saving_ is set keeps the button usable when there is no api to talk to.
  if (!api) co_return;
  saving_ = true;
  refresh();
  Json body = Json::object();
  body["grade"] = ss(grade_->text().trimmed());
  body["feedback"] = ss(feedback_->toPlainText().trimmed());
  // The sheet can be destroyed while the request is in flight. After the await, self is checked
  // before any member is touched, and the exception is held until then.
  QPointer self(this);
  std::exception_ptr failure;
  try {
    co_await ErpApi(once(this, api->client)).reviewHomeworkSubmission(textAt(submission_, "id"), body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // Only a failure clears the flag. After a successful save it stays set, so a second click
    // cannot send the mark again while the sheet closes.
    saving_ = false;
    refresh();
    showSnack(this, u"Could not save: "_s + cpErrorText(failure));
    co_return;
  }
  // The parent is read before the sheet finishes, because the message has to appear on what
  // remains visible underneath.
  QWidget *below = parentWidget();
  finishWith(true);
  if (below) showSnack(below, u"Marked."_s);
}

// Raising the ticket is what drops the pending reply: if the ask took ticket 1, the counter is now
// 2, and askAi returns at its comparison when the reply arrives. A new ask can start at once and
// takes ticket 3.
void MarkSheet::cancelAsk() {
  ++askTicket_;
  asking_ = false;
  wait_->stop();
  refresh();
}

// Sends the request and waits, but never puts the suggestion into the fields. The result is seen
// after the list is reloaded and the hand-in opened again, since submission_ is a copy from before
// the ask.
QCoro::Task<void> MarkSheet::askAi() {
  if (asking_) co_return;
  KavrelApi *api = apiOf(parentWidget());
  if (!api) co_return;
  asking_ = true;
  const quint64 ticket = ++askTicket_;
  wait_->start(u"Asking the marker for a suggestion… this can take a minute."_s);
  refresh();
  QPointer self(this);
  std::exception_ptr failure;
  try {
    co_await ErpApi(once(this, api->client)).aiGradeHomeworkSubmission(textAt(submission_, "id"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || ticket != askTicket_) co_return; // closed or cancelled: nothing changes
  asking_ = false;
  wait_->stop();
  refresh();
  if (failure) {
    // the grade and feedback typed so far stay as they are
    showSnack(this, u"Could not ask: "_s + cpErrorText(failure));
    co_return;
  }
  // a grade or note typed meanwhile is not thrown away: the sheet stays for it to be saved
  if (grade_->text().trimmed() != textAt(submission_, "grade") || feedback_->toPlainText().trimmed() != textAt(submission_, "feedback")) {
    showSnack(this, u"Asked — save your mark, then reopen the hand-in to see the suggestion."_s);
    co_return;
  }
  QWidget *below = parentWidget();
  // True is returned although no mark was saved, so that openMark reloads the list and the next
  // sheet is built from fresh data.
  finishWith(true);
  if (below) showSnack(below, u"Asked — reopen the hand-in to see the suggestion."_s);
}

// Replaces whatever is in the grade field, but fills the feedback only when that box is blank, so
// a written note is kept. Nothing is sent until the mark is saved.
void MarkSheet::useSuggestion() {
  if (!submission_.contains("ai_marks") || submission_["ai_marks"].is_null()) return;
  grade_->setText(suggestionGrade(submission_, homework_));
  const QString ai = textAt(submission_, "ai_feedback");
  if (!ai.isEmpty() && feedback_->toPlainText().trimmed().isEmpty()) feedback_->setPlainText(ai);
}

// ---- the screen ----------------------------------------------------------------------------

HomeworkSubmissionsScreen::HomeworkSubmissionsScreen(Json homework, QWidget *parent)
    : LoadingScreen(parent), homework_(std::move(homework)) {
  setObjectName(u"homeworkSubmissionsScreen"_s);
  refreshButton()->show();
  const QString title = textAt(homework_, "title");
  setHeader(new KvAppBar({.title = title.isEmpty() ? u"Hand-ins"_s : title, .actions = {refreshButton()}}, this));
  const CheckingPage page = checkingPage(this, column_, [this] { cancelCheck(); });
  wait_ = page.wait;
  setContent(page.content);
}

QCoro::Task<Json> HomeworkSubmissionsScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::array();
  // A fresh read goes through the client's fresh() variant; other loads use the session's client
  // as it is.
  ErpApi erp(freshRead() ? session->client.fresh() : session->client);
  const std::vector<Json> rows = co_await erp.homeworkSubmissions(textAt(homework_, "id"));
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

// Data that is not an array leaves the rows empty but still counts as loaded, so redraw shows the
// empty note.
void HomeworkSubmissionsScreen::present(const Json &data) {
  rows_.clear();
  if (data.is_array())
    for (const Json &r : data) rows_.push_back(r);
  loaded_ = true;
  redraw();
}

void HomeworkSubmissionsScreen::redraw() {
  teacher::clearColumn(column_);
  // cancelCheck and aiCheckAll also redraw, so until the first present the column stays blank
  // rather than claiming that nobody handed anything in.
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  // Counted anew on each redraw: with 12 rows of which 5 are marked, the tiles read 12 and 5, and
  // the button offers all 12, marked ones included.
  qint64 marked = 0;
  for (const Json &s : rows_)
    if (submissionMarked(s)) ++marked;
  QList<QWidget *> tiles{new KpiTile(u"Handed in"_s, QString::number(rows_.size()), KvIcon::document, Kv::brand, host),
                         new KpiTile(u"Marked"_s, QString::number(marked), KvIcon::checkCircle, opaque(0x16A34A), host)};
  if (hasTotal(homework_)) tiles << new KpiTile(u"Out of"_s, textOf(homework_["max_marks"]), KvIcon::award, opaque(0x7C3AED), host);
  column_->addWidget(new KpiRow(tiles, host));
  QPointer self(this);
  if (!rows_.empty()) {
    auto *all = new QPushButton(kvIcon(KvIcon::sparkles, Kv::brand, 18),
                                queueing_ ? u"Queueing…"_s : u"Suggest marks for all "_s + QString::number(rows_.size()), host);
    all->setObjectName(u"suggestAll"_s);
    all->setEnabled(!queueing_);
    connect(all, &QPushButton::clicked, this, [self] {
      if (self) self->aiCheckAll();
    });
    column_->addWidget(all);
  }
  if (rows_.empty()) column_->addWidget(new Note(u"Nobody has handed this in yet."_s, KvIcon::document, host));
  for (const Json &s : rows_) column_->addWidget(card(s, host));
  // The stretch takes up the spare height, keeping the cards together at the top.
  column_->addStretch(1);
}

QWidget *HomeworkSubmissionsScreen::card(const Json &s, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto *head = new QHBoxLayout;
  const QString name = textAt(s, "student_name");
  head->addWidget(teacher::deskText(name.isEmpty() ? u"Student"_s : name, 15, 700, Kv::ink, inner), 1);
  const bool marked = submissionMarked(s);
  if (marked) {
    const QString grade = textAt(s, "grade");
    auto *pill = new KvChip(s.contains("grade") && !s["grade"].is_null() ? grade : u"Marked"_s, KvTone::ok, inner);
    pill->setObjectName(u"markPill"_s);
    head->addWidget(pill);
  }
  column->addLayout(head);
  if (const QString c = textAt(s, "content"); !c.isEmpty()) {
    auto *answer = teacher::deskText(c, 14, 400, Kv::ink, inner);
    answer->setWordWrap(true);
    answer->setContentsMargins(10, 8, 10, 8);
    answer->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(kvCss(Kv::neutralFill)));
    column->addWidget(answer);
  }
  if (!AttachmentChips::of(s.value("attachments", Json())).empty())
    column->addWidget(new AttachmentChips(s.value("attachments", Json()), true, inner));
  if (const QString f = textAt(s, "feedback"); !f.isEmpty()) {
    auto *note = teacher::deskText(u"Your note: "_s + f, 13, 500, Kv::secondary, inner);
    note->setWordWrap(true);
    column->addWidget(note);
  }
  if (s.contains("ai_marks") && !s["ai_marks"].is_null()) {
    auto *box = new QWidget(inner);
    box->setObjectName(u"suggestionBox"_s);
    // The id selector limits the background to the box itself; the labels inside do not inherit
    // the rule.
    box->setStyleSheet(u"#suggestionBox { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::brandTint)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(10, 8, 10, 8);
    auto *line = new QHBoxLayout;
    auto *icon = new QLabel(box);
    // Drawn for the screen's pixel ratio so that the icon stays sharp on dense displays.
    icon->setPixmap(kvPixmap(KvIcon::sparkles, Kv::brand, 18, devicePixelRatioF()));
    line->addWidget(icon);
    auto *text = teacher::deskText(suggestionText(s, homework_), 14, 700, Kv::brand, box);
    text->setObjectName(u"suggestionText"_s);
    line->addWidget(text, 1);
    col->addLayout(line);
    if (const QString f = textAt(s, "ai_feedback"); !f.isEmpty()) {
      auto *fb = teacher::deskText(f, 13, 500, Kv::secondary, box);
      fb->setWordWrap(true);
      col->addWidget(fb);
    }
    column->addWidget(box);
  }
  auto *mark = new QPushButton(marked ? u"Change the mark"_s : u"Mark this"_s, inner);
  mark->setObjectName(u"markThis"_s);
  // The visible text is the same on many cards, so the student's name is added for screen readers.
  mark->setAccessibleName((marked ? u"Change the mark of "_s : u"Mark "_s) + (name.isEmpty() ? u"Student"_s : name));
  QPointer self(this);
  // The hand-in is captured by value, because present clears rows_ and a reference into it would
  // dangle.
  connect(mark, &QPushButton::clicked, this, [self, s] {
    if (self) self->openMark(s);
  });
  column->addWidget(mark);
  auto *cardWidget = new KvCard(inner, QString(), {14, 14, 14, 14}, host);
  cardWidget->setObjectName(u"submissionCard"_s);
  return cardWidget;
}

// The submission reference is used only before the first await, where the sheet takes its copy;
// later code must not read it, since the card that owns it may be gone by then.
QCoro::Task<void> HomeworkSubmissionsScreen::openMark(const Json &submission) {
  QPointer self(this);
  auto *sheet = new MarkSheet(submission, homework_, this);
  QPointer<MarkSheet> held(sheet);
  co_await openAndWait(sheet);
  // The value is read before the sheet is released. A sheet that is already gone, or was closed
  // without a value, counts as unchanged and causes no reload.
  const bool changed = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  if (self && changed) co_await self->reload();
}

// Stops the waiting on this side only: no request is sent to take the check back. The raised
// ticket makes aiCheckAll ignore its reply, and the redraw enables the button again.
void HomeworkSubmissionsScreen::cancelCheck() {
  ++checkTicket_;
  queueing_ = false;
  wait_->stop();
  redraw();
  showSnack(this, u"Stopped waiting. Suggestions already queued still arrive."_s);
}

QCoro::Task<void> HomeworkSubmissionsScreen::aiCheckAll() {
  if (queueing_) co_return;
  // Checked before the flag and ticket are touched, so a homework without a total leaves the
  // screen as it was.
  if (!hasTotal(homework_)) {
    showSnack(this, u"Set a total on this assignment first — the marker grades against your own number."_s);
    co_return;
  }
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  queueing_ = true;
  const quint64 ticket = ++checkTicket_;
  wait_->start(u"Asking the marker to read every hand-in… this can take a minute."_s);
  // Rebuilds the column so that the button reads "Queueing…" and is disabled while the request
  // runs.
  redraw();
  QPointer self(this);
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await ErpApi(once(this, api->client)).aiCheckHomework(textAt(homework_, "id"));
  } catch (...) {
    failure = std::current_exception();
  }
  // Covers both a destroyed screen and a cancelled check; in the second case cancelCheck has
  // already reset the flag and the wait display.
  if (!self || ticket != checkTicket_) co_return;
  queueing_ = false;
  wait_->stop();
  if (failure) {
    redraw();
    showSnack(this, u"Could not queue it: "_s + cpErrorText(failure));
    co_return;
  }
  // A reply without a queued count is reported as 0.
  showSnack(this, QString::number(wholeOf(reply.value("queued", Json(0)))) +
                      u" queued. Marks appear as suggestions — you still decide each one."_s);
  co_await reload();
}

} // namespace kavrel::homework
