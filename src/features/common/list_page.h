#pragma once
// A list page: a loading screen's top block (filters, figures, a month; kept in every state)
// and its states below it scroll together under one scroll bar, so a tall top block at a
// phone's width never squeezes the list into a strip with a scroll bar of its own.
#include "features/common/card_list.h"

class QScrollArea;
class QWidget;

namespace kavrel {

class LoadingScreen;

// Makes `screen` a list page with `top` (if any) above its states, both at most `maxWidth`
// wide; `footer` (a bar of actions, as wide as the screen) stays pinned below the page while
// the content shows. Returns `page` ready for the screen's setContent().
QWidget *listPageContent(LoadingScreen *screen, QWidget *top, QWidget *page, int maxWidth, QWidget *footer = nullptr);
// Puts `top` above the states of a list page, in place of the top it had.
void setListPageTop(LoadingScreen *screen, QWidget *top, int maxWidth);
// The one scroll of a list page, or null when `screen` is not one.
QScrollArea *listPageScroll(const LoadingScreen *screen);

// Cards as tall as all of them, without a scroll bar of their own: the list of a list page.
class FittedCardList : public CardListView {
  Q_OBJECT
public:
  explicit FittedCardList(QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void updateGeometries() override;

private:
  int fitHeight_ = -1;
};

} // namespace kavrel
