/*
 * Shows one course's mark sheet as a grid of editable cells and sends back the cells whose text
 * differs from what was loaded. A load runs through fetch, which reads the offerings and then the
 * chosen one's sheet, and present, which swaps the sheet in or keeps the old one when the read
 * failed. Cells are keyed "registration:component", and the loaded texts, the editors and their
 * order share those keys, so they have to be filled and dropped together. Every edit goes through
 * refreshState, which tints changed cells and decides whether Save is available; a successful save
 * reloads the page so that the server's values become the new baseline.
 */
#include "features/college/marks_entry_screen.h"

#include "core/net/api_client.h"
#include "core/values/bounded_number.h"
#include "features/college/college_marks_screen.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

// Takes everything after the first colon, so "r7:c2" gives "c2". A component id may itself hold a
// colon, but a registration id may not.
QString componentOf(const QString &key) { return key.section(u':', 1); }
// Checking and sending both go through this, so " ab " is accepted as AB and sent as "AB".
QString valueOf(const QString &typed) { return typed.trimmed().toUpper(); }

const QString sheetFailure = u"The mark sheet could not be loaded."_s;

} // namespace

// The baseline that edits are measured against. A cell without an entry here reads as empty text,
// so its blank editor counts as unchanged.
QHash<QString, QString> loadedCellTexts(const Json &sheet) {
  return college_core::markCellTexts(sheet, [](const Json &v) { return numText(v); });
}

// Blank and AB pass before any number is read. A component whose max_marks can't be read gets a
// maximum of 0, while a cell whose component isn't in the list falls back to kMaxMark.
bool badMark(const QString &typed, const Json &components, const QString &cellKey) {
  const QString v = valueOf(typed);
  if (v.isEmpty() || v == u"AB") return false;
  std::optional<double> max;
  for (const Json &c : rowsOf(components))
    if (str(at(c, "id")) == componentOf(cellKey)) max = numberOf(at(c, "max_marks")).value_or(0);
  return readBounded(v, u"A mark"_s, markRule(max.value_or(kMaxMark))).problem.has_value();
}

// One entry per changed cell, blanks included, so that emptying a cell reaches the server as well.
// Key "r7:c2" with " 41 " typed becomes registration r7, component c2, value "41".
Json markEntries(const QStringList &changed, const QHash<QString, QString> &typed) {
  Json entries = Json::array();
  for (const QString &key : changed)
    entries.push_back(college_core::markEntry(key.section(u':', 0, 0), componentOf(key), valueOf(typed.value(key)), true));
  return Json{{"entries", entries}};
}

// With 12 saved and 2 cleared this reads "Saved 12 marks, cleared 2"; the second part is left out
// when nothing was cleared.
QString marksSavedText(const Json &reply) {
  QString text = u"Saved "_s + str(at(reply, "saved")) + u" marks"_s;
  if (wholeOf(at(reply, "cleared")) >= 1) text += u", cleared "_s + str(at(reply, "cleared"));
  return text;
}

CollegeMarksEntryScreen::CollegeMarksEntryScreen(std::optional<QString> courseKey, QWidget *parent)
    : CollegePage(u"Marks Entry"_s, parent), wanted_(std::move(courseKey)) {
  setObjectName(u"collegeMarksEntryScreen"_s);
  choices()->addWidget(college_core::lede(
      u"Enter each assessment's marks. AB marks a student absent; a blank leaves it to be entered. The college processes and publishes results."_s));
  QVBoxLayout *box = nullptr;
  QWidget *pickerCard = college_core::card({}, &box);
  pickerBox_ = new QVBoxLayout;
  box->addLayout(pickerBox_);
  below_ = new QVBoxLayout;
  below_->setSpacing(8);
  box->addLayout(below_);
  body()->addWidget(pickerCard);

  QPointer<CollegeMarksEntryScreen> self(this);
  save_ = bottomAction(u"save"_s, u"Save"_s, u"saveMarks"_s, [self] {
    if (self) self->save();
  });
  refreshState();
}

Json CollegeMarksEntryScreen::components() const { return at(at(sheet_, "course"), "components"); }

// Walks order_ because a QHash has no stable order, so entries are sent in the sheet's order. The
// raw text is compared: "41 " against a loaded "41" counts as a change.
QStringList CollegeMarksEntryScreen::changed() const {
  QStringList out;
  for (const QString &key : order_)
    if (QLineEdit *e = editors_.value(key); e && e->text() != loaded_.value(key)) out << key;
  return out;
}

// Checks changed cells alone, so a loaded mark that breaks the rule doesn't block saving the
// others.
bool CollegeMarksEntryScreen::bad() const {
  for (const QString &key : changed())
    if (badMark(editors_.value(key)->text(), components(), key)) return true;
  return false;
}

void CollegeMarksEntryScreen::dropSheet() {
  sheet_ = Json();
  sheetError_.clear();
  loaded_.clear();
  editors_.clear();
  order_.clear();
  // These two point into the widgets cleared below. refreshState and present test them for null,
  // so they must not outlive the sheet.
  bad_ = nullptr;
  sheetView_ = nullptr;
  clearLayout(below_);
}

void CollegeMarksEntryScreen::chooseCourse(const QString &key) {
  if (key_ == key) return;
  key_ = key;
  // unsaved edits of the other course go with its sheet
  dropSheet();
  reload();
  refreshState();
}

QCoro::Task<Json> CollegeMarksEntryScreen::fetch() {
  ApiClient *api = reader();
  // Copied before the first wait, so the whole read works from one choice even if key_ changes
  // meanwhile.
  const std::optional<QString> chosen = key_, wanted = wanted_;
  Json out = Json::object();
  if (!api) co_return out;
  const Json row = co_await readOffering(*api, chosen, wanted, out);
  if (!row.is_object()) co_return out;
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(str(at(row, "course_id"))) + u"/marks?batch_id="_s + encodeComponent(str(at(row, "batch_id")));
  const college_core::ReadOutcome sheet = co_await college_core::attempt(*api, path);
  // A failed sheet read travels inside the data, so present can still draw the picker and put the
  // message under it.
  if (sheet.failure) out["sheet_error"] = ss(failureMessage(sheet.failure, sheetFailure));
  else out["sheet"] = college_core::mapOf(sheet.value);
  co_return out;
}

void CollegeMarksEntryScreen::present(const Json &data) {
  rows_ = rowsOf(at(data, "rows"));
  const std::optional<QString> key = at(data, "key").is_null() ? std::nullopt : std::optional<QString>(str(at(data, "key")));
  // a sheet read for another course than the one now chosen is not this one's
  if (key != key_) dropSheet();
  key_ = key;
  clearLayout(pickerBox_);
  QPointer<CollegeMarksEntryScreen> self(this);
  pickerBox_->addWidget(offeringPicker(rows_, key_, [self](QString k) {
    // Queued because choosing a course reloads, and present clears the picker this callback comes
    // from; its handler gets to return first.
    if (self) QMetaObject::invokeMethod(self, [self, k] { if (self) self->chooseCourse(k); }, Qt::QueuedConnection);
  }));
  if (rows_.empty()) {
    dropSheet();
    refreshState();
    showEmpty({.text = QString::fromUtf16(noCourses), .icon = KvIcon::document});
    return;
  }
  showContent();
  if (at(data, "sheet").is_object()) {
    // a load replaces the sheet and forgets every edit
    dropSheet();
    sheet_ = at(data, "sheet");
    // Must come before drawSheet, which fills each editor from loaded_.
    loaded_ = loadedCellTexts(sheet_);
    drawSheet();
  } else if (data.contains("sheet_error")) {
    // the sheet and its edits stay, for the next load or a save
    sheetError_ = str(at(data, "sheet_error"));
    if (sheetView_) sheetView_->hide();
    // Counts down because deleting a widget takes its item out of the layout and shifts the later
    // ones. Removing the earlier note keeps repeated failures from stacking messages.
    for (int i = below_->count() - 1; i >= 0; --i)
      if (QWidget *w = below_->itemAt(i)->widget(); w && w->objectName() == u"sheetError") delete w;
    auto *note = new Note(sheetError_, KvIcon::cloudOff);
    note->setObjectName(u"sheetError"_s);
    below_->addWidget(note);
  }
  refreshState();
}

void CollegeMarksEntryScreen::drawSheet() {
  sheetView_ = new QWidget;
  sheetView_->setObjectName(u"markSheet"_s);
  auto *col = new QVBoxLayout(sheetView_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  const Json course = college_core::mapOf(at(sheet_, "course"));
  const std::vector<Json> students = rowsOf(at(sheet_, "students"));
  const std::vector<Json> comps = rowsOf(at(course, "components"));
  col->addWidget(strong(str(at(course, "code")) + u" "_s + str(at(course, "title")) + u" · "_s +
                        countText(qint64(students.size()), u"student"_s)));
  bad_ = banner(u"A mark is not a number or is above its maximum."_s, tone::red);
  bad_->setObjectName(u"badMarks"_s);
  bad_->hide();
  col->addWidget(bad_);
  QPointer<CollegeMarksEntryScreen> self(this);
  if (students.empty()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = college_core::card({}, &box);
    box->addWidget(new Note(u"Nobody is registered for this course yet."_s));
    col->addWidget(c);
  }
  for (const Json &s : students) {
    QVBoxLayout *box = nullptr;
    QWidget *c = college_core::card({}, &box);
    c->setObjectName(u"studentCard"_s);
    box->addWidget(strong(str(at(s, "name"))));
    QString sub = college_core::regNo(s);
    if (const qint64 attempt = wholeOf(at(s, "attempt")); attempt >= 2) sub += u" · attempt "_s + str(at(s, "attempt"));
    box->addWidget(faint(sub));
    const Json &att = at(s, "attendance");
    if (att.is_object() && at(att, "blocked") == Json(true))
      box->addWidget(tonePill(u"Detained · "_s + numText(at(att, "percent")) + u"% attendance"_s, tone::red), 0, Qt::AlignLeft);
    auto *cells = new QWidget;
    auto *flow = new FlowLayout(cells, 10);
    for (const Json &comp : comps) {
      const QString key = str(at(s, "registration_id")) + u":"_s + str(at(comp, "id"));
      auto *cell = new QWidget;
      auto *cellCol = new QVBoxLayout(cell);
      cellCol->setContentsMargins(0, 0, 0, 0);
      cellCol->setSpacing(2);
      const QString name = str(at(comp, "name"));
      QLabel *label = plainLine(name, cell, Kv::secondary, 12, 600);
      cellCol->addWidget(label);
      auto *edit = new QLineEdit(loaded_.value(key), cell);
      edit->setObjectName(u"cell_"_s + key);
      edit->setFixedWidth(140);
      edit->setAlignment(Qt::AlignCenter);
      edit->setAccessibleName(str(at(s, "name")) + u" "_s + name);
      label->setBuddy(edit);
      // textEdited fires for the user's typing and not for setText, so filling cells from code
      // doesn't trigger a refresh.
      connect(edit, &QLineEdit::textEdited, this, [self] {
        if (self) self->refreshState();
      });
      connect(edit, &QLineEdit::returnPressed, this, [self] {
        // Return obeys the same conditions as the button by asking whether it is enabled.
        if (self && self->save_->isEnabled()) self->save();
      });
      cellCol->addWidget(edit);
      cellCol->addWidget(faint(str(at(comp, "part")) + u" · out of "_s + numText(at(comp, "max_marks")), cell, 11));
      editors_.insert(key, edit);
      order_ << key;
      flow->addWidget(cell);
    }
    box->addWidget(cells);
    col->addWidget(c);
  }
  below_->addWidget(sheetView_);
}

void CollegeMarksEntryScreen::refreshState() {
  const QStringList keys = changed();
  bool anyBad = false;
  for (auto it = editors_.begin(); it != editors_.end(); ++it) {
    const bool differs = it.value()->text() != loaded_.value(it.key());
    it.value()->setStyleSheet(differs ? u"QLineEdit{background:#FFFBEB;}"_s : QString());
    if (differs && badMark(it.value()->text(), components(), it.key())) anyBad = true;
  }
  if (bad_) bad_->setVisible(anyBad);
  const bool course = rowOfKey(rows_, key_).is_object();
  save_->setVisible(course);
  // Three changed cells show "Save 3".
  save_->setText(saving_ ? u"Saving…"_s : keys.isEmpty() ? u"Save"_s : u"Save "_s + QString::number(keys.size()));
  save_->setAccessibleName(save_->text());
  save_->setEnabled(course && !keys.isEmpty() && !anyBad && !saving_);
}

QCoro::Task<void> CollegeMarksEntryScreen::save() {
  const Json row = rowOfKey(rows_, key_);
  const QStringList keys = changed();
  if (saving_ || !row.is_object() || keys.isEmpty() || bad()) co_return;
  QHash<QString, QString> typed;
  // The texts are copied before the wait, so the request doesn't depend on editors that a reload
  // may replace.
  for (const QString &k : keys) typed.insert(k, editors_.value(k)->text());
  const Json body = markEntries(keys, typed);
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(str(at(row, "course_id"))) + u"/marks"_s;
  // Stays set through the reload too, so a second save can't start while the old baseline is still
  // in place. Without a reply the edits remain and can be sent again.
  saving_ = true;
  refreshState();
  QPointer<CollegeMarksEntryScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("PUT", path, body, u"Could not save the marks"_s);
  // The page may be destroyed during either wait, so its members are touched again only after this
  // check.
  if (!self) co_return;
  if (reply) {
    showSnack(this, marksSavedText(college_core::mapOf(*reply)));
    co_await reload();
    if (!self) co_return;
  }
  saving_ = false;
  refreshState();
}

} // namespace kavrel::college_extras
