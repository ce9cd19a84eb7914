/*
 * Runs a LoadingScreen on two functions handed in: fetch() and present() forward to them, while
 * the base's reload() keeps the order of loading, failing and filling. The panel also skips the
 * base's load on first show, so nothing is fetched until someone calls reload().
 */
#include "features/common/loading_panel.h"

#include <QVBoxLayout>

namespace kavrel {

LoadingPanel::LoadingPanel(Fetch fetch, Present present, QWidget *parent)
    : LoadingScreen(parent), fetch_(std::move(fetch)), present_(std::move(present)) {
  setObjectName(u"loadingPanel"_s);
  setRefreshable(false);
  setContent(new QWidget); // blank until the first pick, not the failure page
}

QCoro::Task<Json> LoadingPanel::fetch() { return fetch_(); }

void LoadingPanel::present(const Json &data) {
  // The present function may be left empty; the fetch function is called unchecked and must be
  // set.
  if (present_) present_(*this, data);
}

QString LoadingPanel::failureText(const QString &message) const {
  return failureText_ ? failureText_(message) : LoadingScreen::failureText(message);
}

// shown is not asked: the screen starts each load
void LoadingPanel::showEvent(QShowEvent *e) { QWidget::showEvent(e); }

PanelUnderControls panelUnderControls(QWidget *host, LoadingPanel::Fetch fetch, LoadingPanel::Present present,
                                      const QString &name, int spacing) {
  const auto columnIn = [spacing](QWidget *box) {
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
  };
  auto *controlsBox = new QWidget(host);
  PanelUnderControls out{controlsBox, columnIn(controlsBox), new LoadingPanel(std::move(fetch), std::move(present), host),
                         nullptr};
  out.panel->setObjectName(name);
  auto *contentBox = new QWidget;
  out.content = columnIn(contentBox);
  // Replaces and deletes the blank widget from the panel's constructor. A later setContent() would
  // delete this box too, and out.content with it.
  out.panel->setContent(contentBox);
  return out;
}

} // namespace kavrel
