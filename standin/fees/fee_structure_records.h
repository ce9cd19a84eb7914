#pragma once
// The class fee structure console keeps its lines as records of kind "fee-structure"; they are
// the school's fee structures themselves, so the console and the fee screens read one store.
#include "service/routes.h"

namespace kavrel::standin::fee_structure_records {

inline constexpr auto kind = "fee-structure";

Reply list(Service &s, const Request &r);
Reply one(Service &s, const Request &r);
Reply create(Service &s, const Request &r);
Reply update(Service &s, const Request &r);
Reply remove(Service &s, const Request &r);

} // namespace kavrel::standin::fee_structure_records
