/*
 * Shows one module's records as a searchable, filterable table and runs the user's additions,
 * edits, deletions and tools on them. fetch() loads the list and present() stores it in rows_;
 * redraw() then rebuilds the drop-downs, table and buttons from rows_, filters_ and search_, so a
 * change to one of these three has to be followed by a redraw. add(), edit() and remove() wait for
 * a dialog, send one request, invalidate the cached path and reload.
 */
#include "features/common/records_body.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/swr.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/record_form_sheet.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel {

namespace {

// A missing key and a null both give an empty text. The table, the drop-downs and the search all
// read cells through here, so a filter value or a search word is compared with what the user sees,
// Yes and No included.
QString cellText(const Json &data, const QString &key) {
  auto it = data.find(ss(key));
  if (it == data.end() || it->is_null()) return {};
  if (it->is_boolean()) return it->get<bool>() ? u"Yes"_s : u"No"_s;
  return textOf(*it);
}

QString messageOf(const std::exception &e) {
  if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return QString::fromUtf8(e.what());
}

// Completes with true only when Delete is clicked; Cancel, Escape and closing the window do not
// give Accepted. The dialog frees itself once closed, so nothing here touches it after the wait.
QCoro::Task<bool> confirmDelete(QWidget *context, QString title) {
  auto *d = new QDialog(context ? context->window() : nullptr);
  d->setObjectName(u"confirmDialog"_s);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(u"Delete "_s + title);
  auto *col = new QVBoxLayout(d);
  auto *text = new QLabel(u"Delete this "_s + title.toLower() + u"? This cannot be undone."_s, d);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  col->addWidget(text);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, d);
  cancel->setObjectName(u"cancel"_s);
  auto *ok = new QPushButton(u"Delete"_s, d);
  ok->setObjectName(u"confirm"_s);
  ok->setStyleSheet(u"QPushButton { color: #E11D48; font-weight: 700; }"_s);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  row->addWidget(cancel);
  row->addWidget(ok);
  col->addLayout(row);
  co_return co_await openAndWait(d) == QDialog::Accepted;
}

} // namespace

// Builds the fixed part of the page once. Only the contents of list_ change later, so the search
// field keeps its text and focus while redraw() runs.
RecordsBody::RecordsBody(RecordModuleConfig config, std::vector<RecordsBodyTool> tools, QWidget *parent)
    : LoadingScreen(parent), config_(std::move(config)), tools_(std::move(tools)) {
  setObjectName(u"recordsBody"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  if (!config_.subtitle.isEmpty()) {
    auto *sub = new QLabel(config_.subtitle, page);
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    setTextColor(sub, Kv::secondary);
    col->addWidget(sub);
  }
  auto *top = new QHBoxLayout;
  searchField_ = new QLineEdit(page);
  searchField_->setObjectName(u"recordSearch"_s);
  searchField_->setPlaceholderText(u"Search"_s);
  searchField_->setAccessibleName(u"Search"_s);
  searchField_->setClearButtonEnabled(true);
  // textEdited reports the user's typing but not setText(), so setSearch() can fill the field
  // without coming back through here.
  connect(searchField_, &QLineEdit::textEdited, this, [this](const QString &t) {
    search_ = t;
    redraw();
  });
  top->addWidget(searchField_, 1);
  if (!tools_.empty()) {
    auto *more = new QToolButton(page);
    more->setObjectName(u"recordTools"_s);
    more->setText(u"More"_s);
    more->setAccessibleName(u"More"_s);
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    for (int i = 0; i < int(tools_.size()); ++i) {
      QAction *a = menu->addAction(kvKeyIcon(tools_[std::size_t(i)].icon, kvColor(Kv::brand)), tools_[std::size_t(i)].label);
      connect(a, &QAction::triggered, this, [this, i] { runTool(i); });
    }
    more->setMenu(menu);
    top->addWidget(more);
  }
  if (config_.editable) {
    auto *addButton = new QToolButton(page);
    addButton->setObjectName(u"addRecord"_s);
    addButton->setIcon(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)));
    addButton->setToolTip(config_.addLabel);
    addButton->setAccessibleName(config_.addLabel);
    connect(addButton, &QToolButton::clicked, this, [this] { add(); });
    top->addWidget(addButton);
  }
  col->addLayout(top);
  list_ = new QWidget(page);
  auto *lb = new QVBoxLayout(list_);
  lb->setContentsMargins(0, 0, 0, 0);
  col->addWidget(list_, 1);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new KvReadable(page));
  setContent(scroll);
  redraw();
}

// The first request uses the session's client as it is, later ones its fresh() client. The flag is
// set before the request, so the next load uses fresh() even when the first one failed. No member
// is read after the wait.
QCoro::Task<Json> RecordsBody::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &client = loadedOnce_ ? scope->session->client.fresh() : scope->session->client;
  loadedOnce_ = true;
  const QString path = config_.listPath();
  co_return Json(ApiClient::items(co_await client.get(path)));
}

void RecordsBody::present(const Json &data) {
  rows_ = data.get<std::vector<Json>>();
  redraw();
}

// Returns copies of the passing rows in the order of rows_. A drop-down not set to All must equal
// the cell text exactly, case included; the search accepts a part of any shown column in any case.
// A search for " OAK " becomes oak and finds Oakland, and a blank one holds nothing back.
std::vector<Json> RecordsBody::filtered(bool withSearch) const {
  const QString q = search_.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &row : rows_) {
    const Json data = storedDataOf(row);
    bool pass = true;
    for (auto it = filters_.begin(); it != filters_.end() && pass; ++it)
      if (it.value() != u"All"_s && cellText(data, it.key()) != it.value()) pass = false;
    if (pass && withSearch && !q.isEmpty()) {
      bool found = false;
      for (const RecordColumn &c : config_.shownColumns())
        if (cellText(data, c.key).toLower().contains(q)) found = true;
      pass = found;
    }
    if (pass) out.push_back(row);
  }
  return out;
}

void RecordsBody::setFilter(const QString &key, const QString &value) {
  filters_[key] = value;
  redraw();
}

void RecordsBody::setSearch(const QString &text) {
  search_ = text;
  searchField_->setText(text);
  redraw();
}

// Handlers made here hold copies of the rows being drawn, so a click still meets the record on
// screen if rows_ changes before the next redraw.
void RecordsBody::redraw() {
  QLayout *box = list_->layout();
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // Hidden at once, because deleteLater() leaves the widget alive until control is back in the
      // event loop and it would otherwise show beside its replacement.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (!config_.filterFields.isEmpty()) {
    auto *filters = new QWidget(list_);
    auto *line = new QHBoxLayout(filters);
    line->setContentsMargins(0, 0, 0, 0);
    QPointer self(this);
    for (const QString &key : config_.filterFields) {
      // Values come from all of rows_, not from the filtered rows, so choosing one leaves the
      // others on offer. Rows reading b, a, empty and b give All, a, b; All is added after the
      // sort to stay first.
      QStringList values;
      for (const Json &row : rows_) {
        const QString v = cellText(storedDataOf(row), key);
        if (!v.isEmpty() && !values.contains(v)) values << v;
      }
      std::stable_sort(values.begin(), values.end());
      values.prepend(u"All"_s);
      const RecordField *field = config_.fieldOf(key);
      const QString label = field ? field->label : key;
      auto *choice = new KvChoice({.label = {}, .value = filters_.value(key, u"All"_s), .options = values,
                                   .onChanged = [self, key](QString v) {
                                     // setFilter() redraws, which replaces this very drop-down.
                                     // The call is queued to let its handler return first, and
                                     // self is tested again because the body may be gone by the
                                     // time the queued call runs.
                                     if (self)
                                       QMetaObject::invokeMethod(self, [self, key, v] { if (self) self->setFilter(key, v); },
                                                                 Qt::QueuedConnection);
                                   }});
      choice->setObjectName(u"filter-"_s + key);
      choice->combo()->setAccessibleName(label);
      line->addWidget(new FieldLabel(label, choice), 1);
    }
    box->addWidget(filters);
  }
  const std::vector<Json> shown = filtered(true);
  QStringList columns;
  for (const RecordColumn &c : config_.shownColumns()) columns << c.label;
  QList<QStringList> cells;
  for (const Json &row : shown) {
    const Json data = storedDataOf(row);
    QStringList line;
    for (const RecordColumn &c : config_.shownColumns()) line << cellText(data, c.key);
    cells << line;
  }
  auto *table = new KvTable(columns, cells, rows_.empty() ? u"Nothing here yet."_s : u"No records match."_s, list_);
  table->setObjectName(u"recordTable"_s);
  box->addWidget(table);
  // The buttons need both a grid from the table and an editable module; a module that is deletable
  // but not editable gets no Delete button.
  if (QTableWidget *grid = table->table(); grid && config_.editable) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *actions = new QWidget(list_);
    auto *line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(1);
    auto *editButton = new QPushButton(u"Edit"_s, actions);
    editButton->setObjectName(u"editRecord"_s);
    auto *deleteButton = new QPushButton(u"Delete"_s, actions);
    deleteButton->setObjectName(u"deleteRecord"_s);
    deleteButton->setEnabled(config_.deletable);
    line->addWidget(editButton);
    line->addWidget(deleteButton);
    // Finds the record by its position in shown, not in rows_: if only the third and sixth records
    // pass, grid row 1 is the sixth. With no current row currentRow() is -1 and the click does
    // nothing.
    const auto selected = [grid, shown]() -> std::optional<Json> {
      const int r = grid->currentRow();
      if (r < 0 || r >= int(shown.size())) return std::nullopt;
      return shown[std::size_t(r)];
    };
    connect(editButton, &QPushButton::clicked, this, [this, selected] {
      if (auto row = selected()) edit(*row);
    });
    connect(deleteButton, &QPushButton::clicked, this, [this, selected] {
      if (auto row = selected()) remove(*row);
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this, shown](int r, int) {
      if (r >= 0 && r < int(shown.size())) edit(shown[std::size_t(r)]);
    });
    box->addWidget(actions);
  }
}

// Fills in the options of select fields that name a source and have none of their own, one field
// after another. The result is a copy and config_ stays unfilled, so each form asks Options again.
// Callers must test their own QPointer afterwards, as the copy is also returned when the body has
// gone.
QCoro::Task<RecordModuleConfig> RecordsBody::withOptions() {
  RecordModuleConfig cfg = config_;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return cfg;
  QPointer self(this);
  for (RecordField &f : cfg.fields) {
    if (f.type != u"select"_s || f.source.isEmpty() || !f.options.isEmpty()) continue;
    const QString source = f.source;
    f.options = co_await Options::instance().resolve(scope->session->api, source);
    if (!self) co_return cfg;
  }
  co_return cfg;
}

// Dismissing the form ends quietly. A refusal of the values can arrive in two ways, as a
// RecordSave with a problem or as a thrown FormProblem; both show their own sentence, without the
// "Could not save" prefix that other errors get.
QCoro::Task<void> RecordsBody::add() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer self(this);
  const RecordModuleConfig cfg = co_await withOptions();
  if (!self) co_return;
  const auto values = co_await RecordFormSheet::ask(this, cfg);
  if (!self || !values) co_return;
  try {
    const RecordSave save = co_await recordAddValues(cfg, scope->session->api, *values, rows_);
    if (!self) co_return;
    if (!save.sent()) {
      showSnack(this, save.problem);
      co_return;
    }
    const Json body{{"data", *save.values}};
    const QString path = cfg.recordPath();
    co_await scope->session->client.post(path, body);
  } catch (const FormProblem &p) {
    if (self) showSnack(self, p.message);
    co_return;
  } catch (const std::exception &e) {
    if (self) showSnack(self, u"Could not save: "_s + messageOf(e));
    co_return;
  }
  // Done before the test of self: the post has succeeded, so the cached entry is out of date even
  // if the body closed meanwhile. cfg is the coroutine's own copy and can still be read then.
  Swr::invalidate(cfg.recordPath());
  if (!self) co_return;
  showSnack(this, cfg.title + u" added"_s);
  co_await reload();
}

// Works like add(), but starts the form from the row's stored data and patches the record's own
// path. The row is taken by value, so a reload that replaces rows_ during a wait does not affect
// it.
QCoro::Task<void> RecordsBody::edit(Json row) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session || !config_.editable) co_return;
  QPointer self(this);
  const RecordModuleConfig cfg = co_await withOptions();
  if (!self) co_return;
  const auto values = co_await RecordFormSheet::ask(this, cfg, storedDataOf(row));
  if (!self || !values) co_return;
  try {
    const RecordSave save = co_await recordEditValues(cfg, scope->session->api, *values, rows_, row);
    if (!self) co_return;
    if (!save.sent()) {
      showSnack(this, save.problem);
      co_return;
    }
    const Json body{{"data", *save.values}};
    const QString path = cfg.recordPath() + u"/"_s + encodeComponent(textOf(row["id"]));
    co_await scope->session->client.patch(path, body);
  } catch (const FormProblem &p) {
    if (self) showSnack(self, p.message);
    co_return;
  } catch (const std::exception &e) {
    if (self) showSnack(self, u"Could not save: "_s + messageOf(e));
    co_return;
  }
  Swr::invalidate(cfg.recordPath());
  if (!self) co_return;
  showSnack(this, cfg.title + u" updated"_s);
  co_await reload();
}

// Tests deletable rather than editable, and asks before anything is sent. After a failed request
// the rows stay as they are, without a reload.
QCoro::Task<void> RecordsBody::remove(Json row) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session || !config_.deletable) co_return;
  QPointer self(this);
  const bool yes = co_await confirmDelete(this, config_.title);
  if (!self || !yes) co_return;
  try {
    const QString path = config_.recordPath() + u"/"_s + encodeComponent(textOf(row["id"]));
    co_await scope->session->client.del(path);
  } catch (const std::exception &e) {
    if (self) showSnack(self, u"Could not delete: "_s + messageOf(e));
    co_return;
  }
  Swr::invalidate(config_.recordPath());
  if (!self) co_return;
  showSnack(this, config_.title + u" deleted"_s);
  co_await reload();
}

// An index outside tools_ is ignored. A tool that returns normally may have changed records, so
// the list is invalidated and reloaded; a throw skips both.
QCoro::Task<void> RecordsBody::runTool(int index) {
  if (index < 0 || index >= int(tools_.size())) co_return;
  QPointer self(this);
  std::vector<Json> data;
  for (const Json &row : filtered(false)) data.push_back(storedDataOf(row));
  try {
    co_await tools_[std::size_t(index)].run(this, std::move(data));
  } catch (const std::exception &) {
    co_return; // a failed tool ends without a message
  }
  if (!self) co_return;
  Swr::invalidate(config_.listPath());
  co_await reload();
}

} // namespace kavrel
