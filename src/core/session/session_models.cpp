#include "core/session/session_models.h"

namespace kavrel {

TokenPair TokenPair::fromJson(const Json &j) {
  return TokenPair{fields::requiredText(j, "access_token"), fields::text(j, "refresh_token")};
}

ScopedToken ScopedToken::fromJson(const Json &j) {
  return ScopedToken{fields::requiredText(j, "access_token"), fields::text(j, "role")};
}

UserOut UserOut::fromJson(const Json &j) {
  return UserOut{fields::requiredText(j, "id"), fields::text(j, "email"), fields::optText(j, "full_name"),
                 fields::truth(j, "is_superadmin")};
}

Membership Membership::fromJson(const Json &j) {
  Membership m;
  m.schoolId = fields::text(j, "school_id");
  m.schoolName = fields::text(j, "school_name", u"School"_s);
  m.schoolSlug = fields::text(j, "school_slug");
  m.role = fields::text(j, "role");
  m.status = fields::text(j, "status");
  auto it = j.find("institution_type");
  m.institutionType = (it != j.end() && it->is_string() && *it == "college") ? u"college"_s : u"school"_s;
  auto mods = j.find("modules");
  if (mods != j.end() && mods->is_array()) {
    QStringList list;
    for (const auto &e : *mods) list << textOf(e);
    m.modules = list;
  }
  return m;
}

QString normalizeSchoolSlug(const QString &slug) { return slug.trimmed().toLower(); }

QString unknownSchoolMessage(const QString &slug) {
  return u"We don't recognise the school \""_s + slug + u"\". Check the address and try again."_s;
}

QString notMemberMessage(const QString &slug, const std::optional<QString> &role) {
  const QString r = role.value_or(QString());
  QString lead = u"This account isn't a member of "_s;
  if (r == u"student") lead = u"This account isn't enrolled at "_s;
  else if (r == u"parent") lead = u"This account isn't a parent at "_s;
  else if (r == u"principal") lead = u"This account isn't a principal at "_s;
  else if (r == u"teacher") lead = u"This account isn't a staff member at "_s;
  return lead + u'"' + slug + u"\"."_s;
}

bool sameRole(const QString &membershipRole, const QString &preferred) {
  if (membershipRole == preferred) return true;
  static const QStringList staff = {u"teacher"_s, u"staff"_s, u"hr"_s, u"accountant"_s, u"librarian"_s};
  return preferred == u"teacher" && staff.contains(membershipRole);
}

LockChoice preferLockedSchool(const std::vector<Membership> &memberships, const QString &slug,
                              const std::optional<QString> &preferredRole) {
  const QString want = normalizeSchoolSlug(slug);
  std::vector<Membership> kept;
  for (const auto &m : memberships)
    if (normalizeSchoolSlug(m.schoolSlug) == want) kept.push_back(m);
  if (kept.empty()) return notMemberMessage(want, preferredRole);
  if (preferredRole) {
    std::vector<const Membership *> same;
    for (const auto &m : kept)
      if (sameRole(m.role, *preferredRole)) same.push_back(&m);
    if (same.size() == 1) return *same.front();
  }
  if (kept.size() == 1) return kept.front();
  return std::monostate{};
}

} // namespace kavrel
