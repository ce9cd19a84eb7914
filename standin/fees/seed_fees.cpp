// The demo school's fees: the fee heads, a year's invoices for every student and the payments
// families have made so far, with one late-fee rule.
#include "fees/fee_store.h"
#include "records/desk_rows.h"
#include "service/seed_parts.h"

#include <QDateTime>

#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Builds the school's fee items, invoices and payments, then the settings, concessions, refunds
// and transport fees that go with them. seedFees collects invoices and payments in lists while it
// walks the students, writes them in batches, and only then calls the helpers that read them back.
// It shares s.draw with the rest of the seeding, so adding, dropping or moving a draw changes all
// the values drawn after it. seedRecentPayments is a later step: it needs the cheques in place,
// makes its choices from the loop index instead of the draw, and continues the receipt numbers.
QVariant none() { return QVariant(QMetaType::fromType<QString>()); }

struct Head {
  const char *name;
  const char *period;
  QDate due;
};

// Grade 5 gives (18000 + 7500) * 100 = 2550000 paise, 25500 rupees a term.
qint64 tuitionOf(int grade) { return (18000 + 1500 * qint64(grade)) * 100; } // per term, paise

// upi stands twice, which doubles its weight. seedRecentPayments also steps through this list by
// index, so reordering it changes the methods there.
const char *const methods[] = {"cash", "upi", "upi", "cheque", "card", "bank"};

} // namespace

// Concession types with a few awards this year, and refunds at each step of their road.
static void seedFeeAdjustments(School &s) {
  const QVariant year = s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? ORDER BY is_current DESC LIMIT 1"_s, {s.id});
  // Awards belong to a session, so a school without one gets no concession types, awards or
  // refunds from here.
  if (!year.isValid()) return;
  struct Type {
    const char *name, *code, *kind, *valueType;
    qint64 value, cap;
    bool approval;
    const char *about;
  };
  // Percent values are hundredths of a percent and fixed ones paise: 1000 is 10%, 5000 is 50% with
  // a cap of 20000 rupees, and 500000 fixed is 5000 rupees. A cap of 0 means none.
  const Type types[] = {{"Sibling Concession", "SIBLING", "sibling", "percent", 1000, 0, true, "Second and later children of one family"},
                        {"Staff Ward", "STAFFWARD", "staff_ward", "percent", 5000, 2000000, true, "Children of the school's staff"},
                        {"Merit Scholarship", "MERIT", "scholarship", "fixed", 500000, 0, true, "Top three of the annual examination"},
                        {"Sports Quota", "SPORTS", "other", "percent", 2500, 0, false, "State-level players"}};
  // Kept in the order of types, because the awards below choose their type by position.
  QStringList typeIds;
  for (const Type &t : types) {
    typeIds << newId();
    s.db.run(u"INSERT INTO fee_concessions (id, school_id, name, kind, value, needs_approval, is_active, description, code, value_type, "
             "max_amount) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"_s,
             {typeIds.last(), s.id, QString::fromLatin1(t.name), QString::fromLatin1(t.kind), t.value, t.approval ? 1 : 0,
              QString::fromLatin1(t.about), QString::fromLatin1(t.code), QString::fromLatin1(t.valueType), t.cap});
  }
  const QDate start = yearStart();
  QSqlQuery q = s.db.run(u"SELECT id FROM students WHERE school_id = ? ORDER BY admission_no LIMIT 40"_s, {s.id});
  // Statuses and reasons are matched by k, and the type by k % 4, so the three lists have to stay
  // in step. For k = 5 that is a withdrawn Staff Ward award with the reason "Family moved away".
  const char *const statuses[] = {"approved", "pending", "approved", "rejected", "pending", "withdrawn", "approved", "pending"};
  const char *const reasons[] = {"Elder sister in Class 8", "Mother teaches Mathematics", "First in the annual examination",
                                 "Not eligible this year", "Brother in Class 2", "Family moved away", "Topped the science olympiad",
                                 "District football team"};
  int n = 0;
  while (q.next() && n < 24) {
    // Of the first 40 students about 45 in 100 get an award, some 18 in all; 24 is only the
    // ceiling. The number is drawn for the skipped students too.
    if (s.draw.below(100) < 55) continue;
    const int k = n % 8;
    const QString status = QString::fromLatin1(statuses[k]);
    // Awards are a week apart: the first is created 10 days into the year, the second 17. An
    // approved one is approved two days after that.
    const QDate on = start.addDays(10 + 7 * n);
    s.db.run(u"INSERT INTO student_concessions (id, school_id, student_id, concession_id, academic_year_id, status, reason, "
             "approved_on, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {newId(), s.id, q.value(0), typeIds[k % typeIds.size()], year, status, QString::fromLatin1(reasons[k]),
              status == u"approved" ? QVariant(on.addDays(2).toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>()),
              QDateTime(on, QTime(11, 0), Qt::UTC).toString(Qt::ISODateWithMs)});
    ++n;
  }
  // refunds on fully paid annual fees of a few students
  QSqlQuery paid = s.db.run(u"SELECT id, student_id FROM invoices WHERE school_id = ? AND status = 'paid' AND title LIKE 'Annual Fee%' "
                            "ORDER BY seq LIMIT 6"_s,
                            {s.id});
  // The steps, ways and whys are read with the same index, one position for each refund, and the
  // loop's limit of 6 is their length.
  const char *const steps[] = {"requested", "approved", "paid", "rejected", "requested", "paid"};
  const char *const ways[] = {"bank", "cash", "upi", "cheque", "bank", "cash"};
  const char *const whys[] = {"Left the school in May", "Paid twice at the counter", "Transport not taken this year",
                              "Asked after the refund window", "Moved to another city", "Hostel seat given up"};
  // numbered advances only for paid refunds, so their numbers have no gaps: i = 2 becomes
  // RFD/2026/0001 and i = 5 becomes RFD/2026/0002.
  int i = 0, numbered = 0;
  while (paid.next() && i < 6) {
    const QString step = QString::fromLatin1(steps[i]);
    const QDate on = start.addDays(40 + 9 * i);
    const bool isPaid = step == u"paid";
    // Refunds of 3000 and 1500 rupees alternate, both below the 6000 of the annual fee they are
    // taken from. For i = 2 the request falls on day 58 of the year, the approval on day 59 and
    // the payment on day 61.
    s.db.run(u"INSERT INTO refunds (id, school_id, invoice_id, student_id, amount, method, reference, reason, status, refund_no, "
             "created_at, approved_on, paid_on) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {newId(), s.id, paid.value(0), paid.value(1), qint64(i % 2 ? 150000 : 300000), QString::fromLatin1(ways[i]),
              isPaid ? QVariant(QString(u"UTR"_s + QString::number(880000 + i))) : QVariant(QMetaType::fromType<QString>()),
              QString::fromLatin1(whys[i]), step,
              isPaid ? QVariant(QString(u"RFD/2026/"_s + QString::number(++numbered).rightJustified(4, u'0'))) : QVariant(QMetaType::fromType<QString>()),
              QDateTime(on, QTime(12, 0), Qt::UTC).toString(Qt::ISODateWithMs),
              step == u"approved" || isPaid ? QVariant(on.addDays(1).toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>()),
              isPaid ? QVariant(on.addDays(3).toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>())});
    ++i;
  }
}

// Transport fees per route and stop for this session, one for every session, and one linked
// to a fee item of its own; the school's own transport fee types beside the two fixed ones.
static void seedTransportFees(School &s, const QString &created) {
  // The first entry spells out std::pair because the bare braces after it take their type from it.
  for (const auto &[name, enabled] : {std::pair{"Bus Fee", true}, {"AC Bus Fee", true}, {"Shuttle Fee", false}})
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'fee-transport-fee-type', ?, ?, ?)"_s,
             {newId(), s.id, jsonText(Json{{"name", name}, {"enabled", enabled}}), created, created});
  // Made before the rows because the Forum Mall row stores this id as its feeItemId. The item
  // holds 1450000 paise and the row 14500 rupees, the same price in two units, so a change to one
  // needs the other.
  const QString linkedItem = newId();
  s.db.run(u"INSERT INTO fee_items (id, school_id, name, description, amount, created_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {linkedItem, s.id, u"AC Bus Fee — Route 2 · Koramangala / Forum Mall"_s, u"Transport, per term"_s, qint64(1450000), created});
  // Amounts here are rupees. The first and last rows price the same stop in two sessions, 9000
  // against 8500, so a lookup by route and stop alone would find both.
  const QList<Json> rows{
      Json{{"session", "2026-27"}, {"feeType", "Bus Fee"}, {"route", "Route 1 · Jayanagar"}, {"routeId", "route-1"},
           {"stoppage", "Ashoka Pillar"}, {"distance", 4}, {"amount", 9000}, {"enabled", true}},
      Json{{"session", "2026-27"}, {"feeType", "Bus Fee"}, {"route", "Route 1 · Jayanagar"}, {"routeId", "route-1"},
           {"stoppage", "Sony World Signal"}, {"distance", 7.5}, {"amount", 11000}, {"enabled", true}},
      Json{{"session", "2026-27"}, {"feeType", "AC Bus Fee"}, {"route", "Route 2 · Koramangala"}, {"routeId", "route-2"},
           {"stoppage", "Forum Mall"}, {"distance", 6}, {"amount", 14500}, {"enabled", true}, {"feeItemId", str(linkedItem)}},
      Json{{"session", "2026-27"}, {"feeType", "Van Fee"}, {"route", "Route 2 · Koramangala"}, {"routeId", "route-2"},
           {"stoppage", "Madiwala Market"}, {"distance", 0}, {"amount", 8000}, {"enabled", false}},
      Json{{"session", ""}, {"feeType", "Van Fee"}, {"route", "Route 1 · Jayanagar"}, {"routeId", "route-1"},
           {"stoppage", "Lalbagh West Gate"}, {"distance", 3}, {"amount", 7000}, {"enabled", true}},
      Json{{"session", "2025-26"}, {"feeType", "Bus Fee"}, {"route", "Route 1 · Jayanagar"}, {"routeId", "route-1"},
           {"stoppage", "Ashoka Pillar"}, {"distance", 4}, {"amount", 8500}, {"enabled", true}}};
  for (const Json &row : rows)
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'fee-transport-fee', ?, ?, ?)"_s,
             {newId(), s.id, jsonText(row), created, created});
}

// Students, sections and the transport desk rows have to be stored before this runs: the invoices
// are built from them, and a rider whose seat is not yet there would get no transport bill.
void seedFees(School &s) {
  ensureFeeTables(s.db);
  const QDate start = yearStart();
  const QString created = QDateTime(start, QTime(9, 0), Qt::UTC).toString(Qt::ISODateWithMs);
  // The ids are made up front because the invoices further down point at these items.
  const QString annualId = newId(), examId = newId(), transportId = newId(), tuitionId = newId();
  // These amounts are the items' list prices. Tuition is billed through tuitionOf and transport by
  // route fare, so an invoice may differ from its item. Only the annual fee has one due date for
  // the year; the rest leave it NULL.
  const QList<QVariantList> items{
      {annualId, s.id, u"Annual Fee"_s, u"Once a year, due in April"_s, qint64(600000), start.addDays(14).toString(Qt::ISODate), created},
      {tuitionId, s.id, u"Tuition Fee"_s, u"Per term; amount by class"_s, qint64(2400000), none(), created},
      {examId, s.id, u"Examination Fee"_s, u"Half-yearly and annual exams"_s, qint64(80000), none(), created},
      {transportId, s.id, u"Transport Fee"_s, u"School bus, per term"_s, qint64(900000), none(), created},
  };
  s.db.runMany(u"INSERT INTO fee_items (id, school_id, name, description, amount, due_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
               items);

  // class fees: an item per fee type and class, described by session and due month
  QList<QVariantList> classFees;
  // Monthly rates by the same formula as the tuition prices in seedFeeAdmin: class 6 gets (1500 +
  // 600) * 100 = 210000 paise. Lab fees start at class 6. The month named in each description
  // follows the due date beside it.
  for (int grade = 1; grade <= 12; ++grade) {
    const QString cls = u"Class "_s + QString::number(grade);
    classFees.append({newId(), s.id, QString(u"Tuition Fee — "_s + cls), u"Session 2026-27 · Due Apr"_s, qint64(1500 + 100 * grade) * 100,
                      QDate(start.year(), 4, 10).toString(Qt::ISODate), created});
    if (grade >= 6)
      classFees.append({newId(), s.id, QString(u"Lab Fee — "_s + cls), u"Session 2026-27 · Due Jul"_s, qint64(800) * 100,
                        QDate(start.year(), 7, 10).toString(Qt::ISODate), created});
  }
  s.db.runMany(u"INSERT INTO fee_items (id, school_id, name, description, amount, due_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
               classFees);
  for (const auto &[name, enabled] : {std::pair{"Tuition Fee", true}, {"Lab Fee", true}, {"Sports Fee", false}})
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'fee-class-fee-type', ?, ?, ?)"_s,
             {newId(), s.id, jsonText(Json{{"name", name}, {"enabled", enabled}}), created, created});

  // A student row carries only its section, so the grade that prices tuition is looked up through
  // this map.
  QHash<QString, int> gradeOf;
  for (const School::Section &sec : s.sections) gradeOf.insert(sec.id, sec.grade);
  // The order by admission number fixes which student uses which draws and how the invoices are
  // numbered.
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, section_id FROM students WHERE school_id = ? ORDER BY admission_no"_s, {s.id});
  struct Student {
    QString id, name, section;
  };
  QList<Student> students;
  while (q.next())
    students.append({q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed(), q.value(3).toString()});

  // Term 2 bills fall due 16 days after this, on 31 October.
  const QDate term2 = QDate(start.year(), 10, 15);
  QList<QVariantList> invoices, payments;
  // Both lambdas below advance these by reference: seq follows the order in which invoices are
  // raised, which later queries sort by, and receipts follows the order of payments.
  qint64 seq = 0, receipts = 0;
  // Only adds a row to the list; the caller has already put the paid amount on the invoice, so the
  // two figures must be the same.
  auto pay = [&](const QString &invoiceId, const QString &studentId, qint64 amount, const QDate &on) {
    const QString method = QString::fromLatin1(s.draw.pick(methods));
    QVariant reference = none();
    // Cash has no reference and takes no draw for one, so the number of draws a payment uses
    // depends on its method.
    if (method != u"cash") reference = QString(u"TXN"_s + QString::number(400000 + s.draw.below(600000)));
    const QString at = QDateTime(on, QTime(10 + s.draw.below(6), s.draw.below(60)), Qt::UTC).toString(Qt::ISODateWithMs);
    const QString receipt = u"RCP/2026/"_s + QString::number(++receipts).rightJustified(6, u'0');
    payments.append({newId(), s.id, invoiceId, studentId, receipt,
                     amount, method, reference, u"success"_s, at});
  };
  // share: how much of the invoice the family has paid, by a draw
  auto invoice = [&](const Student &st, const QString &itemId, const QString &title, qint64 amount, const QDate &due,
                     int paidPercent, int partialPercent) {
    const QString id = newId();
    qint64 paid = 0;
    // One roll decides the share. With 92 and 3, rolls 0 to 91 pay in full, 92 to 94 pay half and
    // 95 to 99 pay nothing. Half is cut down to whole rupees: 2550000 paise gives 1275000.
    const int roll = s.draw.below(100);
    if (roll < paidPercent) paid = amount;
    else if (roll < paidPercent + partialPercent) paid = (amount / 2 / 100) * 100;
    QString status = paid == 0 ? u"pending"_s : paid >= amount ? u"paid"_s : u"partial"_s;
    // Tried only when nothing was paid, so a cancelled invoice here never has a payment on it.
    if (paid == 0 && s.draw.chance(2)) status = u"cancelled"_s;
    invoices.append({id, s.id, st.id, st.name, itemId, title, amount, paid, status,
                     due.toString(Qt::ISODate), created, ++seq});
    // The payment falls between 11 days before the due date and the due date itself, so none of
    // these is late.
    if (paid > 0) pay(id, st.id, paid, due.addDays(-s.draw.below(12)));
  };
  // the transport fee is each seated rider's, at the monthly fare of her route, for the six
  // months of Term 2
  QHash<QString, qint64> fareOf, transportFee;
  // Routes are keyed by the id inside their data, which is what a seat's route_id refers to. A
  // route without a fare counts as 0.
  for (const DeskRow &route : deskRows(s.db, s.id, "transport_route"))
    fareOf.insert(qstr(route.data.value("id", std::string())), route.data.value("fare", qint64(0)));
  // Fares are in rupees: 1500 a month gives 1500 * 100 * 6 = 900000 paise. An unknown route gives
  // 0, which raises no bill below, and a second seat of one student replaces the first.
  for (const DeskRow &seat : deskRows(s.db, s.id, "transport_assignment"))
    transportFee.insert(qstr(seat.data.value("student_id", std::string())),
                        fareOf.value(qstr(seat.data.value("route_id", std::string()))) * 100 * 6);
  // The order of these calls sets both the invoice numbers and the draws each bill uses. Term 2
  // tuition has the lowest paid share, which leaves open invoices for the cheques and for
  // seedRecentPayments.
  for (const Student &st : students) {
    // A student whose section is not in the map is billed as grade 1.
    const int grade = gradeOf.value(st.section, 1);
    invoice(st, annualId, u"Annual Fee — 2026-27"_s, 600000, start.addDays(14), 92, 3);
    invoice(st, tuitionId, u"Tuition Fee — Term 1 2026-27"_s, tuitionOf(grade), QDate(start.year(), 4, 30), 86, 6);
    invoice(st, examId, u"Examination Fee — Half Yearly"_s, 80000, QDate(start.year(), 9, 10), 80, 0);
    invoice(st, tuitionId, u"Tuition Fee — Term 2 2026-27"_s, tuitionOf(grade), term2.addDays(16), 45, 15);
    if (transportFee.value(st.id) > 0)
      invoice(st, transportId, u"Transport Fee — Term 2 2026-27"_s, transportFee.value(st.id), term2.addDays(16), 50, 10);
  }
  // The placeholders follow the order in which the invoice lambda fills its row, so a new column
  // has to be added in both places.
  s.db.runMany(u"INSERT INTO invoices (id, school_id, student_id, student_name, fee_item_id, title, amount, amount_paid, status, "
               "due_date, created_at, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               invoices);
  s.db.runMany(u"INSERT INTO payments (id, school_id, invoice_id, student_id, receipt_no, amount, method, reference, status, "
               "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               payments);
  // the fee structure's heads that the period's fee run raises
  const Json setup{{"heads",
                    {{{"id", 1}, {"name", "Library Fee"}, {"category", "Facility"}, {"amount", 300}, {"freq", "Monthly"},
                      {"applies", "All Classes"}, {"mandatory", true}, {"dueIn", "5th of every month"}, {"active", true}},
                     {{"id", 2}, {"name", "Computer Lab Fee"}, {"category", "Academic"}, {"amount", 1500}, {"freq", "Quarterly"},
                      {"applies", "All Classes"}, {"mandatory", true}, {"dueIn", "5th of every month"}, {"active", true}},
                     {{"id", 3}, {"name", "Sports Kit"}, {"category", "Optional"}, {"amount", 1200}, {"freq", "One-time"},
                      {"applies", "All Classes"}, {"mandatory", false}, {"dueIn", "At event"}, {"active", true}}}},
                   {"plans", Json::array()}};
  s.db.run(u"INSERT INTO settings (school_id, key, value, updated_at) VALUES (?, 'fee_setup_config', ?, ?)"_s,
           {s.id, jsonText(setup), created});
  // The name repeats the number in afterDays, so change the two together.
  const Json rule{{"name", "Late fee after 15 days"}, {"amount", 10},     {"afterDays", 15},
                  {"mode", "per_day"},                {"applicable", Json::array({"Tuition Fee"})}, {"enabled", true}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'pay-late-fee-rule', ?, ?, ?)"_s,
           {newId(), s.id, jsonText(rule), created, created});
  // Has to follow the invoice insert, since the refunds select paid annual invoices. It also draws
  // from s.draw, so its place affects whatever is seeded later.
  seedFeeAdjustments(s);
  seedTransportFees(s, created);
  // this session's budgets of some income and expense heads
  const Json budgets{{"sessions",
                      {{"2026-27",
                        {{"heads",
                          {{"Income::Tuition Fee", 2400000}, {"Income::Transport Fee", 350000}, {"Expense::Salaries", 1800000},
                           {"Expense::Electricity", 180000}, {"Expense::Stationery", 40000}}},
                         {"updated_at", str(created)}}}}}};
  // Heads are keyed by side and name, as in "Income::Transport Fee", so one name can stand under
  // both income and expense.
  s.db.run(u"INSERT INTO settings (school_id, key, value, updated_at) VALUES (?, 'finance_budgets', ?, ?)"_s,
           {s.id, jsonText(budgets), created});
}

} // namespace kavrel::standin::seeding

namespace kavrel::standin::seeding {

// Settles up to 24 invoices, each with one payment for the whole remainder. It must run after the
// cheques are seeded, since the query leaves out invoices with a cheque still received or
// deposited. A NULL invoice_id among those cheques would make NOT IN match no row at all.
void seedRecentPayments(School &s, const QDate &today) {
  // the oldest open Term 2 tuition invoices, paid in full, a few a day back from today; one a
  // cheque on its way will pay is left to the cheque, or clearing it would pay it twice
  QSqlQuery q = s.db.run(u"SELECT id, student_id, amount, amount_paid FROM invoices WHERE school_id = ? "
                         "AND status IN ('pending', 'partial') AND title LIKE 'Tuition Fee — Term 2%' AND id NOT IN ("
                         "SELECT invoice_id FROM cheques WHERE status IN ('received', 'deposited')) ORDER BY seq LIMIT 24"_s,
                         {s.id});
  struct Open {
    QString id, student;
    qint64 amount, paid;
  };
  // The rows are copied out first, so the query is finished before the loop updates the invoices
  // it selected from.
  QList<Open> open;
  while (q.next())
    open.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong()});
  // Receipt numbers continue from the count of payments, which works because seedFees numbers its
  // own from 1 without gaps: after 1200 payments the next is RCP/2026/001201.
  qint64 receipts = s.db.scalar(u"SELECT COUNT(*) FROM payments WHERE school_id = ?"_s, {s.id}).toLongLong();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<QVariantList> payments;
  // three today (paid online when the office is shut), the rest one a working day before it
  const auto shut = [&](const QDate &d) {
    // Closed on Sundays and on every day of a closed range, its first and last days included.
    if (d.dayOfWeek() == Qt::Sunday) return true;
    for (const auto &[from, to] : s.closed)
      if (d >= from && d <= to) return true;
    return false;
  };
  // Carried from one pass to the next, so each payment after the third moves to the open day
  // before the last one. If today is a Tuesday with no closures, i = 3 falls on Monday and i = 4
  // on Saturday.
  QDate back = today;
  for (int i = 0; i < open.size(); ++i) {
    const Open &inv = open[i];
    if (i >= 3) {
      // Steps back at least one day, then on past shut days. Stopping at the start of the year
      // keeps the search from running on; the next pass goes below it and the check after this
      // ends the loop.
      do back = back.addDays(-1);
      while (shut(back) && back > yearStart());
    }
    const QDate on = back;
    // Zero only for the first three payments, set 10, 40 and 70 minutes before now. The max lifts
    // one that would fall before midnight to second i of today, and the min keeps it from passing
    // now.
    const int daysBack = int(on.daysTo(today));
    if (on < yearStart()) break;
    // today's payments were taken in the last hours; earlier ones in counter hours
    // (just after midnight they still fall today, in its first seconds)
    const QDateTime at = daysBack == 0 ? std::min(now, std::max(now.addSecs(-600 - 1800 * i), QDateTime(today, QTime(0, 0, i), Qt::UTC)))
                                       : QDateTime(on, QTime(9 + i % 6, (i * 17) % 60), Qt::UTC);
    // On a shut day only card and upi are used, as nobody is at the counter: upi, card, upi for
    // the first three. Otherwise the list is taken in turn.
    const char *method = shut(on) ? (i % 2 ? "card" : "upi") : methods[i % int(std::size(methods))];
    const QVariant reference = QString::fromLatin1(method) == u"cash" ? none() : QVariant(u"TXN"_s + QString::number(700100 + 37 * i));
    const QString receipt = u"RCP/2026/"_s + QString::number(++receipts).rightJustified(6, u'0');
    // Only the remainder is paid, so the payments on a part-paid invoice add up to its amount:
    // 2550000 with 1275000 already paid gives a payment of 1275000.
    payments.append({newId(), s.id, inv.id, inv.student, receipt, inv.amount - inv.paid, QString::fromLatin1(method), reference,
                     u"success"_s, at.toString(Qt::ISODateWithMs)});
    // The invoice is marked paid at once while its payment waits for the batch insert after the
    // loop, which also runs when the loop breaks early.
    s.db.run(u"UPDATE invoices SET amount_paid = amount, status = 'paid' WHERE id = ?"_s, {inv.id});
  }
  s.db.runMany(u"INSERT INTO payments (id, school_id, invoice_id, student_id, receipt_no, amount, method, reference, status, "
               "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               payments);
}

} // namespace kavrel::standin::seeding
