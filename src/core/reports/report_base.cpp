/*
 * Joins students to their sections and classes for the report builders, and keeps the labels and
 * lookups that several reports share. load starts the reads together and hands the lists to from,
 * which fills the id indexes; the lookups then step from student to section to class. A missing
 * link gives an empty text or a null pointer instead of an error. Pointers from sectionOf,
 * studentById and studentFor point into the ReportBase itself, so it must outlive them and its
 * containers must not change meanwhile.
 */
#include "core/reports/report_base.h"

#include "core/api/kavrel_api.h"
#include "core/api/paging.h"
#include "core/finance/payment_texts.h"
#include "core/reports/report_cells.h"
#include "core/reports/report_erp.h"

namespace kavrel::reports {

namespace {

QString idOf(const Json &j) { return cellAt(j, "id"); }

// A later row with the same id replaces an earlier one, and rows without an id all share the empty
// key.
QHash<QString, Json> byId(const std::vector<Json> &rows) {
  QHash<QString, Json> out;
  for (const Json &row : rows)
    if (row.is_object()) out.insert(idOf(row), row);
  return out;
}

} // namespace

ReportBase ReportBase::from(std::vector<StudentRecord> students, const std::vector<Json> &classes,
                            const std::vector<Json> &sections, std::vector<Json> years,
                            std::vector<Json> feeItems) {
  ReportBase base;
  // Moved in before the indexing loop, which reads base.students because the parameter has been
  // emptied by then.
  base.students = std::move(students);
  base.years = std::move(years);
  base.feeItems = std::move(feeItems);
  base.classesById = byId(classes);
  base.sectionsById = byId(sections);
  for (const StudentRecord &s : base.students)
    base.studentsById.insert(s.id, s);
  return base;
}

QCoro::Task<ReportBase> ReportBase::load(KavrelApi &api, bool years, bool feeItems) {
  // All reads in flight together; each await below may rethrow the first failure.
  auto students = api.erp.allStudents();
  auto classes = api.erp.classes();
  auto sections = api.erp.sections();
  // A list that was not asked for leaves its optional empty and its vector in the base empty, so
  // yearByName or feeItemIdByName then finds nothing.
  std::optional<QCoro::Task<std::vector<Json>>> yearRead, itemRead;
  if (years) yearRead.emplace(api.erp.academicYears());
  if (feeItems) itemRead.emplace(api.payments.allFeeItems()); // a head past the first page still filters
  std::vector<StudentRecord> studentRows = co_await students;
  std::vector<Json> classRows = co_await classes;
  std::vector<Json> sectionRows = co_await sections;
  std::vector<Json> yearRows, itemRows;
  if (yearRead) yearRows = co_await *yearRead;
  if (itemRead) itemRows = co_await *itemRead;
  co_return from(std::move(studentRows), classRows, sectionRows, std::move(yearRows), std::move(itemRows));
}

std::optional<Json> ReportBase::yearByName(const QString &name) const {
  for (const Json &y : years)
    if (cellAt(y, "name") == name) return y;
  return std::nullopt;
}

const Json *ReportBase::sectionOf(const StudentRecord *student) const {
  // A student may have no section at all; that case and an unknown section id both end in null.
  if (!student || !student->sectionId) return nullptr;
  auto it = sectionsById.constFind(*student->sectionId);
  return it == sectionsById.constEnd() ? nullptr : &*it;
}

QString ReportBase::classNameOf(const StudentRecord *student) const {
  const Json *section = sectionOf(student);
  if (!section) return {};
  auto cls = classesById.constFind(cellAt(*section, "class_id"));
  return cls == classesById.constEnd() ? QString() : cellAt(*cls, "name");
}

QString ReportBase::sectionLabelOf(const StudentRecord *student) const {
  const Json *section = sectionOf(student);
  if (!section) return {};
  // Trimming covers a missing half: with an unknown class, " A" becomes "A".
  return QString(classNameOf(student) + u' ' + cellAt(*section, "name")).trimmed();
}

std::optional<QString> ReportBase::feeItemIdByName(const QString &name) const {
  // Without this check an empty name would match the first item that has no name.
  if (name.isEmpty()) return std::nullopt;
  for (const Json &item : feeItems)
    if (cellAt(item, "name") == name) return idOf(item);
  return std::nullopt;
}

const StudentRecord *ReportBase::studentById(const QString &id) const {
  auto it = studentsById.constFind(id);
  return it == studentsById.constEnd() ? nullptr : &*it;
}

QCoro::Task<std::vector<Json>> rawInvoices(KavrelApi &api) {
  co_return co_await erp::pagedRows(api.client, u"/api/payments/invoices?limit=100"_s);
}

// The texts are taken by value because the coroutine can be suspended after the caller's arguments
// are gone; the path function keeps its own copies for the later pages.
QCoro::Task<std::vector<Json>> transactions(KavrelApi &api, QString from, std::optional<QString> studentId,
                                            QString to) {
  // The paging parts come first, then the window and the student.
  const std::function<QString(qint64)> pathAt = [from, to, studentId](qint64 offset) -> QString {
    QStringList parts = {u"limit=100"_s, u"offset="_s + QString::number(offset)};
    if (!from.isEmpty()) parts << u"date_from="_s + encodeComponent(from);
    if (!to.isEmpty()) parts << u"date_to="_s + encodeComponent(to);
    if (studentId) parts << u"student_id="_s + encodeComponent(*studentId);
    return u"/api/payments/transactions?"_s + parts.join(u'&');
  };
  const PagedList list{pathAt};
  co_return co_await readWholeList(api.client, list);
}

// Flattens section to class name once, so naming a student is a single lookup. The returned
// function owns its copy of the table and does not need the two lists afterwards. A student
// without a section, or with an unknown one, gets an empty name.
ClassNamer classNamerOf(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  QHash<QString, QString> classNames, bySection;
  for (const Json &c : classes)
    classNames.insert(idOf(c), cellAt(c, "name"));
  for (const Json &s : sections)
    bySection.insert(idOf(s), classNames.value(cellAt(s, "class_id")));
  return [bySection](const StudentRecord &student) {
    return student.sectionId ? bySection.value(*student.sectionId) : QString();
  };
}

QCoro::Task<ClassNamer> classNamer(KavrelApi &api) {
  const std::vector<Json> classes = co_await api.erp.classes();
  const std::vector<Json> sections = co_await api.erp.sections();
  co_return classNamerOf(classes, sections);
}

QCoro::Task<QStringList> studentsOfClass(KavrelApi &api, QString className) {
  const ReportBase base = co_await ReportBase::load(api);
  QStringList out;
  for (const StudentRecord &s : base.students)
    if (className.isEmpty() || base.classNameOf(&s) == className) out << studentOptionLabel(s);
  co_return out;
}

// The unnamed parent value is ignored; it is there so that the function has the same shape as
// studentsOfClass and fits a filter's loader.
QCoro::Task<QStringList> feeItemNames(KavrelApi &api, QString) {
  const std::vector<Json> items = co_await api.payments.allFeeItems();
  QStringList out;
  for (const Json &item : items)
    if (QString name = cellAt(item, "name"); !name.isEmpty()) out << name;
  co_return out;
}

QString studentOptionLabel(const StudentRecord &student) {
  if (student.admissionNo.isEmpty()) return student.name();
  return student.name() + u" ("_s + student.admissionNo + u')';
}

// The way back from studentOptionLabel: labels are rebuilt and compared whole, so a change to the
// label format affects both. When two students share a label, the first in the list is returned.
const StudentRecord *studentFor(const ReportBase &base, const QString &label) {
  if (label.isEmpty()) return nullptr;
  for (const StudentRecord &s : base.students)
    if (studentOptionLabel(s) == label) return &s;
  return nullptr;
}

QString plural(qsizetype n, const QString &word) {
  return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

QString modeLabel(const QString &mode) { return paymentModeLabel(mode); }

QString dateTime(const QString &value) {
  auto parsed = parseIsoDateTime(value);
  if (!parsed) return value;
  const QDateTime local = parsed->toLocalTime();
  const QTime t = local.time();
  // Hours 0 and 12 both show as 12, so 00:05 gives "12:05 am" and 14:07 gives "02:07 pm".
  const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  return date(isoDate(local.date())) + u", "_s + QString::number(hour12).rightJustified(2, u'0') + u':' +
         QString::number(t.minute()).rightJustified(2, u'0') + (t.hour() < 12 ? u" am"_s : u" pm"_s);
}

} // namespace kavrel::reports
