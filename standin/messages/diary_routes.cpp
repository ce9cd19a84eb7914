// The staff side of the daily diary: one text per section and school day, written by the
// office or a teacher of the section, and kept with whom it was delivered to.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "home/bell.h"
#include "service/routes.h"
#include "service/row_rules.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Keeps diary entries as JSON in the records table under one kind, and answers the requests to
// list, write, change and delete them. Creating and updating check the body first, then refuse a
// second entry for the same section and day, then ring the bells and store their count as
// delivered. The office reaches every entry of the school. A teacher lists those of taught
// sections and their own, but changes only their own.
const QString diaryKind = u"diary"_s;

// A missing or null key gives an empty text, and a value that is not a string gives its JSON form,
// so the number 5 reads as "5".
QString textIn(const Json &j, const char *key) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

bool office(const Request &r) { return r.who().role == u"principal" || r.who().role == u"admin"; }

// The sections a teacher leads, assists, is assigned to or has periods in.
QSet<QString> taughtBy(Service &s, const Request &r) { return teacherSections(s.db, *r.who().schoolId, r.who().userId).taught; }

QString sessionName(Service &s, const QString &school) {
  return s.db.scalar(u"SELECT name FROM academic_years WHERE school_id = ? AND is_current = 1 LIMIT 1"_s, {school}).toString();
}

// Sends the entry to the section's pupils (a college batch's roll) and their parents, on their
// bells: what it was delivered to is the rows made.
qint64 sendDiary(Service &s, const Request &r, const QString &school, const QString &section, const QString &id,
                 const QString &date, const QString &diary, bool again) {
  const std::optional<college::SectionNames> names = college::sectionNames(s.db, school, section);
  const QString label = names ? QString(names->className + u' ' + names->name).trimmed() : QString();
  // The label is left out of the title when the section has no names. The bell carries only the
  // first 280 characters, with runs of white space made single, while the stored diary may hold
  // 5000. removeDiary later withdraws by the same kind and entry id.
  return bell::ring(s.db, school, bell::sectionFamilies(s.db, school, section),
                    {u"diary"_s, (again ? u"Diary updated"_s : u"Daily diary"_s) + (label.isEmpty() ? QString() : u" · "_s + label) +
                                     u" · "_s + dayInWords(date),
                     diary.simplified().left(280), id},
                    r.who().userId);
}

std::vector<std::pair<QString, Json>> stored(Service &s, const QString &school) {
  std::vector<std::pair<QString, Json>> out;
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ?"_s, {school, diaryKind});
  while (q.next()) out.emplace_back(q.value(0).toString(), jsonColumn(q.value(1)));
  // Later dates come first, and entries of one date go by creation time, latest first. Comparing
  // the texts gives time order because both are written year first with fixed widths.
  std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
    return textIn(a.second, "date") != textIn(b.second, "date") ? textIn(a.second, "date") > textIn(b.second, "date")
                                                                : textIn(a.second, "created_at") > textIn(b.second, "created_at");
  });
  return out;
}

// Teaching the section is not enough: a teacher who sees a colleague's entry in the list cannot
// change it.
bool mayChange(const Request &r, const Json &entry) { return office(r) || textIn(entry, "author_id") == r.who().userId; }

// Takes its own copy, so can_edit, which depends on who is asking, goes into the reply and not
// into the stored entry.
Json shown(const Request &r, Json entry) {
  entry["can_edit"] = mayChange(r, entry);
  return entry;
}

QString checkedDate(const Json &body) {
  const QString date = textIn(body, "date");
  // The ISO parser refuses impossible days such as 2025-02-30 but accepts a date with a time after
  // it, so the length must be exactly 10 as well. Clashes and sorting compare this text as it is.
  if (!QDate::fromString(date, Qt::ISODate).isValid() || date.size() != 10)
    invalid(422, u"The date is written yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "date"}});
  return date;
}

QString checkedText(const Json &body) {
  const QString diary = textIn(body, "diary").trimmed();
  if (diary.isEmpty()) invalid(422, u"Please write the daily diary."_s, u"missing_field"_s, Json{{"field", "diary"}});
  if (diary.size() > 5000) invalid(422, u"The diary can be at most 5000 characters."_s, u"invalid_field"_s, Json{{"field", "diary"}});
  return diary;
}

// The entry of the same section and day, other than `skip`.
void refuseClash(Service &s, const QString &school, const QString &section, const QString &date, const QString &skip) {
  // Section and date live inside the JSON, so all diary entries of the school are read and
  // compared here. An update passes its own id as skip, or saving an entry without moving its date
  // would clash with itself. The refusal carries the id of the entry found, so the caller can open
  // it.
  for (const auto &[id, e] : stored(s, school))
    if (id != skip && textIn(e, "section_id") == section && textIn(e, "date") == date)
      invalid(409, u"This class already has a diary for that day. Open it to update it."_s, u"diary_exists"_s,
              Json{{"existing_id", str(id)}});
}

Reply list(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // The office is not filtered, so its set stays empty. A teacher also keeps seeing entries they
  // wrote for a section they no longer teach.
  const QSet<QString> mine = office(r) ? QSet<QString>() : taughtBy(s, r);
  Json rows = Json::array();
  for (const auto &[id, e] : stored(s, school))
    if (office(r) || mine.contains(textIn(e, "section_id")) || textIn(e, "author_id") == r.who().userId) rows.push_back(shown(r, e));
  return {200, rows};
}

Reply createDiary(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString section = textIn(body, "section_id"), date = checkedDate(body), diary = checkedText(body);
  // a college's running batch is a section here, named by its programme
  const std::optional<college::SectionNames> names = college::sectionNames(s.db, school, section);
  if (!names) invalid(422, u"Choose a section of this school."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
  const QString className = names->className, sectionName = names->name;
  if (!office(r) && !taughtBy(s, r).contains(section)) fail(403, u"You can write the diary only for sections you teach."_s);
  return s.db.atomically([&] {
    // The check sits in the same atomic block as the insert, since it holds only as long as no
    // other entry for that section and day is written in between.
    refuseClash(s, school, section, date, {});
    const QString id = newId(), now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QSqlQuery who = s.db.run(u"SELECT full_name FROM users WHERE id = ?"_s, {r.who().userId});
    // Author, class, section and session names are copied as they are now, so a later renaming
    // leaves older entries unchanged. The bells are rung while this object is built, because their
    // count is one of its fields.
    Json entry{{"id", str(id)},
               {"section_id", str(section)},
               {"date", str(date)},
               {"diary", str(diary)},
               {"author", str(who.next() ? who.value(0).toString() : QString())},
               {"author_id", str(r.who().userId)},
               {"class_name", str(className)},
               {"section_name", str(sectionName)},
               {"session", str(sessionName(s, school))},
               {"delivered", sendDiary(s, r, school, section, id, date, diary, false)},
               {"created_at", str(now)}};
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, school, diaryKind, jsonText(entry), now, now});
    return Reply{201, shown(r, entry)};
  });
}

Json entryOr404(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, diaryKind, id});
  if (!q.next()) fail(404, u"No such diary entry."_s);
  return jsonColumn(q.value(0));
}

Reply updateDiary(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString date = checkedDate(body), diary = checkedText(body);
  return s.db.atomically([&] {
    Json entry = entryOr404(s, school, r.params[0]);
    if (!mayChange(r, entry)) fail(403, u"Only the writer or the principal can change this diary."_s);
    // The section comes from the stored entry and not from the body, so an update can move a diary
    // to another day but not to another section.
    refuseClash(s, school, textIn(entry, "section_id"), date, r.params[0]);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // an entry saved as it stands is not sent again, so its reach stays as it was
    const bool resent = textIn(entry, "date") != date || textIn(entry, "diary") != diary;
    // resent has already compared the old values, so these assignments must stay after it. Moving
    // an entry by one day with the text unchanged sends it again, and the new count replaces the
    // old one.
    entry["date"] = str(date);
    entry["diary"] = str(diary);
    entry["updated_at"] = str(now);
    if (resent) entry["delivered"] = sendDiary(s, r, school, textIn(entry, "section_id"), r.params[0], date, diary, true);
    s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
             {jsonText(entry), now, school, diaryKind, r.params[0]});
    return Reply{200, shown(r, entry)};
  });
}

Reply removeDiary(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json entry = entryOr404(s, school, r.params[0]);
  if (!mayChange(r, entry)) fail(403, u"Only the writer or the principal can delete this diary."_s);
  s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, diaryKind, r.params[0]});
  bell::withdraw(s.db, school, u"diary"_s, r.params[0]);
  return {200, Json{{"deleted", true}}};
}

} // namespace

void addDiaryRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/diary"_s, Access::school, [&s](const Request &r) { return list(s, r); });
  router.add("POST", u"/api/erp/diary"_s, Access::school, [&s](const Request &r) { return createDiary(s, r); });
  router.add("PATCH", u"/api/erp/diary/{}"_s, Access::school, [&s](const Request &r) { return updateDiary(s, r); });
  router.add("DELETE", u"/api/erp/diary/{}"_s, Access::school, [&s](const Request &r) { return removeDiary(s, r); });
}

} // namespace kavrel::standin
