#pragma once
// The plain rules of the transport set-up wizard: the seven steps and their progress, the three
// master records (buses, drivers, stops) as form texts and stored data, and the bodies the
// routes, students and GPS steps send. Nothing here makes a request.
#include "core/values/json.h"
#include "features/transport/wizard_kit.h"

#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::hostel {

struct WizardStep {
  QString key, label, detail;
  bool done = false, optional = false;
};
inline constexpr int kWizardLast = 6;
// The seven steps, in their fixed order, with their progress over the lists.
std::vector<WizardStep> wizardSteps(const WizardLists &lists);
// Every required step before "golive" is done.
bool wizardReady(const std::vector<WizardStep> &steps);
// The first required step not done; the last step when there is none.
int firstOpenStep(const std::vector<WizardStep> &steps);
// The position of a step key, clamped into the steps (an unknown key is the first step).
int stepIndexOf(const QString &key);
int clampStep(int index);

// ---- buses, drivers and stops ----------------------------------------------------------------

enum class MasterKind { buses, drivers, stops };
struct MasterField {
  QString key, label, hint;
  bool numeric = false, optional = false, phone = false;
  // a number field keeps a typed point, so "4.5" is refused rather than read as 45
  bool keepsPoint = false;
};
struct MasterKindInfo {
  QString title, noun, module, intro;
  std::vector<MasterField> fields;
};
const MasterKindInfo &masterKind(MasterKind kind);
// The form's texts by field key, exactly as typed.
using FormValues = QHash<QString, QString>;
// The first problem of the form, or nothing; `editing` is the edited row's id.
std::optional<QString> masterProblem(MasterKind kind, const FormValues &form, const std::vector<Json> &rows,
                                     const std::optional<QString> &editing);
// The `data` to write; `stored` is the edited row's data (nothing while adding).
Json masterData(MasterKind kind, const FormValues &form, const std::optional<Json> &stored);
// The form's texts for editing a stored record.
FormValues masterForm(MasterKind kind, const Json &stored);
// The list row's title and subtitle (empty for none).
std::pair<QString, QString> masterLine(MasterKind kind, const Json &stored);

// ---- routes, students, GPS -------------------------------------------------------------------

struct WizardRouteForm {
  QString name, bus, driver, fare;
  std::vector<Json> stops; // each stop with every key it carries
  Json storedFare = nullptr; // the edited route's fare as stored (null while adding)
};
std::optional<QString> wizardRouteProblem(const WizardRouteForm &f);
// The phone of the first driver row named `driver`, with the stored blank as none.
Json driverPhoneOf(const std::vector<Json> &drivers, const QString &driver);
// The route body; `is_active` only when creating. The fare follows the route forms' one rule
// (transport::readFare): a fare left as it opened is sent as stored.
struct RouteBody {
  std::optional<Json> body;
  std::optional<QString> problem;
};
RouteBody wizardRouteBody(const WizardRouteForm &f, const Json &driverPhone, bool creating);
// Where the time picker starts for a stored time ("7:5" is 07:05; no ":" starts at 07:00).
std::pair<int, int> timeStart(const std::optional<QString> &text);
QString timeText(int hour, int minute);

// The GPS body of a route: the tracker (null when blank) and every stop with its position, or
// the sentence naming the first stop whose position does not read.
struct GpsBody {
  std::optional<Json> body;
  std::optional<QString> problem;
};
GpsBody gpsBody(const QString &device, const std::vector<Json> &stops, const std::vector<std::pair<QString, QString>> &positions);
// How many stops carry both a latitude and a longitude.
int placedStops(const std::vector<Json> &stops);

} // namespace kavrel::hostel
