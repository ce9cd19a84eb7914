// The report list's rules: filtering by status and by any text a reviewer would search, the
// people and times as the cards write them.
#include "features/messages/message_reports_screen.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::messages;
using namespace Qt::StringLiterals;

namespace {

// Builds the UTC timestamp from a local time, so the expected texts hold in whatever time zone the
// test runs.
Json at(const QDateTime &local) { return local.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

TEST(MessageReports, FilterByStatusAndAnyKeptText) {
  // The number 7 among the evidence checks that an entry which isn't a message is passed over.
  // Report c lacks names, note and evidence, so searching must cope with absent fields.
  const std::vector<Json> reports = {
      Json::parse(R"({"id":"a","status":"open","reported_name":"Anil Rao","evidence":[{"body":"See you at the MEETING"},7]})"),
      Json::parse(R"({"id":"b","status":"reviewed","reporter_name":"Meera","note":"spam links"})"),
      Json::parse(R"({"id":"c","status":"open"})")};
  // Joins the ids in row order, so a reordered result fails as well.
  const auto ids = [](const std::vector<Json> &rows) {
    QStringList out;
    for (const Json &r : rows) out << QString::fromStdString(r["id"].get<std::string>());
    return out.join(u',');
  };
  EXPECT_EQ(ids(filterReports(reports, {}, u"open"_s)), u"a,c"_s);
  EXPECT_EQ(ids(filterReports(reports, {}, u"all"_s)), u"a,b,c"_s);
  EXPECT_EQ(ids(filterReports(reports, u"  meeting "_s, u"all"_s)), u"a"_s); // a kept message, any case, blanks ignored
  EXPECT_EQ(ids(filterReports(reports, u"LINKS"_s, u"all"_s)), u"b"_s);
  // Status and text must both match: Meera is found in b, but b is reviewed and not open.
  EXPECT_EQ(ids(filterReports(reports, u"meera"_s, u"open"_s)), QString());
}

TEST(MessageReports, PeopleTimesAndReasonsAsTheCardsWriteThem) {
  EXPECT_EQ(reportPerson({}, {}), u"A school member"_s);
  EXPECT_EQ(reportPerson(u"Anil Rao"_s, u"parent"_s), u"Anil Rao, parent"_s);
  // The hour has no leading zero, and both midnight and noon are written as 12: 0:30 becomes 12:30
  // am and 12:00 becomes 12:00 pm.
  EXPECT_EQ(reportWhen(at(QDateTime(QDate(2026, 3, 5), QTime(9, 5)))), u"05 Mar 2026, 9:05 am"_s);
  EXPECT_EQ(reportWhen(at(QDateTime(QDate(2026, 3, 5), QTime(0, 30)))), u"05 Mar 2026, 12:30 am"_s);
  EXPECT_EQ(reportWhen(at(QDateTime(QDate(2026, 12, 31), QTime(12, 0)))), u"31 Dec 2026, 12:00 pm"_s);
  // A text that is no date, or a null, gives an empty string instead of a wrong time.
  EXPECT_EQ(reportWhen(Json("yesterday")), QString());
  EXPECT_EQ(reportWhen(Json()), QString());
  EXPECT_EQ(reasonLabel(u"spam"_s), u"Spam"_s);
  // A reason without a label of its own is shown as it came.
  EXPECT_EQ(reasonLabel(u"threats"_s), u"threats"_s);
}

} // namespace
