/*
 * Builds a form for one record entry, uploads its documents as they are picked, and sends the
 * entry itself on save. The controls write into members such as studentId_, category_, date_ and
 * files_, or are read directly by values() when the request body is made. saving_ and uploading_
 * mark the work in progress, and sync() derives from them which buttons are enabled, so it is
 * called after each change to either. Uploads come before the save: attach() stores a document on
 * the server and keeps a reference in files_, which goes out with the entry. finishWith() ends the
 * sheet, and run() turns its value into the caller's answer.
 */
#include "features/students/record_entry_sheet.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/common/sheet_page.h"
#include "features/common/kv_picker.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

// A present record means editing, an absent one means a new entry. The arguments are moved into
// members first, so the body must read kind_, students_ and record_, not the parameters.
RecordEntrySheet::RecordEntrySheet(RecordKind kind, std::vector<StudentRecord> students, std::optional<Json> record,
                                   ApiClient &client, QWidget *parent)
    : BottomSheet(parent, 0.96), kind_(std::move(kind)), students_(std::move(students)), record_(std::move(record)),
      client_(client) {
  setObjectName(u"recordEntrySheet"_s);
  const bool editing = bool(record_);
  if (record_) {
    studentId_ = fieldText(*record_, "student_id");
    const QString c = fieldText(*record_, "category");
    if (!c.isEmpty()) category_ = c;
    const QString on = fieldText(*record_, "occurred_on");
    // Keeps only the day of a longer timestamp: "2024-03-05T09:30:00" becomes "2024-03-05". A
    // value under ten characters, or none, falls back to today.
    date_ = on.size() >= 10 ? on.left(10) : recordToday();
    for (const Json &a : attachmentsOf(*record_)) files_.push_back(a);
  } else {
    date_ = recordToday();
  }

  auto *box = scrollingSheetPage(body(), {20, 16, 20, 16}, 10);
  const QString heading = (editing ? u"Edit "_s : u"New "_s) + singularTitle(kind_.title);
  setAccessibleName(heading);
  auto *head = textLabel(heading, 18, 700);
  head->setObjectName(u"sheetTitle"_s);
  box->addWidget(head);

  // Only a new entry gets a student picker. For an edit student_ stays null, which sync() tests,
  // and the name is shown read-only.
  if (!editing) {
    student_ = new KvComboBox;
    student_->setObjectName(u"student"_s);
    student_->setPlaceholderText(u"Select a student…"_s);
    for (const StudentRecord &s : students_) {
      QString label = s.name();
      if (!s.admissionNo.isEmpty()) label += u" · "_s + s.admissionNo;
      student_->addItem(label, s.id);
    }
    // Runs before the connect below, so it cannot reach sync() while save_ and cancel_, which
    // sync() uses without a test, are still null.
    student_->setCurrentIndex(-1);
    connect(student_, &QComboBox::currentIndexChanged, this, [this](int i) {
      studentId_ = i >= 0 ? student_->itemData(i).toString() : QString();
      sync();
    });
    box->addWidget(new FieldLabel(u"Student *"_s, student_));
  } else {
    auto *who = new QLineEdit(fieldText(*record_, "student_name").isEmpty() ? u"—"_s : fieldText(*record_, "student_name"));
    who->setObjectName(u"student"_s);
    who->setReadOnly(true);
    box->addWidget(new FieldLabel(u"Student *"_s, who));
  }

  title_ = new QLineEdit(record_ ? fieldText(*record_, "title") : QString());
  title_->setObjectName(u"title"_s);
  limitLength(title_, 200);
  box->addWidget(new FieldLabel(kind_.entryLabel + u" *"_s, title_));

  QStringList categories = kind_.categories;
  // A stored category that the kind no longer lists is added at the end, so the edit still shows
  // it. With categories A and B and a stored C, the box holds three items and selects index 2.
  if (category_ && !categories.contains(*category_)) categories << *category_;
  if (!categories.isEmpty()) {
    auto *category = new KvComboBox;
    category->setObjectName(u"category"_s);
    category->setPlaceholderText(u"Select…"_s);
    category->addItems(categories);
    category->setCurrentIndex(category_ ? int(categories.indexOf(*category_)) : -1);
    connect(category, &QComboBox::currentIndexChanged, this, [this, category](int i) {
      // A cleared selection leaves the previous category in place.
      if (i >= 0) category_ = category->itemText(i);
    });
    box->addWidget(new FieldLabel(u"Category"_s, category));
  }

  // held for every kind: an edit sends the stored points back unchanged
  // the sheet owns it even where it is not shown
  points_ = new QLineEdit(record_ && record_->contains("points") && !(*record_)["points"].is_null() ? fieldText(*record_, "points") : QString(), this);
  points_->setObjectName(u"points"_s);
  // The pattern accepts an empty field and a lone minus sign, so save() still puts the text
  // through pointsProblem().
  points_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"^-?\\d*$"_s), points_));
  points_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (kind_.showPoints)
    box->addWidget(new FieldLabel(kind_.pointsLabel, points_));
  else
    points_->hide();

  auto *dateRow = new QWidget;
  auto *dateLine = new QHBoxLayout(dateRow);
  dateLine->setContentsMargins(0, 0, 0, 0);
  dateText_ = textLabel(date_, 15, 600);
  dateText_->setObjectName(u"date"_s);
  changeDate_ = textButton(u"Change"_s, u"changeDate"_s);
  changeDate_->setAccessibleName(u"Change date"_s);
  dateLine->addWidget(dateText_, 1);
  dateLine->addWidget(changeDate_);
  connect(changeDate_, &QPushButton::clicked, this, [this] { changeDate(); });
  box->addWidget(new FieldLabel(u"Date *"_s, dateRow));

  note_ = new QPlainTextEdit(record_ ? fieldText(*record_, "note") : QString());
  note_->setObjectName(u"note"_s);
  note_->setFixedHeight(64);
  note_->setTabChangesFocus(true);
  box->addWidget(new FieldLabel(u"Note"_s, note_));

  // fileBox_, upload_ and uploadHint_ are created together or not at all. showFiles() and sync()
  // rely on that when they test just one of them for null.
  if (kind_.allowDocuments) {
    box->addWidget(textLabel(u"Documents"_s, 13, 700, Kv::secondary));
    fileBox_ = new QVBoxLayout;
    box->addLayout(fileBox_);
    upload_ = textButton(u"Upload document"_s, u"upload"_s, u"outlined"_s);
    upload_->setIcon(kvKeyIcon(u"upload"_s, kvColor(Kv::brand)));
    connect(upload_, &QPushButton::clicked, this, [this] { upload(); });
    box->addWidget(upload_);
    uploadHint_ = textLabel(QString(), 12, 400, Kv::muted, true);
    uploadHint_->setObjectName(u"uploadHint"_s);
    box->addWidget(uploadHint_);
  }

  error_ = textLabel(QString(), 13, 600, Kv::danger, true);
  error_->setObjectName(u"error"_s);
  error_->hide();
  box->addWidget(error_);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = textButton(u"Cancel"_s, u"cancel"_s);
  save_ = textButton(editing ? u"Save changes"_s : u"Save"_s, u"save"_s, u"filled"_s);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  box->addLayout(buttons);
  box->addStretch(1);
  connect(cancel_, &QPushButton::clicked, this, [this] { finishWith(false); });
  connect(save_, &QPushButton::clicked, this, [this] { save(); });

  // The file rows come first, because sync() looks up their remove buttons to set whether they are
  // enabled.
  showFiles();
  sync();
}

// True needs three things: the sheet still exists, it was accepted, and its value is true. The
// value is read before deleteLater(), and a sheet destroyed while waiting counts as not saved.
QCoro::Task<bool> RecordEntrySheet::run() {
  QPointer self(this);
  const int result = co_await openAndWait(this);
  const bool saved = self && result == QDialog::Accepted && value() && value()->toBool();
  if (self) deleteLater();
  co_return saved;
}

EntryValues RecordEntrySheet::values() const {
  EntryValues v;
  v.studentId = studentId_;
  v.title = title_->text();
  v.category = category_;
  v.points = points_->text();
  v.date = date_;
  v.note = note_->toPlainText();
  v.files = files_;
  return v;
}

// Works out the state of the controls from the members and changes no data, so it can be called at
// any time once the constructor has built the buttons.
void RecordEntrySheet::sync() {
  const bool idle = !saving_ && !uploading_;
  save_->setEnabled(idle);
  cancel_->setEnabled(idle);
  save_->setText(saving_ ? u"Saving…"_s : record_ ? u"Save changes"_s : u"Save"_s);
  // attach() posts each file under the chosen student's id, so the student is locked while files
  // are listed and can be changed again once the last is removed.
  if (student_) student_->setEnabled(files_.empty());
  if (upload_) {
    upload_->setEnabled(!studentId_.isEmpty() && idle && int(files_.size()) < maxAttachments);
    upload_->setText(uploading_ ? u"Uploading…"_s : u"Upload document"_s);
    uploadHint_->setText(studentId_.isEmpty() ? u"Pick the student first."_s
                                              : u"PDF, photo or Word file, up to 10 MB. It is also kept in the student's Document Files."_s);
  }
  if (fileBox_)
    for (QToolButton *b : findChildren<QToolButton *>(u"removeFile"_s)) b->setEnabled(idle);
}

// Redraws every row, because each remove button remembers its position. After removing the second
// of three files, the third moves from position 2 to 1, and its old button would point past the
// end.
void RecordEntrySheet::showFiles() {
  if (!fileBox_) return;
  clearBox(fileBox_);
  for (size_t i = 0; i < files_.size(); ++i) {
    const QString name = fieldText(files_[i], "file_name").isEmpty() ? u"file"_s : fieldText(files_[i], "file_name");
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(kvKeyPixmap(u"attach"_s, kvColor(Kv::secondary), 18));
    row->addWidget(icon);
    auto *label = textLabel(name, 13);
    label->setToolTip(plainToolTip(name));
    label->setMinimumWidth(0);
    // With its width hint ignored, a long file name cannot widen the sheet; the tooltip carries
    // the full name.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    auto *remove = iconButton(u"close"_s, u"Remove "_s + name, u"removeFile"_s);
    connect(remove, &QToolButton::clicked, this, [this, i] {
      // Only the entry's reference goes. No request is sent, so the uploaded document stays with
      // the student.
      if (i < files_.size()) files_.erase(files_.begin() + std::ptrdiff_t(i));
      showFiles();
      sync();
    });
    row->addWidget(remove);
    fileBox_->addLayout(row);
  }
}

QCoro::Task<void> RecordEntrySheet::changeDate() {
  const QDate today = QDate::fromString(recordToday(), Qt::ISODate);
  // The range runs from 1 January ten years back up to today: on 2025-06-15 it starts at
  // 2015-01-01.
  const QDate first(today.year() - 10, 1, 1);
  QDate initial = QDate::fromString(date_, Qt::ISODate);
  if (!initial.isValid()) initial = today;
  QPointer self(this);
  const auto picked = co_await pickDate(this, dateArgs(initial, first, today, u"Date"_s));
  // A dismissed picker leaves the date as it was.
  if (!self || !picked) co_return;
  date_ = isoDate(*picked);
  dateText_->setText(date_);
}

QCoro::Task<void> RecordEntrySheet::upload() {
  if (studentId_.isEmpty()) co_return;
  QPointer self(this);
  const auto file = co_await pickFile(PickType::custom, documentExtensions(), maxAttachmentBytes);
  if (!self || !file) co_return;
  co_await attach(*file);
}

// Checks the file, uploads it at once and adds it to files_ if that worked. The document is
// therefore on the server before the entry is saved, and cancelling the sheet does not take it
// back. Local and server failures both end up in problem, so one path shows them and clears
// uploading_.
QCoro::Task<void> RecordEntrySheet::attach(PickedFile file) {
  QPointer self(this);
  uploading_ = true;
  error_->hide();
  sync();
  std::optional<QString> problem = attachmentProblem(file.name, file.bytes, file.skippedSize);
  Json entry;
  if (!problem) {
    // Dereferenced without a test, so attachmentProblem() must already have refused any name that
    // has no known type.
    const QString type = *contentTypeFor(file.name);
    Json body = Json::object();
    body["doc_type"] = "medical";
    body["title"] = ss(attachmentTitle(kind_.title, title_->text(), file.name));
    body["file_name"] = ss(file.name);
    body["content_type"] = ss(type);
    // The file travels inside the JSON as a data URL: the three bytes "abc" of type
    // application/pdf become "data:application/pdf;base64,YWJj".
    body["file_data"] = ss(u"data:"_s + type + u";base64,"_s + QString::fromLatin1(file.bytes.toBase64()));
    try {
      const Json reply = co_await once(this, client_).post(u"/api/erp/students/"_s + encodeComponent(studentId_) + u"/documents"_s, body);
      entry = Json::object();
      entry["document_id"] = ss(fieldText(reply, "id"));
      // The server's file name and content type win; the local ones fill in when the reply leaves
      // them out.
      entry["file_name"] = ss(fieldText(reply, "file_name").isEmpty() ? file.name : fieldText(reply, "file_name"));
      const auto ct = reply.is_object() ? reply.find("content_type") : reply.end();
      entry["content_type"] = ct != reply.end() && !ct->is_null() ? ss(textOf(*ct)) : ss(type);
    } catch (const ApiError &e) {
      problem = e.message.isEmpty() ? u"Could not upload the file"_s : e.message;
    } catch (...) {
      problem = u"Could not upload the file"_s;
    }
  }
  // The sheet may have been destroyed during the request, so no member is touched before this
  // test.
  if (!self) co_return;
  if (problem) {
    error_->setText(*problem);
    error_->show();
  } else {
    files_.push_back(entry);
    showFiles();
  }
  // Cleared after showFiles() and before sync(), so the new row's remove button is enabled along
  // with the rest.
  uploading_ = false;
  sync();
}

// Refuses to start during another save or an upload, so an entry cannot go out without a document
// still on its way. Both local checks run before anything is sent, and only the first problem is
// shown.
QCoro::Task<void> RecordEntrySheet::save() {
  if (saving_ || uploading_) co_return;
  std::optional<QString> problem = recordProblem(date_, studentId_, title_->text(), kind_.entryLabel);
  if (!problem) problem = pointsProblem(points_->text(), kind_.pointsLabel);
  if (problem) {
    error_->setText(*problem);
    error_->show();
    co_return;
  }
  error_->hide();
  saving_ = true;
  sync();
  QPointer self(this);
  std::optional<QString> failure;
  try {
    // record_ alone decides between updating the stored entry by its id and creating a new one.
    ErpApi api(once(this, client_));
    if (record_)
      co_await api.updateStudentRecord(fieldText(*record_, "id"), recordUpdateBody(kind_, values()));
    else
      co_await api.createStudentRecord(recordCreateBody(kind_, values()));
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Could not save. Please try again."_s;
  }
  if (!self) co_return;
  if (failure) {
    // Unlocks the form with its contents intact for another try. After a success saving_ stays
    // true, so a second click while the sheet closes sends nothing.
    saving_ = false;
    error_->setText(*failure);
    error_->show();
    sync();
    co_return;
  }
  finishWith(true);
}

} // namespace kavrel::students
