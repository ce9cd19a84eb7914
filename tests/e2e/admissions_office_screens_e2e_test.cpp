// The admissions office's campaigns, application fees, fee calculator and APAAR register
// against the stand-in's demo school.
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/admissions/admission_analytics_screen.h"
#include "features/admissions/admission_payments_screen.h"
#include "features/admissions/ai_usage_screen.h"
#include "features/admissions/apaar_screen.h"
#include "features/admissions/ar_common.h"
#include "features/admissions/campaigns_screen.h"
#include "features/admissions/catchment_screen.h"
#include "features/admissions/document_templates_screen.h"
#include "features/admissions/fee_estimator_screen.h"
#include "features/admissions/parent_live_classes_screen.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/print/print_button.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::admissions_records;

namespace {

// Signs in as the principal with fake plugins in place, so an exported file ends up in a list the
// tests can read. Each test opens a screen on the fixture's window, waits for its first read with
// waitUntil, then acts. test::run carries a screen's or client's task through to its end, whereas
// a click or a picker change only starts work, so those are followed by another wait.
class AdmissionsOfficeScreensE2e : public SignedInTest {
protected:
  // StandinTest's set-up is called directly and the sign-in made here, so the fixture picks the
  // account. The fakes go in before any screen exists. The last snack is cleared at the end
  // because tests compare its text, and one left from earlier could pass for the message awaited.
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
    clearLastSnack();
  }
  // Undoes this class's own set-up first and leaves the base's teardown for last, the reverse of
  // SetUp.
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // The window is the parent, so Qt deletes the screen with it and no test deletes one. The screen
  // comes back while its first read may still be running: wait for it to be idle or filled before
  // looking at its data.
  template <typename S> S *open() {
    auto *s = new S(&window);
    s->resize(window.size());
    s->show();
    return s;
  }
  // An export adds an entry to fakes.share->shared, and the tests read the file name from the last
  // one. They clear the list afterwards, so whatever is found later comes from a later export.
  test::FakePlugins fakes{};
};

// A campaign's leads are the register's enquiries tagged with it and its enrolled those of them
// enrolled, as the analytics count them; an enrolment moves its own campaign alone.
TEST_F(AdmissionsOfficeScreensE2e, ACampaignsFiguresAreTheRegistersTaggedEnquiries) {
  // Copies each campaign's {leads, enrolled} into a map keyed by name, the key the analytics rows
  // use too. Two campaigns of the same name would fold into one entry, so the size check below
  // also shows that the names differ.
  const auto figures = [](const std::vector<Json> &campaigns) {
    std::map<QString, std::pair<qint64, qint64>> out;
    for (const Json &c : campaigns) out[fieldText(c, "name")] = {c["leads"].get<qint64>(), c["enrolled"].get<qint64>()};
    return out;
  };
  auto *screen = open<CampaignsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->campaigns().empty(); }));
  // A copy by value: the reload after the enrolment renews the screen's list, and the old figures
  // are still needed for the comparison.
  const auto before = figures(screen->campaigns());
  ASSERT_EQ(before.size(), 4u);
  // Both tallies are keyed by campaign id. Reading a missing key with operator[] gives 0, so a
  // campaign with nobody enrolled is compared with 0 and needs no special case.
  std::map<QString, qint64> tagged, taggedEnrolled;
  QString reelsId, reelsEnquiry;
  for (const Json &c : screen->campaigns())
    if (fieldText(c, "name").startsWith(u"Instagram"_s)) reelsId = fieldText(c, "id");
  qint64 all = 0;
  ApiClient &office = app->session().client;
  // The tally is counted from the register itself, apart from the screen's figures. It asks for at
  // most 200 enquiries, so the demo register has to fit in one read for the counts to agree.
  for (const Json &a : ApiClient::items(test::run(office.fresh().get(u"/api/erp/admissions?limit=200"_s)))) {
    ++all;
    // An untagged enquiry counts towards the register's total and towards no campaign. At least
    // one is needed for the strict "leads < all" check below.
    if (fieldText(a, "campaign_id").isEmpty()) continue;
    ++tagged[fieldText(a, "campaign_id")];
    if (fieldText(a, "stage") == u"enrolled"_s) ++taggedEnrolled[fieldText(a, "campaign_id")];
    // Keeps the last Instagram enquiry that is not enrolled yet. One already enrolled would not
    // do, since enrolling it could not raise the figure by one.
    if (fieldText(a, "campaign_id") == reelsId && fieldText(a, "stage") != u"enrolled"_s) reelsEnquiry = fieldText(a, "id");
  }
  qint64 leads = 0;
  for (const Json &c : screen->campaigns()) {
    EXPECT_EQ(c["leads"].get<qint64>(), tagged[fieldText(c, "id")]) << fieldText(c, "name").toStdString();
    EXPECT_GT(c["leads"].get<qint64>(), 0) << fieldText(c, "name").toStdString();
    EXPECT_EQ(c["enrolled"].get<qint64>(), taggedEnrolled[fieldText(c, "id")]) << fieldText(c, "name").toStdString();
    leads += c["leads"].get<qint64>();
  }
  EXPECT_LT(leads, all); // no more leads than the register holds
  EXPECT_GT(before.at(u"Instagram and Facebook reels"_s).first, before.at(u"Ring road hoarding"_s).first);
  // the analytics name each campaign with the same figures
  auto *analytics = open<AdmissionAnalyticsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !analytics->busy() && analytics->report().contains("by_campaign"); }));
  for (const Json &row : analytics->report()["by_campaign"]) {
    EXPECT_EQ(row["enquiries"].get<qint64>(), before.at(fieldText(row, "key")).first) << fieldText(row, "key").toStdString();
    EXPECT_EQ(row["enrolled"].get<qint64>(), before.at(fieldText(row, "key")).second) << fieldText(row, "key").toStdString();
  }
  // The loop above would pass on an empty list or one short of a campaign; the count closes that
  // gap.
  EXPECT_EQ(analytics->report()["by_campaign"].size(), 4u);

  ASSERT_FALSE(reelsEnquiry.isEmpty());
  // The enrolment goes through the client and not through the screen, so the screen's figures are
  // old until reload() has run.
  test::run(office.post(u"/api/erp/admissions/"_s + reelsEnquiry + u"/enroll"_s, Json::object()));
  test::run(screen->reload());
  const auto after = figures(screen->campaigns());
  // Leads must stay put everywhere, as enrolling changes an enquiry's stage and not its campaign.
  // Enrolled rises by one for Instagram alone: 3 would become 4 there and stay 3 on any other
  // campaign.
  for (const auto &[name, was] : before) {
    const bool reels = name.startsWith(u"Instagram"_s);
    EXPECT_EQ(after.at(name).first, was.first) << name.toStdString();
    EXPECT_EQ(after.at(name).second, was.second + (reels ? 1 : 0)) << name.toStdString();
  }
}

TEST_F(AdmissionsOfficeScreensE2e, ACampaignCostTypedWithIndianGroupingIsSaved) {
  auto *screen = open<CampaignsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->campaigns().empty(); }));
  const size_t before = screen->campaigns().size();
  // edit() with no campaign opens an empty form, and its task lasts as long as the form is open.
  // It is held in "editing" and run to its end only after the save click; running it here would
  // wait on a form nobody has filled in.
  auto editing = screen->edit(std::nullopt);
  // A QPointer turns null when the form is deleted, so a closed form is not reached through a
  // stale pointer.
  QPointer<CampaignForm> form;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<CampaignForm *>()) != nullptr; }));
  form->nameField()->setText(u"Deccan Herald — April"_s);
  form->costField()->setText(u"1,50,000"_s);
  form->saveButton()->click();
  test::run(std::move(editing));
  EXPECT_EQ(lastSnack(), u"Campaign saved"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->campaigns().size() == before + 1; }));
  // The new campaign is expected at the front of the list.
  const Json saved = screen->campaigns().front();
  EXPECT_EQ(fieldText(saved, "name"), u"Deccan Herald — April"_s);
  // Compared as a JSON number: "1,50,000" must lose its commas and be sent as 150000. A string,
  // even "150000", would not be equal. The screen then groups it again as ₹1,50,000.00.
  EXPECT_EQ(saved["cost"], Json(150000));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"₹1,50,000.00"_s); }));

  // a cost in words stops the save with a sentence; the sheet keeps what was typed
  editing = screen->edit(saved);
  // Being found is not enough here: the first form may still be a child of the window after
  // closing, so the one wanted must also be visible.
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<CampaignForm *>()) != nullptr && form->isVisible(); }));
  form->costField()->setText(u"one lakh"_s);
  form->saveButton()->click();
  // The snack from the first save is still the last one, so the wait is for a different text and
  // not merely for some text.
  ASSERT_TRUE(waitUntil([&] { return !lastSnack().isEmpty() && lastSnack() != u"Campaign saved"_s; }));
  EXPECT_TRUE(lastSnack().startsWith(u"Cost"_s)) << lastSnack().toStdString();
  EXPECT_EQ(form->costField()->text(), u"one lakh"_s);
  // The refused save leaves the form open and its task waiting; closing the form lets the task end
  // in the next line.
  form->reject();
  test::run(std::move(editing));
}

TEST_F(AdmissionsOfficeScreensE2e, PaymentsListTheYearAndExportUnderThePeriodRead) {
  auto *screen = open<AdmissionPaymentsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  ASSERT_FALSE(screen->rows().empty());
  // Copied before setPeriod, because the exported file's name is checked against the period of the
  // first read.
  const QString from = screen->from(), to = screen->to();
  // Cancelled receipts stay in the list with their status and are not dropped from it.
  bool cancelledShown = false;
  for (const Json &r : screen->rows()) cancelledShown = cancelledShown || fieldText(r, "status") == u"cancelled"_s;
  EXPECT_TRUE(cancelledShown);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(receiptCount(int(screen->rows().size()))); }));

  // dates changed without "Show": the file still carries the period that was read
  screen->setPeriod(u"2020-01-01"_s, u"2020-01-31"_s);
  ASSERT_NE(screen->exportButton(), nullptr);
  test::run(screen->exportRows());
  ASSERT_FALSE(fakes.share->shared.empty());
  EXPECT_EQ(fakes.share->shared.back().fileName, u"admission-payments-"_s + from + u"-to-"_s + to + u".csv"_s);
  fakes.share->shared.clear();

  // "Show" reads the new period, which has nothing in it
  test::run(screen->reload());
  // Only after reload() do the rows and the file name follow the new dates: January 2020 gives no
  // rows and a name running from 2020-01-01 to 2020-01-31.
  EXPECT_TRUE(screen->rows().empty());
  EXPECT_EQ(screen->exportFileName(), u"admission-payments-2020-01-01-to-2020-01-31.csv"_s);
}

TEST_F(AdmissionsOfficeScreensE2e, AReceiptShowsItsFactsAndAmountInWords) {
  auto *screen = open<AdmissionPaymentsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->rows().empty(); }));
  const Json first = screen->rows().front();
  auto *receipt = new AdmissionReceipt(fieldText(first, "id"), &window);
  receipt->resize(500, 700);
  receipt->show();
  // The receipt is fetched by its id after the widget is made; until it arrives the value is not a
  // JSON object.
  ASSERT_TRUE(waitUntil([&] { return receipt->receipt().is_object(); }));
  EXPECT_FALSE(fieldText(receipt->receipt(), "kind_label").isEmpty());
  ASSERT_TRUE(waitUntil([&] { return shownTexts(receipt).contains(u"Admission receipt"_s); }));
  EXPECT_TRUE(shownTexts(receipt).contains(u"For the child"_s));

  // An id the service does not know must end in the error state with a sentence, not in an empty
  // receipt.
  auto *missing = new AdmissionReceipt(u"no-such-payment"_s, &window);
  missing->show();
  ASSERT_TRUE(waitUntil([&] { return missing->state() == LoadingScreen::State::error; }));
  EXPECT_TRUE(shownTexts(missing).contains(u"This receipt could not be found."_s));
}

TEST_F(AdmissionsOfficeScreensE2e, FeeCalculatorSendsOnlyTheCategoriesItShows) {
  auto *screen = open<FeeEstimatorScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Choose a class to see its fees."_s); }));
  EXPECT_FALSE(screen->printButton()->isVisibleTo(screen));
  auto *klass = screen->findChild<KvPicker *>(u"estimateClass"_s);
  ASSERT_NE(klass, nullptr);
  ASSERT_GT(klass->combo()->count(), 0);
  // The picker keeps the class's value in the item data, apart from the text it shows, and that
  // value is what chooseClass takes.
  const QString firstClass = klass->combo()->itemData(0).toString();
  screen->chooseClass(firstClass);
  ASSERT_TRUE(waitUntil([&] { return screen->estimate().has_value(); }));
  EXPECT_TRUE(waitUntil([&] { return screen->printButton()->isVisibleTo(screen); }));
  const QStringList offered = offeredCategories(*screen->estimate());
  ASSERT_TRUE(offered.contains(u"transport"_s));
  // The total without transport is taken before the click; the chip has worked once a new estimate
  // comes out higher.
  const double without = asNum((*screen->estimate())["first_year_total"]);
  QPushButton *chip = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (chip = screen->findChild<QPushButton *>(u"categoryChip_transport"_s)) != nullptr; }));
  chip->click();
  ASSERT_TRUE(waitUntil([&] { return asNum((*screen->estimate())["first_year_total"]) > without; }));

  // another class: the transport chip went with the old estimate, so transport is not sent
  const QString secondClass = klass->combo()->count() > 1 ? klass->combo()->itemData(1).toString() : firstClass;
  screen->chooseClass(secondClass);
  // Checked before the new estimate is awaited: the choice is dropped as soon as the class
  // changes, so it cannot go out with the next request.
  EXPECT_TRUE(screen->included().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return screen->estimate().has_value(); }));
  for (const Json &l : (*screen->estimate())["lines"])
    if (fieldText(l, "category") == u"transport"_s) EXPECT_FALSE(l["included"].get<bool>());
}

TEST_F(AdmissionsOfficeScreensE2e, ApaarSavesOneStudentAndAnImportKeepsOtherTyping) {
  auto *screen = open<ApaarScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->students().empty(); }));
  EXPECT_TRUE(screen->exportButton()->isEnabled());
  const std::vector<Json> all = screen->students();
  // Both start as null JSON, and is_object() tells whether one has been found, so the first match
  // of each state is kept.
  Json missing, other;
  for (const Json &s : all) {
    if (fieldText(s, "state") == u"missing"_s && !missing.is_object()) missing = s;
    else if (fieldText(s, "state") == u"ok"_s && !other.is_object()) other = s;
  }
  ASSERT_TRUE(missing.is_object() && other.is_object());
  // a card's birth date as the service sent it
  for (const Json &s : all)
    if (const QString born = fieldText(s, "date_of_birth"); !born.isEmpty()) {
      const QString group = fieldText(s, "group");
      // The card's line is rebuilt as admission number, group and birth date, with "No class"
      // standing in for an empty group. The first student with a birth date is enough.
      const QString line = fieldText(s, "admission_no") + u" · "_s + (group.isEmpty() ? u"No class"_s : group) + u" · born "_s + born;
      EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(line); }))
          << line.toStdString() << " / " << shownTexts(screen).filter(u" · "_s).mid(0, 6).join(u" | "_s).toStdString();
      break;
    }

  // typing on one card, unsaved
  screen->idField(other)->setText(u"9999 8888 7777"_s);
  EXPECT_TRUE(screen->dirty(other));

  // one student saved with the digits in groups
  screen->idField(missing)->setText(u"1111-2222-3333 "_s);
  // Saves this student alone. The trailing space typed above is trimmed and the hyphens are kept,
  // so "1111-2222-3333 " is stored as "1111-2222-3333".
  test::run(screen->save(missing));
  EXPECT_EQ(lastSnack(), fieldText(missing, "name") + u": saved"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  for (const Json &s : screen->students())
    if (fieldText(s, "id") == fieldText(missing, "id")) {
      EXPECT_EQ(fieldText(s, "apaar"), u"1111-2222-3333"_s);
      EXPECT_EQ(fieldText(s, "state"), u"ok"_s);
    }

  // an import of a third student: the typing on the other card stays
  Json third;
  for (const Json &s : screen->students())
    if (fieldText(s, "id") != fieldText(other, "id") && fieldText(s, "id") != fieldText(missing, "id") && !third.is_object()) third = s;
  // Each imported row pairs an admission number with an ID. The preview leaves the import pending,
  // and commit() saves it and clears the pending state.
  test::run(screen->previewImport({{fieldText(third, "admission_no"), u"424242424242"_s}}));
  ASSERT_TRUE(screen->hasPendingImport());
  test::run(screen->commit());
  EXPECT_EQ(lastSnack(), u"APAAR IDs saved for 1 student"_s);
  EXPECT_FALSE(screen->hasPendingImport());
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  // The list has been refreshed by a save and an import since this was typed; the unsaved text
  // must come through both, spaces included.
  EXPECT_EQ(screen->idField(other)->text(), u"9999 8888 7777"_s);
  for (const Json &s : screen->students())
    if (fieldText(s, "id") == fieldText(third, "id")) EXPECT_EQ(fieldText(s, "apaar"), u"424242424242"_s);
}

TEST_F(AdmissionsOfficeScreensE2e, ApaarImportWithAProblemCannotBeSaved) {
  auto *screen = open<ApaarScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->students().empty(); }));
  test::run(screen->previewImport({{u"NOBODY-1"_s, u"123456789012"_s}}));
  ASSERT_TRUE(screen->hasPendingImport());
  QPushButton *save = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (save = screen->findChild<QPushButton *>(u"importCommit"_s)) != nullptr; }));
  // The save button is there but disabled: a single problem row, counted as "1 to fix", is enough
  // to hold back the import.
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"0 to save · 0 already match · 1 to fix in the file first"_s); }))
      << shownTexts(screen).join(u" | "_s).toStdString();
}

TEST_F(AdmissionsOfficeScreensE2e, AiUsageNamesTheSchoolsPeopleAndFollowsTheWindow) {
  auto *screen = open<AiUsageScreen>();
  // The names are waited for as well as the filled state, since the check below would find nobody
  // in an empty list.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled && !screen->names().isEmpty(); }));
  // the service's record of the school's calls: its tutor's answers, and nothing from a cache
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"AI Tutor answers"_s); }));
  const QStringList shown = shownTexts(screen);
  EXPECT_TRUE(shown.contains(u"0%"_s)) << shown.join(u" | "_s).toStdString();
  bool named = false;
  for (const auto &[name, role] : screen->names()) named = named || shown.contains(name);
  EXPECT_TRUE(named) << shown.join(u" | "_s).toStdString();
  screen->setDays(90);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  EXPECT_EQ(screen->days(), 90);
}

TEST_F(AdmissionsOfficeScreensE2e, AnalyticsCountTheYearsEnquiriesAndExportABreakdown) {
  auto *screen = open<AdmissionAnalyticsScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  const Json &total = screen->report()["total"];
  ASSERT_GT(asNum(total["enquiries"]), 0);
  const std::vector<ConversionTable> tables = conversionTables(screen->report());
  // The tables are picked by position, so a change in the order conversionTables returns them
  // changes what is checked. The one at index 1 is left out and may be empty.
  for (const ConversionTable &t : {tables[0], tables[2], tables[3]}) EXPECT_FALSE(t.rows.empty()) << t.title.toStdString();
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Walk-in"_s); }));
  QPushButton *exp = screen->findChild<QPushButton *>(u"tableExport"_s);
  ASSERT_NE(exp, nullptr);
  exp->click();
  ASSERT_TRUE(waitUntil([&] { return !fakes.share->shared.empty(); }));
  EXPECT_EQ(fakes.share->shared.back().fileName, u"admissions-by-by-source.csv"_s);
  fakes.share->shared.clear();
}

TEST_F(AdmissionsOfficeScreensE2e, DocumentTemplatesPreviewTheirProblemsAndSaveAVersion) {
  auto *screen = open<DocumentTemplatesScreen>();
  ASSERT_TRUE(waitUntil([&] { return screen->layoutLoaded() && screen->preview().has_value(); }));
  EXPECT_EQ(screen->chosenType(), u"bonafide"_s);
  ASSERT_TRUE(screen->selectedId().has_value());
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).join(u' ').contains(u"were issued from version 2"_s); }));

  // a placeholder the document does not have comes back as a problem
  using Tab = DocumentTemplatesScreen::Tab;
  // The text has a misspelt variable and an {{#if}} with no closing tag. Two problems are
  // expected, the variable first.
  screen->editor(Tab::body)->setPlainText(u"Dear {{student.nmae}}, {{#if student.remarks}}"_s);
  EXPECT_TRUE(screen->previewTimer()->isActive());
  EXPECT_EQ(screen->previewTimer()->interval(), 700);
  // Typing only starts the 700 ms timer; the preview is rendered directly here so that the test
  // need not wait for it.
  test::run(screen->renderPreview());
  const QStringList problems = templateProblems(*screen->preview());
  ASSERT_EQ(problems.size(), 2);
  EXPECT_TRUE(problems[0].contains(u"student.nmae"_s));

  // with the paper tab open a variable goes into the body
  screen->setTab(Tab::paper);
  screen->insertVariable(u"student.name"_s);
  EXPECT_EQ(screen->tab(), Tab::body);
  EXPECT_TRUE(screen->editor(Tab::body)->toPlainText().endsWith(u"{{student.name}}"_s));

  // The faulty placeholders are still in the body, so problems in the preview do not stop a save.
  // Version 2 was the latest, which makes this one 3.
  test::run(screen->saveVersion());
  EXPECT_EQ(screen->savedMessage(), u"Saved as version 3. Documents already issued keep the layout they were issued with."_s);
  ASSERT_TRUE(waitUntil([&] { return screen->layoutLoaded(); }));
  EXPECT_TRUE(screen->editor(Tab::body)->toPlainText().endsWith(u"{{student.name}}"_s));

  // a new template is created, selected and loaded
  test::run(screen->createNamed(u"Bonafide — for visas"_s, true));
  ASSERT_TRUE(waitUntil([&] { return screen->layoutLoaded(); }));
  // True only when the template with the new name is also the selected one; being in the list is
  // not enough.
  bool found = false;
  for (const Json &t : screen->templates())
    if (fieldText(t, "name") == u"Bonafide — for visas"_s) found = fieldText(t, "id") == *screen->selectedId();
  EXPECT_TRUE(found);
}

TEST_F(AdmissionsOfficeScreensE2e, CatchmentNamesItsAreasAndReplaysTheMonths) {
  auto *screen = open<CatchmentScreen>();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  // the areas not named yet are named in batches, then the list is read again
  ASSERT_TRUE(waitUntil([&] { return !screen->naming() && screen->catchment()["pending"].empty(); }));
  bool placed = false, notFound = false;
  for (const Json &a : screen->catchment()["areas"]) {
    placed = placed || !fieldText(a, "place").isEmpty();
    // An area not looked up yet does not count as missing: it must have been looked up and not
    // found.
    notFound = notFound || (a["looked_up"].get<bool>() && !a["found"].get<bool>());
  }
  EXPECT_TRUE(placed);
  EXPECT_TRUE(notFound);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(screen).join(u' ').contains(u"Not found by the geocoder: Kengeri Satelite"_s); }));

  const int months = int(screen->months().size());
  ASSERT_GT(months, 1);
  screen->togglePlay();
  EXPECT_TRUE(screen->playing());
  EXPECT_EQ(screen->step(), 0);
  // The replay starts at step 0, so months - 1 ticks reach the last month. With four months the
  // steps run 0, 1, 2, 3, and one more tick stops the replay and clears the step.
  for (int i = 1; i < months; ++i) screen->tick();
  EXPECT_EQ(screen->step(), months - 1);
  screen->tick(); // back to the whole period
  EXPECT_FALSE(screen->playing());
  EXPECT_FALSE(screen->step().has_value());

  test::run(screen->exportAreas());
  ASSERT_FALSE(fakes.share->shared.empty());
  EXPECT_EQ(fakes.share->shared.back().fileName, screen->exportFileName());
  fakes.share->shared.clear();
}

// The same arrangement with a parent signed in, because these classes are read as the children's
// family sees them. No snack is cleared, as the test reads none.
class ParentLiveClassesE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("parent");
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  test::FakePlugins fakes{};
};

TEST_F(ParentLiveClassesE2e, TheChildrensClassesAreListedAndAQuietReadKeepsThem) {
  auto *screen = new ParentLiveClassesScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  ASSERT_FALSE(screen->classes().empty());
  EXPECT_TRUE(screen->pollTimer()->isActive());
  EXPECT_EQ(screen->pollTimer()->interval(), 30000);
  const size_t before = screen->classes().size();
  // The poll is called directly so as not to wait out the 30 second timer. Afterwards the screen
  // must be filled and idle with as many classes as before.
  test::run(screen->poll());
  EXPECT_FALSE(screen->busy());
  EXPECT_EQ(screen->classes().size(), before);
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
}

} // namespace
