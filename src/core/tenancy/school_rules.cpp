/*
 * Turns school records and import files into what the console shows and sends: figures, filtered
 * lists, request bodies and an import summary. For an import, schoolCsvRecords splits the text
 * into records, schoolImportRow reads each one as a request, and schoolProvisionBody turns a
 * request into JSON. SchoolImportOutcome is the one type that gathers state, a line per row; the
 * free functions keep no results between calls. Status and plan filters ignore case, while the
 * plan and role counts respect it.
 */
#include "core/tenancy/school_rules.h"

#include "core/files/csv.h"
#include "core/forms/people_rules.h"
#include "core/values/field_read.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

QString lowered(const Json &school, const char *key) { return fieldText(school, key).toLower(); }

} // namespace

// Trial and due schools count only towards the total, so the other figures need not add up to it.
// A blank status counts as unrecognised.
SchoolKpis schoolKpis(const std::vector<Json> &schools) {
  static const QStringList known{u"active"_s, u"trial"_s, u"due"_s, u"suspended"_s, u"archived"_s};
  SchoolKpis k;
  QSet<QString> plans;
  for (const Json &s : schools) {
    ++k.total;
    const QString status = lowered(s, "status");
    if (status == u"active") ++k.active;
    if (status == u"suspended") ++k.suspended;
    if (status == u"archived") ++k.archived;
    if (!known.contains(status)) ++k.unrecognised;
    // The plan keeps its case here, so "Basic" and "basic" count as two plans, although
    // schoolsFiltered matches both with one filter.
    const QString plan = fieldText(s, "plan");
    if (!plan.isEmpty()) plans.insert(plan);
  }
  k.plans = int(plans.size());
  return k;
}

// An empty plan, status or query filters nothing out; a school must pass all those that are set.
// Plan and status must match whole, while the query may sit anywhere inside any one of the four
// searched fields.
std::vector<Json> schoolsFiltered(const std::vector<Json> &schools, const QString &plan, const QString &query,
                                  const QString &sort, const QString &status) {
  const QString q = query.trimmed().toLower();
  const QString p = plan.toLower();
  const QString st = status.toLower();
  std::vector<Json> out;
  for (const Json &s : schools) {
    if (!p.isEmpty() && lowered(s, "plan") != p) continue;
    if (!st.isEmpty() && lowered(s, "status") != st) continue;
    if (!q.isEmpty()) {
      bool hit = false;
      for (const char *key : {"name", "slug", "owner_email", "plan"}) hit = hit || lowered(s, key).contains(q);
      if (!hit) continue;
    }
    out.push_back(s);
  }
  // An unknown sort text falls back to the name. The stable sort leaves schools with the same key
  // and name in the order they came in.
  const char *by = sort == u"plan" ? "plan" : sort == u"status" ? "status" : "name";
  std::stable_sort(out.begin(), out.end(), [by](const Json &a, const Json &b) {
    const QString ka = lowered(a, by), kb = lowered(b, by);
    if (ka != kb) return ka < kb;
    return lowered(a, "name") < lowered(b, "name");
  });
  return out;
}

QStringList schoolValuesOf(const std::vector<Json> &schools, const char *key) {
  QStringList values;
  for (const Json &s : schools) {
    const QString v = fieldText(s, key);
    if (!v.isEmpty() && !values.contains(v)) values << v;
  }
  // QString compares by code unit, so capitals come before small letters: "Basic", "Pro", "basic".
  // Spellings that differ in case stay separate entries.
  std::sort(values.begin(), values.end());
  return values;
}

QString schoolSlug(const QString &text) {
  static const QRegularExpression other(u"[^a-z0-9]+"_s);
  // Lower-casing must come first, because the pattern would turn capitals into dashes. "St. Mary's
  // School" becomes "st-mary-s-school", and text with no a-z or 0-9 leaves an empty slug.
  QString slug = text.toLower().replace(other, u"-"_s);
  while (slug.startsWith(u'-')) slug.remove(0, 1);
  while (slug.endsWith(u'-')) slug.chop(1);
  return slug;
}

QString platformTempPassword() {
  // Four digits after a word of eight gave about 16 bits; twelve digits after one of 32 give
  // about 45, still easy to read out over the phone.
  static const std::array<const char16_t *, 32> words{
      u"Maple",  u"Cedar",  u"River",  u"Harbor", u"Falcon", u"Meadow", u"Summit", u"Lantern",
      u"Orchid", u"Pebble", u"Willow", u"Comet",  u"Garnet", u"Breeze", u"Canyon", u"Ember",
      u"Glacier", u"Heron", u"Island", u"Juniper", u"Kestrel", u"Lotus", u"Marble", u"Nectar",
      u"Olive",  u"Prairie", u"Quartz", u"Raven", u"Saffron", u"Timber", u"Violet", u"Zephyr"};
  QRandomGenerator *random = QRandomGenerator::system();
  QString digits;
  // The first digit is drawn from 1 to 9, so the number never opens with a zero; the other eleven
  // may be any digit.
  digits += QChar(u'1' + random->bounded(9));
  for (int i = 1; i < 12; ++i) digits += QChar(u'0' + random->bounded(10));
  return QString::fromUtf16(words[random->bounded(int(words.size()))]) + u"@"_s + digits;
}

Json schoolProvisionBody(const SchoolProvision &in) {
  // Blank phone, city and address are sent as null, and otherwise trimmed. The remaining texts go
  // as the caller gives them, so any trimming of those has to happen before this call.
  const auto orNull = [](const QString &text) -> Json {
    const QString t = text.trimmed();
    return t.isEmpty() ? Json() : Json(ss(t));
  };
  Json school = Json::object();
  school["name"] = ss(in.name);
  school["slug"] = ss(in.slug);
  school["plan"] = ss(in.plan);
  school["status"] = ss(in.status);
  school["phone"] = orNull(in.phone);
  school["city"] = orNull(in.city);
  school["address"] = orNull(in.address);
  Json admin = Json::object();
  admin["email"] = ss(in.adminEmail);
  // With no password the key is left out altogether instead of being sent as an empty text.
  if (!in.password.isEmpty()) admin["password"] = ss(in.password);
  admin["full_name"] = ss(in.adminName.isEmpty() ? in.name + u" Principal"_s : in.adminName);
  admin["role"] = "principal";
  Json body = Json::object();
  body["school"] = std::move(school);
  body["admin"] = std::move(admin);
  body["reset_existing_password"] = in.resetExisting;
  return body;
}

std::vector<SchoolCsvRecord> schoolCsvRecords(const QString &text) {
  const CsvRows rows = parseCsv(text);
  std::vector<SchoolCsvRecord> records;
  // The first row holds the headers, so a file with fewer than two rows has no records.
  if (rows.size() < 2) return records;
  static const QRegularExpression blanks(u"\\s+"_s);
  QStringList headers;
  // Normalising lets schoolImportRow look columns up by fixed keys: "Admin  Email" is found as
  // "admin_email".
  for (const QString &cell : rows.first()) headers << csvTrimmed(cell).toLower().replace(blanks, u"_"_s);
  for (qsizetype r = 1; r < rows.size(); ++r) {
    SchoolCsvRecord record;
    const QStringList &cells = rows[r];
    // Walking the headers, not the cells, gives every record the same keys: a short row is padded
    // with empty texts and cells past the last header are dropped.
    for (qsizetype c = 0; c < headers.size(); ++c)
      record.insert(headers[c], c < cells.size() ? csvTrimmed(cells[c]) : QString());
    records.push_back(std::move(record));
  }
  return records;
}

// The two early returns mean different things: an empty name marks a row to skip, while a name
// without a request marks a row to report as failed. The caller must check the name first.
SchoolImportRow schoolImportRow(const SchoolCsvRecord &record, const QString &password) {
  SchoolImportRow row{.name = record.value(u"name"_s).trimmed(), .request = std::nullopt};
  if (row.name.isEmpty()) return row;
  // a file with an admin_email column reads only it, even where it is blank
  const QString email =
      record.value(record.contains(u"admin_email"_s) ? u"admin_email"_s : u"email"_s).trimmed();
  if (!isEmailAddress(email)) return row;
  QString plan = record.value(u"plan"_s).toLower();
  // A blank or unknown plan becomes premium. The status is treated differently: only a blank one
  // is replaced, by "active", and other text passes through in lower case.
  if (plan != u"basic" && plan != u"premium" && plan != u"enterprise") plan = u"premium"_s;
  const QString slug = record.value(u"slug"_s);
  const QString status = record.value(u"status"_s).toLower();
  // A slug from the file goes through the same rules as one made from the name, so "My School" in
  // that column becomes "my-school". An import never asks for an existing password to be reset.
  row.request = SchoolProvision{.address = record.value(u"address"_s),
                                .adminEmail = email,
                                .adminName = record.value(u"admin_name"_s).trimmed(),
                                .city = record.value(u"city"_s),
                                .name = row.name,
                                .password = password,
                                .phone = record.value(u"phone"_s),
                                .plan = plan,
                                .slug = schoolSlug(slug.isEmpty() ? row.name : slug),
                                .status = status.isEmpty() ? u"active"_s : status,
                                .resetExisting = false};
  return row;
}

// A password is listed only when the reply has password_set as the boolean true and a non-empty
// temp_password; otherwise the login is reported as unchanged. The school counts as imported
// either way.
void SchoolImportOutcome::accepted(const QString &name, const QString &email, const Json &reply) {
  imported << name;
  const QString password =
      reply.value("password_set", Json()) == Json(true) ? fieldText(reply, "temp_password") : QString();
  if (!password.isEmpty()) signIns << name + u" — "_s + email + u" / "_s + password;
  else kept << name + u" — "_s + email + u" already had a login, so its password is unchanged"_s;
}

void SchoolImportOutcome::refused(const QString &name, const QString &why) { failed << name + u" ("_s + why + u")"_s; }

void SchoolImportOutcome::withoutEmail(const QString &name) { failed << name + u" (no valid admin_email column)"_s; }

// Only accepted rows count as imported; refused rows and those without an e-mail are in `failed`.
// Three accepted with `named` 5 reads "Imported 3 of 5".
QString SchoolImportOutcome::title(int named) const {
  return u"Imported "_s + QString::number(imported.size()) + u" of "_s + QString::number(named);
}

// Empty groups are left out, so an outcome with no rows gives an empty text. The sign-in block
// contains the passwords in plain text.
QString SchoolImportOutcome::text() const {
  QStringList blocks;
  if (!signIns.isEmpty()) blocks << u"Sign-in details (shown once):\n"_s + signIns.join(u'\n');
  if (!kept.isEmpty()) blocks << kept.join(u'\n');
  if (!failed.isEmpty()) blocks << u"Failed:\n"_s + failed.join(u'\n');
  return blocks.join(u"\n\n"_s);
}

} // namespace kavrel

namespace kavrel {

std::vector<std::pair<QString, int>> roleBreakdown(const std::vector<Json> &members) {
  std::vector<std::pair<QString, int>> out;
  for (const Json &m : members) {
    const QString role = fieldText(m, "role");
    if (role.isEmpty()) continue;
    // New roles are appended in order of appearance, which the stable sort below relies on for
    // ties: teacher, admin, teacher, clerk gives teacher 2, admin 1, clerk 1.
    auto it = std::find_if(out.begin(), out.end(), [&](const auto &p) { return p.first == role; });
    if (it == out.end()) out.emplace_back(role, 1);
    else ++it->second;
  }
  std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
  return out;
}

QString memberTitle(const Json &member) {
  if (const QString name = fieldText(member, "full_name"); !name.isEmpty()) return name;
  if (const QString email = fieldText(member, "email"); !email.isEmpty()) return email;
  const QString id = fieldText(member, "user_id");
  return id.size() <= 8 ? id : id.left(8) + QStringLiteral("…");
}

} // namespace kavrel
