/*
 * Turns audit events, kept as JSON, into counts, search hits, row texts and CSV cells. Both the
 * count for today and the shown stamp go through localTime, so they agree on the day an event
 * belongs to, while the CSV row keeps the time text as received.
 */
#include "core/tenancy/activity_log.h"

#include "core/values/month_names.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"

#include <QDateTime>
#include <QSet>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
QDateTime localTime(const QString &iso) {
  // In a zone at +05:30, "2026-03-04T20:00:00Z" becomes 01:30 on 5 March, and it counts for that
  // day.
  const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
  return at.isValid() ? at.toLocalTime() : QDateTime();
}
} // namespace

ActivityStats activityStats(const std::vector<Json> &events, QDate today) {
  ActivityStats stats;
  QSet<QString> actors, areas;
  for (const Json &e : events) {
    ++stats.events;
    const QDateTime at = localTime(fieldText(e, "created_at"));
    if (at.isValid() && at.date() == today) ++stats.today;
    const QString actor = fieldText(e, "actor_email");
    if (!actor.isEmpty()) actors.insert(actor);
    // Added even when empty, so all events without an action together make one area.
    areas.insert(activityArea(e));
  }
  stats.actors = static_cast<int>(actors.size());
  stats.areas = static_cast<int>(areas.size());
  return stats;
}

QString activityArea(const Json &event) { return fieldText(event, "action").section(u'.', 0, 0); }

bool activityMatches(const Json &event, const QString &query) {
  const QString q = query.trimmed().toLower();
  // A blank query filters nothing out.
  if (q.isEmpty()) return true;
  for (const char *key : {"action", "actor_email", "target_type"})
    if (fieldText(event, key).toLower().contains(q)) return true;
  return false;
}

QString activitySubtitle(const Json &event) {
  const QString actor = fieldText(event, "actor_email");
  QStringList target;
  // Empty parts are left out, so a missing type or id leaves no stray space: "user" and
  // "9f3c21ab77" give "user 9f3c21ab".
  for (const QString &part : {fieldText(event, "target_type"), fieldText(event, "target_id").left(8)})
    if (!part.isEmpty()) target << part;
  QStringList parts{actor.isEmpty() ? u"system"_s : actor};
  if (!target.isEmpty()) parts << target.join(u' ');
  return parts.join(u" · "_s);
}

QString platformStamp(const QString &iso) {
  const QDateTime at = localTime(iso);
  if (!at.isValid()) return {};
  return dayMonth(at.date(), false) + u", "_s + clockText(at.time());
}

QStringList activityCsvHeader() {
  return {u"Timestamp (ISO)"_s, u"Action"_s, u"Actor"_s, u"Target type"_s, u"Target id"_s, u"Detail"_s};
}

QStringList activityCsvRow(const Json &event) {
  QStringList row;
  // The order of these keys, with the detail last, has to match activityCsvHeader.
  for (const char *key : {"created_at", "action", "actor_email", "target_type", "target_id"}) row << fieldText(event, key);
  const auto detail = event.is_object() ? event.find("detail") : event.end();
  // The tests run left to right, so the iterator is read only when the event is a map that has the
  // key. A text detail keeps its JSON quotes.
  row << (event.is_object() && detail != event.end() && !detail->is_null() ? QString::fromStdString(detail->dump())
                                                                           : QString());
  return row;
}

} // namespace kavrel
