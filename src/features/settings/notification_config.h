#pragma once
// The school's notification configuration document ("notification-config"): when the absent
// alert goes out, the switches and texts the service uses in its messages, and the channels of
// each kind of notification.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace kavrel::settings {

inline const QString notificationConfigKey = QStringLiteral("notification-config");

// The seventeen kinds of notification, in their fixed order.
const QStringList &notificationKinds();
// The stored document laid over the defaults: usable stored values win, stored rows of a known
// kind keep every member, everything else is dropped.
Json hydrateNotificationConfig(const std::optional<Json> &stored);
std::optional<QString> notificationConfigProblem(const Json &document);
// "03:10 PM" (any case, one or two hour digits) as a time of day.
std::optional<QTime> parseAlertTime(const QString &text);
QString formatAlertTime(const QTime &time);

} // namespace kavrel::settings
