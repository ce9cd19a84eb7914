#pragma once
// Which screen the app builds for a module href of a role key. Screen areas add their rows;
// an href without a row falls through to the module builder's other tables.
#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace kavrel {

using namespace Qt::StringLiterals;

// Makes a fresh screen on every call; `context` is where it will be shown.
using ScreenBuilder = std::function<QWidget *(QWidget *context)>;
using RouteTable = std::map<QString, ScreenBuilder>;

// Adds (or replaces) the base row of `href` for `roleKey`.
void registerRoute(const QString &roleKey, const QString &href, ScreenBuilder builder);
void clearRoutesForTest();

RouteTable baseNativeBuildersFor(const QString &roleKey);
// The feature groups' routes, then the base rows over them (a base row wins on equal hrefs).
RouteTable nativeBuildersFor(const QString &roleKey);

} // namespace kavrel
