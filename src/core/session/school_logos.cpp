#include "core/session/school_logos.h"

namespace kavrel {

namespace {
QString textMember(const Json &object, const char *key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? QString() : textOf(*it);
}
} // namespace

LogoChanges &SchoolLogos::changes() {
  static LogoChanges counter;
  return counter;
}

QHash<QString, QString> &SchoolLogos::byId() {
  static QHash<QString, QString> map;
  return map;
}

std::optional<QString> SchoolLogos::cached(const QString &schoolId) {
  auto it = byId().constFind(schoolId);
  if (it == byId().constEnd()) return std::nullopt;
  return *it;
}

void SchoolLogos::remember(const QString &schoolId, const QString &url) {
  byId().insert(schoolId, url);
  changes().raise();
}

void SchoolLogos::forget() {
  byId().clear();
  changes().raise();
}

void SchoolLogos::settingSaved(const QString &key) {
  if (key == u"general") forget();
}

SchoolLogo SchoolLogos::read(const Json &reply) {
  if (!reply.is_object()) return {};
  auto value = reply.find("value");
  if (value == reply.end() || !value->is_object()) return {};
  return {textMember(*value, "logoName"), textMember(*value, "logoUrl")};
}

Json SchoolLogos::withLogo(const Json &current, const QString &url, const QString &name) {
  Json out = current.is_object() ? current : Json::object();
  out["logoUrl"] = ss(url);
  out["logoName"] = url.isEmpty() ? std::string() : ss(name); // no address, no logo
  return out;
}

QCoro::Task<SchoolLogo> SchoolLogos::readFor(Session &session, QString schoolId) {
  auto work = [](ApiClient &client) -> QCoro::Task<SchoolLogo> {
    const Json reply = co_await client.get(SchoolLogos::path);
    co_return SchoolLogos::read(reply);
  };
  const SchoolLogo logo = co_await session.inSchool<SchoolLogo>(schoolId, work);
  remember(schoolId, logo.url);
  co_return logo;
}

QCoro::Task<void> SchoolLogos::writeFor(Session &session, QString schoolId, QString url, QString name) {
  auto work = [url, name](ApiClient &client) { return SchoolLogos::writeWith(client, url, name); };
  co_await session.inSchool<void>(schoolId, work);
  remember(schoolId, url);
}

QCoro::Task<void> SchoolLogos::writeWith(ApiClient &client, QString url, QString name) {
  Json current; // none until a document is read
  try {
    const Json document = co_await client.fresh().get(SchoolLogos::path);
    if (document.is_object() && document.contains("value")) current = document["value"];
  } catch (const ApiError &e) {
    if (e.status != 404) throw; // only a missing document counts as empty
  }
  Json body{{"value", withLogo(current, url, name)}};
  co_await client.put(SchoolLogos::path, body);
}

} // namespace kavrel
