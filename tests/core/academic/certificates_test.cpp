// The certificate catalogue's checks and the values an issue sends: the sentences of bad
// input, the worked-out percentage, the pre-fill, the leaving details and who counts as the
// holder of an earlier certificate.
#include "core/academic/certificates.h"
#include "support/clock_guard.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Finds one field of a kind by its key. ADD_FAILURE marks the test as failed but lets it go on, so
// a miss still has to return something, and the static empty field keeps that reference valid.
const CertField &fieldOf(const QString &kind, const QString &key) {
  for (const CertField &f : certificateFields(kind))
    if (f.key == key) return f;
  static const CertField none;
  ADD_FAILURE() << "no field " << qPrintable(key);
  return none;
}

TEST(CertificateCatalogue, KindsHeadingsAndFieldCounts) {
  const std::vector<std::pair<const char *, size_t>> counts{
      {"bonafide", 4},  {"transfer", 14}, {"character", 5}, {"study", 5},      {"conduct", 5},    {"migration", 6},
      {"provisional", 5}, {"fee", 4},     {"attendance", 7}, {"experience", 6}, {"salary", 5}, {"insurance", 7}};
  // Comparing the sizes first means a kind added to the catalogue fails here until it gets a row
  // above.
  ASSERT_EQ(certificateKinds().size(), counts.size());
  for (const auto &[kind, n] : counts) {
    const auto &fields = certificateFields(QString::fromLatin1(kind));
    EXPECT_EQ(fields.size(), n) << kind;
    EXPECT_EQ(fields.front().key, u"referenceNo"_s) << kind;
    // Purpose closes the fields of every kind except transfer, so the two sides are compared as
    // booleans. QByteArray makes the right side compare text and not pointers.
    EXPECT_EQ(fields.back().key == u"purpose"_s, QByteArray(kind) != "transfer") << kind;
  }
  EXPECT_EQ(certificateHeading(u"transfer"_s), u"School Leaving Certificate"_s);
  // An unknown kind is no error: it gets the general heading and an empty field list.
  EXPECT_EQ(certificateHeading(u"nonsense"_s), u"Certificate"_s);
  EXPECT_TRUE(certificateFields(u"nonsense"_s).empty());
  EXPECT_FALSE(isStudentCertificate(u"salary"_s));
  EXPECT_TRUE(isStudentCertificate(u"insurance"_s));
}

TEST(CertificateChecks, FieldSentences) {
  // Freezing today at 1 June 2026 makes 2026-06-02 tomorrow, so the date of birth case below gives
  // the same answer on whatever day the test runs.
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  const auto &transfer = certificateFields(u"transfer"_s);
  // A value made only of spaces counts as missing.
  EXPECT_EQ(missingCertField(transfer, {{u"referenceNo"_s, u"   "_s}}), u"Reference No is required"_s);
  struct Case {
    const char *kind, *key, *value, *other, *otherValue;
    // Empty when the value is accepted. Amounts may have decimals but no sign, thousands comma or
    // trailing point, and day counts must be whole. Leaving dates and expiry dates may lie ahead,
    // a date of birth may not.
    std::optional<QString> problem;
  } cases[] = {
      {"transfer", "dueAmount", "12.50", nullptr, nullptr, std::nullopt},
      {"transfer", "dueAmount", "-3", nullptr, nullptr, u"Due Amount(If any) has to be a number."_s},
      {"transfer", "dueAmount", "1,200", nullptr, nullptr, u"Due Amount(If any) has to be a number."_s},
      {"transfer", "dueAmount", "12.", nullptr, nullptr, u"Due Amount(If any) has to be a number."_s},
      {"transfer", "totalPresent", "12.5", nullptr, nullptr, u"Total Present has to be a whole number."_s},
      {"bonafide", "dob", "2026-06-02", nullptr, nullptr, u"DOB cannot be in the future."_s},
      {"transfer", "leavingDate", "2026-07-01", nullptr, nullptr, std::nullopt},
      {"insurance", "validTill", "2030-01-01", nullptr, nullptr, std::nullopt},
      {"conduct", "periodTo", "2026-01-01", "periodFrom", "2026-02-01", u"Period To cannot be before Period From."_s},
  };
  for (const Case &c : cases) {
    const QString kind = QString::fromLatin1(c.kind);
    CertValues v{{QString::fromLatin1(c.key), QString::fromUtf8(c.value)}};
    // The second field is set just for rules that compare two values, such as a period's end,
    // 2026-01-01, against its start, 2026-02-01.
    if (c.other) v[QString::fromLatin1(c.other)] = QString::fromLatin1(c.otherValue);
    EXPECT_EQ(certFieldProblem(fieldOf(kind, QString::fromLatin1(c.key)), v, certificateFields(kind)), c.problem)
        << c.kind << " " << c.key << "=" << c.value;
  }
}

TEST(CertificateChecks, KindRules) {
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  // The upper limit in the sentence is the frozen clock's year.
  const QString year = u"Year Of Passing is a year from 1950 to 2026."_s;
  // These are one year below the range, one far above it, and a two-digit year, which is refused
  // and not read as 1995.
  for (const char *bad : {"1949", "3000", "95"})
    EXPECT_EQ(certCheck(u"migration"_s, {{u"passingYear"_s, QString::fromLatin1(bad)}}), year) << bad;
  for (const char *good : {"1950", "2026"})
    EXPECT_EQ(certCheck(u"provisional"_s, {{u"passingYear"_s, QString::fromLatin1(good)}}), std::nullopt) << good;
  // This rule needs two fields together, so it belongs to the check of the whole kind: 31 days
  // present out of 30 worked is refused, with both figures quoted.
  EXPECT_EQ(certCheck(u"attendance"_s, {{u"totalPresent"_s, u"31"_s}, {u"totalWorkingDays"_s, u"30"_s}}),
            u"Total Present (31) cannot be more than Total Working Days (30)."_s);
  // Sessions are compared in time order, and 2024-25 comes before 2025-26.
  EXPECT_EQ(certCheck(u"study"_s, {{u"fromSession"_s, u"2025-26"_s}, {u"toSession"_s, u"2024-25"_s}}),
            u"To Session cannot be before From Session."_s);
}

TEST(CertificateChecks, AttendancePercentAndFigures) {
  const CertField &percent = fieldOf(u"attendance"_s, u"attendancePercent"_s);
  const auto pct = [&](const char *present, const char *working) {
    return certComputed(percent, {{u"totalPresent"_s, QString::fromLatin1(present)},
                                  {u"totalWorkingDays"_s, QString::fromLatin1(working)}});
  };
  // The percentage is rounded to one decimal and a zero decimal is dropped: 181 of 199 is 90.95,
  // which rounds to 91.0 and shows as "91", while 37 of 41 is 90.24 and shows as "90.2".
  EXPECT_EQ(pct("181", "199"), u"91"_s);
  EXPECT_EQ(pct("37", "41"), u"90.2"_s);
  // Zero working days gives an empty text, since there is nothing to divide by.
  EXPECT_EQ(pct("5", "0"), QString());
  const auto &fields = certificateFields(u"attendance"_s);
  const CertValues typed{{u"totalPresent"_s, u"37"_s}, {u"totalWorkingDays"_s, u"41"_s}};
  // The last argument chooses the shape of the result: false sends the percentage and leaves the
  // dates out, true sends the start and end dates and no percentage. The day counts go out as
  // numbers in both.
  EXPECT_EQ(attendanceFigures(fields, typed, u"2026-04-01"_s, u"2026-05-01"_s, false),
            Json({{"present", 37}, {"total", 41}, {"percentage", "90.2"}}));
  EXPECT_EQ(attendanceFigures(fields, typed, u"2026-04-01"_s, u"2026-05-01"_s, true),
            Json({{"present", 37}, {"total", 41}, {"start", "2026-04-01"}, {"end", "2026-05-01"}}));
  // With nothing typed there are no figures to send, which differs from sending zeros.
  EXPECT_EQ(attendanceFigures(fields, {}, {}, {}, false), std::nullopt);
}

TEST(CertificateValues, FillLeavingDetailsAndPeriod) {
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  // The admission number is trimmed to "A-17" and serves as the enrollment, and the admission date
  // is the day part of the creation time.
  const CertValues f = certFill({.admissionNo = u" A-17 "_s, .createdAt = u"2021-06-01T10:00:00"_s});
  EXPECT_EQ(f.value(u"admissionDate"_s), u"2021-06-01"_s);
  EXPECT_EQ(f.value(u"enrollment"_s), u"A-17"_s);
  EXPECT_EQ(f.value(u"guardianRelation"_s), QString());
  EXPECT_EQ(f.size(), 9);
  // A registration number in the profile also fills the enrollment, and a JSON number becomes
  // text.
  EXPECT_EQ(certFill({.profile = Json{{"motherName", "Lata"}, {"regNo", 42}}}).value(u"enrollment"_s), u"42"_s);

  // The purpose is sent as the trimmed reason. "Maybe" is not an answer the higher-class question
  // accepts, so that key is left out and not sent as a guess.
  EXPECT_EQ(leavingDetails(u"migration"_s, {{u"purpose"_s, u" Higher studies "_s}, {u"qualifiedHigher"_s, u"Maybe"_s}}),
            Json({{"reason", "Higher studies"}}));
  EXPECT_EQ(leavingDetails(u"bonafide"_s, {}), std::nullopt);

  // A month without a day is not a usable start, so no period is offered.
  EXPECT_EQ(sessionPeriod(Json{{"start_date", "2026-04"}}), std::nullopt);
  // A session that is still running is cut off at today, 1 June 2026. The finished session below
  // keeps its own last day.
  EXPECT_EQ(sessionPeriod(Json{{"start_date", "2026-04-01"}, {"end_date", "2027-03-31"}}),
            (std::pair{u"2026-04-01"_s, u"2026-06-01"_s}));
  EXPECT_EQ(sessionPeriod(Json{{"start_date", "2025-04-01"}, {"end_date", "2026-03-31"}}),
            (std::pair{u"2025-04-01"_s, u"2026-03-31"_s}));
}

TEST(CertificateValues, RowsLeadAndEarlierCertificate) {
  const std::vector<CertField> fields{fieldOf(u"bonafide"_s, u"referenceNo"_s), fieldOf(u"bonafide"_s, u"purpose"_s)};
  // Only the reference number has a value, and it is trimmed; the purpose shows a dash so that its
  // row still appears.
  const auto rows = certificateRows(fields, {{u"referenceNo"_s, u" R-1 "_s}}, {}, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (CertRow{u"Reference No"_s, u"R-1"_s}));
  EXPECT_EQ(rows[1], (CertRow{u"Purpose"_s, u"—"_s}));
  EXPECT_EQ(certificateLead(u"Asha"_s, false),
            u"This is to certify that Asha is/was an employee of this institution. The details are as follows:"_s);

  // The first entry has the right name but another student's id, the second was rejected, and the
  // third has no id, so its name decides.
  const std::vector<Json> found{
      Json{{"student_id", "s-2"}, {"student_name", "Asha Rao"}, {"status", "issued"}, {"certificate_no", "X"}},
      Json{{"student_name", " asha RAO "}, {"status", "rejected"}, {"certificate_no", "Y"}},
      Json{{"student_id", nullptr}, {"student_name", " asha RAO "}, {"status", "issued"}, {"certificate_no", "Z"}}};
  // An id that is present outranks the name: s-2 is not s-1, so X is passed over although the name
  // matches. For Z the name is compared without regard to case or outer spaces.
  const auto earlier = existingCertificate(found, {}, u"Asha Rao"_s, u"s-1"_s);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(strOf(*earlier, "certificate_no"), u"Z"_s);
  // A rejected request doesn't count as an earlier certificate, even when it is the only match.
  EXPECT_EQ(existingCertificate({found[1]}, {}, u"Asha Rao"_s, {}), std::nullopt);
}

} // namespace
} // namespace kavrel
