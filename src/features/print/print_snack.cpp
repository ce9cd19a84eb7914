/*
 * Shows a message label at the bottom of the host's window for four seconds, replacing one still
 * on view.
 */
#include "features/print/print_snack.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace kavrel {

void printSnack(QWidget *host, const QString &text) {
  if (!host) return;
  QWidget *window = host->window();
  for (auto *old : window->findChildren<QLabel *>(QLatin1StringView(printSnackName), Qt::FindDirectChildrenOnly))
  {
    // deleteLater waits for the event loop, so the old label loses its name now and a search by
    // name finds just the new one.
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  auto *snack = new QLabel(text, window);
  snack->setObjectName(QLatin1StringView(printSnackName));
  snack->setWordWrap(true);
  snack->setStyleSheet(QStringLiteral("background:#323232;color:white;padding:10px 16px;border-radius:6px;"));
  snack->setAccessibleName(text);
  const int w = std::min(560, std::max(200, window->width() - 32));
  // The width must be fixed first, so that adjustSize can work out the height of the wrapped text.
  snack->setFixedWidth(w);
  snack->adjustSize();
  snack->move((window->width() - w) / 2, std::max(0, window->height() - snack->height() - 16));
  snack->show();
  snack->raise();
  QTimer::singleShot(4000, snack, &QObject::deleteLater);
}

} // namespace kavrel
