/*
 * Works out stock levels from products, stock-in rows and stock-out rows, and shows them on two
 * searchable pages. On both, fetch packs the rows into one Json object, present rebuilds a book
 * from it, and redraw turns the book into widgets. Typing in the search field only calls redraw,
 * so filtering works on the book already held and loads nothing. The filtering and sums sit in
 * storeStockRows and productStockRows, which touch no widgets. Until the first present there is no
 * book, and redraw shows a loading bar instead.
 */
#include "features/records/stock_screens.h"

#include "core/finance/money_options.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/net/api_error.h"
#include "core/records/record_module.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {

// Gives null when the widget has no scope or nobody has a session, which callers must check. The
// pointer leads into the session and must not outlive it.
ApiClient *clientOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->client : nullptr;
}

std::vector<Json> rowsOf(const Json &data, const char *key) {
  // value() returns a copy, so it is kept in a local: both iterators below must come from the same
  // array. A missing key gives an empty vector.
  const Json list = data.value(key, Json::array());
  return std::vector<Json>(list.begin(), list.end());
}

Json arrayOf(const std::vector<Json> &rows) {
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  return out;
}

QLineEdit *searchField(QWidget *parent) {
  auto *s = new QLineEdit(parent);
  s->setObjectName(u"search"_s);
  s->setPlaceholderText(u"Search"_s);
  s->setAccessibleName(u"Search"_s);
  s->setClearButtonEnabled(true);
  s->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  return s;
}

// A scrolling page body under the app bar, in the readable column.
QVBoxLayout *pageColumn(LoadingScreen *screen, QWidget **content) {
  // Two results come back: the scroll area through content, for the screen to install, and the
  // inner column as the return value, for adding widgets.
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget;
  auto *column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(12);
  column->setAlignment(Qt::AlignTop);
  // centred and at most 960 wide; the scroll area gives it the height its lines need
  inner->setMaximumWidth(960);
  auto *holder = new QWidget;
  auto *row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  // The side stretches of 1 against 100 leave a narrow page almost wholly to the column. Once the
  // column reaches its maximum the rest is split between them: a 1360 wide page gives 960 in the
  // middle and 200 on each side.
  row->addStretch(1);
  row->addWidget(inner, 100);
  row->addStretch(1);
  scroll->setWidget(holder);
  *content = scroll;
  (void)screen;
  return column;
}

QProgressBar *thinBar() {
  auto *bar = new QProgressBar;
  // An empty range makes Qt show a moving busy bar, as no progress figure is known.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(3);
  bar->setAccessibleName(u"Loading"_s);
  return bar;
}

// Compares the exact texts that storeStockRows sets, so a wording change there must be made here
// too; any other text falls through to the last colour.
Argb stateColor(const QString &state) {
  if (state == u"In stock") return opaque(0x047857);
  if (state == u"Low") return opaque(0xC24A12);
  return opaque(0xE11D48);
}

QWidget *stockLine(const StoreStockLine &line) {
  auto *w = new QWidget;
  w->setObjectName(u"stockLine"_s);
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 8, 0, 8);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  auto *name = plainLabel(line.product.name, w);
  name->setFont(kvFont(14.5, 700));
  name->setWordWrap(true);
  names->addWidget(name);
  auto *category = plainLabel(line.product.category.isEmpty() ? u"—"_s : line.product.category, w);
  setTextColor(category, Kv::muted);
  names->addWidget(category);
  head->addLayout(names, 1);
  const Argb c = stateColor(line.state);
  auto *state = new KvChip(line.state, KvToneColors{withAlpha(c, 28), c}, w);
  state->setObjectName(u"state"_s);
  state->setType(12, 600);
  head->addWidget(state, 0, Qt::AlignTop);
  box->addLayout(head);
  auto *figures = new QGridLayout;
  figures->setHorizontalSpacing(12);
  // Each pair becomes one grid column, label above value. A reorder level of 0 is shown as a dash.
  const QList<std::pair<QString, QString>> cells{
      {u"Opening"_s, finance::plainNumber(line.product.opening)},
      {u"In"_s, finance::plainNumber(line.inn)},
      {u"Out"_s, finance::plainNumber(line.out)},
      {u"Available"_s, finance::plainNumber(line.available)},
      {u"Reorder at"_s, line.product.reorder == 0 ? u"—"_s : finance::plainNumber(line.product.reorder)}};
  for (int i = 0; i < cells.size(); ++i) {
    auto *label = plainLabel(cells[i].first, w);
    label->setFont(kvFont(11.5));
    setTextColor(label, Kv::muted);
    auto *value = plainLabel(cells[i].second, w);
    value->setFont(kvFont(13.5, cells[i].first == u"Available" ? 700 : 500));
    figures->addWidget(label, 0, i);
    figures->addWidget(value, 1, i);
  }
  box->addLayout(figures);
  auto *rule = new QFrame(w);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: #E3EAF8;"_s);
  box->addWidget(rule);
  return w;
}

} // namespace

// Builds the visible lines and their totals in one pass. Search text is trimmed and compared
// without case, and must occur within the name, the code or the category taken singly; an empty
// search keeps every named product.
StoreStockRows storeStockRows(const StoreBook &book, const QString &search) {
  StoreStockRows out;
  const QString q = search.trimmed().toLower();
  for (const StoreProduct &p : book.products()) {
    // The book is asked for figures by product name, so a row without one has nothing to look up.
    if (p.name.isEmpty()) continue;
    if (!q.isEmpty() && !p.name.toLower().contains(q) && !p.code.toLower().contains(q) && !p.category.toLower().contains(q))
      continue;
    StoreStockLine line;
    line.product = p;
    line.available = book.stockOf(p.name);
    line.inn = book.inOf(p.name);
    line.out = book.outOf(p.name);
    // The zero test comes first, so an empty shelf is never called low. With a reorder level of 5,
    // stock of 0 is out, 5 is low and 6 is in stock.
    line.state = line.available <= 0 ? u"Out of stock"_s : line.available <= p.reorder ? u"Low"_s : u"In stock"_s;
    if (line.state != u"In stock") ++out.notInStock;
    // Negative stock counts as nothing instead of lowering the total: 4 pieces at 25 add 100,
    // while -3 pieces at 20 add 0. Both totals are summed after the search filter, so they cover
    // just the lines shown.
    out.stockValue += std::max(line.available, 0.0) * p.cost;
    out.lines.push_back(std::move(line));
  }
  return out;
}

// Gives the table's cells as text. The category must match exactly, case included, while the
// search ignores case; an empty value switches either filter off.
QList<QStringList> productStockRows(const finance::InventoryBook &book, const QString &category, const QString &search) {
  QList<QStringList> rows;
  const QString s = search.trimmed().toLower();
  const auto text = [](const Json &row, const char *key) {
    const Json data = storedDataOf(row);
    const Json v = data.value(key, Json());
    return v.is_null() ? QString() : textOf(v);
  };
  for (const Json &row : book.products) {
    const QString name = text(row, "name"), cat = text(row, "category");
    if (name.isEmpty()) continue;
    if (!category.isEmpty() && cat != category) continue;
    // Name and category are searched as one joined text, so "pen stat" finds a product "Pen" in
    // category "Stationery".
    if (!s.isEmpty() && !(name + u' ' + cat).toLower().contains(s)) continue;
    const double opening = book.openingOf(name), in = book.inOf(name), out = book.outOf(name);
    // Numbering counts the rows kept so far, so it runs from 1 without gaps under any filter.
    // Available is opening plus in minus out, as 10 + 5 - 3 = 12, and isn't raised to zero when
    // negative.
    rows << QStringList{QString::number(rows.size() + 1), name, cat, finance::plainNumber(opening), finance::plainNumber(in),
                        finance::plainNumber(out), finance::plainNumber(opening + in - out)};
  }
  return rows;
}

StoreStockScreen::StoreStockScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"storeStockScreen"_s);
  QToolButton *refresh = refreshButton();
  refresh->show();
  setHeader(new KvAppBar({.title = u"Store Stock"_s, .actions = {refresh}}, this));
  QWidget *content = nullptr;
  list_ = pageColumn(this, &content);
  search_ = searchField(content);
  connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
  setContent(content);
  // Runs with no book yet: it puts the search field into the column and the loading bar under it.
  redraw();
}

QCoro::Task<Json> StoreStockScreen::fetch() {
  ApiClient *client = clientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the ordinary client and later ones use fresh(). The flag is set before
  // anything is awaited, so a failed first load also counts as the first.
  ApiClient &from = fetched_ ? client->fresh() : *client;
  fetched_ = true;
  try {
    // All three loads are started before the first await, so they can run side by side instead of
    // one after another.
    auto products = finance::moduleRows(from, u"inv-store-product"_s);
    auto in = finance::moduleRows(from, u"inv-store-stock-in"_s);
    auto out = finance::moduleRows(from, u"inv-store-stock-out"_s);
    Json data = Json::object();
    data["products"] = arrayOf(co_await std::move(products));
    data["in"] = arrayOf(co_await std::move(in));
    data["out"] = arrayOf(co_await std::move(out));
    co_return data;
  } catch (const ApiError &) {
    // An ApiError keeps its own message; any other exception is replaced by one with a plain text.
    throw;
  } catch (...) {
    throw ApiError(0, u"Couldn't load."_s);
  }
}

void StoreStockScreen::present(const Json &data) {
  book_ = StoreBook::from(rowsOf(data, "products"), rowsOf(data, "in"), rowsOf(data, "out"));
  redraw();
}

void StoreStockScreen::redraw() {
  // the search field stays; everything around it is drawn again
  list_->removeWidget(search_);
  clearLayout(list_);
  if (book_) {
    const StoreStockRows rows = storeStockRows(*book_, search_->text());
    list_->addWidget(new KpiRow({new KpiTile(u"Store products"_s, QString::number(book_->products().size())),
                                 new KpiTile(u"Low or out of stock"_s, QString::number(rows.notInStock)),
                                 new KpiTile(u"Stock value (at purchase price)"_s, inrExact(std::round(rows.stockValue)))}));
    list_->addWidget(search_);
    if (!rows.lines.empty()) {
      auto *lines = new QWidget;
      auto *box = new QVBoxLayout(lines);
      box->setContentsMargins(0, 0, 0, 0);
      box->setSpacing(0);
      for (const StoreStockLine &l : rows.lines) box->addWidget(stockLine(l));
      auto *card = new KvCard(lines, u"Student Store stock"_s);
      card->setObjectName(u"stockCard"_s);
      list_->addWidget(card);
    } else {
      // An empty book and a search without hits leave the same empty list, so the product count
      // decides which text is shown.
      auto *note = new Note(book_->products().empty() ? u"No store products yet. Add one under Store Products."_s
                                                      : u"Nothing matches \""_s + search_->text() + u"\"."_s,
                            KvIcon::layers);
      note->setObjectName(u"emptyNote"_s);
      list_->addWidget(note);
    }
  } else {
    list_->addWidget(search_);
    list_->addWidget(thinBar());
  }
}

ProductStockScreen::ProductStockScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"productStockScreen"_s);
  QToolButton *refresh = refreshButton();
  refresh->show();
  setHeader(new KvAppBar({.title = u"Stock Levels"_s, .actions = {refresh}}, this));
  QWidget *content = nullptr;
  list_ = pageColumn(this, &content);
  auto *controls = new QWidget;
  auto *row = new QHBoxLayout(controls);
  row->setContentsMargins(0, 0, 0, 0);
  pickerHolder_ = new QWidget(controls);
  // Constructed on the holder, the layout installs itself there, which is why layout() can be used
  // on the next line and in redraw.
  new QVBoxLayout(pickerHolder_);
  pickerHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(pickerHolder_, 1);
  search_ = searchField(controls);
  row->addWidget(search_, 1);
  // The controls must stay the column's first item: redraw keeps index 0 and removes everything
  // after it.
  list_->addWidget(controls);
  connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
  setContent(content);
  redraw();
}

QCoro::Task<Json> ProductStockScreen::fetch() {
  ApiClient *client = clientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  ApiClient &from = fetched_ ? client->fresh() : *client;
  fetched_ = true;
  try {
    auto book = finance::InventoryBook::load(from);
    const QString source = u"invCategories"_s;
    // Started before the book is awaited, so both loads overlap.
    auto categories = finance::moneyOptions(from, source);
    const finance::InventoryBook b = co_await std::move(book);
    const QStringList c = co_await std::move(categories);
    Json names = Json::array();
    for (const QString &n : c) names.push_back(ss(n));
    co_return Json{{"products", arrayOf(b.products)}, {"in", arrayOf(b.stockIn)}, {"out", arrayOf(b.stockOut)}, {"categories", names}};
  } catch (const ApiError &) {
    throw;
  } catch (...) {
    throw ApiError(0, u"Could not load stock."_s);
  }
}

void ProductStockScreen::present(const Json &data) {
  finance::InventoryBook b;
  b.products = rowsOf(data, "products");
  b.stockIn = rowsOf(data, "in");
  b.stockOut = rowsOf(data, "out");
  book_ = std::move(b);
  // present runs again after a reload, so the old names are dropped before the new ones are added.
  categories_.clear();
  for (const Json &c : data.value("categories", Json::array())) categories_ << textOf(c);
  redraw();
}

void ProductStockScreen::redraw() {
  clearLayout(pickerHolder_->layout());
  // The empty id stands for all categories, matching productStockRows, where an empty category
  // filters nothing.
  std::vector<Choice> choices{{QString(), u"All categories"_s}};
  for (const QString &c : categories_) choices.push_back({c, c});
  auto *picker = new KvPicker({.label = u"Product Category"_s,
                               .value = category_,
                               .choices = choices,
                               .onChanged = [this](QString id) {
                                 category_ = id;
                                 // redraw clears the holder this picker sits in, so it is queued
                                 // to run after the picker's own callback has returned.
                                 QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
                               }});
  picker->setObjectName(u"category"_s);
  pickerHolder_->layout()->addWidget(picker);
  // Always takes index 1, since the items behind it move up. takeAt hands over the layout item
  // alone, so its widget is released separately.
  while (list_->count() > 1) {
    QLayoutItem *item = list_->takeAt(1);
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (!book_) {
    list_->addWidget(thinBar());
    return;
  }
  const QList<QStringList> rows = productStockRows(*book_, category_, search_->text());
  auto *table = new KvTable({u"#"_s, u"Product Name"_s, u"Category"_s, u"Opening"_s, u"Stock In"_s, u"Stock Out"_s, u"Available"_s},
                            rows, u"No data available in table"_s);
  table->setObjectName(u"stockTable"_s);
  auto *card = new KvCard(table, u"Product Stock"_s + (category_.isEmpty() ? QString() : u" · "_s + category_));
  card->setObjectName(u"stockCard"_s);
  // Maximum stops the card growing taller than its size hint, so a short table isn't stretched
  // down the page.
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  list_->addWidget(card);
}

} // namespace kavrel::records
