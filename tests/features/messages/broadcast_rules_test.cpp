// The broadcast pages' three rules: the log path, the date range's problem and the send body.
#include "features/messages/broadcast_screen.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::messages;
using namespace Qt::StringLiterals;

namespace {

// A day that isn't given leaves its parameter out altogether instead of sending it empty. Given
// days are written as zero-padded ISO dates, with from ahead of to.
TEST(BroadcastRules, LogPathCarriesTheChannelAndOnlyTheGivenDays) {
  EXPECT_EQ(sendLogPath(u"sms"_s, {}, {}), u"/api/comm/outbound?limit=100&channel=sms"_s);
  EXPECT_EQ(sendLogPath(u"email"_s, QDate(2026, 4, 1), {}), u"/api/comm/outbound?limit=100&channel=email&from=2026-04-01"_s);
  EXPECT_EQ(sendLogPath(u"app"_s, {}, QDate(2026, 12, 3)), u"/api/comm/outbound?limit=100&channel=app&to=2026-12-03"_s);
  EXPECT_EQ(sendLogPath(u"whatsapp"_s, QDate(2026, 1, 2), QDate(2026, 3, 4)),
            u"/api/comm/outbound?limit=100&channel=whatsapp&from=2026-01-02&to=2026-03-04"_s);
}

TEST(BroadcastRules, RangeProblemsComeInTheirOrder) {
  // One minute before midnight, today must still count as today and not as the future.
  const QDateTime now(QDate(2026, 12, 30), QTime(23, 59));
  const QDate today = now.date(), tomorrow = today.addDays(1), earlier = today.addDays(-5);
  const struct {
    std::optional<QDate> from, to;
    // Empty means the range is fine.
    std::optional<QString> problem;
  } cases[] = {
      {{}, {}, {}},
      {today, today, {}},
      {earlier, today, {}},
      {tomorrow, {}, u"The From date cannot be in the future."_s},
      {tomorrow, tomorrow.addDays(1), u"The From date cannot be in the future."_s},
      {earlier, tomorrow, u"The To date cannot be in the future."_s},
      {today, earlier, u"The From date cannot be after the To date."_s},
  };
  // The first problem found is the one told: with From on 31 December and To on 1 January both lie
  // in the future, yet the From sentence is expected. A range of a single day is valid.
  for (const auto &c : cases) EXPECT_EQ(sendRangeError(c.from, c.to, now), c.problem);
}

TEST(BroadcastRules, SendBodyKeepsTheServiceOrderAndSendsBlanksAsNull) {
  // Comparing the dumped text pins the order of the keys as well as their values. The missing
  // template and subject must appear as null, not be dropped.
  const Json body = outboundBody(u"All students"_s, u"role"_s, u"student"_s, u"Hello"_s, u"sms"_s, {}, {});
  EXPECT_EQ(body.dump(), R"({"channel":"sms","audience_type":"role","audience_value":"student","audience_label":"All students","template":null,"subject":null,"body":"Hello"})");
  // When they are given, subject and template go through unchanged.
  const Json mail = outboundBody(u"HR department"_s, u"role"_s, u"hr"_s, u"Hi"_s, u"email"_s, u"Pay day"_s, u"payday"_s);
  EXPECT_EQ(mail["subject"], "Pay day");
  EXPECT_EQ(mail["template"], "payday");
}

} // namespace
