#pragma once
// The submit callbacks of the website page forms and the page and template row actions.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> createSitePage(KavrelApi &api, FormValues values); // "/website/pages/new"
QCoro::Task<QString> updateSitePage(KavrelApi &api, FormValues values); // "/website/pages/edit"

// Row actions of "Website Pages" (offset -1 up, +1 down) and "Website Templates".
QCoro::Task<QString> moveSitePage(KavrelApi &api, Json row, int offset);
QCoro::Task<QString> moveSitePageUp(KavrelApi &api, Json row);
QCoro::Task<QString> moveSitePageDown(KavrelApi &api, Json row);
QCoro::Task<QString> deleteSitePage(KavrelApi &api, Json row);
QCoro::Task<QString> useTemplate(KavrelApi &api, Json row);

std::vector<EntityForm> websiteForms();

} // namespace kavrel::forms
