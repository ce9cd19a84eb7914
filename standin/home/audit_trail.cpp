/*
 * Writes audit rows that keep the actor's email as it stood at the time, and offers helpers to
 * compare JSON and print paise amounts.
 */
#include "home/audit_trail.h"

#include "core/values/rupee_text.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kavrel::standin::audit {

using namespace Qt::StringLiterals;

namespace {

QVariant nullIfEmpty(const QString &text) { return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text); }

} // namespace

void record(Db &db, const QString &school, const Claims &who, const Event &event) {
  // An id that yields no email still gets its row, with a NULL actor.
  const QVariant email = db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {who.userId});
  db.run(u"INSERT INTO home_audit (id, school_id, action, summary, actor_email, created_at, entity_type, entity_id) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
         {newId(), school, event.action, nullIfEmpty(event.summary), email.isValid() ? email : QVariant(QMetaType::fromType<QString>()),
          QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), nullIfEmpty(event.entityType), nullIfEmpty(event.entityId)});
}

// Reparsing into plain nlohmann::json, which sorts object keys, makes key order irrelevant:
// {"a":1,"b":2} equals {"b":2,"a":1}, while array order still counts.
bool same(const Json &a, const Json &b) { return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump()); }

QString rupees(qint64 paise) { return inrExact(rupeesOf(paise)); }

} // namespace kavrel::standin::audit
