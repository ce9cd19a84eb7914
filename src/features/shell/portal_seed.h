#pragma once
// The session handed to the web portal's pages through their local storage, and dropped with
// the browsing session when the user signs out.
#include <QMap>
#include <QString>
#include <optional>

namespace kavrel {

class Session;

// The script that writes prefix ".token", ".user" and ".school"; errors inside are ignored.
QString portalSeedScript(const QString &prefix, const QMap<QString, QString> &session, const QString &token);
// Ends the web view's browsing session (cookies, storage, cache, all in memory) and lets the
// next view prime its portal again. Runs when `session` signs out.
void watchPortalSignOut(Session &session);
void forgetPortalSessions();

} // namespace kavrel
