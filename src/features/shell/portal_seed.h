#pragma once
// The session handed to the web portal's pages through their local storage, and taken back
// from them when the session ends.
#include <QMap>
#include <QString>
#include <optional>

namespace kavrel {

class Session;

// The script that writes prefix ".token", ".user" and ".school"; errors inside are ignored.
QString portalSeedScript(const QString &prefix, const QMap<QString, QString> &session, const QString &token);
// The script that removes the same three items.
QString portalForgetScript(const QString &prefix);

// Remembers that `prefix` items were written under `portal` (a portal address).
void notePortalSeeded(const QString &portal, const QString &prefix);
// Removes the seeded items of every noted portal (through a hidden page of each origin) and
// lets the next view prime its portal again. Runs when `session` signs out.
void watchPortalSignOut(Session &session);
void forgetPortalSessions();

} // namespace kavrel
