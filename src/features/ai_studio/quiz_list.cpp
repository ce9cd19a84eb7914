// The quiz builder's list of the teacher's quizzes: publishing a draft, the results sheet and
// deleting.
#include "core/values/month_names.h"
#include "core/api/kavrel_api.h"
#include "core/values/field_read.h"
#include "features/ai_studio/ai_quiz_builder_screen.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

namespace {

struct Tone {
  Argb ink;
  Argb fill;
};

// Matches the status text exactly. A draft, an empty text and any status not listed fall through
// to the last pair, so an unfamiliar status still gets a chip.
Tone statusTone(const QString &status) {
  if (status == u"scheduled"_s) return {opaque(0x0A55EB), opaque(0xE7EEFE)};
  if (status == u"live"_s) return {opaque(0x047857), opaque(0xECFDF5)};
  if (status == u"completed"_s) return {opaque(0x7C3AED), opaque(0xF3EEFF)};
  if (status == u"cancelled"_s) return {opaque(0xE11D48), opaque(0xFFF1F2)};
  return {opaque(0x4B5A75), opaque(0xF5F8FF)};
}

// A missing or unreadable number counts as 0. A trailing .0 is cut so that whole numbers read as
// counts: 12.0 gives 12, while 2.5 stays 2.5.
QString countText(const Json &row, const char *key) {
  const std::optional<double> n = fieldNumber(row, key);
  return n ? realText(*n).remove(QRegularExpression(u"\\.0$"_s)) : u"0"_s;
}

// The stored moment is turned into local time before its day and its clock time are taken, so the
// two cannot disagree near midnight. With 18 participants of 30 the line ends in "Taken 18/30".
QString opensLine(const Json &row) {
  const std::optional<QDateTime> at = parseIsoDateTime(fieldText(row, "scheduled_at"));
  const QString when = at ? u"Opens "_s + dayMonth(at->toLocalTime().date(), true) + u", "_s + clockText(at->toLocalTime().time()) : u"Not scheduled"_s;
  return when + u" · Taken "_s + countText(row, "participants") + u'/' + countText(row, "total_students");
}

} // namespace

// Failure is handed on as data, not as an exception: no session gives a failed object here, and
// studioRows turns a failed read into the same shape. present then needs one check for both.
QCoro::Task<Json> AiQuizBuilderScreen::fetch() {
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return Json{{"failed", true}};
  Json rows = co_await studioRows(api->aiStudio.myQuizzes());
  co_return rows;
}

void AiQuizBuilderScreen::present(const Json &data) {
  listFailed_ = !takeStudioRows(data, quizzes_);
  redrawList();
}

// Rebuilds the whole list from listFailed_, quizzes_, scope_ and busy_, so whoever changes one of
// these has to call it. The failure check comes first, because quizzes_ can still hold the rows of
// an earlier read. An unset quizzes_ means not read yet, an empty one means read and none found.
void AiQuizBuilderScreen::redrawList() {
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  if (listFailed_) {
    auto *note = new Note(u"Couldn't load your quizzes."_s, KvIcon::cloudOff, host);
    note->setObjectName(u"quizListError"_s);
    list_->addWidget(note);
    return;
  }
  if (!quizzes_) {
    auto *wait = new QProgressBar(host);
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setFixedHeight(4);
    list_->addWidget(wait);
    return;
  }
  if (quizzes_->empty()) {
    auto *note = new Note(u"No quizzes yet. Quizzes you save appear here."_s, KvIcon::document, host);
    note->setObjectName(u"noQuizzes"_s);
    list_->addWidget(note);
    return;
  }
  QPointer self(this);
  for (const Json &quiz : *quizzes_) {
    auto *inner = new QWidget(host);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    const QString title = fieldText(quiz, "title");
    head->addWidget(plainLine(title, inner, Kv::ink, 15, 700), 1);
    const QString status = fieldText(quiz, "status");
    const Tone tone = statusTone(status);
    auto *chip = new KvChip(status, KvToneColors{tone.fill, tone.ink}, inner);
    chip->setObjectName(u"quizStatus"_s);
    head->addWidget(chip, 0, Qt::AlignTop);
    col->addLayout(head);
    col->addWidget(plainLine(countText(quiz, "num_questions") + u" questions · "_s + countText(quiz, "duration_mins") + u" min"_s,
                             inner, Kv::secondary, 13));
    if (scope_) col->addWidget(plainLine(scope_->scopeLine(quiz), inner, Kv::secondary, 13));
    col->addWidget(plainLine(opensLine(quiz), inner, Kv::muted, 12.5));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    if (status == u"draft"_s) {
      auto *pub = new QPushButton(u"Publish"_s, inner);
      pub->setObjectName(u"publishFromList"_s);
      pub->setProperty("kind", u"text"_s);
      pub->setEnabled(!busy_);
      pub->setAccessibleName(u"Publish "_s + title);
      // The handler keeps its own copy of the quiz, since a new read replaces quizzes_ while the
      // button may still be there.
      connect(pub, &QPushButton::clicked, this, [self, quiz] {
        if (self) static_cast<AiQuizBuilderScreen *>(self.data())->publish(quiz);
      });
      actions->addWidget(pub);
    }
    auto *res = new QPushButton(u"Results"_s, inner);
    res->setObjectName(u"quizResults"_s);
    res->setProperty("kind", u"text"_s);
    res->setAccessibleName(u"Results of "_s + title);
    connect(res, &QPushButton::clicked, this, [self, quiz] {
      if (self) self->results(quiz);
    });
    actions->addWidget(res);
    auto *del = new QPushButton(u"Delete"_s, inner);
    del->setObjectName(u"deleteQuiz"_s);
    del->setProperty("kind", u"text"_s);
    del->setStyleSheet(u"color: #E11D48;"_s);
    del->setEnabled(!busy_);
    del->setAccessibleName(u"Delete "_s + title);
    connect(del, &QPushButton::clicked, this, [self, quiz] {
      if (self) static_cast<AiQuizBuilderScreen *>(self.data())->remove(quiz);
    });
    actions->addWidget(del);
    col->addLayout(actions);
    auto *card = new KvCard(inner);
    card->setObjectName(u"quizCard"_s);
    card->setAccessibleName(title);
    list_->addWidget(card);
  }
}

// Turns a draft into a scheduled quiz. quiz is taken by value because listWrite redraws the list,
// clearing the card whose click handler held it, while this coroutine is still waiting. A draft
// that already has an opening time skips the picker, and its body carries only the status, leaving
// the stored time unmentioned.
QCoro::Task<void> AiQuizBuilderScreen::publish(Json quiz) {
  QPointer<QWidget> self(this);
  std::optional<QDateTime> picked;
  if (fieldText(quiz, "scheduled_at").isEmpty()) {
    studioSnack(self, u"Choose when the quiz opens — the class is told as soon as you publish."_s);
    picked = co_await pickWhen(std::nullopt);
    if (!picked) co_return;
  }
  // The picker was awaited, so the screen may be gone; listWrite is a member and needs it alive.
  if (!self) co_return;
  Json body = Json{{"status", "scheduled"}};
  if (picked) body["scheduled_at"] = ss(utcStamp(*picked));
  const QString id = fieldText(quiz, "id");
  std::function<QCoro::Task<Json>(ErpApi &)> request = [id, body](ErpApi &erp) { return erp.updateOnlineExam(id, body); };
  const QString done = u"Published — the class has been told."_s;
  co_await listWrite(std::move(request), done);
}

QCoro::Task<void> AiQuizBuilderScreen::remove(Json quiz) {
  QPointer<QWidget> self(this);
  ConfirmArgs ask{.title = u"Delete quiz"_s,
                  .text = u"Delete this quiz and every attempt at it? This cannot be undone."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool sure = co_await confirmDialog(this, std::move(ask));
  if (!sure || !self) co_return;
  const QString id = fieldText(quiz, "id");
  std::function<QCoro::Task<Json>(ErpApi &)> request = [id](ErpApi &erp) { return erp.deleteOnlineExam(id); };
  const QString done = u"Quiz deleted."_s;
  co_await listWrite(std::move(request), done);
}

// Publishing and deleting: the list's actions wait while one runs, and the list is read again.
QCoro::Task<void> AiQuizBuilderScreen::listWrite(std::function<QCoro::Task<Json>(ErpApi &)> request, QString done) {
  QPointer<QWidget> self(this);
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  // Redrawing right after the flag is set is what disables Publish and Delete on the cards;
  // Results stays usable because it writes nothing.
  busy_ = true;
  redrawList();
  // studioWrite returns the exception instead of throwing it, so the same lines below clear the
  // flag on both outcomes.
  const std::exception_ptr failure = (co_await studioWrite(this, *api, std::move(request))).failure;
  if (!self) co_return;
  busy_ = false;
  redrawList();
  if (failure) {
    studioSnack(self, studioError(failure));
    co_return;
  }
  studioSnack(self, done);
  // The list is read again only after success; a failed write keeps the rows already shown.
  reload();
}

// Opens the sheet with a progress bar at once and fills it when the answer comes. The coroutine
// takes the id as its own string, so the quiz reference is not needed after this returns.
void AiQuizBuilderScreen::results(const Json &quiz) {
  auto *sheet = new BottomSheet(window(), 0.75, true);
  sheet->setObjectName(u"quizResultsSheet"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const QString title = fieldText(quiz, "title");
  sheet->setAccessibleName(u"Results of "_s + title);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(8);
  col->addWidget(plainLine(title, sheet, Kv::ink, 16, 700));
  col->addWidget(plainLine(u"Results"_s, sheet, Kv::muted, 13));
  auto *holder = new QWidget(sheet);
  auto *body = new QVBoxLayout(holder);
  body->setContentsMargins(0, 0, 0, 0);
  auto *wait = new QProgressBar(holder);
  wait->setRange(0, 0);
  wait->setTextVisible(false);
  wait->setFixedHeight(4);
  body->addWidget(wait);
  auto *scroll = new QScrollArea(sheet);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(holder);
  col->addWidget(scroll, 1);
  sheet->open();
  KavrelApi *api = studioApiOf(this);
  if (!api) return;
  // body belongs to holder, so the one QPointer guards both: when the sheet is closed,
  // WA_DeleteOnClose destroys them and the late answer is dropped. The lambda captures nothing and
  // gets what it needs as parameters, which the coroutine frame keeps; captures would die with the
  // lambda object at the end of this statement.
  [](QPointer<QWidget> holder, QVBoxLayout *body, ErpApi &erp, QString id) -> QCoro::Task<void> {
    std::optional<std::vector<Json>> rows;
    try {
      rows = co_await erp.onlineExamResults(id);
    } catch (...) {
    }
    if (!holder) co_return;
    clearLayout(body);
    if (!rows) {
      body->addWidget(new Note(u"Couldn't load the results."_s, KvIcon::cloudOff, holder));
      co_return;
    }
    if (rows->empty()) {
      body->addWidget(new Note(u"Nobody has taken this quiz yet."_s, KvIcon::document, holder));
      co_return;
    }
    QList<QStringList> cells;
    for (const Json &r : *rows) {
      QString who = fieldText(r, "student_name");
      if (who.isEmpty()) who = u"Student"_s;
      if (const QString roll = fieldText(r, "roll_no"); !roll.isEmpty()) who += u" · "_s + roll;
      const bool done = fieldText(r, "status") == u"submitted"_s;
      // Only a literal true counts as passed; for a submitted attempt, a missing or null value
      // gives "Below pass mark". The object check comes first because value throws on other JSON
      // types.
      const bool passed = r.is_object() && r.value("passed", Json()) == Json(true);
      // A submitted attempt with 7 of 10 shows 7/10 and its verdict; any other status shows "In
      // progress" and an empty result.
      cells << QStringList{who, done ? fieldText(r, "score") + u'/' + fieldText(r, "max_score") : u"In progress"_s,
                           done ? (passed ? u"Pass"_s : u"Below pass mark"_s) : QString()};
    }
    auto *table = new KvTable({u"Student"_s, u"Score"_s, u"Result"_s}, cells, u"No data available in table"_s, holder);
    table->setObjectName(u"quizResultsTable"_s);
    body->addWidget(table);
  }(holder, body, api->erp, fieldText(quiz, "id"));
}

} // namespace kavrel::ai_studio
