/*
 * Lets an administrator upload files to a library and retire them. Picks run from board to class
 * to subject to chapter: a pick clears those below it, redraws the pickers and reads the next
 * list. The chosen subject also narrows the file list and must be set before an upload. State sits
 * in members, and the draw methods rebuild their part of the page from it, so a changed member
 * shows only after its draw call. After a wait, a coroutine checks that the widget still lives
 * before touching it, and a read tied to a pick checks that the pick still stands.
 */
#include "features/courses/content_library_body.h"

#include "core/api/content_bank_api.h"
#include "core/net/try_load.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/teacher/desk_kit.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::courses {

namespace {

// the most a library file may weigh, as the form says
constexpr qint64 kLibraryMaxBytes = 40LL * 1024 * 1024;

// The ids go out in the upload as they are; the labels are only for display. The starting values
// of kind_, source_ and audience_ must each be an id in its list, or the picker would have no
// matching choice to show.
const std::vector<Choice> kKinds = {{u"notes"_s, u"Notes"_s},         {u"textbook"_s, u"Textbook"_s},
                                    {u"syllabus"_s, u"Syllabus"_s},   {u"worksheet"_s, u"Worksheet"_s},
                                    {u"sample_paper"_s, u"Sample paper"_s}, {u"solution"_s, u"Solutions"_s},
                                    {u"other"_s, u"Other"_s}};
const std::vector<Choice> kSources = {{u"ncert"_s, u"NCERT"_s}, {u"cbse"_s, u"CBSE"_s},       {u"icse"_s, u"ICSE"_s},
                                      {u"state"_s, u"State board"_s}, {u"kavrel"_s, u"Kavrel"_s}, {u"other"_s, u"Other"_s}};
const std::vector<Choice> kAudiences = {
    {u"both"_s, u"Students and teachers"_s}, {u"student"_s, u"Students only"_s}, {u"teacher"_s, u"Teachers only"_s}};

const QString kNotAccepted = u"That kind of file isn't accepted. PDF, Word, PowerPoint, text or an image."_s;

// An audience that is not in kAudiences is shown as its raw id, so the caption still says
// something: "both" gives "Students and teachers", while an unlisted id comes back unchanged.
QString audienceLabel(const QString &audience) {
  for (const Choice &c : kAudiences)
    if (c.id == audience) return c.label;
  return audience;
}

QLineEdit *textField(const QString &name, const QString &hint, QWidget *parent) {
  auto *f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setPlaceholderText(hint);
  // the hint may be cut in a narrow window
  f->setToolTip(hint);
  return f;
}

} // namespace

// Builds the fixed parts once and leaves an empty slot wherever a control is drawn anew. The draw
// calls come last because they reach across the page: drawSubject() also touches uploadButton_ and
// rowsCard_, and drawFile() touches error_ and both buttons, so all of these must exist first.
ContentLibraryBody::ContentLibraryBody(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"contentLibrary"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = contentBankTitle(ContentBankMode::library), .actions = {refreshButton()}}, this));
  QScrollArea *scroll = teacher::deskScroll(column_, 880);
  QWidget *host = column_->parentWidget();
  column_->addWidget(bankSubtitle(ContentBankMode::library, host));
  warnSlot_ = newSlot(host);
  column_->addWidget(warnSlot_);

  auto *form = new QWidget(host);
  auto *fields = new QVBoxLayout(form);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(10);
  boardSlot_ = newSlot(form);
  classSlot_ = newSlot(form);
  subjectSlot_ = newSlot(form);
  chapterSlot_ = newSlot(form);
  for (QWidget *slot : {boardSlot_, classSlot_, subjectSlot_, chapterSlot_}) fields->addWidget(slot);
  QPointer self(this);
  // Makes the callback for a picker whose choice is simply stored in a member. An empty value is
  // ignored, so kind_, source_ and audience_ keep their last real id. These pickers have fixed
  // choices and so need no slot.
  const auto keep = [self](QString ContentLibraryBody::*member) {
    return [self, member](QString v) {
      if (self && !v.isEmpty()) self->*member = v;
    };
  };
  fields->addWidget(new KvPicker({.label = u"What it is"_s, .value = kind_, .choices = kKinds,
                                  .onChanged = keep(&ContentLibraryBody::kind_), .labelAbove = true}, form));
  fields->addWidget(new KvPicker({.label = u"Whose material"_s, .value = source_, .choices = kSources,
                                  .onChanged = keep(&ContentLibraryBody::source_), .labelAbove = true}, form));
  title_ = textField(u"libraryTitle"_s, u"Left empty, the file's own name is used"_s, form);
  fields->addWidget(new FieldLabel(u"Title"_s, title_, form));
  fields->addWidget(new KvPicker({.label = u"Who sees it"_s, .value = audience_, .choices = kAudiences,
                                  .onChanged = keep(&ContentLibraryBody::audience_), .labelAbove = true}, form));
  description_ = textField(u"libraryDescription"_s, QString(), form);
  fields->addWidget(new FieldLabel(u"Description"_s, description_, form));
  chooseButton_ = new QPushButton(form);
  chooseButton_->setObjectName(u"chooseFile"_s);
  chooseButton_->setProperty("kind", u"outlined"_s);
  connect(chooseButton_, &QPushButton::clicked, this, [self] {
    if (self) self->chooseFile();
  });
  fields->addWidget(new FieldLabel(u"File"_s, chooseButton_, form));
  fileSlot_ = newSlot(form);
  fields->addWidget(fileSlot_);
  fields->addWidget(plainLine(u"PDF, Word, PowerPoint, text or an image. Up to 40 MB."_s, form, Kv::muted, 12));
  error_ = plainLine(QString(), form, Kv::danger, 13, 500);
  error_->setObjectName(u"uploadError"_s);
  fields->addWidget(error_);
  uploadButton_ = new QPushButton(form);
  uploadButton_->setObjectName(u"uploadButton"_s);
  uploadButton_->setProperty("kind", u"filled"_s);
  uploadButton_->setIcon(kvKeyIcon(u"upload"_s, Qt::white));
  connect(uploadButton_, &QPushButton::clicked, this, [self] {
    if (self) self->upload();
  });
  // Enter in the title goes through the button and not straight to upload(): click() does nothing
  // on a disabled button, so Enter has no effect while an upload runs or no subject is chosen.
  connect(title_, &QLineEdit::returnPressed, uploadButton_, &QPushButton::click);
  fields->addWidget(uploadButton_, 0, Qt::AlignLeft);
  column_->addWidget(new KvCard(form, u"Upload a file"_s, {14, 14, 14, 14}, host));

  rowsSlot_ = newSlot(host);
  rowsCard_ = new KvCard(rowsSlot_, u"Everything uploaded"_s, {14, 14, 14, 14}, host);
  rowsCard_->setObjectName(u"libraryFiles"_s);
  column_->addWidget(rowsCard_);
  column_->addStretch(1);
  setContent(scroll);
  drawBoard();
  drawClass();
  drawSubject();
  drawChapter();
  drawFile();
  drawRows();
}

// Leaves its results in members, so the Json it returns is empty and present() ignores it. Both
// loaders catch the failures of their own calls, so a failed board read does not cost the user the
// file list, nor the other way round. Without a session client nothing is read.
QCoro::Task<Json> ContentLibraryBody::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  ApiClient &reads = freshRead() ? client->fresh() : *client;
  // both at once; the refresh ends when both have
  auto boards = loadBoards(reads);
  // Passes the same client as for the boards, so a fresh read covers the file list too. The calls
  // made after a pick pass none and use the session's.
  auto rows = loadRows(&reads);
  co_await boards;
  co_await rows;
  co_return Json::object();
}

// Draws only what loadBoards() changed, as loadRows() has drawn its own part by now. The picks are
// left alone, so a refresh keeps the chosen board, class and subject.
void ContentLibraryBody::present(const Json &) {
  drawWarn();
  drawBoard();
}

// A good answer clears the notice of an earlier failure. On a failure boards_ keeps its last list,
// so the picker still has its choices under the notice.
QCoro::Task<void> ContentLibraryBody::loadBoards(ApiClient &client) {
  QPointer self(this);
  try {
    ContentBankApi api(client);
    auto read = api.libraryBoards();
    std::vector<LibraryBoard> boards = co_await read;
    if (!self) co_return;
    boards_ = std::move(boards);
    boardsError_.reset();
  } catch (...) {
    const BankFailure f = currentFailure();
    if (self) boardsError_ = f;
  }
}

// Fills the list for offering_; an empty one asks without a subject, under the title "Everything
// uploaded". Draws twice, first the spinner and then the outcome. Called with no client it uses
// the session's, and does nothing if there is none.
QCoro::Task<void> ContentLibraryBody::loadRows(ApiClient *client) {
  QPointer self(this);
  if (!client) client = sessionClientOf(this);
  if (!client) co_return;
  // Copied to compare after the wait. If subject A is asked for and B is chosen before A answers,
  // offering is A and offering_ is B, so A's answer or failure is dropped. rowsLoading_ then stays
  // true until the load started for B ends it.
  const QString offering = offering_;
  rowsLoading_ = true;
  rowsError_.reset();
  drawRows();
  try {
    ContentBankApi api(*client);
    auto read = api.libraryAdminFiles(offering);
    std::vector<LibraryAdminFile> rows = co_await read;
    // an answer for a subject no longer chosen is dropped
    if (!self || self->offering_ != offering) co_return;
    rows_ = std::move(rows);
  } catch (...) {
    const BankFailure f = currentFailure();
    if (!self || self->offering_ != offering) co_return;
    rowsError_ = f;
  }
  rowsLoading_ = false;
  drawRows();
}

// The board comes by value: a reference to board_ would change along with it, and the check after
// the wait could never see a new pick. tryLoad turns a failure into no value, which ends here as
// an empty list of classes.
QCoro::Task<void> ContentLibraryBody::loadClasses(QString board) {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  ContentBankApi api(*client);
  // The lambda holds api by reference, which works because api lives in this coroutine's frame
  // until the read has ended.
  auto read = tryLoad<std::vector<qint64>>([&api, board] { return api.libraryClasses(board); });
  std::optional<std::vector<qint64>> levels = co_await read;
  if (!self || self->board_ != board) co_return;
  levels_ = levels.value_or(std::vector<qint64>{});
  drawClass();
}

QCoro::Task<void> ContentLibraryBody::loadSubjects(QString board, qint64 level) {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  ContentBankApi api(*client);
  auto read = tryLoad<std::vector<LibrarySubject>>([&api, board, level] { return api.librarySubjects(board, int(level)); });
  std::optional<std::vector<LibrarySubject>> subjects = co_await read;
  // Both picks must still stand, since two boards can have the same class number: a late answer
  // for class 8 of board X must not fill the list for class 8 of board Y.
  if (!self || self->board_ != board || self->level_ != level) co_return;
  subjects_ = subjects.value_or(std::vector<LibrarySubject>{});
  drawSubject();
}

// Takes only the chapters out of the syllabus. Without a syllabus the picker is left with "Whole
// subject" alone, and an upload is still possible.
QCoro::Task<void> ContentLibraryBody::loadChapters(QString offering) {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  ContentBankApi api(*client);
  auto read = tryLoad<LibrarySyllabus>([&api, offering] { return api.librarySyllabus(offering); });
  std::optional<LibrarySyllabus> syllabus = co_await read;
  if (!self || self->offering_ != offering) co_return;
  chapters_ = syllabus ? syllabus->chapters : std::vector<LibraryChapter>{};
  drawChapter();
}

// Starts the chain over. What hangs on the board is cleared before the first draw, so no picker
// shows a class or subject of the old board while the new lists are read. loadRows() and
// loadClasses() are started and not awaited; each draws its part when its answer comes.
void ContentLibraryBody::pickBoard(const QString &code) {
  // Noted before offering_ is cleared. Only a list narrowed to a subject has to be read again;
  // with none chosen it was already asked for without one, and the call is spared.
  const bool hadSubject = !offering_.isEmpty();
  board_ = code;
  level_.reset();
  offering_.clear();
  chapter_.clear();
  levels_.clear();
  subjects_.clear();
  chapters_.clear();
  drawBoard();
  drawClass();
  drawSubject();
  drawChapter();
  if (hadSubject) loadRows();
  if (!board_.isEmpty()) loadClasses(board_);
}

void ContentLibraryBody::pickClass(const QString &level) {
  const bool hadSubject = !offering_.isEmpty();
  bool ok = false;
  // "8" gives 8. An empty or non-numeric text leaves level_ unset; then no subjects are read and
  // the subject picker asks for a class first.
  const qint64 n = level.toLongLong(&ok);
  level_ = ok ? std::optional<qint64>(n) : std::nullopt;
  offering_.clear();
  chapter_.clear();
  subjects_.clear();
  chapters_.clear();
  drawClass();
  drawSubject();
  drawChapter();
  if (hadSubject) loadRows();
  if (level_ && !board_.isEmpty()) loadSubjects(board_, *level_);
}

void ContentLibraryBody::pickSubject(const QString &offering) {
  // Choosing the same subject again must not throw away the picked chapter or read the files and
  // chapters anew.
  if (offering == offering_) return;
  offering_ = offering;
  chapter_.clear();
  chapters_.clear();
  drawSubject();
  drawChapter();
  loadRows();
  if (!offering_.isEmpty()) loadChapters(offering_);
}

void ContentLibraryBody::pickChapter(const QString &id) {
  chapter_ = id;
  drawChapter();
}

void ContentLibraryBody::drawWarn() {
  replaceInSlot(warnSlot_, boardsError_ ? bankWarn(bankMessage(*boardsError_, u"Couldn't load the boards."_s)) : nullptr);
}

void ContentLibraryBody::drawBoard() {
  QPointer self(this);
  std::vector<Choice> choices;
  for (const LibraryBoard &b : boards_) choices.push_back({b.code, b.name});
  replaceInSlot(boardSlot_, new KvPicker({.label = u"Board"_s, .value = board_, .choices = uniqueChoices(choices),
                                          .onChanged = [self](QString v) { if (self) self->pickBoard(v); },
                                          .hint = u"Choose…"_s, .labelAbove = true}));
}

// level_ and the choice ids must be turned into text in the same way, or the chosen class would
// not be found among the choices: level 8 is the id "8" in both places and reads "Class 8".
void ContentLibraryBody::drawClass() {
  QPointer self(this);
  std::vector<Choice> choices;
  for (qint64 l : levels_) choices.push_back({QString::number(l), u"Class "_s + QString::number(l)});
  std::optional<QString> empty;
  if (board_.isEmpty() && levels_.empty()) empty = u"Choose a board first"_s;
  replaceInSlot(classSlot_, new KvPicker({.label = u"Class"_s,
                                          .value = level_ ? std::optional(QString::number(*level_)) : std::nullopt,
                                          .choices = uniqueChoices(choices),
                                          .onChanged = [self](QString v) { if (self) self->pickClass(v); },
                                          .hint = u"Choose…"_s, .emptyHint = empty, .labelAbove = true}));
}

// Also renews what depends on the subject outside the picker: the upload button and the title over
// the file list. So pickBoard() and pickClass() must call it too, after they have cleared
// offering_.
void ContentLibraryBody::drawSubject() {
  QPointer self(this);
  std::vector<Choice> choices;
  for (const LibrarySubject &s : subjects_)
    choices.push_back({s.offering, s.title + u" ("_s + QString::number(s.chapterCount) + u" chapters)"_s});
  std::optional<QString> empty;
  if (!level_) empty = u"Choose a class first"_s;
  replaceInSlot(subjectSlot_, new KvPicker({.label = u"Subject"_s, .value = offering_, .choices = uniqueChoices(choices),
                                            .onChanged = [self](QString v) { if (self) self->pickSubject(v); },
                                            .hint = u"Choose…"_s, .emptyHint = empty, .labelAbove = true}));
  // The same rule stands in drawFile(). Keep the two alike, since either may be the last to set
  // the button.
  uploadButton_->setEnabled(!uploading_ && !offering_.isEmpty());
  rowsCard_->titleLabel()->setText(offering_.isEmpty() ? u"Everything uploaded"_s : u"Files in "_s + offering_);
}

void ContentLibraryBody::drawChapter() {
  QPointer self(this);
  // The empty id stands for the whole subject and is what chapter_ holds after a change of
  // subject, so a new subject starts on this entry. An upload made then goes out with an empty
  // chapterId.
  std::vector<Choice> choices{{QString(), u"Whole subject"_s}};
  for (const LibraryChapter &c : chapters_) choices.push_back({c.id, QString::number(c.position) + u". "_s + c.title});
  const bool open = !offering_.isEmpty();
  auto *picker = new KvPicker({.label = u"Chapter"_s, .value = chapter_, .choices = uniqueChoices(choices),
                               .onChanged = [self](QString v) { if (self) self->pickChapter(v); },
                               .emptyHint = open ? std::nullopt : std::optional(u"Choose a subject first"_s),
                               .enabled = open, .labelAbove = true});
  // the field reads as the reason until a subject is chosen
  if (!open) picker->combo()->setCurrentIndex(-1);
  replaceInSlot(chapterSlot_, picker);
}

// Draws what follows from file_, formError_ and uploading_ together, so chooseFile() and upload()
// set these first and then make one call. The error line is hidden, not just blank, when there is
// no error.
void ContentLibraryBody::drawFile() {
  chooseButton_->setText(file_ ? u"Choose another file"_s : u"Choose a file"_s);
  chooseButton_->setEnabled(!uploading_);
  replaceInSlot(fileSlot_, file_ ? plainLine(file_->name + u" · "_s + librarySize(file_->bytes.size(), false), nullptr,
                                             Kv::ink, 13, 500)
                                 : nullptr);
  error_->setText(formError_.value_or(QString()));
  error_->setVisible(formError_.has_value());
  uploadButton_->setText(uploading_ ? u"Uploading…"_s : u"Upload"_s);
  uploadButton_->setEnabled(!uploading_ && !offering_.isEmpty());
}

// The right end of the row is chosen in this order: a spinner while the id is in retiring_, a bin
// while the file is not retired, nothing once it is. With the bin gone during the call, the row
// offers no second retire of the same file.
QWidget *ContentLibraryBody::fileRow(const LibraryAdminFile &f, QWidget *host) {
  auto *row = new QWidget(host);
  row->setObjectName(u"adminFileRow"_s);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(10);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel *title = plainLine(f.title, row, Kv::ink, 14, 600);
  texts->addWidget(title);
  const QStringList caption{f.offering, f.chapterCode.value_or(u"—"_s), libraryKindLabel(f.kind), audienceLabel(f.audience),
                            librarySize(f.sizeBytes, false)};
  QLabel *under = plainLine(caption.join(u" · "_s), row, Kv::muted, 12);
  under->setObjectName(u"adminFileCaption"_s);
  texts->addWidget(under);
  line->addLayout(texts, 1);
  line->addWidget(new KvChip(f.status, f.status == u"published" ? KvTone::ok : KvTone::neutral, row), 0, Qt::AlignVCenter);
  if (retiring_.contains(f.id)) {
    line->addWidget(bankBusy(QString(), row), 0, Qt::AlignVCenter);
  } else if (!f.retired()) {
    auto *retire = new QToolButton(row);
    retire->setObjectName(u"retireFile"_s);
    retire->setAutoRaise(true);
    retire->setIcon(kvIcon(KvIcon::trash, Kv::danger));
    retire->setToolTip(u"Take it off the air and delete the file"_s);
    retire->setAccessibleName(u"Retire "_s + f.title);
    QPointer self(this);
    // The handler keeps its own copy of f, because the reference points into rows_, which the next
    // loadRows() replaces.
    connect(retire, &QToolButton::clicked, this, [self, f] {
      if (self) self->retire(f);
    });
    line->addWidget(retire, 0, Qt::AlignVCenter);
  }
  if (f.retired()) {
    auto *fade = new QGraphicsOpacityEffect(row);
    fade->setOpacity(0.5);
    row->setGraphicsEffect(fade);
    row->setProperty("retired", true);
  }
  return row;
}

// Shows one of four states, and the order of the tests matters: loadRows() leaves the old rows_ in
// place while it waits and when it fails, so testing rows_ first would show the files of the
// earlier choice.
void ContentLibraryBody::drawRows() {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  if (rowsLoading_) {
    col->addWidget(bankBusy(u"Loading…"_s, box));
  } else if (rowsError_) {
    col->addWidget(new Note(bankMessage(*rowsError_, u"Couldn't load the uploaded files."_s) + u"\nPull down to try again."_s,
                            KvIcon::cloudOff, box));
  } else if (rows_.empty()) {
    col->addWidget(new Note(u"Nothing uploaded yet.\nChoose a board, class and subject above, then upload a file."_s,
                            KvIcon::document, box));
  } else {
    for (const LibraryAdminFile &f : rows_) col->addWidget(fileRow(f, box));
  }
  replaceInSlot(rowsSlot_, box);
}

// file_ changes only after a good pick. A pick that gives nothing, can't be read or is over the
// limit leaves the earlier file and the form's error line as they were.
QCoro::Task<void> ContentLibraryBody::chooseFile() {
  QPointer self(this);
  // This list goes to the picker only. upload() settles the type through libraryUploadMime(), so a
  // file that was picked here can still be refused there.
  QStringList extensions{u"pdf"_s, u"doc"_s, u"docx"_s, u"ppt"_s, u"pptx"_s, u"txt"_s, u"md"_s,
                         u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"zip"_s};
  std::optional<PickedFile> picked;
  bool unreadable = false;
  try {
    // The limit is 40 * 1024 * 1024 = 41,943,040 bytes. The form's hint and the message below both
    // spell it out as 40 MB, so a new limit means changing them as well.
    auto pick = pickFile(PickType::custom, extensions, kLibraryMaxBytes);
    picked = co_await pick;
  } catch (...) {
    unreadable = true;
  }
  if (!self) co_return;
  if (unreadable) {
    showSnack(this, u"That file could not be read."_s);
    co_return;
  }
  if (!picked) co_return;
  if (picked->skippedSize) {
    showSnack(this, u"That file is over 40 MB."_s);
    co_return;
  }
  file_ = std::move(picked);
  formError_.reset();
  drawFile();
}

// uploading_ lets one upload run at a time. On a failure the file, title and description stay, so
// the user can press Upload again. After a success these three are emptied, while the subject,
// chapter, kind, source and audience stay for the next file.
QCoro::Task<void> ContentLibraryBody::upload() {
  if (uploading_) co_return;
  std::optional<QString> problem;
  std::optional<QString> mime;
  // The first problem found wins, so one message is shown at a time. The order matters below too:
  // file_ must be known to be set before its name is read for the type, and past these checks both
  // file_ and mime hold a value.
  if (!file_) problem = u"Choose a file first."_s;
  else if (offering_.isEmpty()) problem = u"Choose the board, class and subject first."_s;
  else if (mime = libraryUploadMime(file_->name); !mime) problem = kNotAccepted;
  if (problem) {
    formError_ = problem;
    drawFile();
    co_return;
  }
  // Tested before uploading_ is set, since returning from here with it set would leave both
  // buttons disabled.
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  // A title of only spaces counts as empty and goes out as the file's own name, as the field's
  // hint says.
  const QString typed = title_->text().trimmed();
  // Filled before the wait: the pickers stay live during the upload, and a subject chosen
  // meanwhile must not change where this file goes.
  LibraryUpload up{.offering = offering_,
                   .title = typed.isEmpty() ? file_->name : typed,
                   .chapterId = chapter_,
                   .description = description_->text(),
                   .kind = kind_,
                   .source = source_,
                   .audience = audience_,
                   .bytes = file_->bytes,
                   .contentType = *mime,
                   .fileName = file_->name};
  uploading_ = true;
  formError_.reset();
  drawFile();
  std::optional<BankFailure> failed;
  try {
    ContentBankApi api(once(this, *client));
    auto write = api.libraryUpload(std::move(up));
    co_await write;
  } catch (...) {
    // Only noted here, while the exception is still being handled; the message is shown after the
    // check that the widget lives.
    failed = currentFailure();
  }
  if (!self) co_return;
  uploading_ = false;
  if (failed) {
    formError_ = bankMessage(*failed, u"That upload didn't go through."_s);
    drawFile();
    co_return;
  }
  title_->clear();
  description_->clear();
  file_.reset();
  drawFile();
  showSnack(this, u"Uploaded"_s);
  // Reads the files of the subject chosen now, which need not be the one just uploaded to.
  co_await loadRows();
}

// Asks first, then marks the row busy, retires the file and reads the list again. The file comes
// by value because rows_ may be replaced during any of the waits.
QCoro::Task<void> ContentLibraryBody::retire(LibraryAdminFile file) {
  QPointer self(this);
  auto ask = confirmDialog(this, {.title = u"Retire this file?"_s,
                                  .text = u"\""_s + file.title + u"\" is taken off the air for every school and its file is deleted."_s,
                                  .confirm = u"Retire"_s, .danger = true});
  const bool yes = co_await ask;
  if (!self || !yes) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  retiring_.insert(file.id);
  drawRows();
  std::optional<BankFailure> failed;
  try {
    ContentBankApi api(once(this, *client));
    auto write = api.libraryRetireFile(file.id);
    co_await write;
  } catch (...) {
    failed = currentFailure();
  }
  if (!self) co_return;
  if (failed) {
    // Without the mark the next draw gives the row its bin back, so the user can try again.
    retiring_.remove(file.id);
    showSnack(this, bankMessage(*failed, u"Couldn't retire that file."_s));
    drawRows();
    co_return;
  }
  co_await loadRows();
  if (!self) co_return;
  // loadRows() may have drawn the list with this id still marked, and a row for the file would
  // then carry a spinner. Taking the id out shows only after one more draw.
  retiring_.remove(file.id);
  drawRows();
}

} // namespace kavrel::courses
