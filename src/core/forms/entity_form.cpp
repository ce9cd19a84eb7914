/*
 * Holds the rules the form screens share, from opening a form to submitting it. startingValue
 * picks what each field shows first, submitValues merges the edited values over the initial ones,
 * and missingFieldsMessage names the required fields still blank. The functions keep no state, and
 * JSON that is not an object is read as having no values.
 */
#include "core/forms/entity_form.h"

namespace kavrel {

std::vector<SettingField> EntityForm::fields() const {
  std::vector<SettingField> all;
  for (const auto &section : sections)
    all.insert(all.end(), section.fields.begin(), section.fields.end());
  return all;
}

QString formText(const Json &value) {
  if (value.is_null()) return QString();
  return textOf(value).trimmed();
}

QString formText(const FormValues &values, const char *key) {
  if (!values.is_object()) return QString();
  auto it = values.find(key);
  return it == values.end() ? QString() : formText(*it);
}

// Strictly boolean: the text "true" or the number 1 gives false.
bool formFlag(const FormValues &values, const char *key) {
  if (!values.is_object()) return false;
  auto it = values.find(key);
  return it != values.end() && it->is_boolean() && it->get<bool>();
}

Json emptyValueOf(const SettingField &field) {
  if (field.type == u"checkbox") return false;
  if (field.type == u"multiselect" || field.type == u"documents" || field.type == u"rows")
    return Json::array();
  return "";
}

// Treats a null member like an absent one, which lets startingValue fall through to its next
// source. The pointer refers into the map and is valid only while that map lives unchanged.
static const Json *memberOf(const Json &map, const QString &key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(ss(key));
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

Json startingValue(const SettingField &field, const Json &initial, const Json &defaults) {
  // Only null or absence falls through. An initial "" or false is kept, so a field saved as empty
  // does not get its default back on edit.
  if (const Json *v = memberOf(initial, field.key)) return *v;
  if (const Json *v = memberOf(defaults, field.key)) return *v;
  if (field.defaultValue) return *field.defaultValue;
  return emptyValueOf(field);
}

FormValues submitValues(const Json &initial, const Json &current) {
  // Starting from the initial values keeps keys that have no field, such as hidden "_" keys. On a
  // shared key the current value wins, even when it is empty.
  FormValues values = initial.is_object() ? initial : Json::object();
  if (current.is_object())
    for (auto it = current.begin(); it != current.end(); ++it)
      values[it.key()] = it.value();
  return values;
}

static bool isMissing(const Json *value) {
  if (!value || value->is_null()) return true;
  if (value->is_array()) return value->empty();
  if (value->is_string()) return qs(value->get<std::string>()).trimmed().isEmpty();
  // Numbers and booleans count as filled in, so 0 satisfies a required field.
  return false;
}

std::optional<QString> missingFieldsMessage(const EntityForm &form, const FormValues &values) {
  QStringList missing;
  for (const auto &field : form.fields()) {
    // A checkbox is never missing, since unticked is an answer too.
    if (!field.required || field.type == u"checkbox") continue;
    const Json *value = nullptr;
    if (values.is_object()) {
      auto it = values.find(ss(field.key));
      if (it != values.end()) value = &*it;
    }
    if (isMissing(value)) missing << field.label;
  }
  if (missing.isEmpty()) return std::nullopt;
  if (missing.size() == 1) return missing.front() + u" is required."_s;
  return u"Still needed: "_s + missing.join(u", "_s) + u"."_s;
}

QStringList initialOptions(const Json &initial, const QString &key) {
  QStringList out;
  const Json *list = memberOf(initial, key);
  if (!list || !list->is_array()) return out;
  for (const auto &item : *list) {
    // A map without a name gives empty text and is dropped below like a blank item.
    QString text = item.is_object() ? formText(item.value("name", Json())) : formText(item);
    if (!text.isEmpty()) out << text;
  }
  return out;
}

} // namespace kavrel
