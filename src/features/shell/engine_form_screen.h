#pragma once
// The plainest form of the engine: its fields as text, number, choice and tick boxes, and one
// submit. Entity forms submit through their own call; settings forms load the stored
// document first and save it whole.
#include "core/forms/entity_form.h"
#include "core/records/settings_forms.h"
#include "features/shell/route_table.h"

namespace kavrel {

ScreenBuilder entityFormBuilder(EntityForm form);
// The same form started from `initial` (its keys over the form's own starting values).
ScreenBuilder entityFormBuilder(EntityForm form, Json initial);
ScreenBuilder settingsFormBuilder(SettingsForm form);

// A preview a settings form shows above its fields, made from the values being edited (the
// flat map from field key to value); registered by the area that draws it.
using SettingsPreview = std::function<QWidget *(const Json &values)>;
void registerSettingsPreview(const QString &href, SettingsPreview build);

} // namespace kavrel
