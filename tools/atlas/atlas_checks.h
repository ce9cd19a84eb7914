#pragma once
// What the screen atlas looks for on a rendered screen: the states a built screen must not
// show against the demo school, and Qt's warnings about layouts and missing resources.
#include "core/net/http_transport.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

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

// A write as it went out and was answered: what a form's press sent, in order.
struct SentWrite {
  QByteArray method;
  QString path;      // with its query, when it has one
  QByteArray body;
  QByteArray key;    // its Idempotency-Key, when it had one
  QByteArray token;  // the bearer it was sent with
  int status = 0;    // 0: held back, never sent
  QByteArray reply;
  bool landed() const { return status >= 200 && status < 300; }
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
  // While on, no write reaches the service: a request of any method but GET and HEAD is
  // answered 409 at once with a sentence, and noted for takeHeld().
  static void holdWrites(bool on);
  // "POST /api/…" for each write held back since the last take.
  static QStringList takeHeld();
  // While on, each write sent (or held) is noted for takeWrites(); turning it either way drops
  // what was noted.
  static void watchWrites(bool on);
  // Every write sent (or held) since the last take, in the order sent.
  static std::vector<SentWrite> takeWrites();

private:
  std::shared_ptr<HttpTransport> inner_;
};

// What a check found, so that an allow-list entry excuses only the checks its reason names.
enum class FaultKind {
  dates,     // a date written as digits
  codes,     // a server code shown raw
  scroll,    // a list scrolling inside the page: two vertical scroll bars
  unreached, // a route no hub, rail or link of its role reaches
  layout,    // a widget past the edge, a text cut, a primary button out of reach
  form,      // a filled form's presses: a failure said after a write landed, a second copy made
  other,     // failure and empty states, loading that never settles, Qt's warnings, …
};

// Screens allowed to fail for now, each with the reason: lines "folder/name reason…", where
// folder/name is the picture's name without its width; blank lines and "#" lines are skipped.
// A list read `byKind` has reasons "kind: why", the kind one of "dates as digits", "status
// words", "one list page", "unreachable", "unmended" (a layout fault not yet put right), "its own" (a
// filled form's second press that its own rule makes a second row) or "at
// times" (a failure from outside, any kind, that a passing run does not make stale); a screen
// may have one entry of each kind, and each entry counts as used on its own.
class Allowed {
public:
  static Allowed read(const QString &path, QString &trouble, bool byKind = false);
  // The reason `what` may fail, or nothing; an entry asked for counts as used.
  std::optional<QString> reasonFor(const QString &what);
  // The reason `what` may fail with a fault of `kind`, or nothing; the entry counts as used.
  std::optional<QString> reasonFor(const QString &what, FaultKind kind);
  // The entries not asked for, and those asked for so far, by key: the screen, and in a list
  // read by kind the kind after it ("principal/route-settings status words").
  QStringList unused() const;
  QStringList used() const;
  // Counts the entry of `key` (as used() gives it) as used.
  void markUsed(const QString &key);

private:
  struct Entry {
    QString reason;
    std::optional<FaultKind> kind; // none: any kind
    bool stales = true;            // a passing run makes it stale
  };
  std::map<QString, Entry> entries_; // by key
  bool byKind_ = false;
  QSet<QString> used_;
};

// "QLabel dueDate "29 Dec 2026"", enough to find the widget.
QString describe(const QWidget *w);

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
//  - a label or button whose text needs more room than it has, neither wrapped nor (a label)
//    ending in "…"; a widget that cuts its own text with "…" as it paints says so with an
//    "elides" property;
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
// A meeting is booked on the school's clock: a text of `root` that writes one of `instants` (the
// ISO times of the meetings its reads gave) by its day and its time on the computer's clock,
// where the school's clock (`schoolOffset` seconds from UTC) reads another time.
QStringList clockFaults(const QWidget *root, const QStringList &instants, int schoolOffset);

// The primary buttons in the window of `root` (a default or filled button, or one named
// "submit") that the user cannot bring into view: below or past the edges of the window, or
// cut off by a parent that does not scroll. What a scroll area holds is in reach wherever the
// area is; a sheet is measured against the window it rises over.
QStringList reachFaults(const QWidget *root);

// What is wrong with a dialog, sheet or picker (a popup, a calendar) shown over `window`:
//  - wider than the window, or (a dialog, not a popup) reaching past its left or right edge;
//  - translucent without a mask: where no compositor draws translucency, the corners it leaves
//    unpainted show black.
QStringList dialogFaults(const QWidget *dialog, const QWidget *window);

// The fields in `root` squashed below their own text: a line, number or text field or a combo
// box narrower than its placeholder or than the caption it is labelled with (a FieldLabel's or
// a buddy label's), or than a few letters; what a narrow window cannot give is not asked.
QStringList fieldFaults(const QWidget *root);

// The caption a field is labelled with: its FieldLabel's, or a label's whose buddy it is.
QString fieldCaption(const QWidget *field, const QWidget *root);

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
