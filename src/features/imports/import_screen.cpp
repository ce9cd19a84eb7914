/*
 * Shows a page that takes a CSV, a workbook or pasted rows, previews them and sends them one at a
 * time through the functions in spec_. Text arrives in text_ and a workbook in sheet_; reparse
 * turns them into parsed_, which the preview and both kinds of run read. rebuild remakes the
 * widgets in topBox_ and previewBox_ from the fields, so handlers change the fields first and call
 * it last. While importing_ is set, no rows count as ready and another run cannot start. The runs
 * check a QPointer after waiting, because the screen may have closed meanwhile.
 */
#include "features/imports/import_screen.h"

#include "core/api/erp_api.h"
#include "core/files/xlsx.h"
#include "core/values/class_order.h"
#include "core/values/count_text.h"
#include "core/values/field_read.h"
#include "features/common/kv_picker.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/readable_scroll.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/imports/import_runs.h"
#include "features/students/ui_bits.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel {

using students::clearBox;
using students::textButton;
using students::textLabel;

namespace {

// the largest file an import reads
constexpr qint64 kImportMaxBytes = 5 * 1024 * 1024;
// The #tintBox selector keeps the border and fill on the box itself, so the labels inside do not
// get a frame of their own. The layout takes the child over, so it is deleted along with the box.
QWidget *boxed(QWidget *child, Argb fill, Argb border) {
  auto *w = new QWidget;
  w->setAttribute(Qt::WA_StyledBackground);
  w->setObjectName(u"tintBox"_s);
  w->setStyleSheet(u"#tintBox { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(kvCss(fill), kvCss(border)));
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(12, 10, 12, 10);
  l->addWidget(child);
  return w;
}

// Reads the number back out of a sentence such as "Row 12: no name", which gives 12. A sentence
// that does not start that way gives 0, which callers treat as no row at all.
int rowNumberOf(const QString &sentence) {
  static const QRegularExpression re(u"^Row (\\d+)"_s);
  const auto m = re.match(sentence);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}
// A whole number read from a stored entry; anything else is 0.
int wholeOf(const Json &entry, const char *key) {
  if (!entry.is_object() || !entry.contains(key) || !entry[key].is_number()) return 0;
  // Fractions pass the check above too, so the value is read as a double and rounded: 2.6 gives 3.
  return int(std::llround(entry[key].get<double>()));
}

// The rows of this file that went in on an earlier attempt, which a retry does not send again.
QString earlierText(int earlier) {
  // Empty text for none lets both runs append the result without a test of their own. One row
  // gives " · 1 was already imported", three give " · 3 were already imported".
  if (earlier < 1) return {};
  return u" · "_s + QString::number(earlier) + (earlier == 1 ? u" was"_s : u" were"_s) + u" already imported"_s;
}

void sortByRow(QStringList &sentences) {
  // Compares numbers, not text, so row 9 comes before row 10. Sentences without a row number count
  // as 0 and come first, and the stable sort keeps several sentences about one row in the order
  // they were added.
  std::stable_sort(sentences.begin(), sentences.end(), [](const QString &a, const QString &b) { return rowNumberOf(a) < rowNumberOf(b); });
}
} // namespace

ImportScreen::ImportScreen(ImportSpec spec, QWidget *parent) : LoadingScreen(parent), spec_(std::move(spec)) {
  setObjectName(u"importScreen"_s);
  setRefreshable(false);
  setHeader(new KvAppBar({.title = spec_.title}, this));
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(10);
  auto *subtitle = textLabel(spec_.subtitle, 14, 400, Kv::secondary, true);
  column->addWidget(subtitle);
  topBox_ = new QVBoxLayout;
  topBox_->setSpacing(10);
  column->addLayout(topBox_);

  // The paste card is made once, between the two boxes that rebuild empties. It has to stay out of
  // them, or each keystroke, which ends in a rebuild, would destroy the editor being typed in.
  auto *pasteInner = new QWidget;
  auto *pasteBox = new QVBoxLayout(pasteInner);
  pasteBox->setContentsMargins(0, 0, 0, 0);
  paste_ = new QPlainTextEdit;
  paste_->setObjectName(u"pasteBox"_s);
  paste_->setAccessibleName(u"Paste the rows"_s);
  paste_->setFont(QFont(u"monospace"_s));
  paste_->setPlaceholderText(spec_.columns.join(u","_s) + u"\n"_s + spec_.sample.join(u","_s));
  paste_->setMinimumHeight(5 * paste_->fontMetrics().lineSpacing() + 12);
  paste_->setMaximumHeight(12 * paste_->fontMetrics().lineSpacing() + 12);
  connect(paste_, &QPlainTextEdit::textChanged, this, [this] {
    // The signal can come without a change of the text; returning here keeps such a signal from
    // wiping the result and the file name.
    if (paste_->toPlainText() == text_) return;
    text_ = paste_->toPlainText();
    result_.reset();
    fileName_.reset();
    reparse();
    rebuild();
  });
  pasteBox->addWidget(paste_);
  auto *fromClipboard = textButton(u"Paste from clipboard"_s, u"pasteClipboard"_s, u"outlined"_s);
  connect(fromClipboard, &QPushButton::clicked, this, [this] {
    const QString t = QApplication::clipboard()->text();
    if (csvTrimmed(t).isEmpty()) {
      showSnack(this, u"Nothing on the clipboard."_s);
      return;
    }
    // setText leaves result_ alone, so the message of the previous import is cleared here first.
    result_.reset();
    setText(t);
  });
  pasteBox->addWidget(fromClipboard);
  pasteCard_ = new KvCard(pasteInner, u"Paste the rows"_s);
  pasteCard_->hide();
  column->addWidget(pasteCard_);
  previewBox_ = new QVBoxLayout;
  column->addLayout(previewBox_);
  column->addStretch(1);
  setContent(readableScroll(page, 900));
  if (spec_.needsPlacement) placement_.insert(u"feePlan"_s, u"REGULAR"_s);
  // rebuild reads parsed_, so the parse comes first even though there is no text yet.
  reparse();
  rebuild();
}

// Loads what the page needs but hands it over through read_, not through the returned object,
// which is always empty. Each part is optional: a history that cannot be read or parsed is left
// out and does not fail the page.
QCoro::Task<Json> ImportScreen::fetch() {
  QPointer self(this);
  // The key and the client are taken before the first co_await, while the screen is certain to
  // exist. After that only self may be used to reach it.
  const QString key = recentKey();
  ApiClient *c = spec_.needsPlacement ? client() : nullptr;
  Read read;
  try {
    auto stored = secureStorage().read(key);
    if (const std::optional<QString> text = co_await std::move(stored))
      if (auto parsed = tryParseJson(text->toStdString()); parsed && parsed->is_array()) read.recent = std::move(*parsed);
  } catch (...) {
  }
  if (c) {
    ErpApi api(*c);
    // All three tasks are created before the first is awaited, so the requests can overlap instead
    // of each waiting for the one before.
    auto years = students::orNothing(c->get(u"/api/erp/academic-years?limit=100"_s));
    auto classes = students::orNothing(api.classes());
    auto sections = students::orNothing(api.sections());
    read.years = co_await std::move(years);
    read.classes = co_await std::move(classes);
    read.sections = co_await std::move(sections);
  }
  if (self) self->read_ = std::move(read);
  co_return Json::object();
}

void ImportScreen::present(const Json &) {
  if (!read_) return;
  // Taking the value out leaves read_ empty, so calling present again without a new fetch returns
  // at the top and does not add the sessions twice.
  Read read = std::move(*std::exchange(read_, std::nullopt));
  if (read.recent) {
    recent_ = Json::array();
    // The history comes from storage, so entries that are not objects are dropped here; rebuild
    // reads named fields from each one.
    for (const Json &r : *read.recent)
      if (r.is_object()) recent_.push_back(r);
  }
  if (read.classes) classes_ = classesInOrder(*read.classes);
  if (read.sections) sections_ = *read.sections;
  if (read.years) {
    const auto nameOf = [](const Json &year) -> QString {
      // The name is preferred and the code stands in for a blank one; a year with neither is not
      // offered as a session.
      const QString name = csvTrimmed(fieldText(year, "name"));
      return name.isEmpty() ? csvTrimmed(fieldText(year, "code")) : name;
    };
    std::optional<QString> current;
    for (const Json &year : ApiClient::items(*read.years)) {
      const QString name = nameOf(year);
      if (!name.isEmpty()) sessions_ << name;
      // The first year marked as current wins and later ones are ignored. If it has no usable
      // name, current holds an empty text and no session is preselected.
      if (!current && year.is_object() && year.value("is_current", Json(false)) == Json(true)) current = name;
    }
    if (current && !current->isEmpty()) placement_.insert(u"session"_s, *current);
  }
  rebuild();
}

void ImportScreen::place(const QString &key, const QString &value) {
  placement_.insert(key, value);
  // A section belongs to one class, so a choice made under the previous class is dropped.
  // chosenSection then falls back to the first section of the new class.
  if (key == u"classId"_s) placement_.remove(u"sectionId"_s);
  // the pickers are rebuilt once the choice in hand is done
  QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

std::vector<Json> ImportScreen::classSections() const {
  std::vector<Json> out;
  const QString classId = placement_.value(u"classId"_s);
  if (classId.isEmpty()) return out;
  for (const Json &s : sections_)
    if (fieldText(s, "class_id") == classId) out.push_back(s);
  // The order matters beyond display, since the first section is the default. Names compare as
  // text, so "10" sorts before "9".
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return fieldText(a, "name") < fieldText(b, "name"); });
  return out;
}

// Gives the section the rows will go to, not just the one picked. With sections A and B and no
// pick, or a pick that is not in this class, it gives A; a class without sections gives nothing.
std::optional<Json> ImportScreen::chosenSection() const {
  const std::vector<Json> mine = classSections();
  const QString chosen = placement_.value(u"sectionId"_s);
  for (const Json &s : mine)
    if (!chosen.isEmpty() && fieldText(s, "id") == chosen) return s;
  if (mine.empty()) return std::nullopt;
  return mine.front();
}

// Resolves the picks into what spec_.runNamed receives: the class goes by name and the section by
// the id that chosenSection settles on. The same result goes into the fingerprint, so leaving the
// default section and picking that same section by hand count as one import.
ImportPlacement ImportScreen::effectivePlacement() const {
  ImportPlacement out;
  out.insert(u"session"_s, placement_.value(u"session"_s));
  out.insert(u"feePlan"_s, placement_.value(u"feePlan"_s));
  const QString classId = placement_.value(u"classId"_s);
  QString className;
  for (const Json &c : classes_)
    if (fieldText(c, "id") == classId) className = fieldText(c, "name");
  out.insert(u"className"_s, className);
  const std::optional<Json> section = chosenSection();
  out.insert(u"sectionId"_s, section ? fieldText(*section, "id") : QString());
  return out;
}

QWidget *ImportScreen::placementCard() {
  auto *inner = new QWidget;
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  std::vector<Choice> sessionChoices;
  for (const QString &name : sessions_) sessionChoices.push_back({name, name});
  const QString session = placement_.value(u"session"_s);
  auto *sessionPicker = new KvPicker({.label = u"Session *"_s,
                                      .value = session.isEmpty() ? std::nullopt : std::optional<QString>(session),
                                      .choices = sessionChoices,
                                      .onChanged = [this](QString v) { placement_.insert(u"session"_s, v); },
                                      .labelAbove = true});
  sessionPicker->setObjectName(u"importSession"_s);
  box->addWidget(sessionPicker);
  auto *plan = new KvChoice({.label = u"Fee Plan *"_s,
                             .value = placement_.value(u"feePlan"_s),
                             .options = {u"REGULAR"_s, u"CONCESSION"_s},
                             .onChanged = [this](const QString &v) { placement_.insert(u"feePlan"_s, v); },
                             .labelAbove = true});
  plan->setObjectName(u"importFeePlan"_s);
  box->addWidget(plan);
  std::vector<Choice> classChoices;
  for (const Json &c : classes_) classChoices.push_back({fieldText(c, "id"), fieldText(c, "name")});
  const QString classId = placement_.value(u"classId"_s);
  auto *classPicker = new KvPicker({.label = u"Class *"_s,
                                    .value = classId.isEmpty() ? std::nullopt : std::optional<QString>(classId),
                                    .choices = classChoices,
                                    .onChanged = [this](QString id) { place(u"classId"_s, id); },
                                    .labelAbove = true});
  classPicker->setObjectName(u"importClass"_s);
  box->addWidget(classPicker);
  const std::vector<Json> mine = classSections();
  std::vector<Choice> sectionChoices;
  for (const Json &s : mine) sectionChoices.push_back({fieldText(s, "id"), fieldText(s, "name")});
  const QString sectionId = placement_.value(u"sectionId"_s);
  KvPickerArgs sectionArgs{.label = u"Section"_s,
                           .value = sectionId.isEmpty() ? std::nullopt : std::optional<QString>(sectionId),
                           .choices = sectionChoices,
                           .onChanged = [this](QString id) { placement_.insert(u"sectionId"_s, id); },
                           .labelAbove = true};
  // Names the section that chosenSection falls back to, so the user can see where the rows go
  // without picking one. Both rely on the order from classSections.
  sectionArgs.hint = mine.empty() ? u"Select…"_s : u"Default: "_s + fieldText(mine.front(), "name");
  sectionArgs.emptyHint = classId.isEmpty() ? u"Select class first"_s : u"No sections"_s;
  auto *sectionPicker = new KvPicker(sectionArgs);
  sectionPicker->setObjectName(u"importSection"_s);
  box->addWidget(sectionPicker);
  return new KvCard(inner, u"Select Session and Class"_s);
}

// The client belongs to the session and is only borrowed here. It is null without a scope or
// session; fetch then skips the lists and both runs return before changing anything.
ApiClient *ImportScreen::client() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session ? &scope->session->client : nullptr;
}

// Each import kind has its own history. An href of "/a/b" gives "recent_imports_a_b"; the copy is
// needed because replace changes the string it is called on.
QString ImportScreen::recentKey() const { return u"recent_imports"_s + QString(spec_.href).replace(u'/', u'_'); }

// Fills a new Parsed and swaps it in whole, so no rows or checks of the previous input survive.
// Only one of named and positional is filled, depending on whether the kind has runNamed.
void ImportScreen::reparse() {
  Parsed p;
  // Rows of a workbook take precedence over the text, which is why setText drops sheet_ before it
  // parses.
  p.raw = sheet_ ? *sheet_ : parseCsv(text_);
  if (spec_.runNamed) {
    p.named = namedImport(p.raw, spec_.columns, spec_.headerRequired);
    if (spec_.check) p.checks = spec_.check(p.named.rows, p.named.firstRow);
  } else {
    p.positional = withoutHeader(p.raw, spec_.columns);
  }
  parsed_ = std::move(p);
}

// Counts rows that were parsed, including those the checks complain about. Returning 0 during an
// import also takes away the preview and the "Start over" button, since rebuild shows them only
// for a positive count.
int ImportScreen::readyRows() const {
  if (importing_) return 0;
  return spec_.runNamed ? int(parsed_.named.rows.size()) : int(parsed_.positional.size());
}

// Replaces the input and redraws, but leaves result_ and problems_ as they are. runByName relies
// on that to show its outcome once the text is emptied; a caller that wants them gone clears them
// before the call.
void ImportScreen::setText(const QString &text, const QString &fileName) {
  text_ = text;
  sheet_.reset();
  fileName_ = fileName.isEmpty() ? std::nullopt : std::optional<QString>(fileName);
  {
    // The editor returns line breaks as \n, so a file with \r\n would not equal text_ in the
    // textChanged handler, which would then drop the file name set just above.
    const QSignalBlocker block(paste_);
    paste_->setPlainText(text);
  }
  reparse();
  rebuild();
}

QCoro::Task<void> ImportScreen::choose() {
  if (importing_) co_return;
  QPointer self(this);
  QStringList types{u"csv"_s, u"txt"_s};
  if (spec_.acceptsXlsx) types << u"xlsx"_s;
  const auto file = co_await pickFile(PickType::custom, types, kImportMaxBytes);
  // The user may leave while the picker is open, so self is tested before the file; useFile works
  // on this screen directly.
  if (!self || !file) co_return;
  co_await useFile(*file);
}

QCoro::Task<void> ImportScreen::useFile(PickedFile file) {
  // When the picker reports a skipped size, that size is judged in place of the bytes at hand. A
  // file of exactly 5 MB passes.
  if (file.skippedSize.value_or(file.bytes.size()) > kImportMaxBytes) {
    showSnack(this, u"That file is over 5 MB."_s);
    co_return;
  }
  const QString ext = file.extension().value_or(QString()).toLower();
  if (ext == u"pdf"_s || (file.bytes.size() >= 4 && file.bytes.startsWith("%P"))) {
    showSnack(this, u"\""_s + file.name + u"\" is a PDF. Only Excel (.xlsx) or CSV files can be uploaded."_s);
    co_return;
  }
  // Decided by content and not by extension, since an .xlsx workbook is a zip archive: one renamed
  // to .csv is still recognised and not read as text.
  if (looksLikeZip(file.bytes)) {
    // workbooks are read only by the kinds that take them
    if (!spec_.acceptsXlsx) {
      showSnack(this, u"That looks like an Excel file. Save it as CSV, then upload the .csv."_s);
      co_return;
    }
    XlsxRows sheet;
    try {
      // Parsed into a local before any field changes, so a workbook that cannot be read leaves the
      // rows already on the page in place.
      sheet = parseXlsx(file.bytes);
    } catch (...) {
      showSnack(this, u"Could not read that workbook — save it as .csv."_s);
      co_return;
    }
    pasteShown_ = false;
    result_.reset();
    problems_.clear();
    setText(QString(), file.name);
    // Must follow setText, which resets sheet_. That call parsed and drew an empty text, so both
    // steps are repeated for the workbook's rows.
    sheet_ = std::move(sheet);
    reparse();
    rebuild();
    co_return;
  }
  pasteShown_ = false;
  result_.reset();
  problems_.clear();
  setText(QString::fromUtf8(file.bytes), file.name);
}

// Draws the page anew from the fields. Only the paste card outlives it, so its visibility and
// enabled state are updated in place near the end.
void ImportScreen::rebuild() {
  clearBox(topBox_);
  clearBox(previewBox_);
  // These point into the box just cleared. showProgress tests them for null, so they must not keep
  // the old addresses when no new bar is made below.
  progress_ = nullptr;
  progressLine_ = nullptr;
  const int ready = readyRows();

  auto *drop = new QPushButton;
  drop->setObjectName(u"dropZone"_s);
  drop->setProperty("kind", u"outlined"_s);
  drop->setMinimumHeight(84);
  const QString dropText = ready > 0 ? u"✓ "_s + fileName_.value_or(u"Pasted rows"_s) + u"\n"_s + countText(ready, u"row"_s) +
                                           u" ready — tap to choose another"_s
                                     : u"Choose a CSV\nTap to pick a file — max 5 MB"_s;
  drop->setText(dropText);
  drop->setAccessibleName(QString(dropText).replace(u'\n', u". "_s));
  drop->setIcon(kvKeyIcon(ready > 0 ? u"check-circle"_s : u"upload"_s, kvColor(Kv::brand)));
  drop->setEnabled(!importing_);
  connect(drop, &QPushButton::clicked, this, [this] { choose(); });
  topBox_->addWidget(drop);

  if (importing_) {
    progress_ = new QProgressBar;
    progress_->setObjectName(u"importProgress"_s);
    progress_->setAccessibleName(u"Import progress"_s);
    topBox_->addWidget(progress_);
    progressLine_ = textLabel(QString(), 13);
    progressLine_->setObjectName(u"progressLine"_s);
    topBox_->addWidget(progressLine_);
    // Fills the new bar from done_ and total_ at once, so a rebuild in the middle of an import
    // keeps its position.
    showProgress();
  }
  if (result_) {
    auto *msg = textLabel(*result_, 14, 600, Kv::okText, true);
    msg->setObjectName(u"resultMessage"_s);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(msg);
    // Only runs by position fill rejected_; runs by name report their failures through problems_
    // further down.
    if (!rejected_.isEmpty()) {
      const int n = int(rejected_.size());
      auto *download = textButton(u"Download "_s + countText(n, u"rejected row"_s), u"downloadRejected"_s, u"outlined"_s);
      connect(download, &QPushButton::clicked, this, [this] { saveRejected(); });
      col->addWidget(download, 0, Qt::AlignLeft);
    }
    topBox_->addWidget(boxed(inner, Kv::okFill, Kv::okFill));
  }
  // An empty input has no header either, so the error waits until there is at least one row to
  // complain about.
  if (spec_.runNamed && !importing_ && !parsed_.raw.isEmpty() && parsed_.named.error) {
    auto *e = textLabel(*parsed_.named.error, 13, 600, Kv::danger, true);
    e->setObjectName(u"headerError"_s);
    topBox_->addWidget(e);
  }
  if (!problems_.isEmpty()) {
    QStringList lines{countText(int(problems_.size()), u"row"_s) + u" could not be imported:"_s};
    // The heading gives the full count but the list stops at 50: with 80 problems it says 80 and
    // shows the first 50.
    for (const QString &p : problems_.mid(0, 50)) lines << u"• "_s + p;
    auto *p = textLabel(lines.join(u'\n'), 13, 400, Kv::danger, true);
    p->setObjectName(u"problems"_s);
    topBox_->addWidget(boxed(p, Kv::dangerFill, Kv::dangerFill));
  }
  if (!recent_.empty()) {
    auto *head = new QHBoxLayout;
    head->addWidget(textLabel(u"Recent imports"_s, 15, 700));
    head->addStretch(1);
    if (recent_.size() > 3) {
      auto *more = textButton(allRecent_ ? u"Less"_s : u"History"_s, u"history"_s);
      connect(more, &QPushButton::clicked, this, [this] {
        allRecent_ = !allRecent_;
        rebuild();
      });
      head->addWidget(more);
    }
    topBox_->addLayout(head);
    size_t shown = 0;
    for (const Json &r : recent_) {
      // Entries are stored newest first, so the short view shows the latest three.
      if (!allRecent_ && shown == 3) break;
      ++shown;
      auto *line = new QHBoxLayout;
      const int rows = wholeOf(r, "rows"), skipped = wholeOf(r, "skipped");
      auto *texts = new QVBoxLayout;
      texts->addWidget(textLabel(fieldText(r, "name"), 14, 600));
      texts->addWidget(textLabel(countText(rows, u"row"_s) + u" · "_s + platformShortDate(fieldText(r, "at")), 12, 400, Kv::muted));
      line->addLayout(texts, 1);
      line->addWidget(skipped ? new KvChip(countText(skipped, u"error"_s), KvTone::danger) : new KvChip(u"Imported"_s, KvTone::ok));
      topBox_->addLayout(line);
    }
  }
  if (spec_.needsPlacement) topBox_->addWidget(placementCard());
  auto *main = textButton(importing_ ? u"Importing…"_s : ready > 0 ? u"Upload "_s + countText(ready, u"row"_s) : u"Choose file"_s,
                          u"mainButton"_s, u"filled"_s);
  main->setEnabled(!importing_);
  // ready is captured by value, so a click does what the label of this button says. New input goes
  // through rebuild, which makes a new button with the new count.
  connect(main, &QPushButton::clicked, this, [this, ready] {
    if (ready > 0)
      run();
    else
      choose();
  });
  topBox_->addWidget(main);
  if (ready > 0) {
    auto *over = textButton(u"Start over"_s, u"startOver"_s, u"outlined"_s);
    connect(over, &QPushButton::clicked, this, [this] {
      result_.reset();
      problems_.clear();
      setText(QString());
    });
    topBox_->addWidget(over);
  }
  auto *colInner = new QWidget;
  auto *colBox = new QVBoxLayout(colInner);
  colBox->setContentsMargins(0, 0, 0, 0);
  auto *chips = new QWidget;
  auto *flow = new FlowLayout(chips, 6);
  for (int i = 0; i < spec_.columns.size(); ++i) flow->addWidget(new KvChip(QString::number(i + 1) + u". "_s + spec_.columns[i], KvTone::neutral));
  colBox->addWidget(chips);
  colBox->addWidget(textLabel(spec_.hint, 12, 400, Kv::muted, true));
  auto *buttonRow = new QWidget;
  auto *buttons = new FlowLayout(buttonRow, 8);
  auto *sample = textButton(u"Sample row"_s, u"sampleRow"_s, u"outlined"_s);
  connect(sample, &QPushButton::clicked, this, [this] { saveSample(); });
  auto *pasteToggle = textButton(pasteShown_ ? u"Hide paste"_s : u"Paste rows instead"_s, u"pasteToggle"_s, u"outlined"_s);
  pasteToggle->setEnabled(!importing_);
  connect(pasteToggle, &QPushButton::clicked, this, [this] {
    pasteShown_ = !pasteShown_;
    rebuild();
  });
  buttons->addWidget(sample);
  buttons->addWidget(pasteToggle);
  colBox->addWidget(buttonRow);
  topBox_->addWidget(new KvCard(colInner, u"Columns, in order"_s));
  pasteCard_->setVisible(pasteShown_);
  if (auto *fromClipboard = pasteCard_->findChild<QPushButton *>(u"pasteClipboard"_s)) fromClipboard->setEnabled(!importing_);
  paste_->setReadOnly(importing_);
  if (ready > 0) previewBox_->addWidget(previewCard());
}

void ImportScreen::showProgress() {
  if (!progress_ || !progressLine_) return;
  // QProgressBar shows a busy animation for the range 0 to 0, so the maximum is kept at 1 or more.
  progress_->setRange(0, std::max(1, total_));
  progress_->setValue(done_);
  progressLine_->setText(u"Importing "_s + QString::number(done_) + u" of "_s + QString::number(total_) + u"…"_s);
}

QCoro::Task<void> ImportScreen::saveSample() {
  QPointer self(this);
  ExportRows rows;
  rows << spec_.sample;
  try {
    // The file is named after the last part of the href: "/a/b" gives "b-sample.csv".
    co_await exportCsv(this, spec_.href.section(u'/', -1) + u"-sample.csv"_s, spec_.columns, rows);
  } catch (...) {
    if (self) showSnack(this, u"Could not save the file: "_s + students::currentFailure());
  }
}

QCoro::Task<void> ImportScreen::saveRejected() {
  QPointer self(this);
  // The copy lives in the coroutine, so a new run that clears rejected_ does not change the rows
  // being saved.
  const ExportRows rows = rejected_;
  const QStringList header{u"file"_s, u"row"_s, u"record"_s, u"reason"_s};
  try {
    co_await exportCsv(this, u"rejected-rows.csv"_s, header, rows);
  } catch (...) {
    if (self) showSnack(this, u"Could not save the file: "_s + students::currentFailure());
  }
}

// Kinds with checks get row numbers, a status column and up to 50 rows; the others show plain
// columns and up to 20. It reads parsed_ and changes nothing.
QWidget *ImportScreen::previewCard() {
  auto *inner = new QWidget;
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  QList<QStringList> rows;
  QStringList columns;
  if (spec_.check && spec_.runNamed) {
    const NamedImport &n = parsed_.named;
    QHash<int, QString> status;
    static const QRegularExpression re(u"^Row (\\d+): (.*)$"_s);
    for (const QString &s : parsed_.checks) {
      const auto m = re.match(s);
      // One status is kept per row, so the last of several sentences is shown and the row counts
      // once. With 10 rows and sentences for rows 3, 3 and 7, the chips say 8 ready and 2 with
      // problems.
      if (m.hasMatch()) status.insert(m.captured(1).toInt(), m.captured(2));
    }
    auto *chips = new QHBoxLayout;
    chips->addWidget(new KvChip(QString::number(int(n.rows.size()) - int(status.size())) + u" ready"_s, KvTone::ok));
    if (!status.isEmpty()) chips->addWidget(new KvChip(QString::number(status.size()) + u" with problems — not imported"_s, KvTone::danger));
    chips->addStretch(1);
    box->addLayout(chips);
    columns << u"Row"_s << u"Status"_s << spec_.columns;
    for (size_t i = 0; i < n.rows.size() && i < 50; ++i) {
      // The same numbering goes to spec_.check through firstRow and is used in runByName. All
      // three must agree, or a status would land on the wrong row.
      const int number = n.firstRow + int(i);
      QStringList r{QString::number(number), status.value(number, u"Ready"_s)};
      for (const QString &c : spec_.columns) r << n.rows[i].value(c);
      rows << r;
    }
    if (n.rows.size() > 50) {
      auto *table = new KvTable(columns, rows);
      table->setObjectName(u"preview"_s);
      table->setMinimumHeight(std::min(60 + 30 * int(rows.size()), 420));
      box->addWidget(table);
      box->addWidget(textLabel(u"First 50 of "_s + QString::number(n.rows.size()) + u" rows."_s, 12, 400, Kv::muted));
      return new KvCard(inner, u"What will be imported"_s);
    }
  } else {
    columns = spec_.columns;
    // For a named kind this is an empty list, so the last loop adds nothing to the rows collected
    // from parsed_.named. The const reference keeps the temporary alive.
    const CsvRows &from = spec_.runNamed ? CsvRows() : parsed_.positional;
    if (spec_.runNamed)
      for (size_t i = 0; i < parsed_.named.rows.size() && i < 20; ++i) {
        QStringList r;
        for (const QString &c : spec_.columns) r << parsed_.named.rows[i].value(c);
        rows << r;
      }
    for (qsizetype i = 0; i < from.size() && i < 20; ++i) rows << from[i];
  }
  auto *table = new KvTable(columns, rows);
  table->setObjectName(u"preview"_s);
  // Grows by 30 for each row up to 420: 5 rows ask for 210, and from 12 rows on it stays at 420.
  table->setMinimumHeight(std::min(60 + 30 * int(rows.size()), 420));
  box->addWidget(table);
  return new KvCard(inner, u"What will be imported"_s);
}

QCoro::Task<void> ImportScreen::run() {
  if (importing_) co_return;
  if (spec_.runNamed)
    co_await runByName();
  else
    co_await runByPosition();
}

QCoro::Task<void> ImportScreen::runByPosition() {
  ApiClient *c = client();
  // A copy, because the loop waits between rows and must not depend on parsed_ staying the same.
  const CsvRows rows = parsed_.positional;
  if (!c || rows.isEmpty()) co_return;
  // rows before the data (a header line) count in the numbers the user sees
  const int offset = int(parsed_.raw.size() - rows.size());
  // Set before the first co_await, so a second click finds it and run returns.
  importing_ = true;
  done_ = 0;
  total_ = int(rows.size());
  result_.reset();
  rejected_.clear();
  rebuild();
  QPointer self(this);
  const QString name = fileName_.value_or(u"Pasted rows"_s);
  const QString key = runKey();
  // The fingerprint covers the raw rows, header included, and an empty placement, as this kind of
  // run has none.
  ImportRun record = co_await openImportRun(key, importFingerprint(schoolId(), parsed_.raw, {}));
  if (!self) co_return;
  co_await keepImportRun(key, record); // the stamp of the made-up codes outlives this visit
  if (!self) co_return;
  int imported = 0, refused = 0, earlier = 0;
  ExportRows rejected;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // done holds indexes from 0 into the data rows, not the numbers shown to the user.
    if (record.done.contains(int(i))) {
      ++earlier; // went in on an earlier attempt at this file
    } else {
      std::optional<QString> reason;
      try {
        const QString hint = spec_.hint; // the screen may go during the write
        const bool created = co_await spec_.run(*c, rows[i], int(i), record.stamp);
        // A row can fail in two ways: the call returns false, and the column hint serves as the
        // reason, or it throws, and the failure text does.
        if (!created) reason = hint;
      } catch (...) {
        reason = students::currentFailure();
      }
      if (reason) {
        ++refused;
        QStringList cells;
        for (const QString &cell : rows[i])
          if (!csvTrimmed(cell).isEmpty()) cells << csvTrimmed(cell);
        rejected << QStringList{name, QString::number(int(i) + 1 + offset), cells.join(u" · "_s), *reason};
      } else {
        ++imported;
        record.done.insert(int(i));
        // Written after each row and before self is tested, so a row accepted while the screen was
        // closing is still recorded and a retry skips it.
        co_await keepImportRun(key, record);
      }
    }
    if (!self) co_return;
    done_ = int(i) + 1;
    showProgress();
  }
  importing_ = false;
  rejected_ = rejected;
  // The three counts add up to all rows: of 10 rows with 3 from an earlier attempt and 1 refused,
  // 6 are reported as imported.
  result_ = u"Imported "_s + countText(imported, u"row"_s) + (refused >= 1 ? u" · skipped "_s + QString::number(refused) : QString()) +
            earlierText(earlier);
  text_.clear();
  fileName_.reset();
  {
    const QSignalBlocker block(paste_);
    paste_->clear();
  }
  reparse();
  rebuild();
  co_await remember(name, int(rows.size()), refused);
}

// Part of the fingerprint, so a record made for one school does not match the same rows in
// another. Empty when there is no session or membership.
QString ImportScreen::schoolId() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session && scope->session->membership() ? scope->session->membership()->schoolId : QString();
}

// One key for each import kind, so starting another file of that kind replaces the earlier record.
QString ImportScreen::runKey() const { return u"import_run"_s + QString(spec_.href).replace(u'/', u'_'); }

QCoro::Task<void> ImportScreen::runByName() {
  ApiClient *c = client();
  if (!c) co_return;
  if (spec_.needsPlacement) {
    // The picks are tested before any field changes, so a missing one leaves the page as it was.
    // Section is not required, because chosenSection has a default.
    if (placement_.value(u"session"_s).isEmpty()) {
      showSnack(this, u"Select a Session first."_s);
      co_return;
    }
    if (placement_.value(u"classId"_s).isEmpty()) {
      showSnack(this, u"Select a Class first."_s);
      co_return;
    }
  }
  const NamedImport n = parsed_.named;
  if (n.rows.empty()) co_return;
  QStringList sentences = parsed_.checks;
  QSet<int> refused;
  for (const QString &s : sentences)
    if (const int r = rowNumberOf(s)) refused.insert(r);
  // Resolved once, before the first wait. The pickers stay usable during the import, and a later
  // change there does not redirect the rows still to be sent.
  const ImportPlacement placement = effectivePlacement();
  QString place;
  if (spec_.needsPlacement) {
    place = u" into "_s + placement.value(u"className"_s);
    if (const std::optional<Json> section = chosenSection()) place += u" - "_s + fieldText(*section, "name");
  }
  importing_ = true;
  done_ = 0;
  total_ = int(n.rows.size());
  result_.reset();
  problems_.clear();
  rebuild();
  QPointer self(this);
  const QString name = fileName_.value_or(u"Pasted rows"_s);
  const QString key = runKey();
  ImportRun record = co_await openImportRun(key, importFingerprint(schoolId(), parsed_.raw, placement));
  if (!self) co_return;
  co_await keepImportRun(key, record); // the stamp of the made-up codes outlives this visit
  if (!self) co_return;
  int imported = 0, earlier = 0;
  for (size_t i = 0; i < n.rows.size(); ++i) {
    const int number = n.firstRow + int(i);
    if (record.done.contains(int(i))) {
      ++earlier; // went in on an earlier attempt at this file
    } else if (!refused.contains(number)) {
      std::optional<QString> failure;
      try {
        co_await spec_.runNamed(*c, n.rows[i], number, placement, record.stamp);
      } catch (...) {
        failure = students::currentFailure();
      }
      if (failure) {
        QString reason = *failure;
        // The full stop is taken off and put back below, so reasons with and without one both end
        // in exactly one.
        if (reason.endsWith(u'.')) reason.chop(1);
        sentences << u"Row "_s + QString::number(number) + u": "_s + reason + u"."_s;
      } else {
        ++imported;
        record.done.insert(int(i));
        co_await keepImportRun(key, record);
      }
    }
    if (!self) co_return;
    done_ = int(i) + 1;
    showProgress();
  }
  // Failures from sending were added after all the check sentences, so the list is put back into
  // row order.
  sortByRow(sentences);
  // Covers rows held back by a check and rows that failed to send: 10 rows with 5 imported and 2
  // from earlier leave 3.
  const int notImported = int(n.rows.size()) - imported - earlier;
  importing_ = false;
  problems_ = sentences;
  result_ = u"Imported "_s + countText(imported, u"row"_s) + place +
            (notImported >= 1 ? u" · "_s + QString::number(notImported) + u" not imported"_s : QString()) + earlierText(earlier);
  // Comes after importing_, problems_ and result_ are set, because it rebuilds the page and that
  // draws the outcome.
  setText(QString());
  co_await remember(name, int(n.rows.size()), notImported);
}

// Puts the entry at the front and keeps at most 20, so with a full list the oldest one falls off.
// name is taken by value because the coroutine still runs after its caller's statement may have
// ended.
QCoro::Task<void> ImportScreen::remember(QString name, int rows, int skipped) {
  Json entry = Json::object();
  entry["name"] = ss(name);
  entry["rows"] = rows;
  entry["skipped"] = skipped;
  entry["at"] = ss(Clock::now().toString(Qt::ISODate));
  Json next = Json::array();
  next.push_back(entry);
  for (const Json &r : recent_)
    if (next.size() < 20) next.push_back(r);
  recent_ = next;
  // Shown before the write, so a failure to store it costs only the history of later visits.
  rebuild();
  try {
    co_await secureStorage().write(recentKey(), qs(next.dump()));
  } catch (...) {
  }
}

} // namespace kavrel
