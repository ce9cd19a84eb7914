/*
 * Small builders and helpers for the teacher pages: finding the session, choosing the API client,
 * making and emptying the page column, and creating its labels, rows and sheet heading. A page
 * usually calls deskScroll() once, keeps the column it hands back, and calls clearColumn() before
 * filling it again.
 */
#include "features/teacher/desk_kit.h"

#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/account/account_scroll.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/page_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

// Null when the widget has no AppScope; callers must check before using the session.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// The flag belongs to the caller and is set when the client is handed out, not when the read
// succeeds. So after a failed first read the next call already gets the fresh client.
ApiClient &readClient(Session &session, bool &readOnce) {
  const bool again = readOnce;
  readOnce = true;
  return again ? session.client.fresh() : session.client;
}

QScrollArea *deskScroll(QVBoxLayout *&column, int maxWidth) {
  auto *page = new QWidget;
  // Building the layout on the page installs it there, so column->parentWidget() later gives the
  // page as parent for new rows.
  column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(8);
  return account::readableScroll(page, maxWidth);
}

void clearColumn(QVBoxLayout *column) {
  // takeAt() passes ownership of the item to this loop, so the item and its widget are both
  // disposed of here.
  while (QLayoutItem *item = column->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // Deletion waits for the event loop because a redraw can be started by a signal from one of
      // these very widgets. Hiding it now keeps the old row from showing beside the new ones until
      // then.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

// The column must already be installed on a widget, because the new parts are parented to it. The
// controls go above the panel, and the closing stretch keeps both at the top.
DeskPanel deskPanel(QVBoxLayout *column, LoadingPanel::Fetch fetch, LoadingPanel::Present present,
                    const QString &name, const QString &failure) {
  const PanelUnderControls parts =
      panelUnderControls(column->parentWidget(), std::move(fetch), std::move(present), name, column->spacing());
  column->addWidget(parts.controlsBox);
  parts.panel->setFailureSentence(failure);
  parts.panel->setRetry(u"Pull down to try again"_s, RetryShape::line);
  column->addWidget(parts.panel);
  column->addStretch(1);
  return {parts.controls, parts.panel, parts.content};
}

QLabel *deskText(const QString &text, double size, int weight, Argb color, QWidget *parent) {
  return plainLine(text, parent, color, size, weight);
}

QLabel *deskHeading(const QString &text, QWidget *parent) {
  QLabel *l = deskText(text, 16, 700, Kv::ink, parent);
  l->setContentsMargins(0, 10, 0, 2);
  l->setAccessibleName(text);
  return l;
}

QWidget *deskErrorRow(const QString &sentence, std::function<void()> retry, QWidget *parent) {
  auto *row = new PlatformRow(
      {.icon = KvIcon::cloudOff, .title = sentence, .subtitle = u"Pull down to try again"_s, .onTap = std::move(retry)},
      parent);
  row->setObjectName(u"deskError"_s);
  row->setToolTip(u"Refresh (F5) to try again"_s);
  return row;
}

QWidget *deskNoteRow(const QString &iconKey, const QString &title, const QString &subtitle, QWidget *parent) {
  auto *row = new PlatformRow(
      {.title = title, .subtitle = subtitle, .leading = new PlatformIconBox(iconKey, 44)}, parent);
  row->setObjectName(u"deskNote"_s);
  return row;
}

QWidget *deskSpinner(QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  bar->setObjectName(u"deskSpinner"_s);
  // An equal minimum and maximum of 0 puts QProgressBar in its busy state, with no percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(3);
  bar->setAccessibleName(u"Loading"_s);
  return bar;
}


QWidget *sheetHeading(const QString &title, BottomSheet *sheet) {
  auto *head = new QWidget(sheet->body());
  auto *line = new QHBoxLayout(head);
  line->setContentsMargins(0, 0, 0, 0);
  QLabel *heading = deskText(title, 18, 700, Kv::ink, head);
  heading->setObjectName(u"sheetTitle"_s);
  line->addWidget(heading, 1);
  auto *close = new QToolButton(head);
  close->setObjectName(u"close"_s);
  close->setIcon(kvIcon(KvIcon::close, Kv::ink, 20));
  close->setToolTip(u"Close"_s);
  close->setAccessibleName(u"Close"_s);
  close->setAutoRaise(true);
  // The sheet is the connection's context object, so the handler cannot run after the sheet is
  // gone.
  QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->finishWith(false); });
  line->addWidget(close);
  return head;
}

QString inr(double amount) { return platformInr(amount); }

} // namespace kavrel::teacher
