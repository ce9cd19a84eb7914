#pragma once
// The submit callbacks of the transport and tracking forms and the route row actions.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> createRoute(KavrelApi &api, FormValues values);   // "/transport/route/new"
QCoro::Task<QString> assignToRoute(KavrelApi &api, FormValues values); // "/transport/assign"
QCoro::Task<QString> recordPing(KavrelApi &api, FormValues values);    // "/tracking/ping"

// What the row actions open: the form's address and the hidden values it starts with.
struct FormOpening {
  QString href;
  Json initial;
};
FormOpening assignScreen(const Json &routeRow); // "Assign student"
FormOpening pingScreen(const Json &trackingRow); // "Record a position"
QCoro::Task<QString> deleteRoute(KavrelApi &api, Json row);

std::vector<EntityForm> transportForms();

} // namespace kavrel::forms
