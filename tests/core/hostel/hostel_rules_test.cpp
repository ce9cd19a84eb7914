/*
 * Checks the hostel rules as plain functions, with no requests sent. The first tests cover reading
 * loosely typed replies into text, numbers, money and India time, which the later rules build on.
 * Next come the session window, the registration and allocation checks, the request bodies and the
 * sentences shown to staff. The last group turns setup records into room types and floors, and
 * then checks a room form against them. A problem function returns an empty string when the input
 * is acceptable.
 */
#include "core/hostel/hostel_flow.h"
#include "core/hostel/hostel_room_types.h"
#include "core/hostel/ht_values.h"
#include "core/net/api_error.h"

#include <gtest/gtest.h>

namespace kavrel::hostel {
namespace {

using namespace Qt::StringLiterals;

// Goes through std::string so that a raw literal can be passed directly to parseJson.
Json readJson(const char *text) { return parseJson(std::string(text)); }

TEST(HostelValues, LooseRepliesReadWithoutRaising) {
  // Anything but an array gives an empty list, and array items that are not objects are skipped.
  EXPECT_TRUE(htMaps(readJson(R"({"a":1})")).empty());
  EXPECT_TRUE(htMaps(Json("x")).empty());
  EXPECT_EQ(htMaps(readJson(R"([1, {"a":1}, "t"])")), std::vector<Json>{readJson(R"({"a":1})")});

  // The word "null" counts as blank once trimmed, while the number 0 stays as the text "0".
  EXPECT_EQ(htTxt(Json("  null ")), u""_s);
  EXPECT_EQ(htTxt(Json(0)), u"0"_s);
  EXPECT_EQ(htTxt(Json("  Ab ")), u"Ab"_s);
  EXPECT_EQ(htTxt(Json()), u""_s);

  EXPECT_EQ(htNum(Json("12.50")), 12.5);
  EXPECT_EQ(htNum(Json(" 7 ")), 7);
  EXPECT_EQ(htNum(Json("abc")), 0);
  EXPECT_EQ(htNum(Json()), 0);
  // A boolean is not a number here, so true reads as 0, not 1.
  EXPECT_EQ(htNum(Json(true)), 0);

  // Amounts are rounded to whole rupees and grouped the Indian way, the last three digits and then
  // pairs: 1234567.4 gives 12,34,567. A minus sign goes before the currency sign.
  EXPECT_EQ(htMoney(Json("1234567.4")), u"₹12,34,567"_s);
  EXPECT_EQ(htMoney(Json(-500)), u"-₹500"_s);
  EXPECT_EQ(htMoney(Json(999.5)), u"₹1,000"_s);
}

TEST(HostelValues, DaysAndIndiaTime) {
  EXPECT_EQ(htDay(u"2024-03-05T10:00:00Z"_s), u"5 Mar 2024"_s);
  // Month and day must have two digits; otherwise the dash for "no date" is shown.
  EXPECT_EQ(htDay(u"2024-3-5"_s), u"—"_s);
  EXPECT_EQ(htDay(std::nullopt), u"—"_s);
  EXPECT_EQ(htIsoDay(QDate(2024, 3, 5)), u"2024-03-05"_s);
  // the next calendar day in India time
  EXPECT_EQ(htWhen(u"2024-03-05T18:45:00Z"_s), u"06 Mar, 12:15 am"_s);
  // 18:45 UTC plus 5:30 is 00:15, written with 12 for the midnight hour.
  EXPECT_EQ(htClock(u"2024-03-05T18:45:00Z"_s), u"12:15:00 am"_s);
  EXPECT_EQ(htWhen(u"2024-03-05T06:30:00Z"_s), u"05 Mar, 12:00 pm"_s);
  // This time already carries the India offset, so it names the same instant as the 06:30 UTC
  // above and must not be shifted again.
  EXPECT_EQ(htWhen(u"2024-03-05T12:00:00+05:30"_s), u"05 Mar, 12:00 pm"_s);
  // Unreadable input gives the clock a blank but the date and time a dash.
  EXPECT_EQ(htClock(u"soon"_s), u""_s);
  EXPECT_EQ(htWhen(u"soon"_s), u"—"_s);
  EXPECT_EQ(htTitle(u""_s), u""_s);
  EXPECT_EQ(htTitle(u"in_progress"_s), u"In progress"_s);
}

TEST(HostelValues, ErrorSentence) {
  // The generic parameter keeps the exact type of the exception, so htErr can still tell an
  // ApiError from the others.
  const auto of = [](auto e) { return std::make_exception_ptr(e); };
  EXPECT_EQ(htErr(of(ApiError(400, u"Bed taken"_s)), u"Could not"_s), u"Bed taken"_s);
  // A server message of nothing but spaces is no use to the reader, so the fallback is shown. The
  // text of other exceptions is not shown either.
  EXPECT_EQ(htErr(of(ApiError(500, u"  "_s)), u"Could not"_s), u"Could not"_s);
  EXPECT_EQ(htErr(of(std::runtime_error("type")), u"Could not"_s), u"Could not"_s);
}

// Two sessions that follow each other without a gap: y1 ends on 31 March 2025 and y2, the current
// one, starts the next day.
const std::vector<Json> kSessions{
    readJson(R"({"id":"y1","name":"2024-25","start_date":"2024-04-01","end_date":"2025-03-31","is_current":false})"),
    readJson(R"({"id":"y2","name":"2025-26","start_date":"2025-04-01","end_date":"2026-03-31","is_current":true})")};

TEST(HostelFlow, SessionWindow) {
  // An unknown id falls back to the current session. With y1 alone, which is not current, there is
  // nothing to fall back to.
  EXPECT_EQ(htTxt(htAt(*sessionOf(kSessions, u"nope"_s), "id")), u"y2"_s);
  EXPECT_EQ(htTxt(htAt(*sessionOf(kSessions, u"y1"_s), "id")), u"y1"_s);
  EXPECT_FALSE(sessionOf({kSessions[0]}, u""_s));

  const Json open = readJson(R"({"name":"Open","start_date":"2025-04-01"})");
  // Without an end date the session has no upper limit.
  EXPECT_FALSE(outsideSession(open, u"2030-01-01"_s));
  EXPECT_FALSE(outsideSession(kSessions[1], u"2026-03-31"_s)); // the last day is inside
  EXPECT_TRUE(outsideSession(kSessions[1], u"2025-03-31"_s));

  // A day outside the session becomes its first day, whether it falls before the start or after
  // the end; a day inside is kept.
  EXPECT_EQ(sessionFrom(kSessions[1], u"2025-01-10"_s), u"2025-04-01"_s);
  EXPECT_EQ(sessionFrom(kSessions[1], u"2026-05-10"_s), u"2025-04-01"_s);
  EXPECT_EQ(sessionFrom(kSessions[1], u"2025-06-10"_s), u"2025-06-10"_s);

  // over, but no later session has begun yet; then the next one starts
  EXPECT_FALSE(sessionClosed(kSessions[0], {kSessions[0]}, u"2025-04-05"_s));
  EXPECT_FALSE(sessionClosed(kSessions[0], kSessions, u"2025-03-31"_s));
  // Closing takes two things: the session's last day has passed and a later session has begun. On
  // 1 April 2025 both are true for y1.
  EXPECT_TRUE(sessionClosed(kSessions[0], kSessions, u"2025-04-01"_s));
}

TEST(HostelFlow, ProblemsAndNotes) {
  // The phone is wrong too, but the missing student is reported first.
  EXPECT_EQ(registrationProblem(false, u"12345"_s, u""_s, std::nullopt), u"Choose the student."_s);
  EXPECT_EQ(registrationProblem(true, u"12345"_s, u""_s, std::nullopt),
            u"Enter a valid 10-digit mobile number for the guardian."_s);
  // The guardian's phone may be left blank; it is checked only when something was typed.
  EXPECT_EQ(registrationProblem(true, u""_s, u""_s, std::nullopt), u""_s);
  EXPECT_EQ(registrationProblem(true, u""_s, u"2024-01-01"_s, kSessions[1]),
            u"The start date must fall inside the 2025-26 session."_s);

  // 1 May 2024 lies inside the session, so the complaint is about the session itself: by the last
  // argument, 1 June 2025, it is closed.
  EXPECT_EQ(allocationFromProblem(kSessions[0], kSessions, u"2024-05-01"_s, u"2025-06-01"_s),
            u"The 2024-25 session is over and the next one has begun, so its stays have ended. Choose a session that has not ended."_s);
  EXPECT_EQ(allocationFromProblem(kSessions[1], kSessions, u"2026-05-01"_s, u"2025-06-01"_s),
            u"From must fall inside the 2025-26 session."_s);
  EXPECT_EQ(allocationFromProblem(kSessions[1], kSessions, u"2025-06-01"_s, u"2025-06-01"_s), u""_s);

  const QString general = u"A stay ends on its own when its session closes and the next session has begun; its last day "
                          u"is the session's last day."_s;
  // The general sentence is used when there is no end date to name, and also when the flag is set,
  // even though that session has one.
  EXPECT_EQ(allocationEndNote(readJson(R"({"name":"Open"})"), false), general);
  EXPECT_EQ(allocationEndNote(kSessions[1], true), general);
  EXPECT_EQ(allocationEndNote(kSessions[1], false),
            u"This stay ends on its own with the 2025-26 session (last day 31 Mar 2026), once the next session has begun."_s);
}

TEST(HostelFlow, BodiesKeepTheirOrderAndNulls) {
  // Blank fields, including the meal plan of one space, are sent as null and not dropped, and the
  // guardian's name is trimmed. Comparing dumped text also fixes the order of the keys.
  EXPECT_EQ(registrationBody(u"s1"_s, u"y2"_s, u""_s, u"Double"_s, u" "_s, u"  Asha  "_s, u""_s, u""_s).dump(),
            R"({"student_id":"s1","academic_year_id":"y2","wanted_from":null,"room_type":"Double","meal_plan":null,)"
            R"("guardian_name":"Asha","guardian_phone":null,"notes":null})");
  // The fees are sent as decimals, so 4500 is dumped as 4500.0.
  AllocationArgs a{u"s1"_s, u"r1"_s, 2, u"2025-06-01"_s, u""_s, 4500, 0};
  EXPECT_EQ(allocationBody(a).dump(),
            R"({"student_id":"s1","room_id":"r1","bed_no":2,"from_date":"2025-06-01","meal_plan":null,"monthly_fee":4500.0,)"
            R"("room_fee":4500.0,"mess_fee":0.0})");
  EXPECT_EQ(chargeOf(u" 1500 "_s), 1500);
  EXPECT_EQ(chargeOf(u"abc"_s), 0);
  EXPECT_EQ(chargeOf(u"12.5"_s), 12.5);
  // The id is percent-encoded, or its space would break the path.
  EXPECT_EQ(vacatePath(u"a 1"_s), u"/api/erp/hostel/allocations/a%201/end"_s);
}

TEST(HostelFlow, MealPlansGenderAndRoomOrder) {
  // A record's fields may sit under "data" or at the top. The inactive plan and the one named
  // "null" are dropped, which leaves two of the four.
  const auto plans = mealPlanChoices({readJson(R"({"data":{"name":"Veg","fee":"1200"}})"), readJson(R"({"data":{"name":"Old","status":"Inactive"}})"),
                                      readJson(R"({"data":{"name":" null "}})"), readJson(R"({"name":"Regular","fee":3800})")});
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].fee, 1200);
  EXPECT_EQ(findMealPlan(plans, Json("  regular"))->fee, 3800);
  EXPECT_FALSE(findMealPlan(plans, Json("")));

  // A student is kept out only when a known gender conflicts with the room. A blank or missing
  // gender fits, and case and outer spaces do not matter.
  const struct {
    std::optional<QString> gender;
    const char *room;
    bool fits;
  } fits[] = {{u"Female"_s, "boys", false}, {u"Female"_s, "girls", true}, {u""_s, "girls", true},
              {u"Male"_s, "Boys", true},    {u" male"_s, "girls", false}, {std::nullopt, "boys", true}};
  for (const auto &c : fits) EXPECT_EQ(studentFitsRoom(c.gender, QString::fromLatin1(c.room)), c.fits) << c.room;

  // Runs of digits compare as numbers, so 2 comes before 10, and 10 with its lettered rooms before
  // 101. Plain text order would put 101 ahead of 2.
  QStringList rooms{u"101"_s, u"10b"_s, u"2"_s, u"10"_s, u"1"_s, u"10a"_s};
  std::stable_sort(rooms.begin(), rooms.end(), [](const QString &a, const QString &b) { return compareRoomNo(a, b) < 0; });
  EXPECT_EQ(rooms, (QStringList{u"1"_s, u"2"_s, u"10"_s, u"10a"_s, u"10b"_s, u"101"_s}));
  // Leading zeros and letter case make no difference, so 0 here means the same room number, not
  // the same text.
  EXPECT_EQ(compareRoomNo(u"007"_s, u"7"_s), 0);
  EXPECT_EQ(compareRoomNo(u"A1"_s, u"a1"_s), 0);
  EXPECT_LT(compareRoomNo(u"A-2"_s, u"A-10"_s), 0);
  EXPECT_LT(compareRoomNo(u"a1"_s, u"B1"_s), 0);
  EXPECT_LT(compareRoomNo(u"99999999999999999999"_s, u"100000000000000000000"_s), 0); // past 64 bits
}

TEST(HostelFlow, RegistrationSentences) {
  const Json reg = readJson(R"({"name":"Asha","class_name":"9 A","room_type":"Double","meal_plan":"Veg"})");
  // The class and the wishes are added only when the registration has them; the next check shows
  // the bare sentence.
  EXPECT_EQ(registrationBanner(reg), u"Choose a free bed for Asha (9 A), who asked for a Double room and the Veg meal plan."_s);
  EXPECT_EQ(registrationBanner(readJson(R"({"name":"Asha"})")), u"Choose a free bed for Asha."_s);
  EXPECT_EQ(registrationHint(reg), u"Registered for the hostel, asked for Double, Veg"_s);
  EXPECT_EQ(registrationFeeLine(readJson(R"({"room_fee":4500,"mess_fee":3800,"monthly_fee":8300})")),
            u"Room ₹4,500 + mess ₹3,800 = ₹8,300 a month"_s);
  // Without the room and mess parts there is no sum to show, only the monthly total.
  EXPECT_EQ(registrationFeeLine(readJson(R"({"monthly_fee":8300})")), u"₹8,300 a month"_s);
  EXPECT_EQ(registrationBedLine(readJson(R"({"block":"A","room_no":"101","bed_no":2})")), u"A 101, bed 2"_s);
}

TEST(HostelRoomTypes, LabelsAndPickerLines) {
  // Five records give three choices, because the blank type and the inactive one are dropped.
  const auto types = roomTypeChoices({readJson(R"({"data":{"type":"Double","ac":"AC","beds":2,"fee":6000}})"),
                                      readJson(R"({"data":{"type":"Double","ac":"Non-AC","beds":2,"fee":4500}})"),
                                      readJson(R"({"data":{"type":"   "}})"), readJson(R"({"data":{"type":"Old","status":"Inactive"}})"),
                                      readJson(R"({"data":{"type":"Deluxe   Suite","beds":"1","fee":"9000"}})")});
  ASSERT_EQ(types.size(), 3u);
  // Two records share the type "Double", so the AC value goes into the label to tell them apart.
  EXPECT_EQ(types[0].label, u"Double (AC)"_s);
  EXPECT_EQ(types[1].label, u"Double (Non-AC)"_s);
  EXPECT_EQ(types[2].label, u"Deluxe Suite"_s);
  EXPECT_EQ(roomTypeOption(types[0]), u"Double (AC) · 2 beds · ₹6,000/month"_s);
  EXPECT_EQ(roomTypeOption(types[2]), u"Deluxe Suite · 1 bed · ₹9,000/month"_s);
  const auto single = roomTypeChoices({readJson(R"({"type":"Double","ac":"Non-AC","beds":2,"fee":4500})")});
  // With one "Double" the label stays plain and the AC value becomes a separate part of the line.
  EXPECT_EQ(roomTypeOption(single[0]), u"Double · Non-AC · 2 beds · ₹4,500/month"_s);
}

TEST(HostelRoomTypes, MatchingARoomToItsType) {
  const auto types = roomTypeChoices({readJson(R"({"type":"Double","ac":"AC","beds":2})"), readJson(R"({"type":"Double","ac":"Non-AC","beds":3})")});
  // The full label decides alone, so the bed count of 0 does not matter.
  EXPECT_EQ(findRoomType(types, u"double (ac)"_s, 0)->ac, u"AC"_s);
  // Plain "Double" fits both types, and the three beds single out the Non-AC one. With 0 beds, or
  // when both types have the same count, nothing is returned, so there is no guessing.
  EXPECT_EQ(findRoomType(types, u"Double"_s, 3)->ac, u"Non-AC"_s);
  EXPECT_FALSE(findRoomType(types, u"Double"_s, 0));
  const auto tie = roomTypeChoices({readJson(R"({"type":"Double","ac":"AC","beds":2})"), readJson(R"({"type":"Double","ac":"Non-AC","beds":2})")});
  EXPECT_FALSE(findRoomType(tie, u"Double"_s, 2));
  EXPECT_FALSE(findRoomType(types, u" "_s, 2));
}

TEST(HostelRoomTypes, FloorsAndKeptChoices) {
  EXPECT_EQ(floorChoices(1), QStringList{u"G"_s});
  // The count includes the ground floor, so four floors are G, 1, 2 and 3.
  EXPECT_EQ(floorChoices(4), (QStringList{u"G"_s, u"1"_s, u"2"_s, u"3"_s}));
  EXPECT_TRUE(floorChoices(0).isEmpty());
  for (const QString &typed : {u"0"_s, u"Ground"_s, u"g"_s}) EXPECT_EQ(floorInList(floorChoices(3), typed), u"G"_s) << typed.toStdString();
  // Three floors end at 2, so 4 is not offered.
  EXPECT_FALSE(floorInList(floorChoices(3), u"4"_s));
  // Repeats that differ only in case collapse to the first spelling, and the value already saved
  // is added when the list lacks it.
  EXPECT_EQ(choicesKeeping({u"Block A"_s, u"block a"_s, u"Block B"_s}, u"Annexe"_s),
            (QStringList{u"Block A"_s, u"Block B"_s, u"Annexe"_s}));
}

TEST(HostelRoomTypes, RoomFormCheck) {
  const std::vector<SetupBlock> blocks{{u"Block A"_s, u""_s, 3}};
  const auto types = roomTypeChoices({readJson(R"({"type":"Triple","beds":3,"fee":4500})")});
  // A form that passes, with floor 2 being the top one of a three-floor block. The cases below
  // alter one field of it.
  const RoomFormValues good{u"Block A"_s, u"101"_s, u"2"_s, u"Triple"_s, 3, u""_s};
  // Changes a copy, so one case cannot affect the next.
  const auto with = [&good](auto change) {
    RoomFormValues v = good;
    change(v);
    return v;
  };
  const struct {
    RoomFormValues form;
    QString problem;
  } cases[] = {
      {good, u""_s},
      {with([](RoomFormValues &v) { v.beds = 41; }), u"A room has 1 to 40 beds."_s},
      {with([](RoomFormValues &v) { v.block = u" "_s; }), u"Choose the block."_s},
      {with([](RoomFormValues &v) { v.roomNo = u""_s; }), u"Enter the room number."_s},
      {with([](RoomFormValues &v) { v.roomNo = u"#1"_s; }), u"A room number is letters and digits, like 101 or A-12."_s},
      {with([](RoomFormValues &v) { v.floor = u"250"_s; }), u"A floor is a number, like 0 or 2, or G for ground."_s},
      {with([](RoomFormValues &v) { v.floor = u"-6"_s; }), u"A floor is a number, like 0 or 2, or G for ground."_s},
      {with([](RoomFormValues &v) { v.floor = u"5"_s; }), u"Choose the floor: Block A has 3 floors (G, 1, 2)."_s},
      {with([](RoomFormValues &v) { v.floor = u"ground"_s; }), u""_s},
      {with([](RoomFormValues &v) { v.roomType = u""_s; }), u"Choose the room type, from Hostel Setup."_s},
      {with([](RoomFormValues &v) { v.roomType = u"Suite"_s; }), u"Suite is not a room type in Hostel Setup."_s},
  };
  // Floor "5" is well formed but beyond this block, so its message lists the floors. "250" and
  // "-6" are already refused as not being floors.
  for (const auto &c : cases) EXPECT_EQ(roomFormProblem(blocks, c.form, std::nullopt, types), c.problem) << c.problem.toStdString();
  // basement passes the pattern where the block has no floor count
  EXPECT_EQ(roomFormProblem({{u"Annexe"_s, u""_s, 0}}, with([](RoomFormValues &v) {
                              v.block = u"Annexe"_s;
                              // LG is not one of the choices of a block with counted floors, so
                              // this needs a block whose count is 0.
                              v.floor = u"LG"_s;
                            }),
                            std::nullopt, types),
            u""_s);
  // With no room types set up, the message sends the user to the setup instead of calling "Any"
  // unknown.
  EXPECT_EQ(roomFormProblem(blocks, with([](RoomFormValues &v) { v.roomType = u"Any"_s; }), std::nullopt, {}),
            u"Add the hostel's room types in Hostel Setup first, then pick one here."_s);
  // a room saved under older rules is still editable when only its notes change
  const RoomFormValues old{u"Block A"_s, u"#old"_s, u"9"_s, u"Gone"_s, 3, u""_s};
  // The number, floor and type would each be refused in a new room. Passing the saved values lets
  // unchanged fields through.
  RoomFormValues notes = old;
  notes.notes = u"new notes"_s;
  EXPECT_EQ(roomFormProblem(blocks, notes, old, types), u""_s);
}

} // namespace
} // namespace kavrel::hostel
