/*
 * Computes role permissions and online-class settings as plain values, without widgets or network
 * calls. Stored JSON enters through hydrateRoles(), hydratePerms() and parseIntegration(), which
 * make up for missing or malformed parts. Edits such as togglePerm() and addRole() return new
 * documents and leave their arguments unchanged, so a caller has to keep the result. For writing,
 * mergeRolesDoc() and mergeIntegrationDoc() lay the edited values over the stored document so that
 * unrelated keys survive. The constant lists of modules, actions, providers and options decide
 * which keys the rest of the code fills in.
 */
#include "features/school_config/roles_online_logic.h"

#include "core/session/app_config.h"

#include <algorithm>
#include <cmath>

namespace kavrel::school_config {

namespace {

// Strict on purpose of the grants it guards: 1, "true" and null read as off, so a malformed stored
// value cannot switch a permission on.
bool isTrue(const Json &v) { return v.is_boolean() && v.get<bool>(); }

bool isTrueAt(const Json &object, const QString &key) {
  if (!object.is_object()) return false;
  const auto it = object.find(ss(key));
  return it != object.end() && isTrue(*it);
}

// A number truncated; any other value read as the digits of its text; 0 when that fails.
qint64 integerOf(const Json &row, const char *key) {
  if (!row.is_object()) return 0;
  const auto it = row.find(key);
  if (it == row.end()) return 0;
  // 7 stays 7, 7.9 becomes 7 and -7.9 becomes -7; the text "12" gives 12, and "abc" gives 0.
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number()) {
    const double d = it->get<double>();
    return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
  }
  bool ok = false;
  const qint64 n = textOf(*it).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

Json sixActions(bool on) {
  Json actions = Json::object();
  for (const QString &a : permActions()) actions[ss(a)] = on;
  return actions;
}

bool isModule(const QString &key) { return permModules().contains(key); }
bool isAction(const QString &key) { return permActions().contains(key); }

using Grants = std::vector<std::pair<QString, QStringList>>; // module → its actions

// The first entry for a module decides, so each module should appear once in a list; actions in a
// second entry would be ignored.
bool listed(const Grants &grants, const QString &module, const QString &action) {
  for (const auto &[m, actions] : grants)
    if (m == module) return actions.contains(action);
  return false;
}

// The name does double duty: it is shown in the role row and is the key of the role's matrix,
// which is what links seedRoles() to seedPerms().
struct SeedRole {
  const char *name;
  int staff;
  bool custom;
  GrantRule rule;
};

// Built on the first call and kept. The rules inside outlive the function that builds them, so
// their lambdas hold the lists by value.
const std::vector<SeedRole> &seedTable() {
  static const std::vector<SeedRole> table = [] {
    // Grants everything but the listed actions. For the Principal, Admissions lacks Delete, while
    // Students is not listed and so has all six actions.
    const auto except = [](Grants withheld) {
      return GrantRule([withheld](const QString &m, const QString &a) { return !listed(withheld, m, a); });
    };
    // The reverse: what is not listed is refused. The Librarian gets five actions on Library, View
    // on Students and nothing on the other 17 modules.
    const auto only = [](Grants granted) {
      return GrantRule([granted](const QString &m, const QString &a) { return listed(granted, m, a); });
    };
    const QStringList va{u"View"_s};
    const QStringList notDA{u"View"_s, u"Create"_s, u"Edit"_s, u"Export"_s};
    const QStringList notApprove{u"View"_s, u"Create"_s, u"Edit"_s, u"Delete"_s, u"Export"_s};
    // Modules a teacher works in get View, Create, Edit and Export; the others get View alone.
    const GrantRule classTeacher = [notDA](const QString &m, const QString &a) {
      static const QStringList taught{u"Students"_s, u"Attendance"_s, u"Homework"_s, u"Exams & Results"_s,
                                      u"Timetable"_s};
      return taught.contains(m) ? notDA.contains(a) : a == u"View";
    };
    return std::vector<SeedRole>{
        {"Principal", 1, false,
         except({{u"Admissions"_s, {u"Delete"_s}},
                 {u"Hostel"_s, {u"Delete"_s}},
                 {u"Accounting"_s, {u"Delete"_s}},
                 {u"Classes & Subjects"_s, {u"Delete"_s, u"Approve"_s}},
                 {u"Attendance"_s, {u"Delete"_s, u"Approve"_s}},
                 {u"Homework"_s, {u"Delete"_s, u"Approve"_s}},
                 {u"Certificates"_s, {u"Edit"_s, u"Delete"_s, u"Approve"_s}},
                 {u"Reports"_s, {u"Create"_s, u"Edit"_s, u"Delete"_s, u"Approve"_s}},
                 {u"Settings"_s, {u"Create"_s, u"Edit"_s, u"Delete"_s, u"Approve"_s, u"Export"_s}}})},
        {"Vice Principal", 2, false, except({{u"Settings"_s, permActions()}, {u"Accounting"_s, {u"Delete"_s}}})},
        {"Admin", 3, false, [](const QString &, const QString &) { return true; }},
        {"Class Teacher", 48, false, classTeacher},
        {"Accountant", 4, false,
         only({{u"Fees"_s, permActions()},
               {u"Accounting"_s, permActions()},
               {u"Reports"_s, {u"View"_s, u"Export"_s}},
               {u"Students"_s, va},
               {u"Certificates"_s, va}})},
        {"Receptionist", 3, true,
         only({{u"Students"_s, {u"View"_s, u"Create"_s}},
               {u"Admissions"_s, {u"View"_s, u"Create"_s}},
               {u"Notices"_s, {u"View"_s, u"Create"_s}},
               {u"Attendance"_s, va},
               {u"Fees"_s, va},
               {u"Transport"_s, va},
               {u"Events"_s, va}})},
        {"Librarian", 2, true, only({{u"Library"_s, notApprove}, {u"Students"_s, va}})},
        {"Transport Manager", 2, true,
         only({{u"Transport"_s, notApprove}, {u"Students"_s, va}, {u"Reports"_s, va}})},
    };
  }();
  return table;
}

} // namespace

// These texts are also the keys of stored matrices. Renaming one makes normaliseMatrix() treat the
// old entry as an unknown module and start the new name with everything off.
const QStringList &permModules() {
  static const QStringList modules{u"Students"_s,     u"Staff"_s,     u"Admissions"_s, u"Classes & Subjects"_s,
                                   u"Timetable"_s,    u"Attendance"_s, u"Homework"_s,  u"Exams & Results"_s,
                                   u"Certificates"_s, u"Library"_s,   u"Transport"_s,  u"Hostel"_s,
                                   u"Inventory"_s,    u"Fees"_s,      u"Accounting"_s, u"Notices"_s,
                                   u"Events"_s,       u"Reports"_s,   u"Settings"_s};
  return modules;
}

// Used as stored keys like the module names. Adding an action leaves it off in matrices already
// stored, and fullAccessCount() then no longer counts their modules as full.
const QStringList &permActions() {
  static const QStringList actions{u"View"_s, u"Create"_s, u"Edit"_s, u"Delete"_s, u"Approve"_s, u"Export"_s};
  return actions;
}

// Asks the rule once for each pair of module and action, so the result has no gaps: 19 modules
// with six booleans each.
Json makeMatrix(const GrantRule &rule) {
  Json matrix = Json::object();
  for (const QString &m : permModules()) {
    Json actions = Json::object();
    for (const QString &a : permActions()) actions[ss(a)] = rule(m, a);
    matrix[ss(m)] = std::move(actions);
  }
  return matrix;
}

// Ids run from 1 to 8 in table order, so the first role added to an untouched list gets 9.
Json seedRoles() {
  Json roles = Json::array();
  int id = 1;
  for (const SeedRole &r : seedTable())
    roles.push_back(Json{{"id", id++}, {"name", r.name}, {"staff", r.staff}, {"custom", r.custom}});
  return roles;
}

Json seedPerms() {
  Json perms = Json::object();
  for (const SeedRole &r : seedTable()) perms[r.name] = makeMatrix(r.rule);
  return perms;
}

// Brings a stored matrix to the full shape without losing what it doesn't know. Listed modules
// come first with all six actions, extra actions are kept as booleans, and unknown modules follow
// if they are objects. An input that is no object gives a matrix with everything off.
Json normaliseMatrix(const Json &value) {
  const Json stored = value.is_object() ? value : Json::object();
  Json out = Json::object();
  for (const QString &m : permModules()) {
    const auto it = stored.find(ss(m));
    // A missing module means no access; it is not filled from the seed of the role.
    if (it == stored.end() || !it->is_object()) {
      out[ss(m)] = sixActions(false);
      continue;
    }
    Json actions = Json::object();
    for (const QString &a : permActions()) actions[ss(a)] = isTrueAt(*it, a);
    for (const auto &[key, v] : it->items())
      if (!isAction(qs(key))) actions[key] = isTrue(v);
    out[ss(m)] = std::move(actions);
  }
  for (const auto &[key, v] : stored.items()) {
    if (isModule(qs(key)) || !v.is_object()) continue;
    Json actions = Json::object();
    for (const auto &[a, on] : v.items()) actions[a] = isTrue(on);
    out[key] = std::move(actions);
  }
  return out;
}

// Starts from the seeds, then replaces the whole matrix of each stored role. A seeded role absent
// from the store keeps its seed grants, while one stored with an empty matrix ends up with none.
Json hydratePerms(const Json &stored) {
  Json perms = seedPerms();
  if (stored.is_object())
    for (const auto &[role, matrix] : stored.items()) perms[role] = normaliseMatrix(matrix);
  return perms;
}

Json hydrateRoles(const Json &stored) {
  // Seeds stand in only when there is no stored array. An empty array is a valid answer and stays
  // empty; rows that are not objects are dropped.
  const Json source = stored.is_array() ? stored : seedRoles();
  Json roles = Json::array();
  for (const Json &row : source)
    if (row.is_object()) roles.push_back(row);
  return roles;
}

// Gives one string for both parts, so that two states can be compared with a plain string
// comparison.
QString rolesSnapshot(const Json &roles, const Json &perms) {
  Json both = Json::object();
  both["roles"] = roles;
  both["perms"] = perms;
  return qs(both.dump());
}

QString roleName(const Json &role) {
  if (!role.is_object()) return {};
  const auto it = role.find("name");
  return it == role.end() ? QString() : textOf(*it);
}

qint64 roleStaff(const Json &role) { return integerOf(role, "staff"); }

bool roleCustom(const Json &role) { return isTrueAt(role, u"custom"_s); }

// An unknown role gets a complete matrix with everything off, so callers can read any listed
// module without checking.
Json matrixFor(const Json &perms, const QString &role) {
  if (perms.is_object())
    if (const auto it = perms.find(ss(role)); it != perms.end() && it->is_object()) return *it;
  return makeMatrix([](const QString &, const QString &) { return false; });
}

// Flips one action and returns the whole document. If the module entry is missing or malformed, it
// starts from six actions that are off, so toggling View there leaves View on and the other five
// off. A role not yet in the document is added.
Json togglePerm(const Json &perms, const QString &role, const QString &module, const QString &action) {
  Json out = perms.is_object() ? perms : Json::object();
  Json matrix = matrixFor(perms, role); // a value copy: nothing of `perms` is shared
  Json actions = matrix.contains(ss(module)) && matrix[ss(module)].is_object() ? matrix[ss(module)] : sixActions(false);
  actions[ss(action)] = !isTrueAt(actions, action);
  matrix[ss(module)] = std::move(actions);
  out[ss(role)] = std::move(matrix);
  return out;
}

// Counts listed modules with all six actions on; extra modules and extra actions have no
// influence. The seeded Vice Principal reaches 17 of 19, as Settings and Accounting fall short.
int fullAccessCount(const Json &matrix) {
  int n = 0;
  for (const QString &m : permModules()) {
    const Json actions = matrix.is_object() ? matrix.value(ss(m), Json()) : Json();
    n += std::all_of(permActions().begin(), permActions().end(), [&](const QString &a) { return isTrueAt(actions, a); });
  }
  return n;
}

// Counts modules that can be viewed but lack some other action. For the seeded Vice Principal that
// is 1: Accounting lacks Delete, while Settings has no View and is therefore in neither count.
int restrictedCount(const Json &matrix) {
  int n = 0;
  for (const QString &m : permModules()) {
    const Json actions = matrix.is_object() ? matrix.value(ss(m), Json()) : Json();
    if (!isTrueAt(actions, u"View"_s)) continue;
    n += std::any_of(permActions().begin(), permActions().end(), [&](const QString &a) { return !isTrueAt(actions, a); });
  }
  return n;
}

Json mergeRolesDoc(const Json &stored, const Json &roles, const Json &perms) {
  Json out = stored.is_object() ? stored : Json::object();
  out["roles"] = roles;
  out["perms"] = perms;
  return out;
}

// One above the highest id, so gaps are not filled: ids 1, 2 and 7 give 8. An empty list gives 1,
// and an id that cannot be read counts as 0.
qint64 nextRoleId(const Json &roles) {
  qint64 top = 0;
  if (roles.is_array())
    for (const Json &r : roles) top = std::max(top, integerOf(r, "id"));
  return top + 1;
}

// Expects a name that validateRoleName() has accepted. It makes no check itself, and since
// matrices are keyed by name, a name already in use would have its matrix replaced. An unknown
// base role gives the new one no access.
RolesAndPerms addRole(const Json &roles, const Json &perms, const QString &name, const QString &baseRole) {
  const QString trimmed = name.trimmed();
  RolesAndPerms out{roles.is_array() ? roles : Json::array(), perms.is_object() ? perms : Json::object()};
  out.roles.push_back(Json{{"id", nextRoleId(roles)}, {"name", ss(trimmed)}, {"staff", 0}, {"custom", true}});
  out.perms[ss(trimmed)] = matrixFor(perms, baseRole);
  return out;
}

// Gives nothing when the copy's name is taken, so a role can be cloned again only after its first
// copy was renamed or removed. The new row starts with staff 0 and as custom, whatever the
// original had.
std::optional<RolesAndPerms> cloneRole(const Json &roles, const Json &perms, const QString &role) {
  const QString copy = role + u" (Copy)"_s;
  if (roles.is_array())
    for (const Json &r : roles)
      if (roleName(r) == copy) return std::nullopt;
  return addRole(roles, perms, copy, role);
}

// Returns the sentence to show, or nothing when the name is usable. Case is ignored, so " admin "
// is refused while "Admin" exists.
std::optional<QString> validateRoleName(const Json &roles, const QString &typed) {
  const QString name = typed.trimmed();
  if (name.isEmpty()) return u"Role name is required."_s;
  if (roles.is_array())
    for (const Json &r : roles)
      if (roleName(r).compare(name, Qt::CaseInsensitive) == 0) return u"A role with that name already exists."_s;
  return std::nullopt;
}

// ---- online class integration ----

const std::vector<OnlineProvider> &onlineProviders() {
  static const std::vector<OnlineProvider> list{
      {u"zoom"_s, u"Zoom"_s, u"Video meetings with breakout rooms, recordings, and attendance sync."_s},
      {u"meet"_s, u"Google Meet"_s, u"Meetings tied to Google Workspace with calendar and Drive integration."_s},
      {u"teams"_s, u"Microsoft Teams"_s, u"Meetings within Microsoft 365 with chat and collaboration."_s},
  };
  return list;
}

const std::vector<MeetingOption> &meetingOptions() {
  static const std::vector<MeetingOption> list{
      {u"autoRecord"_s, u"Auto-record sessions"_s, u"Save recordings to cloud storage."_s},
      {u"waitingRoom"_s, u"Enable waiting room"_s, u"Admit participants manually."_s},
      {u"muteOnEntry"_s, u"Mute participants on entry"_s, u"Help maintain audio quality."_s},
      {u"autoLinks"_s, u"Auto-generate class links"_s, u"Create links for each scheduled class."_s},
      {u"syncAttendance"_s, u"Sync attendance after class"_s, u"Import attendance from provider."_s},
      {u"teacherHost"_s, u"Allow teacher host controls"_s, u"Teachers can start, end and manage meetings."_s},
  };
  return list;
}

// Applies when no options were stored: five are on and the teacher host controls are off.
Json defaultMeetingOptions() {
  Json options = Json::object();
  for (const MeetingOption &o : meetingOptions()) options[ss(o.key)] = o.key != u"teacherHost";
  return options;
}

namespace {
QString textAt(const Json &doc, const char *key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

// Unlike the defaults, a missing option is off here. The result holds the listed keys and nothing
// else.
Json sixOptions(const Json &options) {
  Json out = Json::object();
  for (const MeetingOption &o : meetingOptions()) out[ss(o.key)] = isTrueAt(options, o.key);
  return out;
}
} // namespace

IntegrationForm parseIntegration(const Json &stored) {
  const Json doc = stored.is_object() ? stored : Json::object();
  IntegrationForm form;
  const QString provider = textAt(doc, "provider");
  // An unknown or missing provider becomes "zoom", so the form never carries a key without an
  // entry in onlineProviders().
  form.provider = std::any_of(onlineProviders().begin(), onlineProviders().end(),
                              [&](const OnlineProvider &p) { return p.key == provider; })
                      ? provider
                      : u"zoom"_s;
  form.apiKey = textAt(doc, "apiKey");
  form.accountEmail = textAt(doc, "accountEmail");
  form.secretLast4 = textAt(doc, "secretLast4");
  const auto options = doc.find("options");
  // The defaults apply only when there is no options object at all. A stored {"waitingRoom": true}
  // turns that one on and the other five off.
  form.options = options != doc.end() && options->is_object() ? sixOptions(*options) : defaultMeetingOptions();
  return form;
}

// Records that a secret is typed but not its text, so replacing one typed secret with another
// leaves the snapshot as it was.
QString integrationSnapshot(const IntegrationForm &form, bool secretTyped) {
  Json snap = Json::object();
  snap["provider"] = ss(form.provider);
  snap["apiKey"] = ss(form.apiKey);
  snap["accountEmail"] = ss(form.accountEmail);
  snap["options"] = form.options;
  snap["secretTyped"] = secretTyped;
  return qs(snap.dump());
}

const OnlineProvider &providerInfo(const QString &key) {
  for (const OnlineProvider &p : onlineProviders())
    if (p.key == key) return p;
  return onlineProviders().front();
}

QString integrationsOrigin() { return AppConfig::siteBase(); }

QString integrationRedirectUrl(const QString &key) {
  QString origin = integrationsOrigin();
  while (origin.endsWith(u'/')) origin.chop(1);
  // The slashes at the end of the origin are gone by now, so the path joins with exactly one.
  return origin + u"/api/integrations/"_s + key + u"/callback"_s;
}

QString lastFour(const QString &secret) { return secret.size() <= 4 ? secret : secret.right(4); }

Json buildIntegrationDoc(const QString &accountEmail, const QString &apiKey, const Json &options,
                         const QString &provider, const QString &keptLast4, const QString &typedSecret) {
  // A secret of spaces alone counts as not typed, and the kept last four stay.
  const QString secret = typedSecret.trimmed();
  Json doc = Json::object();
  doc["provider"] = ss(provider);
  doc["apiKey"] = ss(apiKey.trimmed());
  doc["accountEmail"] = ss(accountEmail.trimmed());
  // Known last characters are the only trace of an earlier secret here, so an empty keptLast4 with
  // nothing typed means that none is set.
  doc["secretSet"] = !secret.isEmpty() || !keptLast4.isEmpty();
  doc["secretLast4"] = ss(secret.isEmpty() ? keptLast4 : lastFour(secret));
  doc["options"] = sixOptions(options);
  return doc;
}

// Lays the built document over the stored one. Options are merged one level deeper than the rest,
// so stored option keys this code doesn't list survive as well.
Json mergeIntegrationDoc(const Json &stored, const Json &built) {
  Json out = stored.is_object() ? stored : Json::object();
  Json options = Json::object();
  // The stored options have to be copied before the loop below, which overwrites them in the
  // result.
  if (const auto it = out.find("options"); it != out.end() && it->is_object()) options = *it;
  for (const auto &[key, v] : built.items()) out[key] = v;
  if (const auto it = built.find("options"); it != built.end() && it->is_object())
    for (const auto &[key, v] : it->items()) options[key] = v;
  out["options"] = std::move(options);
  // Comes after the merge, so that a plain secret under any of these names is dropped from the
  // result whichever side it came from.
  for (const char *secret : {"apiSecret", "secret", "clientSecret"}) out.erase(secret);
  return out;
}

} // namespace kavrel::school_config
