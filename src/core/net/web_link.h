#pragma once
// The one rule for links and picture addresses that come from the service or a record.
#include <QString>
#include <QUrl>

namespace kavrel {

// The link made absolute: "/path" gets the service origin, a bare host ("." and no ":") gets
// "https://"; anything else stands as it is.
QString absoluteLink(const QString &link);
// A link that may be offered with "Join", "Open" or "Copy link": once absolute, an http or https
// address with a host. Script, file, mail and phone links are not.
bool isWebLink(const QString &link);
// A picture a record points to loads from the service's own origin, or over https.
bool isServiceOrHttps(const QUrl &url);

} // namespace kavrel
