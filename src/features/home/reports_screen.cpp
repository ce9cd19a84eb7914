/*
 * Shows the catalogue of reports, runs a chosen one and exports its rows. Both screens take the
 * same path: fetch reads a reply, present turns it into member lists and redraw rebuilds the
 * widgets from the members. The free functions accept loosely shaped JSON and keep only the
 * objects in it, which the drawing and CSV code rely on. Tapping a catalogue row opens a
 * ReportRunScreen with that report's key and title, while the search text only filters what is
 * already loaded.
 */
#include "features/home/reports_screen.h"

#include "core/api/reports_api.h"
#include "core/files/file_save.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/export_text.h"
#include "core/values/stat.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/stat_widgets.h"
#include "features/home/home_bits.h"
#include "features/home/quick_exports.h"
#include "features/print/print_button.h"
#include "features/common/screen_kit.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::home {

namespace {



std::vector<Json> mapsIn(const Json &list) {
  std::vector<Json> out;
  for (const Json &e : list)
    if (e.is_object()) out.push_back(e);
  return out;
}

QScrollArea *scrollOf(QWidget *page, int maxWidth) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(centredColumn(page, maxWidth));
  return scroll;
}

void clear(QVBoxLayout *list) {
  clearLayout(list);
}

} // namespace

std::vector<Json> reportRows(const Json &reply) {
  if (!reply.is_object()) return {};
  // The names are tried in this order and an empty list still counts as found, so an empty "rows"
  // beside a filled "data" gives no rows. A name that holds something other than a list is passed
  // over.
  for (const char *key : {"rows", "data", "items", "results", "records"}) {
    const auto it = reply.find(key);
    if (it != reply.end() && it->is_array()) return mapsIn(*it);
  }
  // The first element alone decides whether a list qualifies; mapsIn then drops the entries that
  // are not objects.
  for (const auto &[key, value] : reply.items())
    if (value.is_array() && !value.empty() && value.front().is_object()) return mapsIn(value);
  return {};
}

std::vector<Json> reportMaps(const Json &reply, const char *key) {
  // The contains test has to come before the lookups, since reading a missing key through a const
  // Json is not allowed. Null is treated like an absent member.
  if (!reply.is_object() || !reply.contains(key) || reply[key].is_null()) return {};
  // Throws rather than returning nothing, so that a malformed reply is not mistaken for an empty
  // report.
  if (!reply[key].is_array()) throw std::runtime_error(std::string("The report's ") + key + " is not a list.");
  return mapsIn(reply[key]);
}

QString reportLabel(const QString &key) {
  // Works on a copy, since replace changes the string in place. Only the first letter is raised:
  // "_total_GST" becomes "Total GST".
  const QString spaced = QString(key).replace(u'_', u' ').trimmed();
  if (spaced.isEmpty()) return key;
  return spaced.left(1).toUpper() + spaced.mid(1);
}

QString reportCsv(const std::vector<Json> &rows) {
  // Columns take the order in which keys first turn up across the rows, so a key found only in a
  // later row still gets a column.
  QStringList keys;
  for (const Json &row : rows)
    for (const auto &[k, v] : row.items())
      if (const QString key = qs(k); !keys.contains(key)) keys << key;
  QList<QList<std::optional<QString>>> cells;
  for (const Json &row : rows) {
    QList<std::optional<QString>> line;
    for (const QString &key : keys) {
      const auto it = row.find(key.toStdString());
      line << (it == row.end() || it->is_null() ? std::nullopt : std::optional<QString>(textOf(*it)));
    }
    cells << line;
  }
  return csvQuotedText(keys, cells);
}

QString reportFileName(const QString &reportKey) { return cleanFileName(reportKey + u".csv"_s); }

bool reportMatches(const Json &report, const QString &query) {
  if (query.isEmpty()) return true;
  const QString title = textAt(report, "title");
  return title.toLower().contains(query) || textAt(report, "key").toLower().contains(query);
}

// ---- catalogue ----------------------------------------------------------------------

ReportsScreen::ReportsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"reportsScreen"_s);
  refreshButton()->show();
  auto *printAll = new PrintButton(u"Print all"_s, [this] {
    // quick_ is created further down, so it is read through this at click time. The task is not
    // awaited; QCoro tasks start running when called.
    if (quick_) quick_->printAll();
  }, this);
  printAll->setObjectName(u"printAll"_s);
  setHeader(new KvAppBar({.title = u"Reports & Exports"_s, .actions = {printAll, refreshButton()}}, this));
  page_ = new QWidget;
  auto *col = new QVBoxLayout(page_);
  col->setContentsMargins(16, 14, 16, 24);
  col->setSpacing(12);
  quick_ = new QuickExports(page_);
  col->addWidget(quick_);
  search_ = new PlatformSearch(u"Search 0 reports…"_s, [this](const QString &t) { setQuery(t); }, page_);
  search_->setObjectName(u"reportSearch"_s);
  search_->setAccessibleName(u"Search reports"_s);
  col->addWidget(search_);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  // wrapped card texts: the column scrolls down, never sideways
  setContent(readableScroll(page_, 1000));
}

QString ReportsScreen::failureText(const QString &message) const {
  return u"Could not load the report catalog\n"_s + message;
}

QCoro::Task<Json> ReportsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("Not signed in.");
  ReportsApi api(readOnce_ ? session->client.fresh() : session->client);
  // Set before the await, so after a failed first read the next try also goes through
  // client.fresh().
  readOnce_ = true;
  co_return co_await api.catalog();
}

void ReportsScreen::present(const Json &data) {
  categories_ = reportMaps(data, "categories");
  redraw();
}

void ReportsScreen::setQuery(const QString &query) {
  query_ = query;
  redraw();
}

// Runs on new data and on a new query. It replaces only the contents of list_, so the search box
// and the quick exports panel keep their state.
void ReportsScreen::redraw() {
  clear(list_);
  // Counts the whole catalogue whatever the query: categories with 3 and 4 reports give "Search 7
  // reports…" even while only one matches.
  qsizetype total = 0;
  for (const Json &c : categories_)
    if (c.contains("reports") && c["reports"].is_array()) total += qsizetype(c["reports"].size());
  static_cast<QLineEdit *>(search_)->setPlaceholderText(u"Search "_s + QString::number(total) + u" reports…"_s);
  // reportMatches lowers the titles and keys but not the query, so the query has to be trimmed and
  // lowered here.
  const QString q = query_.trimmed().toLower();
  for (const Json &category : categories_) {
    std::vector<Json> matching;
    if (category.contains("reports") && category["reports"].is_array())
      for (const Json &r : category["reports"])
        if (r.is_object() && reportMatches(r, q)) matching.push_back(r);
    if (matching.empty()) continue;
    const QString label = textAt(category, "label").isEmpty() ? textAt(category, "key") : textAt(category, "label");
    list_->addWidget(new SectionTitle(label, QString::number(matching.size()), page_));
    for (const Json &r : matching) {
      const QString key = textAt(r, "key");
      const QString title = textAt(r, "title").isEmpty() ? key : textAt(r, "title");
      // key and title are captured by value, because the tap comes after this loop's locals are
      // gone.
      auto *row = new PlatformRow({.icon = KvIcon::document,
                                   .title = title,
                                   .subtitle = key,
                                   .onTap = [this, key, title] { pushPageOrDrop(this, new ReportRunScreen(key, title)); }},
                                  page_);
      row->setObjectName(u"reportEntry"_s);
      list_->addWidget(row);
    }
    list_->addSpacing(8);
  }
}

// ---- one run ------------------------------------------------------------------------

ReportRunScreen::ReportRunScreen(QString key, QString title, QWidget *parent)
    : LoadingScreen(parent), key_(std::move(key)), title_(std::move(title)) {
  setObjectName(u"reportRunScreen"_s);
  export_ = new QPushButton(u"Export CSV"_s, this);
  export_->setObjectName(u"exportCsv"_s);
  export_->setProperty("kind", u"text"_s);
  export_->setToolTip(u"Export CSV"_s);
  export_->setEnabled(false);
  connect(export_, &QPushButton::clicked, this, [this] { exportRows(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title_, .actions = {export_, refreshButton()}}, this));
  page_ = new QWidget;
  list_ = new QVBoxLayout(page_);
  list_->setContentsMargins(16, 14, 16, 24);
  list_->setSpacing(0);
  setContent(scrollOf(page_, 1000));
}

QString ReportRunScreen::failureText(const QString &message) const {
  return u"Could not run this report\n"_s + message;
}

QCoro::Task<Json> ReportRunScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("Not signed in.");
  ReportsApi api(readOnce_ ? session->client.fresh() : session->client);
  readOnce_ = true;
  co_return co_await api.run(key_);
}

void ReportRunScreen::present(const Json &data) {
  // Both reportMaps calls can throw, so they fill locals before any member changes. A reply with a
  // bad summary or columns leaves the rows, summary and columns of the last good run together.
  std::vector<Json> summary = reportMaps(data, "summary");
  std::vector<Json> columns = reportMaps(data, "columns");
  rows_ = reportRows(data);
  summary_ = std::move(summary);
  columns_ = std::move(columns);
  redraw();
}

QCoro::Task<void> ReportRunScreen::exportRows() {
  if (rows_.empty()) co_return;
  // The page can be closed while the save is pending; self then turns null and nothing of this may
  // be touched.
  QPointer<ReportRunScreen> self(this);
  // Taken before the await, as a refresh may replace rows_ while the file is being saved.
  const qsizetype n = qsizetype(rows_.size());
  auto saving = saveCsv(reportFileName(key_), reportCsv(rows_));
  std::optional<QString> problem;
  try {
    co_await std::move(saving);
  } catch (const SaveError &e) {
    problem = e.message;
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // a save that did not happen is never reported as shared
  showSnack(this, problem ? QString(u"Could not export: "_s + *problem) : QString(u"Shared "_s + QString::number(n) + u" rows."_s));
}

void ReportRunScreen::redraw() {
  clear(list_);
  // A run with just a summary leaves the button disabled, because only rows are exported.
  export_->setEnabled(!rows_.empty());
  if (rows_.empty() && summary_.empty()) {
    auto *none = new StatMessage(KvIcon::document, u"This report returned nothing."_s, u"There is no data for it yet."_s,
                                 std::nullopt, page_);
    none->setObjectName(u"reportEmpty"_s);
    none->setMinimumHeight(320);
    list_->addWidget(none);
    return;
  }
  if (!summary_.empty()) {
    list_->addWidget(new SectionTitle(u"Summary"_s, std::nullopt, page_));
    QList<Stat> stats;
    for (const Json &s : summary_)
      stats << Stat{.label = textAt(s, "label"), .value = s.contains("value") ? s["value"] : Json(nullptr)};
    list_->addWidget(new StatGrid(stats, page_));
    list_->addSpacing(14);
  }
  if (rows_.empty()) {
    list_->addStretch(1);
    return;
  }
  list_->addWidget(new SectionTitle(u"Rows"_s, QString::number(rows_.size()), page_));
  for (const Json &row : rows_) {
    // Null members are left out, so the first one with a value becomes the card's title and the
    // rest become label and value lines. A row of nothing but nulls gets no card.
    std::vector<std::pair<QString, QString>> entries;
    for (const auto &[k, v] : row.items())
      if (!v.is_null()) entries.emplace_back(qs(k), textOf(v));
    if (entries.empty()) continue;
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->addWidget(homeText(entries[0].second, 13.5, 700, Kv::ink, content), 0, 0, 1, 2);
    for (std::size_t i = 1; i < entries.size(); ++i) {
      // The label is the matching column's header, the raw key if that header is empty, or a
      // readable form of the key if no column lists it. For "fee_due" the last two are "fee_due"
      // and "Fee due".
      QString header;
      bool found = false;
      for (const Json &c : columns_)
        if (textAt(c, "key") == entries[i].first) {
          header = textAt(c, "header").isEmpty() ? entries[i].first : textAt(c, "header");
          found = true;
          break;
        }
      if (!found) header = reportLabel(entries[i].first);
      QLabel *h = homeText(header, 11.5, 400, Kv::muted, content);
      h->setFixedWidth(118);
      // The title fills grid row 0 across both columns, so entry i goes into grid row i, starting
      // at 1.
      grid->addWidget(h, int(i), 0, Qt::AlignTop);
      grid->addWidget(homeText(entries[i].second, 12.5, 400, Kv::ink, content), int(i), 1);
    }
    grid->setColumnStretch(1, 1);
    auto *card = new HomePanel(content, {}, page_);
    card->setObjectName(u"reportRow"_s);
    list_->addWidget(card);
    list_->addSpacing(8);
  }
  list_->addStretch(1);
}

} // namespace kavrel::home
