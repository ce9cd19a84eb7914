/*
 * Takes a teacher from a topic to a homework for one class. generate() reads the form, requests a
 * draft and fills the editor; send() posts the edited texts, published or as a draft, then closes
 * the editor and leaves an outcome line. redrawLower() draws the lower half from draftOpen_,
 * outcome_, sources_ and due_, and syncButtons() sets the buttons from generating_ and sending_,
 * so a change to one of these needs the matching call afterwards. The coroutines hold a QPointer
 * to the screen, since it can be destroyed while they wait.
 */
#include "features/ai_studio/ai_assignments_screen.h"

#include "core/values/json.h"
#include "core/values/month_names.h"
#include "core/api/kavrel_api.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "features/ai_studio/ai_check_screen.h"
#include "features/ai_studio/draft_form.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

namespace {

// Built on first use and then shared by reference. The first text of a pair is the id that type_
// holds and the request carries; the second is the wording for the teacher.
const std::vector<Choice> &questionTypes() {
  static const std::vector<Choice> types{
      {u"mixed"_s, u"Short + long"_s}, {u"short"_s, u"Short answer"_s}, {u"long"_s, u"Long answer"_s}, {u"mcq"_s, u"Multiple choice"_s}};
  return types;
}

// Adding the field to the layout moves it under the new box, so the caller must place the returned
// box and not the field.
QWidget *captioned(QWidget *field, const QString &under, QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(field);
  col->addWidget(plainLine(under, box, Kv::muted, 12));
  return box;
}

} // namespace

// The order of building matters: draftCard() sets form_, and the editor block sets the fields and
// buttons. redrawLower() reaches into both, so it has to stay the last call.
AiAssignmentsScreen::AiAssignmentsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"aiAssignmentsScreen"_s);
  setRefreshable(false);
  auto *check = new QToolButton(this);
  check->setObjectName(u"openAiCheck"_s);
  check->setIcon(kvKeyIcon(u"check-circle"_s, kvColor(Kv::ink)));
  check->setToolTip(u"AI Check"_s);
  check->setAccessibleName(u"AI Check"_s);
  QPointer self(this);
  connect(check, &QToolButton::clicked, this, [self] {
    AppScope *scope = self ? AppScope::of(self) : nullptr;
    if (scope && scope->navigator) scope->navigator->push(new AiCheckScreen);
  });
  setHeader(new KvAppBar({.title = u"AI Assignments"_s, .actions = {check}}, this));
  QVBoxLayout *column = nullptr;
  // The scroll area is the return value, while column is filled in through the argument. The texts
  // below are parented to the widget that owns that layout.
  QWidget *scroll = studioColumn(column);
  QWidget *inner = column->parentWidget();
  column->addWidget(plainLine(u"Draft an assignment from your notes and send it to a class. The marking guide stays with "
                              "you, and the AI uses it to check what students hand in."_s,
                              inner, Kv::secondary, 13));
  column->addWidget(draftCard());
  // A host of its own for the part that redrawLower() clears and refills, so that clearing it
  // leaves the draft card above alone.
  auto *lowerHost = new QWidget(inner);
  lower_ = new QVBoxLayout(lowerHost);
  lower_->setContentsMargins(0, 0, 0, 0);
  lower_->setSpacing(10);
  column->addWidget(lowerHost);
  column->addStretch(1);
  setContent(scroll);

  // the editor, built once so the texts of a hidden draft stay for the next
  auto *ed = new QWidget;
  auto *col = new QVBoxLayout(ed);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  title_ = new QLineEdit(ed);
  title_->setObjectName(u"assignmentTitle"_s);
  col->addWidget(new FieldLabel(u"Title"_s, title_, ed));
  auto *pair = new QHBoxLayout;
  pair->setSpacing(12);
  outOf_ = new QLineEdit(ed);
  outOf_->setObjectName(u"assignmentOutOf"_s);
  outOf_->setMaximumWidth(120);
  pair->addWidget(new FieldLabel(u"Out of"_s, outOf_, ed));
  dueButton_ = studioButton(u"Choose a date"_s, "outlined", u"assignmentDue"_s, ed);
  dueButton_->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  connect(dueButton_, &QPushButton::clicked, this, [self] {
    if (self) self->pickDue();
  });
  pair->addWidget(new FieldLabel(u"Due date"_s, dueButton_, ed), 1);
  col->addLayout(pair);
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  description_ = studioMultiLine(QString(), 8, 20, ed);
  description_->setObjectName(u"assignmentDescription"_s);
  description_->setFont(mono);
  col->addWidget(new FieldLabel(u"What the class reads"_s, captioned(description_, u"The questions, as students will see them."_s, ed), ed));
  guide_ = studioMultiLine(QString(), 5, 16, ed);
  guide_->setObjectName(u"assignmentGuide"_s);
  guide_->setFont(mono);
  guide_->setStyleSheet(u"QPlainTextEdit { background: #FFFBEB; }"_s);
  auto *guideHead = new QHBoxLayout;
  auto *key = new QLabel(ed);
  key->setPixmap(kvKeyPixmap(u"key"_s, kvColor(Kv::warnText), 16, devicePixelRatioF()));
  guideHead->addWidget(key);
  guideHead->addWidget(plainLine(u"Marking guide — only you and the AI marker see this"_s, ed, Kv::ink, 13, 600), 1);
  col->addLayout(guideHead);
  guide_->setAccessibleName(u"Marking guide"_s);
  col->addWidget(captioned(guide_, u"Expected answers per question. AI Assignment Check marks each hand-in against it."_s, ed));
  sourcesLine_ = plainLine(QString(), ed, Kv::muted, 12);
  col->addWidget(sourcesLine_);
  online_ = new QCheckBox(u"Students hand in online"_s, ed);
  online_->setObjectName(u"handInOnline"_s);
  // Both ticks start on, and a new draft does not reset them, so the teacher's choice carries over
  // to the next assignment.
  online_->setChecked(true);
  col->addWidget(online_);
  notify_ = new QCheckBox(u"Notify students and parents"_s, ed);
  notify_->setObjectName(u"notifyFamilies"_s);
  notify_->setChecked(true);
  col->addWidget(notify_);
  auto *rule = new QFrame(ed);
  rule->setFrameShape(QFrame::HLine);
  col->addWidget(rule);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  saveDraft_ = studioButton(u"Save as draft"_s, "outlined", u"saveAssignmentDraft"_s, ed);
  connect(saveDraft_, &QPushButton::clicked, this, [self] {
    if (self) self->send(false);
  });
  actions->addWidget(saveDraft_);
  sendButton_ = studioButton(u"Send to class"_s, "filled", u"sendAssignment"_s, ed);
  sendButton_->setIcon(kvKeyIcon(u"arrow-forward"_s, Qt::white));
  connect(sendButton_, &QPushButton::clicked, this, [self] {
    if (self) self->send(true);
  });
  actions->addWidget(sendButton_);
  col->addLayout(actions);
  // The card joins the lower layout once and stays there; redrawLower() skips it when clearing and
  // just shows or hides it.
  editor_ = new KvCard(ed, u"Your draft"_s, {14, 14, 14, 14}, lowerHost);
  editor_->setObjectName(u"assignmentEditor"_s);
  lower_->addWidget(editor_);
  redrawLower();
}

// The one read of the screen is the teacher's classes; a failure is told above the picker,
// which keeps its loading bar (the screen offers no retry).
QCoro::Task<Json> AiAssignmentsScreen::fetch() {
  QPointer self(this);
  std::optional<StudioScope> scope;
  // A failed load does not leave this method as an exception. It ends as a scope of false, which
  // present() handles like ordinary data, so the form stays in place.
  try {
    scope = co_await StudioScope::load(this);
  } catch (...) {
  }
  if (self && scope) scope_ = std::make_shared<const StudioScope>(std::move(*scope));
  co_return Json{{"scope", bool(scope)}};
}

void AiAssignmentsScreen::present(const Json &data) {
  if (data.value("scope", false) && scope_) form_->setScope(scope_);
  else if (!scopeFailedShown_) {
    // Remembered so that a later present() without a scope does not report the failure a second
    // time.
    scopeFailedShown_ = true;
    form_->scopeFailed();
  }
}

// Creates form_, so it must run before anything that reads the form. The form's callbacks are
// plain function members, which Qt does not disconnect when the screen goes away; that is why they
// test the QPointer first.
QWidget *AiAssignmentsScreen::draftCard() {
  form_ = new DraftForm({.name = u"assignment"_s,
                         .topicHint = u"e.g. Fractions — adding unlike denominators"_s,
                         .extraHint = u"e.g. Include one real-life word problem."_s,
                         .generateName = u"generateAssignment"_s,
                         .writingText = u"Writing the assignment…"_s});
  QPointer self(this);
  form_->onGenerate = [self] {
    if (self) self->generate();
  };
  form_->onCancel = [self] {
    if (self) self->cancelGenerate();
  };
  auto *count = questionCountChoice(count_, {u"3"_s, u"5"_s, u"8"_s, u"10"_s, u"15"_s}, [self](qint64 n) {
    if (self) self->count_ = n;
  }, form_);
  count->setObjectName(u"assignmentCount"_s);
  auto *type = new KvPicker({.label = u"Type"_s,
                             .value = type_,
                             .choices = questionTypes(),
                             .onChanged =
                                 [self](QString id) {
                                   // An empty id counts as mixed, so the request still carries a
                                   // question type.
                                   if (self) self->type_ = id.isEmpty() ? u"mixed"_s : id;
                                 },
                             .labelAbove = true},
                            form_);
  type->setObjectName(u"assignmentType"_s);
  form_->middle()->addWidget(new PairRow(count, type, form_));
  auto *level = difficultyPicker(difficulty_, [self](QString level) {
    if (self) self->difficulty_ = level;
  }, form_);
  level->setObjectName(u"assignmentDifficulty"_s);
  totalMarks_ = new QLineEdit(form_);
  totalMarks_->setObjectName(u"assignmentTotalMarks"_s);
  totalMarks_->setPlaceholderText(u"e.g. 20"_s);
  form_->middle()->addWidget(new PairRow(level, new FieldLabel(u"Total marks (optional)"_s, totalMarks_, form_), form_));
  auto *card = new KvCard(form_, u"Draft with AI"_s);
  card->setObjectName(u"assignmentDraftCard"_s);
  return card;
}

void AiAssignmentsScreen::setPick(const StudioPick &pick) { form_->setPick(pick); }

void AiAssignmentsScreen::say(const QString &text) { studioSnack(QPointer<QWidget>(this), text); }

// Works from the flags and changes none of them, so it can be repeated freely once the form and
// the editor exist. With a draft open the generate button reads "Write a new draft", otherwise
// "Generate assignment".
void AiAssignmentsScreen::syncButtons() {
  form_->setGenerating(generating_, draftOpen_ ? u"Write a new draft"_s : u"Generate assignment"_s);
  saveDraft_->setEnabled(!sending_);
  sendButton_->setEnabled(!sending_);
}

void AiAssignmentsScreen::redrawLower() {
  // Goes backwards because removing an item moves the later ones down. With the outcome, the
  // editor and the note at 0, 1 and 2, the note goes first, the editor is kept, and the outcome is
  // still found at 0.
  for (int i = lower_->count() - 1; i >= 0; --i) {
    QWidget *w = lower_->itemAt(i)->widget();
    if (w && w != editor_) {
      lower_->removeWidget(w);
      // deleteLater() acts only once control is back in the event loop; hiding keeps the old
      // widget off the screen until then.
      w->hide();
      w->deleteLater();
    }
  }
  QWidget *host = lower_->parentWidget();
  editor_->setVisible(draftOpen_);
  if (!draftOpen_) {
    if (outcome_) {
      auto *box = new QLabel(*outcome_, host);
      box->setObjectName(u"assignmentOutcome"_s);
      box->setTextFormat(Qt::PlainText);
      box->setWordWrap(true);
      box->setFont(kvFont(13, 600));
      box->setStyleSheet(u"QLabel { color: #047857; background: #ECFDF5; border-radius: 12px; padding: 12px; }"_s);
      // Index 0 puts the outcome above the hidden editor and above the note that is added next.
      lower_->insertWidget(0, box);
    }
    auto *note = new Note(u"No draft yet. Choose a class and topic, then generate."_s, KvIcon::document);
    auto *card = new KvCard(note, QString(), {14, 14, 14, 14}, host);
    card->setObjectName(u"assignmentNoDraft"_s);
    lower_->addWidget(card);
  }
  sourcesLine_->setVisible(!sources_.isEmpty());
  sourcesLine_->setText(u"Written from your notes: "_s + sources_.join(u", "_s));
  dueButton_->setText(due_ ? dayMonthYear(*due_, true) : u"Choose a date"_s);
  syncButtons();
}

QCoro::Task<void> AiAssignmentsScreen::generate() {
  // One run at a time. The checks below return before generating_ is set, so a refused click
  // leaves the buttons as they were.
  if (generating_) co_return;
  QPointer self(this);
  const StudioPick pick = form_->pick();
  if (pick.sectionId.isEmpty()) {
    say(u"Choose a class."_s);
    co_return;
  }
  const QString topic = form_->topic().trimmed();
  // Counted after trimming: a single letter between spaces has size 1 and is refused, while "Pi"
  // passes.
  if (topic.size() < 2) {
    say(u"Say what the assignment is about."_s);
    co_return;
  }
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  // Total marks are optional. Text that readBounded does not accept leaves total empty, and the
  // run goes on without it.
  std::optional<qint64> total;
  if (const BoundedNumber n = readBounded(totalMarks_->text(), u"Total marks"_s, countRule(kMaxCount, 1)); n.ok())
    total = n.whole();
  generating_ = true;
  syncButtons();
  // Taken before the wait, so that the reply can be matched to this run. cancelGenerate() makes
  // the ticket stale.
  const auto ticket = drafts_.next();
  // Copies the choices as they stand now, so changes made in the form during the wait do not alter
  // this request. Without a loaded scope the class label and subject name stay empty, while the
  // ids still go out.
  const AssignmentRequest req{.classLabel = scope_ ? std::optional(scope_->classLabel(pick.sectionId)) : std::nullopt,
                              .numQuestions = count_,
                              .difficulty = difficulty_,
                              .instructions = form_->extra(),
                              .materialIds = form_->noteIds(),
                              .questionType = type_,
                              .sectionId = pick.sectionId,
                              .subjectId = pick.subjectId,
                              .subjectName = scope_ ? std::optional(scope_->subjectName(pick.subjectId)) : std::nullopt,
                              .topic = topic,
                              .totalMarks = total};
  std::exception_ptr failure;
  Json reply;
  try {
    // Built inside the try, so an error in making the body is shown the same way as a failed
    // request.
    Json body = assignmentGenerateBody(req);
    reply = co_await studioGenerate(api->client, std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  // A stale run must leave without touching any state. Say run 1 is cancelled and run 2 has begun:
  // a late reply to run 1 would otherwise overwrite the editor and clear generating_ while run 2
  // is still waiting.
  if (!self || !drafts_.isCurrent(ticket)) co_return;
  if (!failure) {
    try {
      // Both reads come before the first field is written, so a reply that makes either of them
      // throw leaves the earlier texts whole.
      const AssignmentDraft draft = assignmentFromDraft(reply);
      const QStringList sources = draftSources(reply);
      title_->setText(draft.title);
      description_->setPlainText(draft.description);
      guide_->setPlainText(draft.markingGuide);
      outOf_->setText(draft.maxMarks);
      sources_ = sources;
      draftOpen_ = true;
      outcome_.reset();
      redrawLower();
      say(u"Draft ready — read it through before you send it."_s);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) say(studioError(failure));
  // redrawLower() set the buttons while generating_ was still true, so they need another pass
  // here. A failed run also ends at this point and can be started again.
  generating_ = false;
  syncButtons();
}

// Does not stop the request itself. The reply may still arrive, and generate() then drops it
// because its ticket is no longer current. The flag is cleared here, since the dropped run will
// not do it.
void AiAssignmentsScreen::cancelGenerate() {
  drafts_.invalidate();
  generating_ = false;
  syncButtons();
}

QCoro::Task<void> AiAssignmentsScreen::pickDue() {
  QPointer self(this);
  const QDate today = QDate::currentDate();
  // Opens on the earlier choice, or on today if there is none. The last argument is 1 January two
  // years on: for any day in 2025 it is 1 January 2027.
  DatePickArgs args = dateArgs(due_.value_or(today), today, QDate(today.year() + 2, 1, 1));
  const std::optional<QDate> day = co_await pickDate(this, std::move(args));
  // Closing the picker without a date keeps the earlier due date.
  if (!self || !day) co_return;
  due_ = day;
  redrawLower();
}

// Serves both buttons: true sends to the class, false saves a draft. Title and description must
// hold more than spaces in either case, while the marking guide, marks and due date are not
// checked here.
QCoro::Task<void> AiAssignmentsScreen::send(bool publish) {
  if (sending_) co_return;
  QPointer self(this);
  if (title_->text().trimmed().isEmpty()) {
    say(u"Give the assignment a title."_s);
    co_return;
  }
  if (description_->toPlainText().trimmed().isEmpty()) {
    say(u"The assignment has no questions."_s);
    co_return;
  }
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  // Set before the wait, so a second click returns at the top instead of creating the homework
  // twice.
  sending_ = true;
  syncButtons();
  // Reads the editor at this moment, so the teacher's changes go out and not the texts as
  // generated. The due date stays empty if none was picked.
  const AssignmentHomework hw{.allowUpload = online_->isChecked(),
                              .description = description_->toPlainText(),
                              .dueDate = due_ ? std::optional(isoDate(*due_)) : std::nullopt,
                              .markingGuide = guide_->toPlainText(),
                              .maxMarks = outOf_->text(),
                              .notify = notify_->isChecked(),
                              .publish = publish,
                              .sectionId = form_->pick().sectionId,
                              .subjectId = form_->pick().subjectId,
                              .title = title_->text()};
  std::exception_ptr failure;
  Json created;
  AiStudioApi studio(once(this, api->client));
  Json body = assignmentHomeworkBody(hw);
  try {
    created = co_await studio.createHomeworkWithGuide(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  // The homework may have been created even if the screen is gone; there is just nothing left to
  // update.
  if (!self) co_return;
  sending_ = false;
  // On failure the editor stays open with its texts, and enabling the buttons again lets the
  // teacher retry.
  if (failure) {
    say(studioError(failure));
    syncButtons();
    co_return;
  }
  const QString cls = scope_ ? scope_->classLabel(form_->pick().sectionId) : u"the class"_s;
  // Taken from the reply, so the outcome line names the homework as the service returned it.
  const QString title = fieldText(created, "title");
  // a draft is not on the students' page, so only a sent one says it is
  outcome_ = publish ? QString(u"“"_s + title + u"” was sent to "_s + cls + u". Students see it on their Assignments page."_s)
                     : QString(u"“"_s + title + u"” was saved as a draft."_s);
  // Must come before redrawLower(), which draws the outcome only while no draft is open.
  draftOpen_ = false;
  redrawLower();
  say(publish ? u"Assignment sent to the class."_s : u"Saved as a draft."_s);
}

} // namespace kavrel::ai_studio
