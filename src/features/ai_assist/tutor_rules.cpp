/*
 * Turns a tutor's JSON record into the texts, lists and numbers the tutor screens show, and a
 * filled booking form into a request body. The functions keep no state and read numbers through
 * their text form, so a figure sent as a string reads like a real number. The subject list feeds
 * the filter, the search and the one-line summary alike.
 */
#include "features/ai_assist/tutor_rules.h"

#include "core/academic/json_read.h"
#include "core/values/platform_format.h"

#include <algorithm>
#include <cmath>

namespace kavrel::ai_assist {

using academic::member;
using academic::textAt;

namespace {

// A numeric key read through its text form; missing or unreadable reads as 0.
double numberAt(const Json &row, const char *key) { return readNumber(textAt(row, key)).value_or(0); }

} // namespace

QStringList tutorSubjects(const Json &tutor) {
  QStringList out;
  for (const Json &s : academic::listOr(member(tutor, "subjects"))) out << textOf(s);
  return out;
}

// Zero and negative rates count as no rate, so the callers show their "on request" wording instead
// of a price of 0.
std::optional<double> tutorRate(const Json &tutor) {
  const std::optional<double> r = readNumber(textAt(tutor, "hourly_rate"));
  return r && *r > 0 ? r : std::nullopt;
}

QString tutorRateFigure(const Json &tutor) {
  const std::optional<double> r = tutorRate(tutor);
  return r ? platformInr(*r) + u"/hr"_s : u"On request"_s;
}

QStringList subjectFilterChoices(const std::vector<Json> &tutors) {
  QStringList all;
  for (const Json &t : tutors)
    for (const QString &s : tutorSubjects(t))
      if (!all.contains(s)) all << s;
  // The sort runs before the blank entry is added, which keeps "all" at index 0. Comparison is
  // case sensitive, so "Maths" and "maths" stay two choices and capitals sort first.
  std::stable_sort(all.begin(), all.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
  all.prepend(QString());
  return all;
}

std::vector<Json> visibleTutors(const std::vector<Json> &tutors, const QString &search, const QString &subject) {
  const QString q = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &t : tutors) {
    if (!q.isEmpty()) {
      QStringList parts{textAt(t, "display_name"), textAt(t, "headline"), textAt(t, "city")};
      parts << tutorSubjects(t);
      // The fields are joined with spaces before the search, so a query may span two of them:
      // headline "Physics coach" and city "Pune" match "coach pune".
      if (!parts.join(u' ').toLower().contains(q)) continue;
    }
    // The subject must equal an entry exactly; unlike the search, "Math" does not find "Maths".
    if (!subject.isEmpty() && !tutorSubjects(t).contains(subject)) continue;
    out.push_back(t);
  }
  return out;
}

QString tutorLine(const Json &tutor) {
  QStringList parts;
  if (const QStringList subjects = tutorSubjects(tutor); !subjects.isEmpty()) parts << subjects.first();
  if (const double years = numberAt(tutor, "experience_years"); years > 0)
    parts << QString::number(qint64(roundHalfAway(years))) + u" yrs"_s;
  if (numberAt(tutor, "rating_count") > 0) parts << fixedText(numberAt(tutor, "rating_avg"), 1) + u" ★"_s;
  return parts.join(u" · "_s);
}

QStringList tutorFacts(const Json &tutor) {
  QStringList facts;
  const std::optional<double> rate = tutorRate(tutor);
  facts << (rate ? platformInr(*rate) + u"/hr"_s : u"Rate on request"_s);
  if (const QString mode = platformTitleCase(textAt(tutor, "mode")); !mode.isEmpty()) facts << mode;
  if (numberAt(tutor, "experience_years") > 0) facts << textAt(tutor, "experience_years") + u" yrs experience"_s;
  if (const QString city = textAt(tutor, "city"); !city.isEmpty()) facts << city;
  const double count = numberAt(tutor, "rating_count");
  // A whole count prints without decimals, so 12 gives "(12)"; without ratings the average is left
  // out.
  if (count > 0)
    facts << u"★ "_s + fixedText(numberAt(tutor, "rating_avg"), 1) + u" ("_s +
             (count == std::floor(count) ? QString::number(qint64(count)) : realText(count)) + u")"_s;
  else facts << u"Not rated yet"_s;
  return facts;
}

QString reviewStars(const Json &review) {
  const QString t = textAt(review, "rating").trimmed();
  bool whole = false;
  double n = t.toLongLong(&whole);
  // A rating such as "4.5" is no whole number and is read again as a decimal, giving 5 stars. 7 is
  // cut to 5, -1 to 0, and unreadable text gives an empty string.
  if (!whole) n = readNumber(t).value_or(0);
  const int stars = int(std::clamp(roundHalfAway(n), 0.0, 5.0));
  return QString(stars, QChar(0x2605));
}

Json bookingBody(const BookingForm &f) {
  Json b = Json::object();
  b["tutor_profile_id"] = ss(f.tutorId);
  b["subject"] = ss(f.subject);
  QDateTime when = f.when;
  // Seconds are dropped, so 16:00:45 is sent as 16:00.
  when.setTime(QTime(when.time().hour(), when.time().minute()));
  b["scheduled_at"] = ss(utcStamp(when));
  b["duration_mins"] = f.durationMins;
  // Any mode other than "in_person" goes out as "online", so the body carries one of these two
  // values.
  b["mode"] = ss(f.mode == u"in_person" ? u"in_person"_s : u"online"_s);
  if (f.studentId && !f.studentId->isEmpty()) b["student_id"] = ss(*f.studentId);
  if (const QString notes = f.notes.trimmed(); !notes.isEmpty()) b["notes"] = ss(notes);
  return b;
}

QString startingMode(const Json &tutor) { return textAt(tutor, "mode") == u"in_person" ? u"in_person"_s : u"online"_s; }

// At 09:00 on 5 March this gives 6 March, 16:00.
QDateTime defaultBookingTime(const QDateTime &now) { return QDateTime(now.addSecs(24 * 3600).date(), QTime(16, 0)); }

} // namespace kavrel::ai_assist
