#pragma once
// One instance of every service facade, all on the one shared client.
#include "core/api/ai_api.h"
#include "core/api/analytics_api.h"
#include "core/api/auth_api.h"
#include "core/api/comm_api.h"
#include "core/api/erp_api.h"
#include "core/api/lms_api.h"
#include "core/api/payments_api.h"
#include "core/api/platform_api.h"
#include "core/api/reports_api.h"
#include "core/api/tenancy_api.h"
#include "core/api/tutoring_api.h"

namespace kavrel {

class KavrelApi {
public:
  explicit KavrelApi(ApiClient &client)
      : client(client), auth(client), tenancy(client), erp(client), comm(client), payments(client),
        analytics(client), reports(client), lms(client), ai(client), tutoring(client), platform(client) {}
  KavrelApi(const KavrelApi &) = delete;
  KavrelApi &operator=(const KavrelApi &) = delete;

  ApiClient &client;
  AuthApi auth;
  TenancyApi tenancy;
  ErpApi erp;
  CommApi comm;
  PaymentsApi payments;
  AnalyticsApi analytics;
  ReportsApi reports;
  LmsApi lms;
  AiApi ai;
  TutoringApi tutoring;
  PlatformApi platform;
};

} // namespace kavrel
