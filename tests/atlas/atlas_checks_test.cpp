// The atlas's checks on small windows: each must find its fault, and only that.
#include "atlas_checks.h"
#include "error_states.h"

#include "features/common/bottom_sheet.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_controls.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// A window 390 wide whose one child the case fills.
struct Window {
  // Declared before column so that it exists when the layout is built on it. Widgets added to
  // column become children of root and are deleted with it, which is why the cases can hand over
  // bare pointers.
  QWidget root;
  QVBoxLayout *column = new QVBoxLayout(&root);
  Window() {
    column->setContentsMargins(0, 0, 0, 0);
    // By default a window's layout raises the window's minimum size to fit what it holds. A row of
    // four buttons would then widen root past 390 and nothing would stick out, so the constraint
    // is switched off.
    column->setSizeConstraint(QLayout::SetNoConstraint);
  }
  // Gives the window its size, shows it and lays it out, then returns what layoutFaults finds.
  // Tests of the other checks call it for the first three steps alone and drop the result, so it
  // has to run before a check that depends on geometry or visibility.
  QStringList faults() {
    root.resize(390, 600);
    root.show();
    // Lays out at once instead of waiting for the posted layout event, so the geometry is settled
    // when the check reads it without the event loop having run.
    column->activate();
    return atlas::layoutFaults(&root);
  }
};

// The width holds whatever the text needs, which is how a case makes a label too narrow or gives
// it room to spare. The label has no parent; the layout or scroll area it is put in takes it over.
QLabel *fixedLabel(const QString &text, int width) {
  auto *l = new QLabel(text);
  l->setFixedWidth(width);
  return l;
}

// The row's own layout asks for more than 390 px with four buttons or more. Put straight into the
// window's column it gets 390 all the same, and the buttons shrink below their text. Its object
// name is what the expected faults quote.
QWidget *rowOfButtons(int count) {
  auto *row = new QWidget;
  row->setObjectName(u"buttonRow"_s);
  auto *line = new QHBoxLayout(row);
  for (int i = 0; i < count; ++i) line->addWidget(new QPushButton(u"Generate invoices"_s));
  return row;
}

// Both variants hold the same six buttons, and the resizable area lets the row keep its minimum
// width, so it runs past the viewport either way. Only the "sideways" property differs, so the two
// cases together show that the property alone excuses the scrolling.
QScrollArea *strip(bool sideways) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(rowOfButtons(6));
  if (sideways) scroll->setProperty("sideways", true);
  return scroll;
}

// Eight columns of 160 px make 1280 px, and the button in column 7 starts at 1120, far past a
// window 390 wide. The case expects no fault, since a table brings its own sideways scrolling.
QWidget *wideTable() {
  auto *table = new QTableWidget(3, 8);
  for (int c = 0; c < 8; ++c) table->setColumnWidth(c, 160);
  table->setCellWidget(0, 7, new QPushButton(u"Open"_s));
  return table;
}

// A button that wraps its text, as the sign-in links do.
class WrappingButton : public QPushButton {
public:
  using QPushButton::QPushButton;
  // Apart from this pair of overrides the class is a plain QPushButton, and its meta-object still
  // says QPushButton. Having a height for its width is therefore what tells it from the squeezed
  // button, which must be reported.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return 60; }
};

// The widget comes from a function, not a ready pointer, so each one is built in its own turn of
// the loop, handed to that turn's Window and destroyed with it.
struct LayoutCase {
  const char *name;
  std::function<QWidget *()> make;
  QString found; // a piece of the one fault, or empty for none
};

// Holds each kind of width fault against a near twin that must pass: a cut label against one that
// wraps, elides or fits, and an unmarked scroll area against one marked sideways.
TEST(AtlasChecks, LayoutFaultsNameTheWidgetPastTheEdgeOrCut) {
  const LayoutCase cases[] = {
      {"buttons wider than the window",
       [] {
         // The holder has no layout, so nothing corrects the geometry set by hand on the row
         // inside it. The row starts at x 0 and is 700 wide in a window of 390, hence the 310 px
         // in the expected text.
         auto *holder = new QWidget;
         holder->setFixedHeight(60);
         rowOfButtons(4)->setParent(holder);
         // The row went straight from its builder to setParent, so it is fetched back by its
         // object name to be placed.
         holder->findChild<QWidget *>(u"buttonRow"_s)->setGeometry(0, 0, 700, 60);
         return holder;
       },
       u"QWidget buttonRow reaches 310 px past"_s},
      {"buttons squeezed into the window", [] { return rowOfButtons(4); }, u"QPushButton \"Generate invoices\" is cut"_s},
      {"a table scrolls sideways", wideTable, {}},
      {"a strip marked sideways scrolls", [] { return strip(true); }, {}},
      {"a form in a scroll area may not", [] { return strip(false); }, u"QWidget buttonRow reaches"_s},
      {"a date cut short", [] { return fixedLabel(u"29 Dec 2026"_s, 30); }, u"QLabel \"29 Dec 2026\" is cut"_s},
      {"a label that fits", [] { return fixedLabel(u"29 Dec"_s, 200); }, {}},
      {"a text ending in an ellipsis",
       [] {
         auto *l = fixedLabel(u"29 Dec…"_s, 200);
         // The label must exist first, because the shortening is measured with its own font. The
         // text is cut to 40 px and the label is 200 wide, so the ellipsis is a deliberate one
         // that shows whole.
         l->setText(l->fontMetrics().elidedText(u"29 December 2026, Tuesday"_s, Qt::ElideRight, 40));
         return l;
       },
       {}},
      {"a wrapping label",
       [] {
         auto *l = fixedLabel(u"Fees collected this month"_s, 40);
         l->setWordWrap(true);
         return l;
       },
       {}},
      {"a label that elides as it paints",
       [] {
         auto *l = fixedLabel(u"Fees collected this month"_s, 40);
         // The label's text() still holds the full sentence, far wider than 40 px. The property is
         // how a widget that shortens its text while painting tells the check so.
         l->setProperty("elides", true);
         return l;
       },
       {}},
      {"a squeezed button",
       [] {
         auto *b = new QPushButton(u"Copy admission number"_s);
         b->setFixedWidth(40);
         return b;
       },
       u"QPushButton \"Copy admission number\" is cut"_s},
      {"a button that wraps",
       [] {
         auto *b = new WrappingButton(u"Signing in to one school? Add its school code"_s);
         b->setFixedWidth(100);
         return b;
       },
       {}},
      {"an icon button keeps its text for screen readers",
       [] {
         // The button style is left at Qt's default, icon only, so the text counts as a name for
         // assistive tools and not as something drawn in the 30 px.
         auto *b = new QToolButton;
         b->setText(u"Refresh the list of invoices"_s);
         b->setFixedWidth(30);
         return b;
       },
       {}},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, so no widget of an earlier case can add a fault to a later one.
    Window w;
    w.column->addWidget(c.make());
    const QStringList faults = w.faults();
    if (c.found.isEmpty()) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
    } else {
      ASSERT_FALSE(faults.isEmpty());
      // One squeezed row can yield a fault for more than one button, so the number is left open
      // here, but a fault of another kind fails the case.
      for (const QString &fault : faults) EXPECT_TRUE(fault.contains(c.found)) << fault.toStdString();
    }
  }
}

// Stricter than the loop of the test before it: each faulty case must give exactly one fault, so
// one cut text may not be reported twice, say once for the widget and once for the area around it.
TEST(AtlasChecks, ChosenTextAndNestedAreasAreCutWithoutAnEllipsis) {
  const LayoutCase cases[] = {
      {"a combo box narrower than its choice",
       [] {
         auto *c = new QComboBox;
         c->addItem(u"Session 2026-27 (current)"_s);
         // Part of the 110 px goes to the arrow and the frame, so the room for the choice is
         // smaller still. The next case has the same text and width and differs by its "elides"
         // property alone.
         c->setFixedWidth(110);
         return c;
       },
       u"QComboBox \"Session 2026-27 (current)\" is cut"_s},
      {"a combo box that elides as it paints",
       [] {
         auto *c = new QComboBox;
         c->addItem(u"Session 2026-27 (current)"_s);
         c->setFixedWidth(110);
         c->setProperty("elides", true);
         return c;
       },
       {}},
      {"a combo box with room", [] {
         auto *c = new QComboBox;
         c->addItem(u"Session 2026-27"_s);
         c->setFixedWidth(300);
         return c;
       }, {}},
      {"a label past the edge of a card's scroll area",
       [] {
         auto *card = new QWidget;
         auto *line = new QHBoxLayout(card);
         auto *area = new QScrollArea;
         // The label is 320 wide and has room for its own text, and the area fits the window. What
         // cuts the label is the 200 px viewport, and with the sideways bar switched off nothing
         // can scroll to the rest.
         area->setFixedWidth(200);
         area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         area->setWidget(fixedLabel(u"Teaching staff on leave"_s, 320));
         line->addWidget(area);
         line->addStretch();
         return card;
       },
       u"QLabel \"Teaching staff on leave\" is cut: it reaches"_s},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.column->addWidget(c.make());
    const QStringList faults = w.faults();
    if (c.found.isEmpty()) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
    } else {
      ASSERT_EQ(faults.size(), 1) << faults.join(u"; "_s).toStdString();
      EXPECT_TRUE(faults[0].contains(c.found)) << faults[0].toStdString();
    }
  }
}

// Both checks run on every case, so a date must not be taken for a raw code nor a code for a date.
// Each case states the expected answer of both.
TEST(AtlasChecks, DatesAsDigitsAndRawCodesInWhatIsRead) {
  struct Case {
    const char *name;
    std::function<QWidget *()> make;
    bool date;
    bool code;
  };
  // The returned function keeps only the pointer, which is enough because the callers pass string
  // literals. The text is read as UTF-8, as some cases hold a middle dot.
  const auto label = [](const char *text) { return [text] { return static_cast<QWidget *>(new QLabel(QString::fromUtf8(text))); }; };
  const auto cells = [](QVariant value) {
    return [value] {
      auto *table = new QTableWidget(1, 1);
      auto *item = new QTableWidgetItem;
      // The variant keeps its type. A string is shown as it stands, while a QDate is formatted by
      // the view in its locale, so the same day passes as a date and is a fault as text.
      item->setData(Qt::DisplayRole, value);
      table->setItem(0, 0, item);
      return static_cast<QWidget *>(table);
    };
  };
  // "2026-12" and "2026-27" have the same shape, four digits, a dash and two digits, yet only the
  // first is expected as a date: 12 can be a month and 27 cannot. The receipt number shows that
  // date-like digits inside a longer code are let pass.
  const Case cases[] = {
      {"a day", label("Paid on 2026-04-05"), true, false},
      {"a month on a button", [] { return static_cast<QWidget *>(new QPushButton(u"2026-12"_s)); }, true, false},
      {"a date and time", label("Sent 2026-04-05T10:30"), true, false},
      {"a school year is no date", label("Session 2026-27"), false, false},
      {"a receipt number is no date", label("RCPT-2026-04-0001"), false, false},
      {"a written date", label("5 Apr 2026"), false, false},
      {"a cell as text", cells(u"2026-04-05"_s), true, false},
      {"a cell holding a date", cells(QDate(2026, 4, 5)), false, false},
      {"a typed date", [] { return static_cast<QWidget *>(new QLineEdit(u"2026-04-05"_s)); }, false, false},
      {"a chosen month", [] {
         // The counterpart of the typed date above: what a line edit holds is the user's input and
         // is not judged, but a choice offered by a combo box is text the app wrote.
         auto *c = new QComboBox;
         c->addItem(u"2026-04"_s);
         return static_cast<QWidget *>(c);
       }, true, false},
      {"a leave kind raw", label("casual · 2 Jan 2027"), false, true},
      {"a report name raw", cells(u"fee_receipts"_s), false, true},
      {"words a user reads", label("Casual leave · 2 Jan 2027"), false, false},
      {"a short word", label("or"), false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.column->addWidget(c.make());
    // Called to size, show and lay out the window; its layout faults are not the matter of this
    // test.
    w.faults();
    EXPECT_EQ(atlas::dateFaults(&w.root).size(), c.date ? 1 : 0) << atlas::dateFaults(&w.root).join(u"; "_s).toStdString();
    EXPECT_EQ(atlas::rawCodeFaults(&w.root).size(), c.code ? 1 : 0) << atlas::rawCodeFaults(&w.root).join(u"; "_s).toStdString();
  }
}

// Follows one message through three states of a page stack: on the screen that raised it, on the
// screen returned to after that one is deleted, and on a screen opened over it.
TEST(AtlasChecks, ASnackGoesWithTheScreenThatRaisedIt) {
  Window w;
  auto *stack = new QStackedWidget;
  auto *fees = new QWidget;
  auto *button = new QPushButton(u"Generate"_s, fees);
  auto *list = new QWidget;
  auto *structure = new QWidget;
  // The first page added becomes the current one, so fees has to be made current explicitly before
  // the snack is raised from its button.
  for (QWidget *page : {list, fees, structure}) stack->addWidget(page);
  w.column->addWidget(stack);
  stack->setCurrentWidget(fees);
  w.faults();
  showSnack(button, u"Demand receipt generated for Class 1"_s);
  EXPECT_TRUE(atlas::pageFaults(&w.root).isEmpty());

  // gone back from: the screen shown after it carries the message
  stack->removeWidget(fees);
  // Deleting the page also deletes the button the snack was raised from, so the message must
  // outlast its origin. Removing the page makes the stack pick another by itself, so the list is
  // set as current before the events run.
  delete fees;
  stack->setCurrentWidget(list);
  QCoreApplication::processEvents();
  EXPECT_EQ(snackRaisedOn(&w.root), list);
  EXPECT_TRUE(atlas::pageFaults(&w.root).isEmpty());

  // another screen opened over it: the check sees the message at once, and the bar drops it
  stack->setCurrentWidget(structure);
  // No events have run since the page changed, so the snack is still up and the check can catch
  // it. The processEvents further down lets the bar take itself away, after which the same check
  // finds nothing.
  const QStringList faults = atlas::pageFaults(&w.root);
  ASSERT_EQ(faults.size(), 1);
  EXPECT_TRUE(faults[0].contains(u"Demand receipt generated for Class 1\" outlives"_s)) << faults[0].toStdString();
  QCoreApplication::processEvents();
  EXPECT_EQ(snackRaisedOn(&w.root), nullptr);
  EXPECT_TRUE(atlas::pageFaults(&w.root).isEmpty());
}

// Three parts: text views judged by their content, web pages judged by properties, and two scroll
// areas side by side. An empty page counts as a fault just as an error text does.
TEST(AtlasChecks, DocumentViewsEmptyOrInErrorAndTwoScrollBars) {
  const struct {
    const char *text;
    bool fault;
  } pages[] = {{"", true}, {"Fee receipt for Aarav Sharma", false}, {"net::ERR_CONNECTION_REFUSED", true}, {"Error 404", true}};
  for (const auto &page : pages) {
    SCOPED_TRACE(page.text);
    Window w;
    auto *view = new QTextBrowser;
    view->setPlainText(QString::fromUtf8(page.text));
    w.column->addWidget(view);
    w.faults();
    EXPECT_EQ(atlas::pageFaults(&w.root).size(), page.fault ? 1 : 0);
  }
  // a web page tells its load's end and its text through properties
  const struct {
    const char *text;
    bool failed, fault;
  } webPages[] = {{"", false, true}, {"Pay ₹1,200 to Kavrel Public School", false, false},
                  {"This site can't be reached", false, true}, {"Pay ₹1,200", true, true}};
  for (const auto &page : webPages) {
    SCOPED_TRACE(page.text);
    Window w;
    // A plain widget is enough, as the check goes by the two properties and needs no web engine in
    // the test.
    auto *view = new QWidget;
    view->setProperty("pageText", QString::fromUtf8(page.text));
    view->setProperty("loadFailed", page.failed);
    w.column->addWidget(view);
    w.faults();
    EXPECT_EQ(atlas::pageFaults(&w.root).size(), page.fault ? 1 : 0);
  }

  Window w;
  // The area is not resizable, so its child keeps its 2000 px. The window is 600 high, so the area
  // needs a vertical bar whether it has the window to itself or shares it.
  const auto tall = [] {
    auto *area = new QScrollArea;
    area->setWidget(fixedLabel(u"Class 1"_s, 100));
    area->widget()->setFixedHeight(2000);
    return area;
  };
  auto *outer = tall();
  auto *inner = tall();
  w.column->addWidget(outer);
  w.column->addWidget(inner);
  // Hidden explicitly, so showing the window does not bring it back. With one area visible there
  // is one bar and no fault; showing the second later is the only change before the fault is
  // expected.
  inner->hide();
  w.faults();
  QCoreApplication::processEvents(); // the areas show their bars for their heights
  EXPECT_TRUE(atlas::scrollFaults(&w.root).isEmpty());
  inner->show();
  w.column->activate();
  // The second area has just been given its share of the height; the bars follow once the events
  // have run, and the check must see both.
  QCoreApplication::processEvents();
  const QStringList faults = atlas::scrollFaults(&w.root);
  ASSERT_EQ(faults.size(), 1);
  EXPECT_TRUE(faults[0].contains(u"two vertical scroll bars"_s));
}

// A form's primary button counts as out of reach below the window or in a window of its own
// that hangs past it; inside a scroll area it is in reach, and other buttons are not asked.
TEST(AtlasChecks, APrimaryButtonOutOfReachIsAFault) {
  // Builds a page whose button sits under a 700 px filler, and so below the foot of a window 600
  // high. The name and the filled kind vary because either can make a button primary: "submit"
  // counts without being filled, while "cancel" without it does not.
  const auto form = [](bool scrolls, const QString &name, bool filled) {
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    auto *filler = fixedLabel(u"Reason"_s, 100);
    filler->setFixedHeight(700);
    col->addWidget(filler);
    auto *button = new QPushButton(u"Submit request"_s);
    button->setObjectName(name);
    if (filled) button->setProperty("kind", u"filled"_s);
    col->addWidget(button);
    page->setFixedHeight(page->sizeHint().height()); // taller than the window
    if (!scrolls) return page;
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(page);
    // Cast because both returns of the lambda must have one type, and the other returns a QWidget
    // pointer.
    return static_cast<QWidget *>(area);
  };
  const struct {
    bool scrolls;
    const char *name;
    bool filled;
    bool fault;
  } cases[] = {{false, "submit", false, true}, {false, "save", true, true}, {true, "submit", false, false}, {false, "cancel", false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.column->addWidget(form(c.scrolls, QString::fromLatin1(c.name), c.filled));
    w.faults();
    const QStringList faults = atlas::reachFaults(&w.root);
    ASSERT_EQ(faults.size(), c.fault ? 1 : 0) << faults.join(u"; "_s).toStdString();
    if (c.fault) EXPECT_TRUE(faults[0].contains(u"px below the window"_s)) << faults[0].toStdString();
  }

  // a sheet rising over the window scrolls its body; a dialog hanging past the window is a fault
  Window w;
  w.faults();
  // Declared after the window and so destroyed before it. In the other order the window would
  // delete a child that lives on the stack. The same holds for the dialog below.
  BottomSheet sheet(&w.root);
  auto *col = new QVBoxLayout(sheet.body());
  col->addWidget(form(false, u"submit"_s, true));
  sheet.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(atlas::reachFaults(&sheet).isEmpty()) << atlas::reachFaults(&sheet).join(u"; "_s).toStdString();
  sheet.hide();
  QDialog hanging(&w.root, Qt::FramelessWindowHint | Qt::Dialog);
  (new QVBoxLayout(&hanging))->addWidget(form(false, u"submit"_s, false));
  hanging.show();
  // The dialog's top goes 200 px down the window. Its button lies under a 700 px filler, so it
  // ends up more than 900 px down, past the window's 600.
  hanging.move(w.root.mapToGlobal(QPoint(0, 200)));
  QCoreApplication::processEvents();
  EXPECT_EQ(atlas::reachFaults(&hanging).size(), 1);
}

// Unlike the test above, the button can be reached by scrolling here. What counts is whether the
// sheet could have been taller and shown it without that.
TEST(AtlasChecks, ASheetKeepsItsMainButtonInSightWhereTheWindowHasRoom) {
  struct Case {
    const char *name;
    // Heights in pixels: the window, the scroll area in the sheet, and the gap above the button.
    // With a view of 250, a gap of 400 puts the button out of sight and a gap of 100 leaves it in
    // sight. The 500 px window passes with the button hidden, as the sheet could hardly grow.
    int window, view, above;
    bool fault;
  };
  const Case cases[] = {
      {"a short sheet at the foot of a tall window", 800, 250, 400, true},
      {"its button in sight", 800, 250, 100, false},
      {"no room to grow", 500, 250, 400, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    host.resize(390, c.window);
    host.show();
    QDialog sheet(&host, Qt::FramelessWindowHint | Qt::Dialog);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFixedHeight(c.view);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    auto *gap = new QWidget;
    gap->setFixedHeight(c.above);
    col->addWidget(gap);
    auto *send = new QPushButton(u"Hand in"_s);
    // The button has no object name and no filled kind, so being the dialog's default is what
    // marks it as the main one.
    send->setDefault(true);
    col->addWidget(send);
    area->setWidget(inner);
    (new QVBoxLayout(&sheet))->addWidget(area);
    sheet.resize(390, sheet.sizeHint().height());
    sheet.show();
    // Sets the sheet's foot on the window's foot: a sheet 270 high in a window 800 high starts at
    // 530. All the spare height is then above it.
    sheet.move(host.mapToGlobal(QPoint(0, c.window - sheet.height())));
    QCoreApplication::processEvents();
    const QStringList faults = atlas::reachFaults(&sheet);
    EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << faults.join(u"; "_s).toStdString();
    // The count above is an EXPECT, which lets the test go on, so the list is tested again before
    // its first entry is read.
    if (c.fault && !faults.isEmpty()) EXPECT_TRUE(faults[0].contains(u"out of sight until scrolled"_s)) << faults[0].toStdString();
  }
}

TEST(AtlasChecks, ADialogWiderThanItsWindowOrPastItsEdgeOrWithBlackCorners) {
  Window w;
  w.faults();
  // Returns a shown dialog at a point given in the window's coordinates. The unique_ptr deletes it
  // at the end of the test, before the window that is also its parent, so it is not deleted twice.
  const auto dialog = [&](int width, QPoint at) {
    auto *d = new QDialog(&w.root, Qt::FramelessWindowHint | Qt::Dialog);
    d->setObjectName(u"picker"_s);
    d->setFixedSize(width, 200);
    d->show();
    d->move(w.root.mapToGlobal(at));
    QCoreApplication::processEvents();
    return std::unique_ptr<QDialog>(d);
  };
  // Centred by hand: 466 is 390 plus 38 on each side. It also hangs over both edges, yet exactly
  // one fault is expected, the one about its width.
  const auto wide = dialog(466, QPoint(-38, 100));
  ASSERT_EQ(atlas::dialogFaults(wide.get(), &w.root).size(), 1);
  EXPECT_TRUE(atlas::dialogFaults(wide.get(), &w.root)[0].contains(u"466 px wide in a window 390 px wide"_s));
  // Narrower than the window, so only its place is at fault: 150 + 300 = 450, which is 60 past
  // 390. The next dialog has the same width at 45, which leaves 45 on the other side too.
  const auto past = dialog(300, QPoint(150, 100));
  ASSERT_EQ(atlas::dialogFaults(past.get(), &w.root).size(), 1);
  EXPECT_TRUE(atlas::dialogFaults(past.get(), &w.root)[0].contains(u"60 px past the window's edge"_s));
  const auto inside = dialog(300, QPoint(45, 100));
  EXPECT_TRUE(atlas::dialogFaults(inside.get(), &w.root).isEmpty());
  inside->setAttribute(Qt::WA_TranslucentBackground);
  ASSERT_EQ(atlas::dialogFaults(inside.get(), &w.root).size(), 1) << "translucent, and nothing cuts its corners";
  // Leaves 10 px off each side of the 300 px width, so the four corners are no longer part of the
  // window and nothing can show black there.
  inside->setMask(QRegion(10, 0, 280, 200));
  EXPECT_TRUE(atlas::dialogFaults(inside.get(), &w.root).isEmpty());
}

TEST(AtlasChecks, AFieldSquashedBelowItsPlaceholderOrCaption) {
  // Gives a field an exact width and leaves the rest of the row to the stretch. With a caption the
  // width goes to the FieldLabel around the edit, yet the fault is expected to name the edit
  // itself.
  const auto row = [](int fieldWidth, const QString &placeholder, const QString &caption) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit;
    edit->setObjectName(u"memberEmail"_s);
    edit->setPlaceholderText(placeholder);
    QWidget *field = caption.isEmpty() ? static_cast<QWidget *>(edit) : new FieldLabel(caption, edit);
    field->setFixedWidth(fieldWidth);
    line->addWidget(field);
    line->addStretch(1);
    return row;
  };
  // The need is set by the longer of what the field must show, here a placeholder or a caption.
  // The last case does not fit at 380 px either, but no phone window could hold it, so it is no
  // fault.
  const struct {
    int width;
    const char *placeholder, *caption;
    bool squashed;
  } cases[] = {{24, "", "", true},                                  // a sliver
               {120, "name@school.in", "", false},                 // the placeholder fits
               {60, "name@school.in", "", true},                   // it does not
               {60, "", "Email of an existing login", true},       // nor the caption
               {360, "", "Email of an existing login", false},
               {380, "", "A caption longer than any phone's window could ever hold in one line", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    Window w;
    w.column->addWidget(row(c.width, QString::fromLatin1(c.placeholder), QString::fromLatin1(c.caption)));
    w.faults();
    const QStringList faults = atlas::fieldFaults(&w.root);
    ASSERT_EQ(faults.size(), c.squashed ? 1 : 0) << faults.join(u"; "_s).toStdString();
    if (c.squashed) EXPECT_TRUE(faults[0].contains(u"memberEmail"_s) && faults[0].contains(u"squashed"_s)) << faults[0].toStdString();
  }
}

TEST(AtlasChecks, EmptyStatesAreFoundOnceAndOnlyWhenShown) {
  Window w;
  // An empty state can be marked in three ways: the name emptyState, the name tableEmpty, or the
  // emptyState property. The first also has a named title inside it, and the two together must
  // count once.
  auto *state = new QWidget;
  state->setObjectName(u"emptyState"_s);
  auto *inside = new QVBoxLayout(state);
  auto *title = new QLabel(u"No invoices yet"_s);
  title->setObjectName(u"emptyTitle"_s);
  inside->addWidget(title);
  auto *hidden = new QLabel(u"No data available in table"_s);
  hidden->setObjectName(u"tableEmpty"_s);
  auto *marked = new QLabel(u"Pick a class to see its report"_s);
  marked->setProperty("emptyState", true);
  auto *other = new QLabel(u"Paid in full"_s);
  other->setObjectName(u"paidNote"_s);
  // The casts give the braced list one element type, which the loop needs. The order matters as
  // well: the results are read by index and expected in the order the widgets were added.
  for (QWidget *x : {state, static_cast<QWidget *>(hidden), static_cast<QWidget *>(marked), static_cast<QWidget *>(other)})
    w.column->addWidget(x);
  w.faults();
  // Hidden after the window is shown, so the label bears a known name and text but is not on
  // screen, and it must drop out of the result.
  hidden->hide();
  const QStringList found = atlas::emptyStates(&w.root);
  ASSERT_EQ(found.size(), 2) << found.join(u"; "_s).toStdString();
  EXPECT_TRUE(found[0].contains(u"No invoices yet"_s));
  EXPECT_TRUE(found[1].contains(u"Pick a class"_s));
}

// Changes one thing at a time and asks again, so each answer can be traced to the line before it.
TEST(AtlasChecks, StillLoadingWhileABusyBarOrAnEndingAnimationRuns) {
  Window w;
  auto *bar = new QProgressBar;
  w.column->addWidget(bar);
  w.faults();
  EXPECT_FALSE(atlas::stillLoading(&w.root));
  // An empty range is Qt's way of showing a busy bar. With the default range the bar above is
  // plain progress and holds nothing up.
  bar->setRange(0, 0);
  EXPECT_TRUE(atlas::stillLoading(&w.root));
  bar->hide();
  EXPECT_FALSE(atlas::stillLoading(&w.root));

  // Parented to the window so that the check can find it. Ten seconds is far longer than the test
  // takes, so it is still running when asked.
  auto *slide = new QVariantAnimation(&w.root);
  slide->setStartValue(0);
  slide->setEndValue(1);
  slide->setDuration(10'000);
  slide->start();
  EXPECT_TRUE(atlas::stillLoading(&w.root));
  slide->setLoopCount(-1); // a spinner never ends, so nobody waits for it
  EXPECT_FALSE(atlas::stillLoading(&w.root));
  slide->stop();
}

// Isolates the filter from Qt's message handling by passing it the texts directly. It covers a
// widget layout warning as well as the painter ones, while a failed network reply must pass, since
// screens are expected to meet those.
TEST(AtlasChecks, PainterWarningsAreFaults) {
  EXPECT_TRUE(atlas::Messages::isFault(u"QPainter::begin: Paint device returned engine == 0, type: 2"_s));
  EXPECT_TRUE(atlas::Messages::isFault(u"QPainter::setPen: Painter not active"_s));
  EXPECT_TRUE(atlas::Messages::isFault(u"QWidget::setLayout: Attempting to set QLayout \"\" on QWidget \"\""_s));
  EXPECT_FALSE(atlas::Messages::isFault(u"QNetworkReply: the server replied 404"_s));
}

TEST(AtlasChecks, UnreachedRoutesAndStaleListEntries) {
  // The first list holds the known routes and the second those that were reached; what remains is
  // the result.
  EXPECT_EQ(atlas::unreachedRoutes({u"/meetings"_s, u"/students"_s}, {u"/students"_s}), QStringList{u"/meetings"_s});

  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  // The format without kinds: the first word is the screen, the rest of the line is the reason,
  // and a line starting with # is skipped.
  file.write("# why each may fail\nprincipal/route-meetings no hub row lists it yet\nparent/home fixed since\n");
  // Closing writes the text out, and the file stays on disk until the object is destroyed, so it
  // can be read by its name.
  file.close();
  QString trouble;
  atlas::Allowed allowed = atlas::Allowed::read(file.fileName(), trouble);
  ASSERT_TRUE(trouble.isEmpty()) << trouble.toStdString();
  EXPECT_EQ(allowed.reasonFor(u"principal/route-meetings"_s), u"no hub row lists it yet"_s);
  EXPECT_FALSE(allowed.reasonFor(u"teacher/home"_s));
  // Asking for a reason is what marks an entry as used, so unused() makes sense only after the
  // lookups. The question about teacher/home matched no entry and marked nothing.
  EXPECT_EQ(allowed.unused(), QStringList{u"parent/home"_s});

  QTemporaryFile bad;
  ASSERT_TRUE(bad.open());
  bad.write("principal/route-meetings\n");
  bad.close();
  atlas::Allowed::read(bad.fileName(), trouble);
  EXPECT_TRUE(trouble.contains(u"needs its reason"_s)) << trouble.toStdString();
}

// An entry of the allow-list excuses the faults of its own kind on its own screen, and goes
// stale on its own when nothing of its kind was found there.
TEST(AtlasChecks, AnAllowListEntryExcusesOnlyItsKind) {
  using atlas::FaultKind;
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write("p/dates dates as digits: as stored\n"
             "p/codes status words: the slug\n"
             "p/scroll one list page: a picker\n"
             "p/route-x unreachable: a graduate's\n"
             "p/squeezed unmended: the card is squeezed\n"
             "p/both dates as digits: as stored\n"
             "p/both status words: the slug\n"
             "p/lab at times: an outside site\n"
             "p/idle at times: an outside site\n");
  file.close();
  QString trouble;
  // The last argument asks for the stricter format, in which the text before the colon names the
  // kind of fault and the reason follows. One screen may then have several entries, as p/both
  // does.
  atlas::Allowed allowed = atlas::Allowed::read(file.fileName(), trouble, true);
  ASSERT_TRUE(trouble.isEmpty()) << trouble.toStdString();
  // The wider kinds are probed too: "unmended" excuses layout but neither other nor unreached,
  // while "at times" excuses both kinds asked of p/lab.
  const struct {
    const char *screen;
    FaultKind kind;
    bool excused;
  } cases[] = {
      {"p/dates", FaultKind::dates, true},        {"p/dates", FaultKind::layout, false},
      {"p/dates", FaultKind::codes, false},       {"p/dates", FaultKind::other, false},
      {"p/codes", FaultKind::codes, true},        {"p/codes", FaultKind::dates, false},
      {"p/scroll", FaultKind::scroll, true},      {"p/scroll", FaultKind::layout, false},
      {"p/route-x", FaultKind::unreached, true},  {"p/route-x", FaultKind::other, false},
      {"p/squeezed", FaultKind::layout, true},    {"p/squeezed", FaultKind::other, false},
      {"p/squeezed", FaultKind::unreached, false}, {"p/both", FaultKind::codes, true},
      {"p/lab", FaultKind::other, true},          {"p/lab", FaultKind::layout, true},
      {"p/elsewhere", FaultKind::dates, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(allowed.reasonFor(QString::fromLatin1(c.screen), c.kind).has_value(), c.excused) << c.screen << " " << int(c.kind);
  // "p/both"'s dates were never excused; "at times" never goes stale
  EXPECT_EQ(allowed.unused(), QStringList{u"p/both dates as digits"_s});
  // One each for dates, codes, scroll, route-x, squeezed, the status words of p/both, and lab. The
  // last was asked twice and counts once; p/idle was not asked for at all, so it is neither used
  // nor stale.
  EXPECT_EQ(allowed.used().size(), 7);
  EXPECT_TRUE(allowed.used().contains(u"p/both status words"_s));

  // what another run needed counts here, entry by entry
  atlas::Allowed again = atlas::Allowed::read(file.fileName(), trouble, true);
  // Keys have the form of the screen, a space and the kind, so a used entry of p/both does not
  // clear the other. Adding that other one leaves nothing stale.
  for (const QString &key : allowed.used()) again.markUsed(key);
  again.markUsed(u"p/both dates as digits"_s);
  EXPECT_TRUE(again.unused().isEmpty()) << again.unused().join(u", "_s).toStdString();

  // Three ways a line is refused: no known kind before the reason, a kind in the wrong letter
  // case, and the same screen and kind entered twice.
  const struct {
    const char *lines, *trouble;
  } bad[] = {
      {"p/x no kind named here\n", "starts with the kind"},
      {"p/x Dates as digits: capitals\n", "starts with the kind"},
      {"p/x dates as digits: one\np/x dates as digits: two\n", "twice"},
  };
  for (const auto &b : bad) {
    QTemporaryFile badFile;
    ASSERT_TRUE(badFile.open());
    badFile.write(b.lines);
    badFile.close();
    // The first two cases expect the same message, so text left from the one before could make the
    // next pass by itself.
    trouble.clear();
    atlas::Allowed::read(badFile.fileName(), trouble, true);
    EXPECT_TRUE(trouble.contains(QString::fromLatin1(b.trouble))) << b.lines << trouble.toStdString();
  }
}


TEST(AtlasChecks, AMeetingIsWrittenOnTheSchoolsClock) {
  // Half past four in UTC is 10:00 am on 8 January at the school's offset.
  const QString instant = u"2027-01-08T04:30:00Z"_s;
  const QDateTime at = QDateTime::fromString(instant, Qt::ISODate);
  const int school = 19800; // +5:30
  const QDateTime local = at.toLocalTime();
  // With equal offsets the right and the wrong text would be the same string, and no check could
  // tell them apart.
  if (local.offsetFromUtc() == school) GTEST_SKIP() << "this computer keeps the school's clock";
  // Writes a 12-hour time with two digits in each part. Hours 0 and 12 both become 12, so midnight
  // gives "12:00 am" and noon "12:00 pm", and 10:00 gives "10:00 am".
  const auto clock = [](const QDateTime &t) -> QString {
    const int h = t.time().hour() % 12 == 0 ? 12 : t.time().hour() % 12;
    return QString::number(h).rightJustified(2, u'0') + u':' + QString::number(t.time().minute()).rightJustified(2, u'0') +
           (t.time().hour() < 12 ? u" am"_s : u" pm"_s);
  };
  // Takes the month name from the C locale, so the computer's own language does not change the
  // text, as in "08 Jan 2027".
  const auto day = [](const QDateTime &t) -> QString {
    return QString::number(t.date().day()).rightJustified(2, u'0') + u' ' + QLocale::c().monthName(t.date().month(), QLocale::ShortFormat) +
           u' ' + QString::number(t.date().year());
  };
  struct Case {
    const char *name;
    QString text;
    bool fault;
  };
  // On a computer keeping UTC the first text reads "08 Jan 2027, 04:30 am" and the second "08 Jan
  // 2027, 10:00 am". The third has the first one's time three days later, so the time alone must
  // not be enough for a fault.
  const Case cases[] = {
      {"the computer's clock", u"About Aditi Rao · "_s + day(local) + u", "_s + clock(local) + u" · 30m"_s, true},
      {"the school's clock", u"About Aditi Rao · "_s + day(at.toOffsetFromUtc(school)) + u", "_s + clock(at.toOffsetFromUtc(school)) + u" · 30m"_s,
       false},
      {"that time on another day", u"Due "_s + day(local.addDays(3)) + u", "_s + clock(local), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.column->addWidget(new QLabel(c.text));
    w.faults();
    const QStringList faults = atlas::clockFaults(&w.root, {instant}, school);
    EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << faults.join(u"; "_s).toStdString();
  }
}
} // namespace

// The same combo box twice, once pressed to 12 px and once at the height it asks for, so the fault
// can come only from the height.
TEST(AtlasChecks, AFieldSquashedBelowItsOwnHeight) {
  for (const bool squashed : {true, false}) {
    SCOPED_TRACE(squashed);
    Window w;
    auto *role = new QComboBox;
    role->setObjectName(u"memberRole"_s);
    role->addItem(u"Teacher"_s);
    if (squashed) role->setFixedHeight(12);
    w.column->addWidget(role);
    // Takes up the rest of the 600 px, so the layout does not hand spare height to the combo box.
    w.column->addStretch(1);
    w.faults();
    const QStringList faults = atlas::heightFaults(&w.root);
    ASSERT_EQ(faults.size(), squashed ? 1 : 0) << faults.join(u"; "_s).toStdString();
    if (squashed)
      EXPECT_TRUE(faults[0].contains(u"memberRole is squashed: 12 px high"_s)) << faults[0].toStdString();
  }
}

TEST(AtlasChecks, AMessageOverAControlOrTheLineItSpeaksOf) {
  // a form whose sentence is placed by hand over its button, then beside it
  Window w;
  // Without a layout the children stay where they are put. The button covers y 200 to 240 and the
  // sentence 190 to 220, so they share 20 px; the receipt line, at 20 to 50, is clear of both.
  auto *form = new QWidget;
  form->setFixedHeight(300);
  auto *save = new QPushButton(u"Save"_s, form);
  save->setObjectName(u"submit"_s);
  save->setGeometry(10, 200, 120, 40);
  auto *problem = new QLabel(u"Enter a valid email address."_s, form);
  problem->setObjectName(u"problem"_s);
  problem->setGeometry(10, 190, 300, 30);
  auto *line = new QLabel(u"Receipt RCP/2026/000009 · ₹500"_s, form);
  line->setObjectName(u"receiptLine"_s);
  line->setGeometry(10, 20, 300, 30);
  w.column->addWidget(form);
  w.faults();
  QStringList faults = atlas::messageFaults(&w.root);
  ASSERT_EQ(faults.size(), 1) << faults.join(u"; "_s).toStdString();
  EXPECT_TRUE(faults[0].contains(u"lies over QPushButton submit"_s)) << faults[0].toStdString();
  save->setEnabled(false);
  EXPECT_TRUE(atlas::messageFaults(&w.root).isEmpty())
      << "a button that cannot be pressed is not hidden from use";
  // Enabled again first, so that the move alone clears the fault. At 150 the sentence ends at 180,
  // 20 px above the button.
  save->setEnabled(true);
  problem->move(10, 150);
  EXPECT_TRUE(atlas::messageFaults(&w.root).isEmpty())
      << atlas::messageFaults(&w.root).join(u"; "_s).toStdString();

  // the snack bar keeps clear of the button and of the line it speaks of
  showStickySnack(line, u"Collected ₹500 from Asha"_s, u"Print receipt"_s, [] {});
  QCoreApplication::processEvents();
  faults = atlas::messageFaults(&w.root);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
  // The bar is looked for among the window's direct children, since it lies over the whole window
  // and not inside the form that holds the line.
  auto *bar = w.root.findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(bar);
  bar->move(line->mapTo(&w.root, QPoint(0, 0))); // put back over the line
  faults = atlas::messageFaults(&w.root);
  // The bar may cover more than the line from its new place, so the number of faults is left open
  // and the joined text is searched.
  ASSERT_FALSE(faults.isEmpty());
  EXPECT_TRUE(faults.join(u"; "_s).contains(u"lies over the line it speaks of, QLabel receiptLine"_s))
      << faults.join(u"; "_s).toStdString();
  hideSnack(line);
}

// Puts the same message in three places: above the sheet, beneath it, and as a label inside it.
// Only the first may pass.
TEST(AtlasChecks, ASheetsMessageShowsAboveItAndTheErrorStateStaysWhole) {
  Window w;
  w.faults();
  BottomSheet sheet(&w.root, 0.6);
  auto *col = new QVBoxLayout(sheet.body());
  auto *days = new QLabel(u"2 days"_s);
  days->setObjectName(u"dayCount"_s);
  col->addWidget(days);
  auto *submit = new QPushButton(u"Submit"_s);
  submit->setObjectName(u"submit"_s);
  col->addWidget(submit);
  sheet.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(atlas::mainButton(&sheet), submit);
  showSnack(&sheet, u"These dates overlap a leave you already applied for."_s);
  QCoreApplication::processEvents();
  QStringList faults = atlas::errorStateFaults(&sheet);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
  auto *above = w.root.findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(above && above->isVisible()) << "the message shows on the window beneath, above the sheet";
  // Both sides are in screen coordinates, as the bar belongs to the window and the sheet is a
  // window of its own. The bar's foot may touch the sheet's top but not go below it.
  EXPECT_LE(above->mapToGlobal(QPoint(0, above->height())).y(), sheet.frameGeometry().top());

  // a message left under the sheet, or inside it over its button, is a fault
  above->move(above->x(), w.root.height() - above->height());
  faults = atlas::messageFaults(&sheet);
  ASSERT_EQ(faults.size(), 1) << faults.join(u"; "_s).toStdString();
  EXPECT_TRUE(faults[0].contains(u"lies under"_s)) << faults[0].toStdString();
  // Takes the misplaced bar away, so the single fault expected next can come only from the label.
  hideSnack(&sheet);
  auto *inside = new QLabel(u"Could not save: held"_s, sheet.body());
  inside->setObjectName(u"problem"_s);
  // Both are children of the sheet's body, so the button's geometry can be used as it is and
  // covers it exactly. The label is in no layout and its parent is already visible, hence the
  // explicit show.
  inside->setGeometry(submit->geometry());
  inside->show();
  faults = atlas::errorStateFaults(&sheet);
  ASSERT_EQ(faults.size(), 1) << faults.join(u"; "_s).toStdString();
  EXPECT_TRUE(faults[0].contains(u"lies over QPushButton submit"_s));
}

TEST(AtlasChecks, ASuccessOrBannerCoveringOrCutAndAButtonPushedAway) {
  // each case lays out a small window that shows one fault; `fault` is what the check says
  struct Case {
    const char *name;
    std::function<void(QWidget &window)> build;
    const char *fault; // nothing: no fault
  };
  // Fills the window's foot, from y 540 to 600 over the full width. Children added to a window
  // already on screen stay hidden until shown.
  const auto bottomButton = [](QWidget &window) {
    auto *save = new QPushButton(u"Save register · 32 marks"_s, &window);
    save->setObjectName(u"saveRegister"_s);
    save->setGeometry(0, 540, 390, 60);
    save->show();
    return save;
  };
  const Case cases[] = {
      {"a success snack over the page's enabled button",
       [&](QWidget &window) {
         QPushButton *save = bottomButton(window);
         save->setEnabled(false); // as it is while saving
         showSnack(&window, u"Attendance saved for 8-A"_s);
         QCoreApplication::processEvents();
         save->setEnabled(true);
         // where the snack lay before it moved off the button given back
         auto *bar = window.findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
         // From 550 the bar lies over the button's 540 to 600. It is moved after the events have
         // run, so it does not get the chance to step aside before the check.
         bar->move(bar->x(), 550);
       },
       "the message \"Attendance saved for 8-A\" lies over QPushButton saveRegister"},
      {"the same snack left where the bar placed it",
       [&](QWidget &window) {
         QPushButton *save = bottomButton(window);
         save->setEnabled(false);
         showSnack(&window, u"Attendance saved for 8-A"_s);
         // Enabled before the events run, in contrast to the case above, so the bar can react to
         // the button and is judged where it chose to be.
         save->setEnabled(true);
         QCoreApplication::processEvents();
       },
       nullptr},
      {"a saved banner cut by the window's edge",
       [](QWidget &window) {
         auto *banner = new QLabel(u"Settings saved"_s, &window);
         banner->setObjectName(u"savedBanner"_s);
         // Reaches from 200 to 500 in a window 390 wide, so 190 of its 300 px show and the full
         // height of 30 does.
         banner->setGeometry(200, 20, 300, 30);
         banner->show();
       },
       "the message \"Settings saved\" is cut: 190 × 30 px of its 300 × 30 show"},
      {"a banner whose wrapped text needs more lines than it has",
       [](QWidget &window) {
         auto *banner = new QLabel(u"Fee reminders went to 42 families; 3 had no phone number and were left out of the run."_s, &window);
         banner->setObjectName(u"successBanner"_s);
         banner->setWordWrap(true);
         // The text wraps to several lines at 200 px, and the label is only 20 high. It lies
         // wholly inside the window, so the missing height is its only fault.
         banner->setGeometry(10, 20, 200, 20);
         banner->show();
       },
       "px high and has 20"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A bare widget in place of Window, because the cases set their geometry by hand and a layout
    // would get in the way.
    QWidget window;
    window.resize(390, 600);
    window.show();
    c.build(window);
    const QStringList faults = atlas::messageFaults(&window);
    if (!c.fault) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
    } else {
      ASSERT_EQ(faults.size(), 1) << faults.join(u"; "_s).toStdString();
      EXPECT_TRUE(faults[0].contains(QString::fromUtf8(c.fault))) << faults[0].toStdString();
    }
    hideSnack(&window);
  }

  // a long form at 1280 × 800 scrolled to its Save; the error banner shows above it
  for (const bool keptInSight : {false, true}) {
    SCOPED_TRACE(keptInSight);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    auto *form = new QVBoxLayout(page);
    auto *fields = new QLabel(u"Fields"_s);
    // Twice the window's height, so the page has to scroll and Save shows only near the end.
    fields->setFixedHeight(1600);
    form->addWidget(fields);
    auto *banner = new QLabel(u"Enter the student's date of birth."_s);
    banner->setObjectName(u"admissionError"_s);
    banner->setFixedHeight(60);
    // While hidden it takes no room in the layout. Shown, it adds its 60 px and the spacing above
    // Save, which is 44 high, and with the scroll position unchanged Save slides out below the
    // edge.
    banner->hide();
    form->addWidget(banner);
    auto *save = new QPushButton(u"Save student"_s);
    save->setObjectName(u"saveStudent"_s);
    save->setProperty("kind", u"filled"_s);
    save->setFixedHeight(44);
    form->addWidget(save);
    QScrollArea *scroll = readableScroll(page, 1100);
    column->addWidget(scroll);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    // The bar's maximum is known only once the window is shown and laid out, so the events must
    // have run before this.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // The check to come is about a button that was in sight when pressed; without this the rest
    // would prove nothing.
    ASSERT_TRUE(atlas::wholeInSight(save));
    banner->show();
    if (keptInSight) keepInSight(banner, save);
    QCoreApplication::processEvents();
    // A second pass for what the first one sets off, such as a scroll that can follow only after
    // the new layout.
    QCoreApplication::processEvents();
    // Both turns show the same banner over the same button, and only the call to keepInSight
    // differs between them.
    const QStringList faults = atlas::pushedFaults(save);
    if (keptInSight) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
    } else {
      ASSERT_EQ(faults.size(), 1);
      EXPECT_TRUE(faults[0].contains(u"saveStudent \"Save student\", in sight when pressed, is pushed past the window's edge"_s))
          << faults[0].toStdString();
    }
    EXPECT_EQ(atlas::reachFaults(&window).isEmpty(), true) << "a page that scrolls keeps it in reach all the same";
  }
}

// An ellipsis at the end of a text may mean it was shortened on purpose and fits, as one label
// case above has it. Here the text has one of its own and is squeezed as well, so the ellipsis
// must not excuse it.
TEST(AtlasChecks, AButtonWhoseOwnTextEndsInAnEllipsisIsStillCut) {
  // the family's pay button names the invoice cut short by its own rule, then is squeezed on a phone
  for (const bool twoLines : {false, true}) {
    SCOPED_TRACE(twoLines);
    Window w;
    auto *pay = new QPushButton(u"Pay ₹30,000 · Tuition Fee — Ter…"_s);
    pay->setObjectName(u"familyPay"_s);
    // Together with the ignored size policy this lets the layout shrink the button below its text,
    // which the button's own size hint would otherwise prevent.
    pay->setMinimumWidth(1);
    pay->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (twoLines) twoLineButton(pay);
    auto *row = new QHBoxLayout;
    row->addWidget(pay);
    // Leaves the button at most 150 of the 390 px, too little for its text on one line. The second
    // turn has the same width, and twoLineButton alone clears the fault.
    row->addSpacing(240);
    w.column->addLayout(row);
    w.column->addStretch(1);
    const QStringList faults = w.faults();
    if (twoLines) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
    } else {
      ASSERT_EQ(faults.size(), 1) << faults.join(u"; "_s).toStdString();
      EXPECT_TRUE(faults[0].contains(u"familyPay"_s) && faults[0].contains(u"is cut"_s)) << faults[0].toStdString();
    }
  }
}
