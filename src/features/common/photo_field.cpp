/*
 * Shows a photo or logo from its source string, and turns a picked file into a data URL for the
 * owner. The fields don't store a new value themselves: upload, removal and typing only call
 * onChanged_, and value_ keeps what the constructor got. Picking a file and fetching a web picture
 * suspend, so each coroutine checks that its widget still lives before it goes on. LogoImage
 * settles in its constructor what it shows, except for a web address, which stays in the loading
 * state until the fetch ends.
 */
#include "features/common/photo_field.h"

#include "features/common/field_parts.h"
#include "features/common/image_rules.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/net_image.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {

// The background behind a logo; it shows through transparent parts and around the icons.
constexpr Argb kPale = opaque(0xF5F8FF);

// A round picture of 60 by 60 pixels. A value that is no data URL, or whose bytes can't be read as
// an image, leaves photo_ null, and the person icon is drawn instead.
class Avatar : public QWidget {
public:
  Avatar(const QString &value, QWidget *parent) : QWidget(parent) {
    setFixedSize(60, 60);
    if (value.startsWith(u"data:"_s))
      if (auto bytes = dataUrlBytes(value)) photo_.loadFromData(*bytes);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 60, 60));
    p.fillPath(circle, kvColor(Kv::brandTint));
    if (!photo_.isNull()) {
      // The picture comes as a square with no rounding of its own, so the clip makes it round.
      p.setClipPath(circle);
      p.drawPixmap(0, 0, coverSquare(photo_, 60, 0, devicePixelRatioF()));
    } else {
      // Centred: (60 - 30) / 2 = 15.
      p.drawPixmap(15, 15, kvPixmap(KvIcon::person, Kv::muted, 30, devicePixelRatioF()));
    }
  }

private:
  QImage photo_;
};

} // namespace

// The size limit is handed to the picker, and the lambda only words the refusal. It prefers
// skippedSize and falls back to the number of bytes read when that is not set.
QCoro::Task<std::optional<QByteArray>> pickPhotoBytes(QWidget *context) {
  auto file = co_await pickFileOrTell(context, PickType::images, kPhotoMaxBytes,
                                     [](const PickedFile &f) { return photoTooLarge(f.skippedSize.value_or(f.bytes.size())); });
  if (!file) co_return std::nullopt;
  co_return file->bytes;
}

PhotoField::PhotoField(const QString &label, const QString &value, std::function<void(QString)> onChanged,
                       QWidget *parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
  setObjectName(u"photoField"_s);
  auto *col = fieldColumn(this, label);
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(new Avatar(value_, this));
  upload_ = outlinedButton(KvIcon::camera, hasPhoto() ? u"Change photo"_s : u"Upload photo"_s, this);
  upload_->setObjectName(u"photoUpload"_s);
  connect(upload_, &QPushButton::clicked, this, [this] { upload(); });
  row->addWidget(upload_);
  // The remove button exists only if the field was built with a photo, so removeButton() can be
  // null.
  if (hasPhoto()) {
    remove_ = removeTextButton(this);
    remove_->setObjectName(u"photoRemove"_s);
    connect(remove_, &QPushButton::clicked, this, [this] {
      // An empty string reports that the photo was removed.
      if (onChanged_) onChanged_(QString());
    });
    row->addWidget(remove_);
  }
  row->addStretch(1);
  col->addLayout(row);
}

QCoro::Task<void> PhotoField::upload() {
  QPointer<PhotoField> self(this);
  const auto bytes = co_await pickPhotoBytes(this);
  // Leaves quietly in both cases: the field was deleted while the picker was open, or no file came
  // back.
  if (!self || !bytes) co_return;
  QString url;
  try {
    url = photoDataUrl(*bytes);
  } catch (const FileRefused &e) {
    showSnack(this, e.message);
    co_return;
  }
  // Kept as the last step, since the callback may lead the owner to replace this field.
  if (onChanged_) onChanged_(url);
}

// Sources map to states in order: SVG data gets an icon, other data URLs are decoded here, and web
// addresses are fetched. An empty or other source keeps the initial state, fallback. Data that
// can't be decoded also gives the fallback, while decoded bytes that are no readable image give
// the broken icon.
LogoImage::LogoImage(const QString &source, int size, QWidget *fallback, QWidget *parent)
    : QWidget(parent), size_(size), fallback_(fallback) {
  setObjectName(u"logoImage"_s);
  setFixedSize(size, size);
  if (fallback_) {
    fallback_->setParent(this);
    fallback_->setGeometry(0, 0, size, size);
    fallback_->hide();
  }
  // Tested before the general "data:" case, which would match it too.
  if (source.startsWith(u"data:image/svg"_s)) {
    shows_ = Shows::svgIcon;
  } else if (source.startsWith(u"data:"_s)) {
    const auto bytes = dataUrlBytes(source);
    if (!bytes) shows_ = Shows::fallback;
    else if (picture_.loadFromData(*bytes)) shows_ = Shows::picture;
    else shows_ = Shows::brokenIcon;
  } else if (source.startsWith(u"http"_s)) {
    // Set before the fetch starts, because the coroutine runs at once up to its first suspension
    // and may already set the final state.
    shows_ = Shows::loading;
    fetch(source);
  }
  // Decided once: a fetch ends in a picture or the broken icon, never in the fallback, so the
  // widget needs no later change.
  if (fallback_) fallback_->setVisible(shows_ == Shows::fallback);
}

// `url` is taken by value, so it stays valid in the coroutine after the constructor has returned.
QCoro::Task<void> LogoImage::fetch(QString url) {
  QPointer<QObject> alive(&fetches_); // a widget's own pointer still reads alive in its destruction
  auto image = co_await fetchImage(QUrl(url), &fetches_);
  if (!alive) co_return;
  if (image) {
    picture_ = *image;
    shows_ = Shows::picture;
  } else {
    shows_ = Shows::brokenIcon;
  }
  update();
}

void LogoImage::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = size_ / 5.0;
  // Moved in by half a pixel so the one-pixel border lies on whole pixels and isn't cut at the
  // edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  paintRoundedBox(p, box, radius, kPale, Kv::rim, 1);
  // Half the box but at least 12: a size of 56 gives an icon of 28 at offset 14, a size of 20
  // gives 12 at offset 4.
  const int icon = std::max(12, size_ / 2);
  const QPointF at((size_ - icon) / 2.0, (size_ - icon) / 2.0);
  switch (shows_) {
  case Shows::picture: p.drawPixmap(0, 0, coverSquare(picture_, size_, radius, devicePixelRatioF())); break;
  case Shows::svgIcon: p.drawPixmap(at, kvPixmap(KvIcon::image, Kv::brand, icon, devicePixelRatioF())); break;
  case Shows::brokenIcon: p.drawPixmap(at, kvPixmap(KvIcon::brokenImage, Kv::muted, icon, devicePixelRatioF())); break;
  case Shows::fallback:
    // A given fallback widget covers the box itself, so the icon is drawn only without one.
    if (!fallback_) p.drawPixmap(at, kvPixmap(KvIcon::school, Kv::muted, icon, devicePixelRatioF()));
    break;
  case Shows::loading: break;
  }
}

LogoField::LogoField(const QString &label, const QString &value, const QString &fileName,
                     std::function<void(QString, QString)> onChanged, qint64 maxBytes, bool allowUrl, QWidget *parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), maxBytes_(maxBytes) {
  setObjectName(u"logoField"_s);
  auto *col = fieldColumn(this, label);
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  image_ = new LogoImage(value_, 56, nullptr, this);
  row->addWidget(image_);
  upload_ = outlinedButton(KvIcon::upload, value_.isEmpty() ? u"Upload Logo"_s : u"Change Logo"_s, this);
  upload_->setObjectName(u"logoUpload"_s);
  connect(upload_, &QPushButton::clicked, this, [this] { upload(); });
  row->addWidget(upload_);
  if (!value_.isEmpty()) {
    remove_ = removeTextButton(this);
    remove_->setObjectName(u"logoRemove"_s);
    connect(remove_, &QPushButton::clicked, this, [this] {
      if (onChanged_) onChanged_(QString(), QString());
    });
    row->addWidget(remove_);
  }
  if (!fileName.isEmpty()) {
    auto *name = new QLabel(this);
    name->setObjectName(u"logoFileName"_s);
    name->setTextFormat(Qt::PlainText);
    name->setFont(kvFont(12));
    setTextColor(name, Kv::muted);
    // The name is cut to 180 pixels so a long one can't push the buttons aside; the tooltip holds
    // it in full.
    name->setText(QFontMetrics(name->font()).elidedText(fileName, Qt::ElideRight, 180));
    name->setToolTip(plainToolTip(fileName));
    row->addWidget(name);
  }
  row->addStretch(1);
  col->addLayout(row);
  if (allowUrl) {
    // The owner rebuilds the field with each new value, so the edit starts from it.
    url_ = new QLineEdit(value_.startsWith(u"data:"_s) ? QString() : value_, this);
    url_->setObjectName(u"logoUrl"_s);
    url_->setPlaceholderText(u"https://…/logo.png"_s);
    url_->setAccessibleName(u"Or image URL"_s);
    // textEdited fires for the user's typing but not for setText. The file name goes out empty,
    // since an address has no picked file.
    connect(url_, &QLineEdit::textEdited, this, [this](const QString &t) {
      if (onChanged_) onChanged_(t.trimmed(), QString());
    });
    col->addWidget(new FieldLabel(u"Or image URL"_s, url_, this));
  }
}

QCoro::Task<void> LogoField::upload() {
  QPointer<LogoField> self(this);
  // Copied so that the message function needs nothing from the field while the picker is open.
  const qint64 most = maxBytes_;
  std::function<QString(const PickedFile &)> tooLarge = [most](const PickedFile &f) {
    return logoTooLarge(f.name, f.skippedSize.value_or(f.bytes.size()), most);
  };
  const auto file = co_await pickFileOrTell(this, PickType::custom, most, std::move(tooLarge), logoExtensions());
  if (!self || !file) co_return;
  QString url;
  try {
    // The limit and the name are given again for the conversion, which can refuse the file. The
    // refusal is shown and the old value stays, as onChanged_ isn't called.
    url = logoDataUrl(file->bytes, file->name, maxBytes_);
  } catch (const FileRefused &e) {
    showSnack(this, e.message);
    co_return;
  }
  if (onChanged_) onChanged_(url, file->name);
}

} // namespace kavrel
