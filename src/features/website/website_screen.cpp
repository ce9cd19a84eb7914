/*
 * Runs the school website's screen with three tabs: overview, pages and settings. fetch() reads
 * the settings and the pages, present() stores them in settings_ and pages_, and the draw methods
 * rebuild the tabs from these. Moving a page, publishing and saving settings follow one path: turn
 * busy_ on, write, show a message, turn busy_ off and, after success, load again through
 * reloadFresh(), so the new state comes from the server and is not patched in locally. The keeper
 * supplies the preview token, and its signal redraws the overview alone.
 */
#include "features/website/website_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/forms/site_menu_plan.h"
#include "core/forms/website_form_rules.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/site/preview_token_keeper.h"
#include "core/site/site_logic.h"
#include "features/common/app_scope.h"
#include "features/common/wrap_copy_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/shell/open_by_href.h"
#include "features/website/register_website.h"
#include "features/website/site_pages.h"
#include "features/website/site_settings_form.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::website {

using academic::isTrueAt;
using academic::textAt;

namespace {

// The message is decoded as UTF-8, so text outside ASCII reaches the snack intact.
QString failureOfWebsite(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Null without a scope or a session. Each caller tests for it; the actions then end quietly, while
// fetch() throws a sentence for the user.
Session *sessionOfWebsite(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// Adds one scrolling page to the stack and returns its inner layout. The margins and the stretch
// sit in the outer column, so a redraw can clear the inner layout without losing them, and short
// content stays at the top.
QVBoxLayout *tabPage(QStackedWidget *stack, const QString &name) {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  auto *inner = new QVBoxLayout;
  inner->setSpacing(10);
  col->addLayout(inner);
  col->addStretch(1);
  QScrollArea *scroll = readableScroll(page, 880);
  scroll->setObjectName(name);
  stack->addWidget(scroll);
  return inner;
}

QPushButton *fullButton(const QString &text, const QString &name, const char *kind) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", QString::fromLatin1(kind));
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

} // namespace

WebsiteScreen::WebsiteScreen(int initialTab, QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"websiteScreen"_s);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"websiteTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  for (const QString &t : {u"Overview"_s, u"Pages"_s, u"Settings"_s}) tabs_->addTab(t);
  tabs_->setAccessibleName(u"Website sections"_s);
  stack_ = new QStackedWidget;
  // The stack numbers its pages in the order of these calls, which must match the order of the
  // tabs above, because a tab's index is used directly as the page's index.
  overview_ = tabPage(stack_, u"websiteOverview"_s);
  pagesBox_ = tabPage(stack_, u"websitePages"_s);
  settingsBox_ = tabPage(stack_, u"websiteSettings"_s);
  // Out-of-range values land on the nearest tab: -1 opens Overview, 5 opens Settings.
  const int first = std::clamp(initialTab, 0, 2);
  tabs_->setCurrentIndex(first);
  // The signal that ties the stack to the tabs is connected just below, after the first tab is
  // chosen, so the stack is set by hand here.
  stack_->setCurrentIndex(first);
  connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
  setHeader(new KvAppBar({.title = u"Website"_s, .actions = {refreshButton()}, .bottom = tabs_}, this));
  setFailureSentence(u"Could not load the website."_s);
  setRetry(u"Retry"_s);
  setLoadingText(u"Loading the website"_s);
  setContent(stack_);
}

// keeper_ stays null until a fetch() has found a session, hence the test.
WebsiteScreen::~WebsiteScreen() {
  if (keeper_) keeper_->dispose();
}

int WebsiteScreen::tab() const { return tabs_->currentIndex(); }

// The flag has to be set before reload(), since fetch() reads and clears it.
QCoro::Task<void> WebsiteScreen::reloadFresh() {
  fresh_ = true;
  co_await reload();
}

QCoro::Task<Json> WebsiteScreen::fetch() {
  Session *s = sessionOfWebsite(this);
  if (!s) throw std::runtime_error("Sign in to keep the school website.");
  if (!keeper_) {
    // the first preview token is asked for as the screen opens; it renews itself
    keeper_ = new site::PreviewTokenKeeper(s->api.erp, this);
    // The signal may come before the first load has filled the screen. It is skipped then, and
    // present() draws with whatever token the keeper holds by that time.
    QPointer<WebsiteScreen> self(this);
    connect(keeper_, &site::PreviewTokenKeeper::changed, this, [self] {
      if (self && self->state() == State::filled) self->drawOverview();
    });
    keeper_->start();
  }
  // exchange() clears the flag as it reads it, so one reloadFresh() makes one load fresh and later
  // loads go back to the ordinary client.
  const bool fresh = std::exchange(fresh_, false) || freshRead();
  ErpApi erp(fresh ? s->client.fresh() : s->client);
  // both go out together; either failing fails the load, so nothing is saved or published
  // over a document that was never read
  auto settingsRead = erp.siteSettings();
  auto pagesRead = erp.sitePages();
  Json out = Json::object();
  std::exception_ptr failure;
  // Each read is awaited in its own try, so a failure of the settings does not leave the pages
  // read unattended. The first failure is kept: if both fail, the settings error is the one
  // thrown, and a half-filled document is never returned.
  try {
    out["settings"] = co_await std::move(settingsRead);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    out["pages"] = Json(co_await std::move(pagesRead));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

// Replaces both stored documents before drawing, because the overview needs the two together: the
// status from the settings, the home page and the count from the pages. Entries that are not
// objects are dropped.
void WebsiteScreen::present(const Json &data) {
  settings_ = data.value("settings", Json::object());
  pages_.clear();
  for (const Json &p : data.value("pages", Json::array()))
    if (p.is_object()) pages_.push_back(p);
  draw();
}

// Only the exact word counts as live; a missing or different status reads as not published.
bool WebsiteScreen::published() const { return textAt(settings_, "status") == u"published"; }

// The membership's slug comes first and the keeper's fills in when that is empty. The keeper may
// learn its slug after the first draw, which is one reason its signal redraws the overview.
QString WebsiteScreen::siteUrl() const {
  QString slug;
  if (Session *s = sessionOfWebsite(this); s && s->membership()) slug = s->membership()->schoolSlug;
  if (slug.isEmpty() && keeper_) slug = keeper_->slug();
  return site::liveSiteUrl(slug);
}

// The buttons read busy_ as they are built, so a change of the flag shows only after a redraw.
void WebsiteScreen::setBusy(bool on) {
  busy_ = on;
  draw();
}

void WebsiteScreen::draw() {
  drawOverview();
  drawPages();
  drawSettings();
}

// Also runs alone when the keeper signals a change, so it works from stored state and starts by
// clearing what it drew before.
void WebsiteScreen::drawOverview() {
  clearLayout(overview_);
  overview_->addWidget(plainLine(u"Your school's public website — pick a template, edit the content, publish."_s,
                                 nullptr, Kv::secondary, 13));
  const bool live = published();
  const bool hasHome = std::any_of(pages_.begin(), pages_.end(), [](const Json &p) { return isTrueAt(p, "is_home"); });

  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  auto *globe = new QLabel;
  globe->setPixmap(kvKeyPixmap(u"website"_s, kvColor(live ? Kv::okText : Kv::muted), 22, devicePixelRatioF()));
  statusRow->addWidget(globe);
  QLabel *word = plainLine(live ? u"Live"_s : u"Not published"_s, nullptr, live ? Kv::okText : Kv::ink, 16, 700);
  word->setObjectName(u"siteStatus"_s);
  statusRow->addWidget(word, 1);
  col->addLayout(statusRow);

  const QString address = siteUrl();
  if (!address.isEmpty()) {
    col->addWidget(plainLine(u"Your website address"_s, nullptr, Kv::muted, 12));
    auto *addrRow = new QHBoxLayout;
    // a long registered name makes one unbroken word: it breaks anywhere and stays selectable whole
    auto *addr = new WrapCopyText(address);
    addr->setObjectName(u"siteAddress"_s);
    addr->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addr->setColor(live ? Kv::brand : Kv::muted);
    addrRow->addWidget(addr, 1);
    auto *copy = new QToolButton;
    copy->setObjectName(u"copyAddress"_s);
    copy->setIcon(kvKeyIcon(u"copy"_s, kvColor(Kv::brand)));
    copy->setAutoRaise(true);
    copy->setToolTip(u"Copy the website address"_s);
    copy->setAccessibleName(u"Copy the website address"_s);
    connect(copy, &QToolButton::clicked, this, [this] { copyAddress(); });
    addrRow->addWidget(copy);
    col->addLayout(addrRow);
    col->addWidget(plainLine(u"Set from your school's registered name and cannot be changed — it's what parents "
                             "will have bookmarked and shared."_s,
                             nullptr, Kv::muted, 12));
  }
  QPushButton *preview = fullButton(u"Preview"_s, u"previewSite"_s, "outlined");
  // Without a token there is nothing to open. The button is built disabled and comes back enabled
  // when the keeper's signal redraws this tab.
  preview->setEnabled(keeper_ && keeper_->token());
  connect(preview, &QPushButton::clicked, this, [this] { openPreview(); });
  col->addWidget(preview);
  QPushButton *toggle =
      fullButton(live ? u"Take the site down"_s : u"Publish the site"_s, u"togglePublish"_s, live ? "outlined" : "filled");
  // A home page is required for publishing but not for taking down: a live site with no home page
  // can still be switched off, while an unpublished one without a home page keeps the button
  // disabled and gets the warning line below.
  toggle->setEnabled(!busy_ && (live || hasHome));
  connect(toggle, &QPushButton::clicked, this, [this] { togglePublish(); });
  col->addWidget(toggle);
  if (!live && !hasHome) {
    QLabel *warn = plainLine(u"Add a home page first — visitors landing on your address would otherwise get nothing."_s,
                             nullptr, Kv::warnText, 12.5, 600);
    warn->setObjectName(u"noHomeLine"_s);
    col->addWidget(warn);
  }
  overview_->addWidget(new KvCard(card));

  const QString templateKey = textAt(settings_, "template_key");
  overview_->addWidget(new KpiRow({new KpiTile(u"Pages"_s, QString::number(pages_.size())),
                                   new KpiTile(u"Template"_s, templateKey.isEmpty() ? u"—"_s : templateKey)}));

  struct Lead {
    const char16_t *icon, *title, *subtitle, *href;
  };
  // Each href serves twice, as the route given to openHref() and as the source of the row's object
  // name.
  static const Lead leads[] = {
      {u"edit", u"Edit your website", u"Ask for a change and watch it appear", u"/website/edit"},
      {u"grid", u"Templates", u"Your content, in each look", u"/website/templates"},
      {u"nav-announcements", u"Flash News", u"The strip across the top of the site", u"/website/flash-news"},
  };
  for (const Lead &lead : leads) {
    const QString href = QString::fromUtf16(lead.href);
    auto *chevron = new QLabel;
    chevron->setPixmap(kvKeyPixmap(u"chevron"_s, kvColor(Kv::muted), 18, devicePixelRatioF()));
    auto *row = new PlatformRow({.title = QString::fromUtf16(lead.title),
                                 .subtitle = QString::fromUtf16(lead.subtitle),
                                 .trailing = chevron,
                                 .onTap = [this, href] { openHref(href); },
                                 .leading = new PlatformIconBox(QString::fromUtf16(lead.icon), 40)});
    // Takes the part after the last slash, so "/website/flash-news" gives "leadflash-news".
    row->setObjectName(u"lead"_s + href.section(u'/', -1));
    overview_->addWidget(row);
  }
}

void WebsiteScreen::drawPages() {
  clearLayout(pagesBox_);
  auto *head = new QHBoxLayout;
  head->addWidget(plainLine(u"The pages the site serves."_s, nullptr, Kv::secondary, 13), 1);
  auto *add = new QPushButton(u"Add page"_s);
  add->setObjectName(u"addPage"_s);
  add->setProperty("kind", u"outlined"_s);
  connect(add, &QPushButton::clicked, this, [this] { addPage(); });
  head->addWidget(add);
  pagesBox_->addLayout(head);
  if (pages_.empty()) {
    pagesBox_->addWidget(new Note(u"No page has been created yet."_s, KvIcon::document));
    return;
  }
  // Top-level pages come in menu order, each followed by its children in the order they have in
  // pages_.
  const std::vector<Json> top = site::menuOrder(pages_);
  for (size_t i = 0; i < top.size(); ++i) {
    // With a single page i == 0 and i + 1 == 1 both hold, so it is first and last at once and
    // neither arrow works.
    pagesBox_->addWidget(pageTile(top[i], true, i == 0, i + 1 == top.size()));
    const QString id = textAt(top[i], "id");
    // A page without a parent is ruled out before the ids are compared; otherwise an empty
    // parent_id would match a top page whose id is missing.
    for (const Json &child : pages_)
      if (!textAt(child, "parent_id").isEmpty() && textAt(child, "parent_id") == id) {
        QWidget *tile = pageTile(child, false, false, false);
        tile->setContentsMargins(28, 0, 0, 0);
        pagesBox_->addWidget(tile);
      }
  }
}

// Builds one row of the menu. The moves flag adds the two arrows and selects the object name;
// first and last matter only when moves is set. The caller gets a holder around the tile, not the
// tile itself.
QWidget *WebsiteScreen::pageTile(const Json &page, bool moves, bool first, bool last) {
  auto *body = new QWidget;
  auto *row = new QHBoxLayout(body);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(8);
  auto *words = new QVBoxLayout;
  words->setSpacing(2);
  const QString title = textAt(page, "title");
  words->addWidget(plainLine(title, nullptr, Kv::ink, 14, 700));
  words->addWidget(plainLine(u"/"_s + textAt(page, "slug"), nullptr, Kv::muted, 12));
  row->addLayout(words, 1);
  const QString status = pageStatusWord(page);
  QLabel *word = plainLine(status, nullptr, status == u"Draft" ? Kv::muted : Kv::okText, 12.5, 600);
  word->setObjectName(u"pageStatus"_s);
  word->setWordWrap(false);
  row->addWidget(word);
  if (moves) {
    QPointer<WebsiteScreen> self(this);
    for (int offset : {-1, 1}) {
      auto *b = new QToolButton;
      const QString tip = offset < 0 ? u"Move up the menu"_s : u"Move down the menu"_s;
      b->setObjectName(offset < 0 ? u"moveUp"_s : u"moveDown"_s);
      // One downward chevron serves both arrows; the upward one is the same picture turned by 180
      // degrees.
      const QPixmap down = kvKeyPixmap(u"chevron-down"_s, kvColor(Kv::brand), 24, devicePixelRatioF());
      b->setIcon(QIcon(offset < 0 ? down.transformed(QTransform().rotate(180)) : down));
      b->setAutoRaise(true);
      b->setToolTip(tip);
      b->setAccessibleName(tip + u": "_s + title);
      b->setEnabled(!busy_ && !(offset < 0 ? first : last));
      // The page is captured by value: it may come from the list local to drawPages(), which is
      // gone by the time of a click.
      connect(b, &QToolButton::clicked, this, [self, page, offset] {
        if (self) self->move(page, offset);
      });
      row->addWidget(b);
    }
  }
  auto *tile = new KvTile(body);
  tile->setObjectName(moves ? u"menuPage"_s : u"childPage"_s);
  tile->setAccessibleName(title + u", "_s + status);
  // The holder lets drawPages() indent a child by 28 through the holder's margins, leaving the
  // tile's own margins as they are.
  auto *holder = new QWidget;
  auto *hl = new QVBoxLayout(holder);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(tile);
  return holder;
}

// The form takes the settings by value, so edits in it do not reach settings_. On save it passes a
// finished body, which is moved into the coroutine and no longer depends on the form.
void WebsiteScreen::drawSettings() {
  clearLayout(settingsBox_);
  QPointer<WebsiteScreen> self(this);
  auto *form = new SiteSettingsForm(settings_, busy_, [self](Json body) {
    if (self) self->saveSettings(std::move(body));
  });
  settingsBox_->addWidget(form);
}

// Offset is -1 for up and 1 for down. Nothing is sent without a session, during another write, or
// when the plan is empty-handed.
QCoro::Task<void> WebsiteScreen::move(Json page, int offset) {
  Session *s = sessionOfWebsite(this);
  if (!s || busy_) co_return;
  // The whole plan is worked out from pages_ before the first write and kept in this coroutine, so
  // the redraws and awaits that follow do not change it.
  const auto plan = site::menuMovePlan(pages_, textAt(page, "id"), offset);
  if (!plan) co_return;
  QPointer<WebsiteScreen> self(this);
  setBusy(true);
  try {
    ErpApi erp(onceParts(this, s->client));
    // one page at a time; a failure leaves what was already written
    for (const site::MenuMove &m : *plan) {
      const Json body{{"sort_order", m.sortOrder}};
      co_await erp.updateSitePage(m.id, body);
      // Leaving the screen halfway ends the loop here: the remaining moves are not sent, and no
      // member is used after the screen has gone.
      if (!self) co_return;
    }
    // Reached only when every write in the plan has succeeded; an exception jumps past it to the
    // catch.
    onceDone(this);
    showSnack(this, forms::pageMovedText(page, offset));
    setBusy(false);
    co_await reloadFresh();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, failureOfWebsite(e));
    setBusy(false);
  }
}

// Loads again only if a page was really added; a cancelled dialog leaves the screen as it is.
QCoro::Task<void> WebsiteScreen::addPage() {
  Session *s = sessionOfWebsite(this);
  if (!s) co_return;
  QPointer<WebsiteScreen> self(this);
  const bool added = co_await askAndAddPage(this, s->client);
  if (!self || !added) co_return;
  co_await reloadFresh();
}

QCoro::Task<void> WebsiteScreen::togglePublish() {
  Session *s = sessionOfWebsite(this);
  if (!s || busy_) co_return;
  // The direction is fixed before the question is asked, so the request sent is the one the dialog
  // described, even if the settings change while it is open.
  const bool toLive = !published();
  QPointer<WebsiteScreen> self(this);
  ConfirmArgs ask = toLive ? ConfirmArgs{.title = u"Publish the website?"_s,
                                         .text = u"It becomes visible to anyone with the address."_s,
                                         .confirm = u"Publish"_s}
                           : ConfirmArgs{.title = u"Take the website down?"_s,
                                         .text = u"Visitors will no longer be able to reach it."_s,
                                         .confirm = u"Take down"_s,
                                         .danger = true};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  // The dialog may outlast the screen, so self is tested before busy_ is touched. Up to this point
  // nothing has been changed, and a refusal needs no clean-up.
  if (!self || !yes) co_return;
  setBusy(true);
  try {
    ApiClient &writes = once(this, s->client);
    const QString path = toLive ? u"/api/erp/site/publish"_s : u"/api/erp/site/unpublish"_s;
    co_await writes.post(path);
    if (!self) co_return;
    showSnack(this, toLive ? u"Website published"_s : u"Website taken down"_s);
    // published() still answers from the old settings_ here; the new status arrives with the load
    // on the next step.
    setBusy(false);
    co_await reloadFresh();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Could not do that: "_s + failureOfWebsite(e));
    setBusy(false);
  }
}

// The body is a parameter by value and so lives in the coroutine until the write has finished,
// whatever becomes of the form that made it.
QCoro::Task<void> WebsiteScreen::saveSettings(Json body) {
  Session *s = sessionOfWebsite(this);
  if (!s || busy_) co_return;
  QPointer<WebsiteScreen> self(this);
  setBusy(true);
  try {
    ErpApi erp(once(this, s->client));
    co_await erp.updateSiteSettings(body);
    if (!self) co_return;
    showSnackFor(this, u"Site settings saved"_s, 4000);
    setBusy(false);
    co_await reloadFresh();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Could not save: "_s + failureOfWebsite(e));
    // the form keeps what was typed: it is drawn again only from a loaded document
    busy_ = false;
    if (auto *form = findChild<SiteSettingsForm *>()) form->setSaving(false);
    // The publish button and the menu arrows were built disabled while busy_ was on; drawing these
    // two tabs again enables them where their other conditions allow.
    drawOverview();
    drawPages();
  }
}

void WebsiteScreen::openPreview() {
  // The token is tested again on the click, as it may have gone since the button was drawn.
  if (!keeper_ || !keeper_->token()) return;
  push(previewScreen(u"Preview"_s, site::sitePreviewUrl(keeper_->token()),
                     u"Your draft, including changes you have not published."_s));
}

void WebsiteScreen::copyAddress() {
  const QString address = siteUrl();
  if (address.isEmpty()) return;
  QApplication::clipboard()->setText(address);
  showSnack(this, u"Copied "_s + address);
}

// Accepts null and does nothing with it. The callback loads afresh because the opened screen may
// have changed the settings or the pages; the task it starts runs on without being awaited, and
// self covers a website screen that has been closed.
void WebsiteScreen::push(QWidget *screen) {
  if (!screen) return;
  QPointer<WebsiteScreen> self(this);
  pushPage(this, screen, [self] {
    if (self) self->reloadFresh();
  });
}

// Website routes are tried first and opened through push(), which brings the reload with it. Any
// other href goes to the general module opener, without that reload.
void WebsiteScreen::openHref(const QString &href) {
  if (QWidget *screen = websiteScreenFor(href)) {
    push(screen);
    return;
  }
  openModuleByHref(this, href);
}

} // namespace kavrel::website
