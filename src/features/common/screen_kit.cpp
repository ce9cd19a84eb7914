#include "features/common/screen_kit.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"

#include <QLabel>
#include <QLayout>

namespace kavrel {

QString schoolNameOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (scope && scope->session && scope->session->membership()) {
    const QString n = scope->session->membership()->schoolName;
    if (!n.trimmed().isEmpty()) return n;
  }
  return QStringLiteral("School");
}

ApiClient *sessionClientOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->client : nullptr;
}

void clearLayout(QLayout *l) {
  while (QLayoutItem *item = l->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    if (QLayout *inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

QLabel *plainLine(const QString &text, QWidget *parent, Argb color, double size, int weight) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

} // namespace kavrel
