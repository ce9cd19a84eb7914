// The admissions office's registers: which students hold each kind of document, the school's
// number series, its admission campaigns, fee estimates, APAAR identifiers and document templates.
#include "admissions/number_series.h"
#include "college/college_desk.h"
#include "home/audit_trail.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>
#include <array>
#include <map>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Reads one field of a JSON object as text. A missing or null field gives an empty string and a
// value of another kind gives its JSON text, so 42 reads as "42" and true as "true". Callers can
// compare the result straight away, but can't tell an absent field from an empty one.
QString textIn(const Json &o, const char *key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return qstr(it->get<std::string>());
  return qstr(it->dump());
}

// An active pupil as the office's registers list them, with the class and section it is in.
struct RegisterPupil {
  // The order of these fields matters: activePupils fills the struct by position from both of its
  // sources. sectionId is empty, not null, for a pupil in no section, and holds the batch's id for
  // a college.
  QString id, admission, first, last, gender, dateOfBirth, sectionId;
  QVariant className, sectionName; // null when the pupil is in none
  // Trimming drops the blank left over when one of the names is empty: "Asha" with no last name
  // gives "Asha", not "Asha ".
  QString name() const { return QString(first + u' ' + last).trimmed(); }
};

// Turns empty text into a null that still has the string type, so isNull() tells "none" from a
// value and the reply can carry a JSON null.
QVariant nullWhenEmpty(const QString &v) { return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v); }

// The school's active pupils by class, section and name: its students table, or a college's roll,
// whose students are in a batch (the class the college's lists give) or waiting for one.
std::vector<RegisterPupil> activePupils(Service &s, const QString &school) {
  std::vector<RegisterPupil> out;
  // When the school has a college roll, it alone supplies the pupils and the students table below
  // isn't queried.
  if (const auto roll = college::deskRoll(s.db, school)) {
    for (const Json &st : *roll) {
      // A roll entry without a status is left out here, while the query below counts a null status
      // as active.
      if (textIn(st, "status") != u"active") continue;
      // The section name stays null for a college pupil. apaarStudents relies on this to name the
      // group by its class alone.
      out.push_back({textIn(st, "id"), textIn(st, "admission_no"), textIn(st, "first_name"), textIn(st, "last_name"),
                     textIn(st, "gender"), textIn(st, "date_of_birth"), textIn(st, "section_id"),
                     nullWhenEmpty(textIn(st, "class_name")), QVariant(QMetaType::fromType<QString>())});
    }
    // Tuples compare from left to right and false sorts before true, which puts pupils with a
    // section id first. Pupils equal in section, class, first name and admission number keep the
    // roll's order.
    std::stable_sort(out.begin(), out.end(), [](const RegisterPupil &a, const RegisterPupil &b) {
      // those waiting for a batch after the batches
      return std::tuple(a.sectionId.isEmpty(), a.className.toString(), a.first, a.admission) <
             std::tuple(b.sectionId.isEmpty(), b.className.toString(), b.first, b.admission);
    });
    return out;
  }
  // The left joins keep pupils who have no section or class. SQLite sorts nulls first, so here
  // those pupils lead the list. Class name and section name aren't coalesced, so that they stay
  // null for the registers to show as none.
  QSqlQuery q = s.db.run(u"SELECT st.id, st.admission_no, st.first_name, COALESCE(st.last_name, ''), COALESCE(st.gender, ''), "
                         "COALESCE(st.date_of_birth, ''), COALESCE(se.id, ''), c.name, se.name "
                         "FROM students st LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "
                         "WHERE st.school_id = ? AND COALESCE(st.status, 'active') = 'active' "
                         "ORDER BY c.sort_order, se.name, st.first_name, st.admission_no"_s,
                         {school});
  // Columns 7 and 8 are passed on as QVariant rather than as text, since toString() would turn a
  // null class or section into an empty name.
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7), q.value(8)});
  return out;
}

// One row per active student of the school (or of a section) with the newest document of the
// kind asked for: its state, and its expiry when it has one.
Reply documentRegister(Service &s, const Request &r) {
  // The handlers here begin with this call, ahead of reading schoolId, an optional they
  // dereference without testing it. Keep that order in a new handler.
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString type = r.arg(u"doc_type"_s).value_or(u"birth_certificate"_s);
  const std::optional<QString> section = r.arg(u"section_id"_s);
  // The newest document of the kind for each student id. The query runs from oldest to newest and
  // insert() overwrites, so the last one read stays; rowid settles equal creation times. Reversing
  // the order would keep the oldest instead.
  QHash<QString, Json> latest;
  QSqlQuery docs = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'student-document' ORDER BY created_at, rowid"_s,
                            {school});
  while (docs.next()) {
    const Json doc = jsonColumn(docs.value(0));
    // Archived documents are skipped before they reach the map, so when a student's newest
    // document is archived, the one before it decides her state.
    if (textIn(doc, "doc_type") != type || textIn(doc, "status") == u"archived"_s) continue;
    latest.insert(textIn(doc, "student_id"), doc);
  }
  std::vector<RegisterPupil> pupils = activePupils(s, school);
  if (section && !section->isEmpty())
    std::erase_if(pupils, [&](const RegisterPupil &p) { return p.sectionId != *section; });
  // activePupils orders by class, but this register is read by name, so it's sorted again. The
  // admission number separates pupils with the same name.
  std::stable_sort(pupils.begin(), pupils.end(), [](const RegisterPupil &a, const RegisterPupil &b) {
    return std::tuple(a.first, a.last, a.admission) < std::tuple(b.first, b.last, b.admission);
  });
  // ISO dates sort as text in date order, so the expiry below is compared without parsing it.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  Json items = Json::array();
  Json counts = Json::object();
  for (const RegisterPupil &p : pupils) {
    const QString id = p.id;
    // A pupil with no matching document keeps this state, so she still gets a row.
    QString state = u"missing"_s;
    Json row{{"student_id", str(id)},
             {"name", str(p.name())},
             {"admission_no", str(p.admission)},
             {"class_name", textOrNull(p.className)},
             {"section_name", textOrNull(p.sectionName)}};
    if (const auto it = latest.constFind(id); it != latest.constEnd()) {
      state = textIn(*it, "status");
      // A document stored without a status counts as pending.
      if (state.isEmpty()) state = u"pending"_s;
      const QString expires = textIn(*it, "expires_on");
      if (!expires.isEmpty()) {
        // The first ten characters are the date, so a stored time of day has no part in the
        // comparison.
        row["expires_on"] = str(expires.left(10));
        // Expiry overrides the stored status. The comparison is strict: a document that expires on
        // 2026-03-31 still has its own status on that day and becomes expired on 2026-04-01.
        if (expires.left(10) < today) state = u"expired"_s;
      }
    }
    row["state"] = str(state);
    const std::string key = state.toStdString();
    // A state gets its key the first time it occurs, so a state no pupil is in is absent rather
    // than 0. The counts add up to the number of rows, after the section filter.
    counts[key] = counts.value(key, 0) + 1;
    items.push_back(row);
  }
  return {200, Json{{"items", items}, {"counts", counts}}};
}

// ---- number series -------------------------------------------------------------------------------

Reply listSeries(Service &s, const Request &r) {
  requireStaff(r.who());
  Json items = Json::array();
  // The rule is dereferenced without a test, so series::rule has to hold a value for each type
  // that series::types() lists.
  for (const QString &type : series::types()) items.push_back(*series::rule(s.db, *r.who().schoolId, type));
  return {200, Json{{"items", items}}};
}

Reply saveSeries(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  // Read before the save, so that the audit below can compare the old rule with the new one.
  const Json before = series::rule(s.db, school, r.params[0]).value_or(Json());
  const Json saved = series::save(s.db, school, r.params[0], body);
  Json was = before, now = saved;
  // The "configured" flag is dropped from copies of both rules, so a save that changes nothing
  // else leaves no audit entry. The reply still carries the flag, because saved itself isn't
  // touched.
  for (Json *j : {&was, &now}) j->erase("configured");
  if (!audit::same(was, now))
    audit::record(s.db, school, r.who(),
                  {u"settings.update"_s, textIn(saved, "label") + u" numbering saved: next "_s + textIn(saved, "preview"), u"setting"_s,
                   u"numbering/"_s + r.params[0]});
  return {200, saved};
}


// ---- campaigns -----------------------------------------------------------------------------------

const QString campaignKind = u"admission-campaign"_s;

// A stored campaign with the register's enquiries tagged with it counted, and those of them
// enrolled: the figures the analytics give it. (Counts an older store kept beside a campaign
// are neither shown nor added.)
Json campaignOut(Service &s, const QString &school, const QString &id, const Json &data) {
  Json c{{"id", str(id)}};
  // rfind with position 0 matches at the start of the key alone, so a field such as "my_seed_x"
  // would still be copied.
  for (auto it = data.begin(); it != data.end(); ++it)
    if (it.key().rfind("seed_", 0) != 0) c[it.key()] = it.value();
  qint64 leads = 0, enrolled = 0;
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'admission'"_s, {school});
  while (q.next()) {
    const Json a = jsonColumn(q.value(0));
    if (textIn(a, "campaign_id") != id) continue;
    ++leads;
    if (textIn(a, "stage") == u"enrolled"_s) ++enrolled;
  }
  // A cost that is missing or isn't a number counts as 0, so an odd stored value doesn't break the
  // listing.
  const double cost = data.value("cost", Json(0)).is_number() ? data.value("cost", Json(0)).get<double>() : 0;
  // Set after the stored fields are copied, so the figures counted now win over stored ones with
  // the same names.
  c["leads"] = leads;
  c["enrolled"] = enrolled;
  // Rounded to two decimals by scaling up and back: a cost of 1000 over 3 leads is 33333.3
  // hundredths, which rounds to 33333 and gives 333.33. With no leads the figure is null instead
  // of a division by zero.
  c["cost_per_lead"] = leads > 0 ? Json(std::round(cost / double(leads) * 100) / 100) : Json(nullptr);
  c["cost_per_admission"] = enrolled > 0 ? Json(std::round(cost / double(enrolled) * 100) / 100) : Json(nullptr);
  return c;
}

// Newest campaign first; the descending rowid orders campaigns created in the same millisecond.
Reply listCampaigns(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {school, campaignKind});
  Json items = Json::array();
  while (q.next()) items.push_back(campaignOut(s, school, q.value(0).toString(), jsonColumn(q.value(1))));
  return {200, Json{{"items", items}}};
}

// Checks the body and writes its fields over saved, which comes in by value. Creating passes an
// empty object; updating passes the stored campaign, so stored fields not named here survive. The
// named ones are replaced as a set: an update that leaves out channel, a date, notes or active
// resets it to "other", null or true. The code counts on invalid() not returning.
Json campaignFields(const Json &body, Json saved) {
  const QString name = textIn(body, "name").trimmed();
  if (name.isEmpty()) invalid(422, u"A campaign needs a name."_s, u"invalid_field"_s, Json{{"field", "name"}});
  // The tests run in this order for a reason: indexing a const JSON object needs the key to be
  // there, and get<double>() needs a number. A cost sent as the text "500" is refused.
  if (!body.contains("cost") || !body["cost"].is_number() || body["cost"].get<double>() < 0)
    invalid(422, u"cost must be a number of rupees, 0 or more."_s, u"invalid_field"_s, Json{{"field", "cost"}});
  saved["name"] = str(name);
  saved["channel"] = str(textIn(body, "channel").isEmpty() ? u"other"_s : textIn(body, "channel"));
  // Missing, null and empty values are all stored as null, so a reader has one form of "not given"
  // to handle.
  for (const char *key : {"start_on", "end_on", "notes"})
    saved[key] = textIn(body, key).isEmpty() ? Json(nullptr) : Json(str(textIn(body, key)));
  saved["cost"] = body["cost"];
  saved["active"] = optionalFlag(body, "active", true);
  return saved;
}

Reply createCampaign(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // The fields are checked before anything is written, so a refused body leaves no record behind.
  const Json saved = campaignFields(requiredObject(r.body), Json::object());
  const QString id = newId(), now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, campaignKind, jsonText(saved), now, now});
  // The reply has the same shape as a row of the list. No enquiry carries the new id yet, so leads
  // is 0 and both costs per head are null.
  return {201, campaignOut(s, school, id, saved)};
}

Reply updateCampaign(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // School and kind are part of the condition, so the id of another school's campaign, or of a
  // record of another kind, ends in the same 404 as an unknown one.
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, campaignKind, r.params[0]});
  if (!q.next()) fail(404, u"No such campaign."_s);
  const Json saved = campaignFields(requiredObject(r.body), jsonColumn(q.value(0)));
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
           {jsonText(saved), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), school, campaignKind, r.params[0]});
  return {200, campaignOut(s, school, r.params[0], saved)};
}

// ---- fee estimate --------------------------------------------------------------------------------

struct Often {
  // key is matched against the frequency stored with a fee structure, label is what the reply
  // shows, and times below is how often the fee falls due in a year.
  const char *key, *label;
  int times;
};
// feeEstimate recognises a monthly fee by times being 12 and splits fees with 2 to 4 occurrences
// into parts, so a new entry's count also decides how it's treated there.
constexpr Often oftens[] = {{"MONTHLY", "Monthly", 12},   {"QUARTERLY", "Quarterly", 4}, {"HALF_YEARLY", "Half-yearly", 2},
                            {"TERM", "Each term", 3},     {"YEARLY", "Yearly", 1},       {"ONE_TIME", "Once", 1}};

// What a year costs for a class from the fee structures: every fee of the class (and of the
// whole school), the optional categories counted only when asked for.
Reply feeEstimate(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString klass = r.arg(u"class_id"_s).value_or(QString());
  if (klass.isEmpty()) invalid(422, u"class_id is required."_s, u"invalid_field"_s, Json{{"field", "class_id"}});
  // A comma-separated list such as "transport,hostel"; empty parts are skipped. The names are
  // compared with lower-cased categories, so they have to come in lower case.
  const QStringList include = r.arg(u"include"_s).value_or(QString()).split(u',', Qt::SkipEmptyParts);
  // Fees in these categories are optional. A fee in another category, or in none, counts towards
  // the totals whatever the request includes.
  const QStringList optionalKeys{u"transport"_s, u"hostel"_s, u"mess"_s, u"optional"_s, u"activity"_s, u"uniform"_s, u"books"_s};
  // A structure with a null class applies to the whole school. "class_id IS NOT NULL" is 0 for
  // those and 1 for the class's own, so the whole-school fees are listed first, each group by
  // name.
  QSqlQuery q = s.db.run(u"SELECT c.name, COALESCE(c.category, ''), c.taxable, c.tax_rate, fs.frequency, fs.amount FROM fee_structures fs "
                         "JOIN fee_components c ON c.id = fs.component_id WHERE fs.school_id = ? AND fs.is_active = 1 AND c.is_active = 1 "
                         "AND (fs.class_id IS NULL OR fs.class_id = ?) ORDER BY fs.class_id IS NOT NULL, c.name"_s,
                         {school, klass});
  Json lines = Json::array();
  QStringList offered;
  double firstYear = 0, monthly = 0;
  bool any = false;
  while (q.next()) {
    const QString category = q.value(1).toString().toLower();
    const bool optional = optionalKeys.contains(category);
    const bool included = !optional || include.contains(category);
    // Offered whether or not it's included, and once per category, so the caller can show the
    // choices still open.
    if (optional && !offered.contains(category)) offered << category;
    const QString frequency = q.value(4).toString();
    // A frequency not in the table is taken as one payment a year under the label "Custom".
    Often often{"CUSTOM", "Custom", 1};
    for (const Often &o : oftens)
      if (frequency == QString::fromLatin1(o.key)) often = o;
    // The stored amount is in hundredths: 250000 gives 2500.
    const double each = q.value(5).toDouble() / 100;
    const double annual = each * often.times;
    // tax_rate is a percentage. Rounding the product before dividing by 100 leaves the tax at two
    // decimals: 999.99 a year at 18 gives 17999.82, rounded to 18000, so the tax is 180.00.
    const double tax = q.value(2).toInt() ? std::round(annual * q.value(3).toDouble()) / 100 : 0;
    Json installments = Json::array();
    // Fees due 2 to 4 times a year are split into "Part 1", "Part 2" and so on, each at the amount
    // per occurrence without tax. Monthly and single payments get an empty list.
    if (often.times > 1 && often.times <= 4)
      for (int i = 1; i <= often.times; ++i)
        installments.push_back(Json{{"label", str(u"Part "_s + QString::number(i))}, {"amount", each}});
    lines.push_back(Json{{"component", str(q.value(0).toString())}, {"included", included}, {"optional", optional},
                         {"category", str(category)}, {"frequency", often.key}, {"frequency_label", often.label},
                         {"times", often.times}, {"per_occurrence", each}, {"annual", annual}, {"tax", tax},
                         {"installments", installments}});
    // Set before the test for inclusion, so a class whose fees are all optional and not asked for
    // still counts as having structures.
    any = true;
    if (!included) continue;
    firstYear += annual + tax;
    // The year's tax is spread over the twelve months. A fee of 2000 a month taxed at 18 comes to
    // 24000 a year with 4320 tax, so it adds 2000 + 360 = 2360.
    if (often.times == 12) monthly += each + tax / 12;
  }
  // The fixed admission fee applies once the class has a fee structure, and it's part of
  // first_year_total. The seat confirmation and the amounts due before admission are reported
  // beside the total, not added to it.
  const double admissionFee = any ? 5000 : 0;
  Json offeredJson = Json::array();
  for (const QString &k : offered) offeredJson.push_back(str(k));
  return {200, Json{{"has_structures", any},
                    {"lines", lines},
                    {"admission_fee", admissionFee},
                    {"first_year_total", firstYear + admissionFee},
                    {"monthly_total", std::round(monthly * 100) / 100},
                    {"seat_confirmation", any ? 2000 : 0},
                    {"before_admission", Json::array({Json{{"label", "Form fee"}, {"amount", 500}},
                                                      Json{{"label", "Registration"}, {"amount", 2500}}})},
                    {"optional_categories", offeredJson}}};
}

// ---- APAAR identifiers -----------------------------------------------------------------------------

const QString apaarKind = u"apaar"_s;

struct ApaarStudent {
  // The pupil as the register's reply shows her. Her "state" is missing until the second pass in
  // apaarStudents has seen everyone's identifiers.
  Json row;
  // This form is what gets compared, while row keeps the identifier as it was entered.
  QString digits; // the identifier without blanks and hyphens
};

// Removes blanks and hyphens alone, so "1234-5678 9012" becomes "123456789012". Letters and other
// marks stay and make the later test for 12 digits fail.
QString apaarDigits(const QString &id) {
  QString d = id;
  d.remove(QRegularExpression(u"[\\s-]"_s));
  return d;
}

// Every active student with what the school holds for them: the APAAR ID and consent saved on
// the register, else her profile's ID, and her profile's PEN and the last four digits of her
// Aadhaar; nothing where the school holds none.
std::vector<ApaarStudent> apaarStudents(Service &s, const QString &school) {
  // Both maps are keyed by student id. A saved record's id is school, colon, student, as
  // storeApaar writes it, and section(':', 1) takes everything after the first colon: "s1:p7"
  // gives "p7".
  QHash<QString, Json> saved, profiles;
  QSqlQuery st = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ?"_s, {school, apaarKind});
  while (st.next()) saved.insert(st.value(0).toString().section(u':', 1), jsonColumn(st.value(1)));
  QSqlQuery pr = s.db.run(u"SELECT id, profile FROM students WHERE school_id = ?"_s, {school});
  while (pr.next()) profiles.insert(pr.value(0).toString(), jsonColumn(pr.value(1)));
  std::vector<ApaarStudent> out;
  // The pupils come from activePupils, so a college's roll is covered too. A roll student with no
  // row in the students table gets an empty profile, and her fields read as none.
  for (const RegisterPupil &p : activePupils(s, school)) {
    const QString id = p.id, no = p.admission;
    const Json profile = profiles.value(id, Json::object());
    // a college's batch is its own group, named as the college's lists name it
    const Json group = p.className.isNull()     ? Json(nullptr)
                       : p.sectionName.isNull() ? Json(str(p.className.toString()))
                                                : Json(str(p.className.toString() + u" - "_s + p.sectionName.toString()));
    // The profile may spell the key either way; "aadhar" is taken first. Non-digits are stripped
    // so that grouping blanks don't end up in the last four, and a number with fewer than 4 digits
    // is shown as null. The row carries those four digits and not the whole number.
    QString aadhaar = textIn(profile, "aadhar").isEmpty() ? textIn(profile, "aadhaar") : textIn(profile, "aadhar");
    aadhaar.remove(QRegularExpression(u"\\D"_s));
    const QString pen = textIn(profile, "pen").trimmed();
    Json row{{"id", str(id)}, {"name", str(p.name())},
             {"admission_no", str(no)}, {"group_id", p.sectionId.isEmpty() ? Json(nullptr) : Json(str(p.sectionId))},
             {"group", group},
             {"date_of_birth", textOrNull(nullWhenEmpty(p.dateOfBirth))}, {"gender", textOrNull(nullWhenEmpty(p.gender))},
             {"pen", pen.isEmpty() ? Json(nullptr) : Json(str(pen))},
             {"aadhaar_last4", aadhaar.size() >= 4 ? Json(str(aadhaar.right(4))) : Json(nullptr)}};
    QString apaar, consent;
    // A record on the register wins even when its identifier is null, so an identifier cleared
    // there isn't brought back from the profile. Consent comes from the register alone; the
    // profile isn't asked for it.
    if (const auto it = saved.constFind(id); it != saved.constEnd()) {
      apaar = textIn(*it, "apaar");
      consent = textIn(*it, "consent_on");
    } else {
      apaar = textIn(profile, "apaar").trimmed();
    }
    row["apaar"] = apaar.isEmpty() ? Json(nullptr) : Json(str(apaar));
    row["consent_on"] = consent.isEmpty() ? Json(nullptr) : Json(str(consent));
    out.push_back({row, apaarDigits(apaar)});
  }
  // Duplicates can't be told until every pupil's identifier is counted, hence two passes. Empty
  // identifiers are left out, or the pupils without one would look like duplicates of each other.
  QHash<QString, int> seen;
  for (const ApaarStudent &a : out)
    if (!a.digits.isEmpty()) seen[a.digits] += 1;
  for (ApaarStudent &a : out) {
    QString state = u"ok"_s;
    // The order of the tests decides: two pupils sharing the same 11 digits are both "invalid",
    // not "duplicate". With a proper 12-digit identifier held twice, both holders are marked, as
    // the code can't tell whose it is.
    if (a.digits.isEmpty()) state = u"missing"_s;
    else if (!QRegularExpression(u"^\\d{12}$"_s).match(a.digits).hasMatch()) state = u"invalid"_s;
    else if (seen.value(a.digits) > 1) state = u"duplicate"_s;
    a.row["state"] = str(state);
  }
  return out;
}

Reply apaarRegister(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString group = r.arg(u"group_id"_s).value_or(QString()), state = r.arg(u"state"_s).value_or(QString());
  const std::vector<ApaarStudent> all = apaarStudents(s, *r.who().schoolId);
  Json students = Json::array(), groups = Json::array();
  // Maps a group id to its position in the groups array. Positions are kept rather than references
  // because adding to the array can move its elements.
  QHash<QString, int> groupAt;
  qint64 ok = 0, missing = 0, problem = 0, consent = 0;
  for (const ApaarStudent &a : all) {
    const QString st = textIn(a.row, "state"), gid = textIn(a.row, "group_id");
    // The comparisons are added as 0 or 1. This happens before the filters below, so the summary
    // and the group figures describe the whole school even when a single group or state is listed.
    ok += st == u"ok"_s;
    missing += st == u"missing"_s;
    problem += st == u"invalid"_s || st == u"duplicate"_s;
    consent += !textIn(a.row, "consent_on").isEmpty();
    // A pupil in no section counts in the summary but in no group. Groups appear in the order
    // their first pupil does, which is the class order of activePupils.
    if (!gid.isEmpty()) {
      if (!groupAt.contains(gid)) {
        groupAt.insert(gid, int(groups.size()));
        groups.push_back(Json{{"group_id", str(gid)}, {"group", a.row["group"]}, {"ok", 0}, {"students", 0}});
      }
      Json &g = groups[size_t(groupAt.value(gid))];
      g["students"] = g["students"].get<int>() + 1;
      if (st == u"ok"_s) g["ok"] = g["ok"].get<int>() + 1;
    }
    if (!group.isEmpty() && gid != group) continue;
    // "problem" isn't a stored state: it stands for "invalid" and "duplicate" together. Another
    // value has to match the state exactly, and an empty one lets every pupil through.
    if (state == u"problem"_s ? st != u"invalid"_s && st != u"duplicate"_s : !state.isEmpty() && st != state) continue;
    students.push_back(a.row);
  }
  const qint64 total = qint64(all.size());
  Json summary{{"students", total}, {"ok", ok}, {"missing", missing}, {"problem", problem}, {"consent", consent}};
  // Left out for a school with no active pupils, where the share would divide by zero. 2 of 3
  // pupils in order gives 66.67, sent as 67.
  if (total > 0) summary["coverage_pct"] = qint64(std::round(100.0 * double(ok) / double(total)));
  return {200, Json{{"students", students}, {"summary", summary}, {"groups", groups}}};
}

// Writes a pupil's identifier and consent together. The record id is built from school and
// student, so a second save replaces the first instead of adding a row. The whole record is
// replaced, creation time included, so a caller has to pass the value it doesn't mean to change as
// well.
void storeApaar(Service &s, const QString &school, const QString &student, const Json &apaar, const Json &consent) {
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT OR REPLACE INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {QString(school + u':' + student), school, apaarKind, jsonText(Json{{"apaar", apaar}, {"consent_on", consent}}), now, now});
  // the pupil's file reads the one ID the register keeps
  const QVariant stored = s.db.scalar(u"SELECT profile FROM students WHERE school_id = ? AND id = ?"_s, {school, student});
  // With no stored profile value to update, the save ends here; the register's own record is
  // already written.
  if (!stored.isValid()) return;
  Json profile = jsonColumn(stored);
  // Setting or erasing a key needs an object, so a profile holding something else starts again as
  // an empty one.
  if (!profile.is_object()) profile = Json::object();
  // A cleared identifier is removed from the profile rather than stored as null or empty text.
  if (apaar.is_string() && !apaar.get<std::string>().empty()) profile["apaar"] = apaar;
  else profile.erase("apaar");
  s.db.run(u"UPDATE students SET profile = ? WHERE school_id = ? AND id = ?"_s, {jsonText(profile), school, student});
}

Reply saveApaar(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  // Stays null unless a pupil matches, which the is_object() test below turns into a 404. The
  // search runs over active pupils, so one who has left is not found either.
  Json found;
  for (const ApaarStudent &a : apaarStudents(s, school))
    if (textIn(a.row, "id") == r.params[0]) found = a.row;
  if (!found.is_object()) fail(404, u"No such student."_s);
  // what the body leaves out stays as the register holds it
  const QString apaar = body.contains("apaar") ? textIn(body, "apaar").trimmed() : textIn(found, "apaar");
  // Blanks and hyphens are ignored for the check but kept in what is stored, so "1234-5678-9012"
  // is saved as typed. An identifier carried over from the register goes through the same check.
  if (!apaar.isEmpty() && !QRegularExpression(u"^\\d{12}$"_s).match(apaarDigits(apaar)).hasMatch())
    invalid(422, u"An APAAR ID is 12 digits."_s, u"invalid_field"_s, Json{{"field", "apaar"}});
  const QString consent = body.contains("consent_on") ? textIn(body, "consent_on") : textIn(found, "consent_on");
  // fromString also rejects dates that don't exist, such as 2026-02-30.
  if (!consent.isEmpty() && !QDate::fromString(consent, Qt::ISODate).isValid())
    invalid(422, u"consent_on must be a date, yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "consent_on"}});
  storeApaar(s, school, r.params[0], apaar.isEmpty() ? Json(nullptr) : Json(str(apaar)), consent.isEmpty() ? Json(nullptr) : Json(str(consent)));
  return {200, Json{{"id", str(r.params[0])}, {"name", found["name"]}, {"apaar", apaar.isEmpty() ? Json(nullptr) : Json(str(apaar))}}};
}

// The file's rows checked against the register; committed only when nothing is wrong.
Reply importApaar(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  // Off unless asked for, so a plain call is a trial run: it reports what would change and writes
  // nothing.
  const bool commit = optionalFlag(body, "commit", false);
  const std::vector<ApaarStudent> all = apaarStudents(s, school);
  // The pointers lead into all, which is const and outlives the map, so they stay valid to the end
  // of the request.
  QHash<QString, const ApaarStudent *> byNo;
  for (const ApaarStudent &a : all) byNo.insert(textIn(a.row, "admission_no"), &a);
  Json toUpdate = Json::array(), problems = Json::array();
  qint64 unchanged = 0;
  int line = 0;
  for (const Json &row : body.value("rows", Json::array())) {
    // Counted before a row can be skipped, so the messages name the row's own place in the list
    // sent, starting from 1.
    ++line;
    const QString no = textIn(row, "admission_no").trimmed(), apaar = textIn(row, "apaar").trimmed();
    // value() gives a null pointer for an admission number not in the map. The map holds active
    // pupils, so the row of one who has left is reported as a problem.
    const ApaarStudent *a = byNo.value(no);
    if (!a) {
      problems.push_back(str(u"Row "_s + QString::number(line) + u": no student with admission number "_s + no + u'.'));
      continue;
    }
    if (!QRegularExpression(u"^\\d{12}$"_s).match(apaarDigits(apaar)).hasMatch()) {
      problems.push_back(str(u"Row "_s + QString::number(line) + u": "_s + apaar + u" is not 12 digits."_s));
      continue;
    }
    // Compared without blanks and hyphens, so a row that differs from the register in spacing
    // alone counts as unchanged and isn't written.
    if (apaarDigits(apaar) == a->digits) {
      ++unchanged;
      continue;
    }
    Json u{{"student_id", a->row["id"]}, {"name", a->row["name"]}, {"admission_no", str(no)}, {"apaar", str(apaar)}};
    // Shows the identifier that would be overwritten, so a replacement stands out from a first
    // entry.
    if (!a->digits.isEmpty()) u["replaces"] = a->row["apaar"];
    toUpdate.push_back(u);
  }
  if (commit) {
    // By now each row has been checked and nothing has been written, so one bad row stops the
    // import before it changes a pupil.
    if (!problems.empty()) invalid(422, u"Fix the problems in the file first."_s, u"invalid_rows"_s);
    for (const Json &u : toUpdate) {
      // storeApaar replaces the whole record, so the consent date held now is looked up and passed
      // along; without it the import would wipe the consent.
      Json consent = nullptr;
      for (const ApaarStudent &a : all)
        if (a.row["id"] == u["student_id"]) consent = a.row["consent_on"];
      storeApaar(s, school, textIn(u, "student_id"), u["apaar"], consent);
    }
  }
  // The reply has the same shape for a trial and a commit. After a commit, to_update lists what
  // has just been written.
  return {200, Json{{"to_update", toUpdate}, {"unchanged", unchanged}, {"problem_count", qint64(problems.size())}, {"problems", problems}}};
}

// ---- the school's AI usage -------------------------------------------------------------------------

// A call's feature as the school's usage page names it: the service records each call by the
// feature its model is routed for; the page tells the tutor's answers, each role's assistant and
// the studio's tools apart by their own keys.
QString usageFeature(const QString &feature, const QString &role) {
  // A feature not in this table keeps its own name, while "quiz" becomes "teacher.quiz". The
  // assistant is split by role instead: "assistant" used by a "teacher" becomes
  // "assistant:teacher".
  static const QHash<QString, QString> keys{{u"tutor"_s, u"tutor_answer"_s},        {u"quiz"_s, u"teacher.quiz"_s},
                                            {u"assignment"_s, u"teacher.assignment"_s}, {u"notes"_s, u"notes.transcribe"_s},
                                            {u"board"_s, u"board.lookup"_s},         {u"reports"_s, u"report"_s}};
  if (feature == u"assistant"_s) return u"assistant:"_s + (role.isEmpty() ? u"member"_s : role);
  return keys.value(feature, feature);
}

// The school's use of the AI features over the last days, from the service's record of the
// school's AI calls (each AI route adds its own): a refused call counts among the refusals, not
// among the calls answered. Nothing is answered from a cache here, so its share is 0.
Reply aiUsage(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // Text that isn't a number converts to 0 and is raised to 1; 1000 is lowered to 365. Without the
  // argument the period is 30 days.
  const qint64 days = std::clamp<qint64>(r.arg(u"days"_s).value_or(u"30"_s).toLongLong(), 1, 365);
  const QString since = QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODate);
  // What one user did in the period. calls and features count answered calls, while last also
  // moves on with a refused one.
  struct Actor {
    qint64 calls = 0;
    QString last;
    std::map<QString, qint64> features;
  };
  std::map<QString, qint64> answered, refused;
  std::map<QString, QString> reasons;
  std::map<QString, Actor> actors;
  qint64 calls = 0;
  // Ordered by time, because the loop overwrites: the last value seen for a user's latest call or
  // a refusal's reason has to be the newest.
  QSqlQuery q = s.db.run(u"SELECT user_id, COALESCE(role, ''), COALESCE(feature, ''), status, COALESCE(error, ''), at FROM cp_ai_calls "
                         "WHERE school_id = ? AND at >= ? ORDER BY at"_s,
                         {school, since});
  while (q.next()) {
    const QString feature = usageFeature(q.value(2).toString(), q.value(1).toString());
    // Looking the user up creates the entry before the test for refusal. A user whose calls were
    // all refused therefore still counts among the active users, with 0 calls and a null top
    // feature.
    Actor &a = actors[q.value(0).toString()];
    a.last = q.value(5).toString();
    if (q.value(3).toString() == u"refused"_s) {
      refused[feature] += 1;
      // Keeps the latest reason given for the feature; a refusal without one doesn't blank it.
      if (!q.value(4).toString().isEmpty()) reasons[feature] = q.value(4).toString();
      continue;
    }
    ++calls;
    answered[feature] += 1;
    a.calls += 1;
    a.features[feature] += 1;
  }
  // Lists a map's entries by falling count. The map hands them over in key order and the sort is
  // stable, so features with equal counts stay alphabetical and the reply doesn't vary between
  // calls.
  const auto byCount = [](const std::map<QString, qint64> &m) {
    std::vector<std::pair<QString, qint64>> v(m.begin(), m.end());
    std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return v;
  };
  Json byFeature = Json::array(), refusals = Json::array(), byActor = Json::array();
  for (const auto &[feature, n] : byCount(answered)) byFeature.push_back(Json{{"feature", str(feature)}, {"calls", n}});
  for (const auto &[feature, n] : byCount(refused))
    refusals.push_back(Json{{"feature", str(feature)}, {"calls", n}, {"reason", str(reasons[feature])}});
  // Points into actors to avoid copying the feature maps. The pointers hold because actors isn't
  // changed after this.
  std::vector<std::pair<QString, const Actor *>> people;
  for (const auto &[user, a] : actors) people.push_back({user, &a});
  std::stable_sort(people.begin(), people.end(), [](const auto &a, const auto &b) {
    // More calls first; on equal counts the user active more recently comes first, by comparing
    // the stored times as text.
    return a.second->calls != b.second->calls ? a.second->calls > b.second->calls : a.second->last > b.second->last;
  });
  for (const auto &[user, a] : people) {
    const auto top = byCount(a->features);
    byActor.push_back(Json{{"actor_id", str(user)},
                           {"calls", a->calls},
                           {"top_feature", top.empty() ? Json() : Json(str(top.front().first))},
                           {"last_at", str(a->last)}});
  }
  return {200, Json{{"active_users", qint64(actors.size())},
                    {"totals", Json{{"calls", calls}, {"cache_hit_rate", 0}}},
                    {"by_feature", byFeature},
                    {"by_actor", byActor},
                    {"refusals", refusals}}};
}

// ---- admission analytics ---------------------------------------------------------------------------

struct Funnel {
  // The stages are cumulative: an enquiry that got further is also counted in the steps before it,
  // so enrolled is at most applied, applied at most contacted, and contacted at most enquiries.
  qint64 enquiries = 0, contacted = 0, applied = 0, enrolled = 0, lost = 0;
  double cost = 0;
  // Counts one enquiry by the stage it's in now. "contacted" adds to enquiries and contacted;
  // "enrolled" adds to those and to applied and enrolled. A stage not named here, such as "offer",
  // counts as applied. A lost enquiry counts as contacted but not as applied, since its stage no
  // longer tells how far it got.
  void add(const QString &stage) {
    ++enquiries;
    if (stage == u"lost"_s || stage == u"not_interested"_s) {
      ++lost;
      ++contacted;
      return;
    }
    if (stage != u"enquiry"_s && stage != u"new"_s) ++contacted;
    if (stage != u"enquiry"_s && stage != u"new"_s && stage != u"contacted"_s) ++applied;
    if (stage == u"enrolled"_s) ++enrolled;
  }
  Json row(const QString &key) const {
    Json r{{"key", str(key)}, {"enquiries", enquiries}, {"contacted", contacted}, {"applied", applied}, {"enrolled", enrolled}, {"lost", lost}};
    // A percentage with one decimal: 3 enrolled of 8 gives 1000 * 3 / 8 = 375, then 37.5. Null
    // when there are no enquiries.
    r["conversion_rate"] = enquiries ? Json(std::round(1000.0 * double(enrolled) / double(enquiries)) / 10) : Json(nullptr);
    return r;
  }
};

// The enquiries made in the period, counted through the funnel and broken down six ways.
Reply admissionAnalytics(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // The limits are compared as text. An empty from sorts before every date, and the default to
  // after those in use, so leaving either out leaves that side open.
  const QString from = r.arg(u"from"_s).value_or(QString()), to = r.arg(u"to"_s).value_or(u"9999-12-31"_s);
  // Campaign id to name and cost, read once up front so the loop over the enquiries needs no
  // further query.
  QHash<QString, std::pair<QString, double>> campaigns;
  QSqlQuery cq = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'admission-campaign'"_s, {school});
  while (cq.next()) {
    const Json c = jsonColumn(cq.value(1));
    campaigns.insert(cq.value(0).toString(), {textIn(c, "name"), c.value("cost", Json(0)).is_number() ? c.value("cost", Json(0)).get<double>() : 0});
  }
  Funnel total;
  std::map<QString, Funnel> bySource, byMonth, byCounsellor, byCampaign, byClass, byMode;
  // The keys of each breakdown in the order first met: source, month, counsellor, campaign, class
  // and contact mode, as numbered in the loop below. The maps sort by key and so can't give that
  // order back.
  QStringList order[6];
  // Files one enquiry under a key of a breakdown, noting the key the first time. Every key in an
  // order list therefore exists in its map, which the at() calls further down rely on.
  const auto into = [&](std::map<QString, Funnel> &m, QStringList &seen, const QString &key, const QString &stage) {
    if (!seen.contains(key)) seen << key;
    m[key].add(stage);
  };
  double days = 0;
  qint64 admitted = 0;
  QSqlQuery q = s.db.run(u"SELECT data, created_at, updated_at FROM records WHERE school_id = ? AND kind = 'admission' ORDER BY created_at, rowid"_s,
                         {school});
  while (q.next()) {
    const Json a = jsonColumn(q.value(0));
    const QString day = q.value(1).toString().left(10);
    // Both ends count: an enquiry made on the day of from or of to is inside the period.
    if (day < from || day > to) continue;
    const QString stage = textIn(a, "stage");
    total.add(stage);
    into(bySource, order[0], textIn(a, "source").isEmpty() ? u"other"_s : textIn(a, "source"), stage);
    into(byMonth, order[1], day.left(7), stage);
    into(byCounsellor, order[2], textIn(a, "counsellor").isEmpty() ? u"Unassigned"_s : textIn(a, "counsellor"), stage);
    // An enquiry without a known campaign is left out of this breakdown but stays in the totals. A
    // campaign with no enquiry in the period gets no row.
    if (const auto it = campaigns.constFind(textIn(a, "campaign_id")); it != campaigns.constEnd()) {
      into(byCampaign, order[3], it->first, stage);
      // Assigned, not added, because this runs once per enquiry: adding would charge a campaign of
      // 5 leads its cost five times. It's the campaign's full cost, whatever part of it the period
      // covers.
      byCampaign[it->first].cost = it->second;
    }
    into(byClass, order[4], textIn(a, "class_applied").isEmpty() ? u"Not given"_s : textIn(a, "class_applied"), stage);
    into(byMode, order[5], textIn(a, "preferred_contact").isEmpty() ? u"not recorded"_s : textIn(a, "preferred_contact"), stage);
    if (stage == u"enrolled"_s) {
      ++admitted;
      // The record's last update is taken as the day of admission. daysTo counts changes of date,
      // not spans of 24 hours, so late one evening to the next morning is 1 day.
      days += double(QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).daysTo(QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs)));
    }
  }
  // Turns one breakdown into rows, largest first. keys comes in by value because it's sorted here;
  // the stable sort leaves equal counts in the order first met. Campaign rows also get their cost
  // and the cost per admission in whole rupees: 10000 over 3 gives 3333.
  const auto list = [](const std::map<QString, Funnel> &m, QStringList keys, bool campaign) {
    std::stable_sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) { return m.at(a).enquiries > m.at(b).enquiries; });
    Json out = Json::array();
    for (const QString &k : keys) {
      Json row = m.at(k).row(k);
      if (campaign) {
        row["cost"] = m.at(k).cost;
        row["cost_per_admission"] = m.at(k).enrolled ? Json(std::round(m.at(k).cost / double(m.at(k).enrolled))) : Json(nullptr);
      }
      out.push_back(row);
    }
    return out;
  };
  // Months are listed in time order instead of by size; "yyyy-MM" sorts correctly as text.
  QStringList months = order[1];
  std::sort(months.begin(), months.end());
  Json byMonthRows = Json::array();
  for (const QString &k : months) byMonthRows.push_back(byMonth.at(k).row(k));
  Json totals = total.row(QString());
  // The total belongs to no key, so the empty one that row() put in is taken out.
  totals.erase("key");
  totals["contact_rate"] = total.enquiries ? Json(std::round(1000.0 * double(total.contacted) / double(total.enquiries)) / 10) : Json(nullptr);
  return {200, Json{{"total", totals},
                    {"avg_days_to_admit", admitted ? Json(std::round(10 * days / double(admitted)) / 10) : Json(nullptr)},
                    {"by_source", list(bySource, order[0], false)},
                    {"by_month", byMonthRows},
                    {"by_counsellor", list(byCounsellor, order[2], false)},
                    {"by_campaign", list(byCampaign, order[3], true)},
                    {"by_class", list(byClass, order[4], false)},
                    {"by_contact_mode", list(byMode, order[5], false)}}};
}

// ---- document templates ----------------------------------------------------------------------------

const QString templateKind = u"doc-template"_s;
// Versions are records of their own, tied to a template by the template_id inside their data.
// Removing a template therefore has to remove its versions separately.
const QString versionKind = u"doc-template-version"_s;

// key is the value kept as a template's doc_type, and label is the name shown for it.
struct DocType {
  const char *key, *label;
};
constexpr DocType docTypes[] = {{"bonafide", "Bonafide certificate"}, {"transfer", "Transfer certificate"},
                                {"character", "Character certificate"}, {"fee_receipt", "Fee receipt"},
                                {"invoice", "Invoice"}, {"report_card", "Report card"}, {"salary_slip", "Salary slip"}};

// A value a layout can call for as {{path}}. example is what the preview fills in; an empty one
// makes the preview report the path as missing. repeated marks a list rather than a single value.
struct DocVariable {
  const char *path, *label, *example;
  bool repeated;
};
constexpr DocVariable docVariables[] = {{"school.name", "School name", "Kavrel Demo School", false},
                                        {"school.address", "School address", "12 MG Road, Bengaluru", false},
                                        {"student.name", "Student's name", "Asha Rao", false},
                                        {"student.admission_no", "Admission number", "ADM-2026-0042", false},
                                        {"student.class", "Class and section", "Class 5 - A", false},
                                        {"student.father_name", "Father's name", "Ravi Rao", false},
                                        {"student.date_of_birth", "Date of birth", "05 Apr 2016", false},
                                        {"document.number", "Document number", "BON-2026-00017", false},
                                        {"document.date", "Date of issue", "30 Dec 2026", false},
                                        {"invoice.items", "Invoice lines", "", true},
                                        {"student.remarks", "Remarks", "", false}};

// The paths used here, and in the header and footer of builtInLayout, all appear in docVariables.
// One that didn't would be listed as unknown by the preview.
const char *builtInBody =
    "<h2 style=\"text-align:center\">{{school.name}}</h2>\n<p>This is to certify that {{student.name}}, son/daughter of "
    "{{student.father_name}}, admission number {{student.admission_no}}, is a bonafide student of {{student.class}}.</p>\n"
    "<p>Date of birth as per our records: {{student.date_of_birth}}.</p>\n<p style=\"text-align:right\">Principal</p>";

Json templateOut(Service &s, const QString &school, const QString &id, const Json &data) {
  Json t{{"id", str(id)}};
  for (auto it = data.begin(); it != data.end(); ++it) t[it.key()] = it.value();
  // The count also serves as the current version. That works because versions are numbered from 1
  // upwards without gaps and are deleted only along with their template.
  const qint64 versions = s.db.scalar(u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = ? AND json_extract(data, '$.template_id') = ?"_s,
                                      {school, versionKind, id}).toLongLong();
  t["versions"] = versions;
  t["current_version"] = versions;
  return t;
}

std::vector<std::pair<QString, Json>> templatesOf(Service &s, const QString &school, const QString &type) {
  std::vector<std::pair<QString, Json>> out;
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s, {school, templateKind});
  while (q.next()) {
    const Json d = jsonColumn(q.value(1));
    // A template without an "active" field counts as active; deleteTemplate writes false to take
    // one out of use. The oldest comes first.
    if (textIn(d, "doc_type") == type && d.value("active", true)) out.emplace_back(q.value(0).toString(), d);
  }
  return out;
}

// Stores a layout as a new version and returns the record's id. The keys listed are the ones
// copied from the layout, so other fields a request sends are dropped. A new version starts with
// nothing issued; the caller works out its number.
QString addVersion(Service &s, const QString &school, const QString &templateId, const Json &layout, qint64 number) {
  Json v = Json::object();
  for (const char *key : {"page_size", "orientation", "margins", "header", "body", "footer", "watermark", "styles", "notes"})
    if (layout.contains(key)) v[key] = layout[key];
  v["template_id"] = str(templateId);
  v["version"] = number;
  v["issued_count"] = 0;
  const QString id = newId(), now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, versionKind, jsonText(v), now, now});
  return id;
}

Json builtInLayout() {
  return Json{{"page_size", "A4"}, {"orientation", "portrait"}, {"margins", Json{{"top", 20}, {"right", 18}, {"bottom", 20}, {"left", 18}}},
              {"header", "<p style=\"text-align:center\">{{school.address}}</p>"}, {"body", builtInBody},
              {"footer", "<p>{{document.number}} · issued {{document.date}}</p>"}, {"watermark", ""}, {"styles", ""}};
}

// The demo school has reworded its bonafide certificate once and issued from it.
void ensureTemplateSeed(Service &s, const QString &school) {
  // Seeds only a school with no template record at all. Switched-off templates count here too, so
  // a school that has one isn't seeded again.
  if (s.db.scalar(u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = ?"_s, {school, templateKind}).toLongLong() > 0) return;
  const QString id = newId(), now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, templateKind, jsonText(Json{{"doc_type", "bonafide"}, {"name", "Bonafide — our layout"}, {"description", ""}, {"is_default", true}}), now, now});
  addVersion(s, school, id, builtInLayout(), 1);
  const QString v2 = addVersion(s, school, id, builtInLayout(), 2);
  // addVersion starts the count at 0, so it's raised afterwards. With 3 issued, deleting this
  // template switches it off instead of removing it.
  s.db.run(u"UPDATE records SET data = json_set(data, '$.issued_count', 3) WHERE id = ?"_s, {v2});
  const QString other = newId();
  // Shares its creation time with the first template, so the rowid in templatesOf is what keeps
  // this one second.
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {other, school, templateKind, jsonText(Json{{"doc_type", "bonafide"}, {"name", "Bonafide — short"}, {"description", ""}, {"is_default", false}}), now, now});
  addVersion(s, school, other, builtInLayout(), 1);
}

Reply listDocTypes(Service &, const Request &r) {
  requireStaff(r.who());
  Json types = Json::array();
  for (const DocType &t : docTypes) types.push_back(Json{{"key", t.key}, {"label", t.label}});
  return {200, Json{{"types", types}}};
}

// The list is the same whichever document type the path names.
Reply docVariablesOf(Service &, const Request &r) {
  requireStaff(r.who());
  Json vars = Json::array();
  for (const DocVariable &v : docVariables)
    vars.push_back(Json{{"path", v.path}, {"label", v.label}, {"repeated", v.repeated}, {"example", v.example}});
  return {200, Json{{"variables", vars}}};
}

Reply listTemplates(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // The seeding happens on this first read, so the request can write. A school that creates a
  // template before listing any isn't seeded.
  ensureTemplateSeed(s, school);
  Json items = Json::array();
  for (const auto &[id, d] : templatesOf(s, school, r.arg(u"doc_type"_s).value_or(QString()))) items.push_back(templateOut(s, school, id, d));
  return {200, Json{{"items", items}}};
}

// Gives a template's data or ends the request with a 404. It doesn't look at "active", so a
// switched-off template can still be read and changed by id. Other handlers call it just for the
// check and ignore the result.
Json templateData(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, templateKind, id});
  if (!q.next()) fail(404, u"No such template."_s);
  return jsonColumn(q.value(0));
}

Reply listVersions(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  templateData(s, school, r.params[0]);
  // Highest version first, so the current one leads the list.
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND json_extract(data, '$.template_id') = ? "
                         "ORDER BY json_extract(data, '$.version') DESC"_s,
                         {school, versionKind, r.params[0]});
  Json items = Json::array();
  while (q.next()) items.push_back(jsonColumn(q.value(0)));
  return {200, Json{{"items", items}}};
}

Reply saveVersionRoute(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  templateData(s, school, r.params[0]);
  const Json &body = requiredObject(r.body);
  // Counted before the new version is added: with 2 stored, this one becomes number 3.
  const qint64 count = s.db.scalar(u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = ? AND json_extract(data, '$.template_id') = ?"_s,
                                   {school, versionKind, r.params[0]}).toLongLong();
  // The documents issued from all the versions so far. SUM over no rows is null in SQL, hence the
  // COALESCE to 0.
  const qint64 issued = s.db.scalar(u"SELECT COALESCE(SUM(json_extract(data, '$.issued_count')), 0) FROM records WHERE school_id = ? AND kind = ? "
                                    "AND json_extract(data, '$.template_id') = ?"_s,
                                    {school, versionKind, r.params[0]}).toLongLong();
  addVersion(s, school, r.params[0], body, count + 1);
  return {201, Json{{"version", count + 1}, {"issued_count", issued}}};
}

Reply createTemplate(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString name = textIn(body, "name").trimmed();
  if (name.isEmpty()) invalid(422, u"A template needs a name."_s, u"invalid_field"_s, Json{{"field", "name"}});
  const QString type = textIn(body, "doc_type");
  // Asked before the insert, or the new template would find itself and not become the default.
  // Switched-off templates don't count, so the next one made after them is the default again.
  const bool first = templatesOf(s, school, type).empty();
  const QString id = newId(), now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, templateKind, jsonText(Json{{"doc_type", str(type)}, {"name", str(name)}, {"description", ""}, {"is_default", first}}), now, now});
  Json layout = builtInLayout();
  // A blank start has no header, footer or margins, just the page and an empty body.
  if (!optionalFlag(body, "start_from_default", true)) layout = Json{{"page_size", "A4"}, {"orientation", "portrait"}, {"body", ""}};
  addVersion(s, school, id, layout, 1);
  return {201, Json{{"id", str(id)}}};
}

Reply patchTemplate(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  Json d = templateData(s, school, r.params[0]);
  const Json &body = requiredObject(r.body);
  // A null is treated like a key left out, so neither field can be cleared with one; an empty text
  // does that.
  for (const char *key : {"name", "description"})
    if (body.contains(key) && !body[key].is_null()) d[key] = body[key];
  // Only true has an effect. Sending false leaves the flag as stored; the default moves by marking
  // another template.
  if (optionalFlag(body, "is_default", false)) {
    // Takes the flag off every active template of the type, this one included. The write below
    // then stores d with the flag on, so it has to come after the loop. json('false') makes
    // json_set store a JSON boolean; a plain 0 would be stored as a number.
    for (const auto &[id, other] : templatesOf(s, school, textIn(d, "doc_type")))
      s.db.run(u"UPDATE records SET data = json_set(data, '$.is_default', json('false')) WHERE id = ?"_s, {id});
    d["is_default"] = true;
  }
  s.db.run(u"UPDATE records SET data = ? WHERE school_id = ? AND kind = ? AND id = ?"_s, {jsonText(d), school, templateKind, r.params[0]});
  return {200, templateOut(s, school, r.params[0], d)};
}

Reply deleteTemplate(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  Json d = templateData(s, school, r.params[0]);
  const qint64 issued = s.db.scalar(u"SELECT COALESCE(SUM(json_extract(data, '$.issued_count')), 0) FROM records WHERE school_id = ? AND kind = ? "
                                    "AND json_extract(data, '$.template_id') = ?"_s,
                                    {school, versionKind, r.params[0]}).toLongLong();
  // A template that documents were issued from keeps its record and versions. It drops out of
  // templatesOf, and gives up the default flag so that a hidden template isn't the default.
  if (issued > 0) {
    d["active"] = false;
    d["is_default"] = false;
    s.db.run(u"UPDATE records SET data = ? WHERE id = ?"_s, {jsonText(d), r.params[0]});
    return {200, Json{{"message", "Documents were issued from it, so it was switched off instead."}}};
  }
  // The versions go as well, since nothing but their template_id ties them to the template.
  s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = ? AND json_extract(data, '$.template_id') = ?"_s, {school, versionKind, r.params[0]});
  s.db.run(u"DELETE FROM records WHERE id = ?"_s, {r.params[0]});
  return {200, Json{{"message", "Removed."}}};
}

// Fills the layout with the sample values and reports what it could not fill.
Reply previewDocument(Service &, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  QHash<QString, QString> values;
  for (const DocVariable &v : docVariables) values.insert(QString::fromLatin1(v.path), QString::fromUtf8(v.example));
  QStringList unknown, missing, stray;
  QString all;
  // The three parts are checked as one text, so a block opened in the header may be closed in the
  // body.
  for (const char *key : {"header", "body", "footer"}) all += textIn(body, key) + u'\n';
  // Captures a block mark, a first word and the rest. "{{student.name}}" gives no mark, "student"
  // and ".name"; "{{#if student.remarks}}" gives "#", "if" and "student.remarks".
  static const QRegularExpression placeholder(u"\\{\\{\\s*([#/]?)(\\w+)?\\s*([\\w.]*)\\s*\\}\\}"_s);
  int ifs = 0, eachs = 0;
  QString html;
  // Where the previous placeholder ended. The text between there and the next one is copied
  // unchanged, and the placeholder itself is dropped unless a value replaces it.
  qsizetype last = 0;
  for (auto it = placeholder.globalMatch(all); it.hasNext();) {
    const auto m = it.next();
    html += all.mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    const QString mark = m.captured(1), word = m.captured(2), path = m.captured(3);
    // Conditions aren't evaluated and lists aren't repeated: the content of a block appears once.
    // Blocks are just counted, and a block word other than "each" goes with the ifs.
    if (mark == u"#"_s) {
      (word == u"each"_s ? eachs : ifs) += 1;
      continue;
    }
    if (mark == u"/"_s) {
      (word == u"each"_s ? eachs : ifs) -= 1;
      continue;
    }
    // Puts the path together again: "student" and ".name" make "student.name", and a single word
    // stands as it is.
    const QString p = path.isEmpty() ? word : word + path;
    // A path not in docVariables is unknown, one with an empty example is missing, and each is
    // listed once however often it's used. In both cases nothing is put in its place.
    if (!values.contains(p)) {
      if (!unknown.contains(p)) unknown << p;
    } else if (values.value(p).isEmpty()) {
      if (!missing.contains(p)) missing << p;
    } else {
      // Escaped so that a value with & or < in it shows as text and isn't read as markup.
      html += values.value(p).toHtmlEscaped();
    }
  }
  html += all.mid(last);
  // What is left after closings are taken from openings: two #if and one /if report "#if" once. A
  // count of zero or below adds nothing.
  for (int i = 0; i < ifs; ++i) stray << u"#if"_s;
  for (int i = 0; i < eachs; ++i) stray << u"#each"_s;
  const auto list = [](const QStringList &l) {
    Json out = Json::array();
    for (const QString &t : l) out.push_back(str(t));
    return out;
  };
  return {200, Json{{"html", str(u"<html><body>"_s + html + u"</body></html>"_s)}, {"unknown", list(unknown)}, {"missing", list(missing)}, {"stray", list(stray)}}};
}

// ---- catchment ---------------------------------------------------------------------------------------

const QString placeKind = u"catchment-place"_s;

// key is compared with a pincode or town exactly as written. A null place marks an area that is
// known but can't be located.
struct DemoArea {
  const char *key, *place;
};
// Where the demo school's families live; the last is a misspelt town the geocoder cannot find.
constexpr DemoArea demoAreas[] = {{"560034", "Koramangala, Bengaluru"}, {"560038", "Indiranagar, Bengaluru"},
                                  {"560041", "Jayanagar, Bengaluru"},   {"560076", "BTM Layout, Bengaluru"},
                                  {"560102", "HSR Layout, Bengaluru"},  {"Hosur", "Hosur, Tamil Nadu"},
                                  {"560068", "Bommanahalli, Bengaluru"}, {"Kengeri Satelite", nullptr}};

// The area a record is placed in: its pincode, else its city; none when it has neither.
QString areaKey(const Json &record) {
  // simplified() trims and also folds inner blanks, so "HSR  Layout" and "HSR Layout" are counted
  // as one area.
  const QString pin = textIn(record, "pincode").trimmed();
  return pin.isEmpty() ? textIn(record, "city").simplified() : pin;
}

// Each active pupil by her profile's pincode, else its city, and each enquiry by its own; a
// record with neither is unplaced.
Reply catchment(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // The period applies to the enquiries. Pupils are counted whatever the dates are.
  const QString from = r.arg(u"from"_s).value_or(QString()), to = r.arg(u"to"_s).value_or(u"9999-12-31"_s);
  QStringList keys;
  // Area, then month, then three columns: 0 for students, 1 for enquiries, 2 for enrolled. A new
  // entry in a std::map starts with its array at zero, so the counting needs no set-up.
  std::map<QString, std::map<QString, std::array<double, 3>>> byMonth;
  std::map<QString, std::array<double, 3>> totals;
  double unplacedStudents = 0, unplacedEnquiries = 0;
  // Adds a record to its area's total and month. The key has to be noted before totals[key] is
  // touched, because that creates the entry and the area would then look already listed.
  const auto count = [&](const QString &key, const QString &month, int column, bool enrolled) {
    if (!totals.count(key)) keys << key;
    totals[key][size_t(column)] += 1;
    byMonth[key][month][size_t(column)] += 1;
    if (enrolled) {
      totals[key][2] += 1;
      byMonth[key][month][2] += 1;
    }
  };
  QSqlQuery st = s.db.run(u"SELECT profile FROM students WHERE school_id = ? AND COALESCE(status, 'active') = 'active' ORDER BY admission_no"_s, {school});
  while (st.next()) {
    const QString key = areaKey(jsonColumn(st.value(0)));
    if (key.isEmpty()) ++unplacedStudents;
    else count(key, u"before"_s, 0, false);
  }
  QSqlQuery q = s.db.run(u"SELECT data, created_at FROM records WHERE school_id = ? AND kind = 'admission' ORDER BY created_at, rowid"_s, {school});
  while (q.next()) {
    const QString day = q.value(1).toString().left(10);
    if (day < from || day > to) continue;
    const Json a = jsonColumn(q.value(0));
    const QString key = areaKey(a);
    if (key.isEmpty()) {
      ++unplacedEnquiries;
      continue;
    }
    // Here an offer counts as enrolled too, while the funnel in admissionAnalytics counts the
    // stage "enrolled" alone, so the two figures can differ.
    count(key, day.left(7), 1, textIn(a, "stage") == u"enrolled"_s || textIn(a, "stage") == u"offer"_s);
  }
  // Outcomes of earlier look-ups, split by whether a place was found. A key in neither set hasn't
  // been looked up yet and goes to pending below.
  QSet<QString> named, missing;
  QSqlQuery pq = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ?"_s, {school, placeKind});
  while (pq.next()) {
    const Json p = jsonColumn(pq.value(0));
    (p.value("found", false) ? named : missing).insert(textIn(p, "key"));
  }
  QHash<QString, QString> places;
  for (QSqlQuery pq = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ?"_s, {school, placeKind}); pq.next();) {
    const Json p = jsonColumn(pq.value(0));
    QString place = textIn(p, "place");
    for (const DemoArea &a : demoAreas)
      if (place.isEmpty() && a.place && textIn(p, "key") == QString::fromLatin1(a.key)) place = QString::fromUtf8(a.place);
    places.insert(textIn(p, "key"), place);
  }
  Json areas = Json::array(), pending = Json::array();
  for (const QString &key : keys) {
    const auto &t = totals[key];
    Json area{{"label", str(key)}, {"students", qint64(t[0])}, {"enquiries", qint64(t[1])}, {"enrolled", qint64(t[2])}};
    // Enrolled as a share of enquiries with one decimal: 2 of 3 gives 66.7. An area with pupils
    // but no enquiries has null.
    area["conversion_rate"] = t[1] > 0 ? Json(std::round(t[2] / t[1] * 1000) / 10) : Json(nullptr);
    const bool found = named.contains(key);
    area["place"] = found ? Json(str(places.value(key))) : Json("");
    area["looked_up"] = found || missing.contains(key);
    area["found"] = found;
    Json months = Json::object();
    for (const auto &[m, c] : byMonth[key]) months[m.toStdString()] = Json{{"students", qint64(c[0])}, {"enquiries", qint64(c[1])}, {"enrolled", qint64(c[2])}};
    area["by_month"] = months;
    // A failed look-up isn't pending, so it's not asked for again. These are keys in the form
    // geocode takes.
    if (!found && !missing.contains(key)) pending.push_back(str(key));
    areas.push_back(area);
  }
  Json months = Json::array();
  // Starts on the first of from's month. Without from the text is just "-01", which is no valid
  // date, and the list of months stays empty.
  QDate m = QDate::fromString(from.left(7) + u"-01"_s, Qt::ISODate);
  const QDate end = QDate::fromString(to.left(10), Qt::ISODate);
  // From 2026-04-10 to 2026-06-15 this lists 2026-04, 2026-05 and 2026-06. The guard stops at 240
  // months, or twenty years, which matters when to is left at its far-off default.
  for (int guard = 0; m.isValid() && end.isValid() && m <= end && guard < 240; ++guard, m = m.addMonths(1)) months.push_back(str(m.toString(u"yyyy-MM"_s)));
  return {200, Json{{"areas", areas}, {"unplaced", Json{{"students", qint64(unplacedStudents)}, {"enquiries", qint64(unplacedEnquiries)}}},
                    {"months", months}, {"pending", pending}}};
}

Reply geocode(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  qint64 looked = 0, failed = 0;
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  static const QRegularExpression pincode(u"^\\d{6}$"_s);
  for (const Json &k : body.value("keys", Json::array())) {
    // An entry that isn't text is treated as empty and skipped, counting neither as looked up nor
    // as failed.
    const QString key = k.is_string() ? qstr(k.get<std::string>()).trimmed() : QString();
    if (key.isEmpty()) continue;
    // the stand-in's geocoder: the demo's named areas, any other Bengaluru pincode as the city,
    // a town's name as itself; another pincode it cannot place
    QString place;
    // Kept apart from place because a listed area may have none. Without it, "Kengeri Satelite"
    // would fall through to the rule that takes a town's name as its place, and would be found.
    bool known = false;
    for (const DemoArea &a : demoAreas)
      if (key == QString::fromLatin1(a.key)) {
        known = true;
        place = a.place ? QString::fromUtf8(a.place) : QString();
      }
    // "560001" gives Bengaluru, "110001" gives nothing and counts as failed, and "Mysuru" is taken
    // as it stands.
    if (!known) place = pincode.match(key).hasMatch() ? (key.startsWith(u"560"_s) ? u"Bengaluru"_s : QString()) : key;
    const bool found = !place.isEmpty();
    (found ? looked : failed) += 1;
    // Failures are stored as well, which is how catchment knows not to list them as pending. The
    // id is built from school and key, so looking up the same area again replaces the earlier
    // answer.
    s.db.run(u"INSERT OR REPLACE INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {QString(school + u":place:" + key), school, placeKind, jsonText(Json{{"key", str(key)}, {"found", found}, {"place", str(place)}}), now, now});
  }
  return {200, Json{{"looked_up", looked}, {"failed", failed}}};
}
} // namespace

// Ties each path to its handler. The lambdas hold the service by reference, so it has to outlive
// the router. The part of the path that matches {} reaches the handler as r.params[0].
void addAdmissionsRecordRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/student-documents/register"_s, office("admission", "/students/documents"),
             [&s](const Request &r) { return documentRegister(s, r); });
  router.add("GET", u"/api/erp/numbering"_s, Access::school, [&s](const Request &r) { return listSeries(s, r); });
  router.add("PUT", u"/api/erp/numbering/{}"_s, office("configuration", "/setup/numbering"),
             [&s](const Request &r) { return saveSeries(s, r); });
  router.add("GET", u"/api/erp/apaar"_s, office("admission", "/students/apaar"),
             [&s](const Request &r) { return apaarRegister(s, r); });
  router.add("PUT", u"/api/erp/apaar/students/{}"_s, office("admission", "/students/apaar"),
             [&s](const Request &r) { return saveApaar(s, r); });
  router.add("POST", u"/api/erp/apaar/import"_s, office("admission", "/students/apaar"),
             [&s](const Request &r) { return importApaar(s, r); });
  router.add("GET", u"/api/erp/admission-analytics"_s, office("admission", "/admissions/analytics"),
             [&s](const Request &r) { return admissionAnalytics(s, r); });
  router.add("GET", u"/api/erp/document-types"_s, Access::school, [&s](const Request &r) { return listDocTypes(s, r); });
  router.add("GET", u"/api/erp/document-types/{}/variables"_s, Access::school, [&s](const Request &r) { return docVariablesOf(s, r); });
  router.add("GET", u"/api/erp/document-templates"_s, Access::school, [&s](const Request &r) { return listTemplates(s, r); });
  router.add("POST", u"/api/erp/document-templates"_s, office("configuration", "/setup/document-templates"),
             [&s](const Request &r) { return createTemplate(s, r); });
  router.add("PATCH", u"/api/erp/document-templates/{}"_s,
             office("configuration", "/setup/document-templates"),
             [&s](const Request &r) { return patchTemplate(s, r); });
  router.add("DELETE", u"/api/erp/document-templates/{}"_s,
             office("configuration", "/setup/document-templates"),
             [&s](const Request &r) { return deleteTemplate(s, r); });
  router.add("GET", u"/api/erp/document-templates/{}/versions"_s, Access::school, [&s](const Request &r) { return listVersions(s, r); });
  router.add("POST", u"/api/erp/document-templates/{}/versions"_s,
             office("configuration", "/setup/document-templates"),
             [&s](const Request &r) { return saveVersionRoute(s, r); });
  router.add("POST", u"/api/erp/documents/preview"_s, Access::school, [&s](const Request &r) { return previewDocument(s, r); });
  router.add("GET", u"/api/erp/admission-analytics/catchment"_s, office("admission", "/admissions/catchment"),
             [&s](const Request &r) { return catchment(s, r); });
  router.add("POST", u"/api/erp/admission-analytics/catchment/geocode"_s,
             office("admission", "/admissions/catchment"), [&s](const Request &r) { return geocode(s, r); });
  router.add("GET", u"/api/ai/usage"_s, Access::school, [&s](const Request &r) { return aiUsage(s, r); });
  router.add("GET", u"/api/payments/fee-estimate"_s, Access::school, [&s](const Request &r) { return feeEstimate(s, r); });
  router.add("GET", u"/api/erp/admission-campaigns"_s, office("admission", "/admissions/campaigns"),
             [&s](const Request &r) { return listCampaigns(s, r); });
  router.add("POST", u"/api/erp/admission-campaigns"_s, office("admission", "/admissions/campaigns"),
             [&s](const Request &r) { return createCampaign(s, r); });
  router.add("PUT", u"/api/erp/admission-campaigns/{}"_s, office("admission", "/admissions/campaigns"),
             [&s](const Request &r) { return updateCampaign(s, r); });
}

} // namespace kavrel::standin
