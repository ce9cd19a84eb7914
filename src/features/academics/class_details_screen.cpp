/*
 * Lets the user pick a session and a class, then edit and save that class's year rows. The base
 * screen's load supplies the picker choices through fetch() and present(); the rows have their own
 * load, loadRows(), started by a choice, a retry or a finished save. rows_ holds the edits, and
 * the cards are rebuilt from it by redrawRows(), so inputs must write each change back at once.
 * rowsFor_ records the class and year that rows_ belongs to, and saving depends on it.
 */
#include "features/academics/class_details_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/values/class_order.h"
#include "features/academics/academics_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::academics {

namespace {

// A missing key, a null and a value that is no object all read as empty text.
QString member(const Json &j, const char *key) {
  return j.is_object() && j.contains(key) && !j[key].is_null() ? textOf(j[key]) : QString();
}

} // namespace

ClassDetailsScreen::ClassDetailsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"classDetailsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Classes & Sections"_s, .actions = {refreshButton()}}, this));

  auto *holder = new QWidget;
  auto *outer = new QVBoxLayout(holder);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  col->addWidget(plainLine(u"The year or semester rows a class is split into. Exams, fees and the timetable hang off these."_s, page));
  pickers_ = new QWidget(page);
  new QVBoxLayout(pickers_);
  pickers_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(pickers_);
  rowsBox_ = new QWidget(page);
  auto *rb = new QVBoxLayout(rowsBox_);
  rb->setContentsMargins(0, 0, 0, 0);
  rb->setSpacing(0);
  col->addWidget(rowsBox_);
  col->addStretch(1);
  outer->addWidget(readableScroll(page, 960), 1);

  bar_ = new QWidget(holder);
  bar_->setObjectName(u"saveBar"_s);
  bar_->setAttribute(Qt::WA_StyledBackground);
  bar_->setStyleSheet(u"#saveBar { background: white; border-top: 1px solid %1; }"_s.arg(kvCss(Kv::rim)));
  auto *barRow = new QHBoxLayout(bar_);
  barRow->setContentsMargins(16, 10, 16, 10);
  count_ = new QLabel(bar_);
  count_->setObjectName(u"rowCount"_s);
  count_->setTextFormat(Qt::PlainText);
  barRow->addWidget(count_, 1);
  save_ = new QPushButton(u"Save"_s, bar_);
  save_->setObjectName(u"save"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setIcon(kvKeyIcon(u"check"_s, kvColor(Kv::white)));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  barRow->addWidget(save_);
  outer->addWidget(bar_);
  bar_->hide();
  setContent(holder);
  // Has to come last, since it uses rowsBox_, bar_, count_ and save_. With no class chosen yet it
  // draws the note asking for one.
  redrawRows();
}

QCoro::Task<Json> ClassDetailsScreen::fetch() {
  ApiClient *base = sessionClientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ErpApi erp(freshRead() ? base->fresh() : *base);
  // The three reads are created before the first await, so they can overlap instead of queuing one
  // behind the other.
  auto classes = erp.classes();
  auto years = erp.academicYears();
  auto sections = erp.sections();
  // both reads are awaited before a failure is raised, so neither outlives the load
  std::optional<ApiError> failure;
  Json out = Json::object();
  try {
    out["classes"] = co_await classes;
  } catch (const ApiError &e) {
    failure = e;
  }
  try {
    out["years"] = co_await years;
  } catch (const ApiError &e) {
    // The first failure is kept: if classes and years both fail, the error about the classes is
    // the one raised.
    if (!failure) failure = e;
  }
  std::vector<Json> batches;
  try {
    batches = co_await sections;
  } catch (...) {
    batches.clear(); // no sections: only the school's own classes are offered
  }
  if (failure) throw *failure;
  // a college's batches stand in no class: they come under their programme's name
  for (Json &named : namedClassesOf(batches))
    out["classes"].push_back(std::move(named));
  co_return out;
}

// Only the pickers are rebuilt. The chosen ids and the rows being edited stay as they are when the
// choices are loaded again.
void ClassDetailsScreen::present(const Json &data) {
  classes_ = data["classes"].get<std::vector<Json>>();
  years_ = data["years"].get<std::vector<Json>>();
  redrawPickers();
}

void ClassDetailsScreen::redrawPickers() {
  clearLayout(pickers_->layout());
  auto *inner = new QWidget;
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  std::vector<Choice> years, classes;
  for (const Json &y : years_) {
    const QString name = member(y, "name");
    // A session without a name is listed under its code, so the picker has no blank entry for it.
    years.push_back({member(y, "id"), name.isEmpty() ? member(y, "code") : name});
  }
  for (const Json &c : classes_) classes.push_back({member(c, "id"), member(c, "name")});
  auto *year = new KvPicker({.label = u"Select Session"_s, .value = yearId_, .choices = years,
                             .onChanged = [this](QString id) { chooseYear(id); }});
  year->setObjectName(u"sessionPicker"_s);
  box->addWidget(year);
  auto *klass = new KvPicker({.label = u"Select Class"_s, .value = classId_, .choices = classes,
                              .onChanged = [this](QString id) { chooseClass(id); }});
  klass->setObjectName(u"classPicker"_s);
  box->addWidget(klass);
  pickers_->layout()->addWidget(new KvCard(inner));
}

void ClassDetailsScreen::chooseYear(const QString &id) {
  yearId_ = id;
  redrawPickers();
  // Without a class there is nothing to read yet. The year is just remembered and goes along when
  // chooseClass() starts the load.
  if (classId_) loadRows();
}

void ClassDetailsScreen::chooseClass(const QString &id) {
  classId_ = id;
  redrawPickers();
  loadRows();
}

void ClassDetailsScreen::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  // the field pairs of a row stack on a narrow window, so no caption is cut
  const bool narrow = width() < 520;
  // Rows are rebuilt only when the width crosses the limit, such as from 520 to 519, not on every
  // resize step.
  if (narrow == narrow_) return;
  narrow_ = narrow;
  // Typed text survives the rebuild because the inputs have already stored it in rows_. During a
  // load nothing is drawn here, as loadRows() redraws at its end and uses the new narrow_.
  if (classId_ && !loadingRows_) redrawRows();
}

QCoro::Task<void> ClassDetailsScreen::loadRows() {
  if (!classId_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // Each load takes a new number, which makes any load still running outdated. If class A is
  // loading as 1 and B is chosen as 2, A's late answer finds 1 against 2 and is dropped, whether
  // it succeeded or failed.
  const int ticket = ++rowTicket_;
  // Copies, because the user may choose another class or year while the read is awaited, and
  // rowsFor_ must name what was really asked for.
  const QString klass = *classId_;
  const std::optional<QString> year = yearId_;
  loadingRows_ = true;
  rowsError_.reset();
  redrawRows();
  QPointer<ClassDetailsScreen> self(this);
  ErpApi erp(once(this, *client));
  std::optional<QString> failure;
  std::vector<Json> read;
  try {
    read = co_await erp.classDetails(klass, year);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // self is tested first, since rowTicket_ is a member and cannot be read once the screen is gone.
  // An outdated load also leaves loadingRows_ alone, because the newer load is still using it.
  if (!self || ticket != rowTicket_) co_return; // a newer choice owns the rows
  loadingRows_ = false;
  if (failure) {
    // rows of the class shown before are never offered for saving under this one
    rows_.clear();
    rowsFor_.reset();
    rowsError_ = *failure;
  } else {
    rows_.clear();
    for (const Json &j : read) rows_.append(ClassYearRow::fromJson(j));
    // A class without stored rows opens with one blank row numbered 1, ready to fill in.
    if (rows_.isEmpty()) rows_.append(ClassYearRow::blank(1));
    // Set only after a successful read; this is what lets redrawRows() enable Save.
    rowsFor_ = std::make_pair(klass, year);
  }
  redrawRows();
}

void ClassDetailsScreen::addRow() {
  // The number is a starting value taken from the row count, so a third row begins as 3. The user
  // can change it.
  rows_.append(ClassYearRow::blank(int(rows_.size()) + 1));
  redrawRows();
}

void ClassDetailsScreen::removeRow(int i) {
  if (i < 0 || i >= rows_.size()) return;
  rows_.removeAt(i);
  // Each card's handlers hold the index it was built with, so the cards must be rebuilt after a
  // removal. Once row 0 is gone, the former row 1 has to answer to index 0.
  redrawRows();
}

QWidget *ClassDetailsScreen::rowCard(int i) {
  auto *inner = new QWidget;
  inner->setObjectName(u"yearRow"_s);
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  // The member pointer says which text of the row an input edits, so one helper serves all six.
  // Handlers go through rows_ by index on every edit and keep no reference to a row, which would
  // dangle once the list changes.
  const auto field = [this, i, inner](const QString &label, QString ClassYearRow::*slot, const QString &name) {
    auto *edit = new QLineEdit(rows_[i].*slot, inner);
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textEdited, this, [this, i, slot](const QString &t) {
      // Guards against an input that outlives its row, for instance after rows_ was replaced by a
      // shorter list.
      if (i < rows_.size()) rows_[i].*slot = t;
    });
    return new FieldLabel(label, edit);
  };
  auto *first = new QHBoxLayout;
  first->setSpacing(8);
  first->addWidget(field(u"Year No"_s, &ClassYearRow::yearNo, u"yearNo"_s), 1);
  first->addWidget(field(u"Name"_s, &ClassYearRow::name, u"name"_s), 2);
  auto *remove = new QToolButton(inner);
  remove->setObjectName(u"remove"_s);
  remove->setIcon(kvIcon(KvIcon::close, Kv::muted, 20));
  remove->setToolTip(u"Remove"_s);
  remove->setAccessibleName(u"Remove"_s);
  remove->setAutoRaise(true);
  connect(remove, &QToolButton::clicked, this, [this, i] { removeRow(i); });
  first->addWidget(remove, 0, Qt::AlignBottom);
  box->addLayout(first);
  // The layout is picked when the card is built, so a change of narrow_ takes effect only through
  // redrawRows().
  const auto pair = [&](QWidget *a, QWidget *b) {
    if (narrow_) {
      box->addWidget(a);
      box->addWidget(b);
      return;
    }
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(a, 1);
    line->addWidget(b, 1);
    box->addLayout(line);
  };
  pair(field(u"Class Code"_s, &ClassYearRow::code, u"code"_s),
       field(u"Max Internal Exam"_s, &ClassYearRow::maxInternalExam, u"maxInternalExam"_s));
  pair(field(u"Best Internal Count"_s, &ClassYearRow::bestInternalCount, u"bestInternalCount"_s),
       field(u"No of Elective Subject"_s, &ClassYearRow::electiveSubjectCount, u"electiveSubjectCount"_s));
  auto *enabled = new QCheckBox(u"Enabled"_s, inner);
  enabled->setObjectName(u"enabled"_s);
  // The same test as in toJson(), so the box shows what would be sent: any text but "false" is on.
  enabled->setChecked(rows_[i].isEnabled != u"false");
  connect(enabled, &QCheckBox::toggled, this, [this, i](bool on) {
    if (i < rows_.size()) rows_[i].isEnabled = on ? u"true"_s : u"false"_s;
  });
  box->addWidget(enabled);
  return new KvCard(inner);
}

// Draws exactly one state, tested in this order: no class, loading, failed, rows. The bar is
// updated before the early returns, so it is right in each of them. Whoever changes one of these
// flags has to call this afterwards.
void ClassDetailsScreen::redrawRows() {
  // The cast relies on the constructor giving rowsBox_ a QVBoxLayout.
  auto *box = static_cast<QVBoxLayout *>(rowsBox_->layout());
  clearLayout(box);
  setProperty("loading", loadingRows_); // the rows' own load, for whoever waits on the screen
  bar_->setVisible(classId_.has_value());
  count_->setText(classYearRowCount(rows_.size()));
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  // Save needs rows that were really read: after a failed load rowsFor_ is empty and the button
  // stays off.
  save_->setEnabled(!saving_ && !loadingRows_ && rowsFor_.has_value());
  if (!classId_) {
    auto *note = new Note(u"Pick a class to set its year details."_s, KvIcon::layers, rowsBox_);
    note->setObjectName(u"pickNote"_s);
    box->addWidget(note);
    return;
  }
  if (loadingRows_) {
    box->addWidget(loadingBar(rowsBox_, u"rowsLoading"_s));
    return;
  }
  if (rowsError_) {
    auto *line = new QWidget(rowsBox_);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *text = plainLine(u"Could not load this class's rows: "_s + *rowsError_, line, Kv::danger);
    text->setObjectName(u"rowsError"_s);
    line->setProperty("loadError", text->text());
    row->addWidget(text, 1);
    auto *retry = new QPushButton(u"Retry"_s, line);
    retry->setObjectName(u"retryRows"_s);
    retry->setProperty("kind", u"outlined"_s);
    connect(retry, &QPushButton::clicked, this, [this] { loadRows(); });
    row->addWidget(retry);
    box->addWidget(line);
    // Leaves before the add button is made, so no row can be added on top of a failed read.
    return;
  }
  for (int i = 0; i < rows_.size(); ++i) box->addWidget(rowCard(i));
  auto *add = new QPushButton(u"Add year / semester"_s, rowsBox_);
  add->setObjectName(u"addYear"_s);
  add->setProperty("kind", u"outlined"_s);
  add->setIcon(kvIcon(KvIcon::plus, Kv::brand, 18));
  connect(add, &QPushButton::clicked, this, [this] { addRow(); });
  box->addWidget(add, 0, Qt::AlignLeft);
}

QCoro::Task<void> ClassDetailsScreen::save() {
  // saving_ stops a second save while one is under way; the others stop a save without rows read
  // for a class.
  if (saving_ || !rowsFor_ || !classId_) co_return;
  if (std::optional<QString> problem = classDetailsProblem(rows_)) {
    showSnack(this, *problem);
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // the rows go back under the class and year they were read for
  const Json body = classDetailsBody(rowsFor_->first, rowsFor_->second, rows_);
  saving_ = true;
  save_->setText(u"Saving…"_s);
  save_->setEnabled(false);
  QPointer<ClassDetailsScreen> self(this);
  ErpApi erp(once(this, *client));
  std::optional<QString> failure;
  try {
    co_await erp.saveClassDetails(body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // Cleared before loadRows() runs, as its redraws take the button's caption and state from this
  // flag.
  saving_ = false;
  if (failure) {
    showSnack(this, u"Could not save: "_s + *failure);
    // The rows are not redrawn after a failure, so the edits stay in place and only the button is
    // reset by hand.
    save_->setText(u"Save"_s);
    save_->setEnabled(true);
    co_return;
  }
  showSnack(this, u"Class details saved"_s);
  // Reads the rows back, so the screen shows what the server holds now instead of what was typed.
  co_await loadRows();
}

} // namespace kavrel::academics
