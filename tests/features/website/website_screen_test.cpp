// The website home on a scripted service: what the overview tells, the menu and its moves, a new
// page, publishing and the settings form, and the draft preview in a frame of its own.
#include "core/session/app_config.h"
#include "core/site/preview_token_keeper.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/common/wrap_copy_text.h"
#include "features/website/site_frame.h"
#include "features/website/site_preview_screen.h"
#include "features/website/site_settings_form.h"
#include "features/website/website_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace kavrel::website {
namespace {

using test::run;
using test::Scripted;
using test::settle;
using test::FakeTransport;
using test::FakeWebPage;

const QString kSettingsWebsite = u"/api/erp/site/settings"_s;
const QString kPagesWebsite = u"/api/erp/site/pages"_s;
const QString kToken = u"/api/erp/site/preview-token"_s;

// Builds one page record as the service would list it. The slug is just the title in lower case,
// so "About" gives "about", and a page without a parent carries a JSON null rather than lacking
// the key.
Json page(const char *id, const char *title, int sort, const char *parent = nullptr, bool home = false,
          const char *status = "draft") {
  return Json{{"id", id},         {"title", title},   {"slug", QString::fromLatin1(title).toLower().toStdString()},
              {"status", status}, {"is_home", home}, {"parent_id", parent ? Json(parent) : Json()},
              {"sort_order", sort}};
}

struct Website : test::WithFakePlugins {
  test::ScopedWindow sw;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1);
    sw.window.show();
    sw.fake->reply("POST", kToken, 200, Json{{"token", "tok1"}, {"slug", "s1"}, {"expires_in", 1800}});
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    settle(2);
    WithFakePlugins::TearDown();
  }
  void serve(const Json &settings, const Json &pages) {
    sw.fake->reply("GET", kSettingsWebsite, 200, settings);
    sw.fake->reply("GET", kPagesWebsite, 200, Json{{"items", pages}});
  }
  // Opens the screen on a tab and waits for its first load, for at most 60 rounds, so a load that
  // hangs fails the test's checks instead of blocking the run. Call serve first, since the screen
  // reads both settings and pages.
  WebsiteScreen *open(int tab = 0) {
    auto *s = new WebsiteScreen(tab, &sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(3);
    return s;
  }
  // Waits for loading and for a running action alike, because an action such as a move can be
  // followed by a reload. Like open, it gives up after 60 rounds without reporting it.
  static void waitIdle(WebsiteScreen *s) {
    for (int i = 0; i < 60 && (s->busy() || s->busyFlag()); ++i) settle(1);
    settle(3);
  }
  // Matches the start of the path, so asking for the pages address also finds requests to a single
  // page below it, in the order they were sent.
  QList<HttpRequest> sent(const QByteArray &method, const QString &prefix) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) out << r;
    return out;
  }
  // Polls for a visible dialog with this object name and returns null when none appears in 100
  // tries. The task that opens the dialog must be started but not yet run to its end, or the test
  // would wait on an answer nobody gives.
  static QDialog *waitFor(const QString &name) {
    const auto visible = [&]() -> QDialog * {
      for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
      return nullptr;
    };
    for (int i = 0; i < 100 && !visible(); ++i) settle(2);
    return visible();
  }
  // Finds the first child of this name that is not hidden within the given widget. Null can
  // therefore mean hidden as well as absent.
  template <typename W> static W *named(QWidget *in, const QString &name) {
    for (W *w : in->findChildren<W *>(name))
      if (w->isVisibleTo(in)) return w;
    return nullptr;
  }
};

TEST_F(Website, TheTabIsClampedToTheThree) {
  serve(Json::object(), Json::array());
  for (const auto &[asked, shown] : {std::pair{5, 2}, {-1, 0}, {1, 1}}) EXPECT_EQ(open(asked)->tab(), shown) << asked;
}

TEST_F(Website, TheOverviewTellsWhatIsLiveAndTheMenuHidesPagesWithoutATopLevelParent) {
  // not live, no home page; "d" hangs under a child and "e" under nobody
  serve(Json{{"status", "draft"}, {"template_key", "modern"}},
        Json::array({page("a", "About", 2), page("b", "Admissions", 1), page("c", "Fees", 0, "b"),
                     page("d", "Deep", 0, "c"), page("e", "Lost", 0, "zz")}));
  WebsiteScreen *screen = open();
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"Not published"_s));
  EXPECT_TRUE(texts.contains(u"5"_s)); // every page counts in the figure
  EXPECT_TRUE(texts.contains(u"modern"_s)); // the template key as stored
  auto *address = named<WrapCopyText>(screen, u"siteAddress"_s);
  ASSERT_TRUE(address);
  // The address joins the slug from the token reply, s1, to the host of the API base.
  EXPECT_EQ(address->text(), u"https://s1."_s + QUrl(AppConfig::apiBase()).host());
  EXPECT_EQ(address->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A draft site without a home page cannot be published. The publishing test below has the same
  // status but a home page, and there the button's action goes through.
  EXPECT_FALSE(named<QPushButton>(screen, u"togglePublish"_s)->isEnabled());
  EXPECT_TRUE(named<QLabel>(screen, u"noHomeLine"_s));
  EXPECT_TRUE(named<QPushButton>(screen, u"previewSite"_s)->isEnabled()); // the token has come

  screen->findChild<QTabBar *>()->setCurrentIndex(1);
  settle(2);
  QStringList order;
  for (QWidget *tile : screen->findChildren<QWidget *>())
    if ((tile->objectName() == u"menuPage" || tile->objectName() == u"childPage") && tile->isVisibleTo(screen))
      order << tile->accessibleName();
  // The menu runs by sort order with children straight after their parent: Admissions (1), its
  // child Fees, then About (2). "Deep" and "Lost" are absent here although the figure of five
  // counts them.
  EXPECT_EQ(order, (QStringList{u"Admissions, Draft"_s, u"Fees, Draft"_s, u"About, Draft"_s}));
  QList<QToolButton *> ups, downs;
  for (QToolButton *b : screen->findChildren<QToolButton *>(u"moveUp"_s)) ups << b;
  for (QToolButton *b : screen->findChildren<QToolButton *>(u"moveDown"_s)) downs << b;
  ASSERT_EQ(ups.size(), 2); // the child has none
  // Index 0 is Admissions and index 1 is About, so the first cannot go up and the last cannot go
  // down.
  EXPECT_FALSE(ups[0]->isEnabled());
  EXPECT_TRUE(ups[1]->isEnabled());
  EXPECT_TRUE(downs[0]->isEnabled());
  EXPECT_FALSE(downs[1]->isEnabled());
}

TEST_F(Website, AMoveRenumbersTheMenuAndAFailedPartLeavesTheListAsItWas) {
  serve(Json{{"status", "published"}}, Json::array({page("a", "A", 1, nullptr, true), page("b", "B", 2), page("c", "C", 3)}));
  sw.fake->reply("PATCH", kPagesWebsite + u"/b"_s, 200, Json::object());
  sw.fake->reply("PATCH", kPagesWebsite + u"/c"_s, 200, Json::object());
  WebsiteScreen *screen = open(1);
  const int reads = int(sent("GET", kPagesWebsite).size());
  // Moving B up gives the order B, A, C, numbered from zero. B goes from 2 to 0 and C from 3 to 2,
  // while A already has 1, so two PATCH requests are enough and none is sent for A.
  run(screen->move(screen->pages()[1], -1));
  waitIdle(screen);
  const auto patches = sent("PATCH", kPagesWebsite);
  ASSERT_EQ(patches.size(), 2);
  EXPECT_EQ(FakeTransport::pathOf(patches[0]), kPagesWebsite + u"/b"_s);
  EXPECT_EQ(FakeTransport::bodyOf(patches[0]), (Json{{"sort_order", 0}}));
  EXPECT_EQ(FakeTransport::pathOf(patches[1]), kPagesWebsite + u"/c"_s);
  EXPECT_EQ(FakeTransport::bodyOf(patches[1]), (Json{{"sort_order", 2}}));
  EXPECT_EQ(lastSnack(), u"\"B\" moved up the menu — publish to make it live"_s);
  EXPECT_EQ(int(sent("GET", kPagesWebsite).size()), reads + 1);

  // The scripted page list still holds the old numbers, so after the reload B is at index 1 again
  // and the same two writes are due. This time B's is accepted and C's is refused, which must show
  // the service's words, skip the reload and still release the busy flag.
  sw.fake->reply("PATCH", kPagesWebsite + u"/c"_s, 500, Json{{"detail", "Menu locked."}});
  run(screen->move(screen->pages()[1], -1));
  waitIdle(screen);
  EXPECT_EQ(lastSnack(), u"Menu locked."_s);
  EXPECT_EQ(int(sent("GET", kPagesWebsite).size()), reads + 1); // not reloaded
  EXPECT_FALSE(screen->busyFlag());
}

TEST_F(Website, ANewPageWhoseAddressWouldEndInAHyphenIsRefusedAndKeepsWhatWasTyped) {
  serve(Json{{"status", "published"}}, Json::array({page("a", "Home", 0, nullptr, true)}));
  sw.fake->reply("POST", kPagesWebsite, 201, Json{{"id", "n"}});
  WebsiteScreen *screen = open(1);
  // The task is kept rather than run, since it ends only when the sheet does. The test works the
  // sheet first and runs the task to its end afterwards.
  auto adding = screen->addPage();
  QDialog *sheet = waitFor(u"addPageSheet"_s);
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit *>(u"pageTitle"_s)->setText(u"About Us!"_s);
  // The exclamation mark at the end of the title is what would turn into the closing hyphen. The
  // refusal happens in the sheet, so it stays open, nothing is posted and the title is still there
  // to correct.
  sheet->findChild<QPushButton *>(u"submit"_s)->click();
  settle(3);
  EXPECT_TRUE(sheet->isVisible());
  // nobody typed an address: the sentence speaks of the title it would be made from
  EXPECT_TRUE(e2e::shownTexts(sheet).contains(
      u"An address made from the title \"About Us!\" would begin or end with a hyphen. Type an address, such as \"about-us\"."_s));
  EXPECT_TRUE(sent("POST", kPagesWebsite).isEmpty());
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"pageTitle"_s)->text(), u"About Us!"_s);

  sheet->findChild<QLineEdit *>(u"pageSlug"_s)->setText(u"about-us"_s);
  sheet->findChild<QLineEdit *>(u"pageSlug"_s)->setFocus();
  // Return in the address field submits as the button does. The typed address is sent as it
  // stands, and the title keeps its exclamation mark.
  QTest::keyClick(sheet->findChild<QLineEdit *>(u"pageSlug"_s), Qt::Key_Return);
  run(std::move(adding));
  waitIdle(screen);
  const auto posts = sent("POST", kPagesWebsite);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(posts[0]), (Json{{"title", "About Us!"}, {"slug", "about-us"}}));
}

TEST_F(Website, PublishingAsksFirstAndARetryAfterALostReplyIsTheSameWrite) {
  serve(Json{{"status", "draft"}}, Json::array({page("a", "Home", 0, nullptr, true)}));
  // Status 0 with the fail flag stands for a reply that never came, so the screen cannot know
  // whether the site was published.
  sw.fake->reply("POST", u"/api/erp/site/publish"_s, Scripted{.status = 0, .fail = true});
  WebsiteScreen *screen = open();
  for (int round = 0; round < 2; ++round) {
    auto publishing = screen->togglePublish();
    QDialog *ask = waitFor(u"confirmDialog"_s);
    ASSERT_TRUE(ask);
    EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Publish the website?"_s));
    ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
    run(std::move(publishing));
    waitIdle(screen);
    if (round == 0) EXPECT_TRUE(lastSnack().startsWith(u"Could not do that: "_s));
    // Scripted only after the first round has failed, so the second round asks again, is confirmed
    // again and gets its answer.
    sw.fake->reply("POST", u"/api/erp/site/publish"_s, 200, Json{{"status", "published"}});
  }
  EXPECT_EQ(lastSnack(), u"Website published"_s);
  const auto posts = sent("POST", u"/api/erp/site/publish"_s);
  ASSERT_EQ(posts.size(), 2);
  EXPECT_FALSE(posts[0].header("Idempotency-Key").isEmpty());
  // Both writes must carry one key, and not an empty one, so that a service which did carry out
  // the first can recognise the second as a repeat. A new key per click would make the retry a
  // separate publish.
  EXPECT_EQ(posts[0].header("Idempotency-Key"), posts[1].header("Idempotency-Key"));
}

TEST_F(Website, SettingsSaveTheFormOverTheLoadedDocumentAndAFailureKeepsTheTyping) {
  serve(Json{{"status", "published"}, {"content", {{"flash_news", Json::array({1})}, {"tagline", "Old"}}}}, Json::array());
  sw.fake->reply("PUT", kSettingsWebsite, 500, Json{{"detail", "Disk full."}});
  WebsiteScreen *screen = open(2);
  auto *form = screen->findChild<SiteSettingsForm *>();
  ASSERT_TRUE(form);
  // The served document has no theme, so the field starts with a default colour.
  EXPECT_EQ(form->findChild<QLineEdit *>(u"site-accent"_s)->text(), u"#1d4ed8"_s);
  form->findChild<QLineEdit *>(u"site-tagline"_s)->setText(u"New "_s);
  form->findChild<QLineEdit *>(u"site-accent"_s)->clear();
  form->saveButton()->click();
  waitIdle(screen);
  EXPECT_EQ(lastSnack(), u"Could not save: Disk full."_s);
  // The form is looked up again after the save instead of trusting the earlier pointer, as the
  // screen may have drawn its tab anew in the meantime.
  form = screen->findChild<SiteSettingsForm *>();
  EXPECT_EQ(form->findChild<QLineEdit *>(u"site-tagline"_s)->text(), u"New "_s);
  const auto puts = sent("PUT", kSettingsWebsite);
  ASSERT_EQ(puts.size(), 1);
  const Json body = FakeTransport::bodyOf(puts[0]);
  // The cleared accent is sent as an empty string and does not fall back to its default, while the
  // two colours left alone are sent with theirs. In the content, flash_news has no field in this
  // check but must come through unchanged, because the save replaces the content as one value.
  EXPECT_EQ(body["theme"], (Json{{"accent", ""}, {"ink", "#0f172a"}, {"surface", "#f8fafc"}}));
  EXPECT_EQ(body["content"], (Json{{"flash_news", Json::array({1})}, {"tagline", "New "}}));
  EXPECT_FALSE(body.contains("status"));
}

TEST_F(Website, AFailedReadShowsTheErrorSoNothingIsSavedOverAnUnreadDocument) {
  // Only the settings read fails and the pages arrive, yet one failed read is enough to put the
  // whole screen in its error state, without a visible save button.
  sw.fake->reply("GET", kSettingsWebsite, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", kPagesWebsite, 200, Json{{"items", Json::array()}});
  WebsiteScreen *screen = open(2);
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Could not load the website."_s));
  EXPECT_FALSE(named<QPushButton>(screen, u"saveSettings"_s));
}

TEST_F(Website, ThePreviewOpensTheDraftInAWebSessionOfItsOwnThatStaysOnItsSite) {
  serve(Json{{"status", "published"}}, Json::array({page("a", "Home", 0, nullptr, true)}));
  WebsiteScreen *screen = open();
  screen->openPreview();
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  auto *preview = qobject_cast<SitePreviewScreen *>(sw.navigator.pushed[0]);
  ASSERT_TRUE(preview);
  // The test's navigator only records the pushed screen, so the test gives it a parent, a size and
  // shows it before looking at its frame.
  preview->setParent(&sw.window);
  preview->resize(640, 560);
  preview->show();
  settle(2);
  EXPECT_FALSE(preview->actionButton());
  const QUrl shown = fakes.webView->last->loads.value(0);
  EXPECT_TRUE(shown.path().endsWith(u"/site-preview/"_s));
  EXPECT_TRUE(shown.query().startsWith(u"preview=tok1&"_s));
  EXPECT_TRUE(fakes.webView->last->apart);

  FakeWebPage *page = fakes.webView->last;
  EXPECT_FALSE(page->navigate(QUrl(u"https://elsewhere.example/"_s)));
  // An absolute path resolved against the shown address keeps scheme and host and drops the query,
  // so moving within the site is allowed even without the token in the address.
  EXPECT_TRUE(page->navigate(shown.resolved(QUrl(u"/site-preview/about/"_s))));

  // each change of layout builds a new frame that loads again, a desktop one at scale
  preview->setDesktop(true);
  settle(2);
  EXPECT_NE(fakes.webView->last.data(), page);
  EXPECT_EQ(preview->frame()->layoutWidth(), SiteFrame::desktopWidth);
  // The page is laid out 1280 wide and shrunk to fit the frame: a frame 640 wide would get a zoom
  // of 0.5.
  EXPECT_DOUBLE_EQ(fakes.webView->last->zoom, preview->frame()->width() / 1280.0);
}

TEST_F(Website, AFrameReportsThePreviewPageAndWithoutAnAddressLoadsNothing) {
  // Declared before the frame because the callback holds a reference to it and must not outlive
  // it.
  QStringList reported;
  SiteFrame frame({.address = AppConfig::apiBase() + u"/app/site-preview/?preview=t"_s,
                   .onPage = [&](QString p) { reported << p; }});
  FakeWebPage *page = fakes.webView->last;
  page->navigate(QUrl(AppConfig::apiBase() + u"/site-preview/news/"_s));
  EXPECT_EQ(reported, QStringList{u"news"_s}); // the first address lies outside the preview
  SiteFrame empty({.address = {}});
  EXPECT_TRUE(fakes.webView->last->loads.isEmpty());
  // With no address there is nothing to load, and the frame goes on counting as loading rather
  // than as failed.
  EXPECT_TRUE(empty.loading());
}

TEST_F(Website, APreviewThatCannotBeHadShowsTheAppsFailureUntilRetryBringsItBack) {
  const QUrl address(AppConfig::apiBase() + u"/app/site-preview/?preview=t"_s);
  SiteFrame frame({.address = address.toString()});
  frame.resize(640, 480);
  frame.show();
  FakeWebPage *page = fakes.webView->last;
  // The address has to be marked before the navigation, which is when the fake page decides that
  // it fails. The frame then hides the web view and shows its own failure panel in its place.
  page->unreachable.insert(address);
  page->navigate(address);
  EXPECT_TRUE(frame.failed());
  EXPECT_FALSE(page->view->isVisibleTo(&frame));
  EXPECT_TRUE(frame.findChild<QWidget *>(u"loadFailure"_s)->isVisibleTo(&frame));

  // Cleared before the click, or the retry would meet the same failure. Retry must ask for the
  // same address exactly once and bring the web view back.
  page->unreachable.clear();
  const qsizetype loads = page->loads.size();
  frame.findChild<QPushButton *>(u"retry"_s)->click();
  EXPECT_FALSE(frame.failed());
  ASSERT_EQ(page->loads.size(), loads + 1);
  EXPECT_EQ(page->loads.last(), address);
  EXPECT_TRUE(page->view->isVisibleTo(&frame));
}

} // namespace
} // namespace kavrel::website
