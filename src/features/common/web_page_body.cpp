/*
 * Maps a web page's load signals onto a loading panel's states. Each signal records what the next
 * load must show and then reloads the panel, which calls back for the outcome: an exception shows
 * the failure sentence, a normal return shows the page.
 */
#include "features/common/web_page_body.h"

#include "platform/plugins.h"

#include <stdexcept>

namespace kavrel {

using namespace Qt::StringLiterals;

WebPageBody::WebPageBody(WebPage &page, std::function<void()> again, QWidget *parent)
    : LoadingPanel([this] { return outcome(); }, {}, parent), again_(std::move(again)) {
  setObjectName(u"webPageBody"_s);
  setContent(page.widget());
  setFailureSentence(u"This page could not be loaded. Check the connection and try again."_s);
  connect(&page, &WebPage::loadFailed, this, [this] {
    next_ = Next::failure;
    reload();
  });
  connect(&page, &WebPage::loadFinished, this, [this](bool ok) {
    // A good load matters here only while the failure is showing.
    if (!ok || !failed()) return;
    next_ = Next::page;
    reload();
  });
}

QCoro::Task<Json> WebPageBody::outcome() {
  // Read and reset in one step, so a reload not started by a signal counts as a retry.
  const Next next = std::exchange(next_, Next::retry);
  if (next == Next::failure) throw std::runtime_error("The page could not be had.");
  if (next == Next::retry && again_) again_();
  co_return Json::object();
}

namespace {
QCoro::Task<Json> noWebEngine() {
  throw std::runtime_error("There is no web engine here.");
  // Makes this a coroutine, so the exception travels in the task instead of leaving the call.
  co_return Json();
}
} // namespace

LoadingPanel *noWebPage(const QString &sentence, QWidget *parent) {
  auto *panel = new LoadingPanel([] { return noWebEngine(); }, {}, parent);
  panel->setFailureSentence(sentence);
  panel->setRetry({}, RetryShape::none);
  panel->setRefreshable(false);
  panel->reload();
  return panel;
}

} // namespace kavrel
