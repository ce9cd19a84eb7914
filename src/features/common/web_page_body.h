#pragma once
// Where a screen shows a web page: the page itself or, when the page could not be had (no
// answer, refused), the app's failure sentence with its retry in the page's place, never the
// engine's own error page, which names the engine and is laid out for a browser window. A page
// that loads later (Retry, Reload, a link, back) takes the failure's place again.
#include "features/common/loading_panel.h"

#include <functional>

namespace kavrel {

class WebPage;

class WebPageBody : public LoadingPanel {
public:
  // `again` loads the page that failed once more; Retry calls it.
  WebPageBody(WebPage &page, std::function<void()> again, QWidget *parent = nullptr);

  bool failed() const { return state() == State::error; }
  // What Retry does: the failure goes and the page loads again.
  void retry() { reload(); }

private:
  QCoro::Task<Json> outcome();

  // What the next load of the panel shows: the failure, the page that came, or (Retry) the
  // page loaded again.
  enum class Next { retry, failure, page };
  Next next_ = Next::retry;
  std::function<void()> again_;
};

// In a web page's place where this machine has no web engine: the shared failure state with
// the screen's sentence and nothing to retry.
LoadingPanel *noWebPage(const QString &sentence, QWidget *parent);

} // namespace kavrel
