/*
 * Shows the money taken before admission as a register for a chosen period and kind, and as a
 * single receipt. The bar's choices are read by fetch, whose reply present keeps and draws as
 * tiles, a count and tappable rows. Tapping a row opens a bottom sheet that reads that payment
 * afresh by its id, so nothing but the id passes between register and receipt. The label, mode and
 * fact helpers feed more than one output: the screen, the CSV or the printed page. The CSV and the
 * print work from data that has already been presented, so both need a finished read first.
 */
#include "features/admissions/admission_payments_screen.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/print/pdf_print.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

namespace {

// One table serves the picker, the tiles and the labels. The key is both the value sent as the
// "kind" filter and the name looked up in the reply's "by_kind", so a new entry adds a choice and
// a tile, in this order.
constexpr std::pair<const char16_t *, const char16_t *> kKinds[] = {
    {u"form", u"Form fee"}, {u"registration", u"Registration"}, {u"seat", u"Seat confirmation"}, {u"other", u"Other"}};
// Used only to turn a payment's method into a label; nothing is filtered or totalled by it.
constexpr std::pair<const char16_t *, const char16_t *> kMethods[] = {{u"cash", u"Cash"}, {u"upi", u"UPI"},
                                                                      {u"card", u"Card"}, {u"bank", u"Bank"},
                                                                      {u"cheque", u"Cheque"}, {u"online", u"Online"}};

// Taking the array by reference lets the compiler work out N, so a table can grow without a
// separate count. The comparison is exact and case-sensitive: "upi" gives "UPI", while "Upi"
// matches no key and comes back as "Upi".
template <std::size_t N> QString labelIn(const std::pair<const char16_t *, const char16_t *> (&table)[N], const QString &key) {
  for (const auto &[k, label] : table)
    if (key == QStringView(k)) return QString::fromUtf16(label);
  // Falling through keeps a value the table doesn't know visible instead of leaving a blank on the
  // receipt.
  return key;
}

// The single test for a cancelled payment, shared by the register row, the receipt and its print,
// so the three can't disagree. Any other status, or none, counts as not cancelled.
bool cancelled(const Json &p) { return fieldText(p, "status") == u"cancelled"_s; }
// A payment without an "amount" counts as 0, so the figure and its wording can still be drawn.
double amountOf(const Json &p) { return p.is_object() && p.contains("amount") ? asNum(p["amount"]) : 0; }
// Reading an absent key of a const JSON object with [] is not allowed, hence the check first. A
// missing key, or a value that isn't an object, gives null, which callers hand on to the date and
// number formatting.
Json at(const Json &p, const char *key) { return p.is_object() && p.contains(key) ? p[key] : Json(nullptr); }

} // namespace

QString paymentKindLabel(const QString &key) { return labelIn(kKinds, key); }
QString paymentMethodLabel(const QString &key) { return labelIn(kMethods, key); }

QString receiptCount(int n) { return QString::number(n) + (n == 1 ? u" receipt"_s : u" receipts"_s); }

// Without a reference the label stands alone, with no empty brackets: method "cash" and no
// reference gives "Cash".
QString paymentMode(const Json &row) {
  QString mode = paymentMethodLabel(fieldText(row, "method"));
  const QString ref = fieldText(row, "reference");
  if (!ref.isEmpty()) mode += u" ("_s + ref + u')';
  return mode;
}

// Builds the label and value pairs for both the sheet and the printed page, so the two state the
// same facts in the same order. All candidates are gathered first and the blanks dropped at the
// end, which keeps the order in one place.
std::vector<std::pair<QString, QString>> receiptFacts(const Json &r) {
  QString payer = fieldText(r, "payer_name");
  // The parent stands in as payer when no payer was recorded; with neither, the "Received from"
  // line disappears.
  if (payer.isEmpty()) payer = fieldText(r, "parent_name");
  std::vector<std::pair<QString, QString>> all{{u"Received from"_s, payer},
                                               {u"For the child"_s, fieldText(r, "applicant_name")},
                                               {u"Class applied for"_s, fieldText(r, "class_applied")},
                                               {u"Enquiry no."_s, fieldText(r, "application_no")}};
  // The form number is stated just for a form fee; a seat confirmation leaves it out even if the
  // record carries one.
  if (fieldText(r, "kind") == u"form"_s) all.emplace_back(u"Application form no."_s, fieldText(r, "form_number"));
  all.emplace_back(u"Towards"_s, fieldText(r, "kind_label"));
  all.emplace_back(u"Mode"_s, paymentMode(r));
  std::vector<std::pair<QString, QString>> out;
  // A value whose text is literally "null" is dropped like an empty one, so that word never
  // reaches a family's receipt. The pairs are moved, as the full list isn't used again.
  for (auto &f : all)
    if (!f.second.isEmpty() && f.second != u"null"_s) out.push_back(std::move(f));
  return out;
}

// The dates go in as they were read: "2025-04-01" and "2025-04-30" give
// admission-payments-2025-04-01-to-2025-04-30.csv.
QString paymentsExportName(const QString &from, const QString &to) {
  return u"admission-payments-"_s + from + u"-to-"_s + to + u".csv"_s;
}

// The ten titles match the cells of paymentsExportRows by position alone, so a column added,
// removed or moved here must change there too.
QStringList paymentsExportHeader() {
  return {u"Receipt"_s, u"Date"_s, u"Child"_s, u"Class"_s, u"For"_s, u"Mode"_s, u"Reference"_s, u"Paid by"_s, u"Amount"_s, u"Status"_s};
}

// Kind and method go out as labels, while date, amount and status keep the text of the record. The
// method stands without its reference, which has its own column. Cancelled payments are exported
// too, told apart by the last cell.
QList<QStringList> paymentsExportRows(const std::vector<Json> &rows) {
  QList<QStringList> out;
  for (const Json &p : rows)
    out << QStringList{fieldText(p, "receipt_no"),   fieldText(p, "paid_on"),
                       fieldText(p, "applicant_name"), fieldText(p, "class_applied"),
                       paymentKindLabel(fieldText(p, "kind")), paymentMethodLabel(fieldText(p, "method")),
                       fieldText(p, "reference"),    fieldText(p, "payer_name"),
                       fieldText(p, "amount"),       fieldText(p, "status")};
  return out;
}

// ---- the register ------------------------------------------------------------------------------

AdmissionPaymentsScreen::AdmissionPaymentsScreen(QWidget *parent)
    : OfficePeriodScreen(u"admissionPaymentsScreen"_s, u"Admission Payments"_s, parent) {
  // While the base class is being constructed, a virtual call can't reach this class's override,
  // so the bar with the kind picker is drawn here.
  redrawBar();
}

// Changes the filter and redraws the picker to show it, but reads nothing: the list on screen
// stays as it was until the next fetch.
void AdmissionPaymentsScreen::setKind(const QString &kind) {
  kind_ = kind;
  redrawBar();
}

void AdmissionPaymentsScreen::redrawBar() {
  QWidget *host = startBar(u"Form fees, registration fees and seat confirmations collected before admission."_s);
  // The empty key stands for no filter; fetch tests for it and then leaves "kind" out of the
  // request.
  std::vector<Choice> kinds{{QString(), u"Everything"_s}};
  for (const auto &[k, label] : kKinds) kinds.push_back({QString::fromUtf16(k), QString::fromUtf16(label)});
  // Picking a kind only stores it for the next fetch. The bar isn't redrawn from inside the
  // callback, which would replace the picker while it is still reporting its change.
  auto *kind = new KvPicker({.label = u"For"_s,
                             .value = kind_,
                             .choices = kinds,
                             .onChanged = [this](QString k) { kind_ = k; },
                             .labelAbove = true},
                            host);
  kind->setObjectName(u"paymentKind"_s);
  addPeriodBar(kind);
}

QCoro::Task<Json> AdmissionPaymentsScreen::fetch() {
  ApiClient &client = officeClient(this, freshRead());
  // Copied before the wait, because the user may change the period while the request is under way.
  // The request and the returned period then still agree.
  const QString from = from_, to = to_;
  QUrlQuery q;
  q.addQueryItem(u"from"_s, encodeComponent(from));
  q.addQueryItem(u"to"_s, encodeComponent(to));
  if (!kind_.isEmpty()) q.addQueryItem(u"kind"_s, encodeComponent(kind_));
  const QString path = u"/api/erp/admission-payments?"_s + q.toString(QUrl::FullyEncoded);
  const QString failed = u"Could not load the admission payments."_s;
  // The path and the failure text are named locals, so they live in the coroutine frame until the
  // reply arrives.
  const Json reply = co_await officeRead(client, path, failed);
  // the period travels with its reply, so the export is named after what was read
  co_return Json{{"reply", reply}, {"from", from.toStdString()}, {"to", to.toStdString()}};
}

// Uses the period of the last presented reply, not the one now in the bar, since those are the
// rows the file will hold.
QString AdmissionPaymentsScreen::exportFileName() const { return paymentsExportName(readFrom_, readTo_); }

// Rebuilds the whole page from one reply. The period and rows are stored before anything is drawn,
// as the export works from them later.
void AdmissionPaymentsScreen::present(const Json &data) {
  const Json &reply = data["reply"];
  readFrom_ = fieldText(data, "from");
  readTo_ = fieldText(data, "to");
  // A reply without "items" is swapped for an empty object, so it is treated as having no
  // payments.
  rows_ = objectRows(reply.contains("items") ? reply : Json::object());
  QVBoxLayout *box = body_;
  QWidget *page = body_->parentWidget();
  clearLayout(box);
  // The old button went with the cleared layout. Resetting the pointer keeps exportButton() from
  // handing out a deleted widget, and it stays null when the new list is empty.
  export_ = nullptr;
  const Json byKind = reply.contains("by_kind") && reply["by_kind"].is_object() ? reply["by_kind"] : Json::object();
  // The total and the amounts by kind are the server's figures; they aren't added up from the rows
  // below.
  QList<QWidget *> tiles{new KpiTile(u"Collected"_s, money(asNum(at(reply, "total"))), KvIcon::wallet, Argb(0xFF16A34A))};
  for (const auto &[k, label] : kKinds)
    tiles << new KpiTile(QString::fromUtf16(label), money(asNum(at(byKind, QString::fromUtf16(k).toStdString().c_str()))),
                         KvIcon::document, Argb(0xFF0A55EB));
  box->addWidget(new KpiRow(tiles, page));
  auto *list = new QWidget;
  auto *col = new QVBoxLayout(list);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *head = new QHBoxLayout;
  QLabel *countLine = plainLine(receiptCount(int(rows_.size())), list, Kv::ink, 14, 700);
  countLine->setObjectName(u"receiptCount"_s);
  head->addWidget(countLine, 1);
  if (!rows_.empty()) {
    export_ = new QPushButton(u"Export"_s, list);
    export_->setObjectName(u"paymentsExport"_s);
    export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
    connect(export_, &QPushButton::clicked, this, [this] { exportRows(); });
    head->addWidget(export_);
  }
  col->addLayout(head);
  for (const Json &p : rows_) col->addWidget(row(p));
  if (rows_.empty()) {
    QLabel *none = plainLine(u"Nothing collected in this period."_s, list, Kv::muted, 13);
    none->setAlignment(Qt::AlignCenter);
    none->setObjectName(u"nothingCollected"_s);
    col->addWidget(none);
  }
  box->addWidget(new KvCard(list));
  box->addStretch(1);
}

// Draws one payment as a tappable line. A cancelled one stays in the list, greyed, with its reason
// and a struck-out amount, so its receipt number remains accounted for.
QWidget *AdmissionPaymentsScreen::row(const Json &p) {
  const bool off = cancelled(p);
  const Argb ink = off ? Argb(0xFF6B7690) : Argb(0xFF0B1220);
  auto *body = new QWidget;
  auto *line = new QHBoxLayout(body);
  line->setContentsMargins(10, 8, 10, 8);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(plainLine(fieldText(p, "applicant_name"), body, ink, 14, 600));
  QStringList second{fieldText(p, "receipt_no"), fmtDay(at(p, "paid_on"))};
  if (!fieldText(p, "class_applied").isEmpty()) second << fieldText(p, "class_applied");
  texts->addWidget(plainLine(second.join(u" · "_s), body, Kv::muted, 12));
  texts->addWidget(plainLine(paymentKindLabel(fieldText(p, "kind")) + u" · "_s + paymentMode(p), body, Kv::secondary, 12));
  if (off) texts->addWidget(plainLine(u"Cancelled: "_s + fieldText(p, "cancelled_reason"), body, Argb(0xFFE11D48), 12));
  line->addLayout(texts, 1);
  QLabel *amount = plainLine(money(amountOf(p)), body, ink, 14, 700);
  // Without wrapping, a long amount keeps to one line and the texts on the left give way.
  amount->setWordWrap(false);
  amount->setObjectName(off ? u"amountCancelled"_s : u"amount"_s);
  if (off) {
    QFont f = amount->font();
    f.setStrikeOut(true);
    amount->setFont(f);
  }
  line->addWidget(amount, 0, Qt::AlignTop);
  // The id is copied into the tap handler because p refers to an element of rows_, which the next
  // present replaces.
  const QString id = fieldText(p, "id");
  auto *tap = new TapFrame(body, [this, id] { openReceipt(id); });
  tap->setObjectName(u"paymentRow"_s);
  tap->setAccessibleName(fieldText(p, "applicant_name") + u", "_s + money(amountOf(p)));
  return tap;
}

// Name, rows and header are taken before the wait, so a reload during the export can't mix two
// periods in one file.
QCoro::Task<void> AdmissionPaymentsScreen::exportRows() {
  const QString name = exportFileName();
  const QList<QStringList> rows = paymentsExportRows(rows_);
  const QStringList header = paymentsExportHeader();
  co_await exportCsv(this, name, header, rows);
}

// The id is taken by value, since a coroutine can outlive its caller's string.
QCoro::Task<void> AdmissionPaymentsScreen::openReceipt(QString id) {
  // The sheet is a child of this screen and may be destroyed with it while the wait lasts. The
  // guarded pointer then turns null and the clean-up below is skipped.
  QPointer<BottomSheet> sheet = new BottomSheet(this, 0.9, true);
  sheet->setObjectName(u"receiptSheet"_s);
  sheet->setAccessibleName(u"Admission receipt"_s);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new AdmissionReceipt(std::move(id), sheet->body()));
  co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
}

// ---- the receipt -------------------------------------------------------------------------------

AdmissionReceipt::AdmissionReceipt(QString id, QWidget *parent) : FailureAsSaidScreen(parent), id_(std::move(id)) {
  setObjectName(u"admissionReceipt"_s);
  setRetry(QString(), RetryShape::none);
  setRefreshable(false);
  // The page and its scroll area are made once; present only empties and refills the page's
  // layout. That layout must stay a QVBoxLayout, because present casts it without a check.
  page_ = new QWidget;
  auto *box = new QVBoxLayout(page_);
  box->setContentsMargins(16, 8, 16, 16);
  box->setSpacing(8);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(page_);
  setContent(scroll);
}

QCoro::Task<Json> AdmissionReceipt::fetch() {
  ApiClient *client = sessionClientOf(this);
  // Signed out there is no client to ask, so the read ends here with a message instead of
  // dereferencing null.
  if (!client) throw std::runtime_error("You are signed out.");
  const QString path = u"/api/erp/admission-payments/"_s + encodeComponent(id_);
  const QString failed = u"This receipt could not be found."_s;
  Json reply = co_await officeRead(*client, path, failed);
  co_return reply;
}

void AdmissionReceipt::present(const Json &data) {
  // Kept for print, whose button is created further down, so printing from it starts with a
  // receipt in hand.
  receipt_ = data;
  auto *box = static_cast<QVBoxLayout *>(page_->layout());
  clearLayout(box);
  const bool off = cancelled(data);
  auto *head = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->addWidget(plainLine(u"Admission receipt"_s, page_, Kv::ink, 17, 700));
  titles->addWidget(plainLine(fieldText(data, "receipt_no") + u" · "_s + fmtDay(at(data, "paid_on")), page_, Kv::muted, 12));
  head->addLayout(titles, 1);
  if (off) head->addWidget(new KvChip(u"Cancelled"_s, KvTone::danger, page_), 0, Qt::AlignTop);
  box->addLayout(head);
  auto *rule = new QFrame(page_);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color:#E3E8F2;"_s);
  box->addWidget(rule);
  auto *facts = new QGridLayout;
  facts->setHorizontalSpacing(10);
  facts->setColumnMinimumWidth(0, 140);
  facts->setColumnStretch(1, 1);
  int r = 0;
  for (const auto &[label, value] : receiptFacts(data)) {
    QLabel *l = plainLine(label, page_, Kv::muted, 13);
    l->setFixedWidth(140);
    facts->addWidget(l, r, 0, Qt::AlignTop);
    facts->addWidget(plainLine(value, page_, Kv::ink, 13, 700), r, 1);
    ++r;
  }
  box->addLayout(facts);
  auto *sum = new QFrame(page_);
  sum->setObjectName(u"receiptSum"_s);
  sum->setStyleSheet(u"#receiptSum{background:#EEF4FF; border-radius:12px;}"_s);
  auto *sumBox = new QVBoxLayout(sum);
  QLabel *amount = plainLine(money(amountOf(data)), sum, Kv::ink, 22, 700);
  amount->setObjectName(u"receiptAmount"_s);
  sumBox->addWidget(amount);
  QLabel *words = plainLine(amountInWords(amountOf(data)), sum, Kv::secondary, 12);
  words->setObjectName(u"receiptWords"_s);
  sumBox->addWidget(words);
  box->addWidget(sum);
  if (off) box->addWidget(plainLine(u"Cancelled: "_s + fieldText(data, "cancelled_reason"), page_, Argb(0xFFE11D48), 13, 600));
  auto *print = new QPushButton(u"Print"_s, page_);
  print->setObjectName(u"receiptPrint"_s);
  print->setProperty("kind", u"filled"_s);
  print->setIcon(kvKeyIcon(u"receipt"_s, QColor(Qt::white)));
  // The local button is also called print and hides the method inside the lambda, so the call has
  // to go through this.
  connect(print, &QPushButton::clicked, this, [this] { this->print(); });
  box->addWidget(print);
  box->addStretch(1);
}

// Prints the same facts, sum and cancellation notice as the sheet, in the order the parts are
// pushed.
QCoro::Task<void> AdmissionReceipt::print() {
  // A copy, so the page is built from one receipt whatever happens to receipt_ later.
  const Json r = receipt_;
  QString school;
  AppScope *app = AppScope::of(this);
  // The app scope, the session and the membership may each be missing. The school name then stays
  // empty and the title falls back to "Admission receipt".
  if (app && app->session && app->session->membership()) school = app->session->membership()->schoolName.trimmed();
  const QString no = fieldText(r, "receipt_no");
  PdfSection section;
  section.push_back(pdfTitle(school.isEmpty() ? u"Admission receipt"_s : school,
                             u"Admission receipt · "_s + no + u" · "_s + fmtDay(at(r, "paid_on"))));
  std::vector<PdfFact> facts;
  for (const auto &f : receiptFacts(r)) facts.push_back(f);
  section.push_back(pdfFacts(facts, 1));
  section.push_back(pdfText(money(amountOf(r)), true, 16));
  section.push_back(pdfText(amountInWords(amountOf(r)), false, 9.5));
  if (cancelled(r)) section.push_back(pdfText(u"CANCELLED: "_s + fieldText(r, "cancelled_reason"), true));
  // The run of fifty spaces sets the two signature captions apart on one line, and the leading
  // line breaks leave room to sign above them.
  section.push_back(pdfText(u"\n\nParent / guardian"_s + QString(50, u' ') + u"Authorised signatory"_s, false, 9.5));
  std::vector<PdfSection> pages{std::move(section)};
  const QString job = u"Admission receipt "_s + no;
  co_await printPages(this, sessionClientOf(this), job, std::move(pages));
}

} // namespace kavrel::admissions_records
