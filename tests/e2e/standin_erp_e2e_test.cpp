// The stand-in's school data through the real client: settings documents, reference lists,
// the attendance bulk write and generic records.
#include "core/content/maths10.h"
#include "standin_fixture.h"

#include <QDate>

namespace kavrel {
namespace {

using test::run;

class StandinErpE2e : public e2e::StandinTest {};

TEST_F(StandinErpE2e, SettingsDocumentsAreReplacedWholeAndOnlyByStaff) {
  enterDemoSchool("principal");
  const ApiError missing = failureOf(client->get(u"/api/erp/settings/visiting_rules"_s));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.message, u"No settings document named visiting_rules."_s);
  // the demo school comes with its own particulars
  const Json seeded = run(client->get(u"/api/erp/settings/general"_s))["value"];
  EXPECT_EQ(seeded.value("board", ""), "CBSE");
  EXPECT_EQ(seeded.value("schoolCode", ""), "kavreldemo");
  EXPECT_FALSE(seeded.value("address", "").empty());

  // The new value leaves out the seeded schoolCode and address. Comparing the whole object on the
  // next read shows they are gone, which a merging PUT would fail.
  run(client->put(u"/api/erp/settings/general"_s, Json{{"value", {{"school_name", "Kavrel"}, {"board", "CBSE"}}}}));
  EXPECT_EQ(run(client->get(u"/api/erp/settings/general"_s))["value"], (Json{{"school_name", "Kavrel"}, {"board", "CBSE"}}));
  run(client->put(u"/api/erp/settings/general"_s, Json{{"value", {{"board", "ICSE"}}}}));
  EXPECT_EQ(run(client->get(u"/api/erp/settings/general"_s))["value"], (Json{{"board", "ICSE"}}));

  // The body is a plausible document but lacks the "value" wrapper, so it is refused rather than
  // stored as it stands.
  const ApiError noValue = failureOf(client->put(u"/api/erp/settings/general"_s, Json{{"board", "x"}}));
  EXPECT_EQ(noValue.status, 422);
  EXPECT_EQ(noValue.message, u"value is required."_s);

  enterDemoSchool("student");
  // Still ICSE: the refused write above left the document alone, and a student may read what only
  // staff may write.
  EXPECT_EQ(run(client->get(u"/api/erp/settings/general"_s))["value"], (Json{{"board", "ICSE"}}));
  // The body does carry a value, so the 403 comes from the role and not from the 422 check above.
  EXPECT_EQ(failureOf(client->put(u"/api/erp/settings/general"_s, Json{{"value", 1}})).status, 403);
}

TEST_F(StandinErpE2e, ReferenceListsAndSchoolHoursOfTheDemoSchool) {
  enterDemoSchool("teacher");
  const auto classes = ApiClient::items(run(client->get(u"/api/erp/classes?limit=100"_s)));
  ASSERT_EQ(classes.size(), 12u);
  const QString classId = qs(classes[0]["id"]);
  const auto sections = ApiClient::items(run(client->get(u"/api/erp/sections?class_id="_s + classId + u"&limit=100&offset=0"_s)));
  // These bounds are asserts because the next check indexes sections[0], which needs a non-empty
  // list.
  ASSERT_GE(sections.size(), 2u);
  ASSERT_LE(sections.size(), 3u);
  EXPECT_EQ(sections[0]["class_id"], ss(classId));

  const auto years = ApiClient::items(run(client->get(u"/api/erp/academic-years"_s)));
  ASSERT_EQ(years.size(), 1u);
  EXPECT_EQ(years[0]["name"], "2026-27");
  EXPECT_EQ(years[0]["start_date"], "2026-04-01");

  const Json staff = run(client->get(u"/api/erp/staff?limit=100"_s));
  // The total comes from the page's meta, which counts the matching rows and not just those
  // returned.
  EXPECT_EQ(ApiClient::meta(staff)->total, 40);
  EXPECT_EQ(run(client->get(u"/api/erp/staff/me"_s))["designation"], "Teacher");

  const Json hours = run(client->get(u"/api/erp/school-hours"_s));
  EXPECT_EQ(hours["start"], "08:30");
  EXPECT_EQ(hours["end"], "14:30");
  EXPECT_EQ(hours["timezone"], "Asia/Kolkata");
  // Only the form of the date is checked, since its value moves with the clock.
  EXPECT_TRUE(parseIsoDate(qs(hours["today"])));

  // A limit of zero is an error, not a request for an empty page.
  EXPECT_EQ(failureOf(client->get(u"/api/erp/classes?limit=0"_s)).status, 422);
}

// The subjects list narrows by every scope its list screen sends: class, session and class year.
TEST_F(StandinErpE2e, TheSubjectsListNarrowsBySessionAndClassYear) {
  enterDemoSchool("principal");
  const QString year = qs(ApiClient::items(run(client->get(u"/api/erp/academic-years"_s)))[0]["id"]);
  const QString classId = qs(ApiClient::items(run(client->get(u"/api/erp/classes?limit=100"_s)))[0]["id"]);
  // Counting by the meta total keeps the comparisons right even if more than the 100 rows of one
  // page match.
  const auto count = [&](const QString &query) {
    return ApiClient::meta(run(client->get(u"/api/erp/subjects?limit=100"_s + query)))->total;
  };
  const qint64 all = count({});
  ASSERT_GT(all, 0);
  // The demo has a single academic year, so narrowing by it must lose nothing. This alone would
  // also pass if the parameter were ignored, which is why the unknown year on the next line must
  // give 0.
  EXPECT_EQ(count(u"&academic_year_id="_s + year), all);
  EXPECT_EQ(count(u"&academic_year_id=elsewhen"_s), 0);
  const qint64 ofClass = count(u"&class_id="_s + classId);
  EXPECT_LT(ofClass, all);
  // Both filters apply together: adding the year to the class must neither widen the result back
  // to the whole list nor empty it.
  EXPECT_EQ(count(u"&class_id="_s + classId + u"&academic_year_id="_s + year), ofClass);

  // The new subject is the only one carrying cy-1, so the class year filter must return exactly
  // this row. It also names the year, which is why the year's count ends at one more than the
  // baseline.
  run(client->post(u"/api/erp/subjects"_s, Json{{"name", "Yoga"}, {"code", "YOG"}, {"class_id", ss(classId)},
                                               {"academic_year_id", ss(year)}, {"class_year_detail_id", "cy-1"}}));
  const auto firstYear = ApiClient::items(run(client->get(u"/api/erp/subjects?limit=100&class_year_detail_id=cy-1"_s)));
  ASSERT_EQ(firstYear.size(), 1u);
  EXPECT_EQ(firstYear[0]["name"], "Yoga");
  EXPECT_EQ(count(u"&academic_year_id="_s + year), all + 1);
}

// (on a Sunday: the seeded registers hold the school days)
TEST_F(StandinErpE2e, AttendanceBulkStoresNothingWhenARecordIsBad) {
  enterDemoSchool("principal");
  const auto sections = ApiClient::items(run(client->get(u"/api/erp/sections?limit=100&offset=0"_s)));
  const QString section = qs(sections.at(0)["id"]);
  // The pupil is taken from the chosen section, so the good record's person and section agree. A
  // mark under any other section is refused, as the table below shows.
  const QString pupil = qs(ApiClient::items(run(client->get(u"/api/erp/students?limit=1&section_id="_s + section))).at(0)["id"]);
  const Json good{{"person_type", "student"}, {"person_id", ss(pupil)}, {"date", "2026-07-05"}, {"status", "present"},
                  {"section_id", ss(section)}};
  // 30 February has the right shape but is no calendar date, so a check of the pattern alone would
  // let it through.
  Json bad = good;
  bad["date"] = "2026-02-30";

  // The good record comes first, so a server that stored records as it went would already have
  // saved it when it reached the bad one.
  const ApiError e = failureOf(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {good, bad}}}));
  EXPECT_EQ(e.status, 422);
  EXPECT_EQ(e.message, u"Record 2: date must be a date written yyyy-MM-dd."_s);
  ASSERT_TRUE(e.details);
  // The message counts records from 1 and the details index from 0: the second of the two records
  // is "Record 2" in the text and index 1 here.
  EXPECT_EQ((*e.details)["index"], 1);
  // An empty list shows that the valid first record was not kept either. This relies on the seed
  // having no student marks on this date.
  EXPECT_TRUE(ApiClient::items(run(client->get(u"/api/erp/attendance?date=2026-07-05&person_type=student"_s))).empty());

  // a mark for no pupil of the school (the college's student), or under a section the pupil's
  // record does not name, refuses the whole list
  const auto with = [&](const char *key, const Json &value) {
    Json r = good;
    r[key] = value;
    return r;
  };
  // Each row pairs one altered record with the exact message expected. The null section gets the
  // same answer as a wrong one, so leaving the section blank is no way round the check.
  const struct {
    const char *what;
    Json record;
    QString says;
  } strangers[] = {
      {"the college's student", with("person_id", "stu-1001"), u"Record 2: stu-1001 is not a student of this school."_s},
      {"another section", with("section_id", sections.at(1)["id"]), u"Record 2: "_s + pupil + u" is not in this section: their record names another."_s},
      {"no section", with("section_id", nullptr), u"Record 2: "_s + pupil + u" is not in this section: their record names another."_s},
  };
  for (const auto &c : strangers) {
    SCOPED_TRACE(c.what);
    const ApiError refused = failureOf(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {good, c.record}}}));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message, c.says);
  }
  EXPECT_TRUE(ApiClient::items(run(client->get(u"/api/erp/attendance?date=2026-07-05&person_type=student"_s))).empty());

  Json late = good;
  late["status"] = "late";
  // "saved" counts records accepted, not rows added: the second post also answers 1 although it
  // replaces the first mark.
  EXPECT_EQ(run(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {good}}}))["saved"], 1);
  EXPECT_EQ(run(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {late}}}))["saved"], 1);
  const auto marks = ApiClient::items(run(client->get(u"/api/erp/attendance?date=2026-07-05&person_type=student"_s)));
  ASSERT_EQ(marks.size(), 1u); // a second mark of the day replaces the first
  EXPECT_EQ(marks[0]["status"], "late");

  // The record is the one the principal has just stored without trouble, so the 403 is down to the
  // parent role.
  enterDemoSchool("parent");
  EXPECT_EQ(failureOf(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {good}}})).status, 403);
}

// The class fee structure console and the fee screens keep one store: a line added in the
// console is a fee structure the fee run prices from, and one removed there is gone from both.
TEST_F(StandinErpE2e, TheClassFeeStructureConsoleKeepsTheFeeStructures) {
  enterDemoSchool("principal");
  // Fetches the list afresh on each call, so its size reflects the writes made in between.
  const auto structures = [&] { return run(client->get(u"/api/payments/fee-structures"_s)); };
  const size_t before = structures().size();
  // The limit of 1 cuts the page but not the total, so the console's total can be compared with
  // the full length of the fee screens' list.
  EXPECT_EQ(ApiClient::meta(run(client->get(u"/api/erp/records/fee-structure?limit=1"_s)))->total, qint64(before));
  const Json line = run(client->post(u"/api/erp/records/fee-structure"_s,
                                     Json{{"data", {{"head", "Tuition Fee"}, {"className", "Class 3"}, {"frequency", "Quarterly"}, {"amount", 5400}}}}));
  EXPECT_EQ(line["data"]["frequency"], "Quarterly");
  // The list is held in a variable because find_if needs both iterators from the same object; two
  // calls of structures() would give iterators into two different ones.
  const Json all = structures();
  ASSERT_EQ(all.size(), before + 1);
  const auto added = std::find_if(all.begin(), all.end(), [&](const Json &f) { return f["id"] == line["id"]; });
  ASSERT_NE(added, all.end());
  // The same row reads differently on each side: the console's "Quarterly" is "QUARTERLY" here,
  // and its "head" is "component_name". The shared id is what ties them together.
  EXPECT_EQ((*added)["frequency"], "QUARTERLY");
  EXPECT_EQ((*added)["amount"], 5400);
  EXPECT_EQ((*added)["component_name"], "Tuition Fee");
  // Only the amount is sent, and className must survive: a patch merges into the data, unlike the
  // PUT of a settings document.
  const Json changed = run(client->patch(u"/api/erp/records/fee-structure/"_s + qs(line["id"]), Json{{"data", {{"amount", 5600}}}}));
  EXPECT_EQ(changed["data"]["amount"], 5600);
  EXPECT_EQ(changed["data"]["className"], "Class 3");
  EXPECT_EQ(failureOf(client->post(u"/api/erp/records/fee-structure"_s, Json{{"data", {{"head", "Tuition Fee"}, {"className", "Class 40"}, {"amount", 1}}}})).status,
            422);
  run(client->del(u"/api/erp/records/fee-structure/"_s + qs(line["id"])));
  // Back to the baseline: one line added and one removed. Had the refused Class 40 line been
  // stored, the size would be one higher.
  EXPECT_EQ(structures().size(), before);
}

TEST_F(StandinErpE2e, GenericRecordsAreIdAndDataRows) {
  enterDemoSchool("accountant");
  const Json created = run(client->post(u"/api/erp/records/accounting"_s, Json{{"data", {{"name", "Tuition"}, {"amount", 1200}}}}));
  const QString id = qs(created["id"]);
  run(client->post(u"/api/erp/records/accounting"_s, Json{{"data", {{"name", "Transport"}}}}));

  // Two rows exist and one is asked for, so the total stays 2, hasNext is true and the row
  // returned is the one created first.
  const Json page = run(client->get(u"/api/erp/records/accounting?limit=1"_s));
  EXPECT_EQ(ApiClient::meta(page)->total, 2);
  EXPECT_TRUE(ApiClient::meta(page)->hasNext);
  EXPECT_EQ(ApiClient::items(page)[0]["data"]["name"], "Tuition");

  const Json patched = run(client->patch(u"/api/erp/records/accounting/"_s + id, Json{{"data", {{"amount", 1500}}}}));
  // Comparing the whole object checks both halves of the merge: the amount goes from 1200 to 1500,
  // the name stays, and nothing else appears.
  EXPECT_EQ(patched["data"], (Json{{"name", "Tuition"}, {"amount", 1500}}));

  run(client->del(u"/api/erp/records/accounting/"_s + id));
  EXPECT_EQ(failureOf(client->get(u"/api/erp/records/accounting/"_s + id)).status, 404);
  // The data is a valid empty object, so the 422 is about the kind in the path, which decodes to
  // "Fee Heads" with capitals and a blank. The next line keeps a good kind and breaks the data
  // instead.
  EXPECT_EQ(failureOf(client->post(u"/api/erp/records/Fee%20Heads"_s, Json{{"data", Json::object()}})).status, 422);
  EXPECT_EQ(failureOf(client->post(u"/api/erp/records/accounting"_s, Json{{"data", "text"}})).status, 422);
}

TEST_F(StandinErpE2e, PlatformAdministratorEntersASchoolWithoutMembership) {
  // No token has been set yet, so the health check and the school lookup must both answer without
  // a sign-in.
  EXPECT_EQ(run(client->get(u"/health"_s))["status"], "ok");
  // The slug is sent with blanks around it and capitals inside, and must still find the school
  // whose code is kavreldemo.
  const Json school = run(client->get(u"/api/tenancy/schools/by-slug/"_s + encodeComponent(u" KavrelDemo "_s)));
  EXPECT_EQ(school["name"], "Kavrel Demo School");
  EXPECT_EQ(failureOf(client->get(u"/api/tenancy/schools/by-slug/nowhere"_s)).status, 404);

  // enterDemoSchool cannot be used here: it asserts exactly one membership, and this account has
  // none.
  client->setToken(qs(login(e2e::demoEmail("superadmin"), e2e::demoPassword())["access_token"]));
  EXPECT_EQ(run(client->get(u"/api/auth/me"_s))["is_superadmin"], true);
  EXPECT_TRUE(ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s))).empty());
  // The school id comes from the public lookup, not from a membership, and no role is asked for;
  // the server answers with superadmin.
  const Json scoped = run(client->postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", school["id"]}}, client->token()));
  EXPECT_EQ(scoped["role"], "superadmin");
  client->setToken(qs(scoped["access_token"]));
  EXPECT_EQ(ApiClient::items(run(client->get(u"/api/erp/classes?limit=100"_s))).size(), 12u);
}

// The student portal's maths page, which the app opens in its web view, is served as a page.
TEST_F(StandinErpE2e, TheMathsPageIsServed) {
  test::RebasedTransport transport(makeNetworkTransport(), standin.port());
  const HttpReply reply = run(transport.send(HttpRequest{"GET", QUrl(u"http://127.0.0.1/maths-10/"_s)}));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body.contains("<title>Maths 10</title>"));
  EXPECT_TRUE(reply.body.contains("Quadratic Equations"));
}

// The maths page is offered to Class 10 alone; the demo has a Class 10 student who signs in.
TEST_F(StandinErpE2e, AClass10StudentSignsInAndIsOfferedTheMathsPage) {
  enterDemoSchool("student");
  EXPECT_FALSE(showsMaths10(run(client->get(u"/api/erp/students/me/profile"_s)))); // Aarav, in Class 8

  // Signed in by hand because the account's name and role differ: enterDemoSchool("student10")
  // would ask the switch for a role "student10", where "student" is wanted.
  client->setToken(qs(login(e2e::demoEmail("student10"), e2e::demoPassword())["access_token"]));
  const auto memberships = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
  ASSERT_EQ(memberships.size(), 1u);
  const Json scoped = run(client->postAs(u"/api/tenancy/context/switch"_s,
                                         Json{{"school_id", memberships[0]["school_id"]}, {"role", "student"}}, client->token()));
  client->setToken(qs(scoped["access_token"]));
  const Json profile = run(client->get(u"/api/erp/students/me/profile"_s));
  // The default of an empty string turns a missing class_name into a failed check that prints the
  // profile, rather than an exception.
  EXPECT_TRUE(qs(profile.value("class_name", Json(""))).startsWith(u"Class 10"_s)) << profile.dump();
  EXPECT_TRUE(showsMaths10(profile));
}

// A guardian's month of a child carries the periods the teachers marked, and their counts.
TEST_F(StandinErpE2e, AChildsMonthHoldsItsMarkedPeriods) {
  enterDemoSchool("parent");
  const auto children = ApiClient::items(run(client->get(u"/api/erp/guardians/me/children"_s)));
  ASSERT_FALSE(children.empty());
  qint64 held = 0, listed = 0;
  // Last month is read as well because, early in a month, the current one may hold no marked
  // periods yet.
  for (const QDate &month : {QDate::currentDate(), QDate::currentDate().addMonths(-1)})
    for (const Json &child : children) {
      const Json reply = run(client->get(u"/api/erp/guardians/me/children/"_s + qs(child["id"]) +
                                         u"/attendance/days?month="_s + month.toString(u"yyyy-MM"_s)));
      held += reply["periods_held"].get<qint64>();
      for (const Json &day : reply["days"]) {
        listed += qint64(day["periods"].size());
        for (const Json &p : day["periods"]) {
          EXPECT_TRUE(p["period_no"].is_number()) << p.dump();
          EXPECT_FALSE(p["subject"].get<std::string>().empty()) << p.dump();
        }
      }
      // A percentage is required only where periods were held; for a month with none, the test
      // makes no demand on the field.
      if (reply["periods_held"].get<qint64>() > 0) EXPECT_TRUE(reply["periods_percent"].is_number());
    }
  // Without this the equality below would pass as 0 = 0 when no period was returned at all.
  EXPECT_GT(held, 0);
  EXPECT_EQ(listed, held);
}

// A holiday or leave of any length is kept whole; a month's read shows that month of it: the
// family's calendar its days as the holiday, the loss-of-pay preview its days as paid leave.
TEST_F(StandinErpE2e, AHolidayOrLeaveOfAnyLengthIsKeptAndReadByTheMonth) {
  enterDemoSchool("principal");
  // last month: every day of it is past, so each one without a mark is the holiday
  const QDate today = QDate::currentDate();
  // Going to the first of the month before stepping back avoids clamped days: 31 March becomes 1
  // March and then 1 February, where stepping back directly would land on the last day of
  // February.
  const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
  const QString month = first.toString(u"yyyy-MM"_s);
  const Json made = run(client->post(u"/api/erp/holidays"_s, Json{{"name", "Long Break"},
                                                                  {"date", ss(first.toString(Qt::ISODate))},
                                                                  {"end_date", "9999-12-31"}}));
  // Looks for the created holiday by id with its end date unchanged, so an end shortened to some
  // limit when it was saved would fail.
  bool kept = false;
  for (const Json &h : ApiClient::items(run(client->get(u"/api/erp/holidays?limit=200"_s))))
    kept = kept || (h["id"] == made["id"] && h["end_date"] == "9999-12-31");
  EXPECT_TRUE(kept) << made.dump();

  // A new employee has no other leave, so the paid days found below can only come from the one
  // made here.
  const Json employee = run(client->post(u"/api/erp/staff"_s, Json{{"employee_no", "LONG-1"}, {"first_name", "Kiran"}}));
  const Json leave = run(client->post(u"/api/erp/hr/leave"_s, Json{{"staff_id", employee["id"]},
                                                                   {"leave_type", "Study"},
                                                                   {"from_date", "2000-01-01"},
                                                                   {"to_date", "9999-12-31"}}));
  run(client->patch(u"/api/erp/hr/leave/"_s + qs(leave["id"]), Json{{"status", "approved"}}));
  // Starts at -1, so a preview without a row for this employee fails differently from one that
  // counts 0 paid days.
  double paid = -1;
  for (const Json &row : ApiClient::items(run(client->get(u"/api/erp/hr/payroll/lop?month="_s + month))))
    if (row["employee_no"] == employee["employee_no"]) paid = row["paid_leave"].get<double>();
  // The leave runs from 2000 to 9999 but only the month's share counts: 28 for a February of 28
  // days. Sundays and the days of the Long Break count too.
  EXPECT_EQ(paid, first.daysInMonth());

  enterDemoSchool("parent");
  const Json child = ApiClient::items(run(client->get(u"/api/erp/guardians/me/children"_s))).at(0);
  const Json reply = run(client->get(u"/api/erp/guardians/me/children/"_s + qs(child["id"]) + u"/attendance/days?month="_s + month));
  qint64 longBreak = 0;
  for (const Json &day : reply["days"]) {
    EXPECT_NE(day["status"], "not_marked") << day.dump();
    // The comparison adds 1 for a match and 0 otherwise.
    longBreak += day["holiday"] == "Long Break";
  }
  // Only more than zero is asked, not the whole month, because days that already have a mark keep
  // their own status.
  EXPECT_GT(longBreak, 0) << reply.dump();
}

// Marking a pupil absent sends the school's active Absent alert once, logged with the messages.
TEST_F(StandinErpE2e, APupilMarkedAbsentGetsOneAlert) {
  enterDemoSchool("principal");
  const Json pupil = ApiClient::items(run(client->get(u"/api/erp/students?limit=1"_s))).at(0);
  const QString name = qs(pupil["first_name"]);
  // The section is copied from the pupil's own record, since the bulk write refuses a mark under
  // another one.
  const Json mark{{"person_type", "student"}, {"person_id", pupil["id"]}, {"date", "2026-07-06"}, {"status", "absent"},
                  {"section_id", pupil["section_id"]}};
  // Counts logged messages by template, first name and written date, so alerts for other pupils or
  // other days do not count. The mark's 2026-07-06 appears in the body as "6 Jul 2026".
  const auto alertsOf = [&] {
    int n = 0;
    for (const Json &row : ApiClient::items(run(client->get(u"/api/comm/outbound?limit=100"_s))))
      if (row.value("template", "") == "student_absent" && qs(row.value("body", "")).contains(name) &&
          qs(row.value("body", "")).contains(u"6 Jul 2026"_s))
        ++n;
    return n;
  };
  // The baseline of zero ensures that the single alert found next was caused by this mark and not
  // by the seed.
  EXPECT_EQ(alertsOf(), 0);
  run(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {mark}}}));
  EXPECT_EQ(alertsOf(), 1);
  run(client->post(u"/api/erp/attendance/bulk"_s, Json{{"records", {mark}}})); // still absent: no second alert
  EXPECT_EQ(alertsOf(), 1);
}

// The demo school fills the default views of its consoles: the receipt register's last month
// and today's day book, the hostel register, the dashboard settings, the cost of an admission,
// and the demo student's achievements.
TEST_F(StandinErpE2e, TheDemoSchoolFillsItsDefaultViews) {
  enterDemoSchool("principal");
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const QString monthAgo = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
  EXPECT_GE(ApiClient::items(run(client->get(u"/api/payments/payments?limit=100&offset=0&start="_s + monthAgo + u"&end="_s + today))).size(), 10u);
  const Json book = run(client->get(u"/api/payments/day-book?from="_s + today + u"&to="_s + today));
  // An assert, because the next line reads the first day. The range starts and ends today, so an
  // empty list means the demo has no receipts for the current day.
  ASSERT_FALSE(book["days"].empty()) << book.dump();
  EXPECT_FALSE(book["days"][0]["receipts"].empty());
  EXPECT_FALSE(ApiClient::items(run(client->get(u"/api/erp/records/hostel?limit=100"_s))).empty());
  const Json config = run(client->get(u"/api/erp/settings/dashboard-config"_s));
  ASSERT_FALSE(config["value"]["rows"].empty());
  for (const Json &row : config["value"]["rows"]) EXPECT_EQ(row["enabled"], true); // the demo dashboard keeps every panel
  const Json owner = run(client->get(u"/api/erp/ledger/owner"_s));
  // The cost is checked alongside the number enrolled: the demo must have admissions, and the
  // figure for each must be filled in rather than null.
  EXPECT_GT(owner["admissions"]["enrolled"].get<int>(), 0);
  EXPECT_FALSE(owner["admissions"]["cost_per_admission"].is_null()) << owner["admissions"].dump();

  enterDemoSchool("student");
  const Json me = run(client->get(u"/api/erp/students/me/profile"_s));
  // The profile nests the student's record under "student"; its id is what the achievements query
  // filters by.
  const QString id = qs(me["student"]["id"]);
  EXPECT_FALSE(ApiClient::items(run(client->get(u"/api/erp/student-records?kind=achievement&student_id="_s + id))).empty());
}

// The demo teacher has two unread messages from the demo parent until the thread is marked read.
TEST_F(StandinErpE2e, UnreadMessagesCountUntilTheThreadIsOpened) {
  enterDemoSchool("parent");
  // The parent's user id is fetched while signed in as the parent, because the teacher needs it to
  // address the conversation.
  const Json parent = run(client->get(u"/api/auth/me"_s));
  EXPECT_EQ(run(client->get(u"/api/comm/messages/unread-count"_s))["unread"], 0);
  enterDemoSchool("teacher");
  EXPECT_EQ(run(client->get(u"/api/comm/messages/unread-count"_s))["unread"], 2);
  // Posting a conversation with someone already written to gives the existing thread: the four
  // seeded messages are found in it, not an empty one.
  const Json conversation = run(client->post(u"/api/comm/conversations"_s, Json{{"recipient_user_id", parent["id"]}}));
  const auto thread = ApiClient::items(run(client->get(u"/api/comm/conversations/"_s + qs(conversation["id"]) + u"/messages"_s)));
  EXPECT_EQ(thread.size(), 4u);
  EXPECT_EQ(run(client->fresh().get(u"/api/comm/messages/unread-count"_s))["unread"], 2); // reading is not the read mark
  // This explicit call is what clears the count. Listing the messages just before left it at 2.
  run(client->patch(u"/api/comm/conversations/"_s + qs(conversation["id"]) + u"/read"_s));
  EXPECT_EQ(run(client->fresh().get(u"/api/comm/messages/unread-count"_s))["unread"], 0);
}

} // namespace
} // namespace kavrel
