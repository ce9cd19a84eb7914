/*
 * Lists families' transport requests, filtered to waiting ones or all, and lets the office approve
 * or decline each. Changing the filter empties the list and reloads; fetch asks for that filter's
 * rows, present keeps them in requests_, and draw rebuilds every tile from that. Declining takes
 * two steps: openDecline marks one request in declining_, whose tile then borrows the single
 * shared note_ field, and the second button calls decide. decide sends the change with acting_
 * set, which disables the buttons, and reloads on success.
 */
#include "features/transport/transport_requests_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/load_client.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/fees/adjust_kit.h"
#include "features/transport/transport_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

// Reading through this helper gives an empty string for a value that is not an object, where
// Json's own value() would throw.
QString at(const Json &map, const char *key) { return map.is_object() ? txt(map.value(key, Json())) : QString(); }

// the chip of the current filter is drawn filled
void markChosen(QPushButton *b, bool chosen) {
  b->setChecked(chosen);
  b->setProperty("kind", chosen ? u"filled"_s : u"outlined"_s);
  // A changed property does not restyle a widget by itself; unpolish and polish make the style
  // sheet look at "kind" again.
  b->style()->unpolish(b);
  b->style()->polish(b);
}

QString statusOf(const Json &r) {
  const QString s = at(r, "status");
  // A request without a status counts as pending, so it still gets its decision buttons.
  return s.isEmpty() ? u"pending"_s : s;
}

} // namespace

Json transportDecisionBody(const QString &status, const QString &note) {
  Json body{{"status", status.toStdString()}};
  // A blank note is left out of the body altogether, not sent as an empty string.
  if (!note.trimmed().isEmpty()) body["note"] = note.trimmed().toStdString();
  return body;
}

QString transportRequestStatus(const QString &status) {
  if (status == u"pending"_s) return u"Waiting"_s;
  // Other statuses only get a capital: "approved" becomes "Approved", and an empty one stays
  // empty.
  return status.isEmpty() ? status : status.left(1).toUpper() + status.mid(1);
}

QString transportRequestLine(const Json &request) {
  QStringList parts;
  if (const QString route = at(request, "route_name"); !route.isEmpty())
    // a route's own name often says "Route" already ("Route 1 · Jayanagar")
    parts << (route.startsWith(u"route"_s, Qt::CaseInsensitive) ? route : u"Route "_s + route);
  // A change_stop request on route "North" with no current stop and new stop "Market" reads "Route
  // North · from no stop to Market · from", then the day. Other kinds skip the middle part.
  if (at(request, "kind") == u"change_stop"_s) {
    const QString current = at(request, "current_stop");
    parts << u"from "_s + (current.isEmpty() ? u"no stop"_s : current) + u" to "_s + at(request, "new_stop");
  }
  parts << u"from "_s + fees::adjustDay(request.is_object() ? request.value("from_date", Json()) : Json());
  return parts.join(u" · "_s);
}

TransportRequestsScreen::TransportRequestsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"transportRequestsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Transport Requests"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load the requests."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  // One note field serves all tiles, so it is created here and lent to whichever tile is being
  // declined.
  note_ = new QLineEdit(this);
  note_->setObjectName(u"declineNote"_s);
  note_->setPlaceholderText(u"Why (the family sees this)"_s);
  note_->setAccessibleName(u"Why (the family sees this)"_s);
  limitLength(note_, 300);
  note_->hide();

  auto *head = new QWidget;
  auto *hc = new QVBoxLayout(head);
  hc->setContentsMargins(0, 0, 0, 0);
  hc->addWidget(plainLine(u"Approving one changes the child's stop, or takes them off the route. Bills already raised are not cancelled; cancel those in Billing if they should not pay."_s,
                          nullptr, Kv::muted, 12.5, 400));
  auto *chips = new QHBoxLayout;
  waiting_ = new QPushButton(u"Waiting"_s);
  all_ = new QPushButton(u"All"_s);
  QPointer<TransportRequestsScreen> self(this);
  for (QPushButton *b : {waiting_, all_}) {
    b->setCheckable(true);
    b->setProperty("kind", u"outlined"_s);
    chips->addWidget(b);
  }
  waiting_->setObjectName(u"filterWaiting"_s);
  all_->setObjectName(u"filterAll"_s);
  markChosen(waiting_, true);
  connect(waiting_, &QPushButton::clicked, this, [self] {
    if (self) self->setFilter(u"pending"_s);
  });
  connect(all_, &QPushButton::clicked, this, [self] {
    if (self) self->setFilter(QString());
  });
  chips->addStretch(1);
  hc->addLayout(chips);
  auto *card = new KvCard(head, u"Requests from families"_s);
  auto *bar = new QWidget;
  auto *bc = new QVBoxLayout(bar);
  bc->setContentsMargins(16, 12, 16, 0);
  bc->addWidget(card);
  setToolbar(bar);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  list_ = new QVBoxLayout;
  list_->setSpacing(8);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
}

void TransportRequestsScreen::setFilter(const QString &filter) {
  // The chips are marked before the early return because a click has already toggled a checkable
  // button; otherwise pressing the current filter again would leave its chip unchecked.
  markChosen(waiting_, filter == u"pending"_s);
  markChosen(all_, filter.isEmpty());
  if (filter == filter_) return;
  filter_ = filter;
  // The old rows and any open decline belong to the previous filter, so both go before the reload.
  requests_.clear();
  declining_.clear();
  // a newer load voids the older one, so a reply for the other filter is dropped
  reload();
}

QCoro::Task<Json> TransportRequestsScreen::fetch() {
  ApiClient &c = loadClient(this, freshRead());
  // An empty filter means all requests and sends no query; "pending" adds ?status=pending.
  const QString filter = filter_;
  // a named path: GCC 12 mishandles temporaries built inside a co_await expression
  const QString path = u"/api/erp/transport/requests"_s + (filter.isEmpty() ? QString() : u"?status="_s + encodeComponent(filter));
  const Json reply = co_await c.get(path);
  co_return Json{{"filter", filter.toStdString()}, {"rows", ApiClient::items(reply)}};
}

void TransportRequestsScreen::present(const Json &data) {
  requests_.clear();
  for (const Json &r : data.value("rows", Json::array()))
    if (r.is_object()) requests_.push_back(r);
  draw();
}

void TransportRequestsScreen::openDecline(const QString &id) {
  // An empty id closes the open decline, which is how Cancel uses this method. The note is cleared
  // either way, so words typed for one family do not carry over to another.
  declining_ = id;
  note_->clear();
  draw();
}

void TransportRequestsScreen::draw() {
  // The shared field must leave its tile before the tiles are cleared: destroyed along with its
  // parent, it would leave note_ dangling.
  note_->setParent(this);
  note_->hide();
  clearLayout(list_);
  if (requests_.empty()) {
    showEmpty({.text = filter_ == u"pending"_s ? u"Nothing waiting."_s : u"No requests yet."_s});
    return;
  }
  showContent();
  for (const Json &r : requests_) list_->addWidget(tile(r));
}

QWidget *TransportRequestsScreen::tile(const Json &r) {
  const QString id = at(r, "id"), status = statusOf(r);
  QPointer<TransportRequestsScreen> self(this);
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(14, 12, 14, 10);
  col->setSpacing(4);
  auto *head = new QHBoxLayout;
  head->addWidget(plainLine(at(r, "student_name") + u" · "_s + at(r, "kind_label"), nullptr, Kv::ink, 13.5, 700), 1);
  head->addWidget(fees::adjustChip(transportRequestStatus(status), status == u"approved"_s   ? fees::AdjustTone::ok
                                                                 : status == u"declined"_s ? fees::AdjustTone::neutral
                                                                                           : fees::AdjustTone::warn),
                  0, Qt::AlignTop);
  col->addLayout(head);
  QLabel *line = plainLine(transportRequestLine(r), nullptr, Kv::muted, 12, 500);
  line->setObjectName(u"requestDetail"_s);
  col->addWidget(line);
  col->addWidget(plainLine(at(r, "reason"), nullptr, Kv::secondary, 12.5, 400));
  if (const QString note = at(r, "decision_note"); !note.isEmpty())
    col->addWidget(plainLine(u"Office: "_s + note, nullptr, Kv::muted, 12, 500));
  // A pending request shows Approve and Decline until it is the one in declining_; then the next
  // branch shows the note and a confirming button instead. Decided requests get no buttons.
  if (status == u"pending"_s && declining_ != id) {
    auto *row = new QHBoxLayout;
    auto *approve = new QPushButton(u"Approve"_s);
    approve->setObjectName(u"approveRequest"_s);
    auto *decline = new QPushButton(u"Decline"_s);
    decline->setObjectName(u"declineRequest"_s);
    for (QPushButton *b : {approve, decline}) {
      b->setProperty("kind", u"text"_s);
      b->setEnabled(!acting_);
      row->addWidget(b);
    }
    // The handler keeps its own copy of the request, as requests_ may be replaced by a reload.
    connect(approve, &QPushButton::clicked, this, [self, r] {
      if (self) self->decide(r, u"approved"_s, QString());
    });
    connect(decline, &QPushButton::clicked, this, [self, id] {
      if (self) self->openDecline(id);
    });
    row->addStretch(1);
    col->addLayout(row);
  } else if (status == u"pending"_s) {
    note_->show();
    col->addWidget(note_);
    auto *row = new QHBoxLayout;
    auto *decline = new QPushButton(u"Decline"_s);
    decline->setObjectName(u"confirmDecline"_s);
    decline->setProperty("kind", u"filled"_s);
    decline->setStyleSheet(u"QPushButton { background: #E11D48; color: white; }"_s);
    decline->setEnabled(!acting_);
    auto *cancel = new QPushButton(u"Cancel"_s);
    cancel->setProperty("kind", u"text"_s);
    connect(decline, &QPushButton::clicked, this, [self, r] {
      if (self) self->decide(r, u"declined"_s, self->note_->text());
    });
    connect(cancel, &QPushButton::clicked, this, [self] {
      if (self) self->openDecline(QString());
    });
    // Enter in the note acts as a click on this tile's button, so it does nothing while that
    // button is disabled. The connection ends when the button is destroyed, though the field lives
    // on.
    connect(note_, &QLineEdit::returnPressed, decline, &QPushButton::click, Qt::UniqueConnection);
    row->addWidget(decline);
    row->addWidget(cancel);
    row->addStretch(1);
    col->addLayout(row);
  }
  return new KvTile(w);
}

// The arguments are taken by value because the coroutine outlives the click, and draw below
// rebuilds the tiles it came from.
QCoro::Task<void> TransportRequestsScreen::decide(Json request, QString status, QString note) {
  ApiClient *client = sessionClientOf(this);
  if (!client || acting_) co_return;
  QPointer<TransportRequestsScreen> self(this);
  // The window is held separately so that a failure can still be told if this screen has been
  // closed meanwhile.
  QPointer<QWidget> host(window());
  acting_ = true;
  // Redrawing with acting_ set is what disables the buttons; the note's text survives it.
  draw();
  const Json body = transportDecisionBody(status, note);
  std::optional<QString> failure;
  try {
    ApiClient &writer = once(this, *client);
    const QString path = u"/api/erp/transport/requests/"_s + encodeComponent(at(request, "id"));
    co_await writer.patch(path, body);
  } catch (const ApiError &e) {
    // An ApiError brings its own message; anything else gets the general sentence below.
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't save that decision."_s;
  }
  if (failure) {
    if (host) showSnack(host, *failure);
    if (self) {
      self->acting_ = false;
      // declining_ and the note are left alone on failure, so the decline stays open with its
      // words ready for another try.
      self->draw();
    }
    co_return;
  }
  if (!self) co_return;
  // The state is reset before the reload, so the new tiles are drawn with live buttons and no open
  // decline.
  acting_ = false;
  note_->clear();
  declining_.clear();
  showSnack(this, status == u"approved"_s ? u"Approved; the family has been told"_s : u"Declined; the family has been told"_s);
  reload();
}

} // namespace kavrel::transport
