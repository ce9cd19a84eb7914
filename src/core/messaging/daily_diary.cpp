/*
 * Sends the daily diary requests and picks, groups and words the entries that come back. Replies
 * are reduced to maps by diaryMaps or diaryMap, and the remaining functions work on those maps
 * without changing them. A screen can look for a clash with diaryOnFile before saving, and read
 * the clashing id from a refused save with existingDiaryId. Nothing is stored here between calls.
 */
#include "core/messaging/daily_diary.h"

#include "core/values/class_order.h"
#include "core/values/month_names.h"
#include "core/api/shapes.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// The text of a value as the server sent it; a missing key reads as "null".
QString textForm(const Json &row, const char *key) {
  // "null" keeps a missing id from equalling an empty one; plainText is the variant for fields
  // where missing means blank.
  if (!row.is_object()) return u"null"_s;
  const auto it = row.find(key);
  return it == row.end() ? u"null"_s : textOf(*it);
}

// Missing and null count as empty.
QString plainText(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

} // namespace

std::vector<Json> diaryMaps(const Json &reply) {
  std::vector<Json> out;
  if (!reply.is_array()) return out;
  for (const Json &row : reply)
    if (row.is_object()) out.push_back(row);
  return out;
}

Json diaryMap(const Json &reply) { return reply.is_object() ? reply : Json::object(); }

QCoro::Task<std::vector<Json>> diaryEntries(ApiClient &client) {
  co_return diaryMaps(co_await client.fresh().get(u"/api/erp/diary"_s));
}

QCoro::Task<std::vector<Json>> myDiary(ApiClient &client) {
  co_return diaryMaps(co_await client.fresh().get(u"/api/erp/diary/mine"_s));
}

// The texts are taken by value because a coroutine keeps its own copies across co_await; the
// client is a reference and must outlive the task.
QCoro::Task<Json> createDiary(ApiClient &client, QString date, QString diary, QString sectionId) {
  Json body{{"section_id", sectionId.toStdString()}, {"date", date.toStdString()}, {"diary", diary.toStdString()}};
  co_return diaryMap(co_await client.post(u"/api/erp/diary"_s, std::move(body)));
}

QCoro::Task<Json> updateDiary(ApiClient &client, QString id, QString date, QString diary) {
  // No section_id is sent, so an update carries only the text and the day.
  Json body{{"diary", diary.toStdString()}, {"date", date.toStdString()}};
  co_return diaryMap(co_await client.patch(u"/api/erp/diary/"_s + shapes::idPart(id), std::move(body)));
}

QCoro::Task<void> deleteDiary(ApiClient &client, QString id) {
  co_await client.del(u"/api/erp/diary/"_s + shapes::idPart(id));
}

std::vector<DiaryClass> teacherDiaryClasses(const std::vector<Json> &classes, const std::vector<Json> &sections,
                                            const QSet<QString> &taught) {
  QHash<QString, QString> names;
  for (const Json &c : classes) names.insert(textForm(c, "id"), plainText(c, "name"));
  std::vector<DiaryClass> out;
  // Holds each class's index in `out` rather than a pointer, since push_back may move the
  // elements.
  QHash<QString, size_t> at;
  for (const Json &s : sections) {
    if (!taught.contains(textForm(s, "id"))) continue;
    const QString classId = classOfSection(s), named = plainText(s, "class_name");
    auto it = at.constFind(classId);
    if (it == at.constEnd()) {
      // The index is recorded before the push, when size() is still the position the new class
      // will take.
      it = at.insert(classId, out.size());
      // The name comes from the class list, then from the section's own class_name, then the plain
      // word "Class".
      out.push_back({classId, names.contains(classId) ? names.value(classId) : named.isEmpty() ? u"Class"_s : named, {}});
    }
    out[*it].sections.push_back(s);
  }
  return out;
}

// Days are compared as texts, so `date` must be written the way the server writes it. Passing the
// id of the entry being edited as `skipId` keeps it from clashing with itself; without one, every
// entry is considered.
std::optional<Json> diaryOnFile(const std::vector<Json> &entries, const QString &date, const std::optional<QString> &skipId,
                                const QString &sectionId) {
  if (sectionId.isEmpty() || date.isEmpty()) return std::nullopt;
  for (const Json &e : entries)
    if (textForm(e, "section_id") == sectionId && textForm(e, "date") == date && (!skipId || textForm(e, "id") != *skipId)) return e;
  return std::nullopt;
}

std::vector<Json> diaryInSession(const std::vector<Json> &entries, const std::optional<QString> &session) {
  // With no session chosen the list is returned unfiltered.
  if (!session || session->isEmpty()) return entries;
  std::vector<Json> out;
  for (const Json &e : entries) {
    const QString s = plainText(e, "session");
    if (s.isEmpty() || s == *session) out.push_back(e);
  }
  return out;
}

// Without a child the whole list is returned. Once one is given, an entry lacking student_id is
// dropped, whereas diaryInSession keeps entries that lack a session.
std::vector<Json> diaryForChild(const std::vector<Json> &entries, const std::optional<QString> &childId) {
  if (!childId || childId->isEmpty()) return entries;
  std::vector<Json> out;
  for (const Json &e : entries)
    if (plainText(e, "student_id") == *childId) out.push_back(e);
  return out;
}

std::optional<QString> existingDiaryId(const ApiError &error) {
  // The details must be known to be an object before find can be used on them.
  if (error.status != 409 || !error.details || !error.details->is_object()) return std::nullopt;
  const auto it = error.details->find("existing_id");
  if (it == error.details->end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// The count is the reply's "delivered"; when that is missing or not a number, the sentence says 0.
QString diarySavedMessage(const Json &reply, bool updated) {
  qint64 n = 0;
  if (reply.is_object())
    if (const auto it = reply.find("delivered"); it != reply.end() && it->is_number()) n = it->get<qint64>();
  return (updated ? u"Diary updated and sent again to "_s : u"Daily diary saved and sent to "_s) + QString::number(n) +
         u" students and parents"_s;
}

QString fmtDiaryDate(const QString &text) {
  if (text.size() < 10) return text;
  // A failed parse becomes a null QDate, so the single isValid() test below covers it and the text
  // is returned unchanged.
  const QDate d = parseIsoDate(text.left(10)).value_or(QDate());
  if (!d.isValid()) return text;
  return shortDayName(d.dayOfWeek()) + u", "_s + dayMonthYear(d, true);
}

// Gives "By Name · Updated", either half alone, or an empty text; joining a list avoids a stray
// separator.
QString diaryByline(const Json &entry) {
  QStringList parts;
  const QString author = plainText(entry, "author");
  if (!author.isEmpty()) parts << u"By "_s + author;
  if (!plainText(entry, "updated_at").isEmpty()) parts << u"Updated"_s;
  return parts.join(u" · "_s);
}

} // namespace kavrel
