#pragma once
// The plain rules of hostel registration and bed allocation the hostel screens share: request
// paths and bodies, the session window, meal plans, the gender fit of a student to a room, the
// natural order of room numbers and the sentences of a registration. Nothing sends or keeps.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel::hostel {

struct MealPlan {
  QString name;
  double fee = 0;
};

QString registrationsPath(const QString &view);
QString cancelRegistrationPath(const QString &id);
QString vacatePath(const QString &allocationId);
QString shiftPath(const QString &allocationId);
inline constexpr const char *kAllocationsPath = "/api/erp/hostel/allocations";
inline constexpr const char *kRegistrationsPath = "/api/erp/hostel/registrations";

Json registrationBody(const QString &studentId, const QString &yearId, const QString &wantedFrom, const QString &roomType,
                      const QString &mealPlan, const QString &guardianName, const QString &guardianPhone,
                      const QString &notes);
struct AllocationArgs {
  QString studentId;
  QString roomId;
  int bedNo = 0;
  QString fromDate;
  QString mealPlan;
  double roomFee = 0;
  double messFee = 0;
};
Json allocationBody(const AllocationArgs &a);
Json shiftBody(const QString &roomId, int bedNo, const QString &onDate, double roomFee, double messFee);

// Text typed into a fee field as a number; 0 when it is none.
double chargeOf(const QString &typed);
// The first 10 characters of the value's text (a shorter text whole).
QString isoDay(const Json &value);
Json orNull(const QString &text);

// The session of the id, else the current one, else none.
std::optional<Json> sessionOf(const std::vector<Json> &sessions, const QString &id);
bool outsideSession(const std::optional<Json> &session, const QString &day);
QString sessionFrom(const std::optional<Json> &session, const QString &today);
bool sessionClosed(const std::optional<Json> &session, const std::vector<Json> &sessions, const QString &today);

QString registrationProblem(bool studentChosen, const QString &phone, const QString &wantedFrom,
                            const std::optional<Json> &session);
QString allocationFromProblem(const std::optional<Json> &session, const std::vector<Json> &sessions,
                              const QString &from, const QString &today);
QString allocationEndNote(const std::optional<Json> &session, bool closed);

std::vector<MealPlan> mealPlanChoices(const std::vector<Json> &records);
std::optional<MealPlan> findMealPlan(const std::vector<MealPlan> &plans, const Json &name);

bool studentFitsRoom(const std::optional<QString> &gender, const QString &forGender);
// "Any", "Boys" or "Girls".
QString genderLabel(const Json &forGender);
int compareRoomNo(const QString &a, const QString &b);

QString registrationBanner(const Json &registration);
QString registrationHint(const Json &registration);
QString registrationFeeLine(const Json &bed);
QString registrationBedLine(const Json &bed);

} // namespace kavrel::hostel
