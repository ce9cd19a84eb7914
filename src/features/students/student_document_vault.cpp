/*
 * Shows a student's uploaded documents and lets staff verify, reject, archive, open and add them.
 * The panel draws itself from rows_, message_ and loading_: an action changes these, calls
 * redraw() and, after a successful write, load() to read the list again. Adding a file goes
 * through UploadDialog, which checks and sends it and hands back a title, while a rejection first
 * asks for its reason. These steps are coroutines whose widget can be destroyed while they wait,
 * so each holds a QPointer and tests it before touching a member again.
 */
#include "features/students/student_document_vault.h"

#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/length_limit.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/profile_blocks.h"
#include "features/common/wrap_check.h"
#include "features/students/record_rules.h"
#include "features/students/student_progress.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

QString text(const Json &o, const char *key) { return fieldText(o, key); }

struct Accepted {
  const char16_t *extension, *mime;
};
// One table serves both the picker's filter and uploadMimeType, so the two cannot drift apart. A
// MIME type added here also needs a branch in bytesMatchType, or uploadProblem refuses its files.
const Accepted accepted[] = {{u"pdf", u"application/pdf"},
                             {u"jpg", u"image/jpeg"},
                             {u"jpeg", u"image/jpeg"},
                             {u"png", u"image/png"},
                             {u"webp", u"image/webp"},
                             {u"doc", u"application/msword"},
                             {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}};

QStringList acceptedExtensions() {
  QStringList out;
  for (const Accepted &a : accepted) out << QString::fromUtf16(a.extension);
  return out;
}

// Rethrows the exception being handled to learn its type, so it may only be called inside a catch
// block; without a current exception, `throw;` ends the program. An ApiError gives its own message
// unless that is empty, and anything else gives the fallback.
QString errorMessage(const QString &fallback) {
  try {
    throw;
  } catch (const ApiError &e) {
    return e.message.isEmpty() ? fallback : e.message;
  } catch (...) {
    return fallback;
  }
}

KvTone toneOf(const QString &status) {
  if (status == u"verified"_s) return KvTone::ok;
  if (status == u"rejected"_s) return KvTone::danger;
  if (status == u"pending"_s) return KvTone::warn;
  // A status not known here still gets a chip, in the neutral tone.
  return KvTone::neutral;
}

} // namespace

// ---- rules ------------------------------------------------------------------------------------

std::vector<Json> vaultUploads(const std::vector<Json> &rows) {
  // Rows from any other source are left out, as are rows whose source is missing or not text. The
  // type is tested before get<std::string>(), which throws on another type.
  std::vector<Json> out;
  for (const Json &r : rows)
    if (r.is_object() && r.contains("source") && r["source"].is_string() && r["source"].get<std::string>() == "upload") out.push_back(r);
  return out;
}

// The step to MB comes only above 1048576 bytes, so exactly that many reads "1024 KB". Below it
// the figure is rounded, 2560 bytes giving "3 KB", and raised to at least 1 so that a tiny file
// does not read "0 KB".
QString vaultSize(double bytes) {
  if (bytes > 1048576) return fixedText(bytes / 1048576, 1) + u" MB"_s;
  const double kb = std::round(bytes / 1024);
  return QString::number(qint64(std::max(1.0, kb))) + u" KB"_s;
}

std::optional<QString> uploadMimeType(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot at the very start or end leaves no name or no extension, so ".pdf" and "scan." have no
  // type, while "Scan.PDF" does.
  if (dot <= 0 || dot == fileName.size() - 1) return std::nullopt;
  const QString ext = fileName.mid(dot + 1).toLower();
  for (const Accepted &a : accepted)
    if (ext == QString::fromUtf16(a.extension)) return QString::fromUtf16(a.mime);
  return std::nullopt;
}

std::optional<QString> uploadProblem(const PickedFile &file) {
  // This has to stay the first check: a file the picker skipped for its size brings skippedSize
  // instead of its content, and the byte check would report the wrong problem. A file of exactly
  // the limit passes.
  if (file.skippedSize.value_or(file.bytes.size()) > kUploadMaxBytes) return u"That file is larger than 10 MB"_s;
  const std::optional<QString> mime = uploadMimeType(file.name);
  if (!mime) return u"Upload a PDF, a photo or a Word file"_s;
  if (!bytesMatchType(file.bytes, *mime))
    return u"That file is not the kind of file its name says; pick the PDF, photo or Word file itself"_s;
  return std::nullopt;
}

Json uploadBody(const QString &kind, const QString &title, const PickedFile &file, const std::optional<QDate> &validUntil) {
  // The empty fallback is not reached from send(), which runs uploadProblem first and stops on a
  // name without a type.
  const QString mime = uploadMimeType(file.name).value_or(QString());
  Json body = Json::object();
  body["doc_type"] = ss(kind);
  // A blank title and an open-ended validity go out as null rather than as empty text.
  body["title"] = title.trimmed().isEmpty() ? Json(nullptr) : Json(ss(title.trimmed()));
  body["file_name"] = ss(file.name);
  body["content_type"] = ss(mime);
  // The file travels inside the JSON as base64, which turns every 3 bytes into 4 characters, so a
  // file of 9 MB makes a body of about 12 MB.
  body["file_data"] = ss(u"data:"_s + mime + u";base64,"_s + QString::fromLatin1(file.bytes.toBase64()));
  body["expires_on"] = validUntil ? Json(ss(validUntil->toString(Qt::ISODate))) : Json(nullptr);
  return body;
}

// ---- the panel --------------------------------------------------------------------------------

StudentDocumentVault::StudentDocumentVault(QString studentId, QWidget *parent) : QWidget(parent), studentId_(std::move(studentId)) {
  setObjectName(u"documentVault"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *body = new QWidget;
  // redraw() clears this layout and fills it anew, so a widget added to it anywhere else lasts
  // only until the next redraw.
  body_ = new QVBoxLayout(body);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(6);
  auto *panel = new ProfilePanel(body, u"Document Files"_s, KvIcon::document,
                                 ProfilePanel::Action{u"Upload"_s, [this] { upload(); }});
  outer->addWidget(panel);
  if (auto *b = panel->findChild<QPushButton *>(u"profilePanelAction"_s)) {
    b->setIcon(kvIcon(KvIcon::upload, Kv::brand, 18));
    b->setAccessibleName(u"Upload a document"_s);
  }
  redraw();
}

// Gives null when there is no scope or no session. The callers then return without doing anything,
// so a null here is not an error.
ApiClient *StudentDocumentVault::client() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session ? &scope->session->client : nullptr;
}

void StudentDocumentVault::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the panel reappears, for instance on a change of tab; the flag
  // keeps the first load from being repeated.
  if (started_) return;
  started_ = true;
  load();
}

// Also serves as the refresh after a change. The old rows stay on screen until the reply arrives,
// and stay for good if the request fails. Success leaves message_ alone, so the line set by
// setStatus() or upload() survives the reload.
QCoro::Task<void> StudentDocumentVault::load() {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  try {
    const Json reply = co_await c->get(u"/api/erp/students/"_s + shapes::idPart(studentId_) + u"/documents"_s);
    if (!self) co_return;
    rows_ = vaultUploads(ApiClient::items(reply));
  } catch (...) {
    // The text is taken before the widget is tested because errorMessage needs the current
    // exception and no member.
    const QString m = errorMessage(u"Couldn't load the document files."_s);
    if (!self) co_return;
    message_ = m;
  }
  // Reached after success and failure alike, so the panel does not stay on "Loading…" when the
  // request fails.
  loading_ = false;
  redraw();
}

void StudentDocumentVault::redraw() {
  clearBox(body_);
  if (!rows_.empty()) {
    // The count covers the uploads held in rows_: two verified out of five reads "2 of 5
    // verified". With no rows the line is left out.
    qint64 verified = 0;
    for (const Json &r : rows_)
      if (text(r, "status") == u"verified"_s) ++verified;
    QLabel *count = textLabel(QString::number(verified) + u" of "_s + QString::number(rows_.size()) + u" verified"_s, 13, 600, Kv::secondary);
    count->setObjectName(u"vaultCount"_s);
    body_->addWidget(count);
  }
  if (!message_.isEmpty()) {
    QLabel *m = textLabel(message_, 13, 400, Kv::ink, true);
    m->setObjectName(u"vaultMessage"_s);
    body_->addWidget(m);
  }
  setProperty("loading", loading_);
  if (loading_) body_->addWidget(new ProfileEmpty(u"Loading…"_s));
  else if (rows_.empty()) body_->addWidget(new ProfileEmpty(u"No document files yet."_s));
  else
    for (const Json &r : rows_) body_->addWidget(rowWidget(r));
  // Sent last, when the new rows are in place, so a listener that measures the panel sees its
  // finished content.
  Q_EMIT changed();
}

QWidget *StudentDocumentVault::rowWidget(const Json &row) {
  auto *w = new QWidget;
  w->setObjectName(u"vaultRow"_s);
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 6, 0, 6);
  box->setSpacing(3);
  auto *title = textButton(text(row, "title"), u"vaultOpen"_s);
  title->setStyleSheet(u"text-align: left; color: #0A55EB; font-weight: 600;"_s);
  // The row is captured by copy, here and in the buttons below, because load() replaces rows_ and
  // a reference into it would dangle.
  connect(title, &QPushButton::clicked, this, [this, row] { open(row); });
  box->addWidget(title, 0, Qt::AlignLeft);
  QStringList detail{text(row, "type_label"), vaultSize(readNumber(text(row, "size_bytes")).value_or(0)),
                     dayText(text(row, "uploaded_at"))};
  // Whether a document has expired is taken from the row's own flag and not worked out from the
  // date; anything but a true boolean counts as not expired.
  const bool expired = row.contains("expired") && row["expired"].is_boolean() && row["expired"].get<bool>();
  if (row.contains("expires_on") && !row["expires_on"].is_null())
    detail << u"valid until "_s + dayText(text(row, "expires_on")) + (expired ? u" (expired)"_s : QString());
  if (!text(row, "note").isEmpty()) detail << text(row, "note");
  QLabel *line = textLabel(detail.join(u" · "_s), 12, 400, expired ? Kv::danger : Kv::muted, true);
  line->setObjectName(u"vaultDetail"_s);
  box->addWidget(line);
  auto *actionBox = new QWidget;
  auto *actions = new FlowLayout(actionBox, 6);
  const QString status = text(row, "status");
  actions->addWidget(new KvChip(capFirst(status), toneOf(status)));
  // Verify is offered for every status but "verified", so a rejected document can still be
  // accepted. Reject is offered only while the document is pending, and Archive on every row.
  if (status != u"verified"_s) {
    auto *verify = textButton(u"Verify"_s, u"vaultVerify"_s);
    verify->setIcon(kvIcon(KvIcon::checkCircle, Kv::okText, 16));
    verify->setStyleSheet(u"color: #047857;"_s);
    connect(verify, &QPushButton::clicked, this, [this, row] { setStatus(row, u"verified"_s); });
    actions->addWidget(verify);
  }
  if (status == u"pending"_s) {
    auto *rejectButton = textButton(u"Reject"_s, u"vaultReject"_s);
    rejectButton->setStyleSheet(u"color: #E11D48;"_s);
    connect(rejectButton, &QPushButton::clicked, this, [this, row] { reject(row); });
    actions->addWidget(rejectButton);
  }
  auto *archive = textButton(u"Archive"_s, u"vaultArchive"_s);
  archive->setStyleSheet(u"color: #6B7690;"_s);
  connect(archive, &QPushButton::clicked, this, [this, row] { setStatus(row, u"archived"_s); });
  actions->addWidget(archive);
  box->addWidget(actionBox);
  return w;
}

// The parameters are taken by value so that the coroutine owns them: the button whose click passed
// them may be gone, along with its captured row, before the reply arrives.
QCoro::Task<void> StudentDocumentVault::setStatus(Json row, QString status, QString note) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  Json body = Json::object();
  body["status"] = ss(status);
  if (!note.isEmpty()) body["note"] = ss(note);
  try {
    Json reply = co_await once(this, *c).patch(u"/api/erp/student-documents/"_s + shapes::idPart(text(row, "id")), body);
    if (!self) co_return;
    // A reply that is not an object counts as an empty one, so the message falls back to the title
    // of the row and the status that was asked for.
    if (!reply.is_object()) reply = Json::object();
    const QString title = reply.contains("title") && !reply["title"].is_null() ? text(reply, "title") : text(row, "title");
    const QString now = reply.contains("status") && !reply["status"].is_null() ? text(reply, "status") : status;
    message_ = title + u": "_s + now;
  } catch (...) {
    const QString m = errorMessage(u"Could not update"_s);
    if (!self) co_return;
    message_ = m;
    // After a failed write the list is drawn again only to show the message; the rows have not
    // changed and are not read again.
    redraw();
    co_return;
  }
  // Shows the outcome at once, before load() waits for the network and draws the new state.
  redraw();
  co_await load();
}

QCoro::Task<void> StudentDocumentVault::reject(Json row) {
  QPointer self(this);
  const std::optional<QString> reason = co_await askRejectReason(this, text(row, "title"));
  // Nothing is sent when the dialog was left without confirming. A confirmed reason has at least
  // two characters, so setStatus() does include it as the note.
  if (!self || !reason) co_return;
  co_await setStatus(row, u"rejected"_s, *reason);
}

QCoro::Task<void> StudentDocumentVault::open(Json row) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  try {
    const Json reply = co_await c->get(u"/api/erp/student-documents/"_s + shapes::idPart(text(row, "id")) + u"/file"_s);
    if (!self) co_return;
    // Thrown only to reach the handler below, where an exception that is not an ApiError yields
    // the fallback sentence.
    if (!reply.is_object()) throw std::runtime_error("not an object");
    const QString mime = text(reply, "file_type").isEmpty() ? u"application/octet-stream"_s : text(reply, "file_type");
    QString content = text(reply, "file_data");
    if (!content.startsWith(u"data:"_s)) content = u"data:"_s + mime + u";base64,"_s + content;
    QString name = text(reply, "file_name");
    // The name falls back from the stored file name to the row's title and then to a fixed word,
    // so the opened file has one in any case.
    if (name.isEmpty()) name = text(row, "title");
    if (name.isEmpty()) name = u"document"_s;
    // Awaited inside the try block, so an exception while opening is reported like a failed
    // download.
    co_await openExternal(this, content, name);
  } catch (...) {
    const QString m = errorMessage(u"Could not open the file"_s);
    if (!self) co_return;
    message_ = m;
    redraw();
  }
}

QCoro::Task<void> StudentDocumentVault::upload() {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  // The kinds are read at the first press and kept. A failed read leaves the list empty, so the
  // next press asks again.
  if (kinds_.empty()) {
    try {
      const Json reply = co_await c->get(u"/api/erp/student-documents/types"_s);
      if (!self) co_return;
      kinds_ = ApiClient::items(reply);
    } catch (...) {
      // The failure is not reported here: the dialog opens without kinds, explains this itself and
      // keeps its Upload button disabled.
      if (!self) co_return;
    }
  }
  auto *dialog = new UploadDialog(*c, studentId_, kinds_, this);
  // run() schedules the dialog's deletion before it returns, so the pointer must not be used after
  // this line.
  const std::optional<QString> title = co_await dialog->run();
  if (!self || !title) co_return;
  message_ = *title + u" uploaded; it waits to be verified"_s;
  redraw();
  co_await load();
}

// ---- the upload dialog ------------------------------------------------------------------------

UploadDialog::UploadDialog(ApiClient &client, QString studentId, std::vector<Json> kinds, QWidget *parent)
    : QDialog(parent ? parent->window() : nullptr), client_(client), studentId_(std::move(studentId)), kinds_(std::move(kinds)) {
  setObjectName(u"uploadDialog"_s);
  setWindowTitle(u"Upload a document"_s);
  setMinimumWidth(360);
  auto *outer = new QVBoxLayout(this);
  outer->addWidget(textLabel(u"Upload a document"_s, 17, 700));
  auto *content = new QWidget;
  auto *box = new QVBoxLayout(content);
  box->setContentsMargins(0, 0, 0, 0);
  kindBox_ = new KvComboBox;
  kindBox_->setObjectName(u"uploadKind"_s);
  for (const Json &k : kinds_) {
    const QString key = text(k, "key");
    // The label is what the user sees and the key is what gets sent; a kind without a label shows
    // its key.
    const QString label = k.contains("label") && !k["label"].is_null() ? text(k, "label") : key;
    kindBox_->addItem(label, key);
  }
  // the kind offered first: a birth certificate when there is one, else the first kind
  if (!kinds_.empty()) {
    kind_ = kindBox_->findData(u"birth_certificate"_s) >= 0 ? u"birth_certificate"_s : text(kinds_.front(), "key");
    kindBox_->setCurrentIndex(kindBox_->findData(kind_));
  } else {
    kindBox_->setCurrentIndex(-1);
  }
  // QComboBox::activated fires for a choice by the user and not for setCurrentIndex(), which is
  // why kind_ is set by hand above.
  connect(kindBox_, &QComboBox::activated, this, [this](int i) {
    kind_ = kindBox_->itemData(i).toString();
    sync();
  });
  box->addWidget(new FieldLabel(u"Kind of document"_s, kindBox_));
  title_ = new QLineEdit;
  title_->setObjectName(u"uploadTitle"_s);
  limitLength(title_, 200);
  box->addWidget(new FieldLabel(u"Title (optional)"_s, title_));
  auto *dateRow = new QHBoxLayout;
  dateLabel_ = textLabel(u"Valid until (if it runs out)"_s, 13, 400, Kv::secondary);
  dateRow->addWidget(dateLabel_, 1);
  clearDate_ = textButton(u"✕"_s, u"uploadClearDate"_s);
  clearDate_->setToolTip(u"Clear"_s);
  clearDate_->setAccessibleName(u"Clear"_s);
  connect(clearDate_, &QPushButton::clicked, this, [this] { setValidUntil(std::nullopt); });
  dateRow->addWidget(clearDate_);
  auto *pickDateButton = textButton(u"Pick date"_s, u"uploadPickDate"_s, u"outlined"_s);
  connect(pickDateButton, &QPushButton::clicked, this, [this] { pickValidUntil(); });
  dateRow->addWidget(pickDateButton);
  box->addLayout(dateRow);
  // the hint is longer than a phone's row: it breaks onto two lines there
  fileButton_ = new WrapButton(u"File (PDF, photo or Word, up to 10 MB)"_s);
  fileButton_->setObjectName(u"uploadFile"_s);
  fileButton_->setProperty("kind", u"outlined"_s);
  fileButton_->setCursor(Qt::PointingHandCursor);
  fileButton_->setIcon(kvIcon(KvIcon::uploadFile, Kv::brand, 18));
  connect(fileButton_, &QPushButton::clicked, this, [this] { pick(); });
  box->addWidget(fileButton_);
  errorLabel_ = textLabel({}, 13, 400, Kv::danger, true);
  errorLabel_->setObjectName(u"uploadError"_s);
  box->addWidget(errorLabel_);
  box->addStretch();
  // no scroll of its own: a scroll's height would not follow the file button breaking onto two
  // lines, and the few fields fit a phone's window
  outer->addWidget(content, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = textButton(u"Cancel"_s, u"uploadCancel"_s);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  upload_ = textButton(u"Upload"_s, u"uploadSend"_s, u"filled"_s);
  connect(upload_, &QPushButton::clicked, this, [this] { send(); });
  buttons->addWidget(cancel_);
  buttons->addWidget(upload_);
  outer->addLayout(buttons);
  if (kinds_.empty()) error_ = u"The kinds of document could not be read. Close this and press Upload again."_s;
  // Has to come last, as sync() writes to every control created above, the two buttons included.
  sync();
}

QCoro::Task<std::optional<QString>> UploadDialog::run() {
  QPointer self(this);
  co_await openAndWait(this);
  if (!self) co_return std::nullopt;
  // result_ is set only by a successful send(), so cancelling or closing the dialog gives nothing.
  // It is copied before the deletion is scheduled.
  const std::optional<QString> out = result_;
  deleteLater();
  co_return out;
}

// The one place where the dialog's state reaches its controls. Whoever changes file_, busy_,
// kind_, validUntil_ or error_ calls it afterwards, or the screen keeps showing the old state.
void UploadDialog::sync() {
  const QString fileText = file_ ? file_->name : u"File (PDF, photo or Word, up to 10 MB)"_s;
  fileButton_->setWholeText(fileText);
  fileButton_->setToolTip(plainToolTip(fileText));
  fileButton_->setEnabled(!busy_);
  cancel_->setEnabled(!busy_);
  // nothing goes without a kind read from the school's list
  upload_->setEnabled(file_ && !busy_ && !kind_.isEmpty());
  upload_->setText(busy_ ? u"Uploading…"_s : u"Upload"_s);
  dateLabel_->setText(validUntil_ ? u"Valid until "_s + dayMonthYear(*validUntil_, true)
                                  : u"Valid until (if it runs out)"_s);
  clearDate_->setVisible(validUntil_.has_value());
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
}

void UploadDialog::setFile(PickedFile file) {
  file_ = std::move(file);
  sync();
}

void UploadDialog::setValidUntil(std::optional<QDate> date) {
  validUntil_ = date;
  sync();
}

QCoro::Task<void> UploadDialog::pickValidUntil() {
  QPointer self(this);
  const QDate today = Clock::today();
  const QDate initial = validUntil_.value_or(today);
  // The range runs from 1 January five years back to 1 January thirty years ahead, so with today
  // in 2030 it covers 2025 to 2060. A day already past can be chosen, which lets a document that
  // has run out be filed with its real date.
  const std::optional<QDate> d = co_await pickDate(this, dateArgs(initial, QDate(today.year() - 5, 1, 1), QDate(today.year() + 30, 1, 1)));
  if (self && d) setValidUntil(d);
}

QCoro::Task<void> UploadDialog::pick() {
  QPointer self(this);
  // The limit is handed to the picker too, so that an oversized file need not be read into memory;
  // uploadProblem then reports it. Cancelling the picker keeps the file chosen before.
  std::optional<PickedFile> picked = co_await pickFile(PickType::custom, acceptedExtensions(), kUploadMaxBytes);
  if (!self || !picked) co_return;
  setFile(std::move(*picked));
}

QCoro::Task<void> UploadDialog::send() {
  // Repeats the conditions of the Upload button, so a call that arrives by another way cannot send
  // twice or without a file or kind.
  if (!file_ || busy_ || kind_.isEmpty()) co_return;
  if (const std::optional<QString> problem = uploadProblem(*file_)) {
    error_ = *problem;
    sync();
    co_return;
  }
  // Set before the first wait, so a second call made while the request is under way returns at the
  // guard above.
  busy_ = true;
  error_.clear();
  sync();
  // The body is complete before the wait, so edits made to the title, kind or date during the
  // upload do not reach this request.
  const Json body = uploadBody(kind_, title_->text(), *file_, validUntil_);
  QPointer self(this);
  try {
    const Json reply = co_await once(this, client_).post(u"/api/erp/students/"_s + shapes::idPart(studentId_) + u"/documents"_s, body);
    if (!self) co_return;
    // An engaged result_ is what tells run() that the upload worked, so it is set before accept()
    // closes the dialog. The file name stands in when the reply has no title.
    result_ = reply.is_object() && reply.contains("title") && !reply["title"].is_null() ? text(reply, "title") : file_->name;
    accept();
  } catch (...) {
    const QString m = errorMessage(u"Could not upload"_s);
    if (!self) co_return;
    // Frees the buttons again; the file, kind and title are still there, so the user can simply
    // retry.
    busy_ = false;
    error_ = m;
    sync();
  }
}

// ---- the reason for a rejection ----------------------------------------------------------------

QCoro::Task<std::optional<QString>> askRejectReason(QWidget *context, QString title) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"rejectDialog"_s);
  dialog->setWindowTitle(u"Reject "_s + title);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(textLabel(u"Reject "_s + title, 17, 700, Kv::ink, true));
  auto *reason = new QLineEdit;
  reason->setObjectName(u"rejectReason"_s);
  limitLength(reason, 500);
  reason->setPlaceholderText(u"e.g. Photo is not readable"_s);
  box->addWidget(new FieldLabel(u"Why (the family is told so they can send the right one)"_s, reason));
  QLabel *counter = textLabel(u"0/500"_s, 11, 400, Kv::muted);
  counter->setAlignment(Qt::AlignRight);
  box->addWidget(counter);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *back = textButton(u"Back"_s, u"rejectBack"_s);
  auto *go = textButton(u"Reject"_s, u"rejectConfirm"_s, u"filled"_s);
  go->setStyleSheet(u"QPushButton { background: #E11D48; color: white; } QPushButton:disabled { background: #F3B3C2; }"_s);
  // Needed at the start because textChanged does not fire until the empty field is edited.
  go->setEnabled(false);
  QObject::connect(reason, &QLineEdit::textChanged, go, [go, counter](const QString &t) {
    // Blanks at the ends do not count towards the two characters, but the counter shows the raw
    // length: " a " reads "3/500" and leaves the button disabled.
    go->setEnabled(t.trimmed().size() >= 2);
    counter->setText(QString::number(t.size()) + u"/500"_s);
  });
  QObject::connect(back, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
  buttons->addWidget(back);
  buttons->addWidget(go);
  box->addLayout(buttons);
  QPointer<QDialog> alive(dialog);
  const int result = co_await openAndWait(dialog);
  // The dialog can be destroyed together with its parent window while it is open; `reason` is its
  // child and would be gone too, so this test comes before the text is read.
  if (!alive) co_return std::nullopt;
  const QString typed = reason->text().trimmed();
  dialog->deleteLater();
  // Back, Escape and closing the window all end without Accepted and give nothing, even when a
  // reason was typed.
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return typed;
}

} // namespace kavrel::students
