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

Json J(const char *text) { return Json::parse(text); }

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

TEST(HallTicketDocument, APhotoIsCutToTheBoxNeverStretched) {
  QImage wide(600, 200, QImage::Format_RGB32);
  wide.fill(Qt::green);
  const QImage cut = ticketPhoto(wide);
  EXPECT_NEAR(double(cut.width()) / cut.height(), 70.0 / 84.0, 0.02);
  EXPECT_LE(cut.width(), 210);
}

} // namespace
} // namespace kavrel::exams
