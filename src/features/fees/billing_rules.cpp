/*
 * Turns invoice records into what billing shows: a current status, money texts, filter results,
 * totals and export rows. billingStatus() derives the status from the stored one and the due date,
 * and the filter, facts and totals all go through it, so they agree for the same time.
 * BillingLookups links an invoice to its student, then the section, then the class, through maps
 * built in its setters. Load classes before sections, because section labels copy the class name
 * when they are built.
 */
#include "features/fees/billing_rules.h"

#include "core/values/platform_format.h"

#include "core/finance/money_text.h"
#include "core/finance/money_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

namespace kavrel::fees {

namespace {

// Accepts a bare date or a date with a time, of which the day is kept. Missing or unreadable text
// gives no date, so billingStatus() does not call such an invoice overdue.
std::optional<QDate> dueDateOf(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const QString t = text->trimmed();
  if (auto d = parseIsoDate(t)) return d;
  if (auto dt = parseIsoDateTime(t)) return dt->date();
  return std::nullopt;
}

QString idText(const Json &row, const char *key) { return finance::textAt(row, key); }

} // namespace

double moneyOf(const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

// Paid and cancelled stand whatever the date. Otherwise a due date before today wins, even over
// partial: an unpaid invoice due 10 April is pending on 10 April and overdue on 11 April. Any
// other stored status reads as pending.
QString billingStatus(const Invoice &invoice, const QDateTime &now) {
  const QString stored = invoice.status.toLower();
  if (stored == u"paid" || stored == u"cancelled") return stored;
  if (auto due = dueDateOf(invoice.dueDate); due && *due < now.date()) return u"overdue"_s;
  return stored == u"partial" ? u"partial"_s : u"pending"_s;
}

QString invoiceStatusLabel(const QString &status) {
  if (status.isEmpty()) return status;
  return status.left(1).toUpper() + status.mid(1);
}

// For display, not a key: the id "3f2a9c1d-77" gives "INV/3F2A9C1D", and ids that share their
// first eight characters give the same number.
QString invoiceNo(const QString &id) { return u"INV/"_s + id.left(8).toUpper(); }

// The part before the first em dash is the fee type: "Tuition Fee — April" gives "Tuition Fee". An
// ordinary hyphen does not split, and a title that starts with the dash is returned whole.
QString invoiceFeeType(const QString &title) {
  const QString head = title.section(QChar(0x2014), 0, 0).trimmed();
  return head.isEmpty() ? title : head;
}

QString inrWhole(double amount) {
  if (!std::isfinite(amount)) amount = 0;
  const QString sign = amount < 0 ? u"-"_s : QString();
  return sign + inrExact(std::round(std::fabs(amount)));
}

// The size is judged on the absolute value, so negative amounts are shortened too, with their sign
// kept in the figure. 12345678 is scaled to 1.23 Cr and 250000 to 2.50 L; below one lakh nothing
// is scaled.
QString compactMoney(double v) {
  if (!std::isfinite(v)) v = 0;
  const double a = std::fabs(v);
  if (a >= 1e7) return inrFigure(fixedText(v / 1e7, 2) + u" Cr"_s);
  if (a >= 1e5) return inrFigure(fixedText(v / 1e5, 2) + u" L"_s);
  return inrInnerSignUngrouped(v);
}

QString compactMoney(const Json &value) { return compactMoney(moneyOf(textOf(value))); }

// Works from the stored status alone, so partial and past-due invoices count as owing. It agrees
// with the "unpaid" filter, since billingStatus() returns paid or cancelled for exactly those
// stored values.
bool invoiceOwes(const Invoice &invoice) {
  const QString s = invoice.status.toLower();
  return s != u"paid" && s != u"cancelled";
}

const QStringList &defaultFeeTypes() {
  static const QStringList list{u"Tuition Fee"_s,     u"Admission Fee"_s, u"Annual Fee"_s,     u"Examination Fee"_s,
                                u"Library Fee"_s,     u"Transport Fee"_s, u"Development Fee"_s};
  return list;
}

// Section labels already built keep the old class names, so setSections() has to run again after
// this.
void BillingLookups::setClasses(const std::vector<Json> &classes) {
  classes_ = classes;
  className_.clear();
  for (const Json &c : classes_) className_.insert(idText(c, "id"), finance::storedAt(c, "name"));
}

void BillingLookups::setSections(const std::vector<Json> &sections) {
  sections_ = sections;
  sectionAt_.clear();
  sectionLabels_.clear();
  for (qsizetype i = 0; i < qsizetype(sections_.size()); ++i) {
    const Json &s = sections_[size_t(i)];
    const QString id = idText(s, "id");
    // The first section with an id wins in both maps, so its name and its label come from the same
    // record.
    if (!sectionAt_.contains(id)) sectionAt_.insert(id, i);
    if (!sectionLabels_.contains(id))
      sectionLabels_.insert(id, className_.value(idText(s, "class_id")) + u" · "_s + finance::storedAt(s, "name"));
  }
}

// studentAt_ holds positions in students_, so the two are replaced together. For a repeated id the
// first record is used.
void BillingLookups::setStudents(std::vector<StudentRecord> students) {
  students_ = std::move(students);
  studentAt_.clear();
  for (qsizetype i = 0; i < qsizetype(students_.size()); ++i)
    if (!studentAt_.contains(students_[size_t(i)].id)) studentAt_.insert(students_[size_t(i)].id, i);
}

// The pointer reaches into students_ and is good only until the next setStudents(). It is null
// when the invoice has no student id or the id is not among the loaded students, so callers have
// to test it.
const StudentRecord *BillingLookups::student(const Invoice &invoice) const {
  if (!invoice.studentId) return nullptr;
  const auto it = studentAt_.constFind(*invoice.studentId);
  return it == studentAt_.cend() ? nullptr : &students_[size_t(*it)];
}

QString BillingLookups::sectionName(const Invoice &invoice) const {
  const StudentRecord *s = student(invoice);
  if (!s || !s->sectionId) return {};
  const auto it = sectionAt_.constFind(*s->sectionId);
  return it == sectionAt_.cend() ? QString() : finance::storedAt(sections_[size_t(*it)], "name");
}

// Reads className_ at the time of the call, unlike klass(), which returns the label stored by
// setSections().
QString BillingLookups::classOnly(const Invoice &invoice) const {
  const StudentRecord *s = student(invoice);
  if (!s || !s->sectionId) return {};
  const auto it = sectionAt_.constFind(*s->sectionId);
  if (it == sectionAt_.cend()) return {};
  return className_.value(idText(sections_[size_t(*it)], "class_id"));
}

QString BillingLookups::klass(const Invoice &invoice) const {
  const StudentRecord *s = student(invoice);
  const QString section = s && s->sectionId ? *s->sectionId : QString();
  const auto it = sectionLabels_.constFind(section);
  return it == sectionLabels_.cend() ? u"—"_s : *it;
}

QString BillingLookups::admissionNo(const Invoice &invoice) const {
  const StudentRecord *s = student(invoice);
  return s ? s->admissionNo : QString();
}

std::vector<Fact> BillingLookups::facts(const Invoice &invoice, const QDateTime &now) const {
  const double amount = moneyOf(invoice.amount);
  const double paid = moneyOf(invoice.amountPaid);
  const QString adm = admissionNo(invoice);
  const StudentRecord *s = student(invoice);
  return {
      {u"Receipt For"_s, invoice.studentName.value_or(QString())},
      {u"Admission No"_s, s ? adm : u"—"_s},
      {u"Class"_s, klass(invoice)},
      {u"Fee Type"_s, invoiceFeeType(invoice.title)},
      {u"Invoice No"_s, invoiceNo(invoice.id)},
      {u"Amount"_s, inrWhole(amount)},
      {u"Paid"_s, inrWhole(paid)},
      {u"Balance"_s, inrWhole(amount - paid)},
      {u"Status"_s, invoiceStatusLabel(billingStatus(invoice, now))},
      {u"Due Date"_s, invoice.dueDate.value_or(u"—"_s)},
  };
}

// Lower case to match the lowered query in passesFilter(); the spaces keep neighbouring fields
// from running together.
QString BillingLookups::searchText(const Invoice &invoice) const {
  const StudentRecord *s = student(invoice);
  const QString section = s && s->sectionId ? *s->sectionId : QString();
  return (invoice.studentName.value_or(QString()) + u' ' + invoice.title + u' ' + invoiceNo(invoice.id) + u' ' +
          (s ? s->admissionNo : QString()) + u' ' + sectionLabels_.value(section, u"—"_s))
      .toLower();
}

QStringList BillingLookups::classNames() const {
  QStringList out;
  for (const Json &c : classes_)
    if (const QString n = finance::storedAt(c, "name"); !n.isEmpty()) out << n;
  return out;
}

// The set drops repeats, as several classes can each have a section "A", and sorts by character
// code, so "10" comes before "2".
QStringList BillingLookups::sectionNames() const {
  std::set<QString> names;
  for (const Json &s : sections_)
    if (const QString n = finance::storedAt(s, "name"); !n.isEmpty()) names.insert(n);
  return QStringList(names.begin(), names.end());
}

// Each filter that is set has to pass. Class, section, fee type and search are off when empty, but
// the status test is off only for "all"; an empty status would match no invoice.
bool passesFilter(const Invoice &invoice, const BillingLookups &look, const BillingFilter &f, const QDateTime &now) {
  if (f.status != u"all") {
    // The derived status is compared, so "pending" leaves out overdue invoices while "unpaid"
    // takes pending, partial and overdue alike.
    const QString status = billingStatus(invoice, now);
    if (f.status == u"unpaid") {
      if (status == u"paid" || status == u"cancelled") return false;
    } else if (status != f.status) {
      return false;
    }
  }
  if (!f.klass.isEmpty() && look.classOnly(invoice) != f.klass) return false;
  if (!f.section.isEmpty() && look.sectionName(invoice) != f.section) return false;
  if (!f.feeType.isEmpty() && invoiceFeeType(invoice.title) != f.feeType) return false;
  const QString query = f.search.trimmed().toLower();
  return query.isEmpty() || look.searchText(invoice).contains(query);
}

// Sums whole paise as integers, so no rounding error builds up over many invoices. Cancelled
// invoices still count in billed and collected.
BillingTotals billingTotals(const std::vector<Invoice> &invoices, const QDateTime &now) {
  BillingTotals t;
  qint64 billed = 0, collected = 0, overdue = 0, pending = 0;
  for (const Invoice &inv : invoices) {
    const qint64 amount = paiseOf(moneyOf(inv.amount));
    const qint64 paid = paiseOf(moneyOf(inv.amountPaid));
    billed += amount;
    collected += paid;
    const QString status = billingStatus(inv, now);
    if (status == u"overdue") {
      ++t.overdueCount;
      // An overpaid invoice adds nothing here, but its negative balance does lower pending: 1000
      // billed with 1200 paid and a past due date adds 0 to overdue and -200 to pending.
      overdue += std::max<qint64>(0, amount - paid);
    }
    // a cancelled invoice is no longer due, whatever it still shows as unpaid
    if (status != u"cancelled") pending += amount - paid;
  }
  t.billed = rupeesOf(billed);
  t.collected = rupeesOf(collected);
  t.overdueBalance = rupeesOf(overdue);
  t.pending = rupeesOf(pending);
  return t;
}

// Gives each type once, in sorted order, since many invoices share a fee type.
QStringList feeTypesOf(const std::vector<Invoice> &invoices) {
  std::set<QString> types;
  for (const Invoice &inv : invoices)
    if (const QString t = invoiceFeeType(inv.title); !t.isEmpty()) types.insert(t);
  return QStringList(types.begin(), types.end());
}

// The column order has to match exportRow(), which supplies its values by position.
QStringList exportHeader() {
  return {u"Student Name"_s, u"Adm No"_s,  u"Class"_s,   u"Fee Type"_s, u"Invoice No"_s,
          u"Amount"_s,       u"Paid"_s,    u"Balance"_s, u"Due Date"_s, u"Status"_s};
}

// Needs at least the ten entries that facts() returns, as the indexes are used unchecked.
QStringList exportRow(const std::vector<Fact> &f) {
  // the facts put Status before Due Date; the file has them the other way round
  return {f[0].second, f[1].second, f[2].second, f[3].second, f[4].second,
          f[5].second, f[6].second, f[7].second, f[9].second, f[8].second};
}

} // namespace kavrel::fees
