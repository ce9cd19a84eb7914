/*
 * Loads the students or staff of a school, makes a card for each, and lets the user narrow,
 * preview, print and export the batch. fetch() gathers the reads into one Json object, present()
 * turns that into cards_ and the choice lists, and the setters then change a piece of state and
 * redraw. visibleCards() is the common filter behind the count, the previews, the print run, the
 * CSV and the enabled buttons, so these agree on who is included. loading_ and printing_ hold the
 * actions back, and coroutines that touch the screen after a wait check a QPointer first.
 */
#include "features/id_cards/id_card_screen.h"

#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/forms/service_calls.h"
#include "core/net/try_load.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/print/pdf_element.h"
#include "features/print/pdf_print.h"
#include "features/print/widget_capture.h"
#include "platform/dialog_wait.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::id_cards {

using namespace Qt::StringLiterals;

namespace {
// Bounds the people previewed, not the pictures: with both sides shown, 40 people make 80. The
// count line, printing and export still take in everyone who passes the filters.
constexpr int previewLimit = 40;
constexpr Argb secondaryInk = opaque(0x6B7690);

Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// A row that is no object, a missing key and a null all read as an empty string. A section without
// a `class_id` therefore never matches a chosen class, since chooseClass() turns an empty id into
// no choice.
QString textAt(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// The stored document's `value`: nothing stored is an empty map; a value that is no map fails.
Json documentValue(const std::optional<Json> &stored) {
  if (!stored || !stored->is_object()) return Json::object();
  const auto v = stored->find("value");
  if (v == stored->end() || v->is_null()) return Json::object();
  // fetch() does not catch this, so a malformed document ends the load instead of printing cards
  // with default settings.
  if (!v->is_object()) throw std::runtime_error("the card settings could not be read");
  return *v;
}

QLabel *line(const QString &text, double size, int weight, Argb color) { return plainLine(text, nullptr, color, size, weight); }

// The group makes its chips exclusive but does not own them; a chip gets its parent from the
// layout it is added to. The label is also the spoken name, so a caller that doubles an ampersand
// for Qt's button text has to set the accessible name again.
QPushButton *chip(const QString &label, bool checked, QButtonGroup *group) {
  auto *b = new QPushButton(label);
  b->setProperty("kind", u"chip"_s);
  b->setCheckable(true);
  b->setChecked(checked);
  b->setAccessibleName(label);
  group->addButton(b);
  return b;
}

// Two pickers side by side, one above the other where the window is too narrow for both.
class PickerPair : public QWidget {
public:
  PickerPair(QWidget *first, QWidget *second) {
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(10);
    box_->addWidget(first, 1);
    box_->addWidget(second, 1);
  }
  // Side by side, the layout would ask for both widths and keep the parent from ever getting
  // narrow enough to stack them. With pickers at least 150 and 180 wide this reports 180 instead
  // of 340, and stacking starts below 370.
  QSize minimumSizeHint() const override {
    QSize s = QWidget::minimumSizeHint();
    if (box_->direction() == QBoxLayout::LeftToRight) s.setWidth(std::min(s.width(), stackedWidth()));
    return s;
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    QWidget::resizeEvent(e);
    const auto want = width() < 2 * stackedWidth() + 10 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Set only on a real change, as a new direction invalidates the layout and leads to another
    // round of resizing.
    if (box_->direction() != want) box_->setDirection(want);
  }

private:
  // The widest minimum among the children, which is what the pair needs once stacked. It is
  // measured afresh on each call, so it follows a picker whose content changes.
  int stackedWidth() const {
    int w = 0;
    for (int i = 0; i < box_->count(); ++i)
      if (QWidget *c = box_->itemAt(i)->widget()) w = std::max(w, c->minimumSizeHint().width());
    return w;
  }
  QBoxLayout *box_;
};

// A design thumbnail: a radio mark and "Template n" over the design's sample front.
class DesignTile : public TapFrame {
public:
  // `index` counts from 0 and the shown number from 1. `chosen` is fixed for the tile's life, so
  // moving the mark to another design means building the tiles again, as rebuildDesigns() does.
  DesignTile(int index, bool chosen, IdCardTemplate tmpl, IdCardData sample, std::function<void()> onTap)
      : TapFrame(std::move(onTap)), chosen_(chosen) {
    setObjectName(u"design "_s + QString::number(index + 1));
    setAccessibleName(u"Template "_s + QString::number(index + 1) + (chosen ? u", chosen"_s : QString()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    auto *mark = new QLabel;
    mark->setPixmap(kvKeyPixmap(chosen ? u"check-disc"_s : u"circle"_s, kvColor(chosen ? opaque(0x047857) : secondaryInk), 16,
                                devicePixelRatioF()));
    head->addWidget(mark);
    head->addWidget(line(u"Template "_s + QString::number(index + 1), 12, 600, Kv::ink));
    head->addStretch(1);
    col->addLayout(head);
    // upright whatever the orientation, fitted into 160 × 252
    col->addWidget(new ScaledIdCard(std::move(tmpl), std::move(sample), IdCardSide::front, 160, false), 0, Qt::AlignHCenter);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn centred on its path, so the box is drawn in by half the line to keep it
    // inside the widget. Keyboard focus takes precedence over the chosen colour.
    const double w = chosen_ ? 2 : 1;
    const Argb rim = hasFocus() ? Kv::brand : chosen_ ? opaque(0x0A55EB) : opaque(0xE3EAF8);
    paintRoundedBox(p, QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 12, Kv::white, rim, hasFocus() ? 2 : w);
  }

private:
  bool chosen_;
};
} // namespace

IdCardScreen::IdCardScreen(CardPopulation population, QSet<QString> ids, QWidget *parent)
    : LoadingScreen(parent), population_(population), picked_(std::move(ids)) {
  const bool students = population_ == CardPopulation::student;
  setObjectName(students ? u"studentIdPrint"_s : u"employeeIdPrint"_s);
  idType_ = students ? u"Student"_s : u"Teacher"_s;
  // Ids handed in by the opener start the employee screen on the hand-picked scope, so exactly
  // those people are ticked from the start. The text has to equal the entry in employeeScopes(),
  // because scopes are compared as strings.
  scope_ = picked_.isEmpty() ? u"All"_s : u"Particular Employee"_s;

  const auto action = [this](const QString &name, const QString &icon, const QString &label) {
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(kvKeyIcon(icon, kvColor(Kv::ink)));
    b->setToolTip(plainToolTip(label));
    b->setAccessibleName(label);
    b->setAutoRaise(true);
    return b;
  };
  // The two buttons and the ring have to exist before build(), which ends in redraw() and so in
  // syncActions(), where all three are used.
  print_ = action(u"printIdCards"_s, u"receipt"_s, u"Print ID cards"_s);
  connect(print_, &QToolButton::clicked, this, [this] { (void)print(); });
  ring_ = new QProgressBar(this);
  ring_->setRange(0, 0);
  ring_->setTextVisible(false);
  ring_->setFixedSize(18, 18);
  ring_->setAccessibleName(u"Printing"_s);
  ring_->hide();
  export_ = action(u"exportIdCards"_s, u"download"_s, u"Export the batch"_s);
  connect(export_, &QToolButton::clicked, this, [this] { (void)exportBatch(); });
  setHeader(new KvAppBar({.title = students ? u"Student ID Print"_s : u"Employee ID Print"_s, .actions = {ring_, print_, export_}},
                         this));
  setFailureSentence(u"Could not load the people for the cards."_s);
  setRetry(u"Retry"_s);
  setRefreshable(false); // the cards load once; leaving and reopening loads afresh
  build();
  syncActions();
}

QString IdCardScreen::failureText(const QString &message) const { return LoadingScreen::failureText(message); }

// Put together on every call, so that cards drawn after present() pick up the general document
// loaded there.
CardSetting IdCardScreen::setting() const {
  CardSetting s;
  s.population = population_;
  s.school = schoolNameOf(this);
  s.general = general_;
  return s;
}

CardFilter IdCardScreen::filter() const {
  CardFilter f;
  f.population = population_;
  f.picked = picked_;
  // The section belongs to the student pickers alone; employees are narrowed by the scope fields
  // and the picked ids instead.
  f.sectionId = population_ == CardPopulation::student ? sectionId_ : std::nullopt;
  f.scope = scope_;
  f.department = department_;
  f.designation = designation_;
  f.departments = departments_;
  f.designations = designations_;
  f.query = query_;
  return f;
}

// The pointers lead into cards_ and die when present() refills it. Callers finish with them before
// their first wait: captureCards() turns them into images and exportBatch() copies their texts
// into rows.
std::vector<const IdCardPerson *> IdCardScreen::visibleCards() const {
  std::vector<const IdCardPerson *> out;
  const CardFilter f = filter();
  for (const IdCardPerson &c : cards_)
    if (cardVisible(c, f)) out.push_back(&c);
  return out;
}

QString IdCardScreen::countLine() const {
  const size_t n = visibleCards().size();
  // design_ counts from 0, so a single card in the first design reads "1 card ready — Template 1".
  return QString::number(n) + (n == 1 ? u" card"_s : u" cards"_s) + u" ready \u2014 Template "_s + QString::number(design_ + 1);
}

IdCardTemplate IdCardScreen::cardTemplate() const {
  // Json's value() throws on anything but an object; documentValue() and the default in present()
  // keep template_ one. A template without `fields` passes a null on to idPrintTemplate().
  return idPrintTemplate(design_, template_.value("fields", Json()));
}

IdCardData IdCardScreen::dataOf(const IdCardPerson *card) const { return cardDataOf(setting(), card); }

// The keys written here are the ones present() reads, so the two change together. Members are read
// only before the first wait; afterwards the coroutine works with `students`, `client` and its own
// locals.
QCoro::Task<Json> IdCardScreen::fetch() {
  Session *session = sessionOf(this);
  // Without a session present() gets an empty object, finds no people and shows the empty message.
  if (!session) co_return Json::object();
  ApiClient &client = session->client;
  const bool students = population_ == CardPopulation::student;
  Json out = Json::object();
  ErpApi erp(client);
  // This read is not wrapped in tryLoad, so its failure fails the whole load. The general document
  // and the academic years are wrapped, and the cards can do without them.
  auto tmplRead = forms::setting(client, u"id_card_template"_s);
  const std::optional<Json> tmpl = co_await std::move(tmplRead);
  out["template"] = documentValue(tmpl);
  auto generalRead = tryLoad<std::optional<Json>>([&client]() { return forms::setting(client, u"general"_s); });
  const std::optional<std::optional<Json>> general = co_await std::move(generalRead);
  // The outer optional is empty when the read failed, the inner one when nothing is stored;
  // value_or folds both into an empty map. A stored value of the wrong kind still throws, since
  // this call stands outside the tryLoad.
  out["general"] = documentValue(general.value_or(std::nullopt));
  auto yearsRead = tryLoad<forms::Rows>([&client]() { return forms::academicYears(client); });
  const std::optional<forms::Rows> years = co_await std::move(yearsRead);
  // Failed years count as no years, so the date falls back to one worked out from today.
  out["validTill"] = ss(idCardValidTill(years.value_or(forms::Rows()), Clock::today()));
  if (students) {
    auto classesRead = forms::classes(client);
    auto sectionsRead = forms::sections(client); // both at once
    const forms::Rows classes = co_await std::move(classesRead);
    const forms::Rows sections = co_await std::move(sectionsRead);
    auto peopleRead = erp.allPages(u"/api/erp/students"_s); // whole records, profiles too
    const forms::Rows people = co_await std::move(peopleRead);
    out["classes"] = Json(classes);
    out["sections"] = Json(sections);
    out["people"] = Json(people);
  } else {
    auto peopleRead = erp.allPages(u"/api/erp/staff"_s);
    const forms::Rows people = co_await std::move(peopleRead);
    out["people"] = Json(people);
    KavrelApi api(client);
    auto departmentsRead = Options::instance().resolve(api, u"departments"_s);
    const QStringList departments = co_await std::move(departmentsRead);
    auto designationsRead = Options::instance().resolve(api, u"designations"_s);
    const QStringList designations = co_await std::move(designationsRead);
    // The lists travel as Json strings because fetch() hands over a single Json value; present()
    // turns them back into text.
    Json d = Json::array(), g = Json::array();
    for (const QString &v : departments) d.push_back(ss(v));
    for (const QString &v : designations) g.push_back(ss(v));
    out["departments"] = d;
    out["designations"] = g;
  }
  co_return out;
}

void IdCardScreen::present(const Json &data) {
  // Has to come before redraw() and syncActions(), which would otherwise keep the busy bar up and
  // the buttons off.
  loading_ = false;
  template_ = data.value("template", Json::object());
  general_ = data.value("general", Json::object());
  const QString validTill = textAt(data, "validTill");
  Session *session = sessionOf(this);
  slug_ = session && session->membership() ? session->membership()->schoolSlug : QString();
  cards_.clear();
  // Gives a copy of the list under `key`, and an empty one when the key is missing or holds no
  // array, so the loops below need no checks of their own.
  const auto rows = [&](const char *key) {
    std::vector<Json> out;
    if (const auto it = data.find(key); it != data.end() && it->is_array())
      for (const Json &r : *it) out.push_back(r);
    return out;
  };
  if (population_ == CardPopulation::student) {
    classes_ = rows("classes");
    sections_ = rows("sections");
    const QMap<QString, QString> labels = sectionLabels(classes_, sections_);
    for (const Json &r : rows("people")) cards_.push_back(studentCard(StudentRecord::fromJson(r), labels, validTill, slug_));
  } else {
    QStringList departments, designations, options;
    // Departments and designations found on the staff are collected beside the cards, so a value
    // missing from the option lists can still be chosen: options Science and Arts with one record
    // in Sports give Science, Arts, Sports.
    for (const Json &r : rows("people")) {
      cards_.push_back(staffCard(StaffRecord::fromJson(r), validTill, slug_));
      departments << cards_.back().department;
      designations << cards_.back().designation;
    }
    for (const Json &v : rows("departments")) options << textOf(v);
    departments_ = choicesWith(options, departments);
    // The list is used twice; without clearing it the departments would turn up among the
    // designations.
    options.clear();
    for (const Json &v : rows("designations")) options << textOf(v);
    designations_ = choicesWith(options, designations);
  }
  // Stops before the content is shown. syncActions() still has to run, and with no cards it
  // switches printing and export off.
  if (cards_.empty()) {
    showEmpty({.text = u"Nobody matches that."_s, .icon = KvIcon::person});
    syncActions();
    return;
  }
  showContent();
  // build() filled these parts before there was data. The pickers now get their classes, sections
  // or option lists, and the tiles the stored template fields and the school's details.
  rebuildScope();
  rebuildDesigns();
  redraw();
}

// Runs once, from the constructor, and lays out the fixed frame. scopeBox_, pickedBox_, designs_
// and previewBox_ are holders whose contents the rebuild functions and redraw() replace later,
// while the widgets around them stay.
void IdCardScreen::build() {
  auto *page = new QWidget;
  page->setObjectName(u"idPrintPage"_s);
  page->setAutoFillBackground(true);
  QPalette pal = page->palette();
  pal.setColor(QPalette::Window, kvColor(opaque(0xF5F8FF)));
  page->setPalette(pal);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(14, 12, 14, 24);
  col->setSpacing(0);
  col->addWidget(line(u"Choose who, pick a template, and check each card before it is printed."_s, 12.5, 400, secondaryInk));
  col->addSpacing(12);

  // who: the scope card
  auto *scope = new QWidget;
  auto *scopeCol = new QVBoxLayout(scope);
  scopeCol->setContentsMargins(0, 0, 0, 0);
  scopeCol->setSpacing(10);
  auto *scopeTop = new QWidget;
  scopeBox_ = new QVBoxLayout(scopeTop);
  scopeBox_->setContentsMargins(0, 0, 0, 0);
  scopeBox_->setSpacing(10);
  scopeCol->addWidget(scopeTop);
  // Kept outside scopeBox_ on purpose of function: typing can lead setQuery() to rebuildScope(),
  // which clears that box, and the field being typed in has to survive with its focus and cursor.
  search_ = new QLineEdit;
  search_->setObjectName(u"idSearch"_s);
  const bool students = population_ == CardPopulation::student;
  search_->setPlaceholderText(students ? u"Search"_s : u"Search employees"_s);
  search_->setAccessibleName(search_->placeholderText());
  search_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) { setQuery(t); });
  scopeCol->addWidget(search_);
  // A holder of its own lets the tick list be rebuilt on each keystroke without touching the scope
  // controls above the search field. For students it stays empty.
  auto *pickedHolder = new QWidget;
  pickedBox_ = new QVBoxLayout(pickedHolder);
  pickedBox_->setContentsMargins(0, 0, 0, 0);
  pickedBox_->setSpacing(6);
  scopeCol->addWidget(pickedHolder);
  col->addWidget(new KvCard(scope, students ? QString() : u"Print for"_s));

  // Only the student screen has this button, which is why redraw() tests choose_ before using it.
  if (students) {
    choose_ = new QPushButton(kvKeyIcon(u"check-circle"_s, kvColor(Kv::brand)), QString());
    choose_->setObjectName(u"chooseStudents"_s);
    choose_->setFlat(true);
    connect(choose_, &QPushButton::clicked, this, [this] { (void)chooseStudents(); });
    auto *row = new QHBoxLayout;
    row->addWidget(choose_);
    row->addStretch(1);
    col->addLayout(row);
    col->addSpacing(6);
  }

  // how: the template card
  auto *kind = new QWidget;
  auto *kindCol = new QVBoxLayout(kind);
  kindCol->setContentsMargins(0, 0, 0, 0);
  kindCol->setSpacing(8);
  // Orientation and sides each get their own group; in a shared one, picking a side would release
  // the orientation.
  auto *orientation = new QButtonGroup(kind);
  auto *orientRow = new QHBoxLayout;
  orientRow->setSpacing(8);
  QPushButton *verticalChip = chip(u"Vertical"_s, true, orientation);
  QPushButton *horizontalChip = chip(u"Horizontal"_s, false, orientation);
  connect(verticalChip, &QPushButton::clicked, this, [this] { setVertical(true); });
  connect(horizontalChip, &QPushButton::clicked, this, [this] { setVertical(false); });
  orientRow->addWidget(verticalChip);
  orientRow->addWidget(horizontalChip);
  orientRow->addStretch(1);
  kindCol->addLayout(orientRow);
  auto *logo = new QCheckBox(u"Remove Logo"_s);
  logo->setObjectName(u"removeLogo"_s);
  connect(logo, &QCheckBox::toggled, this, [this](bool on) { removeLogo_ = on; });
  kindCol->addWidget(logo);
  auto *sides = new QButtonGroup(kind);
  auto *sideRow = new FlowLayout(nullptr, 8);
  // Qt reads a single ampersand in a button's text as a shortcut mark, so it is doubled here and
  // halved again for the object name and the accessible name. No value stands for both sides.
  const std::vector<std::pair<QString, std::optional<IdCardSide>>> sideChoices{
      {u"Front && back"_s, std::nullopt}, {u"Front"_s, IdCardSide::front}, {u"Back"_s, IdCardSide::back}};
  for (const auto &[label, value] : sideChoices) {
    // Two empty optionals compare equal, so the chip for both sides starts checked while side_ is
    // unset.
    QPushButton *b = chip(label, value == side_, sides);
    b->setObjectName(u"side "_s + QString(label).replace(u"&&"_s, u"&"_s));
    b->setAccessibleName(QString(label).replace(u"&&"_s, u"&"_s));
    connect(b, &QPushButton::clicked, this, [this, value] { setSide(value); });
    sideRow->addWidget(b);
  }
  auto *sideHolder = new QWidget;
  sideHolder->setLayout(sideRow);
  kindCol->addWidget(sideHolder);
  const QStringList types = students ? QStringList{u"Student"_s, u"Day Scholar"_s, u"Hosteller"_s, u"Transport"_s}
                                     : QStringList{u"Teacher"_s, u"Admin"_s, u"Accountant"_s, u"Librarian"_s, u"HR"_s,
                                                   u"Support Staff"_s};
  kindCol->addWidget(new KvChoice({.label = u"ID Type"_s, .value = idType_, .options = types,
                                   .onChanged = [this](QString v) { idType_ = v; }}));
  kindCol->addSpacing(4);
  designs_ = new QWidget;
  designs_->setObjectName(u"designStrip"_s);
  auto *strip = new QScrollArea;
  strip->setWidget(designs_);
  strip->setWidgetResizable(true); // never narrower than the tiles: the strip scrolls
  strip->setFrameShape(QFrame::NoFrame);
  strip->setFixedHeight(320);
  strip->setProperty("sideways", true);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  kindCol->addWidget(strip);
  col->addWidget(new KvCard(kind, u"Template Type"_s));

  auto *previews = new QWidget;
  previewBox_ = new QVBoxLayout(previews);
  previewBox_->setContentsMargins(0, 0, 0, 0);
  previewBox_->setSpacing(0);
  col->addWidget(previews);
  col->addStretch(1);
  setContent(readableScroll(page, 1200));
  // A first fill with what is known at construction; present() runs the same three calls again
  // once the data is in.
  rebuildScope();
  rebuildDesigns();
  redraw();
}

// Replaces the controls instead of updating them. chooseClass() and setScope() come here from a
// control that sits in this very box, so its callback is still running while the box is cleared.
void IdCardScreen::rebuildScope() {
  clearLayout(scopeBox_);
  QPointer<IdCardScreen> self(this);
  if (population_ == CardPopulation::student) {
    std::vector<Choice> classChoices, sectionChoices;
    for (const Json &c : classes_) classChoices.push_back({textAt(c, "id"), textAt(c, "name")});
    // Only sections of the chosen class are offered. Without a class the list is empty and the
    // hint asks for one first.
    for (const Json &s : sections_)
      if (classId_ && textAt(s, "class_id") == *classId_)
        sectionChoices.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
    scopeBox_->addWidget(new PickerPair(
        new KvPicker({.label = u"Class"_s, .value = classId_, .choices = classChoices,
                      .onChanged = [self](QString id) { if (self) self->chooseClass(id); }}),
        new KvPicker({.label = u"Section"_s, .value = sectionId_, .choices = sectionChoices,
                      .onChanged = [self](QString id) { if (self) self->chooseSection(id); },
                      .emptyHint = classId_ ? std::nullopt : std::optional(u"Pick a class first"_s)})));
    return;
  }
  scopeBox_->addWidget(new KvChoice({.label = u"Scope"_s, .value = scope_, .options = employeeScopes(),
                                     .onChanged = [self](QString v) { if (self) self->setScope(v); }}));
  // Until something is chosen the control shows the first entry, while department_ stays unset and
  // the filter receives that together with the list. value(0) gives an empty string on an empty
  // list, where indexing would fail. Designations work the same way.
  if (scope_ == u"Department Wise")
    scopeBox_->addWidget(new KvChoice({.label = u"Department"_s, .value = department_.value_or(departments_.value(0)),
                                       .options = departments_,
                                       .onChanged = [self](QString v) { if (self) self->setDepartment(v); }}));
  if (scope_ == u"Designation Wise")
    scopeBox_->addWidget(new KvChoice({.label = u"Designation"_s, .value = designation_.value_or(designations_.value(0)),
                                       .options = designations_,
                                       .onChanged = [self](QString v) { if (self) self->setDesignation(v); }}));
  rebuildPickedList();
}

void IdCardScreen::rebuildPickedList() {
  // Cleared before the test, so that leaving the hand-picked scope also takes the old list away.
  clearLayout(pickedBox_);
  if (population_ != CardPopulation::employee || scope_ != u"Particular Employee") return;
  // Has to stay the first item: setPicked() finds the label at position 0 to renew the number.
  pickedBox_->addWidget(line(QString::number(picked_.size()) + u" selected"_s, 12, 400, secondaryInk));
  auto *list = new QWidget;
  auto *listCol = new QVBoxLayout(list);
  listCol->setContentsMargins(0, 0, 0, 0);
  listCol->setSpacing(2);
  const QString q = query_.trimmed().toLower();
  QPointer<IdCardScreen> self(this);
  for (const IdCardPerson &c : cards_) {
    // Name, designation and details are joined with spaces and searched as one text, so a query
    // may run from the end of one value into the next: name "A B" with designation "Clerk" is
    // found by "b clerk". A blank query lists everyone.
    QStringList values{c.name, c.designation};
    for (const auto &[label, value] : c.details) values << value;
    if (!q.isEmpty() && !values.join(u" "_s).toLower().contains(q)) continue;
    auto *box = new QCheckBox(c.name + u"\n"_s + c.designation);
    box->setObjectName(u"pick "_s + c.id);
    box->setAccessibleName(c.name);
    // Set before the signal is connected, so building the list does not report ticks the user
    // never made.
    box->setChecked(picked_.contains(c.id));
    // The id is copied for the handler, because `c` refers into cards_, which a later present()
    // empties.
    const QString id = c.id;
    connect(box, &QCheckBox::toggled, this, [self, id](bool on) {
      if (!self) return;
      QSet<QString> next = self->picked_;
      if (on) next.insert(id);
      else next.remove(id);
      self->setPicked(next);
    });
    listCol->addWidget(box);
  }
  listCol->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  scroll->setFixedHeight(220);
  scroll->setFrameShape(QFrame::NoFrame);
  pickedBox_->addWidget(scroll);
}

void IdCardScreen::rebuildDesigns() {
  // A widget holds one layout at a time, so the old one goes at once to make room for the new row.
  // The tiles are only marked for deletion, since the tap that led here through setDesign() may
  // still be running inside one of them.
  delete designs_->layout();
  for (QWidget *w : designs_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) w->deleteLater();
  auto *row = new QHBoxLayout(designs_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  QPointer<IdCardScreen> self(this);
  IdCardData sample = sampleCardData(setting());
  for (int i = 0; i < idPrintDesignCount; ++i)
    row->addWidget(new DesignTile(i, i == design_, idPrintTemplate(i, template_.value("fields", Json())), sample,
                                  [self, i] { if (self) self->setDesign(i); }));
}

// Rebuilds the previews from the current state and is the last step of the setters that change
// what is shown. Exactly one of three things follows: a busy bar while loading, a note when nobody
// passes the filters, or the count with the cards.
void IdCardScreen::redraw() {
  clearLayout(previewBox_);
  if (choose_)
    choose_->setText(picked_.isEmpty() ? u"Choose students (all in scope)"_s
                                       : QString::number(picked_.size()) + u" chosen \u2014 change"_s);
  if (choose_) choose_->setEnabled(!loading_);
  // Called ahead of the early returns, so the buttons are right in the loading and empty cases
  // too.
  syncActions();
  if (loading_) {
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setAccessibleName(u"Loading the cards"_s);
    previewBox_->addSpacing(50);
    previewBox_->addWidget(busy);
    previewBox_->addSpacing(50);
    return;
  }
  const auto shown = visibleCards();
  if (shown.empty()) {
    previewBox_->addWidget(new Note(u"Nobody matches that."_s, KvIcon::person));
    return;
  }
  auto *count = line(countLine(), 12.5, 700, secondaryInk);
  count->setObjectName(u"cardCount"_s);
  count->setContentsMargins(4, 0, 0, 0);
  previewBox_->addWidget(count);
  previewBox_->addSpacing(8);
  auto *wrap = new QWidget;
  auto *flow = new FlowLayout(wrap, 12);
  const IdCardTemplate tmpl = cardTemplate();
  const bool both = !side_;
  // Cards are drawn smaller when each person takes two cells.
  const double width = both ? 160 : 200;
  // Stops at the limit or at the end of the list, whichever comes first. Each person's data is
  // worked out once and serves both sides.
  for (size_t i = 0; i < shown.size() && i < size_t(previewLimit); ++i) {
    const IdCardData data = dataOf(shown[i]);
    for (IdCardSide s : {IdCardSide::front, IdCardSide::back}) {
      if (side_ && *side_ != s) continue;
      auto *cell = new QWidget;
      auto *cellCol = new QVBoxLayout(cell);
      cellCol->setContentsMargins(0, 0, 0, 0);
      cellCol->setSpacing(4);
      if (both) cellCol->addWidget(line(s == IdCardSide::front ? u"Front"_s : u"Back"_s, 11, 600, secondaryInk));
      // landscape: `width` is the card's height once turned
      cellCol->addWidget(new ScaledIdCard(tmpl, data, s, width, !vertical_));
      flow->addWidget(cell);
    }
  }
  previewBox_->addWidget(wrap);
}

// The ring takes the print button's place during a run. Export depends only on there being visible
// cards, so it stays available while printing.
void IdCardScreen::syncActions() {
  const bool any = !loading_ && !visibleCards().empty();
  print_->setEnabled(any && !printing_);
  print_->setVisible(!printing_);
  ring_->setVisible(printing_);
  export_->setEnabled(any);
}

void IdCardScreen::setDesign(int index) {
  // An index out of range lands on the nearest design, so -1 selects the first. The tiles are then
  // rebuilt to move the mark.
  design_ = std::clamp(index, 0, idPrintDesignCount - 1);
  rebuildDesigns();
  redraw();
}
void IdCardScreen::setSide(std::optional<IdCardSide> side) {
  side_ = side;
  redraw();
}
void IdCardScreen::setVertical(bool vertical) {
  vertical_ = vertical;
  redraw();
}
void IdCardScreen::chooseClass(std::optional<QString> classId) {
  // An empty id counts as no choice, and this comes before the comparison so that "" and unset are
  // the same. Choosing the same class again returns early and keeps the section.
  if (classId && classId->isEmpty()) classId.reset();
  if (classId == classId_) return;
  classId_ = classId;
  sectionId_.reset(); // a section of the class left behind no longer applies
  rebuildScope();
  redraw();
}
void IdCardScreen::chooseSection(std::optional<QString> sectionId) {
  if (sectionId && sectionId->isEmpty()) sectionId.reset();
  sectionId_ = sectionId;
  redraw();
}
void IdCardScreen::setQuery(const QString &query) {
  // setText() emits textChanged at once, so a nested setQuery() with the same text does all the
  // work. Back in the outer call query_ already equals `query`, and the next line ends it. When
  // the user types, the texts agree and this line does nothing.
  if (search_->text() != query) search_->setText(query); // comes back through textChanged
  if (query_ == query) return;
  query_ = query;
  // Typing on the employee screen switches to the hand-picked scope, where the matches can be
  // ticked; clearing the text does not switch back. rebuildScope() renews the tick list itself, so
  // only the other branch has to call for it.
  if (population_ == CardPopulation::employee && !query.trimmed().isEmpty() && scope_ != u"Particular Employee") {
    scope_ = u"Particular Employee"_s;
    rebuildScope();
  } else {
    rebuildPickedList();
  }
  redraw();
}
void IdCardScreen::setScope(const QString &scope) {
  if (scope == scope_) return;
  scope_ = scope;
  rebuildScope();
  redraw();
}
void IdCardScreen::setDepartment(const QString &department) {
  department_ = department;
  redraw();
}
void IdCardScreen::setDesignation(const QString &designation) {
  designation_ = designation;
  redraw();
}
void IdCardScreen::setPicked(QSet<QString> ids) {
  picked_ = std::move(ids);
  // Only the number is changed, not the list: the call usually comes from a tick box inside it,
  // and rebuilding would remove that box during its own signal and lose the scroll position. In
  // other scopes the holder is empty and there is no label to renew.
  if (population_ == CardPopulation::employee && !pickedBox_->isEmpty())
    if (auto *count = qobject_cast<QLabel *>(pickedBox_->itemAt(0)->widget()))
      count->setText(QString::number(picked_.size()) + u" selected"_s);
  redraw();
}

QCoro::Task<void> IdCardScreen::chooseStudents() {
  if (loading_) co_return;
  QPointer<IdCardScreen> self(this);
  auto *dialog = new QDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(u"Choose students"_s);
  dialog->setObjectName(u"chooseStudentsDialog"_s);
  auto *col = new QVBoxLayout(dialog);
  auto *tools = new QHBoxLayout;
  auto *all = new QPushButton(u"Select all"_s);
  auto *none = new QPushButton(u"Clear"_s);
  all->setFlat(true);
  none->setFlat(true);
  tools->addWidget(all);
  tools->addWidget(none);
  tools->addStretch(1);
  col->addLayout(tools);
  auto *list = new QWidget;
  auto *listCol = new QVBoxLayout(list);
  listCol->setSpacing(2);
  // The dialog edits this copy, so cancelling leaves picked_ as it was. It is shared because the
  // tick handlers live as long as the dialog, which deletes itself on closing, while the coroutine
  // reads the result afterwards.
  auto copy = std::make_shared<QSet<QString>>(picked_);
  const QString q = query_.trimmed().toLower();
  std::vector<QCheckBox *> boxes;
  for (const IdCardPerson &c : cards_) {
    // Narrows what is listed, not what is picked. With three students picked and one of them
    // listed, unticking that one leaves the other two in the copy. The query is matched against
    // names only here.
    if (sectionId_ && c.sectionId != sectionId_) continue;
    if (!q.isEmpty() && !c.name.toLower().contains(q)) continue;
    auto *box = new QCheckBox(c.name + u"\n"_s + c.fields.value(u"classDesig"_s));
    box->setObjectName(u"pick "_s + c.id);
    box->setAccessibleName(c.name);
    box->setChecked(copy->contains(c.id));
    box->setProperty("cardId", c.id);
    const QString id = c.id;
    connect(box, &QCheckBox::toggled, dialog, [copy, id](bool on) {
      if (on) copy->insert(id);
      else copy->remove(id);
    });
    listCol->addWidget(box);
    boxes.push_back(box);
  }
  listCol->addStretch(1);
  // Adds the listed students through their boxes' own signals; ids picked outside the list stay in
  // the copy.
  connect(all, &QPushButton::clicked, dialog, [boxes] {
    for (QCheckBox *b : boxes) b->setChecked(true);
  });
  connect(none, &QPushButton::clicked, dialog, [boxes, copy] {
    for (QCheckBox *b : boxes) b->setChecked(false);
    copy->clear(); // those outside the candidates too
  });
  auto *scroll = new QScrollArea;
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  scroll->setMinimumSize(300, 300);
  scroll->resize(420, 420);
  col->addWidget(scroll, 1);
  auto *buttons = new QDialogButtonBox;
  auto *cancel = buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
  auto *done = buttons->addButton(u"Done"_s, QDialogButtonBox::AcceptRole);
  done->setProperty("kind", u"filled"_s);
  done->setMinimumHeight(44);
  done->setDefault(true);
  (void)cancel;
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  col->addWidget(buttons);
  dialog->resize(452, 520);
  const int result = co_await openAndWait(dialog);
  // Both a closed screen and any answer but Done end here without a change.
  if (!self || result != QDialog::Accepted) co_return;
  self->setPicked(*copy);
}

// Renders every visible card, without the preview limit, person by person: with both sides, two
// people give front, back, front, back. print() relies on this order for its page cells.
std::vector<QByteArray> IdCardScreen::captureCards() const {
  std::vector<QByteArray> images;
  const IdCardTemplate tmpl = cardTemplate();
  // A landscape card swaps width and height, and the capture size has to turn along with the flag
  // passed to the view.
  const QSize size = vertical_ ? IdCardView::cardSize : IdCardView::cardSize.transposed();
  for (const IdCardPerson *card : visibleCards()) {
    const IdCardData data = dataOf(card);
    for (IdCardSide s : {IdCardSide::front, IdCardSide::back}) {
      if (side_ && *side_ != s) continue;
      // The view lives only for this pass and is never shown; it is drawn at the card's full
      // width, not at the preview's.
      ScaledIdCard view(tmpl, data, s, IdCardView::cardSize.width(), !vertical_);
      images.push_back(captureWidget(&view, size));
    }
  }
  return images;
}

QCoro::Task<void> IdCardScreen::print() {
  if (printing_ || loading_) co_return;
  QPointer<IdCardScreen> self(this);
  printing_ = true;
  syncActions();
  QString failure;
  std::vector<QByteArray> images;
  try {
    images = captureCards();
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // An empty batch skips the printing without a message and still reaches the reset below.
  if (failure.isEmpty() && !images.empty()) {
    // Points per millimetre, about 2.83, so an upright cell of 54 × 86 mm measures about 153 × 244
    // points.
    constexpr double mm = 72 / 25.4;
    const QSizeF box = vertical_ ? QSizeF(54 * mm, 86 * mm) : QSizeF(86 * mm, 54 * mm);
    std::vector<PdfElementPtr> cells;
    for (const QByteArray &png : images) cells.push_back(pdfImage(QImage::fromData(png, "PNG"), box, {PdfFit::contain}));
    std::vector<PdfSection> sections{{pdfWrap(std::move(cells), 10, 10)}};
    const QString job = (population_ == CardPopulation::student ? u"Student"_s : u"Employee"_s) + u" ID cards"_s;
    // printPages tells its own failures
    auto run = printPages(this, nullptr, job, std::move(sections), PrintOptions{false, false});
    co_await std::move(run);
  }
  // The screen can be closed while the print run is waited for; its members may be touched only
  // after this test.
  if (!self) co_return;
  if (!failure.isEmpty()) showSnack(self, u"Could not print: "_s + failure);
  self->printing_ = false;
  self->syncActions();
}

QCoro::Task<void> IdCardScreen::exportBatch() {
  const auto shown = visibleCards();
  // Needed before front() below, which has no meaning on an empty list.
  if (shown.empty()) co_return;
  QStringList header{u"Name"_s};
  // The column titles come from the first card alone, so the rows line up only as long as the
  // cards of one population list the same details in the same order.
  for (const auto &[label, value] : shown.front()->details) header << label;
  ExportRows rows;
  for (const IdCardPerson *c : shown) {
    QStringList row{c->name};
    for (const auto &[label, value] : c->details) row << value;
    rows << row;
  }
  const QString name = (population_ == CardPopulation::student ? u"student"_s : u"employee"_s) + u"-id-cards.csv"_s;
  QPointer<IdCardScreen> self(this);
  try {
    auto save = exportCsv(this, name, header, rows);
    co_await std::move(save);
  } catch (const std::exception &e) {
    if (self) showSnack(self, u"Could not export: "_s + QString::fromUtf8(e.what()));
  }
}

QStringList cardIdsOf(const Json &rows) {
  QStringList ids;
  if (!rows.is_array()) return ids;
  for (const Json &r : rows) {
    if (!r.is_object()) continue;
    // A missing id is given the text "null" so that one test drops it along with ids that read as
    // "null"; empty ids go too. Rows with ids "a", "" and none give just "a". Order and repeats
    // are kept here.
    const QString id = r.contains("id") ? textOf(r["id"]) : u"null"_s;
    if (id != u"null" && !id.isEmpty()) ids << id;
  }
  return ids;
}

QCoro::Task<void> printCards(QWidget *context, Json rows) {
  const QStringList ids = cardIdsOf(rows);
  if (ids.isEmpty()) co_return;
  // Opens the employee screen with these ids already picked; the set removes repeats. Without a
  // usable id no page is opened at all.
  auto wait = pushPageAndWait(context, new IdCardScreen(CardPopulation::employee, QSet<QString>(ids.begin(), ids.end())));
  co_await std::move(wait);
}

} // namespace kavrel::id_cards
