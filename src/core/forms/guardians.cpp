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
    const bool own = !phone.isEmpty();
    if (!own) phone = fallbackPhone;
    QString email = firstFilled(read, who.emails);
    if (!email.isEmpty() && email.toLower() == ownEmail) email.clear();
    out.push_back({email, name, phone, QString::fromUtf16(who.relation), own});
  }
  return out;
}

namespace {

QString fieldOf(const Json &g, const char *key) {
  const Json v = g.is_object() ? g.value(key, Json()) : Json();
  return v.is_null() ? QString() : textOf(v).trimmed();
}

QString sameText(const QString &t) { return t.simplified().toLower(); }

// A guardian the form names by relation, corrected with what the form changed since it opened: a
// name, a phone, an e-mail the form did not change stays as the guardian holds it (the guardian
// sheet may have corrected it), and a changed phone or e-mail replaces only the one the form held
// before, or none. The login the guardian holds is no part of the change.
QCoro::Task<void> correctGuardian(KavrelApi &api, const Json &g, const ParentEntry &now, const ParentEntry &was) {
  bool changed = false;
  QString first = fieldOf(g, "first_name"), last = fieldOf(g, "last_name");
  if (sameText(now.name) != guardianName(g) && sameText(now.name) != sameText(was.name)) {
    const NameParts parts = splitName(now.name);
    first = parts.first;
    last = parts.last.value_or(QString());
    changed = true;
  }
  auto follow = [&](const QString &typed, const QString &before, const QString &held) {
    const bool differs = typed.compare(held, Qt::CaseInsensitive) != 0;
    if (typed.isEmpty() || typed.compare(before, Qt::CaseInsensitive) == 0 || !differs) return held;
    if (!held.isEmpty() && held.compare(before, Qt::CaseInsensitive) != 0) return held;
    changed = true;
    return typed;
  };
  // a phone the form only borrowed from another field is nobody's correction
  const QString phone = now.ownPhone ? follow(now.phone, was.phone, fieldOf(g, "phone")) : fieldOf(g, "phone");
  const QString email = follow(now.email, was.email, fieldOf(g, "email"));
  if (!changed) co_return;
  Json body{{"first_name", ss(first)}, {"relation", ss(now.relation)}};
  if (!last.isEmpty()) body["last_name"] = ss(last);
  if (!phone.isEmpty()) body["phone"] = ss(phone);
  if (!email.isEmpty()) body["email"] = ss(email);
  try {
    co_await forms::updateGuardian(api.client, fieldOf(g, "id"), body);
  } catch (const std::exception &) {
  }
}

} // namespace

QCoro::Task<void> syncGuardians(KavrelApi &api, QString studentId, std::vector<ParentEntry> parents,
                                std::vector<ParentEntry> before) {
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
    const QString name = sameText(p.name);
    std::vector<const Json *> ofRelation;
    for (const Json &g : existing)
      if (sameText(fieldOf(g, "relation")) == sameText(p.relation)) ofRelation.push_back(&g);
    // the one father (mother, guardian) on file is the one the form names, whatever his name read
    const Json *named = ofRelation.size() == 1 ? ofRelation.front() : nullptr;
    for (const Json *g : ofRelation)
      if (!named && guardianName(*g) == name) named = g;
    if (named) {
      ParentEntry was;
      for (const ParentEntry &b : before)
        if (b.relation == p.relation) was = b;
      co_await correctGuardian(api, *named, p, was);
      continue;
    }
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
