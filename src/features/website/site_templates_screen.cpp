/*
 * Shows the school's templates as cards, each with a preview of the school's own content, and
 * stores the one that is picked. fetch() reads the templates and settings and starts the preview
 * token keeper; present() copies the reply into templates_ and current_, and draw() rebuilds the
 * cards from those two, choosing_ and the keeper's token. The keeper's signal leads back to
 * draw(), so cards built before a token exists get their frames later. A pick, from a card or from
 * the full-size preview, runs through pick(), which sends the key and moves current_ without
 * another read.
 */
#include "features/website/site_templates_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/forms/website_form_rules.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/site/preview_token_keeper.h"
#include "core/site/site_logic.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/website/site_frame.h"
#include "features/website/site_preview_screen.h"
#include "features/website/site_reads.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::website {

using academic::isTrueAt;
using academic::textAt;

namespace {

// Null when the widget has no scope or the scope holds no session, so callers test the result
// before using it.
Session *sessionOfSiteTemplates(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

QString nameOf(const Json &record) {
  const QString name = textAt(record, "name");
  return name.isEmpty() ? u"Template"_s : name;
}

// The thumbnail's place: the frame, or what stands in for it, with the badge in its corner.
class PreviewArea : public QWidget {
public:
  // A tap on plain content reaches this widget's own mouse handler, but a SiteFrame reports its
  // taps by signal, so that signal is wired to the same onTap_.
  PreviewArea(QWidget *inside, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setObjectName(u"templatePreview"_s);
    setFixedHeight(220);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"View full size"_s);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(inside);
    badge_ = new KvChip(u"View full size"_s, KvToneColors{Kv::white, Kv::ink}, this);
    badge_->setObjectName(u"viewFullSize"_s);
    badge_->setType(12, 400);
    badge_->setCornerRadius(10);
    if (auto *frame = qobject_cast<SiteFrame *>(inside)) connect(frame, &SiteFrame::tapped, this, [this] { onTap_(); });
  }

protected:
  // The badge is in no layout, so it is placed by hand at each resize, 8 pixels in from the right
  // and bottom edges. In a 400-wide area a 90-wide badge starts at x = 400 - 90 - 8 = 302. raise()
  // keeps it above the preview.
  void resizeEvent(QResizeEvent *) override {
    badge_->adjustSize();
    badge_->move(width() - badge_->width() - 8, height() - badge_->height() - 8);
    badge_->raise();
  }
  void mouseReleaseEvent(QMouseEvent *) override { onTap_(); }
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) onTap_();
    else QWidget::keyPressEvent(e);
  }

private:
  std::function<void()> onTap_;
  KvChip *badge_;
};

// The current template's card: the card with a 2-point blue rim.
class CurrentCard : public KvCard {
public:
  using KvCard::KvCard;

protected:
  // The base card paints first so that the rim lies on top of it.
  void paintEvent(QPaintEvent *e) override {
    KvCard::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kvColor(Kv::brand), 2));
    p.setBrush(Qt::NoBrush);
    // A 2-wide pen spreads 1 to either side of its path, so the path is inset by 1 to keep the
    // whole stroke inside the widget. For a height of 200 the path ends at 200 - 1 - 12 = 187 and
    // the stroke at 188, just where the gap begins.
    const double r = Kv::cardBox().radius;
    // the card keeps its gap below, as every card does
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1 - cardGapBelow), r, r);
  }

private:
  static constexpr int cardGapBelow = 12;
};

} // namespace

SiteTemplatesScreen::SiteTemplatesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"siteTemplatesScreen"_s);
  setHeader(new KvAppBar({.title = u"Choose a template"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Retry"_s);
  setLoadingText(u"Loading the templates"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  col->addWidget(plainLine(u"Each preview is your own content. Switching template never changes your content — only "
                           "how it looks."_s,
                           nullptr, Kv::secondary, 13));
  cards_ = new QVBoxLayout;
  cards_->setSpacing(0);
  col->addLayout(cards_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
}

// keeper_ is still null here if no fetch() ever found a session.
SiteTemplatesScreen::~SiteTemplatesScreen() {
  if (keeper_) keeper_->dispose();
}

QCoro::Task<Json> SiteTemplatesScreen::fetch() {
  Session *s = sessionOfSiteTemplates(this);
  if (!s) throw std::runtime_error("Sign in to choose a template.");
  // Later loads reuse the first keeper, so its signal is connected once and the token carries over
  // from load to load.
  if (!keeper_) {
    keeper_ = new site::PreviewTokenKeeper(s->api.erp, this);
    QPointer<SiteTemplatesScreen> self(this);
    QString shownToken;
    // a new token gives every card a new address, so each frame is built again
    connect(keeper_, &site::PreviewTokenKeeper::changed, this, [self, shownToken]() mutable {
      // Nothing is lost by returning while a load runs, since the draw() that follows it asks the
      // keeper for the token again.
      if (!self || self->state() != State::filled) return;
      const QString now = self->keeper_->token().value_or(QString());
      // shownToken lives in the mutable lambda from one signal to the next. The same token with no
      // error changes nothing on the cards, so the frames are left alone; an error gets through
      // even when the token is unchanged, because its text may have to be shown.
      if (now == shownToken && !self->keeper_->error()) return;
      shownToken = now;
      self->draw();
    });
    keeper_->start();
  }
  ErpApi erp(freshRead() ? s->client.fresh() : s->client);
  // Awaiting here, instead of handing the task on, keeps the local erp alive until the read is
  // over.
  co_return co_await withSiteSettings(erp, "templates", erp.siteTemplates());
}

// Entries that are not objects are dropped, so the card code can read fields from every record in
// templates_.
void SiteTemplatesScreen::present(const Json &data) {
  templates_.clear();
  for (const Json &t : data.value("templates", Json::array()))
    if (t.is_object()) templates_.push_back(t);
  current_ = textAt(data.value("settings", Json::object()), "template_key");
  draw();
}

void SiteTemplatesScreen::draw() {
  clearLayout(cards_);
  if (templates_.empty()) {
    showEmpty({.text = u"No templates available."_s, .icon = KvIcon::layers});
    return;
  }
  // An earlier draw() may have put up the empty notice; the content has to come back before cards
  // can be seen.
  if (state() == State::empty) showContent();
  for (const Json &t : templates_) cards_->addWidget(templateCard(t));
}

QWidget *SiteTemplatesScreen::templateCard(const Json &record) {
  const QString key = forms::templateKey(record);
  // The empty test matters: with no template stored, current_ is empty too, and a record without a
  // key would otherwise be marked as current.
  const bool isCurrent = !key.isEmpty() && key == current_;
  QPointer<SiteTemplatesScreen> self(this);
  // The record is captured by value because the card's handlers run long after the loop in draw()
  // has ended.
  auto openFull = [self, record] {
    if (self) pushPage(self, self->fullPreview(record));
  };
  QWidget *inside = nullptr;
  const QString address =
      keeper_ ? site::sitePreviewUrl(keeper_->token(), {.templateKey = key, .bare = true}) : QString();
  // An address wins over an error, so a preview that can be shown is shown. Without one the card
  // gives the keeper's error, or a busy bar while neither token nor error has arrived.
  if (!address.isEmpty()) {
    inside = new SiteFrame({.address = address, .desktop = true, .interactive = false});
  } else if (keeper_ && keeper_->error()) {
    auto *l = plainLine(*keeper_->error(), nullptr, Kv::muted, 12.5);
    l->setAlignment(Qt::AlignCenter);
    inside = l;
  } else {
    auto *wait = new QProgressBar;
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setMaximumWidth(120);
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->addWidget(wait, 0, Qt::AlignCenter);
    inside = holder;
  }
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(new PreviewArea(inside, openFull));
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(plainLine(textAt(record, "name"), nullptr, Kv::ink, 15, 700));
  if (isTrueAt(record, "bilingual")) nameRow->addWidget(new KvChip(u"Bilingual"_s, KvTone::warn));
  nameRow->addStretch(1);
  if (isCurrent) {
    auto *check = new QLabel;
    check->setObjectName(u"currentMark"_s);
    check->setPixmap(kvKeyPixmap(u"check-circle"_s, kvColor(Kv::brand), 20, devicePixelRatioF()));
    check->setAccessibleName(u"Current template"_s);
    nameRow->addWidget(check);
  }
  col->addLayout(nameRow);
  if (const QString d = textAt(record, "description"); !d.isEmpty()) col->addWidget(plainLine(d, nullptr, Kv::secondary, 13));
  if (const QString b = textAt(record, "best_for"); !b.isEmpty())
    col->addWidget(plainLine(u"Best for "_s + b.toLower(), nullptr, Kv::muted, 12.5));
  auto *use = new QPushButton(isCurrent ? u"Current template"_s : u"Use this template"_s);
  use->setObjectName(u"useTemplate"_s);
  use->setProperty("kind", isCurrent ? u"outlined"_s : u"filled"_s);
  // Read once, as the button is built; pick() therefore calls draw() after each change of
  // choosing_.
  use->setEnabled(!isCurrent && !choosing_);
  connect(use, &QPushButton::clicked, this, [self, record] {
    if (self) self->pick(record);
  });
  col->addWidget(use);
  KvCard *card = isCurrent ? new CurrentCard(body) : new KvCard(body);
  card->setObjectName(isCurrent ? u"currentTemplateCard"_s : u"templateCard"_s);
  card->setAccessibleName(nameOf(record) + (isCurrent ? u", current template"_s : QString()));
  return card;
}

// The caller receives a new screen. Its title, note and action are settled now, from current_ as
// it stands, and its address leaves out the bare option that the cards use.
QWidget *SiteTemplatesScreen::fullPreview(const Json &record) {
  const QString key = forms::templateKey(record);
  const bool isCurrent = !key.isEmpty() && key == current_;
  SitePreviewArgs args{
      .title = nameOf(record),
      .address = keeper_ ? site::sitePreviewUrl(keeper_->token(), {.templateKey = key}) : QString(),
      .note = isCurrent ? u"Your current template."_s
                        : u"Your content, previewed in this template. Nothing is saved until you choose it."_s};
  // The current template gets no action, as there is nothing to choose.
  if (!isCurrent) {
    QPointer<SiteTemplatesScreen> self(this);
    args.actionLabel = u"Use this template"_s;
    args.onAction = [self, record]() -> QCoro::Task<bool> {
      // This lambda is not a coroutine itself; it returns a task made elsewhere, so no suspended
      // code depends on its captures. If the templates screen has gone, the answer is a finished
      // task holding false.
      if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
      return self->pick(record);
    };
  }
  return new SitePreviewScreen(std::move(args));
}

// Takes the record by value, since the coroutine outlives the click that started it. False means
// that nothing was saved: no session, another pick still running, a failed write, or the screen
// closed before the answer came.
QCoro::Task<bool> SiteTemplatesScreen::pick(Json record) {
  Session *s = sessionOfSiteTemplates(this);
  if (!s || choosing_) co_return false;
  QPointer<SiteTemplatesScreen> self(this);
  choosing_ = true;
  draw();
  const QString key = forms::templateKey(record);
  bool saved = false;
  try {
    ErpApi erp(once(this, s->client));
    const Json body{{"template_key", ss(key)}};
    co_await erp.updateSiteSettings(body);
    // The screen can be destroyed during the await, so self is tested before any member is
    // touched, here and in the catch below.
    if (!self) co_return false;
    // Set only after the write succeeded; on failure the mark stays on the card that had it.
    current_ = key;
    showSnack(this, nameOf(record) + u" selected — publish to make it live"_s);
    saved = true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    showSnack(this, QString::fromUtf8(e.what()));
  }
  // Reached after success and failure alike, so one redraw enables the buttons again and shows
  // whichever template is now current.
  choosing_ = false;
  draw();
  co_return saved;
}

} // namespace kavrel::website
