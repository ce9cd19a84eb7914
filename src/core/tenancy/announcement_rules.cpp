/*
 * Turns stored announcements into the wording of a list row and an edited form into the body of a
 * save. The phase comes from comparing the start and end days with a day the caller passes in, so
 * no clock is read here. The subtitle builds on that phase and on the audience label, while the
 * edit body takes plain form values and checks none of them.
 */
#include "core/tenancy/announcement_rules.h"

#include "core/values/platform_format.h"

#include <QSet>
#include <QStringList>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// An absent value becomes an explicit JSON null; a present but empty text stays an empty text.
Json orNull(const std::optional<QString> &v) { return v ? Json(v->toStdString()) : Json(); }

} // namespace

const std::vector<AudienceChoice> &audienceChoices() {
  // Built on the first call and kept until the program ends, so the references audienceChoiceOf
  // returns stay valid.
  static const std::vector<AudienceChoice> table{{u"School-wide"_s, u"school"_s, std::nullopt},
                                                 {u"Students"_s, u"role"_s, u"student"_s},
                                                 {u"Parents"_s, u"role"_s, u"parent"_s},
                                                 {u"Staff"_s, u"role"_s, u"staff"_s}};
  return table;
}

const AudienceChoice &audienceChoiceOf(const Announcement &a) {
  for (const AudienceChoice &c : audienceChoices())
    if (c.type == a.audienceType && (c.type == u"school" || c.value == a.audienceValue)) return c;
  // A role outside the table lands here, which relies on "School-wide" staying the first row.
  return audienceChoices().front();
}

AnnouncementPhase announcementPhase(const Announcement &a, const QString &today) {
  // The start is tested first, so a future start wins even over an end that has passed. Both days
  // are inclusive: an announcement that starts or ends today counts as sent.
  if (a.startsOn && *a.startsOn > today) return AnnouncementPhase::scheduled;
  if (!a.endsOn || *a.endsOn >= today) return AnnouncementPhase::sent;
  return AnnouncementPhase::ended;
}

QString announcementAudience(const Announcement &a) {
  // A role audience without a value also reads "Everyone".
  if (a.audienceType != u"role" || !a.audienceValue) return u"Everyone"_s;
  const QString &v = *a.audienceValue;
  if (v == u"student") return u"Students"_s;
  if (v == u"parent") return u"Parents"_s;
  if (v == u"staff") return u"Staff"_s;
  return platformTitleCase(v);
}

QString announcementSubtitle(const Announcement &a, const QString &today) {
  QString date;
  switch (announcementPhase(a, today)) {
  case AnnouncementPhase::ended: {
    const QString d = platformShortDate(a.endsOn);
    // The prefix is added only to a day that could be formatted, so "ended" is not left standing
    // alone.
    if (!d.isEmpty()) date = u"ended "_s + d;
    break;
  }
  case AnnouncementPhase::scheduled: {
    const QString d = platformShortDate(a.startsOn);
    if (!d.isEmpty()) date = u"goes out "_s + d;
    break;
  }
  case AnnouncementPhase::sent:
    // Without a start day the creation time supplies the date.
    date = platformShortDate(a.startsOn ? a.startsOn : std::optional<QString>(a.createdAt));
    break;
  }
  QStringList parts;
  for (const QString &p : {announcementAudience(a), date})
    if (!p.isEmpty()) parts << p;
  return parts.join(u" · "_s);
}

std::vector<Announcement> searchAnnouncements(const std::vector<Announcement> &list, const QString &query) {
  const QString q = query.trimmed().toLower();
  // A blank query returns the whole list, not an empty one.
  if (q.isEmpty()) return list;
  std::vector<Announcement> out;
  for (const Announcement &a : list)
    if (a.title.toLower().contains(q) || a.body.toLower().contains(q)) out.push_back(a);
  return out;
}

Json announcementEditBody(const QString &audienceType, const std::optional<QString> &audienceValue, const QString &body,
                          const std::optional<QString> &endsOn, const std::optional<QString> &startsOn,
                          const QString &title) {
  const QString t = title.trimmed();
  const QString b = body.trimmed();
  Json out = Json::object();
  out["title"] = t.toStdString();
  // With title "Holiday" and a body of spaces, both keys carry "Holiday"; if both are blank, both
  // go as empty texts.
  out["body"] = (b.isEmpty() ? t : b).toStdString();
  out["audience_type"] = audienceType.toStdString();
  // A value left over from an earlier role choice is dropped here.
  out["audience_value"] = audienceType == u"school" ? Json() : orNull(audienceValue);
  out["starts_on"] = orNull(startsOn);
  out["ends_on"] = orNull(endsOn);
  return out;
}

} // namespace kavrel
