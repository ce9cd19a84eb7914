/*
 * Shows one month's payroll as a register of payslips and builds the bank, PF and ESI files from
 * it. fetch() asks for the register and, on a 404, for the loss-of-pay list instead; the key it
 * puts in its result tells present() which of the two to draw. register_ holds a value only while
 * a register is on show, and the file buttons, buildFile() and exportRegister() depend on it. The
 * CSV and the row list share one walk over the slips, eachRegisterCell(), whose columns must stay
 * in step with registerHeader(). Coroutines and callbacks that may outlive the widget hold it
 * through a QPointer and test that before touching members.
 */
#include "features/payroll/salary_register_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/common/field_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/table_export.h"
#include "features/payroll/payroll_details_screen.h"
#include "features/payroll/payroll_hr_common.h"
#include "features/common/app_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <type_traits>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

// Returns a reference into `o`, so `o` must outlive the result; a temporary object would leave it
// dangling. A missing key, or an `o` that is no object, gives the shared null, which lets look-ups
// be chained: member(member(slip, "bank"), "account_no") is null for a slip without a bank.
const Json &member(const Json &o, std::string_view key) {
  static const Json none;
  if (!o.is_object()) return none;
  // compared as views: a register's thousands of look-ups make no key strings
  for (const auto &[k, v] : o.get_ref<const Json::object_t &>())
    if (k == key) return v;
  return none;
}

// Text of a member: trimmed, and missing or "null" as empty.
QString textSalaryRegister(const Json &o, const char *key) {
  // Booleans, lists, objects and null leave `t` empty, so callers need only test for an empty
  // string. The "null" check comes after trimming, so " null " is emptied too.
  const Json &v = member(o, key);
  QString t;
  if (v.is_string()) t = QString::fromStdString(v.get_ref<const std::string &>()).trimmed();
  else if (v.is_number()) t = numText(v);
  return t == u"null" ? QString() : t;
}

// The elements of a list member where they are (a register's 500 slips are not copied to be
// read); anything that is no list has none.
const Json &listOf(const Json &o, const char *key) {
  // An explicit empty array rather than a null value, so that empty(), size() and range loops
  // behave as for a real list.
  static const Json none = Json::array();
  const Json &v = member(o, key);
  return v.is_array() ? v : none;
}

// "paid", "settled" (a leaver's payslip the full and final settlement paid, kept out of the
// totals) or, for any other status, "pending".
QString registerState(const Json &slip) {
  const QString status = textSalaryRegister(slip, "status");
  if (status == u"paid") return status;
  // Matches by prefix, so any status that begins with "settled" counts. A missing status is empty
  // text and therefore reads as "pending".
  return status.startsWith(u"settled"_s) ? u"settled"_s : u"pending"_s;
}

// Copies the matching heads in the order the reply lists them. That order becomes the column order
// in the header, the rows and the opened slip, so it must not be sorted in one place alone.
std::vector<Json> headsOf(const Json &reg, const char *kind) {
  std::vector<Json> out;
  for (const Json &h : listOf(reg, "heads"))
    if (textSalaryRegister(h, "kind") == QLatin1String(kind)) out.push_back(h);
  return out;
}

// Scans the slip's lines anew for every call, which suits a single tile; the whole register goes
// through SlipLines instead. The first line with the code wins, later ones are not added to it,
// and a slip without the code gives 0.
double amountOf(const Json &slip, const QString &code) {
  for (const Json &line : listOf(slip, "lines"))
    if (textSalaryRegister(line, "code") == code) return toNum(member(line, "amount"));
  return 0;
}

// A head's code as text() gives it, and in UTF-8 for comparing with a line's own bytes.
struct HeadCode {
  QString text;
  std::string utf8;
};

std::vector<HeadCode> codesOf(const std::vector<Json> &heads) {
  std::vector<HeadCode> codes;
  for (const Json &head : heads) {
    QString code = textSalaryRegister(head, "code");
    // The UTF-8 copy has to be taken before `code` is moved into the struct on the next line. Both
    // forms come from the trimmed text, so a head " HRA" is stored as "HRA" twice and still meets
    // a line whose raw bytes are "HRA".
    std::string utf8 = code.toStdString();
    codes.push_back({std::move(code), std::move(utf8)});
  }
  return codes;
}

// Visible ASCII only, and not "null": text() would give these bytes unchanged.
bool plainCode(const std::string &s) {
  // The test refuses spaces anywhere, so trimming could not change an accepted code. Bytes above
  // 0x7F fail whether char is signed (negative, so not above ' ') or unsigned (not below 0x7F),
  // which sends non-ASCII codes down the text path.
  return !s.empty() && s != "null" && std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// A slip's lines by code, read once for all the heads: the first line of a code counts, as in
// amountOf. Plain codes are compared as bytes; others as text() gives them.
struct SlipLines {
  struct Line {
    // Points at the code's string inside the slip's JSON, or is null when the code has to be
    // compared through `text`. Exactly one of the two forms is used for a line.
    const std::string *plain;
    QString text;
    // Borrowed from the slip as well: the slip must neither change nor go away while a SlipLines
    // built on it is in use.
    const Json *line;
  };
  std::vector<Line> lines;
  // Keeps one entry per line, in the slip's order, duplicates included. A line coded "HRA" is
  // stored as a pointer without making a QString, while " HRA" or a numeric code is stored as
  // converted text.
  explicit SlipLines(const Json &slip) {
    for (const Json &line : listOf(slip, "lines")) {
      const Json &code = member(line, "code");
      if (code.is_string() && plainCode(code.get_ref<const std::string &>()))
        lines.push_back({&code.get_ref<const std::string &>(), QString(), &line});
      else lines.push_back({nullptr, textSalaryRegister(line, "code"), &line});
    }
  }
  double amount(const HeadCode &code) const {
    // Goes front to back and returns at the first match, which is what makes the result agree with
    // amountOf() when a code occurs twice. No match gives 0, so the column is still filled.
    for (const Line &l : lines)
      if (l.plain ? *l.plain == code.utf8 : l.text == code.text) return toNum(member(*l.line, "amount"));
    return 0;
  }
};

// The literal "0" has static storage, so this view does not depend on `buf`. Otherwise the view
// points into `buf` and must be used before the next figure is written.
QStringView cellOrZero(const Json &v, NumBuffer &buf) { return v.is_null() ? QStringView(u"0") : numDigits(v, buf); }

// Each slip's cells in the register's order: `row()` before a slip, then `cell()` with a text
// or, for figures, their characters in a buffer that the next figure writes over.
template <typename Row, typename Cell> void eachRegisterCell(const Json &reg, Row &&row, Cell &&cell) {
  // Resolved once for the whole register, since the heads belong to the register and not to a
  // slip. Each slip then yields a cell for every head, even one it has no line for, and so the
  // columns line up.
  const std::vector<HeadCode> earn = codesOf(headsOf(reg, "earning")), ded = codesOf(headsOf(reg, "deduction"));
  NumBuffer buf;
  for (const Json &slip : listOf(reg, "items")) {
    const SlipLines lines(slip);
    // The 9 are the fixed columns: three before the earnings, gross between the two groups, and
    // deductions, net, employer PF, employer ESI and status at the end. With 4 earning and 2
    // deduction heads a row has 15 cells. Change this number along with the cells below and
    // registerHeader().
    row(earn.size() + ded.size() + 9);
    cell(textSalaryRegister(slip, "employee_no"));
    cell(textSalaryRegister(slip, "name"));
    // The view handed over is valid only during this call, because the next figure reuses `buf`. A
    // callback that wants to keep it has to copy it.
    cell(numDigits(member(slip, "paid_days"), buf));
    for (const HeadCode &code : earn) cell(numDigits(lines.amount(code), buf));
    cell(numDigits(member(slip, "gross"), buf));
    for (const HeadCode &code : ded) cell(numDigits(lines.amount(code), buf));
    cell(numDigits(member(slip, "deductions"), buf));
    cell(numDigits(member(slip, "net"), buf));
    // A slip with no "employer" object gives the shared null here, and both look-ups below then
    // give "0" rather than an empty cell.
    const Json &employer = member(slip, "employer");
    cell(cellOrZero(member(employer, "pf_total"), buf));
    cell(cellOrZero(member(employer, "esi"), buf));
    cell(textSalaryRegister(slip, "status"));
  }
}

} // namespace

// The one list behind the file buttons. Its order is the button order, and drawFiles() pairs
// button i with entry i; `kind` also goes into the request path and the buttons' object names.
const std::vector<FileKind> &fileKinds() {
  static const std::vector<FileKind> kinds{
      {"bank", "Bank salary file"}, {"pf_ecr", "PF ECR return"}, {"esi", "ESI contribution file"}};
  return kinds;
}

// Column titles in the order eachRegisterCell() hands out its cells: three fixed, the earnings,
// Gross, the deductions, then five fixed. A column added or moved here must be added or moved
// there too, or figures end up under the wrong title.
QStringList registerHeader(const Json &reg) {
  QStringList h{u"Employee No"_s, u"Name"_s, u"Days paid"_s};
  for (const Json &head : headsOf(reg, "earning")) h << textSalaryRegister(head, "label");
  h << u"Gross"_s;
  for (const Json &head : headsOf(reg, "deduction")) h << textSalaryRegister(head, "label");
  h << u"Deductions"_s << u"Net"_s << u"Employer PF"_s << u"Employer ESI"_s << u"Status"_s;
  return h;
}

QList<QStringList> registerRows(const Json &reg) {
  QList<QStringList> rows;
  rows.reserve(qsizetype(listOf(reg, "items").size()));
  eachRegisterCell(
      reg,
      [&rows](size_t cells) {
        rows.emplaceBack();
        rows.back().reserve(qsizetype(cells));
      },
      [&rows](auto &&text) {
        // Texts arrive as temporaries of type QString and can be moved into the row. Figures
        // arrive as views into the shared buffer and need toString() to own their characters
        // before the next figure overwrites them.
        if constexpr (std::is_same_v<std::decay_t<decltype(text)>, QString>) rows.back() << std::move(text);
        else rows.back() << text.toString();
      });
  return rows;
}

QString registerCsv(const Json &reg) {
  // straight from the reply into the file's text: 500 slips make no cell of their own
  QString out = csvLine(registerHeader(reg));
  // A rough size of 160 characters a slip, to avoid repeated regrowth; longer rows still fit
  // because the string grows as needed.
  out.reserve(qsizetype(listOf(reg, "items").size()) * 160);
  bool first = true;
  // The line break is written before each slip, after the header or the previous row, and `first`
  // keeps the comma off the row's first cell. Cells E1 and 26 thus append a line break, E1, a
  // comma and 26.
  eachRegisterCell(
      reg,
      [&](size_t) {
        out += u'\n';
        first = true;
      },
      [&](QStringView text) {
        if (!first) out += u',';
        first = false;
        appendCsvCell(out, text);
      });
  return out;
}

QString fileNoteLine(const QString &label, const Json &reply) {
  // Cut to a whole number, and the wording follows it: 1 gives "1 employee", 0 and 2 give
  // "employees". At 0 the closing remark matches buildFile(), which saves a file only for a count
  // above 0.
  const qint64 count = qint64(toNum(member(reply, "count")));
  QString line = label + u": "_s + QString::number(count) + (count == 1 ? u" employee"_s : u" employees"_s);
  // The total is added only when the reply carries one, so a file without an amount does not claim
  // a sum of zero.
  if (!member(reply, "total").is_null()) line += u", "_s + rupees(member(reply, "total"));
  if (count == 0) line += u" (nothing to put in it, so no file was saved)"_s;
  return line;
}

SalaryRegisterScreen::SalaryRegisterScreen(QWidget *parent)
    : LoadingScreen(parent), month_(isoMonth(QDate::currentDate())) {
  setObjectName(u"salaryRegisterScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Salary Register & Files"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Try again"_s);

  auto *band = new QWidget;
  auto *top = new QVBoxLayout(band);
  top->setContentsMargins(16, 8, 16, 0);
  top->setSpacing(10);
  top->addWidget(plainLine(u"A month's payroll head by head, and the bank, PF and ESI files."_s, band,
                           Kv::muted, 12.5));
  // The callbacks hold the screen weakly, so one that fires after the screen is gone does nothing.
  QPointer<SalaryRegisterScreen> self(this);
  stepper_ = monthStepper(month_, [self](QString m) {
    if (self) self->setMonth(m);
  }, band);
  top->addWidget(stepper_);
  fileRow_ = new QWidget(band);
  auto *flow = new FlowLayout(fileRow_, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const FileKind &k : fileKinds()) {
    const QString label = QString::fromLatin1(k.label);
    auto *b = new QPushButton(kvKeyIcon(u"download"_s, kvColor(k.kind == std::string_view("bank") ? Kv::white : Kv::brand)),
                              label, fileRow_);
    b->setObjectName(u"file_"_s + QString::fromLatin1(k.kind));
    b->setProperty("kind", k.kind == std::string_view("bank") ? u"filled"_s : u"outlined"_s);
    b->setAccessibleName(label);
    const QString kind = QString::fromLatin1(k.kind);
    connect(b, &QPushButton::clicked, this, [self, kind] {
      if (self) self->buildFile(kind);
    });
    flow->addWidget(b);
    // Pushed in fileKinds() order, which drawFiles() relies on when it uses one index for both
    // lists.
    fileButtons_.push_back(b);
  }
  // Hidden until present() has a register, as the files are built from a generated payroll.
  fileRow_->hide();
  top->addWidget(fileRow_);
  note_ = new QVBoxLayout;
  note_->setContentsMargins(0, 0, 0, 0);
  top->addLayout(note_);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 24);
  body_ = new QVBoxLayout;
  body_->setSpacing(0);
  col->addLayout(body_);
  col->addStretch(1);
  setContent(listPageContent(this, band, page, 960));
}

// month_ must be set before reload(), because fetch() puts it into its request paths. building_ is
// left as it is: a file still being built ends in buildFile(), which clears it, and until then no
// second build can start.
void SalaryRegisterScreen::setMonth(const QString &month) {
  month_ = month;
  setStepperMonth(stepper_, month);
  // nothing of the old month stays under the new one's label
  register_.reset();
  notGenerated_ = false;
  fileKind_.clear();
  fileReply_.reset();
  fileError_.reset();
  clearLayout(body_);
  drawFiles();
  reload();
}

QCoro::Task<Json> SalaryRegisterScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json();
  // A read marked as fresh goes through the client's fresh() variant, and both requests below use
  // the same choice.
  ApiClient &api = freshRead() ? client->fresh() : *client;
  const QString month = encodeComponent(month_);
  const QString registerPath = u"/api/erp/hr/payroll/register?month="_s + month;
  const QString lopPath = u"/api/erp/hr/payroll/lop?month="_s + month;
  bool missing = false;
  try {
    Json reg = co_await api.get(registerPath);
    Json out = Json::object();
    out["register"] = std::move(reg);
    co_return out;
  } catch (const ApiError &e) {
    // Only a 404 is taken to mean that the month has no payroll yet. Any other API error goes on
    // unchanged with its own status and message; other exceptions become one general sentence
    // below.
    if (e.status != 404) throw;
    missing = true;
  } catch (const std::exception &) {
    throw ApiError(0, u"Could not load the register"_s);
  }
  Q_UNUSED(missing);
  // Reached only after a 404, since the other paths have returned or thrown. The second request
  // stands outside the handler because C++ does not allow co_await inside a catch block.
  std::vector<Json> rows;
  try {
    Json lop = co_await api.get(lopPath);
    rows = ApiClient::items(lop);
  } catch (...) {
    // Any failure here ends the load with an error, so an unread loss-of-pay list is never shown
    // as a month with no days lost.
    throw ApiError(0, errorText(std::current_exception()));
  }
  Json out = Json::object();
  out["lop"] = Json(rows);
  co_return out;
}

// Sets register_ and notGenerated_ together, so that they never disagree. drawFiles() comes last
// because it shows or hides the file row by register_.
void SalaryRegisterScreen::present(const Json &data) {
  clearLayout(body_);
  if (data.is_object() && data.contains("register")) {
    // A "register" that is not an object is stored as an empty one. It then has no items, and
    // drawRegister() shows the empty state.
    register_ = data["register"].is_object() ? data["register"] : Json::object();
    notGenerated_ = false;
    drawRegister();
  } else {
    register_.reset();
    notGenerated_ = true;
    drawLop(data.is_object() && data.contains("lop") ? ApiClient::items(data["lop"]) : std::vector<Json>{});
  }
  drawFiles();
}

// Redraws the buttons and the note from the members alone, so it can be called after any change of
// register_, building_ or the file result.
void SalaryRegisterScreen::drawFiles() {
  fileRow_->setVisible(register_.has_value());
  for (size_t i = 0; i < fileButtons_.size(); ++i) {
    const FileKind &k = fileKinds()[i];
    // While one file is being built all the buttons are disabled, but only the one in progress
    // says "Building…".
    fileButtons_[i]->setEnabled(building_.isEmpty());
    fileButtons_[i]->setText(building_ == QLatin1String(k.kind) ? u"Building…"_s : QString::fromLatin1(k.label));
  }
  clearLayout(note_);
  // A kind without an outcome is a build under way, and an outcome without a kind is not shown
  // either.
  if (fileKind_.isEmpty() || (!fileReply_ && !fileError_)) return;
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  bool amber = false;
  if (fileError_) {
    amber = true;
    col->addWidget(plainLine(*fileError_, box, Kv::warnText, 13));
  } else {
    QString label;
    for (const FileKind &k : fileKinds())
      if (fileKind_ == QLatin1String(k.kind)) label = QString::fromLatin1(k.label);
    col->addWidget(plainLine(fileNoteLine(label, *fileReply_), box, Kv::okText, 13, 700));
    const Json &warnings = member(*fileReply_, "warnings");
    if (warnings.is_array())
      for (const Json &w : warnings) {
        amber = true;
        // A warning that is not text is shown as its JSON, so that none is dropped.
        const QString t = w.is_string() ? QString::fromStdString(w.get<std::string>()) : QString::fromStdString(w.dump());
        col->addWidget(plainLine(u"•  "_s + t, box, Kv::warnText, 13));
      }
    // One warning is enough to turn the whole note amber, including the count line that was first
    // drawn in the success colour. The link to the payroll details belongs to warnings only; a
    // failed build shows just its error.
    if (amber) {
      for (QLabel *l : box->findChildren<QLabel *>()) setTextColor(l, Kv::warnText);
      auto *fix = textButton(u"Add the missing details in Employee Payroll Details"_s, box);
      fix->setObjectName(u"openPayrollDetails"_s);
      QPointer<SalaryRegisterScreen> self(this);
      connect(fix, &QPushButton::clicked, this, [self] {
        if (!self) return;
        if (AppScope *scope = AppScope::of(self); scope && scope->navigator)
          scope->navigator->push(new PayrollDetailsScreen);
      });
      col->addWidget(fix, 0, Qt::AlignLeft);
    }
  }
  auto *note = new Callout(box, amber ? Kv::warnText : Kv::okText, amber ? Kv::warnFill : Kv::okFill);
  note->setObjectName(u"fileNote"_s);
  note_->addWidget(note);
}

// `kind` is taken by value because the coroutine goes on using it after it has been suspended,
// when a reference to the caller's string might no longer be valid.
QCoro::Task<void> SalaryRegisterScreen::buildFile(QString kind) {
  ApiClient *client = sessionClientOf(this);
  // A build in progress or a missing register ends the call before any state is touched, so at
  // most one file is built at a time.
  if (!client || !building_.isEmpty() || !register_) co_return;
  QPointer<SalaryRegisterScreen> self(this);
  // The month is copied because the user can step to another one during the request. The path, the
  // file name and the comparisons below all use the copy.
  const QString month = month_;
  building_ = kind;
  fileKind_ = kind;
  fileReply_.reset();
  fileError_.reset();
  drawFiles();
  const QString path = u"/api/erp/hr/payroll/files/"_s + kind + u"?month="_s + encodeComponent(month);
  std::optional<Json> reply;
  std::optional<QString> problem;
  try {
    Json got = co_await client->get(path);
    // Checked after each co_await: the screen may have been closed meanwhile, and then no member
    // may be touched.
    if (!self) co_return;
    reply = got.is_object() ? got : Json::object();
    if (toNum(member(*reply, "count")) > 0) {
      QString name = textSalaryRegister(*reply, "filename");
      // The name used when the reply gives none: for kind "esi" it is "esi-", the month and
      // ".txt", which also makes the type below text/plain.
      if (name.isEmpty()) name = kind + u"-"_s + month + u".txt"_s;
      const Json &content = member(*reply, "content");
      QByteArray bytes = content.is_string() ? QByteArray::fromStdString(content.get<std::string>()) : QByteArray();
      QString mime = name.endsWith(u".csv"_s, Qt::CaseInsensitive) ? u"text/csv"_s : u"text/plain"_s;
      const SavedFile saved = co_await saveFile(name, std::move(bytes), std::move(mime));
      if (!self) co_return;
      if (month_ == month) tellSaved(this, saved);
    }
  } catch (...) {
    // Covers the request and the saving alike. If saving fails, `reply` is already set, but the
    // error is preferred below, so the note does not report a file that was not written.
    problem = errorText(std::current_exception(), u"Could not build the file"_s);
  }
  if (!self) co_return;
  // Cleared whatever the month now is, or the buttons would stay disabled under the new one.
  building_.clear();
  // a file of a month the user has left says nothing under the new one
  if (month_ == month) {
    if (problem) fileError_ = problem;
    else fileReply_ = reply;
  } else {
    fileKind_.clear();
  }
  drawFiles();
}

QCoro::Task<void> SalaryRegisterScreen::exportRegister() {
  if (!register_) co_return;
  QString name = u"salary-register-"_s + month_ + u".csv"_s;
  // Name and text are complete before the first suspension, so a change of month that resets
  // register_ cannot affect the export. Nothing of the screen is read after the co_await.
  QString text = registerCsv(*register_);
  try {
    co_await exportCsvText(this, std::move(name), std::move(text));
  } catch (...) {
  }
}

void SalaryRegisterScreen::drawRegister() {
  const Json &reg = *register_;
  const Json &items = listOf(reg, "items");
  if (items.empty()) {
    showEmpty({.text = u"No payslips for "_s + monthLabel(month_) + u"."_s, .icon = KvIcon::wallet});
    return;
  }
  // The tiles show the reply's own totals; nothing is summed from the slips here.
  const Json &totals = member(reg, "totals");
  QList<QWidget *> tiles;
  const struct {
    const char *label, *key, *name;
  } figures[] = {{"Gross", "gross", "kpiGross"},
                 {"Deductions", "deductions", "kpiDeductions"},
                 {"Net pay", "net", "kpiNet"},
                 {"Employer PF", "employer_pf", "kpiEmployerPf"},
                 {"Employer ESI", "employer_esi", "kpiEmployerEsi"}};
  for (const auto &f : figures) {
    auto *tile = new KpiTile(QString::fromLatin1(f.label), rupees(member(totals, f.key)));
    tile->setObjectName(QString::fromLatin1(f.name));
    tiles << tile;
  }
  auto *kpis = new KpiRow(tiles);
  kpis->setContentsMargins(0, 0, 0, 12);
  body_->addWidget(kpis);
  // a leaver's payslip the full and final settlement paid is named beside the totals it is not in
  QStringList settled;
  // These slips come from a list of their own, apart from "items", so they are neither counted nor
  // given a tile below.
  for (const Json &slip : listOf(reg, "settled"))
    settled << textSalaryRegister(slip, "name") + u" ("_s + rupees(member(slip, "net")) + u")"_s;
  if (!settled.isEmpty()) {
    auto *apart = new Callout(plainLine(u"Settled in the full and final settlement, not in these totals: "_s + settled.join(u", "_s) + u"."_s,
                                        nullptr, kRemarkText, 13),
                              kRemarkText, kRemarkFill);
    apart->setObjectName(u"settledApart"_s);
    body_->addWidget(apart);
  }

  auto *countRow = new QHBoxLayout;
  const qsizetype n = qsizetype(items.size());
  countRow->addWidget(plainLine(QString::number(n) + (n == 1 ? u" payslip"_s : u" payslips"_s), nullptr, Kv::ink, 14, 700), 1);
  auto *csv = outlinedButton(KvIcon::document, u"Register (CSV)"_s, nullptr);
  csv->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
  csv->setObjectName(u"registerCsv"_s);
  QPointer<SalaryRegisterScreen> self(this);
  connect(csv, &QPushButton::clicked, this, [self] {
    if (self) self->exportRegister();
  });
  countRow->addWidget(csv);
  auto *countBox = new QWidget;
  countBox->setLayout(countRow);
  countRow->setContentsMargins(0, 0, 0, 10);
  body_->addWidget(countBox);

  // Gathered once and passed to every tile instead of being filtered again for each slip.
  const std::vector<Json> earn = headsOf(reg, "earning"), ded = headsOf(reg, "deduction");
  if (listOf(reg, "heads").empty()) {
    auto *remark = new Callout(
        plainLine(u"These payslips were made before Payroll Rules were switched on, so only their totals are known."_s,
                  nullptr, kRemarkText, 13),
        kRemarkText, kRemarkFill);
    remark->setObjectName(u"headsRemark"_s);
    body_->addWidget(remark);
  }
  for (const Json &slip : items) body_->addWidget(slipTile(slip, earn, ded));
}

QWidget *SalaryRegisterScreen::slipTile(const Json &slip, const std::vector<Json> &earn,
                                         const std::vector<Json> &ded) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(6);
  const QString name = textSalaryRegister(slip, "name");
  auto *top = new QHBoxLayout;
  auto *title = plainLine(name, w, Kv::ink, 14, 700);
  top->addWidget(title, 1);
  auto *toggle = iconButton(KvIcon::dropDown, Kv::muted, u"Show the heads of "_s + name, w);
  toggle->setObjectName(u"slipToggle"_s);
  toggle->setCheckable(true);
  top->addWidget(toggle, 0, Qt::AlignTop);
  col->addLayout(top);

  auto *sub = new QHBoxLayout;
  sub->setSpacing(6);
  sub->addWidget(plainLine(textSalaryRegister(slip, "employee_no") + u" · "_s + registerState(slip),
                           w, Kv::muted, 12.5));
  // Also true for a slip with no "bank" object at all, as the nested look-up then gives empty
  // text.
  if (textSalaryRegister(member(slip, "bank"), "account_no").isEmpty()) {
    auto *warn = new QLabel(w);
    warn->setPixmap(kvPixmap(KvIcon::warning, Kv::warnText, 16, devicePixelRatioF()));
    warn->setAccessibleName(u"No bank account"_s);
    warn->setToolTip(u"No bank account"_s);
    warn->setObjectName(u"noBankAccount"_s);
    sub->addWidget(warn);
  }
  sub->addStretch(1);
  col->addLayout(sub);

  auto *facts = new QHBoxLayout;
  const Json &paid = member(slip, "paid_days");
  const QString working = textSalaryRegister(slip, "working_days");
  // 26 paid days of 30 read "26/30". Without working days it is "26/—", and without paid days a
  // single dash.
  facts->addWidget(fact(u"Days"_s, paid.is_null() ? u"—"_s : numText(paid) + u"/"_s + (working.isEmpty() ? u"—"_s : working)), 1);
  facts->addWidget(fact(u"Gross"_s, rupees(member(slip, "gross"))), 1);
  facts->addWidget(fact(u"Net"_s, rupees(member(slip, "net"))), 1);
  col->addLayout(facts);

  auto *more = new QWidget(w);
  more->setObjectName(u"slipHeads"_s);
  auto *lines = new QVBoxLayout(more);
  lines->setContentsMargins(0, 6, 0, 0);
  lines->setSpacing(4);
  int shown = 0;
  const auto addHeads = [&](const std::vector<Json> &heads, bool deduction) {
    for (const Json &h : heads) {
      const double amount = amountOf(slip, textSalaryRegister(h, "code"));
      // Heads that do not apply to this employee come back as 0 and are left out, unlike in the
      // CSV, where each head keeps its column.
      if (amount == 0) continue;
      auto *row = new QHBoxLayout;
      row->addWidget(plainLine(textSalaryRegister(h, "label"), more, Kv::muted, 12.5), 1);
      auto *v = plainLine(rupees(amount), more, deduction ? Kv::danger : Kv::ink, 12.5, 600);
      v->setAlignment(Qt::AlignRight);
      row->addWidget(v);
      lines->addLayout(row);
      ++shown;
    }
  };
  addHeads(earn, false);
  addHeads(ded, true);
  // Taken when the register has no heads and also when every head is 0 for this slip, so that
  // opening the tile always shows something.
  if (shown == 0) {
    auto *totals = new QHBoxLayout;
    totals->addWidget(fact(u"Basic"_s, rupees(member(slip, "basic"))), 1);
    totals->addWidget(fact(u"Allowances"_s, rupees(member(slip, "allowances"))), 1);
    totals->addWidget(fact(u"Deductions"_s, rupees(member(slip, "deductions")), Kv::danger), 1);
    lines->addLayout(totals);
  }
  // Starts hidden to match the unchecked toggle; from then on only the toggle changes it.
  more->hide();
  col->addWidget(more);
  // `more` is the connection's context object, so Qt drops the connection when that widget is
  // destroyed. `name` is captured by value because the handler runs long after this method has
  // returned.
  connect(toggle, &QToolButton::toggled, more, [more, toggle, name](bool on) {
    more->setVisible(on);
    const QString tip = (on ? u"Hide the heads of "_s : u"Show the heads of "_s) + name;
    toggle->setAccessibleName(tip);
  });
  auto *tile = new KvTile(w);
  tile->setObjectName(u"slipTile"_s);
  return tile;
}

// Without rows only the explaining card appears.
void SalaryRegisterScreen::drawLop(const std::vector<Json> &rows) {
  auto *card = new KvCard(
      plainLine(u"The salary for this month has not been generated. Create Salary Payment generates it. With loss "
                u"of pay switched on in Payroll Rules, these days will not be paid:"_s,
                nullptr, Kv::secondary, 13),
      u"Not generated yet"_s);
  card->setObjectName(u"notGeneratedCard"_s);
  body_->addWidget(card);
  for (const Json &row : rows) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    col->addWidget(plainLine(textSalaryRegister(row, "name") + u"  "_s + textSalaryRegister(row, "employee_no"), w, Kv::ink, 14, 700));
    auto *facts = new QHBoxLayout;
    const auto asReceived = [&](const char *key) {
      const QString t = textSalaryRegister(row, key);
      // A missing count is shown as "0", while "Not paid" below uses a muted dash for zero, so
      // that only days that cost pay stand out in the danger colour.
      return t.isEmpty() ? u"0"_s : t;
    };
    facts->addWidget(fact(u"Absent"_s, asReceived("absent")), 1);
    facts->addWidget(fact(u"Paid leave"_s, asReceived("paid_leave")), 1);
    facts->addWidget(fact(u"Unpaid leave"_s, asReceived("unpaid_leave")), 1);
    const bool none = toNum(member(row, "lop")) == 0;
    facts->addWidget(fact(u"Not paid"_s, none ? u"—"_s : textSalaryRegister(row, "lop"), none ? Kv::muted : Kv::danger), 1);
    col->addLayout(facts);
    auto *tile = new KvTile(w);
    tile->setObjectName(u"lopTile"_s);
    body_->addWidget(tile);
  }
}

} // namespace kavrel::payroll_hr
