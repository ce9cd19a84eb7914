// The family's certificates and documents: the mixed list's order, filter and search, how a
// document's address is made, the certificate lines, and the request sheet's purpose rule and
// kept entries.
#include "core/api/kavrel_api.h"
#include "features/certificates/family_certificates_screen.h"
#include "features/certificates/family_documents_screen.h"
#include "features/common/common_fixture.h"
#include "core/values/platform_format.h"
#include "features/common/platform_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using test::FakeTransport;
using test::Scripted;
using test::settle;

Scripted jsonFamilyCertificates(int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; }

// Both sources are merged into one list, so order, filter and search are checked on certificates
// and documents together.
TEST(FamilyDocumentsList, NewestFirstUndatedLastFilteredAndSearchedByTitleAndNumber) {
  // The second certificate has an unknown cert_type and no date. It must still be listed, under
  // the plain title "Certificate" and after everything dated.
  const std::vector<Json> certs{Json{{"id", 1}, {"cert_type", "bonafide"}, {"issued_date", "2025-05-30"}, {"certificate_no", "BON-7"}},
                                Json{{"id", 2}, {"cert_type", "nosuch"}, {"status", "pending"}}};
  const std::vector<Json> docs{Json{{"id", 3}, {"title", "Birth certificate"}, {"uploaded_at", "2025-06-01"}, {"type_label", "ID proof"}},
                               Json{{"id", 4}, {"uploaded_at", "2024-01-01"}}};
  // Reducing the entries to their titles lets one comparison check both which entries are kept and
  // their order.
  auto titles = [](const std::vector<FamilyEntry> &entries) {
    QStringList out;
    for (const FamilyEntry &e : entries) out << e.title;
    return out;
  };
  // By date: 1 June 2025, 30 May 2025, 1 January 2024, then the undated one. Documents and
  // certificates alternate, so sorting each source by itself would fail.
  EXPECT_EQ(titles(familyEntries(certs, docs, 0, {})),
            QStringList({u"Birth certificate"_s, u"Bonafide Certificate"_s, u"Document"_s, u"Certificate"_s}));
  // The third argument is the filter: 0 keeps both sources, 1 the certificates and 2 the
  // documents.
  EXPECT_EQ(titles(familyEntries(certs, docs, 1, {})), QStringList({u"Bonafide Certificate"_s, u"Certificate"_s}));
  EXPECT_EQ(titles(familyEntries(certs, docs, 2, {})), QStringList({u"Birth certificate"_s, u"Document"_s}));
  // The search text is trimmed and compared ignoring case.
  EXPECT_EQ(titles(familyEntries(certs, docs, 0, u" BONAFIDE "_s)), QStringList({u"Bonafide Certificate"_s}));
  EXPECT_EQ(titles(familyEntries(certs, docs, 0, u"bon-7"_s)), QStringList({u"Bonafide Certificate"_s}));
  // A document's type label is searched as well as its title.
  EXPECT_EQ(titles(familyEntries(certs, docs, 0, u"id proof"_s)), QStringList({u"Birth certificate"_s}));
  // the kind and the date are never searched
  EXPECT_TRUE(familyEntries(certs, docs, 0, u"on file"_s).empty());
  EXPECT_TRUE(familyEntries(certs, docs, 0, u"2025"_s).empty());
}

TEST(FamilyDocumentsList, DocumentAddressesAndNames) {
  const Json row{{"title", "Report"}};
  // A file_data that is already a web address is passed on unchanged, not wrapped as data.
  const auto web = documentTarget(Json{{"file_data", "https://files.example.org/a.pdf"}, {"file_name", "a.pdf"}}, row);
  ASSERT_TRUE(web);
  EXPECT_EQ(web->address, u"https://files.example.org/a.pdf"_s);
  // Bare base64 becomes a data URL. The empty file_type falls back to application/octet-stream,
  // and the missing file_name to the row's title.
  const auto data = documentTarget(Json{{"file_data", "QUJD"}, {"file_type", ""}}, row);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->address, u"data:application/octet-stream;base64,QUJD"_s);
  EXPECT_EQ(data->fileName, u"Report"_s);
  // With neither a file name nor a title, the name is "document".
  EXPECT_EQ(documentTarget(Json{{"file_data", "QUJD"}, {"file_type", "image/png"}}, Json::object())->fileName, u"document"_s);
  // Empty and missing file_data both give no target, so the caller has to check the result before
  // opening it.
  EXPECT_FALSE(documentTarget(Json{{"file_data", ""}}, row));
  EXPECT_FALSE(documentTarget(Json::object(), row));
}

TEST(FamilyCertificatesList, SubtitleTakesTheRequestDateWhenNotIssued) {
  // The expected dates come from the same platform formatter, so the test does not depend on the
  // machine's date format.
  const QString june2 = platformShortDate(u"2025-06-02"_s), june3 = platformShortDate(u"2025-06-03"_s);
  // An empty result would let the comparisons below pass without a date in the subtitle.
  ASSERT_FALSE(june2.isEmpty());
  EXPECT_EQ(familyCertificateSubtitle(Json{{"student_name", "Asha"}, {"request_date", "2025-06-02"}}), u"Asha · "_s + june2);
  // With both dates present, the issue date wins.
  EXPECT_EQ(familyCertificateSubtitle(Json{{"certificate_no", "B-1"}, {"issued_date", "2025-06-03"}, {"request_date", "2025-06-02"}}),
            u"B-1 · "_s + june3);
  // An empty number is dropped together with its separator, so no " · " trails behind the name.
  EXPECT_EQ(familyCertificateSubtitle(Json{{"student_name", "Asha"}, {"certificate_no", ""}}), u"Asha"_s);
}

// The tests swap reply between sends on the same sheet. While it is empty, requests fall through
// to the base handler; the check for that matters, as calling an empty std::function throws.
struct RequestSheet : ::testing::Test {
  test::ScopedWindow sw;
  std::function<Scripted(const HttpRequest &)> reply;
  void SetUp() override {
    sw.signIn(1, "parent");
    sw.window.show();
    const auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      if (FakeTransport::pathOf(r).endsWith(u"/certificates/request"_s) && reply) return reply(r);
      return base(r);
    };
  }
  // Matches on the end of the path alone, so the count includes requests the server refused.
  std::vector<HttpRequest> posts() const {
    std::vector<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (FakeTransport::pathOf(r).endsWith(u"/certificates/request"_s)) out.push_back(r);
    return out;
  }
};

TEST_F(RequestSheet, ShortPurposeIsRefusedAFailureKeepsTheEntriesAndTheOnlyChildIsMeant) {
  auto *sheet = new CertificateRequestSheet({ChildEntry{u"k1"_s, u"Asha Rao"_s}}, &sw.window);
  sheet->show();
  // With one child there is nothing to choose, so no picker is built. That child's id, k1, must
  // still end up in the request path below.
  EXPECT_FALSE(sheet->findChild<QComboBox *>(u"requestChild"_s));
  auto *purpose = sheet->findChild<QLineEdit *>(u"requestPurpose"_s);
  auto *error = sheet->findChild<QLabel *>(u"requestError"_s);
  // Six characters as typed but two once trimmed, so the padding must not carry a purpose past the
  // length rule. "Bank" is long enough.
  purpose->setText(u"  ab  "_s);
  test::run(sheet->send());
  EXPECT_EQ(error->text(), u"Say briefly what the certificate is for."_s);
  EXPECT_TRUE(posts().empty());

  reply = [](const HttpRequest &) { return jsonFamilyCertificates(422, {{"detail", "Requests are closed this week."}}); };
  purpose->setText(u"  Bank  "_s);
  // Index 2 is the study certificate, as the request body below confirms.
  sheet->findChild<QComboBox *>(u"requestKind"_s)->setCurrentIndex(2);
  test::run(sheet->send());
  EXPECT_EQ(error->text(), u"Requests are closed this week."_s);
  EXPECT_TRUE(sheet->isVisible());
  // Trimming applies to what is sent, not to the field: after a failure the parent finds the text
  // exactly as typed.
  EXPECT_EQ(purpose->text(), u"  Bank  "_s);
  // One request after two attempts, since the short purpose was stopped before sending.
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(FakeTransport::pathOf(posts()[0]), u"/api/erp/guardians/me/children/k1/certificates/request"_s);
  EXPECT_EQ(FakeTransport::bodyOf(posts()[0]), (Json{{"cert_type", "study"}, {"purpose", "Bank"}}));

  // The same sheet sends again with nothing entered anew, which is why the entries had to survive
  // the refusal.
  reply = [](const HttpRequest &) { return jsonFamilyCertificates(201, {{"id", "r1"}, {"status", "pending"}}); };
  test::run(sheet->send());
  settle(2);
  EXPECT_FALSE(sheet->isVisible());
  // The sheet closes with true as its value, which tells the opener that a request was made.
  ASSERT_TRUE(sheet->value());
  EXPECT_TRUE(sheet->value()->toBool());
  // The window is the parent, but deleting a child first is fine in Qt: the child takes itself off
  // the parent's list.
  delete sheet;
}

TEST_F(RequestSheet, AStudentSeesOnlyIssuedCertificatesAndNoRequestButton) {
  // One row for each status: issued and verified should be shown and pending left out.
  sw.fake->reply("GET", u"/api/erp/certificates/mine"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "1"}, {"cert_type", "study"}, {"status", "issued"}},
                                             Json{{"id", "2"}, {"cert_type", "fee"}, {"status", "pending"}},
                                             Json{{"id", "3"}, {"cert_type", "bonafide"}, {"status", "verified"}}})}});
  auto *screen = new FamilyCertificatesScreen(true, &sw.window);
  screen->resize(800, 600);
  screen->show();
  // Waits for the load for up to 20 rounds. If it does not finish, the row count below fails and
  // the test does not hang.
  for (int i = 0; i < 20 && screen->state() != LoadingScreen::State::filled; ++i) settle(1);
  ASSERT_EQ(screen->rows().size(), 2u);
  // The rows kept by the screen and the widgets drawn for them must agree.
  EXPECT_EQ(screen->findChildren<PlatformRow *>(u"certificateRow"_s).size(), 2);
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"requestCertificate"_s));
  delete screen;
}

} // namespace
} // namespace kavrel
