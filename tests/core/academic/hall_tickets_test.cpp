/*
 * Checks the texts of hall tickets: times, dates, instructions, identity lines, paper rows and the
 * short tile summary. A recurring rule is that the text "null" reads as a missing value, which
 * then becomes a dash, an empty string or a fallback depending on the place. The last test also
 * covers picking one student's tickets by admission number.
 */
#include "core/academic/hall_tickets.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
QString HallTicketsQ(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(HallTicketTexts, TimesOnTheTwelveHourClock) {
  // 13:05:00 drops its seconds and becomes 01:05 PM, and midnight's hour 0 is written as 12. Text
  // without a colon gives a dash, but in "xx:10" the unreadable hour counts as 0, hence 12:10 AM.
  const std::pair<Json, const char *> cases[] = {
      {Json("09:30"), "09:30 AM"}, {Json("13:05:00"), "01:05 PM"}, {Json("00:15"), "12:15 AM"},
      {Json("12:00"), "12:00 PM"}, {Json("930"), "—"},            {Json(""), "—"},
      {Json(), "—"},               {Json("null"), "—"},           {Json("xx:10"), "12:10 AM"},
  };
  for (const auto &[in, want] : cases) EXPECT_EQ(ticketTime(in), HallTicketsQ(want)) << in.dump();
}

TEST(HallTicketTexts, DatesInCapitalsOrADash) {
  EXPECT_EQ(ticketDate(Json("2025-03-05")), u"05 MAR 2025"_s);
  // Only the day part of a timestamp is used; the time and zone after it do not shift the date.
  EXPECT_EQ(ticketDate(Json("2026-12-31T09:00:00Z")), u"31 DEC 2026"_s);
  EXPECT_EQ(ticketDate(Json("05/03/2025")), HallTicketsQ("—"));
  EXPECT_EQ(ticketDate(Json()), HallTicketsQ("—"));
}

TEST(HallTicketTexts, InstructionsLoseTypedNumberingOrFallBackToTheSixLines) {
  const QStringList two = ticketInstructions(J(R"x({"instructions": "1. Bring a pen.\n\n 2)  Report early. "})x"));
  EXPECT_EQ(two, (QStringList{u"Bring a pen."_s, u"Report early."_s}));
  // Lines holding nothing but a number or spaces are dropped, and with none left the six standard
  // lines take over. The x delimiter is needed because the text contains a bracket followed by a
  // quote, which would end a plain raw string.
  const QStringList none = ticketInstructions(J(R"x({"instructions": "1.\n  \n2)"})x"));
  ASSERT_EQ(none.size(), 6);
  EXPECT_EQ(none.front(), u"Candidates must report at the exam center on or before the reporting time."_s);
  EXPECT_EQ(ticketInstructions(J("{}")).size(), 6);
}

TEST(HallTicketTexts, IdentityReadsNullAsEmptyAndNamesTheSection) {
  // The lines have fixed positions, which the checks below index. A numeric roll number becomes
  // text.
  const auto lines = ticketIdentity(J(R"({"student_name": "Asha Rao", "guardian_name": "null", "roll_no": 7, "section": "A"})"));
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0].second, u"Asha Rao"_s);
  EXPECT_EQ(lines[1].second, u""_s);
  EXPECT_EQ(lines[2].second, u"7"_s);
  EXPECT_EQ(lines[5], qMakePair(u"Branch / Stream"_s, u"Section A"_s));
  // An empty section must give an empty value, not the bare word "Section".
  EXPECT_EQ(ticketIdentity(J(R"({"section": ""})"))[5].second, u""_s);
}

TEST(HallTicketTexts, PaperRowsFallBackToTheSchoolAndADash) {
  const Json ticket = J(R"({"exam_center": "null"})");
  const Json paper = J(R"({"subject": "Maths", "paper_date": "2026-09-21", "start_time": "09:30:00", "room": "null"})");
  // The missing end time leaves a dash after the range sign, and a centre of "null" is replaced by
  // the school name passed in.
  EXPECT_EQ(ticketPaperRow(paper, ticket, u"Kavrel School"_s),
            (QStringList{u"Maths"_s, u"21 SEP 2026"_s, HallTicketsQ("09:30 AM – —"), HallTicketsQ("—"), HallTicketsQ("—"), u"Kavrel School"_s}));
  EXPECT_EQ(ticketPaperRow(paper, J(R"({"exam_center": "Block B"})"), u"S"_s).last(), u"Block B"_s);
}

TEST(HallTicketTexts, TilesAndOneStudentsTicket) {
  const Json t = J(R"({"roll_no": "null", "admission_no": "A-9", "class_name": "Class 5",
                      "papers": [{"subject": "English", "paper_date": "2026-03-05", "start_time": "13:00"}]})");
  // The roll number is "null", so the admission number is shown instead.
  EXPECT_EQ(ticketTileFacts(t), u"Reg A-9 · Class 5"_s);
  EXPECT_EQ(ticketTilePapers(t), QStringList{HallTicketsQ("English — 05 MAR 2026, 01:00 PM")});
  const std::vector<Json> all{J(R"({"admission_no": "A-9"})"), J(R"({"admission_no": "A-90"})"), J("{}")};
  // The whole number must match: A-9 does not pick up A-90.
  EXPECT_EQ(hallTicketsFor(all, u"A-9"_s).size(), 1u);
  EXPECT_EQ(hallTicketsFor(all, u""_s).size(), 1u); // the ticket without a number
  // 20 × 72 / 25.4 = 56.6929, millimetres converted to points.
  EXPECT_NEAR(ticketGapPoints(20), 56.6929, 1e-3);
}
