/*
 * Reads invoices, announcements and at-risk students from JSON and checks what happens to fields
 * that are absent or of the wrong kind: some fall back to a default, others end the read with
 * ApiError.
 */
#include "core/record_models.h"

#include "core/api_error.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(RecordModels, InvoiceArithmeticAndPayability) {
  // Text that is no number counts as an amount of 0 instead of failing the read, and the result is
  // not clamped: 0 - 10 = -10.
  EXPECT_DOUBLE_EQ(Invoice::fromJson(Json::parse(R"({"id":"1","amount":"abc","amount_paid":10})")).outstanding(), -10);
  for (const char *status : {"paid", "cancelled"})
    EXPECT_FALSE(Invoice::fromJson({{"id", "1"}, {"status", status}}).isPayable()) << status;
  for (const char *status : {"partial", "overdue", ""})
    EXPECT_TRUE(Invoice::fromJson({{"id", "1"}, {"status", status}}).isPayable()) << status;
}

TEST(RecordModels, AnnouncementBodyFallsBackToBody) {
  EXPECT_EQ(Announcement::fromJson(Json::parse(R"({"id":"a","body":"plain"})")).body, u"plain"_s);
  EXPECT_EQ(Announcement::fromJson(Json::parse(R"({"id":"a","body":"plain","body_text":"rich"})")).body, u"rich"_s);
}

TEST(RecordModels, AtRiskStudentDefaults) {
  // The number 3 among the flags becomes the text "3".
  const auto s = AtRiskStudent::fromJson(Json::parse(R"({"flags":["absent",3],"attendance":{"percent":61.5}})"));
  EXPECT_EQ(s.name, u"Student"_s);
  EXPECT_EQ(s.risk, u"ok"_s);
  EXPECT_EQ(s.attendancePercent, 61.5);
  EXPECT_EQ(s.flags, (QStringList{u"absent"_s, u"3"_s}));
}

TEST(RecordModels, WrongTypesFailTheRead) {
  // A missing id, a numeric id and a numeric status.
  const char *bad[] = {R"({"title":"no id"})", R"({"id":7})", R"({"id":"1","status":3})"};
  for (const char *row : bad) EXPECT_THROW(Invoice::fromJson(Json::parse(row)), ApiError) << row;
  EXPECT_THROW(Announcement::fromJson(Json::parse(R"({"id":"a","is_pinned":"yes"})")), ApiError);
  EXPECT_THROW(AtRiskStudent::fromJson(Json::parse(R"({"student_id":5})")), ApiError);
}
