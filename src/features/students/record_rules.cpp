/*
 * Turns typed values, picked files and raw entries of the student logs into request bodies,
 * filtered lists and sentences for the screen. The functions keep no state beyond lookup tables
 * built on first use, and only recordToday reads the clock. A check returns a sentence when
 * something is wrong and nothing when the input may go on. The body builders do not repeat those
 * checks, so a caller runs them first. Days are compared as text, which works because year, month
 * and day stand in that order with fixed widths.
 */
#include "features/students/record_rules.h"

#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/json.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

namespace kavrel::students {

const std::vector<std::pair<QString, RecordKind>> &recordKinds() {
  // The values are filled in by position, in the order of RecordKind's fields, so a field inserted
  // in the middle of that struct shifts them. The two closing flags are showPoints and then
  // allowDocuments: the medical room and healthcare take documents, the last three kinds show
  // points, and activities do neither.
  static const std::vector<std::pair<QString, RecordKind>> kinds{
      {u"/activities/participation"_s,
       {u"activity"_s, u"Activity Participation"_s, u"Activity"_s, u"Points"_s,
        {u"Club"_s, u"Sports"_s, u"Music"_s, u"Dance"_s, u"Art"_s, u"Drama"_s, u"Debate"_s, u"Other"_s}, false, false}},
      {u"/medical-room"_s,
       {u"medical"_s, u"Medical Room"_s, u"Visit"_s, u"Points"_s,
        {u"First Aid"_s, u"Illness"_s, u"Injury"_s, u"Medication"_s, u"Rest"_s}, false, true}},
      {u"/healthcare"_s,
       {u"healthcare"_s, u"Health Records"_s, u"Record"_s, u"Points"_s,
        {u"Checkup"_s, u"Vaccination"_s, u"Allergy"_s, u"Condition"_s, u"Note"_s}, false, true}},
      {u"/behaviour"_s,
       {u"behaviour"_s, u"Behaviour"_s, u"Note"_s, u"Merits"_s, {u"Positive"_s, u"Concern"_s, u"Neutral"_s}, true, false}},
      {u"/discipline"_s,
       {u"discipline"_s, u"Discipline"_s, u"Incident"_s, u"Demerits"_s,
        {u"Minor"_s, u"Major"_s, u"Repeated"_s, u"Resolved"_s}, true, false}},
      {u"/achievements"_s,
       {u"achievement"_s, u"Achievements"_s, u"Achievement"_s, u"Points"_s,
        {u"Academic"_s, u"Sports"_s, u"Cultural"_s, u"Leadership"_s, u"Other"_s}, true, false}},
  };
  return kinds;
}

// The href has to equal a key exactly, so a trailing slash or a query finds nothing.
std::optional<RecordKind> recordKindFor(const QString &href) {
  for (const auto &[h, k] : recordKinds())
    if (h == href) return k;
  return std::nullopt;
}

// "ies" is tested before "s", otherwise "Activities" would become "Activitie" instead of
// "Activity". "Discipline" comes back unchanged.
QString singularTitle(const QString &title) {
  if (title.endsWith(u"ies"_s)) return title.chopped(3) + u'y';
  if (title.endsWith(u's')) return title.chopped(1);
  return title;
}

QString recordToday() { return isoDate(Clock::today()); }

std::optional<QString> recordProblem(const QString &date, const QString &studentId, const QString &title,
                                     const QString &entryLabel) {
  if (studentId.isEmpty() || title.trimmed().isEmpty())
    return u"Pick a student and enter the "_s + entryLabel.toLower() + u"."_s;
  // An empty date has to be caught here, because "" sorts before today and would pass the
  // comparison below.
  if (date.isEmpty()) return u"Enter the date."_s;
  if (date > recordToday()) return u"The date cannot be in the future."_s;
  return std::nullopt;
}

std::optional<qint64> pointsValue(const QString &text) {
  const QString t = text.trimmed();
  static const QRegularExpression whole(u"^-?\\d+$"_s);
  // The pattern decides what counts as whole before the bounds are applied, so "3.5", "1e3" and
  // "+5" give nothing.
  if (!whole.match(t).hasMatch()) return std::nullopt;
  return readBounded(t, {}, countRule(kMaxCount, -kMaxCount)).whole();
}

std::optional<QString> pointsProblem(const QString &text, const QString &label) {
  if (text.trimmed().startsWith(u'+')) return std::nullopt; // no whole number to the points rule
  return wholeTextProblem(text, label, countRule(kMaxCount, -kMaxCount));
}

// A new entry leaves out the keys that have no value, unlike recordUpdateBody, which sends null
// for them.
Json recordCreateBody(const RecordKind &k, const EntryValues &v) {
  Json body = Json::object();
  body["student_id"] = ss(v.studentId);
  body["kind"] = ss(k.kind);
  body["title"] = ss(v.title.trimmed());
  if (v.category) body["category"] = ss(*v.category);
  if (k.showPoints)
    if (const auto p = pointsValue(v.points)) body["points"] = *p;
  body["occurred_on"] = ss(v.date);
  if (!v.note.trimmed().isEmpty()) body["note"] = ss(v.note.trimmed());
  if (k.allowDocuments) body["attachments"] = v.files;
  return body;
}

// An edit names each editable field, with null standing for an emptied one, so that clearing a
// note is not mistaken for leaving it alone. The student and the kind are not part of the body.
// Points are written whatever showPoints says, so v.points has to carry the stored figure even for
// a kind that does not show it.
Json recordUpdateBody(const RecordKind &k, const EntryValues &v) {
  Json body = Json::object();
  body["title"] = ss(v.title.trimmed());
  body["category"] = v.category && !v.category->isEmpty() ? Json(ss(*v.category)) : Json(nullptr);
  const auto p = pointsValue(v.points);
  body["points"] = p ? Json(*p) : Json(nullptr);
  body["occurred_on"] = ss(v.date);
  body["note"] = v.note.trimmed().isEmpty() ? Json(nullptr) : Json(ss(v.note.trimmed()));
  if (k.allowDocuments) body["attachments"] = v.files;
  return body;
}

SectionIndex sectionIndex(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  // The map points into `classes`, which stays untouched while this function runs; the placements
  // take copies, so nothing in the result refers back to it. When two classes share an id, the
  // later one wins.
  QHash<QString, const Json *> byId;
  for (const Json &c : classes) byId.insert(fieldText(c, "id"), &c);
  SectionIndex out;
  for (const Json &s : sections) {
    const QString classId = fieldText(s, "class_id");
    // A section whose class is not in the list is still indexed, with its class id kept and the
    // class name and year left empty.
    const Json *c = byId.value(classId, nullptr);
    out.insert(fieldText(s, "id"),
               Placement{classId, c ? fieldText(*c, "name") : QString(), fieldText(s, "name"),
                         c ? fieldText(*c, "academic_year_id") : QString()});
  }
  return out;
}

QString placementLabel(const std::optional<Placement> &p) {
  if (!p) return {};
  return p->sectionName.isEmpty() ? p->className : p->className + u" - "_s + p->sectionName;
}

// The three filters treat gaps differently. A student with no known placement or year passes the
// year filter, but fails as soon as a class is chosen. The section filter compares the student's
// own section id and needs no placement.
bool recordInCascade(const std::optional<Placement> &placement, const QString &studentSection,
                     const QString &classFilter, const QString &sectionFilter, const QString &yearId) {
  if (!yearId.isEmpty() && placement && !placement->yearId.isEmpty() && placement->yearId != yearId) return false;
  if (!classFilter.isEmpty() && (!placement || placement->classId != classFilter)) return false;
  if (!sectionFilter.isEmpty() && studentSection != sectionFilter) return false;
  return true;
}

bool recordMatches(const Json &entry, const QString &from, const QString &search, const QString &to) {
  if (!from.isEmpty() || !to.isEmpty()) {
    const QString on = fieldText(entry, "occurred_on");
    // Only the first ten characters count, so a timestamp late on the `to` day still falls inside
    // the range. Both ends are inclusive.
    const QString day = on.size() >= 10 ? on.left(10) : QString();
    // An entry without a usable date is dropped once either bound is set, and kept when neither
    // is.
    if (day.isEmpty()) return false;
    if (!from.isEmpty() && day < from) return false;
    if (!to.isEmpty() && day > to) return false;
  }
  const QString q = search.trimmed().toLower();
  if (q.isEmpty()) return true;
  for (const char *key : {"student_name", "title", "category", "note"})
    if (fieldText(entry, key).toLower().contains(q)) return true;
  return false;
}

QStringList recordCategoryChoices(const QStringList &configured, const std::vector<Json> &scoped,
                                  const QString &categoryFilter) {
  QStringList out = configured;
  // The set removes duplicates and sorts the categories found only in entries; they follow the
  // configured ones, which keep their own order.
  std::set<QString> extra;
  for (const Json &e : scoped) {
    const QString c = fieldText(e, "category");
    if (!c.isEmpty() && !configured.contains(c)) extra.insert(c);
  }
  for (const QString &c : extra) out << c;
  // The active filter stays among the choices even when no entry in scope carries it, so the
  // selection does not vanish from its own list.
  if (!categoryFilter.isEmpty() && !out.contains(categoryFilter)) out << categoryFilter;
  return out;
}

// The start may not pass the end or today, whichever is earlier. An empty v sorts before any limit
// and stays empty.
QString clampRecordFrom(const QString &v, const QString &to, const QString &today) {
  const QString limit = !to.isEmpty() && to < today ? to : today;
  return v > limit ? limit : v;
}

// The cap at today comes first and the lift to `from` second, so `from` has the last word. An
// empty v means an open end and is not raised.
QString clampRecordTo(const QString &v, const QString &from, const QString &today) {
  QString out = v > today ? today : v;
  if (!from.isEmpty() && !out.isEmpty() && out < from) out = from;
  return out;
}

int clampOffset(int offset, int count) {
  // Pages hold 25 entries. With offset 50 and count 50 the last page starts at (49 / 25) * 25 =
  // 25; dividing count itself would give 50 again, an empty page.
  if (offset > 0 && offset >= count) return count == 0 ? 0 : ((count - 1) / 25) * 25;
  return offset;
}

// The offset counts from zero and has to lie below count: offset 25 of 26 entries reads "26–26 of
// 26".
QString pagerText(int offset, int count) {
  return QString::number(offset + 1) + u"–"_s + QString::number(std::min(offset + 25, count)) + u" of "_s +
         QString::number(count);
}

qint64 pointsOf(const Json &entry) {
  // bounded, so a total over many entries cannot wrap
  return entry.is_object() ? boundedInt(entry.value("points", Json())).value_or(0) : 0;
}

QString bulkDeleteMessage(int deleted, const QStringList &reasons, int failed) {
  QString out = QString::number(deleted) + u' ' + (deleted == 1 ? u"entry"_s : u"entries"_s) + u" deleted"_s;
  if (failed > 0) {
    out += u" · "_s + QString::number(failed) + u" not deleted"_s;
    // Many entries can fail for the same reason, so repeats and blanks are dropped and at most two
    // reasons are shown, as in "3 entries deleted · 2 not deleted: A; B".
    QStringList distinct;
    for (const QString &r : reasons)
      if (!r.isEmpty() && !distinct.contains(r)) distinct << r;
    if (!distinct.isEmpty()) out += u": "_s + distinct.mid(0, 2).join(u"; "_s);
  }
  return out;
}

QString bulkDeleteConsequence(const QString &title, const QString &pointsLabel, bool showPoints) {
  QString out = u"Each entry is removed permanently from the student's "_s + title.toLower() + u" record"_s;
  if (showPoints) out += u", and its "_s + pointsLabel.toLower() + u" no longer count"_s;
  return out + u". This cannot be undone."_s;
}

bool bulkDeleteNeedsTyping(int count, bool allMatching) { return allMatching || count > 25; }

// Case and surrounding blanks are ignored, so " delete " confirms too.
bool bulkDeleteConfirmed(const QString &typed) { return typed.trimmed().toUpper() == u"DELETE"_s; }

// The text after the last dot decides, in any case: "scan.old.PDF" is a PDF, and a name without a
// dot has no type.
std::optional<QString> contentTypeFor(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0) return std::nullopt;
  static const QHash<QString, QString> types{
      {u"pdf"_s, u"application/pdf"_s},
      {u"jpg"_s, u"image/jpeg"_s},
      {u"jpeg"_s, u"image/jpeg"_s},
      {u"png"_s, u"image/png"_s},
      {u"webp"_s, u"image/webp"_s},
      {u"doc"_s, u"application/msword"_s},
      {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
  };
  const auto it = types.find(fileName.mid(dot + 1).toLower());
  if (it == types.end()) return std::nullopt;
  return *it;
}

// Each extension offered here needs an entry in contentTypeFor, or attachmentProblem refuses the
// file after it was picked.
QStringList documentExtensions() { return {u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"doc"_s, u"docx"_s}; }

// A type without a branch here is refused, so a new entry in contentTypeFor needs one as well.
bool bytesMatchType(const QByteArray &bytes, const QString &mime) {
  if (mime == u"application/pdf"_s) return bytes.startsWith("%PDF-");
  if (mime == u"image/jpeg"_s) return bytes.startsWith("\xFF\xD8\xFF");
  if (mime == u"image/png"_s) return bytes.startsWith("\x89PNG\r\n\x1A\n");
  // The four bytes between the two marks hold a length that differs from file to file, so they are
  // skipped.
  if (mime == u"image/webp"_s) return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
  if (mime == u"application/msword"_s) return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  // a Word document of today is a zip archive
  if (mime.endsWith(u"wordprocessingml.document"_s)) return bytes.startsWith("PK\x03\x04");
  return false;
}

std::optional<QString> attachmentProblem(const QString &fileName, const QByteArray &bytes, std::optional<qint64> size) {
  // The size goes first because a file past the limit may arrive with its bytes unread, and the
  // later checks would then blame its content. Exactly 10485760 bytes still passes.
  if (size.value_or(bytes.size()) > maxAttachmentBytes) return u"That file is larger than 10 MB"_s;
  const std::optional<QString> type = contentTypeFor(fileName);
  if (!type) return u"Upload a PDF, a photo (JPG, PNG) or a Word file"_s;
  if (!bytesMatchType(bytes, *type))
    return u"That file is not the kind of file its name says; pick the PDF, photo or Word file itself"_s;
  return std::nullopt;
}

QString attachmentTitle(const QString &screenTitle, const QString &entryTitle, const QString &fileName) {
  const QString t = entryTitle.trimmed();
  // The entry's title is preferred and the file name stands in for a blank one: "Achievements"
  // with "Chess cup" gives "Achievement: Chess cup". The cut to 200 applies to the whole text,
  // prefix included.
  return QString(singularTitle(screenTitle) + u": "_s + (t.isEmpty() ? fileName : t)).left(200);
}

std::vector<Json> attachmentsOf(const Json &record) {
  std::vector<Json> out;
  if (!record.is_object()) return out;
  const auto it = record.find("attachments");
  if (it == record.end() || !it->is_array()) return out;
  for (const Json &a : *it)
    if (a.is_object()) out.push_back(a);
  return out;
}

QString documentDataUrl(const QString &data, const QString &fileType) {
  // Data that already is a data URL keeps its own type; anything else is taken to be base64 text
  // and gets the prefix.
  if (data.startsWith(u"data:"_s)) return data;
  return u"data:"_s + (fileType.isEmpty() ? u"application/octet-stream"_s : fileType) + u";base64,"_s + data;
}

} // namespace kavrel::students
