/*
 * Builds the register page and keeps its figures, filter bar, count line and card list in step
 * with one `filters_` value. Loaded data passes from fetch() to present(), which fills the rows
 * model and then rebuilds the figures and the filter bar from it. The pickers, the search box and
 * the date buttons write to `filters_` and call applyFilters(), which narrows the rows already
 * loaded and refreshes the texts. A new academic year chosen in its picker also asks the server
 * for new summary figures. reloadSummary() and pickBound() check after their wait that the screen
 * still exists.
 */
#include "features/admissions/admissions_screen.h"

#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/card_list.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/students/ui_bits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::students {

// The filter model is built on the rows model, so `rowsModel_` has to stay declared before
// `filterModel_` in the header: members are initialised in declaration order. The fixed parts of
// the page are laid out once here, while `kpiBox_` and `filterBox_` are holders that the rebuild
// methods clear and fill again.
AdmissionsScreen::AdmissionsScreen(AdmissionView view, QWidget *parent)
    : LoadingScreen(parent), view_(std::move(view)), rowsModel_(new AdmissionRowsModel(this)),
      filterModel_(new AdmissionFilterModel(rowsModel_, this)) {
  setObjectName(u"admissionsScreen"_s);
  auto *moreButton = kvBarButton(KvIcon::menu, u"more"_s, u"More"_s, this);
  more_ = new QMenu(moreButton);
  more_->setObjectName(u"moreMenu"_s);
  more_->addAction(u"Export CSV"_s, this, [this] { exportCsvFile(); });
  if (!view_.fullPipeline) {
    more_->addAction(u"Upload Enquiry"_s, this, [this] { uploadEnquiry(); });
  } else {
    more_->addAction(u"Bulk Import"_s, this, [this] { bulkImport(); });
    more_->addSeparator();
    // `a` is captured by value because the loop's reference is gone when the entry is chosen. The
    // visible text is also what quick() receives, so rewording an entry here changes the action it
    // is given.
    for (const QString &a : {u"Schedule Visit"_s, u"Upload Documents"_s, u"Assign Interview"_s, u"Generate Offer"_s})
      more_->addAction(a, this, [this, a] { quick(a); });
  }
  // The point (0, height) is the button's lower left corner, so the menu opens beneath it.
  connect(moreButton, &QToolButton::clicked, this, [this, moreButton] { more_->popup(moreButton->mapToGlobal(QPoint(0, moreButton->height()))); });
  setHeader(new KvAppBar({.title = view_.title, .actions = {refreshButton(), moreButton}}, this));
  refreshButton()->show();

  auto *top = new QWidget;
  auto *topBox = new QVBoxLayout(top);
  topBox->setContentsMargins(16, 12, 16, 6);
  topBox->setSpacing(10);
  kpiBox_ = new QVBoxLayout;
  topBox->addLayout(kpiBox_);
  search_ = new QLineEdit;
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(u"Name, parent, phone, application no…"_s);
  search_->setAccessibleName(u"Search applicants"_s);
  search_->setToolTip(search_->placeholderText());
  search_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  // textChanged fires for text set in code as well as for typing, which is why setFilters() blocks
  // it.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) {
    filters_.search = t;
    applyFilters();
  });
  topBox->addWidget(search_);
  filterBox_ = new QVBoxLayout;
  topBox->addLayout(filterBox_);
  countLine_ = textLabel(QString(), 12, 400, Kv::muted);
  countLine_->setObjectName(u"countLine"_s);
  topBox->addWidget(countLine_);

  listStack_ = new QStackedWidget;
  list_ = new FittedCardList;
  list_->setObjectName(u"admissionsList"_s);
  list_->setAccessibleName(u"Applicants"_s);
  list_->setModel(filterModel_);
  list_->setCardMargins(16, 0, 16, 72);
  connect(list_, &CardListView::action, this, &AdmissionsScreen::onAction);
  listStack_->addWidget(list_);
  emptyNote_ = textLabel(QString(), 15, 500, Kv::secondary, true);
  emptyNote_->setObjectName(u"emptyNote"_s);
  emptyNote_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  emptyNote_->setContentsMargins(24, 32, 24, 24);
  listStack_->addWidget(emptyNote_);
  // figures, filters and the applicants scroll as one page
  auto *page = new QWidget;
  auto *pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  pageColumn->addWidget(listStack_);
  pageColumn->addStretch(1);
  setContent(listPageContent(this, top, page, QWIDGETSIZE_MAX));

  auto *add = addFloatingButton(this, u"plus"_s, u"New enquiry / application"_s, u"newApplicant"_s);
  connect(add, &QPushButton::clicked, this, [this] { newApplicant(); });
  // A first pass before any load: the rebuild methods create the widgets that applyFilters() then
  // labels, and the full pipeline's figures read "…" until a summary arrives.
  rebuildKpis();
  rebuildFilterBar();
  applyFilters();
}

// Null when the screen sits in no scope or the scope has no session, so callers test it before
// use. The pointer leads into the session and is not owned here.
ApiClient *AdmissionsScreen::client() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session ? &scope->session->client : nullptr;
}

// The message passed in is ignored: whatever made the load fail, the user reads this one sentence.
QString AdmissionsScreen::failureText(const QString &) const { return u"Could not load admissions."_s; }

// Collects the load into one object for present(). The rows are required, so an error there ends
// the load; classes and summary are extras whose keys are simply left out when there is no result.
QCoro::Task<Json> AdmissionsScreen::fetch() {
  ApiClient *base = client();
  if (!base) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? base->fresh() : *base;
  ErpApi api(c);
  Json out = Json::object();
  // what the load needs of the screen, taken before its first read
  const bool fullPipeline = view_.fullPipeline;
  // Copied before the first wait, since the user can pick another year while the rows are still
  // loading.
  const auto year = filters_.academicYear;
  // Only the view's own stage narrows the request. The filters of the bar are applied later to the
  // rows held here, so changing them needs no new load.
  out["rows"] = Json(co_await api.admissionsWhere(view_.stage));
  if (const auto classes = co_await orNothing(api.classes())) out["classes"] = Json(*classes);
  if (fullPipeline) {
    if (const auto s = co_await orNothing(api.admissionsSummary(year))) out["summary"] = *s;
  }
  co_return out;
}

// The order matters: the class names are worked out while `rows` is still filled, then the rows
// move into the model, and only then can the rebuild methods read them from there.
void AdmissionsScreen::present(const Json &data) {
  std::vector<Json> rows(data.at("rows").begin(), data.at("rows").end());
  std::vector<Json> classes;
  if (data.contains("classes")) classes.assign(data["classes"].begin(), data["classes"].end());
  classNames_ = admissionClassNames(classes, rows);
  // A load without a summary clears the former one, so old figures do not stand beside new rows.
  summary_ = data.contains("summary") ? std::optional<Json>(data["summary"]) : std::nullopt;
  rowsModel_->setRows(std::move(rows));
  rebuildKpis();
  rebuildFilterBar();
  applyFilters();
}

// Fetches the summary alone after a change of year; the rows need only filtering again. With no
// result the summary becomes empty, the tiles go back to "…" and the source breakdown disappears.
QCoro::Task<void> AdmissionsScreen::reloadSummary() {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  ErpApi api(*c);
  const auto year = filters_.academicYear;
  const auto s = co_await orNothing(api.admissionsSummary(year));
  // The screen may have been closed during the wait, so no member is touched before this test.
  if (!self) co_return;
  summary_ = s;
  rebuildKpis();
}

// Replaces all filters at once. The pickers take their value when they are built, so the bar is
// rebuilt to show the new choices.
void AdmissionsScreen::setFilters(const AdmissionFilters &f) {
  filters_ = f;
  {
    // Without the block, setText() would run applyFilters() through the search box's signal, in
    // addition to the call below.
    const QSignalBlocker block(search_);
    search_->setText(f.search);
  }
  rebuildFilterBar();
  applyFilters();
}

// Call this after every change to `filters_`. The model is filtered first because the count is
// read from it: 12 matches among 40 loaded rows give "12 of 40".
void AdmissionsScreen::applyFilters() {
  filterModel_->setFilters(filters_);
  const int shown = filterModel_->rowCount();
  const int total = int(rowsModel_->rows().size());
  countLine_->setText(QString::number(shown) + u" of "_s + QString::number(total));
  // An empty list has two causes with their own sentence: nothing was loaded, or the filters hide
  // everything that was.
  if (shown == 0) {
    emptyNote_->setText(total == 0 ? u"No applications yet."_s : u"No applications match your filters."_s);
    listStack_->setCurrentWidget(emptyNote_);
  } else {
    listStack_->setCurrentWidget(list_);
  }
  syncFilterButtons();
}

// Rebuilds the tiles from the server's summary in the full pipeline, and otherwise by counting the
// loaded rows. It does not look at the filter model, so these counts stay the same while the user
// filters.
void AdmissionsScreen::rebuildKpis() {
  clearBox(kpiBox_);
  const std::vector<Json> &rows = rowsModel_->rows();
  if (view_.fullPipeline) {
    // Three cases: "…" while there is no summary, "0" when the summary lacks the key or holds
    // null, and otherwise the value as text.
    const auto value = [&](const char *key) {
      if (!summary_) return u"…"_s;
      const auto it = summary_->find(key);
      return it == summary_->end() || it->is_null() ? u"0"_s : textOf(*it);
    };
    kpiBox_->addWidget(new KpiRow({new KpiTile(u"Total Enquiries"_s, value("total_enquiries"), KvIcon::users, Kv::brand),
                                   new KpiTile(u"Applications Received"_s, value("applications_received"), KvIcon::document, Kv::brand),
                                   new KpiTile(u"Offers Sent"_s, value("offers_sent"), KvIcon::mail, Kv::accent),
                                   new KpiTile(u"Enrolled Students"_s, value("enrolled_students"), KvIcon::school, Kv::okText)}));
    // Stays null unless the summary is an object with an array under "sources"; the breakdown card
    // is then left out. The pointer leads into `summary_`, which must not change while the card is
    // built.
    const Json *sources = nullptr;
    if (summary_ && summary_->is_object())
      if (const auto it = summary_->find("sources"); it != summary_->end() && it->is_array()) sources = &*it;
    if (sources) {
      std::vector<std::pair<QString, double>> lines;
      double total = 0;
      for (const Json &s : *sources) {
        if (!s.is_object()) continue;
        // A missing or unreadable value counts as 0, so the source still gets its line.
        const double v = fieldNumber(s, "value").value_or(0);
        lines.push_back({admissionSourceLabel(fieldText(s, "source")), v});
        total += v;
      }
      if (!lines.empty()) {
        auto *inner = new QWidget;
        auto *grid = new QVBoxLayout(inner);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const auto &[label, v] : lines) {
          auto *row = new QHBoxLayout;
          auto *name = textLabel(label, 13);
          name->setFixedWidth(110);
          row->addWidget(name);
          auto *bar = new QProgressBar;
          bar->setTextVisible(false);
          bar->setFixedHeight(8);
          bar->setRange(0, 1000);
          // The bar shows the share of the total in thousandths: sources of 30 and 10 give 750 and
          // 250. A total of 0 would mean dividing by zero, so the bars stay empty.
          bar->setValue(total > 0 ? int(v / total * 1000) : 0);
          bar->setAccessibleName(label);
          row->addWidget(bar, 1);
          // Whole numbers lose their decimals, so 12.0 reads "12", while 2.5 goes through
          // realText(). The 1e15 bound keeps the cast within the range of qint64.
          auto *n = textLabel(std::floor(v) == v && std::abs(v) < 1e15 ? QString::number(qint64(v)) : realText(v), 13, 600);
          n->setMinimumWidth(36);
          n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          row->addWidget(n);
          grid->addLayout(row);
        }
        auto *card = new KvCard(inner, u"Source Breakdown"_s);
        card->setObjectName(u"sourceBreakdown"_s);
        kpiBox_->addWidget(card);
      }
    }
  } else {
    int enquiry = 0, enrolled = 0;
    for (const Json &r : rows) {
      const QString s = fieldText(r, "stage");
      if (s == u"enquiry"_s) ++enquiry;
      if (s == u"enrolled"_s) ++enrolled;
    }
    kpiBox_->addWidget(new KpiRow({new KpiTile(u"Total "_s + view_.title, QString::number(rows.size()), KvIcon::document, Kv::brand),
                                   new KpiTile(u"At enquiry"_s, QString::number(enquiry), KvIcon::search, Kv::brand),
                                   new KpiTile(u"Enrolled"_s, QString::number(enrolled), KvIcon::school, Kv::okText)}));
  }
}

// Builds the bar anew because its choices depend on the loaded rows and class names. The pickers'
// callbacks call applyFilters() and not this method, so a picker is not replaced while it is
// reporting its own change.
void AdmissionsScreen::rebuildFilterBar() {
  clearBox(filterBox_);
  auto *holder = new QWidget;
  auto *flow = new FlowLayout(holder, 8);
  const std::vector<Json> &rows = rowsModel_->rows();
  const auto drop = [&](const QString &label, const QString &name, const std::vector<Choice> &choices,
                        const std::optional<QString> &value, std::function<void(std::optional<QString>)> set) {
    // The empty string stands for "All" inside the picker and is turned back into no filter in
    // onChanged. `set` is copied into that callback, which outlives this function.
    std::vector<Choice> all{{QString(), u"All"_s}};
    all.insert(all.end(), choices.begin(), choices.end());
    auto *p = new KvPicker({.label = label,
                            .value = value.value_or(QString()),
                            .choices = all,
                            .onChanged = [set](QString v) { set(v.isEmpty() ? std::nullopt : std::optional<QString>(v)); },
                            .labelAbove = true});
    p->setObjectName(name);
    p->setFixedWidth(190);
    flow->addWidget(p);
  };
  const auto plain = [](const QStringList &keys) {
    std::vector<Choice> out;
    for (const QString &k : keys) out.push_back({k, k});
    return out;
  };
  if (view_.fullPipeline)
    drop(u"Academic year"_s, u"filterYear"_s, plain(admissionYears(rows)), filters_.academicYear, [this](std::optional<QString> v) {
      // The summary is requested per year, so this filter alone also reloads it. applyFilters()
      // runs first and the list follows without waiting for the server.
      filters_.academicYear = v;
      applyFilters();
      reloadSummary();
    });
  // A view bound to one stage has loaded only that stage, so a stage picker would have nothing to
  // choose between.
  if (!view_.stage) {
    std::vector<Choice> stages;
    for (const auto &[k, l] : admissionStages()) stages.push_back({k, l});
    drop(u"Stage"_s, u"filterStage"_s, stages, filters_.stage, [this](std::optional<QString> v) {
      filters_.stage = v;
      applyFilters();
    });
  }
  std::vector<Choice> sources;
  for (const QString &k : admissionSources(rows, view_.fullPipeline)) sources.push_back({k, admissionSourceLabel(k)});
  drop(u"Source"_s, u"filterSource"_s, sources, filters_.source, [this](std::optional<QString> v) {
    filters_.source = v;
    applyFilters();
  });
  drop(u"Class applied"_s, u"filterClass"_s, plain(classNames_), filters_.classApplied, [this](std::optional<QString> v) {
    filters_.classApplied = v;
    applyFilters();
  });
  if (view_.fullPipeline) {
    drop(u"Documents"_s, u"filterDocuments"_s,
         {{u"complete"_s, u"Complete"_s}, {u"pending"_s, u"Pending Review"_s}, {u"missing"_s, u"Missing"_s}}, filters_.documents,
         [this](std::optional<QString> v) {
           filters_.documents = v;
           applyFilters();
         });
    std::vector<Choice> fees;
    for (const auto &[k, l] : feeStatuses()) fees.push_back({k, l});
    drop(u"Fee status"_s, u"filterFee"_s, fees, filters_.feeStatus, [this](std::optional<QString> v) {
      filters_.feeStatus = v;
      applyFilters();
    });
  }
  fromButton_ = textButton(QString(), u"fromDate"_s, u"outlined"_s);
  fromButton_->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  connect(fromButton_, &QPushButton::clicked, this, [this] { pickBound(true); });
  flow->addWidget(fromButton_);
  toButton_ = textButton(QString(), u"toDate"_s, u"outlined"_s);
  toButton_->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  connect(toButton_, &QPushButton::clicked, this, [this] { pickBound(false); });
  flow->addWidget(toButton_);
  clear_ = textButton(u"Clear"_s, u"clearFilters"_s);
  clear_->setIcon(kvKeyIcon(u"close"_s, kvColor(Kv::brand)));
  connect(clear_, &QPushButton::clicked, this, [this] {
    AdmissionFilters f;
    // Clearing keeps the year: it is not counted in active(), and the summary on screen was loaded
    // for it.
    f.academicYear = filters_.academicYear;
    setFilters(f);
  });
  flow->addWidget(clear_);
  filterBox_->addWidget(holder);
  syncFilterButtons();
}

void AdmissionsScreen::syncFilterButtons() {
  // The three buttons are made together in rebuildFilterBar(), so testing one of them covers the
  // others.
  if (!fromButton_) return;
  fromButton_->setText(filters_.from ? u"From "_s + isoDate(*filters_.from) : u"From date"_s);
  fromButton_->setAccessibleName(fromButton_->text());
  toButton_->setText(filters_.to ? u"To "_s + isoDate(*filters_.to) : u"To date"_s);
  toButton_->setAccessibleName(toButton_->text());
  clear_->setVisible(filters_.active() > 0);
}

// Sets the lower bound when `from` is true and the upper one otherwise. The picker opens on the
// present bound, or on today when there is none.
QCoro::Task<void> AdmissionsScreen::pickBound(bool from) {
  QPointer self(this);
  const std::optional<QDate> current = from ? filters_.from : filters_.to;
  const auto picked = co_await pickDate(this, dateArgs(current.value_or(QDate::currentDate()), QDate(2000, 1, 1), QDate(2100, 1, 1)));
  // A cancelled picker leaves the former bound in place; removing a bound is done with Clear.
  if (!self || !picked) co_return;
  (from ? filters_.from : filters_.to) = *picked;
  applyFilters();
}

} // namespace kavrel::students
