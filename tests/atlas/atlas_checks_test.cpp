// The atlas's checks on small windows: each must find its fault, and only that.
#include "atlas_checks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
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
  QWidget root;
  QVBoxLayout *column = new QVBoxLayout(&root);
  Window() {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetNoConstraint);
  }
  QStringList faults() {
    root.resize(390, 600);
    root.show();
    column->activate();
    return atlas::layoutFaults(&root);
  }
};

QLabel *fixedLabel(const QString &text, int width) {
  auto *l = new QLabel(text);
  l->setFixedWidth(width);
  return l;
}

QWidget *rowOfButtons(int count) {
  auto *row = new QWidget;
  row->setObjectName(u"buttonRow"_s);
  auto *line = new QHBoxLayout(row);
  for (int i = 0; i < count; ++i) line->addWidget(new QPushButton(u"Generate invoices"_s));
  return row;
}

QScrollArea *strip(bool sideways) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(rowOfButtons(6));
  if (sideways) scroll->setProperty("sideways", true);
  return scroll;
}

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
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return 60; }
};

struct LayoutCase {
  const char *name;
  std::function<QWidget *()> make;
  QString found; // a piece of the one fault, or empty for none
};

TEST(AtlasChecks, LayoutFaultsNameTheWidgetPastTheEdgeOrCut) {
  const LayoutCase cases[] = {
      {"buttons wider than the window",
       [] {
         auto *holder = new QWidget;
         holder->setFixedHeight(60);
         rowOfButtons(4)->setParent(holder);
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
         auto *b = new QToolButton;
         b->setText(u"Refresh the list of invoices"_s);
         b->setFixedWidth(30);
         return b;
       },
       {}},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.column->addWidget(c.make());
    const QStringList faults = w.faults();
    if (c.found.isEmpty()) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString();
    } else {
      ASSERT_FALSE(faults.isEmpty());
      for (const QString &fault : faults) EXPECT_TRUE(fault.contains(c.found)) << fault.toStdString();
    }
  }
}

TEST(AtlasChecks, EmptyStatesAreFoundOnceAndOnlyWhenShown) {
  Window w;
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
  for (QWidget *x : {state, static_cast<QWidget *>(hidden), static_cast<QWidget *>(marked), static_cast<QWidget *>(other)})
    w.column->addWidget(x);
  w.faults();
  hidden->hide();
  const QStringList found = atlas::emptyStates(&w.root);
  ASSERT_EQ(found.size(), 2) << found.join(u"; "_s).toStdString();
  EXPECT_TRUE(found[0].contains(u"No invoices yet"_s));
  EXPECT_TRUE(found[1].contains(u"Pick a class"_s));
}

TEST(AtlasChecks, StillLoadingWhileABusyBarOrAnEndingAnimationRuns) {
  Window w;
  auto *bar = new QProgressBar;
  w.column->addWidget(bar);
  w.faults();
  EXPECT_FALSE(atlas::stillLoading(&w.root));
  bar->setRange(0, 0);
  EXPECT_TRUE(atlas::stillLoading(&w.root));
  bar->hide();
  EXPECT_FALSE(atlas::stillLoading(&w.root));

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

TEST(AtlasChecks, PainterWarningsAreFaults) {
  EXPECT_TRUE(atlas::Messages::isFault(u"QPainter::begin: Paint device returned engine == 0, type: 2"_s));
  EXPECT_TRUE(atlas::Messages::isFault(u"QPainter::setPen: Painter not active"_s));
  EXPECT_TRUE(atlas::Messages::isFault(u"QWidget::setLayout: Attempting to set QLayout \"\" on QWidget \"\""_s));
  EXPECT_FALSE(atlas::Messages::isFault(u"QNetworkReply: the server replied 404"_s));
}

TEST(AtlasChecks, UnreachedRoutesAndStaleListEntries) {
  EXPECT_EQ(atlas::unreachedRoutes({u"/meetings"_s, u"/students"_s}, {u"/students"_s}), QStringList{u"/meetings"_s});

  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write("# why each may fail\nprincipal/route-meetings no hub row lists it yet\nparent/home fixed since\n");
  file.close();
  QString trouble;
  atlas::Allowed allowed = atlas::Allowed::read(file.fileName(), trouble);
  ASSERT_TRUE(trouble.isEmpty()) << trouble.toStdString();
  EXPECT_EQ(allowed.reasonFor(u"principal/route-meetings"_s), u"no hub row lists it yet"_s);
  EXPECT_FALSE(allowed.reasonFor(u"teacher/home"_s));
  EXPECT_EQ(allowed.unused(), QStringList{u"parent/home"_s});

  QTemporaryFile bad;
  ASSERT_TRUE(bad.open());
  bad.write("principal/route-meetings\n");
  bad.close();
  atlas::Allowed::read(bad.fileName(), trouble);
  EXPECT_TRUE(trouble.contains(u"needs its reason"_s)) << trouble.toStdString();
}

} // namespace
