/*
 * Checks the dataset catalogue and the functions that turn its rows into what a screen needs. Most
 * tests fetch a row with datasetFor, by role and address, and hand it to a function that builds a
 * table, a request path or an edit form from it. Json literals stand in for the records a server
 * would send, and paths are compared as text, so nothing here makes a request. The exact counts
 * and header sizes follow the catalogue's contents and have to change along with them.
 */
#include "core/records/dataset_config.h"

#include <gtest/gtest.h>

#include <QSet>
#include <map>
#include <stdexcept>

using namespace kavrel;

namespace {
// Text before the first slash: "teacher/students" gives "teacher". A key that begins with a slash,
// such as "/staff", belongs to no role and gives an empty string.
QString roleOf(const QString &key) { return key.startsWith(u'/') ? QString() : key.section(u'/', 0, 0); }
} // namespace

// The counts per role add up to the total, 8 + 12 + 14 + 3 + 1 + 28 = 66, so a new row has to
// raise both the total and its role's count.
TEST(DatasetCatalogue, HoldsEveryRowOnceAndEachResolves) {
  const auto &rows = datasetCatalogue();
  ASSERT_EQ(rows.size(), 66u);
  std::map<QString, int> byRole;
  QSet<QString> keys;
  // The loop has to bind by reference: the address of row is compared below with the pointer from
  // datasetFor, and a copy would have another address.
  for (const DatasetConfig &row : rows) {
    ++byRole[roleOf(row.key)];
    EXPECT_FALSE(keys.contains(row.key)) << row.key.toStdString();
    keys.insert(row.key);
    const QString role = roleOf(row.key);
    // A key is the role followed directly by the address. For "teacher/students" the seven letters
    // of the role are cut and "/students" is left, with its slash.
    EXPECT_EQ(row.href, role.isEmpty() ? row.key : row.key.mid(role.size())) << row.key.toStdString();
    // principal has a row of its own only for "/students", which no general row uses
    EXPECT_EQ(datasetFor(role.isEmpty() ? u"principal"_s : role, row.href), &row) << row.key.toStdString();
    EXPECT_FALSE(row.title.isEmpty());
    EXPECT_FALSE(row.emptyTitle.isEmpty());
    EXPECT_FALSE(row.titleFields.isEmpty());
    for (const DatasetRowAction &action : row.rowActions) EXPECT_FALSE(action.callback.isEmpty());
  }
  EXPECT_EQ(byRole[u"teacher"_s], 8);
  EXPECT_EQ(byRole[u"student"_s], 12);
  EXPECT_EQ(byRole[u"parent"_s], 14);
  EXPECT_EQ(byRole[u"superadmin"_s], 3);
  EXPECT_EQ(byRole[u"principal"_s], 1);
  // General rows were counted under the empty string that roleOf returns for them.
  EXPECT_EQ(byRole[QString()], 28);
}

// A role's own row wins over the general one, so a teacher gets "teacher/students" but falls back
// to "/staff". The address has to match exactly: another case or a trailing slash finds no row.
TEST(DatasetFor, RoleRowFirstThenAddressAlone) {
  struct Case {
    const char16_t *role;
    const char16_t *href;
    const char16_t *key; // nullptr: no row
  } cases[] = {
      {u"teacher", u"/students", u"teacher/students"}, {u"teacher", u"/staff", u"/staff"},
      {u"principal", u"/payslips", nullptr},           {u"teacher", u"/holidays", u"teacher/holidays"},
      {u"parent", u"/holiday/calendar", u"/holiday/calendar"}, {u"principal", u"/students", u"principal/students"},
      {u"teacher", u"/Staff", nullptr},                {u"teacher", u"/staff/", nullptr},
  };
  for (const Case &c : cases) {
    const DatasetConfig *row = datasetFor(QString::fromUtf16(c.role), QString::fromUtf16(c.href));
    if (!c.key) {
      EXPECT_EQ(row, nullptr) << QString::fromUtf16(c.href).toStdString();
    } else {
      // Stops the test here when no row is found, since the next line dereferences the pointer.
      ASSERT_NE(row, nullptr) << QString::fromUtf16(c.href).toStdString();
      EXPECT_EQ(row->key, QString::fromUtf16(c.key));
    }
  }
}

// The principal has no holiday row, so the first look-up gives the general one, and the teacher
// and student rows are held against it.
TEST(DatasetCatalogue, HolidayRowsShareTheirContent) {
  const DatasetConfig *general = datasetFor(u"principal"_s, u"/holiday/calendar"_s);
  for (const QString &key : {u"teacher"_s, u"student"_s}) {
    const DatasetConfig *row = datasetFor(key, u"/holidays"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title, general->title);
    EXPECT_EQ(row->path, general->path);
    // Both tables are built without records: the header comes from the configuration alone.
    EXPECT_EQ(datasetTable(*row, {}).header, datasetTable(*general, {}).header);
  }
}

// The comparison works in both directions. A listed row needs at least one of the five extras, and
// a row that is not listed must have none of them.
TEST(DatasetCatalogue, OnlyTheFourRicherRowsHaveFiguresAndTools) {
  const QSet<QString> rich{u"principal/students"_s, u"/staff"_s, u"/certificates"_s, u"/homework/manage"_s};
  for (const DatasetConfig &row : datasetCatalogue()) {
    const bool extras = !row.kpis.empty() || !row.facets.empty() || !row.queryFilters.empty() || !row.tools.empty() ||
                        !row.selectionActions.empty();
    EXPECT_EQ(extras, rich.contains(row.key)) << row.key.toStdString();
  }
  EXPECT_EQ(datasetFor(u"principal"_s, u"/students"_s)->createScreen, u"_admissionScreen"_s);
}

TEST(ReadField, WalksMapsOnly) {
  const Json row = {{"route", "R-1"}, {"profile", {{"fatherName", "Ravi"}, {"age", 0}}}};
  // "route" holds a text here, not a map, so the walk ends in null instead of throwing.
  EXPECT_TRUE(readField(row, u"route.name"_s).is_null());
  EXPECT_TRUE(readField(Json::object(), u"route.name"_s).is_null());
  EXPECT_EQ(readField(row, u"profile.fatherName"_s), "Ravi");
  // The zero is a real value and stays as "0", while the missing field is dropped. Results follow
  // the order of the paths asked for, not that of the record.
  EXPECT_EQ(readAll(row, {u"profile.age"_s, u"missing"_s, u"profile.fatherName"_s}), QStringList({u"0"_s, u"Ravi"_s}));
  // Values are trimmed before the blank ones are dropped, so " x " becomes "x" and the three
  // spaces disappear.
  EXPECT_EQ(readAll(Json{{"a", "   "}, {"b", " x "}}, {u"b"_s, u"a"_s}), QStringList{u"x"_s});
}

TEST(DatasetTable, LeavesNameFieldsOutOfTheColumns) {
  const DatasetConfig *staff = datasetFor(u"principal"_s, u"/staff"_s);
  const DatasetTable staffTable = datasetTable(*staff, {});
  EXPECT_EQ(staffTable.header.size(), 20);
  EXPECT_EQ(staffTable.header.first(), u"Name"_s);

  const DatasetConfig *transport = datasetFor(u"parent"_s, u"/transport"_s);
  const Json row = {{"route", {{"name", "North"}, {"fare", 1200.5}}}, {"student_name", "Asha"}};
  // The name comes first, read from the nested route, and the fare comes last without grouping or
  // rounding, as 1200.5.
  const DatasetTable table = datasetTable(*transport, {row});
  EXPECT_EQ(table.header, QStringList({u"Name"_s, u"Student"_s, u"Stop"_s, u"Vehicle"_s, u"Driver"_s,
                                       u"Driver phone"_s, u"Fare"_s}));
  EXPECT_EQ(table.rows.at(0).first(), u"North"_s);
  EXPECT_EQ(table.rows.at(0).last(), u"1200.5"_s);
}

// The kind decides how a value is written, and a value of the wrong shape gives an empty text: an
// object as text, an array as number, a plain string as files. A null bool is empty too, not "No".
// In a file list an entry with neither name nor file_name is written as "file". A photo keeps its
// web address, but inline image data becomes "Yes", which keeps the encoded bytes out of the
// export.
TEST(ExportValue, ByKind) {
  struct Case {
    Json value;
    const char16_t *kind;
    const char16_t *text;
  } cases[] = {
      {false, u"bool", u"No"},
      {"TRUE", u"bool", u"Yes"},
      {nullptr, u"bool", u""},
      {Json{{"a", 1}}, u"text", u""},
      {12.5, u"money", u"12.5"},
      {Json::array({{{"name", "a.pdf"}}, {{"file_name", "b.png"}}, Json::object()}), u"files", u"a.pdf, b.png, file"},
      {"x.pdf", u"files", u""},
      {"https://x/p.png", u"photo", u"https://x/p.png"},
      {"data:image/png;base64,AA", u"photo", u"Yes"},
      {"", u"photo", u""},
      {Json::array({1}), u"number", u""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(exportValue(c.value, QString::fromUtf16(c.kind)), QString::fromUtf16(c.text)) << c.value.dump();
}

TEST(DatasetFigures, StaffAndStudents) {
  const std::vector<Json> staff = {
      {{"status", "active"}, {"profile", {{"role", "Teacher"}}}},
      {{"status", "active"}, {"designation", "Admin"}},
      {{"status", "active"}, {"profile", {{"role", "Driver"}, {"displayStatus", "On Leave"}}}},
      {{"status", "Active"}, {"profile", {{"role", "Teacher"}}}},
      {{"status", "active"}},
      // a role left blank on the form reads as the designation
      {{"status", "active"}, {"designation", "Teacher"}, {"profile", {{"role", ""}}}},
      {{"status", "active"}, {"designation", "Librarian"}, {"profile", {{"role", "  "}}}},
  };
  // Six of the seven count, because "Active" with a capital is not matched. The six split into two
  // teachers (the first, and the one whose blank role falls back to the designation), one admin
  // and three others, among them the person with no role at all.
  EXPECT_EQ(staffKpiTotal(staff), u"6"_s);
  EXPECT_EQ(staffKpiTeachers(staff), u"2"_s);
  EXPECT_EQ(staffKpiAdmins(staff), u"1"_s);
  EXPECT_EQ(staffKpiNonTeaching(staff), u"3"_s);
  // One fewer than the total: the driver's displayStatus of "On Leave" outweighs the stored
  // status.
  EXPECT_EQ(staffKpiActive(staff), u"5"_s);

  // A student without a status counts as active, while one without a gender is not counted as a
  // boy.
  EXPECT_TRUE(studentRowActive(Json::object()));
  EXPECT_FALSE(studentRowActive(Json{{"status", "inactive"}}));
  EXPECT_TRUE(studentRowGirl(Json{{"gender", "Female"}}));
  EXPECT_FALSE(studentRowBoy(Json::object()));
  EXPECT_TRUE(certificateIssued(Json{{"status", "verified"}}));

  const DatasetConfig *students = datasetFor(u"principal"_s, u"/students"_s);
  const std::vector<Json> rows = {Json::object(), {{"status", "inactive"}, {"gender", "male"}}};
  // Figures are picked by position, so their order in the catalogue row matters here.
  EXPECT_EQ(students->kpis.at(0).text(rows), u"2"_s);
  EXPECT_EQ(students->kpis.at(1).text(rows), u"1"_s);
  EXPECT_EQ(students->kpis.at(2).text(rows), u"1"_s);
}

TEST(DatasetPaths, LimitSectionFiltersAndPages) {
  const DatasetConfig *staff = datasetFor(u"principal"_s, u"/staff"_s);
  const QString staffPath = datasetListPath(*staff, {});
  EXPECT_EQ(staffPath, u"/api/erp/staff?limit=100"_s);
  EXPECT_EQ(datasetPagePath(staffPath, 100), u"/api/erp/staff?limit=100&offset=100"_s);

  const DatasetConfig *students = datasetFor(u"teacher"_s, u"/students"_s);
  // The section id is percent-encoded, a space becoming %20, whereas the filter values below use
  // form encoding, where a space is a plus sign and the tilde is escaped.
  EXPECT_EQ(datasetListPath(*students, {.sectionId = u"s 1"_s}), u"/api/erp/students?limit=100&section_id=s%201"_s);

  const DatasetConfig *homework = datasetFor(u"teacher"_s, u"/homework/manage"_s);
  EXPECT_EQ(datasetListPath(*homework, {.filters = {{u"subject_id"_s, u"a&b c~"_s}, {u"academic_year_id"_s, u"7"_s}}}),
            u"/api/erp/homework?limit=100&subject_id=a%26b+c%7E&academic_year_id=7"_s);

  const DatasetConfig *courses = datasetFor(u"parent"_s, u"/courses"_s);
  EXPECT_TRUE(courses->perChild);
  // The child's section goes into the query, and the child's id does not appear in this path.
  EXPECT_EQ(datasetListPath(*courses, {.childId = u"c1"_s, .childSection = u"sec-2"_s}),
            u"/api/lms/courses?section_id=sec-2&limit=100"_s);
  const DatasetConfig *grades = datasetFor(u"parent"_s, u"/grades"_s);
  // Here the id is a path segment, so its slash must become %2F or it would split the segment in
  // two.
  EXPECT_EQ(datasetListPath(*grades, {.childId = u"c/1"_s}),
            u"/api/erp/guardians/me/children/c%2F1/grades?limit=100"_s);
  const QString loans = datasetListPath(*datasetFor(u"principal"_s, u"/employee-salary/create-loan"_s), {});
  // The offset counts rows, not pages, and need not be a multiple of the limit.
  EXPECT_EQ(datasetPagePath(loans, 40), u"/api/erp/hr/loans?limit=100&offset=40"_s);
}

TEST(DatasetFileName, CleansTheTitle) {
  // Outer spaces go, letters become lower case, and the run " & " turns into one underscore.
  // Hyphens, dots and underscores already in a title stay.
  EXPECT_EQ(datasetFileName(u"  Exams & Report Cards "_s, u".csv"_s), u"exams_report_cards.csv"_s);
  EXPECT_EQ(datasetFileName(u"Meetings / PTM"_s, u".xls"_s), u"meetings_ptm.xls"_s);
  EXPECT_EQ(datasetFileName(u"Grades-v1.2_x"_s, u".csv"_s), u"grades-v1.2_x.csv"_s);
}

TEST(DatasetRowActions, VisibilityAndEditValues) {
  const DatasetConfig *staff = datasetFor(u"principal"_s, u"/staff"_s);
  // The return type is spelled out so that the lambda hands back a reference into rowActions; a
  // deduced type would copy the action.
  const auto actionNamed = [&](const QString &label) -> const DatasetRowAction & {
    for (const auto &a : staff->rowActions)
      if (a.label == label) return a;
    // There is no empty value to return by reference, so a label that is not found throws, and
    // GoogleTest reports that as a failure.
    throw std::runtime_error("missing");
  };
  EXPECT_TRUE(actionNamed(u"Mark inactive"_s).visibleFor(Json{{"status", "active"}}));
  EXPECT_FALSE(actionNamed(u"Mark active"_s).visibleFor(Json{{"status", "active"}}));
  EXPECT_TRUE(actionNamed(u"Delete employee"_s).destructive);
  EXPECT_TRUE(actionNamed(u"Login details"_s).showsResult);
  const DatasetConfig *grading = datasetFor(u"principal"_s, u"/setup/grading"_s);
  // The form opens with the record's id under "_id", still a number; the name is not carried over.
  EXPECT_EQ(grading->editValues(Json{{"id", 9}, {"name", "A"}}), (Json{{"_id", 9}}));
}
