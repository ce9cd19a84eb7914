/*
 * Provides two picture inputs for record forms that share one boxed layout but store their picture
 * differently. One uploads the chosen file and keeps the URL from the reply; the other keeps the
 * file name and the picture itself as a data URL, without an upload of its own. In both, pick()
 * and the remove button change the members, call redraw() to bring the widgets in line, and report
 * the new value through onChanged_. A failed pick sets error_ and leaves the earlier picture in
 * place.
 */
#include "features/records/record_image_input.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/photo_field.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/once_writes.h"
#include "features/records/record_values.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {

// The two parts of the box that a constructor goes on to use; both belong to the widget passed to
// frame(), so nobody frees them through this struct.
struct Frame {
  QWidget *row;
  QLabel *error;
};

// The decorated box: caption, the row of parts, the error under it.
Frame frame(QWidget *self, const QString &caption) {
  // Builds on the name already set, so callers must set the field key as object name first:
  // "photo" becomes "field:photo".
  self->setObjectName(u"field:"_s + self->objectName());
  auto *box = new QVBoxLayout(self);
  box->setContentsMargins(12, 8, 12, 8);
  box->setSpacing(6);
  auto *label = plainLabel(caption, self);
  label->setFont(kvFont(13, 600));
  box->addWidget(label);
  auto *row = new QWidget(self);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  box->addWidget(row);
  auto *error = plainLabel({}, self);
  error->setObjectName(u"imageError"_s);
  error->setWordWrap(true);
  setTextColor(error, Kv::danger);
  error->hide();
  box->addWidget(error);
  self->setAttribute(Qt::WA_StyledBackground);
  self->setStyleSheet(u"QWidget#"_s + self->objectName() + u" { border: 1px solid #D8DEEA; border-radius: 12px; }"_s);
  return {row, error};
}

// Only creates the button; each input connects its own clearing code, as one drops a URL and the
// other a name with its data.
QToolButton *removeButton(QWidget *parent, const QString &tip) {
  auto *b = new QToolButton(parent);
  b->setObjectName(u"removeImage"_s);
  b->setIcon(kvIcon(KvIcon::close, Kv::muted));
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  return b;
}

// An empty text hides the label, so clearing error_ and redrawing is enough to take an old message
// away.
void setError(QLabel *label, const QString &text) {
  label->setText(text);
  label->setVisible(!text.isEmpty());
}

} // namespace

RecordImageInput::RecordImageInput(const RecordField &field, const QString &value, std::function<void(QString)> onChanged,
                                   QWidget *parent)
    : QWidget(parent), field_(field), value_(value), onChanged_(std::move(onChanged)) {
  setObjectName(field.key);
  const Frame f = frame(this, field.label);
  row_ = f.row;
  errorLabel_ = f.error;
  status_ = plainLabel({}, row_);
  button_ = new QPushButton(row_);
  button_->setObjectName(u"uploadImage"_s);
  remove_ = removeButton(row_, u"Remove photo"_s);
  // The cast relies on frame() having given this row a QHBoxLayout; changing the layout there
  // means changing it here, in redraw() and in the other input.
  auto *line = static_cast<QHBoxLayout *>(row_->layout());
  line->addWidget(status_, 1);
  line->addWidget(button_);
  line->addWidget(remove_);
  connect(button_, &QPushButton::clicked, this, [this] { pick(); });
  connect(remove_, &QToolButton::clicked, this, [this] {
    value_.clear();
    redraw();
    if (onChanged_) onChanged_(QString());
  });
  redraw();
}

QString RecordImageInput::errorText() const { return error_; }

// Derives every visible part from value_, uploading_ and error_, so code that changes one of them
// has to call this afterwards.
void RecordImageInput::redraw() {
  // The thumbnail is replaced rather than updated. Deletion waits for the event loop, and the
  // pointer is reset at once so that the next redraw does not reuse it.
  if (thumb_) thumb_->deleteLater();
  thumb_ = nullptr;
  if (!value_.isEmpty()) {
    auto *fallback = new QLabel;
    fallback->setPixmap(kvPixmap(KvIcon::image, Kv::muted, 24));
    thumb_ = new LogoImage(imageUrlFor(value_), 48, fallback, row_);
    thumb_->setObjectName(u"thumbnail"_s);
    static_cast<QHBoxLayout *>(row_->layout())->insertWidget(0, thumb_);
  }
  // An upload in progress takes precedence over the stored value, so replacing a photo shows
  // "Uploading…" while the old thumbnail stays.
  status_->setText(uploading_ ? u"Uploading…"_s : value_.isEmpty() ? u"No photo yet"_s : u"Photo attached"_s);
  button_->setText(value_.isEmpty() ? u"Upload"_s : u"Replace"_s);
  button_->setAccessibleName(button_->text() + u" "_s + field_.label);
  // Blocks a second upload while one is running; the remove button is hidden for the same period,
  // so value_ cannot be cleared under it.
  button_->setEnabled(!uploading_);
  remove_->setVisible(!value_.isEmpty() && !uploading_);
  setError(errorLabel_, error_);
}

// Lets the user choose a picture, uploads it and stores the returned URL. The QPointer is tested
// after each wait, because the form may have closed meanwhile.
QCoro::Task<void> RecordImageInput::pick() {
  QPointer<RecordImageInput> self(this);
  const std::optional<PickedFile> file = co_await pickFile(PickType::images, {}, kUploadImageMaxBytes);
  if (!self || !file) co_return;
  const QString type = imageContentType(file->name);
  // A set skippedSize marks a file over the limit given to pickFile. The type is judged first, so
  // a large file that is no image is reported as not an image.
  if (type.isEmpty() || file->skippedSize) {
    error_ = type.isEmpty() ? notAnImage(file->name) : file->name + u" is over 10 MB — pick a smaller picture."_s;
    redraw();
    co_return;
  }
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  // Set and drawn before the request, so that the buttons are already locked when the coroutine
  // suspends.
  uploading_ = true;
  error_.clear();
  redraw();
  std::optional<QString> failure;
  QString url;
  try {
    const QString path = u"/api/erp/site/media"_s;
    // The file travels inside the JSON body as base64 text, which makes it about a third larger
    // than the picture on disk.
    const Json body{{"filename", ss(file->name)}, {"content_type", ss(type)}, {"data_b64", file->bytes.toBase64().toStdString()}};
    const Json reply = co_await once(this, scope->session->client).post(path, body);
    const Json u = reply.is_object() ? reply.value("url", Json("")) : Json("");
    url = u.is_null() ? QString() : textOf(u);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"That image could not be uploaded."_s;
  }
  if (!self) co_return;
  uploading_ = false;
  // On failure value_ is untouched and onChanged_ is not called, so the form keeps the photo it
  // had.
  if (failure) {
    error_ = *failure;
  } else {
    value_ = url;
    if (onChanged_) onChanged_(url);
  }
  redraw();
}

RecordInlineImageInput::RecordInlineImageInput(const RecordField &field, const QString &fileName, const QString &imageData,
                                               std::function<void(QString, QString)> onChanged, QWidget *parent)
    : QWidget(parent), field_(field), fileName_(fileName), data_(imageData), onChanged_(std::move(onChanged)) {
  setObjectName(field.key);
  const Frame f = frame(this, field.label);
  row_ = f.row;
  errorLabel_ = f.error;
  name_ = plainLabel({}, row_);
  name_->setObjectName(u"imageName"_s);
  name_->setMinimumWidth(40);
  // The label's own text width is ignored, so a long file name cannot push the form wider; the
  // stretch factor below gives it the space left over.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  button_ = new QPushButton(row_);
  button_->setObjectName(u"uploadImage"_s);
  remove_ = removeButton(row_, u"Remove image"_s);
  auto *line = static_cast<QHBoxLayout *>(row_->layout());
  line->addWidget(name_, 1);
  line->addWidget(button_);
  line->addWidget(remove_);
  connect(button_, &QPushButton::clicked, this, [this] { pick(); });
  connect(remove_, &QToolButton::clicked, this, [this] {
    fileName_.clear();
    data_.clear();
    redraw();
    if (onChanged_) onChanged_(QString(), QString());
  });
  redraw();
}

QString RecordInlineImageInput::errorText() const { return error_; }

void RecordInlineImageInput::redraw() {
  if (thumb_) thumb_->deleteLater();
  thumb_ = nullptr;
  // The thumbnail depends on readable picture data and not on the name, so a record holding only a
  // file name shows the name without a preview.
  if (dataUrlBytes(Json(ss(data_)))) {
    auto *fallback = new QLabel;
    fallback->setPixmap(kvPixmap(KvIcon::image, Kv::muted, 24));
    thumb_ = new LogoImage(data_, 48, fallback, row_);
    thumb_->setObjectName(u"thumbnail"_s);
    static_cast<QHBoxLayout *>(row_->layout())->insertWidget(0, thumb_);
  }
  const QString shown = fileName_.isEmpty() ? u"No image chosen"_s : fileName_;
  // Before the first layout the label has no useful width, so at least 120 pixels are assumed. The
  // tooltip carries the uncut name.
  name_->setText(name_->fontMetrics().elidedText(shown, Qt::ElideRight, std::max(name_->width(), 120)));
  name_->setToolTip(plainToolTip(shown));
  button_->setText(fileName_.isEmpty() ? u"Upload"_s : u"Replace"_s);
  button_->setAccessibleName(button_->text() + u" "_s + field_.label);
  remove_->setVisible(!fileName_.isEmpty());
  setError(errorLabel_, error_);
}

QCoro::Task<void> RecordInlineImageInput::pick() {
  QPointer<RecordInlineImageInput> self(this);
  const std::optional<PickedFile> file = co_await pickFile(PickType::images, {}, kInlineImageMaxBytes);
  if (!self || !file) co_return;
  const std::optional<QString> url = imageDataUrl(file->name, file->bytes);
  if (!url) {
    error_ = notAnImage(file->name);
  } else if (file->skippedSize.value_or(file->bytes.size()) > kInlineImageMaxBytes) {
    // The size comes from skippedSize when the picker reported one, and otherwise from the bytes
    // it read. A file of exactly the limit is accepted.
    error_ = file->name + u" is over 512 KB — pick a smaller picture."_s;
  } else {
    error_.clear();
    // Name and data change together and only after both checks passed, so a rejected file leaves
    // the previous pair intact.
    fileName_ = file->name;
    data_ = *url;
    if (onChanged_) onChanged_(fileName_, data_);
  }
  redraw();
}

} // namespace kavrel::records
