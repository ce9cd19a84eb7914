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
  // Requests sent and not yet answered.
  static int inFlight();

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
  // The entries asked for so far.
  QStringList used() const;

private:
  std::map<QString, QString> reasons_;
  QSet<QString> used_;
};

// The sentence of each failure state visible in `root` (error with Retry, the not-built pages,
// a feature group that did not load); empty when there is none.
QStringList failureStates(const QWidget *root);

// True while anything visible in `root` is still loading: a load screen or a page that says
// so, a busy bar, a feature group on its way, a read of the service in flight, or an animation
// that ends (the sign-in tabs' slide).
bool stillLoading(const QWidget *root);

// What a user would see as wrong in the window of `root` at its present width, one sentence per
// widget at fault:
//  - a widget reaching past the window's right edge; the insides of tables and lists, and of a
//    widget whose "sideways" property is true (a strip that scrolls sideways by design), may;
//  - a label or button whose text needs more room than it has, neither wrapped nor ending in
//    "…"; a widget that cuts its own text with "…" as it paints says so with an "elides" property;
//  - a combo box whose chosen text needs more room than its field, cut without "…";
//  - a widget reaching past the right edge of a scroll area it sits in that does not scroll
//    sideways (the area cuts it, though the window has room).
QStringList layoutFaults(const QWidget *root);

// What a user would read as wrong in the texts shown in `root` (labels, buttons, lists of a
// combo box, table cells and list rows; what the user types into is exempt), one sentence each:
//  - a calendar date written as digits ("2026-04-05", "2026-12");
//  - a server code shown raw: a lower-case word, or words joined by "_", on its own or
//    between " · " ("casual", "fee_receipts").
QStringList dateFaults(const QWidget *root);
QStringList rawCodeFaults(const QWidget *root);

// The primary buttons in the window of `root` (a default or filled button, or one named
// "submit") that the user cannot bring into view: below or past the edges of the window, or
// cut off by a parent that does not scroll. What a scroll area holds is in reach wherever the
// area is; a sheet is measured against the window it rises over.
QStringList reachFaults(const QWidget *root);

// What is wrong with the page of `root` as a whole:
//  - a snack bar showing the message of a screen that is not shown;
//  - a document view empty or showing an engine's error page once its load settled;
//  - two vertical scroll bars shown at once.
QStringList pageFaults(const QWidget *root);
QStringList scrollFaults(const QWidget *root);

// The empty states visible in `root`: a widget whose "emptyState" property is true, or whose
// object name says it is one ("tableEmpty", "emptyText", "profileEmpty"…), with its text.
QStringList emptyStates(const QWidget *root);

// The hrefs of `routes` that nothing in `reached` opens (hrefs as the hub, rail and links give
// them, already resolved to the route table's rows).
QStringList unreachedRoutes(const QStringList &routes, const QSet<QString> &reached);

} // namespace kavrel::atlas
