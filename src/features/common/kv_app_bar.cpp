/*
 * Builds a page's top bar and keeps its buttons in step with the session, the page stack and the
 * shell tab around it. The constructor, scope events, reparenting and the session's change signal
 * lead to sync(), which sets what is visible and then calls fold(). fold() also runs on resize and
 * moves the widgets after the title between two layouts, row_ and under_. Those layouts are the
 * record of where the widgets are; folded_ says which arrangement holds, and sizeHint() takes the
 * height from it.
 */
#include "features/common/kv_app_bar.h"

#include "core/session/role_key.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/ask_ai_button.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/shell_tab_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {

// The title keeps its whole text (and its tooltip) and is cut with "…" where the bar is narrow,
// so the actions beside it always keep their room.
class AppBarTitle : public QLabel {
public:
  AppBarTitle(const QString &text, QWidget *parent) : QLabel(text, parent) { setProperty("elides", true); }
  // Zero width lets the layout squeeze the title to nothing; QLabel's own minimum would hold width
  // that the actions need.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    const QString full = text();
    // too long for the line: two lines in a smaller type ("Late Arrivals & / Early Leaving")
    // before "…", where the bar is tall enough
    QFont small = font();
    // A font sized in points reports a pixel size of -1, so each kind is scaled in its own unit.
    // In pixels 18 becomes 14, since 72 / 5 drops the fraction.
    if (small.pixelSize() > 0) small.setPixelSize(std::max(1, small.pixelSize() * 4 / 5));
    else small.setPointSizeF(small.pointSizeF() * 0.8);
    const QFontMetrics sm(small);
    const qsizetype space = full.indexOf(u' ');
    if (fontMetrics().horizontalAdvance(full) > r.width() && space > 0 && 2 * sm.lineSpacing() <= r.height()) {
      // The cut starts at the last space and steps back until the first line fits or just the
      // first word is left. In "Late Arrivals & Early Leaving" it goes from 21 to 15 when "Late
      // Arrivals & Early" is too wide. It cannot pass the first space, so lastIndexOf finds one
      // each time.
      qsizetype cut = full.lastIndexOf(u' ');
      while (cut > space && sm.horizontalAdvance(full.left(cut)) > r.width()) cut = full.lastIndexOf(u' ', cut - 1);
      p.setFont(small);
      const int top = r.top() + (r.height() - 2 * sm.lineSpacing()) / 2;
      p.drawText(QRect(r.left(), top, r.width(), sm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                 sm.elidedText(full.left(cut), Qt::ElideRight, r.width()));
      p.drawText(QRect(r.left(), top + sm.lineSpacing(), r.width(), sm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                 sm.elidedText(full.mid(cut + 1), Qt::ElideRight, r.width()));
      return;
    }
    p.setFont(font());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(full, Qt::ElideRight, r.width()));
  }
};

} // namespace

// The radius of 20 is half the fixed 40 by 40 size, which makes the marks round. The focus rule
// stands last and so wins over the others: a focused button keeps the brand tint while hovered or
// pressed.
QToolButton *kvBarButton(KvIcon icon, const QString &name, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(kvIcon(icon, Kv::ink));
  b->setIconSize({22, 22});
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedSize(40, 40);
  // our own round hover and focus marks in place of the platform's button frame
  b->setStyleSheet(u"QToolButton { border: none; border-radius: 20px; background: transparent; }"
                   u"QToolButton:hover { background: rgba(11,18,32,0.06); }"
                   u"QToolButton:pressed { background: rgba(11,18,32,0.11); }"
                   u"QToolButton:focus { background: %1; }"_s.arg(kvCss(Kv::brandTint)));
  return b;
}

QToolButton *kvRefreshButton(QWidget *owner, const QString &name, std::function<void()> refresh) {
  auto *button = kvBarButton(KvIcon::refresh, name, u"Refresh"_s, owner);
  // This connection copies `refresh`, so the one for the shortcut may move it; moving first could
  // leave the button an empty function. Both connections end with `owner`.
  QObject::connect(button, &QToolButton::clicked, owner, refresh);
  auto *f5 = new QShortcut(QKeySequence::Refresh, owner);
  QObject::connect(f5, &QShortcut::activated, owner, std::move(refresh));
  return button;
}

KvAppBar::KvAppBar(KvAppBarArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"appBar"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  row_ = new QWidget(this);
  row_->setFixedHeight(Kv::appBarHeight);
  auto *line = new QHBoxLayout(row_);
  line->setContentsMargins(8, 0, 0, 0);
  line->setSpacing(4);
  back_ = kvBarButton(KvIcon::back, u"back"_s, u"Back"_s, row_);
  back_->hide();
  connect(back_, &QToolButton::clicked, this, [this] {
    if (AppScope *scope = AppScope::of(this); scope && scope->navigator) scope->navigator->pop(this);
  });
  line->addWidget(back_);
  // With a title widget titleLabel_ stays null and fold() returns at once, so such a bar keeps its
  // actions beside the title at every width.
  if (args_.titleWidget) {
    args_.titleWidget->setParent(row_);
    line->addWidget(args_.titleWidget, 1);
  } else {
    titleLabel_ = new AppBarTitle(args_.title, row_);
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLabel_->setObjectName(u"appBarTitle"_s);
    applyAppBarTitle(titleLabel_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setToolTip(plainToolTip(args_.title)); // a long title is cut on a narrow window
    line->addSpacing(8);
    line->addWidget(titleLabel_, 1);
  }
  for (QWidget *action : args_.actions)
    line->addWidget(action);
  ai_ = new AskAiButton(u"teacher"_s, row_);
  ai_->hide();
  line->addWidget(ai_);
  signOut_ = kvBarButton(KvIcon::logout, u"signOut"_s, u"Sign out"_s, row_);
  signOut_->hide();
  connect(signOut_, &QToolButton::clicked, this, [this] { signOut(this); });
  line->addWidget(signOut_);
  // This space must stay the last item of the row: fold() puts widgets back at count() - 1, just
  // before it.
  line->addSpacing(4);
  column->addWidget(row_);
  under_ = new QWidget(this);
  under_->setObjectName(u"appBarActions"_s);
  auto *underLine = new QHBoxLayout(under_);
  underLine->setContentsMargins(8, 0, 4, 6);
  underLine->setSpacing(4);
  underLine->addStretch(1);
  under_->hide();
  column->addWidget(under_);
  if (args_.bottom) column->addWidget(args_.bottom);
  sync();
}

void KvAppBar::sync() {
  const bool scoped = ShellTabScope::of(this);
  // Visibility is touched only when the scope changes. Calling setVisible(true) on each pass would
  // override an owner that hid the bar, and would open a parentless bar as a window.
  if (scoped != inScope_) {
    inScope_ = scoped;
    setVisible(!scoped);
    updateGeometry();
  }
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  // One subscription at a time: the old session is let go before the new one is joined, and
  // repeated calls with the same session add no second connection. A destroyed session reads as
  // null through the QPointer.
  if (session != listened_.data()) {
    if (listened_) disconnect(listened_, nullptr, this, nullptr);
    listened_ = session;
    if (session) connect(session, &Session::changed, this, &KvAppBar::sync);
  }
  const SessionStage stage = session ? session->stage() : SessionStage::loggedOut;
  ai_->setRoleKey(roleKey(session ? session->role() : std::nullopt));
  ai_->setVisible(args_.showAi && stage == SessionStage::ready && AskAiButton::hasPageFactory());
  signOut_->setVisible(stage == SessionStage::ready || stage == SessionStage::needsSchool);
  back_->setVisible(args_.automaticallyImplyLeading && scope && scope->navigator &&
                    scope->navigator->canPop(this));
  // Comes last because fold() counts the buttons left unhidden above.
  fold();
}

// What follows the title, read from the lines (a widget a screen drops leaves its line).
QList<QWidget *> KvAppBar::trailing() const {
  QList<QWidget *> out;
  bool after = false;
  for (QLayout *line : {row_->layout(), under_->layout()})
    for (int i = 0; i < line->count(); ++i) {
      QWidget *w = line->itemAt(i)->widget();
      if (!w) continue;
      if (after || line == under_->layout()) out << w;
      if (w == titleLabel_) after = true;
    }
  return out;
}

void KvAppBar::fold() {
  if (!titleLabel_ || !under_ || width() <= 0) return;
  // the title keeps room for its first words (or all of a short one) beside the actions
  const int titleRoom = std::min(titleLabel_->fontMetrics().horizontalAdvance(args_.title), 150);
  // 8 + 8 + 4 are the row's left margin, the gap before the title and the closing space. A title
  // 220 wide with the back button and two actions of hint width 40 needs 20 + 150 + 44 + 88 = 302,
  // so the bar folds at 301 but not at 302. Widgets count the same on either line, so the result
  // does not flip back and forth.
  int needs = 8 + 8 + 4 + titleRoom + (back_->isHidden() ? 0 : back_->width() + 4);
  for (const QWidget *w : trailing())
    if (w && !w->isHidden()) needs += w->sizeHint().width() + 4;
  const bool fold = needs > width();
  if (fold == folded_) return;
  folded_ = fold;
  auto *line = static_cast<QHBoxLayout *>(row_->layout());
  auto *underLine = static_cast<QHBoxLayout *>(under_->layout());
  for (QWidget *w : trailing()) {
    if (!w) continue;
    if (fold) underLine->addWidget(w);
    else line->insertWidget(line->count() - 1, w); // before the closing space
  }
  under_->setVisible(fold);
  updateGeometry();
}

void KvAppBar::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  fold();
}

// The height depends on inScope_ and folded_, so code that changes either must call
// updateGeometry(), as sync() and fold() do.
QSize KvAppBar::sizeHint() const {
  if (inScope_) return {0, 0};
  const int bottom = args_.bottom ? args_.bottom->sizeHint().height() : 0;
  const int under = folded_ ? under_->sizeHint().height() : 0;
  return {row_->sizeHint().width(), Kv::appBarHeight + under + bottom};
}

bool KvAppBar::event(QEvent *e) {
  if (e->type() == ShellTabScope::changedEvent() || e->type() == QEvent::ParentChange ||
      e->type() == QEvent::Polish)
    sync();
  return QWidget::event(e);
}

void KvAppBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kvColor(Kv::white));
}

void applyAppBarTitle(QLabel *title) {
  applyHead(title, Kv::head(Kv::appBarTitleSize, {.letterSpacing = Kv::appBarTitleSpacing}));
  title->setTextFormat(Qt::PlainText);
}

// A QCoro task starts at once and runs on when the returned Task is dropped, as the button's
// handler does. The session is taken before popToRoot(), so neither `context` nor the scope is
// read after the page stack changes.
QCoro::Task<void> signOut(QWidget *context) {
  AppScope *scope = AppScope::of(context);
  if (!scope || !scope->session) co_return;
  QPointer<Session> session = scope->session;
  // the navigator removes pages later, so the caller's widgets survive this call
  if (scope->navigator) scope->navigator->popToRoot();
  co_await session->logout();
}

} // namespace kavrel
