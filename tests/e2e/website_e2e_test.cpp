// The principal's website against the stand-in: the seeded site opens filled and live, a new
// page is added and moved up the menu, and a settings change is saved and read back.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "core/site/preview_token_keeper.h"
#include "core/session/app_config.h"
#include "core/site/site_logic.h"
#include "core/site/site_agent.h"
#include "features/website/site_editor_screen.h"
#include "features/website/site_frame.h"
#include "features/website/site_settings_form.h"
#include "features/website/website_screen.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace kavrel::e2e {
namespace {

class WebsiteE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override { Plugins::resetForTest(); }
  // The site editor in the window, once its pages are read and its assistant is ready.
  website::SiteEditorScreen *openEditor() {
    auto *editor = new website::SiteEditorScreen(&window);
    editor->resize(window.size());
    editor->show();
    const bool ready = waitUntil([&] {
      return editor->state() == LoadingScreen::State::filled && editor->agent() && editor->agent()->ready();
    });
    return ready ? editor : nullptr;
  }
  static QDialog *visibleDialog(const QString &name) {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
  static QStringList menu(website::WebsiteScreen *s) {
    QStringList out;
    for (QWidget *tile : s->findChildren<QWidget *>(u"menuPage"_s))
      if (tile->isVisibleTo(s)) out << tile->accessibleName().section(u", "_s, 0, 0);
    return out;
  }
  // The page the editor's preview frame shows, read from the stand-in: its status and text.
  std::pair<int, QString> framePage(website::SiteEditorScreen *editor) {
    if (!waitUntil([&] { return editor->frame() && !editor->frame()->address().isEmpty(); })) return {0, {}};
    QUrl address(editor->frame()->address());
    address.setScheme(u"http"_s);
    address.setHost(u"127.0.0.1"_s);
    address.setPort(standin.port());
    return fetched(address);
  }
  static std::pair<int, QString> fetched(const QUrl &address) {
    QNetworkAccessManager net;
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(address)));
    if (!waitUntil([&] { return reply->isFinished(); })) return {0, {}};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(reply->readAll())};
  }
  test::FakePlugins fakes;
};

TEST_F(WebsiteE2e, APageIsAddedMovedUpTheMenuAndTheSettingsAreSaved) {
  signIn("principal");
  auto *screen = new website::WebsiteScreen(1, &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  EXPECT_TRUE(screen->published());
  const QStringList seeded = menu(screen);
  ASSERT_GE(seeded.size(), 3);
  EXPECT_EQ(seeded.front(), u"Home"_s);
  ASSERT_TRUE(waitUntil([&] { return screen->keeper() && screen->keeper()->token().has_value(); }));

  // a new page goes to the end of the menu
  auto adding = screen->addPage();
  ASSERT_TRUE(waitUntil([&] { return visibleDialog(u"addPageSheet"_s) != nullptr; }));
  QDialog *sheet = visibleDialog(u"addPageSheet"_s);
  sheet->findChild<QLineEdit *>(u"pageTitle"_s)->setText(u"Transport"_s);
  sheet->findChild<QPushButton *>(u"submit"_s)->click();
  test::run(std::move(adding));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && menu(screen).contains(u"Transport"_s); }));
  EXPECT_EQ(menu(screen).back(), u"Transport"_s);

  // and one place up
  const auto it = std::find_if(screen->pages().begin(), screen->pages().end(),
                               [](const Json &p) { return p.value("title", "") == "Transport"; });
  ASSERT_NE(it, screen->pages().end());
  test::run(screen->move(*it, -1));
  // the rows drawn again show on the next turn of the loop
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->busyFlag() && menu(screen).size() == seeded.size() + 1; }));
  const QStringList moved = menu(screen);
  EXPECT_EQ(moved[moved.size() - 2], u"Transport"_s);
  EXPECT_EQ(moved.back(), seeded.back());

  // the tagline is saved and read back into the form
  screen->findChild<QTabBar *>()->setCurrentIndex(2);
  auto *form = screen->findChild<website::SiteSettingsForm *>();
  ASSERT_TRUE(form);
  form->findChild<QLineEdit *>(u"site-tagline"_s)->setText(u"Where every child is known"_s);
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Site settings saved"; }));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->busyFlag(); }));
  form = screen->findChild<website::SiteSettingsForm *>();
  EXPECT_EQ(form->findChild<QLineEdit *>(u"site-tagline"_s)->text(), u"Where every child is known"_s);
  EXPECT_EQ(screen->settings()["content"]["tagline"], "Where every child is known");
  EXPECT_FALSE(screen->settings()["content"]["flash_news"].empty()); // keys the form does not show stay
}

// "Delete page" takes its sub-pages at every level with it, and no page is left naming a parent
// that is gone; a page of its own parent (a loop) goes alone, and a page's siblings stay.
TEST_F(WebsiteE2e, DeletingAPageDeletesItsSubPagesAtEveryLevel) {
  enterDemoSchool("principal");
  const auto pages = [&] {
    QHash<QString, Json> byTitle;
    for (const Json &p : ApiClient::items(test::run(client->fresh().get(u"/api/erp/site/pages"_s)))) byTitle.insert(qs(p["title"]), p);
    return byTitle;
  };
  const auto add = [&](const char *title, const char *slug, const Json &parent) {
    return qs(test::run(client->post(u"/api/erp/site/pages"_s, Json{{"title", title}, {"slug", slug}, {"parent_id", parent}}))["id"]);
  };
  QHash<QString, Json> seeded = pages();
  ASSERT_TRUE(seeded.contains(u"Admissions"_s) && seeded.contains(u"Fee Structure"_s));
  ASSERT_EQ(seeded[u"Fee Structure"_s]["parent_id"], seeded[u"Admissions"_s]["id"]);
  add("Scholarships", "scholarships", seeded[u"Fee Structure"_s]["id"]); // a grandchild
  const QString loop = add("Old News", "old-news", Json());
  test::run(client->patch(u"/api/erp/site/pages/"_s + loop, Json{{"parent_id", ss(loop)}}));
  add("Admissions FAQ", "admissions-faq", seeded[u"Admissions"_s]["id"]);

  test::run(client->del(u"/api/erp/site/pages/"_s + loop));
  QHash<QString, Json> after = pages();
  EXPECT_FALSE(after.contains(u"Old News"_s));
  EXPECT_EQ(after.size(), seeded.size() + 2) << "a page of its own parent takes nothing else";

  test::run(client->del(u"/api/erp/site/pages/"_s + qs(seeded[u"Admissions"_s]["id"])));
  after = pages();
  for (const char *gone : {"Admissions", "Fee Structure", "Scholarships", "Admissions FAQ"})
    EXPECT_FALSE(after.contains(QString::fromLatin1(gone))) << gone;
  for (const QString &kept : seeded.keys())
    if (kept != u"Admissions" && kept != u"Fee Structure") EXPECT_TRUE(after.contains(kept)) << kept.toStdString();
  for (const Json &p : after)
    if (!p["parent_id"].is_null())
      EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const Json &q) { return q["id"] == p["parent_id"]; }))
          << qs(p["title"]).toStdString() << " names a parent that is gone";
}

// The draft preview draws what the settings hold: the enabled flash news as a strip, the
// theme's three colours, the logo and the contact details, in the template the chooser asks
// for, else the school's own. Whatever the settings hold is shown as text.
TEST_F(WebsiteE2e, TheDraftPreviewShowsTheSettingsInTheTemplateAsked) {
  enterDemoSchool("principal");
  Json settings = test::run(client->fresh().get(u"/api/erp/site/settings"_s));
  Json content = settings["content"];
  content["logo_url"] = "https://cdn.example/crest.png";
  content["address"] = "<script>alert(1)</script> \"Lake\" Road\nJaipur";
  content["phone"] = "+91 141 270 4455";
  content["email"] = "office@demo.edu.in";
  content["flash_news"] = Json::array({{{"id", "a"}, {"text", "Exams <b>out</b> \"now\""}, {"link", ""}, {"enabled", true}},
                                       {{"id", "b"}, {"text", "Sports day"}, {"link", "/admissions"}, {"enabled", true}},
                                       {{"id", "c"}, {"text", "Switched off"}, {"link", ""}, {"enabled", false}}});
  const Json theme{{"accent", "#aa0000"}, {"ink", "#112233"}, {"surface", "#fefefe"}};
  test::run(client->put(u"/api/erp/site/settings"_s, Json{{"theme", theme}, {"content", content}}));
  const QString token = qs(test::run(client->post(u"/api/erp/site/preview-token"_s, Json::object()))["token"]);
  const auto preview = [&](const QString &templateKey) {
    QUrl address(site::sitePreviewUrl(token, {.templateKey = templateKey, .bare = true}));
    address.setScheme(u"http"_s);
    address.setHost(u"127.0.0.1"_s);
    address.setPort(standin.port());
    address.setPath(u"/app/site-preview/"_s);
    const auto [status, html] = fetched(address);
    EXPECT_EQ(status, 200) << html.toStdString();
    return html;
  };
  const QString modern = preview(u"modern"_s);
  EXPECT_TRUE(modern.contains(u"<div class=\"flash\">"_s));
  EXPECT_TRUE(modern.contains(u"Exams &lt;b&gt;out&lt;/b&gt; &quot;now&quot;"_s));
  EXPECT_TRUE(modern.contains(u"Sports day"_s));
  EXPECT_FALSE(modern.contains(u"Switched off"_s));
  for (const char *colour : {"--accent:#aa0000", "--ink:#112233", "--surface:#fefefe"})
    EXPECT_TRUE(modern.contains(QString::fromLatin1(colour))) << colour;
  EXPECT_TRUE(modern.contains(u"src=\"https://cdn.example/crest.png\""_s));
  EXPECT_TRUE(modern.contains(u"&lt;script&gt;alert(1)&lt;/script&gt; &quot;Lake&quot; Road<br>Jaipur"_s));
  EXPECT_FALSE(modern.contains(u"<script>"_s));
  EXPECT_TRUE(modern.contains(u"+91 141 270 4455"_s) && modern.contains(u"office@demo.edu.in"_s));
  EXPECT_TRUE(modern.contains(u"<h1>Home</h1>"_s)); // the page itself still shown
  // each template its own page; none asked, the school's own
  EXPECT_TRUE(modern.contains(u"class=\"tpl-modern\""_s));
  const QString bright = preview(u"bright"_s);
  EXPECT_TRUE(bright.contains(u"class=\"tpl-bright\""_s));
  EXPECT_NE(bright, modern);
  EXPECT_TRUE(preview({}).contains(u"class=\"tpl-heritage\""_s));
  test::run(client->put(u"/api/erp/site/settings"_s, Json{{"template_key", "scholar"}}));
  EXPECT_TRUE(preview({}).contains(u"class=\"tpl-scholar\""_s));
  EXPECT_TRUE(preview(u"nonsense"_s).contains(u"class=\"tpl-scholar\""_s));

  // the menu in the office's order, without a page taken out of it, whose address still opens
  QHash<QString, QString> pageIds;
  for (const Json &p : ApiClient::items(test::run(client->fresh().get(u"/api/erp/site/pages"_s)))) pageIds.insert(qs(p["title"]), qs(p["id"]));
  test::run(client->patch(u"/api/erp/site/pages/"_s + pageIds.value(u"Contact Us"_s), Json{{"sort_order", -1}}));
  test::run(client->patch(u"/api/erp/site/pages/"_s + pageIds.value(u"About Us"_s), Json{{"show_in_nav", false}}));
  const QString menu = preview({}).section(u"<nav>"_s, 1).section(u"</nav>"_s, 0, 0);
  EXPECT_TRUE(menu.indexOf(u">Contact Us<"_s) >= 0 && menu.indexOf(u">Contact Us<"_s) < menu.indexOf(u">Home<"_s)) << menu.toStdString();
  EXPECT_FALSE(menu.contains(u">About Us<"_s)) << menu.toStdString();
  QUrl about(u"http://127.0.0.1/app/site-preview/about-us"_s);
  about.setPort(standin.port());
  about.setQuery(u"preview="_s + token);
  EXPECT_EQ(fetched(about).first, 200);

  // no item enabled, no strip; a colour that is none and a logo address that is no web address give way
  for (Json &item : content["flash_news"]) item["enabled"] = false;
  content["logo_url"] = "javascript:alert(1)";
  test::run(client->put(u"/api/erp/site/settings"_s,
                        Json{{"content", content}, {"theme", {{"accent", "red}</style><script>x()</script>"}, {"ink", "#112233"}}}}));
  const QString plain = preview(u"modern"_s);
  EXPECT_FALSE(plain.contains(u"class=\"flash\""_s));
  EXPECT_FALSE(plain.contains(u"Exams"_s));
  EXPECT_FALSE(plain.contains(u"<script>"_s));
  EXPECT_FALSE(plain.contains(u"javascript:"_s));
  EXPECT_TRUE(plain.contains(u"--accent:#1d4ed8"_s));
  EXPECT_TRUE(plain.contains(u"--surface:#f8fafc"_s)); // none given: the default ground
}

TEST_F(WebsiteE2e, TheAssistantChangesAPageAndTheEditorShowsItsReplyAndThatPage) {
  signIn("principal");
  website::SiteEditorScreen *editor = openEditor();
  ASSERT_TRUE(editor);
  ASSERT_FALSE(editor->pages().empty());
  const int navigations = editor->navCount();
  editor->input()->setText(u"Add a photo gallery"_s);
  editor->submit(editor->input()->text());
  EXPECT_TRUE(editor->input()->text().isEmpty());
  // the reply streams in over the assistant's own connection; the changed page opens again
  ASSERT_TRUE(waitUntil([&] {
    return !editor->agent()->working() && !editor->agent()->messages().empty() &&
           editor->agent()->messages().back().role == u"assistant";
  }));
  const site::ChatMsg reply = editor->agent()->messages().back();
  EXPECT_TRUE(reply.text.startsWith(u"Done — I have updated the page."_s));
  EXPECT_EQ(reply.tools, (QStringList{u"read_page_html"_s, u"write_page"_s}));
  EXPECT_GT(editor->navCount(), navigations);
  ASSERT_TRUE(waitUntil([&] { return shownTexts(editor).contains(reply.text); }));
  editor->agent()->close();
  // the frame opened again shows the changed page, with the change in it
  const auto [status, html] = framePage(editor);
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(html.contains(u"<p>Add a photo gallery</p>"_s));
}

TEST_F(WebsiteE2e, AWholeSiteBuildStreamsOnOneHeldConnectionAndThePreviewShowsTheBuiltPage) {
  signIn("principal");
  website::SiteEditorScreen *editor = openEditor();
  ASSERT_TRUE(editor);
  site::SiteAgent *agent = editor->agent();
  bool dropped = false;
  QObject::connect(agent, &site::SiteAgent::changed, agent, [&] { dropped = dropped || agent->reconnecting(); });
  auto *status = editor->findChild<QLabel *>(u"assistantStatus"_s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text(), u"Edits the page as you ask"_s);

  test::run(agent->startBuild(Json{{"school_name", "Kavrel Demo School"}, {"existing_url", ""},
                                   {"pages", Json::array({"Home", "About Us"})}}));
  // the build's events arrive on the stream that stayed open
  ASSERT_TRUE(waitUntil([&] { return agent->run() && agent->run()->finished() && !agent->working(); }));
  EXPECT_TRUE(agent->run()->ok);
  EXPECT_EQ(agent->run()->built, 2);
  EXPECT_FALSE(dropped);
  EXPECT_FALSE(agent->reconnecting());
  EXPECT_EQ(status->text(), u"Edits the page as you ask"_s);

  // the address the preview shows is a page of the built draft, served by the service itself
  ASSERT_TRUE(waitUntil([&] { return editor->frame() && !editor->frame()->address().isEmpty(); }));
  QUrl address(editor->frame()->address());
  EXPECT_EQ(AppConfig::originOf(address.toString()), AppConfig::originOf(AppConfig::apiBase()));
  address.setScheme(u"http"_s);
  address.setHost(u"127.0.0.1"_s);
  address.setPort(standin.port());
  QNetworkAccessManager net;
  std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(address)));
  ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"text/html"_s));
  const QString html = QString::fromUtf8(reply->readAll());
  EXPECT_TRUE(html.contains(u"<h1>Home</h1>"_s));
  EXPECT_TRUE(html.contains(u"This page was written from your answers"_s));
  editor->agent()->close();

  // a preview without a token it gave out shows nothing of the school
  QUrl stranger = address;
  stranger.setQuery(u"preview=nothing"_s);
  std::unique_ptr<QNetworkReply> refused(net.get(QNetworkRequest(stranger)));
  ASSERT_TRUE(waitUntil([&] { return refused->isFinished(); }));
  EXPECT_EQ(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
  EXPECT_FALSE(QString::fromUtf8(refused->readAll()).contains(u"Kavrel Demo School"_s));
}

} // namespace
} // namespace kavrel::e2e
