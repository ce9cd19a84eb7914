/*
 * Supplies the default configuration, lays a stored document over it, and tells whether an edited
 * document may be saved. hydrateNotificationConfig starts from defaults() and walks defaultRows,
 * so its result has the same top-level keys and one row per known kind whatever was stored.
 * notificationConfigProblem judges the alert time with parseAlertTime, which also reads back what
 * formatAlertTime writes.
 */
#include "features/settings/notification_config.h"

#include "core/values/bounded_number.h"

#include <QRegularExpression>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

namespace {

const QString remarksSample =
    u"Dear Parents, you can pay the fee online by NEFT/IMPS to A/c No. XXXXXXXX4521, IFSC XXXX0001234, or "
    "through PhonePe (98XXXXXX10) or Google Pay (98XXXXXX20). Please write the student's name and class in the remarks."_s;

// The name is also the key by which a stored row is matched, so a renamed kind no longer finds its
// stored channels and falls back to the defaults here.
struct Channels {
  const char16_t *name;
  bool sms, email, app, whatsapp;
};

// The order here is the order of notificationKinds() and of the rows in each hydrated document.
const Channels defaultRows[] = {
    {u"New Admission Notification", true, false, true, true},
    {u"On Fee Payment Notification", true, false, true, true},
    {u"Student Attendance In Notification", true, false, true, true},
    {u"Student Attendance Out Notification", false, false, true, true},
    {u"Employee Attendance In Notification", false, false, true, false},
    {u"Employee Attendance Out Notification", false, false, true, false},
    {u"Student Birthday Notification", false, false, true, false},
    {u"Employee Birthday Notification", false, false, true, false},
    {u"Employee Leave Apply Notification", false, false, true, false},
    {u"Employee Leave Approve Notification", false, false, false, false},
    {u"Student Absent Notification", false, false, true, false},
    {u"Parent Login Notification", false, false, true, false},
    {u"Student Promote Notification", false, false, true, false},
    {u"Homework Create Notification", false, false, true, false},
    {u"Daily Diary Create Notification", false, false, true, false},
    {u"Study Document Create Notification", false, false, true, false},
    {u"Online Registration Notification", false, false, false, false},
};

// A stored setting survives hydration only if its key is listed here. The type matters too: a
// boolean default accepts only a stored boolean, a text default only stored text, which is why the
// minutes are the text "60".
Json defaults() {
  Json d = Json::object();
  d["absentTime"] = "03:10 PM";
  d["feeSmsDetail"] = false;
  d["regStartText"] = "2324001";
  d["demandRemarks1"] = ss(remarksSample);
  d["demandRemarks2"] = "";
  d["singlePageReceipt"] = false;
  d["studentDobRemove"] = false;
  d["attendanceSmsSkip"] = false;
  d["attendanceOutMinutes"] = "60";
  return d;
}

Json defaultRow(const Channels &c) {
  return Json{{"name", ss(QString::fromUtf16(c.name))}, {"sms", c.sms}, {"email", c.email}, {"app", c.app}, {"whatsapp", c.whatsapp}};
}

} // namespace

// The list is built from defaultRows on the first call and lives as long as the program, so
// callers may keep the reference.
const QStringList &notificationKinds() {
  static const QStringList kinds = [] {
    QStringList out;
    for (const Channels &c : defaultRows) out << QString::fromUtf16(c.name);
    return out;
  }();
  return kinds;
}

Json hydrateNotificationConfig(const std::optional<Json> &stored) {
  Json out = defaults();
  const Json from = stored && stored->is_object() ? *stored : Json::object();
  for (auto it = out.begin(); it != out.end(); ++it) {
    auto s = from.find(it.key());
    if (s == from.end()) continue;
    // A stored value of the wrong type leaves the default standing: "true" stored as text for
    // feeSmsDetail still gives false.
    if (it.value().is_boolean()) {
      if (s->is_boolean()) it.value() = *s;
    } else if (s->is_string()) {
      // The key only has to begin with demandRemarks. Remarks that were cleared and saved
      // therefore stay blank, while a blank in another text brings its default back.
      const bool emptyOk = it.key().rfind("demandRemarks", 0) == 0;
      if (emptyOk || !s->get<std::string>().empty()) it.value() = *s;
    }
  }
  // Stored rows are indexed by name, so their order does not matter, and of two rows with one name
  // the later wins.
  std::map<std::string, Json> remembered;
  if (auto rows = from.find("notifications"); rows != from.end() && rows->is_array())
    for (const Json &r : *rows)
      if (r.is_object()) remembered[r.contains("name") ? ss(textOf(r["name"])) : std::string()] = r;
  Json rows = Json::array();
  for (const Channels &c : defaultRows) {
    Json row = defaultRow(c);
    // Stored members are copied over the default row one by one: a channel the stored row lacks
    // keeps its default, and a member unknown here is carried along.
    if (auto it = remembered.find(row["name"].get<std::string>()); it != remembered.end())
      for (auto m = it->second.begin(); m != it->second.end(); ++m) row[m.key()] = m.value();
    rows.push_back(std::move(row));
  }
  out["notifications"] = std::move(rows);
  return out;
}

std::optional<QTime> parseAlertTime(const QString &text) {
  static const QRegularExpression re(u"^(\\d{1,2}):(\\d{2}) ?(AM|PM)$"_s, QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const int hour = m.captured(1).toInt();
  const int minute = m.captured(2).toInt();
  if (hour < 1 || hour > 12 || minute > 59) return std::nullopt;
  const bool pm = m.captured(3).toUpper() == u"PM";
  // The remainder turns hour 12 into 0 before the afternoon's 12 is added: 12:05 AM gives 00:05,
  // 12:05 PM gives 12:05 and 03:10 PM gives 15:10.
  return QTime(hour % 12 + (pm ? 12 : 0), minute);
}

// Hours 0 and 12 are both written as 12, and both numbers are padded to two digits: 15:10 becomes
// "03:10 PM" and 00:05 becomes "12:05 AM".
QString formatAlertTime(const QTime &time) {
  const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return u"%1:%2 %3"_s.arg(h, 2, 10, QChar(u'0')).arg(time.minute(), 2, 10, QChar(u'0')).arg(time.hour() >= 12 ? u"PM"_s : u"AM"_s);
}

// Returns the first problem as a sentence for the user, or nothing when the document may be saved.
// A missing or null member is read as empty text, which fails the time check.
std::optional<QString> notificationConfigProblem(const Json &document) {
  const auto text = [&](const char *key) {
    return document.is_object() && document.contains(key) && !document[key].is_null() ? textOf(document[key]) : QString();
  };
  if (!parseAlertTime(text("absentTime"))) return u"Pick the time the absent alert is sent."_s;
  // the shared reader bounds it; its own sentence is the form's
  if (!readBounded(text("attendanceOutMinutes"), u"Minutes"_s, countRule(240, 5)).ok())
    return u"The attendance-out delay is a whole number of minutes from 5 to 240."_s;
  return std::nullopt;
}

} // namespace kavrel::settings
