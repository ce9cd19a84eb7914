/*
 * Carries the app's HTTP calls: a Call is turned into a request by build(), sent by exchange()
 * with the current token, and given one more try after a 401 if the token can be renewed.
 * Cacheable GETs pass through a store of reply bodies and share requests already under way, while
 * successful writes empty that store. Token, cache and renewal state live in the root client; the
 * views made by fresh() and keyedBy() forward to it and add only their way of reading or keying.
 * Coroutines may resume after the client is destroyed, so they copy its gone flag first and test
 * it before touching members again.
 */
#include "core/net/api_client.h"

#include "core/net/once_hold.h"

#include "core/session/app_config.h"
#include "core/values/clock.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace kavrel {

using namespace std::chrono_literals;

namespace {

// A 401 from these paths concerns the credentials just entered, so errorFor() keeps the server's
// own message instead of saying that the session expired.
const QString kLoginPaths[] = {u"/api/auth/login"_s, u"/api/auth/login-by-id"_s, u"/api/auth/change-password"_s};
// Calls to these paths trigger no renewal. The refresh call must be among them, or it would wait
// for the renewal it is itself part of. They are compared as whole paths, so an added query string
// would no longer match.
const QString kExemptPaths[] = {u"/api/auth/login"_s, u"/api/auth/login-by-id"_s, u"/api/auth/refresh"_s,
                                u"/api/tenancy/context/switch"_s};
// Matched anywhere in the path, not just at its start, so "/bus" also covers longer paths that
// contain it.
const QString kUncached[] = {u"/api/auth/"_s,           u"/api/tenancy/"_s,           u"/api/ai/"_s,
                             u"/api/payments/"_s,       u"/api/comm/conversations"_s, u"/api/comm/notifications"_s,
                             u"/api/erp/online-exams/"_s, u"/api/erp/school-hours"_s,  u"/bus"_s,
                             u"/api/erp/settings/"_s,   u"/api/erp/library/"_s};
// Writes to paths containing one of these leave the cached GETs in place; other writes sent
// through write() empty the cache.
const QString kNoClear[] = {u"/api/auth/"_s,          u"/api/ai/"_s,         u"/api/comm/conversations"_s,
                            u"/api/comm/notifications"_s, u"/api/comm/push"_s, u"/api/comm/devices"_s,
                            u"/api/erp/online-exams/"_s, u"/attempts/"_s};

// A cached body up to 15 s old is served as it is. Up to 180 s it is served while a new copy is
// fetched, and beyond that the caller waits for a new one.
constexpr auto kFreshAge = 15s;
constexpr auto kMaxAge = 180s;

template <size_t N> bool containsAny(const QString &path, const QString (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list), [&](const QString &p) { return path.contains(p); });
}

QByteArray bearerHeader(const QString &token) { return "Bearer " + token.toUtf8(); }

} // namespace

// ---- JsonLines -------------------------------------------------------------------------

JsonLines::JsonLines(std::unique_ptr<HttpStream> stream) : stream_(std::move(stream)) {}

// Returns the next line that is not blank, or nothing when more bytes are needed or the stream is
// used up; next() tells these two apart by ended_. A line may end in LF, CR or CRLF, and start_
// and scanned_ are offsets into buffer_ that have to move together with it.
std::optional<Json> JsonLines::takeLine() {
  while (true) {
    // Makes CRLF count as one line end even when the CR closes one piece and the LF opens the
    // next.
    if (skipLf_ && start_ < buffer_.size()) {
      if (buffer_[start_] == '\n') ++start_;
      skipLf_ = false;
    }
    // scan only what arrived since the last look: a long line stays linear
    qsizetype cut = -1;
    for (qsizetype i = std::max(start_, scanned_); i < buffer_.size(); ++i)
      if (buffer_[i] == '\n' || buffer_[i] == '\r') { cut = i; break; }
    QByteArray line;
    if (cut < 0) {
      scanned_ = buffer_.size();
      // The limit also applies to a line whose end has not arrived yet, so a stream without line
      // breaks cannot grow the buffer without bound.
      if (buffer_.size() - start_ > maxLine) throw ApiError(status(), ApiError::tooLarge);
      if (!ended_ || start_ == buffer_.size()) {
        buffer_.remove(0, start_); // only the part line is kept, each byte moved once
        scanned_ -= start_;
        start_ = 0;
        return std::nullopt;
      }
      // The stream has ended with text left over, so the last line is accepted without a line
      // break.
      line = buffer_.mid(start_);
      start_ = scanned_ = buffer_.size();
    } else {
      if (cut - start_ > maxLine) throw ApiError(status(), ApiError::tooLarge);
      line = buffer_.mid(start_, cut - start_);
      skipLf_ = buffer_[cut] == '\r';
      start_ = scanned_ = cut + 1;
    }
    if (line.trimmed().isEmpty()) continue;
    Json j;
    try {
      j = parseJson(line.constData(), line.constData() + line.size());
    } catch (const Json::exception &) {
      throw ApiFormatError(status());
    }
    if (!j.is_object()) throw ApiFormatError(status());
    return j;
  }
}

// Lines already in the buffer are handed out before the stream is read again, as one piece may
// hold several.
QCoro::Task<std::optional<Json>> JsonLines::next() {
  while (true) {
    if (auto line = takeLine()) co_return line;
    if (ended_) co_return std::nullopt;
    std::optional<QByteArray> piece;
    try {
      piece = co_await stream_->next(silence);
    } catch (const TransportError &e) {
      // The part line is dropped and the stream marked as ended, so a further call returns nothing
      // instead of parsing a line that was cut off.
      ended_ = true;
      buffer_.clear();
      start_ = scanned_ = 0;
      if (e.timedOut) throw ApiError(0, ApiError::silent);
      throw ApiError(0, ApiError::noAnswer);
    }
    // The loop goes round once more after the end, which lets takeLine() deliver a last line
    // without a line break.
    if (!piece) ended_ = true;
    else buffer_.append(*piece);
  }
}

// ---- ApiClient: values ------------------------------------------------------------------

ApiClient::ApiClient(std::shared_ptr<HttpTransport> inner, QObject *parent)
    : QObject(parent), inner_(inner ? std::move(inner) : makeNetworkTransport()) {}

// A view is given no transport here, so whatever sends has to run on the base client.
ApiClient::ApiClient(ViewOf view) : QObject(view.base), base_(view.base), freshReads_(true) {}

// Calling it on a fresh view returns that view. On a keyed view the once-keys are carried over, so
// the result both skips cached bodies and still keys its writes.
ApiClient &ApiClient::fresh() {
  if (base_) {
    if (freshReads_) return *this;
    return onceKeys_ ? root().fresh().keyedBy(onceKeys_) : root().fresh();
  }
  if (!freshView_) freshView_ = new ApiClient(ViewOf{this}); // a child: it ends with this client
  return *freshView_;
}

// Views are looked up by the pair of key set and freshness, so repeated calls with the same pair
// return the same view. They are registered with the root even when called on a view, which keeps
// views from being stacked on views.
ApiClient &ApiClient::keyedBy(const std::shared_ptr<OnceKeys> &keys) {
  ApiClient &base = root();
  const bool fresh = freshReads_;
  const ms now = Clock::steady();
  ApiClient *found = nullptr;
  std::erase_if(base.keyedViews_, [&](KeyedView &v) {
    const auto held = v.keys.lock();
    if (held && held == keys && v.view->freshReads_ == fresh) found = v.view;
    if (held) return false;
    if (!v.goneSince) v.goneSince = now;
    if (now - *v.goneSince < keyedViewGrace) return false;
    delete v.view;
    return true;
  });
  if (found) return *found;
  auto *view = new ApiClient(ViewOf{&base}); // a child: it ends with the base at the latest
  view->freshReads_ = fresh;
  view->onceKeys_ = keys;
  base.keyedViews_.push_back({keys, view, std::nullopt});
  return *view;
}

bool ApiClient::isCacheable(const QString &path) { return !containsAny(path, kUncached); }
bool ApiClient::isNoClearWrite(const QString &path) { return containsAny(path, kNoClear); }
bool ApiClient::isRenewalExempt(const QString &path) {
  return std::any_of(std::begin(kExemptPaths), std::end(kExemptPaths), [&](const QString &p) { return p == path; });
}

// Accepts a bare array or an object with an "items" array; other shapes give an empty list rather
// than an error. The elements are copied, so the reply need not outlive them.
std::vector<Json> ApiClient::items(const Json &reply) {
  const Json *list = nullptr;
  if (reply.is_array()) list = &reply;
  else if (reply.is_object()) {
    auto it = reply.find("items");
    if (it != reply.end() && it->is_array()) list = &*it;
  }
  if (!list) return {};
  return std::vector<Json>(list->begin(), list->end());
}

// total, offset and limit must all be integers, or there is no page data at all; "pages" may be
// missing.
std::optional<PageMeta> ApiClient::meta(const Json &reply) {
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("meta");
  if (it == reply.end() || !it->is_object()) return std::nullopt;
  const Json &m = *it;
  auto intOf = [&](const char *k) -> std::optional<qint64> {
    auto f = m.find(k);
    if (f == m.end() || !f->is_number_integer()) return std::nullopt;
    return readWhole(*f);
  };
  auto total = intOf("total"), offset = intOf("offset"), limit = intOf("limit");
  if (!total || !offset || !limit) return std::nullopt;
  PageMeta p;
  p.total = *total;
  p.offset = *offset;
  p.limit = *limit;
  auto hn = m.find("has_next");
  qint64 end = 0;
  // a sum past the integer range reads as the end of the list
  const bool past = __builtin_add_overflow(*offset, *limit, &end);
  // The server's own has_next wins. Otherwise offset 40 with limit 20 ends at 60, so a total of 61
  // has a next page and a total of 60 has none.
  p.hasNext = (hn != m.end() && hn->is_boolean()) ? hn->get<bool>() : !past && end < *total;
  p.pages = intOf("pages");
  return p;
}

// Reads the middle of a token's three dot-separated parts as base64url JSON. A token of another
// shape simply has no payload, so no renewal time can be derived from it and no owner compared.
std::optional<Json> ApiClient::payloadOf(const std::optional<QString> &token) {
  if (!token) return std::nullopt;
  const QStringList parts = token->split(u'.');
  if (parts.size() != 3) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                                QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  Json payload;
  try {
    payload = parseJson(decoded.decoded.constData(), decoded.decoded.constData() + decoded.decoded.size());
  } catch (const Json::exception &) {
    return std::nullopt;
  }
  if (!payload.is_object()) return std::nullopt;
  return payload;
}

std::optional<QString> ApiClient::subjectOf(const std::optional<QString> &token) {
  const auto payload = payloadOf(token);
  if (!payload) return std::nullopt;
  auto sub = payload->find("sub");
  if (sub == payload->end() || !sub->is_string()) return std::nullopt;
  return qs(sub->get<std::string>());
}

// Uses the difference between exp and iat instead of exp itself, so a device clock that is set
// wrong does not distort the result.
std::optional<std::chrono::seconds> ApiClient::lifetimeOf(const std::optional<QString> &token) {
  const auto parsed = payloadOf(token);
  if (!parsed) return std::nullopt;
  const Json &payload = *parsed;
  auto exp = payload.find("exp"), iat = payload.find("iat");
  if (exp == payload.end() || iat == payload.end() || !exp->is_number() || !iat->is_number()) return std::nullopt;
  const double life = exp->get<double>() - iat->get<double>();
  // Written as a negated comparison so that not-a-number is turned away together with zero and
  // negative lifetimes.
  if (!(life > 0)) return std::nullopt;
  const auto whole = wholeNumber(std::floor(life));
  if (!whole || *whole > maxLifetime.count()) return std::nullopt;
  return std::chrono::seconds(*whole);
}

std::optional<QDateTime> ApiClient::renewDueFor(const std::optional<QString> &token) {
  auto life = lifetimeOf(token);
  if (!life) return std::nullopt;
  const qint64 secs = life->count();
  // A token of 3600 s is renewed 60 s early, after 3540 s. One of 120 s gets a third of its life
  // as margin, 40 s, and is renewed after 80 s; a fixed minute would take up too much of a short
  // life.
  const qint64 margin = secs > 180 ? 60 : secs / 3;
  return Clock::now().addSecs(secs - margin);
}

// Writes the text fields first and the file last, under the name "file". The returned content type
// carries the boundary used in the body, so the two must be sent together.
QPair<QByteArray, QByteArray> ApiClient::multipartBody(const Fields &fields, const QByteArray &bytes,
                                                       const QString &contentType, const QString &fileName) {
  if (contentType.contains(u'\r') || contentType.contains(u'\n')) throw ApiError(0, ApiError::badFileType);
  const qint64 micros = Clock::now().toMSecsSinceEpoch() * 1000;
  const QByteArray boundary = "kavrel-" + QByteArray::number(micros, 36);
  // A quote or line break would end the quoted name or the header line early, so each becomes an
  // underscore: a"b.pdf is sent as a_b.pdf.
  auto clean = [](QString s) {
    s.replace(u'"', u'_').replace(u'\r', u'_').replace(u'\n', u'_');
    return s.toUtf8();
  };
  QByteArray body;
  for (const auto &[name, value] : fields) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + clean(name) + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
  }
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + clean(fileName) + "\"\r\n";
  body += "Content-Type: " + contentType.toUtf8() + "\r\n\r\n";
  body += bytes + "\r\n";
  body += "--" + boundary + "--\r\n";
  return {body, "multipart/form-data; boundary=" + boundary};
}

// Looks for the message under error.message, or under detail when there is no error object, and
// falls back to a general text with the status. A body that is not JSON, such as an HTML page,
// ends in that fallback too.
ApiError ApiClient::errorFor(int status, const QString &path, const QByteArray &body) {
  QString message = ApiError::wentWrong(status);
  std::optional<Json> details;
  try {
    Json j = parseJson(body.constData(), body.constData() + body.size());
    if (j.is_object()) {
      auto err = j.find("error");
      if (err != j.end() && err->is_object()) {
        auto m = err->find("message");
        if (m != err->end() && !m->is_null()) message = textOf(*m);
        auto d = err->find("details");
        if (d != err->end() && d->is_object()) details = *d;
      } else {
        auto d = j.find("detail");
        if (d != j.end() && !d->is_null()) message = textOf(*d);
      }
    }
  } catch (const Json::exception &) {
  }
  if (status == 401 &&
      std::none_of(std::begin(kLoginPaths), std::end(kLoginPaths), [&](const QString &p) { return p == path; }))
    message = ApiError::expired;
  // Replaces the server's message for this status, while any details found above are still passed
  // on.
  if (status == 403) message = ApiError::forbidden;
  return ApiError(status, message, details);
}

Json ApiClient::decode(int status, const QByteArray &body) {
  // A reply without a body, as with status 204, reads as null and not as a format error.
  if (body.isEmpty()) return nullptr;
  try {
    return parseJson(body.constData(), body.constData() + body.size());
  } catch (const Json::exception &) {
    throw ApiFormatError(status);
  }
}

// ---- ApiClient: token and renewal -------------------------------------------------------

void ApiClient::setToken(std::optional<QString> token) {
  if (base_) return base_->setToken(std::move(token));
  // Setting the same token again keeps the cache; a changed one empties it, even when a renewal
  // brought it for the same user.
  if (token == token_) return;
  token_ = std::move(token);
  clearCache();
  renewDue_ = renewDueFor(token_);
}

// Runs the refresher and stores the token it brings. The serial tells whether the shared renewal
// entry still belongs to this run, so a late end cannot clear the entry of a newer one.
QCoro::Task<std::optional<QString>> ApiClient::runRefresh(quint64 serial) {
  const std::shared_ptr<bool> gone = gone_.flag;
  std::optional<QString> fresh;
  try {
    fresh = co_await refresher_();
  } catch (...) {
    // The gone flag is tested first, since the members may no longer exist after the wait.
    if (!*gone && renewalSerial_ == serial) renewal_.reset(), renewalSerial_ = 0;
    throw;
  }
  if (*gone) throw ApiError(0, ApiError::noAnswer);
  if (fresh) setToken(*fresh);
  if (renewalSerial_ == serial) renewal_.reset(), renewalSerial_ = 0;
  co_return fresh;
}

// Calls that need a new token at the same time share one refresh. Without a refresher the result
// is empty, which the callers treat as not renewed.
QCoro::Task<std::optional<QString>> ApiClient::renew(bool force, std::optional<QString> stale) {
  if (base_) co_return co_await base_->renew(force, std::move(stale));
  if (renewal_) co_return co_await awaitShared(*renewal_);
  if (!refresher_) co_return std::nullopt;
  // If two calls sent with token A both get a 401 and the first has already brought B, the second
  // finds that B differs from its stale A and takes B without another refresh. force skips this
  // shortcut.
  if (!force && token_ && token_ != stale) co_return std::optional<QString>(token_);
  static quint64 serials = 0;
  const quint64 serial = ++serials;
  // Set before the task starts, because the task may finish at once and reset it to 0; the test
  // after share() then avoids storing a renewal that is already over.
  renewalSerial_ = serial;
  auto future = share(runRefresh(serial));
  if (renewalSerial_ == serial) renewal_ = future; // still running
  co_return co_await awaitShared(future);
}

QCoro::Task<void> ApiClient::dueRenewal(QString path) {
  if (!refresher_ || !renewDue_ || isRenewalExempt(path)) co_return;
  // A renewal under way is waited for even before the due time, so the call goes out with the new
  // token.
  if (!renewal_ && Clock::now() < *renewDue_) co_return;
  try {
    co_await renew(false, token_);
  } catch (...) {
    // sent with the old token; a 401 will try once more
  }
}

// ---- ApiClient: the send path -----------------------------------------------------------

namespace {
// False for a path that names another route than it seems to: a "." or ".." segment (also
// percent-encoded), an empty segment inside it, or a "#".
bool namesItsOwnRoute(const QString &path) {
  if (path.contains(u'#')) return false;
  // Without a "?" indexOf() gives -1, and left() then returns the whole path. So "/api/x/" passes,
  // while "/api//x" and "/api/x/%2E%2E/y" do not.
  const QStringList segments = path.left(path.indexOf(u'?')).split(u'/');
  // the first is what comes before the leading "/"; the last may be empty (a trailing "/")
  for (qsizetype i = 1; i < segments.size(); ++i) {
    const QString segment = QUrl::fromPercentEncoding(segments[i].toUtf8());
    if (segment == u"." || segment == u".." || (segment.isEmpty() && i + 1 < segments.size())) return false;
  }
  return true;
}

// Someone else may have signed in while the call waited: their token never carries it. A call
// sent without a readable token named no one, so any renewal may carry it.
bool sameOwner(const std::optional<QString> &renewed, const std::optional<QString> &sent) {
  const auto owner = ApiClient::subjectOf(sent);
  return renewed && (!owner || ApiClient::subjectOf(renewed) == owner);
}
} // namespace

void ApiClient::close() {
  ApiClient &r = root();
  // Set before the exchanges are let go, so that a call resumed by their end finds the client
  // closed in build().
  r.closed_ = true;
  r.exchanges_.reset(); // its end lets every exchange under way go, as when the client goes
}

// Every refusal here is thrown before anything is sent: a path that leads elsewhere, a closed
// client, an origin that is not accepted.
HttpRequest ApiClient::build(const Call &call, const std::optional<QString> &bearer) const {
  HttpRequest r;
  r.method = call.method;
  // an id that climbs or cuts the path would land the call on another route
  if (!namesItsOwnRoute(call.path)) throw ApiError(400, u"This record's address is not valid, so nothing was sent."_s);
  r.url = QUrl(AppConfig::apiBase() + call.path);
  r.limit = call.limit;
  r.maxBytes = call.maxBytes;
  // once closed, nothing more is sent: a waiter that resumes then asks no further
  if (root().closed_) throw ApiError(0, ApiError::noAnswer);
  // Read after the closed test, because close() has reset this pointer by then.
  r.owner = root().exchanges_.get();
  r.headers.append({"Accept", call.accept});
  if (call.body) {
    r.headers.append({"Content-Type", call.contentType});
    r.body = *call.body;
  }
  // nothing (a password, a refresh token, any record) travels in the clear off this machine
  if (!AppConfig::isSafeOrigin(r.url.toString())) throw ApiError(0, ApiError::insecure);
  if (bearer) r.headers.append({"Authorization", bearerHeader(*bearer)});
  if (identity_) r.headers.append({"X-Kavrel-Identity", identity_->toUtf8()});
  if (!call.idempotencyKey.isEmpty()) r.headers.append({"Idempotency-Key", call.idempotencyKey});
  return r;
}

// Sends one call and returns the reply for a 2xx status; other outcomes are thrown as ApiError.
// The retry flag limits a call to two attempts, and calls with an explicit bearer take no part in
// renewal.
QCoro::Task<HttpReply> ApiClient::exchange(Call call, bool retry) {
  // a renewal's end comes through the event loop, maybe after the client went
  const std::shared_ptr<bool> gone = gone_.flag;
  if (!retry && !call.explicitBearer) co_await dueRenewal(call.path);
  if (*gone) throw ApiError(0, ApiError::noAnswer);
  // Remembers the token that actually goes out, since token_ may change during the wait and
  // renew() has to know which one was refused.
  const std::optional<QString> sent = call.explicitBearer ? call.bearer : token_;
  HttpReply reply;
  try {
    reply = co_await inner_->send(build(call, sent));
  } catch (const TransportError &e) {
    throw ApiError(0, e.tooLarge ? ApiError::tooLarge : e.timedOut ? ApiError::timedOut : ApiError::noAnswer);
  }
  // A maxBytes of 0 turns this limit off, as the calls that fetch raw bytes do.
  if (call.maxBytes > 0 && reply.body.size() > call.maxBytes) throw ApiError(reply.status, ApiError::tooLarge);
  // If no token comes back, or one for another user, control falls through and the 401 itself is
  // reported.
  if (reply.status == 401 && !retry && !call.explicitBearer && !isRenewalExempt(call.path) && refresher_) {
    auto renewed = co_await renew(false, sent);
    if (*gone) throw ApiError(0, ApiError::noAnswer);
    if (sameOwner(renewed, sent)) co_return co_await exchange(std::move(call), true);
  }
  if (reply.status >= 200 && reply.status < 300) co_return reply;
  throw errorFor(reply.status, call.path, reply.body);
}

QCoro::Task<Json> ApiClient::write(Call call) {
  // Copied because the call is moved away on the next line and the path is needed after it.
  const QString path = call.path;
  HttpReply reply = co_await exchange(std::move(call));
  // Reached only after success, as exchange() throws otherwise, and placed before decode(), so a
  // reply that cannot be read still drops GETs the write may have outdated.
  if (!isNoClearWrite(path)) clearCache();
  co_return decode(reply.status, reply.body);
}

namespace {
std::optional<QByteArray> jsonBody(const std::optional<Json> &body) {
  if (!body) return std::nullopt;
  return QByteArray::fromStdString(body->dump());
}
} // namespace

// The JSON writes and the multipart upload meet here, which gives them the once-keys of a view and
// the cache clearing of write(). It returns the root's task, so the view itself is not needed
// during the wait.
QCoro::Task<Json> ApiClient::send(Call call) {
  // a key given by hand wins: the caller keeps it
  if (onceKeys_ && call.idempotencyKey.isEmpty()) return root().keyedWrite(std::move(call), onceKeys_);
  return root().write(std::move(call));
}

// The key is looked up by method, path and content, so the same write repeated after a lost answer
// can carry the same key. keys is held by value to keep the set alive across the wait.
QCoro::Task<Json> ApiClient::keyedWrite(Call call, std::shared_ptr<OnceKeys> keys) {
  // refused before it has a key: the same write is new once the reason is gone
  if (const std::optional<QString> why = heldBack(*keys, call.body.value_or(QByteArray()))) throw ApiError(422, *why);
  // onceBody stands in for the body where the sent bytes differ from call to call, as in
  // postMultipart(). It is computed before the call is moved into write().
  const QByteArray what = OnceKeys::what(call.method, call.path, call.onceBody.value_or(call.body.value_or(QByteArray())));
  call.idempotencyKey = keys->keyFor(what).toUtf8();
  try {
    Json reply = co_await write(std::move(call));
    if (keys->perWrite()) keys->answered(what);
    co_return reply;
  } catch (const ApiError &e) {
    // a refusal stored nothing, and may not hold next time; no answer, or a failure of the
    // server itself, may have stored it, so the retry carries the same key
    if (e.status >= 400 && e.status < 500) keys->answered(what);
    throw;
  }
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> body) {
  return send(Call{"POST", std::move(path), jsonBody(body)});
}
QCoro::Task<Json> ApiClient::put(QString path, Json body) { return send(Call{"PUT", std::move(path), jsonBody(body)}); }
QCoro::Task<Json> ApiClient::patch(QString path, std::optional<Json> body) {
  return send(Call{"PATCH", std::move(path), jsonBody(body)});
}
QCoro::Task<Json> ApiClient::del(QString path) { return send(Call{"DELETE", std::move(path), std::nullopt}); }

// An empty key counts as none, so on a keyed view the write then gets its key from the view.
QCoro::Task<Json> ApiClient::writeOnce(QByteArray method, QString path, std::optional<Json> body, QString key) {
  Call c{std::move(method), std::move(path), jsonBody(body)};
  c.idempotencyKey = key.toUtf8();
  return send(std::move(c));
}

QCoro::Task<Json> ApiClient::postSlow(QString path, Json body, ms limit) {
  Call c{"POST", std::move(path), jsonBody(body)};
  c.limit = limit;
  return send(std::move(c));
}

// The given bearer is sent as it is, and without one the Authorization header is left out. Such a
// call is not renewed after a 401 and leaves the cache alone.
QCoro::Task<Json> ApiClient::postAs(QString path, Json body, std::optional<QString> bearer) {
  if (base_) co_return co_await base_->postAs(std::move(path), std::move(body), std::move(bearer));
  Call c{"POST", std::move(path), jsonBody(body)};
  c.explicitBearer = true;
  c.bearer = std::move(bearer);
  HttpReply reply = co_await exchange(std::move(c));
  co_return decode(reply.status, reply.body);
}

// Goes straight to exchange(), so raw bytes are neither read from the cache nor stored in it.
QCoro::Task<QByteArray> ApiClient::getBytes(QString path, ms limit) {
  if (base_) co_return co_await base_->getBytes(std::move(path), limit);
  Call c{"GET", std::move(path), std::nullopt};
  c.limit = limit;
  c.maxBytes = 0;
  HttpReply reply = co_await exchange(std::move(c));
  co_return reply.body;
}

QCoro::Task<QByteArray> ApiClient::postForBytes(Json body) {
  if (base_) co_return co_await base_->postForBytes(std::move(body));
  Call c{"POST", u"/api/ai/tutor/speech"_s, jsonBody(body)};
  c.limit = 60s;
  c.maxBytes = 0;
  HttpReply reply = co_await exchange(std::move(c));
  co_return reply.body;
}

QCoro::Task<Json> ApiClient::postMultipart(Fields fields, QByteArray bytes, QString contentType, QString fileName) {
  auto [body, type] = multipartBody(fields, bytes, contentType, fileName);
  Call c{"POST", u"/api/content/library/admin/resources"_s, body};
  // Replaces the default content type, since the server needs the boundary in it to split the
  // body.
  c.contentType = type;
  c.limit = 180s;
  // the boundary differs on every call; the write is its fields and file
  QByteArray what = type.left(type.indexOf(';')) + '\n' + fileName.toUtf8() + '\n' + contentType.toUtf8();
  for (const auto &f : fields) what += '\n' + f.first.toUtf8() + '=' + f.second.toUtf8();
  c.onceBody = what + '\n' + bytes;
  co_return co_await send(std::move(c));
}

// Streams do not pass through exchange(), so the rules for renewal and the single second attempt
// are repeated here and should stay in step with it. The loop runs at most twice.
QCoro::Task<std::unique_ptr<JsonLines>> ApiClient::postLines(Json body) {
  if (base_) co_return co_await base_->postLines(std::move(body));
  const QString path = u"/api/ai/tutor/lesson/stream"_s;
  Call c{"POST", path, jsonBody(body)};
  c.accept = "application/x-ndjson";
  c.limit = JsonLines::silence;
  const std::shared_ptr<bool> gone = gone_.flag;
  bool retry = false;
  while (true) {
    if (!retry) co_await dueRenewal(path);
    if (*gone) throw ApiError(0, ApiError::noAnswer);
    const std::optional<QString> sent = token_;
    std::unique_ptr<HttpStream> stream;
    try {
      stream = co_await inner_->open(build(c, sent));
    } catch (const TransportError &e) {
      throw ApiError(0, e.timedOut ? ApiError::timedOut : ApiError::noAnswer);
    }
    const int status = stream->status();
    if (status == 401 && !retry && refresher_) {
      // The refused stream is let go before the wait for the renewal.
      stream.reset();
      auto renewed = co_await renew(false, sent);
      if (*gone) throw ApiError(0, ApiError::noAnswer);
      if (!sameOwner(renewed, sent)) throw ApiError(401, ApiError::expired);
      retry = true;
      continue;
    }
    if (status >= 200 && status < 300) co_return std::make_unique<JsonLines>(std::move(stream));
    QByteArray rest;
    try {
      // An error body is read up to a limit. If the connection breaks on the way, the part
      // received is still tried, and errorFor() falls back to its general text when it does not
      // parse.
      while (rest.size() <= maxErrorBytes) {
        auto piece = co_await stream->next(JsonLines::silence);
        if (!piece) break;
        rest += *piece;
      }
    } catch (const TransportError &) {
    }
    if (rest.size() > maxErrorBytes) rest.clear(); // too long to be a real message
    throw errorFor(status, path, rest);
  }
}

// ---- ApiClient: the GET cache -----------------------------------------------------------

void ApiClient::clearCache() {
  if (base_) return base_->clearCache();
  cache_.clear();
  cacheOrder_.clear();
  // Forgetting the running fetches makes the next read start its own request instead of joining
  // one that began before the change. Callers already waiting still get their reply.
  inFlight_.clear();
  // A fetch compares this number with the one it saw at its start and does not store its reply if
  // it has moved on.
  ++cacheEpoch_;
}

void ApiClient::store(const QString &path, const QByteArray &body) {
  auto it = cache_.find(path);
  if (it != cache_.end()) {
    *it = CacheEntry{Clock::steady(), body}; // refreshed in place keeps its position
    return;
  }
  // The entry added longest ago goes first, however often it was read. cache_ and cacheOrder_ must
  // hold the same paths, so they are changed together.
  if (int(cacheOrder_.size()) >= cacheCapacity) {
    cache_.remove(cacheOrder_.front());
    cacheOrder_.erase(cacheOrder_.begin());
  }
  cache_.insert(path, CacheEntry{Clock::steady(), body});
  cacheOrder_.push_back(path);
}

QCoro::Task<QByteArray> ApiClient::fetchTask(QString path, quint64 serial) {
  const std::shared_ptr<bool> gone = gone_.flag;
  // Token and epoch are noted before the request; the body is stored only if both are unchanged at
  // the end. A renewal during the fetch therefore leaves the reply uncached, though the caller
  // still receives it.
  const auto epoch = cacheEpoch_;
  const auto tokenAtStart = token_;
  HttpReply reply;
  try {
    Call call{"GET", path, std::nullopt};
    reply = co_await exchange(std::move(call));
  } catch (...) {
    if (*gone) throw; // the table went with the client
    auto it = inFlight_.find(path);
    // After clearCache() the path may belong to a newer fetch, and the serial keeps this one from
    // removing that entry.
    if (it != inFlight_.end() && it->serial == serial) inFlight_.erase(it);
    throw;
  }
  auto it = inFlight_.find(path);
  if (it != inFlight_.end() && it->serial == serial) inFlight_.erase(it);
  // only a body that decodes is kept: a cut or an HTML page is never served again
  decode(reply.status, reply.body);
  // a reply that predates a token change or a write must not be served later
  if (token_ == tokenAtStart && cacheEpoch_ == epoch) store(path, reply.body);
  co_return reply.body;
}

Joined<QByteArray> ApiClient::fetch(const QString &path) {
  auto it = inFlight_.find(path);
  if (it != inFlight_.end() && it->joined.isValid()) return it->joined;
  const quint64 serial = ++fetchSerial_;
  // Entered before the task starts, because the task may end at once and removes its own entry.
  // The entry is looked up again afterwards, since the table may have changed meanwhile.
  inFlight_.insert(path, InFlight{serial, {}});
  Joined<QByteArray> joined = Joined<QByteArray>::start(fetchTask(path, serial));
  it = inFlight_.find(path);
  if (it != inFlight_.end() && it->serial == serial) it->joined = joined;
  return joined;
}

QCoro::Task<Json> ApiClient::get(QString path) { return root().read(std::move(path), freshReads_); }

QCoro::Task<Json> ApiClient::read(QString path, bool fresh) {
  if (!isCacheable(path)) {
    Call call{"GET", path, std::nullopt};
    HttpReply reply = co_await exchange(std::move(call));
    co_return decode(reply.status, reply.body);
  }
  // A fresh read skips the stored body but still goes through fetch(), so it may join a request
  // under way, and its result renews the cache for other readers.
  if (!fresh) {
    auto it = cache_.find(path);
    if (it != cache_.end()) {
      const auto age = Clock::steady() - it->storedAt;
      if (age <= kMaxAge) {
        // Copied before fetch() is called, which may change the cache and invalidate the iterator.
        const QByteArray body = it->body;
        if (age > kFreshAge) fetch(path); // refresh behind the caller's back
        co_return decode(200, body);
      }
      cache_.erase(it);
      // Relies on the path being listed in cacheOrder_: erasing at the end iterator would be
      // undefined.
      cacheOrder_.erase(std::find(cacheOrder_.begin(), cacheOrder_.end(), path));
    }
  }
  const QByteArray body = co_await fetch(path);
  co_return decode(200, body);
}

// ---- ApiError texts ---------------------------------------------------------------------

const QString ApiError::noAnswer = u"Can't reach the server. Check your connection and try again."_s;
const QString ApiError::timedOut = u"The server took too long to respond. Check your connection and try again."_s;
const QString ApiError::silent = u"The server stopped answering. Check your connection and try again."_s;
const QString ApiError::expired = u"Your session has expired. Sign in again."_s;
const QString ApiError::insecure = u"The connection to the server is not secure, so nothing was sent."_s;
const QString ApiError::tooLarge = u"The server's reply was too large to read."_s;
const QString ApiError::badFileType = u"The file's type is not valid, so nothing was sent."_s;
const QString ApiError::forbidden = u"You don't have access to that."_s;
// errorFor() starts with this text and keeps it when the reply offers nothing better.
QString ApiError::wentWrong(int status) { return u"Something went wrong ("_s + QString::number(status) + u")."_s; }

} // namespace kavrel
