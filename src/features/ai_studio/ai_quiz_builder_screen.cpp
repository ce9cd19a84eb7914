/*
 * Drafts a multiple-choice quiz with the AI, lets the teacher edit it and stores it as an online
 * exam. generate() fills questions_, title_ and sources_; redrawEditor() builds the fields from
 * the members, and typing writes straight back to them, so the widgets can be thrown away and
 * rebuilt at will. save() copies that state, creates the exam, then adds the questions under its
 * id, and clears the draft on success. syncButtons() has to follow a rebuild or a change of the
 * busy flags, because it finds several buttons by object name and sets their state.
 */
#include "features/ai_studio/ai_quiz_builder_screen.h"

#include "core/values/month_names.h"
#include "features/ai_studio/draft_form.h"

#include "core/api/kavrel_api.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/date_pick.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/wrap_check.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

namespace {

QString opensText(const QDateTime &when) { return dayTimeText(when); }

} // namespace

// The result lies between 1 and 600: "45" gives 45, "900" gives 600, and an empty or unreadable
// text gives 1. The aboveMax test must come before ok(), or a number that is too large would end
// up as 1.
int quizMinutesOf(const QString &text) {
  const BoundedNumber n = readBounded(text, u"Minutes"_s, countRule(600, 1));
  if (n.fault == NumberFault::aboveMax) return 600;
  if (!n.ok() || !n.whole()) return 1;
  return int(*n.whole());
}

AiQuizBuilderScreen::AiQuizBuilderScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"aiQuizBuilderScreen"_s);
  setRefreshable(false);
  setHeader(new KvAppBar({.title = u"AI Quiz Builder"_s}, this));
  QVBoxLayout *column = nullptr;
  QWidget *page = studioColumn(column);
  QWidget *inner = column->parentWidget();
  column->addWidget(plainLine(u"Draft a multiple-choice quiz from your notes, edit it, and publish it to the class's Quizzes "
                              "page. Marks are worked out automatically when students submit."_s,
                              inner, Kv::secondary, 13));
  // draftCard() creates form_, so it must run before redrawEditor() below, which ends in
  // syncButtons() and reads form_.
  column->addWidget(draftCard());
  auto *editorHost = new QWidget(inner);
  editor_ = new QVBoxLayout(editorHost);
  editor_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(editorHost);
  column->addWidget(plainLine(u"My quizzes"_s, inner, Kv::ink, 17, 700));
  auto *listHost = new QWidget(inner);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  column->addWidget(listHost);
  column->addStretch(1);
  setContent(page);
  redrawEditor();
  redrawList();
}

// the screen is built before it joins the window that holds the session: read once shown
void AiQuizBuilderScreen::showEvent(QShowEvent *e) {
  if (!scopeAsked_) {
    // Set before the call, so later shows do not load the scope again.
    scopeAsked_ = true;
    loadScope();
  }
  LoadingScreen::showEvent(e);
}

QWidget *AiQuizBuilderScreen::draftCard() {
  form_ = new DraftForm({.name = u"quiz"_s,
                         .topicHint = u"e.g. Photosynthesis — light reactions"_s,
                         .extraHint = u"e.g. Focus on diagrams; avoid trick questions."_s,
                         .generateName = u"generateQuiz"_s,
                         .writingText = u"Writing the quiz…"_s});
  QPointer self(this);
  // The pick handed over is ignored, because syncButtons() reads the current one back from form_.
  form_->onPick = [self](StudioPick) {
    if (self) self->syncButtons();
  };
  form_->onGenerate = [self] {
    if (self) self->generate();
  };
  form_->onCancel = [self] {
    if (self) self->cancelGenerate();
  };
  // count_ gives the first selection and the callback writes changes back, as with difficulty_
  // below; generate() then reads the members and needs no access to these widgets.
  auto *count = questionCountChoice(count_, {u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s}, [self](qint64 n) {
    if (self) self->count_ = n;
  }, form_);
  count->setObjectName(u"quizCount"_s);
  auto *level = difficultyPicker(difficulty_, [self](QString level) {
    if (self) self->difficulty_ = level;
  }, form_);
  level->setObjectName(u"quizDifficulty"_s);
  form_->middle()->addWidget(new PairRow(count, level, form_));
  auto *card = new KvCard(form_, u"Draft with AI"_s);
  card->setObjectName(u"quizDraftCard"_s);
  return card;
}

QCoro::Task<void> AiQuizBuilderScreen::loadScope() {
  QPointer self(this);
  try {
    StudioScope scope = co_await StudioScope::load(this);
    if (!self) co_return;
    scope_ = std::make_shared<const StudioScope>(std::move(scope));
    form_->setScope(scope_);
  } catch (...) {
    // After a failure the form is told, and scope_ stays null: generate() then sends the ids
    // without class and subject names. The list is redrawn in both cases.
    if (!self) co_return;
    form_->scopeFailed();
  }
  redrawList();
}

void AiQuizBuilderScreen::setPick(const StudioPick &pick) {
  form_->setPick(pick);
  syncButtons();
}

// The blank-question button exists only while there are no questions, and the two save buttons
// only while there are some. A name that is not found is therefore normal and is skipped.
void AiQuizBuilderScreen::syncButtons() {
  form_->setGenerating(generating_, questions_.empty() ? u"Generate quiz"_s : u"Write a new draft"_s);
  if (auto *blank = findChild<QPushButton *>(u"blankQuestion"_s)) blank->setEnabled(!form_->pick().sectionId.isEmpty());
  for (const char *name : {"saveDraft", "publishQuiz"})
    if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name))) b->setEnabled(!saving_);
}

QCoro::Task<void> AiQuizBuilderScreen::generate() {
  // One request at a time. The checks that follow come before generating_ is set, so their early
  // returns have nothing to undo.
  if (generating_) co_return;
  QPointer<QWidget> self(this);
  const StudioPick pick = form_->pick();
  if (pick.sectionId.isEmpty()) {
    studioSnack(self, u"Choose a class."_s);
    co_return;
  }
  const QString topic = form_->topic().trimmed();
  // The topic is measured after trimming: " A " has length 1 and is refused, "pH" passes.
  if (topic.size() < 2) {
    studioSnack(self, u"Say what the quiz is about."_s);
    co_return;
  }
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  generating_ = true;
  syncButtons();
  // The ticket ties the reply to this run. Cancelling or starting another run makes it stale.
  const auto ticket = drafts_.next();
  // The request is filled before the wait, so changes made to the form while the AI is writing do
  // not alter it.
  QuizRequest req{.classLabel = scope_ ? std::optional(scope_->classLabel(pick.sectionId)) : std::nullopt,
                  .numQuestions = count_,
                  .difficulty = difficulty_,
                  .instructions = form_->extra(),
                  .materialIds = form_->noteIds(),
                  .sectionId = pick.sectionId,
                  .subjectId = pick.subjectId,
                  .subjectName = scope_ ? std::optional(scope_->subjectName(pick.subjectId)) : std::nullopt,
                  .topic = topic};
  std::exception_ptr failure;
  Json reply;
  try {
    Json body = quizGenerateBody(req);
    reply = co_await studioGenerate(api->client, std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  // A stale run leaves without touching generating_: cancelGenerate() has already reset it, and a
  // newer run may have set it again since.
  if (!self || !drafts_.isCurrent(ticket)) co_return;
  if (!failure) {
    try {
      // The whole reply is read into locals before questions_ is cleared. If one of the three
      // reads throws, the earlier draft is still intact and the error is shown below.
      std::vector<QuizQ> read = quizFromDraft(reply);
      const QString title = draftTitle(reply);
      QStringList sources = draftSources(reply);
      questions_.clear();
      for (QuizQ &q : read) questions_.push_back(std::make_shared<QuizQ>(std::move(q)));
      title_ = title;
      sources_ = sources;
      redrawEditor();
      studioSnack(self, u"Draft ready — "_s + QString::number(questions_.size()) +
                            u" questions. Read them through before you save."_s);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) studioSnack(self, studioError(failure));
  generating_ = false;
  syncButtons();
}

void AiQuizBuilderScreen::cancelGenerate() {
  // The request is not aborted here; its reply is dropped by the ticket test in generate(). The
  // form is free at once for a new run.
  drafts_.invalidate();
  generating_ = false;
  syncButtons();
}

// Rebuilds the whole editor from the members. With no questions it draws the start panel and
// returns early; otherwise it draws the full form.
void AiQuizBuilderScreen::redrawEditor() {
  clearLayout(editor_);
  QWidget *host = editor_->parentWidget();
  QPointer self(this);
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  if (questions_.empty()) {
    col->addWidget(new Note(u"Choose a class and topic, then generate — or start from a blank question."_s, KvIcon::document, inner));
    // on a phone its text takes two lines rather than pass the card's edge
    auto *blank = new WrapButton(u"Start from a blank question"_s, inner);
    blank->setProperty("kind", u"outlined"_s);
    blank->setObjectName(u"blankQuestion"_s);
    connect(blank, &QPushButton::clicked, this, [self] {
      if (!self) return;
      self->questions_ = {std::make_shared<QuizQ>()};
      // A title already there is kept. Otherwise the trimmed topic is used, and "Quiz" if that is
      // empty too.
      if (self->title_.trimmed().isEmpty()) {
        const QString topic = self->form_->topic().trimmed();
        self->title_ = topic.isEmpty() ? u"Quiz"_s : topic;
      }
      self->redrawEditor();
    });
    col->addWidget(blank, 0, Qt::AlignLeft);
    auto *card = new KvCard(inner, QString());
    card->setObjectName(u"quizEditorStart"_s);
    editor_->addWidget(card);
    syncButtons();
    return;
  }
  auto *title = new QLineEdit(title_, inner);
  title->setObjectName(u"quizTitle"_s);
  // textEdited reports typing but not changes made by code, so filling a field does not write back
  // to the member.
  connect(title, &QLineEdit::textEdited, this, [self](const QString &t) {
    if (self) self->title_ = t;
  });
  col->addWidget(new FieldLabel(u"Quiz title"_s, title, inner));
  auto *pair = new QHBoxLayout;
  pair->setSpacing(12);
  auto *mins = new QLineEdit(minutesText_, inner);
  mins->setObjectName(u"quizMinutes"_s);
  mins->setInputMethodHints(Qt::ImhDigitsOnly);
  connect(mins, &QLineEdit::textEdited, this, [self](const QString &t) {
    if (!self) return;
    // Both forms are kept: the text is put back as typed after a rebuild, while the number is what
    // save() sends. An emptied field stays empty on screen and minutes_ becomes 1.
    self->minutesText_ = t;
    self->minutes_ = quizMinutesOf(t);
  });
  pair->addWidget(new FieldLabel(u"Minutes"_s, mins, inner), 1);
  auto *when = studioButton(opensAt_ ? opensText(*opensAt_) : u"Choose date & time"_s, "outlined", u"quizOpensAt"_s, inner);
  when->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  connect(when, &QPushButton::clicked, this, [self]() -> QCoro::Task<void> {
    if (!self) co_return;
    auto *me = static_cast<AiQuizBuilderScreen *>(self.data());
    const std::optional<QDateTime> picked = co_await me->pickWhen(me->opensAt_);
    // Cancelling either picker leaves the earlier opening time as it was. The rebuild puts a new
    // time on the button.
    if (!self || !picked) co_return;
    me->opensAt_ = picked;
    me->redrawEditor();
  });
  pair->addWidget(new FieldLabel(u"Opens at"_s, when, inner), 1);
  col->addLayout(pair);
  auto *instr = new QLineEdit(instructions_, inner);
  instr->setObjectName(u"quizInstructions"_s);
  instr->setPlaceholderText(u"e.g. One mark each. No negative marking."_s);
  connect(instr, &QLineEdit::textEdited, this, [self](const QString &t) {
    if (self) self->instructions_ = t;
  });
  col->addWidget(new FieldLabel(u"Instructions for students (optional)"_s, instr, inner));
  if (!sources_.isEmpty())
    col->addWidget(plainLine(u"Written from your notes: "_s + sources_.join(u", "_s), inner, Kv::muted, 12));
  // Numbers come from the position at the time of building, so a removed question is followed by a
  // rebuild that renumbers the rest.
  for (int i = 0; i < int(questions_.size()); ++i) col->addWidget(questionCard(i));
  auto *add = studioButton(u"Add a question"_s, "text", u"addQuestion"_s, inner);
  add->setIcon(kvIcon(KvIcon::plus, Kv::brand, 18));
  connect(add, &QPushButton::clicked, this, [self] {
    if (!self) return;
    self->questions_.push_back(std::make_shared<QuizQ>());
    self->redrawEditor();
  });
  col->addWidget(add, 0, Qt::AlignLeft);
  auto *rule = new QFrame(inner);
  rule->setFrameShape(QFrame::HLine);
  col->addWidget(rule);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  auto *draft = studioButton(u"Save as draft"_s, "outlined", u"saveDraft"_s, inner);
  connect(draft, &QPushButton::clicked, this, [self] {
    if (self) static_cast<AiQuizBuilderScreen *>(self.data())->save(false);
  });
  actions->addWidget(draft);
  auto *publish = studioButton(u"Publish to class"_s, "filled", u"publishQuiz"_s, inner);
  publish->setIcon(kvKeyIcon(u"arrow-forward"_s, Qt::white));
  connect(publish, &QPushButton::clicked, this, [self] {
    if (self) static_cast<AiQuizBuilderScreen *>(self.data())->save(true);
  });
  actions->addWidget(publish);
  col->addLayout(actions);
  auto *card = new KvCard(inner, u"Your draft"_s);
  card->setObjectName(u"quizEditor"_s);
  editor_->addWidget(card);
  syncButtons();
}

QWidget *AiQuizBuilderScreen::questionCard(int index) {
  // The handlers below hold the question itself, not its index. Removing another question cannot
  // shift an edit onto the wrong one, and the object stays alive as long as a handler refers to
  // it.
  std::shared_ptr<QuizQ> q = questions_[size_t(index)];
  auto *box = new QWidget;
  box->setObjectName(u"questionCard"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#questionCard { background: white; border: 1px solid #E3EAF8; border-radius: 14px; }"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  const QString number = QString::number(index + 1);
  head->addWidget(plainLine(number + u'.', box, Kv::ink, 14, 700), 0, Qt::AlignTop);
  auto *text = studioMultiLine(u"Question"_s, 1, 4, box);
  text->setObjectName(u"questionText"_s);
  // The text is set before the handler is connected: textChanged, unlike textEdited, also fires
  // for changes made by code.
  text->setPlainText(q->text);
  text->setAccessibleName(u"Question "_s + number);
  // box is the context object, so the connection ends with the card.
  connect(text, &QPlainTextEdit::textChanged, box, [q, text] { q->text = text->toPlainText(); });
  head->addWidget(text, 1);
  auto *drop = new QToolButton(box);
  drop->setObjectName(u"removeQuestion"_s);
  drop->setIcon(kvIcon(KvIcon::trash, Kv::danger, 18));
  drop->setToolTip(u"Remove question "_s + number);
  drop->setAccessibleName(u"Remove question "_s + number);
  QPointer self(this);
  connect(drop, &QToolButton::clicked, this, [self, q] {
    if (!self) return;
    auto &list = self->questions_;
    // Compares pointers, not contents, so of two questions with the same text just the chosen one
    // goes. When the last question is removed, the rebuild shows the start panel again.
    list.erase(std::remove(list.begin(), list.end(), q), list.end());
    self->redrawEditor();
  });
  head->addWidget(drop, 0, Qt::AlignTop);
  col->addLayout(head);
  auto *group = new QButtonGroup(box);
  for (int o = 0; o < int(q->options.size()); ++o) {
    auto *row = new QHBoxLayout;
    auto *radio = new QRadioButton(box);
    radio->setObjectName(u"correctOption"_s);
    radio->setAccessibleName(u"Question "_s + number + u", option "_s + QString::number(o + 1) + u" is right"_s);
    radio->setChecked(q->correct == o);
    // The option's index serves as the button id, so the id from idClicked can be stored in
    // correct as it is.
    group->addButton(radio, o);
    row->addWidget(radio);
    auto *field = new QLineEdit(q->options[o], box);
    field->setObjectName(u"optionText"_s);
    field->setPlaceholderText(u"Option "_s + QString::number(o + 1));
    if (q->correct == o) field->setStyleSheet(u"QLineEdit { background: #ECFDF5; }"_s);
    connect(field, &QLineEdit::textEdited, box, [q, o](const QString &t) {
      // o was fixed when the row was built; the test keeps the write inside the list if it has
      // become shorter since.
      if (o < q->options.size()) q->options[o] = t;
    });
    row->addWidget(field, 1);
    col->addLayout(row);
  }
  connect(group, &QButtonGroup::idClicked, this, [self, q](int id) {
    // A click on the option already marked right changes nothing, so the rebuild is skipped. For
    // another option the rebuild is needed to move the green background to its field.
    if (!self || q->correct == id) return;
    q->correct = id;
    self->redrawEditor();
  });
  if (!q->explanation.isEmpty()) col->addWidget(plainLine(u"Why: "_s + q->explanation, box, Kv::muted, 12));
  return box;
}

// Asks for the day, then the time, and gives nothing if either is cancelled. The pickers start
// from the earlier choice, or from now if there is none.
QCoro::Task<std::optional<QDateTime>> AiQuizBuilderScreen::pickWhen(std::optional<QDateTime> initial) {
  QPointer self(this);
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime start = initial.value_or(now);
  // Days run from 1 January of last year to 1 January two years ahead, counted from today and not
  // from the earlier choice.
  DatePickArgs args = dateArgs(start.date(), QDate(now.date().year() - 1, 1, 1), QDate(now.date().year() + 2, 1, 1));
  const std::optional<QDate> day = co_await pickDate(this, std::move(args));
  if (!day || !self) co_return std::nullopt;
  const QTime at(start.time().hour(), start.time().minute());
  const std::optional<QTime> time = co_await pickTime(this, at);
  if (!time || !self) co_return std::nullopt;
  // The time is rebuilt from hour and minute alone, so seconds are dropped: 14:35 is stored as
  // 14:35:00.
  co_return QDateTime(*day, QTime(time->hour(), time->minute()));
}

QCoro::Task<void> AiQuizBuilderScreen::save(bool publish) {
  if (saving_) co_return;
  QPointer<QWidget> self(this);
  std::vector<QuizQ> qs;
  // Copies the questions by value. The fields stay editable during the waits below, and what is
  // sent has to be what was checked.
  for (const auto &q : questions_) qs.push_back(*q);
  // The blocker is the message to show. It is tested before saving_ is set, so returning here
  // leaves the buttons as they were.
  if (auto blocker = quizSaveBlocker(opensAt_, publish, qs, title_)) {
    studioSnack(self, *blocker);
    co_return;
  }
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  saving_ = true;
  syncButtons();
  const QuizExam exam{.durationMins = minutes_,
                      .instructions = instructions_,
                      .opensAt = opensAt_,
                      .publish = publish,
                      .numQuestions = qint64(qs.size()),
                      .sectionId = form_->pick().sectionId,
                      .subjectId = form_->pick().subjectId,
                      .title = title_};
  std::exception_ptr failure;
  ApiClient &writes = onceParts(this, api->client);
  AiStudioApi studio(writes);
  try {
    Json examBody = quizExamBody(exam);
    // The exam comes first because the questions are stored under the id it returns.
    const Json created = co_await studio.createOnlineExam(std::move(examBody));
    const QString id = fieldText(created, "id");
    try {
      std::vector<Json> rows = quizQuestionRows(qs);
      co_await studio.addExamQuestionsBulk(id, std::move(rows));
    } catch (...) {
      // C++ does not allow co_await inside a catch block, so the error is kept here and the
      // clean-up runs after the handler.
      failure = std::current_exception();
    }
    if (failure) {
      // no quiz without questions is left behind; the next press creates a new one
      try {
        ErpApi erp(writes);
        // An error from the delete is swallowed, so the teacher sees the one that made the
        // questions fail.
        co_await erp.deleteOnlineExam(id);
      } catch (...) {
      }
      if (self) onceDone(this);
      // Leads to the outer catch, which stores the same error again for the message below.
      std::rethrow_exception(failure);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    // Questions, title and sources are cleared, which brings back the start panel; minutes,
    // instructions and opening time stay for the next quiz. After a failure the draft is left
    // whole for another try.
    onceDone(this);
    questions_.clear();
    title_.clear();
    sources_.clear();
    redrawEditor();
    studioSnack(self, publish ? u"Quiz published to the class."_s : u"Quiz saved as a draft — publish it from the list below."_s);
    reload();
  } else {
    studioSnack(self, studioError(failure));
  }
  saving_ = false;
  syncButtons();
}

} // namespace kavrel::ai_studio
