// Attendance sheets: pages and serials, the summary's words, candidates of other sections left
// off, the hall label, and the printed sheets.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/attendance_card_screen.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"
#include "support/json_literal.h"

#include <QPdfDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Opens the screen with class, section and exam already chosen but no sheet made: each test calls
// generate() itself, after setting up the papers or the hall.
struct Sheets : ::testing::Test {
  ScopedWindow sw;
  test::FakePlugins fakes;
  AttendanceCardScreen *screen = nullptr;
  // Read each time the attendance is asked for, so a change counts only when made before
  // generate().
  int papers = 2;
  void SetUp() override {
    clearLastSnack();
    fakes = test::installFakePlugins();
    sw.signIn(1);
    auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      auto json = [](const Json &j) { return test::Scripted{200, QByteArray::fromStdString(j.dump())}; };
      if (path.startsWith(u"/api/erp/classes"_s)) return {200, R"({"items": [{"id": "c5", "name": "Class 5"}]})"};
      if (path.startsWith(u"/api/erp/sections"_s))
        return {200, R"({"items": [{"id": "sA", "name": "A", "class_id": "c5"}], "meta": {"pages": 1}})"};
      if (path.startsWith(u"/api/erp/records/exam-hall-detail"_s))
        return {200, R"({"items": [{"id": "h1", "data": {"name": "Hall A", "building": "B"}}]})"};
      if (path.startsWith(u"/api/erp/records/exam-hall-plan"_s)) return {200, R"({"items": [{"id": "p1", "data": {"name": "P"}}]})"};
      // Must stand before the general "/api/erp/exams" test further down, which this path also
      // begins with; the other way round, the sheet would get the list of exams.
      if (path == u"/api/erp/exams/e1/attendance"_s) {
        Json rows = Json::array(), students = Json::array();
        // Twenty-one rows for the exam, while the section's own list below has twenty students;
        // the sheet keeps those found in both.
        for (int i = 1; i <= 21; ++i) rows.push_back(Json{{"student_id", "s" + std::to_string(i)}, {"student_name", "N" + std::to_string(i)},
                                                          {"roll_no", std::to_string(i)}});
        Json list = Json::array();
        for (int i = 0; i < papers; ++i)
          list.push_back(Json{{"subject_name", i ? "Maths" : "English"}, {"paper_date", i ? "2026-09-22" : "2026-09-21"},
                              {"start_time", "13:05"}, {"end_time", "9:00"}, {"room", "R12"}});
        return json(Json{{"exam", "Half Yearly"}, {"papers", list}, {"rows", rows}});
      }
      if (path.startsWith(u"/api/erp/students"_s)) {
        Json rows = Json::array();
        for (int i = 1; i <= 20; ++i) rows.push_back(Json{{"id", "s" + std::to_string(i)}, {"first_name", "N"}, {"admission_no", "A"}});
        return json(Json{{"items", rows}, {"meta", {{"pages", 1}}}}); // s21 sits in another section
      }
      if (path.startsWith(u"/api/erp/exams"_s)) return {200, R"({"items": [{"id": "e1", "name": "Half Yearly"}]})"};
      return base(r);
    };
    screen = new AttendanceCardScreen;
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(30);
    // The class comes before its section, and the settle lets what they start finish before the
    // exam is chosen.
    screen->chooseClass(u"c5"_s);
    screen->chooseSection(u"sA"_s);
    settle(30);
    screen->chooseExam(u"e1"_s);
  }
  void TearDown() override { Plugins::resetForTest(); }
};

TEST_F(Sheets, PagesSerialsAndTheSummary) {
  test::run(screen->generate());
  ASSERT_TRUE(screen->sheet());
  EXPECT_EQ(screen->sheet()->candidates.size(), 20u);
  const auto pages = screen->pages();
  ASSERT_EQ(pages.size(), 3u);
  // The first page takes 7 rows and later pages up to 9: 7 + 9 leaves 4 of the 20 for the third
  // page.
  EXPECT_EQ(pages[0].size(), 7u);
  EXPECT_EQ(pages[1].size(), 9u);
  EXPECT_EQ(pages[2].size(), 4u);
  // Three pages for each of two papers make the six sheets.
  EXPECT_EQ(screen->summary(), u"Half Yearly · 20 candidates · 2 papers · 3 pages per paper — 6 sheets to print"_s);
  // Hours are turned into the 12-hour form, 13:05 into 1:05 PM, and an hour with a single digit is
  // read as well.
  EXPECT_EQ(sheetTimes(screen->sheet()->papers[0]), QString::fromUtf8("1:05 PM – 9:00 AM"));
  // No hall is chosen yet, so the label is the paper's own room.
  EXPECT_EQ(screen->hallLabel(screen->sheet()->papers[0]), u"R12"_s);
  // With 10 rows on every page, 20 candidates fill exactly two pages, with no empty third one; two
  // papers then need 4 sheets. The summary follows at once, without a new generate().
  screen->setRows(u"10"_s, u"10"_s);
  EXPECT_EQ(screen->summary(), u"Half Yearly · 20 candidates · 2 papers · 2 pages per paper — 4 sheets to print"_s);

  // Back to 7 and 9, because the printed file below is expected to have six pages.
  screen->setRows(u"7"_s, u"9"_s);
  test::run(screen->print());
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_EQ(fakes.printing->printed.front().second, u"Exam Attendance Sheet · Half Yearly"_s);
  QTemporaryDir dir;
  QFile f(dir.filePath(u"a.pdf"_s));
  // The printed bytes go through a real file so that QPdfDocument can load them by name. The file
  // must be closed first, or part of it could still sit in the buffer.
  f.open(QIODevice::WriteOnly);
  f.write(fakes.printing->printed.front().first);
  f.close();
  QPdfDocument doc;
  doc.load(f.fileName());
  EXPECT_EQ(doc.pageCount(), 6);
  // Page indexes start at 0, so 2 is the third page. After 1 to 7 and 8 to 16 it opens with serial
  // 17; numbering that began again on each page would never get there.
  EXPECT_TRUE(doc.getAllText(2).text().contains(u"17"_s)); // serials run on to the third page

  screen->chooseHall(u"h1"_s); // a new hall needs a new sheet
  EXPECT_FALSE(screen->sheet());
}

TEST_F(Sheets, OnePaperOnePageInTheSingularAndTheHallsOwnLabel) {
  papers = 1;
  // Hall and plan are chosen before generate(), since choosing a hall drops the sheet already
  // made.
  screen->chooseHall(u"h1"_s);
  screen->choosePlan(u"p1"_s);
  screen->setRows(u"10"_s, u"10"_s);
  test::run(screen->generate());
  screen->setRows(u"10"_s, u"10"_s);
  // A chosen hall wins over the paper's room R12: its name, then its building, then the plan in
  // brackets.
  EXPECT_EQ(screen->hallLabel(screen->sheet()->papers[0]), u"Hall A · B (P)"_s);
  // One paper is in the singular, while its 20 candidates at 10 a page still take two pages. The
  // leading blank keeps a number such as 11 from matching.
  EXPECT_TRUE(screen->summary().contains(u" 1 paper · 2 pages"_s));
  // A date that cannot be read shows as a dash, not as the raw text.
  EXPECT_EQ(sheetDate(J(R"({"paper_date": "nope"})")), QString::fromUtf8("—"));
}

} // namespace
} // namespace kavrel::exams
