#include "features/common/dialog_fit.h"

#include "features/common/bottom_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace kavrel {

namespace {

constexpr int margin = 8;

// The window a dialog opens over, or null for a window of its own.
QWidget *hostOf(const QDialog *dialog) {
  return dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
}

bool fitted(const QObject *o) {
  const auto *dialog = qobject_cast<const QDialog *>(o);
  return dialog && dialog->isWindow() && !qobject_cast<const BottomSheet *>(dialog) && hostOf(dialog);
}

// How much taller the dialog's own scrolls of fields (their content laid out at their width) are
// than they show; each such content is watched by `watcher`, so a row shown in it later fits the
// dialog again.
int scrollsShortfall(QDialog *dialog, QObject *watcher) {
  int more = 0;
  for (QScrollArea *area : dialog->findChildren<QScrollArea *>()) {
    if (area->window() != dialog || !area->widgetResizable() || !area->widget() || !area->isVisibleTo(dialog)) continue;
    // a scroll inside another scroll grows that one, not the dialog
    bool nested = false;
    for (QWidget *up = area->parentWidget(); up && up != dialog; up = up->parentWidget())
      nested = nested || qobject_cast<QScrollArea *>(up);
    if (nested) continue;
    QWidget *inner = area->widget();
    if (!inner->property("fitWatched").toBool()) {
      inner->setProperty("fitWatched", true);
      inner->installEventFilter(watcher);
    }
    const int width = area->viewport()->width();
    const int content = std::max(inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height(),
                                 inner->minimumSizeHint().height());
    more += std::max(0, content - area->viewport()->height());
  }
  return more;
}

void fit(QDialog *dialog, QObject *watcher) {
  QWidget *host = hostOf(dialog);
  const int room = std::max(host->width() - 2 * margin, 160);
  // the width the dialog asked for is kept, to be given back in a wider window
  if (!dialog->property("fitLeast").isValid()) {
    dialog->setProperty("fitLeast", dialog->minimumWidth());
    dialog->setProperty("fitMost", dialog->maximumWidth());
  }
  dialog->setMinimumWidth(std::min(dialog->property("fitLeast").toInt(), room));
  dialog->setMaximumWidth(std::min(dialog->property("fitMost").toInt(), room));
  if (dialog->width() > room) dialog->resize(room, dialog->height());
  // a window's first height comes from its one-line hint: a row that wraps at the width it was
  // given needs more, or the rest is squashed
  if (QLayout *l = dialog->layout(); l && l->hasHeightForWidth()) {
    const int needs = std::min(l->totalHeightForWidth(dialog->width()), host->height());
    if (dialog->height() < needs) dialog->resize(dialog->width(), needs);
  }
  // fields that scroll while the window has room below: the dialog grows to show them all (and a
  // sentence shown among them), within the window
  if (const int more = scrollsShortfall(dialog, watcher); more > 0) {
    const int frame = dialog->frameGeometry().height() - dialog->height();
    const int needs = std::min(dialog->height() + more, host->height() - frame);
    if (dialog->height() < needs) dialog->resize(dialog->width(), needs);
  }
  // inside the window: centred across it when it was pushed past an edge
  const QRect edges(host->mapToGlobal(QPoint(0, 0)), host->size());
  QRect at = dialog->frameGeometry();
  if (at.left() < edges.left() + margin || at.right() > edges.right() - margin) at.moveLeft(edges.left() + (edges.width() - at.width()) / 2);
  if (at.bottom() > edges.bottom()) at.moveBottom(edges.bottom());
  if (at.top() < edges.top()) at.moveTop(edges.top());
  if (at.topLeft() != dialog->frameGeometry().topLeft()) dialog->move(at.topLeft());
}

// The window a menu opens over: its button's, or a screen's; a submenu opens beside its menu.
QWidget *menuHost(const QObject *o) {
  const auto *menu = qobject_cast<const QMenu *>(o);
  if (!menu || !menu->parentWidget() || qobject_cast<const QMenu *>(menu->parentWidget())) return nullptr;
  return menu->parentWidget()->window();
}

// A menu is popped at its button's corner, and runs past the window's right edge when the button
// sits by it (a bar's Export): it is moved in, to end at the edge, and down no further than the
// window's foot.
void fitMenu(QMenu *menu, const QWidget *host) {
  const QRect edges(host->mapToGlobal(QPoint(0, 0)), host->size());
  QRect at = menu->frameGeometry();
  if (at.right() > edges.right()) at.moveRight(edges.right());
  if (at.left() < edges.left()) at.moveLeft(edges.left());
  if (at.bottom() > edges.bottom()) at.moveBottom(edges.bottom());
  if (at.top() < edges.top()) at.moveTop(edges.top());
  if (at.topLeft() != menu->frameGeometry().topLeft()) menu->move(at.topLeft());
}

// A refusal's sentence that appears among a dialog's scrolling fields, below or above what shows
// even once the dialog has grown to the window: scrolled to, once laid out.
void sentenceInSight(QLabel *label) {
  // every label shown anywhere passes here: a plain look at its name, before anything else
  const QString name = label->objectName();
  if (!name.contains(u"error"_s, Qt::CaseInsensitive) && !name.contains(u"problem"_s, Qt::CaseInsensitive)) return;
  auto *dialog = qobject_cast<QDialog *>(label->window());
  if (!dialog || !fitted(dialog)) return;
  QScrollArea *area = nullptr;
  for (QWidget *up = label->parentWidget(); up && up != dialog && !area; up = up->parentWidget())
    area = qobject_cast<QScrollArea *>(up);
  if (!area) return;
  QTimer::singleShot(0, area, [area, shown = QPointer<QLabel>(label)] {
    if (shown && shown->isVisible() && !shown->text().isEmpty()) area->ensureWidgetVisible(shown, 0, 8);
  });
}

class DialogFit : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Show) {
      if (QWidget *host = menuHost(watched)) fitMenu(static_cast<QMenu *>(watched), host);
      if (auto *label = qobject_cast<QLabel *>(watched)) sentenceInSight(label);
    }
    if (e->type() == QEvent::Show && fitted(watched)) {
      auto *dialog = static_cast<QDialog *>(watched);
      fit(dialog, this);
    } else if (e->type() == QEvent::LayoutRequest && fitted(watched) &&
               static_cast<QWidget *>(watched)->isVisible()) {
      // a row shown after it opened (a sentence under a field) gets its room, not the fields'
      fit(static_cast<QDialog *>(watched), this);
    } else if (e->type() == QEvent::LayoutRequest && watched->property("fitWatched").toBool()) {
      // the same for a row shown among a dialog's scrolling fields, once the scroll has laid it out
      auto *dialog = qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window());
      if (dialog && fitted(dialog) && dialog->isVisible())
        QTimer::singleShot(0, dialog, [dialog, self = QPointer<QObject>(this)] {
          if (self && dialog->isVisible()) fit(dialog, self);
        });
    } else if (e->type() == QEvent::Resize && watched->isWidgetType() &&
               static_cast<QWidget *>(watched)->isWindow()) {
      // the window a dialog is open over changed its size
      for (QDialog *dialog : watched->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && fitted(dialog)) fit(dialog, this);
    }
    return false;
  }
};

} // namespace

void installDialogFit(QApplication &app) {
  static QPointer<DialogFit> fitter;
  if (fitter) return;
  fitter = new DialogFit(&app);
  app.installEventFilter(fitter);
}

} // namespace kavrel
