/*
 * Edits one course's outcomes and maps them to programme outcomes and assessment components. On
 * load, fetch gathers programmes, courses and one course record into a single object and present
 * unpacks it; later choices in the pickers go through loadCourses and loadObe instead. A record
 * always enters through apply, which rebuilds the rows, matrix_ and ticks_, and edits change only
 * that local state until a save sends it. The reply to a save is applied as the new record.
 * refreshState works out from record_, the rows and the busy flags what is visible and enabled, so
 * it has to follow every change to them.
 */
#include "features/college/course_outcomes_screen.h"

#include "core/net/api_client.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

// Joins the two ids into one key, which mappingBody splits again at the first colon: "c1:p2" gives
// back c1 and p2. The outcome id must therefore hold no colon, while one in the programme outcome
// id would survive.
QString cellKey(const QString &co, const QString &po) { return co + u":"_s + po; }

// The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would also
// put the border on the label inside the cell.
void styleCell(QFrame *cell, int strength) {
  cell->setStyleSheet(strength > 0 ? u"QFrame#strengthCell{border:1px solid #0A55EB;background:#E7EEFE;border-radius:8px;}"_s
                                   : u"QFrame#strengthCell{border:1px solid #E3EAF8;background:white;border-radius:8px;}"_s);
}

} // namespace

QString courseChoiceLabel(const Json &course) {
  return u"Sem "_s + str(at(course, "semester_no")) + u" · "_s + str(at(course, "code")) + u" "_s + str(at(course, "title"));
}

// Rows are compared by position, so a changed order counts as a difference. Removing one of two
// outcomes and adding another leaves the count at 2, but the ids no longer match. Texts are
// compared untrimmed: a trailing space alone makes the rows differ.
bool outcomesDirty(const std::vector<OutcomeRow> &rows, const Json &saved) {
  const std::vector<Json> list = rowsOf(saved);
  if (rows.size() != list.size()) return true;
  for (size_t i = 0; i < rows.size(); ++i) {
    const OutcomeRow &r = rows[i];
    const Json &s = list[i];
    if (r.id.value_or(QString()) != str(at(s, "id"))) return true;
    if (!r.code || r.code->text() != str(at(s, "code"))) return true;
    if (!r.statement || r.statement->toPlainText() != str(at(s, "statement"))) return true;
    if (r.bloom != strOrNull(at(s, "bloom"))) return true;
  }
  return false;
}

// Zero cells are left out, but a component without ticks is still sent, with an empty list. A
// matrix of c1:p1 = 3 and c1:p2 = 0 with ticks k1 = [] gives one cell of strength 3 and one
// component k1 with no co_ids.
Json mappingBody(const Matrix &matrix, const Ticks &ticks) {
  Json cells = Json::array();
  for (const auto &[key, strength] : matrix)
    if (strength > 0)
      cells.push_back(Json{{"co_id", ss(key.section(u':', 0, 0))}, {"po_id", ss(key.section(u':', 1))}, {"strength", strength}});
  Json components = Json::array();
  for (const auto &[id, cos] : ticks) {
    Json ids = Json::array();
    for (const QString &c : cos) ids.push_back(ss(c));
    components.push_back(Json{{"component_id", ss(id)}, {"co_ids", ids}});
  }
  return Json{{"matrix", cells}, {"components", components}};
}

CourseOutcomesScreen::CourseOutcomesScreen(QWidget *parent) : CollegePage(u"Course Outcomes & Mapping"_s, parent) {
  setObjectName(u"courseOutcomesScreen"_s);
  choices()->addWidget(college_core::lede(
      u"What students should be able to do after each course, how strongly that serves the programme outcomes, and which assessments test it."_s));
  QPointer<CourseOutcomesScreen> self(this);
  // Each call to card puts that card's own layout into box, so whatever belongs to a card must be
  // added, or its layout stored, before the next call.
  QVBoxLayout *box = nullptr;
  QWidget *pickerCard = college_core::card({}, &box);
  pickers_ = box;
  body()->addWidget(pickerCard);
  auto *busy = new QProgressBar;
  // A range of 0 to 0 makes Qt show a moving bar without a percentage.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setMaximumHeight(4);
  busy->setAccessibleName(u"Loading the course"_s);
  busyLine_ = busy;
  body()->addWidget(busy);

  cosCard_ = college_core::card(u"Course outcomes"_s, &box);
  cosCard_->setObjectName(u"courseOutcomesCard"_s);
  rowsNote_ = new Note(u"No outcomes yet."_s);
  box->addWidget(rowsNote_);
  rowsBox_ = new QVBoxLayout;
  rowsBox_->setSpacing(10);
  box->addLayout(rowsBox_);
  auto *buttons = new QHBoxLayout;
  auto *addButton = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 18), u"Outcome"_s);
  addButton->setObjectName(u"addOutcome"_s);
  addButton->setProperty("kind", u"outlined"_s);
  addButton->setAccessibleName(u"Add an outcome"_s);
  connect(addButton, &QPushButton::clicked, this, [self] {
    if (self) self->add();
  });
  buttons->addWidget(addButton);
  buttons->addStretch(1);
  save_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::white)), u"Save"_s);
  save_->setObjectName(u"saveCourseOutcomes"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->saveOutcomes();
  });
  buttons->addWidget(save_);
  box->addLayout(buttons);
  body()->addWidget(cosCard_);

  banner_ = banner(u"Save the course outcomes before mapping them."_s, tone::amber);
  banner_->setObjectName(u"saveFirst"_s);
  body()->addWidget(banner_);

  mappingCard_ = college_core::card(u"Mapping"_s, &box);
  mappingCard_->setObjectName(u"mappingCard"_s);
  mappingBox_ = new QVBoxLayout;
  mappingBox_->setSpacing(8);
  box->addLayout(mappingBox_);
  auto *line = new QHBoxLayout;
  line->addStretch(1);
  saveMap_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::white)), u"Save mapping"_s);
  saveMap_->setObjectName(u"saveMapping"_s);
  saveMap_->setProperty("kind", u"filled"_s);
  connect(saveMap_, &QPushButton::clicked, this, [self] {
    if (self) self->saveMapping();
  });
  line->addWidget(saveMap_);
  box->addLayout(line);
  body()->addWidget(mappingCard_);
  // No record is loaded yet, so this hides the cards, the banner and the busy line until present
  // runs.
  refreshState();
}

bool CourseOutcomesScreen::dirty() const { return outcomesDirty(rows_, saved()); }

// Collects into one object without touching the members; present stores the result. Each early
// return leaves out the keys that were not reached, and present reads meaning from which keys
// exist.
QCoro::Task<Json> CourseOutcomesScreen::fetch() {
  ApiClient *api = reader();
  // Copied before the first wait, so the whole read works from one pair of choices even if the
  // pickers change meanwhile.
  const std::optional<QString> programme = programme_, course = course_;
  Json out = Json::object();
  if (!api) co_return out;
  const std::vector<Json> rows = co_await rowsOr(loadProgrammes(*api), u"Could not load the programmes."_s);
  out["programmes"] = Json(rows);
  // An earlier choice wins; otherwise the first programme is taken. With no programme at all the
  // result holds just the empty programme list.
  const std::optional<QString> p = programme ? programme : rows.empty() ? std::nullopt : std::optional<QString>(str(at(rows.front(), "id")));
  if (!p) co_return out;
  out["programme"] = ss(*p);
  const college_core::ReadOutcome courses =
      co_await college_core::attempt(*api, u"/api/erp/college/courses?programme_id="_s + encodeComponent(*p) + u"&"_s);
  if (courses.failure) {
    out["courses_error"] = ss(failureMessage(courses.failure, u"Could not load the courses."_s));
    co_return out;
  }
  const std::vector<Json> list = rowsOf(courses.value);
  out["courses"] = Json(list);
  // The earlier course is kept only if this programme's list still has it. With courses A and B
  // and an earlier choice of C, the first one, A, is taken.
  std::optional<QString> c;
  for (const Json &row : list)
    if (course && str(at(row, "id")) == *course) c = course;
  if (!c && !list.empty()) c = str(at(list.front(), "id"));
  if (!c) co_return out;
  out["course"] = ss(*c);
  const college_core::ReadOutcome record = co_await college_core::attempt(*api, u"/api/erp/college/obe/courses/"_s + encodeComponent(*c));
  // A failed record read becomes a message beside the courses rather than ending the load, so the
  // pickers still fill and another course can be chosen.
  if (record.failure) out["record_error"] = ss(failureMessage(record.failure, u"Could not load the course outcomes."_s));
  else out["record"] = college_core::mapOf(record.value);
  co_return out;
}

// When the courses could not be read, the courses and record already held stay as they are and the
// message is shown. When they were read, a missing record clears the old one, so the rows never
// belong to a different course than course_.
void CourseOutcomesScreen::present(const Json &data) {
  programmes_ = rowsOf(at(data, "programmes"));
  if (data.contains("programme")) programme_ = str(at(data, "programme"));
  showContent();
  if (data.contains("courses_error")) {
    showSnack(this, str(at(data, "courses_error")));
  } else if (data.contains("programme")) {
    courses_ = rowsOf(at(data, "courses"));
    course_ = data.contains("course") ? std::optional<QString>(str(at(data, "course"))) : std::nullopt;
    if (at(data, "record").is_object()) apply(at(data, "record"));
    else dropRecord();
    if (data.contains("record_error")) showSnack(this, str(at(data, "record_error")));
  }
  drawPickers();
  refreshState();
}

void CourseOutcomesScreen::drawPickers() {
  clearLayout(pickers_);
  QPointer<CourseOutcomesScreen> self(this);
  std::vector<Choice> programmes, courses;
  for (const Json &p : programmes_) programmes.push_back({str(at(p, "id")), str(at(p, "name"))});
  for (const Json &c : courses_) courses.push_back({str(at(c, "id")), courseChoiceLabel(c)});
  // The choice is queued rather than handled at once, because it can lead to drawPickers, which
  // clears this very picker; by then its callback has returned. The pointer is checked again when
  // the queued call runs, as the screen may have closed in between.
  auto *p = new KvPicker({.label = u"Programme"_s, .value = programme_, .choices = programmes, .onChanged = [self](QString id) {
                            if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseProgramme(id); }, Qt::QueuedConnection);
                          },
                          .emptyHint = u"No programmes yet"_s});
  p->setObjectName(u"programmePicker"_s);
  auto *c = new KvPicker({.label = u"Course"_s, .value = course_, .choices = courses, .onChanged = [self](QString id) {
                            if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseCourse(id); }, Qt::QueuedConnection);
                          },
                          .emptyHint = u"No courses yet"_s});
  c->setObjectName(u"coursePicker"_s);
  pickers_->addWidget(p);
  pickers_->addWidget(c);
}

// Choosing the current programme again does nothing, so it causes no new read and unsaved rows
// stay.
void CourseOutcomesScreen::chooseProgramme(const QString &id) {
  if (id.isEmpty() || programme_ == id) return;
  programme_ = id;
  loadCourses();
}

void CourseOutcomesScreen::chooseCourse(const QString &id) {
  if (id.isEmpty() || course_ == id) return;
  course_ = id;
  // the other course's outcomes and mapping are never shown or saved as this one's
  dropRecord();
  refreshState();
  loadObe();
}

// Reads the courses of the chosen programme, settles which course is selected and then hands over
// to loadObe for its record.
QCoro::Task<void> CourseOutcomesScreen::loadCourses() {
  ApiClient *api = reader();
  if (!api || !programme_) co_return;
  const QString programme = *programme_;
  // Both loads draw from the same counter, so starting either one makes older replies stale. If a
  // read waits with ticket 4 and another choice raises ticket_ to 5, the first reply finds 4 != 5
  // and is dropped.
  const quint64 ticket = ++ticket_;
  QPointer<CourseOutcomesScreen> self(this);
  const college_core::ReadOutcome read =
      co_await college_core::attempt(*api, u"/api/erp/college/courses?programme_id="_s + encodeComponent(programme) + u"&"_s);
  // The pointer has to be tested first: ticket_ is a member and may not be read once the screen is
  // gone.
  if (!self || ticket != ticket_) co_return;
  if (read.failure) {
    showSnack(this, failureMessage(read.failure, u"Could not load the courses."_s));
    co_return;
  }
  courses_ = rowsOf(read.value);
  bool kept = false;
  for (const Json &c : courses_)
    if (course_ && str(at(c, "id")) == *course_) kept = true;
  // If the selected course is not in the new list, the first one replaces it, or none when the
  // list is empty. The old record goes with it, before anything is redrawn.
  if (!kept) {
    course_ = courses_.empty() ? std::nullopt : std::optional<QString>(str(at(courses_.front(), "id")));
    dropRecord();
  }
  drawPickers();
  refreshState();
  co_await loadObe();
}

// Reads the record of the selected course. While courseLoading_ is set, refreshState shows the
// busy line and hides the cards, so nothing can be edited that the reply would overwrite.
QCoro::Task<void> CourseOutcomesScreen::loadObe() {
  ApiClient *api = reader();
  if (!api) co_return;
  if (!course_) {
    dropRecord();
    refreshState();
    co_return;
  }
  const QString course = *course_;
  const quint64 ticket = ++ticket_;
  courseLoading_ = true;
  refreshState();
  QPointer<CourseOutcomesScreen> self(this);
  const college_core::ReadOutcome read = co_await college_core::attempt(*api, u"/api/erp/college/obe/courses/"_s + encodeComponent(course));
  if (!self || ticket != ticket_) co_return;
  // After a failed read the record stays empty, which keeps the cards hidden instead of showing
  // rows that were not loaded.
  if (read.failure) {
    dropRecord();
    showSnack(this, failureMessage(read.failure, u"Could not load the course outcomes."_s));
  } else {
    apply(college_core::mapOf(read.value));
  }
  courseLoading_ = false;
  refreshState();
}

// Empties everything that belongs to the current course but leaves the selection and the course
// list alone. A null record_ is what refreshState and add take to mean that nothing is loaded.
void CourseOutcomesScreen::dropRecord() {
  record_ = Json();
  for (OutcomeRow &r : rows_) {
    // deleteLater acts only once control is back in the event loop, so the editor is hidden first
    // to vanish at once.
    r.editor->hide();
    r.editor->deleteLater();
  }
  rows_.clear();
  matrix_.clear();
  ticks_.clear();
  clearLayout(mappingBox_);
}

// Replaces the whole local state, unsaved edits included, with the given record. The argument must
// not be record_ itself, since dropRecord empties that before it is read. Callers run refreshState
// afterwards.
void CourseOutcomesScreen::apply(const Json &record) {
  dropRecord();
  record_ = record;
  for (const Json &o : rowsOf(at(record, "outcomes"))) {
    OutcomeRow row = outcomeRowOf(o);
    // An empty id and an unset one count as the same: outcomesDirty reads the unset one as empty,
    // and saveOutcomes sends neither.
    if (!row.id) row.id = QString();
    appendRow(row, o);
  }
  for (const Json &cell : rowsOf(at(record, "matrix"))) {
    const QString key = cellKey(str(at(cell, "co_id")), str(at(cell, "po_id")));
    const int strength = int(wholeOf(at(cell, "strength")));
    // Keys stay unique in matrix_. If a pair comes twice, the later strength wins in the first
    // one's place: c1:p1 with 2 and then 3 leaves one entry of 3.
    bool found = false;
    for (auto &[k, v] : matrix_)
      if (k == key) v = strength, found = true;
    if (!found) matrix_.emplace_back(key, strength);
  }
  for (const Json &comp : rowsOf(at(record, "components"))) {
    QStringList ids;
    if (at(comp, "co_ids").is_array())
      for (const Json &id : at(comp, "co_ids"))
        if (!ids.contains(str(id))) ids << str(id);
    // Added even when ids is empty, so that mappingBody names every component of the record.
    ticks_.emplace_back(str(at(comp, "id")), ids);
  }
  // Must come after matrix_ and ticks_ are filled, because the controls take their starting values
  // from them.
  drawMapping();
}

int CourseOutcomesScreen::strength(const QString &coId, const QString &poId) const {
  const QString key = cellKey(coId, poId);
  for (const auto &[k, v] : matrix_)
    if (k == key) return v;
  return 0;
}

// A value of 0 is stored rather than erased; the entry keeps its place and mappingBody skips it.
void CourseOutcomesScreen::setStrength(const QString &coId, const QString &poId, int value) {
  const QString key = cellKey(coId, poId);
  for (auto &[k, v] : matrix_)
    if (k == key) {
      v = value;
      return;
    }
  matrix_.emplace_back(key, value);
}

// Unticking the last outcome keeps the component with an empty list, which is how the save tells
// that nothing is ticked any more. Ticking twice adds the outcome once.
void CourseOutcomesScreen::setTick(const QString &componentId, const QString &coId, bool on) {
  for (auto &[id, cos] : ticks_)
    if (id == componentId) {
      if (on && !cos.contains(coId)) cos << coId;
      if (!on) cos.removeAll(coId);
      return;
    }
  if (on) ticks_.emplace_back(componentId, QStringList{coId});
}

// Built from the saved outcomes, not from the rows being edited, because a cell or tick needs the
// id an outcome has in the record. refreshState hides the card while the two differ.
void CourseOutcomesScreen::drawMapping() {
  clearLayout(mappingBox_);
  QPointer<CourseOutcomesScreen> self(this);
  const std::vector<Json> pos = rowsOf(at(record_, "programme_outcomes"));
  const std::vector<Json> cos = rowsOf(saved());
  if (pos.empty()) {
    mappingBox_->addWidget(faint(u"This programme has no outcomes yet. Add them in Programme Outcomes."_s, nullptr, 13));
  } else {
    mappingBox_->addWidget(strong(u"CO-PO matrix"_s, nullptr, 13.5));
    mappingBox_->addWidget(faint(u"3 high, 2 medium, 1 low"_s));
    for (const Json &co : cos) {
      const QString coId = str(at(co, "id"));
      QLabel *head = plainLine(str(at(co, "code")) + u"  "_s + str(at(co, "statement")), nullptr, Kv::ink, 13);
      // Room for two lines of text: a line spacing of 16 gives a limit of 36 pixels.
      head->setMaximumHeight(head->fontMetrics().lineSpacing() * 2 + 4);
      mappingBox_->addWidget(head);
      auto *cells = new QWidget;
      auto *flow = new FlowLayout(cells, 6);
      for (const Json &po : pos) {
        const QString poId = str(at(po, "id"));
        auto *cell = new QFrame;
        cell->setObjectName(u"strengthCell"_s);
        cell->setToolTip(plainToolTip(str(at(po, "statement"))));
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(8, 2, 4, 2);
        row->setSpacing(4);
        row->addWidget(plainLine(str(at(po, "code")), cell, Kv::ink, 12, 700));
        auto *pick = new QComboBox(cell);
        pick->setObjectName(u"strength_"_s + coId + u"_"_s + poId);
        pick->addItems({u" –"_s, u" 1"_s, u" 2"_s, u" 3"_s});
        // The items are ordered so that the index equals the strength, with the dash at 0. The
        // clamp keeps a strength outside 0 to 3 on an existing item.
        pick->setCurrentIndex(std::clamp(strength(coId, poId), 0, 3));
        pick->setAccessibleName(str(at(co, "code")) + u" serves "_s + str(at(po, "code")));
        row->addWidget(pick);
        styleCell(cell, pick->currentIndex());
        // Connected after the index is set, so drawing does not write back to matrix_; that is
        // also why the cell is styled by hand once above.
        connect(pick, &QComboBox::currentIndexChanged, this, [self, coId, poId, cell](int v) {
          if (!self) return;
          // A combo box reports -1 when it has no current item, which is stored as 0.
          self->setStrength(coId, poId, std::max(0, v));
          styleCell(cell, v);
        });
        flow->addWidget(cell);
      }
      mappingBox_->addWidget(cells);
    }
  }
  mappingBox_->addWidget(strong(u"What each assessment tests"_s, nullptr, 13.5));
  const std::vector<Json> comps = rowsOf(at(record_, "components"));
  if (comps.empty()) mappingBox_->addWidget(faint(u"This course has no assessment components yet."_s, nullptr, 13));
  for (const Json &comp : comps) {
    const QString compId = str(at(comp, "id"));
    mappingBox_->addWidget(plainLine(str(at(comp, "name")), nullptr, Kv::ink, 13, 600));
    mappingBox_->addWidget(faint(str(at(comp, "part")) + u" · out of "_s + numText(at(comp, "max_marks"))));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    QStringList on;
    for (const auto &[id, list] : ticks_)
      if (id == compId) on = list;
    for (const Json &co : cos) {
      const QString coId = str(at(co, "id"));
      auto *chip = new QPushButton(str(at(co, "code")));
      chip->setObjectName(u"tick_"_s + compId + u"_"_s + coId);
      chip->setCheckable(true);
      // Set before the signal is connected, so the first state does not count as a click and
      // setTick is not called.
      chip->setChecked(on.contains(coId));
      chip->setProperty("kind", u"chip"_s);
      chip->setAccessibleName(str(at(comp, "name")) + u" tests "_s + str(at(co, "code")));
      connect(chip, &QPushButton::toggled, this, [self, compId, coId](bool checked) {
        if (self) self->setTick(compId, coId, checked);
      });
      flow->addWidget(chip);
    }
    mappingBox_->addWidget(chips);
  }
}

// buildOutcomeEditor works on the local row, so the row is stored only afterwards, once its editor
// exists.
void CourseOutcomesScreen::appendRow(OutcomeRow row, const Json &record) {
  QPointer<CourseOutcomesScreen> self(this);
  buildOutcomeEditor(row, record,
                     {.bloomPicker = true,
                      .hint = u"Students will be able to…"_s,
                      .changed = [self] { if (self) self->refreshState(); },
                      .removed = [self](QWidget *e) { if (self) self->removeRow(e); },
                      .bloomChanged = [self](QWidget *e, std::optional<QString> b) {
                        if (!self) return;
                        // The row is looked up by its editor because rows_ holds a copy of the one
                        // built here, and its position shifts when others are removed.
                        for (OutcomeRow &r : self->rows_)
                          if (r.editor == e) r.bloom = b;
                        self->refreshState();
                      }});
  rowsBox_->addWidget(row.editor);
  rows_.push_back(row);
}

// Does nothing until a record is loaded. The new row gets a suggested code from the row count, so
// three rows lead to CO4, and the extra row makes the screen dirty, which hides the mapping until
// a save.
void CourseOutcomesScreen::add() {
  if (!record_.is_object()) return;
  OutcomeRow row;
  appendRow(OutcomeRow{}, Json{{"code", ss(u"CO"_s + QString::number(rows_.size() + 1))}});
  rows_.back().statement->setFocus();
  refreshState();
}

// The removal is local: the outcome is gone for good only when saveOutcomes sends the list without
// it.
void CourseOutcomesScreen::removeRow(QWidget *editor) {
  dropOutcomeRow(rows_, editor);
  refreshState();
}

// Derives all visibility and button states in one place. The outcomes card and the mapping card
// show only for a loaded record, and the mapping further needs clean rows and at least one saved
// outcome. A loaded course without outcomes thus shows the note and no mapping.
void CourseOutcomesScreen::refreshState() {
  const bool loaded = record_.is_object() && !courseLoading_;
  busyLine_->setVisible(courseLoading_);
  cosCard_->setVisible(loaded);
  rowsNote_->setVisible(rows_.empty());
  const bool isDirty = loaded && dirty();
  banner_->setVisible(isDirty);
  mappingCard_->setVisible(loaded && !isDirty && !rowsOf(saved()).empty());
  const bool anyBad = anyBadOutcome(rows_);
  save_->setText(savingOutcomes_ ? u"Saving…"_s : u"Save"_s);
  save_->setAccessibleName(u"Save the course outcomes"_s);
  save_->setEnabled(loaded && isDirty && !anyBad && !savingOutcomes_);
  saveMap_->setText(savingMap_ ? u"Saving…"_s : u"Save mapping"_s);
  saveMap_->setEnabled(loaded && !savingMap_);
}

QCoro::Task<void> CourseOutcomesScreen::saveOutcomes() {
  // The button state is the guard, so a direct call obeys the same rules as a click: rows loaded,
  // changed, without a bad one, and no save running.
  if (!save_->isEnabled() || !course_) co_return;
  const QString course = *course_;
  Json list = Json::array();
  for (const OutcomeRow &r : rows_) {
    Json o = Json::object();
    // A row without an id is sent without the field, which sets added outcomes apart from existing
    // ones.
    if (r.id && !r.id->isEmpty()) o["id"] = ss(*r.id);
    o["code"] = ss(r.code->text().trimmed());
    o["statement"] = ss(r.statement->toPlainText().trimmed());
    o["bloom"] = r.bloom ? Json(ss(*r.bloom)) : Json();
    list.push_back(std::move(o));
  }
  const Json body{{"outcomes", list}};
  // Set and shown before the wait, so the disabled button stops a second save of the same rows.
  savingOutcomes_ = true;
  refreshState();
  QPointer<CourseOutcomesScreen> self(this);
  const std::optional<Json> reply =
      co_await sendWrite("PUT", u"/api/erp/college/obe/courses/"_s + encodeComponent(course) + u"/outcomes"_s, body, u"Could not save"_s);
  if (!self) co_return;
  if (reply) {
    // Another course may have been chosen during the save; its rows must not be replaced by this
    // reply. The message still appears, as the save did succeed.
    if (course_ == course) apply(college_core::mapOf(*reply));
    showSnack(this, u"Course outcomes saved"_s);
  }
  // Cleared after a failure too. The rows then keep the typed text, and the button comes back for
  // another try.
  savingOutcomes_ = false;
  refreshState();
}

QCoro::Task<void> CourseOutcomesScreen::saveMapping() {
  if (!saveMap_->isEnabled() || !course_) co_return;
  const QString course = *course_;
  // Taken before the wait, so the request holds the matrix and ticks as they were at the click.
  const Json body = mappingBody(matrix_, ticks_);
  savingMap_ = true;
  refreshState();
  QPointer<CourseOutcomesScreen> self(this);
  const std::optional<Json> reply =
      co_await sendWrite("PUT", u"/api/erp/college/obe/courses/"_s + encodeComponent(course) + u"/mapping"_s, body, u"Could not save"_s);
  if (!self) co_return;
  if (reply) {
    // As with the outcomes, the reply is applied only while its course is still selected. Without
    // a reply, matrix_ and ticks_ stay as set.
    if (course_ == course) apply(college_core::mapOf(*reply));
    showSnack(this, u"Mapping saved"_s);
  }
  savingMap_ = false;
  refreshState();
}

} // namespace kavrel::college_extras
