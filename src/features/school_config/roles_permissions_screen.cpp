/*
 * Shows a screen where staff roles are listed as tiles and the selected role's permissions are
 * edited as a grid of modules by actions. The screen holds the roles and matrices as plain values,
 * and the functions of roles_online_logic.h return changed copies that replace them. After such a
 * change redraw() brings the widgets in line, while rebuildRoles() must run first when the list of
 * roles itself has changed. Unsaved work is found by comparing a snapshot of the values with the
 * one taken at the last load or save. Adding or cloning a role saves at once through persist(),
 * but a toggled cell waits for the save button.
 */
#include "features/school_config/roles_permissions_screen.h"

#include "core/net/api_client.h"
#include "core/records/settings_document.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/form_sheet.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/school_config/config_tiles.h"
#include "features/school_config/roles_online_logic.h"
#include "features/setup/setup_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace kavrel::school_config {

namespace {

// Shared by the grid's first column, its heading and names, and the minimum width of the whole
// table, so that they stay lined up.
constexpr int moduleColumn = 128;
constexpr int actionColumn = 56; // wide enough for its upper-case heading

// The name of a new role and the role whose matrix it starts from.
class AddRoleSheet : public FormSheet {
public:
  AddRoleSheet(Json roles, QWidget *parent) : FormSheet(u"Add Role"_s, u"Add Role"_s, parent), roles_(std::move(roles)) {
    setObjectName(u"addRoleSheet"_s);
    addWidget(setup::textLine(u"Create a custom staff role with its own access."_s, this, Kv::muted));
    name_ = new QLineEdit;
    name_->setObjectName(u"roleName"_s);
    name_->setPlaceholderText(u"e.g. Lab Assistant"_s);
    // The key "name" must match the one firstProblem() reads, or the check would see an empty
    // name.
    addField(u"name"_s, new FieldLabel(u"Role Name *"_s, name_), [this] { return Json(ss(name_->text())); });
    // typing clears a problem shown under the field
    connect(name_, &QLineEdit::textEdited, this, [this] { problemLabel()->hide(); });
    QStringList names;
    for (const Json &r : roles_) names << roleName(r);
    // Set before the picker exists, so a user who never opens it still gets the role it displays.
    // With no roles the options are empty and "Principal" stands as the base.
    baseOn_ = names.isEmpty() ? u"Principal"_s : names.front();
    auto *base = new KvChoice({.label = u"Base On"_s,
                               .value = baseOn_,
                               .options = names,
                               .onChanged = [this](QString v) { baseOn_ = std::move(v); },
                               .labelAbove = true});
    base->setObjectName(u"baseOn"_s);
    addWidget(base);
    addWidget(setup::textLine(u"The new role copies this role's permission matrix as a starting point."_s, this,
                              Kv::muted, 12));
    submitButton()->setIcon(kvKeyIcon(u"plus"_s, kvColor(Kv::white)));
  }
  QString name() const { return name_->text().trimmed(); }
  const QString &baseOn() const { return baseOn_; }
  QLineEdit *nameField() const { return name_; }

protected:
  // Checks against the roles copied when the sheet was opened, not against the screen's live list.
  std::optional<QString> firstProblem(const Json &values) const override {
    return validateRoleName(roles_, qs(values.value("name", std::string())));
  }
  // Nothing is sent from here: after the sheet is accepted, addFromSheet() reads name() and
  // baseOn() and does the saving itself.
  QCoro::Task<void> submit(Json) override { co_return; }
  void showEvent(QShowEvent *e) override {
    FormSheet::showEvent(e);
    name_->setFocus();
  }

private:
  Json roles_;
  QLineEdit *name_;
  QString baseOn_;
};

// The matrix's table: thin lines between its rows.
class MatrixGrid : public QWidget {
public:
  using QWidget::QWidget;

protected:
  // Relies on the layout being a QGridLayout, which buildMatrix() installs. The loop stops one row
  // short, so no line is drawn under the last row.
  void paintEvent(QPaintEvent *) override {
    auto *grid = static_cast<QGridLayout *>(layout());
    QPainter p(this);
    p.setPen(QPen(kvColor(Kv::rim), 1));
    for (int r = 0; r + 1 < grid->rowCount(); ++r) {
      // QRect::bottom() is the last pixel inside the cell, so one more lands in the 1-pixel gap
      // set by the grid's vertical spacing. A row 40 high starting at y 0 has bottom 39, its line
      // lies at 40 and the next row starts at 41.
      const int y = grid->cellRect(r, 0).bottom() + 1;
      p.drawLine(0, y, width(), y);
    }
  }
};

// Three staff in a custom role give "3 staff · Custom"; a role that is not custom gives just "3
// staff".
QString staffLine(const Json &role) {
  QString line = QString::number(roleStaff(role)) + u" staff"_s;
  if (roleCustom(role)) line += u" · Custom"_s;
  return line;
}

void clearLayout(QWidget *holder) { setup::clearBox(holder); }

} // namespace

// Keeps its module and action so that a click can name the permission to change and redraw() can
// look up its state.
PermCell::PermCell(const QString &module, const QString &action, QWidget *parent)
    : QAbstractButton(parent), module_(module), action_(action) {
  setObjectName(u"permCell"_s);
  setCheckable(true);
  setFixedSize(40, 40);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(action + u' ' + module);
}

void PermCell::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawn box is smaller than the clickable cell and centred in it: 8 + 24 + 8 makes the fixed
  // 40. The dash below runs from 16 to 24 around the same centre, 20.
  const QRectF box(8, 8, 24, 24);
  const bool on = isChecked();
  paintRoundedBox(p, box, 6, on ? Kv::brand : Kv::neutralFill, hasFocus() ? Kv::ink : (on ? Kv::brand : Kv::rim));
  if (on) {
    kvPaintIcon(p, u"check"_s, box.adjusted(2, 2, -2, -2), kvColor(Kv::white));
  } else {
    p.setPen(QPen(kvColor(withAlpha(0x6B7690, 0x60)), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 20), QPointF(24, 20));
  }
}

// Hydrating from null gives the built-in roles and matrices, so the widgets have something to draw
// before the first load. They do not count as edits, because dirty() stays false until present()
// sets shown_.
RolesPermissionsScreen::RolesPermissionsScreen(QWidget *parent)
    : LoadingScreen(parent), roles_(hydrateRoles(Json())), perms_(hydratePerms(Json())) {
  setObjectName(u"rolesPermissionsScreen"_s);
  addBar_ = kvBarButton(KvIcon::plus, u"addRoleBar"_s, u"Add Role"_s, this);
  connect(addBar_, &QToolButton::clicked, this, [this] { addFromSheet(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Roles & Permissions"_s, .actions = {addBar_, refreshButton()}}, this));

  const ConfigPage frame = configPage(this, u"rolesContent"_s, 960);
  page_ = frame.page;
  QVBoxLayout *col = frame.column;
  col->addWidget(setup::textLine(u"Manage staff roles and access levels."_s, page_, Kv::muted));
  kpis_ = columnBox(page_);
  col->addWidget(kpis_);

  QWidget *rolesBody = columnBox(nullptr, 8);
  QLayout *rolesCol = rolesBody->layout();
  // the role tiles in as many equal columns as fit
  roleList_ = new TileGrid(200, rolesBody);
  rolesCol->addWidget(roleList_);
  noRoles_ = setup::textLine(u"No roles yet. Add one to start its permissions."_s, rolesBody, Kv::muted);
  noRoles_->setObjectName(u"noRoles"_s);
  noRoles_->hide();
  rolesCol->addWidget(noRoles_);
  addButton_ = setup::kitButton(u"addRole"_s, u"Add Role"_s, u"text"_s, u"plus"_s, rolesBody);
  connect(addButton_, &QPushButton::clicked, this, [this] { addFromSheet(); });
  rolesCol->addWidget(addButton_);
  rolesCol->setAlignment(addButton_, Qt::AlignLeft);
  col->addWidget(new KvCard(rolesBody, u"Roles"_s));

  QWidget *matrixBody = columnBox(nullptr, 8);
  QLayout *matrixCol = matrixBody->layout();
  matrixCol->addWidget(setup::textLine(u"Control access by module and action."_s, matrixBody, Kv::muted));
  matrixCol->addWidget(buildMatrix());
  matrixCard_ = new KvCard(matrixBody, u"Principal Permissions"_s);
  matrixCard_->setObjectName(u"matrixCard"_s);
  col->addWidget(matrixCard_);

  summary_ = columnBox();
  col->addWidget(new KvCard(summary_, u"Access Summary"_s));
  unsaved_ = setup::textLine(u"Unsaved changes"_s, page_, Kv::warnText, 13, 600);
  unsaved_->setObjectName(u"unsaved"_s);
  unsaved_->hide();
  col->addWidget(unsaved_);
  col->addStretch(1);

  clone_ = setup::kitButton(u"cloneRole"_s, u"Clone Role"_s, u"outlined"_s, u"copy"_s);
  save_ = setup::kitButton(u"savePermissions"_s, u"Save Permissions"_s, u"filled"_s, u"save"_s);
  frame.outer->addWidget(new ActionBar({clone_, save_}, 960, frame.content));
  connect(clone_, &QPushButton::clicked, this, [this] { cloneSelected(); });
  connect(save_, &QPushButton::clicked, this, [this] { persist(u"Permissions saved"_s); });
  setContent(frame.content);
  // Must come last: redraw() uses the cells, cards, boxes and buttons made above.
  redraw();
}

QWidget *RolesPermissionsScreen::buildMatrix() {
  auto *grid = new MatrixGrid;
  grid->setObjectName(u"permMatrix"_s);
  auto *layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(0);
  layout->setVerticalSpacing(1);
  layout->setColumnMinimumWidth(0, moduleColumn);
  layout->setColumnStretch(0, 1); // the module names take the room the card has
  auto *head = setup::textLine(u"MODULE"_s, grid, Kv::muted, 10, 700);
  head->setMinimumWidth(moduleColumn);
  layout->addWidget(head, 0, 0);
  // Row 0 holds the headings and column 0 the module names, so action a sits in column a + 1 and
  // module m in row m + 1.
  for (int a = 0; a < permActions().size(); ++a) {
    auto *h = setup::textLine(permActions()[a].toUpper(), grid, Kv::muted, 8.5, 700);
    h->setWordWrap(false);
    h->setAlignment(Qt::AlignCenter);
    h->setFixedWidth(actionColumn);
    layout->addWidget(h, 0, a + 1);
  }
  for (int m = 0; m < permModules().size(); ++m) {
    auto *name = setup::textLine(permModules()[m], grid, Kv::ink, 12.5, 600);
    name->setMinimumWidth(moduleColumn);
    layout->addWidget(name, m + 1, 0);
    for (int a = 0; a < permActions().size(); ++a) {
      auto *cell = new PermCell(permModules()[m], permActions()[a], grid);
      // The button has already flipped its own check mark when clicked arrives; redraw() then sets
      // it again from the matrix, which has the last word. That setChecked() call does not emit
      // clicked, so there is no loop.
      connect(cell, &PermCell::clicked, this, [this, cell] { toggle(cell->module(), cell->action()); });
      cells_ << cell;
      layout->addWidget(cell, m + 1, a + 1, Qt::AlignCenter);
    }
  }
  // With five actions, for example, this is 128 + 56 * 5 = 408 pixels. Below that width the scroll
  // area scrolls instead of squeezing the columns.
  grid->setMinimumWidth(moduleColumn + actionColumn * int(permActions().size()));
  // the table scrolls sideways where the card is narrower than it
  auto *sideways = new QScrollArea;
  sideways->setObjectName(u"matrixScroll"_s);
  sideways->setProperty("sideways", true);
  sideways->setFrameShape(QFrame::NoFrame);
  sideways->setWidgetResizable(true);
  sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sideways->setWidget(grid);
  // Measured after the cells are in place. The vertical bar is switched off, so the height has to
  // hold all rows plus the horizontal bar, which would otherwise cover part of the table.
  sideways->setFixedHeight(grid->sizeHint().height() + sideways->horizontalScrollBar()->sizeHint().height());
  return sideways;
}

// Before the first load there is no baseline to compare with, hence shown_. Selecting another role
// changes neither value in the snapshot, so it is not an edit.
bool RolesPermissionsScreen::dirty() const {
  return shown_ && !busy() && rolesSnapshot(roles_, perms_) != baseline_;
}

QCoro::Task<Json> RolesPermissionsScreen::fetch() {
  // Compares directly instead of calling dirty(), which answers false whenever busy() is true and
  // could so hide edits during a read. present() uses the stored flag to ignore the null returned
  // below.
  keepEdits_ = shown_ && rolesSnapshot(roles_, perms_) != baseline_;
  if (keepEdits_) co_return Json(); // a refresh never replaces unsaved edits
  // a read that fails is shown as such: the built-in roles in its place would be written over
  // the stored ones by the next save
  QCoro::Task<Json> read = readScreenDocument(this, freshRead(), documentPath);
  co_return co_await std::move(read);
}

QString RolesPermissionsScreen::failureText(const QString &message) const {
  return u"Couldn't load the roles and permissions.\n"_s + message;
}

// A document that is not an object, or lacks a key, passes null on to the hydrate functions.
void RolesPermissionsScreen::present(const Json &data) {
  if (!keepEdits_) {
    roles_ = hydrateRoles(data.is_object() ? data.value("roles", Json()) : Json());
    perms_ = hydratePerms(data.is_object() ? data.value("perms", Json()) : Json());
    bool found = false;
    for (const Json &r : roles_) found = found || roleName(r) == selected_;
    // A selected role that is gone from the loaded list gives way to the first one. With an empty
    // list the old name stays.
    if (!found && !roles_.empty()) selected_ = roleName(roles_.front());
    // Taken from the hydrated values, not from the raw document, so defaults filled in while
    // loading do not show up as unsaved changes.
    baseline_ = rolesSnapshot(roles_, perms_);
  }
  shown_ = true;
  page_->show();
  rebuildRoles();
  redraw();
}

void RolesPermissionsScreen::rebuildRoles() {
  // Asked before the tiles are replaced, since the focused one goes with them; the focus then
  // moves to the new selected tile.
  const bool hadFocus = roleList_->isAncestorOf(focusWidget());
  tiles_.clear();
  QList<QWidget *> made;
  noRoles_->setVisible(roles_.empty());
  for (const Json &r : roles_) {
    const QString name = roleName(r);
    auto *tile = new ChoiceTile({.title = name, .subtitle = staffLine(r), .selectedIcon = u"shield-check"_s});
    tile->setObjectName(u"roleTile"_s);
    tile->setSelected(name == selected_);
    // Roles are identified by name throughout the screen, so two roles sharing a name would both
    // appear selected.
    connect(tile, &ChoiceTile::clicked, this, [this, name] { selectRole(name); });
    tiles_ << tile;
    made << tile;
  }
  roleList_->setTiles(made);
  if (hadFocus)
    for (ChoiceTile *t : tiles_)
      if (t->selected()) t->setFocus();
}

void RolesPermissionsScreen::selectRole(const QString &name) {
  selected_ = name;
  redraw();
}

// Changes the values in memory; nothing is written until persist() runs.
void RolesPermissionsScreen::toggle(const QString &module, const QString &action) {
  perms_ = togglePerm(perms_, selected_, module, action);
  redraw();
}

void RolesPermissionsScreen::redraw() {
  // Tiles are updated in place because this also runs from a tile's own click, during which that
  // tile must not be replaced.
  for (ChoiceTile *t : tiles_) t->setSelected(t->titleLabel()->text() == selected_);
  qint64 staff = 0;
  int custom = 0;
  for (const Json &r : roles_) {
    staff += roleStaff(r);
    custom += roleCustom(r);
  }
  clearLayout(kpis_);
  kpis_->layout()->addWidget(new KpiRow({new KpiTile(u"Total Roles"_s, QString::number(roles_.size()), std::nullopt, Kv::brand),
                                         new KpiTile(u"Staff Assigned"_s, QString::number(staff), std::nullopt, Kv::brand),
                                         new KpiTile(u"Custom Roles"_s, QString::number(custom), std::nullopt, Kv::warnText)}));
  const Json matrix = matrixFor(perms_, selected_);
  matrixCard_->titleLabel()->setText(selected_ + u" Permissions"_s);
  for (PermCell *cell : cells_) {
    // A module or action missing from the matrix reads as not granted.
    const Json actions = matrix.value(ss(cell->module()), Json());
    cell->setChecked(actions.is_object() && actions.value(ss(cell->action()), false) == Json(true));
  }
  clearLayout(summary_);
  summary_->layout()->addWidget(
      new KpiRow({new KpiTile(u"Full Access"_s, QString::number(fullAccessCount(matrix)), std::nullopt, Kv::okText),
                  new KpiTile(u"Restricted Modules"_s, QString::number(restrictedCount(matrix)), std::nullopt,
                              Kv::warnText)}));
  unsaved_->setVisible(dirty());
  const bool idle = !busy() && !saving_;
  addBar_->setEnabled(idle);
  addButton_->setEnabled(!saving_);
  clone_->setEnabled(idle);
  save_->setEnabled(idle);
  save_->setText(saving_ ? u"Saving…"_s : u"Save Permissions"_s);
}

// The message is taken by value: the coroutine keeps its own copy, where a reference to the
// caller's temporary could dangle after the first suspension.
QCoro::Task<bool> RolesPermissionsScreen::persist(QString message) {
  if (saving_) co_return false;
  saving_ = true;
  redraw();
  QPointer<RolesPermissionsScreen> self(this);
  // The grid stays usable during the write, so these copies fix what is sent and what later
  // becomes the baseline.
  const Json roles = roles_, perms = perms_;
  ApiClient *client = setup::sessionClient(this);
  std::optional<QString> failure;
  try {
    // Thrown so that being signed out takes the same path as a failed write.
    if (!client) throw std::runtime_error("You are signed out.");
    QCoro::Task<Json> write = rewriteSettingsDocument(
        *client, documentPath, [roles, perms](Json stored) { return mergeRolesDoc(stored, roles, perms); });
    co_await std::move(write);
  } catch (const std::exception &e) {
    failure = setup::failureText(e);
  }
  // The screen may have been destroyed during the wait. Its members must not be touched then, but
  // the result is still returned.
  if (!self) co_return !failure;
  saving_ = false;
  if (failure) {
    showSnack(this, u"Could not save roles: "_s + *failure);
    redraw();
    co_return false;
  }
  // what was written is saved; a toggle made while the write ran stays unsaved
  baseline_ = rolesSnapshot(roles, perms);
  showSnack(this, message);
  redraw();
  co_return true;
}

// The clone is added in memory first and then saved along with any pending toggles. If the save
// fails it remains as an unsaved change, since the baseline is not moved.
QCoro::Task<void> RolesPermissionsScreen::cloneSelected() {
  if (busy() || saving_) co_return;
  std::optional<RolesAndPerms> next = cloneRole(roles_, perms_, selected_);
  if (!next) {
    showSnack(this, u"Clone already exists"_s);
    co_return;
  }
  roles_ = std::move(next->roles);
  perms_ = std::move(next->perms);
  // Has to match the name cloneRole() gives the copy. "Principal" becomes "Principal (Copy)",
  // which is now selected, so a further clone would be "Principal (Copy) (Copy)".
  selected_ += u" (Copy)"_s;
  rebuildRoles();
  redraw();
  co_await persist(u"Role cloned"_s);
}

QCoro::Task<void> RolesPermissionsScreen::addFromSheet() {
  if (busy() || saving_) co_return;
  QPointer<RolesPermissionsScreen> self(this);
  QPointer<AddRoleSheet> sheet = new AddRoleSheet(roles_, this);
  const int result = co_await openAndWait(sheet);
  if (!self || !sheet) co_return;
  // Read before deleteLater(), while the sheet's fields still exist.
  const QString name = sheet->name(), base = sheet->baseOn();
  sheet->deleteLater();
  // saving_ is tested again because its state may have changed while the sheet was open.
  if (result != QDialog::Accepted || saving_) co_return;
  RolesAndPerms next = addRole(roles_, perms_, name, base);
  roles_ = std::move(next.roles);
  perms_ = std::move(next.perms);
  selected_ = name;
  rebuildRoles();
  redraw();
  co_await persist(u"Role added"_s);
}

// Returning true holds the page back while the question is open; confirmLeave() leaves later if
// the user agrees.
bool RolesPermissionsScreen::handleBack() {
  if (!dirty()) return false;
  confirmLeave();
  return true;
}

QCoro::Task<void> RolesPermissionsScreen::confirmLeave() {
  QPointer<RolesPermissionsScreen> self(this);
  QCoro::Task<bool> ask = askToDiscard(this, u"The permission changes have not been saved."_s);
  const bool discard = co_await std::move(ask);
  if (!self || !discard) co_return;
  // Makes the current values the baseline so that dirty() is false on the way out and the question
  // is not asked twice. Nothing is written.
  baseline_ = rolesSnapshot(roles_, perms_);
  leavePage(this);
}

} // namespace kavrel::school_config
