// The staff view of one student on a scripted service: its rules, the profile and its tabs,
// the document vault and upload, quick-add and the portfolio.
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/profile_blocks.h"
#include "features/common/snack.h"
#include "features/students/student_document_vault.h"
#include "features/students/student_list_tools.h"
#include "features/students/student_portfolio_screen.h"
#include "features/students/student_profile_screen.h"
#include "features/students/student_progress.h"
#include "features/print/pdf_element.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::students {
namespace {

using test::ScopedWindow;
using test::settle;

// Wraps rows in the {"items": [...]} shape that the list replies in these tests use. Starting from
// Json::array() matters for items({}): a default Json would be null, not an empty list.
Json items(std::initializer_list<Json> rows) {
  Json a = Json::array();
  for (const Json &r : rows) a.push_back(r);
  return Json{{"items", a}};
}

// ---- rules ------------------------------------------------------------------------------------

TEST(StudentListRules, AdmissionNumbersAndAlphabeticRolls) {
  // The year in the admission number comes from the clock, so it is fixed here. The number is
  // padded to four digits but never cut, as 12345 shows.
  Clock::setForTest(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
  EXPECT_EQ(makeAdmissionNo(7), u"ADM-2025-0007"_s);
  EXPECT_EQ(makeAdmissionNo(12345), u"ADM-2025-12345"_s);
  Clock::reset();
  const std::vector<Json> section{Json{{"id", "1"}, {"first_name", "Asha"}, {"last_name", "Rao"}},
                                  Json{{"id", "2"}, {"first_name", "Meera"}},
                                  Json{{"id", "3"}, {"first_name", "Ravi"}, {"last_name", "Kumar"}}};
  // A blank name gets no roll at all, while the first student of an empty section gets 1.
  EXPECT_EQ(alphabeticRoll(u"   "_s, section), QString());
  EXPECT_EQ(alphabeticRoll(u"Zoya"_s, {}), u"1"_s);
  // The roll is the place the name would take in the sorted section: Meera Shah comes after Asha
  // Rao and plain Meera and before Ravi Kumar, so 3.
  EXPECT_EQ(alphabeticRoll(u"Meera Shah"_s, section), u"3"_s);
  // Names are compared in lower case. Compared as raw text, "anil" would sort after "Bina" and the
  // answer would be 1.
  EXPECT_EQ(alphabeticRoll(u"Bina"_s, {Json{{"first_name", "anil"}}}), u"2"_s);
  EXPECT_EQ(rollSortKey(Json{{"first_name", "Meera"}}), u"meera"_s);
}

TEST(StudentListRules, ResequenceChangesOnlyRollsOutOfOrder) {
  // The names are already in alphabetical order, so the wanted rolls are 1 to 5. Ravi holds a
  // second 2 and moves to 3, Zubin has none and gets 5, and Zoya's "04" is rewritten as "4"
  // because rolls are compared as text. Asha and Meera already fit and are left out of the
  // changes.
  const std::vector<Json> section{Json{{"id", "a"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"roll_no", "1"}},
                                  Json{{"id", "m"}, {"first_name", "Meera"}, {"last_name", "Shah"}, {"roll_no", "2"}},
                                  Json{{"id", "r"}, {"first_name", "Ravi"}, {"last_name", "Kumar"}, {"roll_no", "2"}},
                                  Json{{"id", "z"}, {"first_name", "Zoya"}, {"roll_no", "04"}},
                                  Json{{"id", "y"}, {"first_name", "Zubin"}}};
  const std::vector<RollChange> expected{{u"r"_s, u"3"_s}, {u"z"_s, u"4"_s}, {u"y"_s, u"5"_s}};
  EXPECT_EQ(rollResequence(section), expected);
  EXPECT_TRUE(rollResequence({section[0]}).empty());
}

TEST(StudentListRules, QuickAddBodySplitsTheNameAndLeavesBlanksNull) {
  // Runs of spaces count as one, so the first word is the first name and "Devi Rao" the last.
  // Blank values become null in the student's own fields, but the profile keeps its date of birth
  // as an empty string.
  const Json body = quickAddBody(u"  Asha   Devi  Rao "_s, u" ADM-1 "_s, u"female"_s, {}, u" "_s, std::nullopt, u" 98450 "_s, u"Mohan"_s);
  EXPECT_EQ(body["first_name"], "Asha");
  EXPECT_EQ(body["last_name"], "Devi Rao");
  EXPECT_EQ(body["admission_no"], "ADM-1");
  EXPECT_TRUE(body["date_of_birth"].is_null());
  EXPECT_TRUE(body["roll_no"].is_null());
  EXPECT_TRUE(body["section_id"].is_null());
  EXPECT_EQ(body["profile"], (Json{{"contact", "98450"}, {"fatherName", "Mohan"}, {"dob", ""}}));
  // A single word leaves the last name null instead of sending an empty string.
  EXPECT_TRUE(quickAddBody(u"Asha"_s, u"A"_s, u"male"_s, {}, {}, {}, {}, {})["last_name"].is_null());
}

TEST(StudentProfileRules, IdentifiersBusRideAndRupees) {
  // The lines come in a fixed order that the checks address by index. A blank value under the
  // "aadhar" spelling must not hide the number stored under "aadhaar".
  const std::vector<IdentifierLine> ids =
      studentIdentifiers(Json{{"aadhaar", "1111"}, {"aadhar", " "}, {"hostelRoom", "12"}, {"transportRoute", "R9"}, {"busNo", "7"}}, {});
  EXPECT_EQ(ids[0].value, u"1111"_s);
  EXPECT_EQ(ids[7].label, u"Hostel"_s);
  EXPECT_EQ(ids[7].value, QString()); // a room without a hostel name
  // With no ride passed in, the line is built from the profile's own route and bus. When a ride is
  // given, as two checks further down, it replaces the profile's route.
  EXPECT_EQ(ids[8].value, u"R9 · Bus 7"_s);
  EXPECT_EQ(studentIdentifiers(Json{{"hostelName", "Block A"}, {"hostelRoom", "12"}}, u"Route 1"_s)[7].value, u"Block A · Room 12"_s);
  EXPECT_EQ(studentIdentifiers(Json{{"transportRoute", "R9"}}, u"Route 1"_s)[8].value, u"Route 1"_s);
  // The assignment holds the student id as a number while the screen asks with text, so 5 has to
  // match "5".
  const std::vector<Json> assignments{Json{{"student_id", 5}, {"route_id", "r1"}, {"stop_name", "Gate"}}};
  const std::vector<Json> routes{Json{{"id", "r1"}, {"name", "North"}, {"vehicle_no", "KA-1"}}};
  EXPECT_EQ(studentBusRide(assignments, routes, u"5"_s), u"North · Bus KA-1 · Stop Gate"_s);
  // Without the route list the ride still shows what the assignment itself knows, the stop.
  EXPECT_EQ(studentBusRide(assignments, {}, u"5"_s), u"Stop Gate"_s);
  // Rupees are grouped the Indian way, three digits and then twos. Amounts below zero show as ₹0,
  // and rounding comes before grouping, so 99999.5 becomes ₹1,00,000.
  EXPECT_EQ(studentBusRide(assignments, routes, u"6"_s), QString());
  for (const auto &[amount, text] : std::vector<std::pair<double, QString>>{
           {0, u"₹0"_s}, {-50, u"₹0"_s}, {999, u"₹999"_s}, {1000, u"₹1,000"_s}, {123456, u"₹1,23,456"_s}, {99999.5, u"₹1,00,000"_s}})
    EXPECT_EQ(profileInr(amount), text) << amount;
}

TEST(StudentVaultRules, SizesAndTheFilesAnUploadRefuses) {
  // Even an empty file shows as 1 KB, and 1536 bytes are 1.5 KB, rounded up to 2. Megabytes start
  // just above 1048576 bytes, so that exact size still reads 1024 KB; 5500000 / 1048576 is about
  // 5.245, shown as 5.2.
  for (const auto &[bytes, text] : std::vector<std::pair<double, QString>>{
           {0, u"1 KB"_s}, {1536, u"2 KB"_s}, {1048576, u"1024 KB"_s}, {1048577, u"1.0 MB"_s}, {5500000, u"5.2 MB"_s}})
    EXPECT_EQ(vaultSize(bytes), text) << bytes;
  const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(100, 'x');
  EXPECT_EQ(uploadProblem({u"SCAN.PDF"_s, pdf}), std::nullopt);
  EXPECT_EQ(uploadMimeType(u"SCAN.PDF"_s), u"application/pdf"_s);
  // The five leading bytes plus the filler come to exactly kUploadMaxBytes, which is still
  // accepted. The single byte appended next puts it over the limit.
  QByteArray exact = QByteArray("%PDF-") + QByteArray(kUploadMaxBytes - 5, 'x');
  EXPECT_EQ(uploadProblem({u"big.pdf"_s, exact}), std::nullopt);
  exact.append('x');
  // the size is checked before the type, whatever the file
  EXPECT_EQ(uploadProblem({u"big.exe"_s, exact}), u"That file is larger than 10 MB"_s);
  EXPECT_EQ(uploadProblem({u"notes"_s, pdf}), u"Upload a PDF, a photo or a Word file"_s);
  EXPECT_EQ(uploadProblem({u"run.exe"_s, pdf}), u"Upload a PDF, a photo or a Word file"_s);
  // a name that claims another type than the bytes hold
  EXPECT_TRUE(uploadProblem({u"photo.jpg"_s, pdf}).has_value());
  EXPECT_TRUE(uploadProblem({u"letter.pdf"_s, QByteArray("MZ\x90\x00 not a pdf")}).has_value());
  EXPECT_EQ(uploadProblem({u"photo.png"_s, QByteArray("\x89PNG\r\n\x1A\n....")}), std::nullopt);
  EXPECT_EQ(uploadProblem({u"photo.jpeg"_s, QByteArray("\xFF\xD8\xFF\xE0....")}), std::nullopt);
  // The length 16 is passed because the text holds zero bytes: without it the array would end at
  // the first one, before the WEBP mark.
  EXPECT_EQ(uploadProblem({u"photo.webp"_s, QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)}), std::nullopt);
  EXPECT_EQ(uploadProblem({u"old.doc"_s, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1....")}), std::nullopt);
  EXPECT_EQ(uploadProblem({u"new.docx"_s, QByteArray("PK\x03\x04....")}), std::nullopt);

  // A title of spaces is sent as null. The file travels inside the JSON as a data URL, with its
  // type in front and its bytes in base64.
  const Json body = uploadBody(u"aadhaar"_s, u"   "_s, {u"a.pdf"_s, QByteArray("%PDF-")}, QDate(2031, 3, 5));
  EXPECT_TRUE(body["title"].is_null());
  EXPECT_EQ(body["expires_on"], "2031-03-05");
  EXPECT_EQ(body["file_data"], "data:application/pdf;base64,JVBERi0=");
  EXPECT_EQ(uploadBody(u"k"_s, u" Card "_s, {u"a.pdf"_s, {}}, std::nullopt)["title"], "Card");
  // Only rows whose source is "upload" belong to the vault; a row with no source at all is left
  // out too.
  EXPECT_TRUE(vaultUploads({Json{{"source", "upload"}}, Json{{"source", "admission"}}, Json::object()}).size() == 1);
}

TEST(StudentPortfolioRules, SummaryLinesAndThePrintedDocument) {
  const Json p{{"exams", Json::array({Json{{"name", "A"}, {"percentage", 80}}, Json{{"name", "B"}, {"percentage", "75.5"}},
                                      Json{{"name", "C"}, {"percentage", "n/a"}}, Json{{"name", "D"}, {"percentage", 80}}})}};
  const PortfolioSummary s = portfolioSummary(p);
  ASSERT_TRUE(s.average);
  // A percentage that is not a number counts as 0 and still takes its place in the divisor: (80 +
  // 75.5 + 0 + 80) / 4 = 58.875.
  EXPECT_NEAR(*s.average, 58.875, 1e-9);
  // A and D tie at 80, and the earlier exam is kept as the best.
  EXPECT_EQ(s.bestExam, 0u);
  // The birth date has to be in padded ISO form: "2012-7-9" shows a dash, while the full timestamp
  // in the next check is read for its date part.
  EXPECT_EQ(portfolioStudentLine(Json{{"admission_no", "A1"}, {"date_of_birth", "2012-7-9"}}), u"Adm. no. A1 · Born —"_s);
  EXPECT_EQ(portfolioStudentLine(Json{{"class_name", "5"}, {"section_name", "A"}, {"admission_no", "A1"}, {"date_of_birth", "2012-07-09T00:00:00Z"}}),
            u"5 - A · Adm. no. A1 · Born 09 Jul 2012"_s);
  // Zero points are left out of the line, also when they arrive as text.
  EXPECT_EQ(portfolioRecordLine(Json{{"points", "0"}, {"category", "Sports"}}, true), u"Sports"_s);
  EXPECT_EQ(portfolioRecordLine(Json{{"points", 5}}, true), u"5 points"_s);
  // An absent subject shows "absent" in place of marks, and an entry that is no object, here the
  // bare 3, is skipped.
  EXPECT_EQ(portfolioSubjects(Json{{"subjects", Json::array({Json{{"subject", "Maths"}, {"absent", true}},
                                                              Json{{"subject", "EVS"}, {"marks", 18}, {"max", 20}}, 3})}}),
            u"Maths absent · EVS 18/20"_s);
  EXPECT_EQ(ratingLabel(u"co_curricular"_s), u"Co-curricular"_s);
  // A rating key without a label of its own is shown as it came.
  EXPECT_EQ(ratingLabel(u"music"_s), u"music"_s);
  EXPECT_EQ(portfolioDocumentTitle(Json::object()), u"Portfolio "_s);
  // an empty portfolio: a title, six headings each with its sentence, and the documents line
  EXPECT_EQ(portfolioDocument(Json::object()).size(), 1u + 6 * 2 + 1);
}

// ---- screens ----------------------------------------------------------------------------------

struct ProfileScreens : ::testing::Test {
  ScopedWindow sw;
  // The last snack and the clock are shared by the whole test program, so both are set afresh for
  // every test. The chosen day lies inside the 2026-27 session, which makes that session the
  // current one by date as well as by its flag.
  void SetUp() override {
    clearLastSnack();
    Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    sw.signIn(1);
    auto &f = *sw.fake;
    // Several tests lean on this record: the identity number is stored under the "aadhar"
    // spelling, and the custom field holds the bare value "red", which the field definition below
    // turns into its label.
    f.reply("GET", u"/api/erp/students/s1"_s, 200,
            Json{{"id", "s1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"status", "active"}, {"admission_no", "A-7"},
                 {"roll_no", "4"}, {"section_id", "sec1"}, {"gender", "female"},
                 {"profile", Json{{"contact", "9845012345"}, {"aadhar", "1234 5678 9012"}, {"remarks", "From Mysuru"},
                                  {"custom", Json{{"house", "red"}}},
                                  {"documents", Json::array({Json{{"name", "TC"}, {"url", ""}}})}}}});
    f.reply("GET", u"/api/erp/classes?limit=100"_s, 200, items({Json{{"id", "c1"}, {"name", "Class 5"}}}));
    f.reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200, items({Json{{"id", "sec1"}, {"class_id", "c1"}, {"name", "A"}}}));
    f.reply("GET", u"/api/erp/students/s1/guardians"_s, 200,
            items({Json{{"first_name", "Mohan"}, {"last_name", "Rao"}, {"relation", "father"}, {"phone", "9000000001"}}}));
    f.reply("GET", u"/api/erp/records/promotion-history"_s, 200, items({}));
    f.reply("GET", u"/api/erp/transport/assignments"_s, 200, items({}));
    f.reply("GET", u"/api/erp/transport/routes"_s, 200, items({}));
    // One invoice falls due in each session, so its due date alone decides where it appears:
    // 2026-07-10 in 2026-27 and 2025-07-10 in 2025-26.
    f.reply("GET", u"/api/payments/invoices?limit=100&student_id=s1"_s, 200,
            items({Json{{"id", "i1"}, {"title", "Term 1"}, {"amount", "12000"}, {"amount_paid", "5000"}, {"status", "partial"},
                        {"due_date", "2026-07-10"}},
                   Json{{"id", "i2"}, {"title", "Old"}, {"amount", "900"}, {"amount_paid", "900"}, {"status", "paid"},
                        {"due_date", "2025-07-10"}}}));
    // The academic_year_id ties each enrolment to a year in the next reply. Class, section and
    // roll differ between the two, so a test can tell which session is on screen.
    f.reply("GET", u"/api/erp/students/s1/enrollments"_s, 200,
            items({Json{{"academic_year_id", "y2"}, {"session_name", "2026-27"}, {"is_current", true}, {"class_name", "Class 5"},
                        {"section_name", "A"}, {"roll_no", "4"}, {"status", "active"}},
                   Json{{"academic_year_id", "y1"}, {"session_name", "2025-26"}, {"is_current", false}, {"class_name", "Class 4"},
                        {"section_name", "B"}, {"roll_no", "9"}, {"status", "promoted"}}}));
    f.reply("GET", u"/api/erp/academic-years?limit=100"_s, 200,
            items({Json{{"id", "y2"}, {"name", "2026-27"}, {"start_date", "2026-04-01"}, {"end_date", "2027-03-31"}, {"is_current", true}},
                   Json{{"id", "y1"}, {"name", "2025-26"}, {"start_date", "2025-04-01"}, {"end_date", "2026-03-31"}}}));
    f.reply("GET", u"/api/erp/custom-fields?entity=student"_s, 200,
            items({Json{{"field_key", "house"}, {"label", "House"}, {"data_type", "select"},
                        {"options", Json::array({Json{{"value", "red"}, {"label", "Red House"}}})}}}));
  }
  // Without this the fixed day would carry over into whichever test runs next.
  void TearDown() override { Clock::reset(); }
  // The window becomes the parent and so deletes the widget at the end. setParent hides a widget,
  // which is why w->show() has to come after it, and the settle gives the scripted replies time to
  // arrive and be drawn.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(1000, 900);
    sw.window.resize(1000, 900);
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
  // Chips are read apart, through label(). findChildren also returns hidden widgets, so a match
  // proves that the text exists, not that it can be seen.
  QStringList labels(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>()) out << l->text();
    for (KvChip *c : w->findChildren<KvChip *>()) out << c->label();
    return out;
  }
  // Dialogs are windows of their own, so they are looked for among the top-level widgets. The
  // visibility test passes over a dismissed one that has not been deleted yet; null means none is
  // open.
  QDialog *openDialog(const QString &name) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
  int sent(const QByteArray &method, const QString &path) const { return sw.fake->count(method, path); }
};

TEST_F(ProfileScreens, OverviewFollowsTheSessionAndAPastSessionShowsItsBanner) {
  auto *screen = show(new StudentProfileScreen(u"s1"_s));
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  const QStringList shown = labels(screen);
  EXPECT_TRUE(shown.contains(u"Class 5 · A · Admission No. A-7"_s));
  EXPECT_TRUE(shown.contains(u"₹12,000"_s)); // the paid old invoice dropped out of the current session
  // The amount due is 12000 - 5000. The old invoice would have raised the billed total to 12,900.
  EXPECT_TRUE(shown.contains(u"₹7,000"_s));
  EXPECT_TRUE(shown.contains(u"Mohan Rao (Father)"_s));
  EXPECT_TRUE(shown.contains(u"9000000001"_s)); // the first guardian's phone comes first
  auto *picker = screen->findChild<QComboBox *>(u"profile-session"_s);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->itemText(0), u"Session 2026-27 (current)"_s);
  EXPECT_FALSE(screen->findChild<QWidget *>(u"profile-past-session"_s));
  // Choosing a session redraws everything from that year's enrolment, hence roll 9 instead of 4,
  // and takes the date range from the academic year.
  screen->chooseSession(u"y1"_s);
  settle();
  EXPECT_TRUE(screen->findChild<QWidget *>(u"profile-past-session"_s));
  EXPECT_TRUE(labels(screen).contains(u"Roll 9"_s));
  EXPECT_EQ(screen->range().from, u"2025-04-01"_s);
  screen->chooseTab(u"fees"_s);
  settle();
  // The fees tab keeps to the chosen range, 2025-04-01 to 2026-03-31, so only the invoice due on
  // 2025-07-10 is listed.
  EXPECT_TRUE(labels(screen).contains(u"Old"_s));
  EXPECT_FALSE(labels(screen).contains(u"Term 1"_s));
  screen->findChild<QPushButton *>(u"profile-back-current"_s)->click();
  settle();
  // The banner is looked up anew after the redraw; a pointer kept from before the click could be
  // to a deleted widget.
  EXPECT_FALSE(screen->findChild<QWidget *>(u"profile-past-session"_s));
}

TEST_F(ProfileScreens, AStudentThatCannotBeReadIsNotFoundAndNothingElseIsAsked) {
  sw.fake->reply("GET", u"/api/erp/students/s9"_s, 404, Json{{"detail", "gone"}});
  auto *screen = show(new StudentProfileScreen(u"s9"_s));
  ASSERT_TRUE(screen->error());
  EXPECT_TRUE(labels(screen).contains(u"Student not found."_s));
  // The student is read first and the other reads wait for it, so a 404 there must stop the
  // enrolments from being asked for.
  EXPECT_EQ(sent("GET", u"/api/erp/students/s9/enrollments"_s), 0);
}

TEST_F(ProfileScreens, ProgressTabsShareOneStoreAndAFailureIsAskedAgainOnTheNextDraw) {
  // the overview's tiles ask first, then the results tab
  sw.fake->reply("GET", u"/api/lms/results/by-student/s1"_s, 403, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/lms/results/by-student/s1"_s, 403, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/lms/results/by-student/s1"_s, 200,
                 items({Json{{"exam", "Unit 1"}, {"exam_type", "unit_test"}, {"exam_date", "2026-07-01"}, {"subject", "Maths"},
                             {"marks_obtained", 18}, {"max_marks", 25}},
                        Json{{"exam", "Unit 1"}, {"exam_type", "unit_test"}, {"exam_date", "2026-07-02"}, {"subject", "EVS"},
                             {"is_absent", true}, {"max_marks", 25}}}));
  auto *screen = show(new StudentProfileScreen(u"s1"_s));
  EXPECT_TRUE(labels(screen).contains(u"No marks yet"_s)); // a failed load reads as no marks on the tiles
  screen->chooseTab(u"results"_s);
  settle(60);
  EXPECT_TRUE(labels(screen).contains(u"Couldn't load results just now."_s));
  // Choosing the tab that is already open still redraws it, and that redraw makes the third
  // request, the first one to succeed.
  screen->chooseTab(u"results"_s);
  settle(60);
  EXPECT_EQ(sent("GET", u"/api/lms/results/by-student/s1"_s), 3);
  const QStringList shown = labels(screen);
  // Only papers that were sat count: 18 of 25 is 72%. Counting the missed paper as zero would give
  // 18 of 50, or 36%.
  EXPECT_TRUE(shown.contains(u"72%"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"1 paper missed"_s));
  screen->chooseTab(u"overview"_s);
  settle(60);
  EXPECT_EQ(sent("GET", u"/api/lms/results/by-student/s1"_s), 3); // kept for the tiles
}

TEST_F(ProfileScreens, AFailedProgressReadIsReadAgainOnTheNextCallWithoutATabChange) {
  const QString path = u"/api/lms/results/by-student/s1"_s;
  sw.fake->reply("GET", path, 503, Json{{"detail", "down"}});
  sw.fake->reply("GET", path, 200, items({Json{{"exam", "Unit 1"}, {"subject", "Maths"}, {"marks_obtained", 18}, {"max_marks", 25}}}));
  // The store is used here without a screen, so each request comes from a results() call in the
  // test and no tab redraw adds its own.
  StudentProgressStore store(sw.client, u"s1"_s);
  int changes = 0;
  QObject::connect(&store, &StudentProgressStore::changed, [&] { ++changes; });
  // The first call starts the read and returns at once as pending; the outcome is announced later
  // through changed.
  EXPECT_TRUE(store.results().pending());
  settle();
  ASSERT_EQ(changes, 1);
  // the views that waited hear the failure in the redraw the news brings, without a new read
  int heard = 0;
  // Inside deliver a failure is handed out as it stands, to as many callers as ask: two calls give
  // 2 and no new request. If each call read again there, a redraw after a failure would start
  // another read, and that failure another redraw.
  store.deliver([&] { heard = int(store.results().failed) + int(store.results().failed); });
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(sent("GET", path), 1);
  // the next call reads again
  EXPECT_TRUE(store.results().pending());
  settle();
  EXPECT_EQ(sent("GET", path), 2);
  ASSERT_TRUE(store.results().value);
  EXPECT_EQ(store.results().value->size(), 1u);
}

TEST_F(ProfileScreens, AFailedProgressReadIsReadAgainRightAfterItFailed) {
  const QString path = u"/api/lms/results/by-student/s1"_s;
  sw.fake->reply("GET", path, 503, Json{{"detail", "down"}});
  sw.fake->reply("GET", path, 503, Json{{"detail", "still down"}});
  StudentProgressStore store(sw.client, u"s1"_s);
  EXPECT_TRUE(store.results().pending());
  settle();
  // Here deliver is never used, so nothing holds the failure back and the very next call is
  // pending again instead of failed.
  EXPECT_TRUE(store.results().pending()); // the first call after the failure asks again
  settle();
  EXPECT_EQ(sent("GET", path), 2);
}

// A leave request's dates sit beside its status chip: on a phone the longest of them (one a
// month, as the demo's rows move with the day) must give way rather than push the page wider.
TEST_F(ProfileScreens, TheAttendanceTabFitsAPhoneWhateverTheLeaveDates) {
  // This replaces the day set in SetUp. January 2027 is still inside the session, and every leave
  // span from April to December already lies in the past.
  Clock::setForTest(QDateTime(QDate(2027, 1, 3), QTime(10, 0)));
  // the 28th to the 30th of every month of the session so far, and the demo's row on that day
  std::vector<std::pair<QDate, QDate>> spans;
  for (int month = 4; month <= 12; ++month) spans.emplace_back(QDate(2026, month, 28), QDate(2026, month, 30));
  spans.emplace_back(QDate(2026, 11, 2), QDate(2026, 11, 3));
  const char *statuses[] = {"approved", "pending", "rejected", "cancelled"};
  Json leave = Json::array();
  // The ten rows take the four statuses in turn, so the chip beside the dates changes in width
  // too. Days count both ends: the 28th to the 30th is 2 + 1 = 3.
  for (size_t i = 0; i < spans.size(); ++i)
    leave.push_back(Json{{"id", "l" + std::to_string(i)},
                         {"student_id", "s1"},
                         {"leave_type", "casual"},
                         {"from_date", spans[i].first.toString(Qt::ISODate).toStdString()},
                         {"to_date", spans[i].second.toString(Qt::ISODate).toStdString()},
                         {"days", spans[i].first.daysTo(spans[i].second) + 1},
                         {"status", statuses[i % 4]}});
  sw.fake->reply("GET", u"/api/erp/student-leave"_s, 200, Json{{"items", leave}});
  // The old handler is copied before it is replaced, because the new one passes on whatever it
  // does not answer. Calling sw.fake->handler from inside it would call itself without end.
  auto scripted = sw.fake->handler;
  sw.fake->handler = [scripted](const HttpRequest &r) -> test::Scripted {
    const QString path = test::FakeTransport::pathOf(r);
    // These two paths are matched by their beginning, so the rest of the path or query does not
    // have to be spelled out as in reply().
    if (path.startsWith(u"/api/erp/attendance/student-totals"_s))
      return {200, QByteArray(R"({"working_days": 1, "present": 1})")};
    if (path.startsWith(u"/api/erp/period-attendance/students/"_s)) return {200, QByteArray(R"({"items": []})")};
    return scripted(r);
  };
  auto *screen = show(new StudentProfileScreen(u"s1"_s));
  screen->chooseTab(u"attendance"_s);
  settle(60);
  // Shows that the leave rows were really drawn; without them the width check below could pass on
  // a page with nothing wide in it.
  ASSERT_TRUE(labels(screen).contains(u"02 Nov 2026 to 03 Nov 2026"_s)) << labels(screen).join(u" | "_s).toStdString();
  for (const int width : {390, 1280}) {
    SCOPED_TRACE(width);
    screen->resize(width, 800);
    settle(4);
    QScrollArea *page = nullptr;
    for (auto *area : screen->findChildren<QScrollArea *>())
      if (!page && area->widget() && area->widget()->isAncestorOf(screen->findChild<QWidget *>(u"attendance-months"_s))) page = area;
    ASSERT_TRUE(page);
    // Content no wider than the viewport means the page never has to scroll sideways.
    EXPECT_LE(page->widget()->width(), page->viewport()->width());
  }
}

TEST_F(ProfileScreens, IdentifiersShowCustomFieldsAndHistoryListsEveryYear) {
  auto *screen = show(new StudentProfileScreen(u"s1"_s));
  screen->chooseTab(u"identifiers"_s);
  settle();
  QStringList shown = labels(screen);
  EXPECT_TRUE(shown.contains(u"1234 5678 9012"_s));
  EXPECT_TRUE(shown.contains(u"From Mysuru"_s));
  EXPECT_TRUE(shown.contains(u"Red House"_s));
  screen->chooseTab(u"history"_s);
  settle();
  shown = labels(screen);
  // The session flagged is_current is labelled Current whatever its status, while the older one
  // shows its status, promoted.
  EXPECT_TRUE(shown.contains(u"Session 2026-27 · Current"_s));
  EXPECT_TRUE(shown.contains(u"Session 2025-26 · Promoted"_s));
}

struct VaultScreens : ProfileScreens {
  void SetUp() override {
    // The base set-up comes first because it signs in and scripts the replies the profile needs
    // before its documents tab can open.
    ProfileScreens::SetUp();
    // The three rows differ on purpose: one verified, one pending and expired, and one from
    // admission that the vault must leave out.
    sw.fake->reply("GET", u"/api/erp/students/s1/documents"_s, 200,
                   items({Json{{"id", "d1"}, {"title", "Birth certificate"}, {"status", "verified"}, {"source", "upload"}},
                          Json{{"id", "d2"}, {"title", "Aadhaar"}, {"status", "pending"}, {"source", "upload"},
                               {"expires_on", "2026-01-01"}, {"expired", true}, {"size_bytes", 1536}},
                          Json{{"id", "d3"}, {"title", "Form"}, {"status", "pending"}, {"source", "admission"}}}));
  }
  StudentDocumentVault *vault() {
    auto *screen = show(new StudentProfileScreen(u"s1"_s));
    screen->chooseTab(u"documents"_s);
    settle(60);
    return screen->findChild<StudentDocumentVault *>();
  }
  // Opens the dialog the way the button would and waits for the kinds to be answered. It returns
  // null when no upload dialog is showing, so callers assert on it before use.
  UploadDialog *startUpload(StudentDocumentVault *v) {
    v->upload();
    settle(40);
    return qobject_cast<UploadDialog *>(openDialog(u"uploadDialog"_s));
  }
};

TEST_F(VaultScreens, UploadsAreListedWithTheirButtonsAndTheCountLine) {
  StudentDocumentVault *v = vault();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->rows().size(), 2u);
  EXPECT_EQ(v->findChild<QLabel *>(u"vaultCount"_s)->text(), u"1 of 2 verified"_s);
  // Only the pending upload can be verified or rejected, while both uploads can be archived.
  EXPECT_EQ(v->findChildren<QPushButton *>(u"vaultVerify"_s).size(), 1);
  EXPECT_EQ(v->findChildren<QPushButton *>(u"vaultReject"_s).size(), 1);
  EXPECT_EQ(v->findChildren<QPushButton *>(u"vaultArchive"_s).size(), 2);
  // an empty kind label still takes its place in the detail line
  EXPECT_TRUE(labels(v).contains(u" · 2 KB · — · valid until 01 Jan 2026 (expired)"_s));
  sw.fake->reply("PATCH", u"/api/erp/student-documents/d2"_s, 200, Json{{"title", "Aadhaar"}, {"status", "verified"}});
  v->findChild<QPushButton *>(u"vaultVerify"_s)->click();
  settle(40);
  EXPECT_EQ(v->message(), u"Aadhaar: verified"_s);
  // The list is read once on opening and once more after the change is saved.
  EXPECT_EQ(sent("GET", u"/api/erp/students/s1/documents"_s), 2);
}

TEST_F(VaultScreens, UploadStaysOffWhileTheKindsCouldNotBeRead) {
  sw.fake->reply("GET", u"/api/erp/student-documents/types"_s, 503, Json{{"detail", "down"}});
  StudentDocumentVault *v = vault();
  UploadDialog *d = startUpload(v);
  ASSERT_TRUE(d);
  // The file itself is acceptable, so the missing kinds are the only thing left that can keep
  // sending off.
  d->setFile({u"scan.pdf"_s, QByteArray("%PDF-1.4")});
  auto *send = d->findChild<QPushButton *>(u"uploadSend"_s);
  EXPECT_FALSE(send->isEnabled());
  // Calling send() directly goes round the disabled button: the dialog has to refuse by itself,
  // say why and post nothing.
  d->send();
  settle();
  EXPECT_EQ(sent("POST", u"/api/erp/students/s1/documents"_s), 0);
  EXPECT_FALSE(d->error().isEmpty());
  d->reject();
  settle(20);
  // the next upload asks for the kinds again
  sw.fake->reply("GET", u"/api/erp/student-documents/types"_s, 200,
                 items({Json{{"key", "aadhaar"}, {"label", "Aadhaar card"}}, Json{{"key", "photo"}, {"label", "Photo"}}}));
  UploadDialog *again = startUpload(v);
  ASSERT_TRUE(again);
  // A failed read of the kinds is not remembered, so the second dialog asks again and then starts
  // on the first kind listed.
  EXPECT_EQ(sent("GET", u"/api/erp/student-documents/types"_s), 2);
  EXPECT_EQ(again->kind(), u"aadhaar"_s);
  again->reject();
  settle(20);
}

TEST_F(VaultScreens, AFileTooLargeOrNotWhatItsNameSaysIsRefusedBeforeSending) {
  sw.fake->reply("GET", u"/api/erp/student-documents/types"_s, 200, items({Json{{"key", "birth_certificate"}, {"label", "Birth"}}}));
  // The POST reply is scripted from the start, so the zero count below comes from the dialog's own
  // refusal and not from a service with no answer.
  sw.fake->reply("POST", u"/api/erp/students/s1/documents"_s, 201, Json{{"id", "d9"}});
  StudentDocumentVault *v = vault();
  UploadDialog *d = startUpload(v);
  ASSERT_TRUE(d);
  // Five bytes over the limit, with the right beginning and name, so size is the only reason to
  // refuse it.
  d->setFile({u"big.pdf"_s, QByteArray("%PDF-") + QByteArray(kUploadMaxBytes, 'x')});
  d->send();
  settle();
  EXPECT_EQ(d->error(), u"That file is larger than 10 MB"_s);
  d->setFile({u"photo.jpg"_s, QByteArray("%PDF-1.4 pretending")});
  d->send();
  settle();
  EXPECT_FALSE(d->error().isEmpty());
  EXPECT_EQ(sent("POST", u"/api/erp/students/s1/documents"_s), 0);
  // The same dialog takes a new file after two refusals, so neither of them closes it or blocks
  // it.
  d->setFile({u"SCAN.PDF"_s, QByteArray("%PDF-1.4 real")});
  d->send();
  settle(40);
  ASSERT_EQ(sent("POST", u"/api/erp/students/s1/documents"_s), 1);
  Json body;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST") body = test::FakeTransport::bodyOf(r);
  // The test never picks a kind: the first one listed is sent. The content type follows the file
  // name even with its ending in capitals.
  EXPECT_EQ(body["doc_type"], "birth_certificate");
  EXPECT_EQ(body["content_type"], "application/pdf");
  EXPECT_TRUE(body["title"].is_null());
  // a reply without a title names the picked file
  EXPECT_EQ(v->message(), u"SCAN.PDF uploaded; it waits to be verified"_s);
}

TEST_F(ProfileScreens, QuickAddSuggestsTheRollAndRenumbersTheSectionAfterSaving) {
  Json section = items({Json{{"id", "a"}, {"admission_no", "1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"roll_no", "1"}},
                        Json{{"id", "r"}, {"admission_no", "2"}, {"first_name", "Ravi"}, {"last_name", "Kumar"}, {"roll_no", "2"}}});
  sw.fake->reply("GET", u"/api/erp/students?limit=100&section_id=sec1"_s, 200, section);
  // The second read of the section includes Meera with roll 2, the same roll as Ravi, and that
  // clash is what the renumbering has to settle.
  Json after = section;
  after["items"].push_back(Json{{"id", "m"}, {"admission_no", "3"}, {"first_name", "Meera"}, {"last_name", "Shah"}, {"roll_no", "2"}});
  sw.fake->reply("GET", u"/api/erp/students?limit=100&section_id=sec1"_s, 200, after);
  sw.fake->reply("POST", u"/api/erp/students"_s, 201, Json{{"id", "m"}});
  sw.fake->reply("PATCH", u"/api/erp/students/r"_s, 200, Json{{"id", "r"}});
  auto *sheet = new QuickAddSheet(sw.client, 41, &sw.window);
  sw.window.show();
  sheet->run();
  settle(40);
  // The sheet was told of 41 students, so it suggests the number for the 42nd.
  EXPECT_EQ(sheet->admissionField()->text(), makeAdmissionNo(42));
  sheet->pickClass(u"c1"_s);
  settle();
  // The section's students must have arrived before the name is typed, because the suggested roll
  // is worked out from them.
  sheet->pickSection(u"sec1"_s);
  settle();
  sheet->nameField()->setText(u"Meera Shah"_s);
  // There is no settle after typing: the roll is worked out at once from the loaded names. Meera
  // Shah falls between Asha Rao and Ravi Kumar, so 2.
  EXPECT_EQ(sheet->rollField()->text(), u"2"_s);
  QPointer<QuickAddSheet> alive(sheet);
  sheet->save();
  settle(60);
  // After the save the section is read again and sorted: Asha 1, Meera 2, Ravi 3. Only Ravi's
  // stored roll differs, so only his record is patched.
  EXPECT_EQ(sent("PATCH", u"/api/erp/students/r"_s), 1);
  EXPECT_EQ(sent("PATCH", u"/api/erp/students/a"_s), 0);
  EXPECT_EQ(sent("PATCH", u"/api/erp/students/m"_s), 0);
}

TEST_F(ProfileScreens, QuickAddSaysWhatIsMissingAndKeepsWhatWasTyped) {
  auto *sheet = new QuickAddSheet(sw.client, 0, &sw.window);
  // The sheet fills in a number by itself, so it is cleared to leave both fields missing. One
  // problem is reported at a time, the name before the admission number.
  sheet->admissionField()->clear();
  sheet->save();
  settle();
  EXPECT_EQ(sheet->error(), u"Student's full name is required."_s);
  sheet->nameField()->setText(u"Asha"_s);
  sheet->save();
  settle();
  EXPECT_EQ(sheet->error(), u"Admission number is required."_s);
  sw.fake->reply("POST", u"/api/erp/students"_s, 409, Json{{"detail", "Admission number ADM-1 is already taken."}});
  sheet->admissionField()->setText(u"ADM-1"_s);
  sheet->save();
  settle(40);
  // The service's own detail text reaches the user, and the sheet keeps the typed name so that
  // only the number has to be changed.
  EXPECT_EQ(sheet->error(), u"Could not add: Admission number ADM-1 is already taken."_s);
  EXPECT_EQ(sheet->nameField()->text(), u"Asha"_s);
  delete sheet;
}

TEST_F(ProfileScreens, ThePortfolioShowsItsFiguresAndOffersPrintOnceRead) {
  sw.fake->reply("GET", u"/api/erp/students/s1/portfolio"_s, 200,
                 Json{{"student", Json{{"name", "Asha Rao"}, {"admission_no", "A-7"}}},
                      {"exams", Json::array({Json{{"name", "Unit 1"}, {"percentage", 80}}, Json{{"name", "Unit 2"}, {"percentage", 60}}})},
                      {"attendance", Json::array({Json{{"session", "2026-27"}, {"days", 100}, {"present", "90"}, {"late", 2}, {"percent", 92}}})},
                      {"history", Json::array({Json{{"session", "2026-27"}, {"class_name", "5"}, {"status", "current"}}})}});
  auto *screen = show(new StudentPortfolioScreen(u"s1"_s));
  ASSERT_FALSE(screen->error());
  EXPECT_TRUE(screen->printButton()->isVisible());
  const QStringList shown = labels(screen);
  // The average of 80 and 60, always shown with one decimal. The reply has no documents, which
  // reads as 0 of 0 and not as a failure.
  EXPECT_TRUE(shown.contains(u"70.0%"_s));
  EXPECT_TRUE(shown.contains(u"92%"_s));
  EXPECT_TRUE(shown.contains(u"0 of 0 documents verified"_s));
  EXPECT_EQ(screen->findChildren<KvChip *>().size(), 1); // "Best"
}

TEST_F(ProfileScreens, APortfolioReplyThatIsNoObjectCannotBeLoaded) {
  // The status is 200 but the body is a list. A reply of the wrong shape is treated as a failed
  // load, so no empty portfolio is shown or offered for printing.
  sw.fake->reply("GET", u"/api/erp/students/s1/portfolio"_s, 200, Json::array());
  auto *screen = show(new StudentPortfolioScreen(u"s1"_s));
  ASSERT_TRUE(screen->error());
  EXPECT_TRUE(labels(screen).contains(u"Couldn't load the portfolio."_s));
  EXPECT_FALSE(screen->printButton()->isVisible());
}

} // namespace
} // namespace kavrel::students
