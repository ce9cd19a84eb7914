#pragma once
// The student data migration pipeline as the client reads it: batch statuses and their labels,
// the step a batch is at and the steps it may take, the school's figures, the batches that need
// attention, the most common problem of refused rows, and when a batch may be deleted. Plain
// functions over the server's maps: none calls the server, keeps state or fails; missing or
// malformed members fall back to 0, empty text, empty lists or false.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel {

struct MigrationStage {
  QString key;
  QString label;
  QString hint;
  qint64 value = 0;
};

struct MigrationKpi {
  QString key;
  QString label;
  QString sub;
  qint64 value = 0;
};

struct MigrationActions {
  bool validate = false;
  bool approve = false;
  bool provision = false;
  bool retry = false;
  bool rollback = false;
};

struct MigrationProblem {
  QString text;
  qint64 rows = 0;
};

// A count as the pipeline's records hold it: numbers cut toward zero, text parsed as an
// integer, anything else 0.
qint64 migrationWhole(const Json &value);
// "1 row", "0 students".
QString migrationCount(const Json &count, const QString &noun);
QString migrationStatusLabel(const QString &status);
// The seven row stages, in pipeline order.
std::vector<MigrationStage> migrationPipeline(const std::optional<Json> &summary);
// Total batches, students imported, pending validation and failed rows.
std::vector<MigrationKpi> migrationKpis(const std::optional<Json> &summary, qint64 listedBatches);
// The first five batches with refused rows or the status "failed".
std::vector<Json> migrationAlerts(const std::vector<Json> &batches);
std::optional<MigrationProblem> migrationTopProblem(const std::vector<Json> &rows);
// The next of Upload File, Map Fields, Validate, Approve, Provision (0 to 4), or 5 when done.
int migrationStepOf(const std::optional<Json> &batch);
MigrationActions migrationActions(const std::optional<Json> &batch, const std::vector<Json> &rows);
// A retry of a provisioned batch provisions the corrected rows too.
bool migrationRetryProvisions(const Json &batch);
// "12 students and 1 past-session class record", or "".
QString migrationStillInSchool(const Json &impact);
bool migrationDeleteBlocked(const Json &impact);
// The file name without its last extension.
QString migrationBatchName(const QString &fileName);
// False only when the setting's value is an object whose "require_aadhaar" is exactly false.
bool migrationRequiresAadhaar(const std::optional<Json> &settingValue);

} // namespace kavrel
