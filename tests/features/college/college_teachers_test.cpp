// Who teaches a course to each batch: which batches count as changed, and what the sheet sends.
#include "college_fixture.h"
#include "features/college/college_teachers_sheet.h"

#include <QLabel>
#include <QPushButton>

namespace kavrel::college_core {
namespace {

using test::run;
using test::settle;
using test_support::CollegeScreenTest;

TEST(CollegeTeachers, ASetChangesWhenItIsNotTheSameSet) {
  // Order alone is no change, although the sheet does send the ids in the order they were ticked.
  EXPECT_FALSE(teachersChanged({u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}));
  EXPECT_TRUE(teachersChanged({u"a"_s}, {u"a"_s, u"b"_s}));
  EXPECT_TRUE(teachersChanged({u"a"_s, u"b"_s}, {u"a"_s, u"c"_s}));
  EXPECT_TRUE(teachersChanged({u"a"_s}, {}));
  // A numeric id becomes text, 7 to "7", and the bare string "x" is skipped because it is no
  // teacher object.
  EXPECT_EQ(loadedTeacherIds(Json{{"teachers", Json::array({Json{{"id", 7}}, "x", Json{{"id", "s2"}}})}}), (QStringList{u"7"_s, u"s2"_s}));
}

const Json courseCollegeTeachers{{"id", "c1"}, {"code", "CS101"}, {"title", "Programming"}};
// s3 has left, so just s1 and s2 can be offered: two chips for each batch.
const Json staff{{"items", Json::array({Json{{"id", "s1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"designation", "Lecturer"}, {"status", "active"}},
                                        Json{{"id", "s2"}, {"first_name", "Dev"}, {"designation", "HOD"}, {"status", "active"}},
                                        Json{{"id", "s3"}, {"first_name", "Old"}, {"status", "left"}}})}};
// Counts by object name, so "teacherChip_b1_" stays within one batch while "teacherChip" takes in
// every batch.
int chips(QWidget *sheet, const QString &prefix) {
  int n = 0;
  for (QPushButton *b : sheet->findChildren<QPushButton *>())
    if (b->objectName().startsWith(prefix)) ++n;
  return n;
}

const QString teachersPath = u"/api/erp/college/courses/c1/teachers"_s;

struct TeachersSheetTest : CollegeScreenTest {
  // Both GET replies must be scripted before this runs, since open() starts the reading and the
  // wait is for loaded().
  TeachersSheet *openSheet() {
    auto *sheet = new TeachersSheet(courseCollegeTeachers, &sw.window);
    sheet->open();
    e2e::waitUntil([&] { return sheet->loaded(); });
    settle(2);
    return sheet;
  }
};

TEST_F(TeachersSheetTest, SendsEachChangedBatchInOrderAndStopsAtAFailure) {
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200, staff);
  sw.fake->reply("GET", teachersPath, 200,
                 Json::array({Json{{"batch_id", "b1"}, {"batch", "BCA 2024"}, {"current_semester", 3}, {"teachers", Json::array({Json{{"id", "s1"}}})}},
                              Json{{"batch_id", "b2"}, {"batch", "BCA 2025"}, {"current_semester", 1}},
                              Json{{"batch_id", "b3"}, {"batch", "BCA 2023"}, {"current_semester", 5}, {"teachers", Json::array({Json{{"id", "s2"}}})}}}));
  auto *sheet = openSheet();
  EXPECT_EQ(chips(sheet, u"teacherChip_b1_"_s), 2);
  sheet->toggle(u"b2"_s, u"s2"_s);
  sheet->toggle(u"b2"_s, u"s2"_s); // ticked and unticked: no change
  EXPECT_FALSE(sheet->submitButton()->isEnabled());
  // b1 was loaded as [s1]. Ticking s2 gives [s1, s2], unticking s1 leaves [s2], and ticking it
  // again gives [s2, s1].
  sheet->toggle(u"b1"_s, u"s2"_s);
  sheet->toggle(u"b1"_s, u"s1"_s);
  sheet->toggle(u"b1"_s, u"s1"_s); // taken out and ticked again: it goes last
  // b3 goes from [s2] to empty, which counts as a change and has to be sent.
  sheet->toggle(u"b3"_s, u"s2"_s); // nobody left teaching it
  EXPECT_TRUE(sheet->submitButton()->isEnabled());

  sw.fake->reply("PUT", teachersPath, 503, Json{{"detail", "Timetable locked."}});
  run(sheet->submitForm());
  // b1 and b3 are both changed, so a single PUT shows that the sheet stopped at b1's failure and
  // did not try b3.
  EXPECT_EQ(count("PUT", teachersPath), 1);
  EXPECT_EQ(sheet->problemLabel()->text(), u"Timetable locked."_s);
  // The refused choice stays as ticked, so the same form can be submitted again.
  EXPECT_EQ(sheet->chosen(u"b1"_s), (QStringList{u"s2"_s, u"s1"_s}));
  settle(2);
  EXPECT_TRUE(sheet->submitButton()->isEnabled());

  // This one reply answers both PUTs of the second attempt.
  sw.fake->reply("PUT", teachersPath, 200, Json::object());
  run(sheet->submitForm());
  const std::vector<Json> sent = bodies("PUT", teachersPath);
  // Three in all: the refused b1, then b1 again, then b3. b2 is absent because its two toggles
  // cancelled out.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], (Json{{"batch_id", "b1"}, {"staff_ids", Json::array({"s2", "s1"})}}));
  // An emptied batch sends an empty array; leaving the key out would not say that the teachers
  // were removed.
  EXPECT_EQ(sent[2], (Json{{"batch_id", "b3"}, {"staff_ids", Json::array()}}));
  ASSERT_TRUE(sheet->value());
  EXPECT_EQ(sheet->value()->toString(), u"CS101: teachers saved"_s);
}

TEST_F(TeachersSheetTest, AFailedStaffReadShowsNoBatches) {
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 503, Json{{"detail", "Staff list unavailable."}});
  // The batches themselves arrive, so the absence of chips below comes from the failed staff read
  // alone.
  sw.fake->reply("GET", teachersPath, 200, Json::array({Json{{"batch_id", "b1"}, {"batch", "BCA 2024"}}}));
  auto *sheet = openSheet();
  EXPECT_EQ(sheet->problemLabel()->text(), u"Staff list unavailable."_s);
  EXPECT_EQ(chips(sheet, u"teacherChip"_s), 0);
  EXPECT_FALSE(sheet->submitButton()->isEnabled());
  const QStringList shown = e2e::shownTexts(sheet);
  EXPECT_FALSE(shown.contains(u"BCA 2024 · now in semester —"_s));
}

} // namespace
} // namespace kavrel::college_core
