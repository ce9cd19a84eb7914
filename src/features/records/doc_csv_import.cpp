/*
 * Collects the lines of a CSV import in a dialog and counts them while they change. Typing, the
 * sample and a chosen file all end in the one text field, whose change signal leads to recount(),
 * so the label and the Import button follow from a single place. With an action, Import runs it
 * and closes the dialog only when no problem comes back; without one, Import accepts at once.
 * Either way showDocCsvImport() hands the accepted text to its caller.
 */
#include "features/records/doc_csv_import.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::records {

// Blank lines go before the header test, so a header below leading blank lines is still found:
// with a test that knows "name,age", the file "\r\nname,age\r\nAnna,9\r\n" gives "Anna,9". Kept
// lines are not trimmed, as trimmed() only decides whether a line is blank.
QString docCsvFileText(const QString &fileText, const std::function<bool(const QString &)> &isHeader) {
  static const QRegularExpression lineBreak(u"\r?\n"_s);
  QStringList kept;
  for (const QString &line : fileText.split(lineBreak))
    if (!line.trimmed().isEmpty()) kept << line;
  if (!kept.isEmpty() && isHeader && isHeader(kept.first())) kept.removeFirst();
  return kept.join(u'\n');
}

// Counts without parsing, so a line the parser would drop still counts: "a\n \nb" gives 2.
int docCsvReadyLines(const QString &text) {
  int n = 0;
  for (const QString &line : text.split(u'\n'))
    if (!line.trimmed().isEmpty()) ++n;
  return n;
}

DocCsvImportDialog::DocCsvImportDialog(DocCsvImport config, QWidget *parent, DocCsvImportAction action)
    : QDialog(parent ? parent->window() : nullptr), config_(std::move(config)), action_(std::move(action)) {
  setObjectName(u"docCsvImport"_s);
  setWindowTitle(config_.title);
  setAccessibleName(config_.title);
  resize(520, 480);
  auto *outer = new QVBoxLayout(this);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *box = new QVBoxLayout(inner);
  scroll->setWidget(inner);
  // The content scrolls, while Cancel and Import sit in the outer layout and stay in view in a
  // small window.
  outer->addWidget(scroll, 1);
  auto *title = plainLabel(config_.title, inner);
  title->setFont(kvFont(17, 700));
  box->addWidget(title);
  auto *pick = new QHBoxLayout;
  auto *choose = new QPushButton(kvIcon(KvIcon::upload, Kv::brand), u"Choose CSV file"_s, inner);
  choose->setObjectName(u"chooseFile"_s);
  auto *sample = new QPushButton(u"Load sample"_s, inner);
  sample->setObjectName(u"loadSample"_s);
  pick->addWidget(choose);
  pick->addWidget(sample);
  pick->addStretch(1);
  box->addLayout(pick);
  auto *columns = plainLabel(u"Rows — one per line: "_s + config_.columns, inner);
  columns->setWordWrap(true);
  columns->setFont(kvFont(12));
  setTextColor(columns, Kv::muted);
  box->addWidget(columns);
  edit_ = new QPlainTextEdit(inner);
  edit_->setObjectName(u"csvText"_s);
  edit_->setAccessibleName(config_.title);
  edit_->setPlaceholderText(config_.sample);
  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The field's height follows its fixed-width font: room for about six lines at least and twelve
  // at most.
  const int line = QFontMetrics(edit_->font()).lineSpacing();
  edit_->setMinimumHeight(line * 6 + 12);
  edit_->setMaximumHeight(line * 12 + 12);
  box->addWidget(edit_);
  auto *note = plainLabel(config_.note, inner);
  note->setWordWrap(true);
  note->setFont(kvFont(12));
  setTextColor(note, Kv::muted);
  box->addWidget(note);
  ready_ = plainLabel({}, inner);
  ready_->setObjectName(u"ready"_s);
  box->addWidget(ready_);
  problem_ = plainLabel({}, inner);
  problem_->setObjectName(u"importProblem"_s);
  problem_->setWordWrap(true);
  setTextColor(problem_, Kv::danger);
  problem_->hide();
  box->addWidget(problem_);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, this);
  cancel->setObjectName(u"cancel"_s);
  import_ = new QPushButton(u"Import"_s, this);
  import_->setObjectName(u"import"_s);
  import_->setProperty("kind", u"filled"_s);
  actions->addWidget(cancel);
  actions->addWidget(import_);
  outer->addLayout(actions);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(import_, &QPushButton::clicked, this, [this] {
    if (action_) runImport();
    else accept();
  });
  connect(sample, &QPushButton::clicked, this, [this] { loadSample(); });
  connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] { recount(); });
  recount();
}

// Also run by runImport() on both sides of the action, because the button depends on running_ as
// well as on the text.
void DocCsvImportDialog::recount() {
  const int n = docCsvReadyLines(edit_->toPlainText());
  ready_->setText(n == 0 ? u"No rows yet"_s : QString::number(n) + (n == 1 ? u" row"_s : u" rows"_s) + u" ready to import"_s);
  import_->setEnabled(n > 0 && !running_);
  import_->setText(n == 0 ? u"Import"_s : u"Import "_s + QString::number(n));
}

QCoro::Task<void> DocCsvImportDialog::runImport() {
  if (running_) co_return;
  // The dialog can be deleted while the action is awaited; after that no member may be touched.
  QPointer<DocCsvImportDialog> self(this);
  running_ = true;
  problem_->hide();
  recount();
  std::optional<QString> problem;
  try {
    problem = co_await action_(edit_->toPlainText());
  } catch (const std::exception &e) {
    // A thrown error becomes a problem text like a returned one, so both keep the dialog open with
    // its text.
    problem = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  running_ = false;
  recount();
  if (!problem) {
    accept();
    co_return;
  }
  problem_->setText(*problem);
  problem_->show();
}

void DocCsvImportDialog::loadSample() { edit_->setPlainText(config_.sample); }

QCoro::Task<void> DocCsvImportDialog::chooseFile() {
  QPointer<DocCsvImportDialog> self(this);
  const QStringList extensions{u"csv"_s, u"txt"_s};
  constexpr qint64 most = 5 * 1024 * 1024;
  const std::optional<PickedFile> file = co_await pickFile(PickType::custom, extensions, most);
  // Nothing picked leaves the text as it was.
  if (!self || !file) co_return;
  if (file->skippedSize) {
    showSnack(this, u"That file is over 5 MB."_s);
    co_return;
  }
  // bad bytes become replacement characters rather than refusing the file
  edit_->setPlainText(docCsvFileText(QString::fromUtf8(file->bytes), config_.isHeader));
}

// Gives the text on Import and nothing on Cancel, or when the dialog was destroyed during the
// wait. The dialog is deleted here, after its text has been read.
QCoro::Task<std::optional<QString>> showDocCsvImport(QWidget *context, DocCsvImport config, DocCsvImportAction action) {
  auto *dialog = new DocCsvImportDialog(std::move(config), context, std::move(action));
  QPointer<DocCsvImportDialog> guard(dialog);
  const int answer = co_await openAndWait(dialog);
  std::optional<QString> out;
  if (guard) {
    if (answer == QDialog::Accepted) out = guard->edit()->toPlainText();
    guard->deleteLater();
  }
  co_return out;
}

} // namespace kavrel::records
