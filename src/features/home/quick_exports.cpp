/*
 * Loads the school's fee, roster, attendance and payroll data and offers it as four cards, four
 * CSV files and one printed document. The first show starts load, which runs seven reads together
 * and gathers them in data_; redraw then builds the cards from it. A new attendance date replaces
 * just that part of data_. The row and figure functions are pure and are shared by cards, files
 * and print, so the three agree. Download and print do nothing until data_ is there.
 */
#include "features/home/quick_exports.h"

#include "core/finance/money_text.h"

#include "core/api/erp_api.h"
#include "core/api/payments_api.h"
#include "core/files/file_save.h"
#include "core/reports/report_cells.h"
#include "core/session/session.h"
#include "core/values/json.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/stat_widgets.h"
#include "features/common/table_export.h"
#include "features/home/home_bits.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::home {

namespace {

// Used by both the cards and the print, so that they word an empty section alike.
constexpr const char *noAttendance = "No attendance recorded for this date.";
constexpr const char *noPayroll = "No payroll has been run yet.";

// A read whose failure counts as nothing; failures are never shown.
template <typename T> QCoro::Task<std::optional<T>> soft(QCoro::Task<T> read) {
  // QCoro tasks start running when they are called, so wrapping a read here does not delay it. An
  // empty optional means the read failed, which differs from a read that returned an empty list.
  try {
    T value = co_await std::move(read);
    co_return std::optional<T>(std::move(value));
  } catch (...) {
    co_return std::nullopt;
  }
}

// A missing key and a null value both give an empty text, so callers need no check of their own.
QString memberText(const Json &j, const char *key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return textOf(*it);
}

double moneyOf(const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

// The one test behind the card's button, the CSV and the printed table. A summary with a total of
// 0 counts as no attendance, just like a missing one.
bool hasAttendance(const QuickExportData &d) { return d.attendance && d.attendance->total != 0; }

QString inrOf(const Json &summary, const char *key) {
  auto it = summary.find(key);
  return exportRupees(it == summary.end() ? 0.0 : exportNumber(*it));
}

} // namespace

// Amounts may arrive as numbers or as text, so 1250.5 and "1250.5" give the same value. Null,
// booleans, lists and objects count as 0.
double exportNumber(const Json &value) {
  if (value.is_number()) {
    const double v = value.get<double>();
    return std::isfinite(v) ? v : 0.0;
  }
  if (value.is_string()) return moneyOf(qs(value.get<std::string>()));
  return 0.0;
}

QString exportRupees(double amount) {
  // whole rupees (std::round takes halves away from zero) in the shared grouped rupee text
  const double whole = std::round(amount);
  // Rounding -0.4 gives negative zero, which equals 0 but could print with a minus sign; the
  // comparison swaps it for a plain 0.0. An amount of 1249.5 becomes 1250 and -2.5 becomes -3.
  return inrExact(whole == 0 ? 0.0 : whole);
}

// Maps a section's id to its class and section name: class "Grade 5" with section "A" gives "Grade
// 5 A", and a section whose class is not in the list gives just "A". Entries that are not objects
// are skipped, and of two with the same id the later one stays.
QMap<QString, QString> sectionNames(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  QMap<QString, QString> classNames;
  for (const Json &c : classes)
    if (c.is_object()) classNames.insert(memberText(c, "id"), memberText(c, "name"));
  QMap<QString, QString> out;
  for (const Json &s : sections) {
    if (!s.is_object()) continue;
    const QString name = memberText(s, "name");
    const auto cls = classNames.constFind(memberText(s, "class_id"));
    // Trimmed after joining, so an empty class or section name leaves no stray space at the edge.
    out.insert(memberText(s, "id"), cls == classNames.constEnd() ? name.trimmed() : QString(*cls + u' ' + name).trimmed());
  }
  return out;
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads "0.3", and the format drops
// trailing zeros. A whole number gets its ".0" back: 92 reads "92.0", while 92.35 stays as it is.
// Text in exponent form is left alone, since ".0" after an exponent would not be a number. The
// percent sign is left to the caller.
QString presentPercent(double pct) {
  if (!std::isfinite(pct)) return u"0.0"_s;
  QString text = QString::number(pct, 'g', 15);
  if (!text.contains(u'.') && !text.contains(u'e')) text += u".0"_s;
  return text;
}

// The slug starts the name of each CSV file, so a blank one is replaced to keep the name from
// beginning with a dash.
QString exportSlug(const QString &schoolSlug) { return schoolSlug.trimmed().isEmpty() ? u"school"_s : schoolSlug.trimmed(); }

// Each header must keep the column order of its row function below, because nothing checks that
// the two match. The print also picks its numeric columns by position.
QStringList feeCollectionHeader() {
  return {u"Student"_s, u"Invoice"_s, u"Amount"_s, u"Paid"_s, u"Outstanding"_s, u"Status"_s, u"Due date"_s};
}
QStringList rosterHeader() {
  return {u"Admission No"_s, u"Name"_s, u"Class / Section"_s, u"Roll No"_s, u"Gender"_s, u"Date of Birth"_s, u"Status"_s};
}
QStringList attendanceHeader() {
  return {u"Date"_s, u"Group"_s, u"Total"_s, u"Present"_s, u"Absent"_s, u"Late"_s, u"Present %"_s};
}
QStringList payrollHeader() { return {u"Month"_s, u"Status"_s, u"Staff count"_s, u"Total net pay"_s}; }

QList<QStringList> feeCollectionRows(const std::vector<Invoice> &invoices) {
  QList<QStringList> rows;
  for (const Invoice &inv : invoices) {
    // Cancelled invoices are left out, so a list that holds nothing else gives no rows, and
    // download then writes no file.
    if (inv.status == u"cancelled") continue;
    // What is outstanding is worked out from these two and not read from the service. It can go
    // below zero: 5000 billed and 5200 paid gives -200.
    const double amount = moneyOf(inv.amount), paid = moneyOf(inv.amountPaid);
    rows << QStringList{inv.studentName && !inv.studentName->isEmpty() ? *inv.studentName : u"—"_s,
                        inv.title,
                        reports::numCell(amount),
                        reports::numCell(paid),
                        reports::numCell(amount - paid),
                        inv.status,
                        inv.dueDate.value_or(QString())};
  }
  return rows;
}

// Students of every status are listed. A student without a section, or with one that has no label,
// gets an empty cell, as value() returns an empty text for an unknown key.
QList<QStringList> rosterRows(const QuickExportData &data) {
  QList<QStringList> rows;
  for (const StudentRecord &s : data.students)
    rows << QStringList{s.admissionNo,
                        s.name(),
                        s.sectionId ? data.sectionLabels.value(*s.sectionId) : QString(),
                        s.rollNo.value_or(QString()),
                        s.gender.value_or(QString()),
                        s.dateOfBirth.value_or(QString()),
                        s.status};
  return rows;
}

// Gives a single row, dated by the summary itself and not by the day picked in the panel. Callers
// test hasAttendance first, since the summary is optional in the data.
QList<QStringList> attendanceRows(const AttendanceSummary &a) {
  return {QStringList{a.date, u"student"_s, QString::number(a.total), QString::number(a.present),
                      QString::number(a.absent), QString::number(a.late), presentPercent(a.presentPct)}};
}

QList<QStringList> payrollRows(const std::vector<Json> &runs) {
  QList<QStringList> rows;
  for (const Json &run : runs) {
    auto staff = run.find("staff_count");
    const double count = staff == run.end() ? 0.0 : exportNumber(*staff);
    auto net = run.find("total_net");
    // The count passes through a double, so a staff_count of 12 and one of "12" both print as 12,
    // and a fraction would be cut off.
    rows << QStringList{memberText(run, "month"), memberText(run, "status"), QString::number(qint64(count)),
                        reports::numCell(net == run.end() ? 0.0 : exportNumber(*net))};
  }
  return rows;
}

// The three amounts come from the service's own summary and are not added up from the invoices, so
// without a summary they show as zero rupees. The footer then falls back to the length of the
// invoice list: three invoices give "3 invoices".
FeeFigures feeFigures(const QuickExportData &d) {
  const QString counted = memberText(d.collection, "invoices");
  return {inrOf(d.collection, "total_billed"), inrOf(d.collection, "total_collected"), inrOf(d.collection, "outstanding"),
          (counted.isEmpty() ? QString::number(d.invoices.size()) : counted) + u" invoices"_s};
}

// The total includes students of every status, while active needs the exact text "active".
// Sections is the count that load took from the section list, not the number of labels.
RosterFigures rosterFigures(const QuickExportData &d) {
  RosterFigures f;
  f.total = qint64(d.students.size());
  for (const StudentRecord &s : d.students)
    if (s.status == u"active") ++f.active;
  f.sections = d.sectionCount;
  return f;
}

// Puts the four topics into a single section, in the order of the cards. Empty attendance or
// payroll prints its message in place of a table, so the heading never stands alone. The date
// under "Attendance" is the picked day, given even when nothing was recorded.
std::vector<PdfSection> quickExportPrint(const QuickExportData &d, const QString &attendanceDate) {
  // Turns the rows of text into the cell type that pdfTable takes. The numbers in `numeric` are
  // column positions from 0: 2 to 6 in the attendance table run from Total to Present %.
  const auto table = [](const QStringList &header, const QList<QStringList> &rows, std::set<int> numeric) {
    std::vector<PdfValue> h(header.begin(), header.end());
    std::vector<std::vector<PdfValue>> r;
    for (const QStringList &row : rows) r.emplace_back(row.begin(), row.end());
    return pdfTable(h, r, numeric);
  };
  PdfSection doc;
  doc.push_back(pdfTitle(u"Reports & Exports"_s, u"Live summaries of the school's key data"_s));
  const FeeFigures fee = feeFigures(d);
  doc.push_back(pdfTitle(u"Fee Collection"_s, fee.footer));
  doc.push_back(pdfFacts({{u"Billed"_s, fee.billed}, {u"Collected"_s, fee.collected}, {u"Outstanding"_s, fee.outstanding}}, 3));
  const RosterFigures roster = rosterFigures(d);
  doc.push_back(pdfTitle(u"Student Roster"_s, QString::number(roster.total) + u" students"_s));
  doc.push_back(pdfFacts({{u"Total"_s, QString::number(roster.total)},
                          {u"Active"_s, QString::number(roster.active)},
                          {u"Sections"_s, QString::number(roster.sections)}},
                         3));
  doc.push_back(pdfTitle(u"Attendance"_s, attendanceDate));
  if (hasAttendance(d)) doc.push_back(table(attendanceHeader(), attendanceRows(*d.attendance), {2, 3, 4, 5, 6}));
  else doc.push_back(pdfText(QString::fromLatin1(noAttendance)));
  doc.push_back(pdfTitle(u"Payroll Runs"_s, QString::number(d.payrollRuns.size()) + u" run(s)"_s));
  if (d.payrollRuns.empty()) doc.push_back(pdfText(QString::fromLatin1(noPayroll)));
  else doc.push_back(table(payrollHeader(), payrollRows(d.payrollRuns), {2, 3}));
  return {doc};
}

// ---- the panel ----------------------------------------------------------------------

QuickExports::QuickExports(QWidget *parent) : QWidget(parent), date_(isoDate(QDate::currentDate())) {
  setObjectName(u"quickExports"_s);
  setAccessibleName(u"Quick exports"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // No data has arrived and started_ is false, so this leaves the column empty; the progress bar
  // waits for the first show.
  redraw();
}

void QuickExports::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (started_) return;
  // Set before load, because load redraws at once and redraw shows the progress bar only when
  // started_ is true. Later shows keep the data already there.
  started_ = true;
  load();
}

QString QuickExports::slug() const {
  Session *session = sessionOf(this);
  return exportSlug(session && session->membership() ? session->membership()->schoolSlug : QString());
}

// Runs the reads side by side and replaces data_ in one step at the end. Cards from an earlier
// load stay visible meanwhile, since redraw shows the bar only while there is no data. Without a
// session it stops with an empty panel and does not emit loaded().
QCoro::Task<void> QuickExports::load() {
  QPointer<QuickExports> self(this);
  Session *session = sessionOf(this);
  if (!session) {
    loading_ = false;
    redraw();
    co_return;
  }
  loading_ = true;
  redraw();
  ApiClient &client = session->client;
  PaymentsApi payments(client);
  ErpApi erp(client);
  const QString date = date_;
  // all seven at once; each failure counts as empty
  auto summaryRead = soft(payments.collectionSummary());
  auto invoicesRead = soft(payments.allInvoices());
  auto studentsRead = soft(erp.allStudents());
  auto classesRead = soft(erp.classes());
  auto sectionsRead = soft(erp.sections());
  auto attendanceRead = soft(erp.attendanceSummary(date));
  auto payrollRead = soft(erp.payrollRuns());
  std::optional<Json> summary = co_await std::move(summaryRead);
  std::optional<std::vector<Invoice>> invoices = co_await std::move(invoicesRead);
  std::optional<std::vector<StudentRecord>> students = co_await std::move(studentsRead);
  std::optional<ErpApi::List> classes = co_await std::move(classesRead);
  std::optional<ErpApi::List> sections = co_await std::move(sectionsRead);
  // Two levels of optional: the outer one is empty when the read failed, the inner one when the
  // read worked but there is no summary. Both end up as no attendance.
  std::optional<std::optional<AttendanceSummary>> attendance = co_await std::move(attendanceRead);
  std::optional<ErpApi::List> payroll = co_await std::move(payrollRead);
  // One check after the last wait is enough, because up to here the answers went into locals and
  // no member was touched.
  if (!self) co_return;
  QuickExportData d;
  if (summary && summary->is_object()) d.collection = *summary;
  if (invoices) d.invoices = std::move(*invoices);
  if (students) d.students = std::move(*students);
  const ErpApi::List noRows;
  // Either list may be missing. Without classes the labels are bare section names, and without
  // sections there are none.
  d.sectionLabels = sectionNames(classes ? *classes : noRows, sections ? *sections : noRows);
  d.sectionCount = sections ? qint64(sections->size()) : 0;
  if (attendance) d.attendance = *attendance;
  if (payroll)
    for (const Json &run : *payroll)
      if (run.is_object()) d.payrollRuns.push_back(run);
  data_ = std::move(d);
  loading_ = false;
  redraw();
  // Emitted last, so a listener finds data_ filled and the cards already built.
  Q_EMIT loaded();
}

QCoro::Task<void> QuickExports::setAttendanceDate(QDate day) {
  QPointer<QuickExports> self(this);
  date_ = isoDate(day);
  // Shows the new day on the date button at once; the old figures stay until the answer arrives.
  redraw();
  Session *session = sessionOf(this);
  if (!session) co_return;
  ErpApi erp(session->client);
  // A copy of its own, since date_ can change during the wait. If 3 May is picked and then 4 May,
  // the answer for 3 May finds 4 May in date_ and is dropped.
  const QString asked = date_;
  std::optional<std::optional<AttendanceSummary>> read = co_await soft(erp.attendanceSummary(asked));
  // a later pick wins over an earlier answer
  if (!self || self->date_ != asked || !self->data_) co_return;
  // A failed read clears the attendance, so that the previous day's figures do not stand under the
  // new date.
  self->data_->attendance = read ? *read : std::nullopt;
  self->redraw();
}

QCoro::Task<void> QuickExports::pickDate() {
  QPointer<QuickExports> self(this);
  // An unreadable date_ opens the picker on today. Closing the picker without a choice leaves the
  // panel as it was.
  QDate current = parseIsoDate(date_).value_or(QDate());
  if (!current.isValid()) current = QDate::currentDate();
  // The namespace is spelled out because the member function of the same name would hide the
  // picker.
  std::optional<QDate> picked = co_await kavrel::pickDate(this, dateArgs(current, QDate(2000, 1, 1), QDate(2100, 1, 1)));
  if (!self || !picked) co_return;
  co_await self->setAttendanceDate(*picked);
}

// The card numbers must match those that redraw hands to the buttons: 0 fees, 1 roster, 2
// attendance, and payroll for the rest. Name, header and rows are built in full before the wait,
// so data_ may be replaced while the file is being saved.
QCoro::Task<void> QuickExports::download(int card) {
  if (!data_) co_return;
  QPointer<QuickExports> self(this);
  const QuickExportData &d = *data_;
  QString name;
  QStringList header;
  QList<QStringList> rows;
  switch (card) {
  case 0:
    name = slug() + u"-fee-collection.csv"_s, header = feeCollectionHeader(), rows = feeCollectionRows(d.invoices);
    break;
  case 1:
    name = slug() + u"-student-roster.csv"_s, header = rosterHeader(), rows = rosterRows(d);
    break;
  case 2:
    // Guards the dereference below, which needs a summary.
    if (!hasAttendance(d)) co_return;
    name = slug() + u"-attendance-"_s + d.attendance->date + u".csv"_s, header = attendanceHeader(),
    rows = attendanceRows(*d.attendance);
    break;
  default:
    name = slug() + u"-payroll-runs.csv"_s, header = payrollHeader(), rows = payrollRows(d.payrollRuns);
    break;
  }
  if (rows.isEmpty()) co_return;
  std::optional<QString> problem;
  try {
    co_await exportCsv(this, name, header, rows);
  } catch (const SaveError &e) {
    problem = e.message;
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  }
  // The panel may be gone by the time saving ends, so the message is shown only if it still
  // exists.
  if (self && problem) showSnack(self, u"Could not export: "_s + *problem);
}

QCoro::Task<void> QuickExports::printAll() {
  if (!data_) co_return;
  Session *session = sessionOf(this);
  // The document is complete before the wait and handed over whole, so a later load or date pick
  // does not alter the print. Without a session it still prints, with a null client.
  std::vector<PdfSection> doc = quickExportPrint(*data_, date_);
  co_await printPages(this, session ? &session->client : nullptr, u"Reports & Exports"_s, std::move(doc));
}

namespace {

// The figures side by side in equal tiles, or one under another when they do not fit; drawn
// in one pass.
class FigureRow : public QWidget {
public:
  FigureRow(QList<std::pair<QString, QString>> figures, QWidget *parent) : QWidget(parent), figures_(std::move(figures)) {
    // The figures are painted and have no labels of their own, so a screen reader gets them from
    // this name, as in "Total: 40, Active: 38".
    QStringList spoken;
    for (const auto &[label, value] : figures_) spoken << label + u": "_s + value;
    setAccessibleName(spoken.join(u", "_s));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets the layout ask for a height to suit the width, which is how the row grows when its
    // tiles are stacked.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    const int n = int(figures_.size());
    // Three figures take 56 side by side, and 3 * 56 + 2 * 8 = 184 one under another.
    return across(w) ? tileHeight : n * tileHeight + (n - 1) * gap;
  }
  QSize sizeHint() const override { return {neededWidth(), heightForWidth(neededWidth())}; }
  // The minimum is one tile wide at the height of the stacked form, so a narrow window can shrink
  // the row without cutting tiles off.
  QSize minimumSizeHint() const override { return {tileWidth() , heightForWidth(tileWidth())}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(figures_.size());
    // The same test as in heightForWidth, so what is painted fits the height that the layout gave.
    const bool side = across(width());
    // Needs at least one figure, as n divides here; summaryCard creates the row only for a list
    // that is not empty. With a width of 400 and three figures each tile is (400 - 16) / 3 = 128
    // wide, and they start at 0, 136 and 272.
    const int w = side ? (width() - (n - 1) * gap) / n : width();
    for (int i = 0; i < n; ++i) {
      const QRect box = side ? QRect(i * (w + gap), 0, w, tileHeight) : QRect(0, i * (tileHeight + gap), w, tileHeight);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(Kv::page));
      p.drawRoundedRect(box, 10, 10);
      const QRect inner = box.adjusted(10, 7, -10, -7);
      p.setPen(QColor::fromRgba(Kv::ink));
      p.setFont(valueFont());
      p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QFontMetrics(valueFont()).elidedText(figures_[i].second, Qt::ElideRight, inner.width()));
      p.setPen(QColor::fromRgba(Kv::muted));
      p.setFont(labelFont());
      p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, QFontMetrics(labelFont()).elidedText(figures_[i].first, Qt::ElideRight, inner.width()));
    }
  }

private:
  static constexpr int tileHeight = 56, gap = 8;
  static QFont valueFont() { return kvFont(16, 700); }
  static QFont labelFont() { return kvFont(11.5); }
  // The widest value or label sets the width of all tiles, and the 20 makes up for the insets of
  // 10 on both sides in paintEvent. A widest text of 90 gives tiles of 110, so three need 3 * 110
  // + 2 * 8 = 346 to stand side by side.
  int tileWidth() const {
    int widest = 0;
    for (const auto &[label, value] : figures_)
      widest = std::max({widest, QFontMetrics(valueFont()).horizontalAdvance(value),
                         QFontMetrics(labelFont()).horizontalAdvance(label)});
    return widest + 20;
  }
  int neededWidth() const { return tileWidth() * int(figures_.size()) + gap * int(figures_.size() - 1); }
  bool across(int w) const { return w >= neededWidth(); }

  QList<std::pair<QString, QString>> figures_;
};

// redraw fills this with designated initialisers, which must follow the order of declaration, so
// moving a field means changing the calls too. Empty figures, an empty note or no trailing widget
// leave that part out of the card.
struct CardArgs {
  QString icon, title, subtitle, footer;
  QList<std::pair<QString, QString>> figures;
  bool canDownload = false;
  std::function<void()> onDownload;
  QWidget *trailing = nullptr;
  QString note;
};

QWidget *summaryCard(const CardArgs &a, QWidget *parent) {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto *head = new QHBoxLayout;
  head->setSpacing(10);
  auto *icon = new QLabel(body);
  // Drawn at the screen's pixel ratio so that the icon stays sharp on dense displays.
  icon->setPixmap(kvKeyPixmap(a.icon, QColor::fromRgba(Kv::brand), 22, body->devicePixelRatioF()));
  icon->setFixedSize(28, 28);
  icon->setAlignment(Qt::AlignCenter);
  head->addWidget(icon, 0, Qt::AlignTop);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(homeText(a.title, 14.5, 700, Kv::ink, body));
  titles->addWidget(homeText(a.subtitle, 12, 400, Kv::muted, body));
  head->addLayout(titles, 1);
  col->addLayout(head);
  // under the titles, at the left: beside them a narrow window has no room for the day
  if (a.trailing) titles->addWidget(a.trailing, 0, Qt::AlignLeft);
  if (!a.figures.isEmpty()) {
    auto *row = new FigureRow(a.figures, body);
    row->setObjectName(u"quickExportFigures"_s);
    col->addWidget(row);
  }
  if (!a.note.isEmpty()) {
    QLabel *note = homeText(a.note, 12, 400, Kv::warnText, body);
    note->setObjectName(u"quickExportNote"_s);
    col->addWidget(note);
  }
  auto *rule = new QFrame(body);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: #E3EAF8;"_s);
  col->addWidget(rule);
  auto *foot = new QHBoxLayout;
  QLabel *footer = homeText(a.footer, 12.5, 600, Kv::secondary, body);
  footer->setObjectName(u"quickExportFooter"_s);
  foot->addWidget(footer, 1);
  auto *download = new QPushButton(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::brand)), u"Download CSV"_s, body);
  download->setObjectName(u"quickExportDownload"_s);
  download->setProperty("kind", u"text"_s);
  download->setAccessibleName(u"Download CSV of "_s + a.title);
  download->setEnabled(a.canDownload);
  // body is the context object, so the connection ends with the card when redraw throws it away.
  QObject::connect(download, &QPushButton::clicked, body, a.onDownload);
  foot->addWidget(download);
  col->addLayout(foot);
  auto *card = new KvCard(body, {}, {14, 14, 14, 14}, parent);
  card->setObjectName(u"quickExportCard"_s);
  card->setAccessibleName(a.title);
  return card;
}

} // namespace

// Rebuilds the whole panel from data_, date_, loading_ and started_, so callers change those first
// and then call this. Without data it shows a progress bar while loading and nothing otherwise;
// with data it shows the four cards.
void QuickExports::redraw() {
  // the screen atlas waits on this
  setProperty("loading", loading_ && started_);
  // takeAt hands over the layout item but not the widget inside it, so the two are released
  // separately.
  while (QLayoutItem *item = column_->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // later: a card's own button may be what asked for the redraw
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (!data_) {
    if (loading_ && started_) {
      auto *bar = new QProgressBar(this);
      // An empty range makes Qt show a busy bar without a percentage.
      bar->setRange(0, 0);
      bar->setTextVisible(false);
      bar->setFixedSize(160, 4);
      bar->setAccessibleName(u"Loading quick exports"_s);
      column_->addWidget(bar, 0, Qt::AlignHCenter);
      column_->addSpacing(12);
    }
    return;
  }
  const QuickExportData &d = *data_;
  column_->addWidget(new SectionTitle(u"Quick exports"_s, std::nullopt, this));
  const FeeFigures fee = feeFigures(d);
  column_->addWidget(summaryCard({.icon = u"fees"_s,
                                  .title = u"Fee Collection"_s,
                                  .subtitle = u"Billed vs collected across all invoices"_s,
                                  .footer = fee.footer,
                                  .figures = {{u"Billed"_s, fee.billed}, {u"Collected"_s, fee.collected},
                                              {u"Outstanding"_s, fee.outstanding}},
                                  .canDownload = !d.invoices.empty(),
                                  .onDownload = [this] { download(0); }},
                                 this));
  const RosterFigures roster = rosterFigures(d);
  column_->addWidget(summaryCard({.icon = u"student"_s,
                                  .title = u"Student Roster"_s,
                                  .subtitle = u"All enrolled students with class & admission details"_s,
                                  .footer = QString::number(roster.total) + u" students"_s,
                                  .figures = {{u"Total"_s, QString::number(roster.total)},
                                              {u"Active"_s, QString::number(roster.active)},
                                              {u"Sections"_s, QString::number(roster.sections)}},
                                  .canDownload = !d.students.empty(),
                                  .onDownload = [this] { download(1); }},
                                 this));
  // Shows date_, which can already be a newer day than the figures beside it while an answer is
  // awaited.
  auto *dateButton = new QPushButton(kvKeyIcon(u"calendar"_s, QColor::fromRgba(Kv::brand)), date_, this);
  dateButton->setObjectName(u"quickExportDate"_s);
  dateButton->setProperty("kind", u"text"_s);
  dateButton->setAccessibleName(u"Attendance date "_s + date_);
  connect(dateButton, &QPushButton::clicked, this, [this] { pickDate(); });
  // No summary and a summary with a total of 0 look different: the first shows a dash in the
  // footer and no note, the second shows its percentage and the note that nothing was recorded.
  // Both show zeros and keep the download off.
  const bool withSummary = d.attendance.has_value();
  column_->addWidget(summaryCard({.icon = u"attendance"_s,
                                  .title = u"Attendance"_s,
                                  .subtitle = u"Student attendance for a chosen day"_s,
                                  .footer = withSummary ? presentPercent(d.attendance->presentPct) + u"% present"_s
                                                        : u"—"_s,
                                  .figures = {{u"Present"_s, QString::number(withSummary ? d.attendance->present : 0)},
                                              {u"Absent"_s, QString::number(withSummary ? d.attendance->absent : 0)},
                                              {u"Late"_s, QString::number(withSummary ? d.attendance->late : 0)}},
                                  .canDownload = hasAttendance(d),
                                  .onDownload = [this] { download(2); },
                                  .trailing = dateButton,
                                  .note = withSummary && d.attendance->total == 0 ? QString::fromLatin1(noAttendance)
                                                                                  : QString()},
                                 this));
  // Stays empty when there are no runs, and the card then has the note in place of the figures.
  QList<std::pair<QString, QString>> payroll;
  if (!d.payrollRuns.empty()) {
    // The figures describe the first run in the order received; nothing here sorts the runs.
    const Json &first = d.payrollRuns.front();
    auto staff = first.find("staff_count");
    auto net = first.find("total_net");
    payroll = {{u"Latest month"_s, memberText(first, "month")},
               {u"Staff"_s, QString::number(qint64(staff == first.end() ? 0.0 : exportNumber(*staff)))},
               {u"Net total"_s, exportRupees(net == first.end() ? 0.0 : exportNumber(*net))}};
  }
  column_->addWidget(summaryCard({.icon = u"salary"_s,
                                  .title = u"Payroll Runs"_s,
                                  .subtitle = u"Monthly payroll runs and net pay totals"_s,
                                  .footer = QString::number(d.payrollRuns.size()) + u" run(s)"_s,
                                  .figures = payroll,
                                  .canDownload = !d.payrollRuns.empty(),
                                  .onDownload = [this] { download(3); },
                                  .note = d.payrollRuns.empty() ? QString::fromLatin1(noPayroll) : QString()},
                                 this));
}

} // namespace kavrel::home
