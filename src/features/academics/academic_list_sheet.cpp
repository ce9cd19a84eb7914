/*
 * Builds an input for each configured field that is not hidden, checks what was entered and hands
 * the finished body to the caller's save function. values_ is the shared store: the constructor
 * fills it before adding an input, and checkboxes, selects and dates write to it on change, while
 * typed text stays in its widget until read. current() merges both sources for firstProblem(),
 * which puts messages under the fields and holds the sheet back. submit() copies the typed text
 * into values_, builds the body and awaits the save.
 */
#include "features/academics/academic_list_sheet.h"

#include "features/common/date_control.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::academics {

namespace {

// Types whose text submit() looks for in a widget. A date passes too but has no entry in lines_ or
// areas_, so the value its control stored is kept.
bool textLike(const AcademicField &f) {
  return f.type == u"text" || f.type == u"textarea" || f.type == u"number" || f.type == u"date";
}

QString valueText(const Json &v) { return v.is_null() ? QString() : textOf(v); }

} // namespace

// The base is initialised before args_ takes over args, so args.row and args.config are still
// intact when the captions are chosen.
AcademicFormSheet::AcademicFormSheet(AcademicSheetArgs args, QWidget *parent)
    : FormSheet(args.row ? u"Edit"_s : args.config.addLabel, args.row ? u"Save changes"_s : u"Save"_s, parent),
      args_(std::move(args)) {
  setObjectName(u"academicFormSheet"_s);
  setFailureInSheet(true);
  for (const AcademicField &f : args_.config.fields) {
    const std::string k = ss(f.key);
    Json v;
    // The row's value wins, then the preset, then the field's initial value. Null counts as
    // missing: a row with null and a preset of 7 start the field at 7.
    if (args_.row && args_.row->is_object() && args_.row->contains(k) && !(*args_.row)[k].is_null()) v = (*args_.row)[k];
    else if (args_.presets.contains(k) && !args_.presets[k].is_null()) v = args_.presets[k];
    else v = f.initial;
    // A checkbox needs a real boolean here, because addInput() reads it with get<bool>(), which
    // throws on any other type. For other fields a null leaves the key out of values_.
    if (f.type == u"checkbox") values_[k] = v.is_boolean() && v.get<bool>();
    else if (!v.is_null()) values_[k] = f.type == u"date" && v.is_string() ? Json(ss(dateOnly(qs(v.get<std::string>())))) : v;
    addInput(f);
  }
}

AcademicOptions AcademicFormSheet::optionsFor(const AcademicField &f) const {
  AcademicOptions out;
  switch (f.source) {
  case OptionSource::none:
    for (const QString &c : f.options) out.push_back({c, c});
    break;
  // Staff gets an explicit empty choice first, then falls through to the loaded list.
  case OptionSource::staff: out.push_back({u"__none__"_s, u"— None —"_s}); [[fallthrough]];
  case OptionSource::academicYears:
  case OptionSource::classes:
  case OptionSource::sections:
    for (const AcademicOption &o : args_.options.value(f.source)) out.push_back(o);
    break;
  case OptionSource::classYears: break;
  }
  return out;
}

void AcademicFormSheet::addInput(const AcademicField &f) {
  // A hidden field gets neither widget nor message label, but its value stays in values_ and so
  // still reaches current() and submittedBody().
  if (f.type == u"hidden") return;
  const std::string k = ss(f.key);
  auto *holder = new QWidget;
  auto *col = new QVBoxLayout(holder);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *message = new QLabel(holder);
  message->setObjectName(u"message_"_s + f.key);
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setFont(kvFont(12));
  setTextColor(message, Kv::danger);
  message->hide();
  messages_.insert(f.key, message);

  if (f.type == u"checkbox") {
    auto *box = new QCheckBox(f.label, holder);
    box->setObjectName(f.key);
    box->setChecked(values_[k].get<bool>());
    connect(box, &QCheckBox::toggled, this, [this, k](bool on) { values_[k] = on; });
    col->addWidget(box);
  } else if (f.type == u"select") {
    auto *combo = new KvComboBox;
    combo->setObjectName(f.key);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    combo->view()->setTextElideMode(Qt::ElideRight);
    combo->setPlaceholderText(u"Select…"_s);
    const QString stored = values_.contains(k) ? valueText(values_[k]) : QString();
    int current = -1;
    for (const AcademicOption &o : optionsFor(f)) {
      // The first match wins if ids repeat. A stored id that is not offered leaves the index at
      // -1: the placeholder shows, and values_ keeps the old id until the user picks another.
      if (o.id == stored && current < 0) current = combo->count();
      combo->addItem(o.label, o.id);
    }
    combo->setCurrentIndex(current);
    connect(combo, &QComboBox::activated, this, [this, k, combo](int i) {
      if (i >= 0) values_[k] = ss(combo->itemData(i).toString());
    });
    col->addWidget(new FieldLabel(f.required ? f.label + u" *"_s : f.label, combo));
  } else if (f.type == u"textarea") {
    auto *area = new QPlainTextEdit;
    area->setObjectName(f.key);
    area->setTabChangesFocus(true);
    area->setPlaceholderText(f.hint);
    area->setPlainText(values_.contains(k) ? valueText(values_[k]) : QString());
    area->setFixedHeight(area->fontMetrics().lineSpacing() * 3 + 24);
    areas_.insert(f.key, area);
    col->addWidget(new FieldLabel(f.required ? f.label + u" *"_s : f.label, area));
  } else if (f.type == u"date") {
    const QString stored = values_.contains(k) ? valueText(values_[k]) : QString();
    // Stored text that does not parse becomes an invalid day and is handed to the control as
    // unread, so it is not silently dropped.
    const QDate day = parseIsoDate(stored).value_or(QDate());
    auto *date = new DateControl({.label = f.required ? f.label + u" *"_s : f.label,
                                  .value = day,
                                  .unread = day.isValid() ? QString() : stored,
                                  .emptyText = f.hint.isEmpty() ? u"Pick a date"_s : f.hint,
                                  .writing = DayWriting::iso,
                                  .heading = f.label,
                                  .onIsoChanged = [this, k](QString iso) { values_[k] = ss(iso); }},
                                 holder);
    date->setObjectName(f.key);
    col->addWidget(date);
  } else {
    auto *edit = new QLineEdit;
    edit->setObjectName(f.key);
    if (!f.hint.isEmpty()) edit->setPlaceholderText(f.hint);
    edit->setText(values_.contains(k) ? valueText(values_[k]) : QString());
    if (f.type == u"number") edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    lines_.insert(f.key, edit);
    col->addWidget(new FieldLabel(f.required ? f.label + u" *"_s : f.label, edit));
  }
  col->addWidget(message);
  addField(f.key, holder, {});
}

Json AcademicFormSheet::current() const {
  Json out = Json::object();
  for (const AcademicField &f : args_.config.fields) {
    const std::string k = ss(f.key);
    if (QLineEdit *e = lines_.value(f.key)) out[k] = ss(e->text());
    else if (QPlainTextEdit *a = areas_.value(f.key)) out[k] = ss(a->toPlainText());
    else if (values_.contains(k)) out[k] = values_[k];
  }
  return out;
}

QString AcademicFormSheet::messageOf(const QString &key) const {
  QLabel *l = messages_.value(key);
  // Tests isHidden(), not isVisible(): a label in a sheet that is not on screen is never visible,
  // even with a message set.
  return l && !l->isHidden() ? l->text() : QString();
}

// Goes through the fields without stopping at the first problem, so one attempt shows every
// message and clears those already put right. It reads current() and ignores the argument.
std::optional<QString> AcademicFormSheet::firstProblem(const Json &) const {
  const Json typed = current();
  const AcademicErrors checks = args_.config.check ? args_.config.check(typed) : AcademicErrors{};
  bool any = false;
  for (const AcademicField &f : args_.config.fields) {
    QLabel *l = messages_.value(f.key);
    if (!l) continue;
    const std::string k = ss(f.key);
    const QString text = typed.contains(k) ? valueText(typed[k]) : QString();
    std::optional<QString> check;
    if (checks.contains(f.key)) check = checks.value(f.key);
    const std::optional<QString> m = fieldMessage(f, text, check);
    l->setText(m.value_or(QString()));
    l->setVisible(m.has_value());
    any = any || m.has_value();
  }
  // the fields carry the sentences; the sheet only stops
  return any ? std::optional<QString>(QString()) : std::nullopt;
}

QCoro::Task<void> AcademicFormSheet::submit(Json) {
  for (const AcademicField &f : args_.config.fields)
    if (textLike(f)) {
      const std::string k = ss(f.key);
      if (QLineEdit *e = lines_.value(f.key)) values_[k] = ss(e->text());
      else if (QPlainTextEdit *a = areas_.value(f.key)) values_[k] = ss(a->toPlainText());
    }
  const Json body = submittedBody(args_.config.fields, values_, args_.row.has_value());
  const QString label = submitButton()->text();
  submitButton()->setText(u"Saving…"_s);
  // The sheet may be destroyed while the save runs, so after the await its members are touched
  // only if self is still set.
  QPointer<AcademicFormSheet> self(this);
  try {
    QString said = co_await args_.save(body);
    if (self) result_ = said;
  } catch (...) {
    // Puts the old caption back for another try, then rethrows so that the caller learns of the
    // failure.
    if (self) submitButton()->setText(label);
    throw;
  }
}

QString AcademicFormSheet::failureText(const QString &message) const { return u"Not saved: "_s + message; }

} // namespace kavrel::academics
