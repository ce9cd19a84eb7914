/*
 * Collects a title, a file and a class in a bottom sheet and sends them to the service as one new
 * material. A picked file passes through offer(), which refuses it or stores it in picked_, and
 * refresh() then sets both buttons from picked_, uploading_ and the title. While upload() waits,
 * uploading_ keeps both buttons off. The sheet closes with the value true only after the service
 * has accepted the material; after a failure it stays open with its entries.
 */
#include "features/materials/material_upload_sheet.h"
#include "features/common/once_writes.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/materials/class_share_field.h"
#include "features/materials/material_rules.h"
#include "features/teacher/desk_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::materials {

using namespace Qt::StringLiterals;
using teacher::deskText;
using teacher::sessionOf;
using teacher::sheetHeading;

MaterialUploadSheet::MaterialUploadSheet(QString category, std::optional<TeacherSections> sections, QWidget *parent)
    : BottomSheet(parent, 0.94), category_(std::move(category)), noun_(materialNoun(category_)) {
  setObjectName(u"materialUploadSheet"_s);
  auto *col = new QVBoxLayout(body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(10);
  col->addWidget(sheetHeading(u"Upload "_s + noun_.toLower(), this));
  title_ = new QLineEdit(body());
  title_->setObjectName(u"materialTitle"_s);
  title_->setAccessibleName(u"Title"_s);
  // refresh() uses file_ and upload_, which do not exist yet at this point. The title must
  // therefore not be given a text before the constructor has built both buttons.
  connect(title_, &QLineEdit::textChanged, this, [this] { refresh(); });
  col->addWidget(new FieldLabel(u"Title"_s, title_, body()));
  file_ = new QPushButton(body());
  file_->setObjectName(u"materialFile"_s);
  QPointer self(this);
  connect(file_, &QPushButton::clicked, this, [self] {
    if (self) self->pick();
  });
  col->addWidget(file_);
  auto *hint = deskText(u"PDF, images, documents, slides, audio or video — up to 10 MB."_s, 12, 400, Kv::muted, body());
  hint->setWordWrap(true);
  col->addWidget(hint);
  col->addWidget(new ClassShareField(sections, QString(), [this](QString id) { section_ = std::move(id); }, body()));
  col->addStretch(1);
  upload_ = new QPushButton(body());
  upload_->setObjectName(u"materialUpload"_s);
  connect(upload_, &QPushButton::clicked, this, [self] {
    if (self) self->upload();
  });
  col->addWidget(upload_);
  refresh();
}

bool MaterialUploadSheet::canUpload() const { return !uploading_ && picked_ && !title_->text().trimmed().isEmpty(); }

void MaterialUploadSheet::refresh() {
  if (picked_) {
    file_->setText(picked_->name + u" · "_s + materialSize(double(picked_->bytes.size())));
    file_->setIcon(kvKeyIcon(u"attach"_s, kvColor(Kv::ink)));
  } else {
    file_->setText(u"Choose a file"_s);
    file_->setIcon(kvKeyIcon(u"upload"_s, kvColor(Kv::ink)));
  }
  file_->setAccessibleName(file_->text());
  file_->setEnabled(!uploading_);
  upload_->setText(uploading_ ? u"Uploading…"_s : u"Upload"_s);
  upload_->setEnabled(canUpload());
}

void MaterialUploadSheet::offer(const QString &name, const QByteArray &bytes, std::optional<qint64> size) {
  // The real size goes first because the bytes of a file past the limit were left unread, and
  // their count would say nothing about it. A refusal leaves an earlier pick in place.
  if (auto refusal = rejectMaterial(name, size.value_or(bytes.size()))) {
    showSnack(this, *refusal);
    return;
  }
  picked_ = Picked{bytes, name};
  // A title already typed is kept. The explicit refresh below is needed for that case, as no
  // textChanged follows.
  if (title_->text().trimmed().isEmpty()) title_->setText(withoutExtension(name));
  refresh();
}

QCoro::Task<void> MaterialUploadSheet::pick() {
  QPointer self(this);
  std::optional<PickedFile> file;
  try {
    file = co_await pickFile(PickType::custom, materialExtensions(), materialSizeLimit);
  } catch (const std::exception &e) {
    if (self) showSnack(self, QString::fromUtf8(e.what()));
    co_return;
  }
  // Nothing in `file` means that no file was chosen, and the earlier pick stays.
  if (!self || !file) co_return;
  offer(file->name, file->bytes, file->skippedSize);
}

QCoro::Task<void> MaterialUploadSheet::upload() {
  if (uploading_) co_return;
  const QString title = title_->text().trimmed();
  if (title.isEmpty()) {
    showSnack(this, u"Title is required."_s);
    co_return;
  }
  if (!picked_) {
    showSnack(this, u"Choose a file to upload."_s);
    co_return;
  }
  Session *session = sessionOf(parentWidget());
  if (!session) co_return;
  // Set before the first wait, so a second click finds the guard at the top. It comes after the
  // session check, whose early return would otherwise leave the sheet locked.
  uploading_ = true;
  refresh();
  // The body is complete before the wait, so edits to the title during the upload do not reach it.
  // file_size counts the raw bytes, not the Base64 text: 3 bytes travel as 4 characters. Without a
  // class, section_id is null and visible_to_students is false; the two must agree.
  Json body{{"title", ss(title)},
            {"file_name", ss(picked_->name)},
            {"file_type", ss(mimeForFile(picked_->name))},
            {"file_size", qint64(picked_->bytes.size())},
            {"file_data", picked_->bytes.toBase64().toStdString()},
            {"category", ss(category_)},
            {"section_id", section_.isEmpty() ? Json(nullptr) : Json(ss(section_))},
            {"visible_to_students", !section_.isEmpty()}};
  QPointer self(this);
  // The exception is kept so that success and failure share one check of `self` before any member
  // is touched.
  std::exception_ptr failure;
  try {
    co_await ErpApi(once(this, session->client)).createCourseMaterial(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    // uploading_ stays true here, so the button cannot send the same material again while the
    // sheet closes.
    finishWith(true);
    co_return;
  }
  uploading_ = false;
  refresh();
  showSnack(this, serviceMessageOr(failure, u"Upload failed — try again."_s));
}

} // namespace kavrel::materials
