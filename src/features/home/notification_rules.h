#pragma once
// What a notification opens for a role, when it needs "Read all", and how old it reads.
#include "core/values/json.h"

#include <QDateTime>
#include <optional>

namespace kavrel::home {

// The module a notification of `kind` opens for `role` (exact, case-sensitive kinds).
std::optional<QString> notificationHref(const QString &role, const QString &kind);
// A body over 140 characters or a title over 70.
bool notificationIsLong(const Json &notification);
// "5m ago", "3h ago", "2d ago", or the local date as d/M/yyyy; empty when the time is unreadable.
QString notificationAge(const QString &createdAt, const QDateTime &now);
// The count on the bell's badge: none at 0, "99+" from 100.
std::optional<QString> badgeText(qint64 count);

} // namespace kavrel::home
