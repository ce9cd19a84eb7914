// Hall tickets: one student's ticket found by admission number, the notes of the list, photos
// fetched once per address at printing, and the printed document in both templates.
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/exams/hall_ticket_pdf.h"
#include "features/exams/hall_ticket_screen.h"
#include "features/print/pdf_document.h"
#include "features/print/print_fetch.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"
#include "support/json_literal.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

QByteArray png(QColor colour, QSize size = {60, 90}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct Pdf {
  QTemporaryDir dir;
  QPdfDocument doc;
  explicit Pdf(const QByteArray &bytes) {
    QFile f(dir.filePath(u"t.pdf"_s));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    doc.load(f.fileName());
  }
  QString text(int page) {
    QString out;
    for (QChar c : doc.getAllText(page).text())
      if (!c.isSpace()) out += c;
    return out;
  }
};

const char *kTickets = R"({"items": [
  {"student_name": "Asha Rao", "admission_no": "A-1", "roll_no": "1", "hall_ticket_no": "HT-1", "class_name": "Class 5",
   "section": "A", "photo_url": "https://photos.example/a.png",
   "papers": [{"subject": "Maths", "paper_date": "2026-09-21", "start_time": "09:30"}]},
  {"student_name": "Bilal Khan", "admission_no": "A-2", "roll_no": "2", "photo_url": "https://photos.example/a.png"},
  {"student_name": "Chitra Das", "admission_no": "A-3", "photo_url": "null"}]})";

struct Tickets : ::testing::Test {
  ScopedWindow sw;
  test::FakePlugins fakes;
  HallTicketScreen *screen = nullptr;
  QStringList fetched;
  void SetUp() override {
    clearLastSnack();
    fakes = test::installFakePlugins();
    setPrintFetchForTest([this](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
      fetched << url.toString();
      if (url.host() == u"photos.example") co_return png(Qt::darkBlue);
      co_return std::nullopt;
    });
    sw.signIn(1);
    auto base = sw.fake->handler;
    sw.fake->handler = [base](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      if (path == u"/api/erp/exams/e1/hall-tickets"_s) return {200, kTickets};
      if (path == u"/api/erp/exams/e2/hall-tickets"_s) return {200, R"({"items": []})"};
      if (path == u"/api/erp/exams/e3/hall-tickets"_s) return {500, R"({"detail": "The datesheet is locked."})"};
      if (path.startsWith(u"/api/erp/students"_s))
        return {200, R"({"items": [{"id": "s2", "first_name": "Bilal", "last_name": "Khan", "admission_no": "A-2"},
                                  {"id": "s9", "first_name": "Zoya", "admission_no": "A-9"}], "meta": {"pages": 1}})"};
      return base(r);
    };
    screen = new HallTicketScreen;
    screen->setParent(&sw.window);
    sw.window.show();
    screen->show();
    settle(20);
  }
  void TearDown() override {
    setPrintFetchForTest({});
    Plugins::resetForTest();
  }
  // the sentence the tickets' panel shows in place of the tickets
  QString note() const {
    for (QLabel *l : screen->findChildren<QLabel *>(u"loadEmptyText"_s))
      if (l->isVisibleTo(screen)) return l->text();
    return {};
  }
  QPushButton *printButton() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return screen->findChild<QPushButton *>(u"printTickets"_s);
  }
};

TEST_F(Tickets, OneStudentIsFoundByAdmissionNumber) {
  EXPECT_EQ(note(), u"Pick an exam to build its hall tickets."_s);
  EXPECT_FALSE(printButton()->isEnabled());
  screen->pickSection(u"sec"_s);
  settle();
  screen->pickExam(academic::ExamChoice{J(R"({"id": "e1"})"), u"e1"_s, u"Half Yearly"_s});
  settle();
  settle();
  EXPECT_EQ(screen->shown().size(), 3u);
  EXPECT_EQ(printButton()->text(), u"Print (3)"_s);
  screen->chooseStudent(u"s2"_s);
  ASSERT_EQ(screen->shown().size(), 1u);
  EXPECT_EQ(screen->shown().front()["student_name"], "Bilal Khan");
  screen->chooseStudent(u"s9"_s);
  settle();
  EXPECT_EQ(note(), u"That student has no ticket for this exam."_s);
  EXPECT_TRUE(printButton()->isEnabled());
  test::run(screen->print());
  EXPECT_EQ(lastSnack(), u"Nothing to print"_s);
  EXPECT_TRUE(fakes.printing->printed.empty());

  screen->pickExam(academic::ExamChoice{J(R"({"id": "e2"})"), u"e2"_s, u"Unit Test"_s});
  settle();
  screen->chooseStudent(QString());
  settle();
  EXPECT_EQ(note(), u"This section has no students enrolled."_s);
}

// A failed read says what went wrong in the tickets' place; the next exam's tickets replace it.
TEST_F(Tickets, AFailedReadIsToldUntilAnotherExamLoads) {
  screen->pickExam(academic::ExamChoice{J(R"({"id": "e3"})"), u"e3"_s, u"Term 1"_s});
  settle();
  QLabel *failure = screen->findChild<QLabel *>(u"loadError"_s);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->isVisibleTo(screen));
  EXPECT_EQ(failure->text(), u"Couldn't build the hall tickets: The datesheet is locked."_s);
  EXPECT_TRUE(screen->shown().empty());
  screen->pickExam(academic::ExamChoice{J(R"({"id": "e1"})"), u"e1"_s, u"Half Yearly"_s});
  settle();
  EXPECT_FALSE(failure->isVisibleTo(screen));
  EXPECT_EQ(screen->shown().size(), 3u);
}

TEST_F(Tickets, PrintingFetchesEachPhotoAddressOnceAndNamesTheJob) {
  screen->pickExam(academic::ExamChoice{J(R"({"id": "e1"})"), u"e1"_s, u"Half Yearly"_s});
  settle();
  settle();
  test::run(screen->print());
  settle();
  EXPECT_EQ(fetched.count(u"https://photos.example/a.png"_s), 1); // two tickets, one address; "null" none
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_EQ(fakes.printing->printed.front().second, u"Hall tickets · Half Yearly"_s);
  Pdf pdf(fakes.printing->printed.front().first);
  ASSERT_GE(pdf.doc.pageCount(), 1);
  const QString first = pdf.text(0);
  EXPECT_TRUE(first.contains(u"EXAMHALLTICKET"_s));
  EXPECT_TRUE(first.contains(u"School"_s)); // the membership's name
  EXPECT_TRUE(first.contains(u"SectionA"_s));
  EXPECT_TRUE(first.contains(u"21SEP2026"_s));
}

TEST(HallTicketPhotos, DataUrlsDecodeAndBadOnesAreLeftOut) {
  setPrintFetchForTest([](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
  const QString good = u"data:image/png;base64,"_s + QString::fromLatin1(png(Qt::red).toBase64());
  const std::vector<Json> tickets{Json{{"photo_url", ss(good)}}, Json{{"photo_url", "data:image/png;base64,@@not base64"}},
                                  Json{{"photo_url", "data:text/plain;base64,aGVsbG8="}}, Json{{"photo_url", ""}}};
  const auto photos = test::run(HallTicketScreen::photos(tickets));
  EXPECT_EQ(photos.size(), 1);
  EXPECT_TRUE(photos.contains(good));
  setPrintFetchForTest({});
}

QByteArray encoded(QSize size, const char *format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).fillRect(QRect(QPoint(size.width() / 2 - 2, 0), QSize(4, size.height())), Qt::black);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST(HallTicketPhotos, ArriveCutToTheBoxAroundTheirCentreAtPrintSize) {
  const QSize print = ticketPhotoPixels();
  struct Case {
    QSize size;
    const char *format;
    QSize expected;
  } cases[] = {{{240, 288}, "JPEG", print},    // the box's shape, larger: scaled while decoded
               {{480, 300}, "JPEG", print},    // wide: the sides cut off
               {{300, 900}, "PNG", print},     // tall: top and bottom cut off
               {{70, 84}, "PNG", {70, 84}},    // smaller than print size: its own pixels
               {{100, 100}, "JPEG", {83, 100}}};
  QHash<QString, QByteArray> served;
  QStringList urls;
  for (const Case &c : cases) {
    const QByteArray bytes = encoded(c.size, c.format);
    const QString url = urls.size() % 2 ? u"https://photos.example/"_s + QString::number(urls.size())
                                        : u"data:image/x;base64,"_s + QString::fromLatin1(bytes.toBase64());
    served.insert(url, bytes);
    urls << url;
  }
  setPrintFetchForTest([&](QUrl url) -> QCoro::Task<std::optional<QByteArray>> { co_return served.value(url.toString()); });
  std::vector<Json> tickets;
  for (const QString &url : urls) tickets.push_back(Json{{"photo_url", ss(url)}});
  const auto photos = test::run(HallTicketScreen::photos(tickets));
  setPrintFetchForTest({});
  for (qsizetype i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(photos.contains(urls[i]));
    const QImage photo = photos[urls[i]];
    EXPECT_NEAR(photo.width(), cases[i].expected.width(), 1);
    EXPECT_NEAR(photo.height(), cases[i].expected.height(), 1);
    // the black stripe down the middle stays in the middle
    EXPECT_LT(qGray(photo.pixel(photo.width() / 2, photo.height() / 2)), 100);
    EXPECT_GT(qGray(photo.pixel(2, photo.height() / 2)), 200);
    EXPECT_EQ(ticketPhoto(photo).size(), photo.size()); // nothing left to cut or scale
  }
}

QByteArray document(const std::vector<Json> &tickets, HallTicketDocument doc) {
  return renderPrintPdf({hallTicketSection(tickets, doc)}, std::nullopt, std::nullopt, false, builtInTheme());
}

TEST(HallTicketDocument, TemplatesDifferInTheirCaptionsAndBand) {
  const Json ticket = J(R"({"student_name": "Asha", "instructions": "1. Bring a pen.\n2) Report early."})");
  Pdf branded(document({ticket}, {.branded = true, .schoolName = u"Kavrel School"_s}));
  Pdf classic(document({ticket}, {.branded = false, .schoolName = u"Kavrel School"_s}));
  const QString b = branded.text(0), c = classic.text(0);
  EXPECT_TRUE(b.contains(u"Invigilator'sSignature"_s));
  EXPECT_FALSE(c.contains(u"Invigilator'sSignature"_s));
  EXPECT_TRUE(b.contains(u"PLEASECHECKALLDETAILS"_s));
  EXPECT_FALSE(c.contains(u"PLEASECHECKALLDETAILS"_s));
  EXPECT_TRUE(b.contains(u"AuthorizedSignature&Seal"_s));
  EXPECT_TRUE(c.contains(u"KAVRELSCHOOL"_s));
  EXPECT_TRUE(b.contains(u"1.Bringapen.2.Reportearly."_s));
  EXPECT_TRUE(b.contains(u"Nodatesheetpublishedforthisexam."_s));
  EXPECT_TRUE(b.contains(u"PHOTO"_s)); // no photo: the empty box
  Pdf without(document({ticket}, {.schoolName = u"S"_s, .includeDateSheet = false}));
  EXPECT_FALSE(without.text(0).contains(u"Nodatesheet"_s));
}

TEST(HallTicketDocument, TicketsFlowDownThePagesAndBreakBetweenTheirParts) {
  std::vector<Json> tickets(5, J(R"({"student_name": "Asha"})"));
  Pdf pdf(document(tickets, {.gapMm = 10, .schoolName = u"S"_s}));
  EXPECT_GE(pdf.doc.pageCount(), 3);
  EXPECT_LE(pdf.doc.pageCount(), 4);
  int headings = 0;
  for (int p = 0; p < pdf.doc.pageCount(); ++p) headings += int(pdf.text(p).count(u"EXAMHALLTICKET"_s));
  EXPECT_EQ(headings, 5);

  // a ticket opens a page part with its frame's top and closes the part left behind
  QImage image(10, 10, QImage::Format_RGB32);
  PdfContext ctx{&image, builtInTheme()};
  const auto atoms = hallTicketPdf(tickets[0], true, std::nullopt, u"S"_s, true)->layout(ctx, 539);
  ASSERT_GE(atoms.size(), 5u);
  EXPECT_FALSE(atoms.front().repeat);
  EXPECT_TRUE(atoms.front().close);
  EXPECT_TRUE(atoms.back().repeat);
  EXPECT_FALSE(atoms.back().close);
}

// Three tickets on two pages, the second broken between them: two share a photo address, one
// has its own photo of another shape, one none; a long name wraps and a Devanagari one goes
// through the shaper.
std::vector<Json> pageTickets() {
  std::vector<Json> tickets;
  for (int i = 0; i < 3; ++i) {
    Json t = J(R"({"roll_no": "7", "admission_no": "ADM/2025/100007", "class_name": "Class 10", "section": "B",
      "exam": "Half Yearly Examination", "semester": "Term 1",
      "papers": [{"subject": "English", "paper_date": "2026-09-21", "start_time": "09:30:00", "end_time": "12:30:00",
                  "reporting_time": "09:00:00", "room": "Room 101"},
                 {"subject": "Computer Applications", "paper_date": "2026-09-22", "start_time": "13:30:00",
                  "end_time": "15:00:00", "room": "Room 102"}]})");
    t["hall_ticket_no"] = "HT2026-10000" + std::to_string(i);
    tickets.push_back(std::move(t));
  }
  tickets[0]["student_name"] = "Asha Rao";
  tickets[0]["guardian_name"] = "Ramesh Rao";
  tickets[0]["photo_url"] = "p1";
  tickets[1]["student_name"] = "Venkata Lakshmi Narasimha Subrahmanya Srinivasa Raghavendra Chakravarthy Iyengar";
  tickets[1]["photo_url"] = "p2";
  tickets[2]["student_name"] = "शर्मा आशा";
  tickets[2]["photo_url"] = "p1";
  tickets[2]["instructions"] = "Bring a pen.\nReport early.";
  return tickets;
}

HallTicketDocument pageDocument() {
  HallTicketDocument doc{.schoolName = u"Kavrel Demo School"_s};
  doc.photos.insert(u"p1"_s, QImage::fromData(png(Qt::darkBlue, {240, 288})));
  doc.photos.insert(u"p2"_s, QImage::fromData(png(Qt::darkGreen, {300, 200})));
  return doc;
}

// Each line of a page's text where it starts on the page, to a tenth of a point.
QStringList placedLines(QPdfDocument &doc, int page) {
  const QString all = doc.getAllText(page).text();
  QStringList out;
  qsizetype from = 0;
  for (const QString &line : all.split(u'\n')) {
    const QString text = line.endsWith(u'\r') ? line.chopped(1) : line;
    const QRectF at = doc.getSelectionAtIndex(page, int(from), int(text.size())).boundingRectangle();
    out << QString::asprintf("%.1f %.1f ", at.x(), at.y()) + text;
    from += line.size() + 1;
  }
  return out;
}

// The pages as they were printed before their drawing was made faster: any change to how the
// tickets are laid out or drawn must keep every line's text and place.
const char *const kPages[] = {R"(38.7 41.4 Kavrel Demo School
38.9 60.8 EXAM HALL TICKET
37.9 80.5 (ADMIT CARD)
460.1 50.2 HALL TICKET NO.
456.8 67.8 HT2026-100000
38.0 101.2 CANDIDATE'S NAME : Asha Rao
38.2 118.7 FATHER'S / GUARDIAN'S NAME : Ramesh Rao
38.2 136.2 ROLL NUMBER : 7
38.2 153.7 REGISTRATION NUMBER : ADM/2025/100007
38.0 171.2 COURSE / CLASS : Class 10
38.2 188.7 BRANCH / STREAM : Section B
38.2 206.1 EXAMINATION : Half Yearly Examination
37.9 223.7 SEMESTER / YEAR : Term 1
499.2 182.7 (Passport Size)
75.3 246.9 Subject Exam Date Exam Time Reporting Time Exam Center Code Exam Center
41.3 261.9 English 21 SEP 2026 09:30 AM – 12:30 PM 09:00 AM Room 101 Kavrel Demo School
41.0 276.9 Computer Applications 22 SEP 2026 01:30 PM – 03:00 PM — Room 102 Kavrel Demo School
37.8 296.2 IMPORTANT INSTRUCTIONS FOR CANDIDATES
38.1 306.6 1. Candidates must report at the exam center on or before the reporting time.
37.8 316.6 2. Carry this hall ticket along with a valid photo ID proof.
37.8 326.6 3. Mobile phones, smart watches and other electronic gadgets are strictly prohibited.
37.6 336.6 4. Follow all the instructions given by the invigilator.
37.9 346.6 5. No candidate will be allowed to leave the exam hall before the completion of the exam.
37.9 356.6 6. Any unfair means or misconduct will lead to disqualification.
412.5 301.2 FOR OFFICE USE ONLY
410.8 317.8 Verified By : ____________
422.8 333.2 Date : ____________
399.5 353.9 Authorized Signature & Seal
54.2 386.8 Candidate's Signature Invigilator's Signature Controller of Examinations
44.1 406.8 PLEASE CHECK ALL DETAILS CAREFULLY. IN CASE OF ANY DISCREPANCY, CONTACT THE EXAMINATION CELL IMMEDIATELY.
38.7 468.7 Kavrel Demo School
38.9 488.2 EXAM HALL TICKET
37.9 507.9 (ADMIT CARD)
460.1 477.5 HALL TICKET NO.
456.8 495.2 HT2026-100001
38.0 528.5 CANDIDATE'S NAME
168.1 544.9 :
173.8 528.5 Venkata Lakshmi Narasimha Subrahmanya Srinivasa Raghavendra
174.3 541.5 Chakravarthy Iyengar
38.2 559.0 FATHER'S / GUARDIAN'S NAME : —
38.2 576.5 ROLL NUMBER : 7
38.2 594.0 REGISTRATION NUMBER : ADM/2025/100007
38.0 611.5 COURSE / CLASS : Class 10
38.2 629.0 BRANCH / STREAM : Section B
38.2 646.5 EXAMINATION : Half Yearly Examination
37.9 664.0 SEMESTER / YEAR : Term 1
499.2 610.1 (Passport Size)
75.3 687.2 Subject Exam Date Exam Time Reporting Time Exam Center Code Exam Center
41.3 702.2 English 21 SEP 2026 09:30 AM – 12:30 PM 09:00 AM Room 101 Kavrel Demo School
41.0 717.2 Computer Applications 22 SEP 2026 01:30 PM – 03:00 PM — Room 102 Kavrel Demo School)",
R"(37.8 46.2 IMPORTANT INSTRUCTIONS FOR CANDIDATES
38.1 56.6 1. Candidates must report at the exam center on or before the reporting time.
37.8 66.6 2. Carry this hall ticket along with a valid photo ID proof.
37.8 76.6 3. Mobile phones, smart watches and other electronic gadgets are strictly prohibited.
37.6 86.6 4. Follow all the instructions given by the invigilator.
37.9 96.6 5. No candidate will be allowed to leave the exam hall before the completion of the exam.
37.9 106.6 6. Any unfair means or misconduct will lead to disqualification.
412.5 51.2 FOR OFFICE USE ONLY
410.8 67.8 Verified By : ____________
422.8 83.2 Date : ____________
399.5 103.9 Authorized Signature & Seal
54.2 136.8 Candidate's Signature Invigilator's Signature Controller of Examinations
44.1 156.8 PLEASE CHECK ALL DETAILS CAREFULLY. IN CASE OF ANY DISCREPANCY, CONTACT THE EXAMINATION CELL IMMEDIATELY.
38.7 218.7 Kavrel Demo School
38.9 238.2 EXAM HALL TICKET
37.9 257.9 (ADMIT CARD)
460.1 227.5 HALL TICKET NO.
456.8 245.2 HT2026-100002
38.0 275.7 CANDIDATE'S NAME : शमाआशा
38.2 295.0 FATHER'S / GUARDIAN'S NAME : —
38.2 312.5 ROLL NUMBER : 7
38.2 330.0 REGISTRATION NUMBER : ADM/2025/100007
38.0 347.5 COURSE / CLASS : Class 10
38.2 365.0 BRANCH / STREAM : Section B
38.2 382.5 EXAMINATION : Half Yearly Examination
37.9 400.0 SEMESTER / YEAR : Term 1
499.2 360.1 (Passport Size)
75.3 423.2 Subject Exam Date Exam Time Reporting Time Exam Center Code Exam Center
41.3 438.2 English 21 SEP 2026 09:30 AM – 12:30 PM 09:00 AM Room 101 Kavrel Demo School
41.0 453.2 Computer Applications 22 SEP 2026 01:30 PM – 03:00 PM — Room 102 Kavrel Demo School
37.8 472.5 IMPORTANT INSTRUCTIONS FOR CANDIDATES
38.1 483.1 1. Bring a pen.
37.8 492.9 2. Report early.
412.5 477.5 FOR OFFICE USE ONLY
410.8 494.2 Verified By : ____________
422.8 509.6 Date : ____________
399.5 530.2 Authorized Signature & Seal
54.2 563.2 Candidate's Signature Invigilator's Signature Controller of Examinations
44.1 583.2 PLEASE CHECK ALL DETAILS CAREFULLY. IN CASE OF ANY DISCREPANCY, CONTACT THE EXAMINATION CELL IMMEDIATELY.)"};

TEST(HallTicketDocument, PagesKeepEachLineAndPlaceAndEachPhotoOnce) {
  const QByteArray bytes = document(pageTickets(), pageDocument());
  Pdf pdf(bytes);
  ASSERT_EQ(pdf.doc.pageCount(), int(std::size(kPages)));
  for (int p = 0; p < pdf.doc.pageCount(); ++p) {
    const QStringList want = QString::fromUtf8(kPages[p]).split(u'\n');
    const QStringList got = placedLines(pdf.doc, p);
    ASSERT_EQ(got.size(), want.size()) << "page " << p;
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(ss(got[i]), ss(want[i])) << "page " << p << ", line " << i;
  }
  // two tickets share one photo address: the file holds that photo once
  EXPECT_EQ(bytes.count("/Subtype /Image"), 2);
}

TEST(HallTicketDocument, APhotoIsCutToTheBoxNeverStretched) {
  QImage wide(600, 200, QImage::Format_RGB32);
  wide.fill(Qt::green);
  const QImage cut = ticketPhoto(wide);
  EXPECT_NEAR(double(cut.width()) / cut.height(), 70.0 / 84.0, 0.02);
  EXPECT_LE(cut.width(), 210);
}

} // namespace
} // namespace kavrel::exams
