#pragma once
// The one write cycle of a settings document ("/api/erp/settings/<key>", body {"value": …}):
// read it again past the GET cache, apply the change to that fresh copy, write it back whole,
// so that a change made elsewhere since the screen loaded is never written over.
#include "core/values/json.h"

#include <QString>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class ApiClient;

// The document under `value`; a missing document (404) or one of another shape reads as {}.
QCoro::Task<Json> readSettingsDocument(ApiClient &client, QString path);
// Returns the document as written.
QCoro::Task<Json> rewriteSettingsDocument(ApiClient &client, QString path, std::function<Json(Json)> change);

} // namespace kavrel
