// What the platform roll's forms send and how its record pages read a row.
#include "core/tenancy/platform_roll.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

TEST(PlatformRoll, StudentBodiesLeaveOutOrClearEmptyFields) {
  // Both bodies are built from this one map, so the differences below come from the functions
  // alone. It mixes padded, blank and empty values.
  RollValues v{{u"admission_no"_s, u" A-7 "_s}, {u"first_name"_s, u" Asha "_s}, {u"last_name"_s, u"  "_s},
               {u"gender"_s, u"Male"_s},       {u"date_of_birth"_s, u""_s},     {u"roll_no"_s, u"12"_s},
               {u"section_id"_s, u""_s},       {u"status"_s, u""_s}};
  // adding: empty fields are not sent at all
  EXPECT_EQ(studentCreateBody(v).dump(), R"({"admission_no":"A-7","first_name":"Asha","gender":"Male","roll_no":"12"})");
  // editing: emptied fields go as null, the admission number never, the status defaults to active
  EXPECT_EQ(studentUpdateBody(v).dump(), R"({"first_name":"Asha","last_name":null,"gender":"Male","date_of_birth":null,)"
                                         R"("roll_no":"12","section_id":null,"status":"active"})");
}

TEST(PlatformRoll, StaffBodiesAndTheStatusAnEditKeeps) {
  // The blank designation tests a default, and the empty last name, e-mail and phone fields
  // separate leaving a key out from sending null.
  RollValues v{{u"employee_no"_s, u" E-9 "_s}, {u"first_name"_s, u"Ravi"_s}, {u"last_name"_s, u""_s},
               {u"designation"_s, u" "_s},     {u"email"_s, u""_s},         {u"phone"_s, u"98"_s},
               {u"status"_s, u"on_leave"_s}};
  // A blank designation becomes "Teacher" in both bodies, unlike the other blank fields. The
  // employee number is sent when adding and left out when editing.
  EXPECT_EQ(staffCreateBody(v).dump(), R"({"employee_no":"E-9","first_name":"Ravi","designation":"Teacher","phone":"98"})");
  EXPECT_EQ(staffUpdateBody(v).dump(), R"({"first_name":"Ravi","last_name":null,"designation":"Teacher","email":null,)"
                                       R"("phone":"98","status":"on_leave"})");
  // an employee on leave stays on leave when edited; nothing stored reads as active
  EXPECT_EQ(staffFormStatus(Json{{"status", " on_leave "}}), u"on_leave"_s);
  EXPECT_EQ(staffFormStatus(Json{{"status", nullptr}}), u"active"_s);
}

TEST(PlatformRoll, ProfileLinesKeysAndValues) {
  // Covers the shapes a profile value can take here: text, boolean, list, nested map and number.
  // An empty text and an empty map give no row.
  const Json record{{"profile", {{"blood_group", "B+"}, {"hasAllergy", true}, {"notes", ""}, {"tags", {"a", "", nullptr, false}},
                                 {"extra", {{"x", 1}, {"y", "z"}}}, {"empty", Json::object()}, {"dad-phone_no", 9.5}}}};
  const QList<QPair<QString, QString>> rows = profileRows(record);
  // The rows follow the order of the record. In the list the empty text and the null are skipped,
  // but false is an answer and reads No. Underscores, dashes and inner capitals all become spaces
  // in a label.
  const QList<QPair<QString, QString>> want{{u"Blood group"_s, u"B+"_s},      {u"Has allergy"_s, u"Yes"_s},
                                            {u"Tags"_s, u"a, No"_s},          {u"Extra"_s, u"{x: 1, y: z}"_s},
                                            {u"Dad phone no"_s, u"9.5"_s}};
  EXPECT_EQ(rows, want);
  // A null profile and one that is not a map give this single row, so the page is not left blank.
  const QList<QPair<QString, QString>> nothing{{u"Profile"_s, u"Nothing recorded"_s}};
  EXPECT_EQ(profileRows(Json{{"profile", nullptr}}), nothing);
  EXPECT_EQ(profileRows(Json{{"profile", "not a map"}}), nothing);
  // A run of capitals stays one word, so ID is not split into letters. A new word begins where a
  // capital follows a small letter or a digit.
  EXPECT_EQ(humaniseKey(u"schoolID2Name"_s), u"School id2 name"_s);
}

TEST(PlatformRoll, AgesOnlyForPlausibleBirthDates) {
  const QDate today(2026, 6, 15);
  // A year counts from the birthday itself: born on 15 June gives 10, born a day later still 9. An
  // age of 129 is accepted and 130 is not. A future date, another date format and an empty text
  // give no suffix.
  const std::pair<QString, QString> cases[] = {
      {u"2016-06-15"_s, u" (10 yrs)"_s}, {u"2016-06-16"_s, u" (9 yrs)"_s}, {u"2016-07-01"_s, u" (9 yrs)"_s},
      {u"2027-01-01"_s, u""_s},          {u"1896-06-15"_s, u""_s},         {u"1897-06-15"_s, u" (129 yrs)"_s},
      {u"15/06/2016"_s, u""_s},          {u""_s, u""_s}};
  for (const auto &[date, age] : cases) EXPECT_EQ(ageSuffix(date, today), age) << date.toStdString();
}

TEST(PlatformRoll, SectionLabelsAndStoredChoiceLabels) {
  // The class id arrives as a number on both sides and is looked up as text.
  const QHash<QString, QString> names = classNameMap({Json{{"id", 5}, {"name", "Class 5"}}});
  EXPECT_EQ(sectionLabel(Json{{"id", 1}, {"class_id", 5}, {"name", "A"}}, names), u"Class 5 – A"_s);
  // Class 9 is not in the map, so the label falls back to the section's own name instead of
  // showing a bare id.
  EXPECT_EQ(sectionLabel(Json{{"id", 2}, {"class_id", 9}, {"name", "B"}}, names), u"Section B"_s);
  EXPECT_EQ(choiceLabel(u"on_leave"_s), u"On leave"_s);
  EXPECT_EQ(choiceLabel(QString()), u"—"_s);
  // A blank first name is dropped before joining, so no space is left in front of the last name.
  EXPECT_EQ(rollNameOf(Json{{"first_name", " "}, {"last_name", " Rao "}}), u"Rao"_s);
}

} // namespace
} // namespace kavrel
