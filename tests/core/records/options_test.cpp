/*
 * Checks the choices that forms offer, first the plain functions that derive codes, slugs and
 * labels, then the loading of lists through a scripted transport. Options::instance() is a single
 * shared object that keeps loaded lists under their source name, so what one call loads can serve
 * the next. resolve and resolveSectionId return tasks, which run carries through to a result. The
 * tests settle when a list is shared, when it is dropped and what replaces it.
 */
#include "core/records/options.h"
#include "core/forms/forms_fixture.h"
#include "core/session/session.h"

namespace kavrel::forms_test {
namespace {

// The word "Leave" is dropped unless nothing else is left, and other characters become
// underscores. A code that would begin with a digit gets an l in front. "Leaves" is another word
// and stays, and that code is cut at 16 characters, which costs "absence" its last letter.
TEST(OptionLabels, LeaveTypeCodes) {
  const std::pair<QString, QString> cases[] = {{u"Casual Leave"_s, u"casual"_s},
                                               {u"Maternity Leave (Paid)"_s, u"maternity_paid"_s},
                                               {u"2nd Half Leave"_s, u"l2nd_half"_s},
                                               {u"Leave"_s, u"leave"_s},
                                               {u"Leaves of absence"_s, u"leaves_of_absenc"_s}};
  for (const auto &[name, code] : cases)
    EXPECT_EQ(leaveTypeCode(name), code) << name.toStdString();
}

TEST(OptionLabels, LeaveTypesFromTheSetting) {
  const Json setting{{"value",
                      {{"types", Json::array({Json{{"name", "Leave"}, {"code", ""}},
                                              Json{{"name", "Sick"}, {"enabled", false}}})}}}};
  // An empty code is derived from the name, and the disabled type is left out.
  EXPECT_EQ(leaveTypesFrom(setting), (std::vector<LeaveType>{{u"leave"_s, u"Leave"_s}}));
  const Json allOff{{"value", {{"types", Json::array({Json{{"name", "Sick"}, {"enabled", false}}})}}}};
  // When the setting leaves no type enabled, four built-in ones are offered, so the list is not
  // empty.
  EXPECT_EQ(leaveTypesFrom(allOff).size(), 4u);
}

TEST(OptionLabels, EnquirySourcesAndSlugs) {
  EXPECT_EQ(enquirySourceSlug(u"Walk-in"_s), u"walk_in"_s);
  // Wraps the name in "data", the shape in which stored records arrive.
  auto row = [](const char *name) { return Json{{"data", {{"name", name}}}}; };
  const std::vector<Json> rows{row("Walk In"), row("walk-in"), row("Newspaper Ad"),
                               Json{{"data", {{"name", "Old"}, {"status", "Inactive"}}}}};
  // The five built-in sources come first. "Walk In" and "walk-in" share the slug walk_in with one
  // of them and are not repeated, and the inactive row is skipped.
  EXPECT_EQ(enquirySources(rows), (QStringList{u"Website"_s, u"Walk-in"_s, u"Referral"_s, u"Campaign"_s,
                                               u"Other"_s, u"Newspaper Ad"_s}));
  EXPECT_EQ(admissionSourceLabel(u"tv_ad"_s), u"Tv ad"_s);
}

using OptionFlow = FormsFixture;

// Returns the sentence of a refusal, or an empty string when the label was accepted. An exception
// of another type passes through and fails the test.
QString sectionProblem(FormsFixture &f, QString label, QString className = {}) {
  try {
    run(resolveSectionId(f.api, label, className));
  } catch (const FormProblem &p) {
    return p.message;
  }
  return QString();
}

TEST_F(OptionFlow, ResolveSectionIdLabelsAndSentences) {
  scriptSchool(*this);
  // The class named inside the label wins over the separate class argument.
  EXPECT_EQ(run(resolveSectionId(api, u"Class 5 · Section B"_s, u"Class 6"_s)), u"s5b"_s);
  // A blank label is not an error; it gives no section.
  EXPECT_EQ(run(resolveSectionId(api, u"  "_s)), std::nullopt);
  // The bare letter is enough because a single class has a Section B. Section A exists in two
  // classes, so the next check asks for the class.
  EXPECT_EQ(run(resolveSectionId(api, u"B"_s)), u"s5b"_s);
  EXPECT_EQ(sectionProblem(*this, u"Section A"_s), u"Pick the class too — 2 classes have a Section A."_s);
  EXPECT_EQ(sectionProblem(*this, u"Section Z"_s), u"Section Z was not found."_s);
  EXPECT_EQ(sectionProblem(*this, u"C"_s, u"Class 5"_s), u"Class 5 has no Section C."_s);
}

TEST_F(OptionFlow, SharedLoadsCachedListsAndRetryAfterFailure) {
  scriptSchool(*this);
  // Both calls are made before either is run to its end, and the count below shows that they share
  // one request.
  auto first = Options::instance().resolve(api, u"classes"_s);
  auto second = Options::instance().resolve(api, u"classes"_s);
  EXPECT_EQ(run(std::move(first)), (QStringList{u"Class 5"_s, u"Class 6"_s}));
  EXPECT_EQ(run(std::move(second)), (QStringList{u"Class 5"_s, u"Class 6"_s}));
  EXPECT_EQ(fake->count("GET", u"/api/erp/classes?limit=100"_s), 1);
  // The school has three sections but two distinct labels, as both classes have an A.
  EXPECT_EQ(run(Options::instance().resolve(api, u"sections"_s)),
            (QStringList{u"Section A"_s, u"Section B"_s}));
  EXPECT_EQ(run(Options::instance().resolve(api, u"classSections"_s)),
            (QStringList{u"Class 5 · A"_s, u"Class 5 · B"_s, u"Class 6 · A"_s}));

  fake->reply("GET", u"/api/erp/houses"_s, 500, Json{{"detail", "down"}});
  // A failed load gives the form an empty list instead of an exception.
  EXPECT_TRUE(run(Options::instance().resolve(api, u"houses"_s)).isEmpty());
  // The failure is not stored, so a later call is free to ask again.
  EXPECT_FALSE(Options::instance().holds(u"houses"_s));
}

TEST_F(OptionFlow, ClearVoidsALoadThatStartedBefore) {
  // school A's classes are on the way when the school changes
  get(u"/api/erp/classes?limit=100"_s,
      Json{{"items", Json::array({Json{{"id", 1}, {"name", "Old School Class"}}})}});
  // This task is created while the old school's reply is in place and is run only after the
  // switch.
  auto before = Options::instance().resolve(api, u"classes"_s);
  // the school changes through the session, as it does in the app
  MemorySecureStorage storage;
  Session session(client, storage);
  on("POST", u"/api/tenancy/context/switch"_s, Json{{"access_token", "scoped-b"}, {"role", "principal"}});
  run(session.selectMembership(Membership::fromJson(Json{{"school_id", "b"}, {"role", "principal"}})));
  get(u"/api/erp/classes?limit=100"_s,
      Json{{"items", Json::array({Json{{"id", 2}, {"name", "New School Class"}}})}});

  // The earlier caller also ends up with the new school's classes, so a form that was already
  // waiting does not show the old ones. The next line checks that the stored list is the new one
  // too.
  EXPECT_EQ(run(std::move(before)), QStringList{u"New School Class"_s});
  EXPECT_EQ(run(Options::instance().resolve(api, u"classes"_s)), QStringList{u"New School Class"_s});
}

TEST_F(OptionFlow, DepartmentsAndDesignationsFallBackAndMerge) {
  get(u"/api/erp/records/departments?limit=100&offset=0"_s,
      Json{{"items", Json::array({Json{{"data", {{"name", "Music"}, {"enabled", "Disabled"}}}}})}});
  // The sole stored department is disabled, which leaves none to offer, so the eleven built-in
  // names are used.
  EXPECT_EQ(run(Options::instance().resolve(api, u"departments"_s)).size(), 11);
  get(u"/api/erp/settings/designation_privileges"_s,
      Json{{"value",
            {{"designations", Json::array({Json{{"name", "teacher"}}, Json{{"name", "  Warden "}}})}}}});
  const QStringList designations = run(Options::instance().resolve(api, u"designations"_s));
  EXPECT_EQ(designations.size(), 10);
  // A stored designation is trimmed and placed after the built-in ones.
  EXPECT_EQ(designations.last(), u"Warden"_s);
  get(u"/api/erp/records/hostel-block?limit=100&offset=0"_s,
      Json{{"items", Json::array({Json{{"data", {{"name", "East"}}}}, Json{{"data", {{"name", " East "}}}},
                                  Json{{"data", {{"name", "West"}}}}})}});
  // The source name carries the record kind and the field to read. Values are trimmed before
  // duplicates are dropped, so " East " does not appear twice.
  EXPECT_EQ(run(Options::instance().resolve(api, u"record:hostel-block:name"_s)),
            (QStringList{u"East"_s, u"West"_s}));
}

// A list longer than a page keeps every choice: the pages after the first are read too.
TEST_F(OptionFlow, RecordChoicesAndEnquirySourcesReadEveryPage) {
  // Builds the rows from from up to, but not including, to. The total stays at 150 whichever page
  // is built.
  const auto page = [](int from, int to, qint64 pages) {
    Json items = Json::array();
    for (int i = from; i < to; ++i) items.push_back(Json{{"data", {{"name", "Block " + std::to_string(i)}}}});
    return Json{{"items", items}, {"meta", {{"total", 150}, {"pages", pages}}}};
  };
  get(u"/api/erp/records/hostel-block?limit=100&offset=0"_s, page(0, 100, 2));
  get(u"/api/erp/records/hostel-block?limit=100&offset=100"_s, page(100, 150, 2));
  const QStringList blocks = run(Options::instance().resolve(api, u"record:hostel-block:name"_s));
  ASSERT_EQ(blocks.size(), 150);
  // The last row of the second page is also the last choice, so the pages are joined in order.
  EXPECT_EQ(blocks.last(), u"Block 149"_s);

  Json first = Json::array(), second = Json::array();
  for (int i = 0; i < 100; ++i) first.push_back(Json{{"data", {{"name", "Source " + std::to_string(i)}}}});
  second.push_back(Json{{"data", {{"name", "Radio"}}}});
  get(u"/api/erp/records/enquiry-sources?limit=100&offset=0"_s, Json{{"items", first}, {"meta", {{"pages", 2}}}});
  get(u"/api/erp/records/enquiry-sources?limit=100&offset=100"_s, Json{{"items", second}, {"meta", {{"pages", 2}}}});
  // Radio is on the second page alone, so finding it proves that this page was read. These replies
  // give the number of pages but no total.
  EXPECT_TRUE(run(Options::instance().resolve(api, u"enquirySources"_s)).contains(u"Radio"_s));
}

} // namespace
} // namespace kavrel::forms_test
