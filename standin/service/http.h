#pragma once
// Requests, replies and errors as the stand-in's route handlers see them.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <exception>
#include <optional>

namespace kavrel::standin {

using Json = nlohmann::ordered_json;

inline std::string str(const QString &s) { return s.toStdString(); }
inline QString qstr(const std::string &s) { return QString::fromStdString(s); }

// Who sent a request: read from a verified access token.
struct Claims {
  QString userId;
  std::optional<QString> schoolId;
  QString role; // empty on an account token
  QString session; // the sign-in the token belongs to
};

// A student or a parent: a family that reaches only its own records.
inline bool isFamily(const Claims &who) { return who.role == u"student" || who.role == u"parent"; }
// The principal, and the roles that act for the principal over every member's work.
inline bool actsAsPrincipal(const Claims &who) {
  return who.role == u"principal" || who.role == u"admin" || who.role == u"superadmin";
}
// Every role of the staff but the principal's office works the teacher's desk (a member the
// principal adds as staff, HR or accountant as much as a teacher).
inline bool countsAsTeacher(const Claims &who) { return !isFamily(who) && !actsAsPrincipal(who); }

struct Request {
  QByteArray method;
  QString path;
  QStringList params; // the captured path segments, decoded, in order
  QUrlQuery query;
  Json body;          // null when the request had no body
  QList<QPair<QByteArray, QByteArray>> headers;
  std::optional<Claims> auth;

  QByteArray header(const QByteArray &name) const;
  // The query value ("+" read as a blank), or nothing when absent.
  std::optional<QString> arg(const QString &name) const;
  // The signed-in caller; only on routes that require a token.
  const Claims &who() const { return *auth; }
  // The school of a school-scoped token; an account token is answered 403.
  const QString &school() const;
};

struct Reply {
  int status = 200;
  Json body;
  // Bytes sent as they are (a stored picture) with their type, in place of the JSON body.
  std::optional<std::pair<QByteArray, QByteArray>> raw;
  QList<QPair<QByteArray, QByteArray>> headers; // sent beside `raw`
  // Set: `raw` opens a stream held open on this channel (see held_streams.h).
  std::optional<QString> held;
};

// A file someone uploaded, sent back as a download: typed by what its bytes are (never by the
// type the uploader named; unknown bytes as application/octet-stream), saved under its name and
// never shown in place or guessed at by a browser.
Reply uploadedFile(QByteArray bytes, const QString &fileName);

// Thrown by handlers; the router turns it into the reply.
struct HttpError : std::exception {
  int status;
  Json body;
  HttpError(int status, Json body) : status(status), body(std::move(body)) {}
  const char *what() const noexcept override { return "http error"; }
};

// {"detail": message}
[[noreturn]] void fail(int status, const QString &message);
// {"error": {"message", "code", "details"}}
[[noreturn]] void invalid(int status, const QString &message, const QString &code, Json details = Json::object());

// Body members with checks that answer 422 naming the field.
QString requiredText(const Json &body, const char *key);
std::optional<QString> optionalText(const Json &body, const char *key);
// A truth value, `fallback` when absent or null; any other type answers 422.
bool optionalFlag(const Json &body, const char *key, bool fallback);
// A truth value that must be there: absent, null or any other type answers 422 naming it.
bool requiredFlag(const Json &body, const char *key);
const Json &requiredObject(const Json &body);
// The record body's "data" member, which must be an object.
const Json &requiredData(const Json &body);

} // namespace kavrel::standin
