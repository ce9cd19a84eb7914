/*
 * Checks that drop-downs, number fields and date fields in a scrolling form ignore the mouse wheel
 * until they have focus, so scrolling past them cannot change their values. The guard is installed
 * on the application before the fields are made, and wheel events are then sent straight to them,
 * first with focus elsewhere and then on the drop-down.
 */
#include "features/common/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QWheelEvent>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavrel;

namespace {
// A wheel turn over the middle of `over`.
void turnWheel(QWidget *over) {
  const QPointF at = QRectF(over->rect()).center();
  // An angle of -120 is one notch downwards, which would move a drop-down from index 0 to 1 and a
  // number from 5 to 4.
  QWheelEvent turn(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
  QCoreApplication::sendEvent(over, &turn);
}
} // namespace

TEST(WheelGuard, AFieldTakesTheWheelOnlyWhenFocused) {
  installWheelGuard(*qApp);
  QScrollArea area;
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  auto *note = new QLineEdit;
  column->addWidget(note);
  column->addSpacing(200);
  auto *mode = new QComboBox;
  mode->addItems({QStringLiteral("Cash"), QStringLiteral("Bank Transfer"), QStringLiteral("Cheque")});
  auto *count = new QSpinBox;
  count->setValue(5);
  auto *day = new QDateEdit(QDate(2026, 12, 29));
  column->addWidget(mode);
  column->addWidget(count);
  column->addWidget(day);
  // Makes the body far taller than the 300 pixel area, so there is something to scroll.
  column->addSpacing(2000);
  area.setWidget(body);
  area.resize(400, 300);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

  // Qt's WheelFocus policy would let the turn itself focus the field and so defeat the guard.
  // StrongFocus leaves only Tab and click.
  for (QWidget *field : {static_cast<QWidget *>(mode), static_cast<QWidget *>(count), static_cast<QWidget *>(day)})
    EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus) << "a wheel turn must not give it focus";

  // Focus needs an active window, and without it the hasFocus() check further down could not hold.
  QApplication::setActiveWindow(&area);
  note->setFocus(); // the user is typing elsewhere on the page
  turnWheel(mode);
  EXPECT_EQ(mode->currentIndex(), 0) << "the payment mode changed unseen";
  turnWheel(count);
  turnWheel(day);
  EXPECT_EQ(count->value(), 5);
  EXPECT_EQ(day->date(), QDate(2026, 12, 29));

  mode->setFocus();
  ASSERT_TRUE(mode->hasFocus());
  turnWheel(mode);
  EXPECT_EQ(mode->currentIndex(), 1) << "a focused drop-down takes the wheel";
}
