/*
 * Awards concessions to students and lists one session's awards with filters and decisions. fetch
 * reads the years and types; present settles the year and starts separate loads for awards,
 * classes and student placement. Their results feed redrawAwards, which filters awards_ into
 * shown_ and rebuilds the type filter, heading, note and cards. Year and status are part of the
 * server query and load again, while search, type, class and section work on the rows already
 * held. award and decide send a change and then load the awards afresh. Awards and classes that
 * arrive for a year no longer chosen are dropped.
 */
#include "features/fees/student_concessions_screen.h"

#include "core/api/erp_api.h"
#include "core/finance/money_text.h"
#include "core/net/try_load.h"
#include "features/common/card_list.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/common/list_page.h"
#include "features/fees/adjust_kit.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

// Filled by position in decisionText, so the order of the three texts matters.
struct DecisionText {
  QString confirm, title, sentence;
};

DecisionText decisionText(const QString &status) {
  if (status == u"approved") return {u"Approve"_s, u"Approve concession?"_s, u"It reduces their invoices generated from now on."_s};
  if (status == u"withdrawn")
    return {u"Withdraw"_s, u"Withdraw concession?"_s,
            u"Invoices generated from now on no longer carry it; invoices already raised are unchanged."_s};
  // Any status other than the two above gets the rejection wording.
  return {u"Reject"_s, u"Reject concession?"_s, u"It will not reduce any bill."_s};
}

KvTone toneOf(const QString &status) {
  if (status == u"approved") return KvTone::ok;
  if (status == u"pending") return KvTone::warn;
  if (status == u"rejected") return KvTone::danger;
  return KvTone::neutral;
}



} // namespace

// Whole values print without a decimal part, so 10.0 becomes "10", while 12.5 goes through
// realText. The finite test and the 1e15 bound keep the cast to qint64 within range.
QString jsNumber(const Json &value) {
  const double v = numberOf(value);
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return realText(v);
}

QString concessionValueText(const std::optional<Json> &type) {
  if (!type) return {};
  QString kind = plainOf(*type, "value_type");
  if (kind.isEmpty()) kind = plainOf(*type, "kind"); // the older name of the same field
  // value() throws on JSON that is not an object, hence the test before each use.
  const Json value = type->is_object() ? type->value("value", Json()) : Json();
  // A percent type with value 10 and max_amount 500 reads as 10% followed by the cap in brackets;
  // a max_amount of 0 adds no cap. Every other kind is shown as a plain amount.
  if (kind == u"percent") {
    QString out = jsNumber(value) + u"%"_s;
    if (const double most = numberOf(type->is_object() ? type->value("max_amount", Json()) : Json()); most != 0)
      out += u" (up to "_s + inrExact(most) + u")"_s;
    return out;
  }
  return inrExact(numberOf(value));
}

QString awardToast(const Json &reply, const QString &studentName) {
  const QString what = plainOf(reply, "concession_name");
  // Only an "approved" reply is announced as approved; every other status is reported as waiting.
  if (plainOf(reply, "status") == u"approved") return what + u" awarded to "_s + studentName + u" and approved"_s;
  return what + u" awarded to "_s + studentName + u" — waiting for approval"_s;
}

// Blank fields are sent as JSON null and not as empty strings; a reason of spaces alone counts as
// blank.
Json awardBody(const QString &reason, const QString &typeId, const QString &yearId) {
  Json body = Json::object();
  body["concession_id"] = ss(typeId);
  body["academic_year_id"] = yearId.isEmpty() ? Json() : Json(ss(yearId));
  body["reason"] = reason.trimmed().isEmpty() ? Json() : Json(ss(reason.trimmed()));
  return body;
}

// Builds the entries of the type filter, each with the number of awards it covers. With two awards
// of type 7 and a filter set to type 9, the result holds 7 with "(2)" and 9 with "(0)". Awards
// without a concession id are left out.
std::vector<std::pair<QString, QString>> awardTypeChoices(const std::vector<Json> &awards, const std::vector<Json> &types,
                                                          const QString &typeFilter) {
  QStringList keys;
  QHash<QString, int> counts;
  QHash<QString, QString> awardName;
  for (const Json &a : awards) {
    const QString id = plainOf(a, "concession_id").trimmed();
    if (id.isEmpty()) continue;
    // The first award of an id supplies the fallback name, used when the type is no longer in the
    // types list.
    if (!counts.contains(id)) {
      keys << id;
      awardName.insert(id, plainOf(a, "concession_name"));
    }
    ++counts[id];
  }
  // The chosen type stays listed even at zero; otherwise the combo box could not select it again
  // after a rebuild and the filter would jump back to all types.
  if (!typeFilter.isEmpty() && !counts.contains(typeFilter)) {
    keys << typeFilter;
    counts.insert(typeFilter, 0);
  }
  std::vector<std::pair<QString, QString>> out;
  for (const QString &key : keys) {
    QString name;
    bool found = false;
    for (const Json &t : types)
      if (!found && t.is_object() && t.contains("id") && textOf(t.at("id")) == key) {
        name = plainOf(t, "name");
        found = true;
      }
    if (!found) name = awardName.value(key);
    if (name.isEmpty()) name = u"Concession"_s;
    out.emplace_back(key, name + u" ("_s + QString::number(counts.value(key)) + u")"_s);
  }
  // Sorted by the finished label, ignoring case.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto &a, const auto &b) { return a.second.compare(b.second, Qt::CaseInsensitive) < 0; });
  return out;
}

QString concessionTypeDetail(const Json &type) {
  QStringList parts;
  const QString kind = plainOf(type, "kind");
  const double value = numberOf(type.value("value", Json()));
  // A value of zero or less adds no part. The pattern strips a trailing ".0", so "10.0" gives "10%
  // off" while "12.5" keeps its fraction.
  if (value > 0) parts << (kind == u"fixed" ? inrExact(value) + u" off"_s : realText(value).remove(QRegularExpression(u"\\.0$"_s)) + u"% off"_s);
  if (type.is_object() && type.value("needs_approval", Json(false)) == Json(true)) parts << u"needs approval"_s;
  const QString about = plainOf(type, "description");
  if (!about.isEmpty()) parts << about;
  return parts.join(u" · "_s);
}

StudentConcessionsScreen::StudentConcessionsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentConcessionsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Student Concessions"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 12);
  col->setSpacing(8);

  auto *top = new QWidget(page);
  auto *topRow = new FlowLayout(top, 8);
  year_ = adjustChoice(u"concessionYear"_s, u"Session"_s, top);
  auto *yearBox = new QWidget(top);
  auto *yearCol = new QVBoxLayout(yearBox);
  yearCol->setContentsMargins(0, 0, 0, 0);
  addLabelled(yearCol, u"Session"_s, year_);
  yearCol->addWidget(greyLine(u"Concession types are set up in Fee Structure & Concessions."_s, yearBox));
  topRow->addWidget(yearBox);
  col->addWidget(top);

  // fillTypes shows and hides the direct children of this widget, so a control added here
  // disappears with the others when there is no type to award.
  form_ = new QWidget(page);
  auto *formCol = new QVBoxLayout(form_);
  formCol->setContentsMargins(0, 0, 0, 0);
  typesLine_ = greyLine({}, form_);
  typesLine_->setObjectName(u"concessionTypes"_s);
  formCol->addWidget(typesLine_);
  studentField_ = new StudentSearchField(form_);
  formCol->addWidget(studentField_);
  type_ = adjustChoice(u"awardType"_s, u"Concession"_s, form_);
  addLabelled(formCol, u"Concession"_s, type_);
  typeDetail_ = greyLine({}, form_);
  typeDetail_->setObjectName(u"awardTypeDetail"_s);
  formCol->addWidget(typeDetail_);
  reason_ = textField(u"awardReason"_s, u"Reason"_s, u"e.g. Sibling in Class 3"_s, form_);
  limitLength(reason_, 500);
  addLabelled(formCol, u"Reason"_s, reason_);
  problem_ = problemLine(form_, u"awardProblem"_s);
  formCol->addWidget(problem_);
  submit_ = filledButton(u"Award"_s, u"awardSubmit"_s, form_);
  formCol->addWidget(submit_, 0, Qt::AlignLeft);
  auto *card = new KvCard(form_, u"Award a concession"_s);
  col->addWidget(card);

  auto *awardsBox = new QWidget(page);
  auto *awardsCol = new QVBoxLayout(awardsBox);
  awardsCol->setContentsMargins(0, 0, 0, 0);
  auto *headRow = new QHBoxLayout;
  heading_ = plainLine(u"Awards"_s, awardsBox, 15, 700);
  heading_->setObjectName(u"awardsHeading"_s);
  headRow->addWidget(heading_);
  pendingBox_ = new QWidget(awardsBox);
  new QHBoxLayout(pendingBox_);
  pendingBox_->layout()->setContentsMargins(0, 0, 0, 0);
  headRow->addWidget(pendingBox_);
  headRow->addStretch(1);
  awardsCol->addLayout(headRow);
  auto *filters = new QWidget(awardsBox);
  awardsCol->addWidget(filters);
  auto *flow = new FlowLayout(filters, 8);
  status_ = adjustChoice(u"awardStatus"_s, u"Status"_s, filters);
  status_->addItem(u"All"_s, QString());
  // The label is capitalised for display; the data keeps the lower-case word that goes into the
  // query.
  for (const char16_t *s : {u"pending", u"approved", u"rejected", u"withdrawn"})
    status_->addItem(capitalised(QString::fromUtf16(s)), QString::fromUtf16(s));
  flow->addWidget(status_);
  searchField_ = new QLineEdit(filters);
  searchField_->setObjectName(u"awardSearch"_s);
  searchField_->setPlaceholderText(u"Student, admission no or reason"_s);
  searchField_->setToolTip(u"Student, admission no or reason"_s);
  searchField_->setAccessibleName(u"Search awards"_s);
  searchField_->setClearButtonEnabled(true);
  searchField_->setMinimumWidth(280);
  flow->addWidget(searchField_);
  typeFilter_ = adjustChoice(u"awardTypeFilter"_s, u"Concession type"_s, filters);
  flow->addWidget(typeFilter_);
  classFilter_ = adjustChoice(u"awardClass"_s, u"Class"_s, filters);
  flow->addWidget(classFilter_);
  sectionFilter_ = adjustChoice(u"awardSection"_s, u"Section"_s, filters);
  flow->addWidget(sectionFilter_);
  clear_ = new QPushButton(u"Clear filters"_s, filters);
  clear_->setObjectName(u"clearFilters"_s);
  clear_->setProperty("kind", u"text"_s);
  flow->addWidget(clear_);
  col->addWidget(new KvCard(awardsBox));

  stack_ = new QStackedWidget(page);
  auto *progress = new QProgressBar(stack_);
  progress->setRange(0, 0);
  progress->setMaximumHeight(4);
  auto *waiting = new QWidget(stack_);
  auto *waitCol = new QVBoxLayout(waiting);
  waitCol->addWidget(progress);
  waitCol->addStretch(1);
  // Must stay the first page: redrawAwards selects the waiting page by index 0 and the other two
  // by widget.
  stack_->addWidget(waiting);
  note_ = plainLine({}, stack_);
  note_->setObjectName(u"awardsNote"_s);
  note_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  stack_->addWidget(note_);
  model_ = new CardModel(this);
  list_ = new FittedCardList(stack_);
  list_->setObjectName(u"awardList"_s);
  list_->setAccessibleName(u"Concession awards"_s);
  list_->setModel(model_);
  stack_->addWidget(list_);
  col->addWidget(stack_);
  col->addStretch(1);
  // the form, the filters and the awards scroll as one page
  setContent(listPageContent(this, nullptr, page, 960));

  // The choices below listen to activated, which index changes made in code do not fire. That lets
  // redrawAwards and the fill methods clear and refill these boxes without calling themselves
  // again.
  connect(year_, &QComboBox::activated, this, [this] { chooseYear(year_->currentData().toString()); });
  connect(status_, &QComboBox::activated, this, [this] { setStatusFilter(status_->currentData().toString()); });
  // textChanged does fire for changes made in code, so clearFilters redraws through here as well.
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &t) {
    search_ = t;
    redrawAwards();
  });
  connect(typeFilter_, &QComboBox::activated, this, [this] { redrawAwards(); });
  connect(classFilter_, &QComboBox::activated, this, [this] {
    fillSections();
    redrawAwards();
  });
  connect(sectionFilter_, &QComboBox::activated, this, [this] { redrawAwards(); });
  connect(clear_, &QPushButton::clicked, this, [this] { clearFilters(); });
  connect(studentField_, &StudentSearchField::changed, this, [this](std::optional<StudentRecord> s) {
    student_ = std::move(s);
    studentField_->setSelected(student_);
  });
  // This one must react to code too: fillTypes reselects a kept type and award resets the index to
  // -1, and the detail line has to follow both.
  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    const auto t = typeOf(Json(ss(type_->currentData().toString())));
    typeDetail_->setVisible(t.has_value());
    if (t)
      typeDetail_->setText(t->is_object() && t->value("needs_approval", Json(false)) == Json(true)
                               ? u"Needs approval: it lands below as pending."_s
                               : u"Approved as it is awarded."_s);
  });
  // A failed load does not reach present, so the loading state that fetch switched on is ended
  // here.
  connect(this, &LoadingScreen::failed, this, [this] {
    typesLoading_ = false;
    fillTypes();
  });
  connect(submit_, &QPushButton::clicked, this, [this] { award(); });
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    // The row is a place in shown_, and "open" is not a decision. The other keys are passed to
    // decide as the new status.
    if (row < 0 || row >= int(shown_.size()) || key == u"open") return;
    decide(shown_[size_t(row)], key);
  });
}

QCoro::Task<Json> StudentConcessionsScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  // the picker says the types are coming until they are here
  typesLoading_ = true;
  fillTypes();
  // A share of the buffer held by the coroutine, so the writes after each wait stay valid if the
  // screen is destroyed.
  auto out = fetched_;
  auto read1 = [&c]() -> QCoro::Task<std::vector<Json>> { co_return co_await ErpApi(c).academicYears(); };
  const auto years = co_await tryLoad<std::vector<Json>>(read1);
  // Failed years are treated as no years, whereas the types below stay optional so that present
  // can tell a failed read from an empty list.
  out->years = years.value_or(std::vector<Json>{});
  auto read2 = [&c]() -> QCoro::Task<std::vector<Json>> {
    const Json reply = co_await c.get(u"/api/payments/fee-concessions"_s);
    co_return ApiClient::items(reply);
  };
  out->types = co_await tryLoad<std::vector<Json>>(read2);
  co_return Json{{"read", true}};
}

void StudentConcessionsScreen::present(const Json &) {
  years_ = fetched_->years;
  // The year chosen before a refresh is kept if the server still lists it. Otherwise the first
  // year marked current is taken, then the first in the list; with no years yearId_ stays empty.
  const QString before = yearId_;
  yearId_.clear();
  for (const Json &y : years_)
    if (plainOf(y, "id") == before && !before.isEmpty()) yearId_ = before;
  if (yearId_.isEmpty()) {
    const Json *chosen = years_.empty() ? nullptr : &years_.front();
    for (const Json &y : years_)
      if (y.is_object() && y.value("is_current", Json(false)) == Json(true)) {
        chosen = &y;
        break;
      }
    if (chosen) yearId_ = plainOf(*chosen, "id");
  }
  fillYears();
  // These flags and types_ are set before fillTypes, which chooses its message and visibility from
  // them.
  typesLoading_ = false;
  typesFailed_ = !fetched_->types.has_value();
  types_ = fetched_->types.value_or(std::vector<Json>{});
  fillTypes();
  // None of the three is awaited: they start at once, run side by side, and redraw as their data
  // arrives.
  loadAwards();
  loadClasses();
  loadPlacement();
}

void StudentConcessionsScreen::fillYears() {
  year_->clear();
  for (const Json &y : years_)
    year_->addItem(plainOf(y, "name") + (y.is_object() && y.value("is_current", Json(false)) == Json(true) ? u" (current)"_s : QString()),
                   plainOf(y, "id"));
  // findData gives -1 for an unknown id, which max turns into the first entry.
  year_->setCurrentIndex(std::max(0, year_->findData(yearId_)));
  year_->setEnabled(!years_.empty());
  // Added after the lookup; its empty data agrees with the empty yearId_.
  if (years_.empty()) year_->addItem(u"No academic years"_s, QString());
}

void StudentConcessionsScreen::fillTypes() {
  // with no type to award, the card holds the reason alone
  const bool none = !typesLoading_ && (typesFailed_ || types_.empty());
  typesLine_->setText(typesFailed_ ? u"Couldn't load the concession types."_s
                                   : u"No concession types are set up yet. Add one in Fee Structure & Concessions first."_s);
  // The message is set either way but shows only once loading has ended with no types, so it never
  // appears while the picker still says "Loading…".
  typesLine_->setVisible(none);
  // typesLine_ and problem_ follow rules of their own and are skipped here.
  for (QWidget *w : form_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (w != typesLine_ && w != problem_) w->setVisible(!none);
  // the problem line shows only with a problem to tell
  problem_->setVisible(!none && !problem_->text().isEmpty());
  // The loop has just shown this line along with the other controls, so it is hidden again;
  // reselecting a kept type below brings it back through the currentIndexChanged handler.
  if (!none) typeDetail_->setVisible(false);
  const QString keptType = type_->currentData().toString();
  type_->clear();
  for (const Json &t : types_) {
    if (t.is_object() && t.value("is_active", Json(true)) == Json(false)) continue; // switched off: not awarded
    type_->addItem(plainOf(t, "name") + u" · "_s + concessionValueText(t), plainOf(t, "id"));
  }
  type_->setPlaceholderText(typesLoading_ ? u"Loading…"_s : u"Select…"_s);
  // A type that is gone or switched off is not found, and the resulting -1 leaves the picker
  // unselected, so the user has to choose again.
  type_->setCurrentIndex(type_->findData(keptType));
}

std::optional<Json> StudentConcessionsScreen::typeOf(const Json &id) const {
  // Both ids go through textOf, so the comparison is between texts whatever JSON type each came
  // as.
  const QString want = textOf(id);
  for (const Json &t : types_)
    if (t.is_object() && t.contains("id") && textOf(t.at("id")) == want) return t;
  return std::nullopt;
}

void StudentConcessionsScreen::chooseYear(const QString &id) {
  // Choosing the same year again keeps the list and sends no request.
  if (id == yearId_) return;
  yearId_ = id;
  // a new year starts from an empty list and its own classes
  awards_.clear();
  classes_.clear();
  // Reset before fillClasses, which would otherwise try to keep the old year's class selected.
  classFilter_->setCurrentIndex(0);
  fillClasses();
  // Shows the emptied list straight away; the two loads below fill it again.
  redrawAwards();
  loadAwards();
  loadClasses();
}

void StudentConcessionsScreen::setStatusFilter(const QString &status) {
  statusFilter_ = status;
  status_->setCurrentIndex(std::max(0, status_->findData(status)));
  loadAwards();
}

void StudentConcessionsScreen::clearFilters() {
  statusFilter_.clear();
  status_->setCurrentIndex(0);
  // Redraws at once if there was text, while the filters below are still set; loadAwards at the
  // end redraws with them all reset.
  searchField_->clear();
  typeFilter_->setCurrentIndex(0);
  classFilter_->setCurrentIndex(0);
  fillSections();
  loadAwards();
}

QCoro::Task<void> StudentConcessionsScreen::loadAwards() {
  // Nothing can be asked without a year, but the redraw still updates the note and counts.
  if (yearId_.isEmpty()) {
    redrawAwards();
    co_return;
  }
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  // Copies of what is being asked, compared after the wait with what is chosen by then.
  const QString year = yearId_, status = statusFilter_;
  // Rows from the previous load stay in awards_ meanwhile, so the waiting page appears only when
  // there is nothing to show.
  awardsBusy_ = true;
  awardsError_.reset();
  redrawAwards();
  QStringList query;
  // Without a status the parameter is left out, which stands for "All". Choosing pending for year
  // 5 gives "status=pending&academic_year_id=5".
  if (!status.isEmpty()) query << u"status="_s + encodeComponent(status);
  query << u"academic_year_id="_s + encodeComponent(year);
  QPointer<StudentConcessionsScreen> self(this);
  std::optional<QString> failure;
  std::vector<Json> rows;
  try {
    const Json reply = co_await base->get(u"/api/payments/student-concessions?"_s + query.join(u'&'));
    rows = ApiClient::items(reply);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't load the awards."_s;
  }
  if (!self) co_return;
  // Only an answer to the current question is used. If the user switches from pending to approved
  // before the first reply, that reply is dropped and awardsBusy_ stays on until the second one
  // arrives.
  if (year == yearId_ && status == statusFilter_) {
    // A failure keeps the earlier rows in awards_, though redrawAwards shows the error in place of
    // the list.
    if (failure) awardsError_ = failure;
    else awards_ = std::move(rows);
    awardsBusy_ = false;
    redrawAwards();
  }
}

QCoro::Task<void> StudentConcessionsScreen::loadClasses() {
  if (yearId_.isEmpty()) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  const QString year = yearId_;
  QPointer<StudentConcessionsScreen> self(this);
  auto read3 = [base, year]() -> QCoro::Task<std::vector<Json>> {
    const Json reply = co_await base->get(u"/api/erp/classes?limit=100&academic_year_id="_s + encodeComponent(year));
    co_return ApiClient::items(reply);
  };
  const auto got = co_await tryLoad<std::vector<Json>>(read3);
  // By now the screen may be gone or another year chosen; that year has its own load under way.
  if (!self || year != yearId_) co_return;
  // A failed read gives an empty list, leaving "All classes" as the one choice.
  classes_ = byLevel(got.value_or(std::vector<Json>{}));
  fillClasses();
  redrawAwards();
}

QCoro::Task<void> StudentConcessionsScreen::loadPlacement() {
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  QPointer<StudentConcessionsScreen> self(this);
  // Both reads are started before either is awaited, so they overlap and the wait is about as long
  // as the slower one.
  auto studentsRead = tryLoad<std::vector<StudentRecord>>([base]() -> QCoro::Task<std::vector<StudentRecord>> { co_return co_await ErpApi(*base).allStudents(); });
  auto sectionsRead = tryLoad<std::vector<Json>>([base]() -> QCoro::Task<std::vector<Json>> { co_return co_await ErpApi(*base).sections(); });
  const auto students = co_await std::move(studentsRead);
  const auto sections = co_await std::move(sectionsRead);
  // Placement needs both lists; if either fails, the earlier placement_ and sections_ stay as they
  // were.
  if (!self || !students || !sections) co_return;
  QHash<QString, QString> classOfSection;
  for (const Json &s : *sections) classOfSection.insert(plainOf(s, "id"), plainOf(s, "class_id"));
  QHash<QString, Placement> out;
  for (const StudentRecord &st : *students) {
    // A student without a section gets two empty ids and so matches no chosen class or section. A
    // section missing from the list still gives its own id, with an empty class.
    const QString section = st.sectionId.value_or(QString());
    out.insert(st.id, {section.isEmpty() ? QString() : classOfSection.value(section), section});
  }
  placement_ = std::move(out);
  sections_ = *sections;
  fillSections();
  redrawAwards();
}

void StudentConcessionsScreen::fillClasses() {
  const QString kept = classFilter_->currentData().toString();
  classFilter_->clear();
  classFilter_->addItem(u"All classes"_s, QString());
  for (const Json &c : classes_) classFilter_->addItem(plainOf(c, "name"), plainOf(c, "id"));
  // The earlier choice survives a refill if it is still offered; otherwise the box falls back to
  // "All classes". The sections depend on that outcome, so they are filled last.
  classFilter_->setCurrentIndex(std::max(0, classFilter_->findData(kept)));
  fillSections();
}

// Sections are offered only under a chosen class. A section kept from another class is not found
// and falls back to "All sections", so a section filter cannot outlast its class.
void StudentConcessionsScreen::fillSections() {
  const QString cls = classFilter_->currentData().toString();
  const QString kept = sectionFilter_->currentData().toString();
  sectionFilter_->clear();
  sectionFilter_->addItem(u"All sections"_s, QString());
  if (!cls.isEmpty())
    for (const Json &s : sections_)
      if (plainOf(s, "class_id") == cls) sectionFilter_->addItem(plainOf(s, "name"), plainOf(s, "id"));
  sectionFilter_->setCurrentIndex(std::max(0, sectionFilter_->findData(kept)));
  sectionFilter_->setEnabled(!cls.isEmpty());
}

// Applies the filters that need no server. With skipType the type filter is ignored, which
// redrawAwards uses to count what each type would show.
std::vector<Json> StudentConcessionsScreen::shownAwards(bool skipType) const {
  const QString q = search_.trimmed().toLower();
  const QString type = typeFilter_->currentData().toString();
  const QString cls = classFilter_->currentData().toString();
  const QString section = sectionFilter_->currentData().toString();
  std::vector<Json> out;
  for (const Json &a : awards_) {
    if (!q.isEmpty()) {
      // The fields are joined by newlines, which a single-line search box cannot contain, so a
      // query never matches across the end of one field and the start of the next.
      const QString hay = (plainOf(a, "student_name") + u'\n' + plainOf(a, "admission_no") + u'\n' +
                           plainOf(a, "concession_name") + u'\n' + plainOf(a, "reason") + u'\n' + plainOf(a, "decision_note"))
                              .toLower();
      if (!hay.contains(q)) continue;
    }
    if (!skipType && !type.isEmpty() && plainOf(a, "concession_id") != type) continue;
    // a chosen section alone decides; a student without a placement passes neither filter
    const auto at = placement_.constFind(plainOf(a, "student_id"));
    if (!section.isEmpty()) {
      if (at == placement_.constEnd() || at->sectionId != section) continue;
    } else if (!cls.isEmpty() && (at == placement_.constEnd() || at->classId != cls)) {
      continue;
    }
    out.push_back(a);
  }
  return out;
}

void StudentConcessionsScreen::redrawAwards() {
  // Filtered before the type box is cleared, because shownAwards reads the chosen type from that
  // box.
  shown_ = shownAwards();
  const QString chosenType = typeFilter_->currentData().toString();
  typeFilter_->clear();
  typeFilter_->addItem(u"All types"_s, QString());
  // The counts respect every filter except the type itself, so an entry's number is how many
  // awards choosing it would show.
  for (const auto &[id, label] : awardTypeChoices(shownAwards(true), types_, chosenType)) typeFilter_->addItem(label, id);
  typeFilter_->setCurrentIndex(std::max(0, typeFilter_->findData(chosenType)));
  heading_->setText(u"Awards · "_s + QString::number(shown_.size()) + u" of "_s + QString::number(awards_.size()));
  qint64 pending = 0;
  // Counts all loaded awards, not just those that pass the filters.
  for (const Json &a : awards_) pending += plainOf(a, "status") == u"pending";
  // takeAt hands over the layout item but not its widget, so both are deleted; otherwise the old
  // chip would remain beside the new one.
  while (QLayoutItem *item = pendingBox_->layout()->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (pending > 0) {
    auto *chip = adjustChip(QString::number(pending) + u" pending"_s, AdjustTone::warn, pendingBox_);
    pendingBox_->layout()->addWidget(chip);
    chip->show();
  }
  // Counts the filters in use, from 0 to 5: a search text and a status give "Clear filters (2)",
  // and at 0 the button is hidden. Spaces alone do not count as a search.
  const int set = int(!search_.trimmed().isEmpty()) + int(!typeFilter_->currentData().toString().isEmpty()) +
                  int(!classFilter_->currentData().toString().isEmpty()) +
                  int(!sectionFilter_->currentData().toString().isEmpty()) + int(!statusFilter_.isEmpty());
  clear_->setText(u"Clear filters ("_s + QString::number(set) + u")"_s);
  clear_->setVisible(set > 0);
  // The order of the cases decides what shows: a missing year, then an error, then waiting, then
  // an empty result, then the list. An error therefore hides rows that are still held.
  if (yearId_.isEmpty() && years_.empty() && !busy()) {
    note_->setText(u"No academic year is set up, so there are no awards to show."_s);
    stack_->setCurrentWidget(note_);
  } else if (awardsError_) {
    note_->setText(*awardsError_);
    stack_->setCurrentWidget(note_);
  } else if (awardsBusy_ && awards_.empty()) {
    stack_->setCurrentIndex(0);
  } else if (shown_.empty()) {
    // Held rows mean the local filters removed them all; otherwise the server returned none, and
    // the status is named, as in "No awards pending for this session."
    note_->setText(!awards_.empty() ? u"No awards match your filters."_s
                                    : u"No awards"_s + (statusFilter_.isEmpty() ? QString() : u" "_s + statusFilter_) +
                                          u" for this session."_s);
    stack_->setCurrentWidget(note_);
  } else {
    stack_->setCurrentWidget(list_);
  }
  // The row numbers index shown_, so shown_ must change together with a reset of the model.
  model_->reset(int(shown_.size()), [this](int row) {
    const Json &a = shown_[size_t(row)];
    CardData card;
    card.title = plainOf(a, "student_name").isEmpty() ? u"—"_s : plainOf(a, "student_name");
    const QString status = plainOf(a, "status");
    card.pill = capitalised(status);
    card.pillTone = toneOf(status);
    if (const QString adm = plainOf(a, "admission_no"); !adm.isEmpty()) card.mutedLines << adm;
    if (const QString on = plainOf(a, "approved_on"); !on.isEmpty()) card.mutedLines << on; // as sent
    card.lines << plainOf(a, "concession_name");
    // The figure comes from the concession type as loaded now, not from the award; if the type is
    // not in types_ the line is left out.
    if (const auto t = typeOf(a.value("concession_id", Json()))) card.mutedLines << concessionValueText(t);
    card.lines << (plainOf(a, "reason").isEmpty() ? u"—"_s : plainOf(a, "reason"));
    if (const QString note = plainOf(a, "decision_note"); !note.isEmpty()) card.mutedLines << u"Decision note: "_s + note;
    // Buttons are off on all cards while a decision is being sent; decide redraws after each
    // change of the flag to apply this.
    const bool on = !deciding_;
    // A pending award can be approved, rejected or withdrawn, an approved one only withdrawn, and
    // others have no buttons. The button keys are the very words decide sends as the status.
    if (status == u"pending") {
      card.buttons << CardButton{u"approved"_s, u"Approve"_s, CardButton::filled, {}, on}
                   << CardButton{u"rejected"_s, u"Reject"_s, CardButton::outlined, {}, on}
                   << CardButton{u"withdrawn"_s, u"Withdraw"_s, CardButton::text, {}, on};
    } else if (status == u"approved") {
      card.buttons << CardButton{u"withdrawn"_s, u"Withdraw"_s, CardButton::outlined, {}, on};
    }
    return card;
  });
}

// The award is taken by value because shown_ can be rebuilt while the question is open or the
// request is under way.
QCoro::Task<void> StudentConcessionsScreen::decide(Json award, QString status) {
  if (deciding_) co_return;
  const DecisionText t = decisionText(status);
  QString name = plainOf(award, "student_name");
  const QString message = plainOf(award, "concession_name") + u" for "_s + (name.isEmpty() ? u"this student"_s : name) +
                          u". "_s + t.sentence;
  QPointer<StudentConcessionsScreen> self(this);
  DecisionArgs ask1{.confirm = t.confirm, .destructive = status != u"approved", .message = message, .title = t.title, .noteMax = 500};
  const std::optional<QString> note = co_await askDecision(this, ask1);
  // No note means no decision was given; nothing has been sent or marked yet.
  if (!note || !self) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  deciding_ = true;
  redrawAwards();
  const std::optional<Json> reply =
      co_await recordDecision(this, *base, u"/api/payments/student-concessions/"_s + encodeComponent(plainOf(award, "id")), status, *note);
  if (!self) co_return;
  // Reset before the reply is tested, so the buttons come back after a failure as well.
  deciding_ = false;
  redrawAwards();
  if (!reply) co_return;
  // The message shows the status the server replied with, not the one requested.
  showSnack(this, plainOf(*reply, "concession_name") + u" for "_s + (name.isEmpty() ? u"the student"_s : name) + u": "_s +
                      plainOf(*reply, "status"));
  co_await loadAwards();
}

QCoro::Task<void> StudentConcessionsScreen::award() {
  if (awarding_) co_return;
  // Index -1 means nothing is picked, as after a successful award.
  const QString typeId = type_->currentIndex() >= 0 ? type_->currentData().toString() : QString();
  std::optional<QString> problem;
  if (!student_) problem = u"Pick the student"_s;
  else if (typeId.isEmpty()) problem = u"Pick the concession"_s;
  // Called without a problem too, so that a message from an earlier try is cleared.
  showProblem(problem_, problem);
  if (problem) {
    showSnack(this, *problem);
    co_return;
  }
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  // The flag stops a second call from any caller; disabling the button shows the user the same.
  awarding_ = true;
  submit_->setEnabled(false);
  // The student and the body are fixed before the wait, so later changes in the form affect
  // neither the request nor the message.
  const StudentRecord who = *student_;
  const Json body = awardBody(reason_->text(), typeId, yearId_);
  QPointer<StudentConcessionsScreen> self(this);
  std::optional<QString> failure;
  Json reply;
  try {
    reply = co_await once(this, *base).post(u"/api/payments/students/"_s + encodeComponent(who.id) + u"/concessions"_s, body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't award the concession"_s;
  }
  if (!self) co_return;
  awarding_ = false;
  submit_->setEnabled(true);
  if (failure) {
    showSnack(this, *failure); // the form stays filled
    co_return;
  }
  showSnack(this, awardToast(reply, who.name()));
  // The form is emptied only after success; the year and the filters stay, so further awards can
  // follow in the same session.
  reason_->clear();
  student_.reset();
  studentField_->setSelected(std::nullopt);
  type_->setCurrentIndex(-1);
  co_await loadAwards();
}

} // namespace kavrel::fees
