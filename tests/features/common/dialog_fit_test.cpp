// Dialogs, sheets and the date picker keep inside the window they open over.
#include "features/common/bottom_sheet.h"
#include "features/common/date_pick.h"
#include "features/common/dialog_fit.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_theme.h"
#include "features/common/wrap_check.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace Qt::StringLiterals;

namespace {

// The widget's area in screen coordinates, so that widgets of different windows can be compared
// and intersected. It leaves out the window frame, which frameGeometry() includes.
QRect onScreen(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The date picker open over `window`, or null.
QDialog *shownPicker(QWidget &window) {
  // The dialog is looked for only after the event loop has had its turns, since the pick that
  // opens it may not have shown it yet.
  settle();
  // The search goes through all descendants, and the calendar inside tells the picker from any
  // other dialog.
  for (QDialog *d : window.findChildren<QDialog *>())
    if (d->isVisible() && d->findChild<QCalendarWidget *>()) return d;
  return nullptr;
}

} // namespace

TEST(DialogFit, ADialogWiderThanItsWindowIsNarrowedToItAndGetsItsWidthBack) {
  // Installed on the application and not on a dialog, so it is in place before the dialog under
  // test exists.
  installDialogFit(*qApp);
  QWidget window;
  window.resize(390, 844);
  window.show();
  auto *dialog = new QDialog(&window);
  // A fixed width sets both the minimum and the maximum, so the window's size alone would not make
  // the dialog narrower.
  dialog->setFixedWidth(460); // as the houses' forms ask
  auto *column = new QVBoxLayout(dialog);
  column->addWidget(new QLabel(u"Award Points"_s));
  auto *award = new QPushButton(u"Award"_s);
  column->addWidget(award);
  dialog->open();
  settle();
  // At most 374 px, which leaves 16 px of the window's width free.
  EXPECT_LE(dialog->width(), 390 - 16);
  EXPECT_TRUE(onScreen(&window).contains(dialog->frameGeometry())) << "the dialog lies inside the window";
  // The button is checked on its own, because a dialog can be narrowed while its contents still
  // reach past the edge.
  EXPECT_TRUE(onScreen(&window).contains(onScreen(award)));

  window.resize(1280, 800);
  settle();
  // The 460 px has to be remembered from before the narrowing; a dialog that only kept its current
  // width would stay at 374 or less.
  EXPECT_EQ(dialog->width(), 460) << "a wide window gives the dialog the width it asked for";
  window.resize(390, 844);
  settle();
  EXPECT_LE(dialog->width(), 390 - 16) << "and it narrows again as the window does";
  dialog->reject();
  delete dialog;
}

TEST(DialogFit, ADialogIsAsTallAsItsWrappedRowOfButtonsNeeds) {
  installDialogFit(*qApp);
  QWidget window;
  window.resize(1280, 800);
  window.show();
  auto *dialog = new QDialog(&window);
  // The window has plenty of room here, so the wrapping comes from the dialog's own width.
  dialog->setFixedWidth(220); // narrower than the row's one line
  auto *column = new QVBoxLayout(dialog);
  auto *title = new QLabel(u"Aravali"_s);
  column->addWidget(title);
  // Built without a parent, as it becomes part of the dialog's column through addLayout(), which
  // also hands its buttons to the dialog.
  auto *row = new FlowLayout(nullptr, 6, Qt::AlignRight);
  QList<QPushButton *> buttons;
  for (const QString &text : {u"Assign Students"_s, u"Award Points"_s, u"Edit House"_s}) {
    buttons << new QPushButton(text);
    row->addWidget(buttons.last());
  }
  column->addLayout(row);
  dialog->open();
  settle();
  // The last button lying lower than the first proves the wrap, without which the height checks
  // below would show nothing.
  EXPECT_GT(buttons[2]->y(), buttons[0]->y()) << "the row takes more lines";
  EXPECT_GE(title->height(), title->sizeHint().height()) << "and squashes nothing above it";
  for (const QPushButton *b : buttons) {
    // The buttons are children of the dialog, so their geometry is already in its coordinates and
    // needs no mapping.
    EXPECT_TRUE(dialog->rect().contains(b->geometry())) << b->text().toStdString();
    // Wrapping must leave each button at its preferred size, neither squeezed to fit the line nor
    // stretched to fill it.
    EXPECT_EQ(b->size(), b->sizeHint()) << b->text().toStdString();
  }
  // Both edges are in the dialog's coordinates. The last button ends the last line, so it has to
  // touch the row's right edge.
  EXPECT_EQ(buttons[2]->geometry().right(), row->geometry().right()) << "its lines keep to the right";
  dialog->reject();
  delete dialog;
}

// A wrapping label longer than its line (a programme's name on a phone) takes the line's width and
// the lines its words need, never widening the row past its window.
TEST(DialogFit, AFlowLinesLabelLongerThanTheLineWrapsWithinIt) {
  QWidget window;
  window.setGeometry(0, 0, 200, 400);
  auto *column = new QVBoxLayout(&window);
  auto *host = new QWidget;
  auto *row = new FlowLayout(host, 6);
  // Without margins a line is exactly as wide as `host`, which the width check below relies on.
  row->setContentsMargins(0, 0, 0, 0);
  auto *lead = new QLabel(u"Bachelor of Computer Applications and Information Technology"_s);
  lead->setWordWrap(true);
  auto *chip = new QLabel(u"Section A"_s);
  row->addWidget(lead);
  row->addWidget(chip);
  column->addWidget(host);
  column->addStretch(1);
  window.show();
  QTest::qWait(0);
  // The premise of the test: were the name to fit on the line, the checks below could pass without
  // any wrapping.
  ASSERT_GT(lead->sizeHint().width(), host->width()) << "the name is longer than the line";
  // The minimum is what would push the window wider, so it has to stay under 200 px however long
  // the name is.
  EXPECT_LE(host->minimumSizeHint().width(), window.width());
  EXPECT_EQ(lead->width(), host->width());
  // A wrapped label's height follows from the width it was given, so it is asked for at that very
  // width.
  EXPECT_GE(lead->height(), lead->heightForWidth(lead->width())) << "it has the lines it needs";
  EXPECT_GT(lead->height(), chip->height());
  // QRect::bottom() is y + height - 1: a label at 0 that is 48 px high has its bottom at 47, and a
  // chip at 48 or lower lies clear of it.
  EXPECT_GE(chip->y(), lead->geometry().bottom()) << "the chip goes on below it";
}

TEST(DialogFit, ASentenceShownAfterItOpenedGetsItsOwnRoom) {
  installDialogFit(*qApp);
  QWidget window;
  window.setGeometry(0, 0, 390, 844);
  window.show();
  auto *email = new QLineEdit;
  auto *dialog = new QDialog(&window);
  auto *column = new QVBoxLayout(dialog);
  column->addWidget(email);
  auto *error = new QLabel(u"Enter a valid email address, one that already signs in to the school."_s);
  error->setWordWrap(true);
  // Hidden before the dialog opens, because a layout gives a hidden widget no room. The first size
  // is therefore worked out without the sentence.
  error->hide();
  column->addWidget(error);
  auto *role = new QComboBox;
  role->addItem(u"Teacher"_s);
  column->addWidget(role);
  column->addWidget(new QPushButton(u"Add"_s));
  dialog->open();
  settle();
  // From here the dialog has to find the extra height after it was laid out.
  error->show();
  settle();
  EXPECT_GE(error->height(), error->heightForWidth(error->width()));
  // Had the dialog kept its height, the sentence could only get its lines by squeezing the other
  // rows, so both fields are held to their minimum.
  EXPECT_GE(email->height(), email->minimumSizeHint().height()) << "the fields keep their height";
  EXPECT_GE(role->height(), role->minimumSizeHint().height());
  EXPECT_TRUE(onScreen(&window).contains(dialog->frameGeometry()));
  dialog->reject();
  delete dialog;
}

TEST(DialogFit, TheDatePickerFitsAPhoneWideWindow) {
  installDialogFit(*qApp);
  QWidget window;
  window.resize(390, 844);
  window.show();
  // The pick is kept in a variable because its end is checked after the dialog closes.
  auto picking = pickDate(&window, dateArgs(QDate(2027, 1, 15), QDate(2026, 4, 1), QDate(2027, 3, 31)));
  QDialog *picker = shownPicker(window);
  ASSERT_NE(picker, nullptr);
  EXPECT_LE(picker->frameGeometry().width(), 390);
  EXPECT_TRUE(onScreen(&window).contains(picker->frameGeometry()));
  // The column of week numbers is left out, so a narrow window's width goes to the seven days.
  EXPECT_EQ(picker->findChild<QCalendarWidget *>()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  picker->reject();
  settle();
  // Rejecting the dialog has to end the pick as well, or whoever waits for it would wait for ever.
  EXPECT_TRUE(picking.isReady());
}

// Every day of the month can be picked at each width the app is drawn at, in the app's own
// theme: no column of the month (the Saturdays on the right) lies outside the picker or the
// window.
TEST(DatePicker, EveryDayOfTheMonthLiesInsideThePickerAndTheWindow) {
  // The theme's fonts and paddings count towards the size of the cells, so the plain style would
  // not measure what users see.
  installKvTheme(*qApp);
  for (const int width : {390, 1280}) {
    SCOPED_TRACE(width);
    QWidget window;
    window.resize(width, 844);
    window.show();
    auto picking = pickDate(&window, dateArgs(QDate(2027, 1, 15), QDate(2026, 4, 1), QDate(2027, 3, 31)));
    QDialog *picker = shownPicker(window);
    ASSERT_NE(picker, nullptr);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    // The calendar draws its month in a table view of its own, which is the only way to reach the
    // single cells.
    auto *days = calendar->findChild<QTableView *>();
    ASSERT_TRUE(days);
    // What can be seen is the overlap of all four areas: a cell inside the table may still be cut
    // by the calendar, the dialog or the window.
    const QRect inside =
        onScreen(picker) & onScreen(&window) & onScreen(calendar) & onScreen(days->viewport());
    const QAbstractItemModel *model = days->model();
    EXPECT_EQ(model->columnCount(), 7) << "a week to a row, no week numbers";
    EXPECT_GE(model->rowCount(), 6) << "the weekdays' letters over the weeks of the month";
    // each weekday's letter and each day of the grid, Saturdays and Sundays too
    for (int row = 0; row < model->rowCount(); ++row)
      for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex at = model->index(row, column);
        const QRect cell = days->visualRect(at);
        // visualRect() answers in the viewport's coordinates, so the corner is mapped from the
        // viewport and not from the table, whose frame would shift it.
        const QRect shown(days->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        // An empty rectangle means that the view gives the cell no area at all, which counts as a
        // failure too.
        EXPECT_TRUE(!cell.isEmpty() && inside.contains(shown))
            << "row " << row << ", column " << column << " (" << at.data().toString().toStdString() << ")";
      }
    picker->reject();
    settle();
    EXPECT_TRUE(picking.isReady());
  }
  // The style sheet belongs to the application, so it is emptied here to keep the theme out of the
  // tests that run after this one.
  qApp->setStyleSheet({});
}

TEST(BottomSheet, ItsCornersAreCutAndItGoesWithThePageThatOpenedIt) {
  QWidget window;
  window.resize(390, 844);
  auto *page = new QWidget(&window);
  window.show();
  // The sheet is opened for a page inside the window and not for the window itself, so the page
  // can be deleted alone later on.
  auto *sheet = new BottomSheet(page);
  new QLabel(u"New study document"_s, sheet->body());
  sheet->open();
  settle();
  ASSERT_TRUE(sheet->isVisible());
  // An empty mask means that none is set, and the corner checks below would then pass for the
  // wrong reason.
  EXPECT_FALSE(sheet->mask().isEmpty()) << "without a compositor a translucent sheet needs its mask";
  EXPECT_FALSE(sheet->mask().contains(QPoint(1, 1))) << "the top left corner is cut";
  // The mirror of x = 1: in a sheet 390 px wide the last column is 389, so this looks at 388.
  EXPECT_FALSE(sheet->mask().contains(QPoint(sheet->width() - 2, 1))) << "and the top right";
  EXPECT_TRUE(sheet->mask().contains(QPoint(sheet->width() / 2, 2)));
  EXPECT_TRUE(sheet->mask().contains(QPoint(1, sheet->height() - 1))) << "the bottom corners stay square";

  // Neither Rejected (0) nor Accepted (1), so the later check proves that the signal came.
  int result = -1;
  QObject::connect(sheet, &QDialog::finished, [&](int r) { result = r; });
  // The sheet has to outlive its page: it is still read below, and the test deletes it itself at
  // the end.
  delete page; // its screen went
  settle();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(result, QDialog::Rejected);
  delete sheet;
}

namespace {

// A sheet over an 800-high window whose column ends in a button under fields that take `rows`
// px in all, the way `shape` lays them out.
enum class SheetShape { innerScroll, innerScrollShownLate, wrappingChecks, stretchedFields };

// Plain pointers that own nothing; whoever asked for the sheet deletes it, and the button and the
// late row go with it. `late` stays null unless the shape shows a row late.
struct ShapedSheet {
  BottomSheet *sheet;
  QPushButton *button;
  QWidget *late = nullptr; // shown after the sheet opened
};

// Builds the rows and the button in one column, which is either the sheet's body itself or a page
// inside a scroll area. `rows` is a height that is filled in steps of 50, so 450 makes nine rows.
ShapedSheet shapedSheet(QWidget *window, SheetShape shape, int rows) {
  // The sheet may take 0.9 of the window's height, which is 720 px of 800.
  auto *sheet = new BottomSheet(window, 0.9);
  auto *outer = new QVBoxLayout(sheet->body());
  QWidget *page = sheet->body();
  QScrollArea *scroll = nullptr;
  if (shape != SheetShape::wrappingChecks) {
    scroll = new QScrollArea(sheet->body());
    scroll->setWidgetResizable(true);
    // It has no parent yet; the scroll area takes it over in setWidget() below.
    page = new QWidget;
  }
  // A widget can have only one layout, so when the rows go straight into the body they use the one
  // it already has.
  auto *col = page == sheet->body() ? outer : new QVBoxLayout(page);
  ShapedSheet out{sheet, nullptr};
  for (int at = 0; at < rows; at += 50) {
    QWidget *row = shape == SheetShape::wrappingChecks ? static_cast<QWidget *>(new WrapCheck(u"Charge tax on it at the rate below"_s))
                                                       : new QLabel(u"Row"_s);
    // The checks keep their own height, which depends on how their text wraps, so for them `rows`
    // only sets how many there are.
    if (shape != SheetShape::wrappingChecks) row->setFixedHeight(50);
    col->addWidget(row);
    // Only the first row is held back. With 300 px asked for, five rows of 50 show at first, and
    // the late one adds 150 px once the sheet is open.
    if (shape == SheetShape::innerScrollShownLate && !out.late) {
      row->setFixedHeight(150);
      row->hide();
      out.late = row;
    }
  }
  out.button = new QPushButton(u"Save"_s);
  // The stretched shape keeps the button under the scroll area; in the other shapes it ends the
  // column of rows and can be scrolled out of sight.
  if (shape == SheetShape::stretchedFields) outer->addWidget(out.button);
  else col->addWidget(out.button);
  if (scroll) {
    scroll->setWidget(page);
    // Put at the front because the button may already be in the column. The stretch of 1 hands
    // this scroll area the spare height of the body.
    outer->insertWidget(0, scroll, shape == SheetShape::stretchedFields ? 1 : 0);
  }
  return out;
}

} // namespace

TEST(BottomSheet, OpensTallEnoughToShowItsLastButtonWhereTheWindowHasRoom) {
  struct Case {
    const char *what;
    SheetShape shape;
    int width, rows;
  };
  // each well within the 720 px the sheet may take; a scroll area asks for no more than 24 lines
  for (const Case c : {Case{"a scroll in the body, unstretched", SheetShape::innerScroll, 1280, 450},
                       Case{"the same at a phone's width", SheetShape::innerScroll, 390, 450},
                       Case{"a field shown in that scroll once the sheet is open", SheetShape::innerScrollShownLate, 1280, 300},
                       Case{"checks whose narrowest height is more than their height", SheetShape::wrappingChecks, 1280, 500},
                       Case{"the body's own stretched fields", SheetShape::stretchedFields, 390, 450}}) {
    SCOPED_TRACE(c.what);
    QWidget window;
    window.resize(c.width, 800);
    window.show();
    ShapedSheet s = shapedSheet(&window, c.shape, c.rows);
    s.sheet->open();
    settle();
    // Shown only after the sheet has settled at its first height, so it has to grow while open.
    if (s.late) {
      s.late->show();
      settle();
    }
    ASSERT_TRUE(s.sheet->isVisible());
    EXPECT_LE(s.sheet->height(), 720);
    // what the user sees of the button without scrolling: every scroll holding it clips it
    QRect seen(QPoint(0, 0), s.button->size());
    // Each turn moves the rectangle into the parent's coordinates and cuts it to the parent's
    // area, up to the sheet. A button 30 px high at y = 700 in a viewport of 710 px keeps 10 px,
    // so its size no longer matches.
    for (QWidget *w = s.button; w != s.sheet; w = w->parentWidget()) {
      seen.translate(w->pos());
      seen &= w->parentWidget()->rect();
    }
    EXPECT_EQ(seen.size(), s.button->size()) << "the sheet is " << s.sheet->height() << " px tall, the button at "
                                             << s.button->mapTo(s.sheet, QPoint(0, 0)).y();
    delete s.sheet;
  }

  // content past the sheet's share still scrolls down to its button
  QWidget window;
  window.resize(390, 800);
  window.show();
  ShapedSheet s = shapedSheet(&window, SheetShape::innerScroll, 1500);
  s.sheet->open();
  settle();
  // Thirty rows of 50 px are far more than the sheet may take, so it has to stop exactly at its
  // share.
  EXPECT_EQ(s.sheet->height(), 720);
  // The three steps up are the page, the scroll area's viewport and the scroll area. The cast
  // below turns null if that nesting changes.
  auto *inner = s.button->parentWidget()->parentWidget()->parentWidget();
  auto *scroll = qobject_cast<QScrollArea *>(inner);
  ASSERT_TRUE(scroll);
  // With no margins it scrolls just far enough, so the button may end up flush with the edge.
  scroll->ensureWidgetVisible(s.button, 0, 0);
  settle();
  EXPECT_GE(s.button->mapTo(s.sheet, QPoint(0, 0)).y(), 0);
  // Maps the point just under the button's last row, so being equal to the sheet's height still
  // means fully inside.
  EXPECT_LE(s.button->mapTo(s.sheet, QPoint(0, s.button->height())).y(), s.sheet->height());
  delete s.sheet;
}

// A menu opened from a button by the window's right edge (a report's Export) opens inside the
// window, whether the button pops it itself or a screen pops it at the button's corner.
TEST(DialogFit, AMenuOpenedByTheRightEdgeOpensInsideTheWindow) {
  installDialogFit(*qApp);
  // The button stands at the right edge at either width, so a menu wider than the button would run
  // out of the window if it opened at the button's left corner.
  for (const int width : {1280, 390}) {
    SCOPED_TRACE(width);
    QWidget window;
    window.resize(width, 800);
    auto *row = new QHBoxLayout(&window);
    row->addStretch(1);
    auto *button = new QToolButton(&window);
    button->setText(u"Export"_s);
    button->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(button, 0, Qt::AlignTop);
    auto *menu = new QMenu(button);
    for (const QString &entry : {u"Export CSV"_s, u"Export Excel (.xlsx)"_s, u"Print / PDF"_s}) menu->addAction(entry);
    button->setMenu(menu);
    window.show();
    settle();
    QRect shown;
    // the button's own popup runs its loop until the menu closes
    QTimer::singleShot(0, menu, [&] {
      shown = menu->frameGeometry();
      menu->close();
    });
    button->showMenu();
    EXPECT_TRUE(onScreen(&window).contains(shown)) << "popped by the button, the menu lies at " << shown.x() << "–" << shown.right();
    // popup() returns at once, unlike showMenu(), so here the menu is still open when it is
    // measured.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    settle();
    EXPECT_TRUE(onScreen(&window).contains(menu->frameGeometry()))
        << "popped at the button's corner, the menu lies at " << menu->frameGeometry().x() << "–" << menu->frameGeometry().right();
    // Keeping it inside must not be done by moving the menu up over its button.
    EXPECT_GE(menu->frameGeometry().top(), onScreen(button).bottom()) << "and still below its button";
    menu->close();
  }
}

// A dialog's fields in a scroll of their own with a refusal's sentence at their foot, as the
// set-up forms lay them out (Add Class): the sentence shows where it is read, once it appears.
TEST(DialogFit, ARefusalAmongScrollingFieldsStandsInSight) {
  installDialogFit(*qApp);
  // Two windows with room to grow and one only 420 px high, where the fields cannot all be in
  // sight together with the title and the button.
  for (const QSize size : {QSize(1280, 800), QSize(390, 844), QSize(1280, 420)}) {
    SCOPED_TRACE(size.height());
    QWidget window;
    window.resize(size);
    window.show();
    auto *dialog = new QDialog(&window);
    dialog->setFixedWidth(420);
    auto *outer = new QVBoxLayout(dialog);
    outer->addWidget(new QLabel(u"Add Class"_s));
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    QList<QLineEdit *> fields;
    for (int i = 0; i < 6; ++i) {
      fields << new QLineEdit;
      // Six fields of 48 px take 288 px before their labels and gaps, so they do not fit in the
      // 360 px the form asks for along with its title and button.
      fields.back()->setMinimumHeight(48);
      col->addWidget(new QLabel(u"Field %1"_s.arg(i)));
      col->addWidget(fields.back());
    }
    auto *error = new QLabel;
    error->setObjectName(u"dialogError"_s);
    error->setWordWrap(true);
    error->hide();
    // The sentence is part of the scrolled column, under the last field, so being shown does not
    // yet mean being in sight.
    col->addWidget(error);
    col->addStretch(1);
    scroll->setWidget(inner);
    // The scroll area takes the spare height, which keeps the button below it at the dialog's foot
    // and out of the scrolling.
    outer->addWidget(scroll, 1);
    auto *ok = new QPushButton(u"Add Class"_s);
    outer->addWidget(ok);
    dialog->resize(420, 360); // as the form asks, shorter than its fields
    dialog->open();
    settle();
    const QRect window0 = onScreen(&window);
    // Asked only of the 800 and 844 px windows; in the low one the fields may go on scrolling.
    if (size.height() > 600) {
      // room below: the dialog grows to show every field
      EXPECT_TRUE(onScreen(scroll->viewport()).contains(onScreen(fields.back()))) << "the last field is cut while the window has room";
    }
    error->setText(u"Capacity must be between 1 and 200."_s);
    error->show();
    settle(4);
    // The part of the sentence that the viewport lets through. It equals the whole label only if
    // no edge cuts it, whether the dialog grew or the fields were scrolled.
    const QRect seen = onScreen(scroll->viewport()) & onScreen(error);
    EXPECT_EQ(seen.size(), error->size()) << "the sentence lies out of sight in the scroll";
    EXPECT_TRUE(window0.contains(dialog->frameGeometry())) << dialog->frameGeometry().y() << "+" << dialog->frameGeometry().height() << " in " << window0.height();
    // Making room for the sentence must not push the button out of the window either.
    EXPECT_TRUE(window0.contains(onScreen(ok)));
    dialog->reject();
    delete dialog;
  }
}
