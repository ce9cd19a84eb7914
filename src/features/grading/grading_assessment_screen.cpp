/*
 * Shows a school's grading setup as one editable document and writes it back to the settings
 * service. fetch reads the document, present normalises it into doc_ and takes the snapshot
 * saved_, and from then on each edit changes doc_ and calls redraw. Unsaved work is found by
 * comparing a fresh snapshot of doc_ with saved_, which guards both reloading and going back.
 * Dialogs and network calls are coroutines, so a QPointer is checked after an await before members
 * are used again. save sends a copy of the document first and then syncs the grade scheme from
 * that same copy.
 */
#include "features/grading/grading_assessment_screen.h"

#include "core/net/api_client.h"
#include "core/records/settings_document.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/grading/grading_config.h"
#include "features/grading/grading_dialogs.h"
#include "features/grading/grading_sync.h"
#include "features/setup/setup_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace kavrel::grading {

namespace {

// fetch reads this path and save rewrites it, so both must go on using the same constant.
const QString kPath = u"/api/erp/settings/grading_config"_s;

// Turns a caught exception into text for the user. It takes an exception_ptr so a catch (...)
// block in a coroutine can store the text and go on after the handler. The pointer must not be
// null, as rethrowing a null one is undefined.
QString errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return setup::failureText(x);
  } catch (...) {
    return u"Something went wrong."_s;
  }
}

// Made outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
std::function<Json(Json)> mergerOf(Json edited) {
  // The edits are captured by value, so the merger stays valid while the save is suspended. The
  // server's document arrives as the argument at merge time, and is combined with the edits
  // instead of simply being replaced by them.
  return [edited](Json server) { return mergeGradingDoc(server, edited); };
}

// Asked by both fetch and leave. True means the edits may be dropped; the function itself changes
// nothing, so acting on the answer is up to the caller.
QCoro::Task<bool> confirmDiscard(QWidget *context) {
  return confirmDialog(context, {.title = u"Discard unsaved changes?"_s,
                                 .text = u"Your grading changes have not been saved."_s,
                                 .confirm = u"Discard"_s,
                                 .danger = true,
                                 .cancel = u"Keep editing"_s});
}

// Empties a column by taking its first item until takeAt returns null. Just the widgets placed
// directly in the box are removed: a nested layout's widgets would stay behind, so the columns
// passed here hold widgets added with addWidget and no inner layouts.
void clear(QVBoxLayout *box) {
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // out of the tree at once, so a redraw never finds the old rows
      w->hide();
      w->setParent(nullptr);
      // Deletion waits for the event loop because the button whose click led to this redraw may
      // sit in the row being removed. Deleting it at once would destroy the sender while its
      // signal is still being delivered.
      w->deleteLater();
    }
    // takeAt hands the item over to the caller, so it must be deleted here. Deleting a widget's
    // layout item does not delete the widget, which is why the two are released separately.
    delete item;
  }
}

QLabel *line(const QString &text, Argb color = Kv::secondary, double size = 13, int weight = 400) {
  auto *l = plainLabel(text);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

// A card with a title and a column its caller fills; `box` receives that column.
QWidget *card(const QString &title, QVBoxLayout **box, const QString &name) {
  // The new layout is owned by body, so the pointer passed back through box is for filling the
  // card and must not be deleted by the caller.
  auto *body = new QWidget;
  *box = new QVBoxLayout(body);
  (*box)->setContentsMargins(0, 0, 0, 0);
  (*box)->setSpacing(8);
  auto *c = new KvCard(body, title);
  c->setObjectName(name);
  return c;
}

// The explaining line of a list card beside its add button.
QWidget *cardHead(const QString &text, QPushButton *button) {
  auto *row = new QWidget;
  auto *h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(line(text), 1);
  h->addWidget(button, 0, Qt::AlignTop);
  return row;
}

// The "kind" property is what the style can select on, and the name is how the widget can be
// found. The button is also the connection's context object, so the handler goes away together
// with the button.
QPushButton *button(const QString &name, const QString &label, const QString &kind, std::function<void()> onClick) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", kind);
  b->setAccessibleName(label);
  QObject::connect(b, &QPushButton::clicked, b, std::move(onClick));
  return b;
}

QToolButton *iconButton(const QString &name, const QString &icon, const QString &tip, const QString &spoken,
                        std::function<void()> onClick) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::secondary)));
  b->setIconSize({18, 18});
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(spoken);
  b->setAutoRaise(true);
  // A tool button takes focus by Tab alone by default; this lets a click focus it as well.
  b->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(b, &QToolButton::clicked, b, std::move(onClick));
  return b;
}

// The chip shows the present state, and clicking it runs the handler that flips it. It does not
// change its own text: the redraw after the flip builds a new chip.
QPushButton *statusChip(bool active, const QString &owner, std::function<void()> onClick) {
  auto *b = button(u"status"_s, active ? u"Active"_s : u"Inactive"_s, u"chip"_s, std::move(onClick));
  // Replaces the name set by button(), which would read just "Active" in every row. With the owner
  // in front, a row titled A1 is announced as "A1: Active".
  b->setAccessibleName(owner + u": "_s + (active ? u"Active"_s : u"Inactive"_s));
  b->setToolTip(u"Switch on or off"_s);
  b->setStyleSheet(u"QPushButton { border: none; border-radius: 11px; padding: 3px 10px; background: %1; color: %2; "
                   "font-weight: 600; } QPushButton:focus { border: 1px solid %3; }"_s
                       .arg(kvCss(active ? Kv::okFill : Kv::neutralFill), kvCss(active ? Kv::okText : Kv::muted),
                            kvCss(Kv::brand)));
  return b;
}

// redraw fills this by position, so the order toggle, edit, remove matters. Swapping two members
// would still compile, as they share one type, but would wire the icons to the wrong actions.
struct RowHandlers {
  std::function<void()> toggle, edit, remove;
};

// Builds one row for grades, assessments and class rules alike. The handlers are taken by value
// and moved into the three buttons, so the row keeps no copy of them.
QWidget *listRow(const QString &title, const QString &detail, bool active, const QString &name, RowHandlers on) {
  auto *row = new QWidget;
  row->setObjectName(name);
  row->setAccessibleName(title + u", "_s + detail);
  auto *h = new QHBoxLayout(row);
  h->setContentsMargins(0, 4, 0, 4);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *t = line(title, Kv::ink, 14, 700);
  t->setObjectName(u"rowTitle"_s);
  auto *d = line(detail, Kv::secondary, 12.5);
  d->setObjectName(u"rowDetail"_s);
  texts->addWidget(t);
  texts->addWidget(d);
  h->addLayout(texts, 1);
  h->addWidget(statusChip(active, title, std::move(on.toggle)), 0, Qt::AlignVCenter);
  h->addWidget(iconButton(u"edit"_s, u"edit"_s, u"Edit"_s, u"Edit "_s + title, std::move(on.edit)));
  h->addWidget(iconButton(u"delete"_s, kvIconKey(KvIcon::trash), u"Delete"_s, u"Delete "_s + title, std::move(on.remove)));
  return row;
}

QWidget *alertRow(KvIcon icon, Argb color, const QString &title, const QString &detail) {
  auto *row = new QWidget;
  row->setObjectName(u"alert"_s);
  row->setAccessibleName(title + u": "_s + detail);
  auto *h = new QHBoxLayout(row);
  h->setContentsMargins(0, 2, 0, 2);
  auto *glyph = new QLabel;
  glyph->setPixmap(kvPixmap(icon, color, 20, row->devicePixelRatioF()));
  glyph->setFixedSize(22, 22);
  h->addWidget(glyph, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto *t = line(title, Kv::ink, 13.5, 700);
  t->setObjectName(u"alertTitle"_s);
  auto *d = line(detail, Kv::secondary, 12.5);
  d->setObjectName(u"alertDetail"_s);
  texts->addWidget(t);
  texts->addWidget(d);
  h->addLayout(texts, 1);
  return row;
}

QString withPercent(const Json &promotion, const char *key) {
  return fieldText(promotion, key) + u"%"_s;
}

} // namespace

GradingAssessmentScreen::GradingAssessmentScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"gradingAssessmentScreen"_s);
  refreshButton()->show();
  more_ = new QToolButton(this);
  more_->setObjectName(u"more"_s);
  more_->setIcon(kvKeyIcon(u"more"_s, kvColor(Kv::ink)));
  more_->setIconSize({22, 22});
  more_->setToolTip(u"More"_s);
  more_->setAccessibleName(u"More"_s);
  more_->setAutoRaise(true);
  more_->setPopupMode(QToolButton::InstantPopup);
  more_->setStyleSheet(u"QToolButton { border: none; border-radius: 20px; padding: 6px; } QToolButton::menu-indicator { image: none; }"_s);
  auto *menu = new QMenu(more_);
  // One list of actions serves both the menu here and the Quick Actions card below, which picks
  // its handler by position. A negative index tells the edit methods to add a new row.
  const std::pair<QString, std::function<void()>> items[] = {
      {u"Add Grade"_s, [this] { editGrade(-1); }},
      {u"Add Assessment Type"_s, [this] { editAssessment(-1); }},
      {u"Map to Class"_s, [this] { editRule(-1); }},
      {u"Preview Report Card"_s, [this] { previewReport(); }},
      {u"Import Grading Setup"_s, [this] { importBands(); }},
      {u"Export Setup"_s, [this] { exportSetup(); }}};
  // connect stores its own copy of the function, so the handlers outlive this local array. The
  // same holds for the Quick Actions buttons.
  for (const auto &[label, run] : items) connect(menu->addAction(label), &QAction::triggered, this, run);
  more_->setMenu(menu);
  // Hidden until present has a document, since the actions behind it have nothing to work on
  // before that.
  more_->hide();
  setHeader(new KvAppBar({.title = u"Grading & Assessment"_s, .actions = {more_, refreshButton()}}, this));

  auto *content = new QStackedWidget;
  // Page 0 is the waiting page and page 1 the settings, in the order they are added below; present
  // switches to 1 by number.
  states_ = content;
  auto *waiting = new QWidget;
  auto *waitBox = new QVBoxLayout(waiting);
  auto *spinner = new QProgressBar(waiting);
  spinner->setObjectName(u"firstLoad"_s);
  // An equal minimum and maximum puts the bar in its busy state, without a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(160, 4);
  spinner->setAccessibleName(u"Loading the grading setup"_s);
  waitBox->addStretch(1);
  waitBox->addWidget(spinner, 0, Qt::AlignCenter);
  waitBox->addStretch(1);
  content->addWidget(waiting);

  auto *shown = new QWidget;
  auto *column = new QVBoxLayout(shown);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 14, 16, 16);
  box->setSpacing(4);
  box->addWidget(line(u"Configure grade scales, assessment weightage, promotion rules, and report card settings."_s));
  auto *kpiHost = new QWidget;
  kpis_ = new QVBoxLayout(kpiHost);
  kpis_->setContentsMargins(0, 8, 0, 8);
  box->addWidget(kpiHost);
  box->addWidget(card(u"Validation Alerts"_s, &alerts_, u"alertsCard"_s));

  QVBoxLayout *gradeCard = nullptr, *assessCard = nullptr, *ruleCard = nullptr, *promoCard = nullptr,
              *resultCard = nullptr, *reportCard = nullptr, *quickCard = nullptr, *tipsCard = nullptr;
  box->addWidget(card(u"Grade Scale"_s, &gradeCard, u"gradesCard"_s));
  gradeCard->addWidget(cardHead(u"Map percentage bands to grades, GPA points, and remarks."_s,
                                button(u"addGrade"_s, u"Add Grade"_s, u"tonal"_s, [this] { editGrade(-1); })));
  // The rows get a column of their own inside the card, so that clear(grades_) removes the rows
  // and leaves the explaining line and the add button in place. The other list cards are built the
  // same way.
  grades_ = new QVBoxLayout;
  gradeCard->addLayout(grades_);
  box->addWidget(card(u"Assessment Types & Weightage"_s, &assessCard, u"assessmentsCard"_s));
  assessCard->addWidget(cardHead(u"How each assessment contributes to the final result. Total must equal 100%."_s,
                                 button(u"addAssessment"_s, u"Add"_s, u"tonal"_s, [this] { editAssessment(-1); })));
  assessments_ = new QVBoxLayout;
  assessCard->addLayout(assessments_);
  box->addWidget(card(u"Class-wise Grading Rules"_s, &ruleCard, u"rulesCard"_s));
  ruleCard->addWidget(cardHead(u"Define grading, assessment patterns, and promotion rules by class group."_s,
                               button(u"addRule"_s, u"Map to Class"_s, u"tonal"_s, [this] { editRule(-1); })));
  rules_ = new QVBoxLayout;
  ruleCard->addLayout(rules_);
  box->addWidget(card(u"Promotion Rules"_s, &promoCard, u"promotionCard"_s));
  promoCard->addWidget(line(u"Set criteria for student promotion to the next grade."_s));
  promotion_ = new QVBoxLayout;
  promoCard->addLayout(promotion_);
  box->addWidget(card(u"Result Calculation Settings"_s, &resultCard, u"resultCard"_s));
  resultCard->addWidget(line(u"Choose how results are calculated and what to include."_s));
  results_ = new QVBoxLayout;
  resultCard->addLayout(results_);
  box->addWidget(card(u"Report Card Display Settings"_s, &reportCard, u"reportCard"_s));
  reportCard->addWidget(line(u"Select what information appears on the report card."_s));
  reports_ = new QVBoxLayout;
  reportCard->addLayout(reports_);
  box->addWidget(card(u"Quick Actions"_s, &quickCard, u"quickCard"_s));
  const std::pair<KvIcon, QString> quick[] = {{KvIcon::plus, u"Add Grade"_s},         {KvIcon::plus, u"Add Assessment Type"_s},
                                              {KvIcon::layers, u"Map to Class"_s},    {KvIcon::eye, u"Preview Report Card"_s},
                                              {KvIcon::upload, u"Import Grading Setup"_s}, {KvIcon::document, u"Export Setup"_s}};
  // quick[i] supplies the icon and label and items[i] the action, so both arrays must keep the
  // same length and order. Inserting an entry in one alone would make buttons run the wrong
  // action.
  for (size_t i = 0; i < std::size(quick); ++i) {
    auto *b = new QPushButton(kvIcon(quick[i].first, Kv::brand), quick[i].second);
    b->setObjectName(u"quick:"_s + quick[i].second);
    b->setAccessibleName(quick[i].second);
    b->setProperty("kind", u"text"_s);
    b->setStyleSheet(u"QPushButton { text-align: left; padding: 8px 4px; }"_s);
    connect(b, &QPushButton::clicked, this, items[i].second);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(b, 1);
    auto *chev = new QLabel;
    chev->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 16, devicePixelRatioF()));
    h->addWidget(chev);
    quickCard->addWidget(row);
  }
  box->addWidget(card(u"Tips"_s, &tipsCard, u"tipsCard"_s));
  tipsCard->addWidget(line(u"This configuration affects exams, report cards, promotion, student grades, and what parents & "
                           "students see on their portal. Review carefully before saving changes."_s));
  box->addStretch(1);
  column->addWidget(readableScroll(page, 960), 1);

  bottom_ = new QWidget;
  bottom_->setObjectName(u"saveBar"_s);
  auto *bar = new QHBoxLayout(bottom_);
  bar->setContentsMargins(16, 8, 16, 10);
  saveButton_ = new QPushButton(kvKeyIcon(u"check"_s, kvColor(Kv::white)), u"Save Changes"_s);
  saveButton_->setObjectName(u"save"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  saveButton_->setAccessibleName(u"Save Changes"_s);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  bar->addWidget(saveButton_, 1);
  column->addWidget(bottom_);
  content->addWidget(shown);
  setContent(content);
}

// Compares content instead of keeping a flag, so changing a value and then changing it back does
// not count as unsaved. Before the first load there is no document and the answer is false.
bool GradingAssessmentScreen::dirty() const { return doc_ && gradingSnapshot(*doc_) != saved_; }

// Dereferences doc_ without a check, so callers test doc_ first. The reference points into the
// document and must not be held across an await, where a reload could replace it.
Json &GradingAssessmentScreen::section(const char *key) { return (*doc_)[key]; }

QString GradingAssessmentScreen::failureText(const QString &message) const {
  return u"Could not load the grading setup.\n"_s + message;
}

// Returns {"value": document} after a successful read, or {"kept": true} when the document on show
// should stay. present tells the two apart by the "kept" key.
QCoro::Task<Json> GradingAssessmentScreen::fetch() {
  ApiClient *client = setup::sessionClient(this);
  if (!client) throw std::runtime_error("Sign in to see the grading setup.");
  QPointer<GradingAssessmentScreen> self(this);
  // The question comes before the request, so refusing it costs no network call. Accepting does
  // not drop the edits yet: they are replaced in present, once a new document has arrived.
  if (doc_ && dirty()) {
    const bool discard = co_await confirmDiscard(this);
    if (!self || !discard) co_return Json{{"kept", true}};
  }
  // Noted before the read starts, so the handler below need not touch the screen, which may be
  // gone by then. With no document on show the error is passed on; otherwise the reload ends as
  // "kept".
  const bool onShow = doc_.has_value();
  auto read = readSettingsDocument(client->fresh(), kPath); // outside the try: g++ 12 and co_await temporaries
  Json value;
  try {
    value = co_await std::move(read);
  } catch (...) {
    // a failed reload leaves the document and its edits on show
    if (!onShow) throw;
    co_return Json{{"kept", true}};
  }
  co_return Json{{"value", value}};
}

void GradingAssessmentScreen::present(const Json &data) {
  // A kept document means no rebuild, so the fields, the edits and the saved_ snapshot all stay as
  // they are.
  if (data.contains("kept") && doc_) return;
  const Json value = data.value("value", Json::object());
  // A null, a non-object or an empty object is passed on as nullopt, leaving it to
  // normaliseGradingDoc to supply the document for a school that has nothing stored.
  doc_ = normaliseGradingDoc(value.is_object() && !value.empty() ? std::optional<Json>(value) : std::nullopt);
  // Taken after normalising, so whatever normalising filled in or changed does not make a freshly
  // loaded screen look edited.
  saved_ = gradingSnapshot(*doc_);
  ++generation_;
  states_->setCurrentIndex(1);
  more_->show();
  // The inputs are built here, once per loaded document, and not in redraw. The tiles and lists
  // follow from redraw, which needs doc_ to be set already.
  buildSettings();
  redraw();
  showSaving();
}

// Derives the button from saving_ alone, so callers change the flag first and then call this. The
// button stays enabled when there is nothing unsaved.
void GradingAssessmentScreen::showSaving() {
  saveButton_->setEnabled(!saving_);
  saveButton_->setText(saving_ ? u"Saving\u2026"_s : u"Save Changes"_s);
}

// Rebuilds the tiles, alerts and three lists from doc_ after every edit. It must leave the
// promotion, result and report columns alone: their inputs call it while the user types, and
// clearing them would destroy the field in use.
void GradingAssessmentScreen::redraw() {
  if (!doc_) return;
  // The sections are read through a const reference, which cannot create an absent key, so
  // "promotion", "grades", "assessments" and "classRules" must already be in the document.
  const Json &doc = *doc_;
  clear(kpis_);
  const double total = weightTotal(doc);
  const Json &promotion = doc["promotion"];
  auto *tiles = new KpiRow({new KpiTile(u"Grade Bands"_s, QString::number(doc["grades"].size()), KvIcon::layers),
                            new KpiTile(u"Assessment Types"_s, QString::number(doc["assessments"].size()), KvIcon::document),
                            new KpiTile(u"Weightage Total"_s, fmtNum(Json(total)) + u"%"_s, KvIcon::award,
                                        total == 100 ? Kv::okText : Kv::danger),
                            new KpiTile(u"Passing Marks"_s, withPercent(promotion, "subjectPass"), KvIcon::checkCircle),
                            new KpiTile(u"Class Rules"_s, QString::number(doc["classRules"].size()), KvIcon::graduationCap)});
  tiles->setObjectName(u"kpis"_s);
  kpis_->addWidget(tiles);

  clear(alerts_);
  for (const GradingAlert &a : gradingAlerts(doc))
    alerts_->addWidget(alertRow(a.passes ? KvIcon::checkCircle : KvIcon::warning, a.passes ? Kv::okText : Kv::warnText,
                                a.title, a.detail));
  // Added after the computed alerts whatever they say, so the card is never empty.
  alerts_->addWidget(alertRow(KvIcon::bell, Kv::brand, u"Review settings before saving"_s, u"Ensure configuration is accurate"_s));

  clear(grades_);
  const Json &grades = doc["grades"];
  if (grades.empty()) grades_->addWidget(line(u"No grade bands."_s, Kv::muted));
  for (int i = 0; i < int(grades.size()); ++i) {
    const Json &r = grades[size_t(i)];
    // A band from 91 to 100 with GPA 10 and the remark "Outstanding" reads "91–100% · GPA 10 ·
    // Outstanding".
    const QString detail = fmtNum(r.value("from", Json())) + u"\u2013"_s + fmtNum(r.value("to", Json())) + u"% \u00b7 GPA "_s +
                           fmtNum(r.value("gpa", Json())) + u" \u00b7 "_s + fieldText(r, "remark");
    // The handlers hold the row's position, not its id. That works because adding or removing a
    // row is followed by redraw, which makes new rows with fresh positions; a list change without
    // a redraw would leave buttons pointing at the wrong row.
    grades_->addWidget(listRow(fieldText(r, "grade"), detail, rowActive(r), u"gradeRow"_s,
                               {[this, i] { toggleRow("grades", i); }, [this, i] { editGrade(i); },
                                [this, i] { removeRow("grades", i); }}));
  }

  clear(assessments_);
  const Json &assessments = doc["assessments"];
  if (assessments.empty()) assessments_->addWidget(line(u"No assessment types."_s, Kv::muted));
  for (int i = 0; i < int(assessments.size()); ++i) {
    const Json &r = assessments[size_t(i)];
    const QString detail = fieldText(r, "category") + u" \u00b7 "_s + fmtNum(r.value("weightage", Json())) + u"% \u00b7 Max "_s +
                           fmtNum(r.value("maxMarks", Json()));
    assessments_->addWidget(listRow(fieldText(r, "name"), detail, rowActive(r), u"assessmentRow"_s,
                                    {[this, i] { toggleRow("assessments", i); }, [this, i] { editAssessment(i); },
                                     [this, i] { removeRow("assessments", i); }}));
  }
  // The total lives in the same column as the rows and is added last, so clear(assessments_)
  // removes it with them and it is shown even when the list is empty.
  auto *totalRow = new QWidget;
  auto *th = new QHBoxLayout(totalRow);
  th->setContentsMargins(0, 6, 0, 0);
  auto *sum = line(fmtNum(Json(total)) + u"% Total"_s, total == 100 ? Kv::ink : Kv::danger, 13.5, 700);
  sum->setObjectName(u"weightTotal"_s);
  sum->setWordWrap(false);
  th->addWidget(sum);
  auto *barLine = new QProgressBar;
  barLine->setObjectName(u"weightBar"_s);
  barLine->setRange(0, 100);
  // Clamped because a progress bar ignores a value outside its range. A total of 130 fills the bar
  // to 100 while the label still says 130%, and both turn to the danger colour because the total
  // is not exactly 100.
  barLine->setValue(int(std::clamp(total, 0.0, 100.0)));
  barLine->setTextVisible(false);
  barLine->setFixedHeight(8);
  barLine->setAccessibleName(u"Weightage total"_s);
  barLine->setStyleSheet(u"QProgressBar { border: none; border-radius: 4px; background: %1; } "
                         "QProgressBar::chunk { border-radius: 4px; background: %2; }"_s
                             .arg(kvCss(Kv::neutralFill), kvCss(total == 100 ? Kv::brand : Kv::danger)));
  th->addWidget(barLine, 1);
  assessments_->addWidget(totalRow);

  clear(rules_);
  const Json &rules = doc["classRules"];
  if (rules.empty()) rules_->addWidget(line(u"No class-wise rules."_s, Kv::muted));
  for (int i = 0; i < int(rules.size()); ++i) {
    const Json &r = rules[size_t(i)];
    const QString detail = fieldText(r, "format") + u" \u00b7 Passing "_s + fmtNum(r.value("passing", Json())) + u"% \u00b7 "_s +
                           fieldText(r, "pattern") + u" \u00b7 "_s + fieldText(r, "promotion");
    rules_->addWidget(listRow(fieldText(r, "group"), detail, rowActive(r), u"ruleRow"_s,
                              {[this, i] { toggleRow("classRules", i); }, [this, i] { editRule(i); },
                               [this, i] { removeRow("classRules", i); }}));
  }
}

// Fills the promotion, result and report columns with inputs that write straight into doc_. Each
// input gets its starting value before its signal is connected, so building the form does not
// itself edit the document.
void GradingAssessmentScreen::buildSettings() {
  clear(promotion_);
  const Json &promotion = (*doc_)["promotion"];
  const std::pair<const char *, QString> fields[] = {{"attendance", u"Minimum Attendance"_s},
                                                    {"overallPct", u"Minimum Overall Percentage"_s},
                                                    {"subjectPass", u"Minimum Subject Passing Marks"_s},
                                                    {"maxFailed", u"Max Failed Subjects Allowed"_s},
                                                    {"graceMarks", u"Grace Marks (Up to)"_s}};
  for (const auto &[key, label] : fields) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(fieldText(promotion, key));
    edit->setObjectName(u"promo:"_s + QString::fromLatin1(key));
    // The pattern allows digits alone: "35" can be typed, "3.5" and "-3" cannot. An empty field
    // matches too, so a number may be cleared.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    h->addWidget(edit, 1);
    const QString k = QString::fromLatin1(key);
    if (k == u"attendance" || k == u"overallPct" || k == u"subjectPass") h->addWidget(line(u"%"_s, Kv::muted));
    // textEdited fires for the user's typing and not for setText. The value is stored as text, not
    // as a number, so clearing the field stores an empty string.
    connect(edit, &QLineEdit::textEdited, this, [this, k](const QString &text) {
      if (!doc_) return;
      section("promotion")[ss(k)] = ss(text);
      redraw();
    });
    promotion_->addWidget(new FieldLabel(label, row));
    edit->setAccessibleName(label);
  }
  auto *status = new QComboBox;
  status->setObjectName(u"promo:status"_s);
  status->addItems({u"Enabled"_s, u"Disabled"_s});
  const QString current = fieldText(promotion, "status");
  // An empty status is shown as Enabled without being written to the document; the key changes
  // when the user picks an entry.
  status->setCurrentText(current.isEmpty() ? u"Enabled"_s : current);
  connect(status, &QComboBox::activated, this, [this, status](int) {
    if (!doc_) return;
    section("promotion")["status"] = ss(status->currentText());
    redraw();
  });
  promotion_->addWidget(new FieldLabel(u"Promotion Rule Status"_s, status));

  const std::pair<QVBoxLayout *, const char *> groups[] = {{results_, "result"}, {reports_, "report"}};
  for (const auto &[box, key] : groups) {
    clear(box);
    // The labels double as the keys in the document's section, so rewording one would start a new
    // key and leave the stored choice under the old one.
    const QStringList &labels = QByteArrayView(key) == "result" ? resultSwitchLabels() : reportSwitchLabels();
    for (const QString &label : labels) {
      auto *check = new QCheckBox(label);
      check->setObjectName(QString::fromLatin1(key) + u':' + label);
      check->setChecked(switchOn((*doc_)[key], label));
      const std::string sectionKey = key;
      connect(check, &QCheckBox::toggled, this, [this, sectionKey, label](bool on) {
        if (!doc_) return;
        (*doc_)[sectionKey][ss(label)] = on;
        redraw();
      });
      box->addWidget(check);
    }
  }
}

void GradingAssessmentScreen::toggleRow(const char *list, int index) {
  if (!doc_ || index < 0 || size_t(index) >= section(list).size()) return;
  Json &row = section(list)[size_t(index)];
  // Only a stored false counts as off. A row with no "active" key therefore counts as on, and its
  // first toggle stores false; the next one stores true.
  row["active"] = row.value("active", Json()) == Json(false);
  redraw();
}

// Takes effect at once, without a question, but in doc_ alone until save. Rows after the removed
// one move up by one, so the redraw is needed to renew their positions.
void GradingAssessmentScreen::removeRow(const char *list, int index) {
  if (!doc_ || index < 0 || size_t(index) >= section(list).size()) return;
  section(list).erase(size_t(index));
  redraw();
}

// Adds or edits a grade band. An index that is negative or past the end means add; otherwise the
// dialog gets a copy of the row, so cancelling leaves the document untouched.
QCoro::Task<void> GradingAssessmentScreen::editGrade(int index) {
  if (!doc_) co_return;
  std::optional<Json> row;
  if (index >= 0 && size_t(index) < section("grades").size()) row = section("grades")[size_t(index)];
  else index = -1;
  QPointer<GradingAssessmentScreen> self(this);
  const std::optional<Json> values = co_await gradeDialog(this, row);
  // The screen may have been closed while the dialog was open, so self is tested before doc_,
  // which is a member.
  if (!self || !values || !doc_) co_return;
  if (index < 0) {
    // The id is worked out after the dialog closes, from the document as it is then. "active" is
    // set last, so a new row starts switched on whatever the dialog returned.
    Json added{{"id", nextGradingId(*doc_)}};
    for (auto it = values->begin(); it != values->end(); ++it) added[it.key()] = it.value();
    added["active"] = true;
    section("grades").push_back(added);
  } else if (size_t(index) < section("grades").size()) {
    for (auto it = values->begin(); it != values->end(); ++it) section("grades")[size_t(index)][it.key()] = it.value();
  }
  redraw();
}

// Follows the same steps as editGrade, on the assessments list.
QCoro::Task<void> GradingAssessmentScreen::editAssessment(int index) {
  if (!doc_) co_return;
  std::optional<Json> row;
  if (index >= 0 && size_t(index) < section("assessments").size()) row = section("assessments")[size_t(index)];
  else index = -1;
  QPointer<GradingAssessmentScreen> self(this);
  const std::optional<Json> values = co_await assessmentDialog(this, row);
  if (!self || !values || !doc_) co_return;
  if (index < 0) {
    Json added{{"id", nextGradingId(*doc_)}};
    for (auto it = values->begin(); it != values->end(); ++it) added[it.key()] = it.value();
    added["active"] = true;
    // New rows get this fixed value; nothing in this class reads it back, it just travels with the
    // saved document.
    added["tile"] = "bg-slate-100 text-ink-700";
    section("assessments").push_back(added);
  } else if (size_t(index) < section("assessments").size()) {
    for (auto it = values->begin(); it != values->end(); ++it) section("assessments")[size_t(index)][it.key()] = it.value();
  }
  redraw();
}

// Works like editGrade, except that adding redraws, shows a message and returns early, while
// editing redraws without a message.
QCoro::Task<void> GradingAssessmentScreen::editRule(int index) {
  if (!doc_) co_return;
  std::optional<Json> row;
  if (index >= 0 && size_t(index) < section("classRules").size()) row = section("classRules")[size_t(index)];
  else index = -1;
  QPointer<GradingAssessmentScreen> self(this);
  const std::optional<Json> values = co_await ruleDialog(this, row);
  if (!self || !values || !doc_) co_return;
  if (index < 0) {
    Json added{{"id", nextGradingId(*doc_)}};
    for (auto it = values->begin(); it != values->end(); ++it) added[it.key()] = it.value();
    added["active"] = true;
    section("classRules").push_back(added);
    redraw();
    showSnack(this, u"Class group mapped to a grading rule"_s);
    co_return;
  }
  if (size_t(index) < section("classRules").size())
    for (auto it = values->begin(); it != values->end(); ++it) section("classRules")[size_t(index)][it.key()] = it.value();
  redraw();
}

QCoro::Task<void> GradingAssessmentScreen::importBands() {
  if (!doc_) co_return;
  QPointer<GradingAssessmentScreen> self(this);
  const std::optional<ImportText> got = co_await importDialog(this);
  if (!self || !got || !doc_) co_return;
  // The parser gets the next free id so that imported bands can be numbered after the existing
  // rows.
  const Json bands = parseGradeBandsCsv(got->text, nextGradingId(*doc_));
  const QString note = got->fileName.isEmpty() ? QString() : u" from "_s + got->fileName;
  if (bands.empty()) {
    showSnack(this, u"No grade bands found"_s + note);
    co_return;
  }
  // Imported bands are appended. Existing bands stay, and no check for duplicates is made here, so
  // importing the same text twice adds its bands twice.
  for (const Json &b : bands) section("grades").push_back(b);
  redraw();
  const int n = int(bands.size());
  // One band from bands.csv gives "Imported 1 grade band from bands.csv"; three bands without a
  // file name give "Imported 3 grade bands".
  showSnack(this, u"Imported "_s + QString::number(n) + u" grade band"_s + (n == 1 ? u""_s : u"s"_s) + note);
}

// Exports the document as it stands on the screen, so edits that have not been saved are in the
// CSV as well.
QCoro::Task<void> GradingAssessmentScreen::exportSetup() {
  if (!doc_) co_return;
  QPointer<GradingAssessmentScreen> self(this);
  const ConfirmArgs ask{.title = u"Export grading setup?"_s,
                        .text = u"Download a CSV of all grade bands, assessment types and class-wise rules."_s,
                        .confirm = u"Download CSV"_s};
  const bool go = co_await confirmDialog(this, ask);
  if (!go || !self || !doc_) co_return;
  auto saving = saveCsv(u"grading-setup.csv"_s, buildGradingCsv(*doc_)); // outside the try: g++ 12
  std::optional<QString> problem;
  SavedFile saved;
  try {
    saved = co_await std::move(saving);
  } catch (...) {
    problem = errorText(std::current_exception());
  }
  // Both messages below need the screen, so nothing is shown if it was closed while the file was
  // being written.
  if (!self) co_return;
  if (problem) showSnack(this, u"Could not export: "_s + *problem);
  else tellSaved(this, saved, u"Grading setup exported"_s);
}

// Prefers the school the session has entered, then the one from the membership, then a neutral
// text. An empty name counts as none and falls through to the next choice.
QString GradingAssessmentScreen::schoolName() const {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (session && session->enteredSchool() && !session->enteredSchool()->name.isEmpty()) return session->enteredSchool()->name;
  if (session && session->membership() && !session->membership()->schoolName.isEmpty()) return session->membership()->schoolName;
  return u"Your School"_s;
}

// Previews the current doc_, unsaved edits included. No member is used after the await, so no
// QPointer is needed.
QCoro::Task<void> GradingAssessmentScreen::previewReport() {
  if (!doc_) co_return;
  co_await reportPreviewDialog(this, *doc_, schoolName());
}

QCoro::Task<void> GradingAssessmentScreen::save() {
  ApiClient *client = setup::sessionClient(this);
  // saving_ turns a second call away while a save is running, so two writes from this screen do
  // not overlap.
  if (!doc_ || saving_ || !client) co_return;
  saving_ = true;
  showSaving();
  QPointer<GradingAssessmentScreen> self(this);
  // The fields stay editable during the write, so a copy is sent and saved_ is later taken from
  // that copy. If a weight of 40 is sent and changed to 50 meanwhile, the screen still counts as
  // unsaved afterwards.
  const Json sent = *doc_;
  std::optional<QString> problem;
  auto write = rewriteSettingsDocument(*client, kPath, mergerOf(sent)); // outside the try: g++ 12
  try {
    co_await std::move(write);
  } catch (...) {
    problem = errorText(std::current_exception());
  }
  if (!self) co_return;
  // saved_ is left alone on failure, so the edits still count as unsaved and the button, enabled
  // again, can retry them.
  if (problem) {
    showSnack(this, u"Could not save the grading setup: "_s + *problem);
    saving_ = false;
    showSaving();
    co_return;
  }
  // the document is on the server now, whatever the copy below does
  saved_ = gradingSnapshot(sent);
  // Held apart from problem because the document is already stored by now: a failure here changes
  // the wording of the message but does not turn the save into a failed one.
  std::optional<QString> schemeProblem;
  auto sync = syncGradingScheme(*client, sent["grades"]);
  try {
    co_await std::move(sync);
  } catch (...) {
    schemeProblem = errorText(std::current_exception());
  }
  if (!self) co_return;
  showSnack(this, savedText(schemeProblem));
  // Cleared after the scheme sync and not right after the document write, so a new save cannot
  // start while the sync is still running.
  saving_ = false;
  showSaving();
}

// True means the back step is held while the question is open. With no unsaved edits, or once
// leave has been confirmed, false lets it go ahead.
bool GradingAssessmentScreen::handleBack() {
  if (leaving_ || !dirty()) return false;
  leave();
  return true;
}

QCoro::Task<void> GradingAssessmentScreen::leave() {
  QPointer<GradingAssessmentScreen> self(this);
  const bool discard = co_await confirmDiscard(this);
  if (!self || !discard) co_return;
  // Set before pop, so that a back request reaching handleBack from here on is let through instead
  // of asking again; the edits are still in doc_, so dirty() alone would hold it.
  leaving_ = true;
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->pop(this);
}

} // namespace kavrel::grading
