#pragma once
// The servers console's words and checks: what a server's card says, what each action's reply
// reads as, and the body of a new server.
#include "core/values/json.h"

#include <QString>
#include <optional>

namespace kavrel {

// "active" when the record carries none.
QString serverStatus(const Json &server);
// "ok" for active, "warn" for draining, "neutral" for every other status.
QString serverStatusTone(const QString &status);
// The name, or the code when it has none.
QString serverTitle(const Json &server);
// The code, "dedicated" or "shared", and the region when there is one, joined by " · ".
QString serverSubline(const Json &server);
// The principal portal without its scheme ("" when there is none).
QString serverPortal(const Json &server);
// "…" and the last four characters, or "unreadable — rotate it".
QString serverKeyText(const Json &server);

QString checkResultText(const Json &reply);
QString syncResultText(const Json &reply);

struct ServerDraft {
  QString code;
  QString name;
  QString kind; // the chosen option's label
  QString region;
  QString apiUrl;
  QString portalDomain;
};
// The first thing wrong with a draft, or nothing.
std::optional<QString> serverDraftProblem(const ServerDraft &draft);
// The add request: the code lower-cased, texts trimmed, empty region and domain as null.
Json serverAddBody(const ServerDraft &draft);

} // namespace kavrel
