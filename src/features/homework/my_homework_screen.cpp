/*
 * Shows a student's homework and carries a hand-in from the sheet to the server and back to the
 * list. MyHomeworkScreen keeps the loaded rows and draws tiles and lines from them; a line opens a
 * TaskCard in a sheet, and the card opens a HandInSheet. A successful send finishes the hand-in
 * sheet with true, the card's callback then finishes the outer sheet with true, and openTask
 * reloads the list. The cards are never updated in place, so that chain is how a new hand-in
 * becomes visible. Each sheet is read through a QPointer after its wait.
 */
#include "features/homework/my_homework_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/document_fields.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/homework/homework_kit.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::homework {

namespace {

constexpr Argb amber = opaque(0xF59E0B);
constexpr Argb green = opaque(0x16A34A);

QString titleOfMyHomework(const Json &h, const QString &fallback = u"Untitled"_s) {
  const QString t = textAt(h, "title");
  return t.isEmpty() ? fallback : t;
}

// Any task_type other than "assignment" counts as Homework. The list shows this word when a row
// has no subject.
QString kindOf(const Json &h) { return textAt(h, "task_type") == u"assignment" ? u"Assignment"_s : u"Homework"_s; }

} // namespace

// ---- the hand-in sheet ---------------------------------------------------------------------

HandInSheet::HandInSheet(Json homework, QWidget *parent) : BottomSheet(parent, 0.96), homework_(std::move(homework)) {
  setObjectName(u"handInSheet"_s);
  const std::optional<Json> mine = mySubmission(homework_);
  // The files already handed in start out in files_, because send() submits the whole list and not
  // just additions. Entries that are not objects are skipped.
  if (mine)
    for (const Json &a : mine->value("attachments", Json::array()))
      if (a.is_object()) files_.push_back(a);
  auto *column = new QVBoxLayout(body());
  column->setContentsMargins(20, 12, 20, 16);
  column->setSpacing(10);
  column->addWidget(teacher::sheetHeading(titleOfMyHomework(homework_, u"Hand in"_s), this));
  if (handInMarked(homework_)) {
    auto *warn = teacher::deskText(u"This work has already been marked. If you hand in something new, that mark and your teacher's "
                                   "feedback are cleared and the work is marked again."_s,
                                   13, 500, Kv::warnText, body());
    warn->setObjectName(u"markedWarning"_s);
    warn->setWordWrap(true);
    warn->setContentsMargins(12, 10, 12, 10);
    warn->setStyleSheet(u"background: %1; border-radius: 12px;"_s.arg(kvCss(Kv::warnFill)));
    column->addWidget(warn);
  }
  answer_ = new QPlainTextEdit(body());
  answer_->setObjectName(u"answer"_s);
  // Tab moves on to the next control instead of typing a tab into the answer.
  answer_->setTabChangesFocus(true);
  // The earlier answer is filled in before textChanged is connected: refresh() uses lines_,
  // attach_ and send_, which are created further down.
  if (mine) answer_->setPlainText(textAt(*mine, "content"));
  // Room for five to ten lines of text: with a line spacing of 20 the box is between 118 and 218
  // pixels high.
  answer_->setMinimumHeight(answer_->fontMetrics().lineSpacing() * 5 + 18);
  answer_->setMaximumHeight(answer_->fontMetrics().lineSpacing() * 10 + 18);
  connect(answer_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  column->addWidget(new FieldLabel(u"Your answer"_s, answer_, body()));
  lines_ = new QVBoxLayout;
  lines_->setSpacing(6);
  column->addLayout(lines_);
  auto *attachRow = new QHBoxLayout;
  attach_ = new QPushButton(u"Attach files"_s, body());
  attach_->setObjectName(u"attachFiles"_s);
  connect(attach_, &QPushButton::clicked, this, [this] { addFiles(); });
  attachRow->addWidget(attach_);
  attachRow->addWidget(teacher::deskText(u"jpg, png or pdf · max 2MB each"_s, 12, 500, Kv::secondary, body()), 1);
  column->addLayout(attachRow);
  problem_ = teacher::deskText(QString(), 13, 600, Kv::danger, body());
  problem_->setObjectName(u"handInProblem"_s);
  problem_->setWordWrap(true);
  problem_->hide();
  column->addWidget(problem_);
  send_ = new QPushButton(u"Hand in"_s, body());
  send_->setObjectName(u"sendHandIn"_s);
  connect(send_, &QPushButton::clicked, this, [this] { send(); });
  column->addWidget(send_);
  answer_->setFocus();
  refresh();
}

// The one rule for both the button and send(): nothing is being sent, and there is either text
// other than spaces or at least one file. A file alone is enough, and so is an answer alone.
bool HandInSheet::ready() const { return !sending_ && (!answer_->toPlainText().trimmed().isEmpty() || !files_.empty()); }

// Brings the file lines and both buttons in line with files_, sending_ and the answer. It has to
// follow each change to one of them; typing triggers it too.
void HandInSheet::refresh() {
  while (QLayoutItem *item = lines_->takeAt(0)) {
    // A refresh can come from a file line's own remove button, so the widget is deleted later, not
    // while its click is still being handled. The layout item is ours after takeAt and is deleted
    // by hand.
    if (QWidget *w = item->widget()) w->deleteLater();
    delete item;
  }
  QPointer self(this);
  addFileLines(lines_, files_, [self](int i) {
    if (self) self->removeFile(i);
  }, body());
  attach_->setEnabled(!sending_);
  send_->setText(sending_ ? u"Sending…"_s : u"Hand in"_s);
  send_->setEnabled(ready());
}

void HandInSheet::addFile(const Json &attachment) {
  files_.push_back(attachment);
  refresh();
}

// The index is a position in files_ at the time the lines were drawn; one that no longer fits is
// ignored.
void HandInSheet::removeFile(int index) {
  if (index < 0 || index >= int(files_.size())) return;
  files_.erase(files_.begin() + index);
  refresh();
}

QCoro::Task<void> HandInSheet::addFiles() {
  QPointer self(this);
  const QStringList extensions{u"jpg"_s, u"jpeg"_s, u"png"_s, u"pdf"_s};
  // The size limit is 2 × 1024 × 1024 bytes. The picker is given only the places still free: with
  // two files already listed it gets kMaxHomeworkFiles minus 2. Files from an earlier hand-in take
  // up places too.
  auto picking = pickAttachments(this, extensions, 2097152, u" is larger than 2MB"_s, handInFileType,
                                 kMaxHomeworkFiles - int(files_.size()), u"Up to %1 files a hand-in."_s.arg(kMaxHomeworkFiles));
  const std::vector<Json> picked = co_await std::move(picking);
  if (!self) co_return;
  for (const Json &a : picked) files_.push_back(a);
  refresh();
}

// Sends the answer and files, then finds out which files the server really holds before reporting
// success. There are four ends: failed, unconfirmed, some files missing, and handed in. Only the
// last closes the sheet; the others keep the typed answer and show the reason both in the sheet
// and as a snack.
QCoro::Task<void> HandInSheet::send() {
  if (!ready()) co_return;
  KavrelApi *api = apiOf(parentWidget());
  if (!api) co_return;
  // Set before the first await, so that ready() turns down a second press while this one is under
  // way.
  sending_ = true;
  problem_->hide();
  refresh();
  Json files = Json::array();
  for (const Json &a : files_) files.push_back(a);
  Json body = Json::object();
  body["content"] = ss(answer_->toPlainText().trimmed());
  body["attachments"] = files;
  QPointer self(this);
  std::optional<QString> failure;
  Json reply;
  try {
    reply = co_await ErpApi(once(this, api->client)).submitHomework(textAt(homework_, "id"), body);
  } catch (const ApiError &e) {
    failure = e.message.isEmpty() ? u"Could not hand in: "_s + QString::fromUtf8(e.what()) : e.message;
  } catch (const std::exception &e) {
    failure = u"Could not hand in: "_s + QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // a reply that lists no files confirms none: read back which files the server holds
  Json held = reply;
  bool unconfirmed = false;
  // An empty array still counts as a list: it says that no file is held. Only a reply without an
  // array leaves the question open.
  const bool listed = reply.is_object() && reply.contains("attachments") && reply["attachments"].is_array();
  // The extra read is made only when files were sent and the reply did not list them. An answer
  // without files needs no such proof.
  if (!failure && !files_.empty() && !listed) {
    std::optional<Json> own;
    auto read = api->erp.myHomework(); // outside the try: g++ 12 and co_await temporaries
    const QString id = textAt(homework_, "id");
    try {
      const std::vector<Json> list = co_await std::move(read);
      own = heldSubmission(list, id);
    } catch (...) {
    }
    if (!self) co_return;
    // A failed read and a list without this hand-in end the same way, as unconfirmed. It is not
    // treated as a failure, because the submit itself did go through.
    if (own) held = *own;
    else unconfirmed = true;
  }
  // Has to come before the branches below, since their refresh() enables the buttons from
  // sending_.
  sending_ = false;
  if (unconfirmed) {
    const QString text = u"Handed in, but the server did not say which files it holds. Open the homework to check them; your answer is kept."_s;
    problem_->setText(text);
    problem_->show();
    refresh();
    showSnack(this, text);
    co_return;
  }
  // the answer stays typed either way; a send that lost files says which
  const QStringList missing = failure ? QStringList{} : filesMissingFrom(files_, held);
  if (failure) {
    QString text = *failure;
    if (!files_.empty()) {
      QStringList names;
      for (const Json &a : files_) names << textAt(a, "name");
      text += u" Not sent: "_s + names.join(u", "_s) + u"."_s;
    }
    problem_->setText(text);
    problem_->show();
    refresh();
    showSnack(this, text);
    co_return;
  }
  if (!missing.isEmpty()) {
    const QString text = u"Handed in, but these files did not arrive: "_s + missing.join(u", "_s) +
                         u". Attach them again and hand in once more; your answer is kept."_s;
    // Rebuilds files_ for the next try. If a, b and c were sent and the server holds a and b, keep
    // is c, arrived is a and b as the server describes them, and files_ becomes a, b, c. keep must
    // be collected before files_ is overwritten. Files are matched by name.
    std::vector<Json> keep;
    for (const Json &a : files_)
      if (missing.contains(textAt(a, "name"))) keep.push_back(a);
    // what did arrive is stored; the sheet keeps the answer and the files still to send
    std::vector<Json> arrived;
    for (const Json &a : held.value("attachments", Json::array()))
      if (a.is_object()) arrived.push_back(a);
    files_ = arrived;
    for (const Json &a : keep) files_.push_back(a);
    problem_->setText(text);
    problem_->show();
    refresh();
    showSnack(this, text);
    co_return;
  }
  // The parent is looked up before the sheet finishes and carries the message, so the snack does
  // not sit on a sheet that is closing. The value true is what TaskCard::handIn looks for.
  QWidget *below = parentWidget();
  finishWith(true);
  if (below) showSnack(below, u"Handed in."_s);
}

// ---- the homework card ---------------------------------------------------------------------

TaskCard::TaskCard(Json homework, std::function<void()> onHandedIn, QWidget *parent)
    : QWidget(parent), homework_(std::move(homework)), onHandedIn_(std::move(onHandedIn)) {
  setObjectName(u"taskCard"_s);
  auto *inner = new QWidget(this);
  auto *column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *title = teacher::deskText(titleOfMyHomework(homework_), 17, 700, Kv::ink, inner);
  title->setWordWrap(true);
  head->addWidget(title, 1);
  const auto [badge, tone] = homeworkBadge(homework_);
  head->addWidget(new KvChip(badge, tone, inner), 0, Qt::AlignTop);
  column->addLayout(head);
  QStringList who;
  for (const char *k : {"subject", "teacher"})
    if (const QString v = textAt(homework_, k); !v.isEmpty()) who << v;
  if (!who.isEmpty()) column->addWidget(teacher::deskText(who.join(u" · "_s), 13, 500, Kv::secondary, inner));
  const QString due = textAt(homework_, "due_date"), last = textAt(homework_, "last_submission_date");
  // The closing date is added only when it differs from the due date. Without a due date the line
  // can still read "No due date" followed by the closing date.
  QString dueLine = due.isEmpty() ? u"No due date"_s : u"Due "_s + platformShortDate(due);
  if (!last.isEmpty() && last != due) dueLine += u" · closes "_s + platformShortDate(last);
  auto *dueLabel = teacher::deskText(dueLine, 13, 500, Kv::secondary, inner);
  dueLabel->setObjectName(u"dueLine"_s);
  column->addWidget(dueLabel);
  if (const QString d = textAt(homework_, "description"); !d.isEmpty()) {
    auto *desc = teacher::deskText(d, 14, 400, Kv::ink, inner);
    desc->setWordWrap(true);
    column->addWidget(desc);
  }
  if (!AttachmentChips::of(homework_.value("attachments", Json())).empty())
    column->addWidget(new AttachmentChips(homework_.value("attachments", Json()), false, inner));
  const std::optional<Json> mine = mySubmission(homework_);
  const Json maxMarks = homework_.value("max_marks", Json());
  // A score wins over a pending check. With a score the box is drawn; without one, "pending" gives
  // the "Being marked…" chip, and any other state gives the "Not marked yet" line, with the total
  // if one is set.
  if (mine) {
    const std::optional<HomeworkScore> score = homeworkScore(*mine, maxMarks);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    // Only a real boolean true counts as late; a missing or null is_late does not.
    pills->addWidget(new KvChip(mine->value("is_late", Json(false)) == Json(true) ? u"Submitted · late"_s : u"Submitted"_s, KvTone::ok, inner));
    const bool pending = textAt(*mine, "ai_status") == u"pending";
    if (pending && !score) pills->addWidget(new KvChip(u"Being marked…"_s, KvTone::neutral, inner));
    pills->addStretch(1);
    column->addLayout(pills);
    if (!AttachmentChips::of(mine->value("attachments", Json())).empty())
      column->addWidget(new AttachmentChips(mine->value("attachments", Json()), true, inner));
    if (!score && !pending) {
      QString line = u"Not marked yet"_s;
      if (!maxMarks.is_null()) line += u" · worth "_s + fmtMark(maxMarks) + u" marks"_s;
      auto *l = teacher::deskText(line, 13, 500, Kv::secondary, inner);
      l->setObjectName(u"notMarked"_s);
      column->addWidget(l);
    }
    if (score) {
      auto *box = new QWidget(inner);
      box->setObjectName(u"scoreBox"_s);
      const Argb fg = score->fromAi ? Kv::brand : Kv::okText, bg = score->fromAi ? Kv::brandTint : Kv::okFill;
      // The selector limits the background to the box itself; without it the labels inside would
      // inherit the style.
      box->setStyleSheet(u"#scoreBox { background: %1; border-radius: 12px; }"_s.arg(kvCss(bg)));
      auto *line = new QHBoxLayout(box);
      line->setContentsMargins(12, 10, 12, 10);
      auto *icon = new QLabel(box);
      icon->setPixmap(kvPixmap(score->fromAi ? KvIcon::sparkles : KvIcon::award, fg, 22, devicePixelRatioF()));
      line->addWidget(icon);
      // Without a total the score stands alone: 17 of 20 reads "17 / 20", otherwise just "17".
      auto *value = teacher::deskText(score->total ? score->score + u" / "_s + *score->total : score->score, 22, 800, fg, box);
      value->setObjectName(u"scoreValue"_s);
      line->addWidget(value);
      auto *caption = teacher::deskText(score->caption, 13, 500, fg, box);
      caption->setObjectName(u"scoreCaption"_s);
      caption->setWordWrap(true);
      line->addWidget(caption, 1);
      column->addWidget(box);
    }
    if (const QString f = textAt(*mine, "feedback"); !f.isEmpty()) {
      column->addWidget(quotedFeedback(f, inner));
    }
  }
  // Only an explicit false closes the homework. A missing or null can_submit leaves the button in
  // place.
  if (homework_.value("can_submit", Json(true)) != Json(false)) {
    auto *button = new QPushButton(kvIcon(mine ? KvIcon::refresh : KvIcon::upload, Kv::brand, 18),
                                   mine ? u"Change what you handed in"_s : u"Hand in"_s, inner);
    button->setObjectName(u"handIn"_s);
    QPointer self(this);
    connect(button, &QPushButton::clicked, this, [self] {
      if (self) self->handIn();
    });
    column->addWidget(button);
  } else {
    auto *lock = teacher::deskText(mine ? homeworkLockMessage(homework_, *mine) : u"Closed — the final submission date has passed."_s,
                                   13, 600, Kv::secondary, inner);
    lock->setObjectName(u"lockLine"_s);
    lock->setWordWrap(true);
    column->addWidget(lock);
  }
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvCard(inner, QString(), {14, 14, 14, 14}, this));
}

// Opens the hand-in sheet and reports back only if it finished with true; a sheet that was
// dismissed or destroyed counts as not sent. The callback comes last because it closes the sheet
// this card sits in.
QCoro::Task<void> TaskCard::handIn() {
  QPointer self(this);
  auto *sheet = new HandInSheet(homework_, this);
  QPointer<HandInSheet> held(sheet);
  co_await openAndWait(sheet);
  const bool sent = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  if (self && sent && onHandedIn_) onHandedIn_();
}

// ---- the list ------------------------------------------------------------------------------

MyHomeworkScreen::MyHomeworkScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"myHomeworkScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My homework"_s, .actions = {refreshButton()}}, this));
  setContent(teacher::deskScroll(column_, 880));
}

// The rows are packed into one Json array because that is what present receives. Without a session
// the array is empty and the list shows its empty note.
QCoro::Task<Json> MyHomeworkScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::array();
  ErpApi erp(freshRead() ? session->client.fresh() : session->client);
  const std::vector<Json> rows = co_await erp.myHomework();
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

// Anything other than an array is shown as an empty list. The chosen filter is kept across loads.
void MyHomeworkScreen::present(const Json &data) {
  rows_.clear();
  if (data.is_array())
    for (const Json &r : data) rows_.push_back(r);
  loaded_ = true;
  redraw();
}

// Choosing the filter that is already on goes back to all.
void MyHomeworkScreen::selectFilter(HomeworkFilter f) {
  filter_ = filter_ == f ? HomeworkFilter::all : f;
  redraw();
}

void MyHomeworkScreen::redraw() {
  teacher::clearColumn(column_);
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  int counts[4] = {0, 0, 0, 0};
  // This order must match the tiles below, the table of empty notes and the numeric values of
  // HomeworkFilter, because int(filter_) picks both the active tile and the note.
  const HomeworkFilter all[4] = {HomeworkFilter::all, HomeworkFilter::todo, HomeworkFilter::overdue, HomeworkFilter::done};
  // Counts cover every row whatever filter is on. Each filter is tested separately, so one
  // homework can count in several tiles, for instance in Total and in Done.
  for (const Json &h : rows_)
    for (int i = 0; i < 4; ++i)
      if (homeworkMatches(all[i], h)) ++counts[i];
  QPointer self(this);
  auto *tiles = new CountTiles({{u"Total"_s, counts[0], KvIcon::document, Kv::brand},
                                {u"To do"_s, counts[1], KvIcon::bell, amber},
                                {u"Overdue"_s, counts[2], KvIcon::warning, Kv::danger},
                                {u"Done"_s, counts[3], KvIcon::checkCircle, green}},
                               int(filter_), [self, all](int i) {
                                 if (self && i >= 0 && i < 4) self->selectFilter(all[i]);
                               },
                               host);
  tiles->setObjectName(u"homeworkTiles"_s);
  column_->addWidget(tiles);
  std::vector<Json> shown;
  for (const Json &h : rows_)
    if (homeworkMatches(filter_, h)) shown.push_back(h);
  // Sorts the filtered copy; rows_ keeps the order it was loaded in.
  sortByDueAscending(shown);
  if (shown.empty()) {
    static const QString empty[4][2] = {
        {u"Nothing assigned yet"_s, u"When your teachers give homework, it'll show up here."_s},
        {u"Nothing to do"_s, u"You're all caught up — nothing is waiting on you."_s},
        {u"Nothing overdue"_s, u"You haven't missed any deadlines."_s},
        {u"Nothing submitted yet"_s, u"Work you hand in is listed here."_s}};
    column_->addWidget(teacher::deskNoteRow(u"inbox"_s, empty[int(filter_)][0], empty[int(filter_)][1], host));
  }
  for (const Json &h : shown) {
    QStringList parts;
    const QString subject = textAt(h, "subject");
    // A missing or null subject is replaced by the kind of work. A subject that is present but
    // empty is not replaced; its blank part is dropped by removeAll, so no stray separator
    // appears.
    parts << (h.contains("subject") && !h["subject"].is_null() ? subject : kindOf(h));
    if (const QString due = textAt(h, "due_date"); !due.isEmpty()) parts << u"due "_s + platformShortDate(due);
    if (!AttachmentChips::of(h.value("attachments", Json())).empty()) parts << u"has files"_s;
    parts.removeAll(QString());
    QWidget *chip = nullptr;
    const std::optional<Json> mine = mySubmission(h);
    // The score takes the place of the status badge once there is one, and its tone tells a
    // suggested mark from the teacher's own.
    const std::optional<HomeworkScore> score = mine ? homeworkScore(*mine, h.value("max_marks", Json())) : std::nullopt;
    if (score) chip = new KvChip(score->text(), score->fromAi ? KvTone::brand : KvTone::ok, host);
    else {
      const auto [label, tone] = homeworkBadge(h);
      chip = new KvChip(label, tone, host);
    }
    auto *row = new PlatformRow({.title = titleOfMyHomework(h), .subtitle = parts.join(u" · "_s), .trailing = chip,
                                 .onTap = [self, h] {
                                   if (self) self->openTask(h);
                                 },
                                 .leading = new PlatformIconBox(u"homework"_s, 44)},
                                host);
    row->setObjectName(u"homeworkRow"_s);
    row->setAccessibleName(titleOfMyHomework(h));
    column_->addWidget(row);
  }
  column_->addStretch(1);
}

// homework is a reference and is read only before the wait, where the card takes its copy; don't
// use it after the await, when the row it came from may be gone.
QCoro::Task<void> MyHomeworkScreen::openTask(const Json &homework) {
  QPointer self(this);
  auto *sheet = new BottomSheet(this, 0.96);
  sheet->setObjectName(u"taskSheet"_s);
  auto *column = new QVBoxLayout(sheet->body());
  column->setContentsMargins(16, 12, 16, 16);
  QPointer<BottomSheet> held(sheet);
  column->addWidget(teacher::sheetHeading(titleOfMyHomework(homework), sheet));
  auto *scroll = new QScrollArea(sheet->body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Runs after a successful hand-in and closes this sheet with true. held is tested because the
  // sheet may already have been deleted.
  scroll->setWidget(new TaskCard(homework, [held] {
    if (held) held->finishWith(true);
  }));
  column->addWidget(scroll);
  co_await openAndWait(sheet);
  // The value is read before deleteLater. Closing the sheet without handing in leaves it unset,
  // and the list is then not loaded again.
  const bool again = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  if (self && again) co_await self->reload();
}

} // namespace kavrel::homework
