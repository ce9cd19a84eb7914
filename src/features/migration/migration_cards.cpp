// What the batches screen draws: the figures, the pipeline of the selected batch, the page of
// batch tiles, the row stages, the batches needing attention and the selected batch's activity.
#include "features/migration/migration_screen.h"

#include "core/migration/migration_mapping.h"
#include "core/migration/migration_rules.h"
#include "core/values/field_read.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::migration {

namespace {

// Tiles on one page. draw() uses it to limit page_ and overviewCard() to cut the list, so both
// have to count with the same number.
constexpr int pageSize = 8;

// A count as a number, for comparing and for plurals; sent() below gives it as text. The key is
// looked up before the index because indexing a const object with a missing key is not allowed,
// and a missing value goes on as null.
qint64 whole(const Json &map, const char *key) {
  return migrationWhole(map.is_object() && map.contains(key) ? map[key] : Json());
}
// A count as sent, 0 when missing.
QString sent(const Json &map, const char *key) {
  return map.is_object() && map.contains(key) && !map[key].is_null() ? textOf(map[key]) : u"0"_s;
}

// Statuses not named here, including an empty one, get the muted colour.
Argb statusColor(const QString &status) {
  if (status == u"committed"_s) return Kv::okText;
  if (status == u"failed"_s) return Kv::danger;
  if (status == u"deduped"_s || status == u"staged"_s) return Kv::warnText;
  if (status == u"validated"_s) return Kv::brand;
  return Kv::muted;
}

// An action missing from the table is shown under its own name, so a new kind of entry still
// appears in the activity list.
QString activityLabel(const QString &action) {
  static const QHash<QString, QString> labels{
      {u"uploaded"_s, u"Uploaded"_s},          {u"file_kept"_s, u"File kept"_s},   {u"validated"_s, u"Validated"_s},
      {u"row_fixed"_s, u"Fixed a row"_s},      {u"retried"_s, u"Retried rows"_s},  {u"committed"_s, u"Provisioned"_s},
      {u"rolled_back"_s, u"Rolled back"_s},    {u"file_downloaded"_s, u"Downloaded the file"_s},
      {u"renamed"_s, u"Renamed"_s}};
  return labels.value(action, action);
}

// The button has no text, so the spoken name serves as both tooltip and accessible name. draw()
// finds a control again by its object name and spoken name together, so buttons that share an
// object name need different spoken ones. Strong focus lets a mouse click give it the focus as
// well, which a tool button doesn't do by default.
QToolButton *iconAction(const QString &icon, Argb color, const QString &name, const QString &spoken) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(icon, kvColor(color)));
  b->setIconSize({20, 20});
  b->setToolTip(plainToolTip(spoken));
  b->setAccessibleName(spoken);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// The filled style has a coloured ground, so its icon is drawn white; the outlined one takes the
// brand colour.
QPushButton *stepButton(const QString &label, const QString &icon, const QString &name, bool enabled, bool filled = false) {
  auto *b = new QPushButton(kvKeyIcon(icon, kvColor(filled ? Kv::white : Kv::brand)), label);
  b->setObjectName(name);
  b->setAccessibleName(label);
  b->setProperty("kind", filled ? u"filled"_s : u"outlined"_s);
  b->setEnabled(enabled);
  return b;
}

// The layout is a QVBoxLayout by contract: the card builders cast inner->layout() to that type
// without checking.
QWidget *column(QWidget *parent = nullptr) {
  auto *w = new QWidget(parent);
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  return w;
}

// A range of 0 to 0 makes Qt draw a moving bar without a percentage, as the length of the work
// isn't known.
QProgressBar *thinBar(const QString &name) {
  auto *bar = new QProgressBar;
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(3);
  bar->setAccessibleName(name);
  return bar;
}

} // namespace

// Rebuilds the whole page from the members instead of updating widgets in place. Anything a widget
// alone holds is lost by this, so state that must last belongs in the members.
void MigrationScreen::draw() {
  // the list is drawn anew; keyboard focus goes back to the control that had it
  QString focusName, focusSpoken;
  // Focus is remembered only when it lies inside this screen, so a redraw doesn't pull it away
  // from another part of the window.
  if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f)) {
    focusName = f->objectName();
    focusSpoken = f->accessibleName();
  }
  clearLayout(column_);
  // Rounds up: 17 batches give (17 + 7) / 8 = 3 pages, 16 give 2. An empty list still counts as
  // one page, which keeps the clamp below valid.
  const int pages = std::max(1, int((batches_.size() + pageSize - 1) / pageSize));
  // The list may have shrunk since the last draw. With page_ at 2 and 16 batches left, it falls
  // back to 1, the last page. This comes before overviewCard(), which slices by page_ unchecked.
  page_ = std::clamp(page_, 0, pages - 1);
  column_->addWidget(kpis());
  column_->addWidget(pipelineCard());
  column_->addWidget(overviewCard());
  column_->addWidget(summaryCard());
  column_->addWidget(alertsCard());
  if (const std::optional<Json> batch = selected()) column_->addWidget(activityCard(*batch));
  auto *info = plainLine(u"Use the template and validate before provisioning to avoid duplicate and incomplete records."_s,
                         nullptr, Kv::brand, 13);
  auto *infoBox = new QWidget;
  infoBox->setObjectName(u"infoBox"_s);
  // Makes the widget paint the background from its style sheet. The rule names the object, so the
  // label and icon inside don't inherit it.
  infoBox->setAttribute(Qt::WA_StyledBackground);
  infoBox->setStyleSheet(u"#infoBox { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::brandTint)));
  auto *infoLine = new QHBoxLayout(infoBox);
  infoLine->setContentsMargins(12, 10, 12, 10);
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(u"info"_s, kvColor(Kv::brand), 18, devicePixelRatioF()));
  infoLine->addWidget(glyph, 0, Qt::AlignTop);
  infoLine->addWidget(info, 1);
  column_->addWidget(infoBox);
  column_->addStretch(1);
  syncBusy();
  // Tiles repeat the same object names, so the spoken name, which holds the batch name, picks the
  // right one. If two batches share a name, the first match gets the focus. A control that is now
  // disabled is passed over.
  if (!focusName.isEmpty())
    for (QWidget *w : findChildren<QWidget *>(focusName))
      if (w->accessibleName() == focusSpoken && w->isEnabled()) {
        w->setFocus();
        break;
      }
}

QWidget *MigrationScreen::kpis() {
  const std::vector<MigrationKpi> figures = migrationKpis(summary_, qint64(batches_.size()));
  // The dots stand only for a first load. When a summary is already held, its figures stay visible
  // during a reload.
  const bool pending = busy() && !summary_;
  QList<QWidget *> tiles;
  for (size_t i = 0; i < figures.size(); ++i) {
    const MigrationKpi &k = figures[i];
    // The failed tile turns red from 1 upwards; at 0 it looks like the others.
    auto *tile = new KpiTile(k.label + u" ·"_s, pending ? u"…"_s : QString::number(k.value), std::nullopt,
                             k.key == u"failed"_s && k.value >= 1 ? Kv::danger : Kv::brand);
    tile->setObjectName(u"kpi_"_s + k.key);
    // the line under the label wraps on its own: a tile's label keeps to two lines
    auto *sub = plainLine(k.sub, nullptr, Kv::muted, 11.5);
    sub->setObjectName(u"kpiSub"_s);
    // Puts the line before the layout's last item: with three items it goes in at index 2 and the
    // last one stays at the end.
    if (auto *box = qobject_cast<QVBoxLayout *>(tile->layout())) box->insertWidget(box->count() - 1, sub);
    tile->setAccessibleName(k.label + u": "_s + QString::number(k.value) + u", "_s + k.sub);
    tiles << tile;
  }
  return new KpiRow(tiles);
}

// Draws the five step chips even without a batch; the counts, the most common problem and the step
// buttons need a selected one.
QWidget *MigrationScreen::pipelineCard() {
  const std::optional<Json> batch = selected();
  auto *inner = column();
  auto *box = static_cast<QVBoxLayout *>(inner->layout());
  // k is the index of the step to do next. With k = 2, Upload File and Map Fields read Done,
  // Validate reads Next, and Approve and Provision read Pending.
  const int k = migrationStepOf(batch);
  auto *chips = new QWidget;
  auto *flow = new FlowLayout(chips, 8);
  static const QStringList steps{u"Upload File"_s, u"Map Fields"_s, u"Validate"_s, u"Approve"_s, u"Provision"_s};
  for (int i = 0; i < steps.size(); ++i) {
    const QString state = i < k ? u"Done"_s : i == k ? u"Next"_s : u"Pending"_s;
    auto *chip = new KvChip(steps[i] + u" · "_s + state, i < k ? KvTone::ok : i == k ? KvTone::brand : KvTone::neutral);
    chip->setObjectName(u"stepChip"_s);
    chip->setAccessibleName(steps[i] + u", "_s + state);
    chip->setType(12, 600);
    flow->addWidget(chip);
  }
  box->addWidget(chips);
  if (batch) {
    const QString status = fieldText(*batch, "status");
    QString line = sent(*batch, "total_rows") + u" rows · "_s + sent(*batch, "success_count") + u" provisioned · "_s +
                   sent(*batch, "error_count") + u" failed · "_s + migrationStatusLabel(status);
    // A missing completed_at and a null one both mean not completed.
    const bool completed = batch->contains("completed_at") && !(*batch)["completed_at"].is_null();
    // The failed status alone doesn't earn the hint. It is added only while completed_at is empty,
    // so a failed batch that has a completion time shows its counts without the advice.
    if (status == u"failed"_s && !completed)
      line += u" · validation left failures — fix the rows and retry, or approve to provision only the valid ones"_s;
    auto *counts = plainLine(line, nullptr, Kv::secondary, 13);
    counts->setObjectName(u"pipelineCounts"_s);
    box->addWidget(counts);
    // Two conditions: the batch itself reports at least one error, and the loaded rows yield a
    // problem to name. If either is lacking, the line and its View rows button are left out.
    if (whole(*batch, "error_count") >= 1)
      if (const std::optional<MigrationProblem> problem = migrationTopProblem(rows_)) {
        auto *row = new QHBoxLayout;
        auto *text = plainLine(u"Most common problem: "_s + problem->text + u" ("_s + QString::number(problem->rows) +
                                   u" row"_s + (problem->rows == 1 ? QString() : u"s"_s) + u")."_s,
                               nullptr, Kv::danger, 13, 600);
        text->setObjectName(u"topProblem"_s);
        row->addWidget(text, 1);
        auto *view = new QPushButton(u"View rows"_s);
        view->setObjectName(u"problemRows"_s);
        view->setProperty("kind", u"text"_s);
        // batch is a local of this method and is gone by the time of the click, so the lambda
        // keeps its own copy.
        const Json b = *batch;
        connect(view, &QPushButton::clicked, this, [this, b] { openRows(b); });
        row->addWidget(view);
        box->addLayout(row);
      }
    const MigrationActions can = migrationActions(batch, rows_);
    auto *buttons = new QWidget;
    auto *bflow = new FlowLayout(buttons, 8);
    // One entry per button, in the order shown. step is the word runStep() gets and can differ
    // from the label: Provision sends "commit". Provision alone also waits for detailLoading_ to
    // end.
    const struct {
      QString label, icon, name, step;
      bool on;
      bool filled;
    } defs[] = {
        {u"Validate"_s, u"play"_s, u"stepValidate"_s, u"validate"_s, can.validate, false},
        {u"Approve"_s, u"check"_s, u"stepApprove"_s, u"approve"_s, can.approve, false},
        {u"Provision"_s, u"product-inventory"_s, u"stepProvision"_s, u"commit"_s, can.provision && !detailLoading_, true},
        {u"Retry Failed Rows"_s, u"refresh"_s, u"stepRetry"_s, u"retry"_s, can.retry, false},
        {u"Rollback"_s, u"board-undo"_s, u"stepRollback"_s, u"rollback"_s, can.rollback, false},
    };
    for (const auto &d : defs) {
      // A running step switches off all five buttons, whatever the batch would allow, so a second
      // step can't be started from here meanwhile.
      auto *b = stepButton(d.label, d.icon, d.name, d.on && !busy_, d.filled);
      // d refers into the local table, so the step is copied for the click handler.
      const QString step = d.step;
      connect(b, &QPushButton::clicked, this, [this, step] { runStep(step); });
      bflow->addWidget(b);
    }
    box->addWidget(buttons);
    if (busy_) box->addWidget(thinBar(u"Running the step"_s));
  }
  const QString title = batch ? u"Import Pipeline (Selected Batch: "_s + fieldText(*batch, "source_system") + u")"_s
                              : u"Import Pipeline (no batch selected)"_s;
  auto *card = new KvCard(inner, title);
  card->setObjectName(u"pipelineCard"_s);
  // The title carries the batch name, which can be long.
  card->titleLabel()->setWordWrap(true);
  return card;
}

// The tile as a whole selects the batch, while the buttons inside act on it without going through
// select(). The content sits in an inner widget that the tap frame wraps.
QWidget *MigrationScreen::batchTile(const Json &batch, bool chosen) {
  const QString name = fieldText(batch, "source_system");
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  auto *title = plainLine(name, nullptr, Kv::ink, 14, 700);
  top->addWidget(title, 1);
  const QString status = fieldText(batch, "status");
  auto *pill = plainLine(migrationStatusLabel(status), nullptr, statusColor(status), 12, 700);
  // The status stays on one line, and the title beside it takes the remaining width and wraps if
  // it must.
  pill->setWordWrap(false);
  top->addWidget(pill, 0, Qt::AlignTop);
  col->addLayout(top);
  const bool kept = batch.is_object() && batch.value("has_file", Json()) == Json(true);
  const QString fileName = fieldText(batch, "file_name");
  // The file name becomes a download link only when has_file is a JSON true. Otherwise it is plain
  // text, or a dash when there is no name.
  if (kept) {
    auto *link = new QPushButton(kvKeyIcon(u"file-text"_s, kvColor(Kv::brand)), fileName.isEmpty() ? u"file"_s : fileName);
    link->setObjectName(u"downloadFile"_s);
    link->setProperty("kind", u"text"_s);
    link->setAccessibleName(u"Download file "_s + (fileName.isEmpty() ? u"file"_s : fileName));
    link->setToolTip(u"Download file"_s);
    link->setLayoutDirection(Qt::LeftToRight);
    const Json b = batch;
    connect(link, &QPushButton::clicked, this, [this, b] { downloadFile(b); });
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(link);
    // A push button holds one icon, already used for the file, so the download sign is a label of
    // its own beside it.
    auto *dl = new QLabel;
    dl->setPixmap(kvKeyPixmap(u"download"_s, kvColor(Kv::brand), 16, devicePixelRatioF()));
    linkRow->addWidget(dl);
    linkRow->addStretch(1);
    col->addLayout(linkRow);
  } else {
    col->addWidget(plainLine(fileName.isEmpty() ? u"—"_s : fileName, nullptr, Kv::secondary, 12));
  }
  const QString by = fieldText(batch, "uploaded_by_name");
  col->addWidget(plainLine(u"Uploaded by "_s + (by.isEmpty() ? u"—"_s : by) + u" · "_s +
                               migrationTime(batch.is_object() ? batch.value("started_at", Json()) : Json()) + u"\n"_s +
                               sent(batch, "total_rows") + u" rows · "_s + sent(batch, "success_count") +
                               u" provisioned · "_s + sent(batch, "error_count") + u" failed"_s,
                           nullptr, Kv::muted, 12));
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  auto *view = iconAction(u"eye"_s, Kv::brand, u"viewRows"_s, u"View rows of "_s + name);
  auto *edit = iconAction(u"edit"_s, Kv::brand, u"editBatch"_s, u"Edit "_s + name);
  auto *bin = iconAction(u"trash"_s, Kv::danger, u"deleteBatch"_s, u"Delete "_s + name);
  // batch refers into batches_, which may change while the tile is on screen. The handlers hold a
  // copy, so they act on the batch as it was drawn.
  const Json b = batch;
  connect(view, &QToolButton::clicked, this, [this, b] { openRows(b); });
  connect(edit, &QToolButton::clicked, this, [this, b] { rename(b); });
  connect(bin, &QToolButton::clicked, this, [this, b] { remove(b); });
  actions->addWidget(view);
  actions->addWidget(edit);
  actions->addWidget(bin);
  col->addLayout(actions);
  const QString id = fieldText(batch, "id");
  // Selects by id, not by position, so the tap still means the same batch if the list has been
  // reordered.
  auto *tile = new TapFrame([this, id] { select(id); });
  tile->setObjectName(u"batchTile"_s);
  tile->setProperty("batchId", id);
  // Selection is otherwise shown by colour alone, so it is also put into the spoken name.
  tile->setAccessibleName(name + u", "_s + migrationStatusLabel(status) + (chosen ? u", selected"_s : QString()));
  tile->setAttribute(Qt::WA_StyledBackground);
  tile->setStyleSheet(u"#batchTile { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
      kvCss(chosen ? Kv::brandTint : Kv::white), kvCss(chosen ? Kv::outlineBorder : Kv::rim)));
  auto *tl = new QVBoxLayout(tile);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->addWidget(inner);
  return tile;
}

// Draws one page of the list and trusts page_ to be in range, which draw() sees to before calling.
QWidget *MigrationScreen::overviewCard() {
  auto *inner = column();
  auto *box = static_cast<QVBoxLayout *>(inner->layout());
  const int total = int(batches_.size());
  if (total == 0) {
    // An empty list means two things: nothing has arrived yet, or there is nothing. busy() tells
    // them apart, so the invitation to upload doesn't show during the first load.
    box->addWidget(plainLine(busy() ? u"Loading batches…"_s : u"No import batches yet — upload a file to start."_s,
                             nullptr, Kv::muted, 13));
  } else {
    const int pages = std::max(1, (total + pageSize - 1) / pageSize);
    const std::optional<Json> chosen = selected();
    const QString chosenId = chosen ? fieldText(*chosen, "id") : QString();
    // With 17 batches and page_ = 2 this runs for index 16 alone, and the footer reads "Showing 17
    // to 17 of 17 entries" next to "3 / 3".
    for (int i = page_ * pageSize; i < std::min(total, page_ * pageSize + pageSize); ++i)
      box->addWidget(batchTile(batches_[size_t(i)], fieldText(batches_[size_t(i)], "id") == chosenId));
    auto *footer = new QHBoxLayout;
    auto *shown = plainLine(u"Showing "_s + QString::number(page_ * pageSize + 1) + u" to "_s +
                                QString::number(std::min(page_ * pageSize + pageSize, total)) + u" of "_s +
                                QString::number(total) + u" entries"_s,
                            nullptr, Kv::muted, 12);
    shown->setObjectName(u"pageFooter"_s);
    footer->addWidget(shown, 1);
    auto *prev = iconAction(u"back"_s, Kv::ink, u"previousPage"_s, u"Previous page"_s);
    // This and the matching check on the next button keep the requested page between 0 and pages -
    // 1.
    prev->setEnabled(page_ > 0);
    connect(prev, &QToolButton::clicked, this, [this] { setPage(page_ - 1); });
    footer->addWidget(prev);
    auto *number = plainLine(QString::number(page_ + 1) + u" / "_s + QString::number(pages), nullptr, Kv::ink, 12);
    number->setWordWrap(false);
    footer->addWidget(number);
    auto *next = iconAction(u"arrow-forward"_s, Kv::ink, u"nextPage"_s, u"Next page"_s);
    next->setEnabled(page_ < pages - 1);
    connect(next, &QToolButton::clicked, this, [this] { setPage(page_ + 1); });
    footer->addWidget(next);
    box->addLayout(footer);
  }
  auto *card = new KvCard(inner, u"Import Batch Overview"_s);
  card->setObjectName(u"overviewCard"_s);
  return card;
}

// Sums over all batches, not the selected one or the page on show.
QWidget *MigrationScreen::summaryCard() {
  auto *inner = column();
  auto *box = static_cast<QVBoxLayout *>(inner->layout());
  const bool pending = busy() && !summary_;
  // Takes the count from the first figure of migrationKpis(), called with the same arguments as in
  // kpis(), so this sentence and that tile can't disagree. The list must not be empty for front().
  const qint64 batches = migrationKpis(summary_, qint64(batches_.size())).front().value;
  box->addWidget(plainLine(u"Rows of all "_s + QString::number(batches) + u" batch"_s + (batches == 1 ? QString() : u"es"_s) +
                               u" ("_s + QString::number(summary_ ? whole(*summary_, "total_rows") : 0) + u" rows), by step"_s,
                           nullptr, Kv::secondary, 13));
  for (const MigrationStage &stage : migrationPipeline(summary_)) {
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainLine(stage.label, nullptr, Kv::ink, 13, 600));
    texts->addWidget(plainLine(stage.hint, nullptr, Kv::muted, 11));
    row->addLayout(texts, 1);
    // Dots only until the first summary is there, as in kpis(). The row total in the sentence
    // above reads 0 during that time.
    auto *value = plainLine(pending ? u"…"_s : QString::number(stage.value), nullptr, Kv::ink, 14, 700);
    value->setObjectName(u"stage_"_s + stage.key);
    value->setWordWrap(false);
    row->addWidget(value);
    box->addLayout(row);
  }
  auto *card = new KvCard(inner, u"Pipeline Summary"_s);
  card->setObjectName(u"summaryCard"_s);
  return card;
}

// Lists what migrationAlerts() picks from all loaded batches, so a batch on another page can
// appear here too. A tap opens its rows without changing the selection.
QWidget *MigrationScreen::alertsCard() {
  auto *inner = column();
  auto *box = static_cast<QVBoxLayout *>(inner->layout());
  const std::vector<Json> alerts = migrationAlerts(batches_);
  if (alerts.empty()) box->addWidget(plainLine(u"No batches need attention."_s, nullptr, Kv::muted, 13));
  for (const Json &b : alerts) {
    // A batch can be listed for failed rows without having failed itself. Three errors read "Name:
    // 3 failed rows", with " · batch failed" added and a red icon in place of the warning colour
    // only for the failed status.
    const bool failed = fieldText(b, "status") == u"failed"_s;
    const qint64 errors = whole(b, "error_count");
    const QString text = fieldText(b, "source_system") + u": "_s + QString::number(errors) + u" failed row"_s +
                         (errors == 1 ? QString() : u"s"_s) + (failed ? u" · batch failed"_s : QString());
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(8, 6, 8, 6);
    auto *glyph = new QLabel;
    glyph->setPixmap(kvKeyPixmap(u"error"_s, kvColor(failed ? Kv::danger : Kv::warnText), 18, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(plainLine(text, nullptr, Kv::ink, 13), 1);
    // The capture copies the batch, since the list of alerts ends with this method.
    auto *tap = new TapFrame([this, b] { openRows(b); });
    tap->setObjectName(u"alertLine"_s);
    tap->setAccessibleName(text);
    auto *tl = new QVBoxLayout(tap);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(line);
    box->addWidget(tap);
  }
  auto *card = new KvCard(inner, u"Top Alerts"_s);
  card->setObjectName(u"alertsCard"_s);
  return card;
}

// The upload line comes from the batch itself and so shows at once, while the entries below it
// come from activity_, which is loaded separately.
QWidget *MigrationScreen::activityCard(const Json &batch) {
  auto *inner = column();
  auto *box = static_cast<QVBoxLayout *>(inner->layout());
  const QString by = fieldText(batch, "uploaded_by_name");
  if (!by.isEmpty())
    box->addWidget(plainLine(u"Uploaded by "_s + by + u" on "_s +
                                 migrationTime(batch.is_object() ? batch.value("started_at", Json()) : Json()),
                             nullptr, Kv::secondary, 13));
  // Loading is tested first, so whatever activity_ still holds is not shown as this batch's
  // history, nor is an empty list reported as nothing recorded.
  if (detailLoading_) {
    box->addWidget(thinBar(u"Loading the activity"_s));
  } else if (activity_.empty()) {
    box->addWidget(plainLine(u"Nothing recorded for this batch yet."_s, nullptr, Kv::muted, 13));
  } else {
    for (const Json &entry : activity_) {
      // An entry that isn't an object is read as null here and for its time, so one odd entry
      // doesn't stop the list.
      const Json action = entry.is_object() ? entry.value("action", Json()) : Json();
      // get<std::string>() throws on a value of another type, so only a string takes that way;
      // anything else is turned into text first.
      const QString label = activityLabel(action.is_string() ? qs(action.get<std::string>()) : textOf(action));
      box->addWidget(plainLine(label + u" · "_s +
                                   migrationTime(entry.is_object() ? entry.value("created_at", Json()) : Json()),
                               nullptr, Kv::ink, 13, 700));
      const QString actor = fieldText(entry, "actor_name");
      const QString summary = fieldText(entry, "summary");
      // Reads "Someone: summary" when the actor is unknown, and the name alone, without a colon,
      // when there is no summary.
      box->addWidget(plainLine((actor.isEmpty() ? u"Someone"_s : actor) + (summary.isEmpty() ? QString() : u": "_s + summary),
                               nullptr, Kv::muted, 12));
    }
  }
  auto *card = new KvCard(inner, u"Activity · "_s + fieldText(batch, "source_system"));
  card->setObjectName(u"activityCard"_s);
  card->titleLabel()->setWordWrap(true);
  return card;
}

} // namespace kavrel::migration
