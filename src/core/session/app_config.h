#pragma once
// Fixed addresses of the service and its web portal. The origin is set when the client is
// configured (-DKAVREL_API_BASE); plain http is accepted for loopback addresses only.
#include <QSet>
#include <QString>
#include <optional>

namespace kavrel {

class AppConfig {
public:
  static QString apiBase();
  static QString siteBase();
  // The AI lab web application, without a trailing "/".
  static QString aiLabBase();
  // The public marketing website, without a trailing "/".
  static QString marketingBase();
  static QString portalFor(const QString &role);
  static QString storagePrefix(const QString &role);
  static std::optional<QString> originOf(const QString &text);
  static const QSet<QString> &trustedPortalOrigins();
  static bool isTrustedPortalUrl(const QString &text);
  static QString privacyUrl();
  static QString dataDeletionUrl();

  // True when the address may carry a bearer token: https, or http to a loopback host.
  static bool isSafeOrigin(const QString &url);
};

} // namespace kavrel
