/*
 * Lists a paper's questions, takes new ones through a sheet and opens the paper to its class.
 * fetch() reads the questions and present() rebuilds the page from them; add() and remove() write
 * to the server and then reload, so the list is read again and not patched in place. publish()
 * sends a count and total worked out from the questions last presented. The writing coroutines
 * hold a QPointer across their awaits, since the sheet or page may be closed before the answer
 * comes.
 */
#include "features/online_exams/exam_questions_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/values/bounded_number.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exams_kit.h"
#include "features/online_exams/online_kit.h"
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

namespace kavrel::online_exams {

using academic::member;
using academic::textAt;
using academic::textOr;

// Marks that don't read as a whole number, or lie beyond kMaxMark on either side, count as 1. Zero
// and negative numbers within the bound count as they are.
qint64 questionMarks(const Json &question) {
  bool ok = false;
  const qint64 n = textAt(question, "marks").trimmed().toLongLong(&ok);
  // bounded, so the paper's total cannot wrap
  return ok && std::llabs(n) <= qint64(kMaxMark) ? n : 1;
}

qint64 totalMarks(const std::vector<Json> &questions) {
  qint64 total = 0;
  for (const Json &q : questions) total += questionMarks(q);
  return total;
}

// Blank fields are dropped, so the marked row has to be turned into a place among those left. With
// fields "Red", "", "Blue", "" and row 2 marked, the options are "Red" and "Blue" and
// correct_index is 1. If the marked field is itself blank, the index stays -1.
Json questionBody(const QString &text, const QStringList &fields, int marked, const QString &marks, qint64 position) {
  Json options = Json::array();
  int place = -1;
  for (int i = 0; i < fields.size(); ++i) {
    const QString t = fields[i].trimmed();
    if (t.isEmpty()) continue;
    // Taken before the push, while the size is still the place this option is about to get.
    if (i == marked) place = int(options.size());
    options.push_back(ss(t));
  }
  bool ok = false;
  const qint64 m = marks.trimmed().toLongLong(&ok);
  Json body = Json::object();
  body["text"] = ss(text.trimmed());
  body["options"] = options;
  body["correct_index"] = place;
  // Marks are not bounded here; QuestionSheet::save() checks the field before it builds the body.
  body["marks"] = ok ? m : 1;
  body["position"] = position;
  return body;
}

// ---- the new-question sheet -----------------------------------------------------------------

QuestionSheet::QuestionSheet(QString paperId, qint64 position, QWidget *parent)
    : BottomSheet(parent, 1.0), paperId_(std::move(paperId)), position_(position) {
  setObjectName(u"questionSheet"_s);
  QVBoxLayout *col = sheetColumn(this);
  QWidget *inner = col->parentWidget();
  col->addWidget(teacher::sheetHeading(u"New question"_s, this));
  question_ = new QPlainTextEdit(inner);
  question_->setObjectName(u"questionText"_s);
  question_->setTabChangesFocus(true);
  const int line = question_->fontMetrics().lineSpacing();
  // The height follows the font: at a line spacing of 20 the field is between 58 and 98 high.
  question_->setMinimumHeight(line * 2 + 18);
  question_->setMaximumHeight(line * 4 + 18);
  connect(question_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  col->addWidget(new FieldLabel(u"Question"_s, question_, inner));
  col->addWidget(teacher::deskText(u"Options — tap the circle to mark the right one"_s, 13, 500, Kv::secondary, inner));
  for (int i = 0; i < 4; ++i) {
    auto *row = new QHBoxLayout;
    circles_[i] = new QPushButton(inner);
    circles_[i]->setObjectName(u"markOption"_s + QString::number(i + 1));
    circles_[i]->setFlat(true);
    circles_[i]->setCheckable(true);
    circles_[i]->setAccessibleName(u"Mark option "_s + QString::number(i + 1) + u" as the right one"_s);
    // A checkable button flips itself on a click. mark() then has refresh() set all four again, so
    // pressing the circle already marked doesn't leave it unchecked.
    connect(circles_[i], &QPushButton::clicked, this, [this, i] { mark(i); });
    row->addWidget(circles_[i], 0, Qt::AlignBottom);
    options_[i] = new QLineEdit(inner);
    options_[i]->setObjectName(u"option"_s + QString::number(i + 1));
    connect(options_[i], &QLineEdit::textChanged, this, [this] { refresh(); });
    const QString label = u"Option "_s + QString::number(i + 1) + (i >= 2 ? u" (optional)"_s : QString());
    row->addWidget(new FieldLabel(label, options_[i], inner), 1);
    col->addLayout(row);
  }
  marks_ = new QLineEdit(u"1"_s, inner);
  marks_->setObjectName(u"questionMarks"_s);
  marks_->setInputMethodHints(Qt::ImhDigitsOnly);
  col->addWidget(new FieldLabel(u"Marks"_s, marks_, inner));
  add_ = new QPushButton(u"Add question"_s, inner);
  add_->setObjectName(u"addQuestion"_s);
  add_->setProperty("kind", u"filled"_s);
  add_->setDefault(true);
  connect(add_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(add_);
  col->addStretch(1);
  question_->setFocus();
  // Comes last because refresh() goes through the options, the circles and the add button, whose
  // pointers hold nothing usable until they are made above.
  refresh();
}

QStringList QuestionSheet::fields() const {
  QStringList out;
  for (QLineEdit *o : options_) out << o->text();
  return out;
}

// marked_ indexes options_ in ready(), so a row outside 0 to 3 is ignored and the old mark kept.
void QuestionSheet::mark(int row) {
  if (row < 0 || row > 3) return;
  marked_ = row;
  refresh();
}

// The marked row must be filled too, which keeps correct_index from being -1 in a body sent by
// save(). With the question written and options 1 and 3 filled, marking row 0 or 2 is accepted and
// row 1 is not.
bool QuestionSheet::ready() const {
  int filled = 0;
  for (QLineEdit *o : options_)
    if (!o->text().trimmed().isEmpty()) ++filled;
  return !question_->toPlainText().trimmed().isEmpty() && filled >= 2 && !options_[marked_]->text().trimmed().isEmpty();
}

// Draws the sheet from marked_, saving_ and ready(), so code that changes what these rest on has
// to call it.
void QuestionSheet::refresh() {
  for (int i = 0; i < 4; ++i) {
    const bool on = i == marked_;
    circles_[i]->setIcon(kvKeyIcon(on ? u"check-circle"_s : u"circle"_s, kvColor(on ? Kv::okText : Kv::muted)));
    circles_[i]->setChecked(on);
  }
  add_->setText(saving_ ? u"Adding…"_s : u"Add question"_s);
  add_->setEnabled(ready() && !saving_);
}

// Posts the question and finishes the sheet with true. After a failure the sheet stays open with
// its text, so the attempt can be repeated.
QCoro::Task<void> QuestionSheet::save() {
  if (!ready() || saving_) co_return;
  const qint64 most = qint64(kMaxMark);
  if (const auto problem = wholeTextProblem(marks_->text(), u"Marks"_s, countRule(most, -most))) {
    showSnack(this, *problem);
    co_return;
  }
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  // Set before the await, so a second press finds it and returns.
  saving_ = true;
  refresh();
  // Built before the request goes out, so typing while it is on its way doesn't alter what is
  // sent.
  const Json body = questionBody(question_->toPlainText(), fields(), marked_, marks_->text(), position_);
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, api->client)).addExamQuestion(paperId_, body);
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  // The failure was carried out of the try block as text, so this check comes before any member is
  // touched.
  if (!self) co_return;
  if (failure) {
    saving_ = false;
    refresh();
    showSnack(this, u"Could not add: "_s + *failure);
    co_return;
  }
  // saving_ stays set on success, so this sheet can't post the same question twice.
  finishWith(true);
}

// ---- the screen -----------------------------------------------------------------------------

ExamQuestionsScreen::ExamQuestionsScreen(Json paper, QWidget *parent) : LoadingScreen(parent), paper_(std::move(paper)) {
  setObjectName(u"examQuestionsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = textAt(paper_, "title", u"Questions"_s), .actions = {refreshButton()}}, this));
  // deskScroll() fills in column_, the layout that present() later clears and refills.
  setContent(teacher::deskScroll(column_, 880));
  QPointer self(this);
  auto *fab = addFloatingButton(this, u"plus"_s, u"Add question"_s, u"addQuestionButton"_s);
  connect(fab, &QPushButton::clicked, this, [self] {
    if (self) self->add();
  });
}

// Without an API the result is an empty array, which present() shows as a paper with no questions.
QCoro::Task<Json> ExamQuestionsScreen::fetch() {
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return Json::array();
  ErpApi erp(freshRead() ? api->erp.client().fresh() : api->erp.client());
  const auto rows = co_await erp.examQuestions(textAt(paper_, "id"));
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

// `number` is the number shown, counted from 1, while correct_index is compared with a place
// counted from 0.
QWidget *ExamQuestionsScreen::card(int number, const Json &q, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->addWidget(teacher::deskText(QString::number(number) + u'.', 14, 800, Kv::muted, inner), 0, Qt::AlignTop);
  auto *text = teacher::deskText(textAt(q, "text"), 14, 600, Kv::ink, inner);
  text->setWordWrap(true);
  head->addWidget(text, 1);
  head->addWidget(teacher::deskText(textAt(q, "marks", u"1"_s), 12, 500, Kv::muted, inner), 0, Qt::AlignTop);
  auto *bin = new QToolButton(inner);
  bin->setObjectName(u"removeQuestion"_s);
  bin->setIcon(kvIcon(KvIcon::trash, Kv::danger, 18));
  bin->setToolTip(u"Remove"_s);
  bin->setAccessibleName(u"Remove question "_s + QString::number(number));
  QPointer self(this);
  // The handler keeps its own copy of the question, because present() replaces questions_ on each
  // load.
  connect(bin, &QToolButton::clicked, this, [self, q] {
    if (self) self->remove(q);
  });
  head->addWidget(bin, 0, Qt::AlignTop);
  col->addLayout(head);
  bool ok = false;
  const qint64 correct = textAt(q, "correct_index").trimmed().toLongLong(&ok);
  int place = 0;
  for (const Json &o : academic::listOr(member(q, "options"))) {
    // A failed conversion leaves `correct` at 0, so without `ok` a question with no readable index
    // would show its first option as right. An index of -1 matches no place.
    const bool right = ok && correct == place;
    auto *line = new QHBoxLayout;
    line->setContentsMargins(24, 0, 0, 0);
    auto *mark = new QLabel(inner);
    mark->setPixmap(kvKeyPixmap(right ? u"check-circle"_s : u"circle"_s, kvColor(right ? Kv::okText : Kv::muted), 18,
                                devicePixelRatioF()));
    line->addWidget(mark);
    auto *label = teacher::deskText(textOr(o), 13, right ? 600 : 400, right ? Kv::ink : Kv::secondary, inner);
    label->setWordWrap(true);
    // The tick and the colour say nothing to a screen reader, so the right answer is named in
    // words.
    if (right) label->setAccessibleName(textOr(o) + u" (right answer)"_s);
    line->addWidget(label, 1);
    col->addLayout(line);
    ++place;
  }
  auto *card = new KvCard(inner, QString(), {14, 12, 14, 12}, host);
  card->setObjectName(u"questionCard"_s);
  return card;
}

void ExamQuestionsScreen::present(const Json &data) {
  // Replaced before anything is drawn: the tiles, the cards and the button read questions_, and so
  // do add() and publish() later.
  questions_.clear();
  for (const Json &q : academic::listOr(data)) questions_.push_back(q);
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  auto *kpis = new KpiRow({new KpiTile(u"Questions"_s, QString::number(questions_.size())),
                           new KpiTile(u"Marks"_s, QString::number(totalMarks(questions_)))},
                          host);
  kpis->setObjectName(u"questionKpis"_s);
  column_->addWidget(kpis);
  if (questions_.empty()) {
    auto *note = new Note(u"No questions yet. Add the first one."_s, KvIcon::document, host);
    note->setObjectName(u"noQuestions"_s);
    column_->addWidget(note);
  }
  int n = 0;
  for (const Json &q : questions_) column_->addWidget(card(++n, q, host));
  // The status is the one in the paper given to the constructor; a reload reads the questions
  // only.
  const bool live = textAt(paper_, "status") == u"live";
  publish_ = new QPushButton(live ? u"Already open"_s : questions_.empty() ? u"Add a question first"_s : u"Open to the class"_s, host);
  publish_->setObjectName(u"openToClass"_s);
  publish_->setProperty("kind", u"filled"_s);
  // The button is made anew on each load, so publishing_ is asked here too: a reload during
  // publish() would otherwise offer an enabled one.
  publish_->setEnabled(!questions_.empty() && !live && !publishing_);
  QPointer self(this);
  connect(publish_, &QPushButton::clicked, this, [self] {
    if (self) self->publish();
  });
  column_->addWidget(publish_);
  column_->addSpacing(72); // room under the floating button
  column_->addStretch(1);
}

QCoro::Task<void> ExamQuestionsScreen::add() {
  QPointer self(this);
  // The position is the number of questions now held: with three listed, the new one is given 3.
  auto *sheet = new QuestionSheet(textAt(paper_, "id"), qint64(questions_.size()), this);
  auto opening = sheetSaved(sheet);
  const bool added = co_await std::move(opening);
  if (self && added) co_await self->reload();
}

// `question` can refer to the copy inside the button's handler, and a redraw may delete that
// button, so it is read only before the await.
QCoro::Task<void> ExamQuestionsScreen::remove(const Json &question) {
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, api->client)).deleteExamQuestion(textAt(question, "id"));
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not remove: "_s + *failure);
    co_return;
  }
  // present() then numbers the remaining cards again and works out the totals anew.
  co_await reload();
}

QCoro::Task<void> ExamQuestionsScreen::publish() {
  // Repeats the button's conditions, as publish() can also be called directly.
  if (publishing_ || questions_.empty() || textAt(paper_, "status") == u"live") co_return;
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  publishing_ = true; // a second press while it runs is ignored
  if (publish_) publish_->setEnabled(false);
  Json body = Json::object();
  body["status"] = "live";
  // Two questions of 2 and 3 marks go out as num_questions 2 and total_marks 5, the same sum the
  // Marks tile shows.
  body["num_questions"] = qint64(questions_.size());
  body["total_marks"] = totalMarks(questions_);
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, api->client)).updateOnlineExam(textAt(paper_, "id"), body);
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  if (!self) co_return;
  publishing_ = false;
  if (failure) {
    // If a reload replaced the button meanwhile, publish_ is the new one and not the one pressed.
    if (publish_) publish_->setEnabled(true);
    showSnack(this, u"Could not open it: "_s + *failure);
    co_return;
  }
  // This page is about to close, so the message goes on its parent when there is one.
  QWidget *below = parentWidget();
  showSnack(below ? below : this, u"The paper is open to the class."_s);
  Q_EMIT opened();
  exams::closeExamPage(this);
}

} // namespace kavrel::online_exams
