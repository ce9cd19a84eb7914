// The notice composer against the stand-in: a saved notice opens with its letterhead and copies,
// is kept again and printed on the letterhead; a blank notice prints nothing.
#include "core/academic/json_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/messages/notice_composer.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QBuffer>
#include <QCheckBox>
#include <QPdfDocument>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kavrel;
using namespace kavrel::e2e;
using messages::NoticeComposerScreen;

namespace {

class NoticeE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
  }
  // the text of the first page of the last print, without white space
  QString printedText() {
    QBuffer pdf(&fakes.printing->printed.back().first);
    pdf.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&pdf);
    QString out;
    for (QChar c : doc.getAllText(0).text())
      if (!c.isSpace()) out += c;
    return out;
  }
  test::FakePlugins fakes;
};

TEST_F(NoticeE2e, ASavedNoticeIsKeptAgainAndPrintedOnItsLetterhead) {
  signIn("principal");
  const Json saved = Json::parse(R"({"name":"PTM","body":"Parent-teacher meeting on Saturday at 9:30.","perPage":2,
                                     "letterhead":{"reference":"NOTICE/7","signatory":"Vice Principal"}})");
  auto *screen = new NoticeComposerScreen(saved, std::nullopt, &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->notices().has_value(); }));
  EXPECT_EQ(screen->perPage(), u"2"_s);
  const messages::NoticeLetterhead head = screen->letterhead();
  EXPECT_EQ(head.reference, u"NOTICE/7"_s);
  EXPECT_EQ(head.school, app->session().membership()->schoolName);
  EXPECT_EQ(head.office, u"Office of the Principal · Notice"_s);

  screen->findChild<QLineEdit *>(u"noticeSignatory"_s)->setText(u"  "_s);
  screen->saveAsTemplate()->setChecked(true);
  test::run(screen->print());
  ASSERT_EQ(fakes.printing->printed.size(), 1u) << lastSnack().toStdString();
  EXPECT_EQ(fakes.printing->printed.back().second, u"PTM"_s);
  const QString text = printedText();
  QString school = head.school.toUpper();
  school.remove(u' ');
  EXPECT_EQ(text.count(school), 2) << text.toStdString(); // two copies to the sheet
  EXPECT_TRUE(text.contains(u"Ref:NOTICE/7"_s));
  EXPECT_EQ(text.count(u"Principal"_s), 2); // a blank signatory prints as the principal

  const auto rows = ApiClient::items(test::run(app->session().client.fresh().get(u"/api/erp/records/comm-notice-print?limit=100"_s)));
  const auto kept = std::find_if(rows.begin(), rows.end(), [](const Json &r) { return academic::textAt(r["data"], "name") == u"PTM"; });
  ASSERT_NE(kept, rows.end());
  EXPECT_EQ(academic::textAt((*kept)["data"]["letterhead"], "signatory"), u"Principal"_s);
  EXPECT_EQ(academic::textAt((*kept)["data"], "perPage"), u"2"_s);

  screen->bodyField()->setPlainText(u"   "_s);
  test::run(screen->print());
  EXPECT_EQ(lastSnack(), u"There is nothing to print yet — pick a notice or type one"_s);
  EXPECT_EQ(fakes.printing->printed.size(), 1u);
  // the shared fakes outlive the test; what it printed goes with it
  fakes.printing->printed.clear();
}

} // namespace
