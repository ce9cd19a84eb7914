/*
 * Builds a form from a list of field descriptions and turns what the user enters into one JSON
 * object. The shared store is values_: controls are filled from it and write back to it, and
 * validation and conversion read it instead of the widgets. The constructor seeds values_, builds
 * the controls and then starts loading choices, in that order, because each step needs the one
 * before. Changing a field through setValue fetches the choices that depend on it again. Work that
 * resumes after a wait checks that the sheet still exists before touching it.
 */
#include "features/records/record_form_sheet.h"

#include "core/api/kavrel_api.h"
#include "core/finance/money_text.h"
#include "core/net/api_error.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/name_rules.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/kv_picker.h"
#include "features/records/record_image_input.h"
#include "features/records/record_values.h"
#include "platform/dialog_wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace kavrel::records {

namespace {

// Prefix of a source whose choices depend on another field: the rest of the string is that field's
// key, so "sectionsIn:class" loads the sections for the current value of the field "class".
const QString kSectionsIn = u"sectionsIn:"_s;

// A type outside this list falls back to plain text, so a field with an unfamiliar type still gets
// an editable control and is checked and converted as text.
QString typeOf(const RecordField &f) {
  static const QStringList known{u"text"_s,     u"number"_s, u"textarea"_s, u"select"_s, u"multiselect"_s, u"checkbox"_s,
                                 u"date"_s,     u"time"_s,   u"today"_s,    u"now"_s,    u"image"_s,       u"imageFile"_s};
  return known.contains(f.type) ? f.type : u"text"_s;
}

// A configured initial value wins over the type's own empty value. Fields that are neither
// checkbox nor multiselect start as null, which textForm shows as an empty string.
Json typeDefault(const RecordField &f) {
  if (f.initial) return *f.initial;
  if (f.type == u"checkbox") return false;
  if (f.type == u"multiselect") return Json::array();
  return nullptr;
}

QString textForm(const Json &v) { return v.is_null() ? QString() : textOf(v); }

QString starred(const RecordField &f) { return f.required ? f.label + u" *"_s : f.label; }

QString bound(int n) { return QString::number(n); }

// Numbers as the form sends them: a whole number when the text reads as one.
Json numberValue(const Json &v) {
  // A value that is already a JSON number keeps its exact form; only text goes through parsing.
  if (v.is_number()) return v;
  const QString t = textForm(v).trimmed();
  bool whole = false;
  const qlonglong n = t.toLongLong(&whole);
  // "12" is sent as the integer 12, while "12.5" fails the whole-number parse and goes on to
  // readNumber as a double.
  if (whole) return n;
  if (const std::optional<double> d = readNumber(t)) return *d;
  // Empty or unreadable text becomes 0, so an optional number left blank is sent as 0 and not as
  // null.
  return 0;
}

} // namespace

// Only data makes this an edit form, with the "Edit" title and "Save changes" button; prefill
// fills the controls of a form that still adds. The base class is initialized before config_, so
// it reads config before that is moved from.
RecordFormSheet::RecordFormSheet(RecordModuleConfig config, std::optional<Json> data, std::optional<Json> prefill,
                                 QWidget *parent)
    : FormSheet(data ? u"Edit "_s + config.title : config.addLabel, data ? u"Save changes"_s : u"Submit"_s, parent),
      config_(std::move(config)), editing_(data.has_value()) {
  setObjectName(u"recordFormSheet"_s);
  // An existing record takes precedence, and prefill is ignored when both are given.
  const std::optional<Json> record = data ? data : prefill;
  for (const RecordField &f : config_.fields) {
    Json v = typeDefault(f);
    if (record && record->is_object()) {
      const auto at = record->find(ss(f.key));
      // A key that is absent or null in the record takes legacyValue when the field has one, else
      // the type default. Without any record legacyValue is not used, so a blank new form starts
      // from typeDefault alone.
      if (at != record->end() && !at->is_null()) v = *at;
      else if (f.legacyValue) v = *f.legacyValue;
    }
    values_[ss(f.key)] = v;
  }
  for (const RecordField &f : config_.fields)
    if (typeOf(f) == u"imageFile" && !f.imageKey.isEmpty()) {
      // The picture's data sits under a second key beside the file name, so the loop above does
      // not seed it by way of this field. Missing and null both become an empty string.
      Json v = record && record->is_object() ? record->value(ss(f.imageKey), Json("")) : Json("");
      values_[ss(f.imageKey)] = v.is_null() ? Json("") : v;
    }
  // Must come after both loops, because the controls take their first contents from values_.
  build();
}

// Wraps each control in a column with two hidden labels below it: one for a failed load of its
// choices and one for its validation problem. They are separate so that showing or clearing one
// leaves the other alone.
void RecordFormSheet::build() {
  progress_ = new QProgressBar;
  progress_->setObjectName(u"optionsLoading"_s);
  // A range of 0 to 0 puts the bar in its busy state, since the loading has no measurable
  // progress.
  progress_->setRange(0, 0);
  progress_->setMaximumHeight(3);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(u"Loading choices"_s);
  progress_->hide();
  addWidget(progress_);
  for (const RecordField &f : config_.fields) {
    const QString type = typeOf(f);
    // These fields get no control; converted() stamps them from the clock. Code that looks them up
    // in controls_ therefore gets an empty Control and has to test its pointers.
    if (type == u"today" || type == u"now") continue;
    Control c;
    QWidget *control = controlFor(f, c);
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(control);
    c.sourceNote = plainLabel({}, box);
    c.sourceNote->setObjectName(u"sourceNote:"_s + f.key);
    c.sourceNote->setWordWrap(true);
    setTextColor(c.sourceNote, Kv::danger);
    c.sourceNote->hide();
    col->addWidget(c.sourceNote);
    c.error = plainLabel({}, box);
    c.error->setObjectName(u"error:"_s + f.key);
    c.error->setWordWrap(true);
    setTextColor(c.error, Kv::danger);
    c.error->hide();
    col->addWidget(c.error);
    // Replaces the partial entry that controlFor stored for select and multiselect fields, now
    // that the two message labels exist.
    controls_.insert(f.key, c);
    const QString key = f.key;
    // The reader returns the stored value and not the widget's text, so a control that fails to
    // write to values_ would have its edits ignored.
    addField(key, box, [this, key] { return values_.value(ss(key), Json()); });
  }
  // Started without being awaited, so the form is usable while choices arrive. It has to follow
  // the loop, because loadSource finds the widgets to refill through controls_.
  loadOptions();
}

// Creates the widget for one field and records in c the parts that later updates need. The caller
// adds the message labels and stores the finished Control.
QWidget *RecordFormSheet::controlFor(const RecordField &f, Control &c) {
  const QString type = typeOf(f);
  const Json v = values_.value(ss(f.key), Json());
  const QString key = f.key;
  if (type == u"checkbox") {
    auto *row = new QWidget;
    row->setObjectName(u"field:"_s + key);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(row);
    box->setObjectName(key);
    // Only a boolean true ticks the box; a string or number in the record leaves it clear, as
    // converted() does when it sends the value.
    box->setChecked(v.is_boolean() && v.get<bool>());
    box->setAccessibleName(f.label);
    line->addWidget(box);
    line->addWidget(starredLabel(f.label, f.required, row), 1);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setValue(key, on); });
    c.edit = box;
    return row;
  }
  if (type == u"multiselect") {
    auto *col = new QWidget;
    col->setObjectName(u"field:"_s + key);
    auto *box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    box->addWidget(starredLabel(f.label, f.required, col));
    c.nothing = plainLabel(u"Nothing to choose from yet."_s, col);
    c.nothing->setObjectName(u"nothing:"_s + key);
    setTextColor(c.nothing, Kv::muted);
    box->addWidget(c.nothing);
    c.chips = new QWidget(col);
    c.chips->setObjectName(key);
    new FlowLayout(c.chips, 6);
    box->addWidget(c.chips);
    c.picked = plainLabel({}, col);
    c.picked->setObjectName(u"picked:"_s + key);
    c.picked->setWordWrap(true);
    box->addWidget(c.picked);
    // Stored early because refillChips looks the control up by key and returns at once when there
    // is no entry. The same holds for the select below.
    controls_.insert(key, c);
    refillChips(f);
    c = controls_.value(key);
    return col;
  }
  if (type == u"select") {
    auto *combo = new KvComboBox;
    combo->setObjectName(key);
    combo->setPlaceholderText(f.hint.isEmpty() ? u"Select…"_s : f.hint);
    c.select = combo;
    controls_.insert(key, c);
    refillSelect(f);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so refilling
    // the list does not write back to values_. The item data holds the raw choice, which can
    // differ from the label shown.
    connect(combo, &QComboBox::activated, this, [this, key, combo](int i) {
      setValue(key, ss(combo->itemData(i).toString()));
    });
    return new FieldLabel(starred(f), combo);
  }
  if (type == u"image") {
    auto *w = new RecordImageInput(f, textForm(v), [this, key](QString url) { setValue(key, ss(url)); });
    c.edit = w;
    return w;
  }
  if (type == u"imageFile") {
    const QString imageKey = f.imageKey;
    auto *w = new RecordInlineImageInput(f, textForm(v), textForm(values_.value(ss(imageKey), Json(""))),
                                         [this, key, imageKey](QString name, QString data) {
                                           // Name and data are written together, so that values_
                                           // does not pair a new name with an old picture.
                                           values_[ss(key)] = ss(name);
                                           if (!imageKey.isEmpty()) values_[ss(imageKey)] = ss(data);
                                         });
    c.edit = w;
    return w;
  }
  if (type == u"date" || type == u"time") {
    auto *edit = new QLineEdit(textForm(v));
    edit->setObjectName(key);
    setPickerField(edit);
    edit->setPlaceholderText(type == u"date" ? u"Pick a date"_s : u"Pick a time"_s);
    auto *open = edit->addAction(kvKeyIcon(type == u"date" ? u"calendar"_s : u"clock"_s, kvColor(Kv::muted)),
                                 QLineEdit::TrailingPosition);
    open->setToolTip(type == u"date" ? u"Choose date"_s : u"Choose time"_s);
    const RecordField field = f;
    // The calendar or clock icon and the Return key both open the picker, and the picked value
    // comes back through setValue, which also updates this text.
    connect(open, &QAction::triggered, this, [this, field] { pickDateOrTime(field); });
    connect(edit, &QLineEdit::returnPressed, this, [this, field] { pickDateOrTime(field); });
    c.edit = edit;
    return new FieldLabel(starred(f), edit);
  }
  if (type == u"textarea") {
    auto *edit = new QPlainTextEdit(textForm(v));
    edit->setObjectName(key);
    edit->setPlaceholderText(f.hint);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * 3 + 16);
    // Written straight to values_ on each change; setValue would add nothing here, because it only
    // echoes text into a QLineEdit.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, key, edit] { values_[ss(key)] = ss(edit->toPlainText()); });
    c.edit = edit;
    return new FieldLabel(starred(f), edit);
  }
  auto *edit = new QLineEdit(textForm(v));
  edit->setObjectName(key);
  edit->setPlaceholderText(f.hint);
  // This only suggests a layout to on-screen keyboards and does not restrict what can be typed;
  // fieldProblem is what rejects text that is not a number.
  if (type == u"number") edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The textEdited signal is not emitted by setText, so the echo in setValue does not come back
  // through this handler.
  connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &t) { values_[ss(key)] = ss(t); });
  c.edit = edit;
  return new FieldLabel(starred(f), edit);
}

// A field with a source ignores its fixed options, and its list is empty until loadSource has
// stored a result.
QStringList RecordFormSheet::choicesOf(const RecordField &f) const {
  return f.source.isEmpty() ? f.options : options_.value(f.key);
}

// Rebuilds the list from the current choices and selects the stored value again without changing
// it. Fields without a select are skipped, which lets loadSource call both refill methods for any
// field.
void RecordFormSheet::refillSelect(const RecordField &f) {
  auto it = controls_.find(f.key);
  if (it == controls_.end() || !it->select) return;
  QComboBox *combo = it->select;
  const QStringList choices = choicesOf(f);
  const QString value = textForm(values_.value(ss(f.key), Json()));
  combo->clear();
  for (const QString &choice : choices) {
    // optionLabels maps a raw choice to its display text, and a choice without an entry there
    // shows as itself.
    const Json label = f.optionLabels.is_object() ? f.optionLabels.value(ss(choice), Json(ss(choice))) : Json(ss(choice));
    combo->addItem(textOf(label), choice);
  }
  qsizetype shown = choices.indexOf(value);
  // Records may hold only the part before the separator, as converted() sends for "live:" sources.
  // A stored "A12" then selects "A12 · North", while values_ keeps "A12".
  if (shown < 0 && !value.isEmpty())
    for (qsizetype i = 0; i < choices.size(); ++i)
      if (choices[i].startsWith(value + u" · "_s)) {
        shown = i;
        break;
      }
  // a stored value the list lacks is shown as its current choice, never as a blank
  if (shown < 0 && !value.isEmpty()) {
    combo->addItem(value, value);
    shown = combo->count() - 1;
  }
  // With no stored value shown is normally -1, which clears the selection so that the placeholder
  // appears.
  combo->setCurrentIndex(int(shown));
}

// Recreates the chips from the current choices and the stored picks. It runs once while the
// control is built and again when a load finishes.
void RecordFormSheet::refillChips(const RecordField &f) {
  auto it = controls_.find(f.key);
  if (it == controls_.end() || !it->chips) return;
  Control &c = *it;
  QLayout *flow = c.chips->layout();
  // takeAt hands over the layout item but not its widget, so both have to be released, the chip
  // through the event loop.
  while (QLayoutItem *item = flow->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const QStringList picks = recordPicks(values_.value(ss(f.key), Json::array()));
  QStringList choices = choicesOf(f);
  // Stored picks that the list lacks are added at the end, so the user can still see them and
  // untick them.
  for (const QString &p : picks)
    if (!choices.contains(p)) choices << p;
  // Asks choicesOf again rather than using the extended list, so the note also appears when the
  // only chips are stored picks.
  c.nothing->setVisible(choicesOf(f).isEmpty());
  const QString key = f.key;
  for (const QString &choice : choices) {
    auto *chip = new QPushButton(choice, c.chips);
    chip->setObjectName(u"chip"_s);
    chip->setProperty("kind", u"chip"_s);
    chip->setCheckable(true);
    // Set before the toggled handler is connected, so that restoring the picks does not append
    // them to values_ a second time.
    chip->setChecked(picks.contains(choice));
    chip->setAccessibleName(choice);
    flow->addWidget(chip);
    connect(chip, &QPushButton::toggled, this, [this, key, choice](bool on) {
      // Read afresh on each toggle, because other chips may have changed the list since this one
      // was made. With A picked, ticking C gives A, C, and then unticking A leaves C.
      QStringList now = recordPicks(values_.value(ss(key), Json::array()));
      if (on) now << choice;
      else now.removeAll(choice);
      Json list = Json::array();
      for (const QString &p : now) list.push_back(ss(p));
      values_[ss(key)] = list;
      const Control ctl = controls_.value(key);
      if (ctl.picked) {
        ctl.picked->setText(now.isEmpty() ? QString() : QString::number(now.size()) + u" picked: "_s + now.join(u", "_s));
        ctl.picked->setVisible(!now.isEmpty());
      }
    });
  }
  c.picked->setText(picks.isEmpty() ? QString() : QString::number(picks.size()) + u" picked: "_s + picks.join(u", "_s));
  c.picked->setVisible(!picks.isEmpty());
}

// Stores a value, echoes it into the control when that is a line edit, and reloads dependent
// choices. The store comes first because loadSource reads the parent's value from values_.
void RecordFormSheet::setValue(const QString &key, Json value) {
  values_[ss(key)] = std::move(value);
  const Control c = controls_.value(key);
  if (c.edit)
    if (auto *edit = qobject_cast<QLineEdit *>(c.edit)) edit->setText(textForm(values_[ss(key)]));
  refreshDependents(key);
}

// Loads the choices of one field and refills its control. The field is taken by value so that the
// coroutine has its own copy across the waits.
QCoro::Task<void> RecordFormSheet::loadSource(RecordField f) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  auto api = std::make_shared<KavrelApi>(scope->session->client);
  // A shared copy of the flag outlives the sheet, whose destructor sets it to false; reading
  // alive_ through this after the wait would touch a destroyed object.
  std::shared_ptr<bool> alive = alive_;
  QStringList list;
  std::optional<QString> failure;
  try {
    if (f.source.startsWith(kSectionsIn)) {
      const QString of = f.source.mid(kSectionsIn.size());
      list = co_await Options::instance().sectionsInClass(*api, textForm(values_.value(ss(of), Json())));
    } else {
      list = co_await Options::instance().resolve(*api, f.source);
    }
  } catch (const ApiError &e) {
    // A failure does not leave the coroutine: the list stays empty, the message goes under the
    // field, and loadOptions moves on to the next source.
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // Nothing below may run on a closed sheet, as it all uses members or child widgets.
  if (!*alive) co_return;
  options_.insert(f.key, list);
  const Control c = controls_.value(f.key);
  if (c.sourceNote) {
    c.sourceNote->setText(failure ? u"Could not load the choices of "_s + f.label + u": "_s + *failure : QString());
    c.sourceNote->setVisible(failure.has_value());
  }
  // Each call returns early unless the field has that kind of control, so at most one of them does
  // any work.
  refillSelect(f);
  refillChips(f);
}

// Loads the sources one after another and keeps loading_ and the progress bar on until the last
// one is done.
QCoro::Task<void> RecordFormSheet::loadOptions() {
  std::vector<RecordField> sourced;
  for (const RecordField &f : config_.fields)
    if (!f.source.isEmpty()) sourced.push_back(f);
  if (sourced.empty()) co_return;
  std::shared_ptr<bool> alive = alive_;
  loading_ = true;
  progress_->show();
  // each source on its own: one that fails says so under its field and the others still load
  for (const RecordField &f : sourced) {
    co_await loadSource(f);
    // loadSource also returns normally when the sheet was destroyed during its wait, so the flag
    // has to be tested here as well.
    if (!*alive) co_return;
  }
  loading_ = false;
  progress_->hide();
}

// Reloads each field whose source names the changed key. The key is a copy, since the caller's
// reference may not last through the waits.
QCoro::Task<void> RecordFormSheet::refreshDependents(QString key) {
  std::shared_ptr<bool> alive = alive_;
  for (const RecordField &f : config_.fields) {
    if (f.source != kSectionsIn + key) continue;
    // The old choices and the old pick belong to the previous parent value, so both are dropped
    // before the request and the select is emptied while it waits.
    options_.insert(f.key, {});
    values_[ss(f.key)] = nullptr;
    refillSelect(f);
    co_await loadSource(f);
    if (!*alive) co_return;
  }
}

// Opens the date or time picker for a field and stores the answer through setValue. A dismissed
// picker leaves the value as it was.
QCoro::Task<void> RecordFormSheet::pickDateOrTime(RecordField f) {
  std::shared_ptr<bool> alive = alive_;
  if (f.type == u"date") {
    const QString current = textForm(values_.value(ss(f.key), Json()));
    const QDate floor = dateFloor(), ceiling = dateCeiling(f.key, f.label);
    const DatePickArgs args = dateArgs(dateInitial(current, floor, ceiling).date(), floor, ceiling, f.label);
    const std::optional<QDate> day = co_await pickDate(this, args);
    if (*alive && day) setValue(f.key, ss(isoDate(*day)));
    co_return;
  }
  const std::optional<QTime> time = co_await pickTime(this, Clock::now().time());
  if (*alive && time) setValue(f.key, ss(recordTimeText(*time)));
}

// Returns the sentence for one field's problem, or nothing when its value is acceptable. Being
// static and free of widgets, it can check values without an open sheet.
std::optional<QString> RecordFormSheet::fieldProblem(const RecordField &f, const Json &value) {
  const QString type = typeOf(f);
  if (type == u"today" || type == u"now") return std::nullopt;
  const QString required = f.label + u" is required."_s;
  // For a checkbox, required means ticked: a stored false counts as missing.
  if (type == u"checkbox") return f.required && !(value.is_boolean() && value.get<bool>()) ? std::optional(required) : std::nullopt;
  if (type == u"multiselect") return f.required && recordPicks(value).isEmpty() ? std::optional(required) : std::nullopt;
  const QString text = textForm(value).trimmed();
  if (f.required && text.isEmpty()) return required;
  // An empty optional number passes here, and numberValue later turns it into 0.
  if (type != u"number" || text.isEmpty()) return std::nullopt;
  const std::optional<double> n = value.is_number() ? std::optional(value.get<double>()) : readNumber(text);
  if (!n) return f.label + u" must be a number."_s;
  const bool both = f.min && f.max;
  // With both limits set, either violation gives the same sentence: limits 1 and 12 and an entry
  // of 15 give "must be between 1 and 12". With a single limit the sentence names just that one.
  // The limits themselves are allowed.
  const QString between = both ? f.label + u" must be between "_s + bound(*f.min) + u" and "_s + bound(*f.max) + u"."_s : QString();
  if (f.min && *n < *f.min) return both ? between : f.label + u" cannot be less than "_s + bound(*f.min) + u"."_s;
  if (f.max && *n > *f.max) return both ? between : f.label + u" cannot be more than "_s + bound(*f.max) + u"."_s;
  // a field without bounds of its own keeps to the bound of money, which every figure fits
  if (!isMoneyAmount(*n)) return f.label + u" is too large."_s;
  return std::nullopt;
}

// Ignores its argument and checks values_. The loop does not stop at the first problem, so every
// field's label is updated and corrected fields lose their old message; the first in field order
// is returned.
std::optional<QString> RecordFormSheet::firstProblem(const Json &) const {
  std::optional<QString> first;
  for (const RecordField &f : config_.fields) {
    std::optional<QString> problem = fieldProblem(f, values_.value(ss(f.key), Json()));
    const Control c = controls_.value(f.key);
    if (c.error) {
      c.error->setText(problem.value_or(QString()));
      c.error->setVisible(problem.has_value());
    }
    if (problem && !first) first = problem;
  }
  return first;
}

Json RecordFormSheet::converted(const RecordModuleConfig &config, const Json &values) {
  Json out = Json::object();
  // Read once, so that date and time stamps in the same submit come from the same moment.
  const QDateTime now = Clock::now();
  for (const RecordField &f : config.fields) {
    const QString type = typeOf(f);
    const Json v = values.value(ss(f.key), Json());
    if (type == u"today") out[ss(f.key)] = ss(todayLabel(now));
    else if (type == u"now") out[ss(f.key)] = ss(recordNow(now));
    else if (type == u"number") out[ss(f.key)] = numberValue(v);
    else if (type == u"checkbox") out[ss(f.key)] = v.is_boolean() && v.get<bool>();
    else if (type == u"multiselect") {
      Json list = Json::array();
      for (const QString &p : recordPicks(v)) list.push_back(ss(p));
      out[ss(f.key)] = list;
    } else if (type == u"select" && f.source.startsWith(u"live:"_s)) {
      // Choices from a "live:" source carry a description after the separator, and only the part
      // before it is sent: "A12 · North" becomes "A12". Text without the separator is sent whole,
      // trimmed.
      const QString t = textForm(v);
      const qsizetype dot = t.indexOf(u" · "_s);
      out[ss(f.key)] = ss((dot < 0 ? t : t.left(dot)).trimmed());
    } else out[ss(f.key)] = ss(textForm(v).trimmed());
    if (type == u"imageFile" && !f.imageKey.isEmpty()) out[ss(f.imageKey)] = ss(textForm(values.value(ss(f.imageKey), Json(""))));
  }
  return out;
}

// Sets result_ only when there is no save action or the action returned true. An exception from
// the action passes through with result_ still empty.
QCoro::Task<void> RecordFormSheet::submit(Json) {
  // image fields and the inline picture's data live in values_, not in the per-field reads
  Json map = converted(config_, values_);
  if (save_) {
    // The sheet may be destroyed while the save runs, so result_ must not be written before this
    // pointer is checked.
    QPointer<RecordFormSheet> self(this);
    const bool keep = co_await save_(map);
    if (!self) co_return;
    if (!keep) co_return; // closes without values
  }
  result_ = map;
}

QCoro::Task<std::optional<Json>> RecordFormSheet::ask(QWidget *context, RecordModuleConfig config, std::optional<Json> data,
                                                       std::optional<Json> prefill, SaveAction save) {
  auto *sheet = new RecordFormSheet(std::move(config), std::move(data), std::move(prefill), context);
  sheet->setSaveAction(std::move(save));
  // The context widget owns the sheet and may delete it while it is open; the answer alone does
  // not show whether it still exists.
  QPointer<RecordFormSheet> guard(sheet);
  const int answer = co_await openAndWait(sheet);
  std::optional<Json> out;
  if (guard) {
    // Accepting is not enough to return values: result() is also empty when the save action
    // returned false. It is copied out before the sheet is scheduled for deletion.
    if (answer == QDialog::Accepted) out = guard->result();
    guard->deleteLater();
  }
  co_return out;
}

} // namespace kavrel::records
