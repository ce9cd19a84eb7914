/*
 * Works out a staff member's grants from entries whose names are compared in a normalised form.
 * Throughout, a GrantList of none means no restriction, while an empty list means that nothing is
 * granted, so the two must never be swapped. resolveAccess drives the rest: firstMatching finds a
 * designation entry through designationMatches, and grantedOf reads the list of the entry chosen.
 */
#include "core/access/access_rules.h"

#include <QRegularExpression>

namespace kavrel {

namespace {

// A missing or malformed `granted` gives an empty list, which restricts the holder fully; it does
// not become "no restriction".
QStringList grantedOf(const Json &entry) {
  QStringList out;
  auto it = entry.find("granted");
  if (it == entry.end() || !it->is_array()) return out;
  for (const Json &v : *it)
    out.append(textOf(v));
  return out;
}

const Json *firstMatching(const std::vector<Json> &entries, const QString &candidate) {
  for (const Json &e : entries) {
    if (!e.is_object()) continue;
    auto name = e.find("name");
    if (name != e.end() && name->is_string() && designationMatches(qs(name->get<std::string>()), {candidate}))
      return &e;
  }
  return nullptr;
}

} // namespace

// Cuts the text at the first dash with whitespace on both sides, then lowers the case and
// collapses the spaces: "Senior  Teacher - Maths" becomes "senior teacher". A hyphen inside a
// word, as in "Co-ordinator", is kept.
QString normalizeDesignation(const std::optional<QString> &text) {
  static const QRegularExpression dash(u"\\s[\u2014\u2013-]\\s"_s);
  static const QRegularExpression spaces(u"\\s+"_s);
  QString t = text.value_or(QString());
  const qsizetype cut = t.indexOf(dash);
  if (cut >= 0) t.truncate(cut);
  return t.toLower().replace(spaces, u" "_s).trimmed();
}

bool designationMatches(const std::optional<QString> &name, const QStringList &candidates) {
  const QString own = normalizeDesignation(name);
  // Without this, a blank name would equal a blank candidate.
  if (own.isEmpty()) return false;
  for (const QString &c : candidates)
    if (normalizeDesignation(c) == own) return true;
  return false;
}

bool isLibrarianLabel(const QList<std::optional<QString>> &labels) {
  for (const auto &label : labels)
    if (label.value_or(QString()).toLower().contains(u"librarian"_s)) return true;
  return false;
}

GrantList resolveAccess(const std::optional<QString> &designation,
                        const std::vector<Json> &designationEntries, const std::vector<Json> &employeeEntries,
                        const std::optional<QString> &profileRole, const std::optional<QString> &staffId) {
  // The first employee entry with this id settles the matter, even when its list is empty; the
  // designation is then not looked at.
  if (staffId) {
    for (const Json &e : employeeEntries) {
      if (!e.is_object()) continue;
      auto id = e.find("id");
      if (id != e.end() && textOf(*id) == *staffId) return grantedOf(e);
    }
  }
  const Json *entry = nullptr;
  if (designation) entry = firstMatching(designationEntries, *designation);
  if (!entry && profileRole) entry = firstMatching(designationEntries, *profileRole);
  if (!entry) return std::nullopt;
  auto type = entry->find("type");
  // An Admin entry lifts every restriction, whatever its own `granted` list holds.
  if (type != entry->end() && type->is_string() && type->get<std::string>() == "Admin") return std::nullopt;
  return grantedOf(*entry);
}

} // namespace kavrel
