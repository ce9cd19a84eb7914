// The template chooser on a scripted service: which card is current, a choice from the card and
// from the full-size preview, and a failed choice that leaves the preview open.
#include "features/common/snack.h"
#include "features/website/site_preview_screen.h"
#include "features/website/site_templates_screen.h"
#include "website_fixture.h"

#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

namespace kavrel::website {
namespace {

using test::FakeTransport;
using test::run;

const QString kSettingsSiteTemplates = u"/api/erp/site/settings"_s;
const QString kTemplates = u"/api/erp/site/templates"_s;

struct Templates : WebsiteFixture {
  void serve(const Json &settings) {
    sw.fake->reply("GET", kTemplates, 200,
                   Json{{"items", Json::array({Json{{"key", "modern"}, {"name", "Modern"}, {"best_for", "City Schools"}},
                                               Json{{"id", "t-7"}, {"name", "Heritage"}, {"bilingual", true}},
                                               Json{{"name", "Plain"}}})}});
    sw.fake->reply("GET", kSettingsSiteTemplates, 200, settings);
  }
  static QStringList buttons(SiteTemplatesScreen *s) {
    test::settle(3);
    QStringList out;
    for (QPushButton *b : s->findChildren<QPushButton *>(u"useTemplate"_s))
      if (b->isVisibleTo(s)) out << b->text() + (b->isEnabled() ? QString() : u" (off)"_s);
    return out;
  }
};

TEST_F(Templates, TheCurrentCardAndAChoiceMadeUnderTheRecordsId) {
  serve(Json::object()); // no template chosen: every keyed template is offered
  auto *screen = open(new SiteTemplatesScreen);
  EXPECT_EQ(buttons(screen), (QStringList{u"Use this template"_s, u"Use this template"_s, u"Use this template"_s}));
  EXPECT_TRUE(shown(screen).contains(u"Best for city schools"_s));
  // each card previews the school's content in its template, bare
  const QUrlQuery first(QUrl(fakes.webView->last->loads.value(0)).query());
  EXPECT_EQ(first.queryItemValue(u"bare"_s), u"1"_s);

  sw.fake->reply("PUT", kSettingsSiteTemplates, 200, Json::object());
  EXPECT_TRUE(run(screen->pick(screen->templates()[1])));
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", kSettingsSiteTemplates).back()), (Json{{"template_key", "t-7"}}));
  EXPECT_EQ(lastSnack(), u"Heritage selected — publish to make it live"_s);
  EXPECT_EQ(buttons(screen), (QStringList{u"Use this template"_s, u"Current template (off)"_s, u"Use this template"_s}));
}

TEST_F(Templates, TheFullSizePreviewClosesOnAChoiceAndStaysOpenWhenItFails) {
  serve(Json{{"template_key", "modern"}});
  auto *screen = open(new SiteTemplatesScreen);
  auto *current = qobject_cast<SitePreviewScreen *>(screen->fullPreview(screen->templates()[0]));
  EXPECT_FALSE(current->actionButton()); // the current template offers no choice
  delete current;

  // a template without a key previews the draft as it is
  auto *plain = qobject_cast<SitePreviewScreen *>(screen->fullPreview(screen->templates()[2]));
  EXPECT_FALSE(QUrlQuery(QUrl(fakes.webView->last->loads.value(0)).query()).hasQueryItem(u"template"_s));
  delete plain;

  auto *preview = qobject_cast<SitePreviewScreen *>(screen->fullPreview(screen->templates()[1]));
  ASSERT_TRUE(preview && preview->actionButton());
  EXPECT_EQ(preview->actionButton()->text(), u"Use this template"_s);
  bool acted = false;
  QObject::connect(preview, &SitePreviewScreen::acted, [&] { acted = true; });
  sw.fake->reply("PUT", kSettingsSiteTemplates, 500, Json{{"detail", "Try later."}});
  run(preview->act());
  EXPECT_FALSE(acted);
  EXPECT_TRUE(preview->actionButton()->isEnabled());
  EXPECT_EQ(lastSnack(), u"Try later."_s);
  sw.fake->reply("PUT", kSettingsSiteTemplates, 200, Json::object());
  run(preview->act());
  EXPECT_TRUE(acted);
  EXPECT_EQ(screen->current(), u"t-7"_s);
  delete preview;
}

} // namespace
} // namespace kavrel::website
