// A few more one-to-one conversations between the demo accounts (the parent's thread with the
// teacher comes with the admissions seed), some still unread, so every role's list opens filled.
#include "seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// One message, placed in time by how long before the seeding moment it was sent, so a larger
// number is an older message.
struct Line {
  int from; // 0: the first person, 1: the second
  int minutesAgo;
  const char *body;
  bool read;
};

// Writes one conversation record, then a message record for each line, tied to it by
// conversation_id. If either role has no account, nothing is written. The list must hold at least
// one line and start with the oldest, because the first line sets when the conversation began.
void conversation(School &s, const QDateTime &now, const char *roleA, const char *roleB, std::initializer_list<Line> lines) {
  const QString a = s.userOfRole.value(QString::fromLatin1(roleA)), b = s.userOfRole.value(QString::fromLatin1(roleB));
  if (a.isEmpty() || b.isEmpty()) return;
  const QString id = newId();
  // Times are stored as UTC text of one fixed layout, so comparing them as text also orders them
  // by time.
  const auto at = [&](int minutesAgo) { return now.addSecs(-60LL * minutesAgo).toUTC().toString(Qt::ISODateWithMs); };
  const QString started = at(std::data(lines)[0].minutesAgo + 5);
  const Json c{{"id", str(id)}, {"user_a", str(a)}, {"user_b", str(b)}, {"created_at", str(started)}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, s.id, u"conversation"_s, jsonText(c), started, started});
  for (const Line &l : lines) {
    const QString sender = l.from == 0 ? a : b, when = at(l.minutesAgo);
    QSqlQuery q = s.db.run(u"SELECT full_name FROM users WHERE id = ?"_s, {sender});
    const QString name = q.next() ? q.value(0).toString() : QString();
    Json m{{"id", str(newId())}, {"conversation_id", str(id)}, {"sender_id", str(sender)}, {"sender_user_id", str(sender)},
           {"sender_name", str(name)}, {"body", l.body}, {"created_at", str(when)}};
    // A read message is marked read one minute after it was sent, so minutesAgo must be at least 1
    // to keep that out of the future. An unread one has no read_at key at all.
    if (l.read) m["read_at"] = str(at(l.minutesAgo - 1));
    // The record's id is taken back from the JSON, so the row and its data name the same message.
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {qstr(m["id"].get<std::string>()), s.id, u"message"_s, jsonText(m), when, when});
  }
}

} // namespace

void seedMessages(School &s, const QDateTime &now) {
  conversation(s, now, "principal", "teacher",
               {{0, 3 * 24 * 60, "Please share the Class 5 unit test results by Friday.", true},
                {1, 3 * 24 * 60 - 30, "Will do. Two papers are still being checked.", true},
                {0, 95, "Thanks. Can you also join the staff meeting at 3?", true}});
  conversation(s, now, "student", "principal",
               {{0, 26 * 60, "Sir, may our class put up the science exhibits in the hall?", true},
                {1, 25 * 60, "Yes, on Thursday after assembly.", false}});
  conversation(s, now, "principal", "parent", {{0, 6 * 24 * 60, "The annual day rehearsal starts at 9 on Saturday.", true}});
}

} // namespace kavrel::standin::seeding
