/*
 * Checks the shared ground of the reports: paged reads of invoices and transactions, the loaded
 * base of students, classes, sections, years and fee items, and small text helpers. The fixture
 * answers by exact path, which lets the tests count requests and make a single read fail by
 * removing its reply. Lookups are then made on the loaded base by id, name or the label a filter
 * shows.
 */
#include "core/reports/report_base.h"

#include "core/reports/report_cells.h"
#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

// Without hasNext the page is a bare array, so the reader has only the number of items to go by;
// with it the paging record is added.
Json invoicesPage(int count, std::optional<bool> hasNext = std::nullopt) {
  Json items = Json::array();
  // Ids start at i0 on each page, so the expected 103 also shows that invoices are counted as
  // sent, without merging equal ids.
  for (int i = 0; i < count; ++i)
    items.push_back({{"id", "i" + std::to_string(i)}});
  if (!hasNext) return items;
  return {{"items", items},
          {"meta", {{"total", 500}, {"offset", 0}, {"limit", 100}, {"has_next", *hasNext}}}};
}

} // namespace

TEST(ReportBaseReaders, InvoicePagesFollowThePagingRecordElseAShortPage) {
  test::ReportFixture f;
  // 100 items equal the limit, so another page is asked for; the 3 that follow are fewer than the
  // limit and end the reading after two requests.
  f.replies[u"/api/payments/invoices?limit=100&offset=0"_s] = invoicesPage(100);
  f.replies[u"/api/payments/invoices?limit=100&offset=100"_s] = invoicesPage(3);
  EXPECT_EQ(test::run(rawInvoices(f.api)).size(), 103u);
  EXPECT_EQ(f.paths().size(), 2);

  test::ReportFixture g;
  // The page is full and the record claims a total of 500, yet has_next is false, and that alone
  // decides: no second request is sent.
  g.replies[u"/api/payments/invoices?limit=100&offset=0"_s] = invoicesPage(100, false);
  EXPECT_EQ(test::run(rawInvoices(g.api)).size(), 100u);
  EXPECT_EQ(g.paths(), QStringList{u"/api/payments/invoices?limit=100&offset=0"_s});

  // A list that never ends fails rather than come back cut.
  test::ReportFixture h;
  // Answers whatever offset is asked for with another full page, so the reader needs a bound of
  // its own to stop.
  h.fake->handler = [](const HttpRequest &) {
    return test::Scripted{200, QByteArray::fromStdString(invoicesPage(100, true).dump())};
  };
  EXPECT_THROW(test::run(rawInvoices(h.api)), ApiError);
}

TEST(ReportBaseReaders, TransactionWindowParts) {
  test::ReportFixture f;
  f.replies[u"/api/payments/transactions?limit=100&offset=0"_s] = Json::array();
  f.replies
      [u"/api/payments/transactions?limit=100&offset=0&date_from=2024-04-01&date_to=2024-04-30&student_id=s1"_s] =
      Json::array({{{"id", "t1"}}});
  // Empty dates and an absent student leave their query parts out completely instead of sending
  // them blank.
  EXPECT_TRUE(test::run(transactions(f.api, u""_s, std::nullopt, u""_s)).empty());
  EXPECT_EQ(test::run(transactions(f.api, u"2024-04-01"_s, u"s1"_s, u"2024-04-30"_s)).size(), 1u);
}

TEST(ReportBaseLoad, IndexesAndLabels) {
  test::ReportFixture f;
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  f.replies[u"/api/erp/academic-years"_s] =
      Json::parse(R"([{"id":"y1","name":"2024-25","start_date":"2024-04-01"}])");
  // The id is a number in the reply but is looked up as the text "7". The second item has an empty
  // name to test the lookup of an empty name further down.
  f.replies[u"/api/payments/fee-items?limit=100"_s] =
      Json::parse(R"([{"id":7,"name":"Tuition"},{"id":8,"name":""}])");
  const ReportBase base = test::run(ReportBase::load(f.api, true, true));
  ASSERT_EQ(base.students.size(), 4u);
  EXPECT_EQ(base.sectionLabelOf(base.studentById(u"s1"_s)), u"Class 5 A"_s);
  EXPECT_EQ(base.classNameOf(base.studentById(u"s2"_s)), u"Class 6"_s);
  EXPECT_EQ(base.sectionLabelOf(base.studentById(u"s4"_s)), u""_s); // section not found
  // A null student is accepted, so the result of studentById can be passed on without a check.
  EXPECT_EQ(base.sectionLabelOf(nullptr), u""_s);
  EXPECT_EQ(base.feeItemIdByName(u"Tuition"_s), u"7"_s);
  EXPECT_EQ(base.feeItemIdByName(u"Bus"_s), std::nullopt);
  // An empty name finds nothing, even though the item with id 8 has one.
  EXPECT_EQ(base.feeItemIdByName(u""_s), std::nullopt);
  EXPECT_TRUE(base.yearByName(u"2024-25"_s));
  EXPECT_FALSE(base.yearByName(u"2023-24"_s));
  // The label includes the admission number in brackets. studentFor returns a null pointer when
  // nothing fits, so callers need to check it before use.
  EXPECT_EQ(studentFor(base, u"Asha Rao (A-1)"_s)->id, u"s1"_s);
  EXPECT_EQ(studentFor(base, u"Chitra Iyer"_s)->id, u"s3"_s);
  // The bare name is not this student's label, because she has an admission number; Chitra Iyer
  // above has none and is found by name alone.
  EXPECT_EQ(studentFor(base, u"Asha Rao"_s), nullptr);
}

TEST(ReportBaseLoad, AFailedReadFailsTheLoad) {
  test::ReportFixture f;
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  // The fixture has no answer for this path now, which makes the sections read fail while students
  // and classes succeed.
  f.replies.remove(u"/api/erp/sections?limit=100&offset=0"_s);
  EXPECT_THROW(test::run(ReportBase::load(f.api)), ApiError);
  // The first read failing while the others are still in flight.
  test::ReportFixture g;
  g.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  g.replies.remove(u"/api/erp/students?limit=100&offset=0"_s);
  EXPECT_THROW(test::run(ReportBase::load(g.api, true, true)), ApiError);
  // Lets the reads still under way come to an end while the fixture they use is alive.
  test::settle();
}

TEST(ReportBaseLoaders, StudentsOfClassAndFeeItemNames) {
  test::ReportFixture f;
  f.school(test::demoStudents(), test::demoClasses(), test::demoSections());
  f.replies[u"/api/payments/fee-items?limit=100"_s] =
      Json::parse(R"([{"id":7,"name":"Tuition"},{"id":8,"name":""},{"id":9},{"id":10,"name":"Tuition"}])");
  EXPECT_EQ(test::run(studentsOfClass(f.api, u"Class 5"_s)),
            (QStringList{u"Asha Rao (A-1)"_s, u"Chitra Iyer"_s}));
  EXPECT_EQ(test::run(studentsOfClass(f.api, u""_s)).size(), 4); // the one without a section too
  // The empty name and the item without a name are skipped, but the repeated "Tuition" is kept.
  // The second argument has no influence on the result.
  EXPECT_EQ(test::run(feeItemNames(f.api, u"ignored"_s)), (QStringList{u"Tuition"_s, u"Tuition"_s}));
}

TEST(ReportBaseTexts, PluralModeAndDateTime) {
  EXPECT_EQ(plural(1, u"student"_s), u"1 student"_s);
  EXPECT_EQ(plural(0, u"receipt"_s), u"0 receipts"_s);
  EXPECT_EQ(plural(12, u"student"_s), u"12 students"_s);
  EXPECT_EQ(modeLabel(u"upi"_s), u"UPI / Online"_s);
  EXPECT_EQ(modeLabel(u"bank"_s), u"Bank Transfer"_s);
  // "online" only gains a capital letter, while upi and bank above have labels of their own.
  EXPECT_EQ(modeLabel(u"online"_s), u"Online"_s);
  EXPECT_EQ(modeLabel(u"Cash"_s), u"Cash"_s);
  EXPECT_EQ(modeLabel(u""_s), u""_s);
  // Hour 0 is written as 12 am and hour 12 as 12 pm; 14:07 becomes 02:07 with a leading zero.
  EXPECT_EQ(dateTime(u"2024-03-05T00:00:00"_s), u"05 Mar 2024, 12:00 am"_s);
  EXPECT_EQ(dateTime(u"2024-03-05T14:07:00"_s), u"05 Mar 2024, 02:07 pm"_s);
  EXPECT_EQ(dateTime(u"2024-03-05T12:30:00"_s), u"05 Mar 2024, 12:30 pm"_s);
  // Text that cannot be read as a date comes back unchanged.
  EXPECT_EQ(dateTime(u"later"_s), u"later"_s);
  // The expected local time is worked out from UTC by Qt, so the check holds in whatever time zone
  // it runs.
  const QDateTime utc(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC);
  EXPECT_EQ(dateTime(u"2024-03-05T10:20:30Z"_s),
            dateTime(utc.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s)));
}
