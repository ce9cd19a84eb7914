// The mark-sheet rules a teacher's marks and students screens share.
#include "core/academic/mark_sheet.h"
#include "features/teacher/teacher_parity.h"

#include <gtest/gtest.h>

namespace kavrel::teacher {
namespace {

// The defaults make a present student without a remark, so a test spells out just what differs.
Json row(const char *id, Json mark, bool absent = false, Json remarks = nullptr) {
  return Json{{"student_id", id}, {"student_name", std::string("S") + id}, {"marks_obtained", mark},
              {"is_absent", absent}, {"remarks", remarks}};
}

// Builds the edits as they stand right after loading, keyed by student id. Compared with the same
// rows they must show no change, which is the starting point of the tests below.
MarkEdits seeded(const std::vector<Json> &rows) {
  MarkEdits e;
  for (const Json &r : rows) e.insert(QString::fromStdString(r["student_id"].get<std::string>()), markEditOf(r));
  return e;
}

TEST(TeacherMarkRules, StoredMarksReadAsTheTeacherSeesThem) {
  // Number and text forms of a mark come out alike: 45.0 and "045" both read 45, and "45.50" loses
  // its last zero. Text that is no number, such as "AB", is kept as it stands so the teacher can
  // see it.
  EXPECT_EQ(storedMarkText(Json()), u"");
  EXPECT_EQ(storedMarkText(Json(45.0)), u"45");
  EXPECT_EQ(storedMarkText(Json("045")), u"45");
  EXPECT_EQ(storedMarkText(Json("45.50")), u"45.5");
  EXPECT_EQ(storedMarkText(Json("AB")), u"AB");
  // Entries that are not objects are skipped, so one row out of three remains.
  const Json reply{{"rows", Json::array({row("1", 3), "text", 7})}};
  EXPECT_EQ(academic::markSheetRows(reply).size(), 1u);
  // A null list of rows passes, but a wrong type throws, be it in the rows, in the paper or in the
  // reply itself.
  EXPECT_NO_THROW(checkMarkSheet(Json{{"rows", nullptr}}));
  EXPECT_THROW(checkMarkSheet(Json{{"rows", "x"}}), std::exception);
  EXPECT_THROW(checkMarkSheet(Json{{"paper", 4}}), std::exception);
  EXPECT_THROW(checkMarkSheet(Json::array()), std::exception);
}

TEST(TeacherMarkRules, OnlyChangedRowsAreSentAndAbsentSendsNoMark) {
  const std::vector<Json> rows{row("1", 45), row("2", 30), row("3", nullptr, false, ""), row("4", 12), row("5", 20)};
  MarkEdits e = seeded(rows);
  EXPECT_TRUE(changedMarkRows(rows, e).empty());
  e[u"1"_s].marks = u" 45 "_s;           // spaces: no change
  e[u"2"_s].absent = true;               // absent over a stored mark
  e[u"3"_s].remarks = u"   "_s;          // only spaces: no remark, no change
  e[u"4"_s].marks = u"45.0"_s;           // 45.0 over 12 is a change, sent as a fraction
  e[u"5"_s].marks.clear();               // cleared: sent as no mark
  const auto changed = changedMarkRows(rows, e);
  // Rows 2, 4 and 5 are left, in the order of the sheet and not of the edits map.
  ASSERT_EQ(changed.size(), 3u);
  const Json payload = marksPayload(changed, e);
  EXPECT_EQ(payload.dump(),
            R"([{"student_id":"2","is_absent":true,"marks_obtained":null,"remarks":null},)"
            R"({"student_id":"4","is_absent":false,"marks_obtained":45.0,"remarks":null},)"
            R"({"student_id":"5","is_absent":false,"marks_obtained":null,"remarks":null}])");
  e[u"1"_s].marks = u"45.0"_s; // 45.0 typed over a stored 45 is a change
  // The comparison is between texts and not between values, so "45.0" differs from the "45" shown
  // for the stored mark and the count goes from three to four.
  EXPECT_EQ(changedMarkRows(rows, e).size(), 4u);
}

TEST(TeacherMarkRules, MarksOutOfRangeAndTheStudentNamed) {
  const struct {
    const char16_t *text;
    bool absent, out;
  } cases[] = {{u"50", false, false},  {u"0", false, false},   {u"50.5", false, true}, {u"-1", false, true},
               {u"4.5.1", false, true}, {u".", false, true},   {u"AB", false, true},   {u"", false, false},
               {u"  ", false, false},   {u"99", true, false},  {u"inf", false, true}};
  // A blank mark means not marked yet and is in range. An absent student's 99 passes because no
  // mark is sent for them. The word "inf" must be refused even though some number parsers accept
  // it.
  for (const auto &c : cases)
    EXPECT_EQ(markOutOfRange({c.absent, QString::fromUtf16(c.text), {}}, 50), c.out) << QString::fromUtf16(c.text).toStdString();
  EXPECT_TRUE(markOutOfRange({false, u"1"_s, {}}, 0));
  const std::vector<Json> rows{row("1", 10), row("2", 60), row("3", 70)};
  const MarkEdits e = seeded(rows);
  // a stored mark above a lowered maximum blocks too, naming the first such student
  const auto bad = firstBadRow(rows, e, 50);
  ASSERT_TRUE(bad);
  EXPECT_EQ((*bad)["student_id"], "2");
  EXPECT_EQ(maximumLabel(50.0), u"50");
  EXPECT_EQ(maximumLabel(37.5), u"37.5");
}

TEST(TeacherMarkRules, LockedSheetsAndOfferedExams) {
  EXPECT_FALSE(marksLocked(std::nullopt));
  // Either sign is enough to lock: a lock date on a draft, or a published result without a date.
  EXPECT_TRUE(marksLocked(Json{{"marks_locked_at", "2026-01-01"}, {"result_status", "draft"}}));
  EXPECT_TRUE(marksLocked(Json{{"marks_locked_at", nullptr}, {"result_status", "published"}}));
  EXPECT_FALSE(marksLocked(Json{{"result_status", "draft"}}));

  const Json a1{{"id", 1}, {"name", "A"}, {"start_date", "2024-09-01"}};
  const Json a2{{"id", "1"}, {"name", "A2"}, {"start_date", "2024-09-01"}};
  const Json b{{"id", 2}, {"name", "B"}, {"start_date", "2025-03-01"}};
  const Json off{{"id", 3}, {"name", "Off"}, {"is_enabled", false}, {"start_date", "2026-01-01"}};
  const Json nodate{{"id", 4}, {"name", "N"}, {"is_enabled", nullptr}};
  // The outer list holds one list per call. Ids 1 and "1" are the same exam and the later copy
  // wins, so "A2" stays and "A" goes. A null is_enabled counts as enabled, just false removes an
  // exam, and one without a date sorts last.
  const auto exams = marksExams({{a1, off}, {b, a2, nodate}});
  ASSERT_EQ(exams.size(), 3u);
  EXPECT_EQ(exams[0]["name"], "B");
  EXPECT_EQ(exams[1]["name"], "A2");
  EXPECT_EQ(exams[2]["name"], "N");

  // Names are trimmed before comparing and the first of a repeated name keeps its type, so the
  // "other" entry is dropped. Case still counts, which leaves "unit test" as a title of its own
  // with an empty type. Blank names and disabled exams are left out.
  const auto titles = classExamTitles({Json{{"name", " Unit Test "}, {"exam_type", "unit_test"}}, off,
                                       Json{{"name", "Unit Test"}, {"exam_type", "other"}}, Json{{"name", ""}},
                                       Json{{"name", "unit test"}}});
  EXPECT_EQ(titles, (std::vector<ExamTitle>{{u"unit_test"_s, u"Unit Test"_s}, {u""_s, u"unit test"_s}}));
}

TEST(TeacherMarkRules, SubjectsSectionsAndStudentScope) {
  const Json school{{"id", 1}, {"name", "Maths"}};
  const Json mine{{"id", 2}, {"name", "maths "}, {"class_id", "c1"}};
  const Json other{{"id", 3}, {"name", "Art"}, {"class_id", "c2"}};
  const std::vector<Json> all{school, mine, other};
  auto ids = [](const std::vector<Json> &l) {
    QStringList out;
    for (const Json &s : l) out << textOf(s["id"]);
    return out;
  };
  // A class's own subject replaces the school-wide one of the same name, ignoring case and outer
  // spaces: "maths " hides "Maths". When the school's subject 1 is already the chosen one, as in
  // the next check, it stays and hides the class's instead.
  EXPECT_EQ(ids(gradebookSubjects(all, u"c1"_s, std::nullopt)), QStringList{u"2"_s});
  EXPECT_EQ(ids(gradebookSubjects(all, u"c1"_s, u"1"_s)), QStringList{u"1"_s});
  EXPECT_TRUE(gradebookSubjects(all, u""_s, std::nullopt).empty());

  const std::vector<QString> items{u"s1:a"_s, u"s3:b"_s, u"s2:c"_s, u"s1:d"_s};
  // Sections come in the given order, s2 before s1, and an unlisted one such as s3 goes last.
  // Items of one section keep their own order, a before d.
  const auto grouped = groupedBySection<QString>(
      items, [](const QString &i) { return std::optional<QString>(i.section(u':', 0, 0)); }, {u"s2"_s, u"s1"_s});
  EXPECT_EQ(grouped, (std::vector<QString>{u"s2:c"_s, u"s1:a"_s, u"s1:d"_s, u"s3:b"_s}));

  // The arguments are the sections taught, the sections led and the view chosen. The choice
  // appears only when both views have something to show: leading the one section taught leaves
  // nothing for "teach", while teaching a and b and leading a leaves b there.
  const StudentsScope noLead = studentsScope({u"a"_s, u"b"_s}, {}, std::nullopt);
  EXPECT_EQ(noLead.view, StudentsView::teach);
  EXPECT_EQ(noLead.sectionIds, (QSet<QString>{u"a"_s, u"b"_s}));
  EXPECT_FALSE(noLead.showsChoice);
  const StudentsScope leadOnly = studentsScope({u"a"_s}, {u"a"_s}, std::nullopt);
  EXPECT_EQ(leadOnly.view, StudentsView::mine);
  EXPECT_FALSE(leadOnly.showsChoice);
  const StudentsScope both = studentsScope({u"a"_s, u"b"_s}, {u"a"_s}, StudentsView::teach);
  EXPECT_EQ(both.sectionIds, (QSet<QString>{u"b"_s}));
  EXPECT_TRUE(both.showsChoice);
}

} // namespace
} // namespace kavrel::teacher
