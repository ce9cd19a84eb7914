/*
 * Shows homework, assignments and shared materials one class section at a time, and lets the user
 * create, edit, delete, export, upload and download them. fetch() gathers everything into a fresh
 * Read and present() copies it into the members, which redraw() turns into widgets from scratch.
 * Choosing a class or section changes the chosen ids first and then reloads, because fetch() reads
 * the section from them. Writes change no list on the spot: after a success they reload. Code that
 * resumes after a wait checks a QPointer where the screen or sheet may have gone meanwhile.
 */
#include "features/courses/principal_courses_screen.h"

#include "core/values/month_names.h"
#include "core/values/platform_format.h"
#include "core/academic/json_read.h"
#include "core/api/ai_studio_ops.h"
#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/courses/study_documents_screen.h"
#include "features/homework/homework_form_screen.h"
#include "features/homework/homework_logic.h"
#include "features/teacher/desk_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::courses {

namespace {

QString textPrincipalCourses(const Json &row, const char *key) { return academic::textAt(row, key); }

// Both senders share one signature so that removeAsked() can take either. The id is taken by
// value, so it lives in the coroutine until the request ends.
QCoro::Task<void> sendTaskDelete(ApiClient &client, QString id) { co_await ErpApi(client).deleteHomework(id); }
// Materials are created through ErpApi but deleted through the note call of AiStudioApi.
QCoro::Task<void> sendMaterialDelete(ApiClient &client, QString id) { co_await AiStudioApi(client).deleteNote(id); }

// A row that is not an object counts as 0, and a missing key is passed on as a null value with 0
// as the fallback.
qint64 countOf(const Json &row, const char *key) {
  return row.is_object() ? boundedCountOr(row.value(key, Json()), 0) : 0;
}

// An unknown type gives an empty text, which details() takes as the sign to show the raw value
// instead.
QString typeLabel(const QString &type) {
  if (type == u"homework") return u"Homework"_s;
  if (type == u"assignment") return u"Assignment"_s;
  return {};
}

struct Upload {
  const char *extension, *type;
};
// The one list behind both the file chooser's filter and the type sent with an upload, so a new
// kind of file needs just a row here. Extensions must be in lower case, because uploadFileType()
// lowers the file's own before comparing.
const Upload kUploads[] = {
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"txt", "text/plain"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
};

} // namespace

// An unknown status gives an empty text: taskLine() then leaves the part out, while details()
// shows the raw status.
QString taskStatusLabel(const QString &status) {
  if (status == u"active") return u"Active"_s;
  if (status == u"due_soon") return u"Due Soon"_s;
  if (status == u"overdue") return u"Overdue"_s;
  if (status == u"completed") return u"Completed"_s;
  return {};
}

// Joins the known parts with dots. A homework in Maths without a due date, with 3 of 30 handed in
// and the status active, reads "homework · Maths · 3/30 in · Active".
QString taskLine(const Json &t, const QString &subjectName) {
  QStringList parts{textPrincipalCourses(t, "task_type"), subjectName};
  if (const QString due = textPrincipalCourses(t, "due_date"); !due.isEmpty()) parts << u"due "_s + isoDayText(due);
  // This part is never empty, so even a task with nothing else known gets a line, "0/0 in".
  parts << QString::number(countOf(t, "submissions_count")) + u"/"_s + QString::number(countOf(t, "total_students")) + u" in"_s;
  parts << taskStatusLabel(textPrincipalCourses(t, "status"));
  // Must come before the join, or a missing subject or status would leave two separators in a row.
  parts.removeAll(QString());
  return parts.join(u" · "_s);
}

QStringList uploadExtensions() {
  QStringList out;
  for (const Upload &u : kUploads) out << QString::fromLatin1(u.extension);
  return out;
}

// The extension alone decides, without a look at the content, and its case does not matter: PDF
// and pdf both give application/pdf. A name without an extension, or with one outside the table,
// gets the general binary type.
QString uploadFileType(const QString &fileName) {
  const PickedFile probe{fileName, {}, std::nullopt};
  if (const auto ext = probe.extension())
    for (const Upload &u : kUploads)
      if (ext->toLower() == QLatin1String(u.extension)) return QString::fromLatin1(u.type);
  return u"application/octet-stream"_s;
}

// ---- the upload sheet -------------------------------------------------------------------------

MaterialUploadForm::MaterialUploadForm(QString sectionId, const Json &subjects, QWidget *parent)
    : FormSheet(u"Upload Material"_s, u"Upload"_s, parent), sectionId_(std::move(sectionId)) {
  setObjectName(u"materialUploadForm"_s);
  setFailureInSheet(true);
  QPointer self(this);
  choose_ = new QPushButton(kvKeyIcon(u"attach"_s, QColor::fromRgba(Kv::brand)), u"Choose a file (PDF, image or document)"_s);
  choose_->setObjectName(u"chooseFile"_s);
  connect(choose_, &QPushButton::clicked, this, [self] {
    if (self) self->pick();
  });
  addWidget(choose_);
  title_ = addTextField(u"title"_s, u"Material Title"_s);
  title_->setPlaceholderText(u"e.g. Chapter 5 — Notes"_s);
  // The empty id stands for no subject; setSubject() turns it into nullopt, so that subject_id
  // stays out of the request.
  std::vector<Choice> choices{{QString(), u"— none —"_s}};
  for (const Choice &c : choicesFrom(subjects, [](const Json &r) { return academic::textAt(r, "name"); })) choices.push_back(c);
  addWidget(new KvPicker({.label = u"Subject"_s, .value = QString(), .choices = choices,
                          .onChanged = [self](QString id) { if (self) self->setSubject(id); }}));
}

void MaterialUploadForm::setSubject(const QString &id) {
  subjectId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Takes a chosen file into the form. One of exactly kMaxMaterialBytes still passes; a larger one
// is refused with a message, and a file accepted earlier stays in place.
void MaterialUploadForm::offer(const QString &name, const QByteArray &bytes) {
  if (bytes.size() > kMaxMaterialBytes) {
    problemLabel()->setText(u"File is too large (max 10 MB)."_s);
    problemLabel()->show();
    return;
  }
  file_ = std::pair{name, bytes};
  choose_->setText(name);
  // Clears the message of an earlier refusal, which no longer applies to the file now held.
  problemLabel()->clear();
  problemLabel()->hide();
  // Only a blank title is filled in, so one already there survives a change of file. Just the last
  // extension goes: "Unit 2.final.pdf" becomes "Unit 2.final".
  if (title_->text().trimmed().isEmpty()) title_->setText(QString(name).remove(QRegularExpression(u"\\.[^.]+$"_s)));
}

// Closing the chooser without a file changes nothing, so an earlier choice stays.
QCoro::Task<void> MaterialUploadForm::pick() {
  if (const std::optional<PickedFile> picked = co_await pickMaterialFile(this, PickType::custom, uploadExtensions()))
    offer(picked->name, picked->bytes);
}

// The file is the one thing required here, and submit() relies on it by using file_ without a
// test. A blank title is no problem, since submit() falls back to the file name.
std::optional<QString> MaterialUploadForm::firstProblem(const Json &) const {
  if (!file_) return u"Choose a file."_s;
  return std::nullopt;
}

// Sends the file inside the JSON body as base64 text. Failures leave as exceptions, after the
// buttons have been put back for another try.
QCoro::Task<void> MaterialUploadForm::submit(Json) {
  Session *session = teacher::sessionOf(this);
  if (!session) throw std::runtime_error("Not signed in.");
  const QString title = title_->text().trimmed();
  Json body = Json::object();
  body["section_id"] = sectionId_.toStdString();
  if (subjectId_) body["subject_id"] = subjectId_->toStdString();
  // The fallback is the whole file name with its extension, unlike the title offer() suggests.
  body["title"] = (title.isEmpty() ? file_->first : title).toStdString();
  body["file_name"] = file_->first.toStdString();
  body["file_type"] = uploadFileType(file_->first).toStdString();
  // The size of the file itself, not of the text sent: 10 bytes give file_size 10, while their
  // base64 takes 16 characters.
  body["file_size"] = qint64(file_->second.size());
  body["file_data"] = file_->second.toBase64().toStdString();
  QPointer self(this);
  submitButton()->setText(u"Uploading…"_s);
  // Keeps the file from being swapped while its upload is under way.
  choose_->setEnabled(false);
  try {
    co_await ErpApi(sheetWrites(session->client)).createCourseMaterial(body);
  } catch (...) {
    // The sheet may have been destroyed during the wait, so its buttons are touched only if it
    // still exists. The exception goes on either way.
    if (self) {
      submitButton()->setText(u"Upload"_s);
      choose_->setEnabled(true);
    }
    throw;
  }
}

// ---- the console ------------------------------------------------------------------------------

PrincipalCoursesScreen::PrincipalCoursesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"principalCoursesScreen"_s);
  // a failed read fills the page; opening the module again reads again
  setRetry({}, RetryShape::none);
  QPointer self(this);
  export_ = new QToolButton(this);
  export_->setObjectName(u"exportTasks"_s);
  export_->setIcon(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::ink)));
  export_->setToolTip(u"Export CSV"_s);
  export_->setAccessibleName(u"Export CSV"_s);
  export_->setAutoRaise(true);
  // Stays off until the first read has ended. A failed read turns it on as well, since
  // exportTasks() answers an empty list with a message.
  export_->setEnabled(false);
  connect(export_, &QToolButton::clicked, this, [self] {
    if (self) self->exportTasks();
  });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Courses"_s, .actions = {export_, refreshButton()}}, this));
  setContent(teacher::deskScroll(column_, 880));
  connect(this, &LoadingScreen::loaded, this, [this] { export_->setEnabled(true); });
  connect(this, &LoadingScreen::failed, this, [this] { export_->setEnabled(true); });
}

// booted_ turns true in present(), but the read's own flag does so inside fetch(), as soon as the
// class lists are in. If classes() itself fails on the first read, both are false and the text
// speaks of classes.
QString PrincipalCoursesScreen::failureText(const QString &) const {
  // the class lists came in when the read that failed got past them
  return booted_ || (read_ && read_->booted) ? u"Could not load this section."_s : u"Could not load classes."_s;
}

std::vector<Json> PrincipalCoursesScreen::classSections() const { return sectionsOfClass(sections_, classId_); }

// Ids are compared as text. A null or unknown id gives an empty name, which the row subtitles
// leave out and details() shows as a dash.
QString PrincipalCoursesScreen::subjectName(const Json &id) const {
  const QString key = id.is_null() ? QString() : textOf(id);
  if (subjects_.is_array())
    for (const Json &s : subjects_)
      if (textPrincipalCourses(s, "id") == key) return textPrincipalCourses(s, "name");
  return {};
}

// The same names as a table for the export, which then needs no search through the subjects for
// each task. If an id occurs twice, the last name wins here, but the first in subjectName().
QHash<QString, QString> PrincipalCoursesScreen::subjectNames() const {
  QHash<QString, QString> out;
  if (subjects_.is_array())
    for (const Json &s : subjects_) out.insert(textPrincipalCourses(s, "id"), textPrincipalCourses(s, "name"));
  return out;
}

// Touches no displayed state: the results go into the Read held by read_, and the returned object
// is an empty signal that present() ignores. Without a session it returns before replacing read_.
QCoro::Task<Json> PrincipalCoursesScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::object();
  // Each call gets its own Read. A slower, earlier call keeps writing to the one it holds and
  // cannot mix its results into this one.
  auto out = std::make_shared<Read>();
  read_ = out;
  ErpApi erp(freshRead() ? session->client.fresh() : session->client);
  // Copied before the first wait, so a later choice of section cannot change what this call reads.
  std::optional<QString> section = sectionId_;
  if (!booted_) {
    // QCoro tasks start running when called, so all three requests are under way before the first
    // is awaited.
    QCoro::Task<ErpApi::List> classes = erp.classes();
    QCoro::Task<ErpApi::List> sections = erp.sections();
    QCoro::Task<ErpApi::List> subjects = erp.subjects();
    out->classes = Json(co_await std::move(classes));
    out->sections = Json(co_await std::move(sections));
    out->subjects = Json(co_await std::move(subjects));
    // Set only once all three lists are in; present() and failureText() rely on that.
    out->booted = true;
    // the first class and the first of its sections
    if (!out->classes.empty()) out->classId = textPrincipalCourses(out->classes.front(), "id");
    const std::vector<Json> mine = sectionsOfClass(out->sections, out->classId);
    // A class without sections leaves this empty, and the call then ends below without asking for
    // tasks, materials or a summary.
    section = mine.empty() ? std::nullopt : std::optional<QString>(textPrincipalCourses(mine.front(), "id"));
  }
  out->section = section;
  if (!section) co_return Json::object();
  // the three reads of the section go out together
  QCoro::Task<ErpApi::List> tasks = erp.homework({.sectionId = *section});
  QCoro::Task<ErpApi::List> materials = erp.courseMaterials(*section);
  QCoro::Task<Json> summary = erp.homeworkSummary(*section);
  // Keeps the first failure in the order of waiting, while the other reads are still awaited and
  // stored. If homework and summary both fail, the materials are kept in the Read and the homework
  // error is the one thrown.
  std::exception_ptr failure;
  try {
    out->tasks = co_await std::move(tasks);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    out->materials = co_await std::move(materials);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    out->summary = co_await std::move(summary);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return Json::object();
}

void PrincipalCoursesScreen::present(const Json &) {
  // A local copy keeps this Read alive and the same throughout, even if read_ is pointed at
  // another one.
  const std::shared_ptr<Read> read = read_;
  // Runs for the first complete read only. Later reads leave the class lists and the chosen ids
  // alone, so a refresh does not throw the user back to the first class.
  if (read && read->booted && !booted_) {
    booted_ = true;
    classes_ = read->classes;
    sections_ = read->sections;
    subjects_ = read->subjects;
    classId_ = read->classId;
    sectionId_ = read->section;
    // Not awaited: the page appears without teachers' names, and loadStaff() draws again when they
    // arrive.
    loadStaff();
  }
  // only the section still chosen takes what was read
  if (read && read->section == sectionId_) {
    // If section A was read but B is chosen by now, the ids differ and the lists are left
    // untouched. Right after the first read they match, since sectionId_ was just taken from it.
    tasks_ = read->tasks;
    materials_ = read->materials;
    summary_ = read->summary;
  }
  // Covers a class without sections, including the case where the read passed over above belonged
  // to a section chosen before.
  if (!sectionId_) {
    tasks_.clear();
    materials_.clear();
    summary_.reset();
  }
  redraw();
}

// Fills the names that details() and the export look up by teacher_id. It starts once, from the
// first complete present(), and a failure stays silent because the rest of the screen works
// without names.
QCoro::Task<void> PrincipalCoursesScreen::loadStaff() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  std::vector<StaffRecord> staff;
  try {
    staff = co_await ErpApi(session->client).allStaff();
  } catch (...) {
    co_return; // the names stay as they were
  }
  // The screen may have been closed during the wait; staff_ and redraw() belong to it.
  if (!self) co_return;
  for (const StaffRecord &s : staff) staff_.insert(s.id, s.name());
  redraw();
}

// Needs no request for the sections, as all of them came with the first read. The first section of
// the class becomes the chosen one, or none if it has no sections.
void PrincipalCoursesScreen::chooseClass(const QString &id) {
  classId_ = id;
  const std::vector<Json> mine = classSections();
  sectionId_ = mine.empty() ? std::nullopt : std::optional<QString>(textPrincipalCourses(mine.front(), "id"));
  // Emptied before the redraw, so that the former class's tasks do not stand under the new one.
  tasks_.clear();
  materials_.clear();
  summary_.reset();
  redraw();
  reload();
}

void PrincipalCoursesScreen::chooseSection(const QString &id) {
  // Must be set before reload(), because fetch() reads the section from here and present()
  // compares with it.
  sectionId_ = id;
  redraw();
  reload();
}

void PrincipalCoursesScreen::showTab(int tab) {
  // Out of range values go to the nearest tab: -1 gives 0 and 5 gives 1. No reload is needed,
  // since each read of a section brings both tasks and materials.
  tab_ = std::clamp(tab, 0, 1);
  redraw();
}

// Rebuilds the whole column from the members, so anything that must outlive a redraw, such as the
// tab or the section, has to be kept in a member and not in a widget.
void PrincipalCoursesScreen::redraw() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  auto *pickers = new QWidget(host);
  auto *row = new QHBoxLayout(pickers);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new KvPicker({.label = u"Class"_s, .value = classId_,
                               .choices = choicesFrom(classes_, [](const Json &r) { return academic::textAt(r, "name"); }),
                               .onChanged = [self](QString id) { if (self) self->chooseClass(id); },
                               .enabled = !classes_.empty()}),
                 1);
  std::vector<Choice> sections;
  // Only the sections of the chosen class are offered.
  for (const Json &s : classSections()) sections.push_back({textPrincipalCourses(s, "id"), u"Section "_s + textPrincipalCourses(s, "name")});
  const bool none = sections.empty();
  row->addWidget(new KvPicker({.label = u"Section"_s, .value = sectionId_, .choices = sections,
                               .onChanged = [self](QString id) { if (self) self->chooseSection(id); },
                               .emptyHint = u"No sections"_s, .enabled = !none}),
                 1);
  column_->addWidget(pickers);
  auto *tabs = new PlatformSegments({u"Homework & assignments"_s, u"Materials"_s}, tab_, [self](int i) {
    if (self) self->showTab(i);
  }, host);
  tabs->setObjectName(u"courseTabs"_s);
  tabs->setAccessibleName(u"Homework and assignments, or materials"_s);
  column_->addWidget(tabs);
  if (tab_ == 0) tasksTab(host);
  else materialsTab(host);
  // Has to come last: it takes up the spare height below, so the rows stay together at the top.
  column_->addStretch(1);
}

void PrincipalCoursesScreen::tasksTab(QWidget *host) {
  QPointer self(this);
  // Without a summary the tiles and the strip are left out, and the tasks are still listed.
  if (summary_) {
    const auto kpis = homework::courseKpis(summary_);
    // Matched to the figures by position, so courseKpis() must not return more entries than there
    // are icons, and a change of its order needs the same change here. The dots and courseSplit()
    // below are tied in the same way.
    const KvIcon icons[] = {KvIcon::layers, KvIcon::document, KvIcon::refresh, KvIcon::warning};
    QList<DashTile> tiles;
    for (size_t i = 0; i < kpis.size(); ++i)
      tiles << DashTile{icons[i], QString::number(kpis[i].value), kpis[i].label, kpis[i].sublabel, {}};
    column_->addWidget(new DashTileGrid(tiles, host));
    const Argb dots[] = {opaque(0x16A34A), Kv::brand, Kv::danger, Kv::muted};
    QList<StripItem> strip;
    const auto split = homework::courseSplit(summary_);
    for (size_t i = 0; i < split.size(); ++i) strip << StripItem{dots[i], split[i].first, QString::number(split[i].second)};
    column_->addWidget(new PlatformStatStrip(strip, host));
  }
  // side by side where they fit, one under the other in a narrow window
  auto *buttonRow = new QWidget(host);
  auto *buttons = new FlowLayout(buttonRow, 10);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto *homework = new QPushButton(kvIcon(KvIcon::plus, Kv::white, 18), u"Create Homework"_s, host);
  homework->setObjectName(u"createHomework"_s);
  homework->setProperty("kind", u"filled"_s);
  auto *assignment = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 18), u"Create Assignment"_s, host);
  assignment->setObjectName(u"createAssignment"_s);
  assignment->setProperty("kind", u"outlined"_s);
  for (QPushButton *b : {homework, assignment}) {
    // A new task needs a section to belong to, so both buttons stay off without one.
    b->setEnabled(sectionId_.has_value());
    buttons->addWidget(b);
  }
  connect(homework, &QPushButton::clicked, this, [self] {
    if (self) self->openForm(std::nullopt, u"homework"_s);
  });
  connect(assignment, &QPushButton::clicked, this, [self] {
    if (self) self->openForm(std::nullopt, u"assignment"_s);
  });
  column_->addWidget(buttonRow);
  // While a read is running, an empty list is not yet an answer, so the note waits until it has
  // ended.
  if (tasks_.empty() && !busy()) {
    column_->addWidget(teacher::deskNoteRow(u"inbox"_s, u"Nothing set for this section yet."_s, QString(), host));
    return;
  }
  for (const Json &t : tasks_) {
    auto *menuButton = new QToolButton;
    menuButton->setObjectName(u"taskMenu"_s);
    menuButton->setIcon(kvKeyIcon(u"more"_s, QColor::fromRgba(Kv::ink)));
    menuButton->setAccessibleName(u"More for "_s + textPrincipalCourses(t, "title"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    // The actions hold their own copy of the task, not a reference into tasks_, whose rows a
    // reload replaces.
    menu->addAction(u"View details"_s, this, [self, t] {
      if (self) self->details(t);
    });
    menu->addAction(u"Edit task"_s, this, [self, t] {
      if (self) self->openForm(t, std::nullopt);
    });
    menu->addAction(u"Delete"_s, this, [self, t] {
      if (self) self->deleteTask(t);
    });
    menuButton->setMenu(menu);
    const QString title = textPrincipalCourses(t, "title").isEmpty() ? u"Untitled"_s : textPrincipalCourses(t, "title");
    auto *card = new PlatformRow({.title = title, .subtitle = taskLine(t, subjectName(t.value("subject_id", Json()))),
                                  .trailing = menuButton,
                                  .onTap = [self, t] { if (self) self->details(t); },
                                  .leading = new PlatformIconBox(u"homework"_s, 40)},
                                 host);
    card->setObjectName(u"taskRow"_s);
    column_->addWidget(card);
  }
}

void PrincipalCoursesScreen::materialsTab(QWidget *host) {
  QPointer self(this);
  auto *upload = new QPushButton(kvKeyIcon(u"upload"_s, Qt::white), u"Upload Material"_s, host);
  upload->setObjectName(u"uploadMaterial"_s);
  upload->setProperty("kind", u"filled"_s);
  upload->setEnabled(sectionId_.has_value());
  connect(upload, &QPushButton::clicked, this, [self] {
    if (self) self->upload();
  });
  column_->addWidget(upload);
  if (materials_.empty() && !busy()) {
    column_->addWidget(teacher::deskNoteRow(u"study-document"_s, u"No material shared with this section yet."_s, QString(), host));
    return;
  }
  for (const Json &m : materials_) {
    QString title = u"Material"_s;
    // A title that is missing or null gives way to the file name, and that to "Material". A null
    // title with the file name notes.pdf is shown as "notes.pdf".
    if (m.contains("title") && !m["title"].is_null()) title = textPrincipalCourses(m, "title");
    else if (m.contains("file_name") && !m["file_name"].is_null()) title = textPrincipalCourses(m, "file_name");
    QStringList sub{subjectName(m.value("subject_id", Json())), textPrincipalCourses(m, "file_name")};
    sub.removeAll(QString());
    auto *buttons = new QWidget;
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    auto *download = new QToolButton;
    download->setObjectName(u"downloadMaterial"_s);
    download->setIcon(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::brand)));
    download->setToolTip(u"Download"_s);
    download->setAccessibleName(u"Download "_s + title);
    download->setAutoRaise(true);
    // Holds a copy of the material, since materials_ may be replaced while the row is still on
    // screen.
    connect(download, &QToolButton::clicked, this, [self, m] {
      if (self) self->download(m);
    });
    auto *remove = new QToolButton;
    remove->setObjectName(u"removeMaterial"_s);
    remove->setIcon(kvIcon(KvIcon::trash, Kv::danger, 20));
    remove->setToolTip(u"Remove"_s);
    remove->setAccessibleName(u"Remove "_s + title);
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [self, m] {
      if (self) self->removeMaterial(m);
    });
    line->addWidget(download);
    line->addWidget(remove);
    auto *row = new PlatformRow({.title = title, .subtitle = sub.join(u" · "_s), .trailing = buttons,
                                 .leading = new PlatformIconBox(u"file-text"_s, 40)},
                                host);
    row->setObjectName(u"materialRow"_s);
    column_->addWidget(row);
  }
}

// Opens a read-only sheet from the row already loaded, without a request.
QWidget *PrincipalCoursesScreen::details(const Json &t) {
  auto *sheet = new BottomSheet(window());
  sheet->setObjectName(u"taskDetails"_s);
  // The sheet deletes itself when closed, so the returned pointer must not be used after that.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(sheet->body());
  const QString title = textPrincipalCourses(t, "title").isEmpty() ? u"Untitled"_s : textPrincipalCourses(t, "title");
  box->addWidget(teacher::sheetHeading(title, sheet));
  auto *grid = new QGridLayout;
  grid->setColumnMinimumWidth(0, 120);
  const QString type = textPrincipalCourses(t, "task_type"), status = textPrincipalCourses(t, "status");
  // A type without a label is shown as it was received, so the row is not left blank for a new
  // kind.
  const QString typeText = typeLabel(type).isEmpty() ? type : typeLabel(type);
  const QString statusText = taskStatusLabel(status).isEmpty() ? status : taskStatusLabel(status);
  const std::pair<QString, QString> rows[] = {
      {u"Subject"_s, subjectName(t.value("subject_id", Json()))},
      {u"Teacher"_s, staff_.value(textPrincipalCourses(t, "teacher_id"))},
      {u"Type"_s, typeText},
      {u"Status"_s, statusText},
      {u"Assigned Date"_s, homework::exportDate(t.value("assigned_date", Json()))},
      {u"Due Date"_s, homework::exportDate(t.value("due_date", Json()))},
      {u"Submissions"_s, QString::number(countOf(t, "submissions_count")) + u"/"_s + QString::number(countOf(t, "total_students"))},
      {u"Pending"_s, QString::number(homework::hwPending(t))},
  };
  int r = 0;
  for (const auto &[label, value] : rows) {
    grid->addWidget(teacher::deskText(label, 13, 600, Kv::secondary), r, 0, Qt::AlignTop);
    // Missing values get a dash, so each label keeps a partner. The teacher shows one until
    // loadStaff() has brought the names.
    grid->addWidget(teacher::deskText(value.isEmpty() ? u"—"_s : value, 13.5, 500, Kv::ink), r, 1);
    ++r;
  }
  box->addLayout(grid);
  if (const QString d = textPrincipalCourses(t, "description").trimmed(); !d.isEmpty()) box->addWidget(teacher::deskText(d, 13.5, 400, Kv::ink));
  sheet->open();
  return sheet;
}

// Serves both cases: an edit passes the task and no type, a new one passes the type and no task.
void PrincipalCoursesScreen::openForm(std::optional<Json> task, std::optional<QString> type) {
  auto *form = new homework::HomeworkFormScreen(
      homework::HomeworkFormArgs{.task = std::move(task), .sectionId = sectionId_, .taskType = std::move(type), .principal = false,
                                 .onBehalf = true});
  QPointer self(this);
  // The list is read again after a save, as the form does not hand the changed task back here.
  connect(form, &homework::HomeworkFormScreen::saved, this, [self] {
    if (self) self->reload();
  });
  pushPageOrDrop(this, form);
}

// The common path of both deletions: ask, send, report, reload. The arguments are taken by value
// because the coroutine outlives the click that started it and uses them after the dialog and the
// request.
QCoro::Task<void> PrincipalCoursesScreen::removeAsked(ConfirmArgs ask, QString id, Removal send, QString failed, QString done) {
  QPointer self(this);
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  // Looked up after the dialog, not before it, because the session may have ended while the
  // question was open.
  Session *session = teacher::sessionOf(this);
  if (!session) co_return;
  try {
    co_await send(once(this, session->client), id);
  } catch (...) {
    // After a failure there is no reload, so the row stays and the deletion can be tried again.
    if (self) showSnack(self, failed);
    co_return;
  }
  if (!self) co_return;
  showSnack(this, done);
  // The row disappears through this read; nothing is taken out of the lists by hand.
  reload();
}

QCoro::Task<void> PrincipalCoursesScreen::deleteTask(Json t) {
  ConfirmArgs ask{.title = u"Delete “"_s + textPrincipalCourses(t, "title") + u"”?"_s, .text = u"Submissions for it are deleted too."_s,
                  .confirm = u"Delete"_s, .danger = true};
  co_await removeAsked(ask, textPrincipalCourses(t, "id"), sendTaskDelete, u"Couldn't delete that task."_s, u"Task deleted"_s);
}

QCoro::Task<void> PrincipalCoursesScreen::exportTasks() {
  if (tasks_.empty()) {
    showSnack(this, u"Nothing to export for this section."_s);
    co_return;
  }
  ExportRows rows;
  // The cells follow the order courseTaskRows() gives them, so the header below must keep the same
  // columns in the same order.
  for (const QStringList &r : homework::courseTaskRows(tasks_, staff_, subjectNames())) rows << r;
  const QStringList header{u"Title"_s, u"Subject"_s, u"Teacher"_s, u"Type"_s, u"Assigned Date"_s, u"Due Date"_s,
                           u"Submissions"_s, u"Pending"_s, u"Status"_s};
  co_await exportCsv(this, u"homework-assignments.csv"_s, header, rows);
}

QCoro::Task<void> PrincipalCoursesScreen::download(Json m) {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  try {
    // The rows hold only the description of a file; its content is requested here, when the user
    // asks for it.
    const Json reply = co_await ErpApi(session->client).courseMaterialFile(textPrincipalCourses(m, "id"));
    // The name in the reply comes first, and the title from the row stands in if it is empty.
    QString name = textPrincipalCourses(reply, "file_name");
    if (name.isEmpty()) name = textPrincipalCourses(m, "title");
    QString type = textPrincipalCourses(reply, "file_type");
    if (type.isEmpty()) type = u"application/octet-stream"_s;
    // With this option a stray character makes the result invalid. By default Qt skips such
    // characters, and a damaged file would be saved as if it were whole.
    const auto bytes = QByteArray::fromBase64Encoding(textPrincipalCourses(reply, "file_data").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Thrown only to reach the handler below, so bad data gets the same message as a failed
    // request.
    if (!bytes) throw std::runtime_error("not base64");
    const SavedFile saved = co_await saveFile(name, *bytes, type);
    if (self) tellSaved(self, saved);
  } catch (...) {
    if (self) showSnack(self, u"Couldn't download that file."_s);
  }
}

QCoro::Task<void> PrincipalCoursesScreen::removeMaterial(Json m) {
  ConfirmArgs ask{.title = u"Remove “"_s + textPrincipalCourses(m, "title") + u"”?"_s, .text = u"Students of this section stop seeing it."_s,
                  .confirm = u"Delete"_s, .danger = true};
  co_await removeAsked(ask, textPrincipalCourses(m, "id"), sendMaterialDelete, u"Couldn't remove it."_s, u"Material removed"_s);
}

QCoro::Task<void> PrincipalCoursesScreen::upload() {
  // The form needs a section id, and the dereference below relies on this test.
  if (!sectionId_) co_return;
  QPointer self(this);
  auto *sheet = new MaterialUploadForm(*sectionId_, subjects_, window());
  // The sheet belongs to the window, not to this screen, so either can vanish during the wait and
  // each has its own guard.
  QPointer<MaterialUploadForm> held(sheet);
  const int result = co_await openAndWait(sheet);
  const bool uploaded = held && result == QDialog::Accepted;
  // Comes before the test of self, so the sheet is freed even when this screen has gone or the
  // upload was cancelled.
  if (held) held->deleteLater();
  if (!self || !uploaded) co_return;
  showSnack(this, u"Material uploaded"_s);
  reload();
}

} // namespace kavrel::courses
