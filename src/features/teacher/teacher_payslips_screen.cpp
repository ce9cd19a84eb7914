/*
 * Shows a staff member's payslips and exports them as PDF, Excel or print. Data goes one way:
 * fetch reads the rows, present stores them in payslips_, and redraw rebuilds the whole column
 * from that list. A tapped row opens a sheet for one payslip, and its file buttons, like the two
 * history exports, build the bytes first and then hand them to saveBytes. Work that touches the
 * screen after a wait checks a QPointer first, since the screen can be closed meanwhile. The PDF
 * sections come from free functions that need only the payslip data and two names.
 */
#include "features/teacher/teacher_payslips_screen.h"

#include "core/api/teacher_ops.h"
#include "core/files/xlsx.h"
#include "core/finance/money_text.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/bottom_sheet.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_document.h"
#include "features/print/pdf_print.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_desk_rules.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

namespace {

const QString xlsxMime = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;

QString statusLabel(const Json &p) { return platformTitleCase(textAt(p, "status")); }
// Only the exact status "paid" gets the ok tone; any other text, or none, is shown as a warning.
KvTone statusTone(const Json &p) { return textAt(p, "status") == u"paid" ? KvTone::ok : KvTone::warn; }
QString monthOf(const Json &p) { return monthKeyLabel(textAt(p, "month")); }
QString rupees(const Json &p, const char *key) { return inr(numberAt(p, key)); }

// A label filling the line and its value at the right, 11 points, 3 points above and below.
class PayRow : public PdfElement {
public:
  PayRow(QString label, QString value, bool bold) : label_(std::move(label)), value_(std::move(value)), bold_(bold) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const QFont font = ctx.font(11, bold_);
    // The 6 added here is the 3 points above and below the text. A font height of 14 gives a row
    // of 20, and the text box then starts 3 down and is 14 tall.
    const double h = QFontMetricsF(font, ctx.device).height() + 6;
    PdfAtom atom;
    atom.height = h;
    // The lambda owns copies of the font, texts and sizes, so the atom can be painted without this
    // element.
    atom.paint = [=, label = label_, value = value_](QPainter &p, QPointF at) {
      p.setFont(font);
      p.setPen(Qt::black);
      const QRectF line(at.x(), at.y() + 3, width, h - 6);
      p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, label);
      p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, value);
    };
    return {atom};
  }
  PdfWidths widths(const PdfContext &) const override { return {120, 400}; }

private:
  QString label_, value_;
  bool bold_;
};

// A thin grey line across the width, centred in a 7-point strip: it is drawn 3.5 points down,
// which leaves equal space on both sides.
class Rule : public PdfElement {
public:
  std::vector<PdfAtom> layout(const PdfContext &, double width) const override {
    PdfAtom atom;
    atom.height = 7;
    atom.paint = [width](QPainter &p, QPointF at) {
      p.setPen(QPen(QColor(0xD0, 0xD6, 0xE2), 0.8));
      p.drawLine(QPointF(at.x(), at.y() + 3.5), QPointF(at.x() + width, at.y() + 3.5));
    };
    return {atom};
  }
  PdfWidths widths(const PdfContext &) const override { return {10, 10}; }
};

// The light-blue band around the net pay row.
class NetBox : public PdfElement {
public:
  NetBox(QString label, QString value) : row_(std::move(label), std::move(value), true) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    // The inner row is laid out 20 narrower than the band and painted at an offset of (10, 8),
    // which leaves 10 at each side and 8 above and below. At a width of 500 the row gets 480.
    // Change the height, the rectangle and the offset together.
    const PdfBlock inner = pdfBlock(ctx, row_, width - 20);
    PdfAtom atom;
    atom.height = inner.height + 16;
    atom.paint = [inner, width](QPainter &p, QPointF at) {
      // The band goes down before the row so that it does not cover the text. PayRow sets its own
      // pen, so having none here does not hide it.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE7, 0xEE, 0xFE));
      p.drawRoundedRect(QRectF(at.x(), at.y(), width, inner.height + 16), 6, 6);
      inner.paint(p, at + QPointF(10, 8));
    };
    return {atom};
  }
  PdfWidths widths(const PdfContext &ctx) const override { return row_.widths(ctx); }

private:
  PayRow row_;
};

PdfElementPtr row(const QString &label, const QString &value, bool bold = false) {
  return std::make_shared<PayRow>(label, value, bold);
}
PdfElementPtr captionOf(const QString &text) {
  return pdfParagraph({PdfSpan{text, 9, true, false, QColor(0x61, 0x61, 0x61)}}, {.spaceAfter = 2});
}

} // namespace

// The short layout for the printer: earnings are just basic and allowances, and deductions are one
// figure. Gross is added up here, but net is the payslip's own stored value and is not
// recalculated from the lines above it.
PdfSection payslipPrintSection(const Json &p, const QString &employee, const QString &school) {
  const QString label = monthOf(p);
  return {pdfTitle(u"Payslip · "_s + label, school),
          pdfFacts({{u"Employee"_s, employee}, {u"Month"_s, label}, {u"Status"_s, statusLabel(p)}}),
          captionOf(u"EARNINGS"_s),
          row(u"Basic"_s, rupees(p, "basic")),
          row(u"Allowances"_s, rupees(p, "allowances")),
          std::make_shared<Rule>(),
          row(u"Gross"_s, inr(numberAt(p, "basic") + numberAt(p, "allowances")), true),
          pdfSpace(10),
          captionOf(u"DEDUCTIONS"_s),
          row(u"Deductions (PF, tax…)"_s, u"-"_s + rupees(p, "deductions")),
          pdfSpace(12),
          std::make_shared<NetBox>(u"Net Pay"_s, rupees(p, "net"))};
}

// The fuller layout for the saved file, with one row per payslip item instead of fixed lines. The
// total deductions and the net come from the payslip's own fields, not from summing the rows
// shown.
PdfSection payslipPdfSection(const Json &p, const QString &employee, const QString &school) {
  std::vector<PdfFact> facts{{u"Employee"_s, employee}, {u"Status"_s, statusLabel(p)}};
  // The days-paid fact is left out altogether when the payslip gives none.
  if (auto days = payslipDaysPaid(p)) facts.push_back({u"Days paid"_s, *days});
  PdfSection out{pdfTitle(u"Payslip · "_s + monthOf(p), school), pdfFacts(facts), captionOf(u"EARNINGS"_s)};
  // One list feeds both halves. Items keep their order within a half, and an item whose kind is
  // neither "earning" nor "deduction" gets no row.
  const std::vector<PayslipItem> items = payslipItems(p);
  for (const PayslipItem &i : items)
    if (i.kind == u"earning") out.push_back(row(i.label, inr(double(i.amount))));
  out.push_back(std::make_shared<Rule>());
  out.push_back(row(u"Gross"_s, inr(double(payslipGross(p))), true));
  out.push_back(pdfSpace(10));
  out.push_back(captionOf(u"DEDUCTIONS"_s));
  for (const PayslipItem &i : items)
    if (i.kind == u"deduction") out.push_back(row(i.label, inr(double(i.amount))));
  out.push_back(row(u"Total deductions"_s, rupees(p, "deductions"), true));
  out.push_back(pdfSpace(12));
  out.push_back(std::make_shared<NetBox>(u"Net pay"_s, rupees(p, "net")));
  return out;
}

namespace {
// Shared by the PDF and Excel history exports. Its order has to match the cells of
// payslipHistoryRow, or figures end up under the wrong heading.
const QStringList historyHeader{u"Month"_s, u"Basic (Rs.)"_s, u"Allowances (Rs.)"_s, u"Deductions (Rs.)"_s, u"Net pay (Rs.)"_s,
                                u"Status"_s};
}

PdfSection payslipHistorySection(const std::vector<Json> &payslips, const QString &employee, const QString &school) {
  std::vector<PdfValue> header(historyHeader.begin(), historyHeader.end());
  std::vector<std::vector<PdfValue>> rows;
  for (const Json &p : payslips) {
    const QStringList cells = payslipHistoryRow(p);
    rows.emplace_back(cells.begin(), cells.end());
  }
  // Columns 1 to 4, counted from 0, are the four money columns; month and status stay out of the
  // list. Moving a column in historyHeader means changing these indexes too.
  return {pdfTitle(u"Payslip history - "_s + employee, school), pdfTable(header, rows, {1, 2, 3, 4})};
}

TeacherPayslipsScreen::TeacherPayslipsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherPayslipsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My Payslips"_s, .actions = {refreshButton()}}, this));
  setContent(deskScroll(column_, 880));
  // Must follow deskScroll, because redraw works on column_. Nothing is loaded yet, so this leaves
  // the column empty.
  redraw();
}

// Falls back to "Staff" when there is no session, no user, no full name or only spaces, so
// documents never carry a blank employee.
QString TeacherPayslipsScreen::employee() const {
  const Session *s = sessionOf(this);
  if (s && s->user() && s->user()->fullName && !s->user()->fullName->trimmed().isEmpty()) return s->user()->fullName->trimmed();
  return u"Staff"_s;
}

QString TeacherPayslipsScreen::school() const {
  const Session *s = sessionOf(this);
  return s && s->membership() ? s->membership()->schoolName : u"School"_s;
}

// Without a session the result is an empty list, which the page shows as having no payslips. The
// rows are packed into one Json array because that is the form present receives.
QCoro::Task<Json> TeacherPayslipsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::array();
  const std::vector<Json> rows = co_await TeacherApi(readClient(*session, readOnce_)).myPayslips();
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

// Each load replaces the list as a whole. loaded_ has to be set before redraw, which otherwise
// stops after clearing the column.
void TeacherPayslipsScreen::present(const Json &data) {
  payslips_.clear();
  for (const Json &p : data) payslips_.push_back(p);
  loaded_ = true;
  redraw();
}

void TeacherPayslipsScreen::redraw() {
  clearColumn(column_);
  // Before the first load the column stays blank, so "No payslips yet" appears only once an empty
  // list has really arrived.
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  if (payslips_.empty()) {
    column_->addWidget(deskNoteRow(u"wallet"_s, u"No payslips yet"_s,
                                   u"Your payslips will appear here after the school runs payroll for a month."_s, host));
    column_->addStretch(1);
    return;
  }
  QPointer self(this);
  // The first payslip counts as the latest. Nothing here sorts, so the list has to arrive newest
  // first. The empty case has returned above, which front() relies on.
  const Json latest = payslips_.front();
  // The paid total is summed in whole paise and turned back into rupees once at the end, so adding
  // many amounts cannot build up floating-point error. Payslips not marked "paid" are left out.
  qint64 paidPaise = 0;
  for (const Json &p : payslips_)
    if (textAt(p, "status") == u"paid") paidPaise += paiseOf(numberAt(p, "net"));
  const double paid = rupeesOf(paidPaise);
  auto *figures = new DashTileGrid(
      {DashTile{KvIcon::wallet, rupees(latest, "net"), u"Latest net pay"_s, monthOf(latest),
                [self, latest] {
                  if (self) self->openPayslip(latest);
                }},
       DashTile{KvIcon::award, inr(numberAt(latest, "basic") + numberAt(latest, "allowances")), u"Earnings"_s,
                u"Basic + allowances"_s, {}},
       DashTile{KvIcon::document, rupees(latest, "deductions"), u"Deductions"_s, u"This month"_s, {}},
       DashTile{KvIcon::checkCircle, inr(paid), u"Paid to date"_s, QString::number(payslips_.size()) + u" payslip(s)"_s, {}}},
      host);
  figures->setObjectName(u"payslipFigures"_s);
  column_->addWidget(figures);
  column_->addWidget(new PlatformSection(u"Payslip history"_s, QString(), {}, host));
  // the two exports go on two lines where one is too narrow for both
  auto *buttons = new FlowLayout(nullptr, 8);
  auto *pdf = new QPushButton(kvIcon(KvIcon::document, Kv::brand), u"Export PDF"_s, host);
  pdf->setObjectName(u"historyPdf"_s);
  pdf->setProperty("kind", u"outlined"_s);
  connect(pdf, &QPushButton::clicked, this, [self] {
    if (self) self->exportHistoryPdf();
  });
  auto *xls = new QPushButton(kvIcon(KvIcon::uploadFile, Kv::brand), u"Export Excel"_s, host);
  xls->setObjectName(u"historyXlsx"_s);
  xls->setProperty("kind", u"outlined"_s);
  connect(xls, &QPushButton::clicked, this, [self] {
    if (self) self->exportHistoryXlsx();
  });
  buttons->addWidget(pdf);
  buttons->addWidget(xls);
  auto *buttonRow = new QWidget(host);
  // Setting the layout hands it to buttonRow and moves both buttons from host to that widget.
  buttonRow->setLayout(buttons);
  buttons->setContentsMargins(0, 0, 0, 4);
  column_->addWidget(buttonRow);
  for (const Json &p : payslips_) {
    auto *trailing = new QWidget(host);
    auto *stack = new QVBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(platformFigure(rupees(p, "net"), trailing), 0, Qt::AlignRight);
    stack->addWidget(new KvChip(statusLabel(p), statusTone(p), trailing), 0, Qt::AlignRight);
    const QString sub = u"Basic "_s + rupees(p, "basic") + u" · +"_s + rupees(p, "allowances") + u" · −"_s + rupees(p, "deductions");
    // The handler keeps its own copy of the payslip, because a reload clears payslips_ while old
    // rows may still exist.
    auto *r = new PlatformRow({.title = monthOf(p), .subtitle = sub, .trailing = trailing, .onTap = [self, p] {
                                 if (self) self->openPayslip(p);
                               },
                               .leading = new PlatformIconBox(u"receipt"_s, 44)},
                              host);
    r->setObjectName(u"payslipRow"_s);
    r->setToolTip(plainToolTip(sub));
    column_->addWidget(r);
  }
  column_->addStretch(1);
}

// Builds the sheet for one payslip, waits until it is closed and then disposes of it. The payslip
// is taken by value because the coroutine outlives the click that started it.
QCoro::Task<void> TeacherPayslipsScreen::openPayslip(Json p) {
  QPointer self(this);
  auto *sheet = new BottomSheet(this);
  sheet->setObjectName(u"payslipSheet"_s);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(20, 14, 20, 16);
  box->setSpacing(8);
  box->addWidget(deskText(u"PAYSLIP · "_s + monthOf(p).toUpper(), 11.5, 700, Kv::muted, sheet->body()));
  box->addWidget(deskText(school(), 18, 700, Kv::ink, sheet->body()));
  auto *who = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->addWidget(deskText(employee(), 14.5, 700, Kv::ink, sheet->body()));
  names->addWidget(deskText(u"Employee"_s, 12, 400, Kv::muted, sheet->body()));
  who->addLayout(names, 1);
  who->addWidget(new KvChip(statusLabel(p), statusTone(p), sheet->body()), 0, Qt::AlignTop);
  box->addLayout(who);
  const auto line = [&](const QString &label, const QString &value, bool bold, Argb color = Kv::ink) {
    auto *l = new QHBoxLayout;
    l->addWidget(deskText(label, 13.5, bold ? 700 : 400, Kv::secondary, sheet->body()), 1);
    QLabel *v = deskText(value, 13.5, bold ? 700 : 500, color, sheet->body());
    v->setAlignment(Qt::AlignRight);
    l->addWidget(v);
    box->addLayout(l);
  };
  box->addWidget(deskText(u"EARNINGS"_s, 11, 700, Kv::muted, sheet->body()));
  line(u"Basic"_s, rupees(p, "basic"), false);
  line(u"Allowances"_s, rupees(p, "allowances"), false);
  line(u"Gross"_s, inr(numberAt(p, "basic") + numberAt(p, "allowances")), true);
  box->addWidget(deskText(u"DEDUCTIONS"_s, 11, 700, Kv::muted, sheet->body()));
  line(u"Deductions (PF, tax…)"_s, u"−"_s + rupees(p, "deductions"), false, Kv::danger);
  auto *band = new QWidget(sheet->body());
  band->setObjectName(u"netBand"_s);
  band->setAttribute(Qt::WA_StyledBackground, true);
  band->setStyleSheet(u"#netBand { background: %1; border-radius: 14px; }"_s.arg(kvCss(Kv::brandTint)));
  auto *bandLine = new QHBoxLayout(band);
  bandLine->setContentsMargins(14, 12, 14, 12);
  bandLine->addWidget(deskText(u"Net Pay"_s, 14, 700, Kv::ink, band), 1);
  QLabel *net = deskText(rupees(p, "net"), 22, 800, Kv::brand, band);
  net->setObjectName(u"netPay"_s);
  bandLine->addWidget(net);
  box->addWidget(band);
  auto *actions = new QHBoxLayout;
  const auto button = [&](const QString &text, const char *name, std::function<void()> run) {
    auto *b = new QPushButton(text, sheet->body());
    b->setObjectName(QString::fromLatin1(name));
    // With the sheet as context the connection ends when the sheet does.
    connect(b, &QPushButton::clicked, sheet, std::move(run));
    actions->addWidget(b);
  };
  // The three file actions leave the sheet open. Their tasks are not awaited: a QCoro task starts
  // at once and runs on after the returned object is dropped.
  button(u"PDF"_s, "payslipPdf", [self, p] {
    if (self) self->downloadPdf(p);
  });
  button(u"Excel"_s, "payslipXlsx", [self, p] {
    if (self) self->downloadXlsx(p);
  });
  button(u"Print"_s, "payslipPrint", [self, p] {
    if (self) self->printPayslip(p);
  });
  button(u"Done"_s, "done", [sheet] { sheet->finishWith(true); });
  box->addLayout(actions);
  // The sheet is a child of the screen and is destroyed with it if the screen goes during the
  // wait. The pointer is then null and deleteLater is skipped.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  if (held) held->deleteLater();
}

// The last step of every file export here. The arguments are taken by value so that they stay
// alive in the coroutine while the save is pending. A failure becomes a message naming the file
// and is not passed on to the caller.
QCoro::Task<void> TeacherPayslipsScreen::saveBytes(QString name, QByteArray bytes, QString mime) {
  QPointer self(this);
  try {
    const SavedFile saved = co_await saveFile(name, bytes, mime);
    if (self) tellSaved(self, saved);
  } catch (...) {
    if (self) showSnack(self, u"Couldn't save "_s + name + u" — try again."_s);
  }
}

// Building and saving fail separately: an error while building is reported here and ends the task,
// one while saving is reported by saveBytes. The names are read before the wait, while the screen
// is certainly there.
QCoro::Task<void> TeacherPayslipsScreen::downloadPdf(Json p) {
  QPointer self(this);
  QByteArray bytes;
  try {
    std::vector<PdfSection> pages{payslipPdfSection(p, employee(), school())};
    bytes = co_await buildPrintPdf(std::move(pages));
  } catch (...) {
    if (self) showSnack(self, u"Couldn't build the PDF — try again."_s);
    co_return;
  }
  // If the screen was closed while the PDF was being built, the bytes are dropped and no save is
  // started.
  if (!self) co_return;
  co_await self->saveBytes(payslipFileName(p, u"pdf"_s), bytes, u"application/pdf"_s);
}

QCoro::Task<void> TeacherPayslipsScreen::downloadXlsx(Json p) {
  XlsxRows rows;
  for (const QStringList &r : payslipSheetRows(p, employee(), school())) rows.push_back(r);
  co_await saveBytes(payslipFileName(p, u"xlsx"_s), buildXlsx(rows, u"Payslip"_s), xlsxMime);
}

QCoro::Task<void> TeacherPayslipsScreen::printPayslip(Json p) {
  Session *session = sessionOf(this);
  // Uses the short print layout, not the itemised one that downloadPdf saves.
  std::vector<PdfSection> pages{payslipPrintSection(p, employee(), school())};
  co_await printPages(this, session ? &session->client : nullptr, u"Payslip "_s + monthOf(p), std::move(pages));
}

QCoro::Task<void> TeacherPayslipsScreen::exportHistoryPdf() {
  QPointer self(this);
  QByteArray bytes;
  try {
    // The section is built from payslips_ before the wait, so a reload in the meantime does not
    // change what is exported.
    std::vector<PdfSection> pages{payslipHistorySection(payslips_, employee(), school())};
    bytes = co_await buildPrintPdf(std::move(pages));
  } catch (...) {
    if (self) showSnack(self, u"Couldn't build the PDF — try again."_s);
    co_return;
  }
  if (!self) co_return;
  co_await self->saveBytes(u"payslip-history.pdf"_s, bytes, u"application/pdf"_s);
}

QCoro::Task<void> TeacherPayslipsScreen::exportHistoryXlsx() {
  // The header is the first row of the sheet, followed by one row per payslip in the order shown
  // on the page.
  XlsxRows rows{historyHeader};
  for (const Json &p : payslips_) rows.push_back(payslipHistoryRow(p));
  co_await saveBytes(u"payslip-history.xlsx"_s, buildXlsx(rows, u"Payslips"_s), xlsxMime);
}

} // namespace kavrel::teacher
