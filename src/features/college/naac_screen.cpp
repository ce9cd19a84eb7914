/*
 * Shows the NAAC figures of one academic year as a card per criterion, lets the hand-entered ones
 * be typed in a sheet, and exports the year as CSV. fetch() asks for year_, or leaves the choice
 * to the server while year_ is empty; present() then stores the reply in reply_ and its year in
 * year_, and later loads, the entry sheet and the export work from those two. A metric of kind
 * "manual" gets a row that opens NaacEntrySheet, while other kinds get a plain row naming their
 * source. The free functions turn a metric into display text or CSV cells and hold no state.
 */
#include "features/college/naac_screen.h"

#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/web_link.h"
#include "features/college/form_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

// Null and the empty text mean "no figure yet". A 0 is a figure, so a metric worked out as 0 shows
// "0" and not a dash.
bool hasValue(const Json &v) { return !v.is_null() && !(v.is_string() && v.get<std::string>().empty()); }

// Text of nothing but spaces becomes nullopt; other text comes back as typed, outer spaces
// included, so " 82 " stays " 82 ".
std::optional<QString> blankToNull(const QString &typed) {
  if (typed.trimmed().isEmpty()) return std::nullopt;
  return typed;
}

// An emptied field is sent as JSON null, not as "", so the server can tell a cleared entry from a
// text.
Json textOrNull(const QString &typed) {
  const std::optional<QString> t = blankToNull(typed);
  return t ? Json(ss(*t)) : Json();
}

} // namespace

// The order of the tests matters. No figure gives the dash whatever the unit; a rupee number that
// passes isMoneyAmount is written as money; a percentage gets its sign even when the figure is
// text, so 82.5 gives "82.5%". Other numbers go through numText, and a rupee number refused by
// isMoneyAmount ends there too. What is left is text and is shown as the server sent it.
QString naacFigure(const Json &m) {
  const Json &v = at(m, "value");
  if (!hasValue(v)) return u"—"_s;
  const QString unit = str(at(m, "unit"));
  if (unit == u"₹" && v.is_number() && isMoneyAmount(v.get<double>())) return finance::inrRound(v.get<double>());
  if (unit == u"%") return str(v) + u"%"_s;
  if (v.is_number()) return numText(v.get<double>());
  return str(v);
}

// A figure other than 1, or one that is no number, keeps the unit as it stands. For 1,
// "activities" loses "ies" and gains "y" to give "activity", and "students" drops its s to give
// "student".
QString naacUnit(const Json &m) {
  const QString unit = str(at(m, "unit"));
  const std::optional<double> n = numberOf(at(m, "value"));
  if (!n || *n != 1) return unit;
  if (unit.endsWith(u"ies"_s)) return unit.left(unit.size() - 3) + u"y"_s;
  if (unit.size() >= 2) {
    // The s is dropped only after a letter from a to z, so a unit ending in a digit or sign before
    // the s is left alone. The size test above keeps a unit of one character from being read out
    // of range.
    const QChar a = unit.at(unit.size() - 2).toLower(), s = unit.back();
    if (a >= u'a' && a <= u'z' && (s == u's' || s == u'S')) return unit.left(unit.size() - 1);
  }
  return unit;
}

// The two labels stand side by side with no gap, so `rest` must bring its own leading space, as in
// "41" and " of 52 metrics have a figure". The lead stays on one line while the rest takes the
// remaining width and may wrap. The accessible name joins both, so the line is read out as one
// sentence.
QWidget *leadLine(const QString &lead, const QString &rest) {
  auto *w = new QWidget;
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QLabel *a = plainLine(lead, w, Kv::secondary, 13, 800);
  a->setObjectName(u"lead"_s);
  a->setWordWrap(false);
  row->addWidget(a, 0, Qt::AlignTop);
  QLabel *b = plainLine(rest, w, Kv::secondary, 13);
  b->setObjectName(u"rest"_s);
  row->addWidget(b, 1);
  w->setAccessibleName(lead + rest);
  return w;
}

// naacRows() fills its cells in this same order; a column added, dropped or moved here needs the
// same change there.
QStringList naacHeader() {
  return {u"Criterion"_s, u"Metric"_s, u"Title"_s, u"Value"_s, u"Unit"_s, u"Source or notes"_s, u"Evidence"_s};
}

// Gives one row per metric and repeats the criterion on each, so the rows can be sorted or
// filtered on their own. The value is written without the rupee or percent sign that naacFigure()
// adds, because the unit has its own column. A criterion with no metrics gives no row.
ExportRows naacRows(const Json &reply) {
  ExportRows rows;
  for (const Json &c : rowsOf(at(reply, "criteria"))) {
    const QString criterion = str(at(c, "criterion")) + u". "_s + str(at(c, "title"));
    for (const Json &m : rowsOf(at(c, "metrics"))) {
      const QString source = str(at(m, "source"));
      // The sixth column holds the source, or the notes where the source is blank, as with a
      // hand-entered metric that names none.
      rows.append({criterion, str(at(m, "code")), str(at(m, "title")), str(at(m, "value")), str(at(m, "unit")),
                   source.trimmed().isEmpty() ? str(at(m, "notes")) : source, str(at(m, "evidence_url"))});
    }
  }
  return rows;
}

// The title is built from `metric` before it is moved: a base class is set up ahead of the
// members. From the body on, metric_ and year_ must be read, not the two parameters.
NaacEntrySheet::NaacEntrySheet(Json metric, QString year, QWidget *parent)
    : CollegeSheet(str(at(metric, "code")) + u" "_s + str(at(metric, "title")), u"Save"_s, parent), metric_(std::move(metric)),
      year_(std::move(year)) {
  setObjectName(u"naacEntrySheet"_s);
  setFailureInSheet(true);
  addWidget(plainLine(u"Academic year "_s + year_, body()));
  fields_[0] = new FormText({.label = u"Value ("_s + str(at(metric_, "unit")) + u")"_s, .text = str(at(metric_, "value")), .maxLength = 200});
  fields_[1] = new FormText({.label = u"Notes"_s, .text = str(at(metric_, "notes")), .lines = 3, .maxLength = 4000});
  fields_[2] = new FormText({.label = u"Evidence link (where the supporting documents are)"_s,
                             .text = str(at(metric_, "evidence_url")),
                             .hint = u"https://"_s,
                             .maxLength = 500});
  // These names go with fields_ by index: 0 is the value, 1 the notes, 2 the evidence link.
  // saveBody() relies on the same order.
  const char *names[] = {"naacValue", "naacNotes", "naacEvidence"};
  for (int i = 0; i < 3; ++i) {
    fields_[i]->field()->setObjectName(QString::fromLatin1(names[i]));
    addWidget(fields_[i]);
  }
}

Json NaacEntrySheet::saveBody() const {
  // the figure travels as typed: the server decides what a text figure means
  return Json{{"metric_code", at(metric_, "code")},
              {"year", ss(year_)},
              {"value", textOrNull(fields_[0]->text())},
              {"notes", textOrNull(fields_[1]->text())},
              {"evidence_url", textOrNull(fields_[2]->text())}};
}

// The Json argument is ignored; saveBody() reads the fields itself. The client is looked up
// through the parent widget, so a sheet without a parent that has a session ends in "Could not
// save".
QCoro::Task<void> NaacEntrySheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  std::exception_ptr failure;
  try {
    const QString path = u"/api/erp/college/naac/entries"_s;
    const Json body = saveBody();
    co_await sheetWrites(*base).put(path, body);
  } catch (...) {
    // The failure is kept and thrown again below as an ApiError whose text can be shown to the
    // user; its status is 0 whatever the server answered.
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  // The sheet may have been closed while the write was under way, so metric_, year_ and
  // finishWith() are touched only after this check. The throw above uses nothing but locals and
  // can stand before it.
  if (!self) co_return;
  finishWith(QString(str(at(metric_, "code")) + u" saved for "_s + year_));
}

NaacScreen::NaacScreen(QWidget *parent) : CollegePage(u"NAAC Data"_s, parent) {
  setObjectName(u"naacScreen"_s);
  setLoadingText(u"Loading the NAAC figures"_s);
  choices()->addWidget(lede(u"Figures for the self-study report and AQAR, by criterion: worked out from the ERP where it holds the data, "
                            u"entered by the IQAC where it does not."_s));
  QPointer<NaacScreen> self(this);
  export_ = addExportAction(u"exportNaac"_s, u"Export"_s, [self] {
    if (self) self->exportYear();
  });
  export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
}

QCoro::Task<Json> NaacScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  QString path = u"/api/erp/college/naac"_s;
  // On the first load year_ is empty and no year is asked for; present() takes over the one the
  // server chose. The year is percent-encoded, so "2024-25" goes out unchanged while a slash would
  // become %2F.
  if (!year_.isEmpty()) path += u"?year="_s + QString::fromLatin1(QUrl::toPercentEncoding(year_));
  const QString fallback = u"Could not load the NAAC data."_s;
  const Json reply = co_await readOr(*api, path, fallback);
  co_return mapOf(reply);
}

// An empty year or the one already shown is ignored, which saves a needless load. year_ is set
// before reload() because fetch() reads it.
void NaacScreen::chooseYear(const QString &year) {
  if (year.isEmpty() || year == year_) return;
  year_ = year;
  reload();
}

void NaacScreen::present(const Json &data) {
  // Kept for exportYear(), which writes what is on screen without asking the server again.
  reply_ = data;
  // The year the server answered with replaces the one asked for, so the picker, the entry sheet
  // and the next load agree with the figures shown.
  year_ = str(at(data, "year"));
  export_->show();
  clearLayout(body());
  showContent();
  QPointer<NaacScreen> self(this);

  QVBoxLayout *top = nullptr;
  QWidget *first = card({}, &top);
  std::vector<Choice> years;
  // A "years" that is no list gives a picker without choices; the figures below are still drawn.
  for (const Json &y : at(data, "years").is_array() ? at(data, "years") : Json::array()) years.push_back({str(y), str(y)});
  auto *picker = new KvPicker({.label = u"Academic year"_s,
                               .value = year_.isEmpty() ? std::nullopt : std::optional<QString>(year_),
                               .choices = years,
                               .onChanged = [self](QString y) {
                                 if (self) self->chooseYear(y);
                               }});
  picker->setObjectName(u"naacYear"_s);
  top->addWidget(picker);
  QWidget *count = leadLine(str(at(data, "filled")), u" of "_s + str(at(data, "total")) + u" metrics have a figure"_s);
  count->setObjectName(u"naacFilled"_s);
  top->addWidget(count);
  body()->addWidget(first);

  for (const Json &c : rowsOf(at(data, "criteria"))) {
    QVBoxLayout *box = nullptr;
    QWidget *k = card(u"Criterion "_s + str(at(c, "criterion")) + u": "_s + str(at(c, "title")), &box);
    k->setObjectName(u"naacCriterion"_s);
    for (const Json &m : rowsOf(at(c, "metrics"))) box->addWidget(metricRow(m));
    body()->addWidget(k);
  }
}

// Builds one metric's line: code, then title with notes or source, then the figure with its unit.
// The kind decides whether the whole line can be tapped, which grey text stands under the title
// and whether a pen is drawn at the end.
QWidget *NaacScreen::metricRow(const Json &m) {
  const bool manual = str(at(m, "kind")) == u"manual";
  QWidget *row = nullptr;
  QPointer<NaacScreen> self(this);
  if (manual) {
    auto *tap = new TapFrame(std::function<void()>());
    tap->setAccessibleName(u"Enter "_s + str(at(m, "code")) + u" "_s + str(at(m, "title")));
    // The tap handler outlives the list that `m` points into, so it holds its own copy of the
    // metric.
    const Json copy = m;
    tap->setOnTap([self, copy] {
      if (self) self->edit(copy);
    });
    row = tap;
  } else {
    row = new QWidget;
  }
  row->setObjectName(u"metric_"_s + str(at(m, "code")));
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  QLabel *code = faint(str(at(m, "code")));
  code->setFixedWidth(44);
  line->addWidget(code, 0, Qt::AlignTop);
  auto *mid = new QVBoxLayout;
  mid->setSpacing(2);
  mid->addWidget(plainLine(str(at(m, "title")), nullptr, Kv::ink, 13));
  if (manual) {
    const QString notes = str(at(m, "notes"));
    mid->addWidget(faint(notes.trimmed().isEmpty() ? u"Entered by the IQAC"_s : notes, nullptr, 11.5));
  } else {
    auto *src = new QHBoxLayout;
    src->setSpacing(4);
    auto *icon = new QLabel;
    icon->setPixmap(kvKeyPixmap(u"layers"_s, kvColor(opaque(0x6B7690)), 12, devicePixelRatioF()));
    src->addWidget(icon, 0, Qt::AlignTop);
    src->addWidget(faint(str(at(m, "source")), nullptr, 11.5), 1);
    mid->addLayout(src);
  }
  const QString evidence = str(at(m, "evidence_url"));
  // only a link that will open is offered
  if (!evidence.trimmed().isEmpty() && isWebLink(evidence.trimmed())) {
    auto *link = new QPushButton(u"evidence"_s);
    link->setObjectName(u"evidence"_s);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAccessibleName(u"Evidence for "_s + str(at(m, "code")));
    link->setFont(kvFont(11.5, 700));
    link->setStyleSheet(u"QPushButton{color:#0A55EB;border:none;padding:0 2px;text-align:left;}"_s);
    link->setMinimumWidth(link->fontMetrics().horizontalAdvance(link->text()) + 8);
    // The link is trimmed here just as it was for the isWebLink() test, so the text opened is the
    // text that passed.
    connect(link, &QPushButton::clicked, this, [self, evidence] {
      if (self) openExternal(self, evidence.trimmed());
    });
    mid->addWidget(link, 0, Qt::AlignLeft);
  }
  line->addLayout(mid, 1);
  line->addSpacing(8);
  auto *end = new QVBoxLayout;
  end->setSpacing(0);
  QLabel *figure = plainLine(naacFigure(m), nullptr, Kv::ink, 13.5, 700);
  figure->setObjectName(u"figure"_s);
  figure->setAlignment(Qt::AlignRight);
  end->addWidget(figure);
  const QString unit = str(at(m, "unit"));
  // A percentage or rupee metric gets no unit line, and neither does a metric without a figure,
  // which would otherwise read "—" over "students".
  if (hasValue(at(m, "value")) && unit != u"%" && unit != u"₹" && !unit.isEmpty()) {
    QLabel *u = faint(naacUnit(m), nullptr, 11);
    u->setObjectName(u"unit"_s);
    u->setAlignment(Qt::AlignRight);
    end->addWidget(u);
  }
  end->addStretch(1);
  line->addLayout(end);
  if (manual) {
    auto *pen = new QLabel;
    pen->setPixmap(kvKeyPixmap(u"edit"_s, kvColor(opaque(0x6B7690)), 18, devicePixelRatioF()));
    line->addWidget(pen, 0, Qt::AlignTop);
  }
  return row;
}

// The screen is passed as parent because the sheet finds its session client through its parent
// widget. The sheet keeps the year shown at this moment as its own copy.
QCoro::Task<void> NaacScreen::edit(Json metric) { co_await runSheet(new NaacEntrySheet(std::move(metric), year_, this)); }

QCoro::Task<void> NaacScreen::exportYear() {
  QPointer<NaacScreen> self(this);
  // The file name and the rows come from one held copy, so the year in "naac-2024-25.csv" belongs
  // to the figures inside it even if another year is loaded meanwhile.
  const Json held = reply_;
  try {
    const QString name = u"naac-"_s + str(at(held, "year")) + u".csv"_s;
    const QStringList header = naacHeader();
    const ExportRows rows = naacRows(held);
    co_await exportCsv(this, name, header, rows);
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the NAAC figures"_s));
  }
}

} // namespace kavrel::college_extras
