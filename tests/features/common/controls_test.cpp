/*
 * Exercises the shared controls one by one: pickers, tables, tiles, rows, buttons, chips, notes
 * and the theme. Layout tests give a control a width, let it lay itself out, then compare geometry
 * or text, often with widths measured from the font in use so that they hold whatever font is
 * installed. Three rules recur: text wraps or shrinks before it is cut, a narrow place does not
 * push a control past its edge, and the accessible name keeps the full text whatever is drawn.
 */
#include "core/net/api_error.h"
#include "features/common/clamp_text.h"
#include "features/common/cp_kit.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/common/wrap_check.h"
#include "features/common/wrap_copy_text.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QTableWidget>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kavrel;

TEST(KvPicker, HintRules) {
  const std::vector<Choice> two = {{u"a"_s, u"Alpha"_s}, {u"b"_s, u"Beta"_s}};
  // The id "zz" matches no choice, so the hint is shown instead of a raw id and nothing counts as
  // selected; the user can still open the list and pick.
  KvPicker unknown({.label = u"Class"_s, .value = u"zz"_s, .choices = two, .onChanged = [](QString) {}});
  EXPECT_EQ(unknown.shownText(), u"Select…"_s);
  EXPECT_FALSE(unknown.selectedId());
  EXPECT_TRUE(unknown.isPickable());

  KvPicker known({.label = u"Class"_s, .value = u"b"_s, .choices = two});
  EXPECT_EQ(known.shownText(), u"Beta"_s);
  EXPECT_FALSE(known.combo()->openable); // no onChanged: it cannot be opened

  // With no choices there is nothing to open, even though a handler is given.
  KvPicker empty({.label = u"Class"_s, .onChanged = [](QString) {}});
  EXPECT_EQ(empty.shownText(), u"Nothing to choose from yet"_s);
  EXPECT_FALSE(empty.isPickable());
  EXPECT_FALSE(empty.combo()->isEnabled());
  EXPECT_FALSE(empty.combo()->openable);

  KvPicker emptyHinted({.label = u"Class"_s, .emptyHint = u"Add a class first"_s});
  EXPECT_EQ(emptyHinted.shownText(), u"Add a class first"_s);

  KvPicker off({.label = u"Class"_s, .choices = two, .hint = u"Pick one"_s, .enabled = false});
  EXPECT_EQ(off.shownText(), u"Pick one"_s);
  EXPECT_FALSE(off.isPickable());
  // The emptyHint also speaks for a picker that is switched off, although it has choices, so a
  // form can say why it is locked.
  KvPicker offHinted({.label = u"Class"_s, .choices = two, .emptyHint = u"Locked"_s, .enabled = false});
  EXPECT_EQ(offHinted.shownText(), u"Locked"_s);
}

// A long hint gives way as a long choice does: two pickers showing one still share a phone's row.
TEST(KvPicker, ALongHintSetsNoWidthOfItsOwn) {
  const QString longHint = u"No sessions — add one under Academic Sessions first"_s;
  // Both label positions are tried, as the rule has to hold in either layout.
  for (const bool above : {false, true}) {
    KvPicker shortHinted({.label = u"Class"_s, .emptyHint = u"—"_s, .labelAbove = above});
    KvPicker longHinted({.label = u"Class"_s, .emptyHint = longHint, .labelAbove = above});
    // A hint of one dash and a long one ask for the same minimum, so the text has no part in it.
    // The preferred width below still grows to hold the whole hint.
    EXPECT_EQ(longHinted.combo()->minimumSizeHint().width(), shortHinted.combo()->minimumSizeHint().width()) << above;
    EXPECT_GE(longHinted.combo()->sizeHint().width(), longHinted.combo()->fontMetrics().horizontalAdvance(longHint)) << above; // where there is room
    EXPECT_LT(longHinted.minimumSizeHint().width(), longHinted.combo()->fontMetrics().horizontalAdvance(longHint) / 2) << above;
    EXPECT_EQ(longHinted.shownText(), longHint); // cut only where it is drawn
  }
  QWidget row;
  auto *line = new QHBoxLayout(&row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new KvPicker({.label = u"Class"_s, .emptyHint = longHint}));
  line->addWidget(new KvPicker({.label = u"Section"_s, .emptyHint = u"Pick a class first"_s}));
  // The two minimums and the spacing between them must fit together, which a minimum that followed
  // the long hint would break.
  EXPECT_LE(row.minimumSizeHint().width(), 358);
}

TEST(KvPicker, ChoosingReportsTheId) {
  QString chosen;
  KvPicker picker({.label = u"Section *"_s,
                   .choices = {{u"7"_s, u"Seven"_s}, {u"8"_s, u"Eight"_s}},
                   .onChanged = [&](QString id) { chosen = id; },
                   .labelAbove = true});
  // The star in the label is read out as a word, not as a sign.
  EXPECT_EQ(picker.combo()->accessibleName(), u"Section, required"_s);
  // The signal is sent directly, with no popup opened: index 1 is Eight, so the id reported must
  // be "8" and not the index or the text.
  Q_EMIT picker.combo()->activated(1);
  EXPECT_EQ(chosen, u"8"_s);

  QString text;
  // Here the option's text is its own id, so the handler gets "T1" as shown.
  KvChoice choice(
      {.label = u"Term"_s, .value = u"T2"_s, .options = {u"T1"_s, u"T2"_s}, .onChanged = [&](QString t) {
         text = t;
       }});
  EXPECT_EQ(choice.shownText(), u"T2"_s);
  Q_EMIT choice.combo()->activated(0);
  EXPECT_EQ(text, u"T1"_s);
  // A value outside the options leaves the text empty, where KvPicker would show its hint.
  KvChoice stray({.label = u"Term"_s, .value = u"T9"_s, .options = {u"T1"_s}});
  EXPECT_EQ(stray.shownText(), u""_s);
}

TEST(KvTable, ShortAndLongRows) {
  // The header sets the number of columns: a short row is filled with empty cells, and the cell
  // "extra" has no column and is dropped.
  KvTable t({u"Name"_s, u"Class"_s}, {{u"Asha"_s}, {u"Ravi"_s, u"5"_s, u"extra"_s}});
  ASSERT_TRUE(t.table());
  EXPECT_EQ(t.table()->columnCount(), 2);
  EXPECT_EQ(t.cell(0, 0), u"Asha"_s);
  EXPECT_EQ(t.cell(0, 1), u""_s);
  EXPECT_EQ(t.cell(1, 1), u"5"_s);
  EXPECT_EQ(t.table()->horizontalHeaderItem(1)->text(), u"Class"_s);

  // With no rows the table widget is not made at all, so callers must expect table() to be null.
  KvTable none({u"Name"_s}, {});
  EXPECT_FALSE(none.table());
  ASSERT_TRUE(none.emptyLabel());
  EXPECT_EQ(none.emptyLabel()->text(), u"No data available in table"_s);
}

TEST(KvTable, ALongWideTableScrollsSidewaysByABarAboveItsRows) {
  const QStringList columns{u"Receipt No"_s, u"Date"_s, u"Student"_s, u"Admission No"_s, u"Class"_s,
                            u"Fee"_s,        u"Amount"_s, u"Method"_s, u"Reference"_s};
  // 400 rows make the table far taller than its 800 pixel place, so a scroll bar at its foot would
  // be out of sight.
  QList<QStringList> rows;
  for (int i = 0; i < 400; ++i)
    rows << QStringList{u"RCP/2026/%1"_s.arg(i), u"2027-01-02"_s, u"Ishaan Tiwari"_s, u"ADM20150478"_s, u"Class 12 A"_s,
                        u"Tuition Fee — Term 3"_s, u"₹12,400"_s, u"UPI"_s, u"UTR 4021 8830 1122"_s};
  QWidget place;
  auto *box = new QVBoxLayout(&place);
  auto *wide = new KvTable(columns, rows);
  auto *narrow = new KvTable({u"Name"_s, u"Class"_s}, {{u"Asha"_s, u"5"_s}});
  box->addWidget(wide);
  box->addWidget(narrow);
  place.resize(600, 800);
  place.show();
  // Positions and the bar's visibility are settled by queued layout events, which have to run
  // before anything is measured.
  QApplication::processEvents();
  QTableWidget *table = wide->table();
  EXPECT_LE(table->width(), 600); // inside its place
  // the bar is above the first row, in sight wherever the rows end
  ASSERT_TRUE(wide->sideways()->isVisible());
  EXPECT_LT(wide->sideways()->geometry().bottom(), table->geometry().top() + table->rowHeight(0));
  EXPECT_LT(wide->sideways()->mapTo(&place, QPoint()).y(), 120);
  // Moving the bar above the rows must move the table's own horizontal scroll position, which the
  // next check reads.
  wide->sideways()->setValue(wide->sideways()->maximum());
  const int last = table->columnCount() - 1;
  EXPECT_GT(table->horizontalScrollBar()->value(), 0);
  // At the far end the right edge of the last column lies within the viewport, so no part of it is
  // out of reach.
  EXPECT_LE(table->columnViewportPosition(last) + table->columnWidth(last), table->viewport()->width()) << "Reference in reach";
  // a table that fits shows no bar, and every row either way
  EXPECT_FALSE(narrow->sideways()->isVisible());
  // The table is as tall as all its rows and leaves scrolling down to the page around it.
  EXPECT_GE(table->viewport()->height(), 400 * table->rowHeight(0));
}

TEST(KpiRow, FourALineAbove520Points) {
  QList<QWidget *> tiles;
  for (int i = 0; i < 5; ++i)
    tiles << new KpiTile(u"Students"_s, QString::number(i));
  KpiRow row(tiles);
  row.show();
  row.resize(520, row.layout()->heightForWidth(520));
  // At 520 the line holds two tiles with a gap of 8: (520 - 8) / 2 = 256, so the second starts at
  // 264.
  EXPECT_EQ(tiles[0]->width(), 256);
  EXPECT_EQ(tiles[1]->x(), 264);
  EXPECT_GT(tiles[2]->y(), tiles[1]->y()); // 2 a line
  EXPECT_EQ(tiles[2]->y(), tiles[0]->height() + 8);

  row.resize(521, row.layout()->heightForWidth(521));
  EXPECT_EQ(tiles[3]->y(), tiles[0]->y()); // 4 a line
  // One pixel more gives four tiles and three gaps: (521 - 24) / 4 = 124.25, cut to 124. The fifth
  // tile starts a new line at the left edge.
  EXPECT_EQ(tiles[0]->width(), 124);
  EXPECT_GT(tiles[4]->y(), tiles[0]->y());
  EXPECT_EQ(tiles[4]->x(), 0);
}

namespace {
// A stacking row on `host` holding a button for each text.
QList<QPushButton *> stackingRowOf(QWidget &host, int stackBelow, const QStringList &texts) {
  // The layout is put on the host before the buttons are added, so they become the host's children
  // at once and are deleted with it.
  auto *row = new StackingRow(stackBelow);
  host.setLayout(row);
  QList<QPushButton *> buttons;
  for (const QString &t : texts) {
    buttons << new QPushButton(t);
    row->addWidget(buttons.back());
  }
  return buttons;
}
} // namespace

TEST(StackingRow, ChoosesFromTheWidthOfItsFirstLayout) {
  // a phone's row is laid out stacked at once, never first side by side past the edge
  struct Case { int width; bool stacked; };
  // The limit itself is not stacked: 499 stacks and 500 stands side by side.
  const Case cases[] = {{340, true}, {499, true}, {500, false}, {900, false}};
  for (const Case &c : cases) {
    QWidget host;
    const auto b = stackingRowOf(host, 500, {u"Generate"_s, u"Process Payment"_s});
    // The width is set before the first show, so the very first layout has to choose correctly.
    host.resize(c.width, host.layout()->heightForWidth(c.width));
    host.show();
    EXPECT_EQ(b[1]->y() > b[0]->y(), c.stacked) << c.width;
    // QRect's right() is left + width - 1, so the last pixel inside the host is c.width - 1.
    EXPECT_LE(b[1]->geometry().right(), c.width - 1) << c.width;
    EXPECT_EQ(b[1]->width() == c.width, c.stacked) << c.width;
    EXPECT_GE(host.height(), b[1]->geometry().bottom()) << c.width;
  }
  // stacked, it asks no more room than its widest item
  QWidget host;
  const auto b = stackingRowOf(host, 500, {u"Process Payment"_s, u"Go"_s});
  // The minimum is that of the widest item alone; side by side it would be the sum of both, and a
  // narrow page would be forced wider.
  EXPECT_EQ(host.layout()->minimumSize().width(), b[0]->minimumSizeHint().width());
}

TEST(StackingRow, StacksWhereAShareCannotHoldItsText) {
  QWidget host;
  const auto b = stackingRowOf(host, 100, {u"A text that needs far more than half the row"_s, u"B"_s});
  // The row is well above its limit of 100, yet half of it cannot hold the first text: its full
  // width plus 20 leaves each share too narrow, so the row stacks all the same.
  const int w = b[0]->sizeHint().width() + 20;
  host.resize(w, host.layout()->heightForWidth(w));
  host.show();
  EXPECT_GT(b[1]->y(), b[0]->y());
}

TEST(WrapCheck, ItsTextWrapsInsteadOfPassingTheEdge) {
  WrapCheck check(u"Tell families when the bus is near"_s);
  const int one = check.sizeHint().height();
  // The minimum has to be well below one full line, or the layout would not give the box a width
  // at which it wraps.
  EXPECT_LT(check.minimumSizeHint().width(), check.sizeHint().width() / 2);
  EXPECT_GT(check.heightForWidth(check.sizeHint().width() / 2), one);
  EXPECT_EQ(check.heightForWidth(check.sizeHint().width()), one);
  check.show();
  check.resize(check.sizeHint().width() / 2, check.heightForWidth(check.sizeHint().width() / 2));
  // The click lands in the bottom right corner, away from the box and below the first line, where
  // a plain check box might not react.
  QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(check.width() - 4, check.height() - 4));
  EXPECT_TRUE(check.isChecked()); // its second line toggles it too
  // Screen readers must get the sentence in one piece, however it is broken on screen.
  QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(&check);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->text(QAccessible::Name), u"Tell families when the bus is near"_s);
}

TEST(WrapButton, TakesTwoLinesOnlyWhereOneDoesNotFit) {
  QWidget host;
  auto *col = new QVBoxLayout(&host);
  col->setContentsMargins(0, 0, 0, 0);
  auto *button = new WrapButton(u"Start from a blank question"_s);
  button->setProperty("kind", u"outlined"_s);
  col->addWidget(button, 0, Qt::AlignLeft);
  const int one = button->sizeHint().width();
  EXPECT_LT(host.minimumSizeHint().width(), one);
  struct Case { int width; bool broken; };
  // Both widths are taken from the one-line width: 40 more leaves room to spare, and 20 less
  // forces the break.
  for (const Case c : {Case{one + 40, false}, Case{one - 20, true}}) {
    host.resize(c.width, host.layout()->heightForWidth(c.width));
    host.show();
    QApplication::processEvents();
    // The break is a line feed put into the button's text, so code that reads text() may find one
    // there. That is also why the accessible name is checked at the end: it must stay as first
    // given.
    EXPECT_EQ(button->text().contains(u'\n'), c.broken) << c.width;
    EXPECT_LE(button->geometry().right(), c.width - 1) << c.width;
    for (const QString &line : button->text().split(u'\n'))
      EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->width()) << c.width;
  }
  EXPECT_EQ(button->accessibleName(), u"Start from a blank question"_s);
}

// Too long for two whole lines: the first line keeps every word it holds (the amount), and only
// the second ends in "…"; a label that fits stays one line.
TEST(TwoLineButton, KeepsTheFrontWholeWhenTwoLinesCannotHoldAll) {
  const QString label = u"Pay ₹30,000 · Tuition and Transport Fee for the whole of Term 2 of 2026-27"_s;
  QPushButton button(label);
  twoLineButton(&button);
  button.show();
  const QFontMetrics fm = button.fontMetrics();
  struct Case { int width; int lines; bool whole; };
  // The widths are measured from the label: all of it plus 60 fits on one line, three fifths plus
  // 40 gives two lines that together hold it, and room for only "Pay ₹30,000 · Tuition" forces a
  // cut.
  for (const Case c : {Case{fm.horizontalAdvance(label) + 60, 1, true}, Case{fm.horizontalAdvance(label) * 3 / 5 + 40, 2, true},
                       Case{fm.horizontalAdvance(u"Pay ₹30,000 · Tuition"_s) + 40, 2, false}}) {
    SCOPED_TRACE(c.width);
    button.resize(c.width, 60);
    const QStringList lines = button.text().split(u'\n');
    EXPECT_EQ(lines.size(), c.lines);
    // The line break stands in for a space, so joining the lines with a space gives the label back
    // exactly when nothing was cut.
    EXPECT_EQ(lines.join(u' ') == label, c.whole) << button.text().toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"Pay ₹30,000"_s)) << button.text().toStdString();
    if (!c.whole) EXPECT_TRUE(lines.last().endsWith(u"…"_s)) << button.text().toStdString();
  }
  // What is spoken stays whole even in the last case, where the drawn text was cut.
  EXPECT_EQ(button.accessibleName(), label);
}

// A floating button keeps a band of its own at the screen's foot: the page above it scrolls, but
// never under it, at a laptop's size or a phone's; hidden, it gives the band back.
TEST(FloatingButton, NoPageScrollsUnderIt) {
  QWidget screen;
  auto *column = new QVBoxLayout(&screen);
  column->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(&screen);
  scroll->setWidgetResizable(true);
  auto *page = new QWidget;
  auto *cards = new QVBoxLayout(page);
  // Thirty cards are taller than the screen, so the page really scrolls and could run under the
  // button.
  for (int i = 0; i < 30; ++i) cards->addWidget(new QLabel(u"Invoice card"_s));
  scroll->setWidget(page);
  column->addWidget(scroll);
  // The button is added once the screen has its layout and content, and it has to take its band
  // out of that layout.
  QPushButton *add = addFloatingButton(&screen, u"plus"_s, u"Raise a bill"_s, u"raise"_s);
  screen.show();
  for (const QSize size : {QSize(1280, 800), QSize(390, 800)}) {
    SCOPED_TRACE(size.width());
    screen.resize(size);
    QApplication::processEvents();
    // The viewport is mapped into the screen's coordinates, since its own rectangle starts at 0,0
    // and could not be compared with the button's.
    const QRect viewport(scroll->viewport()->mapTo(&screen, QPoint()), scroll->viewport()->size());
    EXPECT_TRUE(screen.rect().contains(add->geometry()));
    EXPECT_FALSE(viewport.intersects(add->geometry()));
    // Not overlapping is not enough: a gap of at least 8 has to remain between the page and the
    // button.
    EXPECT_GE(add->geometry().top() - viewport.bottom(), 8);
  }
  add->hide();
  QApplication::processEvents();
  // With the button hidden the scroll area reaches the last row of pixels, which is height - 1
  // because bottom() is inclusive.
  EXPECT_EQ(scroll->geometry().bottom(), screen.height() - 1);
  add->show();
  QApplication::processEvents();
  EXPECT_LT(scroll->geometry().bottom(), add->geometry().top());
}

// An address is one long word: it breaks inside it onto as many lines as it needs, is never cut,
// and what the user selects and copies is the address itself, with no break or "…" in it.
TEST(WrapCopyText, ALongAddressWrapsAndStaysSelectableWhole) {
  const QString address = u"https://st-xaviers-higher-secondary-school-of-the-holy-name.kavrel.example"_s;
  QWidget host;
  auto *column = new QVBoxLayout(&host);
  auto *text = new WrapCopyText(address);
  column->addWidget(text);
  column->addStretch(1);
  EXPECT_EQ(text->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  EXPECT_NE(text->focusPolicy(), Qt::NoFocus); // the keyboard reaches it to select
  const QFontMetrics fm(text->font());
  // The host gets about a third of the address's width, so at least three lines are needed and the
  // height check below means something.
  host.resize(fm.horizontalAdvance(address) / 3 + 20, 400);
  host.show();
  QApplication::processEvents();
  EXPECT_GE(text->height(), fm.lineSpacing() * 3); // three lines at least, all shown
  EXPECT_LE(text->width(), host.width());
  // The wrapping lives in the layout and not in the text, unlike WrapButton, which writes line
  // feeds into its label. A break in the document would be copied along with the address.
  EXPECT_EQ(text->document()->toPlainText(), address);
  text->selectAll();
  // Qt returns a paragraph break in selected text as a special separator character, so an exact
  // match also rules that out.
  EXPECT_EQ(text->textCursor().selectedText(), address);
  // markup in it is shown as typed
  WrapCopyText marked(u"<b>s1</b>.example"_s);
  EXPECT_EQ(marked.toPlainText(), u"<b>s1</b>.example"_s);
}

TEST(KpiTile, ALongFigureTakesASmallerTypeBeforeItIsCut) {
  struct Case { QString value; int width; bool whole; };
  const Case cases[] = {
      {u"₹3,21,82,000"_s, 170, true},           // a phone's two tiles a line: smaller, whole
      {u"504"_s, 170, true},                     // short: as it was
      {u"₹3,21,82,00,000.00 and more"_s, 120, false}, // too long even so: "…"
  };
  for (const Case &c : cases) {
    KpiTile tile(u"Billed"_s, c.value);
    tile.show();
    tile.resize(c.width, 100);
    const QLabel *value = tile.valueLabel();
    EXPECT_EQ(value->text() == c.value, c.whole) << value->text().toStdString();
    if (!c.whole) EXPECT_TRUE(value->text().endsWith(u"…"_s));
    // The figure has to leave 24 pixels of the tile's width free, whether it was made smaller or
    // cut.
    EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), c.width - 24);
    // A figure that fits keeps the full heading size; shrinking is for those that do not.
    if (c.value == u"504"_s) EXPECT_EQ(value->font(), kvHeadFont(Kv::head(19)));
  }
}

TEST(PlatformRow, ALongTitleTakesTwoLinesBeforeItIsCut) {
  const QString title = u"Tuition Fee — Term 2 2026-27"_s;
  PlatformRow row({.title = title, .subtitle = u"₹30,000 · paid ₹0 · due ₹30,000 · by 31 Oct"_s});
  row.show();
  const QFontMetrics fm(row.titleLabel()->font());
  // Two thirds of the title's width cannot hold it on one line but can on two. The extra 100
  // allows for the rest of the row.
  row.resize(fm.horizontalAdvance(title) * 2 / 3 + 100, 120); // room for the title on two lines
  QApplication::processEvents();
  EXPECT_EQ(row.titleLabel()->text(), title); // wrapped, not cut
  EXPECT_GT(row.titleLabel()->height(), fm.lineSpacing());
  // The tooltip appears only when text is lost, so a title that is merely wrapped has none.
  EXPECT_TRUE(row.titleLabel()->toolTip().isEmpty());
  row.resize(fm.horizontalAdvance(u"Tuition"_s) + 100, 120); // not even two lines
  QApplication::processEvents();
  EXPECT_TRUE(row.titleLabel()->text().endsWith(u"…"_s)) << row.titleLabel()->text().toStdString();
  // Once the title is cut, the tooltip and the accessible name carry it in full.
  EXPECT_EQ(row.titleLabel()->toolTip(), title);
  EXPECT_EQ(row.titleLabel()->accessibleName(), title);
}

TEST(KvIcons, AnIconAskedForAtNoSizePaintsNothingAndWarnsNothing) {
  // The list is static because Qt's message handler is a plain function pointer, so the lambda
  // cannot capture anything. It is cleared in case the test is repeated in the same process.
  static QStringList warned;
  warned.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { warned << m; });
  EXPECT_TRUE(kvPixmap(KvIcon::search, Kv::muted, 0).isNull());
  EXPECT_TRUE(kvKeyPixmap(u"search"_s, Qt::black, 0, 2.0).isNull());
  // A normal size still gives a picture, so the null results above come from the size and not from
  // a missing icon.
  EXPECT_FALSE(kvPixmap(KvIcon::search, Kv::muted, 24).isNull());
  // The handler serves the whole process, so the previous one goes back before the result is
  // checked.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(warned.isEmpty()) << warned.join(u"; "_s).toStdString();
}

TEST(StarredCaption, RequiredStarAndSpokenLabel) {
  // A caption made without a parent belongs to the caller, hence the unique_ptr.
  std::unique_ptr<QLabel> starred(starredCaption(u"Class *"_s));
  EXPECT_EQ(starred->accessibleName(), u"Class, required"_s);
  EXPECT_TRUE(starred->text().startsWith(u"Class<span"_s));
  EXPECT_TRUE(starred->text().contains(u"#e11d48"_s));
  // Only a star at the end marks a required field; one inside a word is ordinary text.
  std::unique_ptr<QLabel> plain(starredCaption(u"Cl*ass"_s));
  EXPECT_EQ(plain->text(), u"Cl*ass"_s);
  EXPECT_EQ(plain->accessibleName(), u"Cl*ass"_s);
  std::unique_ptr<QLabel> escaped(starredLabel(u"<b>"_s, true));
  // The label is rich text for the sake of its coloured star, so the caption has to be escaped or
  // its tags would be read as markup.
  EXPECT_TRUE(escaped->text().startsWith(u"&lt;b&gt;"_s));

  auto *edit = new QWidget;
  FieldLabel field(u"Class *"_s, edit);
  // The star is taken off the caption and kept as a flag, while the control itself gets the spoken
  // form.
  EXPECT_EQ(field.caption(), u"Class"_s);
  EXPECT_TRUE(field.required());
  EXPECT_EQ(edit->accessibleName(), u"Class, required"_s);
  EXPECT_TRUE(field.findChildren<QLabel *>().isEmpty()); // heard once, through the control
}

// Server text goes into these controls: it shows as written, whole, and wraps rather than
// widening the page.
TEST(SharedControls, ServerTextShownLiterallyAndWhole) {
  const QString markup = u"<b>ADM</b>-0042"_s;
  KvCopyText copy(markup, u"Admission number"_s);
  // Were the tags read as markup, the label would measure only "ADM-0042" and be narrower than the
  // raw text. Two pixels are allowed for rounding.
  EXPECT_GE(copy.sizeHint().width() + 2, QFontMetrics(copy.font()).horizontalAdvance(markup)); // tags not read
  EXPECT_EQ(copy.accessibleName(), u"Admission number"_s);
  // With no name given, the text itself is what is read out.
  EXPECT_EQ(KvCopyText(markup).accessibleName(), markup);

  const QString longText = u"The server could not reach the payment provider, so nothing was charged; try again later."_s;
  Note note(longText, KvIcon::cloudOff);
  EXPECT_LT(note.minimumSizeHint().width(), 240);
  note.resize(240, 400);
  // The note is not shown, so its layout has to be run by hand before the label has a real width.
  note.layout()->activate();
  auto *text = note.findChild<QLabel *>(u"noteText"_s);
  ASSERT_NE(text, nullptr);
  EXPECT_LE(text->width(), 240);
  EXPECT_GE(text->heightForWidth(text->width()), 2 * QFontMetrics(text->font()).height()); // wrapped

  for (const QString &label : {u"Paid"_s, u"Partially paid"_s}) {
    KvChip chip(label, KvTone::ok);
    // The chip is wider than its text, so its padding does not eat into the label.
    EXPECT_GT(chip.sizeHint().width(), QFontMetrics(chip.font()).horizontalAdvance(label)) << label.toStdString();
    EXPECT_GE(chip.sizeHint().height(), QFontMetrics(chip.font()).height()) << label.toStdString();
  }
}

TEST(PlatformControls, ShareBarsSegmentsAndTiles) {
  // The percentage is shown as received, but the bar's fill is held between 0 and 1: 130 fills it
  // whole and -5 leaves it empty.
  PlatformShareBar over(u"Pro"_s, 130, Kv::brand);
  EXPECT_EQ(over.findChild<QLabel *>(u"sharePercent"_s)->text(), u"130%"_s);
  EXPECT_DOUBLE_EQ(over.filled(), 1.0);
  PlatformShareBar under(u"Basic"_s, -5, Kv::brand);
  EXPECT_EQ(under.findChild<QLabel *>(u"sharePercent"_s)->text(), u"-5%"_s);
  EXPECT_DOUBLE_EQ(under.filled(), 0.0);

  QList<int> taps;
  PlatformSegments segments({u"All"_s, u"Active"_s}, 0, [&](int i) { taps << i; });
  segments.tap(0); // already selected: still reported
  segments.tap(1);
  EXPECT_EQ(taps, (QList<int>{0, 1}));
  EXPECT_EQ(segments.selected(), 1);

  DashTileGrid grid({{KvIcon::plus, u"12"_s, u"Schools"_s, u"Open"_s, {}},
                     {KvIcon::plus, u"3"_s, u"Servers"_s, std::nullopt, {}},
                     {KvIcon::plus, u"9"_s, u"Plans"_s, std::nullopt, {}}});
  auto *layout = grid.findChild<QGridLayout *>();
  int row = -1, column = -1, span = 0;
  // With two tiles to a line, the third one, index 2, opens the second line. Both spans go into
  // one variable because neither is looked at.
  layout->getItemPosition(2, &row, &column, &span, &span);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 0);
  // too narrow for two: one tile to a line, and the height asked for follows
  grid.resize(390, grid.heightForWidth(390));
  grid.show(); // a hidden widget hears of its size when shown
  EXPECT_EQ(grid.perLine(), 1);
  layout->getItemPosition(1, &row, &column, &span, &span);
  EXPECT_EQ(row, 1);
  // At 390 three tiles make three lines, against two when a line holds two, so the narrower grid
  // must ask for more height.
  EXPECT_GT(grid.heightForWidth(390), grid.heightForWidth(800));

  PlatformRow lone({.icon = KvIcon::plus, .title = u"Alone"_s});
  // No subtitle means no label for it, so callers must allow for null here.
  EXPECT_EQ(lone.subtitleLabel(), nullptr);
  int selected = -1;
  // The selection is given as a value and looked up among the options: value 2 stands at index 1.
  auto *select = platformSelect<int>(
      2, {1, 2, 3}, [](const int &v) { return u"Option %1"_s.arg(v); }, [&](const int &v) { selected = v; });
  EXPECT_EQ(select->shownText(), u"Option 2"_s);
  EXPECT_EQ(select->selectedIndex(), 1);
  delete select;
}

TEST(CpKit, ErrorTextsPillsAndSay) {
  // An error with an empty message falls back to a general sentence, or to the caller's own as
  // below.
  EXPECT_EQ(cpErrorText(ApiError(500, u""_s)), u"Something went wrong."_s);
  EXPECT_EQ(cpErrorText(ApiError(500, u""_s), u"Could not save."_s), u"Could not save."_s);
  EXPECT_EQ(cpErrorText(ApiError(403, ApiError::forbidden)), ApiError::forbidden);
  EXPECT_EQ(cpErrorText(std::runtime_error("disk full")), u"disk full"_s);
  // A caught exception held as a pointer gives the same text as the exception itself.
  EXPECT_EQ(cpErrorText(std::make_exception_ptr(std::runtime_error("x"))), u"x"_s);

  // An unknown kind falls back to the grey look, so a new word from the service still gets a
  // readable pill.
  std::unique_ptr<KvChip> grey(cpPill(u"Paused"_s, u"sleepy"_s));
  EXPECT_EQ(grey->colors().text, opaque(0x4B5A75));
  EXPECT_EQ(grey->colors().background, opaque(0xF5F8FF));
  std::unique_ptr<KvChip> ok(cpPill(u"Live"_s, u"ok"_s));
  EXPECT_EQ(ok->colors().text, opaque(0x047857));

  QWidget window;
  window.resize(600, 400);
  window.show();
  cpSay(&window, u"First"_s);
  cpSay(&window, u"Second"_s);
  const auto snacks = window.findChildren<QWidget *>(u"snack"_s);
  // The second message takes the place of the first, so messages do not pile up in the window.
  ASSERT_EQ(snacks.size(), 1);
  EXPECT_TRUE(snacks[0]->isVisible());
  EXPECT_EQ(snacks[0]->findChild<QLabel *>(u"snackText"_s)->text(), u"Second"_s);
  EXPECT_EQ(lastSnack(), u"Second"_s);
}

TEST(TapFrame, TheTileOpensOnAClickEnterOrSpaceButNotThroughItsChildren) {
  int taps = 0;
  auto *inner = new QWidget;
  auto *button = new QPushButton(u"Menu"_s, inner);
  TapFrame tile(inner, [&taps] { ++taps; });
  tile.resize(300, 80);
  tile.show();
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(150, 70));
  QTest::keyClick(&tile, Qt::Key_Return);
  QTest::keyClick(&tile, Qt::Key_Space);
  EXPECT_EQ(taps, 3);
  // The button handles its own press, so the tile behind it must not count it; a right click does
  // not count either.
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(&tile, Qt::RightButton, {}, QPoint(150, 70));
  EXPECT_EQ(taps, 3);
  tile.setEnabled(false);
  QTest::keyClick(&tile, Qt::Key_Return);
  EXPECT_EQ(taps, 3);
  // a frame made without an action, given one later
  TapFrame plain({});
  plain.setTileLook();
  // A key press while no action is set must pass without effect. The total of 4 below proves it:
  // three earlier taps and the one after setOnTap.
  QTest::keyClick(&plain, Qt::Key_Space);
  plain.setOnTap([&taps] { ++taps; });
  QTest::keyClick(&plain, Qt::Key_Space);
  EXPECT_EQ(taps, 4);
}

// A field that only shows a value looks it, from the theme alone, whatever the field and however
// it became read-only: the page's tint, no white well and no focus ring. An editable field and a
// picker's field keep the white well and the ring.
TEST(KvTheme, AReadOnlyFieldLooksReadOnlyAndAnEditableOneDoesNot) {
  // The colours come from the theme alone, so it is installed on the application before any field
  // is made.
  installKvTheme(*qApp);
  QWidget window;
  auto *column = new QVBoxLayout(&window);
  auto *typed = new QLineEdit;
  auto *shown = new QLineEdit;
  shown->setReadOnly(true);
  auto *later = new QLineEdit; // made read-only once on screen, as a form does while it sends
  auto *notes = new QPlainTextEdit;
  auto *count = new QSpinBox;
  count->setReadOnly(true);
  auto *picked = new QLineEdit;
  setPickerField(picked);
  for (QWidget *w : std::initializer_list<QWidget *>{typed, shown, later, notes, count, picked}) {
    // A fixed size makes the sampled pixels predictable: the centre lies in the fill, and the
    // middle of the top row lies on the rim.
    w->setFixedSize(200, 44);
    column->addWidget(w);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // These two change after the window is up, so the new look has to be applied at that moment and
  // not only when a field is first drawn.
  later->setReadOnly(true);
  notes->setReadOnly(true);
  // Grabbing renders the widget itself into an image, so the check reads the colours really
  // painted and not a style setting.
  const auto fill = [](QWidget *w) { return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2); };
  const auto rimAt = [](QWidget *w) { return w->grab().toImage().pixelColor(w->width() / 2, 0); };
  const QColor white = kvColor(Kv::white), page = kvColor(Kv::page), brand = kvColor(Kv::brand);
  EXPECT_EQ(fill(typed), white);
  EXPECT_EQ(fill(picked), white);
  const struct {
    const char *name;
    QWidget *field;
  } readOnly[] = {{"line", shown}, {"line made read-only", later}, {"text", notes}, {"spin box", count}};
  for (const auto &c : readOnly) EXPECT_EQ(fill(c.field), page) << c.name << " " << fill(c.field).name().toStdString();
  window.activateWindow();
  // The focus ring is drawn in an active window, so without this wait the ring checks would depend
  // on timing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  typed->setFocus();
  // The editable field proves that the ring can be seen at the sampled pixel, which gives the
  // checks on the read-only fields their meaning.
  EXPECT_EQ(rimAt(typed), brand);
  for (const auto &c : readOnly) {
    c.field->setFocus();
    EXPECT_NE(rimAt(c.field), brand) << c.name;
  }
}
