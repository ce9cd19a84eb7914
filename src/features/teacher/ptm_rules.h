#pragma once
// Parent-teacher meetings as both sides show them: the time text, the link to join (the
// teacher's own link, else the meeting's built-in room), the filter tiles and the modes.
#include "core/academic/school_hours.h"
#include "core/values/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kavrel::teacher {

// "05 Mar 2025, 03:30 pm" on the school's clock, where the schedule and request sheets pick the
// time, so every computer shows the hour that was booked; a text that is no date-time unchanged.
QString ptmWhen(const QString &text, const SchoolHours &hours);
// The link to join an online, not cancelled meeting.
std::optional<QString> ptmJoinUrl(const Json &meeting);
// The built-in room of a meeting id: the room service's address and "kavrel-ptm-" + the id.
QString builtInPtmRoom(const QString &meetingId);
// The room service's base address (ends in "/"), a build setting.
QString ptmRoomBase();

enum class PtmTile { all, upcoming, completed, cancelled };
bool ptmTileMatches(PtmTile tile, const Json &meeting, const QDateTime &now);
QString ptmTileName(PtmTile tile);

struct PtmMode {
  const char *code, *label, *icon;
};
extern const PtmMode ptmModes[3];
const PtmMode &ptmModeOf(const QString &code);

} // namespace kavrel::teacher
