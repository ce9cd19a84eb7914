/*
 * Helpers shared by screens: two look up the session through the AppScope found from a widget and
 * cope when there is none, the rest empty a layout or build styled widgets.
 */
#include "features/common/screen_kit.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace kavrel {

QString schoolNameOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (scope && scope->session && scope->session->membership()) {
    const QString n = scope->session->membership()->schoolName;
    // Trimming only tests for a blank name; a name with text is returned with its spaces intact.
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
      // deleteLater() leaves the widget alive until the event loop runs, so without hiding it
      // would still show among its replacements.
      w->hide();
      w->deleteLater();
    }
    // A nested layout is emptied first, since deleting it would leave its widgets behind.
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

QWidget *tintBox(QWidget *child, Argb fill, Argb border, int radius) {
  auto *w = new QWidget;
  w->setAttribute(Qt::WA_StyledBackground);
  w->setObjectName(u"tintBox"_s);
  // The id selector keeps fill and border off the child, which a bare rule would also style.
  w->setStyleSheet(u"#tintBox { background: %1; border: 1px solid %2; border-radius: %3px; }"_s.arg(kvCss(fill), kvCss(border))
                       .arg(radius));
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(12, 10, 12, 10);
  l->addWidget(child);
  return w;
}

} // namespace kavrel
