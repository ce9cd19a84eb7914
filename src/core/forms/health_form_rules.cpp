/*
 * Holds the decisions and texts behind the health, certificate, feedback and meeting screens as
 * plain functions without service calls. Checks return a sentence for the user, or nothing when
 * the values pass, and the caller has to stop on a sentence before building a body. Today's date
 * is handed in, not read here.
 */
#include "core/forms/health_form_rules.h"

#include "core/academic/json_read.h"
#include "core/forms/form_input.h"
#include "core/net/web_link.h"
#include "core/values/json.h"

#include <utility>
#include <vector>

namespace kavrel::forms {

namespace {

// One table feeds both the offered labels and the search for a code, so a new type belongs here; a
// staff type also needs adding to isStaffCertificate.
const std::vector<std::pair<QString, QString>> &certTypes() {
  static const std::vector<std::pair<QString, QString>> t{
      {u"bonafide"_s, u"Bonafide Certificate"_s},       {u"transfer"_s, u"School Leaving Certificate"_s},
      {u"character"_s, u"Character Certificate"_s},     {u"study"_s, u"Study Certificate"_s},
      {u"conduct"_s, u"Conduct Certificate"_s},         {u"migration"_s, u"Migration Certificate"_s},
      {u"provisional"_s, u"Provisional Certificate"_s}, {u"fee"_s, u"Fee / No Dues Certificate"_s},
      {u"attendance"_s, u"Attendance Certificate"_s},   {u"insurance"_s, u"Insurance Certificate"_s},
      {u"experience"_s, u"Experience Certificate"_s},   {u"salary"_s, u"Salary Certificate"_s}};
  return t;
}

} // namespace

const QStringList &certificateTypeLabels() {
  static const QStringList labels = [] {
    QStringList l;
    for (const auto &[code, label] : certTypes())
      l << label;
    return l;
  }();
  return labels;
}

// Codes are tried across the whole table before labels. Both "fee" and "Fee / No Dues Certificate"
// give "fee"; the match is exact, so "Fee" gives nothing.
std::optional<QString> certTypeCode(const QString &text) {
  for (const auto &[code, label] : certTypes())
    if (code == text) return code;
  for (const auto &[code, label] : certTypes())
    if (label == text) return code;
  return std::nullopt;
}

bool isStaffCertificate(const QString &code) { return code == u"experience"_s || code == u"salary"_s; }

QString classSectionText(const QString &className, const QString &sectionName) {
  QStringList parts;
  // An empty part takes its separator with it: "5" with an empty section gives "5", not "5 - ".
  for (const QString &p : {className.trimmed(), sectionName.trimmed()})
    if (!p.isEmpty()) parts << p;
  return parts.join(u" - "_s);
}

std::optional<QString> studentRecordProblem(const Json &values, const QString &noun) {
  if (formText(values, "student").isEmpty()) return u"Select a student."_s;
  if (formText(values, "title").isEmpty()) return u"Enter the "_s + noun + u"."_s;
  return std::nullopt;
}

Json studentRecordBody(const Json &values, const QString &kind, const QString &studentId, const QDate &today) {
  QString date = formText(values, "date");
  if (date.isEmpty()) date = isoDate(today);
  Json body = Json::object();
  body["kind"] = ss(kind);
  body["student_id"] = ss(studentId);
  body["title"] = ss(formText(values, "title"));
  // An empty category or note is left out of the body, not sent as empty text.
  if (const QString c = formText(values, "category"); !c.isEmpty()) body["category"] = ss(c);
  body["occurred_on"] = ss(date);
  if (const QString n = formText(values, "note"); !n.isEmpty()) body["note"] = ss(n);
  return body;
}

QString studentRecordSavedText(const QString &noun, const QString &studentName) {
  QString n = noun;
  if (!n.isEmpty()) n[0] = n[0].toUpper();
  return n + u" saved for "_s + studentName;
}

std::optional<QString> issueDateProblem(const QString &issued, const QDate &today) {
  if (issued.isEmpty()) return u"Choose the date of issue."_s;
  // This is a text comparison, which follows date order only while both sides are year-month-day
  // with leading zeros.
  if (issued > isoDate(today)) return u"The date of issue cannot be in the future."_s;
  return std::nullopt;
}

QString certificateIssuedText(const Json &reply, const QString &name) {
  // A reply that is not an object, or carries no number, still reads as issued, just without the
  // number.
  const QString number = reply.is_object() ? academic::textAt(reply, "certificate_no") : QString();
  if (number.isEmpty()) return u"Certificate issued for "_s + name + u"."_s;
  return u"Certificate "_s + number + u" issued for "_s + name + u"."_s;
}

// A row without a status counts as new.
bool isNewFeedback(const Json &row) { return academic::textAt(row, "status", u"new"_s) == u"new"_s; }

bool hasMeetingLink(const Json &row) {
  return isWebLink(academic::textAt(row, "meeting_url")) && academic::textAt(row, "status") != u"cancelled"_s;
}

} // namespace kavrel::forms
