/*
 * Checks the rules behind the academic lists at two levels. Functions that only reshape or check a
 * JSON body are called directly, and the reads and section writes are coroutines that test::run
 * drives to completion against a FakeSchool. That fake holds the classes, sections and subjects as
 * plain vectors, answers through a transport that records requests, and can be told to fail, so a
 * test can look at both the result and the traffic. The client keeps GET answers, so data changed
 * in the middle of a test needs clearCache before it is read again.
 */
#include "core/academic/academic_lists.h"
#include "core/academic/class_import.h"

#include "fake_school.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(AcademicListRules, PreparedBodies) {
  // Level text is trimmed and becomes a number, so " 7 " is sent as 7. Text that is no number
  // takes the whole key out of the body, and a value that is already a number passes through, even
  // a fractional one.
  EXPECT_EQ(prepareClassBody({{"name", "C"}, {"level", " 7 "}}), Json({{"name", "C"}, {"level", 7}}));
  EXPECT_EQ(prepareClassBody({{"name", "C"}, {"level", "seven"}}), Json({{"name", "C"}}));
  EXPECT_EQ(prepareClassBody({{"level", 3.5}}), Json({{"level", 3.5}}));

  struct Case {
    Json body;
    const char *code;
  };
  // A blank or absent code is built from the trimmed name: its first three letters in upper case,
  // or fewer when the name is shorter, so "  Hi  " gives "HI". A code that was typed is kept
  // exactly, including its outer spaces and its case.
  const Case cases[] = {{{{"name", "  Hi  "}}, "HI"},
                        {{{"name", "Science"}, {"code", "  "}}, "SCI"},
                        {{{"name", "Mathematics"}}, "MAT"},
                        {{{"name", "Art"}}, "ART"},
                        {{{"name", "Art"}, {"code", " a-1 "}}, " a-1 "}};
  for (const auto &c : cases)
    EXPECT_EQ(prepareSubjectBody(c.body)["code"], c.code) << c.body.dump();

  // The picker's "__none__" entry has to reach the server as null to unset the teacher. Any other
  // id, here the text "7", stays as it was.
  EXPECT_EQ(prepareSectionBody({{"class_teacher_id", "__none__"}}), Json({{"class_teacher_id", nullptr}}));
  EXPECT_EQ(prepareSectionBody({{"class_teacher_id", "7"}}), Json({{"class_teacher_id", "7"}}));
}

TEST(AcademicListRules, FormChecks) {
  const AcademicErrors endBefore = {{u"end_date"_s, u"End date must be on or after the start date."_s}};
  // The problem is keyed by the field it belongs to. An end one day before the start is refused,
  // while a session that starts and ends on the same day is accepted.
  EXPECT_EQ(checkSessionDates({{"start_date", "2026-04-01"}, {"end_date", "2026-03-31"}}), endBefore);
  EXPECT_TRUE(checkSessionDates({{"start_date", "2026-04-01"}, {"end_date", "2026-04-01"}}).isEmpty());
  // When one of the dates can't be read there is nothing to compare, so this check stays silent.
  EXPECT_TRUE(checkSessionDates({{"start_date", "soon"}, {"end_date", "2026-03-31"}}).isEmpty());

  // Marks may arrive as text or as numbers, and the two are compared as numbers. The sentence
  // quotes the total without losing its fraction, 35.5 in the next case.
  EXPECT_EQ(checkSubjectMarks({{"total_marks", "35"}, {"passing_marks", "40"}}).value(u"passing_marks"_s),
            u"Passing marks cannot be more than the total marks (35)."_s);
  EXPECT_EQ(checkSubjectMarks({{"total_marks", "35.5"}, {"passing_marks", 40}}).value(u"passing_marks"_s),
            u"Passing marks cannot be more than the total marks (35.5)."_s);
  // An unreadable total yields no problem here, and passing marks equal to the total are within
  // the limit.
  EXPECT_TRUE(checkSubjectMarks({{"total_marks", "lots"}, {"passing_marks", "35"}}).isEmpty());
  EXPECT_TRUE(checkSubjectMarks({{"total_marks", "35"}, {"passing_marks", "35"}}).isEmpty());
}

TEST(AcademicListTable, ListsAndTheSectionsChild) {
  for (const char *href : {"/academics/session", "/academics/class", "/academics/subject", "/setup/houses",
                           "/transport/route"}) {
    // The lookup hands back a pointer, which is null for an address outside the table, so callers
    // have to test it before use.
    const auto *c = academicListFor(qs(href));
    ASSERT_TRUE(c) << href;
    EXPECT_EQ(c->href, qs(href));
    EXPECT_TRUE(c->tools.isEmpty());
    EXPECT_FALSE(c->kpis);
  }
  EXPECT_EQ(academicListFor(u"/academics/unknown"_s), nullptr);

  const auto &classes = *academicListFor(u"/academics/class"_s);
  // The class form's "sections" value is listed among the omitted keys, and createTypedSections
  // picks up the same key from the form's values after the class exists.
  EXPECT_TRUE(classes.omitKeys.contains(u"sections"_s));
  // This must be an assertion and not an expectation, because childList is called on the next
  // line.
  ASSERT_TRUE(classes.childList && classes.afterCreate && classes.enrich && classes.prepare);
  // The space in the id is escaped in the query, giving class_id=c%201, but the form's first field
  // starts with the raw id.
  const auto child = classes.childList({{"id", "c 1"}, {"name", "Class 4"}});
  EXPECT_EQ(child.title, u"Sections · Class 4"_s);
  EXPECT_EQ(child.listPath, u"/api/erp/sections?class_id=c%201&limit=100"_s);
  EXPECT_EQ(child.fields[0].initial, "c 1");
  // A class without a name falls back to the plain word "Class" in the title, and a numeric id
  // becomes text for the field.
  EXPECT_EQ(sectionsOfClass({{"id", 3}}).title, u"Sections · Class"_s);
  EXPECT_EQ(sectionsOfClass({{"id", 3}}).fields[0].initial, "3");

  const auto &subjects = *academicListFor(u"/academics/subject"_s);
  ASSERT_TRUE(subjects.check);
  EXPECT_FALSE(subjects.check({{"total_marks", 10}, {"passing_marks", 20}}).isEmpty());
  EXPECT_EQ(subjects.scopes.size(), 3);
}

TEST(AcademicListReads, EveryPageAndSectionNames) {
  test::FakeSchool school;
  // With pages of 100, 205 sections need offsets 0, 100 and 200, the last page holding 5 rows.
  // Sections 0 and 1 belong to class 1 and are named C and A; the rest belong to class 9.
  for (int i = 0; i < 205; ++i)
    school.sections.push_back({{"id", i}, {"class_id", i < 2 ? 1 : 9}, {"name", i ? "A" : "C"}});
  const auto all = test::run(academic_lists::all(school.client, u"/api/erp/sections"_s));
  EXPECT_EQ(all.size(), 205u);
  EXPECT_EQ(school.transport->count("GET", u"/api/erp/sections?limit=100&offset=200"_s), 1);
  // The path already carries a query, so the paging values have to be joined with "&" and not with
  // a second "?".
  test::run(academic_lists::all(school.client, u"/api/erp/sections?class_id=1"_s));
  EXPECT_EQ(school.transport->count("GET", u"/api/erp/sections?class_id=1&limit=100&offset=0"_s), 1);

  // The class id is the text "1" while the sections hold the number 1, so matching has to work
  // across both types. The names come out sorted, "A, C", though C is stored first, and a class
  // without sections shows "N/A".
  const auto rows =
      test::run(withSectionNames(school.client, {{{"id", "1"}, {"name", "Class 1"}}, {{"id", 5}}}));
  EXPECT_EQ(rows[0]["_sections"], "A, C");
  EXPECT_EQ(rows[1]["_sections"], "N/A");

  test::FakeSchool broken;
  // If the sections can't be read the rows come back as they were, without a "_sections" key, and
  // no error leaves the call. The list can still be shown.
  broken.transport->handler = [](const HttpRequest &) { return test::Scripted{500, "{}"}; };
  const auto unchanged = test::run(withSectionNames(broken.client, {{{"id", "1"}}}));
  EXPECT_EQ(unchanged[0], Json({{"id", "1"}}));
}

TEST(AcademicListReads, SectionDetailsDegradeOnFailedReads) {
  test::FakeSchool school;
  school.classes = {{{"id", 1}, {"name", "Class 1"}}};
  auto &t = *school.transport;
  // The null last name must not leave a trailing space or the word null behind: the teacher shows
  // as "Asha".
  t.reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
          Json{{"items", {{{"id", 7}, {"first_name", "Asha"}, {"last_name", nullptr}}}}});
  t.reply("GET", u"/api/erp/sections/student-counts"_s, 200,
          Json{{"items", {{{"section_id", 11}, {"count", 23}}}}});
  // Section 12 points at a class the school doesn't have, has no teacher and is absent from the
  // counts. It therefore ends with an empty class, an empty teacher and "0" students.
  const std::vector<Json> sections = {
      {{"id", 11}, {"class_id", 1}, {"class_teacher_id", 7}, {"name", "A"}},
      {{"id", 12}, {"class_id", 2}, {"class_teacher_id", nullptr}, {"name", "B"}}};
  const auto rows = test::run(withSectionDetails(school.client, sections));
  EXPECT_EQ(rows[0]["_class"], "Class 1");
  EXPECT_EQ(rows[0]["_teacher"], "Asha");
  EXPECT_EQ(rows[0]["_students"], "23");
  EXPECT_EQ(rows[1]["_class"], "");
  EXPECT_EQ(rows[1]["_teacher"], "");
  EXPECT_EQ(rows[1]["_students"], "0");

  test::FakeSchool broken;
  // With 503 on every read the teacher and student keys are still set, to their empty values. This
  // differs from withSectionNames, which adds no key when its read fails.
  broken.transport->handler = [](const HttpRequest &) { return test::Scripted{503, "{}"}; };
  const auto bare = test::run(withSectionDetails(broken.client, sections));
  EXPECT_EQ(bare[0]["_teacher"], "");
  EXPECT_EQ(bare[0]["_students"], "0");
}

TEST(AcademicListReads, Figures) {
  test::FakeSchool school;
  school.subjects = {{{"id", 1}}};
  // A teacher id counts as assigned whether it is a number or text, and null does not. Two of
  // three sections is 66.7 percent, shown as "2 (67%)".
  school.sections = {{{"id", 1}, {"class_teacher_id", 4}},
                     {{"id", 2}, {"class_teacher_id", "9"}},
                     {{"id", 3}, {"class_teacher_id", nullptr}}};
  // The class total is the number of rows passed in, two empty objects here, and not a read of the
  // school's classes.
  auto figures = test::run(academicsKpis(school.client, {Json::object(), Json::object()}));
  EXPECT_EQ(figures, (AcademicFigures{{u"Total Classes"_s, u"2"_s},
                                      {u"Total Sections"_s, u"3"_s},
                                      {u"Total Subjects"_s, u"1"_s},
                                      {u"Assigned Class Teachers"_s, u"2 (67%)"_s}}));
  school.sections.clear();
  // Without this the client could answer from the sections it read before they were removed.
  school.client.clearCache();
  figures = test::run(academicsKpis(school.client, {}));
  // With no sections there is nothing to divide by, so the figure is a bare "0" with no
  // percentage.
  EXPECT_EQ(figures[3].second, u"0"_s);
}

TEST(TypedSections, CreatesEachNameOnce) {
  test::FakeSchool school;
  const Json created = {{"id", 42}, {"name", "Class 4"}};
  EXPECT_EQ(test::run(createTypedSections(school.client, created, {{"sections", "A,B  C"}})),
            u"with 3 sections"_s);
  EXPECT_EQ(school.sectionNamesOf(42), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  // The last request is the one for C, the last name typed, and it carries the new class's id as a
  // number.
  EXPECT_EQ(test::FakeTransport::bodyOf(school.transport->requests.last()),
            Json({{"class_id", 42}, {"name", "C"}}));

  // Blank text must end the call before any traffic, so the request count is taken first and
  // compared afterwards.
  const auto before = school.transport->requests.size();
  EXPECT_EQ(test::run(createTypedSections(school.client, created, {{"sections", "  "}})), std::nullopt);
  EXPECT_EQ(school.transport->requests.size(), before);
  EXPECT_EQ(test::run(createTypedSections(school.client, {{"id", 43}}, {{"sections", "A"}})),
            u"with 1 section"_s);
}

TEST(TypedSections, RetryAfterAPartWayFailureSkipsWhatExists) {
  test::FakeSchool school;
  // The second section POST fails: A is saved, B raises the server's sentence and C is not
  // created. A retry therefore has to look at what exists before it creates anything.
  school.failSectionPost = 2;
  const Json created = {{"id", 42}};
  const Json values = {{"sections", "A, B, C"}};
  EXPECT_EQ(test::run(test::FakeSchool::failureOf(createTypedSections(school.client, created, values))),
            u"Database busy"_s);
  EXPECT_EQ(school.sectionNamesOf(42), QStringList{u"A"_s});

  // The message counts the sections this save made: A was already there.
  EXPECT_EQ(test::run(createTypedSections(school.client, created, values)), u"with 2 sections"_s);
  EXPECT_EQ(school.sectionNamesOf(42), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  // Once every typed name exists there is nothing to report, so the result is empty and not "with
  // 0 sections".
  EXPECT_EQ(test::run(createTypedSections(school.client, created, values)), std::nullopt);
  // A name typed twice, in another case, is still one section.
  EXPECT_EQ(test::run(createTypedSections(school.client, {{"id", 50}}, {{"sections", "D d"}})), u"with 1 section"_s);
  // The first spelling wins: "D d" saves D and drops d.
  EXPECT_EQ(school.sectionNamesOf(50), QStringList{u"D"_s});
}
