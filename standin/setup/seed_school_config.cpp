// The configuration documents of the demo school: its staff roles with one custom role of its
// own, the meeting service of its online classes, and its payment gateway in test mode, whose
// API secret is kept apart from the document as the settings routes keep it.
#include "service/seed_parts.h"

#include "service/http.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {
// Writes the demo school's settings, one JSON document per key, all stamped with a single time
// taken at the start. The seeding first reads the school's name, slug and code and its principal's
// name, so the school and user rows must exist before it runs. Several documents then reuse these
// values, which keeps the letterhead, tax details and gateway merchant in agreement. Rows go in
// with INSERT OR REPLACE, so a row that collides on a unique key is overwritten instead of failing
// the run.
void putSetting(School &s, const QString &key, const Json &value, const QString &at) {
  s.db.run(u"INSERT OR REPLACE INTO settings (school_id, key, value, updated_at) VALUES (?, ?, ?, ?)"_s,
           {s.id, key, jsonText(value), at});
}
} // namespace

void seedSchoolConfig(School &s) {
  const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  // These defaults stand when the school has no row; otherwise both are overwritten from it.
  QString name = u"School"_s, slug = u"school"_s;
  if (QSqlQuery q = s.db.run(u"SELECT name, slug FROM schools WHERE id = ?"_s, {s.id}); q.next()) {
    name = q.value(0).toString();
    slug = q.value(1).toString();
  }

  // who the school is: the letterhead, the invoices and the receipts all read these two
  QString code = slug;
  // The slug serves as the school code until a code is set. Only a null code falls back: an empty
  // text in the column is taken as it is.
  if (QSqlQuery q = s.db.run(u"SELECT code FROM schools WHERE id = ?"_s, {s.id}); q.next() && !q.value(0).isNull()) code = q.value(0).toString();
  // Depends on s.userOfRole already holding the principal's user id. When no user matches, the
  // name becomes an empty text and the document is still written.
  const QString principal = s.db.scalar(u"SELECT full_name FROM users WHERE id = ?"_s, {s.userOfRole.value(u"principal"_s)}).toString();
  // Numbers meant for display, such as the passing marks, are stored as text here, while the
  // working days are a JSON array. A reader of this document has to expect both forms.
  putSetting(s, u"general"_s,
             Json{{"schoolName", str(name)},
                  {"schoolCode", str(code)},
                  {"address", "12 Lalbagh Road, Jayanagar, Bengaluru 560011"},
                  {"phone", "080 2663 4521"},
                  {"email", str(u"office@"_s + slug + u".kavrel.example"_s)},
                  {"board", "CBSE"},
                  {"regNo", "CBSE/AFF/830417"},
                  {"website", str(u"https://"_s + slug + u".kavrel.example"_s)},
                  {"principalName", str(principal)},
                  {"city", "Bengaluru"},
                  {"state", "Karnataka"},
                  {"country", "India"},
                  {"timezone", "Asia/Kolkata (UTC +05:30)"},
                  {"dateFormat", "DD MMM YYYY"},
                  {"language", "English"},
                  {"currency", "Indian Rupee (₹)"},
                  {"numberFormat", "1,23,456.78"},
                  {"timeFormat", "12-Hour (02:30 PM)"},
                  {"sessionStartsIn", "April"},
                  {"terms", "2 Terms"},
                  {"weekStartsOn", "Monday"},
                  {"classTiming", "08:30 – 14:30"},
                  {"passingMarks", "33"},
                  {"workingDays", Json::array({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})},
                  {"attendanceType", "Daily"},
                  {"resultFormat", "Percentage"}},
             at);
  // The state code repeats the first two digits of the tax number, 29, which stand for Karnataka.
  // The number, the state and its code have to be changed together.
  putSetting(s, u"gst_settings"_s,
             Json{{"enabled", true},
                  {"gstin", "29AABCK1234F1Z5"},
                  {"legal_name", str(name + u" Educational Trust"_s)},
                  {"state", "Karnataka"},
                  {"state_code", "29"}},
             at);

  Json roles = Json::array();
  int id = 1;
  // Ids follow the order of this list, so Principal is 1 and Lab Assistant is 9; putting a role in
  // the middle renumbers those after it. The staff figures are fixed numbers and are not counted
  // from the staff table.
  for (auto [role, staff, custom] : std::vector<std::tuple<const char *, int, bool>>{
           {"Principal", 1, false}, {"Vice Principal", 2, false}, {"Admin", 3, false}, {"Class Teacher", 24, false},
           {"Accountant", 2, false}, {"Receptionist", 2, true}, {"Librarian", 1, true}, {"Transport Manager", 1, true},
           {"Lab Assistant", 3, true}})
    roles.push_back(Json{{"id", id++}, {"name", role}, {"staff", staff}, {"custom", custom}});
  // Permissions are tied to a role by its name, so the key "Lab Assistant" below must be spelled
  // as in the roles list. An action that is not granted is simply absent, not stored as false.
  Json lab = Json::object();
  lab["Students"] = Json{{"View", true}};
  lab["Timetable"] = Json{{"View", true}};
  lab["Inventory"] = Json{{"View", true}, {"Create", true}, {"Edit", true}, {"Export", true}};
  lab["Reports"] = Json{{"View", true}};
  putSetting(s, u"roles_permissions"_s, Json{{"roles", roles}, {"perms", Json{{"Lab Assistant", lab}}}}, at);

  // The document tells that a secret is set and shows its last four characters, but does not hold
  // the secret. The nested options become a JSON object because each entry is a pair that starts
  // with a text; an entry of another shape would turn the whole list into an array.
  putSetting(s, u"online-class-integration"_s,
             Json{{"provider", "zoom"},
                  {"apiKey", "zm-demo-4f7c2a91"},
                  {"accountEmail", str(u"meetings@"_s + slug + u".edu.in"_s)},
                  {"secretSet", true},
                  {"secretLast4", "7Hq2"},
                  {"options",
                   {{"autoRecord", true}, {"waitingRoom", true}, {"muteOnEntry", true}, {"autoLinks", true},
                    {"syncAttendance", true}, {"teacherHost", false}}}},
             at);

  // The merchant is the school's name as read above, or "School" when there was no row. Payment
  // methods that are switched off are listed as false, so each method named here has an explicit
  // value.
  putSetting(s, u"payment_gateway_config"_s,
             Json{{"activeProvider", "razorpay"},
                  {"apiKey", "rzp_test_demo51Kx"},
                  {"merchant", str(name)},
                  {"testMode", true},
                  {"autoRecon", true},
                  {"retryFailed", true},
                  {"successUrl", "https://demo.kavrel.example/payments/success"},
                  {"failureUrl", "https://demo.kavrel.example/payments/failure"},
                  {"methods", {{"upi", true}, {"card", true}, {"netbanking", true}, {"wallet", false}, {"emi", false}}}},
             at);
  // the gateway's secret, stored apart and never served back (a sandbox value of the demo)
  putSetting(s, u"secret/payment_gateway_config"_s, Json("demo_sandbox_secret_T9w4"), at);

  // who sees which dashboard item; every row on, so the demo dashboard shows all its panels
  const QString created = u"02 Apr "_s + QString::number(yearStart().year()) + u" 09:30"_s;
  // Row ids run from 1 to 6 in list order. The creation date is display text with a fixed day and
  // time; only its year follows the start of the school year.
  Json rows = Json::array();
  int row = 1;
  // Inside this loop, name is the row's own label and hides the school's name declared above.
  for (const auto &[name, designation, item] :
       std::vector<std::tuple<const char *, const char *, const char *>>{
           {"Principal — roll and fees", "Principal", "Fee Collected"},
           {"Principal — attendance", "Principal", "Attendance Overview"},
           {"Principal — at-risk students", "Principal", "At-Risk Students"},
           {"Accounts desk — collection", "Accountant", "Fee Collection"},
           {"Office — notices", "Admin", "Recent Notices"},
           {"Office — quick actions", "Admin", "Quick Actions"}})
    rows.push_back(Json{{"id", row++}, {"name", name}, {"designation", designation}, {"employee", "N/A"},
                        {"item", item}, {"enabled", true}, {"createDate", str(created)}});
  // The array is wrapped in an object under "rows", so a reader must go through that key.
  putSetting(s, u"dashboard-config"_s, Json{{"rows", rows}}, at);

  // the notification configuration: the absent alert after the last period, detailed fee SMS,
  // and absences sent by SMS as well as in the app
  putSetting(s, u"notification-config"_s,
             Json{{"absentTime", "03:30 PM"},
                  {"feeSmsDetail", true},
                  {"regStartText", str(slug.left(3).toUpper() + u"0001"_s)},
                  {"attendanceOutMinutes", "45"},
                  {"notifications", Json::array({Json{{"name", "Student Absent Notification"}, {"sms", true}, {"app", true}},
                                                 Json{{"name", "Parent Login Notification"}, {"email", true}, {"app", true}}})}},
             at);
}

} // namespace kavrel::standin::seeding
