/*
 * Edits two settings documents, one with the grants of each designation and one with the overrides
 * of single teachers, behind two tabs that share one save button. fetch and present fill
 * designations_, overrides_ and staff_. Edits on the designation tab change designations_ in
 * memory, and edits on the teacher tab change grant_; nothing is stored until a save. Each save
 * reads its document again, merges through designationDoc or employeeDoc and writes the result.
 * Card handlers hold positions in designations_, so adding or removing an entry must be followed
 * by rebuildDesignations.
 */
#include "features/access/designation_screen.h"

#include "core/access/access_rules.h"
#include "core/access/designation_docs.h"
#include "core/access/office_menu.h"
#include "core/access/privilege_tree.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/access/privilege_tree_view.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::access {

namespace {

// The names of the two settings. Loading and saving must use the same ones, so they are kept here
// once.
const QString kDesignations = u"designation_privileges"_s;
const QString kEmployees = u"employee_privileges"_s;

// A missing or empty type counts as "Others", one of the two options of the type choice, so an old
// entry still shows a valid value.
QString typeOf(const Json &entry) {
  const QString t = strOf(entry, "type");
  return t.isEmpty() ? u"Others"_s : t;
}

// The stored grant as a list of ids. A missing grant, or one that is not an array, gives an empty
// list and not an error.
QStringList grantedOf(const Json &entry) {
  QStringList out;
  const Json g = entry.value("granted", Json::array());
  if (g.is_array())
    for (const Json &id : g) out << textOf(id);
  return out;
}

// A QSet has no fixed order, so the ids are sorted first: the same ticks then always give the same
// array. The set {c, a, b} is written as a, b, c.
Json idsJson(const QSet<QString> &ids) {
  QStringList sorted = ids.values();
  sorted.sort();
  Json out = Json::array();
  for (const QString &id : sorted) out.push_back(ss(id));
  return out;
}

// Identifies an entry in open_, for example "3|Coach". A position would not do, because adding or
// removing an entry shifts the ones after it and a different card would stand open.
QString keyOf(const Json &entry) { return textOf(entry.value("id", Json())) + u'|' + strOf(entry, "name"); }

// Leaves out blank parts, so there is no stray separator: "Clerk" with no number gives "Clerk",
// and with number 12 it gives "Clerk · 12".
QString teacherLine(const StaffRecord &r) {
  QStringList parts;
  for (const QString &p : {r.designation, r.employeeNo})
    if (!p.trimmed().isEmpty()) parts << p;
  return parts.join(u" · "_s);
}

} // namespace

DesignationScreen::DesignationScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"designationScreen"_s);
  // A reload goes through present, which replaces both lists and would drop edits not yet saved.
  setRefreshable(false);
  setLoadingText(u"Loading designations"_s);
  auto *add = kvBarButton(KvIcon::plus, u"addDesignation"_s, u"Add designation"_s, this);
  connect(add, &QToolButton::clicked, this, [this] { askAdd(); });
  setHeader(new KvAppBar({.title = u"Designation"_s, .actions = {add}}, this));

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 12);
  col->setSpacing(10);
  auto *tabs = new QHBoxLayout;
  tabs->setSpacing(8);
  teacherTab_ = new QPushButton(u"Individual teacher"_s, page);
  designationTab_ = new QPushButton(u"By designation"_s, page);
  for (QPushButton *b : {teacherTab_, designationTab_}) {
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    tabs->addWidget(b);
  }
  teacherTab_->setObjectName(u"modeTeacher"_s);
  designationTab_->setObjectName(u"modeDesignation"_s);
  tabs->addStretch(1);
  connect(teacherTab_, &QPushButton::clicked, this, [this] { setMode(Mode::teacher); });
  connect(designationTab_, &QPushButton::clicked, this, [this] { setMode(Mode::designation); });
  col->addLayout(tabs);
  pages_ = new QStackedWidget(page);

  auto *teacher = new QWidget;
  auto *tc = new QVBoxLayout(teacher);
  tc->setContentsMargins(0, 0, 0, 0);
  tc->addWidget(plainLine(u"Override one teacher. Their access here wins over their designation's."_s, teacher));
  teacherSearch_ = new QLineEdit(teacher);
  teacherSearch_->setObjectName(u"teacherSearch"_s);
  teacherSearch_->setPlaceholderText(u"Search teacher by name, designation or code"_s);
  teacherSearch_->setAccessibleName(u"Search teacher by name, designation or code"_s);
  teacherSearch_->setClearButtonEnabled(true);
  // textEdited fires for the user's typing but not for setText. pickTeacher writes the chosen name
  // into this field, and with textChanged that would clear the selection it has just made.
  connect(teacherSearch_, &QLineEdit::textEdited, this, [this] {
    selected_.reset();
    rebuildTeacher();
  });
  tc->addWidget(teacherSearch_);
  auto *tb = new QWidget(teacher);
  teacherBody_ = new QVBoxLayout(tb);
  teacherBody_->setContentsMargins(0, 0, 0, 0);
  tc->addWidget(tb);
  tc->addStretch(1);
  // The pages are found by position: this one is 0 and the designation page 1, as setMode expects.
  pages_->addWidget(readableScroll(teacher, 960));

  auto *designation = new QWidget;
  auto *dc = new QVBoxLayout(designation);
  dc->setContentsMargins(0, 0, 0, 0);
  dc->addWidget(plainLine(u"What a designation may open, page by page. An employee holding it sees only the ticked pages — "
                          u"in this app as well as on the web."_s,
                          designation));
  designationSearch_ = new QLineEdit(designation);
  designationSearch_->setObjectName(u"designationSearch"_s);
  designationSearch_->setPlaceholderText(u"Search designation"_s);
  designationSearch_->setAccessibleName(u"Search designation"_s);
  designationSearch_->setClearButtonEnabled(true);
  connect(designationSearch_, &QLineEdit::textChanged, this, [this] { rebuildDesignations(); });
  dc->addWidget(designationSearch_);
  auto *dl = new QWidget(designation);
  designationList_ = new QVBoxLayout(dl);
  designationList_->setContentsMargins(0, 0, 0, 0);
  designationList_->setSpacing(8);
  dc->addWidget(dl);
  dc->addStretch(1);
  pages_->addWidget(readableScroll(designation, 960));
  col->addWidget(pages_, 1);

  save_ = new QPushButton(u"Save access"_s, page);
  save_->setObjectName(u"save"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] {
    // The button saves the tab in view and nothing else; edits on the other tab stay in memory.
    if (mode_ == Mode::teacher) saveTeacher(false);
    else saveDesignations();
  });
  col->addWidget(save_);
  setContent(page);
  // Comes last because setMode touches the tabs, the pages and, through setSaving, the save
  // button, all of which must exist by now.
  setMode(Mode::teacher);
}

ApiClient *DesignationScreen::client() const { return sessionClientOf(this); }

// False when no scope or session is found. The answer decides which tree groups are shown and
// counted.
bool DesignationScreen::college() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session && scope->session->isCollege();
}

void DesignationScreen::setMode(Mode mode) {
  mode_ = mode;
  teacherTab_->setChecked(mode == Mode::teacher);
  designationTab_->setChecked(mode == Mode::designation);
  pages_->setCurrentIndex(mode == Mode::teacher ? 0 : 1);
  // The flag does not change here; the call refreshes the button, whose label depends on the mode.
  setSaving(saving_);
}

// The one place that sets saving_ and the look of the buttons. The save button also stays disabled
// until a first load has come in, because before that the lists are empty only for want of data.
void DesignationScreen::setSaving(bool on) {
  saving_ = on;
  save_->setText(on ? u"Saving…"_s : mode_ == Mode::teacher ? u"Save access"_s : u"Save privileges"_s);
  save_->setEnabled(!on && !busy() && loaded_);
  // The reset button is made anew by each rebuild of the teacher tab and is often absent, so it is
  // looked up by name instead of being kept as a member.
  if (QWidget *reset = findChild<QWidget *>(u"resetTeacher"_s)) reset->setEnabled(!on);
}

// Reads staff, overrides and designations. The staff records go straight into staff_ as typed
// values, while the two lists are returned as Json for present.
QCoro::Task<Json> DesignationScreen::fetch() {
  ApiClient *c = client();
  if (!c) throw ApiError(0, u"Not signed in."_s);
  KavrelApi api(freshRead() ? c->fresh() : *c); // Retry reads past the GET cache
  QPointer<DesignationScreen> self(this);
  // staff and the overrides together; a part that cannot be read leaves its part empty
  auto staffRead = api.erp.allStaff();
  // Started before either is awaited, so the two reads overlap; the designation document is read
  // after both.
  auto employeesRead = api.erp.setting(kEmployees);
  std::vector<StaffRecord> staff;
  std::optional<Json> employees;
  try {
    staff = co_await std::move(staffRead);
  } catch (...) {
  }
  try {
    employees = co_await std::move(employeesRead);
  } catch (...) {
  }
  // A designation document that cannot be read fails the load: the defaults shown in its place
  // would be saved over the school's stored grants. Only a missing document gives the defaults.
  const std::optional<Json> designations = co_await api.erp.setting(kDesignations);
  // The screen may have gone during the waits. staff_ is a member, so this check has to come
  // before it is written.
  if (!self) co_return Json();
  staff_ = std::move(staff);
  Json out = Json::object();
  Json overrides = Json::array();
  if (employees)
    for (const Json &e : employeeEntries(employees->value("value", Json()))) overrides.push_back(e);
  out["employees"] = overrides;
  // what is stored and nothing else: defaults shown here would be handed out by a save that
  // changed nothing on the screen
  const std::optional<std::vector<Json>> list = designations ? designationList(designations->value("value", Json())) : std::nullopt;
  Json d = Json::array();
  // With no stored list the array stays empty, and rebuildDesignations then shows its explanation
  // in place of cards.
  if (list)
    for (const Json &e : *list)
      d.push_back(e);
  out["designations"] = d;
  co_return out;
}

void DesignationScreen::present(const Json &data) {
  // Set first, because setSaving at the end enables the save button only when loaded_ is true.
  loaded_ = true;
  overrides_.clear();
  for (const Json &e : data.value("employees", Json::array())) overrides_.push_back(e);
  designations_.clear();
  for (const Json &e : data.value("designations", Json::array())) designations_.push_back(e);
  rebuildDesignations();
  rebuildTeacher();
  setSaving(false);
}

// Draws a card for each designation that matches the search, with the type choice and the page
// tree on those that are open. It is run again after edits that change the list or a type, and
// open_ carries the open cards over.
void DesignationScreen::rebuildDesignations() {
  clearLayout(designationList_);
  if (designations_.empty()) {
    auto *none = plainLine(
        u"No designation has pages of its own yet: its holders open the desk's pages, and an office's "
        u"pages once they are given them. Add one to choose."_s,
        nullptr, Kv::secondary, 13);
    none->setObjectName(u"noDesignations"_s);
    designationList_->addWidget(none);
  }
  const QString q = designationSearch_->text().trimmed().toLower();
  QStringList visible;
  // The pages this kind of institution sees. The count below runs over these and not over the
  // ticks, so a grant with 12 ids of which 10 are visible among 40 reads "10 of 40", never more
  // than the total.
  for (const TreeGroup &g : visibleTree(college())) visible << g.ids();
  for (int i = 0; i < int(designations_.size()); ++i) {
    const Json &entry = designations_[size_t(i)];
    const QString name = strOf(entry, "name");
    // Skipped entries still advance i, so it stays the position in designations_ that the handlers
    // below need, whatever the search hides.
    if (!q.isEmpty() && !name.toLower().contains(q)) continue;
    const QSet<QString> ticks = asTreeTicks(grantedOf(entry));
    qsizetype n = 0;
    for (const QString &id : visible) n += ticks.contains(id);
    auto *card = new QFrame;
    card->setObjectName(u"designation:"_s + name);
    card->setFrameShape(QFrame::StyledPanel);
    auto *cc = new QVBoxLayout(card);
    auto *row = new QHBoxLayout;
    auto *title = new QPushButton(name, card);
    title->setObjectName(u"open"_s);
    title->setProperty("kind", u"text"_s);
    title->setStyleSheet(u"QPushButton { text-align: left; font-weight: 700; }"_s);
    const QString key = keyOf(entry);
    connect(title, &QPushButton::clicked, this, [this, key] {
      // remove tells whether the key was there: an open card is closed by the removal itself, and
      // a closed one is then inserted. The rebuild adds or drops the tree.
      if (!open_.remove(key)) open_.insert(key);
      rebuildDesignations();
    });
    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(plainLine(typeOf(entry) + u" · "_s + QString::number(n) + u" of "_s + QString::number(visible.size()) +
                                   u" pages"_s,
                               card, Kv::secondary, 12));
    row->addLayout(texts, 1);
    auto *remove = kvBarButton(KvIcon::trash, u"remove"_s, u"Remove designation"_s, card);
    connect(remove, &QToolButton::clicked, this, [this, i, name] { askRemove(i, name); });
    row->addWidget(remove);
    cc->addLayout(row);
    if (open_.contains(key)) {
      auto *type = new KvChoice({.label = u"Type"_s, .value = typeOf(entry), .options = {u"Others"_s, u"Admin"_s},
                                 .onChanged = [this, i](QString t) { setDesignationType(i, t); }},
                                card);
      type->setObjectName(u"type"_s);
      cc->addWidget(type);
      auto *tree = new PrivilegeTreeView(college(), card);
      // Ticked before the signal is connected, so filling the tree cannot be taken for an edit.
      tree->setTicked(ticks);
      connect(tree, &PrivilegeTreeView::changed, this, [this, i](QSet<QString> t) { setDesignationTicks(i, t); });
      cc->addWidget(tree);
    }
    designationList_->addWidget(card);
  }
}

// Adds an entry in memory, or does nothing for a blank name. Names are compared without regard to
// case, so "clerk" is refused when "Clerk" exists.
void DesignationScreen::addDesignation(const QString &text) {
  const QString name = text.trimmed();
  if (name.isEmpty()) return;
  for (const Json &e : designations_)
    if (strOf(e, "name").compare(name, Qt::CaseInsensitive) == 0) {
      showSnack(this, name + u" already exists."_s);
      return;
    }
  Json granted = Json::array();
  // A new designation starts with the pages of teacherGrant and not with an empty tree.
  for (const QString &id : teacherGrant()) granted.push_back(ss(id));
  Json entry = Json::object();
  // Worked out from the list before the new entry joins it.
  entry["id"] = nextDesignationId(designations_);
  entry["name"] = ss(name);
  entry["type"] = "Others";
  entry["granted"] = granted;
  // Put in front, so the new card is at the top. Every other entry moves down by one, and the
  // rebuild gives the handlers their new positions.
  designations_.insert(designations_.begin(), entry);
  rebuildDesignations();
}

// Removes the entry from memory alone; the stored document keeps it until the next save. A
// position outside the list is ignored.
void DesignationScreen::removeDesignation(int index) {
  if (index < 0 || index >= int(designations_.size())) return;
  designations_.erase(designations_.begin() + index);
  rebuildDesignations();
}

// Changes the type, and for Admin also replaces the grant with the whole tree. Going back to
// Others changes the type alone: the grant stays full until pages are unticked.
void DesignationScreen::setDesignationType(int index, const QString &type) {
  if (index < 0 || index >= int(designations_.size())) return;
  Json &e = designations_[size_t(index)];
  e["type"] = ss(type);
  if (type == u"Admin"_s) {
    Json all = Json::array();
    QStringList ids = allTreeIds();
    // An id that occurs twice in the tree would otherwise be stored twice.
    ids.removeDuplicates();
    for (const QString &id : ids) all.push_back(ss(id));
    e["granted"] = all;
  }
  rebuildDesignations();
}

// Called from the tree's own signal. A rebuild here would clear away the tree that is still
// sending it and build a new one at each tick.
void DesignationScreen::setDesignationTicks(int index, const QSet<QString> &ticks) {
  if (index < 0 || index >= int(designations_.size())) return;
  designations_[size_t(index)]["granted"] = idsJson(ticks);
  // the card's count line follows at the next redraw; the open tree already shows the ticks
}

// Asks before removing. The name is taken by value because it belongs to a card, and the question
// outlasts the click.
QCoro::Task<void> DesignationScreen::askRemove(int index, QString name) {
  QPointer<DesignationScreen> self(this);
  const ConfirmArgs ask{.title = u"Remove "_s + name + u'?',
                        .text = u"Staff with this designation fall back to the default access."_s,
                        .confirm = u"Remove"_s,
                        .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (yes && self) self->removeDesignation(index);
}

// Asks for a name in a small dialog and passes it to addDesignation, which does the checks for
// duplicates.
QCoro::Task<void> DesignationScreen::askAdd() {
  QPointer<DesignationScreen> self(this);
  auto *dialog = new QDialog(this);
  dialog->setObjectName(u"addDesignationDialog"_s);
  dialog->setWindowTitle(u"Add designation"_s);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(plainLine(u"Add designation"_s, dialog, Kv::ink, 17, 700));
  auto *field = new QLineEdit(dialog);
  field->setObjectName(u"designationName"_s);
  field->setPlaceholderText(u"e.g. Sports Coach"_s);
  field->setAccessibleName(u"Designation"_s);
  box->addWidget(field);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setProperty("kind", u"text"_s);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto *ok = new QPushButton(u"Add"_s, dialog);
  ok->setProperty("kind", u"filled"_s);
  // As the default button it also answers the Enter key from the name field.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  field->setFocus();
  QPointer<QDialog> guard(dialog);
  const int result = co_await openAndWait(dialog);
  // The dialog is a child of the screen and goes when the screen goes. field belongs to the
  // dialog, so it may be read only past this check and before deleteLater.
  if (!guard) co_return;
  const QString text = field->text().trimmed();
  dialog->deleteLater();
  if (!self || result != QDialog::Accepted || text.isEmpty()) co_return;
  addDesignation(text);
}

// Writes the designations. It stops quietly when there is no client, when a save is already
// running, or when nothing has been loaded.
QCoro::Task<void> DesignationScreen::saveDesignations() {
  ApiClient *c = client();
  if (!c || saving_ || !loaded_) co_return;
  QPointer<DesignationScreen> self(this);
  setSaving(true);
  // A copy, since the cards stay usable during the waits: what is edited after the click is not
  // part of this save and needs another one.
  const std::vector<Json> entries = designations_;
  try {
    // read again past the cache: a read that fails stops the save, so nothing stored is overwritten
    KavrelApi fresh(c->fresh());
    const std::optional<Json> stored = co_await fresh.erp.setting(kDesignations);
    // A setting that was never stored is passed on as null, so the first save takes the same path
    // as later ones.
    const Json value = stored ? stored->value("value", Json()) : Json();
    const Json doc = designationDoc(value, entries);
    if (!self) co_return;
    KavrelApi api(once(this, *c));
    co_await api.erp.putSetting(kDesignations, doc);
  } catch (...) {
    // A failed read and a failed write both end here. designations_ still has the edits, so the
    // user can simply press save again.
    if (self) {
      showSnack(self, u"Could not save: "_s + cpErrorText(std::current_exception()));
      self->setSaving(false);
    }
    co_return;
  }
  if (!self) co_return;
  showSnack(this, u"Privileges saved"_s);
  setSaving(false);
}

// Works out the pages a teacher has now, as tree ticks. resolveAccess is asked first; without a
// list from it, a matching designation means the whole tree, and no match means the staff pages
// that are not offices. ignoreOverride passes an empty list of overrides, which gives the access
// the teacher would have without one.
QSet<QString> DesignationScreen::effective(const StaffRecord &r, bool ignoreOverride) const {
  // The profile may be missing or not an object, and the role may be something other than a
  // string; in both cases the role is passed on as absent.
  const Json role = r.profile.is_object() ? r.profile.value("role", Json()) : Json();
  const GrantList grants =
      resolveAccess(r.designation, designations_, ignoreOverride ? std::vector<Json>{} : overrides_,
                    role.is_string() ? std::optional<QString>(qs(role.get<std::string>())) : std::nullopt, r.id);
  if (grants) return asTreeTicks(*grants);
  const QStringList all = allTreeIds();
  if (matchedDesignation(r)) return QSet<QString>(all.begin(), all.end()); // an "Admin" designation
  // nobody's entry: the desk's pages; an office's pages open with a grant alone
  QSet<QString> offices, out;
  // Collected first so that the loop below can tell an office's page by its treeId. What goes into
  // the result is the page's id(), the form the ticks use.
  for (const OfficeModule &m : officeModules())
    offices.insert(m.key);
  for (const TreeGroup &g : privilegeTree())
    if (g.section == TreeSection::staff)
      for (const TreePage &p : g.pages)
        if (!offices.contains(p.treeId)) out.insert(p.id());
  return out;
}

// True when an entry's name matches the teacher's designation or, failing that, the role in the
// profile. effective needs it to tell a match without a grant list from no match at all.
bool DesignationScreen::matchedDesignation(const StaffRecord &r) const {
  const Json role = r.profile.is_object() ? r.profile.value("role", Json()) : Json();
  for (const Json &e : designations_) {
    const QString name = strOf(e, "name");
    if (designationMatches(name, {r.designation}) ||
        (role.is_string() && designationMatches(name, {qs(role.get<std::string>())})))
      return true;
  }
  return false;
}

// selected_ must be set before the rebuild, which shows the tree only if the search text equals
// the selected name; setText makes them equal. grant_ starts from what the teacher has now,
// overrides included.
void DesignationScreen::pickTeacher(const StaffRecord &record) {
  selected_ = record;
  teacherSearch_->setText(record.name());
  grant_ = effective(record, false);
  rebuildTeacher();
}

// Replaces the ticks that saveTeacher will store. The tree on show is not redrawn.
void DesignationScreen::setWorkingGrant(const QSet<QString> &grant) { grant_ = grant; }

// Shows one of two things: the matching teachers while nobody is selected, or the selected
// teacher's line and tree.
void DesignationScreen::rebuildTeacher() {
  clearLayout(teacherBody_);
  // The tree was in the layout just cleared, so the pointer must not be kept; it is set again only
  // when a teacher is selected.
  teacherTree_ = nullptr;
  const QString q = teacherSearch_->text().trimmed().toLower();
  if (!selected_ || teacherSearch_->text() != selected_->name()) {
    int shown = 0;
    for (const StaffRecord &r : staff_) {
      // Counts matches and not records looked at, so a match far down the staff list is still
      // found. An empty search lists the first 30.
      if (shown >= 30) break;
      // One string over the three fields, so a search may run across them: "clerk 12" finds
      // designation "Clerk" with number "12".
      const QString hay = (r.name() + u' ' + r.designation + u' ' + r.employeeNo).toLower();
      if (!q.isEmpty() && !hay.contains(q)) continue;
      ++shown;
      auto *inner = new QWidget;
      auto *lines = new QVBoxLayout(inner);
      lines->setContentsMargins(12, 6, 12, 6);
      lines->setSpacing(0);
      lines->addWidget(plainLine(r.name(), inner, Kv::ink, 14, 600));
      if (!teacherLine(r).isEmpty()) lines->addWidget(plainLine(teacherLine(r), inner, Kv::secondary, 12));
      // The handler keeps its own copy, since r refers into staff_, which a later load replaces.
      const StaffRecord record = r;
      auto *b = new TapFrame(inner, [this, record] { pickTeacher(record); }, QMargins(0, 0, 0, 6));
      b->setObjectName(u"teacher:"_s + r.id);
      b->setAccessibleName(r.name());
      teacherBody_->addWidget(b);
    }
    if (shown == 0) teacherBody_->addWidget(plainLine(u"No teacher matches."_s, nullptr));
    return;
  }
  // Looks for the teacher's id among the overrides. The result chooses the wording and whether
  // there is a reset button.
  bool custom = false;
  for (const Json &e : overrides_)
    if (textOf(e.value("id", Json())) == selected_->id) custom = true;
  auto *line = new QHBoxLayout;
  line->addWidget(plainLine(selected_->name() + (custom ? u" · custom access"_s : u" · role default"_s), nullptr, Kv::ink, 14, 700), 1);
  if (custom) {
    auto *reset = new QPushButton(u"Reset to role default"_s);
    reset->setObjectName(u"resetTeacher"_s);
    reset->setProperty("kind", u"text"_s);
    reset->setEnabled(!saving_);
    connect(reset, &QPushButton::clicked, this, [this] { saveTeacher(true); });
    line->addWidget(reset);
  }
  teacherBody_->addLayout(line);
  teacherTree_ = new PrivilegeTreeView(college());
  teacherTree_->setObjectName(u"tree-teacher-"_s + selected_->id);
  teacherTree_->setTicked(grant_);
  // Keeps grant_ in step with the tree, so a save reads the member and never has to ask the
  // widget.
  connect(teacherTree_, &PrivilegeTreeView::changed, this, [this](QSet<QString> t) { grant_ = t; });
  teacherBody_->addWidget(teacherTree_);
}

// Stores the ticks as this teacher's override or, with reset, passes no grant to employeeDoc. The
// other entries come from the document read just before, not from overrides_.
QCoro::Task<void> DesignationScreen::saveTeacher(bool reset) {
  if (!selected_) {
    showSnackFor(this, u"Search and select a teacher first."_s, 4000);
    co_return;
  }
  ApiClient *c = client();
  if (!c || saving_ || !loaded_) co_return;
  QPointer<DesignationScreen> self(this);
  setSaving(true);
  // Copied because another teacher may be picked while the save is waiting; the write and the
  // message stay with this one.
  const StaffRecord teacher = *selected_;
  std::optional<QStringList> granted;
  // No list and an empty list are different things: with reset there is none, while a teacher with
  // nothing ticked is saved with an empty one.
  if (!reset) {
    QStringList ids = grant_.values();
    ids.sort();
    granted = ids;
  }
  // Declared outside the try block because overrides_ is refreshed from it after the write.
  Json doc;
  try {
    // read again past the cache: a read that fails stops the save, so other overrides are never lost
    KavrelApi fresh(c->fresh());
    const std::optional<Json> stored = co_await fresh.erp.setting(kEmployees);
    doc = employeeDoc(stored ? stored->value("value", Json()) : Json(), teacher.id, teacher.name(), granted);
    if (!self) co_return;
    KavrelApi api(once(this, *c));
    co_await api.erp.putSetting(kEmployees, doc);
  } catch (...) {
    if (self) {
      showSnack(self, u"Couldn't save — "_s + cpErrorText(std::current_exception()));
      self->setSaving(false);
    }
    co_return;
  }
  if (!self) co_return;
  // Taken from the document just written, so "custom access" or "role default" is right at once
  // without another load.
  overrides_ = employeeEntries(doc);
  // Recomputed without overrides, so the tree drawn below shows the ticks the role gives.
  if (reset) grant_ = effective(teacher, true);
  showSnack(this, reset ? u"Reverted to role default"_s : u"Access saved for "_s + teacher.name());
  // Cleared before the rebuild, because a new reset button takes its enabled state from saving_.
  setSaving(false);
  rebuildTeacher();
}

} // namespace kavrel::access
