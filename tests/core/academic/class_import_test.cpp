/*
 * Tests the class list's two tools, the typed import and the CSV export, without any real dialog
 * or file. A tool gets an AcademicToolContext holding the client, the listed rows and two
 * callbacks, and contextFor fills the callbacks with coroutines that answer from fixed text and
 * note what they were given. The import splits the text into lines, creates classes and then their
 * sections in a FakeSchool, so the tests can read back what was saved. The import judges what
 * already exists by the rows in the context, so a retry needs a context built from the current
 * classes.
 */
#include "core/academic/class_import.h"

#include "fake_school.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// Holds one export as the save callback received it, before any CSV text is written.
struct Saved {
  QString file;
  QStringList header;
  QList<QStringList> rows;
};

// A tool context whose dialog answers `typed` and whose CSV export is recorded.
AcademicToolContext contextFor(test::FakeSchool &school, std::optional<QString> typed, std::vector<Json> rows,
                               Saved *saved = nullptr, QStringList *asked = nullptr) {
  // The recording pointers may be null, in which case nothing is noted; when set, what they point
  // at has to outlive the context. The answer is captured by value. These lambdas are coroutines
  // that use their captures, so the lambda objects must stay alive until their tasks finish, and
  // the tests keep the context in a named local.
  return AcademicToolContext{
      school.client, std::move(rows),
      [typed, asked](QString title, QString text, QString hint) -> QCoro::Task<std::optional<QString>> {
        if (asked) *asked = {title, text, hint};
        co_return typed;
      },
      [saved](QString file, QStringList header, QList<QStringList> rows) -> QCoro::Task<void> {
        if (saved) *saved = {file, header, rows};
        co_return;
      }};
}

// Makes existing classes whose names match none of the imported ones. Their number matters,
// because the level of a new class can depend on how many are listed.
std::vector<Json> listed(int n) {
  std::vector<Json> rows;
  for (int i = 0; i < n; ++i)
    rows.push_back({{"id", 1000 + i}, {"name", "Old " + std::to_string(i)}});
  return rows;
}

} // namespace

TEST(ClassImport, SplittingAndParsing) {
  // Commas, slashes and whitespace all separate names, and a run of separators yields no empty
  // name in between.
  EXPECT_EQ(splitSectionNames(u"A,B/C  D"_s), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
  EXPECT_EQ(splitSectionNames(u" ,, / "_s), QStringList());
  // Covers a Windows line end, a line with sections but no class name, an empty line and a padded
  // name. The nameless and empty lines are dropped, so three classes remain.
  const auto lines = parseClassImport(u"Grade 3, A B C\r\n, X\n\n  Grade 4  \nNursery,A"_s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, u"Grade 3"_s);
  EXPECT_EQ(lines[0].sections, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  EXPECT_EQ(lines[1].name, u"Grade 4"_s);
  EXPECT_TRUE(lines[1].sections.isEmpty());
  EXPECT_EQ(lines[2].sections, QStringList{u"A"_s});
  // A number inside the name wins; the second argument is used only when the name has none.
  EXPECT_EQ(levelOf(u"Grade 10 Science"_s, 3), 10);
  EXPECT_EQ(levelOf(u"Nursery"_s, 3), 3);
}

TEST(ClassImport, LevelsAndSections) {
  test::FakeSchool school;
  QStringList asked;
  auto context =
      contextFor(school, u"Rose\nLily, A\nNursery, A\nClass 99, A\nTulip"_s, listed(5), nullptr, &asked);
  EXPECT_EQ(test::run(importClassesTool(context)), u"5 classes imported ✓"_s);
  EXPECT_EQ(asked, (QStringList{u"Import Classes"_s, u"One class per line — Name, Sections"_s,
                                u"Grade 3, A B C\nGrade 4, A B"_s}));
  std::vector<qint64> levels;
  for (const auto &c : school.classes)
    levels.push_back(c["level"].get<qint64>());
  // With five classes listed, a name without a number takes its place after them: Rose is 6, Lily
  // 7, Nursery 8 and Tulip 10. Class 99 is held to the highest level, 20, and still uses up the
  // ninth place.
  EXPECT_EQ(levels, (std::vector<qint64>{6, 7, 8, 20, 10}));
  EXPECT_EQ(school.sectionNamesOf(school.classes[1]["id"]), QStringList{u"A"_s});
  EXPECT_TRUE(school.sectionNamesOf(school.classes[0]["id"]).isEmpty());
}

TEST(ClassImport, CancelledDialogDoesNothing) {
  test::FakeSchool school;
  auto context = contextFor(school, std::nullopt, {});
  // No text means the dialog was cancelled. The tool then returns no message and must not have
  // sent even a read.
  EXPECT_EQ(test::run(importClassesTool(context)), std::nullopt);
  EXPECT_TRUE(school.transport->requests.isEmpty());
  auto one = contextFor(school, u"Grade 4"_s, {});
  EXPECT_EQ(test::run(importClassesTool(one)), u"1 class imported ✓"_s);
}

TEST(ClassImport, RetryAfterAPartWayFailureCreatesOnlyWhatIsMissing) {
  test::FakeSchool school;
  school.failSectionPost = 3; // Grade 3 gets A and B, then C fails
  const QString typed = u"Grade 3, A B C\nGrade 4, A B"_s;
  auto first = contextFor(school, typed, {});
  EXPECT_EQ(test::run(test::FakeSchool::failureOf(importClassesTool(first))), u"Database busy"_s);
  // The failure ends the whole import, so Grade 4 is not started, but Grade 3 and its sections A
  // and B stay saved.
  EXPECT_EQ(school.classNames(), QStringList{u"Grade 3"_s});

  // The list reloads after the failure, so the retry sees the class it made.
  auto retry = contextFor(school, typed, school.classes);
  // Grade 3 counts although the class already existed, because this run added its section C. Grade
  // 4 is new, which makes two.
  EXPECT_EQ(test::run(importClassesTool(retry)), u"2 classes imported ✓"_s);
  EXPECT_EQ(school.classNames(), (QStringList{u"Grade 3"_s, u"Grade 4"_s}));
  EXPECT_EQ(school.sectionNamesOf(school.classes[0]["id"]), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  EXPECT_EQ(school.sectionNamesOf(school.classes[1]["id"]), (QStringList{u"A"_s, u"B"_s}));

  // A third run finds everything in place and writes nothing.
  const int posts = school.transport->count("POST", u"/api/erp/classes"_s) +
                    school.transport->count("POST", u"/api/erp/sections"_s);
  auto again = contextFor(school, typed, school.classes);
  EXPECT_EQ(test::run(importClassesTool(again)), u"0 classes imported ✓"_s); // counts what it did
  EXPECT_EQ(school.transport->count("POST", u"/api/erp/classes"_s) +
                school.transport->count("POST", u"/api/erp/sections"_s),
            posts);
}

TEST(ClassExport, RowsInTeachingOrder) {
  test::FakeSchool school;
  // Section B is stored before A, yet the export lists "A, B".
  school.sections = {{{"id", 1}, {"class_id", 10}, {"name", "B"}, {"class_teacher_id", 7}},
                     {{"id", 2}, {"class_id", 10}, {"name", "A"}},
                     {{"id", 3}, {"class_id", 20}, {"name", "A"}}};
  auto &t = *school.transport;
  t.reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
          Json{{"items", {{{"id", 7}, {"first_name", "Asha"}, {"last_name", "Rao"}}}}});
  // One count is a number and the other is text, and both have to enter the sum: 20 and 15 give
  // 35.
  t.reply("GET", u"/api/erp/sections/student-counts"_s, 200,
          Json{{"items", {{{"section_id", 1}, {"count", 20}}, {{"section_id", 2}, {"count", "15"}}}}});
  // The stored levels contradict the names on purpose: Class 10 has level 3, Nursery has 12 and
  // Class 2 has none. The rows must still come out as Nursery, Class 2, Class 10.
  const std::vector<Json> classes = {{{"id", 10}, {"name", "Class 10"}, {"level", 3}},
                                     {{"id", 20}, {"name", "Nursery"}, {"level", 12}},
                                     {{"id", 30}, {"name", "Class 2"}}};
  Saved saved;
  auto context = contextFor(school, std::nullopt, classes, &saved);
  // The export returns no message; its outcome is what the save callback recorded.
  EXPECT_EQ(test::run(exportClassesTool(context)), std::nullopt);
  EXPECT_EQ(saved.file, u"classes.csv"_s);
  EXPECT_EQ(saved.header,
            (QStringList{u"Class"_s, u"Sections"_s, u"Class Teacher"_s, u"Students"_s, u"Status"_s}));
  ASSERT_EQ(saved.rows.size(), 3);
  EXPECT_EQ(saved.rows[0], (QStringList{u"Nursery"_s, u"A"_s, u"—"_s, u"0"_s, u"Board Class"_s}));
  EXPECT_EQ(saved.rows[1], (QStringList{u"Class 2"_s, u"—"_s, u"—"_s, u"0"_s, u"Active"_s}));
  // A teacher is shown with the section in front, and section A, which has no teacher, adds
  // nothing to that column.
  EXPECT_EQ(saved.rows[2],
            (QStringList{u"Class 10"_s, u"A, B"_s, u"B: Asha Rao"_s, u"35"_s, u"Board Class"_s}));
}
