/*
 * Runs one sitting. fetch reads the paper and starts the attempt, present takes over questions,
 * deadline and answers, and redraw rebuilds the view from that state. A choice goes into the
 * answers map, then to the copy on the device, then to the saver, whose idle signal shows or hides
 * the unsaved notice and arms a resend. The hand-in sends the whole map under one key, then shows
 * the score, emits handedIn and closes the page. Coroutines that touch the screen after a wait
 * hold it through a QPointer, since it may be destroyed meanwhile.
 */
#include "features/online_exams/sit_paper_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/pending_write.h"
#include "core/values/clock.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/exams/exams_kit.h"
#include "features/online_exams/kept_answers.h"
#include "features/online_exams/online_kit.h"
#include "features/online_exams/sit_paper.h"
#include "features/teacher/desk_kit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::online_exams {

using academic::member;
using academic::textAt;
using academic::textOr;

namespace {

QString optionCss(bool chosen) {
  return chosen ? u"QPushButton { text-align: left; padding: 12px 14px; border: 2px solid %1; border-radius: 14px; "
                  "background: %2; color: %3; font-weight: 600; }"_s.arg(kvCss(Kv::brand), kvCss(Kv::brandTint), kvCss(Kv::ink))
                : u"QPushButton { text-align: left; padding: 12px 14px; border: 1px solid %1; border-radius: 14px; "
                  "background: white; color: %2; }"_s.arg(kvCss(Kv::rim), kvCss(Kv::ink));
}

} // namespace

SitPaperScreen::SitPaperScreen(SitPaperArgs args, QWidget *parent) : LoadingScreen(parent), args_(std::move(args)) {
  setObjectName(u"sitPaperScreen"_s);
  // opening starts the attempt: the paper is opened once, and a failure sends the student back
  setFailureSentence(u"Could not open this paper."_s);
  setRetry({}, RetryShape::none);
  setRefreshable(false);
  setLoadingText(u"Loading the paper"_s);
  QPointer self(this);
  saver_ = new AnswerSaver(
      [self](Answers answers) -> QCoro::Task<void> {
        KavrelApi *api = self ? exams::examsApi(self) : nullptr;
        if (!api || !self) co_return;
        // The id is copied before the wait because nothing after it may touch the screen or the
        // captured guard; the confirmation works from this copy and the coroutine's own answers.
        const QString attempt = self->attemptId_;
        // A save that throws skips the confirmation below, so the copy on the device stays for a
        // later sending.
        co_await api->erp.saveAttemptAnswers(attempt, answers);
        // the server has them: the copy on the device can go, unless newer answers wait
        KeptAnswers::confirmed(attempt, answers);
      },
      this);
  connect(saver_, &AnswerSaver::idle, this, [this] { showSaveState(); });
  resave_ = new QTimer(this);
  // Fires once, 10 seconds after it is armed; showSaveState arms it again when a save has failed.
  resave_->setSingleShot(true);
  resave_->setInterval(10000);
  connect(resave_, &QTimer::timeout, this, [this] { autosave(); });
  ticker_ = new QTimer(this);
  ticker_->setInterval(1000);
  connect(ticker_, &QTimer::timeout, this, [this] { tick(); });

  setHeader(new KvAppBar({.title = args_.title}, this));
  page_ = teacher::deskScroll(column_, 760);
  auto *head = new QHBoxLayout;
  position_ = teacher::deskText(QString(), 14, 600, Kv::secondary, page_);
  position_->setObjectName(u"questionPosition"_s);
  head->addWidget(position_, 1);
  chipBox_ = new QWidget(page_);
  chipBox_->setObjectName(u"countdown"_s);
  auto *chipLine = new QHBoxLayout(chipBox_);
  chipLine->setContentsMargins(0, 0, 0, 0);
  head->addWidget(chipBox_);
  column_->addLayout(head);
  progress_ = new QProgressBar(page_);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(6);
  progress_->setAccessibleName(u"Progress through the paper"_s);
  column_->addWidget(progress_);
  questionBox_ = new QVBoxLayout;
  questionBox_->setSpacing(8);
  column_->addLayout(questionBox_);
  auto *buttons = new QHBoxLayout;
  previous_ = new QPushButton(u"Previous"_s, page_);
  previous_->setObjectName(u"previousQuestion"_s);
  previous_->setProperty("kind", u"outlined"_s);
  connect(previous_, &QPushButton::clicked, this, [this] { goPrevious(); });
  main_ = new QPushButton(u"Next"_s, page_);
  main_->setObjectName(u"mainButton"_s);
  main_->setProperty("kind", u"filled"_s);
  main_->setDefault(true);
  // One button serves both steps, decided at the press: with 5 questions, index 3 moves on and
  // index 4 hands in.
  connect(main_, &QPushButton::clicked, this, [this] {
    if (index_ + 1 < int(questions_.size())) goNext();
    else submit();
  });
  buttons->addWidget(previous_, 1);
  buttons->addWidget(main_, 1);
  column_->addLayout(buttons);
  answered_ = teacher::deskText(QString(), 13, 500, Kv::secondary, page_);
  answered_->setObjectName(u"answeredLine"_s);
  answered_->setAlignment(Qt::AlignCenter);
  column_->addWidget(answered_);
  unsaved_ = new QWidget(page_);
  unsaved_->setObjectName(u"answersUnsaved"_s);
  auto *unsavedLine = new QHBoxLayout(unsaved_);
  unsavedLine->setContentsMargins(0, 0, 0, 0);
  auto *unsavedText = teacher::deskText(u"Your latest answers are not saved on the server yet. They are kept on this "
                                        "device and sent again."_s,
                                        13, 500, Kv::danger, unsaved_);
  unsavedText->setWordWrap(true);
  unsavedLine->addWidget(unsavedText, 1);
  auto *resend = new QPushButton(u"Try again"_s, unsaved_);
  resend->setObjectName(u"resendAnswers"_s);
  resend->setProperty("kind", u"outlined"_s);
  connect(resend, &QPushButton::clicked, this, [this] { autosave(); });
  unsavedLine->addWidget(resend);
  unsaved_->hide();
  column_->addWidget(unsaved_);
  column_->addStretch(1);
  setContent(page_);
}

void SitPaperScreen::showEvent(QShowEvent *e) {
  LoadingScreen::showEvent(e);
  // A screen can be shown many times, but the ticker needs starting once. Ticks that come before
  // the paper is open return early in tick.
  if (booted_) return;
  booted_ = true;
  ticker_->start();
}

QCoro::Task<Json> SitPaperScreen::fetch() {
  KavrelApi *api = exams::examsApi(this);
  if (!api) throw std::runtime_error("Not signed in.");
  // Copied into the coroutine so the second request does not read the screen's arguments after the
  // first wait.
  const QString examId = args_.examId;
  // The order matters: when reading the paper fails, the exception leaves before startAttempt is
  // called.
  Json paper = co_await api->erp.takeExam(examId);
  Json attempt = co_await api->erp.startAttempt(examId);
  co_return Json{{"paper", std::move(paper)}, {"attempt", std::move(attempt)}};
}

void SitPaperScreen::present(const Json &data) {
  const Json &paper = member(data, "paper");
  const Json &attempt = member(data, "attempt");
  opened_ = true;
  questions_.clear();
  for (const Json &q : academic::listOr(member(paper, "questions"))) questions_.push_back(q);
  attemptId_ = textAt(attempt, "id");
  // the countdown runs on the service's clock, carried on by the steady clock: a device whose
  // time is wrong, or is changed during the sitting, moves nothing
  const std::optional<QDateTime> serverNow = parseIsoDateTime(textAt(attempt, "server_time"));
  // Without a readable server time the device's clock gives the starting point, but only this
  // once; from here on the steady clock carries it.
  clockAnchor_ = serverNow ? *serverNow : Clock::now();
  // Both anchors must be taken together, because paperNow adds the steady time passed since this
  // moment to clockAnchor_.
  steadyAnchor_ = Clock::steady();
  deadline_ = paperDeadline(args_.durationMins, member(attempt, "started_at"), args_.scheduledAt);
  answers_ = restoredAnswers(attempt);
  // answers chosen before the client last stopped, never confirmed: newer than the server's
  const std::optional<Answers> kept = KeptAnswers::of(attemptId_);
  // Leaves before the kept answers are compared, so an empty paper neither sends nor forgets a
  // copy on the device.
  if (questions_.empty()) {
    showEmpty({.text = u"This paper has no questions yet."_s, .icon = KvIcon::document});
    return;
  }
  // Kept answers replace the server's map as a whole and are not merged with it. With {q1: 2, q2:
  // 0} kept and {q1: 2} from the server, both kept answers are shown and sent at once.
  if (kept && *kept != answers_) {
    answers_ = *kept;
    redraw();
    autosave();
    return;
  }
  // The server already holds the same answers, so the copy has done its work.
  if (kept) KeptAnswers::forget(attemptId_);
  redraw();
}

QDateTime SitPaperScreen::paperNow() const {
  // Before present has set the anchors there is only the device's clock. Afterwards an anchor of
  // 10:00:00 and 90,000 steady milliseconds give 10:01:30, whatever the device's clock says.
  if (!clockAnchor_.isValid()) return Clock::now();
  return clockAnchor_.addMSecs((Clock::steady() - steadyAnchor_).count());
}

QString SitPaperScreen::countdownText() const {
  if (!deadline_) return {};
  return countdownAt(*deadline_, paperNow()).text;
}

void SitPaperScreen::showSaveState() {
  const bool failed = saver_->lastFailed();
  if (unsaved_) unsaved_->setVisible(failed);
  // A timer already running is left alone, so further failures do not push the next try back.
  if (failed && !resave_->isActive()) resave_->start();
  // A save that went through cancels the waiting resend.
  if (!failed) resave_->stop();
}

void SitPaperScreen::tick() {
  if (!deadline_ || !opened_ || questions_.empty()) return;
  const Countdown c = countdownAt(*deadline_, paperNow());
  // The chip is rebuilt only when its text changes; once the text is "Time up" it stays the same
  // and later ticks stop here.
  if (c.text == chipText_) return;
  chipText_ = c.text;
  exams::clearBox(chipBox_->layout());
  auto *chip = new KvChip(c.text, c.tone, chipBox_);
  chip->setAccessibleName(u"Time left: "_s + c.text);
  chipBox_->layout()->addWidget(chip);
}

void SitPaperScreen::redraw() {
  if (!opened_ || questions_.empty()) return;
  const int n = int(questions_.size());
  // The check above guarantees at least one question, so the upper bound is never below 0.
  index_ = std::clamp(index_, 0, n - 1);
  position_->setText(u"Question "_s + QString::number(index_ + 1) + u" of "_s + QString::number(n));
  chipBox_->setVisible(deadline_.has_value());
  // Forgetting the last text makes the tick below draw the chip now; otherwise an unchanged text
  // would leave it as it was.
  chipText_.clear();
  tick();
  progress_->setRange(0, n);
  progress_->setValue(index_ + 1);
  exams::clearBox(questionBox_);
  const Json &q = questions_[std::size_t(index_)];
  auto *text = teacher::deskText(textAt(q, "text"), 17, 600, Kv::ink, page_);
  text->setObjectName(u"questionText"_s);
  text->setWordWrap(true);
  questionBox_->addWidget(new KvCard(text, QString(), {16, 16, 16, 16}, page_));
  const QString qid = textOr(member(q, "id"));
  // No entry and an entry of 0 must stay apart: 0 is the first option, while a missing entry marks
  // no option at all.
  const std::optional<qint64> chosen = answers_.contains(qid) ? std::optional(answers_.value(qid)) : std::nullopt;
  // An answer is the option's position counted from 0, not its text: with options A, B and C,
  // choosing C stores 2. The order must therefore stay as the service sent it, and no option may
  // be skipped in the count.
  int place = 0;
  for (const Json &o : academic::listOr(member(q, "options"))) {
    const QString label = textOr(o);
    const bool on = chosen && *chosen == place;
    auto *b = new QPushButton(kvKeyIcon(on ? u"check-disc"_s : u"circle"_s, kvColor(on ? Kv::brand : Kv::muted)), label, page_);
    b->setObjectName(u"option"_s);
    b->setCheckable(true);
    b->setChecked(on);
    b->setAccessibleName(label);
    b->setStyleSheet(optionCss(on));
    b->setCursor(Qt::PointingHandCursor);
    // The place is captured by value, so each button keeps its own position while the counter
    // moves on.
    connect(b, &QPushButton::clicked, this, [this, place] { choose(place); });
    questionBox_->addWidget(b);
    ++place;
  }
  previous_->setEnabled(index_ != 0);
  const bool last = index_ + 1 >= n;
  // Redraw also runs during the hand-in, when the disabled button shows that the request is still
  // out.
  main_->setText(last ? (submitting_ ? u"Handing in…"_s : u"Hand in"_s) : u"Next"_s);
  main_->setEnabled(!submitting_);
  answered_->setText(QString::number(answers_.size()) + u" of "_s + QString::number(n) + u" answered"_s);
}

void SitPaperScreen::choose(int place) {
  if (questions_.empty()) return;
  const QString qid = textOr(member(questions_[std::size_t(index_)], "id"));
  answers_.insert(qid, place);
  // on the device first, so a client stopped before the server answers loses nothing
  KeptAnswers::keep(attemptId_, answers_);
  redraw();
  autosave();
}

// Sends the whole map each time, so a later save also carries the choices of one that failed.
// Without an attempt id there is nothing to save to.
void SitPaperScreen::autosave() {
  if (attemptId_.isEmpty()) return;
  saver_->save(answers_);
}

void SitPaperScreen::goNext() {
  if (index_ + 1 >= int(questions_.size())) return;
  ++index_;
  redraw();
}

void SitPaperScreen::goPrevious() {
  if (index_ == 0) return;
  --index_;
  redraw();
}

QCoro::Task<void> SitPaperScreen::submit(bool ask) {
  // A hand-in in progress, or its open question, turns away a second call, whether from the button
  // or from the snack's retry.
  if (attemptId_.isEmpty() || submitting_) co_return;
  QPointer self(this);
  if (ask) {
    // held before the question so a second press while it is open asks nothing more
    submitting_ = true;
    ConfirmArgs question{.title = u"Hand this paper in?"_s,
                         .text = handInQuestion(int(answers_.size()), int(questions_.size())),
                         .confirm = u"Hand in"_s,
                         .cancel = u"Keep working"_s};
    auto asking = confirmDialog(this, std::move(question));
    const bool yes = co_await std::move(asking);
    // The screen may have gone while the question was open, so no member may be touched before
    // this test.
    if (!self) co_return;
    submitting_ = false;
    if (!yes) co_return;
  }
  KavrelApi *api = exams::examsApi(this);
  // submitting_ is false here with or without the question, so leaving now does not lock the
  // button.
  if (!api) co_return;
  submitting_ = true;
  redraw();
  // one key for this attempt's hand-in until the server answers: a retry after a lost reply
  // gets the first result back instead of a second hand-in
  if (handInKey_.isEmpty()) handInKey_ = PendingWrite::newKey();
  // The outcome is gathered in locals, which stay valid if the screen goes during the request;
  // members are changed only after the guard is tested.
  Json reply;
  std::optional<QString> failure;
  bool refused = false;
  try {
    reply = co_await api->erp.submitAttempt(attemptId_, answers_, handInKey_);
  } catch (const ApiError &e) {
    failure = e.message;
    // A status from 1 to 499 counts as a refusal, so 409 frees the key and the next try gets a new
    // one. After 503, a status of 0 or another kind of exception the outcome is open, and the
    // retry must repeat the same key.
    refused = e.status > 0 && e.status < 500;
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  if (!self) co_return;
  if (refused) handInKey_.clear(); // refused: nothing was stored
  submitting_ = false;
  // The copy on the device goes only after a successful hand-in; a failed one still needs it.
  if (!failure) KeptAnswers::forget(attemptId_);
  if (failure) {
    redraw();
    showSnack(this, u"Could not hand in: "_s + *failure, u"Retry"_s, [self] {
      // The guard is needed because Retry may be pressed after the screen has gone. The student
      // has already agreed, so the question is not asked again.
      if (self) self->submit(false);
    });
    co_return;
  }
  co_await showScore(std::move(reply));
}

QCoro::Task<void> SitPaperScreen::showScore(Json reply) {
  QPointer self(this);
  // The number serves only the comparison with the pass mark, and a missing score counts as 0; the
  // figure shown is built from the reply's own text.
  const double score = readNumber(member(reply, "score")).value_or(0);
  auto *dialog = new QDialog(this);
  dialog->setObjectName(u"handedInDialog"_s);
  dialog->setWindowTitle(u"Handed in"_s);
  auto *col = new QVBoxLayout(dialog);
  col->setContentsMargins(24, 20, 24, 20);
  col->setSpacing(12);
  col->addWidget(teacher::deskText(u"Handed in"_s, 18, 800, Kv::ink, dialog));
  const QString figure = textAt(reply, "score", u"0"_s) + u" / "_s + textAt(reply, "max_score", u"0"_s);
  auto *big = teacher::deskText(figure, 30, 800, Kv::ink, dialog);
  big->setObjectName(u"scoreFigure"_s);
  col->addWidget(big, 0, Qt::AlignCenter);
  if (args_.passMarks) {
    // Reaching the mark is enough: with a pass mark of 40, a score of 40 passes and 39.5 does not.
    const bool passed = score >= *args_.passMarks;
    auto *chip = new KvChip((passed ? u"Passed"_s : u"Below pass mark"_s) + u" · pass "_s + passMarkText(*args_.passMarks),
                            passed ? KvTone::ok : KvTone::warn, dialog);
    chip->setObjectName(u"passChip"_s);
    col->addWidget(chip, 0, Qt::AlignCenter);
  }
  auto *back = new QPushButton(u"Back to quizzes"_s, dialog);
  back->setObjectName(u"backToQuizzes"_s);
  back->setProperty("kind", u"filled"_s);
  back->setDefault(true);
  connect(back, &QPushButton::clicked, dialog, &QDialog::accept);
  col->addWidget(back);
  // The dialog is a child of the screen and is destroyed with it, so after the wait both need
  // their own check.
  QPointer<QDialog> held(dialog);
  co_await openAndWait(dialog);
  if (held) held->deleteLater();
  if (!self) co_return;
  // Emitted before the page is closed, while the screen that sends it is still in place.
  Q_EMIT handedIn();
  exams::closeExamPage(this);
}

} // namespace kavrel::online_exams
