#include "features/superadmin/platform_kit.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

QCoro::Task<void> showOnceText(QWidget *context, QString title, QString text) {
  QPointer<QDialog> dialog = new QDialog(context);
  dialog->setObjectName(u"onceTextDialog"_s);
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(dialog);
  auto *heading = new QLabel(title, dialog);
  heading->setTextFormat(Qt::PlainText);
  applyHead(heading, Kv::head(17));
  box->addWidget(heading);
  auto *scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *copy = new KvCopyText(text, {}, scroll);
  copy->setObjectName(u"onceText"_s);
  copy->setWordWrap(true);
  scroll->setWidget(copy);
  box->addWidget(scroll, 1);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *done = new QPushButton(u"Done"_s, dialog);
  done->setObjectName(u"done"_s);
  done->setProperty("kind", u"filled"_s);
  done->setDefault(true);
  QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(done);
  box->addLayout(row);
  dialog->setMinimumWidth(std::min(440, context && context->window() ? context->window()->width() - 32 : 440));
  co_await openAndWait(dialog);
}

} // namespace kavrel::superadmin
