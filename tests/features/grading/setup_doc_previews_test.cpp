// The template previews: the certificate's sample wording and drawing, the notification
// template as stored, and both as row buttons of their document lists.
#include "core/records/doc_list_table.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/grading/register_grading.h"
#include "features/grading/setup_doc_previews.h"
#include "features/records/doc_list_screen.h"
#include "features/records/record_row_delegate.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::grading {
namespace {

using test::settle;

using kavrel::test::J;

QStringList texts(QWidget *root, const QString &name) {
  QStringList out;
  for (QLabel *l : root->findChildren<QLabel *>(name)) out << l->text();
  return out;
}

QDialog *shownDialog(const QString &name) {
  settle();
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible()) return d;
  return nullptr;
}

TEST(CertificateSample, FillsKnownLowerCasePlaceholdersOnly) {
  const struct {
    const char16_t *in, *out;
  } cases[] = {{u"On {issue_date}.", u"On 15 May 2025."},
               {u"{class}-{section}", u"Class VIII-A"},
               {u"{unknown_thing} {Student_name} {roll_no2}", u"{unknown_thing} {Student_name} {roll_no2}"},
               {u"{father_name}", u"Mr. Rajesh Sharma"},
               {u"", u""}};
  for (const auto &c : cases) EXPECT_EQ(certificateSampleBody(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
}

TEST(CertificateSample, SubtitleEndsInCertificateOnce) {
  EXPECT_EQ(certificateSubtitle(J(R"({"name":"Transfer Certificate"})")), u"TRANSFER CERTIFICATE"_s);
  EXPECT_EQ(certificateSubtitle(J(R"({"name":"Transfer"})")), u"TRANSFER CERTIFICATE"_s);
  EXPECT_EQ(certificateSubtitle(J(R"({"name":"Merit certificate"})")), u"MERIT CERTIFICATE"_s);
}

TEST(CertificateDrawing, OptionsDecideWhatIsDrawn) {
  CertificatePreview bare(J(R"({"name":"Bonafide","signatory":"Principal","body":"For {student_name}."})"), u"Green Hill"_s);
  EXPECT_EQ(texts(&bare, u"certSchool"_s), QStringList{u"GREEN HILL"_s});
  EXPECT_EQ(texts(&bare, u"certBody"_s), QStringList{u"For Aarav Sharma."_s});
  EXPECT_FALSE(bare.findChild<QWidget *>(u"logo"_s));
  EXPECT_FALSE(bare.findChild<QWidget *>(u"seal"_s));
  EXPECT_FALSE(bare.findChild<QWidget *>(u"qr"_s));
  EXPECT_TRUE(texts(&bare, u"certSerial"_s).isEmpty());
  EXPECT_EQ(texts(&bare, u"signatureWord"_s), QStringList{QString()});
  EXPECT_EQ(texts(&bare, u"signatory"_s), QStringList{u"Principal"_s});

  CertificatePreview full(J(R"({"signatory":"None","opts":{"logo":true,"serial":true,"qr":true,"seal":true,"signature":true}})"),
                          u"Green Hill"_s);
  EXPECT_TRUE(full.findChild<QWidget *>(u"logo"_s));
  EXPECT_TRUE(full.findChild<QWidget *>(u"seal"_s));
  EXPECT_TRUE(full.findChild<QWidget *>(u"qr"_s));
  EXPECT_EQ(texts(&full, u"certSerial"_s), QStringList{u"Certificate No.: /2025/0156"_s});
  EXPECT_TRUE(full.findChildren<QWidget *>(u"signatureBlock"_s).isEmpty());
}

struct Previews : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    registerGradingScreens();
  }
};

TEST_F(Previews, NotificationTemplateShowsWhatIsStored) {
  sw.window.show();
  previewNotificationTemplate(&sw.window, J(R"({"audience":"Parents","subject":"Fee due {due_date}","smsBody":""})"));
  QDialog *d = shownDialog(u"notificationPreview"_s);
  ASSERT_TRUE(d);
  EXPECT_EQ(texts(d, u"previewTitle"_s), QStringList{u"Template"_s});
  EXPECT_EQ(texts(d, u"templateMeta"_s), QStringList{u"Parents \u00b7  \u00b7 "_s});
  EXPECT_EQ(texts(d, u"boxText"_s), (QStringList{u"Fee due {due_date}"_s, u"\u2014"_s, u"\u2014"_s}));
  EXPECT_TRUE(d->findChildren<kavrel::KvChip *>(u"variable"_s).isEmpty());
  QTest::mouseClick(d->findChild<QPushButton *>(u"previewClose"_s), Qt::LeftButton);
  settle();
  EXPECT_FALSE(shownDialog(u"notificationPreview"_s));
}

TEST_F(Previews, NotificationTemplateVariablesAreChips) {
  sw.window.show();
  previewNotificationTemplate(&sw.window, J(R"({"subject":"Hi","variables":["due_date","<b>name</b>"]})"));
  QDialog *d = shownDialog(u"notificationPreview"_s);
  ASSERT_TRUE(d);
  QStringList labels;
  for (auto *chip : d->findChildren<kavrel::KvChip *>(u"variable"_s)) labels << chip->label();
  EXPECT_EQ(labels, (QStringList{u"due_date"_s, u"<b>name</b>"_s})); // server text kept as typed
  QTest::mouseClick(d->findChild<QPushButton *>(u"previewClose"_s), Qt::LeftButton);
  settle();
}

TEST_F(Previews, CertificateListRowsOfferTheLivePreview) {
  sw.fake->reply("GET", u"/api/erp/settings/certificate_templates"_s, 200,
                 J(R"({"value":{"certs":[{"id":"tc","name":"Transfer Certificate","enabled":true,"code":"TC-01","body":"{student_name}"}]}})"));
  auto *s = new records::DocListScreen(docListConsoles().at(u"/setup/certificate-templates"_s), &sw.window);
  s->resize(900, 700);
  sw.window.show();
  s->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
  settle();
  auto *delegate = qobject_cast<records::RecordRowDelegate *>(s->listOf(0)->itemDelegate());
  ASSERT_TRUE(delegate);
  QStringList tips;
  for (const records::RowButton &b : delegate->buttons()) tips << b.tip;
  EXPECT_TRUE(tips.contains(u"Live preview"_s));
  s->runItemAction(0, u"tc"_s, 0);
  QDialog *d = shownDialog(u"certificatePreviewDialog"_s);
  ASSERT_TRUE(d);
  EXPECT_EQ(texts(d, u"previewTitle"_s), QStringList{u"Live Preview \u00b7 Transfer Certificate"_s});
  EXPECT_EQ(texts(d, u"templateStatus"_s), QStringList{u"Enabled"_s});
  EXPECT_EQ(texts(d, u"certSchool"_s), QStringList{u"SCHOOL"_s});
  d->reject();
  settle();
}

} // namespace
} // namespace kavrel::grading
