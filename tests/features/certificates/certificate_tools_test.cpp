// The register's class-wide issue, its templates, letterhead and sample: who gets a certificate
// (never a second one of the same kind), what each request carries, how a run that stops
// part-way reads, and the sample document's escaping, placeholders and optional parts.
#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "features/certificates/certificate_tools.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using test::FakeTransport;
using test::Scripted;
using test::settle;

// The body is the dumped JSON, so a handler scripts a refusal such as 422 with a detail in the
// same way as a 200 with rows.
Scripted jsonCertificateTools(int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; }
// Keeps what stands before the first question mark, so "/api/erp/students?page=2" compares equal
// to "/api/erp/students" and the handlers can test for exact paths.
QString bareCertificateTools(const HttpRequest &r) { return FakeTransport::pathOf(r).section(u'?', 0, 0); }

// The section stays optional because std::nullopt, a student placed in no section, is a case of
// its own and differs from an id that no section has.
StudentRecord student(const char *id, const char *first, const char *adm, std::optional<QString> section) {
  StudentRecord s;
  s.id = QString::fromLatin1(id);
  s.firstName = QString::fromLatin1(first);
  s.admissionNo = QString::fromLatin1(adm);
  s.sectionId = section;
  return s;
}

// Ids here are numbers, while students carry their section id as a string; the label map has to
// bridge the two.
const std::vector<Json> kClasses{Json{{"id", 5}, {"name", "Class 5"}}, Json{{"id", 6}, {"name", "Class 6"}}};
// Section 99 points at class 404, which kClasses lacks, and has no name, so it tests the label
// with both halves missing. Section 62 gets no student in any test below and serves as the empty
// class.
const std::vector<Json> kSections{Json{{"id", 51}, {"class_id", 5}, {"name", "A"}},
                                  Json{{"id", 61}, {"class_id", 6}, {"name", "A"}},
                                  Json{{"id", 99}, {"class_id", 404}}, Json{{"id", 62}, {"class_id", 6}, {"name", "B"}}};

// Follows the real chain: labels come from classes and sections, holders from certificate rows,
// both narrow the students to targets, and a target becomes a request body.
TEST(BulkIssueRules, ClassMembershipGoesBySectionLabelAndHoldersAreSkipped) {
  const auto labels = sectionLabelsById(kClasses, kSections);
  EXPECT_EQ(labels.value(u"51"_s), u"Class 5 · A"_s);
  EXPECT_EQ(labels.value(u"99"_s), u" · "_s); // a section of no known class, without a name
  // Students 1, 2 and 6 sit in section 51. Student 3 has no section, 4 names an unknown one and 5
  // is in another class, so those three must drop out without being counted as holders.
  const std::vector<StudentRecord> students{student("1", "Asha", "A1", u"51"_s), student("2", "Bala", "", u"51"_s),
                                            student("3", "Chitra", "A3", std::nullopt),
                                            student("4", "Dev", "A4", u"77"_s), student("5", "Esha", "A5", u"61"_s),
                                            student("6", "Farid", "A6", u"51"_s)};
  // Only student 6 counts. Pending and revoked certificates leave a student free to get a new one,
  // and the verified row has no student_id, so it must add nothing, not even an empty id.
  const QSet<QString> holders =
      certificateHolders({Json{{"student_id", "6"}, {"status", "issued"}}, Json{{"student_id", "2"}, {"status", "pending"}},
                          Json{{"student_id", "1"}, {"status", "revoked"}}, Json{{"status", "verified"}}});
  EXPECT_EQ(holders, QSet<QString>({u"6"_s}));
  // Of the three students in Class 5 · A, number 6 is in the holder set: two targets remain, in
  // their original order, and alreadyHeld is 1.
  const BulkTargets t = bulkIssueTargets(students, labels, u"Class 5 · A"_s, holders);
  ASSERT_EQ(t.students.size(), 2u);
  EXPECT_EQ(t.students[0].id, u"1"_s);
  EXPECT_EQ(t.students[1].id, u"2"_s);
  EXPECT_EQ(t.alreadyHeld, 1);

  // Bala has an empty admission number. Comparing the whole object demands that adm_no be absent
  // then, not sent as an empty string.
  EXPECT_EQ(bulkCertificateBody(students[1], u"Class 5 · A"_s, u"study"_s),
            (Json{{"student_id", "2"}, {"student_name", "Bala"}, {"class_section", "Class 5 · A"}, {"cert_type", "study"},
                  {"status", "issued"}}));
  EXPECT_EQ(bulkCertificateBody(students[0], u"X"_s, u"fee"_s)["adm_no"], "A1");
}

TEST(BulkIssueRules, SentencesCountInTheSingularAndPlural) {
  EXPECT_EQ(bulkIssueLine(1, u"Class 5 · A"_s, u"Study Certificate"_s),
            u"1 student in Class 5 · A will each receive a Study Certificate."_s);
  // Zero takes the plural, as in "0 students".
  EXPECT_EQ(bulkIssueLine(0, u"C"_s, u"H"_s), u"0 students in C will each receive a H."_s);
  // The last argument is the error that stopped the run, and std::nullopt means it reached the
  // end. With an error the wording changes from "2 certificates issued" to "2 issued, then:" and
  // the server's words; the count of earlier holders follows in both forms.
  EXPECT_EQ(bulkIssueOutcome(1, 0, std::nullopt), u"1 certificate issued"_s);
  EXPECT_EQ(bulkIssueOutcome(4, 2, std::nullopt), u"4 certificates issued · 2 students already had one"_s);
  EXPECT_EQ(bulkIssueOutcome(2, 1, u"Server busy"_s), u"2 issued, then: Server busy · 1 student already had one"_s);
  // mid(8) returns everything from index 8 on, so this fixes the last four kinds, their order and
  // the list's length of twelve. A kind added to the end needs a change here.
  EXPECT_EQ(certificateMenuKinds().mid(8), QStringList({u"attendance"_s, u"insurance"_s, u"experience"_s, u"salary"_s}));
}

// Drives the real dialog against a scripted register. The handler captures this and reads held and
// postsBeforeFailure when a request arrives, so a test may set them after SetUp, and again between
// runs.
struct BulkIssueRun : ::testing::Test {
  test::ScopedWindow sw;
  // Must stay below sw: members are built in declaration order, and this one is constructed from
  // sw.client.
  KavrelApi api{sw.client};
  Json held = Json::array();
  // How many certificate POSTs succeed before the refusals start. The default lies far above the
  // six students, so a test that leaves it alone meets no refusal.
  int postsBeforeFailure = 1000;

  void SetUp() override {
    // Cleared here and in TearDown so that lists cached by one test cannot answer in place of
    // another test's handler.
    ErpApi::clearCache();
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    // The old handler is copied before it is replaced. Calling sw.fake->handler from inside the
    // new one would call itself without end.
    const auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      const QString path = bareCertificateTools(r);
      if (path == u"/api/erp/classes")
        return jsonCertificateTools(200, {{"items", Json::array({kClasses[0], kClasses[1]})}});
      if (path == u"/api/erp/sections")
        return jsonCertificateTools(200, {{"items", Json(kSections)}});
      if (path == u"/api/erp/students") {
        Json rows = Json::array();
        // Students 1 to 5 go to section 51 and student 6 to section 61, so Class 5 · A has five,
        // Class 6 · A has one and Class 6 · B has none.
        for (int i = 1; i <= 6; ++i)
          rows.push_back(Json{{"id", std::to_string(i)}, {"first_name", "S" + std::to_string(i)},
                              {"admission_no", "A" + std::to_string(i)}, {"section_id", i == 6 ? "61" : "51"}});
        return jsonCertificateTools(200, {{"items", rows}});
      }
      // The same path serves reading and issuing, so the method has to be checked as well. The
      // rows come back whatever the query string says.
      if (path == u"/api/erp/certificates" && r.method == "GET") return jsonCertificateTools(200, {{"items", held}});
      if (path == u"/api/erp/certificates" && r.method == "POST") {
        // The counter is compared before it is lowered: starting at 2, the first two POSTs see 2
        // and 1 and pass, the third sees 0 and is refused. It then stays below zero, so later
        // POSTs are refused too.
        if (postsBeforeFailure-- <= 0) return jsonCertificateTools(422, {{"detail", "Register is closed for the day."}});
        return jsonCertificateTools(201, {{"certificate_no", "X"}});
      }
      return base(r);
    };
  }
  // A failed assertion can leave a dialog open. Rejecting it and turning the event loop lets
  // pending work finish while the window and the api still exist.
  void TearDown() override {
    for (QDialog *d : sw.window.findChildren<QDialog *>()) d->reject();
    settle(2);
    ErpApi::clearCache();
  }
  // The dialog may take some turns of the event loop to appear, so this polls up to 20 times and
  // returns null if it stays away. The visibility check keeps a closed dialog of an earlier run
  // from being taken for the new one.
  QDialog *dialog() {
    for (int i = 0; i < 20; ++i) {
      if (auto *d = sw.window.findChild<QDialog *>(u"bulkIssueDialog"_s); d && d->isVisible()) return d;
      settle(1);
    }
    return nullptr;
  }
  // Reads the transport's request log, so a POST that was refused is in the list too, in the order
  // sent.
  std::vector<Json> posted() const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (bareCertificateTools(r) == u"/api/erp/certificates" && r.method == "POST") out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
};

TEST_F(BulkIssueRun, SkipsHoldersStopsAtTheFirstRefusalAndSaysHowFarItGot) {
  // Student 2 holds a study certificate, so the run has to be switched to that kind; the dialog
  // opens on bonafide.
  held = Json::array({Json{{"student_id", "2"}, {"status", "issued"}, {"cert_type", "study"}}});
  postsBeforeFailure = 2;
  // The call returns while the dialog is still open. The task is kept so that the end of the run
  // can be checked below.
  auto task = bulkIssueCertificates(&sw.window, api, Json::object());
  QDialog *d = dialog();
  ASSERT_TRUE(d);
  auto *klass = d->findChild<QComboBox *>(u"bulkClass"_s);
  auto *kind = d->findChild<QComboBox *>(u"bulkKind"_s);
  auto *count = d->findChild<QLabel *>(u"bulkCount"_s);
  // No class is preselected, and the count line stays hidden until there is a class to count.
  EXPECT_EQ(klass->currentIndex(), -1);
  EXPECT_EQ(kind->currentData().toString(), u"bonafide"_s);
  EXPECT_TRUE(count->isHidden());
  klass->setCurrentIndex(klass->findText(u"Class 5 · A"_s));
  kind->setCurrentIndex(kind->findData(u"study"_s));
  // The line says five although student 2 will be skipped: it counts the class, and holders show
  // up only in the outcome.
  EXPECT_EQ(count->text(), u"5 students in Class 5 · A will each receive a Study Certificate."_s);
  d->findChild<QPushButton *>(u"bulkIssue"_s)->click();
  settle(10);
  EXPECT_TRUE(task.isReady());
  // students 1, 3 went through, 4 was refused, 5 was never sent; 2 holds one already
  const std::vector<Json> bodies = posted();
  // Three requests for two certificates: the refused third one is in the log, and the missing
  // fourth proves that the run stopped there.
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0]["student_id"], "1");
  EXPECT_EQ(bodies[1]["student_id"], "3");
  EXPECT_EQ(bodies[2]["student_id"], "4");
  EXPECT_EQ(bodies[0]["cert_type"], "study");
  // Both facts survive the stop: the two issued before the refusal and the one holder who was
  // skipped.
  EXPECT_EQ(lastSnack(), u"2 issued, then: Register is closed for the day. · 1 student already had one"_s);
}

// Three ways for a run to have nobody to serve. Each must finish with its own message.
TEST_F(BulkIssueRun, NoClassNoStudentsOrEveryoneServedSendNothing) {
  struct Case {
    const char *label; // none: no class chosen
    Json held;
    QString snack;
  };
  const Case cases[] = {{nullptr, Json::array(), u"Select a class."_s},
                        {"Class 6 · B", Json::array(), u"No students found in that class."_s},
                        {"Class 6 · A", Json::array({Json{{"student_id", "6"}, {"status", "verified"}}}),
                         u"Every student in that class already has a Bonafide Certificate."_s}};
  for (const Case &c : cases) {
    held = c.held;
    // Without this, a case that showed no message could pass on the one left by the case before.
    clearLastSnack();
    auto task = bulkIssueCertificates(&sw.window, api, Json::object());
    QDialog *d = dialog();
    ASSERT_TRUE(d);
    auto *klass = d->findChild<QComboBox *>(u"bulkClass"_s);
    // The middle dot takes two bytes in UTF-8. Read as Latin-1 it would become two characters,
    // findText would return -1 and the run would go on with no class chosen.
    if (c.label) klass->setCurrentIndex(klass->findText(QString::fromUtf8(c.label)));
    d->findChild<QPushButton *>(u"bulkIssue"_s)->click();
    settle(6);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(lastSnack(), c.snack);
  }
  // The request log is not cleared between cases, so this one check covers all three runs.
  EXPECT_TRUE(posted().empty());
}

TEST(CertificateTemplates, ItemTrimsFieldsNamesTheUntitledAndKeepsTheDocument) {
  // A fixed UTC time makes the id and created_at predictable on a machine in any time zone.
  const QDateTime at(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
  // The blank name has to become "Untitled"; the padded fields and the newline after the body have
  // to be trimmed.
  const Json item = certificateTemplateItem({u"  "_s, u"Study Certificate"_s, u" ST/ "_s, u" STUDY "_s, u" Body \n"_s,
                                             u" R. Rao "_s, u"Headmaster"_s, u"No"_s, u"Yes"_s},
                                            at);
  EXPECT_EQ(item, (Json{{"id", "tpl-" + std::to_string(at.toMSecsSinceEpoch())}, {"name", "Untitled"},
                        {"type", "Study Certificate"}, {"prefix", "ST/"}, {"title", "STUDY"}, {"body", "Body"},
                        {"signatory", "R. Rao"}, {"designation", "Headmaster"}, {"letterhead", "No"}, {"seal", "Yes"},
                        {"created_at", "2026-05-01T10:00:00.000Z"}}));
  // The settings document holds more than this list. Adding an item must leave certs as it was and
  // append to items, even next to an entry that is not an object.
  const Json kept = withTemplateItem(Json{{"certs", Json::array({Json{{"id", "merit"}}})}, {"items", Json::array({1})}}, item);
  EXPECT_EQ(kept["certs"], Json::array({Json{{"id", "merit"}}}));
  EXPECT_EQ(kept["items"].size(), 2u);
  // A null document, as when nothing was saved yet, becomes an object with just the new list.
  EXPECT_EQ(withTemplateItem(Json(nullptr), item), (Json{{"items", Json::array({item})}}));
  // An items value that is not an array cannot be appended to, so a fresh list of one replaces it.
  EXPECT_EQ(withTemplateItem(Json{{"items", "junk"}}, item)["items"].size(), 1u);
}

// The text after the last dot decides, ignoring case: "a.b.webp" is webp and "head.JPG" is jpeg.
// With no extension, as in "logo" or "head.", PNG is assumed; svg and pdf give std::nullopt, which
// means refused.
TEST(CertificateTemplates, LetterheadTakesImagesByExtension) {
  const std::pair<const char *, std::optional<QString>> cases[] = {
      {"logo", u"image/png"_s},   {"head.JPG", u"image/jpeg"_s}, {"a.b.webp", u"image/webp"_s},
      {".png", u"image/png"_s},   {"head.", u"image/png"_s},     {"head.svg", std::nullopt},
      {"scan.pdf", std::nullopt}, {"x.jpeg", u"image/jpeg"_s}};
  for (const auto &[name, mime] : cases) EXPECT_EQ(letterheadMime(QString::fromLatin1(name)), mime) << name;
}

TEST(CertificateSample, NamesEscapingPlaceholdersAndOptionalParts) {
  EXPECT_EQ(certificateSampleFileName(Json{{"name", "Bonafide Certificate"}}), u"bonafide-certificate-sample.html"_s);
  // A name of dashes leaves an empty stem before "-sample.html". Only a row with no name at all
  // falls back to "certificate".
  EXPECT_EQ(certificateSampleFileName(Json{{"name", "--"}}), u"-sample.html"_s);
  EXPECT_EQ(certificateSampleFileName(Json::object()), u"certificate-sample.html"_s);

  // One body carries a known placeholder, an unknown one, an ampersand, a newline and markup, so
  // the order of the replacement steps is tested too.
  const Json row{{"name", "Merit"}, {"code", "MC<1>"}, {"signatory", "None"}, {"coSignatory", "None"},
                 {"body", "Dear {student_name} & {grade}\n<b>well done</b>"}};
  const QString html = certificateSampleHtml(row, u"A & B School"_s);
  // The word "Certificate" is added when the name lacks it. The second row below, "Bonafide
  // CERTIFICATE", shows that it is matched ignoring case and not doubled.
  EXPECT_TRUE(html.contains(u"<p class=\"subtitle\">Merit Certificate</p>"_s));
  EXPECT_TRUE(html.contains(u"<h1 class=\"title\">A &amp; B School</h1>"_s));
  // Escaping has to come before newlines turn into break tags, or those tags would be escaped as
  // well. The unknown {grade} stays as typed, so a misspelt placeholder can be seen in the sample.
  EXPECT_TRUE(html.contains(u"Dear Ananya Sharma &amp; {grade}<br/>&lt;b&gt;well done&lt;/b&gt;"_s));
  // "None" for both signatories leaves the block in place but empty.
  EXPECT_TRUE(html.contains(u"<div class=\"sigs\"></div>"_s));
  // The row has no opts, so the number line is left out, although a code is given.
  EXPECT_FALSE(html.contains(u"Certificate No.:"_s));
  EXPECT_TRUE(html.contains(u"Sample certificate • English."_s));
  EXPECT_TRUE(html.contains(u"<title>Merit — Sample</title>"_s));

  const Json full{{"name", "Bonafide CERTIFICATE"}, {"code", "BON-01"}, {"signatory", "Principal"},
                  {"opts", {{"serial", true}, {"signature", false}}}, {"body", "{admission_no}"}};
  const QString other = certificateSampleHtml(full, u"kavrel demo school"_s);
  EXPECT_TRUE(other.contains(u"<p class=\"subtitle\">Bonafide Certificate</p>"_s));
  EXPECT_TRUE(other.contains(u"Certificate No.: BON-01/2025/0156"_s));
  // The sample admission number starts with the school's initials in capitals: kavrel demo school
  // gives KDS.
  EXPECT_TRUE(other.contains(u"KDS/2023/0876"_s));
  EXPECT_TRUE(other.contains(u"height:24px"_s));
  EXPECT_FALSE(other.contains(u">signature<"_s));
  // One signature column is expected: coSignatory is missing here, which has the same effect as
  // "None" in the first row.
  EXPECT_EQ(other.count(u"min-width:8rem"_s), 1);
}

// Any settings path answers a GET with stored and other methods with putReply, both read when the
// request arrives, so a test can change the server's state between two actions.
struct TemplateTools : ::testing::Test {
  test::ScopedWindow sw;
  KavrelApi api{sw.client};
  // 404 stands for a document that was not saved yet. The tools must take it as empty, unlike a
  // 500, which is a failed read.
  Scripted stored = jsonCertificateTools(404, {{"detail", "Not found"}});
  Scripted putReply = jsonCertificateTools(200, {{"ok", true}});
  test::FakePlugins fakes;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    const auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      if (bareCertificateTools(r).startsWith(u"/api/erp/settings/"_s)) return r.method == "GET" ? stored : putReply;
      return base(r);
    };
  }
  void TearDown() override {
    for (QDialog *d : sw.window.findChildren<QDialog *>()) d->reject();
    settle(2);
    // The fake plugins are installed process-wide, so they are taken out again before another test
    // runs.
    Plugins::resetForTest();
  }
  std::vector<HttpRequest> puts() const {
    std::vector<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "PUT") out.push_back(r);
    return out;
  }
  // An ordinary function, not a coroutine: it runs up to the click and hands back the unfinished
  // task. The caller has to settle before checking what was sent.
  QCoro::Task<void> create(const QString &name) {
    auto task = createCertificateTemplate(&sw.window, api, Json::object());
    QDialog *d = nullptr;
    for (int i = 0; i < 20 && !d; ++i) {
      d = sw.window.findChild<QDialog *>(u"createTemplateDialog"_s);
      settle(1);
    }
    // ASSERT_TRUE would not compile here, since it returns no value from a function that returns a
    // task. Hence EXPECT_TRUE with the if below it.
    EXPECT_TRUE(d);
    if (d) {
      EXPECT_EQ(d->findChild<QLineEdit *>(u"templateTitle"_s)->text(), u"BONAFIDE CERTIFICATE"_s);
      d->findChild<QLineEdit *>(u"templateName"_s)->setText(name);
      d->findChild<QPushButton *>(u"createTemplate"_s)->click();
    }
    return task;
  }
};

TEST_F(TemplateTools, CreateAppendsToTheFreshDocumentAndStartsTheListTheFirstTime) {
  auto first = create(u" Leaving "_s);
  settle(6);
  EXPECT_TRUE(first.isReady());
  ASSERT_EQ(puts().size(), 1u);
  const Json body = FakeTransport::bodyOf(puts()[0]);
  ASSERT_EQ(body["value"]["items"].size(), 1u);
  EXPECT_EQ(body["value"]["items"][0]["name"], "Leaving");
  EXPECT_EQ(body["value"]["items"][0]["type"], "Bonafide Certificate");
  EXPECT_EQ(lastSnack(), u"Template \"Leaving\" created"_s);

  // The stored document changes between the two runs. The second one must read it again; building
  // on what the first run wrote would lose certs and t1.
  stored = jsonCertificateTools(200, {{"value", {{"certs", Json::array({Json{{"id", "merit"}}})}, {"items", Json::array({Json{{"id", "t1"}}})}}}});
  // Empties the log so that puts()[0] is the second run's write.
  sw.fake->requests.clear();
  auto second = create(u"Second"_s);
  settle(6);
  ASSERT_EQ(puts().size(), 1u);
  const Json doc = FakeTransport::bodyOf(puts()[0])["value"];
  EXPECT_EQ(doc["certs"], Json::array({Json{{"id", "merit"}}}));
  ASSERT_EQ(doc["items"].size(), 2u);
  EXPECT_EQ(doc["items"][0]["id"], "t1");
}

TEST_F(TemplateTools, AFailedReadWritesNothingAndARefusedWriteTellsTheServersWords) {
  // If a failed read were taken for an empty document, the write after it would replace the stored
  // templates with a single item. So the run must stop before the PUT.
  stored = jsonCertificateTools(500, {{"detail", "Settings are unavailable."}});
  auto task = create(u"X"_s);
  settle(6);
  EXPECT_TRUE(puts().empty());
  EXPECT_EQ(lastSnack(), u"Settings are unavailable."_s);

  // Reading works as on a first use again, which leaves the refused PUT as the only failure.
  stored = jsonCertificateTools(404, {{"detail", "Not found"}});
  putReply = jsonCertificateTools(413, {{"detail", "Too large."}});
  fakes.filePicker->nextFiles.push_back(PickedFile{u"head.svg"_s, QByteArray("<svg/>")});
  auto refused = uploadCertificateLetterhead(&sw.window, api, Json::object());
  settle(4);
  EXPECT_EQ(lastSnack(), u"Letterhead must be an image (PNG/JPG)."_s);
  // Still no write in the whole test: the svg was turned down by its name before a request was
  // made.
  EXPECT_TRUE(puts().empty());
  // The hex escape ends at P because P is not a hex digit, so this is four bytes. In base64 the
  // first three give "iVBO" and the last one "Rw==", and the missing extension makes it image/png.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"logo"_s, QByteArray("\x89PNG")});
  auto upload = uploadCertificateLetterhead(&sw.window, api, Json::object());
  settle(4);
  ASSERT_EQ(puts().size(), 1u);
  EXPECT_EQ(bareCertificateTools(puts()[0]), u"/api/erp/settings/certificate_letterhead"_s);
  EXPECT_EQ(FakeTransport::bodyOf(puts()[0]),
            (Json{{"value", {{"image", "data:image/png;base64,iVBORw=="}, {"name", "logo"}}}}));
  EXPECT_EQ(lastSnack(), u"Too large."_s);
}

} // namespace
} // namespace kavrel
