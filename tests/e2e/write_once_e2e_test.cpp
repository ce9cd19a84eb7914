// One write of each area, sent through the shared write path as its screen sends it, with the
// reply of the first press lost: the second press gets the record the first one made. (The
// voucher form and the bulk fee form are driven as a user would in their own road tests.)
#include "core/net/once_key.h"
#include "core/values/clock.h"
#include "e2e/standin_fixture.h"
#include "e2e/switchable_transport.h"

#include <functional>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class WriteOnceE2e : public StandinTest {};

TEST_F(WriteOnceE2e, EachAreasWriteIsStoredOnceWhenPressedAgain) {
  struct Write {
    QByteArray method;
    QString path;
    Json body;
  };
  struct Case {
    const char *name;
    const char *role;
    // Called after the sign-in, so the lookups inside see what that case's role may read.
    std::function<Write(ApiClient &)> make;
  };
  const auto firstItem = [](ApiClient &c, const QString &path, const std::function<bool(const Json &)> &fits) {
    for (const Json &j : ApiClient::items(test::run(c.get(path))))
      if (fits(j)) return j;
    // ADD_FAILURE rather than FAIL, because FAIL returns nothing and this lambda must return a
    // record.
    ADD_FAILURE() << "nothing fits in " << path.toStdString();
    return Json::object();
  };
  const auto owing = [&](ApiClient &c) {
    return firstItem(c, u"/api/payments/invoices?limit=100"_s, [](const Json &j) {
      const QString st = qs(j.value("status", ""));
      // More than 100 must still be owed, so that the cheque of 100 and the discount of 50 both
      // fit: 1000 with 899 paid is taken, 1000 with 900 paid is not.
      return (st == u"unpaid" || st == u"partial") && j.value("amount", 0.0) > j.value("paid_amount", 0.0) + 100;
    });
  };
  const QString today = Clock::today().toString(Qt::ISODate);
  const Case cases[] = {
      {"imprest deposit", "principal",
       [&](ApiClient &c) {
         const Json student = firstItem(c, u"/api/erp/students?limit=5"_s, [](const Json &) { return true; });
         return Write{"POST", u"/api/payments/imprest/"_s + textOf(student["id"]),
                      Json{{"kind", "deposit"}, {"amount", 500}, {"method", "cash"}, {"description", "Tuck shop"}}};
       }},
      {"cheque entry", "principal",
       [&](ApiClient &c) {
         return Write{"POST", u"/api/payments/cheques"_s,
                      Json{{"invoice_id", owing(c)["id"]}, {"cheque_no", "448812"}, {"bank_name", "State Bank"},
                           {"amount", 100}, {"cheque_date", ss(today)}}};
       }},
      {"bulk discount", "principal",
       [&](ApiClient &c) {
         return Write{"POST", u"/api/payments/invoices/"_s + textOf(owing(c)["id"]) + u"/discount"_s,
                      Json{{"amount", 50}, {"reason", "Bulk discount"}}};
       }},
      {"capital expenditure", "principal",
       [&](ApiClient &) {
         // Going back three months puts January to March in the year that began the April before:
         // 15 February 2025 becomes November 2024 and gives 2024-04-01, while 1 April 2025 becomes
         // 1 January 2025 and gives 2025-04-01.
         return Write{"POST", u"/api/erp/capex"_s,
                      Json{{"fy_start", ss(QDate(Clock::today().addMonths(-3).year(), 4, 1).toString(Qt::ISODate))},
                           {"title", "Science lab benches"}, {"category", "lab"}, {"priority", "high"},
                           {"funding", "own_funds"}, {"est_cost", 85000}}};
       }},
      {"account", "principal",
       [&](ApiClient &) {
         return Write{"POST", u"/api/erp/ledger/accounts"_s,
                      Json{{"code", "4990"}, {"name", "Quiz hall income"}, {"acc_type", "income"}, {"group_name", "Other Income"}}};
       }},
      {"meeting", "principal",
       [&](ApiClient &) {
         return Write{"POST", u"/api/erp/ptm/meetings"_s,
                      Json{{"title", "Transport review"}, {"mode", "in_person"},
                           {"scheduled_at", ss(Clock::now().addDays(3).toUTC().toString(Qt::ISODateWithMs))}}};
       }},
      {"leave", "teacher",
       [&](ApiClient &) {
         const QString day = Clock::today().addDays(10).toString(Qt::ISODate);
         return Write{"POST", u"/api/erp/hr/leave/mine"_s,
                      Json{{"leave_type", "casual"}, {"from_date", ss(day)}, {"to_date", ss(day)}, {"reason", "Family function"}}};
       }},
      {"course", "teacher",
       [&](ApiClient &) { return Write{"POST", u"/api/lms/courses"_s, Json{{"title", "Fractions in daily life"}}}; }},
      {"class test", "teacher",
       [&](ApiClient &c) {
         // a class test of the teacher's own class
         const QString me = textOf(test::run(c.get(u"/api/erp/staff/me"_s))["id"]);
         const Json section =
             firstItem(c, u"/api/erp/sections"_s, [&](const Json &s) { return textOf(s.value("class_teacher_id", Json())) == me; });
         return Write{"POST", u"/api/lms/exams"_s,
                      Json{{"title", "Unit test 4"}, {"exam_type", "unit"}, {"max_marks", 20}, {"section_id", section["id"]}}};
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the count of lost replies starts again; the test keeps its own
    // pointer to arm it and to read the dropped body.
    auto lost = std::make_shared<LosesReplies>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    client = std::make_unique<ApiClient>(lost);
    enterDemoSchool(c.role);
    const Write w = c.make(*client);
    // One key object spans both sends of a case; a fresh one for the second send would make it a
    // separate write.
    OnceKey once;
    ApiClient &writes = once.through(*client);
    const auto send = [&] {
      if (w.method == "POST") return writes.post(w.path, w.body);
      // Any method other than POST goes out as PATCH, so a case with another method needs its own
      // branch here.
      return writes.patch(w.path, w.body);
    };
    lost->method = w.method;
    lost->pathEnd = w.path;
    lost->toLose = 1;
    // Status 0 stands for no HTTP answer at all, as opposed to a refusal by the server.
    EXPECT_EQ(failureOf(send()).status, 0);
    // Shows that the failure came from the dropped reply; without it there would be no body to
    // compare with below.
    ASSERT_EQ(lost->lost, 1);
    Json again;
    try {
      again = test::run(send());
    } catch (const ApiError &e) {
      ADD_FAILURE() << e.status << " " << e.message.toStdString();
      // A refused second send fails this case alone, and the remaining cases still run.
      continue;
    }
    // the handler did not run again: the answer is the one the lost reply carried
    EXPECT_EQ(again, Json::parse(lost->lostBody.toStdString())) << again.dump();
    // Equality alone would also hold for two empty answers, so the record must have members.
    EXPECT_TRUE(again.is_object() && !again.empty()) << again.dump();
  }
}

} // namespace
