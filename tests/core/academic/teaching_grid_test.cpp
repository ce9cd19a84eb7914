/*
 * Tests the data behind assigning teachers to subjects, as the office sees it and as a class sees
 * it. TeachingGrid reads sections, subjects and a map of cells keyed by section and subject, and
 * splits each cell into a primary teacher and the others. MyTeachers does similar work for one
 * class, and small helpers write the summary sentences and choose the classes and teachers to
 * offer. The readers skip list entries of the wrong type, so one bad row doesn't lose the rest.
 */
#include "core/academic/teaching_grid.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(TeachingGrid, ReadsTheGridReply) {
  // In these braces, a list made up only of pairs that start with a string becomes a JSON object;
  // other lists become arrays. The 7 and "junk" are stray entries put there on purpose.
  const Json reply = {
      {"class", {{"id", 4}, {"name", "Class 4"}}},
      {"school_wide_subjects", "yes"},
      {"sections",
       {{{"id", 11}, {"name", "A"}, {"class_teacher", "Ms Rao"}}, 7, {{"id", "12"}, {"class_teacher", ""}}}},
      {"subjects", {{{"id", "m"}, {"name", "Maths"}}, {{"id", "h"}, {"name", "Hindi"}, {"taught", false}}}},
      {"cells",
       {{"11:m",
         {{{"id", "t1"},
           {"staff_id", 9},
           {"staff_name", "Asha"},
           {"role", "co-teacher"},
           {"periods_per_week", "5"}},
          {{"id", "t2"}, {"staff_id", 8}, {"periods_per_week", 4.0}},
          "junk"}},
        {"12:m", "not a list"}}},
      {"unassigned", 3},
  };
  const auto g = TeachingGrid::fromJson(reply);
  EXPECT_EQ(g.className, u"Class 4"_s);
  // "yes" isn't a JSON true, so the flag stays off.
  EXPECT_FALSE(g.schoolWideSubjects);
  ASSERT_EQ(g.sections.size(), 2u);
  EXPECT_EQ(g.sections[0].id, u"11"_s);
  EXPECT_EQ(g.sections[0].classTeacher, u"Ms Rao"_s);
  EXPECT_EQ(g.sections[1].classTeacher, std::nullopt);
  // A subject counts as taught unless the reply says false, so only Hindi is untaught and hidden
  // from the short list.
  EXPECT_EQ(g.untaughtCount(), 1);
  EXPECT_EQ(g.visibleSubjects(false).size(), 1u);
  EXPECT_EQ(g.visibleSubjects(true).size(), 2u);
  EXPECT_EQ(g.unassigned, 3);

  ASSERT_EQ(g.cell(u"11"_s, u"m"_s).size(), 2u);
  const auto primary = g.primaryOf(u"11"_s, u"m"_s);
  ASSERT_TRUE(primary);
  // t1 comes first but is a co-teacher. t2 has no role, which is read as primary, so the choice
  // goes by role and not by position.
  EXPECT_EQ(primary->id, u"t2"_s);
  EXPECT_EQ(primary->staffName, u"Unnamed teacher"_s);
  // Both 4.0 and the text "5" are read as whole periods.
  EXPECT_EQ(primary->periodsPerWeek, 4);
  const auto others = g.othersOf(u"11"_s, u"m"_s);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].periodsPerWeek, 5);
  // A cell holding text instead of a list reads as empty.
  EXPECT_TRUE(g.cell(u"12"_s, u"m"_s).empty());

  const auto empty = TeachingGrid::fromJson(Json::object());
  EXPECT_EQ(empty.primaryOf(u"11"_s, u"m"_s), std::nullopt);
  EXPECT_TRUE(empty.othersOf(u"11"_s, u"m"_s).empty());
  EXPECT_EQ(teachingCellKey(u"11"_s, u"m"_s), u"11:m"_s);
}

TEST(TeachingGrid, Sentences) {
  EXPECT_EQ(unassignedSummary(0, 3), u"Every subject of every section has a teacher."_s);
  // The first number is the subjects and the second the sections; noun and verb agree with the
  // subjects, and "section" with its own count.
  EXPECT_EQ(unassignedSummary(1, 3), u"1 subject across 3 sections still needs a teacher."_s);
  EXPECT_EQ(unassignedSummary(2, 1), u"2 subjects across 1 section still need a teacher."_s);
  // With nothing unstaffed there is no note at all, unlike the summary above, which still has a
  // sentence for zero.
  EXPECT_EQ(unstaffedNote(0), std::nullopt);
  EXPECT_EQ(unstaffedNote(1),
            u"1 subject has no teacher assigned yet. The school office assigns teachers."_s);
  EXPECT_EQ(unstaffedNote(3),
            u"3 subjects have no teacher assigned yet. The school office assigns teachers."_s);
}

TEST(TeachingGrid, MyTeachersAndUnmatched) {
  const Json reply = {
      {"class_label", "Class 4 · A"},
      {"class_teacher", {{"staff_id", 1}, {"name", ""}}},
      {"subjects",
       {{{"subject_id", "m"},
         {"subject", "Maths"},
         {"periods_per_week", "five"},
         {"teachers",
          {{{"staff_id", 2}, {"name", "Asha"}, {"user_id", "u2"}},
           5,
           {{"staff_id", 3}, {"name", "Ravi"}, {"role", "lab"}}}}},
        {{"subject_id", "h"}, {"subject", "Hindi"}}}},
  };
  const auto m = MyTeachers::fromJson(reply);
  EXPECT_EQ(m.classLabel, u"Class 4 · A"_s);
  ASSERT_TRUE(m.classTeacher);
  EXPECT_EQ(m.classTeacher->name, u"Unnamed teacher"_s);
  // A missing role is filled in by place: "class" for the class teacher, "primary" for a subject's
  // teacher.
  EXPECT_EQ(m.classTeacher->role, u"class"_s);
  ASSERT_EQ(m.subjects.size(), 2u);
  // "five" can't be read as a number, and the count stays empty instead of turning into 0.
  EXPECT_EQ(m.subjects[0].periodsPerWeek, std::nullopt);
  ASSERT_EQ(m.subjects[0].teachers.size(), 2u);
  EXPECT_EQ(m.subjects[0].teachers[0].role, u"primary"_s);
  EXPECT_EQ(m.subjects[0].teachers[0].userId, u"u2"_s);
  // rest() leaves out the leading teacher, here Asha, so a caller can show that one separately.
  ASSERT_EQ(m.subjects[0].rest().size(), 1u);
  EXPECT_EQ(m.subjects[0].rest()[0].role, u"lab"_s);
  // Hindi has no "teachers" list and counts as unstaffed.
  EXPECT_EQ(m.unstaffed(), 1);
  // Text in place of the class teacher object means there is none.
  EXPECT_FALSE(MyTeachers::fromJson({{"class_teacher", "none"}}).classTeacher);

  const auto u = unmatchedFromJson({{"id", 5}, {"class_name", "Class 4"}, {"subjects", {"Maths", 7}}});
  EXPECT_EQ(u.employee, u"Unknown teacher"_s);
  EXPECT_EQ(u.section, u"All Sections"_s);
  // Here the number 7 is kept as text, in contrast to the teacher lists, where a bare number is
  // skipped.
  EXPECT_EQ(u.subjects, (QStringList{u"Maths"_s, u"7"_s}));
  EXPECT_TRUE(u.problems.isEmpty());
}

TEST(TeachingGrid, CurrentSessionClassesAndActiveTeachers) {
  const std::vector<Json> classes = {{{"id", 1}, {"name", "Class 2"}, {"academic_year_id", "y1"}},
                                     {{"id", 2}, {"name", "Class 1"}, {"academic_year_id", "y0"}},
                                     {{"id", 3}, {"name", "UKG"}}};
  auto names = [](const std::vector<Json> &rows) {
    QStringList out;
    for (const auto &r : rows)
      out << qs(r["name"].get<std::string>());
    return out;
  };
  // With no years known, no class is filtered out. The order follows the school ladder, with UKG
  // before Class 1, not the alphabet.
  EXPECT_EQ(names(currentSessionClasses(classes, {})), (QStringList{u"UKG"_s, u"Class 1"_s, u"Class 2"_s}));
  const std::vector<Json> years = {{{"id", "y0"}, {"is_current", "true"}},
                                   {{"id", "y1"}, {"is_current", true}}};
  // Only y1 is current, since y0 holds the text "true". UKG stays because a class without a year
  // can't be tied to an old one.
  EXPECT_EQ(names(currentSessionClasses(classes, years)), (QStringList{u"UKG"_s, u"Class 2"_s}));

  const std::vector<Json> staff = {
      {{"id", 1}, {"first_name", "Zoya"}, {"status", "active"}},
      {{"id", 2}, {"first_name", "Amit"}, {"last_name", "Rao"}, {"status", "active"}},
      {{"id", 3}, {"first_name", "Bina"}, {"status", "Active"}}};
  const auto active = activeTeachers(staff);
  // The status must match "active" exactly, so Bina is left out. The others are sorted by name,
  // which puts Amit before Zoya.
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0].name, u"Amit Rao"_s);
  EXPECT_EQ(active[1].id, u"1"_s);
}
