/*
 * Words a server record, an action's reply or a typed draft for the servers console. The display
 * functions read fields from JSON and put a default in place of what is absent, so a sparse record
 * still gives a readable card. For a new server, serverDraftProblem should pass before
 * serverAddBody builds the request, since the latter checks nothing itself.
 */
#include "core/tenancy/server_rules.h"

#include "core/values/bounded_number.h"
#include "core/values/field_read.h"

#include <QRegularExpression>
#include <QStringList>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// A missing, unreadable or out-of-range figure reads as "0", so a partial reply still makes a full
// sentence.
QString count(const Json &reply, const char *key) {
  const auto it = reply.is_object() ? reply.find(key) : reply.end();
  return QString::number(it == reply.end() ? 0 : boundedCount(*it).value_or(0));
}

Json textOrNull(const QString &text) { return text.isEmpty() ? Json() : Json(text.toStdString()); }

} // namespace

QString serverStatus(const Json &server) {
  const QString status = fieldText(server, "status");
  return status.isEmpty() ? u"active"_s : status;
}

QString serverStatusTone(const QString &status) {
  if (status == u"active") return u"ok"_s;
  if (status == u"draining") return u"warn"_s;
  return u"neutral"_s;
}

QString serverTitle(const Json &server) {
  const QString name = fieldText(server, "name");
  return name.isEmpty() ? fieldText(server, "code") : name;
}

// Any kind other than exactly "dedicated" reads as shared, including a missing one.
QString serverSubline(const Json &server) {
  QStringList parts{fieldText(server, "code"), fieldText(server, "kind") == u"dedicated" ? u"dedicated"_s : u"shared"_s};
  const QString region = fieldText(server, "region");
  if (!region.isEmpty()) parts << region;
  return parts.join(u" · "_s);
}

QString serverPortal(const Json &server) {
  // value() throws on JSON that is not an object, hence the check before it.
  const Json portals = server.is_object() ? server.value("portal_urls", Json()) : Json();
  QString url = fieldText(portals, "principal");
  static const QRegularExpression scheme(u"^https?://"_s);
  return url.remove(scheme);
}

QString serverKeyText(const Json &server) {
  const QString last4 = fieldText(server, "secret_last4");
  return last4.isEmpty() ? u"unreadable — rotate it"_s : u"…"_s + last4;
}

QString checkResultText(const Json &reply) {
  // Only the boolean true counts as an answer; a text "true" or the number 1 falls through to the
  // error sentence.
  if (reply.is_object() && reply.value("ok", Json()) == Json(true)) return u"The server answered."_s;
  const QString error = fieldText(reply, "error");
  return u"No answer: "_s + (error.isEmpty() ? u"unknown error"_s : error);
}

QString syncResultText(const Json &reply) {
  return count(reply, "schools") + u" schools · "_s + count(reply, "added") + u" new · "_s + count(reply, "pushed") +
         u" policies sent"_s;
}

std::optional<QString> serverDraftProblem(const ServerDraft &draft) {
  static const QRegularExpression code(u"^[a-z0-9][a-z0-9-]{1,39}$"_s);
  // The code is checked in the trimmed, lower-cased form that serverAddBody sends, so "Mumbai-2"
  // passes and goes out as "mumbai-2". Both places must keep the same normalising.
  if (!code.match(draft.code.trimmed().toLower()).hasMatch())
    return u"The code is 2–40 lowercase letters, digits or dashes, e.g. mumbai-2."_s;
  static const QRegularExpression scheme(u"^https?://"_s);
  if (!scheme.match(draft.apiUrl.trimmed()).hasMatch())
    return u"The backend address must start with http:// or https://"_s;
  return std::nullopt;
}

Json serverAddBody(const ServerDraft &draft) {
  Json body = Json::object();
  body["code"] = draft.code.trimmed().toLower().toStdString();
  body["name"] = draft.name.trimmed().toStdString();
  // `kind` holds the option's label, so this test depends on the label's first word; any other
  // label, or none, is sent as shared.
  body["kind"] = draft.kind.startsWith(u"Dedicated") ? "dedicated" : "shared";
  body["region"] = textOrNull(draft.region.trimmed());
  body["api_url"] = draft.apiUrl.trimmed().toStdString();
  body["portal_domain"] = textOrNull(draft.portalDomain.trimmed());
  return body;
}

} // namespace kavrel
