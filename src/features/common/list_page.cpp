#include "features/common/list_page.h"

#include "features/common/loading_screen.h"
#include "features/common/readable_scroll.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

const char *topProperty = "listPageTop";

// The content in the page's one scroll. A hidden page still answers for its height in the
// stack, so it claims none while another state shows (an empty state under a long list stays
// short and in view).
class ListPageBody : public QWidget {
public:
  ListPageBody() {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
  }
  QSize sizeHint() const override { return isHidden() ? QSize(0, 0) : QWidget::sizeHint(); }
  QSize minimumSizeHint() const override { return isHidden() ? QSize(0, 0) : QWidget::minimumSizeHint(); }
  int heightForWidth(int w) const override { return isHidden() ? 0 : QWidget::heightForWidth(w); }
};

QStackedWidget *statesOf(LoadingScreen *screen) {
  for (QStackedWidget *s : screen->findChildren<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (s->findChild<QWidget *>(u"loadFailure"_s, Qt::FindDirectChildrenOnly)) return s;
  return nullptr;
}

QVBoxLayout *pageColumn(const LoadingScreen *screen) {
  QScrollArea *scroll = listPageScroll(screen);
  return scroll ? static_cast<QVBoxLayout *>(scroll->widget()->layout()) : nullptr;
}

} // namespace

QScrollArea *listPageScroll(const LoadingScreen *screen) {
  return screen->findChild<QScrollArea *>(u"listPage"_s, Qt::FindDirectChildrenOnly);
}

void setListPageTop(LoadingScreen *screen, QWidget *top, int maxWidth) {
  QVBoxLayout *col = pageColumn(screen);
  if (!col) return;
  if (auto *old = col->parentWidget()->property(topProperty).value<QWidget *>()) {
    col->removeWidget(old);
    old->deleteLater();
  }
  QWidget *band = top ? readableBand(top, maxWidth) : nullptr;
  if (band) col->insertWidget(0, band);
  col->parentWidget()->setProperty(topProperty, QVariant::fromValue(band));
}

QWidget *listPageContent(LoadingScreen *screen, QWidget *top, QWidget *page, int maxWidth, QWidget *footer) {
  auto *body = new ListPageBody;
  body->layout()->addWidget(readableBand(page, maxWidth));
  QStackedWidget *states = statesOf(screen);
  auto *column = qobject_cast<QVBoxLayout *>(screen->layout());
  if (!states || !column) return body;
  if (!listPageScroll(screen)) {
    auto *holder = new QWidget;
    auto *col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const int at = column->indexOf(states);
    column->removeWidget(states);
    col->addWidget(states, 1);
    auto *scroll = new QScrollArea(screen);
    scroll->setObjectName(u"listPage"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(holder);
    column->insertWidget(at, scroll, 1);
  }
  setListPageTop(screen, top, maxWidth);
  QObject::connect(states, &QStackedWidget::currentChanged, body, [body] { body->updateGeometry(); });
  if (footer) {
    column->insertWidget(column->indexOf(listPageScroll(screen)) + 1, footer);
    footer->hide();
    QObject::connect(states, &QStackedWidget::currentChanged, footer,
                     [states, body, footer] { footer->setVisible(states->currentWidget() == body); });
  }
  return body;
}

FittedCardList::FittedCardList(QWidget *parent) : CardListView(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FittedCardList::sizeHint() const {
  const QMargins m = viewportMargins();
  return {CardListView::sizeHint().width(), contentsSize().height() + 2 * frameWidth() + m.top() + m.bottom()};
}

void FittedCardList::updateGeometries() {
  CardListView::updateGeometries();
  // the cards were laid out again: the list takes their new height
  if (contentsSize().height() != fitHeight_) {
    fitHeight_ = contentsSize().height();
    updateGeometry();
    // Qt passes the new height up one layout per round of events; meanwhile the layouts in
    // between lay out a list grown by many cards inside the page's old height, squeezing the
    // forms above it. So the page takes the height at once, up to its scroll.
    for (QWidget *up = parentWidget(); up && isVisible(); up = up->parentWidget()) {
      if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
        if (scroll->widget()) QCoreApplication::sendPostedEvents(scroll->widget(), QEvent::LayoutRequest);
        break;
      }
      if (qobject_cast<QAbstractScrollArea *>(up)) break;
      if (QLayout *layout = up->layout()) layout->activate();
    }
  }
}

} // namespace kavrel
