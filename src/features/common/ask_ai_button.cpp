/*
 * Paints a small gradient pill and, when it is tapped, either runs the caller's own action or
 * opens a page built by one factory that all buttons share. The role constructor leads through
 * openAssistant, which turns the role key into a spec, has the factory build the page and hands it
 * to the navigator of the nearest scope. Where there is no navigator the page becomes a window of
 * its own. The factory has to be installed before role buttons are made, because they read it once
 * to decide whether they show.
 */
#include "features/common/ask_ai_button.h"

#include "core/session/role_key.h"
#include "features/common/app_scope.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kavrel {

namespace {
AskAiButton::PageFactory &factory() {
  static AskAiButton::PageFactory f;
  return f;
}
} // namespace

AskAiButton::AskAiButton(const QString &roleKey, QWidget *parent)
    : QAbstractButton(parent), roleKey_(roleKey) {
  setUp();
  setVisible(hasPageFactory());
  // The role key is read at the tap, not captured here, so a later setRoleKey changes which page
  // opens.
  connect(this, &QAbstractButton::clicked, this, [this] { openAssistant(this, roleKey_); });
}

AskAiButton::AskAiButton(std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)) {
  setUp();
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) onTap_();
  });
}

void AskAiButton::setUp() {
  setObjectName(u"askAi"_s);
  setText(u"AI"_s);
  setToolTip(u"Ask AI — answers from your own school data"_s);
  setAccessibleName(toolTip());
  setCursor(Qt::PointingHandCursor);
  setFont(kvFont(13, 700));
  // squeezed by a narrow bar it keeps only its sparkle; the tooltip still names it
  setProperty("elides", true);
}

void AskAiButton::setPageFactory(PageFactory f) { factory() = std::move(f); }
bool AskAiButton::hasPageFactory() { return static_cast<bool>(factory()); }

AssistantPageSpec AskAiButton::specFor(const QString &roleKey) {
  return {roleKey, u"AI Assistant"_s, assistantBlurb(roleKey), assistantPrompts(roleKey), false};
}

void AskAiButton::openAssistant(QWidget *from, const QString &roleKey) {
  if (!factory()) return;
  QWidget *page = factory()(specFor(roleKey));
  if (!page) return;
  AppScope *scope = AppScope::of(from);
  if (scope && scope->navigator) {
    scope->navigator->push(page);
    return;
  }
  // no page stack yet: its own window over this one
  page->setParent(from ? from->window() : nullptr, Qt::Window);
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->setWindowTitle(u"AI Assistant"_s);
  // setParent leaves a widget hidden, so the page needs this explicit show.
  page->show();
}

QSize AskAiButton::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // Left pad, sparkle, gap, text and right pad: a text 16 wide gives 60. paintEvent repeats these
  // numbers, so change them together.
  return {12 + 15 + 5 + textWidth + 12, 32};
}

QSize AskAiButton::minimumSizeHint() const { return {10 + 15 + 10, 32}; }

void AskAiButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pill stays 32 high and centred in a taller button: at height 40 it is inset by 4 above and
  // below.
  const QRectF r = QRectF(rect()).adjusted(0, (height() - 32) / 2.0, 0, -(height() - 32) / 2.0);
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, kvColor(opaque(0x3B7BFF)));
  g.setColorAt(1, kvColor(Kv::brand));
  QPainterPath pill;
  pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
  p.fillPath(pill, g);
  if (isDown()) p.fillPath(pill, QColor(0, 0, 0, 40));
  if (hasFocus()) {
    p.setPen(QPen(kvColor(Kv::ink), 1.5));
    p.drawPath(pill);
  }
  const QPixmap spark = kvPixmap(KvIcon::sparkles, Kv::white, 15, devicePixelRatioF());
  if (width() < sizeHint().width()) {
    p.drawPixmap(QPointF(r.center().x() - 7.5, r.center().y() - 7.5), spark);
    return;
  }
  p.drawPixmap(QPointF(r.left() + 12, r.center().y() - 7.5), spark);
  p.setPen(Qt::white);
  p.setFont(font());
  // The right inset is 8 rather than 12, which leaves the text 4 pixels of slack at the hinted
  // width.
  p.drawText(r.adjusted(12 + 15 + 5, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kavrel
