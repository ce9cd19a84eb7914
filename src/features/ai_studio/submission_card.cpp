// One hand-in of the checking screen: the work, the AI's suggestion and the teacher's own mark.
#include "core/api/kavrel_api.h"
#include "core/values/field_read.h"
#include "features/ai_studio/ai_check_screen.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

// ---- hand-in card -----------------------------------------------------------------------

SubmissionCard::SubmissionCard(Json sub, std::function<QCoro::Task<void>()> onChanged, QWidget *parent)
    : QWidget(parent), sub_(std::move(sub)), onChanged_(std::move(onChanged)) {
  setObjectName(u"submissionCard"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#submissionCard { background: white; border: 1px solid #E3EAF8; border-radius: 14px; }"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(8);
  // The top part sits in its own host so that redraw can empty and refill it without touching the
  // two fields and the buttons below, which are built once and keep what the teacher has typed.
  auto *topHost = new QWidget(this);
  top_ = new QVBoxLayout(topHost);
  top_->setContentsMargins(0, 0, 0, 0);
  top_->setSpacing(6);
  col->addWidget(topHost);
  // The stored mark and feedback are read into the fields only here. setSub does not refill them,
  // so newer data leaves unsaved typing alone and shows its mark in the "Marked" chip instead.
  grade_ = new QLineEdit(fieldText(sub_, "grade"), this);
  grade_->setObjectName(u"markField"_s);
  grade_->setPlaceholderText(u"e.g. 16/20"_s);
  grade_->setMaximumWidth(120);
  feedback_ = new QLineEdit(fieldText(sub_, "feedback"), this);
  feedback_->setObjectName(u"feedbackField"_s);
  auto *fields = new QHBoxLayout;
  fields->setSpacing(10);
  fields->addWidget(new FieldLabel(u"Mark"_s, grade_, this));
  fields->addWidget(new FieldLabel(u"Feedback to the student"_s, feedback_, this), 1);
  col->addLayout(fields);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  acceptAi_ = studioButton(u"Accept AI"_s, "text", u"acceptAi"_s, this);
  acceptAi_->setStyleSheet(u"color: #7C3AED;"_s);
  QPointer self(this);
  connect(acceptAi_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    // redraw hides this button when aiMarkOf finds no mark, so the empty fallback is only a guard.
    // The fields are filled before saving so that they show what is being sent.
    const QString mark = aiMarkOf(self->sub_).value_or(QString());
    const QString feedback = fieldText(self->sub_, "ai_feedback");
    self->grade_->setText(mark);
    self->feedback_->setText(feedback);
    self->save(mark, feedback);
  });
  actions->addWidget(acceptAi_);
  saveButton_ = studioButton(u"Save"_s, "filled", u"saveMark"_s, this);
  connect(saveButton_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    const QString mark = self->grade_->text().trimmed();
    // Only the mark is required: a mark of blanks trims to empty and stops here, while empty
    // feedback is still sent.
    if (mark.isEmpty()) {
      studioSnack(self.data(), u"Enter a mark first."_s);
      return;
    }
    self->save(mark, self->feedback_->text().trimmed());
  });
  // Enter goes through the button's click, so it meets the same empty check, and it does nothing
  // while the button is disabled during a write.
  connect(grade_, &QLineEdit::returnPressed, saveButton_, &QPushButton::click);
  actions->addWidget(saveButton_);
  again_ = new QToolButton(this);
  again_->setObjectName(u"checkAgain"_s);
  again_->setIcon(kvIcon(KvIcon::refresh, Kv::brand, 18));
  again_->setToolTip(u"Check again with AI"_s);
  again_->setAccessibleName(u"Check again with AI"_s);
  connect(again_, &QToolButton::clicked, this, [self] {
    if (self) self->recheck();
  });
  actions->addWidget(again_);
  col->addLayout(actions);
  // The first drawing comes last because redraw also sets the state of acceptAi_, saveButton_ and
  // again_, which must exist by then.
  redraw();
}

// Replaces the data but keeps showWork_ and busy_, so opened work stays open and a write under way
// still holds the buttons disabled.
void SubmissionCard::setSub(Json sub) {
  sub_ = std::move(sub);
  redraw();
}

// Rebuilds the whole top part from sub_ and showWork_, then brings the three lasting buttons in
// line with busy_ and the AI's state. Call it after changing any of these.
void SubmissionCard::redraw() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  auto *head = new FlowLayout;
  QString who = fieldText(sub_, "student_name");
  if (who.isEmpty()) who = u"Student"_s;
  setAccessibleName(who);
  head->addWidget(plainLine(who, host, Kv::ink, 14, 700));
  if (const QString adm = fieldText(sub_, "admission_no"); !adm.isEmpty()) head->addWidget(plainLine(adm, host, Kv::muted, 12.5));
  head->addWidget(plainLine(u"· "_s + checkDate(sub_.value("submitted_at", Json())), host, Kv::muted, 12.5));
  // A missing flag reads as null, which differs from true, so the chip is left out.
  if (sub_.value("is_late", Json()) == Json(true)) head->addWidget(checkChip(u"Late"_s, CheckTone::poor, host));
  if (fieldText(sub_, "status") == u"reviewed"_s) head->addWidget(checkChip(u"Marked "_s + fieldText(sub_, "grade"), CheckTone::good, host));
  top_->addLayout(head);
  auto *work = studioButton(showWork_ ? u"Hide work"_s : u"View work"_s, "text", u"viewWork"_s, host);
  QPointer self(this);
  connect(work, &QPushButton::clicked, this, [self] {
    if (!self) return;
    self->showWork_ = !self->showWork_;
    self->redraw();
  });
  top_->addWidget(work, 0, Qt::AlignLeft);
  if (showWork_) {
    auto *box = new QWidget(host);
    box->setObjectName(u"workBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#workBox { background: #F5F8FF; border-radius: 10px; }"_s);
    auto *bc = new QVBoxLayout(box);
    bc->setContentsMargins(10, 8, 10, 8);
    const QString content = fieldText(sub_, "content");
    bc->addWidget(content.isEmpty() ? plainLine(u"No typed answer."_s, box, Kv::muted, 13) : plainLine(content, box, Kv::ink, 13));
    const Json files = sub_.value("attachments", Json());
    if (files.is_array()) {
      auto *chips = new FlowLayout;
      int position = 0;
      for (const Json &f : files) {
        // Entries that are not objects are skipped before the count, while named files still use
        // up a number: a named file, a stray text and an unnamed file give the name and then "File
        // 2".
        if (!f.is_object()) continue;
        ++position;
        const QString name = fieldText(f, "name");
        const QString url = fieldText(f, "url");
        auto *chip = studioButton(name.isEmpty() ? u"File "_s + QString::number(position) : name, "outlined", u"attachment"_s, box);
        connect(chip, &QPushButton::clicked, this, [self, url, name] {
          if (self) openExternal(self, url, name.isEmpty() ? u"file"_s : name);
        });
        chips->addWidget(chip);
      }
      bc->addLayout(chips);
    }
    top_->addWidget(box);
  }
  const QString ai = fieldText(sub_, "ai_status");
  if (ai == u"pending"_s) {
    auto *row = new QHBoxLayout;
    auto *bar = checkSpinner(host);
    bar->setFixedWidth(40);
    row->addWidget(bar);
    row->addWidget(plainLine(u"The AI is reading this hand-in…"_s, host, Kv::secondary, 13), 1);
    top_->addLayout(row);
  }
  const std::optional<QString> mark = aiMarkOf(sub_);
  // The panel depends on the mark alone and not on ai_status, so a row that carries a mark while
  // pending shows both the waiting line and the suggestion.
  if (mark) {
    auto *panel = new QWidget(host);
    panel->setObjectName(u"aiPanel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(u"#aiPanel { background: #F3EEFF; border: 1px solid rgba(124, 58, 237, 0.25); border-radius: 10px; }"_s);
    auto *pc = new QVBoxLayout(panel);
    pc->setContentsMargins(10, 8, 10, 8);
    auto *line = new QHBoxLayout;
    line->addWidget(plainLine(u"AI suggests "_s + *mark, panel, opaque(0x7C3AED), 13.5, 700), 1);
    const QString conf = fieldText(sub_, "ai_confidence");
    // A missing or unknown confidence matches none of the three words and gets no chip.
    if (conf == u"high"_s) line->addWidget(checkChip(conf + u" confidence"_s, CheckTone::good, panel));
    else if (conf == u"medium"_s) line->addWidget(checkChip(conf + u" confidence"_s, CheckTone::middling, panel));
    else if (conf == u"low"_s) line->addWidget(checkChip(conf + u" confidence"_s, CheckTone::poor, panel));
    pc->addLayout(line);
    if (const QString fb = fieldText(sub_, "ai_feedback"); !fb.isEmpty()) pc->addWidget(plainLine(fb, panel, Kv::ink, 13));
    top_->addWidget(panel);
  }
  if (ai == u"unreadable"_s) top_->addWidget(plainLine(u"The AI couldn't read this hand-in."_s, host, Kv::warnText, 13));
  if (ai == u"failed"_s) top_->addWidget(plainLine(u"AI marking didn't finish."_s, host, Kv::warnText, 13));
  acceptAi_->setVisible(bool(mark));
  acceptAi_->setEnabled(!busy_);
  saveButton_->setEnabled(!busy_);
  // Besides a write under way, a pending check also blocks this button, so the same hand-in is not
  // sent again while the AI has yet to answer.
  again_->setEnabled(!busy_ && ai != u"pending"_s);
}

// Serves both Save and Accept AI. The texts come by value, and the request holds its own copies of
// id and body, because the coroutine can outlive the click that started it.
QCoro::Task<void> SubmissionCard::save(QString grade, QString feedback) {
  Json body = Json{{"grade", ss(grade)}, {"feedback", ss(feedback)}};
  const QString id = fieldText(sub_, "id");
  std::function<QCoro::Task<Json>(ErpApi &)> request = [id, body](ErpApi &erp) { return erp.reviewHomeworkSubmission(id, body); };
  const QString done = u"Mark saved — the student can see it."_s;
  co_await act(std::move(request), done);
}

QCoro::Task<void> SubmissionCard::recheck() {
  const QString id = fieldText(sub_, "id");
  std::function<QCoro::Task<Json>(ErpApi &)> request = [id](ErpApi &erp) { return erp.aiGradeHomeworkSubmission(id); };
  const QString done = u"Sent to the AI again."_s;
  co_await act(std::move(request), done);
}

// The shared path of save and recheck: one write at a time per card, with a second call dropped
// silently while busy_ is set.
QCoro::Task<void> SubmissionCard::act(std::function<QCoro::Task<Json>(ErpApi &)> request, QString done) {
  KavrelApi *api = studioApiOf(this);
  if (!api || busy_) co_return;
  // The card can be destroyed while the write is awaited, so after the await no member may be
  // touched until self has been checked.
  QPointer self(this);
  busy_ = true;
  redraw();
  const std::exception_ptr failure = (co_await studioWrite(this, *api, std::move(request))).failure;
  if (!self) co_return;
  // Cleared before the outcome is looked at, so the buttons come back after a failure too and the
  // teacher can try again.
  busy_ = false;
  redraw();
  if (failure) {
    studioSnack(self.data(), studioError(failure));
    co_return;
  }
  studioSnack(self.data(), done);
  // A failed write has already returned, so the owner hears only of writes that went through. This
  // stays last, since self is not checked again after this await.
  if (onChanged_) co_await onChanged_();
}

} // namespace kavrel::ai_studio
