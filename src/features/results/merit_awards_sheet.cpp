/*
 * Previews and then records an exam's merit awards through one endpoint, with dry_run telling the
 * two requests apart. preview_ is the state that drives the sheet: while it is empty the button
 * asks for a dry run, and once it holds a reply the button records. The setters and edits of the
 * distinction field go through dropPreview(), which returns the button to its first step. Changes
 * of state are followed by redraw(), which rebuilds the preview box and sets the error line and
 * the button. A successful recording closes the sheet with a sentence for the host to show.
 */
#include "features/results/merit_awards_sheet.h"

#include "core/academic/json_read.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;
using attendance::plainLabel;

namespace {

const Json &awardsOf(const Json &r) { return academic::listOr(member(r, "awards")); }

// A count that is missing or cannot be read as one becomes 0, which leaves out the "already
// recorded" text.
qint64 alreadyOf(const Json &r) {
  return boundedCount(member(r, "already")).value_or(0);
}

} // namespace

// " 85.5 " is sent as 85.5, while "" and "abc" are sent as null, meaning no distinction. run()
// refuses bad text before it gets here.
Json awardsBody(const QString &examId, int topPlaces, bool subjectToppers, const QString &distinction, bool dryRun) {
  const QString t = distinction.trimmed();
  bool ok = false;
  const double pct = t.toDouble(&ok);
  Json body{{"exam_id", ss(examId)}, {"top_n", topPlaces}, {"subject_toppers", subjectToppers}};
  body["distinction_pct"] = !t.isEmpty() && ok && std::isfinite(pct) ? Json(pct) : Json();
  body["dry_run"] = dryRun;
  return body;
}

// Builds the controls once; later changes touch only the preview slot, the error line and the run
// button.
MeritAwardsSheet::MeritAwardsSheet(QString examId, QString title, QWidget *parent)
    : BottomSheet(parent, 0.9, true), examId_(std::move(examId)) {
  setObjectName(u"meritAwardsSheet"_s);
  setAccessibleName(u"Give awards"_s);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 8, 16, 16);
  col->setSpacing(10);
  col->addWidget(plainLabel(u"Give awards"_s, 17, 800, Kv::ink, page));
  col->addWidget(plainLabel(title + u". Recorded as achievements on each student's record and portfolio."_s, 13, 400, Kv::muted, page));
  std::vector<Choice> tops{{u"0"_s, u"None"_s}};
  for (int n : {1, 2, 3, 5, 10}) tops.push_back({QString::number(n), u"Top "_s + QString::number(n)});
  QPointer self(this);
  // The starting value "3" has to agree with the initial top_ in the header, because the picker
  // does not report its first value here.
  topPicker_ = new KvPicker({.label = u"Top places"_s, .value = u"3"_s, .choices = tops, .onChanged = [self](QString id) {
                               if (self) self->setTopPlaces(id);
                             }},
                            page);
  topPicker_->setObjectName(u"topPlaces"_s);
  col->addWidget(topPicker_);
  col->addWidget(plainLabel(u"Distinction at (%)"_s, 12, 600, Kv::secondary, page));
  distinction_ = new QLineEdit(u"90"_s, page);
  distinction_->setObjectName(u"distinction"_s);
  distinction_->setAccessibleName(u"Distinction at (%)"_s);
  distinction_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  limitLength(distinction_, 8);
  // textEdited fires for the user's typing but not for setText(), so a value set from code leaves
  // the preview as it is.
  connect(distinction_, &QLineEdit::textEdited, this, [this] { dropPreview(); });
  col->addWidget(distinction_);
  col->addWidget(plainLabel(u"Blank for none"_s, 11.5, 400, Kv::muted, page));
  toppersBox_ = new QCheckBox(u"Subject toppers"_s, page);
  toppersBox_->setObjectName(u"subjectToppers"_s);
  // Checked before the signal is connected. The other way round, the slot would run redraw() while
  // the error label and the run button don't exist yet.
  toppersBox_->setChecked(true);
  connect(toppersBox_, &QCheckBox::toggled, this, [this](bool on) { setSubjectToppers(on); });
  col->addWidget(toppersBox_);
  previewSlot_ = new QVBoxLayout;
  col->addLayout(previewSlot_);
  errorLabel_ = plainLabel(QString(), 13, 500, Kv::danger, page);
  errorLabel_->setObjectName(u"awardsError"_s);
  col->addWidget(errorLabel_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, page);
  cancel->setObjectName(u"awardsCancel"_s);
  cancel->setProperty("kind", u"text"_s);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  run_ = new QPushButton(page);
  run_->setObjectName(u"awardsRun"_s);
  run_->setProperty("kind", u"filled"_s);
  // The mode is chosen at the moment of the click, so one connection serves both the preview and
  // the recording.
  connect(run_, &QPushButton::clicked, this, [this] { run(!preview_.has_value()); });
  buttons->addWidget(run_);
  col->addLayout(buttons);
  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(page);
  outer->addWidget(scroll);
  setMinimumHeight(420);
  // Must come last: it uses the widgets made above and gives the run button its first text.
  redraw();
}

// An id that is no number falls back to 3. "0" is a valid choice and asks for no top places.
void MeritAwardsSheet::setTopPlaces(const QString &id) {
  bool ok = false;
  const int n = id.toInt(&ok);
  top_ = ok ? n : 3;
  dropPreview();
}

void MeritAwardsSheet::setSubjectToppers(bool on) {
  toppers_ = on;
  // Keeps the box in step when the call comes from code. setChecked() then re-enters this method
  // through toggled, but the states agree by that time, so it goes no deeper.
  if (toppersBox_->isChecked() != on) toppersBox_->setChecked(on);
  dropPreview();
}

void MeritAwardsSheet::dropPreview() {
  preview_.reset();
  redraw();
}

// Sends one request at a time; a call made while another is running returns at once. A failed
// recording keeps the preview, so the same button can try again.
QCoro::Task<void> MeritAwardsSheet::run(bool dryRun) {
  if (busy_) co_return;
  QPointer self(this);
  Session *session = attendance::sessionOf(parentWidget() ? parentWidget() : this);
  // Without a session nothing is sent and no error is shown.
  if (!session) co_return;
  // a distinction that is no percentage is refused, not sent as none
  if (const BoundedNumber d = readBounded(distinction_->text(), u"Distinction"_s, optionalRule(markRule(100))); d.problem) {
    error_ = *d.problem;
    redraw();
    co_return;
  }
  busy_ = true;
  // An old error goes as soon as a new request starts, and the redraw disables the button until
  // the reply is in.
  error_.clear();
  redraw();
  try {
    Json body = awardsBody(examId_, top_, toppers_, distinction_->text(), dryRun);
    Json reply = co_await once(this, session->client).post(u"/api/erp/exams/awards"_s, std::move(body));
    // The sheet may have been destroyed during the wait, so no member may be touched before this
    // check; the catch block needs the same one.
    if (!self) co_return;
    if (dryRun) {
      preview_ = std::move(reply);
    } else {
      busy_ = false;
      // "saved" chooses the sentence: with it, the number of awards in the reply is given,
      // otherwise that all were recorded before.
      finishWith(academic::isTrueAt(reply, "saved")
                     ? QString::number(awardsOf(reply).size()) + u" awards recorded as achievements"_s
                     : u"Every award was already recorded"_s);
      co_return;
    }
  } catch (...) {
    if (!self) co_return;
    error_ = attendance::errorText(std::current_exception(),
                                   dryRun ? u"Could not work out the awards"_s : u"Could not record the awards"_s);
  }
  busy_ = false;
  redraw();
}

// Replaces the preview box instead of updating it. The pointer is cleared at once, so a later call
// cannot delete the same box twice.
void MeritAwardsSheet::redraw() {
  if (previewBox_) previewBox_->deleteLater();
  previewBox_ = nullptr;
  if (preview_) {
    auto *box = new QWidget;
    box->setObjectName(u"awardsPreview"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"QWidget#awardsPreview { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::page)));
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(12, 10, 12, 10);
    bl->setSpacing(4);
    const Json &awards = awardsOf(*preview_);
    const qint64 already = alreadyOf(*preview_);
    if (awards.empty()) {
      // With 4 already recorded the line reads "Nothing new to award (4 already recorded)."
      QString text = u"Nothing new to award"_s;
      if (already >= 1) text += u" ("_s + QString::number(already) + u" already recorded)"_s;
      QLabel *l = plainLabel(text + u"."_s, 13, 500, Kv::secondary, box);
      l->setObjectName(u"awardsNone"_s);
      bl->addWidget(l);
    } else {
      for (const Json &a : awards) {
        auto *row = new QWidget(box);
        row->setObjectName(u"awardLine"_s);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        QLabel *who = plainLabel(textAt(a, "name"), 13, 700, Kv::ink, row);
        who->setWordWrap(false);
        h->addWidget(who);
        h->addWidget(plainLabel(u" · "_s + textAt(a, "title"), 13, 400, Kv::ink, row), 1);
        h->addWidget(plainLabel(textAt(a, "note"), 11.5, 400, Kv::muted, row));
        bl->addWidget(row);
      }
      if (already > 0) bl->addWidget(plainLabel(QString::number(already) + u" already recorded and skipped."_s, 12, 400, Kv::muted, box));
    }
    previewBox_ = box;
    previewSlot_->addWidget(box);
  }
  errorLabel_->setVisible(!error_.isEmpty());
  setPlainText(errorLabel_, error_);
  if (preview_) {
    run_->setText(u"Record "_s + QString::number(awardsOf(*preview_).size()) + u" awards"_s);
    // An empty preview leaves "Record 0 awards" disabled; the user has to change a parameter to
    // get back to the first step.
    run_->setEnabled(!busy_ && !awardsOf(*preview_).empty());
  } else {
    run_->setText(u"Show the awards"_s);
    run_->setEnabled(!busy_);
  }
}

} // namespace kavrel::results
