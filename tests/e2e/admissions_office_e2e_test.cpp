// The admissions office against the stand-in: the document register (its filter, another
// document, a paper checked in the vault showing up as verified) and the number series (a
// refused and a saved format).
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "core/values/field_read.h"
#include "features/admissions/document_register_screen.h"
#include "features/common/card_list.h"
#include "features/admissions/numbering_screen.h"

#include <QLineEdit>
#include <QPointer>

#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;
using admissions_records::DocumentRegisterScreen;
using admissions_records::NumberingScreen;
using admissions_records::RuleEditor;

namespace {

class AdmissionsOfficeE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
  }
  static QStringList chipTexts(DocumentRegisterScreen *screen) {
    QStringList out;
    for (QPushButton *b : screen->findChildren<QPushButton *>(u"registerFilter"_s)) out << b->text();
    return out;
  }
};

TEST_F(AdmissionsOfficeE2e, FiltersDocumentsAndShowsAPaperCheckedInTheVault) {
  auto *screen = new DocumentRegisterScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  ASSERT_FALSE(screen->documentChoices().empty());
  ASSERT_FALSE(screen->sectionChoices().empty());
  const std::vector<Json> everyone = screen->shown();
  ASSERT_FALSE(everyone.empty());
  EXPECT_TRUE(chipTexts(screen).contains(u"All ("_s + QString::number(everyone.size()) + u")"_s)) << chipTexts(screen).join(u" | "_s).toStdString();
  EXPECT_TRUE(screen->excelButton()->isVisibleTo(screen));

  // the demo school's papers: some birth certificates verified, the rest missing
  screen->chooseFilter(u"verified"_s);
  ASSERT_FALSE(screen->shown().empty());
  // the rows are painted cards: the list's first card names the first student shown
  const auto firstCard = [&] {
    auto *list = screen->findChild<CardListView *>(u"registerList"_s);
    if (!list || !list->model() || list->model()->rowCount() == 0) return QString();
    return list->model()->index(0, 0).data(cardDataRole).value<CardData>().title;
  };
  ASSERT_TRUE(waitUntil([&] { return firstCard() == fieldText(screen->shown().front(), "name"); }));
  for (const Json &e : screen->shown()) EXPECT_EQ(fieldText(e, "state"), u"verified"_s);

  // the filter stays across another document; "To check" lists the Aadhaar cards not yet checked
  screen->chooseDocument(u"aadhaar"_s);
  screen->chooseFilter(u"pending"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  ASSERT_FALSE(screen->shown().empty());
  const QString student = fieldText(screen->shown().front(), "student_id");

  // the vault checks that card; back on the register it is verified
  ApiClient &client = app->session().client;
  const Json docs = test::run(client.get(u"/api/erp/students/"_s + student + u"/documents"_s));
  QString docId;
  for (const Json &d : ApiClient::items(docs))
    if (fieldText(d, "doc_type") == u"aadhaar"_s) docId = fieldText(d, "id");
  ASSERT_FALSE(docId.isEmpty());
  const Json body{{"status", "verified"}};
  test::run(client.patch(u"/api/erp/student-documents/"_s + docId, body));
  test::run(screen->reload());
  for (const Json &e : screen->shown()) EXPECT_NE(fieldText(e, "student_id"), student);
  screen->chooseFilter(u"verified"_s);
  bool found = false;
  for (const Json &e : screen->shown()) found = found || fieldText(e, "student_id") == student;
  EXPECT_TRUE(found);
}

TEST_F(AdmissionsOfficeE2e, NumberSeriesRefusesGoingBackAndSavesAFormat) {
  auto *screen = new NumberingScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->rules().empty(); }));
  // the series the service issues from: fee receipts first, then admission numbers
  const Json invoice = screen->rules().front();
  EXPECT_EQ(fieldText(invoice, "doc_type"), u"receipt"_s);
  ASSERT_EQ(screen->rules().size(), 2u);
  EXPECT_EQ(fieldText(screen->rules().back(), "doc_type"), u"admission"_s);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(fieldText(invoice, "preview")); }));
  const qint64 current = admissions_records::currentSeq(invoice);
  ASSERT_GT(current, 1);

  auto editing = screen->edit(invoice);
  QPointer<RuleEditor> sheet;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<RuleEditor *>()) != nullptr; }));
  // the server keeps numbers moving forward; its refusal stays in the sheet with what was typed
  sheet->field(u"next"_s)->setText(QString::number(current - 1));
  sheet->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !sheet->errorText().isEmpty(); }));
  EXPECT_EQ(sheet->errorText(), u"The next number can only move forward."_s);
  EXPECT_EQ(sheet->field(u"next"_s)->text(), QString::number(current - 1));

  sheet->field(u"prefix"_s)->setText(u"BILL"_s);
  sheet->field(u"next"_s)->setText(QString::number(current + 8));
  const QString sample = sheet->sample();
  sheet->saveButton()->click();
  test::run(std::move(editing));
  const QString expected = u"Fee receipt will next issue "_s + sample + u"."_s;
  EXPECT_EQ(screen->confirmation(), expected);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && fieldText(screen->rules().front(), "preview") == sample; }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(sample); }));
  const QStringList shown = shownTexts(screen);
  EXPECT_TRUE(shown.contains(sample)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(expected));
  EXPECT_TRUE(shown.contains(u"Set by this school"_s));
}

} // namespace
