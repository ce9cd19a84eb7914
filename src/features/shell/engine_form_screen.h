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

// The screen a settings form opens in, set by the area that draws settings forms; without one
// the plain form stands in.
using SettingsFormMaker = std::function<QWidget *(const SettingsForm &form)>;
void registerSettingsFormScreen(SettingsFormMaker make);
// The same for the create and edit forms; `initial` is what an edit starts from.
using EntityFormMaker = std::function<QWidget *(const EntityForm &form, const std::optional<Json> &initial)>;
void registerEntityFormScreen(EntityFormMaker make);

} // namespace kavrel
