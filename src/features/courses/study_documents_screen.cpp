/*
 * Shows the study documents of one section, opens or deletes them, and publishes new ones from a
 * sheet. The screen first loads classes, sections and subjects; choosing a section then makes the
 * panel read its documents, while the subject only filters what was read. Both reads leave their
 * result in a shared holder (read_, docsRead_) that the drawing step picks up, so the Json they
 * return is just an empty object. The sheet keeps its own class, section and subject;
 * studyDocumentBody packs its input for upload, and studyDocumentTarget unpacks a stored document
 * when it is opened.
 */
#include "features/courses/study_documents_screen.h"

#include "core/academic/json_read.h"
#include "core/api/ai_studio_ops.h"
#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::courses {

namespace {

QString textStudyDocuments(const Json &row, const char *key) { return academic::textAt(row, key); }

const QString kFetchFailed = u"Couldn't fetch the file"_s;

std::vector<Choice> sectionChoices(const Json &sections, const std::optional<QString> &classId) {
  std::vector<Choice> out;
  for (const Json &s : sectionsOfClass(sections, classId)) out.push_back({textStudyDocuments(s, "id"), u"Section "_s + textStudyDocuments(s, "name")});
  return out;
}

std::vector<Choice> namedChoices(const Json &rows) {
  return choicesFrom(rows, [](const Json &r) { return textStudyDocuments(r, "name"); });
}

// An ApiError carries its text in message, so it is looked for first; any other exception only has
// what(), read here as UTF-8.
QString errorText(const std::exception &e) {
  if (auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return QString::fromUtf8(e.what());
}

} // namespace

// With no class chosen the result is empty, which leaves the section picker without choices. Names
// are compared as plain strings, so "10" sorts before "2"; the stable sort keeps equal names in
// the order they arrived.
std::vector<Json> sectionsOfClass(const Json &sections, const std::optional<QString> &classId) {
  std::vector<Json> mine;
  if (classId && sections.is_array())
    for (const Json &s : sections)
      if (textStudyDocuments(s, "class_id") == *classId) mine.push_back(s);
  std::stable_sort(mine.begin(), mine.end(), [](const Json &a, const Json &b) { return textStudyDocuments(a, "name") < textStudyDocuments(b, "name"); });
  return mine;
}

const QRegularExpression &youtubeLinkPattern() {
  static const QRegularExpression pattern(u"^(https?://)?(www\\.)?(youtube\\.com|youtu\\.be)/"_s,
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// Builds the base of a file name: " Light & Shadow! " is trimmed and lowered to "light & shadow!",
// each run of other characters becomes one dash, giving "light-shadow-", and the end dash is
// dropped to leave "light-shadow". Only a-z and 0-9 survive, so a title written wholly in another
// script ends up empty and falls back to "document".
QString titleSlug(const QString &title) {
  static const QRegularExpression runs(u"[^a-z0-9]+"_s), ends(u"^-+|-+$"_s);
  QString slug = title.trimmed().toLower();
  slug.replace(runs, u"-"_s);
  slug.remove(ends);
  return slug.isEmpty() ? u"document"_s : slug;
}

// Text, link and file all travel as a file with a name, a type and base64 data, so the server
// needs no separate field for a link. The type is what marks a link later: text/uri-list is what
// studyDocumentTarget and the list rows look for, so the three places must agree.
Json studyDocumentBody(const QString &kind, const QString &title, const QString &typed, const QString &link,
                       const std::optional<DocumentFile> &file, const QString &sectionId,
                       const std::optional<QString> &subjectId) {
  QString name, type;
  QByteArray bytes;
  if (kind == u"text") {
    name = titleSlug(title) + u".txt"_s;
    type = u"text/plain"_s;
    // Trimmed before encoding, so size and data describe the same bytes: " Hello " is sent as 5
    // bytes, and its base64 text is 8 characters long. Letters outside ASCII count for more than
    // one byte.
    bytes = typed.trimmed().toUtf8();
  } else if (kind == u"youtube") {
    name = titleSlug(title) + u".url"_s;
    type = u"text/uri-list"_s;
    bytes = link.trimmed().toUtf8();
  } else {
    // Any kind other than text or youtube lands here, matching the last check in firstProblem. A
    // picked file's bytes go out unchanged, untrimmed, and under a general binary type whatever
    // its extension.
    name = file && !file->name.isEmpty() ? file->name : u"document"_s;
    type = u"application/octet-stream"_s;
    if (file) bytes = file->bytes;
  }
  Json body = Json::object();
  body["section_id"] = sectionId.toStdString();
  // The key is left out altogether when no subject is given, rather than sent as null.
  if (subjectId) body["subject_id"] = subjectId->toStdString();
  body["title"] = title.toStdString();
  body["category"] = "resource";
  body["file_name"] = name.toStdString();
  body["file_type"] = type.toStdString();
  // the size of what is sent, in bytes, for a link as for a text
  body["file_size"] = qint64(bytes.size());
  body["file_data"] = bytes.toBase64().toStdString();
  return body;
}

// Exactly one of link and bytes is set on return, and open() relies on that: it dereferences bytes
// whenever link is unset. Bad data throws instead of giving half a result, and open() turns the
// exception into its general failure text.
DocumentTarget studyDocumentTarget(const Json &reply, const Json &document) {
  // A null counts as missing, so the next source is tried; an empty string counts as present and
  // ends the search.
  const auto present = [](const Json &j, const char *key) -> std::optional<QString> {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return std::nullopt;
    return textStudyDocuments(j, key);
  };
  DocumentTarget out;
  // The reply wins over the list row. If the reply has no file_name and the row has only the title
  // "Algebra", the name becomes "Algebra"; with no title either it is "document".
  out.name = present(reply, "file_name").value_or(
      present(document, "file_name").value_or(present(document, "title").value_or(u"document"_s)));
  out.type = present(reply, "file_type").value_or(present(document, "file_type").value_or(u"application/octet-stream"_s));
  const QString data = present(reply, "file_data").value_or(QString());
  const auto decode = [&data] {
    // Decoding stops at the first invalid character; the default options would skip it and yield
    // altered bytes with no sign of an error.
    auto bytes = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) throw std::runtime_error("not base64");
    return *bytes;
  };
  if (out.type == u"text/uri-list") {
    const QByteArray bytes = decode();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works lazily: the bytes are converted when the result is assigned to the
    // QString, so hasError() tells something only after this line.
    const QString link = utf8(bytes);
    if (utf8.hasError()) throw std::runtime_error("not UTF-8");
    out.link = link.trimmed();
  } else if (data.startsWith(u"http"_s) || data.startsWith(u'/')) {
    out.link = data;
  } else {
    out.bytes = decode();
  }
  return out;
}

// ---- the new-document sheet -------------------------------------------------------------------

StudyDocumentSheet::StudyDocumentSheet(const SchoolLists &lists, QWidget *parent)
    : FormSheet(u"New study document"_s, u"Publish"_s, parent), lists_(lists) {
  setObjectName(u"studyDocumentSheet"_s);
  setFailureInSheet(true);
  // The three pickers live in a widget of their own, so redrawPlace can rebuild them without
  // touching the title or the content fields below. The layout must exist before redrawPlace runs,
  // since it is fetched from place_.
  place_ = new QWidget;
  addWidget(place_);
  new QVBoxLayout(place_);
  place_->layout()->setContentsMargins(0, 0, 0, 0);
  title_ = addTextField(u"title"_s, u"Title"_s);
  title_->setObjectName(u"documentTitle"_s);
  QPointer self(this);
  // The index follows the order of the labels, so adding or moving a label means changing this
  // mapping too.
  auto *kinds = new PlatformSegments({u"Text"_s, u"File"_s, u"YouTube"_s}, 0, [self](int i) {
    if (self) self->setKind(i == 0 ? u"text"_s : i == 1 ? u"file"_s : u"youtube"_s);
  });
  kinds->setObjectName(u"documentKind"_s);
  kinds->setAccessibleName(u"Text, file or YouTube link"_s);
  addWidget(kinds);
  text_ = new QPlainTextEdit;
  text_->setObjectName(u"documentText"_s);
  text_->setPlaceholderText(u"Document text"_s);
  text_->setAccessibleName(u"Document text"_s);
  text_->setTabChangesFocus(true);
  const int line = text_->fontMetrics().lineSpacing();
  // The box may grow from four to ten text lines, plus 16 pixels: with a line spacing of 20 that
  // is 96 to 216 pixels.
  text_->setMinimumHeight(line * 4 + 16);
  text_->setMaximumHeight(line * 10 + 16);
  addWidget(text_);
  choose_ = new QPushButton(kvKeyIcon(u"attach"_s, QColor::fromRgba(Kv::brand)), u"Choose a file"_s);
  choose_->setObjectName(u"chooseFile"_s);
  connect(choose_, &QPushButton::clicked, this, [self] {
    if (self) self->pick();
  });
  addWidget(choose_);
  link_ = new QLineEdit;
  link_->setObjectName(u"documentLink"_s);
  link_->setPlaceholderText(u"YouTube link, such as https://www.youtube.com/watch?v=…"_s);
  link_->setAccessibleName(u"YouTube link"_s);
  addWidget(link_);
  redrawPlace();
  // Has to come after the text box, the file button and the link field are created, as it sets the
  // visibility of all three.
  showKind();
}

void StudyDocumentSheet::redrawPlace() {
  auto *box = static_cast<QVBoxLayout *>(place_->layout());
  teacher::clearColumn(box);
  QPointer self(this);
  box->addWidget(new KvPicker({.label = u"Class"_s, .value = classId_, .choices = namedChoices(lists_.classes),
                               .onChanged = [self](QString id) { if (self) self->setClass(id); }}));
  box->addWidget(new KvPicker({.label = u"Section"_s, .value = sectionId_, .choices = sectionChoices(lists_.sections, classId_),
                               .onChanged = [self](QString id) { if (self) self->setSection(id); }}));
  box->addWidget(new KvPicker({.label = u"Subject"_s, .value = subjectId_, .choices = namedChoices(lists_.subjects),
                               .onChanged = [self](QString id) { if (self) self->setSubject(id); }}));
}

// The section belongs to the old class, so it is cleared, and the pickers are rebuilt because the
// section choices depend on the class. Section and subject have no picker depending on them, so
// their setters only store the id.
void StudyDocumentSheet::setClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  redrawPlace();
}
void StudyDocumentSheet::setSection(const QString &id) { sectionId_ = id; }
void StudyDocumentSheet::setSubject(const QString &id) { subjectId_ = id; }

void StudyDocumentSheet::setKind(const QString &kind) {
  kind_ = kind;
  showKind();
}

void StudyDocumentSheet::showKind() {
  // what was typed or picked for the other kinds stays
  text_->setVisible(kind_ == u"text");
  choose_->setVisible(kind_ == u"file");
  link_->setVisible(kind_ == u"youtube");
}

// A file of exactly the limit is accepted. One that is too large is refused before file_ is
// touched, so an earlier choice and its name on the button stay as they were.
void StudyDocumentSheet::offer(const QString &name, const QByteArray &bytes) {
  if (bytes.size() > kMaxMaterialBytes) {
    problemLabel()->setText(u"File is too large (max 10 MB)."_s);
    problemLabel()->show();
    return;
  }
  file_ = DocumentFile{name, bytes};
  choose_->setText(name);
}

// Returns a file only when one was picked, it is within the limit and the form still exists. The
// form can be destroyed while the picker is open, hence the QPointer and the check before anything
// is shown on it. A failure or an oversized file is reported here, so an empty result needs no
// further message from the caller.
QCoro::Task<std::optional<PickedFile>> pickMaterialFile(FormSheet *form, PickType type, QStringList extensions) {
  QPointer self(form);
  std::optional<PickedFile> picked;
  try {
    picked = co_await pickFile(type, extensions, kMaxMaterialBytes);
  } catch (const std::exception &e) {
    if (self) showSnack(self, QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  if (!self || !picked) co_return std::nullopt;
  // With skippedSize set the pick is reported as too large and dropped, so its bytes are not used.
  if (picked->skippedSize) {
    form->problemLabel()->setText(u"File is too large (max 10 MB)."_s);
    form->problemLabel()->show();
    co_return std::nullopt;
  }
  co_return picked;
}

QCoro::Task<void> StudyDocumentSheet::pick() {
  // A result also means the sheet outlived the picker, since pickMaterialFile returns empty once
  // its form is gone; that is why offer is called without a check of its own.
  if (const std::optional<PickedFile> picked = co_await pickMaterialFile(this, PickType::any, {}))
    offer(picked->name, picked->bytes);
}

// Reports one problem at a time, in the order of the fields on the sheet. Only the content of the
// chosen kind is checked, so a bad link left behind after switching to Text does not block
// publishing.
std::optional<QString> StudyDocumentSheet::firstProblem(const Json &) const {
  if (!classId_ || !sectionId_) return u"Pick the class and section."_s;
  if (!subjectId_) return u"Pick the subject."_s;
  if (title_->text().trimmed().isEmpty()) return u"Give it a title."_s;
  if (kind_ == u"text" && text_->toPlainText().trimmed().isEmpty()) return u"Write the document text."_s;
  if (kind_ == u"youtube" && !youtubeLinkPattern().match(link_->text().trimmed()).hasMatch())
    return u"Please enter a valid YouTube link."_s;
  if (kind_ != u"text" && kind_ != u"youtube" && !file_) return u"Choose a file."_s;
  return std::nullopt;
}

// Relies on firstProblem having passed, as sectionId_ is dereferenced unchecked. The values
// argument is ignored; everything is read from the sheet's own fields.
QCoro::Task<void> StudyDocumentSheet::submit(Json) {
  Session *session = teacher::sessionOf(this);
  if (!session) throw std::runtime_error("Not signed in.");
  const Json body = studyDocumentBody(kind_, title_->text().trimmed(), text_->toPlainText(), link_->text(), file_,
                                      *sectionId_, subjectId_);
  QPointer self(this);
  submitButton()->setText(u"Publishing…"_s);
  try {
    co_await ErpApi(sheetWrites(session->client)).createCourseMaterial(body);
  } catch (...) {
    // The label is put back so that the sheet can be sent again, and the rethrow hands the error
    // on to the caller. The sheet may have gone during the request, hence the check.
    if (self) submitButton()->setText(u"Publish"_s);
    throw;
  }
}

// ---- the screen -------------------------------------------------------------------------------

StudyDocumentsScreen::StudyDocumentsScreen(bool create, QWidget *parent) : LoadingScreen(parent), create_(create) {
  setObjectName(u"studyDocumentsScreen"_s);
  setRetry(u"Try again"_s);
  QPointer self(this);
  add_ = kvBarButton(KvIcon::plus, u"newDocument"_s, u"New document"_s, this);
  // Stays disabled until present() has at least one class, because the sheet cannot be completed
  // without one.
  add_->setEnabled(false);
  connect(add_, &QToolButton::clicked, this, [self] {
    if (self) self->create();
  });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Study Documents"_s, .actions = {add_, refreshButton()}}, this));
  QVBoxLayout *column = nullptr;
  setContent(teacher::deskScroll(column, 880));
  auto *pickers = new QWidget;
  pickers_ = new QVBoxLayout(pickers);
  pickers_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new KvCard(pickers, QString(), {16, 14, 16, 14}));
  // The panel's data argument is unused: fetchDocuments puts its result in docsRead_, and
  // redrawList reads it from there.
  panel_ = new LoadingPanel([self]() -> QCoro::Task<Json> { return self->fetchDocuments(); },
                            [self](LoadingPanel &, const Json &) {
                              if (self) self->redrawList();
                            });
  panel_->setObjectName(u"studyDocumentList"_s);
  panel_->setFailureText([](const QString &message) { return message; });
  panel_->setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *rows = new QWidget;
  rows_ = new QVBoxLayout(rows);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(10);
  panel_->setContent(rows);
  column->addWidget(panel_);
  column->addStretch(1);
  panel_->showEmpty({.text = u"Pick a class and section to see its documents."_s});
}

// The lists are collected in a new holder and reach lists_ only in present(), so a failed refresh
// leaves the current pickers with their old choices.
QCoro::Task<Json> StudyDocumentsScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::object();
  auto out = std::make_shared<SchoolLists>();
  read_ = out;
  ErpApi erp(session->client);
  QCoro::Task<ErpApi::List> classes = erp.classes();
  QCoro::Task<ErpApi::List> sections = erp.sections();
  QCoro::Task<ErpApi::List> subjects = erp.subjects();
  // the three reads go out together; each is awaited in turn
  std::exception_ptr failure;
  // Each read has its own try, so a failure does not end the coroutine, and erp with it, while the
  // others are still running. The first failure is kept and thrown once all three are done.
  try {
    out->classes = Json(co_await std::move(classes));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    out->sections = Json(co_await std::move(sections));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    out->subjects = Json(co_await std::move(subjects));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return Json::object();
}

void StudyDocumentsScreen::present(const Json &) {
  lists_ = *read_;
  add_->setEnabled(lists_.classes.is_array() && !lists_.classes.empty());
  redrawPickers();
  // present() runs again after a refresh, so created_ makes the sheet open by itself only the
  // first time. This comes after lists_ is filled because the sheet is built from it.
  if (create_ && !created_) {
    created_ = true;
    create();
  }
}

void StudyDocumentsScreen::redrawPickers() {
  teacher::clearColumn(pickers_);
  QPointer self(this);
  pickers_->addWidget(new KvPicker({.label = u"Class"_s, .value = classId_, .choices = namedChoices(lists_.classes),
                                    .onChanged = [self](QString id) { if (self) self->chooseClass(id); }}));
  pickers_->addWidget(new KvPicker({.label = u"Section"_s, .value = sectionId_,
                                    .choices = sectionChoices(lists_.sections, classId_),
                                    .onChanged = [self](QString id) { if (self) self->chooseSection(id); }}));
  pickers_->addWidget(new KvPicker({.label = u"Subject"_s, .value = subjectId_, .choices = namedChoices(lists_.subjects),
                                    .onChanged = [self](QString id) {
                                      // An empty id from the picker means all subjects and is
                                      // stored as no filter.
                                      if (self) self->chooseSubject(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
                                    },
                                    .hint = u"All subjects"_s}));
}

// Dropping docsRead_ cuts off a read still under way: its reply goes into a holder the screen no
// longer looks at.
void StudyDocumentsScreen::chooseClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  documents_.clear();
  docsRead_.reset();
  redrawPickers();
  panel_->showEmpty({.text = u"Pick a class and section to see its documents."_s});
}

void StudyDocumentsScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  redrawPickers();
  panel_->reload();
}

// Only redraws, since the documents of every subject in the section are already held and no
// request is needed.
void StudyDocumentsScreen::chooseSubject(const std::optional<QString> &id) {
  subjectId_ = id;
  redrawPickers();
  if (sectionId_) redrawList();
}

QCoro::Task<Json> StudyDocumentsScreen::fetchDocuments() {
  Session *session = teacher::sessionOf(this);
  if (!session || !sectionId_) co_return Json::object();
  // Each read fills its own pair, tagged with the section it was made for. If section A's reply
  // arrives after B was chosen, it lands in A's pair and cannot overwrite B's. The shared pointer
  // also keeps the pair alive if the screen drops it during the request.
  auto out = std::make_shared<std::pair<QString, std::vector<Json>>>();
  out->first = *sectionId_;
  docsRead_ = out;
  out->second = co_await ErpApi(session->client.fresh()).courseMaterials(*sectionId_, u"resource"_s);
  co_return Json::object();
}

std::vector<Json> StudyDocumentsScreen::shown() const {
  std::vector<Json> out;
  for (const Json &d : documents_)
    if (!subjectId_ || textStudyDocuments(d, "subject_id") == *subjectId_) out.push_back(d);
  return out;
}

// Gives a dash when no subject in the loaded list has the document's subject_id.
QString StudyDocumentsScreen::subjectName(const Json &d) const {
  const QString id = textStudyDocuments(d, "subject_id");
  if (lists_.subjects.is_array())
    for (const Json &s : lists_.subjects)
      if (textStudyDocuments(s, "id") == id) return textStudyDocuments(s, "name");
  return u"—"_s;
}

// Rebuilds all rows from scratch, and runs after a read, a change of subject and around opening a
// document. A missing section and an empty result get different texts, so the user can tell
// "choose first" from "nothing here".
void StudyDocumentsScreen::redrawList() {
  // the documents of a section chosen since are not shown under this one
  if (docsRead_ && sectionId_ && docsRead_->first == *sectionId_) documents_ = docsRead_->second;
  teacher::clearColumn(rows_);
  if (!sectionId_) {
    panel_->showEmpty({.text = u"Pick a class and section to see its documents."_s});
    return;
  }
  const std::vector<Json> docs = shown();
  if (docs.empty()) {
    panel_->showEmpty({.text = u"No study document for this section yet."_s});
    return;
  }
  panel_->showContent();
  QPointer self(this);
  QWidget *host = rows_->parentWidget();
  for (const Json &d : docs) {
    const bool link = textStudyDocuments(d, "file_type") == u"text/uri-list";
    auto *openButton = new QToolButton;
    openButton->setObjectName(u"openDocument"_s);
    openButton->setIcon(kvKeyIcon(link ? u"video"_s : u"download"_s, QColor::fromRgba(Kv::brand)));
    openButton->setToolTip(link ? u"Open video"_s : u"View / download"_s);
    openButton->setAccessibleName((link ? u"Open video "_s : u"View or download "_s) + textStudyDocuments(d, "title"));
    // While one document is being opened the buttons of all rows are disabled, matching the early
    // return in open().
    openButton->setEnabled(!opening_);
    openButton->setAutoRaise(true);
    // The row's document is captured by copy, because docs is gone by the time of the click and
    // documents_ may have been replaced.
    connect(openButton, &QToolButton::clicked, this, [self, d] {
      if (self) self->open(d);
    });
    auto *deleteButton = new QToolButton;
    deleteButton->setObjectName(u"deleteDocument"_s);
    deleteButton->setIcon(kvIcon(KvIcon::trash, Kv::danger, 20));
    deleteButton->setToolTip(u"Delete"_s);
    deleteButton->setAccessibleName(u"Delete "_s + textStudyDocuments(d, "title"));
    deleteButton->setAutoRaise(true);
    connect(deleteButton, &QToolButton::clicked, this, [self, d] {
      if (self) self->remove(d);
    });
    auto *buttons = new QWidget;
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(openButton);
    line->addWidget(deleteButton);
    auto *row = new PlatformRow({.title = textStudyDocuments(d, "title"), .subtitle = subjectName(d) + u" · "_s + textStudyDocuments(d, "file_name"),
                                 .trailing = buttons, .leading = new PlatformIconBox(link ? u"video"_s : u"study-document"_s, 40)},
                                host);
    row->setObjectName(u"documentRow"_s);
    rows_->addWidget(row);
  }
  rows_->addStretch(1);
}

// Takes the document by value: redrawList below clears the rows, including the button whose
// handler holds the original, while this coroutine still needs it.
QCoro::Task<void> StudyDocumentsScreen::open(Json d) {
  if (opening_) co_return;
  Session *session = teacher::sessionOf(this);
  // Returns before opening_ is set; after that point, leaving with the screen still alive would
  // keep every open button disabled.
  if (!session) co_return;
  QPointer self(this);
  opening_ = textStudyDocuments(d, "id");
  redrawList();
  QString failure;
  try {
    const Json reply = co_await ErpApi(session->client).courseMaterialFile(textStudyDocuments(d, "id"));
    if (!self) co_return;
    const DocumentTarget target = studyDocumentTarget(reply, d);
    if (target.link) co_await openExternal(self, *target.link);
    else co_await saveAndTell(self, target.name, *target.bytes, target.type);
  } catch (const ApiError &e) {
    // The server's own message is preferred; an empty one, or a decoding error from
    // studyDocumentTarget, gives the general text.
    failure = e.message.isEmpty() ? kFetchFailed : e.message;
  } catch (...) {
    failure = kFetchFailed;
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the buttons come back either way, before any
  // message is shown.
  opening_.reset();
  redrawList();
  if (!failure.isEmpty()) showSnack(this, failure);
}

QCoro::Task<void> StudyDocumentsScreen::remove(Json d) {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Delete \""_s + textStudyDocuments(d, "title") + u"\"?"_s, .text = u"Students and parents stop seeing it."_s,
                  .confirm = u"Delete"_s, .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  // Looked up after the dialog closes, so a session that ended while the question was open is
  // noticed.
  Session *session = teacher::sessionOf(this);
  if (!session) co_return;
  try {
    co_await AiStudioApi(once(this, session->client)).deleteNote(textStudyDocuments(d, "id"));
  } catch (const std::exception &e) {
    if (self) showSnack(self, u"Could not delete: "_s + errorText(e));
    co_return;
  }
  // The row is not removed locally; it disappears when the section is read again, and after a
  // failed delete the list stays untouched.
  if (self) self->panel_->reload();
}

// The sheet is a child of the screen and may be destroyed with it while open, so sheet and screen
// are each checked after the wait. The list is read again only if a section is chosen; a document
// published to a different section will not show up in it.
QCoro::Task<void> StudyDocumentsScreen::create() {
  QPointer self(this);
  auto *sheet = new StudyDocumentSheet(lists_, this);
  QPointer<StudyDocumentSheet> held(sheet);
  const int result = co_await openAndWait(sheet);
  const bool published = held && result == QDialog::Accepted;
  if (held) held->deleteLater();
  if (self && published && self->sectionId_) self->panel_->reload();
}

} // namespace kavrel::courses
