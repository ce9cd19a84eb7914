// The rules of the record logs, the admissions register, the enquiry import and the family
// screens, as tables of cases.
#include "core/files/csv.h"
#include "core/values/clock.h"
#include "features/imports/import_specs.h"
#include "features/admissions/admissions_register_rules.h"
#include "features/students/applicant_sheet.h"
#include "features/students/family_rules.h"
#include "features/students/record_rules.h"

#include <gtest/gtest.h>

namespace kavrel::students {
namespace {

// Checks the plain rule functions behind the record logs, admissions, imports and family screens
// by calling them with literal values and comparing the results, so no window or service is
// needed. Cases that depend on today's date use this fixture, which fixes the clock at 09:00 on 20
// December 2026 and resets it afterwards; the rest are plain tests. Two tests set the time zone of
// the process and clear it before they end, because later tests share that setting. Table-driven
// checks stream their input into the failure message, which tells one failing row from another.
struct Today : ::testing::Test {
  void SetUp() override { Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(9, 0))); }
  void TearDown() override { Clock::reset(); }
};

TEST(RecordRules, TitlesPointsAndPaging) {
  EXPECT_EQ(singularTitle(u"Health Records"_s), u"Health Record"_s);
  EXPECT_EQ(singularTitle(u"Achievements"_s), u"Achievement"_s);
  EXPECT_EQ(singularTitle(u"Activities"_s), u"Activity"_s);
  EXPECT_EQ(singularTitle(u"Medical Room"_s), u"Medical Room"_s);
  EXPECT_EQ(pointsValue(u"-"_s), std::nullopt);
  EXPECT_EQ(pointsValue(u"007"_s), 7);
  EXPECT_EQ(pointsValue(u"-3"_s), -3);
  // Twenty digits do not fit, so the answer is nullopt, the same as for a lone "-". The value
  // alone therefore cannot tell a figure that is too long from text that is no number.
  EXPECT_EQ(pointsValue(u"99999999999999999999"_s), std::nullopt);
  // The figure is too long for pointsValue, yet the problem text still names the bound it passed,
  // -1000000000.
  EXPECT_EQ(pointsProblem(u"-99999999999999999999"_s, u"Points"_s), u"Points must be at least -1000000000"_s);
  EXPECT_EQ(pointsProblem(u"12"_s, u"Points"_s), std::nullopt);
  // Text that is no number is not a range problem, so nullopt here does not prove that the text
  // can be read as points.
  EXPECT_EQ(pointsProblem(u"abc"_s, u"Points"_s), std::nullopt);
  EXPECT_EQ(pointsOf(Json{{"points", 9e18}}), 0);
  // A stored figure may be text: "3.7" loses its fraction and counts as 3, while "x" counts as 0
  // instead of failing.
  EXPECT_EQ(pointsOf(Json{{"points", "3.7"}}), 3);
  EXPECT_EQ(pointsOf(Json{{"points", "x"}}), 0);
  // A page holds 25 entries, and an offset with nothing left to show steps back to the last page
  // that has some. With 26 entries offset 25 still shows one and stays; with 25 entries it would
  // show none and becomes 0; an empty list also gives 0.
  const struct {
    int offset, count, clamped;
  } clamps[] = {{0, 0, 0}, {25, 25, 0}, {25, 26, 25}, {50, 50, 25}, {25, 0, 0}};
  for (const auto &c : clamps) EXPECT_EQ(clampOffset(c.offset, c.count), c.clamped) << c.offset << " " << c.count;
  // The offset counts from zero and the text from one, so offset 25 of 26 reads as entry 26 on
  // both sides of the dash.
  EXPECT_EQ(pagerText(25, 26), u"26–26 of 26"_s);
}

TEST_F(Today, RecordChecksAndBodies) {
  EXPECT_EQ(recordProblem(u"2026-12-20"_s, {}, u"x"_s, u"Visit"_s), u"Pick a student and enter the visit."_s);
  // A title of spaces counts as missing. The missing student and the missing title share one
  // message, with the kind's own word in lower case.
  EXPECT_EQ(recordProblem(u"2026-12-20"_s, u"s1"_s, u"  "_s, u"Note"_s), u"Pick a student and enter the note."_s);
  EXPECT_EQ(recordProblem({}, u"s1"_s, u"x"_s, u"Note"_s), u"Enter the date."_s);
  // The fixture's today is the 20th: the 21st is refused, and the next case shows that today
  // itself passes.
  EXPECT_EQ(recordProblem(u"2026-12-21"_s, u"s1"_s, u"x"_s, u"Note"_s), u"The date cannot be in the future."_s);
  EXPECT_EQ(recordProblem(u"2026-12-20"_s, u"s1"_s, u"x"_s, u"Note"_s), std::nullopt);

  // an edit of a kind without points sends the stored points back; a lone "-" sends null
  const RecordKind activity = *recordKindFor(u"/activities/participation"_s);
  // The title is padded and the note holds only spaces, so the bodies built from these values show
  // the trimming and how a blank is sent.
  EntryValues v{u"s1"_s, u" Chess "_s, std::nullopt, u"5"_s, u"2026-12-01"_s, u"  "_s, Json::array()};
  EXPECT_EQ(recordUpdateBody(activity, v),
            (Json{{"title", "Chess"}, {"category", nullptr}, {"points", 5}, {"occurred_on", "2026-12-01"}, {"note", nullptr}}));
  v.points = u"-"_s;
  EXPECT_EQ(recordUpdateBody(activity, v)["points"], nullptr);
  const RecordKind medical = *recordKindFor(u"/medical-room"_s);
  // Creation leaves blanks out where an update sends null: there is no category or note key.
  // Points are absent too, with v.points a lone "-" by now.
  EXPECT_EQ(recordCreateBody(medical, v),
            (Json{{"student_id", "s1"}, {"kind", "medical"}, {"title", "Chess"}, {"occurred_on", "2026-12-01"}, {"attachments", Json::array()}}));
  // A start after today falls back to today, the 20th, and on the next line a start on the 19th
  // falls back to the end on the 10th.
  EXPECT_EQ(clampRecordFrom(u"2026-12-25"_s, {}, recordToday()), u"2026-12-20"_s);
  EXPECT_EQ(clampRecordFrom(u"2026-12-19"_s, u"2026-12-10"_s, recordToday()), u"2026-12-10"_s);
  // The end gives way to the start: the 5th with a start on the 10th becomes the 10th, so the
  // range is not reversed.
  EXPECT_EQ(clampRecordTo(u"2026-12-05"_s, u"2026-12-10"_s, recordToday()), u"2026-12-10"_s);
}

TEST(RecordRules, FiltersCascadeAndCategories) {
  const Placement p{u"c1"_s, u"Class 5"_s, u"A"_s, u"y1"_s};
  // After the placement come the entry's own section and then the class, section and year filters;
  // an empty filter leaves its level open.
  EXPECT_TRUE(recordInCascade(p, u"sec1"_s, {}, {}, u"y1"_s));
  EXPECT_FALSE(recordInCascade(p, u"sec1"_s, {}, {}, u"y2"_s));
  EXPECT_TRUE(recordInCascade(std::nullopt, {}, {}, {}, u"y2"_s)); // a student not loaded passes the year
  // Unlike the year, a chosen class needs a known placement, so an entry whose student is not
  // loaded drops out.
  EXPECT_FALSE(recordInCascade(std::nullopt, {}, u"c1"_s, {}, {}));
  EXPECT_FALSE(recordInCascade(p, u"sec1"_s, {}, u"sec2"_s, {}));
  const Json short_{{"occurred_on", "2026-1"}, {"title", "Fever"}};
  EXPECT_TRUE(recordMatches(short_, {}, u"  FEV "_s, {}));
  // "2026-1" is not a full day, so the entry fails once a date bound is set, though it passes a
  // search without bounds.
  EXPECT_FALSE(recordMatches(short_, u"2026-01-01"_s, {}, {}));
  const Json e{{"occurred_on", "2026-12-05T10:00:00Z"}};
  // The day of the timestamp is what counts. As whole text it would sort after "2026-12-05" and
  // fall outside a range that ends on that day.
  EXPECT_TRUE(recordMatches(e, u"2026-12-05"_s, {}, u"2026-12-05"_s));
  EXPECT_FALSE(recordMatches(e, u"2026-12-06"_s, {}, {}));
  const std::vector<Json> scoped{Json{{"category", "Zeta"}}, Json{{"category", "Alpha"}}, Json{{"category", "Positive"}}};
  // The kind's own categories come first in their given order, then the others found in the
  // entries by alphabet, then the current choice even though no entry has it. Positive occurs in
  // two sources and is listed once.
  EXPECT_EQ(recordCategoryChoices({u"Positive"_s, u"Concern"_s}, scoped, u"Gone"_s),
            (QStringList{u"Positive"_s, u"Concern"_s, u"Alpha"_s, u"Zeta"_s, u"Gone"_s}));
}

TEST(RecordRules, BulkDeletionTexts) {
  // The failure count is passed by itself, because equal reasons are merged: two locked entries
  // still read as 2 with one "Locked".
  EXPECT_EQ(bulkDeleteMessage(1, {u"Locked"_s, u"Locked"_s}, 2), u"1 entry deleted · 2 not deleted: Locked"_s);
  // Two different reasons are named at most here; C is dropped while the count stays at 3.
  EXPECT_EQ(bulkDeleteMessage(0, {u"A"_s, u"B"_s, u"C"_s}, 3), u"0 entries deleted · 3 not deleted: A; B"_s);
  EXPECT_EQ(bulkDeleteMessage(4, {}, 0), u"4 entries deleted"_s);
  EXPECT_EQ(bulkDeleteConsequence(u"Behaviour"_s, u"Merits"_s, true),
            u"Each entry is removed permanently from the student's behaviour record, and its merits no longer count. This cannot be undone."_s);
  // Typing is asked for above 25 entries, so 25 is still a plain question, or at a lower count
  // such as 3 when the second argument is true.
  EXPECT_FALSE(bulkDeleteNeedsTyping(25, false));
  EXPECT_TRUE(bulkDeleteNeedsTyping(26, false));
  EXPECT_TRUE(bulkDeleteNeedsTyping(3, true));
  EXPECT_TRUE(bulkDeleteConfirmed(u"delete "_s));
  EXPECT_FALSE(bulkDeleteConfirmed(u"delet"_s));
}

TEST(RecordRules, Attachments) {
  // Padding on the right keeps the PDF signature in front and makes the file exactly as large as
  // allowed; one more byte in the second case is refused.
  const QByteArray pdf = QByteArray("%PDF-1.7").leftJustified(maxAttachmentBytes, ' ');
  EXPECT_EQ(attachmentProblem(u"a.pdf"_s, pdf), std::nullopt);
  EXPECT_EQ(attachmentProblem(u"a.pdf"_s, pdf + ' '), u"That file is larger than 10 MB"_s);
  // A name without an extension is refused even though the bytes start like a PDF.
  EXPECT_EQ(attachmentProblem(u"scan"_s, "%PDF-"), u"Upload a PDF, a photo (JPG, PNG) or a Word file"_s);
  // the bytes must be what the name says, as in the document vault
  const QString wrongKind = u"That file is not the kind of file its name says; pick the PDF, photo or Word file itself"_s;
  EXPECT_EQ(attachmentProblem(u"report.pdf"_s, "MZ\x90\0 an exe"), wrongKind);
  EXPECT_EQ(attachmentProblem(u"x-ray.png"_s, "<html><script>"), wrongKind);
  EXPECT_EQ(attachmentProblem(u"x-ray.PNG"_s, "\x89PNG\r\n\x1A\n...."), std::nullopt);
  EXPECT_EQ(contentTypeFor(u"SCAN.PDF"_s), u"application/pdf"_s);
  // The limit is on the finished title: 250 characters come out as 200.
  EXPECT_EQ(attachmentTitle(u"Health Records"_s, QString(250, u'x'), u"f.pdf"_s).size(), 200);
  EXPECT_EQ(attachmentTitle(u"Medical Room"_s, u" "_s, u"f.pdf"_s), u"Medical Room: f.pdf"_s);
  // Content that is already a data URL is returned unchanged and the given type is ignored; bare
  // base64 gets the prefix built from the type.
  EXPECT_EQ(documentDataUrl(u"data:image/png;base64,AA"_s, u"x"_s), u"data:image/png;base64,AA"_s);
  EXPECT_EQ(documentDataUrl(u"AA"_s, u"image/png"_s), u"data:image/png;base64,AA"_s);
  // An element that is not an object, here the number 1, is skipped.
  EXPECT_EQ(attachmentsOf(Json{{"attachments", Json::array({1, Json{{"file_name", "a"}}})}}).size(), 1u);
}

TEST(AdmissionRules, Vocabularies) {
  EXPECT_EQ(nextStage(u"offer"_s), u"enrolled"_s);
  EXPECT_EQ(nextStage(u"enrolled"_s), std::nullopt);
  EXPECT_EQ(nextStage(u"waitlist"_s), std::nullopt);
  EXPECT_EQ(stageLabel(u"waitlist"_s), u"waitlist"_s);
  // The student id is enough to count as enrolled, even while the stage still says offer.
  EXPECT_TRUE(isEnrolled(Json{{"stage", "offer"}, {"enrolled_student_id", "s1"}}));
  // A missing status with a count of 0 shows 1, so the label does not contradict the status.
  EXPECT_EQ(admissionDocLabel(Json{{"doc_status", "missing"}, {"missing_docs", 0}}), u"Missing 1"_s);
  EXPECT_EQ(admissionDocLabel(Json{{"doc_status", "missing"}, {"missing_docs", 3}}), u"Missing 3"_s);
  EXPECT_EQ(admissionDocLabel(Json::object()), u"Pending Review"_s);
  // Case, hyphen, space and surrounding blanks are folded before the lookup; an unknown or empty
  // source becomes website.
  const struct {
    const char *in, *out;
  } sources[] = {{"Walk-in", "walk_in"}, {"WALK-IN", "walk_in"}, {"walk in", "walk_in"}, {"walk_in", "walk_in"},
                 {"Newspaper", "website"}, {"", "website"}, {" Referral ", "referral"}};
  for (const auto &c : sources) EXPECT_EQ(admissionSourceToEnum(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  EXPECT_EQ(enrolBody(std::nullopt, u"Male"_s, u"   "_s), (Json{{"gender", "male"}}));
  EXPECT_EQ(enrolBody(std::nullopt, std::nullopt, {}), Json::object());
  EXPECT_EQ(enrolMessage(Json{{"already_enrolled", true}}, false), u"Already enrolled — nothing changed."_s);
  EXPECT_EQ(enrolMessage(Json::object(), true), u"Enrolled · admission fee invoiced."_s);
  EXPECT_EQ(exportQuestion(1), u"Download 1 application (current filters) as a CSV file?"_s);
  // The keys are renamed for the form, the name is trimmed, and the empty phone is left out
  // instead of being sent as a blank.
  EXPECT_EQ(admissionFormStart(Json{{"applicant_name", " Tara K "}, {"class_applied", "Class 3"}, {"phone", ""}, {"parent_name", "Mohan"}}),
            (Json{{"name", "Tara K"}, {"className", "Class 3"}, {"guardianName", "Mohan"}}));
}

TEST(AdmissionRules, TheDetailSheetOffersTheActionsOfTheStage) {
  EXPECT_EQ(applicantActions(Json{{"stage", "interview"}}),
            (QStringList{u"move"_s, u"convert"_s, u"visit"_s, u"docs"_s, u"delete"_s}));
  EXPECT_EQ(applicantActions(Json{{"stage", "offer"}}),
            (QStringList{u"move"_s, u"convert"_s, u"enrol"_s, u"visit"_s, u"docs"_s, u"delete"_s}));
  EXPECT_EQ(applicantActions(Json{{"stage", "enrolled"}, {"enrolled_student_id", "s1"}}),
            (QStringList{u"student"_s, u"visit"_s, u"docs"_s, u"delete"_s}));
  // a student id short of "enrolled" still offers the move
  EXPECT_EQ(applicantActions(Json{{"stage", "offer"}, {"enrolled_student_id", "s1"}}),
            (QStringList{u"move"_s, u"student"_s, u"visit"_s, u"docs"_s, u"delete"_s}));
}

TEST(AdmissionRules, TheFilter) {
  // The stored time is in UTC and the filter's days are local, so the zone is fixed first; tzset
  // makes the C library read the changed variable.
  qputenv("TZ", "Asia/Kolkata");
  tzset();
  const Json row{{"applicant_name", "Diya Menon"}, {"source", "walk_in"}, {"phone", "+91 98765-43210"},
                 {"created_at", "2026-12-10T18:45:00Z"}, {"stage", "offer"}};
  const auto match = [&](AdmissionFilters f) { return admissionMatches(row, f); };
  AdmissionFilters f;
  // Search and phone are compared by digits: 9876543210 is found inside 919876543210 despite the
  // different spacing.
  f.search = u"98765 43210"_s;
  EXPECT_TRUE(match(f));
  f.search = u"98"_s; // two digits never match through the phone
  EXPECT_FALSE(match(f));
  f.search = u"walk"_s;
  EXPECT_TRUE(match(f));
  f.search = u"walk-in"_s; // labels are not searched
  EXPECT_FALSE(match(f));
  f = {};
  f.from = f.to = QDate(2026, 12, 11); // 18:45 UTC is 00:15 on the 11th in India
  EXPECT_TRUE(match(f));
  f.from = f.to = QDate(2026, 12, 10);
  EXPECT_FALSE(match(f));
  EXPECT_FALSE(admissionMatches(Json{{"applicant_name", "x"}}, f)); // no date at all
  f = {};
  f.stage = u"offer"_s;
  EXPECT_TRUE(match(f));
  f.documents = u"pending"_s; // an absent value never matches
  EXPECT_FALSE(match(f));
  // Stage and documents are set while search and dates are empty, which makes two.
  EXPECT_EQ(f.active(), 2);
  qunsetenv("TZ");
  tzset();
}

TEST(AdmissionRules, ImportLinesAndExport) {
  // The blank line is skipped and ",skip" has no name, so Asha and Ravi remain.
  const auto bodies = parseAdmissionImport(u"  \r\nAsha, Class 1,,98450 11111\r\n,skip\nRavi\n"_s, u"2026-2027"_s);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], (Json{{"applicant_name", "Asha"}, {"academic_year", "2026-2027"}, {"class_applied", "Class 1"}, {"parent_name", nullptr},
                             {"phone", "98450 11111"}, {"email", nullptr}, {"source", "website"}, {"stage", "enquiry"}}));
  EXPECT_EQ(bodies[1]["source"], "website");
  EXPECT_TRUE(parseAdmissionImport(u"\n \n"_s, std::nullopt).empty());
  const auto rows = admissionExportRows({Json{{"applicant_name", "A"}, {"fee_status", "custom"}}});
  EXPECT_EQ(rows[0].value(7), QString()); // no stage
  EXPECT_EQ(rows[0].value(9), u"custom"_s);
  EXPECT_EQ(rows[0].value(10), u"—"_s);
  // The school's classes come first in teaching order, with 2 before 10 where a text sort would
  // reverse them. Names found only in applications follow by alphabet, and Class 2 is not
  // repeated.
  EXPECT_EQ(admissionClassNames({Json{{"name", "Class 2"}}, Json{{"name", "Class 10"}}, Json{{"name", "UKG"}}},
                                {Json{{"class_applied", "Zeta"}}, Json{{"class_applied", "Alpha"}}, Json{{"class_applied", "Class 2"}}}),
            (QStringList{u"UKG"_s, u"Class 2"_s, u"Class 10"_s, u"Alpha"_s, u"Zeta"_s}));
  EXPECT_TRUE(admissionSources({}, false).isEmpty());
}

TEST(ImportRules, CsvParser) {
  // A quote inside a field opens a quoted part, so ab"c,d"e gives abc,de. "\n\r" is two line ends
  // with an empty row between them, and rows holding nothing but blanks are dropped. An unclosed
  // quote runs to the end of the text.
  const struct {
    const char *text;
    CsvRows rows;
  } cases[] = {
      {"a,\"b,c\",d", {{u"a"_s, u"b,c"_s, u"d"_s}}},
      {"\"say \"\"hi\"\"\"", {{u"say \"hi\""_s}}},
      {"ab\"c,d\"e,f", {{u"abc,de"_s, u"f"_s}}},
      {"a\r\nb\rc\nd", {{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}}},
      {"a\n\rb", {{u"a"_s}, {u"b"_s}}},
      {"\"x\ny\",z\n", {{u"x\ny"_s, u"z"_s}}},
      {"a,\n ,\n,,\n\"\",\" \"\nq, r", {{u"a"_s, QString()}, {u"q"_s, u" r"_s}}},
      {"\"open", {{u"open"_s}}},
  };
  for (const auto &c : cases) EXPECT_EQ(parseCsv(QString::fromUtf8(c.text)), c.rows) << c.text;
  const QStringList cols{u"Applicant Name"_s, u"Phone"_s, u"Email"_s};
  const NamedImport named = namedImport(u"\uFEFF phone , APPLICANT NAME\n9845012345,Asha\n"_s, cols, false);
  ASSERT_FALSE(named.error);
  // Rows are numbered as in the file: the header is row 1, so the data starts at row 2.
  EXPECT_EQ(named.firstRow, 2);
  EXPECT_EQ(named.rows[0].value(u"Applicant Name"_s), u"Asha"_s);
  EXPECT_EQ(named.rows[0].value(u"Email"_s), QString());
  EXPECT_EQ(namedImport(u"applicant name,phone\nx,y"_s, cols, true).error, u"Missing required column: Email."_s);
  EXPECT_EQ(namedImport(u"Asha,1"_s, cols, true).error,
            u"Missing header row. The first line must contain the columns: Applicant Name, Phone, Email."_s);
  // The first line is dropped only when it matches the expected columns; "name,phone" does not, so
  // both rows stay as data.
  EXPECT_EQ(withoutHeader(parseCsv(u" NAME , email\nx,y"_s), {u"Name"_s, u"Email"_s}).size(), 1);
  EXPECT_EQ(withoutHeader(parseCsv(u"name,phone\nx,y"_s), {u"Name"_s, u"Email"_s}).size(), 2);
}

TEST(ImportRules, EnquiryRows) {
  // Twelve digits starting with 91 lose the country code, but 9198765432 has ten digits and is
  // taken as the number itself. A number starting with 5 is refused.
  const struct {
    const char *phone;
    bool ok;
  } phones[] = {{"98765 43210", true}, {"+91 98765-43210", true}, {"919876543210", true}, {"9198765432", true},
                {"12345", false},      {"5876543210", false}};
  for (const auto &p : phones) EXPECT_EQ(isImportMobile(QString::fromUtf8(p.phone)), p.ok) << p.phone;
  std::vector<NamedRow> rows(2);
  rows[1].insert(u"Phone"_s, u"123"_s);
  // Numbering starts at the given 2, so rows[1] is row 3 and reports both of its problems. The
  // empty phone in row 2 is not one.
  EXPECT_EQ(checkEnquiryRows(rows, 2), (QStringList{u"Row 2: Applicant Name is required."_s, u"Row 3: Applicant Name is required."_s,
                                                    u"Row 3: \"123\" is not a valid 10-digit Indian mobile number."_s}));
  for (const char *s : {"Walk In", "walk-in", "WALK_IN"}) EXPECT_EQ(enquiryImportSource(QString::fromUtf8(s)), u"walk_in"_s) << s;
  EXPECT_EQ(enquiryImportSource(QString()), u"website"_s);
}

TEST(FamilyRules, GuardiansMeetingsAndRatings) {
  EXPECT_EQ(guardianRelation(Json{{"relation", "uncle"}}), u"guardian"_s);
  EXPECT_EQ(guardianBody(u" Ravi "_s, {}, u"father"_s, {}, {}),
            (Json{{"first_name", "Ravi"}, {"last_name", ""}, {"relation", "father"}, {"phone", ""}, {"email", ""}}));
  const std::vector<Json> gs{Json{{"students", Json::array({Json{{"student_id", "a"}}, Json{{"student_id", "b"}}})}},
                             Json{{"students", Json::array({Json{{"student_id", 7}}, Json{{"student_id", "a"}}})}}};
  // The ids are a, b, 7 and a again: three different pupils, with the numeric id counted as well.
  EXPECT_EQ(linkedPupils(gs), 3);
  // No student list is passed, so the name stored with the guardian is what gets exported.
  const auto rows = guardianExportRows({Json{{"first_name", "Meena"}, {"students", Json::array({Json{{"student_id", "zz"}, {"student_name", "K"}}})}}}, {}, {});
  EXPECT_EQ(rows[0], (QStringList{u"Meena"_s, {}, {}, {}, u"K"_s, {}, u"No"_s}));

  qputenv("TZ", "Asia/Kolkata");
  tzset();
  EXPECT_EQ(meetingTimeText(u"2026-12-29"_s, SchoolHours()), u"2026-12-29"_s); // a date alone stays as written
  // 15:30:05.120 in India less 5:30 is 10:00:05.120 UTC, and the milliseconds are kept.
  EXPECT_EQ(bookingIso(QDateTime(QDate(2026, 12, 30), QTime(15, 30, 5, 120))), u"2026-12-30T10:00:05.120Z"_s);
  qunsetenv("TZ");
  tzset();
  EXPECT_EQ(meetingStatus(Json{{"status", "NO_SHOW"}}), u"no_show"_s);
  // The closing sheet starts from completed even when the stored status is a no-show, so it
  // differs from meetingStatus on the same input.
  EXPECT_EQ(closeSheetStatus(Json{{"status", "NO_SHOW"}}), u"completed"_s);
  EXPECT_EQ(meetingTone(u"no_show"_s), KvTone::danger);

  // The flag marks a rating out of five, which is doubled: 4.25 gives 8.5. Without it the figure
  // is taken as out of ten already.
  EXPECT_EQ(outOfTen(4.25, true), u"8.5 / 10"_s);
  EXPECT_EQ(outOfTen(7.5, false), u"7.5 / 10"_s);
  EXPECT_EQ(outOfTen(std::nullopt, true), u"—"_s);
  EXPECT_EQ(ratingNumber(Json("4")), 4.0);
  EXPECT_EQ(ratingColor(3.0), Kv::warnText);
  EXPECT_EQ(ratingColor(2.9), Kv::danger);
  EXPECT_EQ(ratingCategoryLabel(u"life_skills"_s), u"life skills"_s);
  EXPECT_EQ(ratingCategoryLabel({}), u"Other"_s);
}

} // namespace
} // namespace kavrel::students
