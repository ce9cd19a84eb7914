/*
 * Reads single members out of a JSON object and turns them into Qt and plain C++ types. Optional
 * members are looked up through one helper that treats null as missing, then checked for type
 * before conversion, so a wrong type ends in ModelError and not in a silent default. The readers
 * with a fallback apply it only to a missing or null member; an empty text or a zero is kept.
 */
#include "core/values/model_fields.h"

namespace kavrel::fields {

namespace {
// The member, or nothing when it is missing or null.
const Json *member(const Json &obj, const char *key) {
  // find gives end() on a value that is no object, so that reads as missing too. The pointer
  // refers into obj and must not outlive it.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

QString textFormOf(const Json &v, const char *key) {
  if (v.is_string() || v.is_number()) return textOf(v);
  throw ModelError(QString::fromUtf8(key));
}
} // namespace

const Json &object(const Json &j) {
  if (!j.is_object()) throw ModelError({});
  return j;
}

QString requiredText(const Json &obj, const char *key) {
  auto it = obj.find(key);
  // Null fails here like a missing key, while an empty string passes.
  if (it == obj.end() || !it->is_string()) throw ModelError(QString::fromUtf8(key));
  return qs(it->get<std::string>());
}

QString text(const Json &obj, const char *key, const QString &fallback) {
  return optText(obj, key).value_or(fallback);
}

std::optional<QString> optText(const Json &obj, const char *key) {
  const Json *v = member(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw ModelError(QString::fromUtf8(key));
  return qs(v->get<std::string>());
}

QString textForm(const Json &obj, const char *key, const QString &fallback) {
  const Json *v = member(obj, key);
  return v ? textFormOf(*v, key) : fallback;
}

qint64 whole(const Json &obj, const char *key, qint64 fallback) {
  const Json *v = member(obj, key);
  if (!v) return fallback;
  // Goes by how the number was written: 3 passes, 3.0 is a real and throws.
  if (!v->is_number_integer()) throw ModelError(QString::fromUtf8(key));
  return v->get<qint64>();
}

double real(const Json &obj, const char *key, double fallback) {
  return optReal(obj, key).value_or(fallback);
}

std::optional<double> optReal(const Json &obj, const char *key) {
  const Json *v = member(obj, key);
  if (!v) return std::nullopt;
  // Integers pass as well, so 92 reads as 92.0.
  if (!v->is_number()) throw ModelError(QString::fromUtf8(key));
  return v->get<double>();
}

bool truth(const Json &obj, const char *key, bool fallback) {
  const Json *v = member(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) throw ModelError(QString::fromUtf8(key));
  return v->get<bool>();
}

Json map(const Json &obj, const char *key) {
  const Json *v = member(obj, key);
  if (!v) return Json::object();
  if (!v->is_object()) throw ModelError(QString::fromUtf8(key));
  return *v;
}

QStringList textList(const Json &obj, const char *key) {
  const Json *v = member(obj, key);
  if (!v) return {};
  if (!v->is_array()) throw ModelError(QString::fromUtf8(key));
  // A null element is not skipped: it throws, naming the list's key.
  QStringList out;
  for (const Json &e : *v)
    out << textFormOf(e, key);
  return out;
}

} // namespace kavrel::fields
