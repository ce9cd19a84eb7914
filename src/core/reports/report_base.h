#pragma once
// The base data of one report run (students with their classes and sections, and on request
// the academic years and fee items), the paged invoice and transaction readers, and the
// labels several reports share.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QHash>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>
#include <optional>
#include <vector>

namespace kavrel {
class KavrelApi;
}

namespace kavrel::reports {

struct ReportBase {
  std::vector<StudentRecord> students;
  std::vector<Json> years;
  std::vector<Json> feeItems;
  QHash<QString, Json> classesById;
  QHash<QString, Json> sectionsById;
  QHash<QString, StudentRecord> studentsById; // a later record with the same id wins

  static QCoro::Task<ReportBase> load(KavrelApi &api, bool years = false, bool feeItems = false);
  // Builds the indexes from lists already read.
  static ReportBase from(std::vector<StudentRecord> students, const std::vector<Json> &classes,
                         const std::vector<Json> &sections, std::vector<Json> years = {},
                         std::vector<Json> feeItems = {});

  std::optional<Json> yearByName(const QString &name) const;
  // "Class 5 A": the class name and the section name, trimmed.
  QString sectionLabelOf(const StudentRecord *student) const;
  QString classNameOf(const StudentRecord *student) const;
  std::optional<QString> feeItemIdByName(const QString &name) const;
  const StudentRecord *studentById(const QString &id) const;

private:
  const Json *sectionOf(const StudentRecord *student) const;
};

// Every invoice of the school, page after page (at most 50 pages of 100).
QCoro::Task<std::vector<Json>> rawInvoices(KavrelApi &api);
// The payment transactions of a date window, for one student when one is given.
QCoro::Task<std::vector<Json>> transactions(KavrelApi &api, QString from, std::optional<QString> studentId,
                                            QString to);

using ClassNamer = std::function<QString(const StudentRecord &)>;
ClassNamer classNamerOf(const std::vector<Json> &classes, const std::vector<Json> &sections);
QCoro::Task<ClassNamer> classNamer(KavrelApi &api);

// Filter loaders.
QCoro::Task<QStringList> studentsOfClass(KavrelApi &api, QString className);
QCoro::Task<QStringList> feeItemNames(KavrelApi &api, QString parent);

// "Student Name (A-104)", or the name alone without an admission number.
QString studentOptionLabel(const StudentRecord &student);
const StudentRecord *studentFor(const ReportBase &base, const QString &label);
// "1 student", "0 receipts".
QString plural(qsizetype n, const QString &word);
QString modeLabel(const QString &mode);
// "05 Mar 2024, 02:07 pm" in local time; a text that is not a date comes back unchanged.
QString dateTime(const QString &value);

} // namespace kavrel::reports
