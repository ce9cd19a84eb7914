#pragma once
// What the screen atlas looks for on a rendered screen: the states a built screen must not
// show against the demo school, and Qt's warnings about layouts and missing resources.
#include "core/net/http_transport.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

class QWidget;

namespace kavrel::atlas {

// Collects Qt's messages from install() on; `take()` hands back those since the last take.
class Messages {
public:
  static void install();
  static QStringList take();
  // A warning that names a layout problem or a resource that could not be found or read.
  static bool isFault(const QString &message);
};

// Passes requests through and notes each one the service refused (status 400 and above), so
// that a failure can name the path behind it.
class RefusalLog : public HttpTransport {
public:
  explicit RefusalLog(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpReply> send(HttpRequest request) override;
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override;
  // "GET /api/… answered 404" for each refusal since the last take.
  static QStringList take();

private:
  std::shared_ptr<HttpTransport> inner_;
};

// Screens allowed to fail for now, each with the reason: lines "folder/name reason…", where
// folder/name is the picture's name without its width; blank lines and "#" lines are skipped.
class Allowed {
public:
  static Allowed read(const QString &path, QString &trouble);
  // The reason `what` may fail, or nothing; an entry asked for counts as used.
  std::optional<QString> reasonFor(const QString &what);
  QStringList unused() const;

private:
  std::map<QString, QString> reasons_;
  QSet<QString> used_;
};

// The sentence of each failure state visible in `root` (error with Retry, the not-built pages,
// a feature group that did not load); empty when there is none.
QStringList failureStates(const QWidget *root);

// True while anything visible in `root` is still loading.
bool stillLoading(const QWidget *root);

} // namespace kavrel::atlas
