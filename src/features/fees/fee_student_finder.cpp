/*
 * Lets the user find one student, either by class and filter text in a list loaded at the first
 * show, or by a server search. User actions change a few state fields, and redraw then rebuilds
 * the visible list from them; shown_ mirrors the rows of the list widget, so a clicked row leads
 * back to its record. A choice, and the clearing of one, goes through pick, which reports to the
 * owner's callback. Both coroutines check that the widget still exists before they touch it after
 * a wait.
 */
#include "features/fees/fee_student_finder.h"

#include "core/api/erp_api.h"
#include "core/finance/money_values.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

// The academic years as session labels, the current one first.
QStringList sessionLabels(const std::vector<Json> &years) {
  QStringList current, others;
  for (const Json &y : years) {
    QString label = finance::textAt(y, "name");
    // The code stands in for a missing name, and a year with neither is left out. The first label
    // returned becomes the default session in load.
    if (label.isEmpty()) label = finance::textAt(y, "code");
    if (label.isEmpty()) continue;
    (y.value("is_current", Json(false)) == Json(true) ? current : others) << label;
  }
  return current + others;
}

} // namespace

FeeStudentFinder::FeeStudentFinder(FinderArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"feeStudentFinder"_s);
  setAccessibleName(u"Find the student"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(16, 14, 16, 14);
  box->setSpacing(8);
  box->addWidget(heading(u"Find the student"_s, this, 16));
  // Without code search these buttons stay null, so setCodeMode has to test for them.
  if (args_.allowCodeSearch) {
    auto *modes = new QHBoxLayout;
    classMode_ = new QPushButton(u"Class Filter"_s, this);
    classMode_->setObjectName(u"finderClassMode"_s);
    codeModeButton_ = new QPushButton(u"Student Code"_s, this);
    codeModeButton_->setObjectName(u"finderCodeMode"_s);
    for (QPushButton *b : {classMode_, codeModeButton_}) {
      b->setCheckable(true);
      b->setProperty("kind", u"chip"_s);
      modes->addWidget(b);
    }
    modes->addStretch(1);
    classMode_->setChecked(true);
    connect(classMode_, &QPushButton::clicked, this, [this] { setCodeMode(false); });
    connect(codeModeButton_, &QPushButton::clicked, this, [this] { setCodeMode(true); });
    box->addLayout(modes);
  }

  codeBox_ = new QWidget(this);
  auto *cb = new QHBoxLayout(codeBox_);
  cb->setContentsMargins(0, 0, 0, 0);
  code_ = textField(u"finderCode"_s, u"Registration No / Student Code / Name"_s,
                    u"Registration No / Student Code / Name"_s, codeBox_);
  cb->addWidget(code_, 1);
  searchButton_ = new QPushButton(u"Search"_s, codeBox_);
  searchButton_->setObjectName(u"finderSearch"_s);
  searchButton_->setProperty("kind", u"outlined"_s);
  cb->addWidget(searchButton_);
  connect(code_, &QLineEdit::returnPressed, this, [this] { search(); });
  connect(searchButton_, &QPushButton::clicked, this, [this] { search(); });
  box->addWidget(codeBox_);

  classBox_ = new QWidget(this);
  auto *cl = new QVBoxLayout(classBox_);
  cl->setContentsMargins(0, 0, 0, 0);
  auto *pickers = new QHBoxLayout;
  sessionBox_ = new QComboBox(classBox_);
  sessionBox_->setObjectName(u"finderSession"_s);
  sessionBox_->setAccessibleName(u"Session"_s);
  classBoxCombo_ = new QComboBox(classBox_);
  classBoxCombo_->setObjectName(u"finderClass"_s);
  classBoxCombo_->setAccessibleName(u"Class"_s);
  pickers->addWidget(sessionBox_, 1);
  pickers->addWidget(classBoxCombo_, 1);
  cl->addLayout(pickers);
  filter_ = textField(u"finderFilter"_s, u"Student"_s, QString(), classBox_);
  cl->addWidget(filter_);
  progress_ = new QProgressBar(classBox_);
  progress_->setRange(0, 0);
  progress_->setMaximumHeight(3);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(u"Loading students"_s);
  cl->addWidget(progress_);
  box->addWidget(classBox_);
  list_ = new QListWidget(this);
  list_->setObjectName(u"finderList"_s);
  list_->setAccessibleName(u"Students"_s);
  list_->setMaximumHeight(320);
  list_->setMinimumHeight(220);
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideRight);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(u"QListWidget { border: 1px solid #E3EAF8; border-radius: 12px; background: white; }"
                       " QListWidget::item { padding: 6px 8px; border-bottom: 1px solid #EDF1FA; }"_s);
  box->addWidget(list_);
  empty_ = greyLine(QString(), this);
  empty_->setObjectName(u"finderEmpty"_s);
  box->addWidget(empty_);

  // activated fires for the user's choices and not for changes made in code, so filling the box in
  // load doesn't come back through this handler.
  connect(sessionBox_, &QComboBox::activated, this, [this] {
    session_ = sessionBox_->currentText();
    if (args_.onSession) args_.onSession(session_);
  });
  connect(classBoxCombo_, &QComboBox::activated, this, [this] { chooseClass(classBoxCombo_->currentData().toString()); });
  connect(filter_, &QLineEdit::textChanged, this, [this] { redraw(); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    const int row = list_->row(item);
    // The row number indexes shown_, which redraw fills in the same order as the list. pick
    // receives a copy, so the record outlives the clearing of shown_ in redraw.
    if (row >= 0 && row < int(shown_.size())) pick(shown_[size_t(row)]);
  });
  connect(list_, &QListWidget::itemActivated, list_, &QListWidget::itemClicked);
  redraw();
}

void FeeStudentFinder::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget can be shown many times; the flag keeps a later show from loading again, also after a
  // failed load.
  if (started_) return;
  started_ = true;
  load();
}

QCoro::Task<void> FeeStudentFinder::load() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer<FeeStudentFinder> self(this);
  ErpApi erp(scope->session->client);
  // The four reads are begun before the first is awaited, so their waiting times overlap.
  auto years = erp.academicYears();
  auto classes = erp.classes();
  auto sections = erp.sections();
  auto students = erp.allStudents();
  bool ok = true;
  std::vector<Json> y, c, s;
  std::vector<StudentRecord> st;
  try { y = co_await std::move(years); } catch (...) { y.clear(); } // no sessions is no failure
  // Each task has its own try, so the later ones are still awaited when an earlier one fails.
  // Results stay in locals until self has been checked.
  try { c = co_await std::move(classes); } catch (...) { ok = false; }
  try { s = co_await std::move(sections); } catch (...) { ok = false; }
  try { st = co_await std::move(students); } catch (...) { ok = false; }
  if (!self) co_return;
  loading_ = false;
  if (ok) {
    sessions_ = sessionLabels(y);
    classes_ = std::move(c);
    sections_ = std::move(s);
    students_ = std::move(st);
    {
      const QSignalBlocker b1(sessionBox_), b2(classBoxCombo_);
      sessionBox_->clear();
      sessionBox_->addItems(sessions_);
      classBoxCombo_->clear();
      // The empty data of this entry is what chooseClass stores as "no class filter".
      classBoxCombo_->addItem(u"All classes"_s, QString());
      for (const Json &k : classes_)
        if (const QString n = finance::textAt(k, "name"); !n.isEmpty()) classBoxCombo_->addItem(n, n);
    }
    // A session chosen earlier is kept. The default is reported to the owner here because setting
    // it in code triggers no handler.
    if (!sessions_.isEmpty() && session_.isEmpty()) {
      session_ = sessions_.first();
      if (args_.onSession) args_.onSession(session_);
    }
  }
  redraw();
}

// The pointer leads into sections_ and holds until load replaces that vector.
const Json *FeeStudentFinder::sectionRow(const QString &sectionId) const {
  for (const Json &s : sections_)
    if (finance::textAt(s, "id") == sectionId) return &s;
  return nullptr;
}

// Goes from section to class_id to class name, and gives empty text when a link is missing.
QString FeeStudentFinder::classOf(const QString &sectionId) const {
  const Json *s = sectionRow(sectionId);
  if (!s) return {};
  const QString classId = finance::textAt(*s, "class_id");
  for (const Json &c : classes_)
    if (finance::textAt(c, "id") == classId) return finance::textAt(c, "name");
  return {};
}

QString FeeStudentFinder::classSectionOf(const QString &sectionId) const {
  const QString klass = classOf(sectionId);
  const Json *s = sectionRow(sectionId);
  if (!s || klass.isEmpty()) return klass;
  return klass + u" – "_s + finance::storedAt(*s, "name");
}

// Class and filter text apply together; an empty one lets everybody through. Name and admission
// number are joined before matching, so "rao 10" finds "Asha Rao" with number 1042. The pointers
// lead into students_ and must not be kept across a load.
std::vector<const StudentRecord *> FeeStudentFinder::inClass() const {
  const QString q = filter_->text().trimmed().toLower();
  std::vector<const StudentRecord *> out;
  for (const StudentRecord &s : students_) {
    if (!class_.isEmpty() && classOf(s.sectionId.value_or(QString())) != class_) continue;
    if (!q.isEmpty() && !QString(s.name() + u' ' + s.admissionNo).toLower().contains(q)) continue;
    out.push_back(&s);
  }
  return out;
}

// Switching drops the picked student, since a choice made in one mode would hide the list of the
// other. Earlier search results are kept and reappear on return to code mode.
void FeeStudentFinder::setCodeMode(bool on) {
  codeMode_ = on;
  if (classMode_) {
    classMode_->setChecked(!on);
    codeModeButton_->setChecked(on);
  }
  pick(std::nullopt);
}

void FeeStudentFinder::chooseClass(const QString &name) {
  class_ = name;
  const int at = classBoxCombo_->findData(name);
  if (at >= 0) classBoxCombo_->setCurrentIndex(at);
  pick(std::nullopt);
}

// The one place that changes the picked student. The callback comes last, when picked() and the
// list already show the new state; an empty value tells the owner that the choice was cleared.
void FeeStudentFinder::pick(std::optional<StudentRecord> student) {
  picked_ = std::move(student);
  redraw();
  if (args_.onPicked) args_.onPicked(picked_);
}

QCoro::Task<void> FeeStudentFinder::search() {
  const QString query = code_->text().trimmed();
  // searching_ refuses a second search while one is under way, which Enter could otherwise start
  // although the button is disabled.
  if (query.isEmpty() || searching_) co_return;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  pick(std::nullopt);
  lastQuery_ = query;
  searching_ = true;
  redraw();
  QPointer<FeeStudentFinder> self(this);
  auto call = ErpApi(scope->session->client).searchStudents(query, 50);
  std::vector<StudentRecord> found;
  try {
    found = co_await std::move(call);
  } catch (...) {
    found.clear();
  }
  if (!self) co_return;
  searching_ = false;
  results_ = std::move(found);
  redraw();
}

// The name stands on the first line, number and class on the second; an unknown part is left out
// along with its separator.
QString FeeStudentFinder::rowText(const StudentRecord &s) const {
  QStringList parts;
  if (!s.admissionNo.isEmpty()) parts << u"Adm No "_s + s.admissionNo;
  if (const QString k = classSectionOf(s.sectionId.value_or(QString())); !k.isEmpty()) parts << k;
  return s.name() + u"\n"_s + parts.join(u" · "_s);
}

void FeeStudentFinder::redraw() {
  codeBox_->setVisible(codeMode_);
  classBox_->setVisible(!codeMode_);
  searchButton_->setText(searching_ ? u"…"_s : u"Search"_s);
  searchButton_->setEnabled(!searching_);
  shown_.clear();
  QString emptyText;
  if (codeMode_) {
    // results_ is unset until a search has finished, so no "No students match" text shows before
    // the first one.
    if (results_ && !picked_) {
      shown_ = *results_;
      if (shown_.empty()) emptyText = u"No students match “"_s + lastQuery_ + u"”."_s;
    }
  } else {
    const auto matches = inClass();
    const QString count = QString::number(matches.size());
    filter_->setPlaceholderText(class_.isEmpty() ? QString(u"Student ("_s + count + u" in school)"_s)
                                                 : QString(u"Student ("_s + count + u" in "_s + class_ + u")"_s));
    filter_->setVisible(!picked_);
    progress_->setVisible(loading_ && !picked_);
    if (!picked_ && !loading_) {
      // The list stops at 80 rows, while the placeholder gives the full number: 640 matches show
      // as "640 in school" with 80 rows listed.
      for (size_t i = 0; i < matches.size() && i < 80; ++i) shown_.push_back(*matches[i]);
      if (shown_.empty()) emptyText = u"No students here."_s;
    }
  }
  list_->clear();
  for (const StudentRecord &s : shown_) {
    auto *item = new QListWidgetItem(rowText(s), list_);
    item->setToolTip(plainToolTip(rowText(s)));
    item->setData(Qt::AccessibleTextRole, QString(rowText(s)).replace(u'\n', u", "_s));
  }
  list_->setVisible(!shown_.empty());
  empty_->setText(emptyText);
  empty_->setVisible(!emptyText.isEmpty());
}

} // namespace kavrel::fees
