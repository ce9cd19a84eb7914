/*
 * Builds the billing page and runs its fee actions, from raising bills and recording payments to
 * reminders, receipts, the CSV export and the monthly fee run. fetch() gathers the data into
 * fetched_, present() copies it into data_, look_ and model_, and refilter() narrows proxy_ from
 * the current controls. Row numbers handed to the actions are rows of model_, not of the filtered
 * proxy_, and are range-checked before use. The actions are coroutines, so those that use the
 * screen after a wait hold it in a QPointer and test that first. Changes reach the page through
 * reload(), which reads the data again; the actions never edit the loaded invoices themselves.
 */
#include "features/fees/billing_screen.h"
#include "features/common/confirm_dialog.h"
#include "features/common/screen_kit.h"
#include "features/fees/fee_receipt.h"

#include "core/api/erp_api.h"
#include "core/api/payments_api.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/platform_glue.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/fee_run_dialog.h"
#include "features/fees/fee_widgets.h"
#include "core/finance/generate_fee_run.h"
#include "core/net/try_load.h"
#include "features/fees/invoice_details_sheet.h"
#include "features/fees/receipts_screen.h"
#include "platform/dialog_wait.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace kavrel::fees {

namespace {

// Each pair is the status value put into BillingFilter and the text on the chip. "all" and
// "unpaid" are not among the statuses billingStatus() gives, so they have a meaning only to the
// filter.
const std::pair<const char *, const char *> chipValues[] = {
    {"all", "All"},         {"unpaid", "Unpaid"},   {"paid", "Paid"},           {"partial", "Partial"},
    {"overdue", "Overdue"}, {"pending", "Pending"}, {"cancelled", "Cancelled"},
};

// Equal minimum and maximum widths keep the box at 150 whatever its longest option is; the tool
// tip carries what gets cut off.
QComboBox *filterBox(const QString &name, const QString &caption, QWidget *parent) {
  auto *c = new QComboBox(parent);
  c->setObjectName(name);
  c->setAccessibleName(caption);
  c->setToolTip(plainToolTip(caption));
  c->setMinimumWidth(150);
  c->setMaximumWidth(150);
  return c;
}

// The drop-down under its caption, 150 points wide.
QWidget *captioned(const QString &caption, QComboBox *box, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  auto *label = new QLabel(caption, w);
  label->setFont(kvFont(12, 600));
  setTextColor(label, Kv::muted);
  label->setBuddy(box);
  col->addWidget(label);
  box->setParent(w);
  col->addWidget(box);
  return w;
}

// Refills a drop-down while keeping the user's choice. "All" sits at index 0 with empty data,
// which the filter reads as no restriction. If current is no longer offered, findData gives -1 and
// the box falls back to "All". Signals are blocked because clear() and addItem() change the index
// and would run refilter() on a half-filled box.
void fillOptions(QComboBox *box, const QStringList &options, const QString &current) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItem(u"All"_s, QString());
  for (const QString &o : options) {
    box->addItem(o, o);
    box->setItemData(box->count() - 1, plainToolTip(o), Qt::ToolTipRole);
  }
  const int at = box->findData(current);
  box->setCurrentIndex(at < 0 ? 0 : at);
}

// Only exactly 1 takes the singular, so 0 and 2 both give many.
QString plural(qsizetype n, const QString &one, const QString &many) { return n == 1 ? one : many; }

} // namespace

// Lays out the page once, with empty containers for what depends on data: figures_ and
// headsNoteBox_ are filled by rebuildHeader(), the drop-downs by present(). Nothing is read from
// the server here.
BillingScreen::BillingScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"billingScreen"_s);
  refreshButton()->show();
  auto *runButton = kvBarButton(KvIcon::layers, u"generatePeriod"_s, u"Generate this period's invoices"_s, this);
  connect(runButton, &QToolButton::clicked, this, [this] { generatePeriod(); });
  auto *exportCsvButton = kvBarButton(KvIcon::uploadFile, u"exportCollection"_s, u"Export collection CSV"_s, this);
  auto *receiptButton = kvBarButton(KvIcon::wallet, u"generateReceipt"_s, u"Generate Receipt"_s, this);
  auto *receiptsButton = kvBarButton(KvIcon::document, u"receiptsAction"_s, u"Receipts"_s, this);
  connect(receiptsButton, &QToolButton::clicked, this, [this] {
    if (AppScope *scope = AppScope::of(this); scope && scope->navigator) scope->navigator->push(new ReceiptsScreen);
  });
  auto *collectButton = kvBarButton(KvIcon::plus, u"collectFeeAction"_s, u"Collect Fee"_s, this);
  connect(exportCsvButton, &QToolButton::clicked, this, [this] { exportCollection(); });
  connect(receiptButton, &QToolButton::clicked, this, [this] { generateReceipt(); });
  connect(collectButton, &QToolButton::clicked, this, [this] { collectFee(); });
  setHeader(new KvAppBar({.title = u"Billing"_s,
                          .actions = {runButton, exportCsvButton, receiptButton, collectButton, receiptsButton, refreshButton()}},
                         this));

  // The whole page scrolls in this one area. The invoice list inside it has its scroll bars off
  // and is sized to its rows by refilter(), so header, filters and cards move together.
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *page = new QWidget(scroll_);
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *top = new QWidget(page);
  auto *tb = new QVBoxLayout(top);
  tb->setContentsMargins(16, 12, 16, 8);
  tb->setSpacing(8);
  figures_ = new QWidget(top);
  // A layout constructed with a widget installs itself there, which is why the pointer is not
  // kept. rebuildHeader() fetches it again through layout().
  new QVBoxLayout(figures_);
  figures_->layout()->setContentsMargins(0, 0, 0, 0);
  tb->addWidget(figures_);
  search_ = new QLineEdit(top);
  search_->setObjectName(u"billingSearch"_s);
  search_->setPlaceholderText(u"Search student, admission no, class, fee or invoice"_s);
  search_->setAccessibleName(u"Search invoices"_s);
  search_->setClearButtonEnabled(true);
  search_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  tb->addWidget(search_);
  auto *filters = new QWidget(top);
  auto *fl = new FlowLayout(filters, 8);
  class_ = filterBox(u"classFilter"_s, u"Class"_s, filters);
  section_ = filterBox(u"sectionFilter"_s, u"Section"_s, filters);
  feeType_ = filterBox(u"feeTypeFilter"_s, u"Fee Type"_s, filters);
  fl->addWidget(captioned(u"Class"_s, class_, filters));
  fl->addWidget(captioned(u"Section"_s, section_, filters));
  fl->addWidget(captioned(u"Fee Type"_s, feeType_, filters));
  tb->addWidget(filters);

  auto *chipScroll = new QScrollArea(top);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setProperty("sideways", true); // the status chips scroll sideways on a phone
  chipScroll->setWidgetResizable(true);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(54);
  auto *chipRow = new QWidget(chipScroll);
  auto *cl = new QHBoxLayout(chipRow);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(6);
  chips_ = new QButtonGroup(this);
  chips_->setExclusive(true);
  for (const auto &[value, label] : chipValues) {
    auto *chip = new QPushButton(QString::fromLatin1(label), chipRow);
    chip->setObjectName(u"chip-"_s + QString::fromLatin1(value));
    chip->setCheckable(true);
    chip->setProperty("kind", u"chip"_s);
    chip->setProperty("value", QString::fromLatin1(value));
    chip->setAccessibleName(QString::fromLatin1(label) + u" invoices"_s);
    chips_->addButton(chip);
    cl->addWidget(chip);
    // The "all" chip starts checked to match the default status of BillingFilter.
    if (QStringView(u"all") == QString::fromLatin1(value)) chip->setChecked(true);
  }
  cl->addStretch(1);
  chipScroll->setWidget(chipRow);
  tb->addWidget(chipScroll);

  auto *buttons = new QWidget(top);
  auto *bl = new FlowLayout(buttons, 8);
  remindAll_ = new QPushButton(buttons);
  remindAll_->setObjectName(u"remindAll"_s);
  remindAll_->setProperty("kind", u"outlined"_s);
  feeHeads_ = new QPushButton(buttons);
  feeHeads_->setObjectName(u"feeHeads"_s);
  feeHeads_->setProperty("kind", u"outlined"_s);
  bl->addWidget(remindAll_);
  bl->addWidget(feeHeads_);
  tb->addWidget(buttons);
  headsNoteBox_ = new QWidget(top);
  new QVBoxLayout(headsNoteBox_);
  headsNoteBox_->layout()->setContentsMargins(0, 0, 0, 0);
  tb->addWidget(headsNoteBox_);
  column->addWidget(top);

  listStack_ = new QStackedWidget;
  view_ = new InvoiceListView(listStack_);
  view_->setObjectName(u"invoiceList"_s);
  view_->setAccessibleName(u"Invoices"_s);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Cards may differ in height, so the view must measure each row rather than reuse the size of
  // the first.
  view_->setUniformItemSizes(false);
  view_->setSpacing(0);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  // model_ keeps all loaded invoices and proxy_ passes on the ones that match the filter. Rows of
  // the two differ as soon as a filter hides something, so a view index must be mapped or read
  // through a role before it is used on model_.
  proxy_.setSourceModel(&model_);
  view_->setModel(&proxy_);
  delegate_ = new InvoiceCardDelegate(view_);
  view_->setItemDelegate(delegate_);
  listStack_->addWidget(view_);
  empty_ = new Note(u"No invoices raised yet."_s, KvIcon::document, listStack_);
  empty_->setObjectName(u"billingEmpty"_s);
  listStack_->addWidget(empty_);
  auto *listBox = new QWidget(page);
  auto *lb = new QVBoxLayout(listBox);
  lb->setContentsMargins(16, 0, 16, 16);
  lb->addWidget(listStack_);
  column->addWidget(listBox);
  column->addStretch(1);
  scroll_->setWidget(page);
  setContent(scroll_);

  raise_ = new QPushButton(kvIcon(KvIcon::plus, Kv::white), u"Raise a bill"_s, this);
  raise_->setObjectName(u"raiseBillButton"_s);
  raise_->setProperty("kind", u"filled"_s);
  raise_->setAccessibleName(u"Raise a bill"_s);
  raise_->hide();
  keepFloating(this, raise_);

  // Connected only now that the boxes, chips, list and empty note exist, because refilter() reads
  // or updates all of them.
  connect(search_, &QLineEdit::textChanged, this, [this] { refilter(); });
  for (QComboBox *box : {class_, section_, feeType_})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { refilter(); });
  // buttonClicked comes from a user's click and not from setChecked(), so setFilter() can check a
  // chip without starting an extra refilter().
  connect(chips_, &QButtonGroup::buttonClicked, this, [this] { refilter(); });
  connect(delegate_, &InvoiceCardDelegate::opened, this, [this](int row) { openDetails(row); });
  // Whatever is neither record nor remind ends in cancel(), so a new CardAction value needs its
  // own branch here.
  connect(delegate_, &InvoiceCardDelegate::action, this, [this](int row, CardAction a) {
    if (a == CardAction::record) recordPayment(row);
    else if (a == CardAction::remind) remind(row);
    else cancel(row);
  });
  // The list has its full height and cannot scroll itself, so keyboard movement has to move the
  // outer area. The row's middle is the target and half its height plus 8 the margin: a row 100
  // high at y 1000 gives the point 1050 with margin 58, which keeps 992 to 1108 in view.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &at) {
    const QRect r = view_->visualRect(at);
    const QPoint top = view_->viewport()->mapTo(scroll_->widget(), r.topLeft());
    scroll_->ensureVisible(top.x(), top.y() + r.height() / 2, 0, r.height() / 2 + 8);
  });
  // The activated index belongs to proxy_. InvoiceRole gives the row in model_ that openDetails()
  // expects, where index.row() would open another invoice under a filter.
  connect(view_, &QListView::activated, this, [this](const QModelIndex &index) {
    openDetails(index.data(InvoiceListModel::InvoiceRole).toInt());
  });
  connect(remindAll_, &QPushButton::clicked, this, [this] { remindAll(); });
  connect(feeHeads_, &QPushButton::clicked, this, [this] { addFeeItem(); });
  connect(raise_, &QPushButton::clicked, this, [this] { raiseBill(); });
  // The floating button lies outside the page's layout and stays hidden until the first load is
  // done. raise() puts it above the content that was just shown.
  connect(this, &LoadingScreen::loaded, this, [this] { raise_->setVisible(true); raise_->raise(); });
}

// Null when the screen has no scope or the scope has no session. fetch() turns that into an error,
// while the actions end quietly. The pointer leads into the session, which keeps ownership.
ApiClient *BillingScreen::client() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session ? &scope->session->client : nullptr;
}

// The reason passed in is ignored, so each failed load shows this same sentence.
QString BillingScreen::failureText(const QString &) const { return u"Could not load billing."_s; }

// Reads all that the page needs and leaves it in fetched_. The five lists are required and a
// failure in one fails the load; the fee set-up and the collection summary are optional and have
// fallbacks.
QCoro::Task<Json> BillingScreen::fetch() {
  ApiClient *base = client();
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the session's client as it is and later ones use fresh(). The flag is set
  // before the reads start, so a failed first load counts too.
  ApiClient &c = readOnce_ ? base->fresh() : *base;
  readOnce_ = true;
  // The handle is copied before the first wait, so the result can be stored at the end without
  // touching a member of the screen.
  auto out = fetched_;
  PaymentsApi pay(c);
  ErpApi erp(c);
  // the five reads run together; the first failure is raised once all have ended
  auto invoices = pay.allInvoices();
  auto items = pay.feeItems();
  auto students = erp.allStudents();
  auto classes = erp.classes();
  auto sections = erp.sections();
  std::exception_ptr failure;
  BillingData d;
  // Each read has its own try so that a failure in one still lets the others be awaited. The error
  // kept is the first in this order, not the first in time: if classes fails early and feeItems
  // later, the feeItems error is raised.
  try { d.invoices = co_await std::move(invoices); } catch (...) { failure = std::current_exception(); }
  try { d.feeItems = co_await std::move(items); } catch (...) { if (!failure) failure = std::current_exception(); }
  try { d.students = co_await std::move(students); } catch (...) { if (!failure) failure = std::current_exception(); }
  try { d.classes = co_await std::move(classes); } catch (...) { if (!failure) failure = std::current_exception(); }
  try { d.sections = co_await std::move(sections); } catch (...) { if (!failure) failure = std::current_exception(); }
  if (failure) std::rethrow_exception(failure);
  auto setting = erp.setting(u"fee_setup_config"_s);
  std::optional<Json> config;
  try {
    config = co_await std::move(setting);
  } catch (...) {
    // An unreadable set-up only means no heads, and the invoices still show.
    config.reset();
  }
  if (config && config->is_object()) {
    // A missing or null "value" counts as nothing configured. Any other type that is not an object
    // fails the whole load, since no heads can be read from it.
    const Json value = config->value("value", Json());
    if (!value.is_null() && !value.is_object()) throw ApiError(0, u"Could not load billing."_s);
    d.heads = configuredHeads(value);
  }
  auto summary = pay.collectionSummary();
  try {
    d.summary = co_await std::move(summary);
  } catch (...) {
    // An empty object makes rebuildHeader() fall back to the totals it works out from the
    // invoices.
    d.summary = Json::object();
  }
  *out = std::move(d);
  // A mere sign of success. The data travels through fetched_, which is why present() ignores its
  // argument.
  co_return Json{{"read", true}};
}

// Puts the last fetched data on the page, in an order that matters: look_ must be filled before
// model_.reset() and the option lists use it, and refilter() comes last because it reads the
// refilled boxes.
void BillingScreen::present(const Json &) {
  data_ = *fetched_;
  look_.setClasses(data_.classes);
  look_.setSections(data_.sections);
  look_.setStudents(data_.students);
  model_.reset(data_.invoices, look_, Clock::now());
  // The selections come from the filter in force, so a reload keeps the chosen class, section and
  // fee type as long as they still exist.
  fillOptions(class_, look_.classNames(), proxy_.filter().klass);
  fillOptions(section_, look_.sectionNames(), proxy_.filter().section);
  fillOptions(feeType_, feeTypesOf(data_.invoices), proxy_.filter().feeType);
  rebuildHeader();
  refilter();
}

// Replaces the figures, button texts and fee head note with new ones for data_. The old widgets
// are cleared first, so repeated loads do not stack them up.
void BillingScreen::rebuildHeader() {
  QLayout *fl = figures_->layout();
  clearLayout(fl);
  const BillingTotals t = billingTotals(data_.invoices, Clock::now());
  const Json &s = data_.summary;
  // A key holding null counts as absent, so the next fallback is tried instead of showing an empty
  // amount.
  const auto present = [&](const char *key) { return s.is_object() && s.contains(key) && !s[key].is_null(); };
  // The server's sum wins over the one added up here. With {"total_collected": null, "collected":
  // 500} the second key is shown; with neither, billingTotals() supplies the figure. Pending dues
  // follow the same rule, while the overdue tile is always worked out from the loaded invoices.
  const QString collected = present("total_collected") ? compactMoney(s["total_collected"])
                            : present("collected")     ? compactMoney(s["collected"])
                                                       : compactMoney(t.collected);
  const QString pending = present("outstanding") ? compactMoney(s["outstanding"]) : compactMoney(t.pending);
  auto *row = new KpiRow({new KpiTile(u"Total Fee Collection"_s, collected, KvIcon::wallet, Kv::okText),
                          new KpiTile(u"Pending Dues"_s, pending, KvIcon::warning, Kv::warnText),
                          new KpiTile(u"Invoices Issued"_s, QString::number(data_.invoices.size()), KvIcon::document, Kv::brand),
                          new KpiTile(u"Overdue Accounts · "_s + compactMoney(t.overdueBalance),
                                      QString::number(t.overdueCount), KvIcon::bell, Kv::danger)},
                         figures_);
  row->setObjectName(u"billingFigures"_s);
  fl->addWidget(row);

  // Counts over all loaded invoices, whatever the filter shows, just as remindAll() collects them.
  // With two owing and one paid the button ends in "(2)"; with none owing it is hidden.
  qsizetype owing = 0;
  for (const Invoice &inv : data_.invoices) owing += invoiceOwes(inv) ? 1 : 0;
  remindAll_->setText(u"Remind all with dues ("_s + QString::number(owing) + u")"_s);
  remindAll_->setVisible(owing > 0);
  feeHeads_->setText(u"Fee heads ("_s + QString::number(data_.feeItems.size()) + u")"_s);

  QLayout *nl = headsNoteBox_->layout();
  clearLayout(nl);
  // Shown only when heads are configured and no fee item exists yet, the state in which the page
  // would look empty without a reason.
  if (data_.feeItems.empty() && !data_.heads.empty()) {
    const qsizetype n = qsizetype(data_.heads.size());
    nl->addWidget(new Note(QString::number(n) + plural(n, u" fee head"_s, u" fee heads"_s) +
                               u" are set up in Fee Structure but nothing has been billed from them yet. Use \"Generate "
                               "this period's invoices\" above."_s,
                           KvIcon::warning, headsNoteBox_));
  }
}

// Sets the controls from a given filter and applies it. The four blockers hold back the change
// signals, so refilter() runs once at the end and not for each control. A class, section or fee
// type that is not offered gives -1 from findData and is lifted to 0, "All"; an unknown status
// leaves the checked chip as it was.
void BillingScreen::setFilter(const BillingFilter &f) {
  const QSignalBlocker b1(search_), b2(class_), b3(section_), b4(feeType_);
  search_->setText(f.search);
  class_->setCurrentIndex(std::max(0, class_->findData(f.klass)));
  section_->setCurrentIndex(std::max(0, section_->findData(f.section)));
  feeType_->setCurrentIndex(std::max(0, feeType_->findData(f.feeType)));
  for (QAbstractButton *chip : chips_->buttons())
    if (chip->property("value").toString() == f.status) chip->setChecked(true);
  refilter();
}

// Builds the filter anew from the controls, so they are the single source of what is shown. With
// no chip checked the status stays at its default, "all".
void BillingScreen::refilter() {
  BillingFilter f;
  f.search = search_->text();
  f.klass = class_->currentData().toString();
  f.section = section_->currentData().toString();
  f.feeType = feeType_->currentData().toString();
  if (QAbstractButton *chip = chips_->checkedButton()) f.status = chip->property("value").toString();
  proxy_.setFilter(f);
  class_->setToolTip(plainToolTip(u"Class: "_s + class_->currentText()));
  section_->setToolTip(plainToolTip(u"Section: "_s + section_->currentText()));
  feeType_->setToolTip(plainToolTip(u"Fee Type: "_s + feeType_->currentText()));
  const bool none = proxy_.rowCount() == 0;
  // The unfiltered row count tells the two empty cases apart: nothing loaded at all, or invoices
  // that the filter hides.
  empty_->findChild<QLabel *>(u"noteText"_s)
      ->setText(model_.rowCount() == 0 ? u"No invoices raised yet."_s : u"No invoices match these filters."_s);
  listStack_->setCurrentWidget(none ? static_cast<QWidget *>(empty_) : view_);
  // fitRows() must come before the height is read, since the stack is fixed to the list's new
  // height. An empty result uses the note's height plus 40 instead, so a hint of 60 gives 100.
  view_->fitRows();
  listStack_->setFixedHeight(none ? empty_->sizeHint().height() + 40 : view_->height());
}

// Shared end of the entry sheets: opens one, waits, and reloads if it reports a save. The sheet
// must be a BottomSheet, as the cast is unchecked, and must not delete itself on closing, because
// its value is read afterwards.
QCoro::Task<void> BillingScreen::afterSheet(QDialog *sheet) {
  QPointer<BillingScreen> self(this);
  QPointer<QDialog> guard(sheet);
  co_await openAndWait(sheet);
  // Only a value of true counts as saved. A sheet that was dismissed, or is already gone, causes
  // no reload.
  const bool saved = guard && static_cast<BottomSheet *>(guard.data())->value() == std::optional<QVariant>(QVariant(true));
  if (guard) guard->deleteLater();
  if (self && saved) co_await reload();
}

QCoro::Task<void> BillingScreen::recordPayment(int row) {
  if (row < 0 || row >= model_.rowCount()) co_return;
  co_await afterSheet(new PaySheet(model_.at(row), this));
}

QCoro::Task<void> BillingScreen::raiseBill() {
  co_await afterSheet(new RaiseSheet(data_.feeItems, data_.students, this));
}

QCoro::Task<void> BillingScreen::addFeeItem() { co_await afterSheet(new FeeItemSheet(look_.classNames(), this)); }

QCoro::Task<void> BillingScreen::collectFee() {
  co_await afterSheet(new CollectFeeSheet(data_.students, feeTypesOf(data_.invoices), this));
}

QCoro::Task<void> BillingScreen::openDetails(int row) {
  if (row < 0 || row >= model_.rowCount()) co_return;
  // A copy, because a reload while the sheet is open resets the model.
  const Invoice inv = model_.at(row);
  QPointer<BillingScreen> self(this);
  // The sheet's buttons call back through the QPointer, so one pressed after the screen is gone
  // does nothing.
  DetailsActions actions{
      .receipt = [self, row] { if (self) self->receipt(row); },
      .record = [self, row] { if (self) self->recordPayment(row); },
      .remind = [self, row] { if (self) self->remind(row); },
      .cancel = [self, row] { if (self) self->cancel(row); },
  };
  auto *sheet = new InvoiceDetailsSheet(inv, look_.facts(inv, Clock::now()), actions, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  co_await openAndWait(sheet);
}

QCoro::Task<void> BillingScreen::remind(int row) {
  if (row < 0 || row >= model_.rowCount()) co_return;
  const Invoice inv = model_.at(row);
  ApiClient *c = client();
  if (!c) co_return;
  // Taken before the wait: the window can outlive this screen and still show the message.
  QPointer<QWidget> near(window());
  // An absent and an empty student name are treated alike, so the message never has a gap where
  // the name belongs.
  const QString name = inv.studentName && !inv.studentName->isEmpty() ? *inv.studentName : u"this invoice"_s;
  PaymentsApi onceApi(once(this, *c));
  auto send = onceApi.sendReminders({inv.id});
  // Three outcomes follow: no value means the call failed, 0 means it worked but reached no
  // account, and 1 or more means somebody was notified.
  std::optional<qint64> sent;
  try {
    sent = co_await std::move(send);
  } catch (...) {
    sent.reset();
  }
  // told even when the screen has closed meanwhile
  if (!sent) showSnack(near, u"Could not send the reminder. Please try again."_s);
  else if (*sent < 1) showSnack(near, u"No linked parent/student account for "_s + name + u" to notify"_s);
  else showSnack(near, u"Reminder sent to "_s + name);
}

// Sends one request for all owing invoices, not only those the filter shows. The ids are collected
// before the question is asked, so a reload behind the dialog does not change what was agreed to.
QCoro::Task<void> BillingScreen::remindAll() {
  QStringList ids;
  for (const Invoice &inv : data_.invoices)
    if (invoiceOwes(inv)) ids << inv.id;
  const qsizetype n = ids.size();
  if (n == 0) co_return;
  QPointer<BillingScreen> self(this);
  ConfirmArgs ask{.title = u"Send reminders?"_s,
                  .text = u"Notify the "_s + QString::number(n) + u" "_s +
                          plural(n, u"parent"_s, u"parents"_s) +
                          u" with outstanding dues about their pending fees."_s,
                  .confirm = u"Send"_s};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  if (!self || !yes) co_return;
  ApiClient *c = client();
  if (!c) co_return;
  PaymentsApi onceApi(once(this, *c));
  auto send = onceApi.sendReminders(ids);
  std::optional<qint64> sent;
  try {
    sent = co_await std::move(send);
  } catch (...) {
    sent.reset();
  }
  // The result is shown on the screen itself, so unlike remind() it is dropped when the screen has
  // closed.
  if (!self) co_return;
  showSnack(this, sent ? u"Reminders sent — "_s + QString::number(*sent) + u" parent/student account(s) notified"_s
                       : u"Could not send reminders. Please try again."_s);
}

QCoro::Task<void> BillingScreen::cancel(int row) {
  if (row < 0 || row >= model_.rowCount()) co_return;
  // The id is taken before the dialog opens, so the answer applies to the invoice that was asked
  // about even if the rows have changed since.
  const QString id = model_.at(row).id;
  QPointer<BillingScreen> self(this);
  ConfirmArgs ask{.title = u"Cancel this invoice?"_s,
                  .text =
                      u"It stays in the ledger marked cancelled — a school's accounts should not lose rows "
                      "— but it stops being due."_s,
                  .confirm = u"Cancel invoice"_s,
                  .cancel = u"Keep it"_s};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  if (!self || !yes) co_return;
  ApiClient *c = client();
  if (!c) co_return;
  PaymentsApi onceApi(once(this, *c));
  auto call = onceApi.cancelInvoice(id);
  // The error text is carried out of the handler so that the check on self comes before the screen
  // is used. On failure the list is left as it is, without a reload.
  std::optional<QString> failure;
  try {
    co_await std::move(call);
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not cancel: "_s + *failure);
    co_return;
  }
  co_await reload();
}

// The printed receipt of what the invoice has received: the counter's receipt, read from the
// invoice's payments.
QCoro::Task<void> BillingScreen::receipt(int row) {
  if (row < 0 || row >= model_.rowCount()) co_return;
  const Invoice inv = model_.at(row);
  ApiClient *c = client();
  if (!c) co_return;
  QPointer<BillingScreen> self(this);
  // Kept apart from an empty list: no value means the payments could not be read, while a read
  // that yields no receipt leads to the message that nothing was recorded.
  std::optional<std::vector<Json>> payments;
  auto read = PaymentsApi(c->fresh()).invoicePayments(inv.id);
  try {
    payments = co_await std::move(read);
  } catch (...) {
    payments.reset();
  }
  if (!self) co_return;
  if (!payments) {
    showSnack(this, u"Could not read the invoice's payments. Please try again."_s);
    co_return;
  }
  const QString klass = look_.klass(inv);
  // klass() returns a dash for an unknown class, which is good for a card but not for a printed
  // receipt, so it is passed on as empty text.
  const std::optional<FeeReceipt> r = invoiceReceipt(inv.title, *payments, inv.studentName.value_or(QString()), look_.admissionNo(inv),
                                                     klass == u"—"_s ? QString() : klass);
  if (!r) {
    showSnack(this, u"No payment has been recorded on this invoice yet."_s);
    co_return;
  }
  co_await printFeeReceipt(this, *r);
}

// Lets the user pick an invoice with a payment and hands its row to receipt(). It goes through
// model_, so invoices hidden by the filter are offered too.
QCoro::Task<void> BillingScreen::generateReceipt() {
  std::vector<int> paid;
  for (int i = 0; i < model_.rowCount(); ++i)
    if (moneyOf(model_.at(i).amountPaid) > 0) paid.push_back(i);
  if (paid.empty()) {
    showSnack(this, u"No payments to receipt yet."_s);
    co_return;
  }
  // The picker offers at most the first 300 paid invoices in model order.
  if (paid.size() > 300) paid.resize(300);
  QStringList options;
  // Text k describes the invoice at paid[k], so both lists must keep the same order and length for
  // a choice to be traced back to its row.
  for (int i : paid) {
    const Invoice &inv = model_.at(i);
    options << inv.studentName.value_or(QString()) + u" · "_s + invoiceNo(inv.id) + u" · Paid "_s +
                   inrWhole(moneyOf(inv.amountPaid));
  }
  auto *dialog = new QInputDialog(this);
  dialog->setObjectName(u"receiptPicker"_s);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(u"Generate Receipt"_s);
  dialog->setLabelText(u"Generate Receipt"_s);
  dialog->setComboBoxItems(options);
  dialog->setOption(QInputDialog::UseListViewForComboBoxItems);
  QPointer<BillingScreen> self(this);
  int picked = -1;
  connect(dialog, &QInputDialog::textValueSelected, this,
          [&picked, options](const QString &text) { picked = int(options.indexOf(text)); });
  const int result = co_await openAndWait(dialog);
  if (!self || result != QDialog::Accepted || picked < 0) co_return;
  co_await receipt(paid[size_t(picked)]);
}

// Exports what the list shows, in its order. Proxy rows are mapped to model_ rows because
// collectionCsv() is a method of model_; if the filter leaves only model rows 2 and 5, proxy rows
// 0 and 1 become 2 and 5.
QCoro::Task<void> BillingScreen::exportCollection() {
  std::vector<int> rows;
  rows.reserve(size_t(proxy_.rowCount()));
  for (int i = 0; i < proxy_.rowCount(); ++i) rows.push_back(proxy_.mapToSource(proxy_.index(i, 0)).row());
  QPointer<BillingScreen> self(this);
  QByteArray bytes = model_.collectionCsv(rows);
  const SavedFile saved = co_await saveFile(u"fees-collection.csv"_s, std::move(bytes), u"text/csv"_s);
  tellSaved(self, saved);
}

// Raises a month's invoices from the configured heads in steps: read the set-up, ask for month and
// due date, plan, confirm, run, reload. Nothing is written before the confirmation, and each
// earlier step can end the action.
QCoro::Task<void> BillingScreen::generatePeriod() {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer<BillingScreen> self(this);
  // The set-up is read again instead of using data_.heads, so heads changed since the page was
  // loaded are taken into account.
  ErpApi erp(c->fresh());
  auto read = erp.setting(u"fee_setup_config"_s);
  Json value;
  try {
    const std::optional<Json> doc = co_await std::move(read);
    if (doc && doc->is_object() && doc->contains("value") && doc->at("value").is_object()) value = doc->at("value");
  } catch (...) {
    value = Json(); // no set-up read: no heads
  }
  if (!self) co_return;
  const std::vector<FeeHead> heads = configuredHeads(value);
  if (heads.empty()) {
    showSnack(this, u"No fee heads are configured yet — set them up in Fee Structure first."_s);
    co_return;
  }
  const QDateTime now = Clock::now();
  // The dialog starts on the first day of the current month: on 17 May it is given 1 May.
  auto *dialog = new GeneratePeriodDialog(QDate(now.date().year(), now.date().month(), 1), now, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<GeneratePeriodDialog> guard(dialog);
  QDate month, due;
  // The dates are copied at accepted, while the dialog still exists; it is deleted on closing and
  // cannot be asked after the wait. If they were not copied, month stays invalid and the run stops
  // below.
  connect(dialog, &QDialog::accepted, this, [&month, &due, guard] {
    if (guard) {
      month = guard->month();
      due = guard->due();
    }
  });
  const int answer = co_await openAndWait(dialog);
  if (!self || answer != QDialog::Accepted || !month.isValid()) co_return;
  // feeRunStudents() takes JSON rows, so the loaded records are turned into them. A missing
  // section or last name becomes an empty string.
  std::vector<Json> rows;
  for (const StudentRecord &s : data_.students)
    rows.push_back(Json{{"id", ss(s.id)}, {"status", ss(s.status)}, {"section_id", ss(s.sectionId.value_or(QString()))},
                        {"first_name", ss(s.firstName)}, {"last_name", ss(s.lastName.value_or(QString()))}});
  const std::vector<RunStudent> students = feeRunStudents(rows, look_.sectionLabels());
  const RunPlan plan = planFeeRun(heads, month, students);
  if (plan.dueHeads.empty() || plan.studentCount == 0) {
    // Tells two empty plans apart. If some head is listed as due or unmatched, the students are
    // what is missing; if both lists are empty, no head falls in that month.
    showSnack(this, !plan.dueHeads.empty() || !plan.unmatchedHeads.empty()
                        ? u"No active student matches those heads."_s
                        : u"No configured head falls due in "_s + monthLabel(month) + u"."_s);
    co_return;
  }
  ConfirmArgs ask{.title = monthLabel(month) + u" invoices"_s,
                  .text = feeRunQuestion(plan, due, feeDueIsPast(due, Clock::now())),
                  .confirm = u"Raise invoices"_s};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  if (!self || !yes) co_return;
  // Disabled while the run is going, so no second run or other action can be started from this
  // screen. Both outcomes below reach setEnabled(true).
  setEnabled(false);
  auto run = generateFeeRun(*c, due, month, value, students);
  QString outcome;
  try {
    const RunResult r = co_await std::move(run);
    outcome = feeRunOutcome(r.invoices, r.skipped, r.notBilled);
  } catch (const std::exception &e) {
    // A failure becomes the message instead of leaving the coroutine, so the screen is enabled
    // again and the list is reloaded after a failed run as well.
    outcome = u"Could not raise the invoices: "_s + QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  setEnabled(true);
  showSnack(this, outcome);
  co_await reload();
}

} // namespace kavrel::fees
