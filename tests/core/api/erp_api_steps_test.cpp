// Operations that send more than one request, reply shapes, and the reads that give a
// neutral value instead of failing.
#include "erp_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
// Needs at least one recorded request, as it reads the last entry of the list.
Json lastBody(const FakeTransport &fake) { return FakeTransport::bodyOf(fake.requests.back()); }
} // namespace

// Of the three schemes, g1 is the default but disabled, g0 is not a default, and 7 is a default
// with no is_enabled member. A missing flag counts as enabled, so 7 is chosen.
TEST_F(ErpTest, ExamCreationFillsTheDefaultGradingScheme) {
  fake.reply("GET", u"/api/erp/grading-schemes"_s, 200,
             Json::array({Json{{"id", "g1"}, {"is_default", true}, {"is_enabled", false}},
                          Json{{"id", "g0"}, {"is_default", false}}, Json{{"id", 7}, {"is_default", true}}}));
  const Json exam{{"name", "Term 1"}, {"section_id", "s1"}};
  run(erp.createFormalExam(exam));
  EXPECT_EQ(h.paths(), (QStringList{u"/api/erp/grading-schemes"_s, u"/api/erp/exams"_s}));
  // Comparing the dumped text also pins the member order and shows that the numeric id 7 is sent
  // as text.
  EXPECT_EQ(lastBody(fake).dump(), R"({"name":"Term 1","section_id":"s1","grading_scheme_id":"7"})");
}

// Having no usable default is a normal state: the exam is still created, and no grading_scheme_id
// member is added, not even a null one.
TEST(ErpSteps, ExamCreationWithoutADefaultSendsTheBodyUnchanged) {
  const std::pair<const char *, Scripted> cases[] = {
      {"no default", Scripted{200, R"([{"id":"g1","is_default":false}])"}},
      {"only a disabled default", Scripted{200, R"([{"id":"g1","is_default":true,"is_enabled":false}])"}},
  };
  const Json exam{{"name", "Term 1"}};
  for (const auto &[name, schemes] : cases) {
    SCOPED_TRACE(name);
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/grading-schemes"_s, schemes);
    run(h.erp.createFormalExam(exam));
    ASSERT_EQ(h.fake->requests.size(), 2);
    EXPECT_EQ(FakeTransport::bodyOf(h.fake->requests[1]), exam);
  }
}

// Unlike a list without a default, a list that could not be read leaves the answer unknown, so
// creation must stop before its POST.
TEST(ErpSteps, ExamCreationFailsWhenTheSchemesCannotBeRead) {
  const std::pair<const char *, Scripted> cases[] = {
      {"error status", Scripted{500, R"({"detail":"down"})"}},
      {"no answer", Scripted{200, "", {}, true}},
  };
  for (const auto &[name, schemes] : cases) {
    SCOPED_TRACE(name);
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/grading-schemes"_s, schemes);
    EXPECT_THROW(run(h.erp.createFormalExam(Json{{"name", "Term 1"}})), ApiError);
    EXPECT_EQ(h.paths(), QStringList{u"/api/erp/grading-schemes"_s}); // no exam without its scheme
  }
}

// The create reply does not echo max_marks although 20 was sent, and that absence triggers the
// PATCH. Its path uses the id from the reply, h9, so the two requests cannot overlap.
TEST_F(ErpTest, HomeworkWithMaximumMarksIsPatchedAfterCreation) {
  fake.reply("POST", u"/api/erp/homework"_s, 200, Json{{"id", "h9"}, {"title", "Fractions"}});
  ErpApi::HomeworkExtras extras;
  extras.academicYearId = u"y1"_s;
  extras.assignedDate = u"2025-06-01"_s;
  extras.attachments = {Json{{"name", "sheet.pdf"}}};
  extras.maxMarks = 20;
  extras.teacherId = u"t1"_s;
  extras.totalStudents = 32;
  const Json created = run(erp.createHomework(true, u"Do 1-10"_s, u"2025-06-05"_s, false, u"published"_s,
                                              u"s1"_s, u"m1"_s, u"homework"_s, u"Fractions"_s, extras));
  ASSERT_EQ(h.paths(), (QStringList{u"/api/erp/homework"_s, u"/api/erp/homework/h9"_s}));
  // The single due date fills both due_date and last_submission_date. The first boolean argument
  // is allow_upload and the second is notify; they differ here, so a swap would show in the text.
  EXPECT_EQ(FakeTransport::bodyOf(fake.requests[0]).dump(),
            R"({"section_id":"s1","academic_year_id":"y1","title":"Fractions","task_type":"homework",)"
            R"("publish_status":"published","allow_upload":true,"notify":false,"description":"Do 1-10",)"
            R"("due_date":"2025-06-05","last_submission_date":"2025-06-05","subject_id":"m1","max_marks":20,)"
            R"("assigned_date":"2025-06-01","teacher_id":"t1","total_students":32,)"
            R"("attachments":[{"name":"sheet.pdf"}]})");
  EXPECT_EQ(fake.requests[1].method, "PATCH");
  EXPECT_EQ(lastBody(fake).dump(), R"({"max_marks":20})");
  // The caller gets the creation record, title included, with the marks added to it.
  EXPECT_EQ(created.dump(), R"({"id":"h9","title":"Fractions","max_marks":20})");
}

// This reply already carries the marks, so a PATCH would be wasted. The status 201 is accepted
// just like 200.
TEST_F(ErpTest, HomeworkWhoseCreateKeptTheMarksIsOneRequest) {
  fake.reply("POST", u"/api/erp/homework"_s, 201, Json{{"id", "h9"}, {"max_marks", 20}});
  ErpApi::HomeworkExtras extras;
  extras.maxMarks = 20;
  const Json created = run(erp.createHomework(false, {}, std::nullopt, false, u"draft"_s, u"s1"_s, std::nullopt,
                                              u"homework"_s, u"T"_s, extras));
  EXPECT_EQ(h.paths(), QStringList{u"/api/erp/homework"_s});
  // The null default turns a missing member into a failed comparison instead of an exception.
  EXPECT_EQ(created.value("max_marks", Json()), Json(20));
}

// The homework is stored though its marks are not: the failure carries it, so the form can say
// what was saved instead of asking for a second copy.
TEST_F(ErpTest, HomeworkWhoseMarksPatchFailsIsReportedAsPartlyCreated) {
  fake.reply("POST", u"/api/erp/homework"_s, 200, Json{{"id", "h9"}});
  fake.reply("PATCH", u"/api/erp/homework/h9"_s, 403, Json{{"detail", "This homework was set by another teacher."}});
  ErpApi::HomeworkExtras extras;
  extras.maxMarks = 12.5;
  try {
    run(erp.createHomework(false, {}, std::nullopt, false, u"draft"_s, u"s1"_s, std::nullopt, u"homework"_s, u"T"_s, extras));
    ADD_FAILURE() << "no failure";
  } catch (const PartlyCreated &e) {
    // The status belongs to the failed PATCH, while the created member holds the reply of the POST
    // that succeeded.
    EXPECT_EQ(e.status, 403);
    EXPECT_EQ(textOf(e.created.value("id", Json())), u"h9"_s);
  }
  // The marks-only body shows that the PATCH was the last request: no clean-up request follows to
  // remove the homework. The fraction 12.5 is sent uncut.
  EXPECT_EQ(lastBody(fake).dump(), R"({"max_marks":12.5})");
}

// The staff roll only fills gaps. Row l1 keeps "Asha Rao" although the roll calls t1 "Someone";
// the number 7 in l2 matches the text id "7" and gives "Ravi Kumar"; l3 has a null name and an id
// that is not on the roll, so it stays without one.
TEST_F(ErpTest, LeaveListFillsMissingNamesFromTheStaffRoll) {
  fake.reply("GET", u"/api/erp/hr/leave?status=pending"_s, 200,
             Json::array({Json{{"id", "l1"}, {"staff_id", "t1"}, {"staff_name", "Asha Rao"}},
                          Json{{"id", "l2"}, {"staff_id", 7}, {"days", 2}},
                          Json{{"id", "l3"}, {"staff_id", "gone"}, {"staff_name", nullptr}}}));
  fake.reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
             Json::array({Json{{"id", "7"}, {"first_name", "Ravi"}, {"last_name", "Kumar"}},
                          Json{{"id", "t1"}, {"first_name", "Someone"}}}));
  const auto leave = run(erp.leaveRequests(u"pending"_s));
  EXPECT_EQ(fake.requests.size(), 2);
  ASSERT_EQ(leave.size(), 3);
  EXPECT_EQ(leave[0].staffName, u"Asha Rao"_s);
  EXPECT_EQ(leave[1].staffName, u"Ravi Kumar"_s);
  EXPECT_EQ(leave[1].days, 2);
  EXPECT_EQ(leave[2].staffName, std::nullopt);
}

// The roll is fetched only when some row lacks a name, hence one request here. If the roll fails,
// as in the second half, the leave list is still returned with the gap left open.
TEST_F(ErpTest, LeaveListNamedOrWithAFailedRoll) {
  fake.reply("GET", u"/api/erp/hr/leave"_s, 200, Json::array({Json{{"id", "l1"}, {"staff_name", "Asha"}}}));
  run(erp.leaveRequests());
  EXPECT_EQ(fake.requests.size(), 1);

  ErpHarness other;
  other.fake->reply("GET", u"/api/erp/hr/leave"_s, 200,
                    Json::array({Json{{"id", "l1"}, {"staff_id", "t1"}}}));
  other.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 500, Json::object());
  const auto leave = run(other.erp.leaveRequests());
  ASSERT_EQ(leave.size(), 1);
  EXPECT_EQ(leave[0].staffName, std::nullopt);
}

// The id t5 from the staff record becomes the teacher_id filter of the timetable, so the order of
// the two requests is fixed.
TEST_F(ErpTest, TeacherPeriodsReadTheStaffRecordThenTheTimetable) {
  fake.reply("GET", u"/api/erp/staff/me"_s, 200, Json{{"id", "t5"}, {"first_name", "Meena"}});
  fake.reply("GET", u"/api/erp/timetable?teacher_id=t5&limit=100&offset=0"_s, 200,
             Json::array({Json{{"id", "p1"}}}));
  EXPECT_EQ(run(erp.myPeriods()).size(), 1);
  EXPECT_EQ(h.paths(),
            (QStringList{u"/api/erp/staff/me"_s, u"/api/erp/timetable?teacher_id=t5&limit=100&offset=0"_s}));

  // Both statuses are taken as an account without a staff record: the result is an empty list, and
  // the timetable is not asked for because there is no id to filter by.
  for (int status : {403, 404}) {
    ErpHarness none;
    none.fake->reply("GET", u"/api/erp/staff/me"_s, status, Json{{"detail", "No staff record"}});
    EXPECT_TRUE(run(none.erp.myPeriods()).empty());
    EXPECT_EQ(none.fake->requests.size(), 1);
  }
}

TEST(ErpSteps, TeacherPeriodsFailWhenTheStaffRecordCannotBeRead) {
  const std::pair<const char *, Scripted> cases[] = {
      {"no answer", Scripted{200, "", {}, true}},
      {"server error", Scripted{503, R"({"detail":"busy"})"}},
  };
  for (const auto &[name, reply] : cases) {
    SCOPED_TRACE(name);
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/staff/me"_s, reply);
    EXPECT_THROW(run(h.erp.myPeriods()), ApiError); // not an empty timetable
  }
}

// Numbers are cut toward zero, not rounded: 3.9 becomes 3 and 12.0 becomes 12. A null counts as 0,
// and text is refused even when it looks like a number.
TEST_F(ErpTest, StaffSummaryCutsNumbersAndRefusesOtherValues) {
  fake.reply("GET", u"/api/erp/staff/summary"_s, 200,
             Json{{"total", 12.0}, {"on_leave", nullptr}, {"new", 3.9}});
  const auto summary = run(erp.staffSummary());
  EXPECT_EQ(summary.value(u"total"_s), 12);
  // The fallback of -1 tells a stored 0 apart from a missing key.
  EXPECT_EQ(summary.value(u"on_leave"_s, -1), 0);
  EXPECT_EQ(summary.value(u"new"_s), 3);

  ErpHarness bad;
  bad.fake->reply("GET", u"/api/erp/staff/summary"_s, 200, Json{{"total", "12"}});
  EXPECT_THROW(run(bad.erp.staffSummary()), ModelError);
}

TEST_F(ErpTest, ShapesOfRepliesAndRecordModels) {
  fake.reply("GET", u"/api/erp/students/s1"_s, 200, Json::array());
  EXPECT_THROW(run(erp.student(u"s1"_s)), ModelError); // a map row needs an object
  // An object without items is read as an empty list, which is more lenient than the single-record
  // read above.
  fake.reply("GET", u"/api/erp/houses"_s, 200, Json{{"detail", "no list here"}});
  EXPECT_TRUE(run(erp.houses()).empty());
  // The innermost braces make one object and the next pair makes the array around it, so items is
  // a list of one row.
  fake.reply("GET", u"/api/erp/hr/leave/mine"_s, 200, Json{{"items", {{{"id", 5}}}}});
  EXPECT_THROW(run(erp.myLeave()), ModelError); // a number where the id must be text
  fake.reply("GET", u"/api/erp/guardians/me/children"_s, 200,
             Json{{"items", {{{"id", "k1"}, {"first_name", "Anu"}, {"last_name", nullptr}}}}});
  const auto children = run(erp.myChildren());
  ASSERT_EQ(children.size(), 1);
  // A null last name must leave no trailing blank in the joined name.
  EXPECT_EQ(children[0].name(), u"Anu"_s);
}

// Reads that give a neutral value in place of an error or an empty reply.
TEST(ErpNeutralReads, GiveNothingOrEmptyText) {
  // Two ways for a server to say there is nothing. The staff, guardian and grading scheme reads
  // turn the 404 into no value; the summary, bus and exam result reads do so for the empty body.
  // The last read in the block covers a third form, an object whose date is null.
  const auto noRecord = Scripted{404, R"({"detail":"Not found"})"};
  const auto empty = Scripted{200, ""};
  {
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/staff/me"_s, noRecord);
    EXPECT_EQ(run(h.erp.myStaffRecord()), std::nullopt);
    h.fake->reply("GET", u"/api/erp/guardians/me"_s, noRecord);
    EXPECT_EQ(run(h.erp.myGuardianProfile()), std::nullopt);
    h.fake->reply("GET", u"/api/erp/grading-schemes"_s, noRecord);
    EXPECT_EQ(run(h.erp.defaultGradingSchemeId()), std::nullopt);
    h.fake->reply("GET", u"/api/erp/attendance/summary?date=2025-06-02&person_type=student"_s, empty);
    EXPECT_FALSE(run(h.erp.attendanceSummary(u"2025-06-02"_s)));
    h.fake->reply("GET", u"/api/erp/guardians/me/children/k1/bus"_s, empty);
    EXPECT_EQ(run(h.erp.childBus(u"k1"_s)), std::nullopt);
    h.fake->reply("GET", u"/api/erp/exams/e1/results/mine"_s, empty);
    EXPECT_EQ(run(h.erp.myExamResult(u"e1"_s)), std::nullopt);
    h.fake->reply("GET", u"/api/erp/attendance/latest-date?person_type=student"_s, 200,
                  Json{{"date", nullptr}});
    EXPECT_EQ(run(h.erp.attendanceLatestDate()), std::nullopt);
  }
  // The next admission number is always handed out as text: 1042 becomes "1042". An array, a
  // missing member and a null all give empty text, so callers must be ready for an empty
  // suggestion.
  const std::pair<Json, const char *> admissionNos[] = {
      {Json::array(), ""},
      {Json::object(), ""},
      {Json{{"admission_no", 1042}}, "1042"},
      {Json{{"admission_no", "ADM-7"}}, "ADM-7"},
      {Json{{"admission_no", nullptr}}, ""},
  };
  for (const auto &[reply, text] : admissionNos) {
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/students/next-admission-no"_s, 200, reply);
    EXPECT_EQ(run(h.erp.nextAdmissionNo()), QString::fromUtf8(text)) << reply.dump();
  }
  // The same summary request with a real body, to show that the empty result above came from the
  // reply and not from the read itself.
  ErpHarness h;
  h.fake->reply("GET", u"/api/erp/attendance/summary?date=2025-06-02&person_type=student"_s, 200,
                Json{{"date", "2025-06-02"}, {"total", 40}, {"present", 37}, {"present_pct", 92.5}});
  const auto summary = run(h.erp.attendanceSummary(u"2025-06-02"_s));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->present, 37);
  EXPECT_DOUBLE_EQ(summary->presentPct, 92.5);
}

TEST_F(ErpTest, OwnPhoneUpdateReadsTheReturnedRecord) {
  fake.reply("PATCH", u"/api/erp/staff/me"_s, 200, Json{{"id", "t5"}, {"phone", "98450"}});
  // The phone checked here comes from the record in the reply, not from the padded argument.
  EXPECT_EQ(run(erp.updateMyStaffRecord(u" 98450 "_s)).phone, u"98450"_s);
}

TEST_F(ErpTest, MigrationFileWaitsSixtySeconds) {
  fake.replyText("GET", u"/api/erp/migration/batches/b1/file"_s, 200, "a,b\n1,2\n");
  // The file comes back byte for byte, line ends included, and is not parsed as JSON.
  EXPECT_EQ(run(erp.migrationFile(u"b1"_s)), QByteArray("a,b\n1,2\n"));
  EXPECT_EQ(fake.requests[0].limit, std::chrono::seconds(60));
}
