/*
 * Supplies the shared helpers and small widgets that home pages are put together from. textAt and
 * sessionOf turn missing data into an empty text or a null pointer, so callers need only one
 * check. The widgets paint themselves from the theme's colours, and TileFlow places its children
 * by hand instead of using a Qt layout. HomePanel sends mouse and keyboard activation through one
 * tap method.
 */
#include "features/home/home_bits.h"

#include "core/values/month_names.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/shell/open_by_href.h"
#include "features/common/page_wait.h"

#include <QDate>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kavrel::home {

// Absent, null and non-object all end as an empty text, so a caller's isEmpty() test covers every
// one of them.
QString textAt(const Json &j, const char *key) {
  if (!j.is_object()) return {};
  const auto it = j.find(key);
  return it == j.end() || it->is_null() ? QString() : textOf(*it);
}

// Gives a null pointer when the widget has no scope around it, so callers must check before using
// the session.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

QLabel *homeText(const QString &text, double size, int weight, Argb color, QWidget *parent, bool wrap) {
  QLabel *l = plainLabel(text, parent);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  l->setWordWrap(wrap);
  return l;
}

HomePanel::HomePanel(QWidget *content, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(14, 14, 14, 14);
  box->addWidget(content);
  // Only a panel with an action takes focus; a plain one stays out of the Tab order.
  if (onTap_) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
}

// Sets cursor and focus in both directions, so passing an empty function turns a clickable panel
// back into a plain one.
void HomePanel::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
}

void HomePanel::tap() {
  if (onTap_) onTap_();
}

void HomePanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-point inset puts the one-point border on pixel centres, which keeps it sharp. The
  // border takes the brand colour while the panel has focus; QWidget repaints on focus changes by
  // itself.
  paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, Kv::white,
                  hasFocus() ? Kv::brand : Kv::rim);
}

void HomePanel::mouseReleaseEvent(QMouseEvent *e) {
  // Acts on release and only inside the panel, so a press can be called off by dragging away
  // before letting go.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
}

void HomePanel::keyPressEvent(QKeyEvent *e) {
  if (onTap_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
    tap();
    return;
  }
  // Keys not used here, and all keys on a panel without an action, go to the base class so that a
  // parent can still handle them.
  QWidget::keyPressEvent(e);
}

KvChip *homePill(const QString &text, Argb ink, Argb fill, QWidget *parent, double size) {
  // KvToneColors takes the fill first and the ink second, the reverse of this function's
  // parameters.
  auto *chip = new KvChip(text, KvToneColors{fill, ink}, parent);
  chip->setType(size);
  return chip;
}

PartsBar::PartsBar(QList<Part> parts, int height, Argb track, QWidget *parent)
    : QWidget(parent), parts_(std::move(parts)), track_(track) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PartsBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  QPainterPath clip;
  clip.addRoundedRect(r, r.height() / 2, r.height() / 2);
  // The clip rounds both ends of the bar, whatever parts lie there. It has to be set before the
  // track and the parts are filled.
  p.setClipPath(clip);
  p.fillRect(r, kvColor(track_));
  double x = 0;
  for (const Part &part : parts_) {
    // Each share is clamped on its own, not the sum. On a 200-point bar, shares of 0.5 and 0.25
    // fill 100 and 50 points and leave 50 of track; parts past the right end are clipped away.
    const double w = std::clamp(part.share, 0.0, 1.0) * r.width();
    p.fillRect(QRectF(x, 0, w, r.height()), kvColor(part.color));
    x += w;
  }
}

PartsBar *progressBar(double fill, Argb color, int height, Argb track, QWidget *parent) {
  return new PartsBar({{std::clamp(fill, 0.0, 1.0), color}}, height, track, parent);
}

// Takes the tiles as children. The height-for-width policy makes a surrounding layout ask for a
// new height when the width changes the number of tiles per line.
TileFlow::TileFlow(QList<QWidget *> tiles, QWidget *parent) : QWidget(parent), tiles_(std::move(tiles)) {
  for (QWidget *t : tiles_) t->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The tallest tile sets the height of its line. The upper bound stops at the last tile, so a
// part-filled line is measured correctly.
int TileFlow::rowHeight(int tileWidth, int from, int count) const {
  int h = 0;
  for (int i = from; i < std::min<int>(from + count, int(tiles_.size())); ++i) {
    QWidget *t = tiles_[i];
    h = std::max(h, t->hasHeightForWidth() ? t->heightForWidth(tileWidth) : t->sizeHint().height());
  }
  return h;
}

int TileFlow::heightForWidth(int width) const {
  const int per = perLine(width);
  // The gaps come off before dividing: 560 points hold four tiles of (560 - 24) / 4 = 134, and 400
  // points hold two of (400 - 8) / 2 = 196. resizeEvent repeats this sum, and the two must agree
  // or tiles would overrun the height reported here.
  const int tileWidth = (width - (per - 1) * 8) / per;
  int h = 0;
  for (int i = 0; i < tiles_.size(); i += per) h += rowHeight(tileWidth, i, per) + (i ? 8 : 0);
  return h;
}

QSize TileFlow::sizeHint() const { return {560, heightForWidth(560)}; }

void TileFlow::resizeEvent(QResizeEvent *) {
  const int per = perLine(width());
  const int tileWidth = (width() - (per - 1) * 8) / per;
  int y = 0;
  for (int i = 0; i < tiles_.size(); i += per) {
    const int h = rowHeight(tileWidth, i, per);
    // Tiles on a part-filled last line keep the normal width and start from the left.
    for (int j = i; j < std::min<int>(i + per, int(tiles_.size())); ++j)
      tiles_[j]->setGeometry((j - i) * (tileWidth + 8), y, tileWidth, h);
    y += h + 8;
  }
}

QPushButton *choiceChip(const QString &text, bool selected, QWidget *parent) {
  auto *chip = new QPushButton(text, parent);
  chip->setCheckable(true);
  chip->setFont(kvFont(12.5, 600));
  chip->setFixedHeight(32);
  chip->setCursor(Qt::PointingHandCursor);
  setChipSelected(chip, selected);
  return chip;
}

// The style sheet is chosen here once and does not follow the checked state. A click toggles a
// checkable button without restyling it, so a change of selection has to be passed through this
// function.
void setChipSelected(QPushButton *chip, bool selected) {
  chip->setChecked(selected);
  chip->setStyleSheet(
      selected ? u"QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 16px; padding: 0 14px; }"_s
                     .arg(kvCss(Kv::brandTint), kvCss(Kv::brand))
               : u"QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 16px; padding: 0 14px; }"_s
                     .arg(kvCss(Kv::secondary), kvCss(Kv::rim)));
}

std::optional<QString> dayMonthYear(const QString &text) {
  // Anchored only at the start, so anything may follow the day: "2025-03-07T23:30:00" still gives
  // 7 March.
  static const QRegularExpression head(u"^(\\d{4})-(\\d{2})-(\\d{2})"_s);
  const auto m = head.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // Digits in the right places can still name no real day: 2025-02-30 gives no value.
  if (!d.isValid()) return std::nullopt;
  // The qualifier is needed, since inside this namespace the plain name finds this function
  // instead of the one that takes a QDate.
  return kavrel::dayMonthYear(d, false);
}

// The page has the only stretch, so it takes all the width up to maxWidth, and the empty items on
// both sides share what is left. The page becomes a child of the returned widget, which has no
// parent yet.
QWidget *centredColumn(QWidget *page, int maxWidth) {
  auto *outer = new QWidget;
  auto *row = new QHBoxLayout(outer);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(0);
  page->setMaximumWidth(maxWidth);
  row->addWidget(page, 1);
  row->addStretch(0);
  return outer;
}

void openHref(QWidget *from, const QString &href) { openModuleByHref(from, href); }


} // namespace kavrel::home
