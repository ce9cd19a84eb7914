#pragma once
// A part of a screen that loads on its own, such as the list under the screen's pickers: a load
// screen made of two functions, drawing that part's loading, empty, error and filled states.
// It loads when the screen calls reload() (after a pick), not when it is first shown, and F5
// stays the screen's.
#include "features/common/loading_screen.h"

#include <functional>

class QVBoxLayout;

namespace kavrel {

class LoadingPanel : public LoadingScreen {
  Q_OBJECT
public:
  // `fetch` gives the load's task (a member coroutine of the screen, not a coroutine lambda);
  // `present` puts the data on the panel and may call showEmpty().
  using Fetch = std::function<QCoro::Task<Json>()>;
  using Present = std::function<void(LoadingPanel &panel, const Json &data)>;
  LoadingPanel(Fetch fetch, Present present, QWidget *parent = nullptr);
  // The sentence for a failure's message, where the part words it itself.
  void setFailureText(std::function<QString(const QString &message)> text) { failureText_ = std::move(text); }

  using LoadingScreen::freshRead;
  using LoadingScreen::setContent;
  using LoadingScreen::setFailureSentence;
  using LoadingScreen::setLoadingText;
  using LoadingScreen::setRefreshable;
  using LoadingScreen::setRetry;
  using LoadingScreen::setToolbar;
  using LoadingScreen::showContent;
  using LoadingScreen::showEmpty;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;
  QString failureText(const QString &message) const override;

private:
  Fetch fetch_;
  Present present_;
  std::function<QString(const QString &)> failureText_;
};

// The controls of a list (pickers, filters) over the panel that loads it, whose content is a
// column of its own; both columns are spaced `spacing` points. The caller places `controlsBox`
// and `panel` on its page.
struct PanelUnderControls {
  QWidget *controlsBox;
  QVBoxLayout *controls;
  LoadingPanel *panel;
  QVBoxLayout *content;
};
PanelUnderControls panelUnderControls(QWidget *host, LoadingPanel::Fetch fetch, LoadingPanel::Present present,
                                      const QString &name, int spacing);

} // namespace kavrel
