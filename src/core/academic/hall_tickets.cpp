/*
 * Turns ticket and paper JSON into the texts a hall ticket and its tile show. The identity block,
 * tile facts and paper rows read most values through ticketText, so a stored "null" does not reach
 * the reader as a word. Dates and times go through ticketDate and ticketTime, which give a dash
 * for input they can't use, so their callers need no checks of their own. The functions work on
 * their arguments and leave them unchanged.
 */
#include "core/academic/hall_tickets.h"

#include "core/academic/json_read.h"

#include <QRegularExpression>

namespace kavrel::academic {

// The comparison is exact: "null" becomes empty, but "NULL" or " null" is kept as text.
QString ticketText(const Json &ticket, const char *key) {
  const QString t = textAt(ticket, key);
  return t == u"null" ? QString() : t;
}

// The "Section " prefix is added only when there is a section, so that the line does not show the
// bare word.
QList<QPair<QString, QString>> ticketIdentity(const Json &ticket) {
  const QString section = ticketText(ticket, "section");
  return {{u"Candidate's Name"_s, ticketText(ticket, "student_name")},
          {u"Father's / Guardian's Name"_s, ticketText(ticket, "guardian_name")},
          {u"Roll Number"_s, ticketText(ticket, "roll_no")},
          {u"Registration Number"_s, ticketText(ticket, "admission_no")},
          {u"Course / Class"_s, ticketText(ticket, "class_name")},
          {u"Branch / Stream"_s, section.isEmpty() ? QString() : u"Section "_s + section},
          {u"Examination"_s, ticketText(ticket, "exam")},
          {u"Semester / Year"_s, ticketText(ticket, "semester")}};
}

QStringList ticketInstructions(const Json &ticket) {
  // Digits count as numbering only when a dot or bracket follows: "2) Bring a pen" becomes "Bring
  // a pen", while "10 minutes early" stays whole.
  static const QRegularExpression numbering(u"^\\s*\\d+[.)]\\s*"_s);
  QStringList out;
  const QString text = textAt(ticket, "instructions");
  for (QString line : text.split(u'\n')) {
    line.replace(numbering, QString()); // QRegularExpression with ^ matches once at the start
    line = line.trimmed();
    // A line that held only a number, such as "3.", is empty by now and is dropped. If no line
    // survives, the built-in ones below are used.
    if (!line.isEmpty()) out << line;
  }
  if (!out.isEmpty()) return out;
  return {u"Candidates must report at the exam center on or before the reporting time."_s,
          u"Carry this hall ticket along with a valid photo ID proof."_s,
          u"Mobile phones, smart watches and other electronic gadgets are strictly prohibited."_s,
          u"Follow all the instructions given by the invigilator."_s,
          u"No candidate will be allowed to leave the exam hall before the completion of the exam."_s,
          u"Any unfair means or misconduct will lead to disqualification."_s};
}

QString ticketDate(const Json &value) {
  const QString text = textOr(value);
  // A plain date is tried first, then a date with a time, of which only the date part is kept.
  std::optional<QDate> day = parseIsoDate(text);
  if (!day) {
    if (const auto at = parseIsoDateTime(text)) day = at->date();
  }
  if (!day || !day->isValid()) return u"—"_s;
  // Fixed English names keep the text the same under any device locale. Months run from 1 to 12,
  // hence the index minus one.
  static const char *months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  return QString::number(day->day()).rightJustified(2, u'0') + u' ' + QString::fromLatin1(months[day->month() - 1]) + u' ' +
         QString::number(day->year());
}

QString ticketTime(const Json &value) {
  const QString text = textOr(value);
  if (text.isEmpty() || text == u"null" || !text.contains(u':')) return u"—"_s;
  const QStringList parts = text.split(u':');
  bool ok = false;
  int hour = parts[0].toInt(&ok);
  if (!ok) hour = 0;
  // Maps 24-hour values to 1 to 12: 0 gives 12, 12 gives 12 and 13 gives 1. The inner + 12 keeps
  // the remainder from being negative when the hour is.
  const int shown = ((hour + 11) % 12 + 12) % 12 + 1;
  // Only the second part is used for minutes, so "13:05:00" shows as "01:05 PM" without its
  // seconds.
  return QString::number(shown).rightJustified(2, u'0') + u':' + parts.value(1) + (hour >= 12 ? u" PM"_s : u" AM"_s);
}

std::vector<Json> hallTicketsFor(const std::vector<Json> &tickets, const QString &admissionNo) {
  std::vector<Json> out;
  for (const Json &t : tickets)
    if (textAt(t, "admission_no") == admissionNo) out.push_back(t);
  return out;
}

QString ticketTileFacts(const Json &ticket) {
  QStringList parts;
  // Each part is added only when it has text, so the join leaves no stray separators.
  if (const QString roll = ticketText(ticket, "roll_no"); !roll.isEmpty()) parts << u"Roll "_s + roll;
  if (const QString reg = ticketText(ticket, "admission_no"); !reg.isEmpty()) parts << u"Reg "_s + reg;
  if (const QString cls = ticketText(ticket, "class_name"); !cls.isEmpty()) parts << cls;
  return parts.join(u" · "_s);
}

QStringList ticketTilePapers(const Json &ticket) {
  QStringList out;
  for (const Json &p : listOr(member(ticket, "papers")))
    out << textAt(p, "subject") + u" — "_s + ticketDate(member(p, "paper_date")) + u", "_s +
               ticketTime(member(p, "start_time"));
  return out;
}

QStringList ticketPaperColumns() {
  return {u"Subject"_s, u"Exam Date"_s, u"Exam Time"_s, u"Reporting Time"_s, u"Exam Center Code"_s, u"Exam Center"_s};
}

// The cells must stay in the order of ticketPaperColumns. The room fills the centre code column,
// and the school's name stands in when the ticket has no centre.
QStringList ticketPaperRow(const Json &paper, const Json &ticket, const QString &schoolName) {
  const QString room = ticketText(paper, "room");
  const QString centre = ticketText(ticket, "exam_center");
  return {textAt(paper, "subject"),
          ticketDate(member(paper, "paper_date")),
          ticketTime(member(paper, "start_time")) + u" – "_s + ticketTime(member(paper, "end_time")),
          ticketTime(member(paper, "reporting_time")),
          room.isEmpty() ? u"—"_s : room,
          centre.isEmpty() ? schoolName : centre};
}

// An inch is 25.4 mm or 72 points, so 10 mm is about 28.35 points.
double ticketGapPoints(double millimetres) { return millimetres * 72.0 / 25.4; }

} // namespace kavrel::academic
