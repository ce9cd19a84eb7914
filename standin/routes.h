#pragma once
// The stand-in's areas; each adds its routes to the router.
#include "db.h"
#include "router.h"
#include "tokens.h"

namespace kavrel::standin {

// Holds references, not copies: both objects must exist before a Service is made and outlive its
// use.
struct Service {
  Db &db;
  Tokens &tokens;
};

void addAuthRoutes(Router &router, Service &service);
void addTenancyRoutes(Router &router, Service &service);
void addReferenceRoutes(Router &router, Service &service);
void addSettingsRoutes(Router &router, Service &service);
void addAttendanceRoutes(Router &router, Service &service);
void addRecordRoutes(Router &router, Service &service);
void addStoreRoutes(Router &router, Service &service);
void addSetupRoutes(Router &router, Service &service);
void addAdmissionRoutes(Router &router, Service &service);
void addTeacherRoutes(Router &router, Service &service);
// Parent-teacher meetings as a teacher keeps them (served under the office's paths).
Reply teacherMeetings(Service &s, const Request &r);
Reply teacherCreateMeeting(Service &s, const Request &r);
Reply teacherUpdateMeeting(Service &s, const Request &r);
void addHomeRoutes(Router &router, Service &service);
void addFeeRoutes(Router &router, Service &service);
void addExamRoutes(Router &router, Service &service);
void addPortalRoutes(Router &router, Service &service);
void addProfileRoutes(Router &router, Service &service);

// An area declared above gets its routes through this function only if it is also called here, so
// a new one needs both lines.
inline void addAllRoutes(Router &router, Service &service) {
  addAuthRoutes(router, service);
  addTenancyRoutes(router, service);
  addReferenceRoutes(router, service);
  addSettingsRoutes(router, service);
  addAttendanceRoutes(router, service);
  addRecordRoutes(router, service);
  addStoreRoutes(router, service);
  addSetupRoutes(router, service);
  addAdmissionRoutes(router, service);
  addTeacherRoutes(router, service);
  addHomeRoutes(router, service);
  addFeeRoutes(router, service);
  addExamRoutes(router, service);
  addPortalRoutes(router, service);
  addProfileRoutes(router, service);
}

// Office roles may change school data; families only read.
void requireStaff(const Claims &who);

} // namespace kavrel::standin
