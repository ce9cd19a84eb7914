/*
 * Checks how the record types read server JSON, with fields present, absent, null or of the wrong
 * type. The static fromJson of a type fills in defaults or throws a ModelError that carries the
 * offending key, and getters such as name() and outstanding() are then checked on the finished
 * record. Invoice holds its amounts as text, and outstanding() turns them into a number. The last
 * test works on plain name strings, without a record.
 */
#include "core/values/models.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(StudentRecord, ReadsEveryFieldAndItsDefaults) {
  const auto full =
      StudentRecord::fromJson(Json{{"id", "s1"},
                                   {"admission_no", "A-12"},
                                   {"first_name", "Anu"},
                                   {"last_name", "Rao"},
                                   {"roll_no", "4"},
                                   {"section_id", "sec"},
                                   {"status", "active"},
                                   {"profile", {{"blood_group", "O+"}, {"siblings", 2}, {"none", nullptr}}},
                                   {"created_at", "2025-04-01"}});
  EXPECT_EQ(full.name(), u"Anu Rao"_s);
  EXPECT_EQ(full.givenName(), u"Anu"_s);
  EXPECT_EQ(full.rollNo, u"4"_s);
  // prof() gives profile values as text, so the number 2 reads as "2". A null value and a missing
  // key both give empty text, and a caller can't tell them apart.
  EXPECT_EQ(full.prof("blood_group"), u"O+"_s);
  EXPECT_EQ(full.prof("siblings"), u"2"_s);
  EXPECT_EQ(full.prof("none"), u""_s);
  EXPECT_EQ(full.prof("missing"), u""_s);

  const auto bare = StudentRecord::fromJson(Json{{"id", "s2"}, {"last_name", "Iyer"}, {"gender", nullptr}});
  // With no first name, the full name is the last name alone, without a leading space.
  EXPECT_EQ(bare.name(), u"Iyer"_s);
  EXPECT_EQ(bare.admissionNo, u""_s);
  // A null gender reads like an absent one. Optional fields stay empty this way, while
  // admissionNo, a plain string, falls back to empty text.
  EXPECT_EQ(bare.gender, std::nullopt);
  EXPECT_TRUE(bare.profile.is_object() && bare.profile.empty());
}

TEST(RecordModels, ValuesOfTheWrongTypeFail) {
  struct Case {
    const char *what;
    std::function<void()> read;
    const char *key;
  };
  // Pairs a reader that must throw with the key its ModelError has to name. A new strict field
  // needs a row here.
  const Case cases[] = {
      {"numeric student id",
       [] {
         // Ids aren't converted: 5 is refused, although LeaveRequest accepts a number as staff_id
         // and keeps it as "7".
         StudentRecord::fromJson(Json{{"id", 5}});
       },
       "id"},
      {"missing staff id",
       [] {
         StaffRecord::fromJson(Json{{"first_name", "A"}});
       },
       "id"},
      {"numeric first name",
       [] {
         StudentRecord::fromJson(Json{{"id", "s"}, {"first_name", 3}});
       },
       "first_name"},
      {"profile as a list",
       [] {
         // An empty list isn't taken for an empty object, even though neither holds anything.
         StaffRecord::fromJson(Json{{"id", "t"}, {"profile", Json::array()}});
       },
       "profile"},
      {"days as text",
       [] {
         LeaveRequest::fromJson(Json{{"id", "l"}, {"days", "2"}});
       },
       "days"},
      {"days as a real",
       [] {
         // A real is refused for a whole number of days; it isn't cut down to 1.
         LeaveRequest::fromJson(Json{{"id", "l"}, {"days", 1.5}});
       },
       "days"},
      {"percent as text",
       [] {
         // Text is refused here even when it spells a number, unlike the amounts of an Invoice.
         AttendanceSummary::fromJson(Json{{"present_pct", "90"}});
       },
       "present_pct"},
      {"amount as truth",
       [] {
         // Amounts may be integers, reals or text, but a boolean isn't read as 1.
         Invoice::fromJson(Json{{"id", "i"}, {"amount", true}});
       },
       "amount"},
      {"pinned as text",
       [] {
         Announcement::fromJson(Json{{"id", "a"}, {"is_pinned", "true"}});
       },
       "is_pinned"},
      {"numeric student id at risk",
       [] {
         AtRiskStudent::fromJson(Json{{"student_id", 9}});
       },
       "student_id"},
      {"flag of truth",
       [] {
         // Flags may be text or numbers, as the at-risk test below shows with 2, but not booleans.
         AtRiskStudent::fromJson(Json{{"flags", {true}}});
       },
       "flags"},
      {"not an object", [] { Invoice::fromJson(Json::array()); }, ""},
  };
  for (const auto &c : cases) {
    try {
      c.read();
      // Reached only when read() returns without throwing. An exception of another type isn't
      // caught here: it ends the test, and the remaining cases don't run.
      ADD_FAILURE() << c.what << " was read";
    } catch (const ModelError &e) {
      EXPECT_EQ(e.key, QString::fromUtf8(c.key)) << c.what;
    }
  }
}

TEST(RecordModels, LeaveAndAttendanceDefaults) {
  // The null status falls back to "pending", just as the missing leave type falls back to "leave".
  const auto leave = LeaveRequest::fromJson(Json{{"id", "l1"}, {"staff_id", 7}, {"status", nullptr}});
  EXPECT_EQ(leave.leaveType, u"leave"_s);
  EXPECT_EQ(leave.status, u"pending"_s);
  EXPECT_EQ(leave.staffId, u"7"_s);
  EXPECT_EQ(leave.days, 0);

  const auto day =
      AttendanceSummary::fromJson(Json{{"date", "2025-06-02"}, {"present", 30}, {"present_pct", 90}});
  EXPECT_EQ(day.present, 30);
  EXPECT_EQ(day.absent, 0);
  // The server may send the percentage as an integer; 90 is read into a double.
  EXPECT_DOUBLE_EQ(day.presentPct, 90.0);
}

TEST(Invoice, OutstandingReadsIntegerRealAndTextAmounts) {
  struct Case {
    Json amount, paid;
    double outstanding;
  };
  // Text amounts are parsed with spaces ignored, and what can't be parsed counts as 0. So 1500 -
  // 500.50 gives 999.5, while "abc" against 200 paid gives 0 - 200 = -200: the result isn't held
  // at zero.
  const Case cases[] = {
      {1500, "500.50", 999.5}, {"abc", 200, -200},    {1200.75, nullptr, 1200.75},
      {" 800 ", "800", 0},     {nullptr, nullptr, 0},
  };
  for (const auto &c : cases) {
    Json j{{"id", "i1"}, {"amount", c.amount}, {"amount_paid", c.paid}};
    EXPECT_DOUBLE_EQ(Invoice::fromJson(j).outstanding(), c.outstanding) << j.dump();
  }
  const auto inv = Invoice::fromJson(Json{{"id", "i1"}, {"amount", 1200.75}, {"fine", 50}});
  // Numbers are kept as their text, and a missing amount becomes "0", not empty text.
  EXPECT_EQ(inv.amount, u"1200.75"_s);
  EXPECT_EQ(inv.fine, u"50"_s);
  EXPECT_EQ(inv.amountPaid, u"0"_s);
  EXPECT_EQ(inv.discount, u"0"_s);
}

TEST(Invoice, PayableUnlessPaidOrCancelled) {
  // Payable is the default: just the two closing statuses rule it out, and a blank status still
  // counts as payable.
  const std::pair<const char *, bool> cases[] = {
      {"paid", false}, {"cancelled", false}, {"partial", true}, {"overdue", true}, {"", true}};
  for (const auto &[status, payable] : cases)
    EXPECT_EQ(Invoice::fromJson(Json{{"id", "i"}, {"status", status}}).isPayable(), payable) << status;
}

TEST(Announcement, BodyTextOrBody) {
  EXPECT_EQ(Announcement::fromJson(Json{{"id", "a"}, {"body", "Plain"}}).body, u"Plain"_s);
  // body_text wins when both keys are sent; body is the fallback.
  EXPECT_EQ(Announcement::fromJson(Json{{"id", "a"}, {"body", "Plain"}, {"body_text", "Rich"}}).body,
            u"Rich"_s);
  const auto a = Announcement::fromJson(Json{{"id", "a"}});
  EXPECT_EQ(a.audienceType, u"school"_s);
  EXPECT_FALSE(a.isPinned);
  EXPECT_EQ(a.body, u""_s);
}

TEST(AtRiskStudent, ReadsNestedMapsWithDefaults) {
  // An empty object is accepted, so student_id may be missing here, while a StaffRecord without
  // its id is refused.
  const auto bare = AtRiskStudent::fromJson(Json::object());
  EXPECT_EQ(bare.name, u"Student"_s);
  EXPECT_EQ(bare.risk, u"ok"_s);
  EXPECT_EQ(bare.attendancePct, std::nullopt);
  EXPECT_TRUE(bare.flags.isEmpty());

  // The nested maps are flattened into plain fields: identity.name becomes name and
  // attendance.percent becomes attendancePct.
  const auto row = AtRiskStudent::fromJson(Json{{"student_id", "s1"},
                                                {"identity", {{"name", "Anu Rao"}, {"admission_no", "A-1"}}},
                                                {"risk", "high"},
                                                {"attendance", {{"percent", 61}}},
                                                {"academics", {{"avg_score", 38.5}}},
                                                {"finance", {{"outstanding", "4500.00"}}},
                                                {"flags", {"low_attendance", 2}}});
  EXPECT_EQ(row.name, u"Anu Rao"_s);
  EXPECT_EQ(row.attendancePct, 61.0);
  EXPECT_EQ(row.avgScore, 38.5);
  EXPECT_EQ(row.outstanding, u"4500.00"_s);
  // The number 2 among the flags is kept as text, in its place.
  EXPECT_EQ(row.flags, (QStringList{u"low_attendance"_s, u"2"_s}));
}

TEST(PersonNames, GreetingsAndGivenNames) {
  struct Case {
    const char *name;
    const char *greeting;
    const char *given;
  };
  // The greeting skips titles, single initials, role words and words with digits, so "Dr. A.
  // Sharma" greets Sharma and "priya2 Nair" greets Nair. If no word is left it is "Welcome", and
  // the given name then falls back to the first word: "Mr R K" gives "Mr". A name of spaces alone
  // comes back as it was.
  const Case cases[] = {
      {"Dr. A. Sharma", "Hello, Sharma", "Sharma"},
      {"RAVI KUMAR", "Hello, RAVI", "RAVI"},
      {"MS A K ANITA", "Hello, ANITA", "ANITA"},
      {"", "Welcome", ""},
      {"   ", "Welcome", "   "},
      {"Principal Teacher", "Welcome", "Principal"},
      {"Mr R K", "Welcome", "Mr"},
      {"Smt. Lakshmi Devi", "Hello, Lakshmi", "Lakshmi"},
      {"Ma'am Rekha", "Hello, Rekha", "Rekha"},
      {"priya2 Nair", "Hello, Nair", "Nair"},
      {"(José) Álvarez", "Hello, José", "José"},
      {"Student 42", "Welcome", "Student"},
      {"ABC", "Hello, ABC", "ABC"},
  };
  for (const auto &c : cases) {
    // The table holds UTF-8, and the accented names need this decoding to compare correctly.
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(greetingFor(name), QString::fromUtf8(c.greeting)) << c.name;
    EXPECT_EQ(givenNameOf(name), QString::fromUtf8(c.given)) << c.name;
  }
  EXPECT_EQ(greetingFor(std::nullopt), u"Welcome"_s);
  // No word qualifies as a name here, which matches the "Welcome" expected for the same input
  // above.
  EXPECT_EQ(nameWordOf(u"Mr R K"_s), std::nullopt);
}
