/*
 * Loads the transport lists together, hands them to the subclass to draw, and runs its changes one
 * at a time. The data travels beside the loading screen's Json: fetch fills the shared fetched_,
 * and present copies it to data_ before calling loaded and then draw. A successful write ends in a
 * reload, which brings the new state back along the same path.
 */
#include "features/transport/transport_office.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/net/api_error.h"
#include "features/common/kv_app_bar.h"
#include "features/common/load_client.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

TransportOfficeScreen::TransportOfficeScreen(TransportLists lists, QWidget *parent) : LoadingScreen(parent), lists_(lists) {
  setRetry(u"Pull down to try again"_s, RetryShape::line);
}

QString TransportOfficeScreen::failureText(const QString &message) const {
  return u"Could not load transport routes. "_s + message;
}

QCoro::Task<Json> TransportOfficeScreen::fetch() {
  ApiClient &c = loadClient(this, freshRead());
  // This copy of the shared pointer keeps the target alive if the screen is destroyed while the
  // reads are under way.
  auto out = fetched_;
  const TransportLists lists = lists_;
  ErpApi erp(c);
  OpsApi ops(c);
  // the reads run together; only the routes may fail the load
  auto routes = erp.allPages(u"/api/erp/transport/routes"_s);
  auto assignments = erp.allPages(u"/api/erp/transport/assignments"_s);
  std::optional<QCoro::Task<std::vector<Json>>> vehicles, drivers, stoppages;
  if (lists.vehicles) vehicles.emplace(ops.moduleRecords(u"transport-vehicle"_s));
  if (lists.drivers) drivers.emplace(ops.moduleRecords(u"transport-driver"_s));
  if (lists.stoppages) stoppages.emplace(ops.moduleRecords(u"transport-stoppage"_s));
  TransportData d;
  // A failed routes read is held back until the other tasks have been awaited, since they use the
  // local erp and ops objects; only then is it rethrown.
  std::exception_ptr failure;
  try { d.routes = co_await std::move(routes); } catch (...) { failure = std::current_exception(); }
  try { d.assignments = co_await std::move(assignments); } catch (...) { d.assignments.clear(); }
  if (vehicles) try { d.vehicles = co_await std::move(*vehicles); } catch (...) { d.vehicles.clear(); }
  if (drivers) try { d.drivers = co_await std::move(*drivers); } catch (...) { d.drivers.clear(); }
  if (stoppages) try { d.stoppages = co_await std::move(*stoppages); } catch (...) { d.stoppages.clear(); }
  if (failure) std::rethrow_exception(failure);
  *out = std::move(d);
  // The reply is just a token; the lists themselves are already in fetched_.
  co_return Json{{"read", true}};
}

void TransportOfficeScreen::present(const Json &) {
  data_ = *fetched_;
  loaded();
  draw();
}

QCoro::Task<bool> TransportOfficeScreen::write(std::function<QCoro::Task<Json>(ApiClient &)> action, QString done) {
  ApiClient *client = sessionClientOf(this);
  // A second change started while one is running is refused with false and no message, as is one
  // without a session client.
  if (acting_ || !client) co_return false;
  QPointer<TransportOfficeScreen> self(this);
  acting_ = true;
  std::exception_ptr failure;
  try {
    ApiClient &writer = once(this, *client);
    co_await action(writer);
  } catch (...) {
    failure = std::current_exception();
  }
  // The screen may be gone after the await, so the result is returned without touching a member.
  if (!self) co_return !failure;
  // The flag drops before draw or reload, so the redrawn page no longer sees a change in progress.
  acting_ = false;
  if (failure) {
    showSnack(this, failureMessage(failure));
    draw();
    co_return false;
  }
  showSnack(this, done);
  co_await reload();
  co_return true;
}

QVBoxLayout *TransportOfficeScreen::listPage(const QString &title, int maxWidth) {
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  auto *list = new QVBoxLayout;
  list->setSpacing(10);
  col->addLayout(list);
  col->addStretch(1);
  setContent(readableScroll(page, maxWidth));
  return list;
}

} // namespace kavrel::transport
