#include "features/common/kv_theme.h"
#include "features/common/dialog_fit.h"
#include "features/common/wheel_guard.h"
#include "features/common/drag_scroll.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace kavrel {

QString kvCss(Argb c) {
  const QColor q = kvColor(c);
  if (q.alpha() == 255) return q.name(QColor::HexRgb);
  return u"rgba(%1, %2, %3, %4)"_s.arg(q.red()).arg(q.green()).arg(q.blue()).arg(q.alpha());
}

QString kvFamily() {
  static const QString family = [] {
    const QString inter = QString::fromLatin1(Kv::fontFamily);
    if (QFontDatabase::families().contains(inter)) return inter;
    return QApplication::font().family();
  }();
  return family;
}

namespace {
double textFactor = 1.0;
} // namespace

void setKvTextFactor(double factor) { textFactor = factor > 0 ? factor : 1.0; }
double kvTextFactor() { return textFactor; }

QFont kvFont(double size, int weight) {
  QFont f(kvFamily());
  f.setPointSizeF(size * textFactor);
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QFont kvHeadFont(const KvHeadStyle &style) {
  QFont f = kvFont(style.size, style.weight);
  f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
  return f;
}

void setTextColor(QWidget *w, Argb color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, kvColor(color));
  pal.setColor(QPalette::Text, kvColor(color));
  w->setPalette(pal);
}

void applyHead(QLabel *label, const KvHeadStyle &style) {
  label->setFont(kvHeadFont(style));
  setTextColor(label, style.color);
}

QString kvStyleSheet() {
  const QString brand = kvCss(Kv::brand), accent = kvCss(Kv::accent), ink = kvCss(Kv::ink),
                rim = kvCss(Kv::rim), page = kvCss(Kv::page), outline = kvCss(Kv::outlineBorder),
                tint = kvCss(Kv::brandTint), muted = kvCss(Kv::muted);
  QString css;
  css += u"QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit {"
         " background: white; color: %1; border: 1px solid %2; border-radius: %3px; padding: %4px; }"_s
             .arg(ink, rim)
             .arg(Kv::fieldRadius)
             .arg(Kv::fieldInset);
  css += u"QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,"
         " QDateEdit:focus { border: 2px solid %1; }"_s.arg(brand);
  css += u"QLineEdit:disabled { color: %1; background: %2; }"_s.arg(muted, page);
  // A cell's editor has only its row's height: the field's inset would leave its text a
  // sliver, so inside a table or list it keeps a small side inset and none above or below.
  css += u"QAbstractItemView QLineEdit, QAbstractItemView QAbstractSpinBox { padding: 0 6px; border-radius: 6px; }"_s;
  // A field that only shows a value reads as shown, not as asking for typing: the page's tint
  // with no white well and no focus ring. A picker's field (kvPicker, written through its
  // picker) keeps the look of a field it is.
  const QString readOnly = u"QLineEdit:read-only, QPlainTextEdit[readOnly=\"true\"], QTextEdit[readOnly=\"true\"],"
                           " QAbstractSpinBox[readOnly=\"true\"]"_s;
  QString readOnlyFocus = readOnly;
  readOnlyFocus.replace(u","_s, u":focus,"_s);
  css += readOnly + u" { background: %1; color: %2; border: 1px solid %3; }"_s.arg(page, kvCss(Kv::secondary), rim);
  css += readOnlyFocus + u":focus { border: 1px solid %1; }"_s.arg(rim);
  css += u"QLineEdit[kvPicker=\"true\"]:read-only { background: white; color: %1; }"
         " QLineEdit[kvPicker=\"true\"]:read-only:focus { border: 2px solid %2; }"_s.arg(ink, brand);
  // Buttons: kind=filled (main action), outlined, text; plain QPushButtons read as text buttons.
  css += u"QPushButton { border: none; background: transparent; color: %1; padding: 6px 12px; }"_s.arg(brand);
  css += u"QPushButton:hover { background: %1; border-radius: 8px; }"_s.arg(tint);
  css +=
      u"QPushButton[kind=\"filled\"] { background: %1; color: white; min-height: %2px; border-radius: %3px;"
      " padding: 0 20px; }"_s.arg(accent)
          .arg(Kv::filledButtonHeight)
          .arg(Kv::filledButtonHeight / 2);
  css += u"QPushButton[kind=\"filled\"] { font-family: \"%1\"; font-size: %2pt; font-weight: 700; }"_s
             .arg(kvFamily())
             .arg(Kv::filledButtonText * textFactor);
  css += u"QPushButton[kind=\"outlined\"] { font-family: \"%1\"; font-size: %2pt; font-weight: 600; }"_s
             .arg(kvFamily())
             .arg(Kv::outlinedButtonText * textFactor);
  css += u"QPushButton[kind=\"text\"] { font-family: \"%1\"; font-size: %2pt; font-weight: 600; }"_s
             .arg(kvFamily())
             .arg(Kv::textButtonText * textFactor);
  css += u"QPushButton[kind=\"filled\"]:disabled { background: %1; }"_s.arg(kvCss(withAlpha(0xF26522, 0x80)));
  css += u"QPushButton[kind=\"outlined\"] { background: white; color: %1; border: 1px solid %2; min-height: "
         u"%3px;"
         " border-radius: %4px; padding: 0 20px; }"_s.arg(brand, outline)
             .arg(Kv::outlinedButtonHeight - 2)
             .arg(Kv::outlinedButtonHeight / 2);
  // choice chips: a pill that is filled with the brand tint while chosen
  css += u"QPushButton[kind=\"chip\"] { background: white; color: %1; border: 1px solid %2; border-radius: 14px;"
         " padding: 4px 12px; min-height: 20px; }"_s.arg(ink, rim);
  css += u"QPushButton[kind=\"chip\"]:checked { background: %1; color: %2; border: 1px solid %2; }"_s.arg(
      kvCss(Kv::brandTint), brand);
  // tonal: a second action beside a filled one, on the brand's pale tint
  css += u"QPushButton[kind=\"tonal\"] { background: %1; color: %2; min-height: %3px; border-radius: %4px; padding: 0 20px;"
         " font-family: \"%5\"; font-size: %6pt; font-weight: 600; }"_s.arg(tint, brand)
             .arg(Kv::outlinedButtonHeight)
             .arg(Kv::outlinedButtonHeight / 2)
             .arg(kvFamily())
             .arg(Kv::outlinedButtonText * textFactor);
  css += u"QPushButton:disabled { color: %1; }"_s.arg(muted);
  css += u"QComboBox { background: white; color: %1; border: 1px solid %2; border-radius: %3px; padding: 6px "
         u"12px;"
         " min-height: 28px; }"_s.arg(ink, rim)
             .arg(Kv::fieldRadius);
  css += u"QComboBox:focus { border: 2px solid %1; }"_s.arg(brand);
  css += u"QComboBox:disabled { color: %1; }"_s.arg(muted);
  // the arrow is painted by KvComboBox in the theme's own icon
  css += u"QComboBox::drop-down { border: none; width: 28px; }"_s;
  css += u"QComboBox QAbstractItemView { background: white; border: 1px solid %1; "
         u"selection-background-color: %2;"
         " selection-color: %3; }"_s.arg(rim, tint, ink);
  css += u"QMenu { background: white; border: 1px solid %1; padding: 4px; }"
         " QMenu::item { padding: 8px 16px; color: %2; } QMenu::item:selected { background: %3; }"_s.arg(
             rim, ink, tint);
  css += u"QTableWidget { background: white; border: none; gridline-color: %1; color: %2; }"
         " QHeaderView::section { background: white; border: none; border-bottom: 1px solid %1; color: %2;"
         " font-weight: 700; padding: 6px 11px; }"_s.arg(rim, ink);
  css += u"QTabBar::tab { padding: 10px 16px; color: %1; border: none; }"
         " QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"_s.arg(muted, brand);
  // a tab strip too wide for the window scrolls with two plain arrows on white, each a
  // finger's width, not the platform's slivers over the last tab
  css += u"QTabBar::scroller { width: 72px; }"
         " QTabBar QToolButton { background: white; border: none; border-left: 1px solid %1; }"
         " QTabBar QToolButton:hover { background: %2; }"_s.arg(rim, tint);
  css += u"QToolTip { background: %1; color: white; border: none; padding: 4px 8px; }"_s.arg(ink);
  css += u"QScrollArea { background: transparent; border: none; }"_s;
  css +=
      u"QFrame[kvDivider=\"true\"] { background: %1; max-height: 1px; min-height: 1px; border: none; }"_s.arg(
          rim);
  return css;
}

namespace {

// The style sheet reads a text box's or a spin box's read-only state from its property, once, when
// the widget is polished: a box made read-only later (a form while it sends) is polished again so
// its look follows. A line edit's state is read as it paints.
class ReadOnlyRestyle : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType() && !qobject_cast<QLineEdit *>(watched)) {
      auto *w = static_cast<QWidget *>(watched);
      w->style()->unpolish(w);
      w->style()->polish(w);
      w->update();
    }
    return false;
  }
};

} // namespace

void setPickerField(QLineEdit *field) {
  field->setProperty("kvPicker", true);
  field->setReadOnly(true);
}

void installKvTheme(QApplication &app) {
  QFont base = kvFont(14);
  app.setFont(base);
  QPalette pal = app.palette();
  pal.setColor(QPalette::Window, kvColor(Kv::page));
  pal.setColor(QPalette::Base, kvColor(Kv::white));
  pal.setColor(QPalette::AlternateBase, kvColor(Kv::page));
  pal.setColor(QPalette::WindowText, kvColor(Kv::ink));
  pal.setColor(QPalette::Text, kvColor(Kv::ink));
  pal.setColor(QPalette::ButtonText, kvColor(Kv::brand));
  pal.setColor(QPalette::Button, kvColor(Kv::white));
  pal.setColor(QPalette::Highlight, kvColor(Kv::brand));
  pal.setColor(QPalette::HighlightedText, kvColor(Kv::white));
  pal.setColor(QPalette::Link, kvColor(Kv::brand));
  pal.setColor(QPalette::PlaceholderText, kvColor(Kv::muted));
  pal.setColor(QPalette::ToolTipBase, kvColor(Kv::ink));
  pal.setColor(QPalette::ToolTipText, kvColor(Kv::white));
  app.setPalette(pal);
  app.setStyleSheet(kvStyleSheet());
  static ReadOnlyRestyle *restyle = nullptr;
  if (!restyle) {
    restyle = new ReadOnlyRestyle(&app);
    app.installEventFilter(restyle);
  }
  installWheelGuard(app);
  installDialogFit(app);
  installDragScroll(app);
}

namespace {
QPainterPath rounded(const QRectF &r, double radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}
} // namespace

namespace {

// The shadows in order around `rect`, each blur as a few widening layers sharing its alpha.
void paintShadowLayers(QPainter &p, const QRectF &rect, const std::vector<KvShadow> &shadows, double boxRadius) {
  for (const KvShadow &s : shadows) {
    const QRectF base = rect.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.dx, s.dy);
    const double radius = std::max(0.0, boxRadius + s.spread);
    QColor c = kvColor(s.color);
    if (s.blur <= 0) {
      p.setBrush(c);
      p.drawPath(rounded(base, radius));
      continue;
    }
    constexpr int layers = 6;
    const double alpha = c.alphaF() / layers;
    for (int i = 0; i < layers; ++i) {
      const double grow = s.blur / 2.0 * (i + 1) / layers;
      QColor layer = c;
      layer.setAlphaF(alpha);
      p.setBrush(layer);
      p.drawPath(rounded(base.adjusted(-grow, -grow, grow, grow), radius + grow));
    }
  }
}

// The shadows drawn once per look into a small picture whose straight middles are stretched to
// the box (a nine-patch): the layers over a whole sign-in card cost its first paint some 20 ms.
// Corners hold every layer's curve, so the stretched middles repeat one uniform line each.
bool paintShadowsNinePatch(QPainter &p, const QRectF &rect, const std::vector<KvShadow> &shadows, double radius) {
  const QTransform &t = p.worldTransform();
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  auto whole = [dpr](double v) { return std::abs(v * dpr - std::round(v * dpr)) < 1e-6; };
  if (t.type() > QTransform::TxTranslate || !whole(t.dx()) || !whole(t.dy())) return false;
  if (!whole(rect.left()) || !whole(rect.top()) || !whole(rect.width()) || !whole(rect.height())) return false;
  double reach = 0, shift = 0, spread = 0;
  for (const KvShadow &s : shadows) {
    reach = std::max(reach, s.spread + std::max(0.0, s.blur) / 2 + std::max(std::abs(s.dx), std::abs(s.dy)));
    shift = std::max({shift, std::abs(s.dx), std::abs(s.dy)});
    spread = std::max(spread, std::abs(s.spread));
  }
  const int pad = int(std::ceil(reach)) + 1;
  const int inner = int(std::ceil(std::max(0.0, radius) + shift + spread)) + 1;
  const int m = pad + inner; // from the picture's edge to the stretched line
  if (rect.width() < 2 * inner + 1 || rect.height() < 2 * inner + 1) return false;

  QString key = u"kvShadow:%1:%2"_s.arg(radius).arg(dpr);
  for (const KvShadow &s : shadows)
    key += u":%1,%2,%3,%4,%5"_s.arg(s.color).arg(s.dx).arg(s.dy).arg(s.blur).arg(s.spread);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    const int side = 2 * m + 1;
    picture = QPixmap(QSize(side, side) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter q(&picture);
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(Qt::NoPen);
    paintShadowLayers(q, QRectF(pad, pad, 2 * inner + 1, 2 * inner + 1), shadows, radius);
    q.end();
    QPixmapCache::insert(key, picture);
  }
  const QRectF target = rect.adjusted(-pad, -pad, pad, pad);
  const double xs[] = {target.left(), target.left() + m, target.right() - m, target.right()};
  const double ys[] = {target.top(), target.top() + m, target.bottom() - m, target.bottom()};
  const double from[] = {0, m * dpr, (m + 1) * dpr, (2 * m + 1) * dpr};
  const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      p.drawPixmap(QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])), picture,
                   QRectF(QPointF(from[col], from[row]), QPointF(from[col + 1], from[row + 1])));
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  return true;
}

} // namespace

void paintCardBox(QPainter &p, const QRectF &rect, const KvCardBox &box, double roomBelow) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  std::vector<KvShadow> shadows;
  for (KvShadow s : box.shadows) {
    const double reach = s.dy + s.spread + s.blur / 2;
    if (reach > roomBelow && reach > 0) {
      const double k = std::max(0.0, roomBelow) / reach;
      s.dy *= k;
      s.blur *= k;
      s.spread *= k;
    }
    shadows.push_back(s);
  }
  if (!paintShadowsNinePatch(p, rect, shadows, box.radius)) paintShadowLayers(p, rect, shadows, box.radius);
  // the box covers the shadows under it
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  fill.setColorAt(0, kvColor(box.fillTop));
  fill.setColorAt(1, kvColor(box.fillBottom));
  p.setBrush(fill);
  const double half = box.borderWidth / 2;
  p.setPen(QPen(kvColor(box.border), box.borderWidth));
  p.drawPath(rounded(rect.adjusted(half, half, -half, -half), box.radius));
  p.restore();
}

void paintRoundedBox(QPainter &p, const QRectF &rect, double radius, Argb fill, Argb border,
                     double borderWidth) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(kvColor(fill));
  if (borderWidth > 0)
    p.setPen(QPen(kvColor(border), borderWidth));
  else
    p.setPen(Qt::NoPen);
  const double half = borderWidth / 2;
  p.drawPath(rounded(rect.adjusted(half, half, -half, -half), radius));
  p.restore();
}

} // namespace kavrel
