#pragma once
// Settings forms: named values at ">"-paths inside one settings document.
#include "core/forms/setting_field.h"
#include "core/values/json.h"

#include <QString>
#include <map>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

enum class SettingsScope { school, user, library };

struct SettingsForm {
  QString href;
  QString key;
  SettingsScope scope = SettingsScope::school;
  QString title;
  QString subtitle;
  std::vector<SettingSection> sections;

  QString path() const;
  std::vector<SettingField> fields() const;
};

// Keyed by module address, or by role and address ("parent/settings").
const std::map<QString, SettingsForm> &settingsForms();
const SettingsForm *settingsFormFor(const QString &role, const QString &href);

std::optional<QString> settingsFormError(const QString &href, const Json &values);

// Every object of the list, each with an `id`: a numeric id stays, any other row gets the next
// one after the highest; elements that are no objects are dropped.
Json withRowIds(const Json &list);

// The value each field starts with, by field key.
Json settingsStartValues(const SettingsForm &form, const Json &document,
                         const std::optional<QString> &schoolName = std::nullopt);
// Every field's value converted by its kind; raises FormProblem for a number that is not one.
Json settingsConvertedValues(const SettingsForm &form, const Json &values);

// The document as stored ({} for a 404); other failures propagate as ApiError.
QCoro::Task<Json> loadSettingsDocument(KavrelApi &api, QString path);
// Checks, converts, re-reads past the cache, merges and writes the whole document; gives
// "Settings saved". A check problem raises FormProblem before anything is read.
QCoro::Task<QString> saveSettingsForm(KavrelApi &api, const SettingsForm *form, Json values);

} // namespace kavrel
