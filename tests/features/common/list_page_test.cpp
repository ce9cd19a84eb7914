#include "features/common/list_page.h"
#include "features/common/loading_screen.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// A tall top block over forty rows; the next load may come back empty.
class MonthList : public LoadingScreen {
public:
  explicit MonthList(QWidget *footer = nullptr) {
    top = new QLabel(u"Month and filters"_s);
    top->setMinimumHeight(300);
    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    for (int i = 0; i < 40; ++i) {
      auto *row = new QLabel(u"Row "_s + QString::number(i));
      row->setMinimumHeight(40);
      rows->addWidget(row);
      last = row;
    }
    setContent(listPageContent(this, top, page, 960, footer));
  }
  bool empty = false;
  QLabel *top;
  QLabel *last;

protected:
  QCoro::Task<Json> fetch() override { co_return Json("rows"); }
  void present(const Json &) override {
    if (empty) showEmpty({.text = u"Nothing this month."_s});
  }
};

void settlePage() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Where `w` sits in the page's visible part.
QRect inView(QScrollArea *scroll, QWidget *w) {
  return QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
}

} // namespace

TEST(ListPage, TheTopBlockAndTheRowsScrollTogetherAndTheEmptyStateStaysInView) {
  auto *footer = new QLabel(u"Save"_s);
  MonthList screen(footer);
  screen.resize(390, 700);
  screen.show();
  settlePage();
  ASSERT_EQ(screen.state(), LoadingScreen::State::filled);

  // one scroll bar for the whole page: the top block and the rows are both inside it
  const QList<QScrollArea *> scrolls = screen.findChildren<QScrollArea *>();
  ASSERT_EQ(scrolls.size(), 1);
  QScrollArea *scroll = listPageScroll(&screen);
  ASSERT_EQ(scroll, scrolls.first());
  EXPECT_TRUE(scroll->widget()->isAncestorOf(screen.top));
  EXPECT_TRUE(scroll->widget()->isAncestorOf(screen.last));
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(footer->isVisibleTo(&screen));
  // the end of the page is reached by the one bar
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  settlePage();
  EXPECT_TRUE(scroll->viewport()->rect().contains(inView(scroll, screen.last)));

  // an empty month keeps the top block and shows its sentence in view, not under the old rows' height
  screen.empty = true;
  screen.reload();
  settlePage();
  ASSERT_EQ(screen.state(), LoadingScreen::State::empty);
  EXPECT_TRUE(screen.top->isVisibleTo(&screen));
  EXPECT_FALSE(footer->isVisibleTo(&screen));
  auto *sentence = screen.findChild<QLabel *>(u"loadEmptyText"_s);
  ASSERT_TRUE(sentence && sentence->isVisibleTo(&screen));
  scroll->verticalScrollBar()->setValue(0);
  settlePage();
  EXPECT_LT(scroll->widget()->height(), 1000);

  screen.empty = false;
  screen.reload();
  settlePage();
  EXPECT_TRUE(footer->isVisibleTo(&screen));
  EXPECT_TRUE(screen.last->isVisibleTo(&screen));
}

// A painted card list alone in a phone-wide host.
struct PhoneCards {
  QWidget host;
  CardModel model;
  FittedCardList *list = new FittedCardList(&host);
  PhoneCards() {
    list->setModel(&model);
    (new QVBoxLayout(&host))->addWidget(list);
    host.resize(390, 300);
    host.show();
  }
};

TEST(ListPage, ACardTitleTooLongForAPhoneTakesASecondLine) {
  PhoneCards cards;
  CardModel &model = cards.model;
  FittedCardList *list = cards.list;
  const QString longTitle = u"20 Oct 2026 · ₹5,14,500 collected, ₹12,000 refunded"_s;
  model.reset(2, [&](int row) { return CardData{.title = row ? longTitle : u"20 Oct 2026"_s, .pill = u"₹28,500"_s}; });
  settlePage();
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, list->viewport()->width(), 0);
  const int shortHeight = list->itemDelegate()->sizeHint(option, model.index(0)).height();
  const int longHeight = list->itemDelegate()->sizeHint(option, model.index(1)).height();
  EXPECT_GT(longHeight, shortHeight + 12); // a second title line, not an elided one
  EXPECT_LT(longHeight, shortHeight * 2);
}

TEST(ListPage, FittedCardsAreAsTallAsTheirRowsWithoutABarOfTheirOwn) {
  PhoneCards cards;
  CardModel &model = cards.model;
  FittedCardList *list = cards.list;
  const auto heightFor = [&](int rows) {
    model.reset(rows, [](int row) { return CardData{.title = u"Certificate "_s + QString::number(row)}; });
    settlePage();
    return list->sizeHint().height();
  };
  const int three = heightFor(3);
  const int thirty = heightFor(30);
  EXPECT_GT(three, 0);
  EXPECT_GT(thirty, three * 5);
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(list->height(), thirty); // the host gives it its full height, the host scrolls
}
