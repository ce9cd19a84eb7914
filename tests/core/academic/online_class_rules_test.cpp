/*
 * Covers the rules behind online classes: status at a given moment, display texts, list order,
 * form checks and the choice of meeting link. Status and order both rest on the class window,
 * which is built from the date, start and end texts of a row. The helpers row() and at() share a
 * default date, so most tests vary only the times.
 */
#include "core/academic/online_class_rules.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {

Json row(const char *start, const char *end, const char *date = "2026-03-10") {
  return Json{{"class_date", date}, {"start_time", start}, {"end_time", end}};
}
// The time must include seconds and milliseconds, since the format asks for them; a shorter text
// would give an invalid time.
QDateTime at(const char *time, const char *date = "2026-03-10") {
  return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime::fromString(QString::fromLatin1(time), u"HH:mm:ss.zzz"_s));
}

} // namespace

TEST(OnlineClassStatus, BothBoundsBelongToTheClass) {
  const Json c = row("10:00", "11:00:00");
  // One millisecond on either side of each bound shows that a class is running at exactly 10:00
  // and at exactly 11:00.
  EXPECT_EQ(classStatus(c, at("09:59:59.999")), ClassStatus::scheduled);
  EXPECT_EQ(classStatus(c, at("10:00:00.000")), ClassStatus::ongoing);
  EXPECT_EQ(classStatus(c, at("11:00:00.000")), ClassStatus::ongoing);
  EXPECT_EQ(classStatus(c, at("11:00:00.001")), ClassStatus::completed);
  // an end before the start is never running
  const Json backwards = row("11:00", "10:00");
  // 10:30 is past the end but before the start, and the start decides: still scheduled. After
  // 11:00 both have passed, so it is completed.
  EXPECT_EQ(classStatus(backwards, at("10:30:00.000")), ClassStatus::scheduled);
  EXPECT_EQ(classStatus(backwards, at("11:30:00.000")), ClassStatus::completed);
}

TEST(OnlineClassStatus, OneDigitHourGoesLive) {
  const Json c = row("9:00", "9:45");
  ASSERT_TRUE(classWindow(c));
  EXPECT_EQ(classStatus(c, at("09:30:00.000")), ClassStatus::ongoing);
  // The hour is padded to two digits and the seconds are dropped.
  EXPECT_EQ(clockText(u"9:05:30"_s), u"09:05"_s);
  // "9:5" is refused because minutes need two digits. The display function tested further down is
  // looser and shows "7:5" as 07:05 AM.
  for (const char *bad : {"", "9", "25:00", "09:60", "nine", "9:5"}) EXPECT_FALSE(clockText(QString::fromLatin1(bad))) << bad;
  // A window needs a readable start, end and ISO date; if one is missing or unreadable there is
  // none.
  EXPECT_FALSE(classWindow(row("10:00", "")));
  EXPECT_FALSE(classWindow(row("10:00", "11:00", "")));
  EXPECT_FALSE(classWindow(row("10:00", "11:00", "10/03/2026")));
}

TEST(OnlineClassTexts, TimesAndDates) {
  // Empty input gives a dash, while text that is no time, such as "noon", is shown as it came.
  const std::pair<const char *, const char *> times[] = {{"00:05", "12:05 AM"}, {"12:00", "12:00 PM"}, {"23:59:59", "11:59 PM"},
                                                         {"7:5", "07:05 AM"},   {"", "—"},           {"noon", "noon"}};
  for (const auto &[in, out] : times) EXPECT_EQ(fmtClassTime(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  EXPECT_EQ(fmtClassDate(u"2025-03-05"_s), u"05 Mar 2025"_s);
  // The day is taken as written, so the late hour and the offset do not move it to another date.
  EXPECT_EQ(fmtClassDate(u"2025-12-31T23:30:00+05:30"_s), u"31 Dec 2025"_s);
  EXPECT_EQ(fmtClassDate(QString()), u"—"_s);
  EXPECT_EQ(fmtClassDate(u"soon"_s), u"soon"_s);
}

TEST(OnlineClassOrder, RunningThenComingThenFinishedNewestFirst) {
  std::vector<Json> rows;
  // At 11:45 only c is running. Of the coming classes e (12:00) stands before b (15:00), soonest
  // first, while the finished ones run backwards, d (08:30) before a (07:00).
  const char *spans[][3] = {{"a", "07:00", "08:00"}, {"b", "15:00", "16:00"}, {"c", "11:30", "12:30"},
                            {"d", "08:30", "09:00"}, {"e", "12:00", "12:45"}, {"f", "9:00", ""}};
  for (const auto &s : spans) {
    Json r = row(s[1], s[2]);
    r["id"] = s[0];
    rows.push_back(r);
  }
  // Kept to show at the end that sorting leaves the caller's list as it was.
  const std::vector<Json> copy = rows;
  const std::vector<Json> sorted = sortClasses(rows, at("11:45:00.000"));
  QString order;
  for (const Json &r : sorted) order += QString::fromStdString(r["id"].get<std::string>());
  // f has no window: it counts as starting at the epoch, first of the coming ones
  EXPECT_EQ(order, u"cfebda"_s);
  EXPECT_EQ(rows, copy);
}

TEST(OnlineClassForm, FirstProblemInOrder) {
  // A valid form for a teacher: adminView is false, so the missing teacher id is no problem. The
  // initialiser goes by position, so it depends on the order of the struct's fields.
  OnlineClassForm ok{u"c1"_s, u"2026-03-10"_s, u"11:00"_s, true, false, u"s1"_s, u"y1"_s, u"10:00"_s, u"sub"_s, std::nullopt, u"Revision"_s};
  EXPECT_EQ(validateOnlineClass(ok), std::nullopt);
  struct Case {
    const char *why;
    std::function<void(OnlineClassForm &)> change;
    const char *sentence;
  };
  // A change may set more than one field so that the intended rule is the first to fail. The admin
  // without a subject gets a teacher id, since the teacher is checked earlier, and admins see a
  // different sentence for a missing subject than teachers do.
  const Case cases[] = {
      {"no staff record", [](OnlineClassForm &f) { f.hasStaffRecord = false; }, "Your login isn't linked to a staff record yet."},
      {"blank title", [](OnlineClassForm &f) { f.title = u"  "_s; }, "Meeting title is required"},
      {"no session", [](OnlineClassForm &f) { f.sessionId.reset(); }, "Session is required"},
      {"no section", [](OnlineClassForm &f) { f.sectionId = u" "_s; }, "Section is required"},
      {"admin without teacher", [](OnlineClassForm &f) { f.adminView = true; }, "Teacher name is required"},
      {"admin without subject", [](OnlineClassForm &f) { f.adminView = true; f.teacherId = u"t"_s; f.subjectId.reset(); },
       "Subject name is required"},
      {"no subject", [](OnlineClassForm &f) { f.subjectId.reset(); }, "Subject is required"},
      {"equal times", [](OnlineClassForm &f) { f.end = f.start; }, "End time must be after the start time"},
      {"one-digit start read on the clock", [](OnlineClassForm &f) { f.start = u"9:00"_s; f.end = u"08:30"_s; },
       "End time must be after the start time"},
  };
  for (const Case &c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next.
    OnlineClassForm f = ok;
    c.change(f);
    EXPECT_EQ(validateOnlineClass(f), QString::fromUtf8(c.sentence)) << c.why;
  }
  OnlineClassForm admin = ok;
  admin.adminView = true;
  // An admin can save without a staff record, as long as a teacher is named.
  admin.hasStaffRecord = false;
  admin.teacherId = u"t1"_s;
  EXPECT_EQ(validateOnlineClass(admin), std::nullopt);
}

TEST(OnlineClassLinks, HandThenZoomThenRoom) {
  // A hand-entered link of only spaces counts as missing, so the Zoom address is next in line and
  // is returned trimmed.
  Json r{{"id", "oc 1"}, {"manual_link", "   "}, {"zoom_join_url", " https://zoom.example/j/1 "}, {"section_id", "s9"}};
  EXPECT_EQ(meetingLink(r), u"https://zoom.example/j/1"_s);
  r["zoom_join_url"] = "";
  EXPECT_EQ(meetingLink(r), u"https://meet.jit.si/kavrel-live-s9"_s);
  // Without a section the room is named after the class id, whose space is percent-encoded. An
  // empty section_id and an absent one act the same.
  r["section_id"] = "";
  EXPECT_EQ(meetingLink(r), u"https://meet.jit.si/kavrel-class-oc%201"_s);
  r.erase("section_id");
  EXPECT_EQ(meetingLink(r), u"https://meet.jit.si/kavrel-class-oc%201"_s);
  EXPECT_EQ(linkNote(Json{{"zoom_status", "error"}}), u"Zoom booking failed, so this is the built-in room."_s);
  EXPECT_EQ(linkNote(Json{{"zoom_status", "error"}, {"zoom_error", "token expired "}}),
            u"Zoom booking failed, so this is the built-in room. token expired"_s);
  // A link entered by hand decides the note even when the Zoom status says booked.
  EXPECT_EQ(linkNote(Json{{"zoom_status", "booked"}, {"manual_link", "x"}}), u"Entered by hand."_s);
  EXPECT_EQ(linkNote(Json::object()), u"Built-in video room — connect a Zoom account to book Zoom meetings instead."_s);
}
