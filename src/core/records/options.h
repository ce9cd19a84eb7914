#pragma once
// The option lists behind every select field, by source name, kept for the run until cleared,
// and the small label rules that go with them.
#include "core/values/json.h"
#include <cstdint>

#include <QFuture>
#include <QHash>
#include <QStringList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

struct LeaveType {
  QString code;
  QString name;
  bool operator==(const LeaveType &) const = default;
};

class Options {
public:
  static Options &instance();

  // Never fails: a failed load gives an empty list (and keeps nothing).
  QCoro::Task<QStringList> resolve(KavrelApi &api, QString source);
  // "Section X" labels of one class, never cached; a failed read raises ApiError.
  QCoro::Task<QStringList> sectionsInClass(KavrelApi &api, QString className);
  // Drops every list and every load in flight; loads already running are void.
  void clear();

  static bool isNeverCached(const QString &source);
  bool holds(const QString &source) const { return resolved_.contains(source); }

private:
  Options();
  QCoro::Task<QStringList> load(KavrelApi &api, QString source);
  QCoro::Task<QStringList> loadOnce(KavrelApi &api, QString source, std::uint64_t epoch);
  QCoro::Task<QStringList> resolveIn(KavrelApi &api, QString source);

  QHash<QString, QStringList> resolved_;
  QHash<QString, QFuture<QStringList>> inFlight_;
  std::uint64_t epoch_ = 0; // advanced by clear(); a load of an older epoch keeps nothing
};

// Rules beside the lists.
QString personName(const Json &record); // first and last name, empty parts left out
QString studentChoiceLabel(const Json &student);
QStringList classSectionLabels(const std::vector<Json> &classes, const std::vector<Json> &sections);
QString admissionSourceLabel(const QString &slug);
QStringList enquirySources(const std::vector<Json> &rows);
QString enquirySourceSlug(const QString &text);
QCoro::Task<std::vector<LeaveType>> leaveTypes(KavrelApi &api);
std::vector<LeaveType> leaveTypesFrom(const std::optional<Json> &setting);
QString leaveTypeCode(const QString &name);
// The id of the section a label names; nothing for an empty label. Raises FormProblem with
// the sentence when the label names no single section.
QCoro::Task<std::optional<QString>> resolveSectionId(KavrelApi &api, QString label, QString className = {});

} // namespace kavrel
