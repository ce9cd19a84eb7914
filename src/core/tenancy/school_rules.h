#pragma once
// The tenant schools of the platform console: the list's figures and filter, and the rules of
// provisioning a school (its web address, the first principal's temporary password and the
// request body), which the new-school sheet and the CSV import share.
#include "core/values/json.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <QString>
#include <vector>

namespace kavrel {

struct SchoolKpis {
  int total = 0;
  int active = 0;
  int suspended = 0;
  int archived = 0;
  int plans = 0;        // distinct non-empty plan texts, compared as they stand
  int unrecognised = 0; // statuses other than active, trial, due, suspended, archived
  bool operator==(const SchoolKpis &) const = default;
};
SchoolKpis schoolKpis(const std::vector<Json> &schools);

// The records passing the plan and status filters and the search, ordered by the sort key
// ("plan", "status", else "name"), ties by name.
std::vector<Json> schoolsFiltered(const std::vector<Json> &schools, const QString &plan, const QString &query,
                                  const QString &sort, const QString &status);

// The distinct non-empty values of `key`, in ascending text order.
QStringList schoolValuesOf(const std::vector<Json> &schools, const char *key);

// Lower case; runs of anything but a-z and 0-9 become one "-"; no "-" at either end.
QString schoolSlug(const QString &text);

// A capitalised word, "@" and twelve digits, drawn from the system's secure random source.
QString platformTempPassword();

struct SchoolProvision {
  QString address, adminEmail, adminName, city, name, password, phone, plan, slug, status;
  bool resetExisting = false;
};
Json schoolProvisionBody(const SchoolProvision &in);

// One data row of a school import file: each header (trimmed, lower-cased, white-space runs as
// "_") to the trimmed cell below it, empty when the row is short. A later duplicate header wins.
using SchoolCsvRecord = QHash<QString, QString>;
std::vector<SchoolCsvRecord> schoolCsvRecords(const QString &text);

// A record read as the provisioning request it becomes. `name` empty: the row is skipped;
// `request` none: the row has no valid principal e-mail.
struct SchoolImportRow {
  QString name;
  std::optional<SchoolProvision> request;
};
SchoolImportRow schoolImportRow(const SchoolCsvRecord &record, const QString &password);

// What an import did, collected row by row for its one summary and kept nowhere after it.
struct SchoolImportOutcome {
  QStringList imported, signIns, kept, failed;
  void accepted(const QString &name, const QString &email, const Json &reply);
  void refused(const QString &name, const QString &why);
  void withoutEmail(const QString &name);
  QString title(int named) const;
  QString text() const;
};

} // namespace kavrel

namespace kavrel {

// Each distinct non-empty role of the memberships with its count, largest first (ties keep the
// order in which they first appear).
std::vector<std::pair<QString, int>> roleBreakdown(const std::vector<Json> &members);
// A member row's title: the name, else the e-mail, else the user id (its first 8 characters and "…").
QString memberTitle(const Json &member);

} // namespace kavrel
