// The family's documents of an invoice and of one payment's receipt: the whole document in one
// reply, laid out by the client as it comes. An invoice of a school registered for GST is a
// tax invoice with the GST of each line.
#include "college/college_desk.h"
#include "fees/fee_store.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDate>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

Json settingOf(Service &s, const QString &school, const QString &key) {
  QSqlQuery q = s.db.run(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s, {school, key});
  const Json value = q.next() ? jsonColumn(q.value(0)) : Json::object();
  return value.is_object() ? value : Json::object();
}

QString member(const Json &doc, const char *key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
}

// The school's particulars as its general settings give them, and its GST registration as the
// fee settings keep it: the one place the GST report reads too. Without GST switched on the
// invoice names no GSTIN.
Json schoolOf(Service &s, const QString &school) {
  const Json general = settingOf(s, school, u"general"_s), gst = settingOf(s, school, u"gst_settings"_s);
  QString name = member(general, "schoolName");
  if (name.isEmpty()) name = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString();
  const bool registered = gst.value("enabled", Json()) == true && !member(gst, "gstin").isEmpty();
  const QString legal = member(gst, "legal_name");
  Json out{{"name", str(name)}, {"legal_name", str(legal.isEmpty() ? name : legal)}, {"address", str(member(general, "address"))}};
  if (registered) {
    out["gstin"] = str(member(gst, "gstin"));
    out["state"] = str(member(gst, "state"));
    out["state_code"] = str(member(gst, "state_code"));
  } else {
    out["gstin"] = nullptr;
    out["state"] = str(member(general, "state"));
  }
  return out;
}

struct Tax {
  QString hsn;
  double rate = 0;
};

// The fee component an invoice is billed under, when it is a taxable one: the same rule the
// GST report applies (the component whose name the invoice's title starts with).
std::optional<Tax> taxOf(Service &s, const QString &school, const QString &title) {
  QSqlQuery c = s.db.run(u"SELECT name, hsn_sac, tax_rate FROM fee_components WHERE school_id = ? AND taxable = 1"_s, {school});
  std::optional<Tax> found;
  while (c.next())
    if (title.startsWith(c.value(0).toString())) found = Tax{c.value(1).toString(), c.value(2).toDouble()};
  return found;
}

qint64 daysLate(const QString &due, const QString &paidOn) {
  const QDate d = QDate::fromString(due.left(10), Qt::ISODate), p = QDate::fromString(paidOn.left(10), Qt::ISODate);
  if (!d.isValid() || !p.isValid()) return 0;
  return std::max<qint64>(0, d.daysTo(p));
}

// The academic year a bill of `day` belongs to: the school's year whose dates hold it, else the
// year it would be, starting in the month the school's years start (April when none is set).
QString periodLabelOf(Service &s, const QString &school, const QString &day) {
  const QVariant named = s.db.scalar(u"SELECT name FROM academic_years WHERE school_id = ? AND start_date <= ? AND end_date >= ? "
                                     "ORDER BY start_date DESC LIMIT 1"_s,
                                     {school, day, day});
  if (named.isValid() && !named.toString().trimmed().isEmpty()) return named.toString().trimmed();
  const QDate on = QDate::fromString(day, Qt::ISODate);
  if (!on.isValid()) return {};
  const QDate first = QDate::fromString(
      s.db.scalar(u"SELECT start_date FROM academic_years WHERE school_id = ? ORDER BY is_current DESC, start_date DESC LIMIT 1"_s, {school})
          .toString()
          .left(10),
      Qt::ISODate);
  const int startMonth = first.isValid() ? first.month() : 4;
  const int from = on.month() >= startMonth ? on.year() : on.year() - 1;
  if (startMonth == 1) return QString::number(from);
  return QString::number(from) + u"-"_s + QString::number((from + 1) % 100).rightJustified(2, u'0');
}

Reply invoiceDocument(Service &s, const Request &r) {
  if (auto college = college::deskInvoiceDocument(s.db, r)) return *college;
  const QString school = *r.who().schoolId;
  requireOwnInvoice(s.db, r.who(), r.params[0]);
  QSqlQuery q = s.db.run(u"SELECT title, amount, amount_paid, discount, fine, status, due_date, created_at, student_name, seq "
                         "FROM invoices WHERE school_id = ? AND id = ?"_s,
                         {school, r.params[0]});
  if (!q.next()) fail(404, u"Invoice not found."_s);
  const QString title = q.value(0).toString();
  const qint64 amount = q.value(1).toLongLong(), paid = q.value(2).toLongLong(), discount = q.value(3).toLongLong(),
               fine = q.value(4).toLongLong();
  const QString due = q.value(6).toString();
  const Json schoolDoc = schoolOf(s, school);
  const std::optional<Tax> rate = schoolDoc["gstin"].is_null() ? std::nullopt : taxOf(s, school, title);
  const bool tax = rate.has_value();
  const qint64 lineAmount = amount - fine;
  Json line{{"description", str(title)}, {"discount", rupeesJson(discount)}, {"amount", rupeesJson(lineAmount)}};
  qint64 taxTotal = 0;
  if (tax) {
    // the line amount includes the GST: taxable value plus half the rate central and half state
    const qint64 taxableValue = qint64(std::llround(double(lineAmount) / (1 + rate->rate / 100.0)));
    const qint64 half = (lineAmount - taxableValue) / 2;
    taxTotal = lineAmount - taxableValue;
    line["hsn_sac"] = rate->hsn.isEmpty() ? Json(nullptr) : Json(str(rate->hsn));
    line["taxable_value"] = rupeesJson(taxableValue);
    line["tax_rate"] = std::floor(rate->rate) == rate->rate ? Json(qint64(rate->rate)) : Json(rate->rate);
    line["cgst"] = rupeesJson(half);
    line["sgst"] = rupeesJson(taxTotal - half);
  }
  Json payments = Json::array();
  QSqlQuery p = s.db.run(u"SELECT id, receipt_no, created_at, method, reference, amount FROM payments "
                         "WHERE school_id = ? AND invoice_id = ? AND status = 'success' ORDER BY created_at, rowid"_s,
                         {school, r.params[0]});
  while (p.next())
    payments.push_back(Json{{"id", str(p.value(0).toString())},
                            {"receipt_no", str(p.value(1).toString())},
                            {"date", str(p.value(2).toString().left(10))},
                            {"method", str(p.value(3).toString())},
                            {"reference", textOrNull(p.value(4))},
                            {"days_late", daysLate(due, p.value(2).toString())},
                            {"amount", rupeesJson(p.value(5).toLongLong())}});
  Json doc{{"school", schoolDoc},
           {"tax_invoice", tax},
           {"invoice_no", str(invoiceNumber(q.value(9).toLongLong()))},
           {"issued_on", str(q.value(7).toString().left(10))},
           // the status every list of the invoice reads
           {"status", str(shownInvoiceStatus(q.value(5).toString(), due, QDate::currentDate()))},
           {"student_name", textOrNull(q.value(8))},
           // the billed period: the year its due date falls in, else its issue date
           {"period_label", str(periodLabelOf(s, school, (due.isEmpty() ? q.value(7).toString() : due).left(10)))},
           {"lines", Json::array({line})},
           {"fine", rupeesJson(fine)},
           {"tax_total", rupeesJson(taxTotal)},
           {"amount", rupeesJson(amount)},
           {"amount_paid", rupeesJson(paid)},
           {"balance", rupeesJson(std::max<qint64>(0, amount - paid))},
           {"payments", payments},
           {"terms", "Fees once paid are not refundable except as the school's refund policy allows. "
                     "A late fee applies after the due date."}};
  if (!due.isEmpty()) doc["due_date"] = str(due);
  return {200, doc};
}

Reply receiptDocument(Service &s, const Request &r) {
  if (auto college = college::deskReceipt(s.db, r)) return *college;
  const QString school = *r.who().schoolId;
  QSqlQuery p = s.db.run(u"SELECT invoice_id, receipt_no, created_at, method, reference, amount, status FROM payments "
                         "WHERE school_id = ? AND id = ?"_s,
                         {school, r.params[0]});
  if (!p.next()) fail(404, u"Receipt not found."_s);
  const QString invoiceId = p.value(0).toString();
  requireOwnInvoice(s.db, r.who(), invoiceId);
  QSqlQuery q = s.db.run(u"SELECT title, amount, due_date, student_name, seq FROM invoices WHERE school_id = ? AND id = ?"_s,
                         {school, invoiceId});
  if (!q.next()) fail(404, u"Receipt not found."_s);
  const QString at = p.value(2).toString();
  // what the bill had received up to and with this payment
  const qint64 toDate =
      s.db.scalar(u"SELECT COALESCE(SUM(amount), 0) FROM payments WHERE school_id = ? AND invoice_id = ? AND status = 'success' "
                  "AND (created_at < ? OR (created_at = ? AND id = ?))"_s,
                  {school, invoiceId, at, at, r.params[0]})
          .toLongLong();
  const qint64 total = q.value(1).toLongLong();
  const Json schoolDoc = schoolOf(s, school);
  Json doc{{"invoice",
            {{"title", str(q.value(0).toString())},
             {"invoice_no", str(invoiceNumber(q.value(4).toLongLong()))},
             {"student_name", textOrNull(q.value(3))},
             {"amount", rupeesJson(total)}}},
           {"school", {{"name", schoolDoc["name"]}, {"address", schoolDoc["address"]}}},
           {"amount", rupeesJson(p.value(5).toLongLong())},
           {"receipt_no", str(p.value(1).toString())},
           {"date", str(at.left(10))},
           {"method", str(p.value(3).toString())},
           {"paid_to_date", rupeesJson(toDate)},
           {"balance_after", rupeesJson(std::max<qint64>(0, total - toDate))},
           {"days_late", daysLate(q.value(2).toString(), at)},
           {"status", str(p.value(6).toString())}};
  if (!p.value(4).isNull() && !p.value(4).toString().isEmpty()) doc["transaction"] = str(p.value(4).toString());
  return {200, doc};
}

} // namespace

void addFeeDocumentRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/payments/invoices/{}/document"_s, members, [&s](const Request &r) { return invoiceDocument(s, r); });
  router.add("GET", u"/api/payments/receipts/{}/document"_s, members, [&s](const Request &r) { return receiptDocument(s, r); });
}

} // namespace kavrel::standin
