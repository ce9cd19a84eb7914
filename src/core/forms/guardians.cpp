#include "core/forms/guardians.h"

#include "core/api/kavrel_api.h"
#include "core/forms/people_rules.h"
#include "core/forms/service_calls.h"

#include <algorithm>

namespace kavrel {

namespace {
QString firstFilled(const FormReader &read, std::initializer_list<const char16_t *> keys) {
  for (const char16_t *key : keys) {
    const QString t = read(QString::fromUtf16(key)).trimmed();
    if (!t.isEmpty()) return t;
  }
  return QString();
}

QString guardianName(const Json &g) {
  auto part = [&](const char *key) {
    const Json v = g.is_object() ? g.value(key, Json()) : Json();
    return v.is_null() ? QString() : textOf(v);
  };
  return QString(part("first_name") + u" "_s + part("last_name")).trimmed().toLower().simplified();
}
} // namespace

std::vector<ParentEntry> parentsFrom(const FormReader &read) {
  const QString fallbackPhone = firstFilled(read, {u"fatherContact", u"phone", u"contact"});
  const QString ownEmail = read(u"email"_s).trimmed().toLower();
  struct Who {
    const char16_t *name;
    const char16_t *phone;
    std::initializer_list<const char16_t *> emails;
    const char16_t *relation;
  };
  const Who people[] = {{u"fatherName", u"fatherContact", {u"fatherEmail", u"parentEmail"}, u"father"},
                        {u"motherName", u"motherContact", {u"motherEmail", u"parentEmail"}, u"mother"},
                        {u"guardianName", u"guardianPhone", {u"guardianEmail"}, u"guardian"}};
  std::vector<ParentEntry> out;
  for (const auto &who : people) {
    const QString name = read(QString::fromUtf16(who.name)).trimmed();
    if (name.isEmpty()) continue;
    QString phone = read(QString::fromUtf16(who.phone)).trimmed();
    if (phone.isEmpty()) phone = fallbackPhone;
    QString email = firstFilled(read, who.emails);
    if (!email.isEmpty() && email.toLower() == ownEmail) email.clear();
    out.push_back({email, name, phone, QString::fromUtf16(who.relation)});
  }
  return out;
}

QCoro::Task<void> syncGuardians(KavrelApi &api, QString studentId, std::vector<ParentEntry> parents) {
  if (parents.empty()) co_return;
  forms::Rows existing;
  try {
    existing = co_await forms::studentGuardians(api.client, studentId);
  } catch (const std::exception &) {
    // without the list nobody can tell who is missing: add nothing rather than add twice
    co_return;
  }
  const bool hadNone = existing.empty();
  for (size_t i = 0; i < parents.size(); ++i) {
    const ParentEntry &p = parents[i];
    // the stored name was split at white space, so "Ravi  Kumar" is on file as "Ravi Kumar"
    const QString name = p.name.simplified().toLower();
    const bool known = std::any_of(existing.begin(), existing.end(), [&](const Json &g) {
      const Json rel = g.is_object() ? g.value("relation", Json()) : Json();
      return guardianName(g) == name &&
             (rel.is_null() ? QString() : textOf(rel)).toLower() == p.relation.toLower();
    });
    if (known) continue;
    const NameParts parts = splitName(p.name);
    Json body{{"first_name", ss(parts.first)}};
    if (parts.last) body["last_name"] = ss(*parts.last);
    body["relation"] = ss(p.relation);
    if (!p.phone.isEmpty()) body["phone"] = ss(p.phone);
    if (!p.email.isEmpty()) body["email"] = ss(p.email);
    body["is_primary"] = i == 0 && hadNone;
    try {
      co_await forms::addGuardian(api.client, studentId, body);
    } catch (const std::exception &) {
    }
  }
}

QSet<QString> studentSignInEmails(const Json &student) {
  QSet<QString> out;
  auto add = [&](const Json &v) {
    if (!v.is_string()) return;
    const QString t = qs(v.get<std::string>()).trimmed();
    if (t.contains(u'@')) out.insert(t.toLower());
  };
  if (!student.is_object()) return out;
  add(student.value("email", Json()));
  const Json profile = student.value("profile", Json());
  if (profile.is_object())
    for (const char *key : {"email", "loginEmail", "username"})
      add(profile.value(key, Json()));
  return out;
}

std::optional<QString> parentLoginRefusal(const QString &email, const Json &student) {
  const QString e = email.trimmed().toLower();
  if (e.isEmpty() || !studentSignInEmails(student).contains(e)) return std::nullopt;
  return e +
         u" is the student's own sign-in, not the parent's. Give the parent their own email on the student's "
         u"profile (Parents), then try again."_s;
}

} // namespace kavrel
