/*
 * Lets the user edit the draft website through a chat with the assistant, beside a preview of the
 * pages. Three sources feed the screen: the token keeper gives the preview address, the assistant
 * gives messages and build progress, and fetch() loads the pages and settings. Each change from
 * them runs draw methods that rebuild a part of the screen from the current state, so handlers
 * change fields and then redraw. `path_` is the page the user is on, while `navPath_` and
 * `navCount_` say what the preview frame was opened at. `keeper_` and `agent_` are null until
 * startOnce() finds a session, so their users test them first.
 */
#include "features/website/site_editor_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/site/preview_token_keeper.h"
#include "core/site/site_agent.h"
#include "core/site/site_logic.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/website/register_website.h"
#include "features/website/site_brief_screen.h"
#include "features/website/site_frame.h"
#include "features/website/site_reads.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::website {

using academic::isTrueAt;
using academic::textAt;

namespace {

// Null when the widget has no scope around it, or the scope has no session; callers must test for
// it.
Session *sessionOfSiteEditor(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// A tool without an entry is shown by its own name with spaces for underscores, so "crop_image"
// would read "crop image".
QString toolLabel(const QString &tool) {
  static const QHash<QString, QString> labels{
      {u"list_pages"_s, u"Checking your pages"_s},
      {u"read_page_html"_s, u"Reading the page"_s},
      {u"get_site_css"_s, u"Checking the design"_s},
      {u"list_media"_s, u"Looking through your photographs"_s},
      {u"write_page"_s, u"Writing the page"_s},
      {u"set_site_css"_s, u"Designing the site"_s},
      {u"set_site_js"_s, u"Adding the site's behaviour"_s},
      {u"add_page"_s, u"Creating a page"_s},
      {u"open_page"_s, u"Opening another page"_s},
      {u"delete_page"_s, u"Removing a page"_s},
      {u"map_website"_s, u"Surveying your old website"_s},
      {u"read_website"_s, u"Reading a page of your old site"_s},
      {u"import_image"_s, u"Bringing a photograph across"_s},
      {u"import_images"_s, u"Bringing the photographs across"_s},
  };
  return labels.value(tool, QString(tool).replace(u'_', u' '));
}

// A negative value gives the range 0 to 0, which Qt draws as a moving busy bar. Otherwise the
// fraction is shown in thousandths, so 0.25 becomes 250 of 1000.
QProgressBar *thinBar(double value) {
  auto *bar = new QProgressBar;
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  if (value < 0) {
    bar->setRange(0, 0);
  } else {
    bar->setRange(0, 1000);
    bar->setValue(int(value * 1000));
  }
  return bar;
}

// Without a total there is no fraction, and -1 asks thinBar() for the busy bar. With 8 pages, 3
// done gives 0.375, and 0 done gives 0.04, so that a sliver shows from the start.
double progressOf(const site::ImportRun &run) {
  return run.total > 0 ? std::clamp(double(run.done) / run.total, 0.04, 1.0) : -1;
}

// `done` counts finished pages, so the one under way is the next: 2 done of 8 reads "3 of 8", and
// 8 done stays at "8 of 8". The inner max keeps the upper bound from falling below 1, which
// std::clamp does not allow. Callers use this only when the total is above 0.
QString pageOfTotal(const site::ImportRun &run) {
  return QString::number(std::clamp(run.done + 1, 1, std::max(1, run.total))) + u" of "_s + QString::number(run.total);
}

// The state of one whole-site build.
QWidget *importProgress(const site::ImportRun &run) {
  auto *box = new QWidget;
  box->setObjectName(u"importProgress"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  const bool finished = run.finished();
  // A run with an address rebuilds an old site; one without it works from the brief. `stopped` is
  // looked at only once the run has finished.
  const QString heading = finished ? (run.stopped            ? u"Stopped"_s
                                      : !run.url.isEmpty()   ? u"Rebuilt from your old site"_s
                                                             : u"Your website is built"_s)
                                   : (!run.url.isEmpty() ? u"Rebuilding your website"_s : u"Building your website"_s);
  QLabel *h = plainLine(heading, nullptr, Kv::ink, 14, 700);
  h->setObjectName(u"importHeading"_s);
  col->addWidget(h);
  const QString sub = !run.siteTitle.isEmpty() ? run.siteTitle : !run.url.isEmpty() ? run.url : u"From the answers you gave"_s;
  col->addWidget(new ClampText(sub, 1));
  if (!finished) {
    col->addWidget(thinBar(progressOf(run)));
    col->addWidget(plainLine(run.total > 0 ? u"Page "_s + pageOfTotal(run) + u" · "_s + run.current : run.current, nullptr,
                             Kv::muted, 12));
  }
  for (size_t i = 0; i < run.pages.size(); ++i) {
    // The state picks both glyph and colour; a state other than done, failed or doing gets the
    // plain circle.
    const QString state = site::importPageState(run, int(i));
    const char16_t *icon = state == u"done" ? u"check" : state == u"failed" ? u"triangle-alert" : state == u"doing" ? u"refresh" : u"circle";
    const Argb colour = state == u"done" ? Kv::okText : state == u"failed" ? Kv::warnText : state == u"doing" ? Kv::brand : Kv::muted;
    auto *row = new QHBoxLayout;
    auto *glyph = new QLabel;
    glyph->setPixmap(kvKeyPixmap(QString::fromUtf16(icon), kvColor(colour), 16));
    row->addWidget(glyph);
    const site::ImportPage &p = run.pages[i];
    auto *title = new ClampText(p.title + (p.isHome ? u" · home"_s : QString()), 1);
    title->setObjectName(u"importPage"_s);
    // The state is otherwise told only by icon and colour, so it is put into words for screen
    // readers.
    title->setAccessibleName(p.title + u", "_s + state);
    setTextColor(title, state == u"waiting" ? Kv::muted : Kv::ink);
    row->addWidget(title, 1);
    col->addLayout(row);
  }
  if (!run.note.isEmpty()) col->addWidget(plainLine(run.note, nullptr, Kv::warnText, 12.5));
  if (finished && !run.skipped.isEmpty())
    col->addWidget(plainLine(u"Not included: "_s + run.skipped.join(u", "_s) + u". Ask below and I'll build any of them."_s,
                             nullptr, Kv::secondary, 12.5));
  // The stopped text counts `built`, the pages that were made, and not `done`, which drives the
  // progress bar.
  if (finished)
    col->addWidget(plainLine(run.stopped ? u"Stopped after "_s + QString::number(run.built) + u" of "_s +
                                               QString::number(run.total) +
                                               u" pages. Everything built so far is saved as a draft."_s
                                         : u"Nothing is live yet — look through it, then press Publish."_s,
                             nullptr, Kv::secondary, 12.5));
  return new KvCard(box);
}

// Shows the tools used above the text of one message. A message may have only tools, and then no
// bubble is drawn. The user's entries stand on the right, the others on the left.
QWidget *bubble(const site::ChatMsg &m) {
  auto *holder = new QWidget;
  holder->setObjectName(m.role == u"user" ? u"userEntry"_s : u"assistantEntry"_s);
  auto *col = new QVBoxLayout(holder);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(3);
  const Qt::Alignment side = m.role == u"user" ? Qt::AlignRight : Qt::AlignLeft;
  for (const QString &tool : m.tools) {
    QLabel *t = plainLine(u"• "_s + toolLabel(tool), nullptr, Kv::muted, 11.5);
    t->setObjectName(u"toolLine"_s);
    col->addWidget(t, 0, side);
  }
  if (!m.text.isEmpty()) {
    QLabel *b = plainLine(m.text, nullptr, m.role == u"user" ? Kv::white : Kv::ink, 13);
    b->setObjectName(u"bubble"_s);
    b->setMaximumWidth(520);
    b->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b->setContentsMargins(12, 8, 12, 8);
    b->setStyleSheet(m.role == u"user" ? u"background: #0A55EB; border-radius: 12px;"_s
                                       : u"background: #EDF1FA; border-radius: 12px;"_s);
    // a row with room on the other side, so the wrapped bubble takes the height its text needs
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (m.role == u"user") row->addStretch(1);
    // The bubble and the empty side share the row four to one, until the bubble reaches its
    // maximum width.
    row->addWidget(b, 4);
    if (m.role != u"user") row->addStretch(1);
    col->addLayout(row);
  }
  return holder;
}

QWidget *noteLine(const QString &text) {
  auto *w = new QWidget;
  w->setObjectName(u"noteEntry"_s);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 4, 0, 4);
  auto rule = [] {
    auto *r = new QFrame;
    r->setFrameShape(QFrame::HLine);
    r->setStyleSheet(u"color: #E3EAF8;"_s);
    return r;
  };
  row->addWidget(rule(), 1);
  QLabel *t = plainLine(text.toUpper(), nullptr, Kv::muted, 10.5, 700);
  // The rules on both sides take the spare width, so the text gets only its own; without wrapping
  // it stays on one line.
  t->setWordWrap(false);
  QFont f = t->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  t->setFont(f);
  row->addWidget(t);
  row->addWidget(rule(), 1);
  return w;
}

} // namespace

SiteEditorScreen::SiteEditorScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"siteEditorScreen"_s);
  full_ = kvBarButton(KvIcon::openInNew, u"openFullPreview"_s, u"Open the draft full screen"_s, this);
  // Stays off until drawBar() sees a preview token.
  full_->setEnabled(false);
  connect(full_, &QToolButton::clicked, this, [this] { openFull(); });
  publish_ = new QPushButton(u"Publish"_s);
  publish_->setObjectName(u"publishSite"_s);
  publish_->setProperty("kind", u"filled"_s);
  publish_->setIcon(kvKeyIcon(u"upload"_s, kvColor(Kv::white)));
  connect(publish_, &QPushButton::clicked, this, [this] { publish(); });
  setHeader(new KvAppBar({.title = u"Edit Website"_s, .actions = {full_, publish_}, .showAi = false}, this));
  setRetry(u"Retry"_s);
  setLoadingText(u"Loading your website"_s);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(12, 8, 12, 8);
  col->setSpacing(8);
  // This layout, `previewBox_` and `chat_` stay for the life of the screen; the draw methods empty
  // and refill them.
  toolbar_ = new QVBoxLayout;
  toolbar_->setSpacing(6);
  col->addLayout(toolbar_);
  previewArea_ = new QWidget;
  previewArea_->setObjectName(u"previewArea"_s);
  previewBox_ = new QVBoxLayout(previewArea_);
  previewBox_->setContentsMargins(0, 0, 0, 0);
  // Preview and assistant panel share the spare height 5 to 6.
  col->addWidget(previewArea_, 5);
  auto *rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  col->addWidget(rule);

  auto *panel = new QWidget;
  panel->setObjectName(u"assistantPanel"_s);
  auto *pl = new QVBoxLayout(panel);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(6);
  auto *head = new QHBoxLayout;
  auto *badge = new QLabel;
  badge->setPixmap(kvKeyPixmap(u"sparkles"_s, kvColor(Kv::brand), 22));
  head->addWidget(badge);
  auto *names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(plainLine(u"Website assistant"_s, nullptr, Kv::ink, 14, 700));
  statusLine_ = plainLine(u"Starting…"_s, nullptr, Kv::muted, 12);
  statusLine_->setObjectName(u"assistantStatus"_s);
  names->addWidget(statusLine_);
  head->addLayout(names, 1);
  buildButton_ = new QPushButton(u"Build site"_s);
  buildButton_->setObjectName(u"buildSite"_s);
  buildButton_->setProperty("kind", u"text"_s);
  buildButton_->setIcon(kvKeyIcon(u"sparkles"_s, kvColor(Kv::brand)));
  // drawBar() turns this on once the assistant has a session and is idle.
  buildButton_->setEnabled(false);
  connect(buildButton_, &QPushButton::clicked, this, [this] { build(); });
  head->addWidget(buildButton_);
  pl->addLayout(head);
  auto *chatPage = new QWidget;
  chat_ = new QVBoxLayout(chatPage);
  chat_->setContentsMargins(0, 0, 6, 0);
  chat_->setSpacing(8);
  chatScroll_ = new QScrollArea;
  chatScroll_->setObjectName(u"chatList"_s);
  chatScroll_->setWidgetResizable(true);
  chatScroll_->setFrameShape(QFrame::NoFrame);
  chatScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chatScroll_->setWidget(chatPage);
  pl->addWidget(chatScroll_, 1);
  auto *inputRow = new QHBoxLayout;
  input_ = new QLineEdit;
  input_->setObjectName(u"assistantInput"_s);
  input_->setAccessibleName(u"Ask the assistant"_s);
  connect(input_, &QLineEdit::returnPressed, this, [this] { submit(input_->text()); });
  inputRow->addWidget(input_, 1);
  stop_ = new QPushButton(u"Stop"_s);
  stop_->setObjectName(u"stopAssistant"_s);
  stop_->setProperty("kind", u"tonal"_s);
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (agent_) agent_->stop();
  });
  inputRow->addWidget(stop_);
  send_ = new QPushButton(u"Send"_s);
  send_->setObjectName(u"sendAssistant"_s);
  send_->setProperty("kind", u"filled"_s);
  connect(send_, &QPushButton::clicked, this, [this] { submit(input_->text()); });
  inputRow->addWidget(send_);
  pl->addLayout(inputRow);
  col->addWidget(panel, 6);
  setContent(page);
}

SiteEditorScreen::~SiteEditorScreen() {
  // the service goes on with a running build; opening the editor again resumes it
  if (keeper_) keeper_->dispose();
  if (agent_) {
    // Must come before close(). Inside this destructor the guarded pointers in the handlers are
    // not yet null, so a change signalled by close() would still redraw a screen that is being
    // taken apart.
    disconnect(agent_, nullptr, this, nullptr);
    agent_->close();
  }
}

// Runs at every show, not just the first; startOnce() itself sees to it that the services start a
// single time.
void SiteEditorScreen::showEvent(QShowEvent *e) {
  startOnce();
  LoadingScreen::showEvent(e);
}

// The preview token, the assistant and the load start together as the screen first shows.
void SiteEditorScreen::startOnce() {
  // `started_` is set only after a session is found, so a call without one changes nothing and a
  // later show or load can try again.
  if (started_) return;
  Session *s = sessionOfSiteEditor(this);
  if (!s) return;
  started_ = true;
  QPointer<SiteEditorScreen> self(this);
  keeper_ = new site::PreviewTokenKeeper(s->api.erp, this);
  // Connected before start(), so that a change reported while starting is drawn too.
  connect(keeper_, &site::PreviewTokenKeeper::changed, this, [self] {
    if (!self) return;
    self->drawBar();
    self->drawPreview();
  });
  keeper_->start();
  // The assistant calls this with the path of a page to show anew.
  agent_ = new site::SiteAgent(s->client, [self](QString path) {
    if (self) self->onRefresh(path);
  }, this);
  connect(agent_, &site::SiteAgent::changed, this, [self] {
    if (!self) return;
    self->drawBar();
    self->drawPreview();
    self->drawAssistant();
    // the chat follows the assistant's output
    QTimer::singleShot(0, self, [self] {
      // Runs one turn of the event loop after the redraw. Read at once, maximum() would still be
      // that of the old content, and the view would stop short of the newest entry.
      if (self) self->chatScroll_->verticalScrollBar()->setValue(self->chatScroll_->verticalScrollBar()->maximum());
    });
  });
  agent_->start();
}

QCoro::Task<Json> SiteEditorScreen::fetch() {
  // The load may begin before the show event has started the services, so both places make this
  // call.
  startOnce();
  Session *s = sessionOfSiteEditor(this);
  // Thrown before anything is requested.
  if (!s) throw std::runtime_error("Sign in to edit the school website.");
  ErpApi erp(s->client.fresh());
  // `erp` is a local of the coroutine, so it lives until the awaited reads are done. The result
  // carries the pages and the settings under the two keys that present() reads.
  co_return co_await withSiteSettings(erp, "pages", erp.sitePages());
}

void SiteEditorScreen::present(const Json &data) {
  // The list is replaced as a whole, so a pointer from current() must not be kept across a load.
  pages_.clear();
  // A missing key counts as an empty list, and entries that are not objects are skipped.
  for (const Json &p : data.value("pages", Json::array()))
    if (p.is_object()) pages_.push_back(p);
  settings_ = data.value("settings", Json::object());
  drawBar();
  drawToolbar();
  drawPreview();
  drawAssistant();
}

// Falls back in steps: the page at `path_`, then the home page, then the first page, and null only
// when there are none. If "about" is open and a load no longer brings it, the home page takes its
// place. The pointer leads into `pages_` and is valid until the next load.
const Json *SiteEditorScreen::current() const {
  for (const Json &p : pages_)
    if (textAt(p, "path") == path_) return &p;
  for (const Json &p : pages_)
    if (isTrueAt(p, "is_home")) return &p;
  return pages_.empty() ? nullptr : &pages_.front();
}

// The slug of the signed-in membership comes first, then the one the keeper knows. It can be empty
// while neither has one.
QString SiteEditorScreen::slug() const {
  if (Session *s = sessionOfSiteEditor(this); s && s->membership() && !s->membership()->schoolSlug.isEmpty())
    return s->membership()->schoolSlug;
  return keeper_ ? keeper_->slug() : QString();
}

bool SiteEditorScreen::live() const { return textAt(settings_, "status") == u"published"; }

void SiteEditorScreen::goTo(const QString &path) {
  path_ = path;
  // The count is part of the frame key, so going to the page already shown still loads it afresh.
  // That is how a change by the assistant to the open page becomes visible.
  ++navCount_;
  navPath_ = path;
  drawToolbar();
  drawPreview();
}

void SiteEditorScreen::setDesktop(bool on) {
  desktop_ = on;
  drawToolbar();
  drawPreview();
}

// The preview moves at once and the page list follows. When the load ends, present() finds the
// frame key unchanged and keeps the frame, unless the token or the view has changed meanwhile.
void SiteEditorScreen::onRefresh(const QString &path) {
  goTo(path);
  reload();
}

void SiteEditorScreen::drawBar() {
  full_->setEnabled(keeper_ && keeper_->token());
  // Publishing is barred while one is under way and while the site is being built.
  publish_->setEnabled(!publishing_ && !(agent_ && agent_->building()));
  if (!agent_) return;
  // a build the user started, or one the service was still running when the session resumed
  const bool buildRunning = agent_->building() || (agent_->resumed() && agent_->working());
  // The order matters: an error hides the other states, and a lost connection is reported even if
  // the assistant was ready before.
  statusLine_->setText(agent_->error()          ? u"Not available"_s
                       : agent_->reconnecting() ? (buildRunning ? u"Reconnecting — the build is still running"_s
                                                                : u"Reconnecting…"_s)
                       : agent_->ready()        ? u"Edits the page as you ask"_s
                                                : u"Starting…"_s);
  // A new build needs a session that is ready, idle and not resumed.
  buildButton_->setEnabled(agent_->sessionId() && agent_->ready() && !agent_->working() && !agent_->resumed());
  input_->setPlaceholderText(agent_->ready() ? u"Ask for a change…"_s : u"Starting…"_s);
  // The input stays open while the assistant works, so the next request can be typed ahead;
  // submit() ignores Enter until then and leaves the text in place.
  input_->setEnabled(agent_->ready() && !agent_->error());
  // Stop and Send take turns: exactly one is visible.
  stop_->setVisible(agent_->working());
  send_->setVisible(!agent_->working());
  send_->setEnabled(agent_->ready());
}

void SiteEditorScreen::drawToolbar() {
  clearLayout(toolbar_);
  auto *row = new QHBoxLayout;
  auto *pick = new QComboBox;
  pick->setObjectName(u"pagePick"_s);
  pick->setAccessibleName(u"Page"_s);
  pick->setPlaceholderText(u"No pages yet"_s);
  const Json *now = current();
  for (const Json &p : pages_) {
    const QString path = textAt(p, "path");
    // The label shows "/" for the home page, but the item data holds its real path, which goTo()
    // and findData() use. A page "Fees" at "fees" reads "Fees · /fees".
    pick->addItem(textAt(p, "title") + u" · "_s + (isTrueAt(p, "is_home") ? u"/"_s : u"/"_s + path), path);
  }
  // Index -1 shows the placeholder.
  pick->setCurrentIndex(now ? pick->findData(textAt(*now, "path")) : -1);
  // With the width ignored, a long page title cannot push the row wider than the screen.
  pick->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QPointer<SiteEditorScreen> self(this);
  // Only a choice by the user emits activated, so setting the index from code does not navigate.
  connect(pick, &QComboBox::activated, this, [self, pick](int i) {
    if (self) self->goTo(pick->itemData(i).toString());
  });
  row->addWidget(pick, 1);
  for (bool wide : {false, true}) {
    auto *b = new QToolButton;
    b->setObjectName(wide ? u"layoutDesktop"_s : u"layoutPhone"_s);
    b->setCheckable(true);
    // A click on the layout already in use would uncheck its button; the redraw in setDesktop()
    // sets it right from `desktop_`.
    b->setChecked(desktop_ == wide);
    b->setIcon(kvKeyIcon(wide ? u"grid"_s : u"mobile-app"_s, kvColor(Kv::brand)));
    const QString tip = wide ? u"Desktop"_s : u"Phone — how most parents will open this"_s;
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    connect(b, &QToolButton::clicked, this, [self, wide] {
      if (self) self->setDesktop(wide);
    });
    row->addWidget(b);
  }
  toolbar_->addLayout(row);
  const QString name = slug();
  // The address is shown only for a published site whose slug is known.
  if (live() && !name.isEmpty()) {
    auto *liveRow = new QHBoxLayout;
    auto *globe = new QLabel;
    globe->setPixmap(kvKeyPixmap(u"website"_s, kvColor(Kv::okText), 18));
    liveRow->addWidget(globe);
    auto *addr = new ClampText(site::liveSiteHost(site::liveSiteUrl(name)), 1);
    addr->setObjectName(u"liveAddress"_s);
    setTextColor(addr, Kv::okText);
    liveRow->addWidget(addr, 1);
    auto *copy = new QToolButton;
    copy->setObjectName(u"copyLiveAddress"_s);
    copy->setIcon(kvKeyIcon(copied_ ? u"check"_s : u"copy"_s, kvColor(Kv::brand)));
    copy->setToolTip(u"Copy the website address"_s);
    copy->setAccessibleName(u"Copy the website address"_s);
    connect(copy, &QToolButton::clicked, this, [self] {
      if (self) self->copyAddress();
    });
    liveRow->addWidget(copy);
    toolbar_->addLayout(liveRow);
  }
}

void SiteEditorScreen::drawPreview() {
  // Uses `navPath_` and not `path_`: following a link inside the preview changes `path_`, and an
  // address built from that would throw the frame away at each click.
  const QString address = keeper_ ? site::sitePreviewUrl(keeper_->token(), {.path = navPath_}) : QString();
  const bool show = !address.isEmpty() && current();
  // Everything that calls for a new frame is in the key. The second visit in phone layout ends in
  // "#2#0". This method runs at each change of the assistant, and an equal key leaves the loaded
  // page and its scroll position alone.
  const QString key = show ? address + u'#' + QString::number(navCount_) + u'#' + (desktop_ ? u"1"_s : u"0"_s) : QString();
  // Without a frame the message is rebuilt each time, because its reason can change while the key
  // stays empty.
  if (key != frameKey_ || !show) {
    // a new frame, which loads afresh, for a renewed token, a chosen page or another layout
    clearLayout(previewBox_);
    // The cover is a child of the frame and goes with it, so both pointers are cleared here;
    // otherwise the delete further down would reach a widget already given up.
    frame_ = nullptr;
    cover_ = nullptr;
    frameKey_ = key;
    if (show) {
      QPointer<SiteEditorScreen> self(this);
      frame_ = new SiteFrame({.address = address, .desktop = desktop_, .interactive = true, .onPage = [self](QString p) {
                                // the drop-down follows clicks inside the preview, without a new frame
                                if (!self || p == self->path_) return;
                                self->path_ = p;
                                self->drawToolbar();
                              }});
      // Resizes of the frame reach eventFilter(), which moves the cover along.
      frame_->installEventFilter(this);
      previewBox_->addWidget(frame_, 1);
    } else {
      // A keeper error comes before the lack of pages; what is left is a token that has not
      // arrived yet.
      const QString why = keeper_ && keeper_->error() ? *keeper_->error()
                          : !current() ? u"Nothing here yet. Ask the assistant for a page, or tell it about your school and it will write the whole site."_s
                                       : u"Loading the preview…"_s;
      QLabel *l = plainLine(why, nullptr, Kv::muted, 13);
      l->setObjectName(u"previewMessage"_s);
      l->setAlignment(Qt::AlignCenter);
      previewBox_->addWidget(l, 1);
    }
  }
  // The cover is made anew at each call, as its text and bar follow the build. Deleting null does
  // nothing.
  delete cover_;
  cover_ = nullptr;
  // No cover without a frame to float on, or without a build that has a run to report.
  if (!frame_ || !agent_ || !agent_->building() || !agent_->run()) return;
  const site::ImportRun &run = *agent_->run();
  // With stage "page", current "About Us" and 2 of 8 pages done, the line reads "Building your
  // website… Writing About Us · page 3 of 8".
  QString label = run.current.isEmpty() ? (agent_->working() ? u"Working"_s : u"Starting"_s)
                                        : (run.stage == u"page" ? u"Writing "_s : QString()) + run.current;
  const QString count = run.total > 0 ? u" · page "_s + pageOfTotal(run) : QString();
  auto *box = new QWidget;
  auto *bl = new QVBoxLayout(box);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->addWidget(new ClampText(u"Building your website… "_s + label + count, 1));
  // Without a total the bar rests at a sliver here, instead of the busy bar that the chat shows.
  bl->addWidget(thinBar(run.total > 0 ? progressOf(run) : 0.04));
  bl->addWidget(plainLine(u"You can leave this screen — the build carries on. Use Stop to end it and keep whatever is "
                          "finished."_s,
                          nullptr, Kv::muted, 11.5));
  // The frame is its parent but no layout holds it, so placeCover() must set its place and size
  // before it is shown.
  cover_ = new KvCard(box, {}, {12, 10, 12, 10}, frame_);
  cover_->setObjectName(u"buildingCover"_s);
  placeCover();
  cover_->show();
}

// The cover floats over the bottom of the frame, 10 points from its edges.
void SiteEditorScreen::placeCover() {
  // A resize can arrive when no build is running and there is no cover.
  if (!cover_ || !frame_) return;
  const int w = std::max(0, frame_->width() - 20);
  // The wrapped text needs more height the narrower the cover is. heightForWidth() gives -1 where
  // height does not depend on width, and then the size hint serves.
  const int h = cover_->heightForWidth(w) > 0 ? cover_->heightForWidth(w) : cover_->sizeHint().height();
  // In a frame of 400 by 600 a cover 90 high lies at 10, 500 and is 380 wide. In a frame too low
  // for it the top stays at 0, so its first line remains visible.
  cover_->setGeometry(10, std::max(0, frame_->height() - h - 10), w, h);
  cover_->raise();
}

bool SiteEditorScreen::eventFilter(QObject *watched, QEvent *event) {
  // Only the present frame counts. The event is passed on in any case, so the frame still handles
  // its own resize.
  if (watched == frame_ && event->type() == QEvent::Resize) placeCover();
  return LoadingScreen::eventFilter(watched, event);
}

void SiteEditorScreen::drawAssistant() {
  // The whole chat is rebuilt from the assistant's state, so nothing kept only in these widgets
  // survives a change.
  clearLayout(chat_);
  if (!agent_) return;
  if (agent_->run()) chat_->addWidget(importProgress(*agent_->run()));
  QPointer<SiteEditorScreen> self(this);
  // The greeting and the ideas are for an empty chat; a message, an error or a run takes their
  // place.
  if (agent_->messages().empty() && !agent_->error() && !agent_->run()) {
    chat_->addWidget(bubble({u"assistant"_s,
                             u"Tell me what you want on this page and I'll build it — you'll see each change land as I "
                             "make it. Nothing goes live until you press Publish. Or tap Build site and I will write "
                             "the whole website from a few answers."_s,
                             {}}));
    for (const QString &idea : {u"Write an About page for our school"_s, u"Add a fee structure table"_s,
                                u"Make the header stickier and the colours warmer"_s}) {
      auto *chip = new QPushButton(idea);
      chip->setObjectName(u"suggestion"_s);
      chip->setProperty("kind", u"chip"_s);
      // submit() does not ask whether the assistant is ready, so the controls that lead to it are
      // off until it is.
      chip->setEnabled(agent_->ready());
      twoLineButton(chip); // a phone is narrower than the longest idea
      connect(chip, &QPushButton::clicked, this, [self, idea] {
        if (self) self->submit(idea);
      });
      chat_->addWidget(chip);
    }
  }
  for (const site::ChatMsg &m : agent_->messages()) chat_->addWidget(m.role == u"note" ? noteLine(m.text) : bubble(m));
  if (agent_->working()) {
    // During a run with a named step, that step is shown in place of the general line.
    const bool named = agent_->run() && !agent_->run()->current.isEmpty();
    QLabel *w = plainLine(named ? agent_->run()->current + u"…"_s : u"Working on the page…"_s, nullptr, Kv::muted, 12);
    w->setObjectName(u"workingLine"_s);
    chat_->addWidget(w);
  }
  // only work under way is said to carry on on the server
  if (agent_->reconnecting() && !agent_->error())
    chat_->addWidget(new Note(agent_->working() || agent_->building()
                                  ? u"Lost the connection to the assistant. It is still working on the server — reconnecting."_s
                                  : u"Lost the connection to the assistant — reconnecting."_s,
                              KvIcon::refresh));
  if (agent_->error()) {
    auto *n = new Note(*agent_->error(), KvIcon::warning);
    n->setObjectName(u"assistantError"_s);
    chat_->addWidget(n);
  }
  // Takes the spare height, so that a short chat stays at the top.
  chat_->addStretch(1);
}

void SiteEditorScreen::submit(const QString &text) {
  // Blank text is dropped, and so is a request while another is being worked on, both without
  // clearing the input.
  if (!agent_ || text.trimmed().isEmpty() || agent_->working()) return;
  input_->clear();
  const Json *now = current();
  // The path tells the assistant which page the request is about; it is empty when there are no
  // pages yet.
  agent_->send(text, now ? textAt(*now, "path") : QString());
}

QCoro::Task<void> SiteEditorScreen::publish() {
  Session *s = sessionOfSiteEditor(this);
  // `publishing_` is tested here as well as in drawBar(), so a second call during the first does
  // nothing.
  if (!s || publishing_) co_return;
  QPointer<SiteEditorScreen> self(this);
  publishing_ = true;
  drawBar();
  try {
    ErpApi erp(once(this, s->client));
    co_await erp.publishSite();
    // The screen may have been closed during a wait, so `self` is tested after each one before a
    // member is touched.
    if (!self) co_return;
    // The load comes before the message, so that a fresh status can bring up the live address in
    // the toolbar.
    co_await reload();
    if (!self) co_return;
    showSnack(this, u"Published — your website is live at "_s + site::liveSiteUrl(slug()));
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, QString::fromUtf8(e.what()));
  }
  // Success and failure both arrive here, so the button comes back after an error too.
  publishing_ = false;
  drawBar();
}

QCoro::Task<void> SiteEditorScreen::build() {
  Session *s = sessionOfSiteEditor(this);
  if (!agent_) co_return;
  const QString school = s && s->membership() ? s->membership()->schoolName : QString();
  auto *brief = new SiteBriefScreen(school);
  std::optional<Json> body;
  // The handler writes into a local of this coroutine, which lives on through the wait below. The
  // form emits its request before it closes, so `body` is filled by the time the wait ends.
  connect(brief, &SiteBriefScreen::built, this, [&body](Json b) { body = std::move(b); });
  QPointer<SiteEditorScreen> self(this);
  co_await pushPageAndWait(this, brief);
  // `self` is tested first, because `agent_` is a member and may be read only while the screen
  // exists. An empty `body` means that the user went back, and no build starts.
  if (!self || !body || !agent_) co_return;
  co_await agent_->startBuild(*body);
}

void SiteEditorScreen::openFull() {
  if (!keeper_ || !keeper_->token()) return;
  const Json *now = current();
  // Opens the page the user is on now, which after clicks inside the preview can differ from the
  // one the frame was opened at.
  pushPage(this, previewScreen(u"Preview"_s, site::sitePreviewUrl(keeper_->token(), {.path = now ? textAt(*now, "path") : QString()}),
                               u"Your draft, including changes you have not published."_s));
}

void SiteEditorScreen::copyAddress() {
  const QString name = slug();
  if (name.isEmpty()) return;
  QApplication::clipboard()->setText(site::liveSiteUrl(name));
  // The flag is kept in the screen because drawToolbar() makes a new copy button each time. The
  // tick shows until the timer clears the flag after 1.6 seconds.
  copied_ = true;
  drawToolbar();
  QPointer<SiteEditorScreen> self(this);
  QTimer::singleShot(1600, this, [self] {
    if (!self) return;
    self->copied_ = false;
    self->drawToolbar();
  });
}

} // namespace kavrel::website
