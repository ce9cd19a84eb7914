#include "trials.h"

#include "core/access/privilege_tree.h"
#include "core/files/xlsx.h"
#include "core/net/api_error.h"
#include "core/net/http_transport.h"
#include "support/rebased_transport.h"
#include "support/standin_process.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <map>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

const std::vector<AddedMember> &addedMembers() {
  static const std::vector<AddedMember> members{
      {"member-staff", "staff"}, {"member-hr", "hr"}, {"member-accountant", "accountant"}};
  return members;
}

QString addedMemberEmail(const QString &role) { return u"atlas-"_s + role + u"@demo.kavrel.example"_s; }

QStringList officePageGrants() {
  QStringList out;
  for (const TreeGroup &g : privilegeTree())
    if (g.section == TreeSection::office)
      for (const TreePage &p : g.pages) out << p.id();
  return out;
}

QString grantAccount(const QString &grant) {
  QString name = grant;
  name.replace(u"::/"_s, u"-"_s).replace(u'/', u'-');
  return u"grant-"_s + name;
}

namespace {

// The bodies and requests are made outside the coroutines: g++ 12 cannot keep a string literal
// in a coroutine's frame.
Json principalCredentials() {
  return Json{{"email", "principal@demo.kavrel.example"}, {"password", test::StandinProcess::demoPassword}};
}
Json schoolOf(const Json &membership) { return Json{{"school_id", membership.value("school_id", Json())}}; }
Json newMember(const QString &role, const QString &email) {
  return Json{{"email", ss(email)}, {"full_name", ss(u"Atlas "_s + role)}, {"role", ss(role)}, {"status", "active"}};
}

QString idText(const Json &v) {
  if (v.is_string()) return qs(v);
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  return {};
}

QStringList idsOf(const Json &list) {
  QStringList out;
  for (const Json &row : ApiClient::items(list))
    if (row.is_object())
      if (const QString id = idText(row.value("id", Json())); !id.isEmpty()) out << id;
  return out;
}

HttpRequest trialRequest(const QString &method, const QString &path, const QString &token) {
  HttpRequest request;
  request.method = method.toLatin1();
  request.url = QUrl(u"http://127.0.0.1"_s + path);
  request.headers = {{"Authorization", "Bearer " + token.toLatin1()}, {"X-Kavrel-Trial", "1"}};
  if (method != u"DELETE") {
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = "{}";
  }
  return request;
}

QString listPath(const QString &prefix) { return prefix + u"?limit=100"_s; }

QCoro::Task<std::optional<Json>> readAs(ApiClient &client, QString path) {
  try {
    co_return co_await client.get(path);
  } catch (const ApiError &) {
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

} // namespace

QCoro::Task<QString> signInPrincipal(ApiClient &client) {
  try {
    const Json signedIn = co_await client.post(u"/api/auth/login"_s, principalCredentials());
    client.setToken(qs(signedIn["access_token"]));
    const std::vector<Json> schools = ApiClient::items(co_await client.get(u"/api/tenancy/memberships/me"_s));
    if (schools.empty()) co_return u"the principal belongs to no school"_s;
    const Json scoped = co_await client.post(u"/api/tenancy/context/switch"_s, schoolOf(schools.front()));
    client.setToken(qs(scoped["access_token"]));
  } catch (const ApiError &e) {
    co_return e.message;
  } catch (const std::exception &e) {
    co_return QString::fromUtf8(e.what());
  }
  co_return QString();
}

QCoro::Task<QString> addMember(ApiClient &principal, QString role, QString email, QString *trouble) {
  try {
    const std::vector<Json> schools = ApiClient::items(co_await principal.get(u"/api/tenancy/memberships/me"_s));
    if (schools.empty()) {
      *trouble = u"the principal belongs to no school"_s;
      co_return QString();
    }
    const QString school = idText(schools.front().value("school_id", Json()));
    // the Members page's own call
    const Json added =
        co_await principal.post(u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s, newMember(role, email));
    const Json first = added.value("temp_password", Json());
    const QString password = first.is_string() ? qs(first) : QString();
    if (password.isEmpty()) *trouble = email + u" was added without a first password"_s;
    co_return password;
  } catch (const ApiError &e) {
    *trouble = e.message;
  } catch (const std::exception &e) {
    *trouble = QString::fromUtf8(e.what());
  }
  co_return QString();
}

QCoro::Task<void> probeWrites(ApiClient &principal, quint16 port, QString token, std::vector<RouteRow> routes) {
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  ApiClient member(transport);
  member.setToken(token);
  std::map<QString, QStringList> ownIds; // the account's own read of a list
  std::map<QString, Json> lists;         // the principal's, as first read
  for (const RouteRow &route : routes) {
    if (!route.write() || !route.byPage()) continue;
    // fill each "{}" from the list at the path before it
    QStringList filled;
    QString why;
    for (const QString &segment : route.pattern.split(u'/', Qt::SkipEmptyParts)) {
      if (segment != u"{}") {
        filled << segment;
        continue;
      }
      const QString prefix = u'/' + filled.join(u'/');
      if (routeOf(routes, u"GET"_s, prefix).isEmpty()) {
        why = u"untried: no list at "_s + prefix;
        break;
      }
      auto cached = lists.find(prefix);
      if (cached == lists.end()) {
        const std::optional<Json> list = co_await readAs(principal, listPath(prefix));
        cached = lists.emplace(prefix, list.value_or(Json())).first;
      }
      const QStringList ids = idsOf(cached->second);
      if (ids.isEmpty()) {
        why = u"untried: no row at "_s + prefix;
        break;
      }
      if (!ownIds.count(prefix)) ownIds[prefix] = idsOf((co_await readAs(member, listPath(prefix))).value_or(Json()));
      // a row the account's own list does not show, when there is one
      QString chosen = ids.front();
      for (const QString &id : ids)
        if (!ownIds[prefix].contains(id)) {
          chosen = id;
          break;
        }
      filled << chosen;
    }
    if (!why.isEmpty()) {
      RequestLog::probe(route.method, route.pattern, {}, why);
      continue;
    }
    const QString path = u'/' + filled.join(u'/');
    QString answer;
    try {
      const HttpReply reply = co_await transport->send(trialRequest(route.method, path, token));
      answer = QString::number(reply.status);
    } catch (const std::exception &) {
      answer = u"untried: no answer"_s;
    }
    RequestLog::probe(route.method, route.pattern, rowOf(route.pattern, path), answer);
  }
  // every trial was undone: what the principal reads is as it was
  for (const auto &[prefix, before] : lists)
    if ((co_await readAs(principal, listPath(prefix))).value_or(Json()) != before)
      RequestLog::probe(u"GET"_s, prefix, {}, u"changed: the principal's list at "_s + prefix + u" reads otherwise"_s);
}

} // namespace kavrel::atlas

namespace kavrel::atlas {

namespace {

void markTrial(HttpRequest &request) {
  if (request.method == "GET" || request.method == "HEAD") return;
  const QString path = request.url.path();
  if (path.startsWith(u"/api/auth/"_s) || path.startsWith(u"/api/tenancy/context/"_s)) return;
  request.headers.append({QByteArray("X-Kavrel-Trial"), QByteArray("1")});
}

} // namespace

QCoro::Task<HttpReply> TrialWrites::send(HttpRequest request) {
  markTrial(request);
  co_return co_await inner_->send(std::move(request));
}

QCoro::Task<std::unique_ptr<HttpStream>> TrialWrites::open(HttpRequest request) {
  markTrial(request);
  co_return co_await inner_->open(std::move(request));
}

} // namespace kavrel::atlas

namespace kavrel::atlas {

namespace {

QByteArray pictureBytes(const char *format) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(0x3b, 0x5b, 0xdb));
  QByteArray out;
  QBuffer into(&out);
  into.open(QIODevice::WriteOnly);
  image.save(&into, format);
  return out;
}

QByteArray pdfBytes() {
  QByteArray out;
  QBuffer into(&out);
  into.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&into);
    pdf.setTitle(u"Atlas fixture"_s);
    QPainter paint(&pdf);
    paint.drawText(QPointF(200, 400), u"Atlas fixture"_s);
  }
  return out;
}

std::optional<QByteArray> bytesOf(const QString &extension) {
  if (extension == u"png") return pictureBytes("PNG");
  if (extension == u"jpg" || extension == u"jpeg") return pictureBytes("JPEG");
  if (extension == u"pdf") return pdfBytes();
  if (extension == u"csv") return QByteArray("Name,Value\nAtlas,1\n");
  if (extension == u"xlsx") return buildXlsx({{u"Name"_s, u"Value"_s}, {u"Atlas"_s, u"1"_s}}, u"Sheet1"_s);
  if (extension == u"xml") return QByteArray("<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA/></IMPORTDATA></BODY></ENVELOPE>\n");
  if (extension == u"txt") return QByteArray("Atlas fixture\n");
  return std::nullopt;
}

std::optional<PickedFile> withinLimit(std::optional<PickedFile> file, qint64 maxBytes) {
  if (file && maxBytes >= 0 && file->bytes.size() > maxBytes) return PickedFile{file->name, {}, file->bytes.size()};
  return file;
}

} // namespace

std::optional<PickedFile> fixtureFile(PickType type, const QStringList &allowedExtensions) {
  QStringList wanted;
  for (const QString &e : allowedExtensions) wanted << e.trimmed().toLower().remove(u'.').remove(u'*');
  // no filter: a picture for an image picker, a document otherwise
  if (wanted.isEmpty()) wanted << (type == PickType::images ? u"png"_s : u"pdf"_s);
  for (const QString &e : wanted)
    if (const std::optional<QByteArray> bytes = bytesOf(e); bytes && !bytes->isEmpty())
      return PickedFile{u"atlas-fixture."_s + e, *bytes, std::nullopt};
  return std::nullopt;
}

QCoro::Task<std::optional<PickedFile>> FixtureFilePicker::pickFile(PickType type, QStringList allowedExtensions,
                                                                   qint64 maxBytes) {
  co_return withinLimit(fixtureFile(type, allowedExtensions), maxBytes);
}

QCoro::Task<std::vector<PickedFile>> FixtureFilePicker::pickFiles(QStringList allowedExtensions, qint64 maxBytes) {
  std::vector<PickedFile> out;
  if (std::optional<PickedFile> one = withinLimit(fixtureFile(PickType::custom, allowedExtensions), maxBytes)) out.push_back(*one);
  co_return out;
}

} // namespace kavrel::atlas
