#include "features/common/dialog_fit.h"

#include "features/common/bottom_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QPointer>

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

void fit(QDialog *dialog) {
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

class DialogFit : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Show) {
      if (QWidget *host = menuHost(watched)) fitMenu(static_cast<QMenu *>(watched), host);
    }
    if (e->type() == QEvent::Show && fitted(watched)) {
      auto *dialog = static_cast<QDialog *>(watched);
      fit(dialog);
    } else if (e->type() == QEvent::LayoutRequest && fitted(watched) &&
               static_cast<QWidget *>(watched)->isVisible()) {
      // a row shown after it opened (a sentence under a field) gets its room, not the fields'
      fit(static_cast<QDialog *>(watched));
    } else if (e->type() == QEvent::Resize && watched->isWidgetType() &&
               static_cast<QWidget *>(watched)->isWindow()) {
      // the window a dialog is open over changed its size
      for (QDialog *dialog : watched->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && fitted(dialog)) fit(dialog);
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
