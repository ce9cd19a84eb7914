/*
 * Makes links absolute and decides by scheme and host which may be offered or loaded, with the
 * service origin taken from AppConfig.
 */
#include "core/net/web_link.h"

#include "core/session/app_config.h"

namespace kavrel {

using namespace Qt::StringLiterals;

QString absoluteLink(const QString &link) {
  if (link.startsWith(u'/')) return AppConfig::apiBase() + link;
  if (!link.contains(u':') && link.contains(u'.')) return u"https://"_s + link;
  return link;
}

bool isWebLink(const QString &link) {
  const QUrl url(absoluteLink(link.trimmed()), QUrl::StrictMode);
  // A mail or phone link can be a valid URL yet has no host, so it stops here.
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == u"https" || scheme == u"http";
}

bool isServiceOrHttps(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0) return true;
  const QUrl service(AppConfig::apiBase());
  // port() is -1 when an address names none, so two addresses without a port match.
  return url.scheme().compare(service.scheme(), Qt::CaseInsensitive) == 0 &&
         url.host().compare(service.host(), Qt::CaseInsensitive) == 0 && url.port() == service.port();
}

} // namespace kavrel
