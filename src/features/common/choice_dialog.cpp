/*
 * Asks one question in a modal dialog and hands back which button was pressed. Each button writes
 * its choice into a local of the coroutine and closes the dialog, and the waiting coroutine then
 * reads that local. The dialog hangs under the context's window, so it can vanish during the wait,
 * which counts as dismissed.
 */
#include "features/common/choice_dialog.h"

#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

QCoro::Task<ChoiceAnswer> askChoice(QWidget *context, ChoiceArgs args) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"choiceDialog"_s);
  dialog->setWindowTitle(args.title);
  dialog->setAccessibleName(args.title);
  dialog->setMinimumWidth(320);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 16);
  box->setSpacing(12);
  auto *title = plainLabel(args.title, dialog);
  title->setObjectName(u"choiceTitle"_s);
  title->setFont(kvFont(17, 700));
  box->addWidget(title);
  auto *text = plainLabel(args.text, dialog);
  text->setObjectName(u"choiceText"_s);
  text->setWordWrap(true);
  box->addWidget(text);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  // Stays as it is when the dialog closes without a button, as with Escape.
  ChoiceAnswer picked = ChoiceAnswer::dismissed;
  auto button = [&](const QString &label, const char *name, ChoiceAnswer choice, const char *kind) {
    auto *b = new QPushButton(label, dialog);
    b->setObjectName(QString::fromLatin1(name));
    if (kind) b->setProperty("kind", QString::fromLatin1(kind));
    // Every button accepts, the dismissing one too, so the dialog's own result can't tell them
    // apart and only picked does. The reference stays good because picked lives in the suspended
    // coroutine's frame.
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog, choice, &picked] {
      picked = choice;
      dialog->accept();
    });
    row->addWidget(b);
    return b;
  };
  button(args.dismiss, "dismiss", ChoiceAnswer::dismissed, nullptr);
  if (args.confirm) {
    QPushButton *b = button(*args.confirm, "confirm", ChoiceAnswer::confirmed, args.confirmDanger ? nullptr : "filled");
    if (args.confirmDanger) setTextColor(b, Kv::danger);
  }
  if (args.alternative) button(*args.alternative, "alternative", ChoiceAnswer::alternative, "filled");
  box->addLayout(row);
  QPointer<QDialog> guard(dialog);
  co_await openAndWait(dialog);
  const ChoiceAnswer answer = guard ? picked : ChoiceAnswer::dismissed;
  if (guard) dialog->deleteLater();
  co_return answer;
}

} // namespace kavrel
