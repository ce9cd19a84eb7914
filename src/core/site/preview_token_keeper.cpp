#include "core/site/preview_token_keeper.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/site/site_logic.h"

#include <QTimer>

namespace kavrel::site {

using namespace std::chrono_literals;

PreviewTokenKeeper::PreviewTokenKeeper(ErpApi &erp, QObject *parent)
    : QObject(parent), erp_(erp), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { start(); });
}

QCoro::Task<void> PreviewTokenKeeper::start() {
  if (disposed_) co_return;
  QPointer<PreviewTokenKeeper> self(this);
  std::optional<Json> reply;
  QString failure;
  try {
    reply = co_await erp_.sitePreviewToken();
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self || disposed_) co_return;
  timer_->stop();
  if (reply) {
    token_ = academic::textAt(*reply, "token");
    slug_ = academic::textAt(*reply, "slug");
    error_.reset();
    timer_->setInterval(previewRefreshAfter(academic::member(*reply, "expires_in")));
  } else {
    error_ = failure;
    timer_->setInterval(60s);
  }
  timer_->start();
  Q_EMIT changed();
}

void PreviewTokenKeeper::dispose() {
  disposed_ = true;
  timer_->stop();
}

} // namespace kavrel::site
