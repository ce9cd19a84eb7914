// A document's number comes from its record and its day: on 6 April 2027, with the session
// 2027-28 begun, enquiries, counted receipts and admission numbers, refunds, advance deposits and
// report cards carry the session they belong to and the count past the highest number held, read
// back on every page that prints them. The family's and the pupil's certificate is the office's.
#include "core/academic/certificates.h"
#include "core/values/rupee_text.h"
#include "e2e/standin_fixture.h"
#include "features/certificates/certificate_register.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

const QString laterDay = u"2027-04-06"_s;

Json numberingBody(const Json &rule, bool active) {
  Json body = Json::object();
  for (const char *key : {"prefix", "separator", "suffix", "include_year", "include_session", "include_campus", "padding", "reset_rule",
                          "next_seq"})
    body[key] = rule[key];
  body["active"] = active;
  return body;
}

} // namespace

class DocumentNumbersE2e : public StandinTest {
protected:
  DocumentNumbersE2e() : StandinTest({u"--today"_s, laterDay}) {}

  Json read(const char *role, const QString &path) { return test::run(asDemo(role).fresh().get(path)); }
  std::vector<Json> rows(const char *role, const QString &path) { return ApiClient::items(read(role, path)); }

  // The school's rule of `type` as the Number Series page reads it.
  Json rule(const char *type) {
    for (const Json &r : rows("principal", u"/api/erp/numbering"_s))
      if (r["doc_type"] == type) return r;
    ADD_FAILURE() << "no rule " << type;
    return Json::object();
  }
  void switchRule(const char *type, bool active) {
    const Json saved =
        test::run(asDemo("principal").put(u"/api/erp/numbering/"_s + QLatin1String(type), numberingBody(rule(type), active)));
    ASSERT_EQ(saved["active"], active) << saved.dump();
  }

  // An open bill of the school with more than ₹500 still owed.
  Json openBill() {
    for (const Json &i : rows("accountant", u"/api/payments/invoices?limit=200"_s))
      if ((qs(i["status"]) == u"pending" || qs(i["status"]) == u"overdue") && i["amount"].get<double>() > 500) return i;
    ADD_FAILURE() << "no open bill";
    return Json::object();
  }
  Json pay(const Json &bill, double amount) {
    return test::run(asDemo("accountant").post(u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/pay"_s,
                                               Json{{"amount", amount}, {"method", "cash"}}));
  }
  QString receiptOnItsDocument(const Json &payment) {
    return qs(read("accountant", u"/api/payments/receipts/"_s + qs(payment["id"]) + u"/document"_s)["receipt_no"]);
  }
};

TEST_F(DocumentNumbersE2e, EnquiriesTakeTheirSessionAndANumberNoEnquiryHolds) {
  const auto enquire = [&](const char *name, const Json &year) {
    Json body{{"applicant_name", name}, {"class_applied", "Class 3"}};
    if (!year.is_null()) body["academic_year"] = year;
    return test::run(asDemo("principal").post(u"/api/erp/admissions"_s, body));
  };
  const auto held = [&] {
    QStringList out;
    for (const Json &a : rows("principal", u"/api/erp/admissions?limit=500"_s)) out << qs(a["application_no"]);
    return out;
  };
  // for 2027-28, the first of that session; an enquiry naming no session takes the day's
  const Json first = enquire("Ira Shah", "2027-2028");
  EXPECT_EQ(qs(first["application_no"]), u"APP-2027-0001"_s);
  const Json second = enquire("Kabir Rao", Json());
  EXPECT_EQ(qs(second["application_no"]), u"APP-2027-0002"_s);
  // an enquiry deleted before the next: the next is past the highest held, never one another holds
  test::run(asDemo("principal").del(u"/api/erp/admissions/"_s + qs(first["id"])));
  const Json third = enquire("Meera Iyer", "2027-28");
  EXPECT_EQ(qs(third["application_no"]), u"APP-2027-0003"_s);
  EXPECT_EQ(held().count(u"APP-2027-0003"_s), 1);
  EXPECT_EQ(held().count(u"APP-2027-0002"_s), 1);
  EXPECT_EQ(qs(read("principal", u"/api/erp/admissions/"_s + qs(third["id"]))["application_no"]), u"APP-2027-0003"_s);
  // a late enquiry for the session past follows that session's own highest
  QStringList before;
  for (const QString &no : held())
    if (no.startsWith(u"APP-2026-"_s)) before << no;
  ASSERT_FALSE(before.isEmpty());
  before.sort();
  const QString late = qs(enquire("Neel Das", "2026-27")["application_no"]);
  EXPECT_EQ(late, u"APP-2026-"_s + QString::number(before.last().mid(9).toInt() + 1).rightJustified(4, u'0'));
  EXPECT_EQ(held().count(late), 1);
}

TEST_F(DocumentNumbersE2e, ReceiptsRefundsAndDepositsAreNumberedInTheSessionOfTheirDay) {
  // the control: an active rule gives the number it shows
  const QString shown = qs(rule("receipt")["preview"]);
  const Json ruled = pay(openBill(), 100);
  EXPECT_EQ(qs(ruled["receipt_no"]), shown);

  // the rule switched off: the day's session and the count past the highest receipt of it (the
  // rule's own, which writes the same shape), on the receipt itself too
  switchRule("receipt", false);
  const QString counted = u"RCP/2027/"_s + QString::number(qs(ruled["receipt_no"]).section(u'/', 2).toInt() + 1).rightJustified(6, u'0');
  ASSERT_TRUE(qs(ruled["receipt_no"]).startsWith(u"RCP/2027/"_s)) << qs(ruled["receipt_no"]).toStdString();
  const Json bill = openBill();
  const Json paid = pay(bill, 300);
  EXPECT_EQ(qs(paid["receipt_no"]), counted);
  EXPECT_EQ(receiptOnItsDocument(paid), counted);
  const Json again = pay(bill, 100);
  EXPECT_EQ(qs(again["receipt_no"]), u"RCP/2027/"_s + QString::number(counted.section(u'/', 2).toInt() + 1).rightJustified(6, u'0'));
  int listed = 0;
  for (const Json &p : rows("accountant", u"/api/payments/payments?limit=500"_s)) listed += p["receipt_no"] == again["receipt_no"];
  EXPECT_EQ(listed, 1);

  // a refund names its invoice as the invoice's own page does, and is numbered in the day's session
  const QString invoiceNo = qs(read("accountant", u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/document"_s)["invoice_no"]);
  ASSERT_TRUE(invoiceNo.startsWith(u"INV/"_s)) << invoiceNo.toStdString();
  const Json asked = test::run(asDemo("accountant").post(u"/api/payments/refunds"_s,
                                                         Json{{"invoice_id", bill["id"]}, {"amount", 150}, {"method", "cash"}}));
  EXPECT_EQ(qs(asked["invoice_no"]), invoiceNo);
  EXPECT_TRUE(asked["refund_no"].is_null());
  const QString refund = u"/api/payments/refunds/"_s + qs(asked["id"]);
  test::run(asDemo("accountant").patch(refund, Json{{"status", "approved"}}));
  const Json refunded = test::run(asDemo("accountant").patch(refund, Json{{"status", "paid"}}));
  EXPECT_EQ(qs(refunded["refund_no"]), u"RFD/2027/0001"_s);
  bool listedRefund = false;
  for (const Json &r : rows("accountant", u"/api/payments/refunds?limit=200"_s))
    if (r["id"] == asked["id"]) {
      listedRefund = true;
      EXPECT_EQ(qs(r["refund_no"]), u"RFD/2027/0001"_s);
      EXPECT_EQ(qs(r["invoice_no"]), invoiceNo);
    }
  EXPECT_TRUE(listedRefund);

  // an advance deposit: the day's session, on the pupil's statement too
  const QString pupil = qs(bill["student_id"]);
  const QString statement = u"/api/payments/imprest/"_s + pupil;
  test::run(asDemo("accountant").post(statement, Json{{"kind", "deposit"}, {"amount", 500}, {"method", "cash"}}));
  test::run(asDemo("accountant").post(statement, Json{{"kind", "deposit"}, {"amount", 200}, {"method", "cash"}}));
  QStringList deposits;
  const Json entries = read("accountant", statement)["entries"];
  for (const Json &e : entries)
    if (!e["receipt_no"].is_null()) deposits << qs(e["receipt_no"]);
  EXPECT_TRUE(deposits.contains(u"IMP/2027/0001"_s)) << deposits.join(u", "_s).toStdString();
  EXPECT_TRUE(deposits.contains(u"IMP/2027/0002"_s)) << deposits.join(u", "_s).toStdString();
}

TEST_F(DocumentNumbersE2e, TheAdmissionFormAndTheEnrolShareOneCountedSeries) {
  // the control: the active rule's number, the form's and the enrol's alike
  const QString ruled = qs(read("principal", u"/api/erp/students/next-admission-no"_s)["admission_no"]);
  EXPECT_EQ(ruled, qs(rule("admission")["preview"]));
  const auto enquiry = [&](const char *name) {
    return qs(test::run(asDemo("principal").post(
        u"/api/erp/admissions"_s, Json{{"applicant_name", name}, {"class_applied", "Class 2"}, {"academic_year", "2027-2028"}}))["id"]);
  };
  const auto enrol = [&](const QString &id) {
    return qs(test::run(asDemo("principal").post(u"/api/erp/admissions/"_s + id + u"/enroll"_s, Json::object()))["admission_no"]);
  };
  EXPECT_EQ(enrol(enquiry("Anika Bose")), ruled);

  switchRule("admission", false);
  const auto prefilled = [&] { return qs(read("principal", u"/api/erp/students/next-admission-no"_s)["admission_no"]); };
  EXPECT_EQ(prefilled(), u"ADM20270001"_s);
  const Json saved = test::run(asDemo("principal").post(u"/api/erp/students"_s, Json{{"first_name", "Riya"}, {"admission_no", ss(prefilled())}}));
  EXPECT_EQ(qs(saved["admission_no"]), u"ADM20270001"_s);
  EXPECT_EQ(prefilled(), u"ADM20270002"_s);
  // the enrol follows the form's series, past every number held
  const QString enrolled = enrol(enquiry("Dev Menon"));
  EXPECT_EQ(enrolled, u"ADM20270002"_s);
  EXPECT_EQ(prefilled(), u"ADM20270003"_s);
  int holders = 0;
  for (const Json &s : rows("principal", u"/api/erp/students?limit=500&q=ADM2027"_s)) holders += qs(s["admission_no"]) == enrolled;
  EXPECT_EQ(holders, 1);
}

TEST_F(DocumentNumbersE2e, AReportCardCarriesTheSessionOfItsExams) {
  const auto sections = rows("principal", u"/api/erp/sections"_s);
  ASSERT_FALSE(sections.empty());
  const Json cards = read("principal", u"/api/erp/report-cards/section/"_s + qs(sections[0]["id"]) + u"?term=Term%201"_s);
  QString pupil;
  for (const Json &c : cards["cards"])
    if (pupil.isEmpty() && !c["subjects"].empty()) pupil = qs(c["student_id"]);
  ASSERT_FALSE(pupil.isEmpty());
  const auto issue = [&](bool reissue) {
    Json body{{"section_id", sections[0]["id"]}, {"term", "Term 1"}, {"verify_base_url", "https://verify.example/cards"},
              {"student_ids", Json::array({ss(pupil)})}};
    if (reissue) body.update(Json{{"reissue", true}, {"reason", "Session renamed"}});
    const Json issued = test::run(asDemo("principal").post(u"/api/erp/report-cards/issue"_s, body));
    const QString number = qs(issued["documents"][0]["document_no"]);
    EXPECT_TRUE(qs(issued["html"]).contains(number)) << number.toStdString();
    return number;
  };
  // the control: the term's exams are of 2026-27, so its card is, issued on whichever day
  EXPECT_TRUE(issue(false).startsWith(u"RC-2627-"_s));
  // their year read as 2027-28: the card reissued is of that session
  Json year;
  for (const Json &y : rows("principal", u"/api/erp/academic-years"_s))
    if (y["is_current"] == true) year = y;
  ASSERT_TRUE(year.is_object());
  test::run(asDemo("principal").patch(u"/api/erp/academic-years/"_s + qs(year["id"]),
                                      Json{{"name", "2027-28"}, {"start_date", "2027-04-01"}, {"end_date", "2028-03-31"}}));
  EXPECT_TRUE(issue(true).startsWith(u"RC-2728-"_s));
}

// The family's and the pupil's document of each kind carries the office register's heading and
// sentence, with its number, date and signatory; a pupil with nothing due reads no dues.
TEST_F(DocumentNumbersE2e, TheFamilysCertificateIsTheOneTheOfficeIssued) {
  QString aarav, diya;
  for (const Json &k : rows("parent", u"/api/erp/guardians/me/children"_s)) {
    const QString name = qs(k.contains("name") ? k["name"] : k["first_name"]);
    if (name.startsWith(u"Aarav"_s)) aarav = qs(k["id"]);
    if (name.startsWith(u"Diya"_s)) diya = qs(k["id"]);
  }
  ASSERT_FALSE(aarav.isEmpty());
  ASSERT_FALSE(diya.isEmpty());
  // the control: Diya's bills paid, she has nothing due
  for (const Json &i : rows("accountant", u"/api/payments/invoices?limit=500&student_id="_s + diya))
    if (qs(i["status"]) != u"paid" && qs(i["status"]) != u"cancelled") {
      const double owed = i["amount"].get<double>() - i["amount_paid"].get<double>();
      if (owed > 0) pay(i, owed);
    }
  const std::vector<Json> years = rows("principal", u"/api/erp/academic-years"_s);
  const auto issue = [&](const QString &pupil, const char *kind) {
    return test::run(asDemo("principal").post(
        u"/api/erp/certificates"_s, Json{{"student_id", ss(pupil)}, {"cert_type", kind}, {"status", "issued"},
                                         {"student_name", pupil == aarav ? "Aarav Kumar" : "Diya Kumar"},
                                         {"adm_no", "ADM-TEST"}, {"class_section", pupil == aarav ? "Class 8 - A" : "Class 4 - A"},
                                         {"approved_by", "Dr. Meera Nair"}}));
  };
  struct Case {
    const char *kind;
    bool owing;
    const char *words;
  } const cases[] = {{"transfer", true, "dues of ₹35,700 are pending"}, {"transfer", false, "no dues are pending"},
                     {"fee", true, "has fee dues of ₹35,700"},        {"fee", false, "No fee dues are pending"},
                     {"character", true, "good moral character"},       {"study", true, "for study purposes"},
                     {"bonafide", true, "as per the school records"}};
  for (const Case &c : cases) {
    const QString pupil = c.owing ? aarav : diya;
    const Json made = issue(pupil, c.kind);
    Json office;
    for (const Json &row : rows("principal", u"/api/erp/certificates?limit=200"_s))
      if (row["id"] == made["id"]) office = row;
    ASSERT_TRUE(office.is_object()) << c.kind;
    const QString body = certificateBody(office, certificateYearLabel(years, certificateDay(office)));
    EXPECT_TRUE(body.contains(QString::fromUtf8(c.words))) << body.toStdString();
    const QString family = qs(read("parent", u"/api/erp/guardians/me/children/"_s + pupil + u"/certificates/"_s + qs(made["id"]) +
                                                u"/document"_s)["html"]);
    for (const QString &part : QStringList{certificateHeading(QString::fromLatin1(c.kind)), body, qs(office["certificate_no"]), u"Date: "_s + certificateDate(office["issued_date"]),
                                u"Dr. Meera Nair"_s})
      EXPECT_TRUE(family.contains(part.toHtmlEscaped())) << c.kind << ": " << part.toStdString() << "\n" << family.toStdString();
    EXPECT_FALSE(family.contains(u"is known to this school"_s));
    // the pupil who signs in reads the same page
    if (pupil == aarav)
      EXPECT_EQ(qs(read("student", u"/api/erp/certificates/mine/"_s + qs(made["id"]) + u"/document"_s)["html"]), family);
  }
}

// The demo's seeded trail and bell speak of payments the school's books hold: each receipt they
// name is a payment of that amount on that bill, and the family's dues are a bill it still owes.
TEST_F(DocumentNumbersE2e, TheDemosSeededTrailAndBellNameItsOwnPayments) {
  std::map<QString, Json> books;
  const QString since = QDate::currentDate().addDays(-40).toString(Qt::ISODate);
  for (const Json &p : rows("accountant", u"/api/payments/payments?limit=500&start="_s + since)) books[qs(p["receipt_no"])] = p;
  ASSERT_FALSE(books.empty());
  static const QRegularExpression named(u"^(₹[0-9,.]+) for (.+), receipt (\\S+)$"_s);
  int seen = 0;
  for (const Json &e : rows("principal", u"/api/erp/audit?action=fee.pay&limit=100"_s)) {
    const QRegularExpressionMatch m = named.match(qs(e["summary"]));
    ASSERT_TRUE(m.hasMatch()) << e.dump();
    ASSERT_TRUE(books.count(m.captured(3))) << "no such receipt: " << e.dump();
    const Json &p = books[m.captured(3)];
    EXPECT_EQ(m.captured(1), inrExact(p["amount"].get<double>())) << e.dump();
    EXPECT_EQ(e["entity_id"], p["invoice_id"]) << e.dump();
    ++seen;
  }
  EXPECT_GE(seen, 3);
  // the accountant's online payment is one the books hold, paid online
  bool online = false;
  for (const Json &n : rows("accountant", u"/api/comm/notifications?limit=100"_s)) {
    if (n["title"] != "Online payment received") continue;
    static const QRegularExpression said(u"^A payment of (₹[0-9,.]+) for (.+) reached the school account, receipt (\\S+)\\.$"_s);
    const QRegularExpressionMatch m = said.match(qs(n["body"]));
    ASSERT_TRUE(m.hasMatch()) << n.dump();
    ASSERT_TRUE(books.count(m.captured(3))) << n.dump();
    EXPECT_EQ(m.captured(1), inrExact(books[m.captured(3)]["amount"].get<double>()));
    EXPECT_TRUE(QStringList({u"upi"_s, u"card"_s, u"online"_s, u"netbanking"_s}).contains(qs(books[m.captured(3)]["method"])));
    online = true;
  }
  EXPECT_TRUE(online);
  // the family's fee line is the oldest bill the child still owes
  std::vector<Json> owing;
  QString child;
  for (const Json &k : rows("parent", u"/api/erp/guardians/me/children"_s))
    if (qs(k["first_name"]) == u"Aarav") child = qs(k["id"]);
  for (const Json &i : rows("accountant", u"/api/payments/invoices?limit=500&student_id="_s + child))
    if (i["amount"].get<double>() > i["amount_paid"].get<double>() && qs(i["status"]) != u"cancelled") owing.push_back(i);
  ASSERT_FALSE(owing.empty());
  std::sort(owing.begin(), owing.end(), [](const Json &a, const Json &b) { return qs(a["due_date"]) < qs(b["due_date"]); });
  bool told = false;
  for (const Json &n : rows("parent", u"/api/comm/notifications?limit=100"_s))
    if (n["title"] == "Fee due for Aarav") {
      told = true;
      const double owed = owing[0]["amount"].get<double>() - owing[0]["amount_paid"].get<double>();
      EXPECT_TRUE(qs(n["body"]).startsWith(qs(owing[0]["title"]) + u": "_s + inrExact(owed) + u" for Aarav Kumar "_s)) << n.dump();
    }
  EXPECT_TRUE(told);
  // the other seeded rows, and the trail's school hours, each name a record its page opens, with
  // that record's own names and figures
  const auto bell = [&](const char *role) {
    std::map<QString, Json> byKind;
    for (Json n : rows(role, u"/api/comm/notifications?limit=100"_s))
      if (!byKind.count(qs(n["kind"]))) byKind[qs(n["kind"])] = n;
    return byKind;
  };
  const auto find = [](const std::vector<Json> &list, const Json &id) -> std::optional<Json> {
    for (const Json &row : list)
      if (row.value("id", Json()) == id) return row;
    return std::nullopt;
  };
  const auto match = [](const QString &pattern, const Json &n) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(qs(n["body"]));
    EXPECT_TRUE(m.hasMatch()) << n.dump();
    return m;
  };
  // the principal: the leave waiting, the collection, the open report, the exam being marked
  auto office = bell("principal");
  const std::vector<Json> leaves = rows("principal", u"/api/erp/hr/leave?limit=500"_s);
  ASSERT_TRUE(office.count(u"leave"_s));
  std::optional<Json> asked = find(leaves, office[u"leave"_s]["reference_id"]);
  ASSERT_TRUE(asked) << office[u"leave"_s].dump();
  EXPECT_EQ(qs(office[u"leave"_s]["title"]), u"Leave request from "_s + qs((*asked)["staff_name"]));
  EXPECT_EQ((*asked)["status"], "pending");
  const QRegularExpressionMatch days = match(u"^(\\d+) days of (\\w+) leave from (.+) are waiting"_s, office[u"leave"_s]);
  EXPECT_EQ(days.captured(1).toStdString(), (*asked)["days"].dump());
  EXPECT_EQ(days.captured(2), qs((*asked)["leave_type"]));
  EXPECT_EQ(QDate::fromString(days.captured(3), u"dd MMM yyyy"_s).toString(Qt::ISODate), qs((*asked)["from_date"]).left(10));
  // control: the lookup finds nothing for an id that is no leave
  EXPECT_FALSE(find(leaves, office[u"fee"_s]["id"]));
  const Json fees = read("principal", u"/api/analytics/finance"_s);
  const QRegularExpressionMatch took = match(u"^The school has collected (₹[0-9,.]+) of the (₹[0-9,.]+) billed \\((\\d+)%\\)\\.$"_s, office[u"fee"_s]);
  const double collected = qs(fees["total_collected"]).toDouble(), billed = qs(fees["total_billed"]).toDouble();
  EXPECT_EQ(took.captured(1), inrExact(collected));
  EXPECT_EQ(took.captured(2), inrExact(billed));
  EXPECT_EQ(took.captured(3).toInt(), int(collected * 100 / billed));
  EXPECT_EQ(qs(office[u"fee"_s]["title"]), u"Fee collection crossed "_s + QString::number(took.captured(3).toInt() / 10 * 10) + u"%"_s);
  ASSERT_TRUE(office.count(u"message_report"_s));
  std::optional<Json> reported = find(rows("principal", u"/api/comm/message-reports?limit=100"_s), office[u"message_report"_s]["reference_id"]);
  ASSERT_TRUE(reported) << office[u"message_report"_s].dump();
  EXPECT_EQ((*reported)["status"], "open");
  EXPECT_TRUE(qs(office[u"message_report"_s]["body"]).startsWith(qs((*reported)["reporter_name"]) + u" reported a message from "_s +
                                                              qs((*reported)["reported_name"]) + u" for "_s))
      << office[u"message_report"_s].dump();
  ASSERT_TRUE(office.count(u"exam"_s));
  bool unpublished = false;
  for (Json e : rows("principal", u"/api/erp/exams?limit=500"_s))
    unpublished |= qs(office[u"exam"_s]["title"]).startsWith(qs(e["name"]) + u" ") && e["results_published"] != true;
  EXPECT_TRUE(unpublished) << office[u"exam"_s].dump();
  // the teacher: the hand-ins of a piece of their work, their leave approved
  auto desk = bell("teacher");
  ASSERT_TRUE(desk.count(u"homework"_s));
  std::optional<Json> work = find(rows("teacher", u"/api/erp/homework?limit=500"_s), desk[u"homework"_s]["reference_id"]);
  ASSERT_TRUE(work) << desk[u"homework"_s].dump();
  const QRegularExpressionMatch handed = match(u"^(\\d+) of (\\d+) students of (.+) have handed in (.+)\\.$"_s, desk[u"homework"_s]);
  EXPECT_EQ(handed.captured(4), qs((*work)["title"]));
  EXPECT_EQ(handed.captured(1).toLongLong(),
            qint64(rows("teacher", u"/api/erp/homework/"_s + qs((*work)["id"]) + u"/submissions?limit=500"_s).size()));
  ASSERT_TRUE(desk.count(u"leave"_s));
  std::optional<Json> mine = find(rows("teacher", u"/api/erp/hr/leave/mine?limit=500"_s), desk[u"leave"_s]["reference_id"]);
  ASSERT_TRUE(mine) << desk[u"leave"_s].dump();
  EXPECT_EQ((*mine)["status"], "approved");
  EXPECT_TRUE(qs(desk[u"leave"_s]["body"]).startsWith(u"Your leave for "_s + QLocale::c().toString(QDate::fromString(qs((*mine)["from_date"]).left(10), Qt::ISODate), u"d MMM yyyy"_s))) << desk[u"leave"_s].dump();
  // the pupil: work set for the class, and the next exam when one is still ahead
  auto pupil = bell("student");
  ASSERT_TRUE(pupil.count(u"homework"_s));
  std::optional<Json> set = find(rows("student", u"/api/erp/homework/mine?limit=500"_s), pupil[u"homework"_s]["reference_id"]);
  ASSERT_TRUE(set) << pupil[u"homework"_s].dump();
  EXPECT_TRUE(qs(pupil[u"homework"_s]["body"]).startsWith(qs((*set)["title"]) + u" is due on "_s)) << pupil[u"homework"_s].dump();
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  std::optional<Json> ahead;
  for (Json e : rows("student", u"/api/erp/exams/mine?limit=500"_s))
    if (qs(e["start_date"]) >= today && (!ahead || qs(e["start_date"]) < qs((*ahead)["start_date"]))) ahead = e;
  EXPECT_EQ(pupil.count(u"exam"_s), ahead ? 1u : 0u);
  if (ahead) {
    EXPECT_EQ(pupil[u"exam"_s]["reference_id"], (*ahead)["id"]);
    EXPECT_EQ(qs(pupil[u"exam"_s]["title"]), qs((*ahead)["name"]) + u" timetable"_s);
  }
  // the family: a child's late mark on the register, and a meeting booked
  auto family = bell("parent");
  std::map<QString, Json> children;
  for (Json k : rows("parent", u"/api/erp/guardians/me/children"_s)) children[qs(k["id"])] = k;
  ASSERT_TRUE(family.count(u"attendance"_s));
  const QString late = qs(family[u"attendance"_s]["reference_id"]);
  ASSERT_TRUE(children.count(late)) << family[u"attendance"_s].dump();
  const QRegularExpressionMatch on = match(u"^(.+) reached school after the first bell (today|on (.+))\\.$"_s, family[u"attendance"_s]);
  const QDate day = on.captured(2) == u"today" ? QDate::currentDate() : QDate::fromString(on.captured(3), u"dd MMM yyyy"_s);
  Json marked;
  const Json month = read("parent", u"/api/erp/guardians/me/children/"_s + late + u"/attendance/days?month="_s + day.toString(u"yyyy-MM"_s));
  for (const Json &d : month["days"])
    if (d["date"] == day.toString(Qt::ISODate).toStdString()) marked = d["status"];
  EXPECT_EQ(marked, "late") << family[u"attendance"_s].dump();
  ASSERT_TRUE(family.count(u"meeting"_s));
  std::optional<Json> meeting = find(rows("parent", u"/api/erp/ptm/meetings/mine?limit=500"_s), family[u"meeting"_s]["reference_id"]);
  ASSERT_TRUE(meeting) << family[u"meeting"_s].dump();
  EXPECT_EQ(qs(family[u"meeting"_s]["title"]), u"Meeting booked: "_s + qs((*meeting)["title"]));
  EXPECT_EQ((*meeting)["status"], "scheduled");
  // the trail's hours are the school's
  const Json hours = read("principal", u"/api/erp/school-hours"_s);
  bool said = false;
  for (Json e : rows("principal", u"/api/erp/audit?action=settings.update&limit=100"_s))
    said |= qs(e["summary"]) == u"School hours changed to "_s + qs(hours["start"]) + u"–"_s + qs(hours["end"]);
  EXPECT_TRUE(said);
}
