/*
 * Maps the addresses of the website builder to new screens and registers each address as a route
 * of the principal, with a handler that builds the screen when it is called.
 */
#include "features/website/register_website.h"

#include "features/shell/route_table.h"
#include "features/website/flash_news_screen.h"
#include "features/website/site_editor_screen.h"
#include "features/website/site_preview_screen.h"
#include "features/website/site_templates_screen.h"
#include "features/website/website_screen.h"

namespace kavrel::website {

using namespace Qt::StringLiterals;

QWidget *websiteScreenFor(const QString &href) {
  if (href == u"/website") return new WebsiteScreen(0);
  if (href == u"/website/settings") return new WebsiteScreen(2);
  if (href == u"/website/flash-news") return new FlashNewsScreen;
  if (href == u"/website/templates") return new SiteTemplatesScreen;
  if (href == u"/website/edit") return new SiteEditorScreen;
  return nullptr;
}

QWidget *previewScreen(const QString &title, const QString &address, const QString &note) {
  return new SitePreviewScreen({.title = title, .address = address, .note = note});
}

void registerWebsiteScreens() {
  // Each address in this list needs a branch in websiteScreenFor(), or its handler would return
  // null. The handler keeps its own copy of `href`, because the loop variable is gone by the time
  // it is called.
  for (const QString href : {u"/website"_s, u"/website/settings"_s, u"/website/flash-news"_s, u"/website/templates"_s,
                             u"/website/edit"_s})
    registerRoute(u"principal"_s, href, [href](QWidget *) -> QWidget * { return websiteScreenFor(href); });
}

} // namespace kavrel::website
