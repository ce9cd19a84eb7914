#include "fees/fee_store.h"

#include "college/college_store.h"

#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

void ensureFeeTables(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS fee_items (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, name TEXT NOT NULL, description TEXT,
      amount INTEGER NOT NULL, due_date TEXT, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL))"_s);
  db.run(uR"(CREATE TABLE IF NOT EXISTS invoices (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, student_id TEXT, student_name TEXT, fee_item_id TEXT,
      title TEXT NOT NULL, amount INTEGER NOT NULL, amount_paid INTEGER NOT NULL DEFAULT 0,
      discount INTEGER NOT NULL DEFAULT 0, fine INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL,
      due_date TEXT, created_at TEXT NOT NULL, seq INTEGER NOT NULL))"_s);
  db.run(uR"(CREATE TABLE IF NOT EXISTS payments (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, invoice_id TEXT NOT NULL, student_id TEXT,
      receipt_no TEXT NOT NULL, amount INTEGER NOT NULL, method TEXT NOT NULL, reference TEXT,
      status TEXT NOT NULL DEFAULT 'success', created_at TEXT NOT NULL))"_s);
  ensureFeeAdjustTables(db);
  db.run(u"CREATE INDEX IF NOT EXISTS invoices_by_school ON invoices (school_id, seq)"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS invoices_by_student ON invoices (school_id, student_id, seq)"_s);
  db.run(u"CREATE INDEX IF NOT EXISTS payments_by_invoice ON payments (invoice_id, created_at)"_s);
}

Json rupeesJson(qint64 paise) {
  if (paise % 100 == 0) return Json(paise / 100);
  return Json(double(paise) / 100.0);
}

void requireOwnInvoice(Db &db, const Claims &who, const QString &invoiceId) {
  if (who.role != u"student" && who.role != u"parent") return;
  const QVariant mine = db.scalar(
      u"SELECT 1 FROM invoices WHERE school_id = ? AND id = ? AND student_id IN ("
      "SELECT id FROM students WHERE user_id = ? UNION "
      "SELECT sg.student_id FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id WHERE g.user_id = ?)"_s,
      {*who.schoolId, invoiceId, who.userId, who.userId});
  if (!mine.isValid()) fail(404, u"Invoice not found."_s);
}

FeeTotals feeTotals(Db &db, const QString &schoolId) {
  FeeTotals t;
  // one school, or with none every school of the platform
  const QString scope = schoolId.isEmpty() ? u"1 = 1"_s : u"school_id = ?"_s;
  const QVariantList binds = schoolId.isEmpty() ? QVariantList{} : QVariantList{schoolId};
  t.collected = db.scalar(u"SELECT COALESCE(SUM(amount), 0) FROM payments WHERE "_s + scope + u" AND status = 'success'"_s, binds)
                    .toLongLong();
  QSqlQuery q = db.run(u"SELECT COALESCE(SUM(amount), 0), COALESCE(SUM(MAX(amount - amount_paid, 0)), 0), COUNT(*), "
                       "COALESCE(SUM(amount_paid >= amount), 0) FROM invoices WHERE "_s + scope + u" AND status <> 'cancelled'"_s,
                       binds);
  if (q.next()) {
    t.billed = q.value(0).toLongLong();
    t.outstanding = q.value(1).toLongLong();
    t.invoices = q.value(2).toLongLong();
    t.paid = q.value(3).toLongLong();
    t.pending = t.invoices - t.paid;
  }
  // a college bills its semesters in its own records
  QSqlQuery colleges = db.run(u"SELECT id FROM schools WHERE institution_type = 'college' AND ("_s +
                                  (schoolId.isEmpty() ? u"1 = 1"_s : u"id = ?"_s) + u")"_s,
                              binds);
  while (colleges.next()) {
    const college::CollegeFees c = college::collegeFees(college::load(db, colleges.value(0).toString()));
    t.billed += c.billed;
    t.collected += c.collected;
    t.outstanding += c.outstanding;
    t.invoices += c.invoices;
    t.paid += c.paid;
    t.pending += c.invoices - c.paid;
  }
  return t;
}

QString shownInvoiceStatus(const QString &stored, const QString &dueDate, const QDate &today) {
  const QDate due = QDate::fromString(dueDate.left(10), Qt::ISODate);
  return stored == u"pending" && due.isValid() && due < today ? u"overdue"_s : stored;
}

QString nextReceiptNo(Db &db, const QString &schoolId) {
  const qint64 n = db.scalar(u"SELECT COUNT(*) FROM payments WHERE school_id = ?"_s, {schoolId}).toLongLong() + 1;
  return u"RCP/2026/"_s + QString::number(n).rightJustified(6, u'0');
}

} // namespace kavrel::standin
