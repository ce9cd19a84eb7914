// The site editor on a scripted service: what the preview area says before there is a page or a
// token, the assistant's state in the panel, a page the assistant changed, and the brief.
#include "core/site/site_agent.h"
#include "features/common/snack.h"
#include "features/website/site_brief_screen.h"
#include "features/website/site_editor_screen.h"
#include "features/website/site_frame.h"
#include "website_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kavrel::website {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;

const QString kPages = u"/api/erp/site/pages"_s;

struct Editor : WebsiteFixture {
  void serve(const Json &pages, QByteArray stream = "event: ready\ndata: {}\n\n") {
    sw.fake->reply("GET", kPages, 200, Json{{"items", pages}});
    sw.fake->reply("GET", u"/api/erp/site/settings"_s, 200, Json{{"status", "published"}});
    sw.fake->reply("POST", u"/api/ai/site/session"_s, 200, Json{{"session_id", "S1"}});
    sw.fake->reply("GET", u"/api/ai/site/session/S1/stream"_s, Scripted{.status = 200, .body = std::move(stream)});
  }
  static QString previewMessage(SiteEditorScreen *s) {
    test::settle(3);
    auto *l = s->findChild<QLabel *>(u"previewMessage"_s);
    return l && l->isVisibleTo(s) ? l->text() : QString();
  }
};

struct EditorWithoutToken : Editor {
  void SetUp() override {
    withToken = false;
    Editor::SetUp();
  }
};

const Json twoPages = Json::array({Json{{"path", ""}, {"title", "Home"}, {"is_home", true}},
                                   Json{{"path", "about"}, {"title", "About"}}});

TEST_F(EditorWithoutToken, WithoutPagesOrATokenThePreviewSaysWhy) {
  sw.fake->reply("POST", u"/api/erp/site/preview-token"_s, 503, Json{{"detail", "Preview is resting."}});
  serve(Json::array());
  auto *screen = open(new SiteEditorScreen);
  EXPECT_EQ(screen->findChild<QComboBox *>(u"pagePick"_s)->currentIndex(), -1);
  EXPECT_EQ(previewMessage(screen), u"Preview is resting."_s); // the keeper's own words come first
  EXPECT_FALSE(screen->findChild<QToolButton *>(u"openFullPreview"_s)->isEnabled());
  screen->agent()->close();
}

TEST_F(Editor, ThePanelFollowsTheAssistantAndAChangedPageIsOpenedAgain) {
  serve(twoPages, "event: ready\ndata: {}\n\nevent: refresh\ndata: {\"path\":\"about\"}\n\n");
  auto *screen = new SiteEditorScreen;
  int reads = 0;
  open(screen);
  ASSERT_TRUE(e2e::waitUntil([&] { return screen->agent()->ready(); }));
  reads = int(sent("GET", kPages).size());
  EXPECT_TRUE(screen->input()->isEnabled());
  // the stream ended after its events: the panel says it is reconnecting, and the field stays
  // open; no build was started, so none is said to be running
  ASSERT_TRUE(e2e::waitUntil([&] { return screen->agent()->reconnecting(); }));
  EXPECT_EQ(screen->findChild<QLabel *>(u"assistantStatus"_s)->text(), u"Reconnecting…"_s);
  EXPECT_TRUE(shown(screen).contains(u"Lost the connection to the assistant — reconnecting."_s));
  EXPECT_FALSE(shown(screen).contains(u"still working on the server"_s));
  EXPECT_TRUE(screen->input()->isEnabled());
  // the assistant changed "about": the preview opens it afresh and the pages are read again
  ASSERT_TRUE(e2e::waitUntil([&] { return screen->path() == u"about"; }));
  EXPECT_GE(screen->navCount(), 1);
  ASSERT_TRUE(screen->frame());
  EXPECT_TRUE(QUrl(screen->frame()->address()).path().endsWith(u"/site-preview/about"_s));
  EXPECT_GE(int(sent("GET", kPages).size()), reads);
  EXPECT_EQ(screen->findChild<QComboBox *>(u"pagePick"_s)->currentText(), u"About · /about"_s);

  // a whole-site build covers the preview and keeps a half-built site from being published
  screen->agent()->handle(u"import_started"_s, Json::object());
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"publishSite"_s)->isEnabled());
  EXPECT_TRUE(shown(screen).contains(u"Building your website… Reading your answers"_s));
  // now a drop of the stream is said to leave the build running
  ASSERT_TRUE(e2e::waitUntil([&] { return screen->agent()->reconnecting(); }));
  EXPECT_EQ(screen->findChild<QLabel *>(u"assistantStatus"_s)->text(), u"Reconnecting — the build is still running"_s);
  EXPECT_TRUE(shown(screen).contains(
      u"Lost the connection to the assistant. It is still working on the server — reconnecting."_s));
  screen->agent()->handle(u"import_done"_s, Json{{"ok", true}});
  EXPECT_TRUE(screen->findChild<QPushButton *>(u"publishSite"_s)->isEnabled());
  EXPECT_TRUE(shown(screen).contains(u"Your website is built"_s));

  // an error leaves the field disabled and the status says so
  screen->agent()->handle(u"error"_s, Json{{"message", "Quota used up."}});
  EXPECT_EQ(screen->findChild<QLabel *>(u"assistantStatus"_s)->text(), u"Not available"_s);
  EXPECT_FALSE(screen->input()->isEnabled());
  EXPECT_TRUE(shown(screen).contains(u"Quota used up."_s));
  screen->agent()->close();
}

TEST_F(Editor, TheBriefChecksTheOldAddressAndSendsThePagesInChipOrder) {
  SiteBriefScreen brief(u"Hill View School"_s);
  EXPECT_EQ(brief.text(u"school_name"_s), u"Hill View School"_s);
  std::optional<Json> body;
  QObject::connect(&brief, &SiteBriefScreen::built, [&](Json b) { body = std::move(b); });
  brief.setText(u"existing_url"_s, u"hillview"_s);
  brief.submit();
  EXPECT_FALSE(body);
  EXPECT_TRUE(lastSnack().startsWith(u"That does not look like a website address — e.g. "_s));

  brief.setText(u"existing_url"_s, u" HTTPS://hillview.edu.in/ "_s);
  for (const QString &p : {u"Home"_s, u"About Us"_s, u"Admissions"_s, u"Contact Us"_s, u"Alumni"_s, u"Faculty"_s})
    brief.togglePage(p);
  brief.submit();
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["existing_url"], "hillview.edu.in");
  EXPECT_EQ((*body)["pages"], (Json::array({"Faculty", "Alumni"})));
  EXPECT_EQ((*body)["style"], "");
  EXPECT_EQ((*body)["school_name"], "Hill View School");
}

} // namespace
} // namespace kavrel::website
