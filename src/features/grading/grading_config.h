#pragma once
// The school's grading configuration document ("grading_config"): its defaults, the reading
// of a stored copy, the merge before a write, the change snapshot, the four checks, the
// report-card sample, the grade-band copy for the exam grading scheme, and CSV in and out.
// Plain values in, new values out; nothing here talks to the server or throws on odd data.
#include "core/values/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::grading {

struct GradingAlert {
  bool passes = false;
  QString title;
  QString detail;
};

// The result switches, then the report-card switches, in the order the screen lists them.
const QStringList &resultSwitchLabels();
const QStringList &reportSwitchLabels();

Json gradingDefaults();
Json normaliseGradingDoc(const std::optional<Json> &stored);
QString gradingSnapshot(const Json &doc);
Json mergeGradingDoc(const Json &server, const Json &edited);
std::vector<GradingAlert> gradingAlerts(const Json &doc);
double weightTotal(const Json &doc);
bool bandsOverlap(const Json &grades);

// A figure as the screen reads it: numbers as they are, text parsed, anything else 0.
double gNum(const Json &value);
// The same kept as a JSON number: whole when the text was whole.
Json gNumValue(const Json &value);
QString fmtNum(const Json &value);
// The object rows of a list (copies); anything else gives an empty list.
Json rowsOf(const Json &value);
qint64 nextGradingId(const Json &doc);
// A switch is on only when its value is exactly true.
bool switchOn(const Json &section, const QString &label);
bool rowActive(const Json &row);

int previewAverage();
QStringList previewColumns(const Json &report);
QList<QStringList> previewRows(const Json &doc);
QString previewWeightageLine(const Json &doc);
std::optional<Json> bandFor(const Json &grades, double mark);
QString gradeFor(const Json &grades, double mark);
QString gpaFor(const Json &grades, double mark);

Json schemeBandsPayload(const Json &grades);
std::optional<Json> pickGradingScheme(const std::vector<Json> &schemes);
Json newGradingSchemeBody(const Json &bands);
Json updateGradingSchemeBody(const Json &bands);

QList<QStringList> gradingCsvRows(const Json &doc);
QString buildGradingCsv(const Json &doc);
Json parseGradeBandsCsv(const QString &text, qint64 firstId);

// A field's text of a row: missing and null give the empty text.
QString fieldText(const Json &row, const char *key);

} // namespace kavrel::grading
