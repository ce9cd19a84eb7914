// The log of messages the school sent (absence alerts, fee reminders, broadcasts ...), newest
// first, and the principal's broadcasts. No provider is connected here, so a broadcast is
// delivered in the app, on the bell of every recipient who signs in.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "home/bell.h"
#include "records/desk_rows.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Reads the school's whole log, filters it in memory and cuts the page last, so the total counts
// the rows that passed the filters.
Reply outbound(Service &s, const Request &r) {
  requireStaff(r.who());
  QSqlQuery q = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'outbound' ORDER BY seq DESC"_s,
                         {*r.who().schoolId});
  const std::optional<QString> channel = r.arg(u"channel"_s);
  const QString from = r.arg(u"from"_s).value_or(QString()), to = r.arg(u"to"_s).value_or(QString());
  // Days are compared as text below, which follows the calendar just when the widths are fixed:
  // "2025-3-5" would sort after "2025-10-01", so it is refused.
  static const QRegularExpression isoDay(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  for (const QString &d : {from, to})
    if (!d.isEmpty() && !isoDay.match(d).hasMatch()) invalid(422, u"Dates are written yyyy-MM-dd."_s, u"invalid_date"_s);
  Json rows = Json::array();
  while (q.next()) {
    Json row = jsonColumn(q.value(0));
    if (channel && qstr(row.value("channel", std::string())) != *channel) continue;
    // The first ten characters of "2025-03-05T09:10:00.000Z" are its day. Both ends of the range
    // are included: from and to of 2025-03-05 keep this row.
    const QString day = qstr(row.value("created_at", std::string())).left(10);
    if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to)) continue;
    rows.push_back(std::move(row));
  }
  // The query gave the rows by falling seq, and a stable sort keeps that order between rows with
  // equal times.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    return a.value("created_at", std::string()) > b.value("created_at", std::string());
  });
  const Page page = pageOf(r);
  Json slice = Json::array();
  // An offset past the end gives an empty page, still with the full total.
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)]);
  return {200, pagedReply(std::move(slice), qint64(rows.size()), page)};
}

qint64 countOf(Service &s, const QString &sql, const QVariantList &args) {
  return s.db.scalar(sql, args).toLongLong();
}

// Checks the message, works out the audience, rings the bells and then logs the row. Two numbers
// are kept apart: the people addressed, and the bells the message reached.
Reply broadcast(Service &s, const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal sends broadcasts."_s);
  const Json &b = requiredObject(r.body);
  // A key that is absent or not a string reads as empty text, so the checks below answer it with
  // their own 422. The contains test comes first because b is const, and reading a missing key
  // from a const object fails the JSON library's check.
  const auto text = [&](const char *key) { return b.contains(key) && b[key].is_string() ? qstr(b[key].get<std::string>()) : QString(); };
  const QString channel = text("channel"), type = text("audience_type"), value = text("audience_value");
  if (!QStringList{u"sms"_s, u"email"_s, u"whatsapp"_s, u"app"_s}.contains(channel))
    invalid(422, u"Unknown channel."_s, u"invalid_channel"_s, Json{{"field", "channel"}});
  if (text("body").trimmed().isEmpty()) invalid(422, u"The message is empty."_s, u"missing_field"_s, Json{{"field", "body"}});
  const QString school = *r.who().schoolId;
  // the audience and, of it, the logins the app reaches
  qint64 recipients = 0;
  QStringList logins;
  const auto loginsOf = [&](const QString &sql, const QVariantList &args) {
    // A person without a login has a null user_id and is skipped here, yet still counts as a
    // recipient. With 30 pupils of whom 22 have logins, recipients is 30 and logins holds 22.
    for (QSqlQuery q = s.db.run(sql, args); q.next();)
      if (!q.value(0).isNull()) logins << q.value(0).toString();
  };
  if (type == u"section") {
    // a college's batch is its section, and its students who have not left its roll
    if (!college::sectionNames(s.db, school, value)) fail(404, u"No such section."_s);
    const std::vector<college::SectionPupil> pupils = college::sectionPupils(s.db, school, value);
    recipients = qint64(pupils.size());
    for (const college::SectionPupil &p : pupils)
      loginsOf(u"SELECT user_id FROM students WHERE school_id = ? AND id = ? AND status = 'active'"_s, {school, p.id});
  } else if (type == u"role" && value == u"student") {
    const auto roll = college::collegeRoll(s.db, school);
    // A roll that is present is used even when it is 0; the count of active students stands in
    // just when there is none.
    recipients = roll ? *roll : countOf(s, u"SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active'"_s, {school});
    loginsOf(u"SELECT user_id FROM students WHERE school_id = ? AND status = 'active'"_s, {school});
  } else if (type == u"role" && value == u"staff") {
    // Staff are counted from their own table. This test and the student one must stay ahead of the
    // general role branch, which would otherwise take both values and count memberships.
    recipients = countOf(s, u"SELECT COUNT(*) FROM staff WHERE school_id = ? AND status = 'active'"_s, {school});
    loginsOf(u"SELECT user_id FROM staff WHERE school_id = ? AND status = 'active'"_s, {school});
  } else if (type == u"role") {
    recipients = countOf(s, u"SELECT COUNT(*) FROM memberships WHERE school_id = ? AND role = ? AND status = 'active'"_s,
                         {school, value});
    logins = bell::roleLogins(s.db, school, {value});
  } else {
    invalid(422, u"Unknown audience."_s, u"invalid_audience"_s, Json{{"field", "audience_type"}});
  }
  // no SMS, e-mail or WhatsApp provider is connected here: every channel is delivered in the
  // app, one row on each reachable recipient's bell, and only the app's own reads as sent
  const QString id = newId();
  const QString heading = text("subject").trimmed();
  // The bells ring before the row is built, because the row stores how many were delivered. The id
  // was made earlier still, so that the bell's entry and the log's row share it.
  const qint64 delivered =
      bell::ring(s.db, school, logins,
                 {u"broadcast"_s, heading.isEmpty() ? u"Message from the school"_s : heading, text("body").trimmed(), id},
                 r.who().userId);
  const QString status = channel == u"app" ? u"sent"_s : u"not_configured"_s;
  Json row{{"id", str(id)},
           {"channel", str(channel)},
           {"audience_type", str(type)},
           {"audience_value", str(value)},
           {"audience_label", str(text("audience_label"))},
           {"body", str(text("body").trimmed())},
           {"recipient_count", recipients},
           {"delivered_count", delivered},
           {"provider_status", str(status)},
           {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}};
  // the log's readers take a missing template or subject as none
  for (const char *key : {"template", "subject"})
    if (!text(key).isEmpty()) row[key] = str(text(key));
  // Stored under the kind "outbound", which is what the GET handler selects, so the broadcast
  // shows up in the log.
  insertDeskRow(s.db, school, "outbound", QString(), row);
  return {201, Json{{"id", row["id"]}, {"provider_status", str(status)}, {"delivered_count", delivered},
                    {"recipient_count", recipients}}};
}

} // namespace

void addOutboundRoutes(Router &router, Service &s) {
  // Both routes register with the same access, and the handlers narrow it: staff may read, the
  // principal alone may send. The lambdas keep a reference to the service, which must outlive the
  // router.
  router.add("GET", u"/api/comm/outbound"_s, Access::school, [&s](const Request &r) { return outbound(s, r); });
  router.add("POST", u"/api/comm/outbound"_s, Access::school, [&s](const Request &r) { return broadcast(s, r); });
}

} // namespace kavrel::standin
