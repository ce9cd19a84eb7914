/*
 * Two form fields that edit a JSON list: an ordered list of stages and a set of tags. The free
 * functions take a list and return a changed copy, so they can be used without a widget. Each
 * field holds the current list, and its controls pass a changed copy to report(), which stores it,
 * arranges a redraw where one is needed and hands the list to the form's callback. Redraws wait
 * for the next turn of the event loop, because they delete the controls that ask for them.
 */
#include "features/settings/list_fields.h"

#include "core/records/settings_forms.h"
#include "features/common/field_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

namespace {

// Reads anything that isn't an array as an empty list, so the functions below can loop and index
// without checking again.
Json listOf(const Json &v) { return v.is_array() ? v : Json::array(); }

// A stage that is no object, or has no id or a null one, gives an empty text; rebuild() then names
// its input by position alone, as in "stage//0".
QString idText(const Json &stage) {
  const Json &id = stage.is_object() && stage.contains("id") ? stage["id"] : Json();
  return id.is_null() ? QString() : textOf(id);
}

// Returns the box and hands its inner column back through the reference, already holding the
// caption, for the caller to fill. The style is bound to the object name, so the border doesn't
// spread to the controls inside.
QWidget *framed(QWidget *owner, const QString &caption, QVBoxLayout *&column) {
  auto *box = new QWidget(owner);
  box->setObjectName(u"listFieldBox"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#listFieldBox { border: 1px solid %1; border-radius: 12px; background: white; }"_s.arg(kvCss(Kv::rim)));
  column = new QVBoxLayout(box);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);
  column->addWidget(starredCaption(caption, box));
  return box;
}

} // namespace

// Merges the patch into one stage: {"label": "New"} changes the label and leaves id, icon and
// enabled as they were. An index outside the list returns it unchanged, and an entry that is no
// object is replaced by one.
Json stagesSet(const Json &stages, int index, const Json &patch) {
  Json out = listOf(stages);
  if (index < 0 || index >= int(out.size())) return out;
  Json stage = out[size_t(index)].is_object() ? out[size_t(index)] : Json::object();
  for (auto it = patch.begin(); it != patch.end(); ++it) stage[it.key()] = it.value();
  out[size_t(index)] = stage;
  return out;
}

// Swaps the two entries, which is a move for the steps of 1 and -1 used here. In a list of three,
// index 2 with step 1 aims at 3 and changes nothing.
Json stagesMoved(const Json &stages, int index, int step) {
  Json out = listOf(stages);
  const int to = index + step;
  if (index < 0 || index >= int(out.size()) || to < 0 || to >= int(out.size())) return out;
  std::swap(out[size_t(index)], out[size_t(to)]);
  return out;
}

// An index outside the list matches no entry, so the copy comes back complete.
Json stagesDeleted(const Json &stages, int index) {
  Json out = Json::array();
  const Json list = listOf(stages);
  for (int i = 0; i < int(list.size()); ++i)
    if (i != index) out.push_back(list[size_t(i)]);
  return out;
}

// The new stage is added without an id, and the whole list then goes through withRowIds() before
// it is returned.
Json stagesAdded(const Json &stages) {
  Json out = listOf(stages);
  out.push_back(Json{{"label", "New stage"}, {"icon", "Checklist"}, {"enabled", true}});
  return withRowIds(out);
}

// An empty result means that nothing is to change, so add() reports nothing. Case and outer spaces
// don't make a new tag: " sports " is refused when "Sports" is there.
std::optional<Json> tagsAdded(const Json &tags, const QString &typed) {
  const QString tag = typed.trimmed();
  if (tag.isEmpty()) return std::nullopt;
  Json out = listOf(tags);
  for (const Json &t : out)
    if (textOf(t).compare(tag, Qt::CaseInsensitive) == 0) return std::nullopt;
  out.push_back(tag.toStdString());
  return out;
}

// Compares exactly, unlike tagsAdded(), and drops each entry with that text, so a list loaded with
// the same tag twice loses both.
Json tagsRemoved(const Json &tags, const QString &tag) {
  Json out = Json::array();
  for (const Json &t : listOf(tags))
    if (textOf(t) != tag) out.push_back(t);
  return out;
}

StagesField::StagesField(const QString &caption, QStringList icons, Json stages, std::function<void(Json)> onChanged,
                         QWidget *parent)
    : QWidget(parent), icons_(std::move(icons)), stages_(listOf(stages)), onChanged_(std::move(onChanged)) {
  setObjectName(u"stagesField"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout *col = nullptr;
  outer->addWidget(framed(this, caption, col));
  lines_ = new QVBoxLayout;
  lines_->setSpacing(8);
  col->addLayout(lines_);
  auto *add = textButton(u"Add stage"_s, this, KvIcon::plus);
  add->setObjectName(u"stagesAdd"_s);
  connect(add, &QPushButton::clicked, this, [this] { report(stagesAdded(stages_), true); });
  col->addWidget(add, 0, Qt::AlignLeft);
  rebuild();
}

// Typing, picking an icon and ticking the box pass false for redraw, so the input keeps its focus
// and cursor. Adding, moving and deleting must pass true: the rows' handlers hold their index,
// which would otherwise point at another stage. The list is copied into stages_ before it is moved
// into the callback.
void StagesField::report(Json next, bool redraw) {
  stages_ = next;
  // a redraw deletes the control whose signal is still running: next turn
  if (redraw) QTimer::singleShot(0, this, [this] { rebuild(); });
  if (onChanged_) onChanged_(std::move(next));
}

void StagesField::rebuild() {
  clearLayout(lines_);
  if (stages_.empty()) {
    lines_->addWidget(plainLine(u"No stages yet. Add one to build the workflow."_s, this, Kv::muted, 12.5));
    return;
  }
  const int n = int(stages_.size());
  for (int i = 0; i < n; ++i) {
    const Json &stage = stages_[size_t(i)];
    const QString id = idText(stage);
    auto *line = new QWidget(this);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(plainLine(QString::number(i + 1) + u"."_s, line, Kv::ink, 13, 700));
    auto *label = new QLineEdit(stage.is_object() ? textOf(stage.value("label", Json(""))) : QString(), line);
    label->setObjectName(u"stage/"_s + id + u"/"_s + QString::number(i));
    label->setAccessibleName(u"Stage"_s);
    label->setPlaceholderText(u"Stage"_s);
    // The handler captures the position but reads stages_ when it runs, so it patches the latest
    // list and not the one this row was drawn from.
    connect(label, &QLineEdit::textEdited, this, [this, i](const QString &t) { report(stagesSet(stages_, i, Json{{"label", t.toStdString()}}), false); });
    h->addWidget(label, 3);
    const QString icon = stage.is_object() ? textOf(stage.value("icon", Json(""))) : QString();
    auto *pick = new KvChoice({.label = u"Icon"_s,
                               .value = icons_.contains(icon) ? icon : QString(),
                               .options = icons_,
                               .onChanged = [this, i](QString v) { report(stagesSet(stages_, i, Json{{"icon", v.toStdString()}}), false); }},
                              line);
    pick->combo()->setObjectName(u"icon/"_s + id + u"/"_s + QString::number(i));
    h->addWidget(pick, 2);
    auto *on = new QCheckBox(line);
    on->setObjectName(u"stageOn"_s);
    on->setAccessibleName(u"Stage in use"_s);
    const Json enabled = stage.is_object() ? stage.value("enabled", Json(true)) : Json(true);
    // Only a stored false turns the tick off; a missing value or one of another type counts as on.
    // The state is set before the signal is connected, so drawing a row doesn't report a change.
    on->setChecked(!(enabled.is_boolean() && !enabled.get<bool>()));
    connect(on, &QCheckBox::toggled, this, [this, i](bool v) { report(stagesSet(stages_, i, Json{{"enabled", v}}), false); });
    h->addWidget(on);
    auto *more = new QToolButton(line);
    more->setObjectName(u"stageMenu"_s);
    more->setText(u"⋮"_s);
    more->setAccessibleName(u"Stage actions"_s);
    more->setPopupMode(QToolButton::InstantPopup);
    // The menu belongs to the button and goes with its row. Its move entries are chosen from the
    // row's position, which is another reason to redraw after a move or deletion.
    auto *menu = new QMenu(more);
    if (i > 0) connect(menu->addAction(u"Move earlier"_s), &QAction::triggered, this, [this, i] { report(stagesMoved(stages_, i, -1), true); });
    if (i < n - 1) connect(menu->addAction(u"Move later"_s), &QAction::triggered, this, [this, i] { report(stagesMoved(stages_, i, 1), true); });
    connect(menu->addAction(u"Delete stage"_s), &QAction::triggered, this, [this, i] { report(stagesDeleted(stages_, i), true); });
    more->setMenu(menu);
    h->addWidget(more);
    lines_->addWidget(line);
  }
}

TagsField::TagsField(const QString &caption, const QString &hint, Json tags, std::function<void(Json)> onChanged, QWidget *parent)
    : QWidget(parent), tags_(listOf(tags)), onChanged_(std::move(onChanged)) {
  setObjectName(u"tagsField"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout *col = nullptr;
  outer->addWidget(framed(this, caption, col));
  chips_ = new QWidget(this);
  // The layout isn't kept in a member; rebuild() reaches it through chips_->layout().
  new FlowLayout(chips_, 6);
  col->addWidget(chips_);
  auto *row = new QHBoxLayout;
  input_ = new QLineEdit(this);
  input_->setObjectName(u"tagInput"_s);
  input_->setPlaceholderText(hint);
  input_->setAccessibleName(caption);
  connect(input_, &QLineEdit::returnPressed, this, [this] { add(); });
  row->addWidget(input_, 1);
  QToolButton *plus = iconButton(KvIcon::plus, Kv::brand, u"Add"_s, this);
  plus->setObjectName(u"tagAdd"_s);
  connect(plus, &QToolButton::clicked, this, [this] { add(); });
  row->addWidget(plus);
  col->addLayout(row);
  rebuild();
}

void TagsField::add() {
  const QString typed = input_->text();
  // Cleared whether or not the tag is accepted, so the text has to be read first.
  input_->clear();
  if (const std::optional<Json> next = tagsAdded(tags_, typed)) report(*next);
}

void TagsField::report(Json next) {
  tags_ = next;
  // Each change of tags adds or removes a chip, so a redraw is due each time. It waits a turn
  // because the chip just clicked is among those deleted.
  QTimer::singleShot(0, this, [this] { rebuild(); });
  if (onChanged_) onChanged_(std::move(next));
}

void TagsField::rebuild() {
  clearLayout(chips_->layout());
  for (const Json &t : tags_) {
    const QString tag = textOf(t);
    auto *chip = new QPushButton(tag + u"  ✕"_s, chips_);
    chip->setProperty("kind", u"chip"_s);
    chip->setObjectName(u"tagChip"_s);
    chip->setAccessibleName(u"Remove "_s + tag);
    // Captures the tag's text and not its position, so a second click before the redraw can't
    // remove a neighbour.
    connect(chip, &QPushButton::clicked, this, [this, tag] { report(tagsRemoved(tags_, tag)); });
    chips_->layout()->addWidget(chip);
  }
}

} // namespace kavrel::settings
