/*
 * Builds the student add and edit form and the student record page, and registers them with the
 * staff pages as screen actions a records list can run. A form fills its fields from an optional
 * row, whose absence means a new student; save() gathers the fields and held choices, checks them,
 * sends one write and closes the page. The record page draws the list's row at once; fetch() then
 * collects the separate reads into one Json object, and present() copies what arrived into the
 * members before draw() rebuilds the cards. Code after a wait in the forms first checks that the
 * screen still exists.
 */
#include "features/superadmin/platform_roll_screens.h"

#include "core/api/erp_api.h"
#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/tenancy/platform_roll.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/cp_kit.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/records/record_actions.h"
#include "features/superadmin/platform_kit.h"
#include "features/superadmin/platform_staff_screens.h"
#include "features/common/date_control.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb kAmber = opaque(0xB45309);

// Turns UTF-16 literals into picker choices, each pair being the stored value and then the label
// shown. An empty value is a legitimate choice, as in the gender picker's "—".
std::vector<Choice> pairsOf(std::initializer_list<std::pair<const char16_t *, const char16_t *>> list) {
  std::vector<Choice> out;
  for (const auto &[value, label] : list) out.push_back({QString::fromUtf16(value), QString::fromUtf16(label)});
  return out;
}

QString guardianName(const Json &g) { return rollNameOf(g); }

// Joins whichever of relation, phone and email are filled in, so a missing one leaves no stray
// dot: phone alone gives just the phone, and nothing at all gives an empty string, for which
// guardiansCard() adds no second line.
QString guardianLine(const Json &g) {
  QStringList parts;
  QString relation = rollText(g, "relation");
  if (!relation.isEmpty()) parts << choiceLabel(relation);
  for (const char *key : {"phone", "email"})
    if (const QString t = rollText(g, key); !t.isEmpty()) parts << t;
  return parts.join(u" · "_s);
}

} // namespace

// The card comes back without a parent, so the caller has to put it in a layout, as draw() does.
// Lines keep the order of the list, and empty values are passed on to factLine() rather than
// dropped.
QWidget *rollSection(const QString &title, const QList<QPair<QString, QString>> &lines) {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  for (const auto &[label, value] : lines) col->addWidget(factLine(label, value));
  auto *card = new KvCard(body, title);
  card->setObjectName(u"rollSection"_s);
  card->setAccessibleName(title);
  return card;
}

// Each link down to the entered school is checked, so a context with no scope or session falls
// back to the row. This matters because the record page calls it from its constructor, before the
// page has been pushed.
QString rollSchoolName(const QWidget *context, const Json &row) {
  if (AppScope *scope = AppScope::of(context); scope && scope->session && scope->session->enteredSchool())
    return scope->session->enteredSchool()->name;
  return rollText(row, "school_name");
}

// An empty user_id is what counts as having no login; the id itself is shown only when there is
// one.
QList<QPair<QString, QString>> portalLines(const Json &row) {
  const QString user = rollText(row, "user_id");
  if (user.isEmpty()) return {{u"Login"_s, u"No login — add them in Members & Access"_s}};
  return {{u"Login"_s, u"Linked"_s}, {u"User id"_s, user}};
}

// The returned edit belongs to the field placed in `col`, so a caller keeps the pointer without
// owning it. The key becomes the object name, and the forms use the same key in edits_.
QLineEdit *rollField(QVBoxLayout *col, const QString &key, const QString &caption, const QString &initial) {
  auto *field = new CpField({.label = caption});
  field->edit()->setObjectName(key);
  field->edit()->setText(initial);
  col->addWidget(field);
  return field->edit();
}

// Installs the screen's one layout, so call it once per screen, after `page` has been filled.
void rollPage(QWidget *screen, const QString &title, QWidget *page) {
  auto *outer = new QVBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = title}, screen));
  // The stretch of 1 gives the scrolled page all the height the app bar leaves.
  outer->addWidget(readableScroll(page, 560), 1);
  QPalette pale = screen->palette();
  pale.setColor(QPalette::Window, QColor(0xF5F8FF));
  screen->setPalette(pale);
  // A plain child widget does not paint its palette's window colour by itself; without this the
  // pale background would not show.
  screen->setAutoFillBackground(true);
}

// ---- the roll's forms ---------------------------------------------------------------------

RollFormScreen::RollFormScreen(std::optional<Json> row, QWidget *parent) : QWidget(parent), row_(std::move(row)) {}

// Call this last from the derived constructor. Enter is connected for the fields already in
// edits_, so one added later would not submit. It also calls the pure virtual submitLabel(), which
// cannot be reached from this base class's own constructor.
void RollFormScreen::finish(QVBoxLayout *col, QWidget *page, const QString &title) {
  error_ = plainLine(QString(), page, Kv::danger, 13, 600);
  error_->setObjectName(u"rollError"_s);
  error_->hide();
  col->addWidget(error_);
  submit_ = new QPushButton(submitLabel(), page);
  submit_->setObjectName(u"rollSubmit"_s);
  submit_->setProperty("kind", u"filled"_s);
  submit_->setAccessibleName(submitLabel());
  QPointer<RollFormScreen> self(this);
  connect(submit_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  // Enter in any field submits, as the button would
  for (QLineEdit *e : std::as_const(edits_))
    connect(e, &QLineEdit::returnPressed, this, [self] {
      // Enter does not pass through the button, so the disabled state that holds back clicks
      // during a save has to be checked here as well.
      if (self && self->submit_->isEnabled()) self->save();
    });
  col->addWidget(submit_);
  col->addStretch(1);
  rollPage(this, title, page);
}

// Visibility in Qt depends on the parents too, so a message set while the screen itself is not
// shown reads as empty here.
QString RollFormScreen::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

// Texts are taken untrimmed. The choices go in last, so a choice with the same key as a text field
// would replace it.
QHash<QString, QString> RollFormScreen::values() const {
  QHash<QString, QString> v;
  for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) v.insert(it.key(), it.value()->text());
  addChoices(v);
  return v;
}

// Runs one write at a time: saving_ is set before the first wait, so a second call during the
// write returns at once. The values are taken up front, so what was checked is exactly what is
// sent, even if a field is edited meanwhile.
QCoro::Task<void> RollFormScreen::save() {
  if (saving_) co_return;
  const RollValues v = values();
  // Checked before anything changes state, so a form with a gap shows its sentence with the button
  // still enabled and no request made.
  if (const std::optional<QString> problem = missing(v)) {
    error_->setText(*problem);
    error_->show();
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  saving_ = true;
  error_->clear();
  error_->hide();
  submit_->setEnabled(false);
  submit_->setText(u"Saving…"_s);
  // The page can be closed while the write runs. The weak pointer tells that after the wait, when
  // `this` may no longer be valid.
  QPointer<RollFormScreen> self(this);
  ErpApi erp(once(this, *client));
  QString failure;
  try {
    co_await send(erp, v);
  } catch (...) {
    // Only the text is kept here; no widget is touched until the screen is known to exist.
    failure = cpErrorText(std::current_exception());
  }
  if (!self) co_return;
  // The button is restored for both outcomes. After a failure the page stays open with the typed
  // values, ready for another try.
  saving_ = false;
  submit_->setEnabled(true);
  submit_->setText(submitLabel());
  if (!failure.isEmpty()) {
    error_->setText(failure);
    error_->show();
    co_return;
  }
  // The message goes first because it needs this screen as its context, and closing the page may
  // take the screen away.
  showSnack(this, doneMessage());
  popPageOf(this);
}

// ---- the student form ---------------------------------------------------------------------

PlatformStudentFormScreen::PlatformStudentFormScreen(std::optional<Json> row, QWidget *parent)
    : RollFormScreen(std::move(row), parent) {
  setObjectName(u"platformStudentForm"_s);
  // A new student reads from an empty object, so the same field code serves both modes and every
  // initial text is empty.
  const Json r = row_.value_or(Json::object());
  gender_ = rollText(r, "gender");
  section_ = rollText(r, "section_id");
  status_ = rollText(r, "status");
  // Covers a new student as well as a row with no status: both start as active.
  if (status_.isEmpty()) status_ = u"active"_s;

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 32);
  col->setSpacing(4);
  // The admission number becomes a field only when adding. When editing, edits_ has no such key,
  // so values() does not carry it and missing() does not ask for it.
  if (adding()) {
    edits_[u"admission_no"_s] = rollField(col, u"admission_no"_s, u"Admission No *"_s, {});
  } else {
    QLabel *locked = plainLine(rollText(r, "admission_no") + u" · admission number cannot be changed"_s, page, Kv::muted, 13);
    locked->setObjectName(u"admissionLocked"_s);
    col->addWidget(locked);
    col->addSpacing(10);
  }
  edits_[u"first_name"_s] = rollField(col, u"first_name"_s, u"First name *"_s, rollText(r, "first_name"));
  edits_[u"last_name"_s] = rollField(col, u"last_name"_s, u"Last name"_s, rollText(r, "last_name"));

  auto *gender = new KvPicker({.label = u"Gender"_s,
                               .value = gender_,
                               .choices = pairsOf({{u"", u"—"}, {u"male", u"Male"}, {u"female", u"Female"}, {u"other", u"Other"}}),
                               .onChanged = [this](QString v) { gender_ = v; },
                               .hint = u"—"_s,
                               .labelAbove = true},
                              page);
  gender->setObjectName(u"genderPicker"_s);
  col->addWidget(gender);
  col->addSpacing(8);

  // a stored value that is not a day is shown as it is, and sent back unchanged unless a day is picked
  const QString storedBirth = rollText(r, "date_of_birth");
  const QDate today = Clock::today();
  // A stored "2012-03-05" parses and becomes the control's value. A stored "unknown" does not: the
  // control gets no day, shows the text as unread, and keptBirth_ holds it for saving.
  const std::optional<QDate> birthDay = parseIsoDate(storedBirth.trimmed());
  // Days run from 1950 to today, so a future birth date is outside the range. With no day set, the
  // calendar is given a start ten years back: in 2025 that is 1 January 2015.
  birth_ = new DateControl({.label = u"Date of birth"_s,
                            .value = birthDay.value_or(QDate()),
                            .unread = birthDay ? QString() : storedBirth,
                            .look = DateLook::box,
                            .first = QDate(1950, 1, 1),
                            .last = today,
                            .opensOn = QDate(today.year() - 10, 1, 1),
                            .iconAtEnd = true},
                           page);
  birth_->setObjectName(u"date_of_birth"_s);
  // Empty whenever the stored value was a real day, so clearing that day sends an empty date
  // instead of bringing the old one back.
  keptBirth_ = birthDay ? QString() : storedBirth;
  col->addWidget(birth_);
  col->addSpacing(8);
  edits_[u"roll_no"_s] = rollField(col, u"roll_no"_s, u"Roll No"_s, rollText(r, "roll_no"));

  // The section picker has a layout of its own so that it can be replaced in place once the
  // sections are read, without disturbing the fields around it.
  sectionBox_ = new QVBoxLayout;
  sectionBox_->setContentsMargins(0, 0, 0, 8);
  col->addLayout(sectionBox_);
  placeSectionPicker();

  // A new student gets no status picker; the form's values then carry the "active" set above. An
  // empty pick is also turned back into "active", so status_ is not left empty.
  if (!adding()) {
    auto *status = new KvPicker({.label = u"Status"_s,
                                 .value = status_,
                                 .choices = pairsOf({{u"active", u"Active"},
                                                     {u"inactive", u"Inactive"},
                                                     {u"graduated", u"Graduated"},
                                                     {u"transferred", u"Transferred"}}),
                                 .onChanged = [this](QString v) { status_ = v.isEmpty() ? u"active"_s : v; },
                                 .hint = u"Active"_s,
                                 .labelAbove = true},
                                page);
    status->setObjectName(u"statusPicker"_s);
    col->addWidget(status);
    col->addSpacing(8);
  }
  finish(col, page, adding() ? u"Add student"_s : u"Edit student"_s);
}

// Show events come again each time the page is hidden and shown, so started_ keeps the sections to
// one read. Waiting for the first show also means the session client is looked up from a screen
// already in place, not from the constructor.
void PlatformStudentFormScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  // The task is not awaited: a QCoro task starts running when called and goes on after its handle
  // is dropped.
  loadSections();
}

QString PlatformStudentFormScreen::submitLabel() const { return adding() ? u"Create student"_s : u"Save changes"_s; }
QString PlatformStudentFormScreen::doneMessage() const { return adding() ? u"Student added"_s : u"Student updated"_s; }

// Adds what the text fields do not hold. A valid day is sent in ISO form; otherwise the kept text
// goes out, so "unknown" is still "unknown" after an edit that leaves the date alone.
void PlatformStudentFormScreen::addChoices(QHash<QString, QString> &v) const {
  v.insert(u"date_of_birth"_s, birth_->value().isValid() ? birth_->isoValue() : keptBirth_);
  v.insert(u"gender"_s, gender_);
  v.insert(u"section_id"_s, section_);
  v.insert(u"status"_s, status_);
}

// Spaces alone count as empty. Adding with a first name but an admission number of "  " gives the
// two-field sentence, while editing needs just the first name.
std::optional<QString> PlatformStudentFormScreen::missing(const QHash<QString, QString> &v) const {
  if (!v.value(u"first_name"_s).trimmed().isEmpty() && !(adding() && v.value(u"admission_no"_s).trimmed().isEmpty()))
    return std::nullopt;
  return adding() ? u"Admission No and first name are required."_s : u"First name is required."_s;
}

// `v` is taken by value so the coroutine owns it across its waits. `erp` is a reference and must
// outlive the call, which holds because save() keeps it in its own frame while awaiting.
QCoro::Task<void> PlatformStudentFormScreen::send(ErpApi &erp, QHash<QString, QString> v) {
  if (adding()) {
    const std::optional<QString> source = u"platform"_s;
    Json body = studentCreateBody(v);
    co_await erp.createStudent(std::move(body), source);
  } else {
    // Reading *row_ is valid here because adding() is false exactly when a row was given.
    const QString id = fieldText(*row_, "id");
    Json body = studentUpdateBody(v);
    co_await erp.updateStudent(id, std::move(body));
  }
}

// Fills the section picker after the page is up. The stored section_ is not touched, so when the
// read fails, a save that leaves the picker alone still sends the student's present section.
QCoro::Task<void> PlatformStudentFormScreen::loadSections() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<PlatformStudentFormScreen> self(this);
  ErpApi erp(*client);
  std::vector<std::pair<QString, QString>> choices;
  try {
    // Both calls are made before either is awaited, so the two reads overlap instead of running
    // one after the other. The class names are needed to label the sections.
    auto sectionsRead = erp.sections();
    auto classesRead = erp.classes();
    const ErpApi::List sections = co_await std::move(sectionsRead);
    const ErpApi::List classes = co_await std::move(classesRead);
    const QHash<QString, QString> names = classNameMap(classes);
    for (const Json &s : sections)
      if (s.is_object()) choices.emplace_back(fieldText(s, "id"), sectionLabel(s, names));
  } catch (...) {
    choices.clear(); // only "Unassigned" is offered
  }
  if (!self) co_return;
  sections_ = std::move(choices);
  placeSectionPicker();
}

// Runs first from the constructor, with no sections yet, and again after the read. The old picker
// is cleared before the new one is added, and the new one starts from section_, so a choice made
// in between is carried over.
void PlatformStudentFormScreen::placeSectionPicker() {
  clearLayout(sectionBox_);
  // The empty id stands for no section and comes first, so a student can be taken out of a
  // section.
  std::vector<Choice> choices{{QString(), u"Unassigned"_s}};
  for (const auto &[id, label] : sections_) choices.push_back({id, label});
  auto *picker = new KvPicker({.label = u"Section"_s,
                               .value = section_,
                               .choices = choices,
                               .onChanged = [this](QString v) { section_ = v; },
                               .hint = u"Unassigned"_s,
                               .labelAbove = true});
  picker->setObjectName(u"sectionPicker"_s);
  sectionBox_->addWidget(picker);
}

// ---- the student record -------------------------------------------------------------------

PlatformStudentDetailScreen::PlatformStudentDetailScreen(Json row, QWidget *parent)
    : LoadingScreen(parent), s_(std::move(row)) {
  setObjectName(u"platformStudentDetail"_s);
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(12, 12, 12, 32);
  column_->setSpacing(0);
  const QString name = rollNameOf(s_);
  setHeader(new KvAppBar({.title = name.isEmpty() ? u"Student"_s : name}, this));
  setContent(readableScroll(page, 560));
  QPalette pale = palette();
  pale.setColor(QPalette::Window, QColor(0xF5F8FF));
  setPalette(pale);
  setAutoFillBackground(true);
  draw(); // the list's row while the record is read
}

// Each step follows the one before, whatever it gave; every part says how it went.
QCoro::Task<Json> PlatformStudentDetailScreen::fetch() {
  // Looked up before the separate steps, because without a client none of them can run. This throw
  // is outside their try blocks and so fails the whole read.
  ApiClient *base = sessionClientOf(this);
  if (!base) throw std::runtime_error("Not signed in.");
  ApiClient &client = freshRead() ? base->fresh() : *base;
  // Works on a copy, leaving s_ to present(). Later steps use the newly read record if it came,
  // else the list's row, so a failed first step still lets the placement be worked out.
  Json s = s_;
  const QString id = fieldText(s, "id");
  ErpApi erp(client);
  // A key left out means "not read", and present() then keeps what it had. So each step writes its
  // key only once it has a result or an error to tell.
  Json out = Json::object();
  try {
    Json fresh = co_await erp.student(id);
    if (fresh.is_object()) {
      // Copied before the next line moves `fresh` away; the other order would leave `s` without
      // the record.
      s = fresh;
      out["student"] = std::move(fresh);
    }
  } catch (...) {
    out["studentFailed"] = true;
  }
  try {
    const QString path = u"/api/erp/students/"_s + shapes::idPart(id) + u"/guardians"_s;
    const Json reply = co_await client.get(path);
    // Entries that are not objects are dropped, so the count in the card's title matches the
    // guardians drawn.
    Json list = Json::array();
    if (reply.is_array())
      for (const Json &g : reply)
        if (g.is_object()) list.push_back(g);
    out["guardians"] = std::move(list);
  } catch (...) {
    out["guardiansError"] = ss(cpErrorText(std::current_exception()));
  }
  try {
    // All three reads are started before the first wait, so they overlap. They share one try
    // block: if any fails, neither label is written.
    auto sectionsRead = erp.sections();
    auto classesRead = erp.classes();
    auto yearsRead = erp.academicYears();
    const ErpApi::List sections = co_await std::move(sectionsRead);
    const ErpApi::List classes = co_await std::move(classesRead);
    const ErpApi::List years = co_await std::move(yearsRead);
    const QString sectionId = fieldText(s, "section_id");
    const auto section = std::find_if(sections.begin(), sections.end(),
                                      [&](const Json &x) { return x.is_object() && fieldText(x, "id") == sectionId; });
    // A section id with no match gives an empty placement, which draw() shows as "—" as long as
    // the record still has a section_id.
    out["placement"] = ss(section == sections.end() ? QString() : sectionLabel(*section, classNameMap(classes)));
    const QString yearId = fieldText(s, "academic_year_id");
    const auto year =
        std::find_if(years.begin(), years.end(), [&](const Json &x) { return x.is_object() && fieldText(x, "id") == yearId; });
    // An unmatched year falls back to the raw id, so the line still shows which year the record
    // points to.
    out["year"] = ss(year == years.end() ? rollText(s, "academic_year_id") : fieldText(*year, "name"));
  } catch (...) {
    // the labels stay as they were
  }
  co_return out;
}

// Takes over only the parts that were read. refreshFailed_ is set anew each time, so a good read
// removes the hint left by a failed one.
void PlatformStudentDetailScreen::present(const Json &data) {
  refreshFailed_ = data.value("studentFailed", false);
  if (data.contains("student")) s_ = data["student"];
  if (const auto it = data.find("guardians"); it != data.end()) {
    guardians_ = std::vector<Json>(it->begin(), it->end());
    // A successful read has to clear the earlier error, because guardiansCard() tests the error
    // first and would go on showing it.
    guardiansError_.reset();
  }
  if (data.contains("guardiansError")) guardiansError_ = fieldText(data, "guardiansError");
  if (data.contains("placement")) placement_ = fieldText(data, "placement");
  if (data.contains("year")) year_ = fieldText(data, "year");
  draw();
}

// The order of the tests matters: an error, then not yet read, then read but empty, then the rows.
// An unset guardians_ means no answer yet, while an empty list means the student has none.
QWidget *PlatformStudentDetailScreen::guardiansCard() const {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  if (guardiansError_) {
    QLabel *error = plainLine(*guardiansError_, body, kAmber, 13);
    error->setObjectName(u"guardiansError"_s);
    col->addWidget(error);
  } else if (!guardians_) {
    auto *bar = new QProgressBar(body);
    // A range of 0 to 0 makes Qt draw a busy bar with no percentage, since the read gives no
    // progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(3);
    bar->setAccessibleName(u"Reading the guardians"_s);
    col->addWidget(bar);
  } else if (guardians_->empty()) {
    col->addWidget(plainLine(u"None linked"_s, body, Kv::muted, 13));
  } else {
    for (const Json &g : *guardians_) {
      auto *line = new QHBoxLayout;
      line->setSpacing(10);
      auto *icon = new QLabel(body);
      icon->setPixmap(kvKeyPixmap(u"users-round"_s, QColor(0x4B5A75), 20));
      line->addWidget(icon, 0, Qt::AlignTop);
      auto *who = new QVBoxLayout;
      who->setSpacing(2);
      who->addWidget(plainLine(guardianName(g), body, Kv::ink, 13.5, 600));
      if (const QString facts = guardianLine(g); !facts.isEmpty())
        who->addWidget(plainLine(breakableAddress(facts), body, Kv::muted, 12));
      line->addLayout(who, 1);
      col->addLayout(line);
    }
  }
  QString title = u"Guardians"_s;
  // Two guardians give "Guardians (2)"; an empty or unread list leaves the title bare.
  if (guardians_ && !guardians_->empty()) title += u" ("_s + QString::number(guardians_->size()) + u")"_s;
  auto *card = new KvCard(body, title);
  card->setObjectName(u"guardiansCard"_s);
  return card;
}

// Rebuilds the whole column from the members on each call, so it can run in the constructor and
// after every read. Widgets made here must not be kept in members, as the next call clears them.
void PlatformStudentDetailScreen::draw() {
  clearLayout(column_);
  if (refreshFailed_)
    column_->addWidget(new PlatformHint(u"Could not refresh this record — showing the version from the list."_s, KvIcon::cloudOff));
  const QString birth = rollText(s_, "date_of_birth");
  column_->addWidget(rollSection(u"Identity"_s, {{u"Admission no"_s, rollText(s_, "admission_no")},
                                                 {u"Full name"_s, rollNameOf(s_)},
                                                 {u"Gender"_s, platformTitleCase(rollText(s_, "gender"))},
                                                 {u"Date of birth"_s, birth.isEmpty() ? QString() : birth + ageSuffix(birth, Clock::today())},
                                                 {u"Status"_s, platformTitleCase(rollText(s_, "status"))}}));
  // "Unassigned" is said only when there is neither a label nor a section_id. A row with a
  // section_id whose label is not read yet shows "—" instead, so a placed student is not called
  // unassigned meanwhile.
  const bool placed = !placement_.isEmpty() || !rollText(s_, "section_id").isEmpty();
  column_->addWidget(rollSection(u"Placement"_s, {{u"School"_s, rollSchoolName(this, s_)},
                                                  {u"Class & section"_s, placed ? placement_ : u"Unassigned"_s},
                                                  {u"Roll no"_s, rollText(s_, "roll_no")},
                                                  {u"Academic year"_s, year_}}));
  column_->addWidget(rollSection(u"Portal access"_s, portalLines(s_)));
  column_->addWidget(guardiansCard());
  column_->addWidget(rollSection(u"Additional details"_s, profileRows(s_)));
  // Any one of these four fields brings up the card. attendance_from is shown in it but does not
  // count, so that field alone leaves the card out.
  bool imported = false;
  for (const char *key : {"legacy_id", "source_system", "migration_batch_id", "orig_admission_date"})
    imported = imported || !rollText(s_, key).isEmpty();
  if (imported)
    column_->addWidget(rollSection(u"Imported record"_s, {{u"Source system"_s, rollText(s_, "source_system")},
                                                          {u"Legacy id"_s, rollText(s_, "legacy_id")},
                                                          {u"Original admission date"_s, rollText(s_, "orig_admission_date")},
                                                          {u"Attendance tracked from"_s, rollText(s_, "attendance_from")},
                                                          {u"Migration batch"_s, rollText(s_, "migration_batch_id")}}));
  column_->addStretch(1);
}

// ---- the dataset's pieces -----------------------------------------------------------------

namespace {

// The page opened from the list; the list reads again once it is gone.
records::ScreenAction opens(std::function<QWidget *(Json row)> build) {
  // The captured `build` lives in the lambda object, not in the coroutine's frame, so it is used
  // before the first wait; after it nothing captured is touched.
  return [build = std::move(build)](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
    auto wait = pushPageAndWait(context, build(std::move(row)));
    co_await std::move(wait);
  };
}

} // namespace

// Registers the builders by name; a page is made only when its action runs. The create actions
// ignore the row they are given and build the form without one, which is what puts it in adding
// mode, while the edit and detail actions hand the row over.
void provideRollScreens() {
  records::provideScreenAction(u"platformStudentCreate"_s, opens([](Json) { return new PlatformStudentFormScreen; }));
  records::provideScreenAction(u"_studentEdit"_s, opens([](Json row) { return new PlatformStudentFormScreen(std::move(row)); }));
  records::provideScreenAction(u"_studentDetail"_s, opens([](Json row) { return new PlatformStudentDetailScreen(std::move(row)); }));
  records::provideScreenAction(u"platformStaffCreate"_s, opens([](Json) { return new PlatformStaffFormScreen; }));
  records::provideScreenAction(u"_staffEdit"_s, opens([](Json row) { return new PlatformStaffFormScreen(std::move(row)); }));
  records::provideScreenAction(u"_staffDetail"_s, opens([](Json row) { return new PlatformStaffDetailScreen(std::move(row)); }));
}

} // namespace kavrel::superadmin
