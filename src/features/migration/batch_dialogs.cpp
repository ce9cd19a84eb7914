/*
 * Builds two modal dialogs whose outcome is the dialog result plus, for a rename, two fields read
 * after closing. In the rename dialog each edit of the field runs refresh(), which decides whether
 * Save is on, and Save stores the cleaned name. The delete dialog draws a waiting state, starts
 * check() without waiting for it, and check() fills impact_ or error_ and calls draw() again.
 * draw() rebuilds the middle part from those two fields and decides whether Delete is on, so a
 * change to either field needs a draw() after it.
 */
#include "features/migration/batch_dialogs.h"

#include "core/api/erp_api.h"
#include "core/migration/migration_rules.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::migration {

// "  Class  9 A " becomes "Class 9 A", and text of spaces alone becomes empty. The pattern is
// static because refresh() comes through here on each keystroke.
QString cleanBatchName(const QString &text) {
  static const QRegularExpression runs(u"\\s+"_s);
  return text.trimmed().replace(runs, u" "_s);
}

namespace {
QLabel *heading(const QString &text) {
  auto *l = plainLine(text, nullptr, Kv::ink, 17, 700);
  l->setObjectName(u"dialogTitle"_s);
  return l;
}

// No wider than the window (less a margin), however long its lines; the height follows.
void fitWidth(QDialog *dialog, QWidget *parent, int most) {
  // With most at 420, a window 360 wide gives 336 and one 1000 wide gives 420. The floor of 240
  // wins over the margin: a window 200 wide still gets 240.
  const int room = parent ? parent->window()->width() - 24 : most;
  dialog->setFixedWidth(std::max(240, std::min(most, room)));
}

} // namespace

// ---- rename -----------------------------------------------------------------------------------

RenameBatchDialog::RenameBatchDialog(Json batch, QWidget *parent) : QDialog(parent), batch_(std::move(batch)) {
  setObjectName(u"renameBatchDialog"_s);
  setWindowTitle(u"Edit batch"_s);
  setAccessibleName(u"Edit batch"_s);
  setModal(true);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(20, 18, 20, 16);
  box->setSpacing(10);
  box->addWidget(heading(u"Edit batch"_s));
  const QString file = fieldText(batch_, "file_name");
  if (!file.isEmpty()) box->addWidget(plainLine(file, nullptr, Kv::muted, 12));
  box->addWidget(plainLine(u"Batch Name"_s, nullptr, Kv::secondary, 13, 600));
  field_ = new QLineEdit(fieldText(batch_, "source_system"));
  field_->setObjectName(u"batchName"_s);
  field_->setAccessibleName(u"Batch Name"_s);
  field_->setPlaceholderText(u"e.g. Student Master Import"_s);
  limitLength(field_, 64);
  box->addWidget(field_);
  problem_ = plainLine(u"Give the batch a name."_s, nullptr, Kv::danger, 12, 600);
  problem_->setObjectName(u"batchNameProblem"_s);
  box->addWidget(problem_);
  box->addWidget(plainLine(u"To correct the students in it, open its rows and use the pencil on a row that was refused, then "
                           u"Retry Failed Rows."_s,
                           nullptr, Kv::secondary, 13));
  auto *rows = new QPushButton(u"View rows"_s);
  rows->setObjectName(u"renameViewRows"_s);
  rows->setProperty("kind", u"text"_s);
  // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
  // take the Enter key. Turning that off here and on Cancel keeps Enter with Save.
  rows->setAutoDefault(false);
  connect(rows, &QPushButton::clicked, this, [this] {
    // Save and View rows both end in accept(), so the dialog result alone can't tell them apart.
    // An empty name_ together with viewRows_ marks this answer.
    name_.reset();
    viewRows_ = true;
    accept();
  });
  box->addWidget(rows, 0, Qt::AlignLeft);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s);
  cancel->setObjectName(u"renameCancel"_s);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  save_ = new QPushButton(u"Save"_s);
  save_->setObjectName(u"renameSave"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] {
    // refresh() has already judged the current text, so past this check the name is neither empty
    // nor the stored one.
    if (!save_->isEnabled()) return;
    name_ = cleanBatchName(field_->text());
    viewRows_ = false;
    accept();
  });
  actions->addWidget(save_);
  box->addLayout(actions);
  connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
  // The field got its text before textChanged was connected, so the first state has to be worked
  // out by hand. Save normally starts off, as the name is unchanged.
  refresh();
  field_->setFocus();
  fitWidth(this, parent, 420);
}

// Compares the cleaned text, so adding spaces around the name doesn't count as a change. A stored
// name that itself holds a double space differs from its cleaned form, and Save is then on from
// the start.
void RenameBatchDialog::refresh() {
  const QString cleaned = cleanBatchName(field_->text());
  problem_->setVisible(cleaned.isEmpty());
  save_->setEnabled(!cleaned.isEmpty() && cleaned != fieldText(batch_, "source_system"));
}

// ---- delete -----------------------------------------------------------------------------------

DeleteBatchDialog::DeleteBatchDialog(Json batch, ApiClient &client, QWidget *parent)
    : QDialog(parent), batch_(std::move(batch)), client_(client) {
  setObjectName(u"deleteBatchDialog"_s);
  setWindowTitle(u"Delete this batch?"_s);
  setAccessibleName(u"Delete this batch?"_s);
  setModal(true);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(20, 18, 20, 16);
  box->setSpacing(10);
  box->addWidget(heading(u"Delete this batch?"_s));
  // Holds the part that changes. draw() empties this widget alone, so the heading and the buttons
  // outlive each redraw.
  content_ = new QWidget;
  new QVBoxLayout(content_);
  content_->layout()->setContentsMargins(0, 0, 0, 0);
  box->addWidget(content_);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s);
  cancel->setObjectName(u"deleteCancel"_s);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  delete_ = new QPushButton(kvKeyIcon(u"trash"_s, kvColor(Kv::white)), u"Delete batch"_s);
  delete_->setObjectName(u"deleteBatch"_s);
  delete_->setProperty("kind", u"filled"_s);
  delete_->setStyleSheet(u"QPushButton { background: %1; } QPushButton:disabled { background: %2; }"_s.arg(
      kvCss(Kv::danger), kvCss(withAlpha(0xE11D48, 0x60))));
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (delete_->isEnabled()) accept();
  });
  actions->addWidget(delete_);
  box->addLayout(actions);
  fitWidth(this, parent, 440);
  // draw() needs content_ and delete_ to exist, and it runs before check() so that the waiting
  // line is there and Delete is off while the request runs.
  draw();
  check();
}

// Collects the reply in locals and touches the members again only after the wait. One of impact
// and error is set at the end, never both. A repeated call leaves the earlier result on show until
// the new reply is in.
QCoro::Task<void> DeleteBatchDialog::check() {
  QPointer<DeleteBatchDialog> self(this);
  ErpApi api(client_.fresh());
  const QString id = fieldText(batch_, "id");
  std::optional<Json> impact;
  std::optional<QString> error;
  try {
    impact = co_await api.migrationBatchImpact(id);
  } catch (const ApiError &e) {
    // An error whose message is blank would leave an empty red line, so the fixed sentence stands
    // in for it.
    error = e.message.trimmed().isEmpty() ? u"Could not check what this batch brought in."_s : e.message;
  } catch (...) {
    error = u"Could not check what this batch brought in."_s;
  }
  // The dialog can be closed and destroyed while the request runs. Past this point the code writes
  // to members, so it has to stop when the dialog is gone.
  if (!self) co_return;
  // Both are assigned, not just the one that was set, so a good reply clears an earlier error and
  // a failure clears an earlier impact.
  impact_ = impact;
  error_ = error;
  draw();
}

// Shows one of three states: the error, the waiting line while there is neither error nor impact,
// or what the deletion means.
void DeleteBatchDialog::draw() {
  clearLayout(content_->layout());
  auto *box = static_cast<QVBoxLayout *>(content_->layout());
  const QString name = fieldText(batch_, "source_system");
  if (error_) {
    box->addWidget(plainLine(*error_, nullptr, Kv::danger, 13, 600));
  } else if (!impact_) {
    auto *row = new QHBoxLayout;
    auto *spin = new QProgressBar;
    spin->setRange(0, 0);
    spin->setTextVisible(false);
    spin->setFixedSize(40, 6);
    spin->setAccessibleName(u"Checking"_s);
    row->addWidget(spin);
    row->addWidget(plainLine(u"Checking what this batch brought in…"_s, nullptr, Kv::secondary, 13), 1);
    box->addLayout(row);
  } else {
    const Json &impact = *impact_;
    // Only a JSON true counts. A missing key, null or the text "true" leaves the kept file out of
    // the sentence.
    const bool kept = batch_.is_object() && batch_.value("has_file", Json()) == Json(true);
    box->addWidget(plainLine(u"This removes the batch \""_s + name + u"\" and its "_s +
                                 migrationCount(impact.is_object() ? impact.value("rows", Json()) : Json(), u"row"_s) + u" from Import Students"_s +
                                 (kept ? u", with the kept file"_s : QString()) + u"."_s,
                             nullptr, Kv::ink, 13));
    if (migrationDeleteBlocked(impact)) {
      auto *inner = new QWidget;
      auto *col = new QVBoxLayout(inner);
      col->setContentsMargins(0, 0, 0, 0);
      col->addWidget(plainLine(u"Roll this batch back first."_s, nullptr, Kv::warnText, 13, 700));
      col->addWidget(plainLine(u"It still has "_s + migrationStillInSchool(impact) +
                                   u" in the school. Deleting a batch never removes students: use Rollback to take them "
                                   u"out, then delete the batch."_s,
                               nullptr, Kv::warnText, 13));
      auto *blocked = tintBox(inner, Kv::warnFill, opaque(0xFCD34D), 10);
      blocked->setObjectName(u"deleteBlocked"_s);
      box->addWidget(blocked);
    } else {
      box->addWidget(plainLine(u"No student in the school came from this batch, so no student is removed."_s, nullptr,
                               Kv::muted, 13));
    }
    box->addWidget(plainLine(u"What was done to the batch stays in the school's Audit Log."_s, nullptr, Kv::muted, 12));
  }
  // Off while waiting, after a failed check and while students of the batch are still in the
  // school. The test of impact_ stands first because the last term dereferences it.
  delete_->setEnabled(impact_ && !error_ && !migrationDeleteBlocked(*impact_));
  // the new lines show after a loop turn; the height follows them then
  QTimer::singleShot(0, this, [this] {
    // The width is fixed, so the height has to be computed from it for the wrapped lines. With
    // this as the timer's context, the call is dropped if the dialog is destroyed first.
    layout()->activate();
    resize(width(), layout()->totalHeightForWidth(width()));
  });
}

} // namespace kavrel::migration
