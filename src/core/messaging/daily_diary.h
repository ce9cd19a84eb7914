#pragma once
// The daily diary: one short text per section and school day, written by a teacher or the
// office and delivered by the service to the section's students and parents. The requests, and
// the pure rules that pick, filter and word entries. Entries stay the server's maps.
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/json.h"

#include <QSet>
#include <optional>
#include <vector>

namespace kavrel {

// Both lists are read whole and never from the cache.
QCoro::Task<std::vector<Json>> diaryEntries(ApiClient &client);
QCoro::Task<std::vector<Json>> myDiary(ApiClient &client);
QCoro::Task<Json> createDiary(ApiClient &client, QString date, QString diary, QString sectionId);
QCoro::Task<Json> updateDiary(ApiClient &client, QString id, QString date, QString diary);
QCoro::Task<void> deleteDiary(ApiClient &client, QString id);

// The diary replies are bare lists: their maps, in order; anything else gives none.
std::vector<Json> diaryMaps(const Json &reply);
// A write's reply when it is a map, else an empty map.
Json diaryMap(const Json &reply);

struct DiaryClass {
  QString id, name;
  std::vector<Json> sections; // the sections of the class the teacher may write for
};
// The classes a teacher writes a diary for: their taught sections grouped by class, in the
// order the sections come. No taught section gives none.
std::vector<DiaryClass> teacherDiaryClasses(const std::vector<Json> &classes, const std::vector<Json> &sections,
                                            const QSet<QString> &taught);
// The entry already on file for the section and day, other than `skipId`.
std::optional<Json> diaryOnFile(const std::vector<Json> &entries, const QString &date, const std::optional<QString> &skipId,
                                const QString &sectionId);
// The entries of one session by name; an entry without one belongs to every session.
std::vector<Json> diaryInSession(const std::vector<Json> &entries, const std::optional<QString> &session);
std::vector<Json> diaryForChild(const std::vector<Json> &entries, const std::optional<QString> &childId);
// The id of the entry a save clashed with (409 with details.existing_id as a text), or none.
std::optional<QString> existingDiaryId(const ApiError &error);
QString diarySavedMessage(const Json &reply, bool updated);
// "Mon, 05 Jan 2026" for a text starting with a date; other texts as they are.
QString fmtDiaryDate(const QString &text);
QString diaryByline(const Json &entry);

} // namespace kavrel
