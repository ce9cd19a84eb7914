#include "core/session/app_config.h"

#include <QHostAddress>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kavrel {

namespace {
QString configuredBase() {
  QString base = QString::fromUtf8(KAVREL_API_BASE).trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}
} // namespace

QString AppConfig::apiBase() {
  static const QString base = configuredBase();
  return base;
}

QString AppConfig::aiLabBase() {
  QString base = QString::fromUtf8(KAVREL_AI_LAB_BASE).trimmed();
  if (base.endsWith(u'/')) base.chop(1);
  return base;
}

QString AppConfig::marketingBase() {
  QString base = QString::fromUtf8(KAVREL_MARKETING_BASE).trimmed();
  if (base.endsWith(u'/')) base.chop(1);
  return base;
}

QString AppConfig::siteBase() { return originOf(apiBase() + u"/app"_s).value_or(apiBase()); }

QString AppConfig::portalFor(const QString &role) {
  QString path = u"/app"_s;
  if (role == u"teacher" || role == u"staff" || role == u"hr") path = u"/staff"_s;
  else if (role == u"student") path = u"/student"_s;
  else if (role == u"parent") path = u"/parent"_s;
  else if (role == u"superadmin") path = u"/super-admin"_s;
  return apiBase() + path;
}

QString AppConfig::storagePrefix(const QString &role) {
  if (role == u"teacher" || role == u"staff" || role == u"hr") return u"kavrel.teacher"_s;
  if (role == u"student") return u"kavrel.student"_s;
  if (role == u"parent") return u"kavrel.parent"_s;
  if (role == u"superadmin") return u"kavrel.admin"_s;
  return u"kavrel.principal"_s;
}

std::optional<QString> AppConfig::originOf(const QString &text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  QString origin = scheme + u"://"_s + url.host().toLower();
  const int port = url.port();
  const int defaultPort = scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
  if (port != -1 && port != defaultPort) origin += u':' + QString::number(port);
  return origin;
}

const QSet<QString> &AppConfig::trustedPortalOrigins() {
  static const QSet<QString> origins = [] {
    QSet<QString> s;
    for (const auto *role : {"principal", "teacher", "student", "parent", "superadmin"})
      if (auto o = originOf(portalFor(QString::fromLatin1(role)))) s.insert(*o);
    return s;
  }();
  return origins;
}

bool AppConfig::isTrustedPortalUrl(const QString &text) {
  auto o = originOf(text);
  return o && trustedPortalOrigins().contains(*o);
}

QString AppConfig::privacyUrl() { return siteBase() + u"/privacy"_s; }
QString AppConfig::dataDeletionUrl() { return siteBase() + u"/data-deletion"_s; }

bool AppConfig::isSafeOrigin(const QString &text) {
  const QUrl url(text.trimmed());
  const QString scheme = url.scheme().toLower();
  if (scheme == u"https") return true;
  if (scheme != u"http") return false;
  const QString host = url.host();
  if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0) return true;
  QHostAddress addr;
  return addr.setAddress(host) && addr.isLoopback();
}

} // namespace kavrel
