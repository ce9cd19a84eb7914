// The migration fields and the mapping of a file's columns onto them: the catalogue's promises,
// the template, guesses, what a mapping lacks and the rows as they are uploaded.
#include "core/migration/migration_mapping.h"

#include <QSet>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Checks the catalogue as a whole, then the template built from it. The counts are fixed on
// purpose of the checks below, so a field added to the catalogue has to be counted here too.
TEST(MigrationMapping, TheCatalogueAndTheTemplate) {
  const auto &targets = migrationTargets();
  ASSERT_EQ(targets.size(), 62u);
  QSet<QString> candidates; // a header can match one field at most
  int candidateCount = 0, required = 0, aadhaar = 0;
  for (const MigrationTarget &t : targets) {
    // A set, because a field's label and key may normalise to the same text; such a repeat within
    // one field counts once and is no clash.
    QSet<QString> own{normMigrationHeader(t.label), normMigrationHeader(t.key)};
    for (const QString &a : t.aliases) own << normMigrationHeader(a);
    candidateCount += int(own.size());
    candidates += own;
    required += t.required;
    aadhaar += t.needsAadhaar;
  }
  // The sum of the per-field sets equals the size of their union just when no two fields share a
  // normalised header. One alias given to two fields makes the union one smaller than the sum.
  EXPECT_EQ(candidates.size(), candidateCount);
  EXPECT_EQ(required, 5);
  EXPECT_EQ(aadhaar, 3);
  // The argument says whether Aadhaar is required. It moves the " *" mark on that header, as the
  // eighth header shows with it on and off.
  const QStringList on = migrationTemplateHeaders(true), off = migrationTemplateHeaders(false);
  ASSERT_EQ(on.size(), 60);
  EXPECT_EQ(on.mid(0, 8), (QStringList{u"Full Name *"_s, u"Date of Birth *"_s, u"Gender *"_s, u"Blood Group"_s, u"Category"_s,
                                       u"Nationality"_s, u"Religion"_s, u"Aadhaar / ID No. *"_s}));
  EXPECT_EQ(off[7], u"Aadhaar / ID No."_s);
  EXPECT_FALSE(on.contains(u"Father's Name *"_s)); // groups carry no mark in the file
  const QList<QStringList> samples = migrationTemplateSamples();
  ASSERT_EQ(samples.size(), 2);
  EXPECT_EQ(samples[0].size(), 60);
  EXPECT_EQ(samples[1].size(), 60);
  const QStringList columns = migrationTemplateColumns();
  // Cells are found by field key, since sample rows and template columns run in the same order. A
  // key that is not a template column would give index -1 and read outside the row.
  EXPECT_EQ(samples[1][columns.indexOf(u"class_name"_s)], u"Class 8"_s);
  EXPECT_EQ(samples[1][columns.indexOf(u"aadhaar"_s)], samples[0][columns.indexOf(u"aadhaar"_s)]);
  EXPECT_EQ(samples[1][columns.indexOf(u"phone"_s)], QString());
  EXPECT_EQ(samples[0][columns.indexOf(u"pen"_s)], QString());
}

// Headers are matched whole after normalising: "D.O.B" and "DOB" meet, but "Date of Birth
// (DD/MM/YYYY)" finds no field although it begins with a known label. An empty key means no guess.
TEST(MigrationMapping, GuessesAndTheAutomaticMapping) {
  const std::vector<std::pair<QString, QString>> guesses{
      {u"DOB"_s, u"date_of_birth"_s},     {u"D.O.B"_s, u"date_of_birth"_s},  {u"Student's Name"_s, u"name"_s},
      {u"Father"_s, u"father_name"_s},    {u"Mobile"_s, u"guardian_phone"_s}, {u"Parent"_s, u"guardian_name"_s},
      {u"Student ID"_s, u"legacy_id"_s},  {u"Year"_s, u"session"_s},          {u"Hostel"_s, u"hostel_required"_s},
      {u"Balance"_s, u"prior_dues"_s},    {u"Class"_s, u"class_name"_s},      {u"Previous Class"_s, u"prev_course"_s},
      {u"Aadhaar / ID No."_s, u"aadhaar"_s}, {u"#"_s, QString()},             {QString(), QString()},
      {u"Date of Birth (DD/MM/YYYY)"_s, QString()}};
  for (const auto &[header, key] : guesses) EXPECT_EQ(guessMigrationField(header), key) << header.toStdString();
  // A field goes to one column at most. "Name" comes first and takes it, so "Student Name" gets no
  // entry, and "#" is left out rather than mapped to an empty key.
  const QHash<QString, QString> map = autoMapHeaders({u"Name"_s, u"Student Name"_s, u"Remarks"_s, u"#"_s});
  EXPECT_EQ(map, (QHash<QString, QString>{{u"Name"_s, u"name"_s}, {u"Remarks"_s, u"remarks"_s}}));
}

TEST(MigrationMapping, WhatAMappingStillLacks) {
  // Each group is one requirement that any of its fields can meet. Groups are listed after the
  // single fields, in this order.
  const QStringList groups{u"the student's name (Full Name, or First Name)"_s, u"a parent's name (Father's, Mother's or Guardian Name)"_s,
                           u"a mobile number (Contact No., or Father's, Mother's or Guardian Phone)"_s};
  EXPECT_EQ(migrationMissingFields({}, true),
            (QStringList{u"Date of Birth"_s, u"Gender"_s, u"Aadhaar / ID No."_s, u"Admission No."_s, u"Class"_s, u"Section"_s,
                         u"Father's Aadhaar"_s, u"Mother's Aadhaar"_s} +
             groups));
  EXPECT_EQ(migrationMissingFields({}, false),
            (QStringList{u"Date of Birth"_s, u"Gender"_s, u"Admission No."_s, u"Class"_s, u"Section"_s} + groups));
  // Five single fields, then one field for each group: first_name for the student's name,
  // mother_name for the parent and father_phone for the mobile number.
  EXPECT_TRUE(migrationMissingFields({u"first_name"_s, u"date_of_birth"_s, u"gender"_s, u"admission_no"_s, u"class_name"_s,
                                      u"section_name"_s, u"mother_name"_s, u"father_phone"_s},
                                     false)
                  .isEmpty());
}

TEST(MigrationMapping, RowsAsTheyAreUploaded) {
  const QStringList headers{u"Name"_s, u"DOB"_s, u"Gender"_s, u"Adm No"_s, u"Class"_s, u"Section"_s, u"Father"_s, u"Phone"_s, u"Dues"_s, u"Notes"_s};
  QHash<QString, QString> map = autoMapHeaders(headers);
  // With its column out of the mapping, the "x" under Notes must not reach the uploaded row, which
  // the check on remarks confirms.
  map.remove(u"Notes"_s);
  const QList<QStringList> rows{
      {u"  Asha   Devi  Rao "_s, u"2012-06-14"_s, u"F"_s, u"A1"_s, u"Class 7"_s, u"A"_s, u"Ravi Rao"_s, u"9822012345"_s, u"1500"_s, u"x"_s},
      {u"Zoya"_s, u""_s, u"F"_s, u"A2"_s, u"Class 7"_s, u"A"_s, u"Imran"_s, u""_s, u"12.5"_s},
      {u"Ravi"_s, u"2012-01-01"_s, u"M"_s, u"A3"_s, u"Class 7"_s, u"A"_s, u"Om"_s, u""_s, u"1,200"_s},
      {u"Kabir"_s, u"2012-01-01"_s, u"M"_s, u"A4"_s}};
  const MigrationRowsResult r = mapMigrationRows(headers, rows, map, false);
  ASSERT_FALSE(r.error) << r.error->toStdString();
  ASSERT_EQ(r.rows.size(), 4u);
  // The name is trimmed and split at its first gap: the first word is first_name, and the rest is
  // last_name with its gaps closed to one space. The name field itself keeps its inner spaces.
  EXPECT_EQ(r.rows[0]["first_name"], "Asha");
  EXPECT_EQ(r.rows[0]["last_name"], "Devi Rao");
  EXPECT_EQ(r.rows[0]["name"], "Asha   Devi  Rao");
  EXPECT_EQ(r.rows[0]["prior_dues"], 1500);
  EXPECT_FALSE(r.rows[0].contains("remarks"));
  EXPECT_FALSE(r.rows[1].contains("last_name"));
  // A mapped column with a blank cell gives null, and the row still goes through: a required field
  // needs a column, not a value in each row.
  EXPECT_TRUE(r.rows[1]["date_of_birth"].is_null());
  EXPECT_EQ(r.rows[1]["prior_dues"], 12.5);
  // "1,200" does not read as a number because of its comma and gives 0, whereas a missing cell
  // gives null.
  EXPECT_EQ(r.rows[2]["prior_dues"], 0);
  EXPECT_TRUE(r.rows[3]["class_name"].is_null()); // a short row's missing cells are none
  EXPECT_TRUE(r.rows[3]["prior_dues"].is_null());

  QList<QStringList> blank = rows;
  // Spaces count as blank. This is the third data row, named as row 4 because the header line is
  // row 1. One such row refuses the whole upload, so no rows come back.
  blank[2][3] = u"  "_s;
  const MigrationRowsResult refused = mapMigrationRows(headers, blank, map, false);
  EXPECT_EQ(refused.error, u"Row 4: Admission No. and Full Name are required"_s);
  EXPECT_TRUE(refused.rows.empty());
  // The rows are the good ones from above; it is the mapping that fails, as none of the three
  // Aadhaar fields has a column.
  EXPECT_EQ(mapMigrationRows(headers, rows, map, true).error,
            u"Map a source column to Aadhaar / ID No., Father's Aadhaar, Mother's Aadhaar before uploading"_s);
  EXPECT_TRUE(migrationRowBad(Json{{"status", "failed"}}));
  EXPECT_FALSE(migrationRowBad(Json{{"status", "staged"}}));
}

} // namespace
} // namespace kavrel
