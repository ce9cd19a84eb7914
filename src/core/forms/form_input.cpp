#include "core/forms/form_input.h"

namespace kavrel::forms {

namespace {
const Json &at(const Json &values, const char *key) {
  static const Json none;
  if (!values.is_object()) return none;
  auto it = values.find(key);
  return it == values.end() ? none : *it;
}
} // namespace

QString entered(const Json &values, const char *key) {
  const Json &v = at(values, key);
  return v.is_null() ? QString() : textOf(v).trimmed();
}

bool tickedUnlessFalse(const Json &values, const char *key) { return at(values, key) != Json(false); }

bool tickedOnly(const Json &values, const char *key) { return at(values, key) == Json(true); }

QString fullName(const Json &firstName, const Json &lastName) {
  QStringList parts;
  for (const Json *part : {&firstName, &lastName}) {
    const QString t = part->is_null() ? QString() : textOf(*part).trimmed();
    if (!t.isEmpty()) parts << t;
  }
  return parts.join(u' ');
}

} // namespace kavrel::forms
