#pragma once
// The books' router: the screen of a role key and a module href, or null (the shell then
// shows its own "not wired in" page). Only the principal keeps the books here.
#include <QString>
#include <optional>

class QWidget;

namespace kavrel::finance_ledger {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);
// The path that picks the screen: the href's path, or the whole text when it is no URI.
QString modulePath(const QString &href);
// The decoded "account" query parameter of an href, or nothing.
std::optional<QString> accountOf(const QString &href);

} // namespace kavrel::finance_ledger
