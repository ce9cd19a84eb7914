#pragma once
// Downloads from addresses outside the service (pictures in records, the school logo, the
// document fonts): https only, or plain http to this machine; every redirect is held to the same
// rule; a body past the cap of its kind is refused.
#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

enum class FetchKind { picture, font };

qint64 fetchCap(FetchKind kind);
// https, or http to a loopback host.
bool isFetchableUrl(const QUrl &url);
// The bytes at `url`, or nothing on any failure, a refused address or a body past the cap.
// When `owner` is destroyed first, the fetch is aborted and ends at once with nothing.
QCoro::Task<std::optional<QByteArray>> fetchOutside(QUrl url, FetchKind kind, std::chrono::milliseconds limit,
                                                    const QObject *owner = nullptr);

} // namespace kavrel
