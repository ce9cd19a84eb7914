/*
 * Shows a text in a dialog with a button that copies it and one that closes it, and suspends the
 * caller in openAndWait(). The dialog deletes itself on close, so it is held through a QPointer.
 */
#include "features/common/once_text_dialog.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

QCoro::Task<void> showOnceText(QWidget *context, QString title, QString text, QString closeLabel, QString copyValue) {
  QPointer<QDialog> dialog = new QDialog(context);
  dialog->setObjectName(u"onceTextDialog"_s);
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(dialog);
  auto *heading = new QLabel(title, dialog);
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  applyHead(heading, Kv::head(17));
  box->addWidget(heading);
  auto *scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Inside the scroll area a long text scrolls while the heading and buttons stay in view.
  auto *copyText = new KvCopyText(text, {}, scroll);
  copyText->setObjectName(u"onceText"_s);
  copyText->setWordWrap(true);
  scroll->setWidget(copyText);
  box->addWidget(scroll, 1);
  auto *row = new QHBoxLayout;
  auto *copy = new QPushButton(u"Copy"_s, dialog);
  copy->setObjectName(u"copy"_s);
  copy->setProperty("kind", u"outlined"_s);
  // The copied value can differ from the text shown; an empty copyValue means the shown text
  // itself is copied.
  const QString copied = copyValue.isEmpty() ? text : copyValue;
  QObject::connect(copy, &QPushButton::clicked, dialog, [dialog, copied] {
    QGuiApplication::clipboard()->setText(copied);
    if (dialog) showSnack(dialog, u"Copied"_s);
  });
  row->addWidget(copy);
  row->addStretch(1);
  auto *done = new QPushButton(closeLabel, dialog);
  done->setObjectName(u"done"_s);
  done->setProperty("kind", u"filled"_s);
  // Enter presses this button unless another push button has the focus.
  done->setDefault(true);
  QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(done);
  box->addLayout(row);
  // A window 360 wide gives a minimum of 328, one 1000 wide gives 440, and no context also gives
  // 440.
  dialog->setMinimumWidth(std::min(440, context && context->window() ? context->window()->width() - 32 : 440));
  co_await openAndWait(dialog);
}

} // namespace kavrel
