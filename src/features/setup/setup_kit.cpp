/*
 * Builds the labels, buttons, badges and columns that the set-up screens are put together from,
 * and empties them again. A screen makes its list box once, keeps the pointer, and at each redraw
 * calls clearBox() and fills the same layout anew.
 */
#include "features/setup/setup_kit.h"

#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::setup {

QLabel *textLine(const QString &text, QWidget *parent, Argb color, double size, int weight) {
  auto *l = new QLabel(text, parent);
  l->setWordWrap(true);
  // Plain text keeps names and messages that contain angle brackets from being rendered as markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

QPushButton *kitButton(const QString &name, const QString &label, const QString &kind, const QString &icon,
                       QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setProperty("kind", kind);
  b->setAccessibleName(label);
  if (!icon.isEmpty()) {
    // The icon is white on a filled button and takes the brand colour on the other kinds.
    b->setIcon(kvKeyIcon(icon, kvColor(kind == u"filled"_s ? Kv::white : Kv::brand)));
    b->setIconSize({18, 18});
  }
  return b;
}

QWidget *statusBadge(const QString &label, QWidget *parent) {
  KvToneColors c{Kv::page, Kv::muted};
  // The match is exact and case-sensitive, so "current" would get the grey pill.
  if (label == u"Current"_s || label == u"Active"_s) c = Kv::tone(KvTone::ok);
  else if (label == u"Upcoming"_s) c = Kv::tone(KvTone::brand);
  auto *chip = new KvChip(label, c, parent);
  chip->setObjectName(u"badge"_s);
  chip->setType(11);
  return chip;
}

QString failureText(const std::exception &e) {
  if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return QString::fromUtf8(e.what());
}

QWidget *hairline(QWidget *parent) {
  auto *line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(u"background: #E3EAF8;"_s);
  return line;
}

ApiClient *sessionClient(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  // The address is that of the session's own client, so it must not be kept longer than the
  // session.
  return scope && scope->session ? &scope->session->client : nullptr;
}

QVBoxLayout *pageColumn(QWidget *page, int spacing) {
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  // A negative spacing leaves the layout's default in place.
  if (spacing >= 0) col->setSpacing(spacing);
  return col;
}

QWidget *addListBox(QVBoxLayout *col, int spacing) {
  auto *list = new QWidget(col->parentWidget());
  auto *lb = new QVBoxLayout(list);
  lb->setContentsMargins(0, 0, 0, 0);
  lb->setSpacing(spacing);
  col->addWidget(list);
  // The stretch takes the spare height and keeps a short list at the top. Anything added to the
  // column later lands below it.
  col->addStretch(1);
  return list;
}

QVBoxLayout *dialogColumn(QVBoxLayout *outer, QWidget **inner) {
  auto *scroll = new QScrollArea(outer->parentWidget());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  *inner = new QWidget;
  auto *col = new QVBoxLayout(*inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  // The scroll area takes ownership of the widget. Its layout has to be set before this call, or
  // the contents would not show.
  scroll->setWidget(*inner);
  outer->addWidget(scroll, 1);
  return col;
}

QScrollArea *listColumn(QWidget **list, int maxWidth) {
  auto *page = new QWidget;
  *list = addListBox(pageColumn(page), 12);
  return readableScroll(page, maxWidth);
}

void clearBox(QWidget *holder) {
  QLayout *layout = holder->layout();
  if (!layout) return;
  while (QLayoutItem *item = layout->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // Deletion waits for the event loop, so the old widget is hidden now to keep it from showing
      // among the new ones. The delay also lets a widget whose own signal led here finish its
      // handler.
      w->hide();
      w->deleteLater();
    }
    // Widgets in a row layout belong to the holder, not to the row, so deleting the row alone
    // would leave them behind.
    if (QLayout *inner = item->layout()) {
      while (QLayoutItem *x = inner->takeAt(0)) {
        if (x->widget()) x->widget()->deleteLater();
        delete x;
      }
    }
    delete item;
  }
}

} // namespace kavrel::setup
