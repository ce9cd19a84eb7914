// The office issues a bonafide certificate against the stand-in: the server numbers it, and the
// next Submit for the same student stops at it, naming the new number as the earlier certificate.
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "core/records/dataset_view.h"
#include "features/certificates/certificate_issue_screen.h"
#include "features/certificates/register_certificates.h"
#include "features/certificates/certificate_tools.h"
#include "features/certificates/family_certificates_screen.h"
#include "features/certificates/family_documents_screen.h"
#include "features/common/kv_controls.h"
#include "features/common/card_list.h"
#include "features/common/kpi.h"
#include "features/records/dataset_detail.h"
#include "features/records/dataset_screen.h"
#include "features/shell/module_builder.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Fixture for the office's side: the base supplies window, app and client, and SetUp adds fake
// plugins, the registered certificate screens and a principal's session, so a test can build a
// screen on window at once.
class CertificatesE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The fakes are in place before sign-in and before a test builds a screen. The member keeps
    // them until the fixture object is destroyed, which is after TearDown has reset Plugins.
    fakes = test::installFakePlugins();
    certificates::registerCertificateScreens();
    signIn("principal", true);
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early but TearDown still runs, so a sheet may be open
    // here. Sheets are closed first, while the plugins and the base fixture are still up; closing
    // them later would run their code after both were torn down.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<BottomSheet *>(w)) w->close();
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  test::FakePlugins fakes;
};

} // namespace

// The number cut out of the first success message ties the two halves together: the second attempt
// must stop at exactly that number, not at a certificate the student held before.
TEST_F(CertificatesE2e, AnEarlierCertificateStopsTheIssueAndTheNewNumberIsFoundNextTime) {
  auto *screen = new CertificateIssueScreen(u"bonafide"_s, &window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_FALSE(screen->people().empty());
  // the demo school's first student holds a bonafide certificate already
  screen->choosePerson(screen->people().front().id);
  // Choosing a person fills the form from the record; the date of birth stands for those prefilled
  // values, and the fields set below are the ones this test supplies itself.
  EXPECT_FALSE(screen->values().value(u"dob"_s).isEmpty());
  screen->setValue(u"issueDate"_s, isoDate(QDate::currentDate()));
  screen->setValue(u"referenceNo"_s, u"REF-E2E"_s);
  screen->setValue(u"purpose"_s, u"Bank account"_s);
  // A roll number from the record is kept; one is put in just when the record left it blank.
  if (screen->values().value(u"rollNo"_s).isEmpty()) screen->setValue(u"rollNo"_s, u"1"_s);
  test::run(screen->issue());
  // a student with a seeded certificate is stopped first; "Issue another anyway" goes on
  if (screen->duplicate()) {
    // ASSERT is not needed for the dereference, as the enclosing test of duplicate() has already
    // shown that it holds a row.
    EXPECT_TRUE(fieldText(*screen->duplicate(), "certificate_no").startsWith(u"BON-"_s));
    test::run(screen->issue(true));
  }
  // The preview sheet is the sign that the issue went through. On failure the last snack is
  // printed, since it carries the screen's own message.
  ASSERT_TRUE(screen->previewSheet()) << qPrintable(lastSnack());
  const QString snack = lastSnack();
  ASSERT_TRUE(snack.startsWith(u"Certificate BON-"_s) && snack.endsWith(u" issued"_s)) << qPrintable(snack);
  // "Certificate " is 12 characters and " issued" is 7, so the number is what lies between.
  // "Certificate BON-7 issued" has 24 characters, and mid(12, 5) gives "BON-7". The check above
  // guarantees both ends, so a change of wording must change these lengths too.
  const QString issued = snack.mid(12, snack.size() - 12 - 7);
  screen->previewSheet()->close();

  // the register now holds the new number, and the screen names it as the earlier certificate
  test::run(screen->issue());
  // issue() was called without true, so it has to stop at the earlier certificate instead of
  // making another.
  ASSERT_TRUE(screen->duplicate());
  EXPECT_EQ(fieldText(*screen->duplicate(), "certificate_no"), issued);
  // The notice is polled, because the record behind duplicate() can be set before the label is
  // drawn. Both the opening words and the number must be in the same text.
  EXPECT_TRUE(waitUntil([&] {
    for (const QString &t : shownTexts(screen))
      if (t.startsWith(u"Duplicate certificate."_s) && t.contains(issued)) return true;
    return false;
  }));
}

// The register lists the demo school's certificates; revoking an issued one through its detail
// sheet sends the reason, and the reloaded list shows the row's new status from the server.
TEST_F(CertificatesE2e, TheRegisterRevokesAnIssuedCertificateAndShowsItsNewStatus) {
  // The screen is built through the module registry by role, path and title, so this also covers
  // the registration done in SetUp. An empty optional means that no builder answers for the path.
  std::optional<ScreenBuilder> build = moduleBuilderFor(u"principal"_s, u"/certificates"_s, u"Certificates"_s, {});
  ASSERT_TRUE(build);
  auto *screen = qobject_cast<records::DatasetScreen *>((*build)(&window));
  ASSERT_TRUE(screen);
  screen->setParent(&window);
  screen->resize(window.size());
  screen->show();
  // Waiting until hasMore() is false means that no further page is due, so rows will not be added
  // while the test picks one.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->rows().empty() && !screen->hasMore(); }));
  // The index counts in visibleRows(), the same numbering that is passed to openDetail() below; -1
  // stays if no row is issued and fails the check after the loop.
  int row = -1;
  for (int i = 0; i < int(screen->visibleRows().size()); ++i)
    if (fieldText(screen->visibleRows()[size_t(i)], "status") == u"issued") {
      row = i;
      break;
    }
  ASSERT_GE(row, 0);
  // The id is kept because the reload after revoking may move the row, which makes its index
  // useless for finding it again.
  const QString id = datasetRowId(screen->visibleRows()[size_t(row)]);
  screen->openDetail(row);
  records::DatasetDetailSheet *sheet = nullptr;
  // The sheet is looked up afresh on each poll and assigned inside the condition, so the pointer
  // is set and visible once the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<records::DatasetDetailSheet *>()) && sheet->isVisible(); }));
  QPushButton *revoke = nullptr;
  // The labels serve the failure message: if there is no Revoke button, it lists the buttons that
  // were there.
  QStringList labels;
  for (QPushButton *b : sheet->buttons()) {
    labels << b->text();
    if (b->text() == u"Revoke"_s) revoke = b;
  }
  ASSERT_TRUE(revoke) << qPrintable(labels.join(u", "_s));
  QTest::mouseClick(revoke, Qt::LeftButton);
  QDialog *dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = window.findChild<QDialog *>(u"revokeCertificateDialog"_s);
    return dialog && dialog->isVisible();
  }));
  dialog->findChild<QPlainTextEdit *>(u"revokeReason"_s)->setPlainText(u"Issued to the wrong student"_s);
  QTest::mouseClick(dialog->findChild<QPushButton *>(u"revokeButton"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Certificate revoked"_s; }));
  ASSERT_TRUE(waitUntil([&] {
    // The rows are fetched again on each poll and matched by id. While the screen is busy the
    // answer is false, so an old list cannot end the wait; if the row never comes back the wait
    // runs out.
    const std::vector<Json> rows = screen->visibleRows();
    for (const Json &r : rows)
      if (datasetRowId(r) == id) return !screen->busy() && fieldText(r, "status") == u"revoked";
    return false;
  }));
}

// A class-wide run issues one certificate per student through the stand-in; a second run for
// the same class and kind sends nothing, since every student holds one already.
TEST_F(CertificatesE2e, BulkIssueGivesEachStudentOneCertificateAndARepeatRunSkipsThemAll) {
  // Plays one whole pass through the dialog and returns its count line. A lambda that returns a
  // value cannot use ASSERT, so a missing dialog is recorded with EXPECT and answered with an
  // empty string, which the first caller checks.
  auto run = [&](int classIndex) {
    // The task is held, not run to its end here, because it finishes after the dialog has been
    // answered and the dialog is answered further down.
    auto task = bulkIssueCertificates(&window, app->session().api, Json::object());
    QDialog *d = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (d = window.findChild<QDialog *>(u"bulkIssueDialog"_s)) && d->isVisible(); }));
    if (!d) return QString();
    auto *klass = d->findChild<QComboBox *>(u"bulkClass"_s);
    EXPECT_GT(klass->count(), classIndex);
    klass->setCurrentIndex(classIndex);
    auto *kind = d->findChild<QComboBox *>(u"bulkKind"_s);
    // The kind is found by its data value, so the order and wording of the entries do not matter.
    kind->setCurrentIndex(kind->findData(u"migration"_s));
    // The line is read after class and kind are chosen and before the click, while the dialog
    // still shows the count for that choice.
    const QString line = d->findChild<QLabel *>(u"bulkCount"_s)->text();
    // Without clearing, the message of an earlier pass could be taken for this one's.
    clearLastSnack();
    QTest::mouseClick(d->findChild<QPushButton *>(u"bulkIssue"_s), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return task.isReady(); }));
    return line;
  };
  const QString line = run(0);
  ASSERT_FALSE(line.isEmpty());
  // The count is the first word of the line: "5 students" gives 5. A line that does not start with
  // a number gives 0 and fails the next check.
  const int count = line.section(u' ', 0, 0).toInt();
  ASSERT_GT(count, 0) << qPrintable(line);
  EXPECT_EQ(lastSnack(), QString::number(count) + (count == 1 ? u" certificate issued"_s : u" certificates issued"_s));
  // The same class again, with the kind fixed inside the lambda. The returned line is not needed;
  // the message is the proof that nothing was left to issue.
  run(0);
  EXPECT_EQ(lastSnack(), u"Every student in that class already has a Migration Certificate."_s);
}

// The parent's counterpart of the fixture above. It registers no certificate screens, as its test
// constructs the family screens directly.
class FamilyCertificatesE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("parent");
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<BottomSheet *>(w)) w->close();
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  test::FakePlugins fakes;
};

// A parent asks for a certificate; the reloaded list shows the request as "Requested", and the
// documents screen lists the child's issued certificate beside the family's own papers.
TEST_F(FamilyCertificatesE2e, AParentsRequestShowsInTheListAsRequested) {
  auto *screen = new FamilyCertificatesScreen(false, &window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_FALSE(screen->children().isEmpty());
  int pending = 0;
  // Each comparison adds 1 or 0, so this counts the requests already waiting. The demo data may
  // hold some, which is why the test compares with this number and not with a fixed one.
  for (const Json &r : screen->rows()) pending += fieldText(r, "status") == u"pending";
  // request() opens a sheet and ends after it is answered, so the task is kept and its end is
  // awaited after the click.
  auto ask = screen->request();
  CertificateRequestSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.window()->findChild<CertificateRequestSheet *>()) && sheet->isVisible(); }));
  sheet->findChild<QLineEdit *>(u"requestPurpose"_s)->setText(u"Scholarship form"_s);
  QTest::mouseClick(sheet->findChild<QPushButton *>(u"sendRequest"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return ask.isReady(); }));
  EXPECT_EQ(lastSnack(), u"Request sent. The office will issue it or tell you why not."_s);
  // The request being sent does not mean the list is up to date; the rows are counted once the
  // screen is idle again.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  int after = 0;
  for (const Json &r : screen->rows()) after += fieldText(r, "status") == u"pending";
  EXPECT_EQ(after, pending + 1);
  bool shown = false;
  // One chip with this label is enough. That the request is new is shown by the count above, while
  // this checks that the pending status is worded "Requested".
  for (KvChip *chip : screen->findChildren<KvChip *>()) shown = shown || chip->label() == u"Requested"_s;
  EXPECT_TRUE(shown);

  auto *documents = new FamilyDocumentsScreen(&window);
  documents->resize(1280, 800);
  documents->show();
  ASSERT_TRUE(waitUntil([&] { return documents->state() == LoadingScreen::State::filled && !documents->busy(); }));
  bool certificate = false;
  for (const FamilyEntry &e : documents->shown()) certificate = certificate || e.certificate();
  EXPECT_TRUE(certificate);
}

// The office issuing the kind a parent asked for settles that request: the register, its summary
// and the parent's list hold one certificate, issued; a request of another kind still waits, and
// the certificate names the class once.
TEST_F(CertificatesE2e, IssuingTheKindAParentAskedForSettlesTheRequest) {
  // The request is made and settled through the service's own paths, switching the client between
  // parent and principal, so each side's view is read with that side's rights.
  enterDemoSchool("parent");
  const Json child = test::run(client->fresh().get(u"/api/erp/guardians/me"_s))["children"][0];
  const QString id = qs(child["id"]), base = u"/api/erp/guardians/me/children/"_s + id + u"/certificates"_s;
  QHash<QString, QString> asked; // kind -> the request's id
  // Two kinds are asked for. The bonafide one is to be settled; the character one is the control
  // that must still be pending at the end.
  for (const char *kind : {"bonafide", "character"})
    asked.insert(QString::fromLatin1(kind),
                 qs(test::run(client->post(base + u"/request"_s, Json{{"cert_type", kind}, {"purpose", "Scholarship form"}}))["id"]));
  // the rows of the child's of a kind, and the one with the id
  const auto count = [&](const std::vector<Json> &rows, const char *kind) {
    return std::count_if(rows.begin(), rows.end(), [&](const Json &c) { return qs(c["student_id"]) == id && c["cert_type"] == kind; });
  };
  // An id that is not in the list gives an empty object, which has no status.
  const auto byId = [](const std::vector<Json> &rows, const QString &want) {
    for (const Json &c : rows)
      if (qs(c["id"]) == want) return c;
    return Json::object();
  };
  // Taken after both requests, so they are already among these rows; an equal count later means
  // the request's row was settled, not joined by a second one.
  const auto familyBefore = ApiClient::items(test::run(client->fresh().get(base + u"?requests=true"_s)));

  enterDemoSchool("principal");
  const Json before = test::run(client->fresh().get(u"/api/erp/certificates/summary"_s));
  const auto registerBefore = ApiClient::items(test::run(client->fresh().get(u"/api/erp/certificates?limit=100"_s)));
  // The body names no request and no purpose. The service has to find the waiting request by
  // student and kind, and the purpose checked below can come from nowhere but that request.
  const Json made = test::run(client->post(u"/api/erp/certificates"_s,
                                           Json{{"cert_type", "bonafide"}, {"student_id", ss(id)}, {"student_name", child["name"]},
                                                {"adm_no", child["admission_no"]}, {"class_section", "Class 1 - A"}, {"status", "issued"}}));
  EXPECT_EQ(qs(made["id"]), asked.value(u"bonafide"_s));
  const Json after = test::run(client->fresh().get(u"/api/erp/certificates/summary"_s));
  // One row moves from pending to issued, so with 4 pending and 10 issued before, 3 and 11 are
  // expected, and the total stays as it was.
  EXPECT_EQ(after["pending"].get<qint64>(), before["pending"].get<qint64>() - 1);
  EXPECT_EQ(after["issued"].get<qint64>(), before["issued"].get<qint64>() + 1);
  EXPECT_EQ(after["total"], before["total"]);
  const auto registerRows = ApiClient::items(test::run(client->fresh().get(u"/api/erp/certificates?limit=100"_s)));
  EXPECT_EQ(count(registerRows, "bonafide"), count(registerBefore, "bonafide"));
  const Json settled = byId(registerRows, asked.value(u"bonafide"_s));
  EXPECT_EQ(settled["status"], "issued");
  EXPECT_EQ(settled["purpose"], "Scholarship form");
  EXPECT_FALSE(qs(settled["certificate_no"]).isEmpty());
  EXPECT_EQ(byId(registerRows, asked.value(u"character"_s))["status"], "pending");

  enterDemoSchool("parent");
  const auto family = ApiClient::items(test::run(client->fresh().get(base + u"?requests=true"_s)));
  EXPECT_EQ(count(family, "bonafide"), count(familyBefore, "bonafide"));
  EXPECT_EQ(byId(family, asked.value(u"bonafide"_s))["status"], "issued");
  EXPECT_EQ(byId(family, asked.value(u"character"_s))["status"], "pending");
  // The class was sent as "Class 1 - A", already with the word in it. The document must use it as
  // it is, or the text would read "Class Class 1 - A".
  const QString html = qs(test::run(client->fresh().get(base + u"/"_s + qs(made["id"]) + u"/document"_s))["html"]);
  EXPECT_TRUE(html.contains(u"bonafide student of Class 1 - A of this school"_s)) << html.toStdString();
  EXPECT_FALSE(html.contains(u"Class Class"_s));
}
