#pragma once
// The rules of sitting an online paper: the attempt's deadline, the countdown's text and tone,
// the answers an attempt brings back, and the texts of the hand-in.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/online_exams/answer_saver.h"

#include <QDateTime>
#include <optional>

namespace kavrel::online_exams {

// The earlier of start + duration and scheduled opening + duration; none without a duration
// above 0 or without either time.
std::optional<QDateTime> paperDeadline(std::optional<qint64> durationMins, const Json &startedAt,
                                       const std::optional<QDateTime> &scheduledAt);

struct Countdown {
  QString text;
  KvTone tone;
};
// "07:05 left" (whole minutes, not hours), "Time up" past the deadline; danger under 5 minutes.
Countdown countdownAt(const QDateTime &deadline, const QDateTime &now);

// The attempt's `answers` whose values read as whole numbers.
Answers restoredAnswers(const Json &attempt);

QString handInQuestion(int answered, int total);
// 40.0 → "40", 37.5 → "37.5".
QString passMarkText(double passMarks);

} // namespace kavrel::online_exams
