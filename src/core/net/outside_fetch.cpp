/*
 * Fetches bytes from an outside address under three limits: an address rule, a time limit and a
 * size cap. The rule is checked before the request and again at each redirect, the cap while bytes
 * arrive and once more on the finished body. A handler that refuses sets a shared flag and aborts
 * the reply, which ends the wait, so refusals and network errors meet in one test after it.
 */
#include "core/net/outside_fetch.h"

#include "core/net/live_replies.h"
#include "core/net/reply_end.h"
#include "core/session/app_config.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace kavrel {

qint64 fetchCap(FetchKind kind) {
  switch (kind) {
  case FetchKind::picture: return 10 << 20;
  case FetchKind::font: return 8 << 20;
  }
  return 0;
}

bool isFetchableUrl(const QUrl &url) {
  return url.isValid() && !url.host().isEmpty() && AppConfig::isSafeOrigin(url.toString());
}

QCoro::Task<std::optional<QByteArray>> fetchOutside(QUrl url, FetchKind kind, std::chrono::milliseconds limit,
                                                    const QObject *owner) {
  if (!isFetchableUrl(url)) co_return std::nullopt;
  // The manager belongs to the application object; the QPointer turns null when that object is
  // destroyed, so no later call uses a dangling manager.
  static QPointer<QNetworkAccessManager> nam;
  if (!nam) nam = new QNetworkAccessManager(QCoreApplication::instance());
  QNetworkRequest request(url);
  request.setTransferTimeout(int(limit.count()));
  // Qt holds each redirect until redirectAllowed() is emitted, which the handler below does only
  // for an address that passes.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  // deleted later, never inside the abort that may end the wait
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(countedReply(nam->get(request)),
                                                                 [](QNetworkReply *r) { r->deleteLater(); });
  const qint64 cap = fetchCap(kind);
  bool refused = false;
  QNetworkReply *r = reply.get();
  QObject::connect(r, &QNetworkReply::redirected, r, [r, &refused](const QUrl &to) {
    if (isFetchableUrl(to)) {
      Q_EMIT r->redirectAllowed();
    } else {
      refused = true;
      r->abort();
    }
  });
  // Qt gives `total` as -1 when the length is unknown; that passes the test, so then only `got`
  // stops the body.
  QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, cap, &refused](qint64 got, qint64 total) {
    if (got <= cap && total <= cap) return;
    refused = true;
    r->abort();
  });
  const bool whole = co_await ReplyEnd(r, owner);
  if (!whole || refused || r->error() != QNetworkReply::NoError) co_return std::nullopt;
  QByteArray bytes = r->readAll();
  if (bytes.size() > cap) co_return std::nullopt;
  co_return bytes;
}

} // namespace kavrel
