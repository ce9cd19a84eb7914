#pragma once
// A school's announcements as the console lists them: the phase of each against today, its
// audience's label, its subtitle, the search, and the body of an edit.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel {

enum class AnnouncementPhase { sent, scheduled, ended };

struct AudienceChoice {
  QString label;
  QString type;
  std::optional<QString> value;
};
// "School-wide", "Students", "Parents", "Staff", in this order.
const std::vector<AudienceChoice> &audienceChoices();
// The first choice matching the type (and, unless it is "school", the value); else "School-wide".
const AudienceChoice &audienceChoiceOf(const Announcement &a);

// `today` as "yyyy-MM-dd"; days are compared as texts.
AnnouncementPhase announcementPhase(const Announcement &a, const QString &today);
// "Everyone", "Students", "Parents", "Staff", or the role title-cased.
QString announcementAudience(const Announcement &a);
// The audience and the date part of the phase, joined by " · ".
QString announcementSubtitle(const Announcement &a, const QString &today);
// Those whose title or body holds the trimmed query, any case, in their order.
std::vector<Announcement> searchAnnouncements(const std::vector<Announcement> &list, const QString &query);

// The six keys of an edit, in order; the title stands in for an empty body, the school
// audience has no value, and days not set go as null.
Json announcementEditBody(const QString &audienceType, const std::optional<QString> &audienceValue, const QString &body,
                          const std::optional<QString> &endsOn, const std::optional<QString> &startsOn,
                          const QString &title);

} // namespace kavrel
