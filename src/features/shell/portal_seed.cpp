/*
 * Builds the script that puts session values into a portal page's local storage, and clears the
 * web view's session when a Session signs out. watchPortalSignOut connects signedOut to
 * forgetPortalSessions, which empties the primed set and then ends the browsing session.
 */
#include "features/shell/portal_seed.h"

#include "core/values/json.h"
#include "core/session/session.h"
#include "features/shell/portal_web_view.h"
#include "platform/plugins.h"

#include <QSet>

namespace kavrel {

namespace {
QString literal(const QString &text) {
  // ASCII-only JSON string: the script carries the value exactly
  return QString::fromStdString(Json(text.toStdString()).dump(-1, ' ', true));
}

} // namespace

QString portalSeedScript(const QString &prefix, const QMap<QString, QString> &session, const QString &token) {
  // Presence decides, not content: a `token` entry in the map wins over the argument even when it
  // is empty.
  const QString tok = session.contains(u"token"_s) ? session.value(u"token"_s) : token;
  const QString user = session.contains(u"user"_s) ? session.value(u"user"_s) : u"{}"_s;
  const QString school = session.contains(u"school"_s) ? session.value(u"school"_s) : u"{}"_s;
  return u"try {\n  localStorage.setItem(%1, %2);\n  localStorage.setItem(%3, %4);\n"
         u"  localStorage.setItem(%5, %6);\n} catch (e) {}\n"_s.arg(literal(prefix + u".token"_s), literal(tok),
                                                                   literal(prefix + u".user"_s), literal(user),
                                                                   literal(prefix + u".school"_s), literal(school));
}

void forgetPortalSessions() {
  PortalWebView::forgetPrimed();
  // the browsing session goes whole: the seeded items and whatever else the portal kept
  if (WebView *web = Plugins::webView()) web->endSession();
}

void watchPortalSignOut(Session &session) {
  // One Session may be passed in again when the shell is rebuilt; the set keeps signedOut from
  // being connected twice.
  static QSet<Session *> watched;
  if (watched.contains(&session)) return;
  watched.insert(&session);
  QObject::connect(&session, &Session::signedOut, &session, [] { forgetPortalSessions(); });
  // Without this, a later Session at the same address would count as watched already.
  QObject::connect(&session, &QObject::destroyed, [s = &session] { watched.remove(s); });
}

} // namespace kavrel
