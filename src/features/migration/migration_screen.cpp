/*
 * Loads the school's import batches and runs the actions on them, with one batch selected at a
 * time. A load collects the list, the summary and the selected batch's rows and activity into one
 * Json in fetch(), and present() unpacks that into the members. selectedId_ is the state that ties
 * both halves together: it outlives reloads, and selected() turns it into a batch, or into the
 * first one. The actions are coroutines that can outlive the screen or a dialog, so they test a
 * QPointer after a wait before they touch members again. Steps, uploads, renames and deletions end
 * in a reload, also when the request failed.
 */
#include "features/migration/migration_screen.h"

#include "core/values/count_text.h"
#include "core/values/month_names.h"
#include "core/api/erp_api.h"
#include "core/files/csv.h"
#include "core/migration/migration_rules.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/more_button.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/migration/batch_dialogs.h"
#include "features/migration/migration_sheets.h"
#include "features/migration/migration_template_screen.h"
#include "features/common/page_wait.h"
#include "core/session/session.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::migration {

// A value that is not a string, such as the null of a batch that has not completed, gives the dash
// before any parsing. The conversion to local time can move the day: 20:00 UTC on 5 March reads as
// 01:30 on 6 March at an offset of +5:30.
QString migrationTime(const Json &value) {
  if (!value.is_string()) return u"—"_s;
  const std::optional<QDateTime> at = parseIsoDateTime(qs(value.get<std::string>()));
  if (!at || !at->isValid()) return u"—"_s;
  return dayTimeText(at->toLocalTime());
}

// Only the text after the last dot counts, in any case: "class.5.CSV" gives "csv" and so text/csv.
// A name without a dot has an empty extension and falls through to the general binary type.
QString migrationFileType(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
  if (ext == u"csv"_s) return u"text/csv"_s;
  if (ext == u"xlsx"_s) return u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
  if (ext == u"xls"_s) return u"application/vnd.ms-excel"_s;
  return u"application/octet-stream"_s;
}

// The comparison is on text, so it matches time order as long as the timestamps share one format
// and offset. The stable sort leaves batches with equal timestamps in the order they arrived, so
// the front batch, which is the default selection, does not change between loads of the same
// reply.
void sortBatches(std::vector<Json> &batches) {
  std::stable_sort(batches.begin(), batches.end(), [](const Json &a, const Json &b) {
    return fieldText(a, "started_at") > fieldText(b, "started_at");
  });
}

namespace {

// the largest student file the import reads
constexpr qint64 kMigrationMaxBytes = 20 * 1024 * 1024;
const QString loadFailure = u"Could not load the import batches."_s;

// The key is checked before it is read because operator[] on a const Json needs the key to exist.
// A missing key or a reply that is not an object is passed on as a null Json.
qint64 wholeMigration(const Json &map, const char *key) {
  return migrationWhole(map.is_object() && map.contains(key) ? map[key] : Json());
}

// Starting from Json::array() makes an empty vector an empty array; a default Json would stay
// null.
Json arrayOf(const std::vector<Json> &items) {
  Json out = Json::array();
  for (const Json &i : items) out.push_back(i);
  return out;
}

// The way back from arrayOf(): a missing key or a value that is not an array gives an empty list,
// so present() needs no checks of its own for the lists.
std::vector<Json> listOf(const Json &data, const char *key) {
  std::vector<Json> out;
  if (data.contains(key) && data[key].is_array())
    for (const Json &i : data[key]) out.push_back(i);
  return out;
}
} // namespace

MigrationScreen::MigrationScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"migrationScreen"_s);
  setLoadingText(u"Loading batches…"_s);
  setRetry(u"Retry"_s);

  auto *view = kvBarButton(KvIcon::eye, u"viewTemplate"_s, u"View Template"_s);
  // The rule is read from the member at the click, not when the button is built, because
  // readAadhaarRule() may store its answer only after the constructor has returned. The download
  // button gets a lambda for the same reason.
  connect(view, &QToolButton::clicked, this, [this] { pushPage(this, new MigrationTemplateScreen(requireAadhaar_)); });
  QToolButton *download = templateDownloadButton(this, [this] { return requireAadhaar_; });
  QToolButton *more = kvMoreButton(u"migrationMore"_s);
  more->setAutoRaise(true);
  auto *menu = new QMenu(more);
  runValidation_ = menu->addAction(kvKeyIcon(u"play"_s, kvColor(Kv::ink)), u"Run Validation"_s, this,
                                   [this] { runStep(u"validate"_s); });
  runValidation_->setObjectName(u"runValidation"_s);
  QAction *log = menu->addAction(kvKeyIcon(u"download"_s, kvColor(Kv::ink)), u"Export Log"_s, this, [this] { exportLog(); });
  log->setObjectName(u"exportLog"_s);
  more->setMenu(menu);
  setHeader(new KvAppBar({.title = u"Import Students"_s, .actions = {view, download, more, refreshButton()}}, this));
  refreshButton()->show();

  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 12, 16, 80);
  column_->setSpacing(12);
  setContent(readableScroll(page, 1100));
  uploadButton_ = addFloatingButton(this, u"upload"_s, u"Upload File"_s, u"uploadFile"_s);
  connect(uploadButton_, &QPushButton::clicked, this, [this] { upload(); });
  syncBusy();
  // Started without waiting for it. Until the answer is in, requireAadhaar_ keeps its initial
  // true, the stricter setting.
  readAadhaarRule();
}

ApiClient *MigrationScreen::client() const { return sessionClientOf(this); }

// Falls back to the front batch, the newest after sorting, when nothing was chosen or the chosen
// id is not in the list. The result is a copy, so a coroutine can hold it across a wait while
// present() replaces batches_.
std::optional<Json> MigrationScreen::selected() const {
  if (batches_.empty()) return std::nullopt;
  if (selectedId_)
    for (const Json &b : batches_)
      if (fieldText(b, "id") == *selectedId_) return b;
  return batches_.front();
}

// A failed read is not reported: the setting stays empty and migrationRequiresAadhaar() decides
// from an absent value. Without a client the member is left as it was.
QCoro::Task<void> MigrationScreen::readAadhaarRule() {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  ErpApi api(*c);
  std::optional<Json> setting;
  const QString key = u"admission_settings"_s;
  try {
    setting = co_await api.setting(key);
  } catch (...) {
    setting.reset();
  }
  // The screen can be closed while the request runs. Writing the member without this check would
  // then touch a destroyed object.
  if (!self) co_return;
  std::optional<Json> value;
  if (setting && setting->is_object() && setting->contains("value")) value = (*setting)["value"];
  requireAadhaar_ = migrationRequiresAadhaar(value);
}

// After its first wait this uses locals only and leaves the members to present(), which is why it
// needs no QPointer. Only a failed batch list fails the load; a failed summary, row list or
// activity list becomes empty and the rest is still shown.
QCoro::Task<Json> MigrationScreen::fetch() {
  ApiClient *c = client();
  if (!c) throw ApiError(0, loadFailure);
  // Copied before the first wait, since select() can change the member while the requests run.
  const std::optional<QString> wanted = selectedId_;
  ErpApi api(c->fresh());
  std::vector<Json> batches;
  try {
    batches = co_await api.migrationBatches();
  } catch (...) {
    throw ApiError(0, migrationFailure(std::current_exception(), loadFailure));
  }
  sortBatches(batches);
  Json summary;
  try {
    summary = co_await api.migrationSummary();
  } catch (...) {
    summary = Json();
  }
  // the detail of the batch that will be shown as selected
  Json data{{"batches", arrayOf(batches)}, {"summary", summary}};
  // Follows the same rule as selected(): the front batch unless the wanted id is in the list. If
  // the two differed, present() would find a detail for another batch and load again. The pointer
  // stays valid because the vector is not changed after this.
  const Json *chosen = batches.empty() ? nullptr : &batches.front();
  if (wanted)
    for (const Json &b : batches)
      if (fieldText(b, "id") == *wanted) chosen = &b;
  if (chosen) {
    const QString id = fieldText(*chosen, "id");
    std::vector<Json> rows, activity;
    try {
      rows = co_await api.migrationRows(id);
    } catch (...) {
      rows.clear();
    }
    try {
      activity = co_await api.migrationActivity(id);
    } catch (...) {
      activity.clear();
    }
    // Marks which batch the rows and activity belong to, so present() can tell whether they still
    // fit the selection.
    data["detailFor"] = ss(id);
    data["rows"] = arrayOf(rows);
    data["activity"] = arrayOf(activity);
  }
  co_return data;
}

// batches_ has to be replaced first, because selected() looks the chosen id up in it. The detail
// is taken over only if it belongs to the batch that is selected now.
void MigrationScreen::present(const Json &data) {
  batches_ = listOf(data, "batches");
  summary_.reset();
  if (data.contains("summary") && data["summary"].is_object()) summary_ = data["summary"];
  const std::optional<Json> shown = selected();
  const QString detailFor = data.contains("detailFor") ? qs(data["detailFor"].get<std::string>()) : QString();
  if (!shown) {
    rows_.clear();
    activity_.clear();
  } else if (fieldText(*shown, "id") == detailFor) {
    rows_ = listOf(data, "rows");
    activity_ = listOf(data, "activity");
    detailLoading_ = false;
  } else {
    // Reached when the selection moved during the load: fetch() started with batch A, select()
    // chose B, so detailFor is A and B's rows have to be read separately.
    loadDetail();
  }
  if (batches_.empty()) {
    draw();
    showEmpty({.text = u"No import batches yet — upload a file to start."_s,
               .icon = KvIcon::uploadFile,
               .actionLabel = u"Upload File"_s,
               .action = [this] { upload(); }});
    return;
  }
  draw();
}

QCoro::Task<void> MigrationScreen::loadAll() { co_await reload(); }

// The id is not checked here. If it is not in batches_, selected() answers with the front batch
// until a load brings a batch with that id.
void MigrationScreen::select(const QString &id) {
  selectedId_ = id;
  draw();
  loadDetail();
}

// Negative numbers are raised to 0, so setPage(-1) shows the first page.
void MigrationScreen::setPage(int page) {
  page_ = std::max(0, page);
  draw();
}

// Reads rows and activity for the selected batch alone, without the list or the summary. Each of
// the two may fail by itself and is then shown empty. Both are kept in locals until the end, so
// the members change together.
QCoro::Task<void> MigrationScreen::loadDetail() {
  const std::optional<Json> batch = selected();
  if (!batch) {
    rows_.clear();
    activity_.clear();
    draw();
    co_return;
  }
  ApiClient *c = client();
  if (!c) co_return;
  const QString id = fieldText(*batch, "id");
  detailLoading_ = true;
  draw();
  QPointer self(this);
  ErpApi api(c->fresh());
  std::vector<Json> rows, activity;
  try {
    rows = co_await api.migrationRows(id);
  } catch (...) {
    rows.clear();
  }
  if (!self) co_return;
  try {
    activity = co_await api.migrationActivity(id);
  } catch (...) {
    activity.clear();
  }
  if (!self) co_return;
  // a reply for a batch no longer selected is dropped: the newer detail load stores its own
  const std::optional<Json> now = selected();
  if (!now || fieldText(*now, "id") != id) co_return;
  rows_ = std::move(rows);
  activity_ = std::move(activity);
  detailLoading_ = false;
  draw();
}

// Run Validation depends on the selected batch and its rows as well as on busy_, so it has to be
// worked out again when any of them changes.
void MigrationScreen::syncBusy() {
  if (uploadButton_) uploadButton_->setEnabled(!busy_);
  const std::optional<Json> batch = selected();
  if (runValidation_) runValidation_->setEnabled(!busy_ && migrationActions(batch, rows_).validate);
}

// The step comes by value because the coroutine still reads it after its waits, when a caller's
// string could be gone. The names are those sent to the server, apart from "approve", which stands
// for two requests.
QCoro::Task<void> MigrationScreen::runStep(QString step) {
  if (busy_) co_return;
  const std::optional<Json> picked = selected();
  if (!picked) co_return;
  const Json batch = *picked;
  const MigrationActions offered = migrationActions(batch, rows_);
  // The offer is checked again here, so a call for a step the batch does not allow ends without a
  // request. "commit" is covered by the provision flag, and an unknown name matches nothing.
  const bool allowed = (step == u"validate"_s && offered.validate) || (step == u"approve"_s && offered.approve) ||
                       (step == u"commit"_s && offered.provision) || (step == u"retry"_s && offered.retry) ||
                       (step == u"rollback"_s && offered.rollback);
  if (!allowed) co_return;
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  const QString name = fieldText(batch, "source_system");
  if (step == u"retry"_s) {
    const qint64 errors = wholeMigration(batch, "error_count");
    ConfirmArgs args{.title = u"Retry failed rows?"_s,
                     .text = u"Re-process the "_s + countText(errors, u"failed row"_s) + u" of \""_s + name +
                             u"\". Rows you corrected are validated again"_s +
                             (migrationRetryProvisions(batch) ? u" and provisioned"_s : QString()) +
                             u"; rows that still fail stay listed."_s,
                     .confirm = u"Retry Now"_s};
    const bool yes = co_await confirmDialog(this, args);
    if (!self || !yes) co_return;
  } else if (step == u"rollback"_s) {
    ConfirmArgs args{.title = u"Roll back this batch?"_s,
                     .text = u"Remove the "_s + migrationCount(batch.is_object() ? batch.value("success_count", Json()) : Json(), u"student"_s) +
                             u" provisioned by \""_s + name + u"\"."_s,
                     .confirm = u"Roll back"_s,
                     .danger = true};
    const bool yes = co_await confirmDialog(this, args);
    if (!self || !yes) co_return;
  }
  // Set after the confirmations, so a cancelled dialog returns with nothing to undo.
  busy_ = true;
  draw();
  const QString id = fieldText(batch, "id");
  std::optional<QString> said;
  std::exception_ptr failure;
  Json reply;
  try {
    ErpApi api(onceParts(this, *c));
    if (step == u"approve"_s) {
      const QString dedupe = u"dedupe"_s, stage = u"stage"_s;
      // The order matters: dedupe runs before stage, and if it throws, stage is not sent. Only the
      // reply of stage is kept.
      co_await api.migrationStep(id, dedupe);
      reply = co_await api.migrationStep(id, stage);
    } else {
      reply = co_await api.migrationStep(id, step);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) onceDone(this);
  // Runs after a failure too, since approve may have finished its first request before the second
  // failed. busy_ stays true until the new figures are in, which keeps another step from starting
  // on old ones.
  co_await reload();
  if (!self) co_return;
  if (failure) {
    said = migrationFailure(failure, u"The step could not run."_s);
  } else {
    // Read only after success, when reply has been filled. For validate, total_rows 120 and
    // error_count 5 give "115 valid, 5 failed".
    const qint64 total = wholeMigration(reply, "total_rows"), errors = wholeMigration(reply, "error_count"),
                 success = wholeMigration(reply, "success_count");
    if (step == u"validate"_s)
      said = u"Validated — "_s + QString::number(total - errors) + u" valid, "_s + QString::number(errors) + u" failed"_s;
    else if (step == u"approve"_s)
      said = u"Batch approved — valid rows staged for provisioning"_s;
    else if (step == u"commit"_s)
      said = u"Provisioned "_s + countText(success, u"student"_s) +
             (errors >= 1 ? u" · "_s + QString::number(errors) + u" failed"_s : QString());
    else if (step == u"retry"_s)
      said = u"Failed rows re-processed — "_s + QString::number(errors) + u" still failing"_s;
    else
      said = u"Batch rolled back"_s;
  }
  busy_ = false;
  draw();
  showSnack(this, *said);
}

// Three ways end it before mapping: the picker throws and its message is shown, the user picks
// nothing and it ends silently, or the file is marked as skipped for its size.
QCoro::Task<void> MigrationScreen::upload() {
  if (busy_) co_return;
  QPointer self(this);
  std::optional<PickedFile> file;
  try {
    const QStringList types{u"csv"_s, u"txt"_s};
    file = co_await pickFile(PickType::custom, types, kMigrationMaxBytes);
  } catch (const std::exception &e) {
    if (self) showSnack(this, QString::fromUtf8(e.what()));
    co_return;
  }
  if (!self || !file) co_return;
  if (file->skippedSize) {
    showSnack(this, u"That file is over 20 MB."_s);
    co_return;
  }
  co_await mapFile(file->name, file->bytes);
}

QCoro::Task<void> MigrationScreen::mapFile(QString name, QByteArray bytes) {
  const CsvRows parsed = parseCsv(QString::fromUtf8(bytes));
  // A header alone parses to one row, so two rows are the least that can be mapped.
  if (parsed.size() < 2) {
    showSnack(this, u"The file needs a header row and at least one data row."_s);
    co_return;
  }
  ApiClient *c = client();
  if (!c) co_return;
  QStringList headers;
  for (const QString &cell : parsed.front()) headers << csvTrimmed(cell);
  // Drops the header: a file of 301 parsed rows passes 300 data rows to the sheet.
  const QList<QStringList> rows = parsed.mid(1);
  PickedFile file;
  file.name = name;
  file.bytes = bytes;
  QPointer self(this);
  auto *sheet = new MapSheet(file, headers, rows, requireAadhaar_, *c, window());
  QPointer<MapSheet> guard(sheet);
  co_await openAndWait(sheet);
  // The sheet may have been destroyed while it was open. Its results are copied out before
  // deleteLater(), and it is released before the check on the screen, so it goes away even if the
  // screen has closed.
  if (!guard) co_return;
  const std::optional<MapResult> result = sheet->result();
  const std::optional<QString> leftBehind = sheet->leftBehind();
  sheet->deleteLater();
  if (!self) co_return;
  if (!result) {
    if (leftBehind) {
      // a batch created by a try whose rows never arrived does not stay behind empty
      try {
        ErpApi api(once(this, *c));
        co_await api.deleteMigrationBatch(*leftBehind);
      } catch (...) {
      }
      // The reload follows whether or not the deletion worked, so a batch that could not be
      // removed appears in the list.
      if (self) co_await reload();
    }
    co_return;
  }
  // Set before the reload, because fetch() copies this id at its start and then loads the new
  // batch's rows as the selected detail.
  selectedId_ = fieldText(result->batch, "id");
  const QString total = result->batch.is_object() && result->batch.contains("total_rows")
                            ? textOf(result->batch["total_rows"])
                            : u"0"_s;
  const QString said = u"Batch uploaded — "_s + total + u" rows mapped"_s +
                       (result->kept ? QString() : u", but the file itself could not be kept"_s);
  showSnack(this, said);
  co_await reload();
}

QCoro::Task<void> MigrationScreen::openRows(Json batch) {
  ApiClient *c = client();
  if (!c) co_return;
  const QString id = fieldText(batch, "id");
  // With no id chosen the comparison is against an empty string, so the batch shown by default is
  // now selected by its id and stays selected if a newer one arrives.
  if (id != selectedId_.value_or(QString())) select(id);
  QPointer self(this);
  auto *sheet = new RowsSheet(batch, *c, window());
  QPointer<RowsSheet> guard(sheet);
  co_await openAndWait(sheet);
  if (guard) sheet->deleteLater();
  if (!self) co_return;
  co_await reload();
}

// The dialog can end in two ways besides cancelling: with a new name, or with a wish to see the
// rows, which passes on to openRows() and renames nothing. Both answers are copied before the
// dialog is released.
QCoro::Task<void> MigrationScreen::rename(Json batch) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  auto *dialog = new RenameBatchDialog(batch, window());
  QPointer<RenameBatchDialog> guard(dialog);
  const int answer = co_await openAndWait(dialog);
  if (!guard || !self) co_return;
  const std::optional<QString> name = dialog->name();
  const bool viewRows = dialog->viewRows();
  dialog->deleteLater();
  if (answer != QDialog::Accepted) co_return;
  if (viewRows) {
    co_await openRows(batch);
    co_return;
  }
  if (!name) co_return;
  std::optional<QString> said;
  const QString id = fieldText(batch, "id");
  const QString newName = *name;
  try {
    ErpApi api(once(this, *c));
    const Json reply = co_await api.renameMigrationBatch(id, newName);
    const QString shown = fieldText(reply, "source_system");
    // Shows the name the server returned, and the one that was sent if the reply has none.
    said = u"Batch renamed to \""_s + (shown.isEmpty() ? *name : shown) + u"\""_s;
  } catch (...) {
    said = migrationFailure(std::current_exception(), u"Could not rename the batch."_s);
  }
  if (!self) co_return;
  co_await reload();
  if (self) showSnack(this, *said);
}

QCoro::Task<void> MigrationScreen::remove(Json batch) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  auto *dialog = new DeleteBatchDialog(batch, *c, window());
  QPointer<DeleteBatchDialog> guard(dialog);
  const int answer = co_await openAndWait(dialog);
  if (guard) dialog->deleteLater();
  if (!self || answer != QDialog::Accepted) co_return;
  const QString id = fieldText(batch, "id");
  std::optional<QString> said;
  try {
    ErpApi api(once(this, *c));
    co_await api.deleteMigrationBatch(id);
    if (!self) co_return;
    const std::optional<Json> shown = selected();
    // The first test covers a batch chosen by id, the second one shown only because selected()
    // fell back to it. With the id cleared, the reload shows the newest remaining batch.
    if (selectedId_ == id || (shown && fieldText(*shown, "id") == id)) selectedId_.reset();
    said = u"Batch \""_s + fieldText(batch, "source_system") + u"\" deleted"_s;
  } catch (...) {
    said = migrationFailure(std::current_exception(), u"Could not delete the batch."_s);
  }
  if (!self) co_return;
  co_await reload();
  if (self) showSnack(this, *said);
}

// An empty stored name becomes "import.csv" before the type is worked out, so such a file is saved
// as text/csv. A failure is held in said and shown after the check on the screen.
QCoro::Task<void> MigrationScreen::downloadFile(Json batch) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  QString name = fieldText(batch, "file_name");
  if (name.isEmpty()) name = u"import.csv"_s;
  std::optional<QString> said;
  const QString id = fieldText(batch, "id");
  const QString type = migrationFileType(name);
  try {
    ErpApi api(*c);
    const QByteArray bytes = co_await api.migrationFile(id);
    co_await saveAndTell(self, name, bytes, type);
  } catch (...) {
    said = migrationFailure(std::current_exception(), u"The file could not be downloaded."_s);
  }
  if (!self) co_return;
  if (said) showSnack(this, *said);
  // Only rows and activity are read again here, not the batch list.
  loadDetail();
}

// Writes the batches already held, in their sorted order and regardless of the current page,
// without a new request. A missing count is written as 0 and a missing time as the dash.
QCoro::Task<void> MigrationScreen::exportLog() {
  ExportRows lines;
  for (const Json &b : batches_) {
    const auto count = [&b](const char *key) { return b.is_object() && b.contains(key) ? textOf(b[key]) : u"0"_s; };
    // The nine cells must stay in the order of the nine header names below, since nothing but
    // position links them.
    lines << QStringList{fieldText(b, "source_system"),
                         fieldText(b, "file_name"),
                         fieldText(b, "uploaded_by_name"),
                         count("total_rows"),
                         count("success_count"),
                         count("error_count"),
                         migrationTime(b.is_object() ? b.value("started_at", Json()) : Json()),
                         migrationTime(b.is_object() ? b.value("completed_at", Json()) : Json()),
                         migrationStatusLabel(fieldText(b, "status"))};
  }
  const QString fileName = u"import-batch-log.csv"_s;
  const QStringList header{u"Batch"_s,       u"Source File"_s, u"Uploaded By"_s, u"Rows"_s,  u"Provisioned"_s,
                           u"Failed"_s,      u"Started"_s,     u"Completed"_s,   u"Status"_s};
  QPointer self(this);
  try {
    co_await exportCsv(this, fileName, header, lines);
  } catch (const std::exception &e) {
    if (self) showSnack(this, QString::fromUtf8(e.what()));
  }
}

} // namespace kavrel::migration
