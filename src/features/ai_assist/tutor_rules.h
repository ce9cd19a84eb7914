#pragma once
// How a tutor profile of the tutoring service reads: its numbers, the directory's search,
// subject choices and row line, the profile's facts, review stars and the booking request.
#include "core/values/json.h"

#include <QDateTime>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::ai_assist {

using namespace Qt::StringLiterals;

QStringList tutorSubjects(const Json &tutor);
// The hourly rate when it reads as a number greater than 0.
std::optional<double> tutorRate(const Json &tutor);
QString tutorRateFigure(const Json &tutor); // "₹1,500/hr" or "On request"

// Every loaded tutor's subjects, each once, by character codes, after the "all" value "".
QStringList subjectFilterChoices(const std::vector<Json> &tutors);
std::vector<Json> visibleTutors(const std::vector<Json> &tutors, const QString &search, const QString &subject);
QString tutorLine(const Json &tutor); // "Maths · 4 yrs · 4.5 ★"
QStringList tutorFacts(const Json &tutor);
// "★" a review's rating times, rounded, within 0 to 5.
QString reviewStars(const Json &review);

struct BookingForm {
  QString tutorId;
  QString subject;
  QDateTime when; // local
  int durationMins = 60;
  QString mode;
  std::optional<QString> studentId;
  QString notes;
};
// The request body in the service's order; notes and the student only when there are any.
Json bookingBody(const BookingForm &form);
// The mode a booking starts at: "in_person" for an in-person tutor, else "online".
QString startingMode(const Json &tutor);
// 16:00 on the day after `now`.
QDateTime defaultBookingTime(const QDateTime &now);

} // namespace kavrel::ai_assist
