#include "features/common/loading_panel.h"

namespace kavrel {

LoadingPanel::LoadingPanel(Fetch fetch, Present present, QWidget *parent)
    : LoadingScreen(parent), fetch_(std::move(fetch)), present_(std::move(present)) {
  setObjectName(u"loadingPanel"_s);
  setRefreshable(false);
  setContent(new QWidget); // blank until the first pick, not the failure page
}

QCoro::Task<Json> LoadingPanel::fetch() { return fetch_(); }

void LoadingPanel::present(const Json &data) {
  if (present_) present_(*this, data);
}

QString LoadingPanel::failureText(const QString &message) const {
  return failureText_ ? failureText_(message) : LoadingScreen::failureText(message);
}

// shown is not asked: the screen starts each load
void LoadingPanel::showEvent(QShowEvent *e) { QWidget::showEvent(e); }

} // namespace kavrel
