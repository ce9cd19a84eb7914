/*
 * Drives three dialogs: one matches CSV columns to student fields and uploads the rows as a new
 * batch, one lists a batch's rows, and one corrects a refused row. In the first, choices live in
 * mapping_, which pick() edits and refresh() shows; submit() builds the rows and upload() sends
 * them, remembering a half-made batch in pendingId_ so that a retry can reuse or remove it. The
 * rows list loads through its panel, which passes what fetchRows() returns to present(), and
 * fixRow() reloads that panel after an accepted correction. Code that touches a dialog after a
 * co_await checks a QPointer first, since the dialog may be gone by then.
 */
#include "features/migration/migration_sheets.h"

#include "core/api/erp_api.h"
#include "core/migration/migration_mapping.h"
#include "core/migration/migration_rules.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/common/length_limit.h"
#include "features/common/card_list.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::migration {

namespace {

// The text of the picker entry whose data is an empty key; pick() reads that empty key as "leave
// this column out".
const QString skipLabel = u"— skip —"_s;

// Decides the " *" after a field's name in the pickers. An Aadhaar field earns it when the school
// requires Aadhaar, and a field with a oneOf value earns it too. The star is display only:
// missing() decides what blocks the upload.
bool starred(const MigrationTarget &t, bool requireAadhaar) {
  return t.required || (t.needsAadhaar && requireAadhaar) || t.oneOf.has_value();
}

// What one try sends, so a second try can tell whether it repeats the first.
QByteArray digestOf(const QString &name, const QString &fileName, const Json &rows) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(name.toUtf8());
  // The separators keep the parts from running together: without them the name "ab" with file "c"
  // would hash the same as "a" with "bc".
  h.addData(QByteArrayView("\n"));
  h.addData(fileName.toUtf8());
  h.addData(QByteArrayView("\n"));
  h.addData(QByteArray::fromStdString(rows.dump()));
  return h.result();
}

} // namespace

// Rethrows the stored exception to learn its type, so `failure` must not be null. An ApiError with
// a blank message gives the fallback too, which keeps an empty sentence from reaching the user.
QString migrationFailure(std::exception_ptr failure, const QString &fallback) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    return e.message.trimmed().isEmpty() ? fallback : e.message;
  } catch (...) {
    return fallback;
  }
}

// ---- mapping sheet -------------------------------------------------------------------------

MapSheet::MapSheet(PickedFile file, QStringList headers, QList<QStringList> rows, bool requireAadhaar,
                   ApiClient &client, QWidget *parent)
    : FormSheet(u"Map Fields"_s, u"Upload && Create Batch"_s, parent), file_(std::move(file)),
      headers_(std::move(headers)), rows_(std::move(rows)), requireAadhaar_(requireAadhaar), client_(client) {
  setObjectName(u"migrationMapSheet"_s);
  setAccessibleName(u"Map Fields"_s);
  setFailureInSheet(true);
  // "&&" shows one "&" on the button rather than a shortcut mark
  submitButton()->setAccessibleName(u"Upload & Create Batch"_s);
  // From here on the members are read, not the parameters, which were moved from in the
  // initializer list. The automatic guess made here is what the refresh() at the end shows.
  mapping_ = autoMapHeaders(headers_);
  addWidget(plainLine(file_.name + u" · "_s + QString::number(rows_.size()) +
                          u" data rows — match each source column to a field ("_s + QString::number(headers_.size()) +
                          u" columns detected)"_s,
                      nullptr, Kv::muted, 13));
  name_ = addTextField(u"batchName"_s, u"Batch Name"_s, migrationBatchName(file_.name));
  name_->setPlaceholderText(u"e.g. Student Master Import"_s);
  name_->setAccessibleName(u"Batch Name"_s);
  limitLength(name_, 64, u"Batch Name"_s);

  // One picker is added per header in the same order, so pickers_[j] belongs to headers_[j];
  // refresh() relies on that.
  for (qsizetype j = 0; j < headers_.size(); ++j) {
    const QString header = headers_[j];
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *head = plainLine(header, nullptr, Kv::ink, 13, 700);
    texts->addWidget(head);
    // The sample cell comes from the first data row. A row may be shorter than the header line, so
    // a column past its end gets no sample.
    const QString sample = rows_.isEmpty() || j >= rows_.front().size() ? QString() : rows_.front()[j];
    if (!sample.trimmed().isEmpty()) {
      auto *first = plainLabel();
      first->setFont(kvFont(12));
      setTextColor(first, Kv::muted);
      first->setToolTip(plainToolTip(sample));
      first->setMinimumWidth(40);
      // The label shows the sample on one line, cut at 220 pixels; the tooltip above carries the
      // uncut value.
      first->setText(first->fontMetrics().elidedText(sample.simplified(), Qt::ElideRight, 220));
      texts->addWidget(first);
    }
    row->addLayout(texts, 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(kvKeyPixmap(u"arrow-forward"_s, kvColor(Kv::muted), 18, devicePixelRatioF()));
    row->addWidget(arrow);
    auto *picker = new KvComboBox;
    picker->setObjectName(u"mapPicker"_s);
    picker->setAccessibleName(u"Field for "_s + header);
    picker->setFocusPolicy(Qt::StrongFocus);
    // The skip entry goes in first so that it has index 0, where refresh() falls back when a
    // column has no field.
    picker->addItem(skipLabel, QString());
    for (const MigrationTarget &t : migrationTargets())
      picker->addItem(t.label + (starred(t, requireAadhaar_) ? u" *"_s : QString()), t.key);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so the updates made
    // by refresh() do not come back into pick(). The header is captured by value because the loop
    // variable ends with each pass.
    connect(picker, &QComboBox::activated, this, [this, header, picker](int index) {
      pick(header, picker->itemData(index).toString());
    });
    row->addWidget(picker, 1);
    pickers_ << picker;
    addWidget(line);
  }
  missing_ = plainLine(QString(), nullptr, Kv::warnText, 13, 600);
  missing_->setObjectName(u"mapMissing"_s);
  addWidget(missing_);
  // Has to come after the pickers and the missing_ label exist, as refresh() writes to both.
  refresh();
}

// With "Name" mapped to first_name, pick("Student", "first_name") drops the "Name" entry and then
// adds "Student"; the refresh puts the picker of "Name" back on skip.
void MapSheet::pick(const QString &header, const QString &key) {
  if (key.isEmpty()) {
    mapping_.remove(header);
  } else {
    // a field belongs to one column at a time
    for (auto it = mapping_.begin(); it != mapping_.end();)
      it = it.value() == key && it.key() != header ? mapping_.erase(it) : std::next(it);
    mapping_.insert(header, key);
  }
  refresh();
}

// Looks at the mapped keys alone, not at the cells, so a field counts as present once a column is
// mapped to it. Bad or blank cells are a matter for firstProblem().
QStringList MapSheet::missing() const { return migrationMissingFields(mapping_.values(), requireAadhaar_); }

// Redraws the sheet from mapping_: the pickers, the "Required" line and the submit button. Call it
// after each change to the mapping.
void MapSheet::refresh() {
  for (qsizetype j = 0; j < pickers_.size(); ++j) {
    const QSignalBlocker block(pickers_[j]);
    const int at = pickers_[j]->findData(mapping_.value(headers_[j]));
    // findData() gives -1 for a key the picker does not hold, and max turns that into 0, the skip
    // entry.
    pickers_[j]->setCurrentIndex(std::max(0, at));
  }
  const QStringList lacking = missing();
  setPlainText(missing_, lacking.isEmpty() ? QString() : u"Required: "_s + lacking.join(u", "_s));
  missing_->setVisible(!lacking.isEmpty());
  // While a submit is running the button's state is left alone, so a change of mapping cannot
  // enable it in the middle of an upload.
  if (!busy()) submitButton()->setEnabled(lacking.isEmpty());
}

// A trial run of the whole mapping that reports its error, if there is one. It stores nothing, so
// submit() maps the rows again.
std::optional<QString> MapSheet::firstProblem(const Json &) const {
  const MigrationRowsResult mapped = mapMigrationRows(headers_, rows_, mapping_, requireAadhaar_);
  return mapped.error;
}

QCoro::Task<void> MapSheet::submit(Json values) {
  const MigrationRowsResult mapped = mapMigrationRows(headers_, rows_, mapping_, requireAadhaar_);
  Json rows = Json::array();
  for (const Json &r : mapped.rows) rows.push_back(r);
  // sent as typed: a name past the server's length is refused before this
  const QString name = name_->text();
  Q_UNUSED(values);
  submitButton()->setText(u"Uploading…"_s);
  // The sheet can be destroyed while the upload is awaited, so its button may be touched only if
  // this pointer still holds.
  QPointer<MapSheet> self(this);
  std::exception_ptr failure;
  try {
    co_await upload(name, std::move(rows));
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) submitButton()->setText(u"Upload && Create Batch"_s);
  // The exception was held back so that the button gets its text again on success and failure
  // alike. The new error carries a finished sentence because this sheet's failureText() shows the
  // message unchanged.
  if (failure) throw ApiError(0, migrationFailure(failure, u"Could not upload the batch."_s));
}

// Up to four calls run in order: delete a stale batch, create one, send its rows, then store the
// source file. A failure in one of the first three ends the try with an exception; a failure in
// the last does not.
QCoro::Task<void> MapSheet::upload(QString batchName, Json rows) {
  const QString fileName = file_.name.left(255);
  const QByteArray what = digestOf(batchName, fileName, rows);
  const QString encoded = QString::fromLatin1(file_.bytes.toBase64());
  QPointer<MapSheet> self(this);
  if (pendingId_ && pendingWhat_ != what) {
    // the earlier try created a batch whose rows never arrived: a changed try starts afresh,
    // so that batch goes rather than staying behind empty
    ErpApi removing(onceParts(this, client_));
    try {
      co_await removing.deleteMigrationBatch(*pendingId_);
    } catch (const ApiError &e) {
      // 404 means the batch is already gone, which is the wanted outcome. Another error leaves
      // pendingId_ set, so the next try attempts the removal again.
      if (e.status != 404) throw;
    }
    if (!self) co_return;
    pendingId_.reset();
    onceDone(this);
  }
  ErpApi api(onceParts(this, client_));
  QString id;
  if (pendingId_) {
    // the same try again: its batch is reused
    id = *pendingId_;
  } else {
    const Json created = co_await api.createMigrationBatch(batchName, fileName);
    if (!self) co_return;
    id = fieldText(created, "id");
    // Recorded before the rows are sent: if that call throws, the next try finds the id and the
    // digest and can tell whether to reuse the batch.
    pendingId_ = id;
    pendingWhat_ = what;
  }
  const Json batch = co_await api.uploadMigrationRows(id, rows);
  if (!self) co_return;
  pendingId_.reset();
  bool kept = false;
  // The rows have arrived by now, so failing to store the file must not fail the upload; a retry
  // would create a second batch. The outcome is passed on as `kept`.
  try {
    co_await api.keepMigrationFile(id, encoded, fileName);
    kept = true;
  } catch (...) {
    kept = false;
  }
  if (!self) co_return;
  result_ = MapResult{batch, kept};
}

// ---- rows sheet ----------------------------------------------------------------------------

const QStringList &migrationFixFields() {
  // This one list sets both the dialog's inputs and the keys fixedRaw() sends, so a key added here
  // turns up in both.
  static const QStringList keys{
      u"admission_no"_s,  u"first_name"_s,    u"last_name"_s,     u"gender"_s,         u"date_of_birth"_s,
      u"session"_s,       u"class_name"_s,    u"section_name"_s,  u"roll_no"_s,        u"phone"_s,
      u"father_name"_s,   u"father_phone"_s,  u"mother_name"_s,   u"mother_phone"_s,   u"guardian_name"_s,
      u"guardian_phone"_s, u"aadhaar"_s,      u"father_aadhaar"_s, u"mother_aadhaar"_s, u"fee_plan"_s,
      u"hostel_required"_s, u"transport_required"_s};
  return keys;
}

// Row numbers count from 1 while row_index counts from 0, so an index of 2 gives 3.
int migrationRowNumber(const Json &row) {
  return int(migrationWhole(row.is_object() && row.contains("row_index") ? row["row_index"] : Json())) + 1;
}

namespace {
// Gives an empty object when "raw" is missing or not an object, so callers can look up keys
// without checking the type.
Json rawOf(const Json &row) {
  return row.is_object() && row.contains("raw") && row["raw"].is_object() ? row["raw"] : Json::object();
}
// A raw value as the sheet shows it: text as is, a blank for nothing.
QString rawText(const Json &raw, const char *key) {
  if (!raw.contains(key) || raw[key].is_null()) return {};
  return textOf(raw[key]);
}
QStringList errorsOf(const Json &row) {
  QStringList out;
  if (row.is_object() && row.contains("validation_errors") && row["validation_errors"].is_array())
    for (const Json &e : row["validation_errors"]) out << textOf(e);
  return out;
}
} // namespace

QString migrationRowTitle(const Json &row) {
  const Json raw = rawOf(row);
  return rawText(raw, "admission_no") + u" · "_s +
         QString(rawText(raw, "first_name") + u' ' + rawText(raw, "last_name")).trimmed();
}

// Builds text such as "Class 8 / A · " followed by the status; without a class it starts with "—".
// A refused row then gets its errors, another row its provisioning entries as "key: value".
QString migrationRowSubtitle(const Json &row) {
  const Json raw = rawOf(row);
  const QString className = rawText(raw, "class_name");
  const QString section = rawText(raw, "section_name");
  QString out = className.isEmpty() ? u"—"_s : className;
  if (!section.isEmpty()) out += u" / "_s + section;
  out += u" · "_s + fieldText(row, "status");
  const QStringList errors = errorsOf(row);
  if (migrationRowBad(row)) {
    if (!errors.isEmpty()) out += u" · "_s + errors.join(u"; "_s);
  } else if (row.is_object() && row.contains("provisioning") && row["provisioning"].is_object() &&
             !row["provisioning"].empty()) {
    QStringList parts;
    for (auto it = row["provisioning"].begin(); it != row["provisioning"].end(); ++it)
      parts << qs(it.key()) + u": "_s + (it.value().is_string() ? qs(it.value().get<std::string>()) : textOf(it.value()));
    out += u" · "_s + parts.join(u" · "_s);
  }
  return out;
}

RowsSheet::RowsSheet(Json batch, ApiClient &client, QWidget *parent)
    : BottomSheet(parent, 0.8, true), batch_(std::move(batch)), client_(client) {
  setObjectName(u"migrationRowsSheet"_s);
  setAccessibleName(u"Rows"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(16, 8, 16, 12);
  box->setSpacing(8);
  // The title has no count yet; present() adds it once the rows are known.
  title_ = plainLine(u"Rows · "_s + fieldText(batch_, "source_system"), nullptr, Kv::ink, 16, 700);
  title_->setObjectName(u"rowsTitle"_s);
  box->addWidget(title_);
  list_ = new CardListView;
  list_->setObjectName(u"migrationRows"_s);
  list_->setAccessibleName(u"Rows of the batch"_s);
  model_ = new CardModel(list_);
  list_->setModel(model_);
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    // Enter on a refused row fixes it as its pencil does
    if (key == u"fix"_s || key == u"open"_s) fixRow(row);
  });
  // The panel calls fetchRows() to load and hands the JSON to present(), so a reload() after a fix
  // repeats the same path.
  panel_ = new LoadingPanel([this] { return fetchRows(); },
                            [this](LoadingPanel &panel, const Json &data) { present(panel, data); });
  panel_->setObjectName(u"rowsPanel"_s);
  panel_->setFailureText([](const QString &message) {
    return message.trimmed().isEmpty() ? u"Could not load the rows."_s : message;
  });
  panel_->setContent(list_);
  box->addWidget(panel_, 1);
  auto *close = new QPushButton(u"Close"_s);
  close->setObjectName(u"rowsClose"_s);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  box->addWidget(close, 0, Qt::AlignRight);
  resize(parent ? parent->window()->width() : 900, parent ? int(parent->window()->height() * 0.8) : 600);
  panel_->reload();
}

QCoro::Task<Json> RowsSheet::fetchRows() {
  ErpApi api(client_.fresh());
  const QString id = fieldText(batch_, "id");
  std::vector<Json> rows;
  try {
    rows = co_await api.migrationRows(id);
  } catch (const ApiError &) {
    // An ApiError passes through with its own message; other exceptions become one with a readable
    // sentence.
    throw;
  } catch (...) {
    throw ApiError(0, u"Could not load the rows."_s);
  }
  Json out = Json::array();
  for (Json &r : rows) out.push_back(std::move(r));
  co_return out;
}

void RowsSheet::present(LoadingPanel &panel, const Json &data) {
  rows_.clear();
  for (const Json &r : data) rows_.push_back(r);
  setPlainText(title_, u"Rows · "_s + fieldText(batch_, "source_system") + u" ("_s + QString::number(rows_.size()) + u')');
  // The model keeps its earlier cards here, but rows_ is already empty, so fixRow() turns down an
  // index that comes from them.
  if (rows_.empty()) {
    panel.showEmpty({.text = u"No rows in this batch."_s});
    return;
  }
  // The card builder owns this copy, so it does not depend on rows_, which the next load clears.
  const std::vector<Json> rows = rows_;
  model_->reset(int(rows.size()), [rows](int i) {
    const Json &row = rows[size_t(i)];
    const bool bad = migrationRowBad(row);
    CardData card;
    card.title = migrationRowTitle(row);
    card.pill = QString::number(migrationRowNumber(row));
    card.pillTone = bad ? KvTone::danger : KvTone::neutral;
    if (bad) {
      card.lines << migrationRowSubtitle(row);
      card.lineColor = Kv::danger;
      // The "fix" key must match the one the list's action handler tests for.
      card.buttons << CardButton{u"fix"_s, u"Fix row "_s + QString::number(migrationRowNumber(row)), CardButton::icon,
                                 u"edit"_s};
    } else {
      card.mutedLines << migrationRowSubtitle(row);
    }
    return card;
  });
}

// Does nothing for an index out of range or a row that was not refused, so the list may send it
// "open" for any row.
QCoro::Task<void> RowsSheet::fixRow(int index) {
  if (index < 0 || size_t(index) >= rows_.size()) co_return;
  // A copy, because a reload during the dialog could replace rows_ and leave a reference dangling.
  const Json row = rows_[size_t(index)];
  if (!migrationRowBad(row)) co_return;
  QPointer<RowsSheet> self(this);
  auto *sheet = new FixRowSheet(fieldText(batch_, "id"), row, client_, this);
  // The dialog is a child of this sheet and is destroyed with it, so both are checked separately
  // after the wait.
  QPointer<FixRowSheet> guard(sheet);
  const int answer = co_await openAndWait(sheet);
  if (guard) sheet->deleteLater();
  if (!self || answer != QDialog::Accepted) co_return;
  showSnackFor(this, u"Row corrected — retry the failed rows to re-process it"_s, 4000);
  panel_->reload();
}

// ---- fix dialog ----------------------------------------------------------------------------

Json fixedRaw(const Json &values) {
  // Each listed key is present in the result: " Asha " is sent as "Asha", while a field of spaces
  // or a missing value is sent as null.
  Json raw = Json::object();
  for (const QString &key : migrationFixFields()) {
    const std::string k = ss(key);
    const QString text = values.contains(k) && values[k].is_string() ? qs(values[k].get<std::string>()).trimmed() : QString();
    raw[k] = text.isEmpty() ? Json() : Json(ss(text));
  }
  return raw;
}

FixRowSheet::FixRowSheet(QString batchId, Json row, ApiClient &client, QWidget *parent)
    : FormSheet(u"Fix row "_s + QString::number(migrationRowNumber(row)), u"Save Row"_s, parent),
      batchId_(std::move(batchId)), row_(std::move(row)), client_(client) {
  setObjectName(u"migrationFixSheet"_s);
  // Uses row_ because the parameter `row` has been moved from; the title in the initializer list
  // could still read it, as the base class is built first.
  setAccessibleName(u"Fix row "_s + QString::number(migrationRowNumber(row_)));
  setFailureInSheet(true);
  const QStringList errors = errorsOf(row_);
  if (errors.isEmpty())
    addWidget(plainLine(u"Correct the values, then Retry Failed Rows"_s, nullptr, Kv::muted, 13));
  else
    addWidget(plainLine(errors.join(u"; "_s), nullptr, Kv::danger, 13, 600));
  const Json raw = rawOf(row_);
  for (const QString &key : migrationFixFields()) {
    const MigrationTarget *t = migrationTarget(key);
    // A key without a known target is labelled with the key itself. The field is named by its key,
    // which is how fixedRaw() finds its text again.
    QLineEdit *edit = addTextField(key, t ? t->label : key, rawText(raw, ss(key).c_str()));
    edit->setAccessibleName(t ? t->label : key);
  }
}

// An exception from the call is left to travel out of the coroutine; nothing is caught here.
QCoro::Task<void> FixRowSheet::submit(Json values) {
  const Json raw = fixedRaw(values);
  ErpApi api(sheetWrites(client_));
  const QString rowId = fieldText(row_, "id");
  co_await api.fixMigrationRow(batchId_, rowId, raw);
}

QString FixRowSheet::failureText(const QString &message) const {
  return message.trimmed().isEmpty() ? u"Could not save the row."_s : message;
}

} // namespace kavrel::migration
