#pragma once
// Field and section descriptors shared by the entity forms and the settings forms.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct SettingField {
  QString key;
  QString label;
  QString type = u"text"_s; // text, textarea, number, select, multiselect, checkbox, date, photo,
                            // documents, rows, newPassword (settings forms add idrows, tags,
                            // stages, colour, logo, hidden)
  bool required = false;
  bool fromToday = false; // date fields: the picker starts at the school's today
  QStringList choices;    // fixed options, document kinds, or "key:Label" column specs
  QString source;         // option-list name; when set, `choices` is not used
  QString hint;
  std::optional<Json> defaultValue;
  // Only "logo" fields of the settings forms read these.
  std::optional<QString> fileNameKey;
  bool allowUrl = false;
  qint64 maxBytes = 524288;
};

struct SettingSection {
  QString title;
  std::vector<SettingField> fields;
  QString note; // "" for none
};

} // namespace kavrel
