/*
 * Gathers the service facades into one object, so a screen needs a single reference to reach them
 * all. The constructor hands the same client to every facade, so they share whatever state that
 * client holds.
 */
#pragma once
// One instance of every service facade and operation set, all on the one shared client.
#include "core/api/ai_api.h"
#include "core/api/ai_studio_ops.h"
#include "core/api/ai_teacher_ops.h"
#include "core/api/analytics_api.h"
#include "core/api/auth_api.h"
#include "core/api/board_api.h"
#include "core/api/comm_api.h"
#include "core/api/content_bank_api.h"
#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "core/api/lms_api.h"
#include "core/api/ops_api.h"
#include "core/api/payments_api.h"
#include "core/api/platform_api.h"
#include "core/api/reports_api.h"
#include "core/api/teacher_ops.h"
#include "core/api/tenancy_api.h"
#include "core/api/tutoring_api.h"

namespace kavrel {

class KavrelApi {
public:
  // The parameter hides the member of the same name, so the facades are built from the parameter
  // and not from the member.
  explicit KavrelApi(ApiClient &client)
      : client(client), auth(client), tenancy(client), erp(client), comm(client), payments(client),
        analytics(client), reports(client), lms(client), ai(client), tutoring(client), platform(client),
        family(client), teacher(client), contentBank(client), ops(client), aiStudio(client), aiTeacher(client),
        board(client) {}
  // Copying is barred, so there is one set of facades for each object built.
  KavrelApi(const KavrelApi &) = delete;
  KavrelApi &operator=(const KavrelApi &) = delete;

  // A reference, not an owned client: it must outlive this object.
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

  // Operation sets on the same client.
  FamilyApi family;
  TeacherApi teacher;
  ContentBankApi contentBank;
  OpsApi ops;
  AiStudioApi aiStudio;
  AiTeacherApi aiTeacher;
  BoardApi board;
};

} // namespace kavrel
