#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFuture>
#include <QPromise>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel {

QCoro::Task<int> openAndWait(QDialog *dialog) {
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  QFuture<int> future = promise->future();
  auto finish = [promise](int result) {
    if (promise->future().isFinished()) return;
    promise->addResult(result);
    promise->finish();
  };
  // a dialog that opened again while it closed (its own check refused the accept) is still open
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finish](int result) {
    if (!dialog->isVisible()) finish(result);
  });
  QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
  dialog->open();
  co_await qCoro(future).waitForFinished();
  co_return future.result();
}

} // namespace kavrel
