/*
 * Builds the fee calculator page: a class, a student category and optional fee groups go into a
 * query, and the reply is shown as a price list that can also be printed. The page load brings the
 * current session and the classes; a nested panel then loads the estimate by itself whenever the
 * form asks for it. The last reply is kept in estimate_, which feeds the form's chips, the print
 * button and the next query, so a change to it has to be followed by redrawing what depends on it.
 * The free functions at the top turn the reply into wording shared by screen and printout.
 */
#include "features/admissions/fee_estimator_screen.h"

#include "core/academic/json_read.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::admissions_records {

namespace {

// Keys as they stand in the estimate, each with its label. A key absent from this table is shown
// as itself by feeCategoryLabel, and presentEstimate relies on that to recognise it.
constexpr std::pair<const char16_t *, const char16_t *> kCategories[] = {
    {u"transport", u"Transport"}, {u"hostel", u"Hostel"},         {u"mess", u"Mess"},  {u"optional", u"Optional"},
    {u"activity", u"Activities"}, {u"uniform", u"Uniform"},       {u"books", u"Books"}};

const QString kFootnote = u"An estimate from the fees set for this session. Concessions, scholarships and sibling discounts, "
                          "where they apply, reduce it; late fees are not included."_s;

// Gives a reference into m, or to one shared empty array when the key is absent or holds something
// other than an array, so callers can loop without checking. The reference is good only as long as
// m lives.
const Json &listAt(const Json &m, const char *key) {
  static const Json none = Json::array();
  return m.is_object() && m.contains(key) && m[key].is_array() ? m[key] : none;
}
// A null value counts as absent, the same as a missing key.
bool has(const Json &m, const char *key) { return m.is_object() && m.contains(key) && !m[key].is_null(); }

// The annual figure does not contain the tax, so it is added here: annual 12000 with tax 600 shows
// as 12600. Both the screen rows and the printed table take the year's figure from here.
QString yearTotal(const Json &line) { return money(numAt(line, "annual") + numAt(line, "tax")); }
// A line without a per-occurrence amount gets a dash, so that it does not read as a price of zero.
QString eachTime(const Json &line) { return has(line, "per_occurrence") ? money(numAt(line, "per_occurrence")) : u"—"_s; }

} // namespace

// An unknown key comes back unchanged. Callers can therefore compare the result with the key to
// learn whether a label was found.
QString feeCategoryLabel(const QString &key) {
  for (const auto &[k, label] : kCategories)
    if (key == QStringView(k)) return QString::fromUtf16(label);
  return key;
}

// Adds the count to the frequency label when there is more than one: a label "Monthly" with times
// 12 gives "Monthly (12 times)", with times 1 just "Monthly". CUSTOM lines never get a count.
QString feeOften(const Json &line) {
  QString out = fieldText(line, "frequency_label");
  const double times = numAt(line, "times");
  // The fraction is dropped and the value capped at 1e9 before the cast, because converting a
  // double beyond the range of qint64 is undefined behaviour. The isfinite test keeps out NaN and
  // infinity for the same reason.
  if (fieldText(line, "frequency") != u"CUSTOM"_s && std::isfinite(times) && times > 1)
    out += u" ("_s + QString::number(qint64(std::min(std::trunc(times), 1e9))) + u" times)"_s;
  return out;
}

// Joins the instalments in the reply's order, as in "Term 1: …, Term 2: …". Without instalments
// the result is empty, which callers use to leave the note out.
QString feeInstalments(const Json &line) {
  QStringList parts;
  for (const Json &i : listAt(line, "installments")) parts << fieldText(i, "label") + u": "_s + money(numAt(i, "amount"));
  return parts.join(u", "_s);
}

// Gathers the sums due before admission, with the seat confirmation last and only when above zero.
// An empty list makes both the screen and the printout drop the whole "Before admission" part.
QStringList feeBefore(const Json &estimate) {
  QStringList out;
  for (const Json &b : listAt(estimate, "before_admission")) out << fieldText(b, "label") + u": "_s + money(numAt(b, "amount"));
  if (const double seat = numAt(estimate, "seat_confirmation"); seat > 0)
    out << u"Seat confirmation: "_s + money(seat) + u", taken off the admission fee"_s;
  return out;
}

// Only lines marked included are priced. Screen and printout both go through this, so they list
// the same fees in the same order.
std::vector<Json> includedLines(const Json &estimate) {
  std::vector<Json> out;
  for (const Json &l : listAt(estimate, "lines"))
    if (academic::isTrueAt(l, "included")) out.push_back(l);
  return out;
}

// The optional groups that the estimate says can be added; these become the chips and also limit
// what estimateQuery sends.
QStringList offeredCategories(const Json &estimate) {
  QStringList out;
  for (const Json &k : listAt(estimate, "optional_categories")) out << textOf(k);
  return out;
}

// Blank parts are left out instead of being sent empty. For class c1, year y1, category " RTE ",
// included transport and hostel, and shown transport and mess, the result is
// class_id=c1&academic_year_id=y1&student_category=RTE&include=transport.
QString estimateQuery(const QString &classId, const QString &yearId, const QString &category, const QStringList &included,
                      const QStringList &shown) {
  QString q = u"class_id="_s + encodeComponent(classId);
  if (!yearId.isEmpty()) q += u"&academic_year_id="_s + encodeComponent(yearId);
  if (!category.trimmed().isEmpty()) q += u"&student_category="_s + encodeComponent(category.trimmed());
  QStringList sent;
  // a category whose chip is no longer on the form cannot be switched off, so it is not sent
  for (const QString &k : included)
    if (shown.contains(k)) sent << k;
  // The keys are joined first and encoded as one value, so the comma between them is encoded along
  // with the rest.
  if (!sent.isEmpty()) q += u"&include="_s + encodeComponent(sent.join(u','));
  return q;
}

// ---- the screen --------------------------------------------------------------------------------

FeeEstimatorScreen::FeeEstimatorScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"feeEstimatorScreen"_s);
  setRetry(QString(), RetryShape::none);
  setRefreshable(false);
  print_ = new PrintButton(u"Print for the parent"_s, [this] { print(); });
  print_->setObjectName(u"estimatePrint"_s);
  print_->hide();
  setHeader(new KvAppBar({.title = u"Fee Calculator"_s, .actions = {print_}}, this));
  auto *intro = new QWidget;
  auto *introBox = new QVBoxLayout(intro);
  introBox->setContentsMargins(16, 12, 16, 0);
  introBox->addWidget(plainLine(u"What a year costs for a class, from the school's fee structures, to share with a family."_s, intro));
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 8, 16, 24);
  auto *formHost = new KvCardLite(page);
  form_ = formHost->column();
  box->addWidget(formHost);
  auto *resultHost = new QWidget(page);
  result_ = new QVBoxLayout(resultHost);
  result_->setContentsMargins(0, 12, 0, 0);
  box->addWidget(resultHost);
  box->addStretch(1);
  // The two text fields are made once here and kept for the life of the screen; redrawForm places
  // them in the layout. What has been typed therefore survives each redraw.
  category_ = new QLineEdit(formHost);
  category_->setObjectName(u"studentCategory"_s);
  category_->setPlaceholderText(u"e.g. RTE, staff ward"_s);
  limitLength(category_, 60);
  connect(category_, &QLineEdit::returnPressed, this, [this] { estimateNow(); });
  child_ = new QLineEdit(formHost);
  child_->setObjectName(u"childName"_s);
  limitLength(child_, 120);
  // The child's name is not part of the query, so typing it only rewrites the heading in place and
  // asks for no new estimate. The heading exists only while a priced estimate is shown, hence the
  // check.
  connect(child_, &QLineEdit::textChanged, this, [this] {
    if (auto *t = findChild<QLabel *>(u"estimateTitle"_s)) t->setText(title());
  });
  setContent(listPageContent(this, intro, page, 960));
}

// Loads what the form needs, not the estimate. The result holds "year", null when no session is
// marked current, and "classes" in display order.
QCoro::Task<Json> FeeEstimatorScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("You are signed out.");
  Json year = nullptr;
  std::vector<Json> classes;
  try {
    const QString yearsPath = u"/api/erp/academic-years?limit=100"_s;
    const Json years = co_await client->get(yearsPath);
    for (const Json &y : ApiClient::items(years))
      if (academic::isTrueAt(y, "is_current")) {
        year = y;
        break;
      }
    if (year.is_object()) {
      const QString path = u"/api/erp/classes?limit=100&academic_year_id="_s + encodeComponent(fieldText(year, "id"));
      const Json rows = co_await client->get(path);
      for (const Json &c : ApiClient::items(rows)) classes.push_back(c);
    }
    // Reached when there is no current session, or when that session has no classes: the classes
    // are then asked for without a session filter. In the second case the year is still kept and
    // goes into the estimate query.
    if (classes.empty()) {
      const QString path = u"/api/erp/classes?limit=100"_s;
      const Json rows = co_await client->get(path);
      for (const Json &c : ApiClient::items(rows)) classes.push_back(c);
    }
  } catch (const ApiError &) {
    throw;
  } catch (const std::exception &) {
    throw std::runtime_error("Could not load the classes.");
  }
  Json out = Json::object();
  out["year"] = year;
  out["classes"] = Json(classesInOrder(classes));
  co_return out;
}

// Takes over the loaded data but leaves the chosen class alone, so after a further load with a
// class chosen, redrawResult puts a new estimate panel in place.
void FeeEstimatorScreen::present(const Json &data) {
  year_ = data["year"].is_object() ? std::optional<Json>(data["year"]) : std::nullopt;
  classes_.clear();
  for (const Json &c : listAt(data, "classes"))
    if (c.is_object()) classes_.push_back(c);
  redrawForm();
  redrawResult();
}

// Rebuilds the form from the present state: classes_, classId_, the chips offered by estimate_ and
// whether the panel is busy. It runs after each change to one of these, also while someone may be
// typing.
void FeeEstimatorScreen::redrawForm() {
  // the two text fields live across redraws: take them out of their labels before those go
  QWidget *host = form_->parentWidget();
  // Hiding and reparenting a field takes the keyboard focus from it, so the focused one is
  // remembered here and given back on the last line.
  QLineEdit *focused = category_->hasFocus() ? category_ : (child_->hasFocus() ? child_ : nullptr);
  for (QLineEdit *e : {category_, child_}) {
    e->hide();
    e->setParent(host);
  }
  clearLayout(form_);
  std::vector<Choice> choices;
  for (const Json &c : classes_) choices.push_back({fieldText(c, "id"), fieldText(c, "name")});
  auto *klass = new KvPicker({.label = u"Class"_s,
                              .value = classId_.isEmpty() ? std::nullopt : std::optional<QString>(classId_),
                              .choices = choices,
                              .onChanged = [this](QString id) { chooseClass(id); },
                              .hint = u"Choose a class…"_s,
                              .labelAbove = true},
                             host);
  klass->setObjectName(u"estimateClass"_s);
  form_->addWidget(klass);
  form_->addWidget(new FieldLabel(u"Student category"_s, category_, host));
  category_->show();
  form_->addWidget(plainLine(u"Leave blank for general"_s, host, Kv::muted, 11));
  form_->addWidget(new FieldLabel(u"Child's name (for the printout)"_s, child_, host));
  child_->show();
  // Chips exist only once an estimate has named its optional groups; before the first reply for a
  // class there are none.
  const QStringList offered = estimate_ ? offeredCategories(*estimate_) : QStringList();
  if (!offered.isEmpty()) {
    form_->addWidget(plainLine(u"Add"_s, host, Kv::secondary, 12, 600));
    auto *chips = new QWidget(host);
    auto *flow = new FlowLayout(chips, 6);
    for (const QString &key : offered) {
      auto *chip = new QPushButton(feeCategoryLabel(key), chips);
      chip->setObjectName(u"categoryChip_"_s + key);
      chip->setProperty("kind", u"chip"_s);
      chip->setCheckable(true);
      // The state is set before toggled is connected. The other way round, drawing a switched-on
      // chip would call setCategoryIncluded, which starts another estimate and another redraw.
      chip->setChecked(included_.contains(key));
      connect(chip, &QPushButton::toggled, this, [this, key](bool on) { setCategoryIncluded(key, on); });
      flow->addWidget(chip);
    }
    form_->addWidget(chips);
  }
  if (!classId_.isEmpty()) {
    auto *update = new QPushButton(u"Update estimate"_s, host);
    update->setObjectName(u"updateEstimate"_s);
    update->setProperty("kind", u"outlined"_s);
    // Held back while an estimate is loading; the redraw on loaded or failed is what evaluates
    // this again.
    update->setEnabled(!(panel_ && panel_->busy()));
    connect(update, &QPushButton::clicked, this, [this] { estimateNow(); });
    form_->addWidget(update);
  }
  if (focused) focused->setFocus();
}

// Starts over for the new class. The order matters: redrawResult has to create the panel before
// estimateNow, which does nothing without one. As estimate_ is already empty, the first query for
// a class carries no include part.
void FeeEstimatorScreen::chooseClass(const QString &id) {
  classId_ = id;
  estimate_.reset();
  // the chips go with the estimate; what they had switched on goes with them
  included_.clear();
  syncPrint();
  redrawResult();
  redrawForm();
  estimateNow();
}

void FeeEstimatorScreen::setCategoryIncluded(const QString &key, bool on) {
  // Removing the key first keeps it from appearing twice in the list when it is switched on again.
  included_.removeAll(key);
  if (on) included_ << key;
  estimateNow();
}

// Replaces the result area: a hint while no class is chosen, otherwise a new panel. Without a
// class panel_ stays null, and redrawForm and estimateNow both test for that.
void FeeEstimatorScreen::redrawResult() {
  if (panel_) {
    result_->removeWidget(panel_);
    panel_->deleteLater();
    panel_ = nullptr;
  }
  clearLayout(result_);
  QWidget *host = result_->parentWidget();
  if (classId_.isEmpty()) {
    QLabel *l = plainLine(u"Choose a class to see its fees."_s, host, Kv::muted, 13);
    l->setObjectName(u"chooseClass"_s);
    result_->addWidget(l);
    return;
  }
  // The panel reads the form's fields when its fetch runs, so a retry uses what the form holds at
  // that moment.
  panel_ = new LoadingPanel([this] { return fetchEstimate(); },
                            [this](LoadingPanel &panel, const Json &data) { presentEstimate(panel, data); }, host);
  panel_->setObjectName(u"estimatePanel"_s);
  panel_->setRetry(u"Try again"_s);
  panel_->setFailureText([](const QString &m) { return m; });
  // Both outcomes redraw the form, since the chips depend on estimate_ and the update button on
  // busy().
  connect(panel_, &LoadingScreen::loaded, this, [this] { redrawForm(); });
  connect(panel_, &LoadingScreen::failed, this, [this] { redrawForm(); });
  result_->addWidget(panel_);
}

// The common way to a new estimate for the Return key, the chips, the button and a new class. The
// redraw after reload lets the update button follow the panel's busy state.
void FeeEstimatorScreen::estimateNow() {
  if (classId_.isEmpty() || !panel_) return;
  panel_->reload();
  redrawForm();
}

QCoro::Task<Json> FeeEstimatorScreen::fetchEstimate() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("You are signed out.");
  // The groups offered by the previous estimate serve as the list of chips on the form. estimate_
  // is kept during a reload of the same class, so a chip just switched on is still found there and
  // sent.
  const QString query = estimateQuery(classId_, year_ ? fieldText(*year_, "id") : QString(), category_->text(), included_,
                                      estimate_ ? offeredCategories(*estimate_) : QStringList());
  const QString path = u"/api/payments/fee-estimate?"_s + query;
  const QString failed = u"Could not work out the estimate."_s;
  Json reply = co_await officeRead(*client, path, failed);
  co_return reply;
}

// Empty when no loaded class has the chosen id; presentEstimate has its own wording for that case.
QString FeeEstimatorScreen::className() const {
  for (const Json &c : classes_)
    if (fieldText(c, "id") == classId_) return fieldText(c, "name");
  return {};
}

// Composes a line such as "Hill School · fees for Class 5, session 2025-26 · Asha", leaving out
// the session or the child when there is none. It serves as the heading on screen and under the
// title in print.
QString FeeEstimatorScreen::title() const {
  QString school;
  AppScope *app = AppScope::of(this);
  if (app && app->session && app->session->membership()) school = app->session->membership()->schoolName;
  QString out = school + u" · fees for "_s + className();
  if (year_) out += u", session "_s + fieldText(*year_, "name");
  if (const QString child = child_->text().trimmed(); !child.isEmpty()) out += u" · "_s + child;
  return out;
}

// Printing is offered only for an estimate that has fee structures. To be called whenever
// estimate_ is set or cleared.
void FeeEstimatorScreen::syncPrint() { print_->setVisible(estimate_ && academic::isTrueAt(*estimate_, "has_structures")); }

// One fee as a row: name, tag, frequency and note on the left, the year's amount on the right. An
// empty tag or note takes no space.
QWidget *FeeEstimatorScreen::priceRow(const QString &name, const QString &often, const QString &each, const QString &year,
                                      const QString &tag, const QString &note) {
  auto *w = new QWidget;
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 4, 0, 4);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *top = new QHBoxLayout;
  top->setSpacing(6);
  top->addWidget(plainLine(name, w, Kv::ink, 14, 600), 0);
  if (!tag.isEmpty()) top->addWidget(new KvChip(tag, KvTone::brand, w));
  top->addStretch(1);
  texts->addLayout(top);
  texts->addWidget(plainLine(often + u" · "_s + each + u" each time"_s, w, Kv::secondary, 12));
  if (!note.isEmpty()) texts->addWidget(plainLine(note, w, Kv::muted, 11));
  row->addLayout(texts, 1);
  QLabel *total = plainLine(year, w, Kv::ink, 14, 700);
  // Without wrapping the amount stays in one piece while the texts beside it take the remaining
  // width.
  total->setWordWrap(false);
  row->addWidget(total, 0, Qt::AlignTop);
  return w;
}

void FeeEstimatorScreen::presentEstimate(LoadingPanel &panel, const Json &e) {
  // Stored before anything is drawn, because syncPrint and the form's next redraw read the member
  // and not the argument.
  estimate_ = e;
  syncPrint();
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  // With no fee structure, the page is only a message on where to set the fees, and the print
  // button has just been hidden by syncPrint.
  if (!academic::isTrueAt(e, "has_structures")) {
    const QString name = className().isEmpty() ? u"this class"_s : className();
    QLabel *l = plainLine(u"No fee structure is set for "_s + name +
                              u" yet. Set the fees in Fees > Fee Structure & Concessions and the estimate appears here."_s,
                          page);
    l->setObjectName(u"noStructure"_s);
    col->addWidget(new KvCard(l));
    panel.setContent(page);
    return;
  }
  auto *body = new QWidget;
  auto *box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(4);
  QLabel *heading = plainLine(title(), body, Kv::ink, 15, 700);
  heading->setObjectName(u"estimateTitle"_s);
  box->addWidget(heading);
  for (const Json &l : includedLines(e)) {
    QString tag;
    if (academic::isTrueAt(l, "optional")) {
      tag = feeCategoryLabel(fieldText(l, "category"));
      // A category "transport" gives the tag "Transport". One that is missing from the table, say
      // "labs", comes back from feeCategoryLabel unchanged, and "Optional" is shown in place of
      // the raw key.
      if (fieldText(l, "category").isEmpty() || tag == fieldText(l, "category")) tag = u"Optional"_s;
    }
    QStringList note;
    // The amount on the right already contains the tax, so the note says how much of it is tax:
    // annual 1000 and tax 180 show 1180 with "includes 180 tax", each formatted by money().
    if (numAt(l, "tax") > 0) note << u"includes "_s + money(numAt(l, "tax")) + u" tax"_s;
    if (const QString parts = feeInstalments(l); !parts.isEmpty()) note << parts;
    box->addWidget(priceRow(fieldText(l, "component"), feeOften(l), eachTime(l), yearTotal(l), tag, note.join(u" · "_s)));
  }
  // The admission fee is a figure of its own in the reply, not one of its lines. It is paid once,
  // so the same amount stands for each time and for the year.
  if (const double fee = numAt(e, "admission_fee"); fee > 0)
    box->addWidget(priceRow(u"Admission fee"_s, u"Once, on admission"_s, money(fee), money(fee)));
  auto *rule = new QFrame(body);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color:#E3E8F2;"_s);
  box->addWidget(rule);
  const auto sumLine = [&](const QString &left, const QString &right, double size, const QString &name) {
    auto *row = new QHBoxLayout;
    row->addWidget(plainLine(left, body, Kv::ink, size, 700), 1);
    QLabel *r = plainLine(right, body, Kv::ink, size, 700);
    r->setWordWrap(false);
    r->setObjectName(name);
    row->addWidget(r);
    box->addLayout(row);
  };
  // The totals are taken from the reply and not added up from the rows above.
  sumLine(u"First year"_s, money(numAt(e, "first_year_total")), 16, u"firstYear"_s);
  if (const double m = numAt(e, "monthly_total"); m > 0) sumLine(u"Of which, paid monthly"_s, money(m) + u" a month"_s, 13, u"monthly"_s);
  if (const QStringList before = feeBefore(e); !before.isEmpty()) {
    auto *tint = new QFrame(body);
    tint->setObjectName(u"beforeAdmission"_s);
    tint->setStyleSheet(u"#beforeAdmission{background:#F3F6FB; border-radius:10px;}"_s);
    auto *tb = new QVBoxLayout(tint);
    tb->addWidget(plainLine(u"Before admission"_s, tint, Kv::ink, 13, 700));
    for (const QString &b : before) tb->addWidget(plainLine(b, tint, Kv::secondary, 12));
    // The sum only decides whether the note below is shown. With nothing but a seat confirmation
    // it stays 0 and the note is left out, since that money is taken off the admission fee and the
    // note would not fit it.
    double sum = 0;
    for (const Json &b : listAt(e, "before_admission")) sum += numAt(b, "amount");
    if (sum > 0)
      tb->addWidget(plainLine(u"Paid when the form is bought and on registration; not part of the first-year total."_s, tint, Kv::muted, 11));
    box->addWidget(tint);
  }
  box->addWidget(infoLine(kFootnote, body));
  col->addWidget(new KvCard(body));
  panel.setContent(page);
}

// Lays out the stored estimate as a table with the same rows and wording helpers as the screen,
// without asking the server again.
QCoro::Task<void> FeeEstimatorScreen::print() {
  if (!estimate_) co_return;
  const Json e = *estimate_;
  std::vector<std::vector<PdfValue>> rows;
  for (const Json &l : includedLines(e)) {
    QString fee = fieldText(l, "component");
    if (numAt(l, "tax") > 0) fee += u" (includes "_s + money(numAt(l, "tax")) + u" tax)"_s;
    QString often = feeOften(l);
    // The table has no place for a note, so the instalments go on a second line in the "How often"
    // cell, and the tax is put after the fee's name.
    if (const QString parts = feeInstalments(l); !parts.isEmpty()) often += u'\n' + parts;
    rows.push_back({fee, often, eachTime(l), yearTotal(l)});
  }
  if (const double fee = numAt(e, "admission_fee"); fee > 0)
    rows.push_back({u"Admission fee"_s, u"Once, on admission"_s, money(fee), money(fee)});
  // The total is the last row of the table; the two empty cells keep its amount under "For the
  // year".
  rows.push_back({u"First year"_s, QString(), QString(), money(numAt(e, "first_year_total"))});
  PdfSection section;
  // title() is worked out at this moment, so the printout carries the child's name as it is now
  // typed.
  section.push_back(pdfTitle(u"Fee Estimate"_s, title()));
  section.push_back(pdfTable({u"Fee"_s, u"How often"_s, u"Each time"_s, u"For the year"_s}, rows, {2, 3}));
  if (const double m = numAt(e, "monthly_total"); m > 0) section.push_back(pdfText(u"Of which, paid monthly: "_s + money(m) + u" a month"_s));
  if (const QStringList before = feeBefore(e); !before.isEmpty()) {
    section.push_back(pdfText(u"Before admission"_s, true));
    for (const QString &b : before) section.push_back(pdfText(b, false, 9.5));
  }
  section.push_back(pdfText(kFootnote, false, 8.5));
  std::vector<PdfSection> pages{std::move(section)};
  const QString job = u"Fee estimate "_s + className();
  co_await printPages(this, sessionClientOf(this), job, std::move(pages));
}

} // namespace kavrel::admissions_records
