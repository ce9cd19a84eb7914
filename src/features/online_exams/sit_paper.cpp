/*
 * Rules for sitting a paper, free of widgets and stored state: times become a deadline, a deadline
 * and a supplied time become the countdown, and an attempt's JSON becomes the answers map.
 */
#include "features/online_exams/sit_paper.h"

#include "core/academic/json_read.h"

namespace kavrel::online_exams {

using academic::textOr;

std::optional<QDateTime> paperDeadline(std::optional<qint64> durationMins, const Json &startedAt,
                                       const std::optional<QDateTime> &scheduledAt) {
  if (!durationMins || *durationMins <= 0) return std::nullopt;
  const qint64 secs = *durationMins * 60;
  std::optional<QDateTime> best;
  if (startedAt.is_string())
    if (auto t = parseIsoDateTime(textOf(startedAt))) best = t->addSecs(secs);
  // A late start shortens the sitting: with 60 minutes, an opening at 10:00 and a start at 10:20,
  // the two ends are 11:00 and 11:20, and 11:00 is returned.
  if (scheduledAt && scheduledAt->isValid()) {
    const QDateTime s = scheduledAt->addSecs(secs);
    if (!best || s < *best) best = s;
  }
  return best;
}

Countdown countdownAt(const QDateTime &deadline, const QDateTime &now) {
  const qint64 ms = now.msecsTo(deadline);
  // Tested in milliseconds, before rounding down to seconds: exactly at the deadline the text is
  // still "00:00 left", and one millisecond later it is "Time up".
  if (ms < 0) return {u"Time up"_s, KvTone::danger};
  const qint64 secs = ms / 1000;
  const QString text = QString::number(secs / 60).rightJustified(2, u'0') + u':' +
                       QString::number(secs % 60).rightJustified(2, u'0') + u" left"_s;
  return {text, secs < 300 ? KvTone::danger : KvTone::warn};
}

Answers restoredAnswers(const Json &attempt) {
  Answers out;
  const Json &answers = academic::member(attempt, "answers");
  if (!answers.is_object()) return out;
  for (auto it = answers.begin(); it != answers.end(); ++it) {
    bool ok = false;
    const qint64 n = textOr(it.value()).trimmed().toLongLong(&ok);
    // A value that is no whole number is dropped, which leaves its question unanswered.
    if (ok) out.insert(qs(it.key()), n);
  }
  return out;
}

QString handInQuestion(int answered, int total) {
  const QString tail = u"You cannot change your answers after this."_s;
  if (answered < total)
    return u"You have answered "_s + QString::number(answered) + u" of "_s + QString::number(total) + u". "_s + tail;
  return tail;
}

QString passMarkText(double passMarks) {
  if (auto whole = wholeNumber(passMarks); whole && double(*whole) == passMarks) return QString::number(*whole);
  return realText(passMarks);
}

} // namespace kavrel::online_exams
