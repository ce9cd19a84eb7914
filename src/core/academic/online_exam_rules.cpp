#include "core/academic/online_exam_rules.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"

#include <QLocale>

namespace kavrel::academic {

namespace {

bool submitted(const Json &attempt) { return textAt(attempt, "status") == u"submitted"; }

} // namespace

QString onlineExamStatusLabel(const Json &status) {
  if (status.is_null()) return {};
  const QString s = textOf(status);
  if (s == u"draft") return u"Draft"_s;
  if (s == u"scheduled") return u"Scheduled"_s;
  if (s == u"live") return u"Live"_s;
  if (s == u"completed") return u"Completed"_s;
  if (s == u"cancelled") return u"Cancelled"_s;
  return s;
}

QString fmtExamDateTime(const Json &value) {
  const QString text = textOr(value);
  if (text.isEmpty() || text == u"null") return u"Not scheduled"_s;
  auto dt = parseIsoDateTime(text);
  if (!dt) return u"—"_s;
  return dayTimeText(dt->toLocalTime());
}

QStringList onlineExamCsvColumns() {
  return {u"Title"_s,       u"Subject"_s,    u"Type"_s,      u"Scheduled"_s,    u"Duration (min)"_s,
          u"Total Marks"_s, u"Pass Marks"_s, u"Questions"_s, u"Participants"_s, u"Status"_s};
}

QStringList onlineResultColumns() { return {u"Roll"_s, u"Student"_s, u"Score"_s, u"Status"_s, u"Result"_s}; }

QList<QStringList> onlineExamCsvRows(const Json &exams, const QHash<QString, QString> &subjectNames) {
  QList<QStringList> rows;
  for (const Json &e : listOr(exams)) {
    auto subject = subjectNames.constFind(textAt(e, "subject_id"));
    rows.append({textAt(e, "title"), subject == subjectNames.constEnd() ? u"—"_s : *subject,
                 textAt(e, "exam_type") == u"quiz" ? u"Quiz"_s : u"Exam"_s,
                 fmtExamDateTime(member(e, "scheduled_at")), textAt(e, "duration_mins"),
                 textAt(e, "total_marks"), textAt(e, "pass_marks"), textAt(e, "num_questions"),
                 textAt(e, "participants", u"0"_s) + u'/' + textAt(e, "total_students", u"0"_s),
                 onlineExamStatusLabel(member(e, "status"))});
  }
  return rows;
}

QStringList onlineResultRow(const Json &attempt) {
  const bool done = submitted(attempt);
  return {textAt(attempt, "roll_no", u"—"_s), textAt(attempt, "student_name", u"—"_s),
          done ? textAt(attempt, "score") + u'/' + textAt(attempt, "max_score") : u"—"_s,
          done ? u"Submitted"_s : u"In progress"_s,
          done ? (isTrueAt(attempt, "passed") ? u"Pass"_s : u"Fail"_s) : u"—"_s};
}

OnlineResultTally onlineResultTally(const Json &attempts) {
  OnlineResultTally t;
  for (const Json &a : listOr(attempts)) {
    if (!submitted(a)) continue;
    ++t.submitted;
    if (isTrueAt(a, "passed")) ++t.passed;
  }
  t.failed = t.submitted - t.passed;
  return t;
}

QList<StatusMove> onlineExamStatusMoves(const QString &status) {
  const QString s = status.toLower();
  QList<StatusMove> moves;
  if (s == u"scheduled" || s == u"live") moves.append({u"Mark completed"_s, u"completed"_s});
  if (s == u"cancelled") moves.append({u"Reactivate"_s, u"scheduled"_s});
  if (s != u"completed" && s != u"cancelled") moves.append({u"Cancel"_s, u"cancelled"_s});
  return moves;
}

} // namespace kavrel::academic
