/*
 * Builds the form that admits a new student, either blank or pre-filled from an enquiry, and saves
 * it. fetch() gathers classes, sections, years, settings and the enquiry into one Json object;
 * present() takes that in once, builds the widgets, fills them and records a snapshot. The fields
 * register themselves under a key as they are built, and values() reads them back by those keys
 * for the unsaved-changes test and for submit(). Class, section, photo, documents and picks live
 * in members, and the redraw methods bring the widgets in line with them. Coroutines check after
 * an await that the screen still exists before they use it.
 */
#include "features/admissions/admission_form_screen.h"

#include "core/api/kavrel_api.h"
#include "core/finance/admission_fee.h"
#include "core/forms/form_problem.h"
#include "core/forms/student_forms.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_control.h"
#include "features/common/field_parts.h"
#include "features/common/image_rules.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/photo_field.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "platform/dialog_wait.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::admissions {

namespace {

// The most one admission document may weigh, and how many a new pupil's request carries.
constexpr qint64 kMaxDocumentBytes = 1048576;
// Used in two places: pickDocuments() refuses to open the picker at this count, and stops adding
// files once a selection reaches it.
constexpr int kMaxDocuments = 10;
const QString tooManyDocuments = u"Up to %1 documents an admission."_s.arg(kMaxDocuments);

constexpr int gap = 12;
// The keys of one schooling row, in cell order. The captions in addAcademicRow() and the fields
// array use the same positions, and submit() pairs kFields[i] with fields[i], so a reordering must
// be made in all of them.
const QStringList kFields{u"course"_s, u"passingYear"_s, u"marks"_s, u"institution"_s};

// A row that is not an object, a missing key and a null all give an empty string. The rest of the
// code relies on this and tests for empty instead of checking the Json first.
QString textAt(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return textOf(*it);
}

// A year without a name is listed under its code, and one with neither is left out.
// currentYearName() falls back the same way, so its result matches an entry of this list.
QStringList yearNames(const std::vector<Json> &years) {
  QStringList out;
  for (const Json &y : years) {
    QString name = textAt(y, "name");
    if (name.isEmpty()) name = textAt(y, "code");
    if (!name.isEmpty()) out << name;
  }
  return out;
}

std::optional<QString> currentYearName(const std::vector<Json> &years) {
  const Json *chosen = nullptr;
  for (const Json &y : years)
    if (y.is_object() && y.value("is_current", Json()) == Json(true)) {
      chosen = &y;
      break;
    }
  // With no year marked current, the first in the list is taken. No years at all gives nullopt,
  // while a chosen year with neither name nor code gives an empty string, so present() tests for
  // both.
  if (!chosen && !years.empty()) chosen = &years.front();
  if (!chosen) return std::nullopt;
  const QString name = textAt(*chosen, "name");
  return name.isEmpty() ? textAt(*chosen, "code") : name;
}

// Compares plain text, so "B10" comes before "B2". The sort is stable: rows with equal names keep
// the order they arrived in.
void sortByName(std::vector<Json> &rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
}

// The fallback for a failed per-class read: it picks the class's sections out of the full list
// that fetch() loaded. An ID that matches nothing gives an empty list.
std::vector<Json> sectionsOfClassIn(const std::vector<Json> &all, const QString &classId) {
  std::vector<Json> out;
  for (const Json &s : all)
    if (textAt(s, "class_id") == classId) out.push_back(s);
  return out;
}

// Anything but an array, including the null that stands for an absent value, gives an empty list.
std::vector<Json> listOf(const Json &value) {
  std::vector<Json> out;
  if (value.is_array())
    for (const Json &v : value) out.push_back(v);
  return out;
}

QPixmap roundPhoto(const QString &dataUrl, int size) {
  QImage image;
  // The image data follows the last comma of the data URL. An empty string has no comma, so the
  // image stays null and the user icon is drawn instead, as it is when the data cannot be decoded.
  const int comma = int(dataUrl.lastIndexOf(u','));
  if (comma >= 0) image.loadFromData(QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1()));
  QPixmap out(size, size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addEllipse(0, 0, size, size);
  p.setClipPath(clip);
  p.fillRect(0, 0, size, size, kvColor(Kv::brandTint));
  if (!image.isNull())
    p.drawImage(QRect(0, 0, size, size), image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  else
    p.drawPixmap(size / 4, size / 4, kvKeyPixmap(u"user"_s, kvColor(Kv::brand), size / 2));
  return out;
}

} // namespace

// The width is that of the grid, not of the window: 900 and up gives three columns, 560 to 899
// two, anything narrower one.
int admissionGridColumns(int width) {
  if (width >= 900) return 3;
  if (width >= 560) return 2;
  return 1;
}

// The random part lies between 0 and 99999999 and is padded to eight digits, so 4821 becomes
// 00004821. Nothing here checks the number against those already in use.
QString defaultRegistrationNo(const QDate &today) {
  const quint32 part = QRandomGenerator::system()->bounded(100000000u);
  return u"REG-"_s + QString::number(today.year()) + u"-"_s + QString::number(part).rightJustified(8, u'0');
}

QString admissionDocumentType(const QString &fileName) {
  const std::optional<QString> ext = lowerExtension(fileName);
  if (ext == u"pdf"_s) return u"application/pdf"_s;
  if (ext == u"doc"_s) return u"application/msword"_s;
  if (ext == u"docx"_s) return u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
  // the office scans everything else, so a file without a readable extension is sent as a picture
  return u"image/jpeg"_s;
}

// Copies only the values the enquiry really has, so callers can use contains() to tell whether to
// overwrite a default. fetch() and present() both call it with the same enquiry and classes, and
// so agree on the class whose sections were read.
AdmissionValues enquiryPrefill(const Json &enquiry, const std::vector<Json> &classes) {
  AdmissionValues out;
  auto e = [&](const char *key) { return textAt(enquiry, key).trimmed(); };
  if (const QString t = e("applicant_name"); !t.isEmpty()) out[u"name"_s] = t;
  if (const QString t = e("phone"); !t.isEmpty()) out[u"phone"_s] = sanitizePhone(t);
  if (const QString t = e("email"); !t.isEmpty()) out[u"email"_s] = t;
  if (const QString t = e("parent_name"); !t.isEmpty()) out[u"fatherName"_s] = t;
  if (const QString t = e("academic_year"); !t.isEmpty()) out[u"session"_s] = t;
  // An enquiry names its class by text while the form needs an ID, so the first class with exactly
  // that name is used. Without a match classId stays out, and the office has to pick a class.
  if (const QString t = e("class_applied"); !t.isEmpty())
    for (const Json &c : classes)
      if (textAt(c, "name") == t) {
        out[u"classId"_s] = textAt(c, "id");
        break;
      }
  // Only the first line of the notes is taken: "Wants bus" followed by a line "Called twice" gives
  // the remark "Wants bus".
  if (const QString t = e("notes"); !t.isEmpty()) out[u"remarks"_s] = t.section(u'\n', 0, 0);
  return out;
}

// ---- the grid ---------------------------------------------------------------------------------

AdmissionGrid::AdmissionGrid(QList<QWidget *> children, QWidget *parent) : QWidget(parent) {
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(gap);
  grid_->setVerticalSpacing(gap);
  // The layout must not impose a minimum size of its own. Together with the zero minimum width of
  // the children, this lets the grid be narrowed until resizeEvent() picks fewer columns.
  grid_->setSizeConstraint(QLayout::SetNoConstraint);
  for (QWidget *w : children) {
    w->setParent(this);
    w->setMinimumWidth(0);
    children_ << w;
  }
  place(1);
}

QSize AdmissionGrid::minimumSizeHint() const {
  // one column wide, and as tall as the rows of the columns placed now: a squeezed grid would
  // draw its fields over each other
  const int columns = std::max(1, columns_);
  // Width is that of the widest single child, whatever the column count; asking for the width of
  // all the columns would stop the grid from ever shrinking to fewer. Height adds up the rows:
  // five fields 60 high in two columns make three rows, 3 x (60 + 12) - 12 = 204.
  int width = 0, total = 0, rowHeight = 0, i = 0;
  for (const QPointer<QWidget> &w : children_) {
    if (!w) continue;
    width = std::max(width, w->minimumSizeHint().width());
    rowHeight = std::max(rowHeight, w->sizeHint().height());
    if (++i % columns == 0) {
      total += rowHeight + gap;
      rowHeight = 0;
    }
  }
  // A last row that is not full has not been added by the loop, so it is counted here. The gap
  // after the final row is taken off again below.
  if (i % columns) total += rowHeight + gap;
  return {width, std::max(0, total - gap)};
}

void AdmissionGrid::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  const int before = columns_;
  place(admissionGridColumns(e->size().width()));
  // fewer columns need more height: the layouts above take it now rather than a frame later,
  // so a narrowed window never draws the fields squeezed over each other
  if (columns_ != before) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void AdmissionGrid::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // a grid first sized while still hidden takes its columns in that resize, before it counts as
  // shown, and a hidden layout ignores the request to lay them out: the fields would stay in the
  // one column of the start until something else moved them
  grid_->activate();
}

// Moves the children into the given number of columns. An unchanged count returns at once, so
// ordinary resizing costs nothing and does not trigger another layout round.
void AdmissionGrid::place(int columns) {
  if (columns == columns_) return;
  for (const QPointer<QWidget> &w : children_)
    if (w) grid_->removeWidget(w);
  // All three stretches are set each time, because a column left over from a wider layout would
  // otherwise keep its share of the width while empty.
  for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  columns_ = columns;
  int i = 0;
  for (const QPointer<QWidget> &w : children_)
    if (w) {
      // Cells fill row by row: with three columns, child 4 (counting from 0) goes to row 1, column
      // 1. The index advances only for children that still exist, so a deleted one leaves no hole.
      grid_->addWidget(w, i / columns, i % columns);
      // setParent() in the constructor hides a widget, so each one has to be shown explicitly.
      w->show();
      ++i;
    }
  updateGeometry();
}

// ---- the screen -------------------------------------------------------------------------------

AdmissionFormScreen::AdmissionFormScreen(std::optional<QString> enquiryId, QWidget *parent)
    : LoadingScreen(parent), enquiryId_(std::move(enquiryId)) {
  setObjectName(u"admissionFormScreen"_s);
  // A blank ID counts as no enquiry. Otherwise the form would report an enquiry it could not load,
  // and submit() would refuse to save.
  if (enquiryId_ && enquiryId_->trimmed().isEmpty()) enquiryId_.reset();
  // These are starting values and part of the snapshot, so leaving them as they are does not count
  // as a change.
  selects_ = {{u"category"_s, u"General"_s},
              {u"feePlan"_s, u"REGULAR"_s},
              {u"hostelRequired"_s, u"No"_s},
              {u"transportRequired"_s, u"No"_s}};
  // Drawn once per screen and put into its field by build(), where the user can still change it.
  regNo_ = defaultRegistrationNo(Clock::today());
  setHeader(new KvAppBar({.title = u"Add student"_s}, this));
  setFailureSentence(u"Could not load classes — pull back and try again."_s);
  setRetry(u"Try again"_s);
  // what is typed is never thrown away by a reload
  setRefreshable(false);
}

AdmissionFormScreen::~AdmissionFormScreen() = default;

// Classes, sections and years are required: an exception from any of them leaves fetch() and the
// form is not built. Settings, next number, enquiry and the enquiry's sections are optional, and a
// failure there is recorded in the result instead.
QCoro::Task<Json> AdmissionFormScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("You are signed out.");
  ErpApi &erp = scope->session->api.erp;
  const std::optional<QString> enquiryId = enquiryId_;

  // QCoro tasks start running when called, so the three requests are under way together, and the
  // awaits below only collect their results.
  auto classesRead = erp.classes();
  auto sectionsRead = erp.sections();
  auto yearsRead = erp.academicYears();
  const std::vector<Json> classes = co_await std::move(classesRead);
  const std::vector<Json> sections = co_await std::move(sectionsRead);
  const std::vector<Json> years = co_await std::move(yearsRead);

  Json out = Json::object();
  out["settings"] = Json();
  // Only a read that throws sets settingsFailed. Settings that are absent, or whose value is not
  // an object, simply stay null, which present() treats as having none.
  try {
    const std::optional<Json> setting = co_await erp.setting(u"admission_settings"_s);
    if (setting && setting->is_object()) {
      const Json value = setting->value("value", Json());
      if (value.is_object()) out["settings"] = value;
    }
  } catch (const std::exception &) {
    // no fee is raised without them, and the admission says so
    out["settingsFailed"] = true;
  }
  std::function<QCoro::Task<QString>()> nextRead = [&erp]() { return erp.nextAdmissionNo(); };
  // The number is just a hint for the admission number field, so a failed read turns into an empty
  // string and a different hint.
  const std::optional<QString> next = co_await tryLoad<QString>(nextRead);
  out["next"] = ss(next.value_or(QString()));
  out["enquiry"] = Json();
  out["enquiryFailed"] = false;
  if (enquiryId) {
    const QString id = *enquiryId;
    std::function<QCoro::Task<Json>()> read = [&erp, id]() { return erp.admission(id); };
    const std::optional<Json> enquiry = co_await tryLoad<Json>(read);
    if (enquiry && enquiry->is_object()) out["enquiry"] = *enquiry;
    else out["enquiryFailed"] = true;
  }
  // the enquiry's class has its sections before the form is shown, so leaving unchanged asks nothing
  out["classSections"] = Json();
  if (out["enquiry"].is_object()) {
    const AdmissionValues start = enquiryPrefill(out["enquiry"], classes);
    if (const QString classId = start.value(u"classId"_s); !classId.isEmpty()) {
      std::vector<Json> own;
      bool failed = false;
      try {
        own = co_await erp.sectionsOfClass(classId);
      } catch (const std::exception &) {
        failed = true;
      }
      // When the class's own read fails, its sections are filtered from the full list, so the
      // pre-filled class still gets its choices.
      if (failed) own = sectionsOfClassIn(sections, classId);
      Json list = Json::array();
      for (const Json &s : own) list.push_back(s);
      out["classSections"] = list;
    }
  }
  Json classList = Json::array(), sectionList = Json::array(), yearList = Json::array();
  for (const Json &c : classes) classList.push_back(c);
  for (const Json &s : sections) sectionList.push_back(s);
  for (const Json &y : years) yearList.push_back(y);
  out["classes"] = classList;
  out["sections"] = sectionList;
  out["years"] = yearList;
  co_return out;
}

void AdmissionFormScreen::present(const Json &data) {
  if (loaded_) return; // the form stands once built: nothing typed is redrawn away
  loaded_ = true;
  // Everything build() reads (classes, sessions, next number, enquiry, picks) has to be in the
  // members before it is called further down.
  classes_ = listOf(data.value("classes", Json()));
  sections_ = listOf(data.value("sections", Json()));
  const std::vector<Json> years = listOf(data.value("years", Json()));
  nextNo_ = textAt(data, "next");
  sessionNames_ = yearNames(years);
  // The current year is set first and an enquiry's own session, if it names one, replaces it a few
  // lines later.
  if (const auto current = currentYearName(years); current && !current->isEmpty()) selects_[u"session"_s] = *current;
  const Json settings = data.value("settings", Json());
  if (settings.is_object()) settings_ = settings;
  settingsFailed_ = data.value("settingsFailed", false);
  const Json enquiry = data.value("enquiry", Json());
  if (enquiry.is_object()) enquiry_ = enquiry;
  enquiryFailed_ = data.value("enquiryFailed", false);

  AdmissionValues start;
  if (enquiry_) start = enquiryPrefill(*enquiry_, classes_);
  if (start.contains(u"session"_s)) selects_[u"session"_s] = start.value(u"session"_s);
  if (start.contains(u"classId"_s)) {
    classId_ = start.value(u"classId"_s);
    classSections_ = listOf(data.value("classSections", Json()));
    sortByName(classSections_);
  }

  // The line and note fields come into being here, so lineField() and noteField() would return
  // null any earlier. That is why the enquiry's texts are filled in afterwards, while its class
  // and session are set beforehand.
  setContent(build());
  for (const char *key : {"name", "phone", "email", "fatherName"})
    if (start.contains(QString::fromLatin1(key))) lineField(QString::fromLatin1(key))->setText(start.value(QString::fromLatin1(key)));
  if (start.contains(u"remarks"_s)) noteField(u"remarks"_s)->setPlainText(start.value(u"remarks"_s));
  error_.clear();
  redrawState();
  // Must come last: the snapshot then includes the pre-filled values, and a form opened from an
  // enquiry counts as unchanged until the user does something.
  snapshot();
}

// Null for a key that build() has not registered.
QLineEdit *AdmissionFormScreen::lineField(const QString &key) const { return lines_.value(key); }
QPlainTextEdit *AdmissionFormScreen::noteField(const QString &key) const { return notes_.value(key); }

QString AdmissionFormScreen::classNameOf(const QString &classId) const {
  for (const Json &c : classes_)
    if (textAt(c, "id") == classId) return textAt(c, "name");
  return {};
}

// Collects the form as one map from key to text. It is the common source for snapshot(), dirty()
// and submit(), so a field missing from order_ would be neither saved nor noticed as changed.
AdmissionValues AdmissionFormScreen::values() const {
  AdmissionValues out;
  for (const QString &key : order_) {
    // A key belongs to one of the three maps; value() yields null for the others, and the chain
    // moves on to the right kind of widget.
    if (const QLineEdit *e = lines_.value(key)) out[key] = e->text();
    else if (const DateControl *d = dates_.value(key)) out[key] = d->isoValue();
    else if (const QPlainTextEdit *n = notes_.value(key)) out[key] = n->toPlainText();
  }
  for (auto it = selects_.begin(); it != selects_.end(); ++it) out[it.key()] = it.value();
  out[u"photoUrl"_s] = photo_;
  // No choice is written as an empty string, so both keys are present in the map either way.
  out[u"classId"_s] = classId_.value_or(QString());
  out[u"sectionId"_s] = sectionId_.value_or(QString());
  out[u"className"_s] = classId_ ? classNameOf(*classId_) : QString();
  return out;
}

// Texts are stored trimmed, and dirty() trims before comparing, so a stray space at either end
// does not count as a change.
void AdmissionFormScreen::snapshot() {
  snapshotClass_ = classId_;
  snapshot_.clear();
  const AdmissionValues now = values();
  for (const QString &key : order_) snapshot_[key] = now.value(key).trimmed();
  for (auto it = selects_.begin(); it != selects_.end(); ++it) snapshot_[it.key()] = it.value();
}

bool AdmissionFormScreen::dirty() const {
  // While saving, and until the screen has closed after a success, the question about unsaved
  // details must not appear. handleBack() deals with the saving state before it asks here.
  if (saving_) return false;
  if (!photo_.isEmpty()) return true;
  // attached files are work too: leaving would drop them as surely as typed text
  if (!documents_.empty()) return true;
  // An added row with nothing typed in it does not count as work; a single filled cell does.
  for (const Academic &row : academic_)
    for (QLineEdit *e : row.fields)
      if (!e->text().trimmed().isEmpty()) return true;
  const AdmissionValues now = values();
  for (const QString &key : order_)
    if (now.value(key).trimmed() != snapshot_.value(key)) return true;
  for (auto it = selects_.begin(); it != selects_.end(); ++it)
    if (it.value() != snapshot_.value(it.key())) return true;
  // A section is not pre-filled, so having one at all is a change, while the class is compared
  // with the one the form opened with. An enquiry's class left as it was, with no section, is
  // clean.
  return !(classId_ == snapshotClass_ && !sectionId_);
}

// ---- builders ---------------------------------------------------------------------------------

QWidget *AdmissionFormScreen::card(const QString &title, const QString &icon, QList<QWidget *> children,
                                   QWidget *action) {
  // The children are handed over without a parent and get one when the layout takes them in.
  // action, if given, sits at the right end of the heading.
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);
  auto *head = new QHBoxLayout;
  head->setSpacing(8);
  auto *glyph = new QLabel(body);
  glyph->setPixmap(kvKeyPixmap(icon, kvColor(Kv::brand), 20));
  head->addWidget(glyph);
  QLabel *heading = plainLine(title, body, Kv::ink, 15.5, 700);
  heading->setAccessibleName(title);
  head->addWidget(heading, 1);
  if (action) head->addWidget(action);
  column->addLayout(head);
  for (QWidget *child : children) column->addWidget(child);
  return new KvCard(body);
}

// Besides creating the edit it registers it in lines_ and order_, which is how values() finds it.
// req only adds the star to the label; the check itself happens in submit().
QWidget *AdmissionFormScreen::field(const QString &key, const QString &label, bool req, const QString &hint,
                                    bool phone) {
  auto *edit = new QLineEdit;
  edit->setObjectName(key);
  edit->setPlaceholderText(hint);
  lines_.insert(key, edit);
  order_ << key;
  // Set before textChanged is connected, so filling in the number does not run typed() in the
  // middle of build().
  if (key == u"regNo"_s) edit->setText(regNo_);
  if (phone) {
    edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString &text) {
      const QString clean = sanitizePhone(text);
      if (clean == text) return;
      // setText() does not emit textEdited, so the cleaned text does not come back into this
      // handler. It does move the cursor, which is then put at the end.
      edit->setText(clean);
      edit->setCursorPosition(int(clean.size()));
    });
  }
  connect(edit, &QLineEdit::textChanged, this, [this] { typed(); });
  // Enter in a line field submits the whole form; submit() itself ignores the call while a save is
  // running.
  connect(edit, &QLineEdit::returnPressed, this, [this] { submit(); });
  return new FieldLabel(req ? label + u" *"_s : label, edit);
}

QWidget *AdmissionFormScreen::note(const QString &key, const QString &label, const QString &hint) {
  auto *edit = new QPlainTextEdit;
  edit->setObjectName(key);
  edit->setPlaceholderText(hint);
  // Tab moves on to the next field instead of typing a tab character, which keeps the form usable
  // from the keyboard.
  edit->setTabChangesFocus(true);
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 18);
  notes_.insert(key, edit);
  order_ << key;
  connect(edit, &QPlainTextEdit::textChanged, this, [this] { typed(); });
  return new FieldLabel(label, edit);
}

QWidget *AdmissionFormScreen::select(const QString &key, const QString &label, const QStringList &options, bool req,
                                     const std::optional<QString> &emptyHint) {
  std::vector<Choice> choices;
  for (const QString &o : options) choices.push_back({o, o});
  std::optional<QString> value;
  // The picker gets a value only if it is among the options; a stored one that is not offered is
  // not shown as chosen.
  if (selects_.contains(key) && options.contains(selects_.value(key))) value = selects_.value(key);
  auto *picker = new KvPicker({.label = req ? label + u" *"_s : label,
                               .value = value,
                               .choices = choices,
                               .onChanged = [this, key](QString picked) { setSelect(key, picked); },
                               .emptyHint = emptyHint,
                               .labelAbove = true});
  picker->setObjectName(key);
  return picker;
}

// With noFuture the range ends today, as for a date of birth; otherwise it runs to the start of
// 2100. Neither accepts a day before 1990.
QWidget *AdmissionFormScreen::dateField(const QString &key, const QString &label, bool noFuture) {
  auto *date = new DateControl({.label = label,
                                .emptyText = u"Pick a date"_s,
                                .writing = DayWriting::iso,
                                .first = QDate(1990, 1, 1),
                                .last = noFuture ? Clock::today() : QDate(2100, 1, 1),
                                .onChanged = [this](QDate) { typed(); }});
  date->setObjectName(key);
  dates_.insert(key, date);
  order_ << key;
  return date;
}

QWidget *AdmissionFormScreen::build() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(gap);

  auto *intro = new QLabel(u"Fill in the admission details to enrol a new student. Fields marked "
                           u"<b style=\"color:%1\">*</b> are required."_s.arg(kvCss(Kv::danger)),
                           page);
  intro->setTextFormat(Qt::RichText);
  intro->setWordWrap(true);
  intro->setAccessibleName(u"Fill in the admission details to enrol a new student. Fields marked * are required."_s);
  column->addWidget(intro);

  // The note appears whenever the form was opened for an enquiry, and turns into a warning if that
  // could not be read. submit() refuses to save in that second case.
  if (enquiryId_) {
    QString text;
    if (enquiry_)
      text = u"Converting enquiry "_s + textAt(*enquiry_, "application_no") + u" ("_s +
             textAt(*enquiry_, "applicant_name") +
             u") — the form is pre-filled from it; submitting admits the student and marks the enquiry converted."_s;
    else text = u"Could not load the enquiry — the form is blank."_s;
    QLabel *box = plainLine(text, page, enquiry_ ? Kv::brand : Kv::danger, 13, 500);
    box->setObjectName(u"enquiryNote"_s);
    box->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; padding: 10px 12px; }"_s.arg(
        kvCss(enquiry_ ? Kv::brandTint : Kv::dangerFill)));
    column->addWidget(box);
  }

  // Basic Information
  auto *photoRow = new QWidget;
  auto *photoLine = new QHBoxLayout(photoRow);
  photoLine->setContentsMargins(0, 0, 0, 0);
  photoLine->setSpacing(gap);
  avatar_ = new QLabel(photoRow);
  avatar_->setFixedSize(56, 56);
  avatar_->setAccessibleName(u"Student photo"_s);
  photoLine->addWidget(avatar_);
  photoButton_ = outlinedButton(KvIcon::upload, u"Photo"_s, photoRow);
  photoButton_->setObjectName(u"photoButton"_s);
  connect(photoButton_, &QPushButton::clicked, this, [this] { pickPhoto(); });
  photoLine->addWidget(photoButton_);
  photoLine->addStretch(1);
  // avatar_ and photoButton_ must both exist by now, because redrawPhoto() tests only the first
  // and then uses both.
  redrawPhoto();

  const QStringList genders{u"Male"_s, u"Female"_s, u"Other"_s};
  const QStringList bloods{u"A+"_s, u"A-"_s, u"B+"_s, u"B-"_s, u"O+"_s, u"O-"_s, u"AB+"_s, u"AB-"_s};
  const QStringList religions{u"Hindu"_s, u"Muslim"_s, u"Christian"_s, u"Sikh"_s, u"Other"_s};
  const QStringList categories{u"General"_s, u"OBC"_s, u"SC"_s, u"ST"_s, u"EWS"_s};
  QList<QWidget *> basic{field(u"name"_s, u"Name"_s, true, u"Enter Name"_s),
                         dateField(u"dob"_s, u"Date of Birth"_s, true),
                         field(u"phone"_s, u"Phone"_s, true, u"10-digit mobile"_s, true),
                         field(u"email"_s, u"Email"_s, false, u"A login is created when given"_s),
                         select(u"gender"_s, u"Gender"_s, genders),
                         select(u"bloodGroup"_s, u"Blood Group"_s, bloods),
                         field(u"smartCard"_s, u"Smart Card Number"_s),
                         field(u"aadhar"_s, u"Aadhar Number"_s, false, u"XXXX XXXX XXXX"_s),
                         select(u"religion"_s, u"Religion"_s, religions),
                         select(u"category"_s, u"Student Category"_s, categories),
                         field(u"height"_s, u"Height (In Feet)"_s, false, u"e.g. 5.4"_s),
                         field(u"weight"_s, u"Weight (In Kg)"_s, false, u"e.g. 45"_s),
                         field(u"pen"_s, u"Student P.E.N"_s),
                         field(u"apaar"_s, u"Student APAAR No"_s),
                         field(u"fatherAadhar"_s, u"Father's Aadhar Number"_s),
                         field(u"motherAadhar"_s, u"Mother's Aadhar Number"_s)};
  // The edits are fetched by key, so this and the length limits have to follow the list that
  // creates them.
  lines_.value(u"email"_s)->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  for (const char *key : {"height", "weight"}) limitLength(lines_.value(QString::fromLatin1(key)), 8);
  for (const char *key : {"aadhar", "fatherAadhar", "motherAadhar"}) limitLength(lines_.value(QString::fromLatin1(key)), 14);
  auto *enabled = new QCheckBox(u"Enabled"_s);
  enabled->setObjectName(u"enabled"_s);
  enabled->setChecked(enabled_);
  connect(enabled, &QCheckBox::toggled, this, [this](bool on) { enabled_ = on; });
  column->addWidget(card(u"Basic Information"_s, u"user"_s,
                         {photoRow, new AdmissionGrid(basic), enabled,
                          note(u"remarks"_s, u"Remarks"_s, u"Any additional notes"_s)}));

  // Academic Details
  auto *add = textButton(u"Add"_s, nullptr, KvIcon::plus);
  add->setObjectName(u"addAcademicRow"_s);
  connect(add, &QPushButton::clicked, this, [this] { addAcademicRow(); });
  auto *rows = new QWidget;
  auto *rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(gap);
  academicEmpty_ = plainLine(u"Previous schooling, if any — add a row per school."_s, rows, Kv::muted);
  rowsColumn->addWidget(academicEmpty_);
  // Later rows are added to this box's layout by addAcademicRow(), while the placeholder line
  // stays in it and is hidden or shown.
  academicBox_ = rows;
  column->addWidget(card(u"Academic Details"_s, u"school"_s, {rows}, add));

  // Admission Information
  std::vector<Choice> classChoices;
  std::optional<QString> classValue;
  for (const Json &c : classes_) {
    classChoices.push_back({textAt(c, "id"), textAt(c, "name")});
    // The class is selected only if it is found in the list, so the picker does not receive an ID
    // it has no name for.
    if (classId_ && textAt(c, "id") == *classId_) classValue = classId_;
  }
  auto *classPicker = new KvPicker({.label = u"Class *"_s,
                                    .value = classValue,
                                    .choices = classChoices,
                                    .onChanged = [this](QString id) { chooseClass(id); },
                                    .hint = u"Select Class"_s,
                                    .emptyHint = u"No classes — add one under Classes first"_s,
                                    .labelAbove = true});
  classPicker->setObjectName(u"classId"_s);
  auto *sectionSlot = new QWidget;
  auto *slotColumn = new QVBoxLayout(sectionSlot);
  slotColumn->setContentsMargins(0, 0, 0, 0);
  sectionSlot_ = sectionSlot;
  // The section picker is rebuilt on each change of class, so it lives in a slot of its own and
  // the grid keeps the same child throughout.
  redrawSections();
  QList<QWidget *> admission{
      select(u"session"_s, u"Session"_s, sessionNames_, true, u"No sessions — add one under Academic Sessions"_s),
      select(u"feePlan"_s, u"Fee Plan"_s, {u"REGULAR"_s, u"CONCESSION"_s}),
      classPicker,
      sectionSlot,
      field(u"admissionNo"_s, u"Admission No"_s, false,
            nextNo_.isEmpty() ? u"Issued automatically if blank"_s : u"Next in series: "_s + nextNo_),
      dateField(u"joiningDate"_s, u"Joining Date"_s, false),
      field(u"regNo"_s, u"Registration No"_s),
      field(u"rollNo"_s, u"Roll Number"_s)};
  limitLength(lines_.value(u"admissionNo"_s), 40);
  limitLength(lines_.value(u"rollNo"_s), 12);
  column->addWidget(card(u"Admission Information"_s, u"file-text"_s, {new AdmissionGrid(admission)}));

  // Hostel and transport
  auto *hostel = new KvChoice({.label = u"Hostel Required *"_s,
                               .value = selects_.value(u"hostelRequired"_s, u"No"_s),
                               .options = {u"No"_s, u"Yes"_s},
                               .onChanged = [this](QString v) { setSelect(u"hostelRequired"_s, v); },
                               .labelAbove = true});
  hostel->setObjectName(u"hostelRequired"_s);
  QWidget *hostelName = field(u"hostelName"_s, u"Hostel Name"_s);
  QWidget *hostelRoom = field(u"hostelRoom"_s, u"Hostel Room No"_s);
  // Remembered so that redrawState() can enable them according to the pick above. The same is done
  // for the transport fields below.
  hostelFields_ = {lines_.value(u"hostelName"_s), lines_.value(u"hostelRoom"_s)};
  column->addWidget(card(u"Hostel Information"_s, u"building"_s, {hostel, new AdmissionGrid({hostelName, hostelRoom})}));
  auto *transport = new KvChoice({.label = u"Transport Required *"_s,
                                  .value = selects_.value(u"transportRequired"_s, u"No"_s),
                                  .options = {u"No"_s, u"One Way"_s, u"Both Way"_s},
                                  .onChanged = [this](QString v) { setSelect(u"transportRequired"_s, v); },
                                  .labelAbove = true});
  transport->setObjectName(u"transportRequired"_s);
  QWidget *route = field(u"transportRoute"_s, u"Transport Route Name"_s);
  QWidget *bus = field(u"busNo"_s, u"Bus No"_s);
  transportFields_ = {lines_.value(u"transportRoute"_s), lines_.value(u"busNo"_s)};
  column->addWidget(card(u"Transport Information"_s, u"transport"_s, {transport, new AdmissionGrid({route, bus})}));

  // Parent & Communication
  const QStringList qualifications{u"Below 10th"_s, u"10th Pass"_s, u"12th Pass"_s, u"Diploma"_s,
                                   u"Graduate"_s,   u"Post Graduate"_s, u"Doctorate"_s, u"Other"_s};
  QList<QWidget *> family{field(u"fatherName"_s, u"Father Name"_s, true),
                          field(u"motherName"_s, u"Mother Name"_s),
                          field(u"fatherContact"_s, u"Father Contact"_s),
                          field(u"motherContact"_s, u"Mother Contact"_s),
                          field(u"fatherEmail"_s, u"Father Email"_s),
                          field(u"motherEmail"_s, u"Mother Email"_s),
                          field(u"fatherOccupation"_s, u"Father Occupation"_s),
                          field(u"motherOccupation"_s, u"Mother Occupation"_s),
                          select(u"fatherQualification"_s, u"Father Qualification"_s, qualifications),
                          select(u"motherQualification"_s, u"Mother Qualification"_s, qualifications),
                          field(u"guardianName"_s, u"Guardian Name"_s),
                          field(u"guardianPhone"_s, u"Guardian Phone"_s, false, u"Optional — 10-digit mobile"_s, true),
                          field(u"guardianEmail"_s, u"Guardian Email"_s),
                          field(u"city"_s, u"City"_s),
                          field(u"pincode"_s, u"Pincode"_s)};
  for (const char *key : {"fatherEmail", "motherEmail", "guardianEmail"})
    lines_.value(QString::fromLatin1(key))->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  lines_.value(u"pincode"_s)->setInputMethodHints(Qt::ImhDigitsOnly);
  limitLength(lines_.value(u"pincode"_s), 6);
  column->addWidget(card(u"Parent & Communication"_s, u"users"_s,
                         {new AdmissionGrid(family), note(u"currentAddress"_s, u"Current Address"_s),
                          note(u"permanentAddress"_s, u"Permanent Address"_s)}));

  // Upload Documents
  auto *addFiles = textButton(u"Add files"_s, nullptr);
  addFiles->setIcon(kvKeyIcon(u"attach"_s, kvColor(Kv::brand)));
  addFiles->setObjectName(u"addFiles"_s);
  connect(addFiles, &QPushButton::clicked, this, [this] { pickDocuments(); });
  auto *docs = new QWidget;
  auto *docsColumn = new QVBoxLayout(docs);
  docsColumn->setContentsMargins(0, 0, 0, 0);
  docsColumn->setSpacing(6);
  docsSlot_ = docs;
  column->addWidget(card(u"Upload Documents"_s, u"upload-file"_s,
                         {plainLine(u"Bring: Birth Certificate · Transfer Certificate (if applicable) · Aadhaar Card copy · "
                                    u"Previous Marksheet / Report Card · Passport-size Photograph · Address Proof"_s,
                                    nullptr),
                          plainLine(u"[pdf, doc and jpeg file accepted and Max 1MB each]"_s, nullptr, Kv::muted, 12),
                          docs},
                         addFiles));

  errorBox_ = plainLine(QString(), page, Kv::danger, 13, 500);
  errorBox_->setObjectName(u"admissionError"_s);
  errorBox_->setStyleSheet(
      u"QLabel { background: %1; border-radius: 10px; padding: 10px 12px; }"_s.arg(kvCss(Kv::dangerFill)));
  errorBox_->hide();
  column->addWidget(errorBox_);

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(gap);
  cancel_ = new QPushButton(u"Cancel"_s, page);
  cancel_->setObjectName(u"cancel"_s);
  cancel_->setProperty("kvRole", u"outlined"_s);
  // Cancel is the user's own word to leave: no question follows it
  connect(cancel_, &QPushButton::clicked, this, [this] {
    leaving_ = true;
    leave();
  });
  save_ = new QPushButton(u"Save student"_s, page);
  save_->setObjectName(u"saveStudent"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  buttons->addWidget(cancel_, 1);
  buttons->addWidget(save_, 1);
  column->addLayout(buttons);
  column->addStretch(1);
  redrawDocuments();
  return readableScroll(page, 1100);
}

// ---- redraws ----------------------------------------------------------------------------------

void AdmissionFormScreen::redrawSections() {
  // Builds a new picker from classSections_ and sectionId_. It is called for a new class, for the
  // start and end of a read, and for a chosen section, so those members have to be up to date
  // first.
  if (!sectionSlot_) return;
  QLayout *slot = sectionSlot_->layout();
  clearLayout(slot);
  std::vector<Choice> choices;
  std::optional<QString> value;
  for (const Json &s : classSections_) {
    choices.push_back({textAt(s, "id"), textAt(s, "name")});
    // The section counts as chosen only if it is in the current list.
    if (sectionId_ && textAt(s, "id") == *sectionId_) value = sectionId_;
  }
  // An empty list has three meanings: no class picked yet, a read still running, or a class that
  // has no sections. The test order matters, as the loading state only makes sense once there is a
  // class.
  const QString empty = !classId_ ? u"Select class first"_s
                        : sectionsLoading_ ? u"Loading sections…"_s
                                           : u"No sections — create one"_s;
  auto *picker = new KvPicker({.label = u"Section *"_s,
                               .value = value,
                               .choices = choices,
                               .onChanged = [this](QString id) { chooseSection(id); },
                               .hint = u"Select Section"_s,
                               .emptyHint = empty,
                               .labelAbove = true});
  picker->setObjectName(u"sectionId"_s);
  slot->addWidget(picker);
}

void AdmissionFormScreen::redrawPhoto() {
  if (!avatar_) return;
  avatar_->setPixmap(roundPhoto(photo_, 56));
  photoButton_->setText(photo_.isEmpty() ? u"Photo"_s : u"Change photo"_s);
}

void AdmissionFormScreen::redrawDocuments() {
  if (!docsSlot_) return;
  QLayout *list = docsSlot_->layout();
  clearLayout(list);
  for (size_t i = 0; i < documents_.size(); ++i) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *icon = new QLabel(row);
    icon->setPixmap(kvKeyPixmap(u"file-text"_s, kvColor(Kv::brand), 18));
    line->addWidget(icon);
    auto *name = new QLabel(row);
    name->setTextFormat(Qt::PlainText);
    name->setMinimumWidth(0);
    // A long file name would otherwise push the remove button out of the card. With the Ignored
    // policy the label takes just the width left over, and the tooltip carries the full name.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString fileName = documents_[i].name;
    name->setText(fileName);
    name->setToolTip(plainToolTip(fileName));
    line->addWidget(name, 1);
    QToolButton *remove = iconButton(KvIcon::close, Kv::muted, u"Remove"_s, row);
    // The index is valid because each removal rebuilds the rows: after removing 0 out of three,
    // the former 1 gets a new button that holds 0. The bounds test covers a click from a row that
    // is already out of date.
    connect(remove, &QToolButton::clicked, this, [this, i] {
      if (i < documents_.size()) documents_.erase(documents_.begin() + long(i));
      redrawDocuments();
    });
    line->addWidget(remove);
    list->addWidget(row);
  }
}

void AdmissionFormScreen::redrawState() {
  // save_ is made near the end of build(), after the error box and the cancel button, so testing
  // it alone covers all three.
  if (!save_) return;
  errorBox_->setText(error_);
  // Has to be read before setVisible() below. The page scrolls to the message only when the box
  // goes from hidden to shown, so a redraw with the message already there does not move the page
  // again.
  const bool appears = !error_.isEmpty() && errorBox_->isHidden();
  errorBox_->setVisible(!error_.isEmpty());
  if (appears) keepInSight(errorBox_, save_);
  save_->setEnabled(!saving_);
  cancel_->setEnabled(!saving_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save student"_s);
  // Fields that are switched off keep their text, and values() still collects it.
  const bool hostel = selects_.value(u"hostelRequired"_s) == u"Yes"_s;
  const bool transport = selects_.value(u"transportRequired"_s, u"No"_s) != u"No"_s;
  for (QWidget *w : hostelFields_) w->setEnabled(hostel);
  for (QWidget *w : transportFields_) w->setEnabled(transport);
}

// The first keystroke after an error removes the message. With no error it returns at once, so
// ordinary typing does not redraw the state.
void AdmissionFormScreen::typed() {
  if (error_.isEmpty()) return;
  error_.clear();
  redrawState();
}

// ---- handlers ---------------------------------------------------------------------------------

void AdmissionFormScreen::setSelect(const QString &key, const std::optional<QString> &value) {
  if (value) selects_[key] = *value;
  else selects_.remove(key);
  // Needed because a hostel or transport pick decides which fields are enabled.
  redrawState();
}

QCoro::Task<void> AdmissionFormScreen::chooseClass(QString classId) {
  classId_ = classId;
  // A section belongs to one class, so the old choice has to go before the new list is read.
  sectionId_.reset();
  error_.clear();
  redrawState();
  co_await loadSectionsFor(classId);
}

void AdmissionFormScreen::chooseSection(const std::optional<QString> &sectionId) {
  sectionId_ = sectionId;
  redrawSections();
}

// Reads the sections of a class into classSections_ and redraws the picker before and after. Until
// the read ends, sectionsLoading_ keeps submit() from saving with an incomplete list.
QCoro::Task<void> AdmissionFormScreen::loadSectionsFor(QString classId) {
  if (classId.isEmpty()) {
    classSections_.clear();
    redrawSections();
    co_return;
  }
  sectionsLoading_ = true;
  // The old class's sections are cleared before the request goes out, so they cannot be picked for
  // the new class while it runs.
  classSections_.clear();
  redrawSections();
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer self(this);
  std::vector<Json> list;
  bool failed = false;
  try {
    list = co_await scope->session->api.erp.sectionsOfClass(classId);
  } catch (const std::exception &) {
    failed = true;
  }
  if (!self) co_return;
  // a newer choice of class owns the flag and the list
  if (classId_ != classId) co_return;
  // If the read failed, the sections loaded with the form stand in, so the office can carry on
  // with that list.
  if (failed) list = sectionsOfClassIn(sections_, classId);
  sortByName(list);
  classSections_ = std::move(list);
  sectionsLoading_ = false;
  redrawSections();
}

void AdmissionFormScreen::addAcademicRow() {
  if (!academicBox_) return;
  Academic row;
  auto *box = new QWidget;
  auto *line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  const QStringList captions{u"Course / Class Name (e.g. Class 5)"_s, u"Passing Year (e.g. 2024)"_s,
                             u"Total Marks / Grade (e.g. 88% / A)"_s, u"College / School Name"_s};
  QList<QWidget *> cells;
  for (int i = 0; i < 4; ++i) {
    auto *edit = new QLineEdit;
    // Each row uses the same four object names, so a name identifies a cell only within its own
    // row.
    edit->setObjectName(kFields[i]);
    edit->setPlaceholderText(captions[i]);
    // The spoken name is the caption without its example: "Passing Year (e.g. 2024)" becomes
    // "Passing Year".
    edit->setAccessibleName(captions[i].section(u" ("_s, 0, 0));
    if (i == 1) {
      edit->setInputMethodHints(Qt::ImhDigitsOnly);
      limitLength(edit, 4);
    }
    connect(edit, &QLineEdit::textChanged, this, [this] { typed(); });
    row.fields[size_t(i)] = edit;
    cells << edit;
  }
  line->addWidget(new AdmissionGrid(cells), 1);
  QToolButton *remove = iconButton(KvIcon::trash, Kv::danger, u"Remove row"_s, box);
  // The row is identified by its box and not by an index, so removing another row does not upset
  // this handler.
  connect(remove, &QToolButton::clicked, this, [this, box] { removeAcademicRow(box); });
  line->addWidget(remove, 0, Qt::AlignTop);
  row.row = box;
  academic_.push_back(row);
  academicBox_->layout()->addWidget(box);
  academicEmpty_->hide();
  row.fields[0]->setFocus();
}

void AdmissionFormScreen::removeAcademicRow(QWidget *row) {
  const auto it = std::find_if(academic_.begin(), academic_.end(), [row](const Academic &a) { return a.row == row; });
  if (it == academic_.end()) return;
  // The entry goes first, because dirty() and submit() read the edits through academic_ and must
  // not find a row that is about to be deleted.
  academic_.erase(it);
  row->hide();
  // The click comes from a button inside this row, so the row must not be destroyed until that
  // signal has been handled.
  row->deleteLater();
  academicEmpty_->setVisible(academic_.empty());
}

QCoro::Task<void> AdmissionFormScreen::pickPhoto() {
  QPointer self(this);
  std::optional<QByteArray> bytes = co_await pickPhotoBytes(this);
  // No bytes means nothing was picked, and the photo stays as it was.
  if (!self || !bytes) co_return;
  try {
    // If the picture is refused, the exception comes before the assignment, so an earlier photo is
    // kept.
    photo_ = photoDataUrl(*bytes);
  } catch (const FileRefused &e) {
    showSnack(this, e.message);
    co_return;
  }
  redrawPhoto();
}

QCoro::Task<void> AdmissionFormScreen::pickDocuments() {
  if (documents_.size() >= size_t(kMaxDocuments)) {
    showSnack(this, tooManyDocuments);
    co_return;
  }
  QPointer self(this);
  const QStringList allowed{u"pdf"_s, u"doc"_s, u"docx"_s, u"jpg"_s, u"jpeg"_s};
  std::vector<PickedFile> files;
  std::optional<QString> failure;
  try {
    files = co_await pickFiles(allowed, kMaxDocumentBytes); // one past it comes back unread
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  bool leftOut = false;
  for (const PickedFile &f : files) {
    // A file that was too large to read carries its size in skippedSize and has no content, so the
    // size of bytes alone would let it through as an empty document.
    const qint64 size = f.skippedSize.value_or(f.bytes.size());
    // Exactly 1048576 bytes is still accepted; one more is skipped with a message of its own, and
    // the loop goes on with the other files.
    if (size > kMaxDocumentBytes) {
      showSnack(this, u"Skipped "_s + f.name + u" — over 1MB"_s);
      continue;
    }
    // With 8 attached and 4 more picked, two are added and two are left out, and a single message
    // after the loop says so. An oversized file is dropped earlier and does not count as left out.
    if (documents_.size() >= size_t(kMaxDocuments)) {
      leftOut = true;
      continue;
    }
    const QString type = admissionDocumentType(f.name);
    documents_.push_back({f.name, type, dataUrl(type, f.bytes)});
  }
  if (leftOut) showSnack(this, tooManyDocuments);
  redrawDocuments();
}

// Checks the form, sends the admission and leaves the screen on success. The early returns come
// before saving_ is set, so a refused attempt leaves the form open for editing.
QCoro::Task<void> AdmissionFormScreen::submit() {
  if (saving_ || !save_) co_return;
  // Validation is given the number of sections, and that number is not known until the read has
  // finished.
  if (sectionsLoading_) {
    showSnack(this, u"Still loading this class's sections — one moment."_s);
    co_return;
  }
  if (enquiryId_ && !enquiry_) {
    // saving now would add a second, walk-in row and leave the enquiry unconverted
    error_ = u"The enquiry could not be read, so this admission cannot mark it converted. Go back and open it "
             u"from the admissions register again."_s;
    redrawState();
    showSnack(this, error_);
    co_return;
  }
  // Read once and used for the check, the payload and the sign-in text, so edits made while the
  // request runs do not mix into this admission.
  const AdmissionValues vals = values();
  if (const auto problem = validateAdmission(vals, int(classSections_.size()), Clock::now())) {
    error_ = *problem;
    redrawState();
    showSnack(this, *problem);
    co_return;
  }
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  // From here the buttons are off, dirty() answers no and handleBack() holds the user on the
  // screen. A failure has to reset it; a success keeps it set until the login dialog is closed.
  saving_ = true;
  error_.clear();
  redrawState();

  std::vector<AcademicRow> rows;
  for (const Academic &a : academic_) {
    AcademicRow r;
    // Each row is passed on, including one left blank, with the texts trimmed.
    for (int i = 0; i < 4; ++i) r[kFields[i]] = a.fields[size_t(i)]->text().trimmed();
    rows.push_back(r);
  }
  const Json body = buildAdmissionPayload(vals, rows, documents_, enabled_);
  QPointer self(this);
  // every write of the admission carries its key, so a retry after a lost reply is stored once
  KavrelApi api(onceParts(this, scope->session->client));
  std::optional<QString> failure;
  std::optional<Json> account;
  try {
    // progress_ is a member, so a second submit after a failure hands over the same object the
    // first attempt left behind.
    account = co_await admitStudent(api, vals, body, enquiry_, settings_, progress_);
  } catch (const FormProblem &p) {
    failure = p.message;
  } catch (const ApiError &e) {
    failure = u"Could not admit: "_s + e.message;
  } catch (const std::exception &e) {
    failure = u"Could not admit: "_s + QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // The message is kept in a local until the self check has passed, because error_ and the widgets
  // belong to a screen that may be gone by then.
  if (failure) {
    saving_ = false;
    error_ = *failure;
    redrawState();
    co_return;
  }
  // Reached on success only; a failed attempt returns above without it.
  onceDone(this);
  // An account comes back when a login was created. The dialog is awaited before leaving, since it
  // is a child of this screen and would be destroyed along with it.
  if (account) {
    QString text = u"Sign-in: "_s + vals.value(u"email"_s).trimmed() + u"\nPassword: "_s + textAt(*account, "temp_password");
    if (account->is_object() && account->value("emailed", Json()) == Json(true))
      text += u"\n\nThe credentials were also emailed."_s;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"admissionLogin"_s);
    dialog->setWindowTitle(u"Student admitted — login created"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *col = new QVBoxLayout(dialog);
    col->addWidget(plainLine(u"Student admitted — login created"_s, dialog, Kv::ink, 16, 700));
    col->addWidget(new KvCopyText(text, QString(), dialog));
    auto *done = new QPushButton(u"Done"_s, dialog);
    done->setObjectName(u"done"_s);
    done->setProperty("kind", u"filled"_s);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    col->addWidget(done);
    co_await openAndWait(dialog);
    if (!self) co_return;
  }
  saving_ = false;
  // Set before leave(), so a back request caused by the closing is let through without the
  // question about unsaved details.
  leaving_ = true;
  Q_EMIT admitted(textAt(progress_.student.value_or(Json()), "id"));
  // The window is fetched while this screen is still in it; the message has to appear on what
  // remains after the screen has closed.
  QWidget *below = window();
  leave();
  // a fee that was due and not raised is said beside the admission, or the office believes it billed
  std::optional<QString> feeProblem = progress_.feeProblem;
  // A problem reported by the admission itself takes precedence; the unread settings are mentioned
  // only when there is none.
  if (!feeProblem && settingsFailed_) feeProblem = unreadSettingsProblem();
  if (feeProblem) showSnackFor(below, withFeeProblem(u"Student admitted ✓"_s, *feeProblem), 10000);
  else showSnackFor(below, u"Student admitted ✓"_s, 4000);
}

// Goes back through the navigator when there is something to go back to; a screen standing alone
// is closed instead.
void AdmissionFormScreen::leave() {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator && scope->navigator->canPop(this)) scope->navigator->pop(this);
  else close();
}

// Returns true when it has answered the request itself, with a message or a question, and false
// when nothing stands in the way of leaving. Saving is tested first, because dirty() answers no
// during a save and the screen would otherwise close in the middle of it.
bool AdmissionFormScreen::handleBack() {
  if (saving_) {
    showSnack(this, u"Saving the admission — one moment."_s);
    return true;
  }
  if (leaving_ || !dirty()) return false;
  // Not awaited: the question opens, this method returns true so the screen stays, and
  // confirmLeave() does the leaving later if the user agrees.
  confirmLeave();
  return true;
}

QCoro::Task<void> AdmissionFormScreen::confirmLeave() {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Discard this admission?"_s,
                  .text = u"The details filled in on this form have not been saved. Leaving now loses them."_s,
                  .confirm = u"Discard"_s,
                  .danger = true,
                  .cancel = u"Keep editing"_s};
  const bool discard = co_await confirmDialog(this, ask);
  if (!self || !discard) co_return;
  // Without this, the back handling set off by leave() could find the form still changed and ask a
  // second time.
  leaving_ = true;
  leave();
}

} // namespace kavrel::admissions
