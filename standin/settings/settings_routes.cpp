// School settings and library documents (read and replaced whole) and the school day.
#include "home/audit_trail.h"
#include "service/routes.h"
#include "service/seed_parts.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <array>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QString checkedKey(const QString &key) {
  static const QRegularExpression allowed(u"^[A-Za-z0-9_.-]{1,64}$"_s);
  if (!allowed.match(key).hasMatch())
    invalid(422, u"A settings key uses letters, digits, '-', '_' and '.' only."_s, u"invalid_key"_s);
  return key;
}

Json documentJson(const QString &key, const QVariant &value, const QVariant &updatedAt) {
  Json doc = Json::object();
  doc["key"] = str(key);
  doc["value"] = jsonColumn(value);
  doc["updated_at"] = str(updatedAt.toString());
  return doc;
}

// Library documents share the table under a prefix no settings key can have.
QString storedKey(const QString &scope, const QString &key) { return scope.isEmpty() ? key : scope + u'/' + key; }

// Members of a document that are written but never read back: the server keeps them apart and
// answers with "secretSet" and "secretLast4" in their place.
QString writeOnlyMember(const QString &scope, const QString &key) {
  return scope.isEmpty() && key == u"payment_gateway_config"_s ? u"apiSecret"_s : QString();
}

QString keptSecret(Service &s, const QString &schoolId, const QString &key) {
  QSqlQuery q = s.db.run(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s,
                         {schoolId, storedKey(u"secret"_s, key)});
  if (!q.next()) return {};
  const Json v = jsonColumn(q.value(0));
  return v.is_string() ? qstr(v.get<std::string>()) : QString();
}

// The document as a reader may see it: the kept secret only as whether one is set and its last four.
Json masked(Service &s, const QString &schoolId, const QString &scope, const QString &key, Json value) {
  const QString member = writeOnlyMember(scope, key);
  if (member.isEmpty() || !value.is_object()) return value;
  value.erase(member.toStdString());
  const QString secret = keptSecret(s, schoolId, key);
  value["secretSet"] = !secret.isEmpty();
  value["secretLast4"] = str(secret.size() <= 4 ? secret : secret.right(4));
  return value;
}

Reply readSetting(Service &s, const Request &r, const QString &scope) {
  const QString key = checkedKey(r.params[0]);
  QSqlQuery q = s.db.run(u"SELECT value, updated_at FROM settings WHERE school_id = ? AND key = ?"_s,
                         {*r.who().schoolId, storedKey(scope, key)});
  if (!q.next()) fail(404, u"No settings document named "_s + key + u"."_s);
  Json doc = documentJson(key, q.value(0), q.value(1));
  doc["value"] = masked(s, *r.who().schoolId, scope, key, doc["value"]);
  return {200, doc};
}

// A leave type allows no fewer than 0 days a year: its days feed the leave assigned and every balance.
void refuseNegativeLeaveDays(const QString &scope, const QString &key, const Json &document) {
  if (!scope.isEmpty() || key != u"leave_types"_s) return;
  const auto types = document.find("types");
  if (types == document.end() || !types->is_array()) return;
  for (const Json &t : *types) {
    const auto days = t.is_object() ? t.find("default_days") : t.end();
    if (!t.is_object() || days == t.end()) continue;
    bool ok = days->is_number();
    const double n = ok ? days->get<double>() : days->is_string() ? qstr(days->get<std::string>()).trimmed().toDouble(&ok) : 0;
    if (!ok || n >= 0) continue;
    const QString name = t.contains("name") ? valueText(t["name"]).trimmed() : QString();
    invalid(422, u"Days per year cannot be less than 0"_s + (name.isEmpty() ? QString() : u" ("_s + name + u")"_s) + u"."_s,
            u"invalid_field"_s, Json{{"field", "default_days"}});
  }
}

// The document as the audit trail names it.
QString settingsLabel(const QString &scope, const QString &key) {
  static const QHash<QString, QString> labels{
      {u"library/library_settings"_s, u"Library Rules"_s},   {u"library/library_books"_s, u"The library's book list"_s},
      {u"general"_s, u"The school's profile"_s},             {u"upi_settings"_s, u"UPI settings"_s},
      {u"gst_settings"_s, u"GST settings"_s},                {u"advance_discount"_s, u"Advance payment discount"_s},
      {u"payment_gateway_config"_s, u"Payment gateway"_s},   {u"fee_setup_config"_s, u"Fee setup"_s},
      {u"finance_budgets"_s, u"Budgets by head"_s},          {u"payroll_rules"_s, u"Payroll rules"_s},
      {u"leave_allotments"_s, u"Leave allotments"_s},        {u"leave_types"_s, u"Leave types"_s},
      {u"hr_setup"_s, u"HR setup"_s},                        {u"certificate_templates"_s, u"Certificate templates"_s},
      {u"certificate_letterhead"_s, u"Certificate letterhead"_s}, {u"admission_settings"_s, u"Admission settings"_s},
      {u"elective_mapping"_s, u"Elective mapping"_s},        {u"custom_fields"_s, u"Custom fields"_s},
      {u"notification_templates"_s, u"Notification templates"_s}, {u"notification-config"_s, u"Notification settings"_s},
      {u"dashboard-config"_s, u"Dashboard settings"_s},      {u"id_card_template"_s, u"ID card template"_s},
      {u"print_header_footer"_s, u"Print header and footer"_s}, {u"transport_alerts"_s, u"Bus alert rule"_s},
      {u"designation_privileges"_s, u"Office access by designation"_s},
      {u"employee_privileges"_s, u"Office access by employee"_s}, {u"roles_permissions"_s, u"Roles and permissions"_s}};
  const QString stored = storedKey(scope, key);
  return labels.value(stored, u"Settings \u201c"_s + stored + u"\u201d"_s);
}

// The lending register kept as a document: each entry it gains as issued is a book issued, each
// entry that goes from issued to returned a book returned. What else changes in it is neither.
void auditRegister(Service &s, const Request &r, const Json &before, const Json &after) {
  const auto entries = [](const Json &doc) {
    QHash<QString, Json> out;
    const Json items = doc.is_object() ? doc.value("items", Json::array()) : Json::array();
    for (const Json &e : items)
      if (e.is_object() && e.value("id", Json()).is_string()) out.insert(qstr(e["id"].get<std::string>()), e);
    return out;
  };
  const auto field = [](const Json &e, const char *key) {
    return e.value(key, Json()).is_string() ? qstr(e[key].get<std::string>()) : QString();
  };
  const QHash<QString, Json> was = entries(before);
  const Json items = after.value("items", Json::array());
  for (const Json &e : items) {
    if (!e.is_object() || !e.value("id", Json()).is_string()) continue;
    const QString id = qstr(e["id"].get<std::string>());
    const QString status = field(e, "status"), earlier = was.contains(id) ? field(was[id], "status") : QString();
    if (status == earlier) continue;
    if (status == u"issued"_s && earlier.isEmpty())
      audit::record(s.db, *r.who().schoolId, r.who(),
                    {u"library.issue"_s, field(e, "bookTitle") + u" to "_s + field(e, "student"), u"library_issue"_s, id});
    else if (status == u"returned"_s && (earlier == u"issued"_s || earlier.isEmpty()))
      audit::record(s.db, *r.who().schoolId, r.who(),
                    {u"library.return"_s, field(e, "bookTitle") + u" from "_s + field(e, "student"), u"library_issue"_s, id});
  }
}

Reply writeSetting(Service &s, const Request &r, const QString &scope) {
  const QString key = checkedKey(r.params[0]);
  // the office grants decide who reaches what: nobody grants themselves
  if (scope.isEmpty() && (key == u"designation_privileges"_s || key == u"employee_privileges"_s) &&
      r.who().role != u"principal"_s && r.who().role != u"superadmin"_s)
    fail(403, u"Only the principal gives office access."_s);
  const Json &body = requiredObject(r.body);
  const auto value = body.find("value");
  if (value == body.end())
    invalid(422, u"value is required."_s, u"missing_field"_s, Json{{"field", "value"}});
  // every reader takes a document's members by name: a bare number or list in its place would
  // leave the school's name and letterhead unread
  if (!value->is_object())
    invalid(422, u"value must be an object of the document's settings."_s, u"invalid_field"_s, Json{{"field", "value"}});
  refuseNegativeLeaveDays(scope, key, *value);
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  const QString upsert = u"INSERT INTO settings (school_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT (school_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"_s;
  Json document = *value;
  bool secretWritten = false;
  // a write-only member is kept apart when it holds text; left out or empty, the kept one stays
  if (const QString member = writeOnlyMember(scope, key); !member.isEmpty() && document.is_object()) {
    const auto it = document.find(member.toStdString());
    if (it != document.end() && it->is_string() && !qstr(it->get<std::string>()).trimmed().isEmpty()) {
      s.db.run(upsert, {*r.who().schoolId, storedKey(u"secret"_s, key), jsonText(*it), now});
      secretWritten = true;
    }
    document.erase(member.toStdString());
    document.erase("secretSet");
    document.erase("secretLast4");
  }
  const QString text = jsonText(document);
  const QVariant earlier =
      s.db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s, {*r.who().schoolId, storedKey(scope, key)});
  s.db.run(upsert, {*r.who().schoolId, storedKey(scope, key), text, now});
  // a save that changes nothing is no change for the trail
  if (scope == u"library"_s && key == u"library_issues"_s)
    auditRegister(s, r, earlier.isValid() ? jsonColumn(earlier) : Json::object(), document);
  else if (secretWritten || !earlier.isValid() || !audit::same(jsonColumn(earlier), document))
    audit::record(s.db, *r.who().schoolId, r.who(),
                  {u"settings.update"_s, settingsLabel(scope, key) + u" saved"_s, u"setting"_s, storedKey(scope, key)});
  Json reply = documentJson(key, text, now);
  reply["value"] = masked(s, *r.who().schoolId, scope, key, reply["value"]);
  return {200, reply};
}

Reply schoolHours(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT h.start, h.end, sc.timezone FROM schools sc LEFT JOIN school_hours h ON h.school_id = sc.id "
                         "WHERE sc.id = ?"_s,
                         {*r.who().schoolId});
  if (!q.next()) fail(404, u"School not found."_s);
  const QString zoneName = q.value(2).toString();
  const QTimeZone zone(zoneName.toUtf8());
  const QDateTime local = QDateTime::currentDateTimeUtc().toTimeZone(zone.isValid() ? zone : QTimeZone::utc());
  Json reply = Json::object();
  reply["start"] = q.value(0).isNull() ? Json(nullptr) : Json(str(q.value(0).toString()));
  reply["end"] = q.value(1).isNull() ? Json(nullptr) : Json(str(q.value(1).toString()));
  reply["today"] = str(local.date().toString(Qt::ISODate));
  reply["now"] = str(local.time().toString(u"HH:mm"_s));
  reply["timezone"] = str(zoneName);
  return {200, reply};
}

} // namespace

void requireStaff(const Claims &who) {
  if (isFamily(who)) fail(403, u"Only school staff may change this."_s);
}

std::optional<QString> ownStaffId(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {*r.who().schoolId, r.who().userId});
  if (!q.next()) return std::nullopt;
  return q.value(0).toString();
}

void requireOwnerOrPrincipal(const Request &r, bool owns, const QString &sentence) {
  if (!owns && !actsAsPrincipal(r.who())) fail(403, sentence);
}

namespace {

// A designation as the grants name it: cut before " — ", " – " or " - ", lower-cased, blanks as one.
QString designationKey(const QString &name) {
  static const QRegularExpression cut(u"\\s[\u2014\u2013-]\\s"_s);
  const QRegularExpressionMatch m = cut.match(name);
  return (m.hasMatch() ? name.left(m.capturedStart()) : name).toLower().simplified();
}

Json settingsList(Service &s, const QString &school, const QString &key, const char *member) {
  const QVariant stored =
      s.db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s, {school, key});
  const Json value = stored.isValid() ? jsonColumn(stored) : Json();
  return value.is_object() && value.contains(member) && value[member].is_array() ? value[member] : Json::array();
}

QString textMember(const Json &o, const char *key) {
  if (!o.is_object() || !o.contains(key)) return {};
  const Json &v = o[key];
  if (v.is_string()) return qstr(v.get<std::string>());
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  return {};
}

// What the principal's office gives one member: the override of their own staff record wins,
// else the entry of their designation (or of their profile's role), as the client reads the same
// two documents. An "Admin" designation gives everything (no list).
struct OfficeGrants {
  bool matched = false;            // an entry names the member
  std::optional<QStringList> list; // none: every page
};

// What office-access matches on, of the school's first staff record whose `column` is `value`.
std::optional<StaffMatch> recordWhere(Service &s, const QString &school, const QString &column, const QString &value) {
  QSqlQuery q = s.db.run(u"SELECT id, designation, profile FROM staff WHERE school_id = ? AND "_s + column +
                             u" = ? LIMIT 1"_s,
                         {school, value});
  if (!q.next()) return std::nullopt;
  return StaffMatch{q.value(0).toString(), q.value(1).toString(), jsonColumn(q.value(2))};
}

OfficeGrants entryGrants(const Json &entry) {
  QStringList out;
  if (entry.is_object() && entry.contains("granted") && entry["granted"].is_array())
    for (const Json &g : entry["granted"])
      if (g.is_string()) out.append(qstr(g.get<std::string>()));
  return {true, out};
}

// The entries that may give a record its office, the first that names it winning: the override
// of the record itself, the entry of its designation, the entry of its profile's role. Clearing
// an entry lets the next one give the record its office.
std::array<OfficeGrants, 3> grantLayers(Service &s, const QString &school, const StaffMatch &record) {
  std::array<OfficeGrants, 3> out;
  for (const Json &e : settingsList(s, school, u"employee_privileges"_s, "employees"))
    if (!out[0].matched && textMember(e, "id") == record.id) out[0] = entryGrants(e);
  const Json designations = settingsList(s, school, u"designation_privileges"_s, "designations");
  const QString wanted[] = {designationKey(record.designation), designationKey(textMember(record.profile, "role"))};
  for (size_t i = 0; i < 2; ++i)
    for (const Json &e : designations)
      if (!out[i + 1].matched && !wanted[i].isEmpty() && designationKey(textMember(e, "name")) == wanted[i])
        out[i + 1] = textMember(e, "type") == u"Admin"_s ? OfficeGrants{true, std::nullopt} : entryGrants(e);
  return out;
}

OfficeGrants recordGrants(Service &s, const QString &school, const StaffMatch &record) {
  for (const OfficeGrants &layer : grantLayers(s, school, record))
    if (layer.matched) return layer;
  return {};
}

OfficeGrants officeGrants(Service &s, const Claims &who) {
  if (!who.schoolId) return {true, QStringList()};
  const std::optional<StaffMatch> record = loginStaffMatch(s, *who.schoolId, who.userId);
  return record ? recordGrants(s, *who.schoolId, *record) : OfficeGrants{};
}

// The office modules of the office menu: their pages are opened by a grant alone, so a member
// no entry names (whose desk pages are not narrowed, as the client reads it) has none of them.
const QStringList &officeModuleKeys() {
  static const QStringList keys{u"employee"_s, u"admission"_s,  u"fees"_s,
                                u"payments"_s, u"transport"_s,  u"discipline"_s,
                                u"health"_s,   u"operations"_s, u"configuration"_s};
  return keys;
}

// Whether the grants give a tree: the bare tree id or one of its pages.
bool grantsTree(const std::optional<QStringList> &grants, const QString &tree) {
  if (!grants) return true;
  return std::any_of(grants->cbegin(), grants->cend(),
                     [&](const QString &g) { return g == tree || g.startsWith(tree + u"::"_s); });
}

// The grants a member holds, as its office menu reads them: none (every page) for the principal's
// office and a platform administrator, an empty list for families and for staff no entry names.
std::optional<QStringList> heldGrants(Service &s, const Claims &who) {
  if (who.role == u"principal"_s || who.role == u"superadmin"_s) return std::nullopt;
  if (!isFamily(who))
    if (const OfficeGrants given = officeGrants(s, who); given.matched) return given.list;
  return QStringList();
}

// The office pages some grants open, per office module: none for a module opened whole, else
// the pages granted alone (a page granted alone narrows its module to the pages so granted).
using OfficePages = std::map<QString, std::optional<QSet<QString>>>;

OfficePages officePagesOf(const std::optional<QStringList> &grants) {
  OfficePages out;
  for (const QString &tree : officeModuleKeys()) {
    if (!grantsTree(grants, tree)) continue;
    QSet<QString> pages;
    if (grants)
      for (const QString &g : *grants)
        if (g.startsWith(tree + u"::/"_s)) pages.insert(g.mid(tree.size() + 2));
    out[tree] = pages.isEmpty() ? std::nullopt : std::optional(pages);
  }
  return out;
}

// Whether every office page of `wanted` is one of `held`.
bool officeWithin(const OfficePages &wanted, const OfficePages &held) {
  for (const auto &[tree, pages] : wanted) {
    const auto have = held.find(tree);
    if (have == held.end()) return false;
    if (!have->second) continue;
    if (!pages || !QSet<QString>(*pages).subtract(*have->second).isEmpty()) return false;
  }
  return true;
}

// What some grants open as the rules weigh them: the office pages, and whether they open
// everything (the principal's own pages too, which no list of grants reaches).
struct GrantedPages {
  bool everything = false;
  OfficePages office;
  bool operator==(const GrantedPages &) const = default;
};

GrantedPages grantedPages(const std::optional<QStringList> &grants) { return {!grants, officePagesOf(grants)}; }

bool pagesWithin(const GrantedPages &wanted, const GrantedPages &held) {
  if (wanted.everything && !held.everything) return false;
  return officeWithin(wanted.office, held.office);
}

// What a record opens now, once its override is cleared, and once its designation's entry is
// too: each stage the principal's office may come to give it.
std::array<GrantedPages, 3> recordStages(Service &s, const QString &school, const StaffMatch &record) {
  const std::array<OfficeGrants, 3> layers = grantLayers(s, school, record);
  std::array<GrantedPages, 3> out;
  for (size_t stage = 0; stage < layers.size(); ++stage)
    for (size_t i = stage; i < layers.size(); ++i)
      if (layers[i].matched) {
        out[stage] = grantedPages(layers[i].list);
        break;
      }
  return out;
}

// The office modules the member may use and the grants that narrow them, for the office menu.
// The principal's office and a platform administrator have every module; families none.
Reply myOfficeAccess(Service &s, const Request &r) {
  const Claims &who = r.who();
  const std::optional<QStringList> grants = heldGrants(s, who);
  Json modules = Json::array();
  for (const QString &key : officeModuleKeys())
    if (grantsTree(grants, key)) modules.push_back(str(key));
  Json granted = Json();
  if (grants) {
    granted = Json::array();
    for (const QString &g : *grants) granted.push_back(str(g));
  }
  // the stand-in's tokens carry no office rights: every request reads them afresh
  return {200, Json{{"modules", modules}, {"grants", granted}, {"token_current", true}}};
}

} // namespace

bool officeWithinOwn(Service &s, const Claims &who, const StaffMatch &record, const std::optional<StaffMatch> &before) {
  const QString school = who.schoolId.value_or(QString());
  GrantedPages held = grantedPages(heldGrants(s, who));
  // everything is the principal's own to give, even to a member an Admin entry gave it
  held.everything = actsAsPrincipal(who);
  const std::array<GrantedPages, 3> wanted = recordStages(s, school, record);
  std::optional<std::array<GrantedPages, 3>> was;
  if (before) was = recordStages(s, school, *before);
  for (size_t stage = 0; stage < wanted.size(); ++stage)
    if (!(was && (*was)[stage] == wanted[stage]) && !pagesWithin(wanted[stage], held)) return false;
  return true;
}

void requireOfficeWithinOwn(Service &s, const Claims &who, const StaffMatch &record, const QString &sentence,
                            const std::optional<StaffMatch> &before) {
  if (!officeWithinOwn(s, who, record, before)) invalid(409, sentence, u"principal_grants"_s);
}

std::optional<StaffMatch> staffMatch(Service &s, const QString &school, const QString &staffId) {
  return recordWhere(s, school, u"id"_s, staffId);
}

std::optional<StaffMatch> loginStaffMatch(Service &s, const QString &school, const QString &userId) {
  return recordWhere(s, school, u"user_id"_s, userId);
}

// An empty tree is opened only by a grant of everything (an "Admin" designation). Once a page of
// a tree is granted alone, only the granted pages of it open, and a route of the tree that names
// no page opens only to the tree granted whole; trees written "a,b" open with either, and an item
// "tree::/page" names a page of its own in place of `path`.
bool grantedTree(Service &s, const Claims &who, const QString &tree, const QString &path) {
  const OfficeGrants given = officeGrants(s, who);
  const std::optional<QStringList> &grants = given.list;
  if (!given.matched) {
    // nobody's entry: the desk's pages stay open, as the client's menus show them; an office's never
    if (tree.isEmpty()) return false;
    for (const QString &one : tree.split(u','))
      if (officeModuleKeys().contains(one.section(u"::"_s, 0, 0))) return false;
    return true;
  }
  if (tree.isEmpty() || !grants) return !grants;
  for (const QString &item : tree.split(u',')) {
    const qsizetype cut = item.indexOf(u"::/"_s);
    const QString one = cut < 0 ? item : item.left(cut);
    const QString page = cut < 0 ? path : item.mid(cut + 2);
    if (!grantsTree(grants, one)) continue;
    QStringList pages;
    for (const QString &g : *grants)
      if (g.startsWith(one + u"::/"_s)) pages.append(g.mid(one.size() + 2));
    // a route no page names is the whole tree's: a grant of some of its pages does not reach it
    if (pages.isEmpty() || (!page.isEmpty() && pages.contains(page))) return true;
  }
  return false;
}

bool isHrOffice(Service &s, const Claims &who, const QString &page) {
  // the role "hr" is a role like any other staff: its grants, as the client reads them, open the HR office
  if (who.role == u"principal"_s || who.role == u"superadmin"_s) return true;
  if (isFamily(who)) return false;
  return grantedTree(s, who, u"employee"_s, page);
}

void requireHrOffice(Service &s, const Claims &who, const QString &page) {
  if (!isHrOffice(s, who, page))
    fail(403, u"Only the principal and the office staff given HR access may see or change this."_s);
}

namespace {

// The request as the route of one document's own path hands it on: with its key captured.
Request keyed(const Request &r, const char *key) {
  Request out = r;
  out.params = {QString::fromLatin1(key)};
  return out;
}

} // namespace

void addSettingsRoutes(Router &router, Service &s) {
  // documents every member of the school reads: its name and logo, the letterhead, the online classes' links
  for (const char *key : {"general", "print_header_footer", "virtual_zoom_links"})
    router.add("GET", u"/api/erp/settings/"_s + QLatin1String(key), members,
               [&s, key](const Request &r) { return readSetting(s, keyed(r, key), {}); });
  // documents an office page of its own writes: that office's grant opens them; the office grants
  // and the school's own name are the principal's
  static const struct {
    const char *key, *tree, *page;
  } writers[] = {{"upi_settings", "fees", "/fees/settings"},
                 {"advance_discount", "fees", "/fees/settings"},
                 {"gst_settings", "fees", "/fees/settings"},
                 {"payment_gateway_config", "fees", ""},
                 {"fee_setup_config", "fees", "/setup/fees"},
                 {"finance_budgets", "payments", "/finance/head"}, // the heads' budget against actual
                 {"payroll_rules", "employee", "/hr"},
                 {"leave_allotments", "employee", "/hr"},
                 {"leave_types", "employee", "/hr"},
                 {"hr_setup", "employee", "/hr"},
                 {"certificate_templates", "admission", "/certificates"},
                 {"certificate_letterhead", "admission", "/certificates"}, // the register's "Upload letterhead"
                 {"admission_settings", "admission", "/setup/admission"},
                 {"elective_mapping", "admission", "/students/elective-mapping"},
                 {"custom_fields", "configuration", "/setup/custom-fields"},
                 {"notification_templates", "configuration", "/setup/notifications"},
                 {"notification-config", "configuration", "/configuration/notification"},
                 {"dashboard-config", "configuration", "/configuration/dashboard"},
                 {"id_card_template", "configuration", "/setup/id-cards"},
                 {"print_header_footer", "configuration", "/setup/print"},
                 {"transport_alerts", "transport", "/transport/drivers"},
                 {"designation_privileges", "", ""},
                 {"employee_privileges", "", ""},
                 {"general", "", ""},
                 {"roles_permissions", "", ""}};
  for (const auto &[key, tree, page] : writers)
    router.add("PUT", u"/api/erp/settings/"_s + QLatin1String(key), office(tree, page),
               [&s, key](const Request &r) { return writeSetting(s, keyed(r, key), {}); });
  static const struct {
    const char *key, *page;
  } libraryWriters[] = {{"library_books", "/library/catalog"},
                        {"library_settings", "/setup/library"},
                        {"library_issues", "/library/issue"}}; // the staff desk's own lending register
  for (const auto &[key, page] : libraryWriters)
    router.add("PUT", u"/api/erp/library/"_s + QLatin1String(key), office("operations", page),
               [&s, key](const Request &r) { return writeSetting(s, keyed(r, key), u"library"_s); });
  // a document no office page writes: the principal's pages and the office granted whole
  for (const QString &scope : {QString(), u"library"_s}) {
    const QString path = scope.isEmpty() ? u"/api/erp/settings/{}"_s : u"/api/erp/library/{}"_s;
    router.add("GET", path, Access::school, [&s, scope](const Request &r) { return readSetting(s, r, scope); });
    router.add("PUT", path, office(scope.isEmpty() ? "configuration" : "operations"),
               [&s, scope](const Request &r) { return writeSetting(s, r, scope); });
  }
  router.add("GET", u"/api/erp/school-hours"_s, members, [&s](const Request &r) { return schoolHours(s, r); });
  router.add("GET", u"/api/erp/staff/me/office-access"_s, Access::school, [&s](const Request &r) { return myOfficeAccess(s, r); });
}

namespace seeding {

// The demo school's office grants, the document the designation screen edits, the client's menus
// read and the service applies: the accountants keep to the fee office and the books, with the
// desk pages every member of the staff has (dashboard, leave, salary, calendar and reports);
// every other designation is left as the principal finds it.
void seedOfficeGrants(School &s) {
  const Json accountant{{"id", 8},
                        {"name", "Accountant"},
                        {"type", "Others"},
                        {"granted", {"home", "fees", "payments", "reports", "leave", "salary", "holiday"}}};
  s.db.run(
      u"INSERT INTO settings (school_id, key, value, updated_at) VALUES (?, 'designation_privileges', ?, ?)"_s,
      {s.id, jsonText(Json{{"designations", Json::array({accountant})}}),
       QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

} // namespace seeding

} // namespace kavrel::standin
