#pragma once
// Readers behind every record model's fromJson: a missing or null key takes the default,
// a value of the wrong JSON type throws ModelError naming the key.
#include "core/net/api_error.h"
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kavrel {

// A reply or record of the wrong shape. An ApiError, so screens show it as a load error.
struct ModelError : ApiFormatError {
  explicit ModelError(QString key) : ApiFormatError(200), key(std::move(key)) {}
  QString key; // the offending member, "" for the object itself
};

namespace fields {

// The object itself; anything else fails.
const Json &object(const Json &j);

QString requiredText(const Json &obj, const char *key);
QString text(const Json &obj, const char *key, const QString &fallback = {});
std::optional<QString> optText(const Json &obj, const char *key);
// A text unchanged, a number as its decimal text.
QString textForm(const Json &obj, const char *key, const QString &fallback);
qint64 whole(const Json &obj, const char *key, qint64 fallback = 0);
double real(const Json &obj, const char *key, double fallback = 0);
std::optional<double> optReal(const Json &obj, const char *key);
bool truth(const Json &obj, const char *key, bool fallback = false);
// A map member; empty when missing.
Json map(const Json &obj, const char *key);
// A list member, each element in text form; empty when missing.
QStringList textList(const Json &obj, const char *key);

} // namespace fields
} // namespace kavrel
