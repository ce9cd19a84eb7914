// The demo school's fee administration: its fee components and their prices per class, a
// dozen cheques at each step of their road, and a few families' advance deposits. Nothing
// here takes a number from the shared draw, so the data seeded after it stays the same.
#include "fees/fee_store.h"
#include "service/routes.h"
#include "service/seed_parts.h"

#include <QDateTime>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// Fills the fee administration tables in four steps: components, their prices, cheques and advance
// deposits. Prices find their component through a map from code to id, so the components go in
// first. The school's session, classes, students and tuition invoices must already be stored,
// because the later steps select from them. Cheque and deposit dates are counted from today, so
// the demo looks equally recent whenever it is seeded, and the values come from fixed tables and
// loop counters.
void seedFeeAdmin(School &s) {
  ensureFeeAdminTables(s.db);
  // A null category or hsn is stored as NULL, not as an empty text. The rate is above zero only
  // where taxable is true.
  struct Component {
    const char *code, *name, *category;
    bool taxable;
    double rate;
    const char *hsn;
    bool refundable;
  };
  const Component components[] = {{"ANNUAL", "Annual Fee", "Academic", false, 0, nullptr, false},
                                  {"TUITION", "Tuition Fee", "Academic", false, 0, nullptr, false},
                                  {"EXAM", "Examination Fee", "Academic", false, 0, nullptr, false},
                                  {"TRANSPORT", "Transport Fee", "Transport", true, 18, "996412", true},
                                  {"KIT", "Uniform & Books", "Supplies", true, 12, nullptr, true},
                                  {"CAUTION", "Caution Deposit", nullptr, false, 0, nullptr, true}};
  // Lets price name a component by its code. A code that is not in the table would give an empty
  // id, so the two spellings have to agree.
  QHash<QString, QString> idOf;
  for (const Component &c : components) {
    const QString id = newId();
    idOf.insert(QString::fromLatin1(c.code), id);
    // is_active is 0 for CAUTION alone, which gives the demo one switched-off component.
    s.db.run(u"INSERT INTO fee_components (id, school_id, code, name, category, taxable, tax_rate, hsn_sac, refundable, is_active) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {id, s.id, QString::fromLatin1(c.code), QString::fromLatin1(c.name),
              c.category ? QVariant(QString::fromLatin1(c.category)) : QVariant(QMetaType::fromType<QString>()), c.taxable ? 1 : 0, c.rate,
              c.hsn ? QVariant(QString::fromLatin1(c.hsn)) : QVariant(QMetaType::fromType<QString>()), c.refundable ? 1 : 0,
              QString::fromLatin1(c.code) == u"CAUTION" ? 0 : 1});
  }
  // A string-typed null QVariant, bound as NULL; as a price's class it means every class.
  const QVariant noText(QMetaType::fromType<QString>());
  // Amounts are in paise. The section is left NULL, and is_active is not named, so the column's
  // default decides it.
  const auto price = [&](const char *code, const QVariant &klass, const char *frequency, qint64 paise, int dueDay, const char *late,
                         double lateValue, double cap, int grace) {
    s.db.run(u"INSERT INTO fee_structures (id, school_id, component_id, academic_year_id, class_id, section_id, frequency, amount, due_day, "
             "late_fee_type, late_fee_value, late_fee_cap, grace_days) VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?)"_s,
             {newId(), s.id, idOf.value(QString::fromLatin1(code)), s.yearId, klass, QString::fromLatin1(frequency), paise, dueDay,
              QString::fromLatin1(late), lateValue, cap, grace});
  };
  price("ANNUAL", noText, "YEARLY", 600000, 15, "none", 0, 0, 0);
  price("EXAM", noText, "HALF_YEARLY", 80000, 10, "fixed", 100, 0, 7);
  price("TRANSPORT", noText, "MONTHLY", 150000, 10, "per_day", 10, 300, 15);
  QSqlQuery classes = s.db.run(u"SELECT id, sort_order FROM classes WHERE school_id = ? ORDER BY sort_order"_s, {s.id});
  while (classes.next()) {
    const int grade = classes.value(1).toInt();
    // sort_order serves as the grade, and anything below 1 is priced as 1. Grade 5 pays (1500 +
    // 500) * 100 = 200000 paise, 2000 rupees a month.
    price("TUITION", classes.value(0), "MONTHLY", (1500 + 100 * qint64(std::max(grade, 1))) * 100, 10, "percent", 2, 0, 10);
  }

  // cheques against open invoices, one per student
  const QDate today = QDate::currentDate();
  // The title pattern relies on the titles seedFees gives its invoices. Grouping by student leaves
  // one open invoice for each, so with fewer than 12 such students fewer cheques are written.
  QSqlQuery open = s.db.run(u"SELECT id, student_id, amount - amount_paid FROM invoices WHERE school_id = ? AND status IN ('pending', 'partial') "
                            "AND title LIKE 'Tuition Fee%' GROUP BY student_id ORDER BY seq LIMIT 12"_s,
                            {s.id});
  struct Cheque {
    const char *status;
    int dated; // days from today
    const char *bank, *branch;
  };
  // Paired by position with the invoices selected above, so the row order decides which student
  // gets which cheque.
  const Cheque cheques[] = {{"received", -2, "State Bank of India", "MG Road"},  {"received", 0, "HDFC Bank", "Koramangala"},
                            {"received", 4, "ICICI Bank", nullptr},              {"received", 12, "Canara Bank", "Jayanagar"},
                            {"deposited", -5, "Axis Bank", "Indiranagar"},       {"deposited", -3, "State Bank of India", "Malleshwaram"},
                            {"cleared", -20, "Kotak Mahindra Bank", nullptr},    {"cleared", -15, "HDFC Bank", "Whitefield"},
                            {"bounced", -25, "Bank of Baroda", "BTM Layout"},    {"returned", -9, "Union Bank of India", nullptr},
                            {"received", -1, "Karnataka Bank", "Basavanagudi"},  {"deposited", -2, "Federal Bank", nullptr}};
  int n = 0;
  // The bound of 12 is the length of cheques and also the query's LIMIT; change the three
  // together.
  while (open.next() && n < 12) {
    const Cheque &c = cheques[n];
    const QDate dated = today.addDays(c.dated);
    const QString status = QString::fromLatin1(c.status);
    // a cheque for what is owed: one that clears never pays an invoice more than it asks
    const qint64 amount = open.value(2).toLongLong();
    // A cheque is deposited the day after its date and cleared two days after that: the one dated
    // 20 days ago is deposited 19 and cleared 17 days ago. Deposited ones are dated at least two
    // days back, so no deposit falls in the future. Only a cleared cheque has a receipt number,
    // such as RCP/2026/C0006 for n = 6, and only a bounced one a charge.
    s.db.run(u"INSERT INTO cheques (id, school_id, invoice_id, student_id, cheque_no, bank_name, branch, amount, cheque_date, status, "
             "deposited_on, cleared_on, receipt_no, bounce_reason, bounce_charge, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {newId(), s.id, open.value(0), open.value(1), QString::number(104211 + 37 * n), QString::fromLatin1(c.bank),
              c.branch ? QVariant(QString::fromLatin1(c.branch)) : noText, amount, dated.toString(Qt::ISODate), status,
              status == u"deposited" || status == u"cleared" || status == u"bounced" ? QVariant(dated.addDays(1).toString(Qt::ISODate)) : noText,
              status == u"cleared" ? QVariant(dated.addDays(3).toString(Qt::ISODate)) : noText,
              status == u"cleared" ? QVariant(QString(u"RCP/2026/C"_s + QString::number(n).rightJustified(4, u'0'))) : noText,
              status == u"bounced" ? QVariant(u"Insufficient funds"_s) : status == u"returned" ? QVariant(u"Paid by UPI instead"_s) : noText,
              qint64(status == u"bounced" ? 50000 : 0),
              // a post-dated cheque came in today, not on the day it bears
              QDateTime(std::min(dated, today), QTime(10, 0), Qt::UTC).toString(Qt::ISODateWithMs)});
    ++n;
  }

  // advance deposits of a few families, with what was spent from them
  QSqlQuery kids = s.db.run(u"SELECT id FROM students WHERE school_id = ? ORDER BY admission_no LIMIT 6 OFFSET 20"_s, {s.id});
  // Both counters run on across the students: seq numbers every entry, receipts the deposits
  // alone.
  qint64 seq = 0, receipts = 0;
  int k = 0;
  while (kids.next()) {
    const QString student = kids.value(0).toString();
    // Amounts are positive for every kind, so the kind tells whether money came in or went out.
    // Calls go from the oldest day to the newest within a student, which keeps seq in date order.
    const auto entry = [&](const char *kind, qint64 paise, int daysAgo, const char *about, const char *method, bool cancelled) {
      // Through string_view the text is compared; two char pointers would compare addresses.
      const bool deposit = std::string_view(kind) == "deposit";
      s.db.run(u"INSERT INTO imprest_entries (id, school_id, student_id, kind, status, amount, entry_date, description, method, reference, "
               "receipt_no, cancelled_reason, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"_s,
               {newId(), s.id, student, QString::fromLatin1(kind), cancelled ? u"cancelled"_s : u"posted"_s, paise,
                today.addDays(-daysAgo).toString(Qt::ISODate), about ? QVariant(QString::fromLatin1(about)) : noText,
                method ? QVariant(QString::fromLatin1(method)) : noText,
                deposit ? QVariant(QString(u"IMP/2026/"_s + QString::number(++receipts).rightJustified(4, u'0'))) : noText,
                cancelled ? QVariant(u"Entered twice"_s) : noText, ++seq});
    };
    // The first deposit grows with k and exceeds all that student's charges and refunds together.
    // For k = 0 the entries leave 500000 - 45000 - 12000 + 200000 = 643000 paise.
    entry("deposit", 500000 + 100000 * k, 60 - k, nullptr, k % 2 ? "upi" : "cash", false);
    entry("charge", 45000, 40 - k, "Science museum trip", nullptr, false);
    if (k % 2 == 0) entry("charge", 12000, 30 - k, "Art supplies", nullptr, k == 2);
    if (k == 3) entry("refund", 100000, 10, nullptr, "bank", false);
    if (k < 2) entry("deposit", 200000, 2 + k, nullptr, "cash", false);
    ++k;
  }
}

} // namespace kavrel::standin::seeding
