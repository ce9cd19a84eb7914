/*
 * Collects a class, a subject, a title, an optional description, one file and a sharing tick, then
 * sends them as one new note. The class picker writes into pick_, and the file chooser goes
 * through pick and offer into picked_; submit checks both, builds the request and awaits it.
 * uploading_ is shared by submit and sync: it blocks a second send and disables the two buttons.
 * Code after an await touches the sheet only once a QPointer shows that it still exists, since the
 * user can close it meanwhile.
 */
#include "features/ai_studio/note_upload_sheet.h"

#include "core/api/kavrel_api.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"
#include "features/materials/material_rules.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

using materials::materialExtensions;
using materials::materialSizeLimit;

NoteUploadSheet::NoteUploadSheet(ScopePtr scope, StudioPick initial, QWidget *parent)
    : BottomSheet(parent, 0.9, true), pick_(std::move(initial)) {
  setObjectName(u"noteUploadSheet"_s);
  setAccessibleName(u"Upload a note"_s);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(20, 8, 20, 16);
  col->setSpacing(10);
  col->addWidget(plainLine(u"Upload a note"_s, inner, Kv::ink, 17, 700));
  col->addWidget(plainLine(u"For one class and subject."_s, inner, Kv::muted, 13));
  picker_ = new ClassSubjectPicker({.subjectRequired = true, .mineOnly = true}, inner);
  picker_->setScope(std::move(scope));
  // setValue does not fire onChanged, so pick_ has to start with the initial choice itself; the
  // callback below only keeps it in step with later changes.
  picker_->setValue(pick_);
  QPointer self(this);
  picker_->onChanged = [self](StudioPick p) {
    if (self) self->pick_ = p;
  };
  col->addWidget(picker_);
  title_ = new QLineEdit(inner);
  title_->setObjectName(u"noteTitle"_s);
  title_->setPlaceholderText(u"e.g. Chapter 3 — Photosynthesis"_s);
  col->addWidget(new FieldLabel(u"Title"_s, title_, inner));
  description_ = studioMultiLine(QString(), 2, 4, inner);
  description_->setObjectName(u"noteDescription"_s);
  col->addWidget(new FieldLabel(u"What it covers (optional)"_s, description_, inner));
  col->addWidget(plainLine(u"Helps you find it later, and gives the AI context."_s, inner, Kv::muted, 12));
  file_ = studioButton(u"Choose a file (max 10 MB)"_s, "outlined", u"noteFile"_s, inner);
  file_->setIcon(kvKeyIcon(u"attach"_s, kvColor(Kv::brand)));
  twoLineButton(file_);
  connect(file_, &QPushButton::clicked, this, [self] {
    if (self) self->pick();
  });
  col->addWidget(file_);
  col->addWidget(plainLine(u"PDF, Word, PowerPoint and text are read by the AI directly; a photo of handwritten notes is transcribed."_s,
                           inner, Kv::muted, 12));
  shared_ = new QCheckBox(u"Share with students"_s, inner);
  shared_->setObjectName(u"noteShared"_s);
  shared_->setChecked(true);
  col->addWidget(shared_);
  col->addWidget(plainLine(u"It appears on the class's Study Material page and their parents'. Off keeps it for you and the AI only."_s,
                           inner, Kv::muted, 12));
  upload_ = studioButton(u"Upload"_s, "filled", u"noteUpload"_s, inner);
  connect(upload_, &QPushButton::clicked, this, [self] {
    if (self) self->submit();
  });
  col->addWidget(upload_);
  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  sync();
}

void NoteUploadSheet::sync() {
  file_->setEnabled(!uploading_);
  file_->setText(picked_ ? picked_->name : u"Choose a file (max 10 MB)"_s);
  upload_->setEnabled(!uploading_);
  upload_->setText(uploading_ ? u"Uploading…"_s : u"Upload"_s);
}

// size is passed apart from bytes because an over-limit file arrives with a size but without its
// content. A refused file returns before picked_ changes, so an earlier accepted choice stays in
// place.
void NoteUploadSheet::offer(const QString &name, const QByteArray &bytes, qint64 size) {
  if (const auto reason = materials::rejectMaterial(name, size)) {
    studioSnack(QPointer<QWidget>(this), *reason);
    return;
  }
  picked_ = Picked{bytes, name, size};
  // Only a blank title is filled: choosing Cells.pdf gives the title Cells, and then choosing
  // Roots.pdf swaps the file but keeps Cells.
  if (title_->text().trimmed().isEmpty()) title_->setText(materials::withoutExtension(name));
  sync();
}

QCoro::Task<void> NoteUploadSheet::pick() {
  QPointer self(this);
  std::optional<PickedFile> file;
  try {
    // a file past the limit is not read at all; its size alone refuses it
    const QStringList extensions = materialExtensions();
    file = co_await pickFile(PickType::custom, extensions, materialSizeLimit);
  } catch (const std::exception &e) {
    if (self) studioSnack(self.data(), QString::fromUtf8(e.what()));
    co_return;
  }
  if (!self || !file) co_return;
  offer(file->name, file->bytes, file->skippedSize.value_or(file->bytes.size()));
}

QCoro::Task<void> NoteUploadSheet::submit() {
  if (uploading_) co_return;
  QPointer self(this);
  const auto say = [self](const QString &t) { studioSnack(self.data(), t); };
  if (pick_.sectionId.isEmpty()) {
    say(u"Choose the class this note is for."_s);
    co_return;
  }
  if (pick_.subjectId.isEmpty()) {
    say(u"Choose the subject."_s);
    co_return;
  }
  const QString title = title_->text().trimmed();
  if (title.isEmpty()) {
    say(u"Give the note a title."_s);
    co_return;
  }
  if (!picked_) {
    say(u"Choose a file."_s);
    co_return;
  }
  KavrelApi *api = studioApiOf(parentWidget());
  if (!api) co_return;
  // There is no await between the check at the top and this line, so two clicks cannot both get
  // through. The early returns above come before it, so they do not leave the sheet locked.
  uploading_ = true;
  sync();
  // The text and the tick are read once here, because those fields stay editable while the upload
  // runs; the closing message then matches what was sent, not a later click.
  const QString description = description_->toPlainText().trimmed();
  const bool shared = shared_->isChecked();
  // An empty description goes out as null. file_size is the raw byte count while file_data is
  // Base64, a third longer: 3,000 bytes become 4,000 characters.
  Json body{{"section_id", ss(pick_.sectionId)},
            {"subject_id", ss(pick_.subjectId)},
            {"title", ss(title)},
            {"description", description.isEmpty() ? Json(nullptr) : Json(ss(description))},
            {"category", "note"},
            {"visible_to_students", shared},
            {"file_name", ss(picked_->name)},
            {"file_type", ss(materials::mimeForFile(picked_->name))},
            {"file_size", picked_->size},
            {"file_data", picked_->bytes.toBase64().toStdString()}};
  std::exception_ptr failure;
  try {
    AiStudioApi studio(once(this, api->client));
    co_await studio.createNote(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // On success uploading_ stays true as the sheet finishes, so the note cannot be sent twice. Only
  // a failure unlocks the buttons, with the typed text and the picked file kept for another try.
  if (!failure) {
    finishWith(shared ? u"Note uploaded and shared with the class."_s : u"Note uploaded — not shared with the class."_s);
    co_return;
  }
  uploading_ = false;
  sync();
  say(studioError(failure));
}

} // namespace kavrel::ai_studio
