/*
 * Turns an icon key into a coloured drawing: the SVG resource is parsed once per key, rendered at
 * the pixel size asked for and recoloured. Icons, pixmaps and direct painting all go through
 * tinted(), which keeps finished images, and kvKeyPixmap() keeps pixmaps on top of that. An icon
 * engine holds just a key and a colour and draws on demand, so one QIcon serves many sizes. The
 * stores are statics without a lock, so calls belong on the GUI thread.
 */
#include "features/common/kv_icons.h"

#include "features/common/kv_theme.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <memory>

namespace kavrel {

namespace {

// Indexed by the value of KvIcon, so the order must follow the enum. The assertion below checks
// the count alone: two swapped entries would still compile and show the wrong icons.
constexpr const char *keys[] = {
    "logout",     "sparkles",       "cloud-off",   "search",     "plus",          "back",
    "chevron-down", "arrow-forward", "check-circle", "triangle-alert", "refresh",    "close",
    "camera",     "upload",         "upload-file", "user",       "users",         "user-remove",
    "image",      "broken-image",   "school",      "torch",      "shield-check",  "open-in-new",
    "file-text",  "trash",          "wallet",      "eye",        "graduation-cap", "layers",
    "award",      "menu",           "bell",        "account-circle", "swap",      "construction",
    "chevron",    "lock",           "mail",        "configuration"};
static_assert(std::size(keys) == size_t(KvIcon::settings) + 1);

QString pathOf(const QString &key) { return u":/icons/"_s + key + u".svg"_s; }

// One parsed drawing per key for the run; null for a key the set lacks.
QSvgRenderer *rendererFor(const QString &key) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  auto it = cache.find(key);
  if (it == cache.end()) {
    std::shared_ptr<QSvgRenderer> r;
    if (QFile::exists(pathOf(key))) {
      r = std::make_shared<QSvgRenderer>(pathOf(key));
      if (!r->isValid()) r.reset();
    }
    if (!r) qWarning("icon not in the set: %s", qUtf8Printable(key));
    it = cache.insert(key, r);
  }
  return it->get();
}

QImage render(const QString &key, const QColor &color, QSize pixels);

// The drawing in `color`: rendered black, then every painted pixel takes the colour. The same
// icon is drawn on every card of a page, so drawings are kept (a few hundred at most).
QImage tinted(const QString &key, const QColor &color, QSize pixels) {
  static QHash<QString, QImage> kept;
  // Everything that changes the pixels is in the id: an opaque black bell at 44 by 44 is
  // "bell|ff000000|44x44". The alpha is part of it, so a faded disabled icon gets an entry of its
  // own.
  const QString id = key + u'|' + QString::number(color.rgba(), 16) + u'|' + QString::number(pixels.width()) + u'x' +
                     QString::number(pixels.height());
  if (auto it = kept.constFind(id); it != kept.cend()) return *it;
  // At 512 entries the whole store is emptied before the next insert; images already handed out
  // live on, as QImage shares its data by count.
  if (kept.size() >= 512) kept.clear();
  QImage img = render(key, color, pixels);
  kept.insert(id, img);
  return img;
}

QImage render(const QString &key, const QColor &color, QSize pixels) {
  // an icon asked for at no size (a button squeezed to nothing) has nothing to paint on
  if (pixels.isEmpty()) return QImage();
  QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (QSvgRenderer *r = rendererFor(key)) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    r->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // SourceIn takes the colour from the fill and scales it by the alpha already drawn, so smooth
    // edges survive and empty areas stay clear. It must come after the render. A key without a
    // drawing leaves a transparent image of the full size.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
  }
  return img;
}

class TintedIconEngine : public QIconEngine {
public:
  TintedIconEngine(QString key, QColor color) : key_(std::move(key)), color_(color) {}
  void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    kvPaintIcon(*p, key_, rect, colourFor(mode));
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override {
    return QPixmap::fromImage(tinted(key_, colourFor(mode), size));
  }
  QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    QPixmap pm = QPixmap::fromImage(tinted(key_, colourFor(mode), size * scale));
    pm.setDevicePixelRatio(scale);
    return pm;
  }
  QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine *clone() const override { return new TintedIconEngine(key_, color_); }
  QString key() const override { return u"kavrel-tinted"_s; }
  bool isNull() override { return rendererFor(key_) == nullptr; }

private:
  QColor colourFor(QIcon::Mode mode) const {
    if (mode != QIcon::Disabled) return color_;
    QColor faded = color_;
    // The fade multiplies the colour's own alpha: 1.0 becomes 0.38 and 0.5 becomes 0.19.
    faded.setAlphaF(color_.alphaF() * 0.38);
    return faded;
  }
  QString key_;
  QColor color_;
};

} // namespace

QString kvIconKey(KvIcon icon) { return QString::fromLatin1(keys[size_t(icon)]); }

// Checks for the file alone; one that exists but does not parse still counts here, while
// rendererFor() gives null for it.
bool kvIconExists(const QString &key) { return QFile::exists(pathOf(key)); }

void kvPaintIcon(QPainter &p, const QString &key, const QRectF &box, const QColor &color) {
  // A box of 20 by 20 at ratio 1.5 is drawn as 30 by 30 pixels, and the ratio set on the image
  // brings it back to 20 on screen. That ratio goes on a copy, so the kept image is unchanged.
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (box.size() * dpr).toSize();
  if (pixels.isEmpty()) return;
  QImage img = tinted(key, color, pixels);
  img.setDevicePixelRatio(dpr);
  p.drawImage(box.topLeft(), img);
}

namespace {
void dropKeptPixmaps();

// Cards and rows ask for the same few pixmaps again and again. They go before the
// application does, never in the static destructors after it.
QHash<QString, QPixmap> &keptPixmaps() {
  static QHash<QString, QPixmap> kept;
  // The static makes the registration happen once, at the first use. The routine runs while the
  // application object is being destroyed, and a QPixmap must not outlive that object.
  static const bool dropped = [] {
    qAddPostRoutine(dropKeptPixmaps);
    return true;
  }();
  Q_UNUSED(dropped);
  return kept;
}

void dropKeptPixmaps() { keptPixmaps().clear(); }
} // namespace

QPixmap kvKeyPixmap(const QString &key, const QColor &color, int size, qreal dpr) {
  QHash<QString, QPixmap> &kept = keptPixmaps();
  // The ratio is part of the id because 22 at ratio 2 and 44 at ratio 1 have the same 44 pixels
  // but show at different sizes.
  const QString id = key + u'|' + QString::number(color.rgba(), 16) + u'|' + QString::number(size) + u'|' +
                     QString::number(dpr);
  if (auto it = kept.constFind(id); it != kept.cend()) return *it;
  if (kept.size() >= 512) kept.clear();
  QPixmap pm = QPixmap::fromImage(tinted(key, color, QSize(size, size) * dpr));
  pm.setDevicePixelRatio(dpr);
  kept.insert(id, pm);
  return pm;
}

// The QIcon takes ownership of the engine.
QIcon kvKeyIcon(const QString &key, const QColor &color) { return QIcon(new TintedIconEngine(key, color)); }

QPixmap kvPixmap(KvIcon icon, Argb color, int size, qreal dpr) {
  return kvKeyPixmap(kvIconKey(icon), kvColor(color), size, dpr);
}

QIcon kvIcon(KvIcon icon, Argb color, int size) {
  Q_UNUSED(size); // the icon renders at the size it is shown
  return kvKeyIcon(kvIconKey(icon), kvColor(color));
}

// Knows just the names listed here, matched exactly and with case. Other keys give nothing even
// where a drawing key exists, such as "bell", so a new name has to be added to this table.
std::optional<KvIcon> kvIconNamed(const QString &name) {
  static const std::vector<std::pair<QString, KvIcon>> names{
      {u"wallet"_s, KvIcon::wallet},       {u"eye"_s, KvIcon::eye},
      {u"triangle-alert"_s, KvIcon::warning}, {u"graduation-cap"_s, KvIcon::graduationCap},
      {u"users"_s, KvIcon::users},         {u"layers"_s, KvIcon::layers},
      {u"award"_s, KvIcon::award},         {u"user"_s, KvIcon::person},
      {u"camera"_s, KvIcon::camera},       {u"image"_s, KvIcon::image},
      {u"school"_s, KvIcon::school},       {u"file-text"_s, KvIcon::document},
      {u"check-circle"_s, KvIcon::checkCircle}, {u"search"_s, KvIcon::search}};
  for (const auto &[n, icon] : names)
    if (n == name) return icon;
  return std::nullopt;
}

} // namespace kavrel
