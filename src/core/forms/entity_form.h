#pragma once
// The entity form table: the generic create and edit forms, keyed by their address. Each entry
// names its fields in titled sections, an optional defaults callback and the submit callback
// that turns the entered values into requests and returns the sentence shown on success.
#include "core/forms/form_problem.h"
#include "core/forms/setting_field.h"
#include "core/values/json.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <string>
#include <vector>

namespace kavrel {

class KavrelApi;

// Field key -> value. The values a submit callback receives hold the initial values the form
// was opened with (hidden "_" keys included), overlaid by every field's current value.
using FormValues = Json;

using FormDefaults = std::function<QCoro::Task<Json>(KavrelApi &)>;
using FormSubmit = std::function<QCoro::Task<QString>(KavrelApi &, FormValues)>;
// A record as the server sent it -> the initial values of its edit form.
using FormPrefill = std::function<Json(const Json &)>;

struct EntityForm {
  QString href;
  QString title;
  QString subtitle;
  QString submitLabel;
  std::vector<SettingSection> sections;
  FormDefaults defaults; // empty for none
  FormSubmit submit;

  // Every field of every section, in order.
  std::vector<SettingField> fields() const;
};
using EntityFormConfig = EntityForm;

// The table. Lookups give nothing for an address that is not in it.
const EntityForm *entityFormFor(const QString &href);
bool hasEntityForm(const QString &href);
// All entries in table order.
std::vector<const EntityForm *> entityForms();

// Any value as trimmed text: "" for nothing, else its text form trimmed.
QString formText(const Json &value);
// The trimmed text of `values[key]`, "" when absent.
QString formText(const FormValues &values, const char *key);
// True only when the value is the boolean true.
bool formFlag(const FormValues &values, const char *key);

// Screen rules shared by every form screen.
// A field's starting value: a non-null initial value, else a non-null default from the
// defaults callback, else the field's `defaultValue`, else the empty value of its type.
Json startingValue(const SettingField &field, const Json &initial, const Json &defaults);
Json emptyValueOf(const SettingField &field);
// The values handed to submit: the initial values overlaid by the current field values.
FormValues submitValues(const Json &initial, const Json &current);
// "Name is required." for one missing required field, "Still needed: A, B." for several.
std::optional<QString> missingFieldsMessage(const EntityForm &form, const FormValues &values);
// Options of an "initial:KEY" source: the list under KEY, each item as text or as its `name`
// when it is a map; blank items dropped.
QStringList initialOptions(const Json &initial, const QString &key);

} // namespace kavrel
