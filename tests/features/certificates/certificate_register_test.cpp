// The certificate register's own wording and tools: the body text in the school's year, the
// dates, file names and family statuses, the case-blind number check, the revoke dialog's
// reason rule, its refused and retried write, and the summary with missing figures.
#include "core/api/kavrel_api.h"
#include "features/certificates/certificate_register.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using test::FakeTransport;
using test::Scripted;
using test::settle;

// Turns a JSON value into the bytes of a scripted reply with the given status.
Scripted jsonCertificateRegister(int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; }
// Drops the query, so requests that differ in search text, limit or offset compare equal by path.
QString bareCertificateRegister(const HttpRequest &r) { return FakeTransport::pathOf(r).section(u'?', 0, 0); }

TEST(CertificateWording, BodyUsesTheSchoolsYearAndDashesForMissingFacts) {
  // An unknown kind falls back to the bonafide sentence. Inside this test the name refers to the
  // record and hides the helper function above.
  const Json bareCertificateRegister{{"student_name", "Asha Rao"}, {"cert_type", "nosuch"}};
  const QString body = certificateBody(bareCertificateRegister, u"2026-27"_s);
  EXPECT_EQ(body, u"This is to certify that Asha Rao, bearing Admission No. —, is a bonafide student of Class — of this "
                  u"school during the academic year 2026-27. The particulars above are as per the school records."_s);
  const Json fee{{"student_name", "Bala"}, {"adm_no", "A-2"}, {"class_section", "Class 6 · B"}, {"cert_type", "fee"}};
  // The year label is placed in the sentence exactly as passed, here with an en dash, where the
  // first case has a hyphen.
  EXPECT_TRUE(certificateBody(fee, u"2027–28"_s).contains(u"school fees for the academic year 2027–28."_s));
  EXPECT_FALSE(certificateBody(fee, u"2027–28"_s).contains(u"2025–26"_s));
}

// Every kind's sentence names the class once, whether or not the class is written with its word.
TEST(CertificateWording, EverySentenceNamesTheClassOnce) {
  // The class is stored both with and without its word. "12 - A" needs the word added, while
  // "Class 12 - A" must not become "Class Class 12 - A".
  for (const char *kind : {"transfer", "character", "study", "fee", "bonafide"})
    for (const char *written : {"Class 12 - A", "12 - A", "class 12 - A"}) {
      const QString body = certificateBody(Json{{"student_name", "Asha Rao"}, {"adm_no", "A-1"}, {"class_section", written},
                                                {"cert_type", kind}},
                                           u"2026-27"_s);
      // The first letter is left out of the search so that "Class 12 - A" and "class 12 - A" both
      // count.
      EXPECT_EQ(body.count(u"lass 12 - A"_s), 1) << kind << " " << written;
      // Counts the word in the whole text, which catches a second "class" standing apart from the
      // name.
      EXPECT_EQ(body.count(u"Class"_s, Qt::CaseInsensitive), 1) << body.toStdString();
    }
}

// A certificate speaks of the year it was issued in, however much later it is looked at.
TEST(CertificateWording, YearIsTheOneTheCertificatesDayFallsIn) {
  // The years adjoin at 31 March and 1 April, and the later one is marked current. A certificate
  // of March 2026 must get the earlier one, so the dates decide and not the is_current mark.
  const std::vector<Json> years{Json{{"name", "2025-26"}, {"start_date", "2025-04-01"}, {"end_date", "2026-03-31"}, {"is_current", false}},
                                Json{{"name", "2026-27"}, {"start_date", "2026-04-01"}, {"end_date", "2027-03-31"}, {"is_current", true}}};
  // Today lies in 2026-27, so a label taken from today instead of the certificate's day would
  // differ from the expected one.
  test::FrozenClock clock(QDateTime(QDate(2026, 9, 1), QTime(10, 0)));
  const Json issued{{"issued_date", "2026-03-05"}, {"request_date", "2026-02-20"}};
  // The issue date wins over the request date when both are present.
  EXPECT_EQ(certificateDay(issued), QDate(2026, 3, 5));
  EXPECT_EQ(certificateYearLabel(years, certificateDay(issued)), u"2025-26"_s);
  // Without an issue date the day part of the request's timestamp is used.
  EXPECT_EQ(certificateDay(Json{{"request_date", "2026-05-02T09:00:00Z"}}), QDate(2026, 5, 2));
  EXPECT_EQ(certificateDay(Json{{"status", "pending"}}), QDate(2026, 9, 1)); // the shared clock, not the system's
  // A year with no name is labelled by its code, and its end date still belongs to it.
  EXPECT_EQ(certificateYearLabel({Json{{"code", "AY27"}, {"start_date", "2026-04-01"}, {"end_date", "2027-03-31"}}}, QDate(2027, 3, 31)),
            u"AY27"_s);
  // The label is then worked out from the date, with a year running from April to March: June 2024
  // gives 2024–25. It has an en dash, unlike the stored names.
  EXPECT_EQ(certificateYearLabel(years, QDate(2024, 6, 1)), u"2024–25"_s); // no school year holds it
  // The two sides of the turn: 31 March 2027 still belongs to the year begun in 2026, and 1 April
  // 2027 opens the next.
  EXPECT_EQ(certificateYearLabel({}, QDate(2027, 3, 31)), u"2026–27"_s);
  EXPECT_EQ(certificateYearLabel({}, QDate(2027, 4, 1)), u"2027–28"_s);
  // The second half is the last two digits of the following year, so 2099 is followed by 00 and
  // not by 100.
  EXPECT_EQ(certificateYearLabel({}, QDate(2099, 12, 1)), u"2099–00"_s);
}

TEST(CertificateWording, DatesFileNamesAndFamilyStatuses) {
  // A timestamp shows the day written in it, whatever its time and offset. Empty, null, impossible
  // (month 13) and unreadable values all become a dash instead of an error.
  const std::pair<Json, QString> dates[] = {{Json("2026-03-05"), u"05 Mar 2026"_s},
                                            {Json("2026-03-05T23:30:00+05:30"), u"05 Mar 2026"_s},
                                            {Json(""), u"—"_s},
                                            {Json(nullptr), u"—"_s},
                                            {Json("2026-13-05"), u"—"_s},
                                            {Json("yesterday"), u"—"_s}};
  for (const auto &[in, out] : dates) EXPECT_EQ(certificateDate(in), out) << in.dump();

  // Slashes in the number become hyphens: FN/2026/7 gives FN-2026-7. Left in, they would read as
  // folders in a path.
  EXPECT_EQ(certificateFileName(Json{{"cert_type", "fee"}, {"certificate_no", "FN/2026/7"}}),
            u"Fee-No-Dues-Certificate-FN-2026-7.html"_s);
  // An empty record still yields a usable name, with nothing after the hyphen where the number
  // would be.
  EXPECT_EQ(certificateFileName(Json::object()), u"Certificate-.html"_s);

  // Families read their own words for some statuses, such as "Requested" for pending. A record
  // without a status gives an empty string, not a dash.
  const std::pair<Json, QString> statuses[] = {{Json{{"status", "pending"}}, u"Requested"_s},
                                               {Json{{"status", "rejected"}}, u"Not approved"_s},
                                               {Json{{"status", "verified"}}, u"Verified"_s},
                                               {Json::object(), QString()}};
  for (const auto &[in, out] : statuses) EXPECT_EQ(familyCertificateStatus(in), out) << in.dump();
}

TEST(CertificateChecks, NumberMatchIsExactAndCaseBlindAndReasonNeedsThreeCharacters) {
  // The longer number comes first and contains the one looked for, so a search by part would
  // return the wrong row.
  const std::vector<Json> rows{Json{{"certificate_no", "AB/123"}, {"id", "1"}}, Json{{"certificate_no", "AB/12"}, {"id", "2"}}};
  const std::optional<Json> hit = matchCertificateNo(rows, u"  ab/12 "_s);
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)["id"], "2");
  // The start of a number is not a match, and below, a row without a number is passed over.
  EXPECT_FALSE(matchCertificateNo(rows, u"AB/1"_s));
  EXPECT_FALSE(matchCertificateNo({Json::object()}, u"x"_s));

  // The length is taken after trimming: "ok" has two characters, three spaces have none, and " abc
  // " has exactly the three needed.
  EXPECT_FALSE(revokeReasonOk(u"ok"_s));
  EXPECT_FALSE(revokeReasonOk(u"   "_s));
  EXPECT_TRUE(revokeReasonOk(u" abc "_s));
  // With nothing but an unknown kind, the name is empty, the kind becomes plain "certificate" and
  // the number a dash. Those opening characters number 18, hence the cut.
  EXPECT_EQ(revokeCertificateMessage(Json{{"cert_type", "nosuch"}}).left(18), u"'s certificate (—)"_s);
}

TEST(CertificateChecks, SummaryLinesSkipEmptyKindsAndKeepUnknownOnes) {
  // The fee row has a zero and is left out, sports is no known kind and keeps its raw key as the
  // label, and the bare string is not a record and is skipped.
  const Json summary{{"types", Json::array({Json{{"cert_type", "bonafide"}, {"value", 3}}, Json{{"cert_type", "fee"}, {"value", 0}},
                                            Json{{"cert_type", "sports"}, {"value", 2}}, Json("junk")})}};
  EXPECT_EQ(certificateSummaryLines(summary), QStringList({u"Bonafide Certificate: 3"_s, u"sports: 2"_s}));
  EXPECT_TRUE(certificateSummaryLines(Json::object()).isEmpty());
}

// The tools under test open dialogs or pages from a window, so a test starts a tool, finds its
// widgets by object name and drives them while the returned task is still waiting.
struct RegisterTools : ::testing::Test {
  test::ScopedWindow sw;
  // Built on the client inside sw, so it must stay declared after it: members are constructed in
  // the order they are declared.
  KavrelApi api{sw.client};
  // Empty until a test sets it. The handler checks for that first, because calling an empty
  // std::function throws.
  std::function<Scripted(const HttpRequest &)> reply;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    const auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      // Matches by prefix so that one reply function also serves the paths below it, such as
      // c9/revoke and the family's document path.
      if (bareCertificateRegister(r).startsWith(u"/api/erp/certificates"_s) && reply) return reply(r);
      return base(r);
    };
  }
  // Closes the dialogs a test left open, as the verify tests do, and gives their closing time to
  // be handled before the window goes.
  void TearDown() override {
    for (QDialog *d : sw.window.findChildren<QDialog *>()) d->reject();
    settle(2);
  }
  // A dialog may appear some event rounds after its tool is called, so this looks up to 20 times
  // and accepts it once it is visible. It returns null when none appears, which callers assert on.
  QDialog *dialog(const QString &name) {
    for (int i = 0; i < 20; ++i) {
      if (auto *d = sw.window.findChild<QDialog *>(name); d && d->isVisible()) return d;
      settle(1);
    }
    return nullptr;
  }
  // Compares the whole path without its query, so asking for the certificates list does not return
  // the revoke writes below it.
  std::vector<HttpRequest> sent(const QString &path) const {
    std::vector<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (bareCertificateRegister(r) == path) out.push_back(r);
    return out;
  }
};

TEST_F(RegisterTools, RevokeFollowsTheReasonShowsARefusalAndRetriesWithTheSameKey) {
  const Json record{{"id", "c9"}, {"student_name", "Asha"}, {"cert_type", "bonafide"}, {"certificate_no", "BON-1"},
                    {"status", "issued"}};
  int calls = 0;
  // Answers by the count of requests that arrived: the first is refused with a 409, the second
  // loses its reply, and any later one succeeds.
  reply = [&calls](const HttpRequest &) {
    ++calls;
    if (calls == 1) return jsonCertificateRegister(409, {{"detail", "Only an issued certificate can be revoked."}});
    if (calls == 2) return Scripted{.status = 0, .fail = true};
    return jsonCertificateRegister(200, {{"status", "revoked"}});
  };
  // The task stays pending while the dialog is open, so it is kept here and checked for completion
  // at the end.
  auto task = revokeCertificate(&sw.window, api, record);
  QDialog *d = dialog(u"revokeCertificateDialog"_s);
  ASSERT_TRUE(d);
  auto *field = d->findChild<QPlainTextEdit *>(u"revokeReason"_s);
  auto *button = d->findChild<QPushButton *>(u"revokeButton"_s);
  EXPECT_TRUE(d->findChild<QLabel *>(u"revokeMessage"_s)->text().startsWith(u"Asha's Bonafide Certificate (BON-1)"_s));
  field->setPlainText(u"ab"_s);
  EXPECT_FALSE(button->isEnabled());
  field->setPlainText(u"   "_s);
  EXPECT_FALSE(button->isEnabled());
  // a reason past 500 is kept whole and refused, never cut
  const QString tooLong(501, u'r');
  // One character past the limit. The button still works for it, and pressing it gives the message
  // with the typed length instead of sending anything.
  field->setPlainText(tooLong);
  EXPECT_EQ(field->toPlainText(), tooLong);
  button->click();
  settle(4);
  EXPECT_EQ(d->findChild<QLabel *>(u"revokeError"_s)->text(), u"Reason can be at most 500 characters (501 typed)"_s);
  // Shows that the refusal came from the dialog itself, since no request reached the service.
  EXPECT_EQ(calls, 0);
  // The spaces stay in the field but are trimmed from the reason that is sent, as the body check
  // below confirms.
  field->setPlainText(u"  Issued in error  "_s);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  settle(4);
  auto *error = d->findChild<QLabel *>(u"revokeError"_s);
  EXPECT_EQ(error->text(), u"Only an issued certificate can be revoked."_s);
  // After a refusal the dialog stays open with the text as typed, so the user can correct it or
  // press again.
  EXPECT_EQ(field->toPlainText(), u"  Issued in error  "_s);
  EXPECT_TRUE(d->isVisible());
  // the reply of the next press is lost; the press after it is the same write
  button->click();
  settle(4);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(error->text().isEmpty());
  button->click();
  settle(4);
  // The task ends once the write has succeeded; the refused and the lost attempts left it waiting.
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(lastSnack(), u"Certificate revoked"_s);
  const auto posts = sent(u"/api/erp/certificates/c9/revoke"_s);
  // The writes are indexed below, so their number is settled first: refused, lost, then accepted.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(FakeTransport::bodyOf(posts[0]), (Json{{"reason", "Issued in error"}}));
  EXPECT_FALSE(posts[1].header("Idempotency-Key").isEmpty());
  // The press after the lost reply repeats the same write, so it carries the same key. The first
  // write got a real answer, and its key is not compared here.
  EXPECT_EQ(posts[1].header("Idempotency-Key"), posts[2].header("Idempotency-Key"));
}

TEST_F(RegisterTools, VerifyTrimsTheNumberAndAFailedSearchIsNeverAVerdict) {
  // Captured by reference, so flipping it changes the answer to the next request without replacing
  // the handler.
  bool down = false;
  reply = [&down](const HttpRequest &) {
    if (down) return Scripted{.status = 0, .fail = true};
    return jsonCertificateRegister(200, {{"items", Json::array({Json{{"certificate_no", "AB/123"}, {"student_name", "Bala"}},
                                             Json{{"certificate_no", "AB/12"}, {"student_name", "Asha"},
                                                  {"cert_type", "study"}, {"status", "issued"}}})}});
  };
  auto task = verifyCertificate(&sw.window, api, Json::object());
  QDialog *d = dialog(u"verifyCertificateDialog"_s);
  ASSERT_TRUE(d);
  auto *field = d->findChild<QLineEdit *>(u"verifyNumber"_s);
  auto *result = d->findChild<QLabel *>(u"verifyResult"_s);
  auto *button = d->findChild<QPushButton *>(u"verifyButton"_s);
  // Spaces alone are no number: nothing is sent and no result is shown.
  field->setText(u"   "_s);
  button->click();
  settle(2);
  EXPECT_TRUE(sent(u"/api/erp/certificates"_s).empty());
  EXPECT_TRUE(result->isHidden());
  field->setText(u" ab/12 "_s);
  // Enter in the field starts the same check as the button, which the other steps press.
  Q_EMIT field->returnPressed();
  settle(4);
  // The reply lists AB/123 first, yet the answer is Asha's AB/12. The record has no issue date, so
  // that line shows a dash.
  EXPECT_EQ(result->text(),
            u"✓ Valid — issued by this school\nStudent: Asha\nType: Study Certificate\nIssued: —\nStatus: issued"_s);
  ASSERT_EQ(sent(u"/api/erp/certificates"_s).size(), 1u);
  // The number is trimmed and its slash is encoded, but its case is sent as typed; ignoring case
  // is left to the comparison of the returned rows.
  EXPECT_TRUE(FakeTransport::pathOf(sent(u"/api/erp/certificates"_s)[0]).endsWith(u"?q=ab%2F12&limit=10"_s));
  // Editing the number hides the old result at once, so a verdict does not stand beside a number
  // it was not given for.
  field->setText(u"AB/1"_s);
  EXPECT_TRUE(result->isHidden());
  // the network fails: the dialog says it could not check, and offers the search again
  down = true;
  Q_EMIT field->returnPressed();
  settle(4);
  // A lost reply says nothing about the certificate, so neither verdict may appear.
  EXPECT_FALSE(result->text().contains(u"Not found"_s));
  EXPECT_FALSE(result->text().contains(u"Valid"_s));
  EXPECT_TRUE(result->text().contains(u"Could not check this number"_s));
  EXPECT_EQ(button->text(), u"Try again"_s);
  EXPECT_TRUE(button->isEnabled());
  down = false;
  // The field still holds AB/1. The reply has AB/123 and AB/12, which contain it but do not equal
  // it, so now "Not found" is a real answer and the button gets its usual label back.
  button->click();
  settle(4);
  EXPECT_TRUE(result->text().startsWith(u"✗ Not found"_s));
  EXPECT_EQ(button->text(), u"Verify"_s);
}

// Ten newer numbers that contain the typed one fill the first page of the search: the genuine
// certificate is on a later page, and "not found" waits until every page has been read.
TEST_F(RegisterTools, VerifyReadsPastTheFirstPageOfPartialMatchesBeforeSayingNotFound) {
  Json rows = Json::array();
  // Makes AB/120 to AB/129. The exact AB/12 is added after them at index 10, just outside a first
  // page of ten.
  for (int i = 0; i < 10; ++i) rows.push_back(Json{{"certificate_no", ss(u"AB/12"_s + QString::number(i))}, {"status", "issued"}});
  rows.push_back(Json{{"certificate_no", "AB/12"}, {"student_name", "Asha"}, {"cert_type", "study"}, {"status", "issued"}});
  // Holds rows by reference, so the changes made further down show in the second search.
  reply = [&](const HttpRequest &r) {
    const QString path = FakeTransport::pathOf(r);
    // The limit is matched up to its end, because a plain search for "limit=10" would also find
    // "limit=100". Any other limit is served as 100.
    const qint64 limit = path.contains(u"limit=10&"_s) || path.endsWith(u"limit=10"_s) ? 10 : 100;
    // Takes the digits between "offset=" and the next "&"; a request without an offset starts at
    // row 0.
    const qint64 offset = path.contains(u"offset="_s) ? path.section(u"offset="_s, 1).section(u'&', 0, 0).toLongLong() : 0;
    const Json &all = rows;
    Json page = Json::array();
    // Stops at the last row, so a page may be short, and an offset past the end gives an empty
    // page.
    for (qint64 i = offset; i < qint64(all.size()) && i < offset + limit; ++i) page.push_back(all[size_t(i)]);
    const qint64 total = qint64(all.size());
    // Pages are rounded up: 11 rows at 10 a page give (11 + 9) / 10 = 2, and has_next is true at
    // offset 0 because 10 is less than 11. At 100 a page it is one page with nothing after it.
    return jsonCertificateRegister(200, {{"items", page},
                                         {"meta", {{"total", total}, {"offset", offset}, {"limit", limit},
                                                   {"pages", (total + limit - 1) / limit}, {"has_next", offset + limit < total}}}});
  };
  auto task = verifyCertificate(&sw.window, api, Json::object());
  QDialog *d = dialog(u"verifyCertificateDialog"_s);
  ASSERT_TRUE(d);
  auto *field = d->findChild<QLineEdit *>(u"verifyNumber"_s);
  auto *result = d->findChild<QLabel *>(u"verifyResult"_s);
  field->setText(u"AB/12"_s);
  Q_EMIT field->returnPressed();
  settle(8);
  EXPECT_TRUE(result->text().startsWith(u"✓ Valid — issued by this school\nStudent: Asha"_s)) << result->text().toStdString();
  // partial matches on every page and none exact: the answer is "not found", once all are read
  rows.erase(rows.end() - 1);
  // Contains the number after another letter, and the next row has it with a suffix, so neither a
  // match at the start nor one at the end may pass as exact.
  rows.push_back(Json{{"certificate_no", "XAB/12"}, {"status", "issued"}});
  rows.push_back(Json{{"certificate_no", "AB/12-2"}, {"status", "issued"}});
  field->setText(u"AB/12 "_s);
  Q_EMIT field->returnPressed();
  settle(8);
  EXPECT_TRUE(result->text().startsWith(u"✗ Not found"_s)) << result->text().toStdString();
  // Two searches, each needing at least one request beyond its first page.
  EXPECT_GE(sent(u"/api/erp/certificates"_s).size(), 4u);
}

TEST(CertificateVerdicts, OnlyAnIssuedCertificateNotWithdrawnReadsValid) {
  const Json base{{"certificate_no", "AB/12"}, {"student_name", "Asha"}, {"cert_type", "study"}};
  // Lays the extra fields over a copy of base, so the cases don't affect each other and a case
  // states just what sets it apart.
  auto with = [&](Json extra) {
    Json r = base;
    for (auto &[k, v] : extra.items()) r[k] = v;
    return r;
  };
  // Besides plain statuses, the cases cover an issued record with a revoked flag or just a
  // revocation date: either one outweighs the status. The bare base has no status at all and must
  // not read as valid.
  const struct {
    Json row;
    bool valid;
    QString opening;
  } cases[] = {
      {with({{"status", "issued"}}), true, u"✓ Valid"_s},
      {with({{"status", "verified"}}), true, u"✓ Valid"_s},
      {with({{"status", "revoked"}}), false, u"✗ Revoked"_s},
      {with({{"status", "issued"}, {"revoked", true}}), false, u"✗ Revoked"_s},
      {with({{"status", "issued"}, {"revoked_at", "2026-05-01"}}), false, u"✗ Revoked"_s},
      {with({{"status", "pending"}}), false, u"✗ Not valid — this certificate was requested"_s},
      {with({{"status", "rejected"}}), false, u"✗ Not valid — this certificate was not approved"_s},
      {base, false, u"✗ Not valid"_s},
  };
  for (const auto &c : cases) {
    const CertificateVerdict v = certificateVerdict(c.row);
    EXPECT_EQ(v.valid, c.valid) << c.row.dump();
    EXPECT_TRUE(v.text.startsWith(c.opening)) << v.text.toStdString();
    // The full phrase is searched for, so wording such as "Not valid — this certificate was
    // requested" can't be taken for it.
    EXPECT_EQ(v.text.contains(u"Valid — issued"_s), c.valid) << v.text.toStdString();
  }
  // No record found is not valid either.
  EXPECT_FALSE(certificateVerdict(std::nullopt).valid);
}

TEST_F(RegisterTools, SummaryShowsZeroForMissingCountsAndAFailureOnlyTells) {
  // Pending, verified, rejected and the list of kinds are left out of the reply, so the dialog has
  // to fill them in.
  reply = [](const HttpRequest &) { return jsonCertificateRegister(200, {{"total", 4}, {"issued", 3}}); };
  auto task = certificateSummary(&sw.window, api, Json::object());
  QDialog *d = dialog(u"certificateSummaryDialog"_s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel *>(u"summaryCounts"_s)->text(),
            u"Total: 4\nIssued: 3\nPending: 0\nVerified: 0\nRejected: 0"_s);
  EXPECT_EQ(d->findChild<QLabel *>(u"summaryKinds"_s)->text(), u"No certificates yet."_s);
  // Closes the first summary, so the failing call below starts with no dialog open.
  d->accept();
  settle(2);
  reply = [](const HttpRequest &) { return jsonCertificateRegister(500, {{"detail", "Database unavailable."}}); };
  auto failed = certificateSummary(&sw.window, api, Json::object());
  settle(4);
  // A failed load ends the task without waiting for the user; the message is all there is to see.
  EXPECT_TRUE(failed.isReady());
  EXPECT_EQ(lastSnack(), u"Could not load the summary: Database unavailable."_s);
}

TEST_F(RegisterTools, DocumentPageShowsWithdrawalOffersActionsOnlyWithHtmlAndTellsAFailedRead) {
  // A scripted reply with what the page should then hold: the withdrawal band, the print and
  // download buttons, and the failure text. Empty HTML without an error gives none of these.
  struct Case {
    Scripted reply;
    bool band, actions, failed;
  };
  const Case cases[] = {
      {jsonCertificateRegister(200, {{"html", "<p>ok</p>"}, {"revoked", true}}), true, true, false},
      {jsonCertificateRegister(200, {{"html", ""}, {"revoked", false}}), false, false, false},
      {jsonCertificateRegister(404, {{"detail", "Certificate not found."}}), false, false, true},
  };
  int n = 0;
  for (const Case &c : cases) {
    // each case its own certificate, so no cached reply answers it
    const QString id = u"c"_s + QString::number(++n);
    reply = [&c](const HttpRequest &) { return c.reply; };
    // Cleared for each case, so the page at the front is the one this case opened.
    sw.navigator.pushed.clear();
    auto task = viewMyCertificate(&sw.window, api, Json{{"id", ss(id)}, {"cert_type", "fee"}, {"certificate_no", "F/1"}});
    settle(4);
    ASSERT_EQ(sw.navigator.pushed.size(), 1);
    QWidget *page = sw.navigator.pushed.front();
    // The test is whether the widget exists on the page, not whether it is visible: a missing
    // child is found as null, which becomes false.
    EXPECT_EQ(bool(page->findChild<QLabel *>(u"withdrawnBand"_s)), c.band);
    EXPECT_EQ(bool(page->findChild<QToolButton *>(u"certificatePrint"_s)), c.actions);
    EXPECT_EQ(bool(page->findChild<QToolButton *>(u"certificateDownload"_s)), c.actions);
    auto *failed = page->findChild<QLabel *>(u"documentFailed"_s);
    EXPECT_EQ(bool(failed), c.failed);
    if (failed) EXPECT_EQ(failed->text(), u"This certificate could not be opened."_s);
    // The family's view reads through the "mine" path with the record's id, and the comparison
    // covers the whole path, so no query may follow it.
    EXPECT_EQ(FakeTransport::pathOf(sw.fake->requests.back()), u"/api/erp/certificates/mine/"_s + id + u"/document"_s);
    // The test removes the page itself, then lets events run before the next case starts.
    delete page;
    settle(1);
  }
}

} // namespace
} // namespace kavrel
