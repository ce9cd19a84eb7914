/*
 * Builds a dialog around a plain text box and waits for it in a coroutine. Without a submit
 * function the confirming button simply accepts the dialog. With one, the button starts runSubmit,
 * which accepts only when the outcome carries no problem, so askPastedText stays suspended through
 * any number of failed tries. Both coroutines watch the dialog through a QPointer, since it can be
 * deleted while they are suspended.
 */
#include "features/common/paste_dialog.h"

#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
// The raw pointers are children of the dialog, so they may be used only while `dialog` is not
// null. `submit` is taken by value: the coroutine's own copy lasts even if the dialog and its
// click handler go first.
QCoro::Task<void> runSubmit(QPointer<QDialog> dialog, QPlainTextEdit *edit, QPushButton *ok, QLabel *problem,
                            std::function<QCoro::Task<PasteOutcome>(QString)> submit) {
  if (!dialog || !ok->isEnabled()) co_return;
  // Disabled for the length of the submit, so a second press can't send the same text twice.
  ok->setEnabled(false);
  problem->hide();
  PasteOutcome outcome;
  try {
    outcome = co_await submit(edit->toPlainText());
  } catch (const std::exception &e) {
    // An exception becomes a problem sentence and leaves `keep` unset, so the box is not touched.
    outcome.problem = QString::fromUtf8(e.what());
  }
  // The dialog may have been cancelled and deleted during the submit; its children are gone with
  // it.
  if (!dialog) co_return;
  ok->setEnabled(true);
  if (!outcome.problem) {
    dialog->accept();
    co_return;
  }
  if (outcome.keep) edit->setPlainText(*outcome.keep);
  problem->setText(*outcome.problem);
  problem->show();
}

// Built outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
QDialog *buildPaste(QWidget *context, const PasteArgs &args, QPlainTextEdit **edit) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(args.name);
  dialog->setWindowTitle(args.title);
  dialog->setAccessibleName(args.title);
  dialog->setMinimumWidth(args.width);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 16);
  box->setSpacing(10);
  auto *title = plainLabel(args.title, dialog);
  title->setFont(kvFont(17, 700));
  box->addWidget(title);
  if (!args.help.isEmpty()) {
    auto *help = plainLabel(args.help, dialog);
    help->setWordWrap(true);
    setTextColor(help, Kv::secondary);
    box->addWidget(help);
  }
  auto *text = new QPlainTextEdit(dialog);
  text->setObjectName(u"importText"_s);
  text->setAccessibleName(args.boxName.isEmpty() ? args.title : args.boxName);
  text->setTabChangesFocus(true);
  text->setPlaceholderText(args.placeholder);
  if (args.fixedFont) text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The box is sized in lines of its own font, so the font must be set first. With a line spacing
  // of 18 it may be 120 to 228 pixels high.
  const int line = QFontMetrics(text->font()).lineSpacing();
  text->setMinimumHeight(line * 6 + 12);
  text->setMaximumHeight(line * 12 + 12);
  box->addWidget(text);
  auto *problem = plainLabel({}, dialog);
  problem->setObjectName(u"importProblem"_s);
  problem->setWordWrap(true);
  setTextColor(problem, Kv::danger);
  problem->hide();
  box->addWidget(problem);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"cancel"_s);
  cancel->setProperty("kind", u"text"_s);
  auto *ok = new QPushButton(args.okLabel, dialog);
  ok->setObjectName(u"importSubmit"_s);
  ok->setProperty("kind", u"filled"_s);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  if (args.submit) {
    QPointer<QDialog> held(dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog,
                     [held, text, ok, problem, submit = args.submit] { runSubmit(held, text, ok, problem, submit); });
  } else {
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  }
  *edit = text;
  return dialog;
}
} // namespace

QCoro::Task<std::optional<QString>> askPastedText(QWidget *context, PasteArgs args) {
  QPlainTextEdit *edit = nullptr;
  QPointer<QDialog> dialog = buildPaste(context, args, &edit);
  const int answer = co_await openAndWait(dialog);
  std::optional<QString> out;
  if (dialog) {
    // Read before the dialog goes, as it owns the box. After a retry this is the text then in the
    // box, which may be an earlier outcome's `keep`.
    if (answer == QDialog::Accepted) out = edit->toPlainText();
    dialog->deleteLater();
  }
  co_return out;
}

} // namespace kavrel
