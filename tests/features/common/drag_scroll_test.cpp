// Dragging the content of a page or list scrolls it with any pointer, is no click, and leaves
// the drags of text, fields, sliders, item views that select or move items, and drawing
// surfaces alone.
#include "features/common/drag_scroll.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace kavrel;

namespace {

// Press on `on` at its middle, move by `by` in steps of 5 points, let go; all sent to `on`, as
// the window sends them to the widget the press landed on.
void drag(QWidget *on, QPoint by, const QPointingDevice *device = QPointingDevice::primaryPointingDevice()) {
  const QPointF start = QRectF(on->rect()).center();
  const QPointF screen = on->mapToGlobal(start); // the pointer's place, whatever scrolls under it
  const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, screen + (at - start), button, held, Qt::NoModifier, device);
    QApplication::sendEvent(on, &e);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  const int steps = std::max(std::abs(by.x()), std::abs(by.y())) / 5;
  for (int i = 1; i <= steps; ++i) send(QEvent::MouseMove, start + QPointF(by) * i / steps, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, start + QPointF(by), Qt::LeftButton, Qt::NoButton);
}

struct DragScrollPage {
  QScrollArea area;
  QWidget *body = new QWidget;
  QVBoxLayout *column = new QVBoxLayout(body);
  explicit DragScrollPage(QList<QWidget *> parts) {
    for (QWidget *w : parts) column->addWidget(w);
    column->addSpacing(3000);
    area.setWidget(body);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    area.show();
  }
  int at() const { return area.verticalScrollBar()->value(); }
};

} // namespace

TEST(DragScroll, DraggingAPageScrollsItAndIsNoClick) {
  installDragScroll(*qApp);
  auto *button = new QPushButton(QStringLiteral("Open"));
  auto *note = new QLabel(QStringLiteral("Plain words"));
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  DragScrollPage page({button, note});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));

  // the drag starts once past the drag distance; from there the page follows the pointer point
  // for point
  const int slack = QApplication::startDragDistance();
  drag(button, {0, -150});
  EXPECT_NEAR(page.at(), 150 - slack, 5);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isDown());

  page.area.verticalScrollBar()->setValue(0);
  drag(note, {0, -100});
  EXPECT_NEAR(page.at(), 100 - slack, 5) << "plain text is part of the page";
  drag(note, {0, 60});
  EXPECT_NEAR(page.at(), 100 - slack - (60 - slack), 5) << "dragging down scrolls back";

  page.area.verticalScrollBar()->setValue(0);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1) << "a press that stays put is a click";
  EXPECT_EQ(page.at(), 0);

  // a finger drags the same way
  const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
  drag(note, {0, -100}, finger.get());
  EXPECT_GT(page.at(), 80);
}

TEST(DragScroll, TheirOwnDragsAreLeftAlone) {
  installDragScroll(*qApp);
  auto *field = new QLineEdit(QStringLiteral("A name to select"));
  auto *selectable = new QLabel(QStringLiteral("Copy me"));
  selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto *slider = new QSlider(Qt::Horizontal);
  auto *surface = new QWidget;
  surface->setMinimumHeight(80);
  keepOwnDrag(surface);
  auto *movable = new QListWidget;
  movable->addItems({QStringLiteral("One"), QStringLiteral("Two")});
  movable->setDragEnabled(true);
  DragScrollPage page({field, selectable, slider, surface, movable});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
  for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(selectable), static_cast<QWidget *>(slider),
                     surface, movable->viewport()}) {
    drag(w, {0, -100});
    EXPECT_EQ(page.at(), 0) << w->metaObject()->className();
  }
}

TEST(DragScroll, AListScrollsByItsRowsAndTheDragChoosesTheAreaThatCanMove) {
  installDragScroll(*qApp);
  auto *list = new QListWidget;
  for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
  list->setFixedHeight(200);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  int clicked = 0;
  QObject::connect(list, &QListWidget::itemClicked, [&] { ++clicked; });
  auto *wide = new QScrollArea; // scrolls sideways only
  auto *strip = new QLabel(QStringLiteral("A strip far wider than the page"));
  strip->setFixedSize(2000, 60);
  wide->setWidget(strip);
  wide->setFixedHeight(80);
  wide->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DragScrollPage page({list, wide});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));

  const int rowHeight = list->visualItemRect(list->item(0)).height();
  ASSERT_GT(rowHeight, 0);
  drag(list->viewport(), {0, -(rowHeight * 6 + QApplication::startDragDistance())});
  EXPECT_NEAR(list->verticalScrollBar()->value(), 6, 1) << "a pixel of drag is a pixel of rows";
  EXPECT_EQ(page.at(), 0) << "the list moved, not the page";
  EXPECT_EQ(clicked, 0);

  // a multi-row selection keeps the mouse's drag; a finger still scrolls it
  list->verticalScrollBar()->setValue(0);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  drag(list->viewport(), {0, -80});
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
  drag(list->viewport(), {0, -80}, finger.get());
  EXPECT_GT(list->verticalScrollBar()->value(), 0);

  // up and down over the sideways strip moves the page; sideways moves the strip
  drag(wide->viewport(), {0, -100});
  EXPECT_GT(page.at(), 60);
  EXPECT_EQ(wide->horizontalScrollBar()->value(), 0);
  drag(wide->viewport(), {-200, 0});
  EXPECT_GT(wide->horizontalScrollBar()->value(), 150);
}
