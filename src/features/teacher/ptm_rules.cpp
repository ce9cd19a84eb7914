/*
 * Turns a meeting's JSON into what the screens show: its time text, the link to join, the tile it
 * counts under and its mode. The functions keep no state; the current time and the school's hours
 * come in from the caller. ptmJoinUrl builds on the room helpers, so a change to the base address
 * reaches each built-in link.
 */
#include "features/teacher/ptm_rules.h"

#include "core/net/web_link.h"
#include "core/values/twelve_hour.h"
#include "features/common/platform_glue.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QUrl>

#ifndef KAVREL_MEETING_ROOM_BASE
// Used when the build defines no value of its own; ptmRoomBase adds a missing final slash.
#define KAVREL_MEETING_ROOM_BASE "https://meet.jit.si/"
#endif

namespace kavrel::teacher {

QString ptmWhen(const QString &text, const SchoolHours &hours) {
  const auto when = parseIsoDateTime(text);
  if (!when) return text;
  return dayTwelveHourText(hours.clock(*when));
}

QString ptmRoomBase() {
  QString base = QString::fromUtf8(KAVREL_MEETING_ROOM_BASE);
  if (!base.endsWith(u'/')) base += u'/';
  return base;
}

QString builtInPtmRoom(const QString &meetingId) { return ptmRoomBase() + encodeUriComponent(u"kavrel-ptm-"_s + meetingId); }

std::optional<QString> ptmJoinUrl(const Json &meeting) {
  if (textAt(meeting, "status") == u"cancelled") return std::nullopt;
  const bool hasMode = meeting.is_object() && meeting.contains("mode") && !meeting["mode"].is_null();
  // A missing or null mode counts as in person, so such a meeting has no link.
  if ((hasMode ? textAt(meeting, "mode") : u"in_person"_s) != u"online") return std::nullopt;
  const QString own = textAt(meeting, "meeting_url").trimmed();
  // An own link that fails the check gives no link at all, with no fallback to the built-in room.
  if (!own.isEmpty()) return isWebLink(own) ? std::optional<QString>(own) : std::nullopt; // never "Join" a script

  return builtInPtmRoom(textAt(meeting, "id"));
}

bool ptmTileMatches(PtmTile tile, const Json &meeting, const QDateTime &now) {
  const QString status = textAt(meeting, "status");
  switch (tile) {
  case PtmTile::all:
    return true;
  case PtmTile::completed:
    return status == u"completed";
  case PtmTile::cancelled:
    return status == u"cancelled";
  case PtmTile::upcoming: {
    if (status != u"scheduled" && status != u"requested") return false;
    const auto when = parseIsoDateTime(textAt(meeting, "scheduled_at"));
    // A meeting starting exactly now still counts as upcoming; one with an unreadable time
    // doesn't.
    return when && !(*when < now);
  }
  }
  return false;
}

QString ptmTileName(PtmTile tile) {
  switch (tile) {
  case PtmTile::upcoming:
    return u"upcoming"_s;
  case PtmTile::completed:
    return u"completed"_s;
  case PtmTile::cancelled:
    return u"cancelled"_s;
  case PtmTile::all:
    break;
  }
  return u"all"_s;
}

const PtmMode ptmModes[3] = {{"in_person", "In person", "place"}, {"online", "Online", "video"}, {"phone", "Phone", "phone"}};

const PtmMode &ptmModeOf(const QString &code) {
  for (const PtmMode &m : ptmModes)
    if (code == QLatin1StringView(m.code)) return m;
  // An unknown code is shown as in person.
  return ptmModes[0];
}

} // namespace kavrel::teacher
