/*
 * Lets the user choose students, a card shape and a colour, shows the resulting pickup passes and
 * prints them. fetch loads students, classes and sections into read_, and present moves them into
 * the lists the rest works from. Each setter changes one piece of state and rebuilds just what
 * depends on it: redraw for the whole page, redrawList for the student list, redrawTail for
 * summary and preview. targets decides who gets passes, and the summary, the print button and
 * print all ask it, so they agree. Passes are worked out anew each time and not kept.
 */
#include "features/certificates/pickup_pass_screen.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/certificates/certificates_kit.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/print/widget_capture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// The checked state is set from the screen's state when the chip is built. A click on the chip
// already chosen would uncheck it, but its handler redraws the page and builds it checked again.
QPushButton *choiceChip(const QString &label, const QString &name, bool checked, QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setProperty("kind", u"chip"_s);
  b->setCheckable(true);
  b->setChecked(checked);
  b->setAccessibleName(label);
  return b;
}

// A round colour swatch; the chosen one carries a white tick.
class Swatch final : public QAbstractButton {
public:
  Swatch(QColor colour, bool chosen, int index, QWidget *parent) : QAbstractButton(parent), colour_(colour) {
    setCheckable(true);
    setChecked(chosen);
    setFixedSize(36, 36);
    setObjectName(u"pickupTemplate"_s + QString::number(index));
    setAccessibleName(u"Template "_s + QString::number(index + 1));
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(kvColor(Kv::ink), 2) : Qt::NoPen);
    p.setBrush(colour_);
    // Radius 16 in a 36-pixel square leaves 2 pixels around the circle, enough for the outer half
    // of the 2-pixel focus ring. The 20-pixel tick at 8 is centred on the same point, 18.
    p.drawEllipse(QPointF(18, 18), 16, 16);
    if (isChecked()) p.drawPixmap(QPointF(8, 8), kvKeyIcon(u"check"_s, Qt::white).pixmap(20, 20));
  }

private:
  QColor colour_;
};

PickupPass samplePass(const QString &validUpto) {
  // The photo is left empty, so the sample shows the person icon.
  return {u"Priya Menon"_s, u"Mother"_s,       u"Aditya Menon"_s,     u"VII"_s,           u"B"_s,
          u"KDSPP202600421"_s, u"+91 98450 12345"_s, u"24 Lake View Road, Kochi 682011"_s, validUpto, {}};
}

} // namespace

QString pickupSummary(int students, int passes, int templateIndex, bool horizontal) {
  // Each student yields at least one pass, so zero passes means that no student is chosen.
  if (passes == 0) return u"Select students to print."_s;
  // One student with two passes, index 0 and a wide card read "1 student · 2 pickup passes ready —
  // Template 1, horizontal."
  return QString::number(students) + (students == 1 ? u" student"_s : u" students"_s) + u" · "_s +
         QString::number(passes) + (passes == 1 ? u" pickup pass"_s : u" pickup passes"_s) + u" ready — Template "_s +
         QString::number(templateIndex + 1) + u", "_s + (horizontal ? u"horizontal"_s : u"vertical"_s) + u"."_s;
}

PickupPassScreen::PickupPassScreen(QWidget *parent) : LoadingScreen(parent), validUpto_(pickupValidUpto(Clock::today())) {
  setObjectName(u"pickupPassScreen"_s);
  setFailureSentence(u"Couldn't load the students."_s);
  setRetry(u"Try again"_s);
  setLoadingText(u"Loading the students"_s);
  printButton_ = kvBarButton(KvIcon::document, u"printPickupCards"_s, u"Print pickup cards"_s, this);
  // Stays off until redrawTail has run and found someone to print.
  printButton_->setEnabled(false);
  QPointer self(this);
  connect(printButton_, &QToolButton::clicked, this, [self] {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    if (self) self->print();
  });
  setHeader(new KvAppBar({.title = u"Pickup Cards"_s, .actions = {printButton_}}, this));
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(4);
  setContent(readableScroll(page, 960));
}

// Leaves the result in read_ and returns an empty object, since present takes its data from the
// member and ignores its argument.
QCoro::Task<Json> PickupPassScreen::fetch() {
  QPointer self(this);
  KavrelApi *api = certificatesApiOf(this);
  if (!api) throw std::runtime_error("not signed in");
  // All three requests are made before the first wait, so none has to wait for the answer to
  // another.
  auto students = api->erp.allStudents();
  auto classes = api->erp.classes();
  auto sections = api->erp.sections();
  Read read;
  // A failed request does not end the function at once: the others are still awaited, and then the
  // first failure is rethrown. Nothing is stored unless all three succeeded, so the lists never
  // mix old and new data.
  std::exception_ptr failure;
  try {
    read.students = co_await std::move(students);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    read.classes = co_await std::move(classes);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    read.sections = co_await std::move(sections);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  // The screen may have been destroyed during the waits; self is then null and the result is
  // dropped.
  if (self) self->read_ = std::move(read);
  co_return Json::object();
}

void PickupPassScreen::present(const Json &) {
  // exchange empties read_, so each result is used once. When present runs without a new one, the
  // lists stay as they are and the page is just redrawn.
  if (std::optional<Read> read = std::exchange(read_, std::nullopt)) {
    students_ = std::move(read->students);
    classes_ = classesInOrder(read->classes);
    sections_ = std::move(read->sections);
  }
  redraw();
}

// Goes from the student's section to the class that section names. With no matching section all
// fields stay empty; with a section but no matching class just the section name is set.
PickupPassScreen::Where PickupPassScreen::where(const StudentRecord &s) const {
  Where w;
  const Json *section = nullptr;
  for (const Json &sec : sections_)
    if (s.sectionId && fieldText(sec, "id") == *s.sectionId) {
      section = &sec;
      break;
    }
  if (!section) return w;
  w.sectionName = fieldText(*section, "name");
  const QString classId = fieldText(*section, "class_id");
  for (const Json &c : classes_)
    if (fieldText(c, "id") == classId) {
      w.classId = fieldText(c, "id");
      w.className = fieldText(c, "name");
      break;
    }
  return w;
}

std::vector<StudentRecord> PickupPassScreen::inClass() const {
  // Until a class is chosen nobody is filtered out, including students without a section. They
  // drop out once a class is picked, as they match no class id.
  if (!classId_) return students_;
  std::vector<StudentRecord> out;
  for (const StudentRecord &s : students_)
    if (where(s).classId == *classId_) out.push_back(s);
  return out;
}

std::vector<StudentRecord> PickupPassScreen::targets() const {
  std::vector<StudentRecord> all = inClass();
  if (!particular_) return all;
  std::vector<StudentRecord> out;
  // Ticks in other classes stay in selected_ but are not printed while this class is chosen. The
  // search text plays no part here: a ticked student hidden by the search still gets passes.
  for (StudentRecord &s : all)
    if (selected_.contains(s.id)) out.push_back(std::move(s));
  return out;
}

// Case is ignored and a match anywhere in the name, admission number or roll number is enough:
// "12" finds roll number 112.
std::vector<StudentRecord> PickupPassScreen::shownInList() const {
  const QString q = search_.trimmed().toLower();
  std::vector<StudentRecord> out;
  for (const StudentRecord &s : inClass())
    if (q.isEmpty() || s.name().toLower().contains(q) || s.admissionNo.toLower().contains(q) ||
        s.rollNo.value_or(QString()).toLower().contains(q))
      out.push_back(s);
  return out;
}

QString PickupPassScreen::school() const {
  AppScope *scope = AppScope::of(this);
  const bool chosen = scope && scope->session && scope->session->membership().has_value();
  // The fallback also reaches the pass numbers, whose prefix is then "YS".
  return chosen ? schoolNameOf(this) : u"Your School"_s;
}

std::vector<PickupPass> PickupPassScreen::passes(const std::vector<StudentRecord> &students) const {
  std::vector<PickupPass> out;
  const QString name = school();
  for (const StudentRecord &s : students) {
    const Where w = where(s);
    for (PickupPass &p : pickupPassesFor(s, w.className, name, w.sectionName, validUpto_)) out.push_back(std::move(p));
  }
  return out;
}

// The whole page is redrawn because the search field and list exist just in this mode. selected_
// is kept, so the ticks return when the mode is switched back.
void PickupPassScreen::setParticular(bool on) {
  particular_ = on;
  redraw();
}

void PickupPassScreen::chooseClass(const QString &id) {
  classId_ = id;
  redraw();
}

void PickupPassScreen::setSearch(const QString &text) {
  search_ = text;
  // Rebuilds the list alone: a full redraw would replace the search field while the user types in
  // it, and the summary does not depend on the search.
  redrawList();
}

void PickupPassScreen::toggle(const QString &id, bool on) {
  if (on) selected_.insert(id);
  else selected_.remove(id);
  syncChecks();
  redrawTail();
}

void PickupPassScreen::selectAllShown(bool on) {
  // Touches just the students that match the search. Clearing the box with a search active leaves
  // the ticks of hidden students in place.
  for (const StudentRecord &s : shownInList()) {
    if (on) selected_.insert(s.id);
    else selected_.remove(s.id);
  }
  syncChecks();
  redrawTail();
}

// The ticks follow the selection in place, so the list keeps its scroll position.
void PickupPassScreen::syncChecks() {
  // Both are null in all-students mode, where there is no list to update.
  if (!studentList_ || !selectAll_) return;
  // setCheckState makes the list emit itemChanged, which is wired to toggle, which calls this
  // method again; blocking the signals breaks that circle.
  const QSignalBlocker block(studentList_);
  // Starts false for an empty list, so "Select all shown" is not ticked when the search finds
  // nobody.
  bool every = studentList_->count() > 0;
  for (int i = 0; i < studentList_->count(); ++i) {
    QListWidgetItem *item = studentList_->item(i);
    const bool on = selected_.contains(item->data(Qt::UserRole).toString());
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    every = every && on;
  }
  // Emits toggled but not clicked, and selectAllShown is connected to clicked, so this does not
  // change the selection.
  selectAll_->setChecked(every);
}

void PickupPassScreen::setHorizontal(bool on) {
  horizontal_ = on;
  redraw();
}

void PickupPassScreen::chooseTemplate(int index) {
  // template_ indexes the five entries of pickupTemplateColours directly, so it must stay within 0
  // to 4; an index of 7 becomes 4.
  template_ = std::clamp(index, 0, 4);
  redraw();
}

void PickupPassScreen::redraw() {
  clearLayout(column_);
  // Both layouts belonged to the widgets just cleared. tail_ is set again below, list_ just in
  // particular mode, and its null tells redrawList that there is no list.
  list_ = nullptr;
  tail_ = nullptr;
  QWidget *host = column_->parentWidget();
  QPointer self(this);

  // who is printed
  auto *pick = new QWidget(host);
  auto *pickCol = new QVBoxLayout(pick);
  pickCol->setContentsMargins(0, 0, 0, 0);
  pickCol->setSpacing(10);
  auto *modesBox = new QWidget(pick);
  auto *modes = new FlowLayout(modesBox, 8);
  modes->setContentsMargins(0, 0, 0, 0);
  QPushButton *all = choiceChip(u"All students"_s, u"pickupAll"_s, !particular_, pick);
  QPushButton *some = choiceChip(u"Particular students"_s, u"pickupParticular"_s, particular_, pick);
  connect(all, &QPushButton::clicked, this, [self] {
    if (self) self->setParticular(false);
  });
  connect(some, &QPushButton::clicked, this, [self] {
    if (self) self->setParticular(true);
  });
  modes->addWidget(all);
  modes->addWidget(some);
  pickCol->addWidget(modesBox);
  std::vector<Choice> choices;
  for (const Json &c : classes_) choices.push_back({fieldText(c, "id"), fieldText(c, "name")});
  auto *picker = new KvPicker({.label = u"Class"_s, .value = classId_, .choices = choices, .onChanged = [self](QString id) {
                                 if (self) self->chooseClass(id);
                               }},
                              pick);
  picker->setObjectName(u"pickupClass"_s);
  pickCol->addWidget(picker);
  if (particular_) {
    auto *search = new PlatformSearch(u"Search by name, admission no or roll no…"_s, [self](QString t) {
      if (self) self->setSearch(t);
    }, pick);
    search->setObjectName(u"pickupSearch"_s);
    search->setAccessibleName(u"Search students"_s);
    {
      // Restores the text after a redraw without the field signalling it as a change.
      const QSignalBlocker block(search);
      search->setText(search_);
    }
    pickCol->addWidget(search);
    auto *listBox = new QWidget(pick);
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4);
    pickCol->addWidget(listBox);
  }
  column_->addWidget(new KvCard(pick, u"Select Student"_s, {14, 14, 14, 14}, host));

  // how it looks
  auto *look = new QWidget(host);
  auto *lookCol = new QVBoxLayout(look);
  lookCol->setContentsMargins(0, 0, 0, 0);
  lookCol->setSpacing(10);
  auto *shapeBox = new QWidget(look);
  auto *shape = new FlowLayout(shapeBox, 8);
  shape->setContentsMargins(0, 0, 0, 0);
  QPushButton *wide = choiceChip(u"Horizontal"_s, u"pickupHorizontal"_s, horizontal_, look);
  QPushButton *tall = choiceChip(u"Vertical"_s, u"pickupVertical"_s, !horizontal_, look);
  connect(wide, &QPushButton::clicked, this, [self] {
    if (self) self->setHorizontal(true);
  });
  connect(tall, &QPushButton::clicked, this, [self] {
    if (self) self->setHorizontal(false);
  });
  shape->addWidget(wide);
  shape->addWidget(tall);
  lookCol->addWidget(shapeBox);
  auto *swatches = new QHBoxLayout;
  swatches->setSpacing(8);
  // The count must match the colour array and the clamp in chooseTemplate.
  for (int i = 0; i < 5; ++i) {
    auto *swatch = new Swatch(pickupTemplateColours[i], i == template_, i, look);
    connect(swatch, &QAbstractButton::clicked, this, [self, i] {
      if (self) self->chooseTemplate(i);
    });
    swatches->addWidget(swatch);
  }
  swatches->addStretch(1);
  lookCol->addLayout(swatches);
  // Shows the chosen shape and colour even when no student is selected.
  auto *sample = new ScaledPassSide(
      new PickupPassCard(samplePass(validUpto_), school(), pickupTemplateColours[template_], horizontal_, false), look);
  sample->setObjectName(u"pickupSample"_s);
  lookCol->addWidget(sample, 0, Qt::AlignLeft);
  column_->addWidget(new KvCard(look, u"Template"_s, {14, 14, 14, 14}, host));

  auto *tail = new QWidget(host);
  tail_ = new QVBoxLayout(tail);
  tail_->setContentsMargins(0, 0, 0, 0);
  tail_->setSpacing(10);
  column_->addWidget(tail);
  column_->addStretch(1);
  // Must come after list_ and tail_ are settled. It is called without a list too, as it then
  // clears studentList_ and selectAll_, which would otherwise point to removed widgets.
  redrawList();
  redrawTail();
}

void PickupPassScreen::redrawList() {
  studentList_ = nullptr;
  selectAll_ = nullptr;
  if (!list_) return;
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  QPointer self(this);
  const std::vector<StudentRecord> shown = shownInList();
  auto *allShown = new QCheckBox(u"Select all shown"_s, host);
  allShown->setObjectName(u"pickupSelectAll"_s);
  connect(allShown, &QCheckBox::clicked, this, [self](bool on) {
    if (self) self->selectAllShown(on);
  });
  list_->addWidget(allShown);
  auto *list = new QListWidget(host);
  list->setObjectName(u"pickupStudents"_s);
  list->setAccessibleName(u"Students"_s);
  list->setFixedHeight(260);
  // Each entry has two lines of text, so the view can measure one and use its height for the rest,
  // which keeps long lists quick.
  list->setUniformItemSizes(true);
  for (const StudentRecord &s : shown) {
    const Where w = where(s);
    auto *item = new QListWidgetItem(s.name() + u"\n"_s + s.admissionNo + u" · "_s + w.className + u" "_s + w.sectionName, list);
    item->setData(Qt::UserRole, s.id);
    // Leaving out ItemIsSelectable means a row can be ticked but not highlighted, so there is one
    // kind of selection on screen.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Qt shows a check box once an item has a check state, so it is set here; syncChecks puts in
    // the real one.
    item->setCheckState(Qt::Unchecked);
  }
  // Connected after the rows are filled, or each setData and setCheckState above would count as a
  // tick by the user.
  connect(list, &QListWidget::itemChanged, this, [self](QListWidgetItem *item) {
    if (self) self->toggle(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
  });
  list_->addWidget(list);
  // Set before syncChecks, which does nothing while either pointer is null.
  studentList_ = list;
  selectAll_ = allShown;
  syncChecks();
}

void PickupPassScreen::redrawTail() {
  if (!tail_) return;
  clearLayout(tail_);
  QWidget *host = tail_->parentWidget();
  // With 40 students and two holders each, the summary counts 80 passes, while the preview below
  // draws the first 6 students: 12 passes, 24 sides.
  const std::vector<StudentRecord> who = targets();
  const std::vector<PickupPass> all = passes(who);
  auto *summary = plainLine(pickupSummary(int(who.size()), int(all.size()), template_, horizontal_), host, Kv::ink, 14, 600);
  summary->setObjectName(u"pickupSummary"_s);
  tail_->addWidget(summary);
  // only the first six students are drawn here; the print covers everyone
  const std::vector<StudentRecord> firstSix(who.begin(), who.begin() + std::min<size_t>(6, who.size()));
  auto *preview = new QWidget(host);
  preview->setObjectName(u"pickupPreview"_s);
  auto *flow = new FlowLayout(preview, 10);
  flow->setContentsMargins(0, 0, 0, 0);
  const QString name = school();
  // Each card gets its own copy of the pass and is owned by the ScaledPassSide around it, so
  // nothing refers to the temporary vector afterwards.
  for (const PickupPass &p : passes(firstSix))
    for (bool back : {false, true})
      flow->addWidget(new ScaledPassSide(new PickupPassCard(p, name, pickupTemplateColours[template_], horizontal_, back), preview));
  tail_->addWidget(preview);
  syncPrintButton();
}

void PickupPassScreen::syncPrintButton() {
  // Needs both conditions: a selection changed during a print must not turn the button on again
  // before the print ends.
  printButton_->setEnabled(!printing_ && !targets().empty());
}

QCoro::Task<void> PickupPassScreen::print() {
  const std::vector<PickupPass> all = passes(targets());
  // Checked here as well as through the button, so a second call during a print does nothing.
  if (all.empty() || printing_) co_return;
  QPointer self(this);
  // Set before the button is synced, because syncPrintButton reads it.
  printing_ = true;
  syncPrintButton();
  const QString name = school();
  const QColor accent = pickupTemplateColours[template_];
  const bool horizontal = horizontal_;
  QString failure;
  try {
    std::vector<QByteArray> images;
    // Two images per pass, front then back, in the order of the passes: 80 passes make 160 images.
    images.reserve(all.size() * 2);
    for (const PickupPass &p : all)
      for (bool back : {false, true}) {
        // Lives on the stack for one image, so the full-size cards are not all held in memory
        // together.
        PickupPassCard card(p, name, accent, horizontal, back);
        images.push_back(widgetToPng(this, &card, PickupPassCard::fullSize(horizontal)));
      }
    if (self) {
      auto run = printCardImages(this, std::move(images), !horizontal);
      co_await std::move(run);
    }
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // Printing can outlast the screen; past this point members are used, so a destroyed screen must
  // end here.
  if (!self) co_return;
  // Reached after success and after a caught failure alike, so the button comes back either way.
  printing_ = false;
  syncPrintButton();
  if (!failure.isEmpty()) showSnack(this, u"Could not print: "_s + failure);
}

} // namespace kavrel
