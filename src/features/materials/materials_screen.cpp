/*
 * Shows the materials of one category as a list or grid with search, filters and actions for each
 * material. The panel calls fetchMaterials, which leaves the rows in read_; the panel's callback
 * moves them into materials_ and redraws. The search, filter, sort and view setters change a field
 * and call redraw(), which rebuilds the widgets from the fields. Rename, class change, delete and
 * upload go to the service first and then load the list again, so no row is edited in place.
 * Coroutines that use the screen after a wait check a QPointer first, as it may have been
 * destroyed meanwhile.
 */
#include "features/materials/materials_screen.h"
#include "features/common/once_writes.h"

#include "core/api/ai_studio_ops.h"
#include "core/api/erp_api.h"
#include "core/api/teacher_ops.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/pdf_view_page.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/materials/material_class_sheet.h"
#include "features/materials/material_grid.h"
#include "features/materials/material_preview.h"
#include "features/materials/material_rules.h"
#include "features/materials/material_tile.h"
#include "features/materials/material_upload_sheet.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/filter_tiles.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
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
#include <algorithm>

namespace kavrel::materials {

using teacher::clearColumn;
using teacher::deskText;
using teacher::sessionOf;
using teacher::sheetHeading;

namespace {

QString firstFilled(const QStringList &options, const QString &otherwise) {
  for (const QString &o : options)
    if (!o.isEmpty()) return o;
  return otherwise;
}

// Nothing for a missing member. The sort and the total count that as 0, while line() leaves the
// size out.
std::optional<double> sizeOf(const Json &m) {
  auto it = m.find("file_size");
  if (it == m.end()) return std::nullopt;
  return readNumber(*it);
}

QString titleOf(const Json &m) {
  const QString t = materialText(m, "title");
  return t.isEmpty() ? u"Untitled"_s : t;
}

QString extensionUpper(const QString &name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

// Text files and files without a preview share the document icon.
QString iconOf(const Json &m) {
  switch (previewKindOf(materialText(m, "file_type"), materialText(m, "file_name"))) {
  case PreviewKind::pdf:
    return u"file-text"_s;
  case PreviewKind::image:
    return u"image"_s;
  default:
    return u"study-document"_s;
  }
}

// A one-line title field in a small dialog; the text trimmed, or nothing for Cancel.
QCoro::Task<std::optional<QString>> askTitle(QWidget *context, QString current) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"renameDialog"_s);
  dialog->setWindowTitle(u"Rename"_s);
  dialog->setMinimumWidth(340);
  auto *col = new QVBoxLayout(dialog);
  auto *heading = deskText(u"Rename"_s, 16, 700, Kv::ink, dialog);
  col->addWidget(heading);
  auto *field = new QLineEdit(current, dialog);
  field->setObjectName(u"renameTitle"_s);
  field->setAccessibleName(u"Title"_s);
  col->addWidget(new FieldLabel(u"Title"_s, field, dialog));
  auto *buttons = new QDialogButtonBox(dialog);
  auto *cancel = buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
  cancel->setObjectName(u"cancel"_s);
  auto *save = buttons->addButton(u"Save"_s, QDialogButtonBox::AcceptRole);
  save->setObjectName(u"save"_s);
  save->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  col->addWidget(buttons);
  // With the old title selected, typing replaces it at once.
  field->selectAll();
  field->setFocus();
  // The dialog can be destroyed with its parent window during the wait, and `field` goes with it.
  // Both are touched only while `held` is set.
  QPointer<QDialog> held(dialog);
  const int answer = co_await openAndWait(dialog);
  std::optional<QString> out;
  // Save on an empty field gives an empty text, while Cancel gives nothing. rename() treats both
  // as no change.
  if (held && answer == QDialog::Accepted) out = field->text().trimmed();
  if (held) held->deleteLater();
  co_return out;
}

} // namespace

MaterialsScreen::MaterialsScreen(QString category, QWidget *parent) : QWidget(parent), category_(std::move(category)) {
  setObjectName(u"materialsScreen"_s);
  QWidget *body = teacher::deskScroll(column_, 980);
  const teacher::DeskPanel desk = teacher::deskPanel(
      column_, [this] { return fetchMaterials(category_); },
      [this](LoadingPanel &, const Json &) {
        // Taking the rows empties read_, so a later call without a new read leaves materials_ as
        // it is.
        if (read_) materials_ = std::move(*std::exchange(read_, std::nullopt));
        redraw();
      },
      u"materialsList"_s, u"Could not load the materials."_s);
  filters_ = desk.filters;
  panel_ = desk.panel;
  list_ = desk.rows;
  QPointer self(this);
  scaffold_ = new PlatformScaffold(category_ == u"lesson_plan" ? u"Lesson Plans"_s : u"Resources"_s, body, [self] {
    if (self) self->add();
  });
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(scaffold_);
  // Draws the filters before any data has arrived. It must come after filters_, panel_ and list_
  // are set, since redraw() uses all three.
  redraw();
}

void MaterialsScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Hiding and showing the screen again does not repeat the loads.
  if (started_) return;
  started_ = true;
  load();
  loadSections();
}

void MaterialsScreen::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // A redraw follows only when the width crosses the limit, not on each step of a resize: 600 is
  // still narrow, 601 is wide.
  const bool wide = width() > 600;
  if (wide != wide_) {
    wide_ = wide;
    redraw();
  }
}

QCoro::Task<void> MaterialsScreen::loadSections() {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  ErpApi erp(session->client);
  std::optional<TeacherSections> got;
  try {
    got = co_await attendance::loadTeacherSections(erp);
  } catch (...) {
  }
  // A failed read of the classes is not reported. sections_ stays as it was, and classOf falls
  // back to a general label for shared materials.
  if (!self || !got) co_return;
  sections_ = std::move(got);
  redraw();
}

// Counts as busy before the first load too, so that an empty list is not taken for the service's
// answer.
bool MaterialsScreen::busy() const { return !started_ || panel_->busy(); }

const std::optional<QString> &MaterialsScreen::error() const { return panel_->error(); }

QCoro::Task<void> MaterialsScreen::load() {
  started_ = true;
  co_await panel_->reload();
}

// Hands the rows over through read_ and returns an empty object only to satisfy the panel.
// materials_ stays untouched until the panel's callback runs, so a failed read does not clear it.
QCoro::Task<Json> MaterialsScreen::fetchMaterials(QString category) {
  Session *session = sessionOf(this);
  // Thrown rather than answered with no rows, so that a missing session does not look like an
  // empty category.
  if (!session) throw std::runtime_error("not signed in");
  QPointer self(this);
  auto read = TeacherApi(session->client.fresh()).courseMaterialsFor(category);
  std::vector<Json> rows;
  // Entries that are not objects are dropped here, so the rest of the screen can treat each row as
  // one.
  for (Json &m : co_await std::move(read))
    if (m.is_object()) rows.push_back(std::move(m));
  if (self) self->read_ = std::move(rows);
  co_return Json::object();
}

// Returns copies that pass the type, sharing and search tests together. The search ignores case
// and surrounding spaces and needs a hit in either the title or the file name; an empty search
// passes all.
std::vector<Json> MaterialsScreen::filtered() const {
  const QString needle = search_.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &m : materials_) {
    if (!materialMatchesType(m, type_) || !materialMatchesSharing(m, sharing_)) continue;
    if (!needle.isEmpty() && !materialText(m, "title").toLower().contains(needle) &&
        !materialText(m, "file_name").toLower().contains(needle))
      continue;
    out.push_back(m);
  }
  // Largest first, with unknown sizes last. The stable sort leaves materials of equal size in the
  // order the service sent them.
  if (sizeSort_)
    std::stable_sort(out.begin(), out.end(),
                     [](const Json &a, const Json &b) { return sizeOf(a).value_or(0) > sizeOf(b).value_or(0); });
  else
    std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
      // Newest first. The stamps are compared as text, which follows time only while they share
      // one format that runs from year to second. Materials without a stamp come last.
      return materialText(a, "created_at") > materialText(b, "created_at");
    });
  return out;
}

// "A class" stands in while the classes are not loaded, and also when the id is not among them.
QString MaterialsScreen::classOf(const Json &m) const {
  const QString section = materialText(m, "section_id");
  if (section.isEmpty()) return u"Only me"_s;
  if (sections_) {
    const QString label = sections_->of(section);
    if (!label.isEmpty()) return label;
  }
  return u"A class"_s;
}

QString MaterialsScreen::line(const Json &m) const {
  const std::optional<double> size = sizeOf(m);
  const QString created = materialText(m, "created_at");
  QStringList parts{classOf(m), extensionUpper(materialText(m, "file_name")),
                    size ? materialSize(size) : QString(),
                    created.isEmpty() ? QString() : platformShortDate(created)};
  // Drops the parts that have nothing to say, so no double separators appear. An unshared
  // "notes.pdf" of 1536 bytes without a date reads "Only me · PDF · 1.5 KB".
  parts.removeIf([](const QString &p) { return p.isEmpty() || p == u"—"; });
  return parts.join(u" · "_s);
}

// Needs a load, not just a redraw, because materials_ holds one category at a time. The heading is
// set here because redraw() does not touch the app bar. Search, type, sharing and sort carry over
// to the new category.
void MaterialsScreen::setCategory(const QString &category) {
  category_ = category;
  shown_ = 10;
  scaffold_->appBar()->titleLabel()->setText(category_ == u"lesson_plan" ? u"Lesson Plans"_s : u"Resources"_s);
  load();
}

void MaterialsScreen::setSearch(const QString &text) {
  search_ = text;
  // Each new search or filter starts again at the first ten matches, so an earlier "Show more"
  // does not carry over.
  shown_ = 10;
  redraw();
}

void MaterialsScreen::setTypeFilter(const QString &filter) {
  type_ = filter;
  shown_ = 10;
  redraw();
}

void MaterialsScreen::setSharingFilter(const QString &filter) {
  sharing_ = filter;
  shown_ = 10;
  redraw();
}

// shown_ is kept, so the sort changes the order but not how many materials are visible.
void MaterialsScreen::switchSizeSort() {
  sizeSort_ = !sizeSort_;
  redraw();
}

void MaterialsScreen::switchView() {
  grid_ = !grid_;
  redraw();
}

void MaterialsScreen::showMore() {
  shown_ += 10;
  redraw();
}

// The one place where state becomes widgets: a changed field shows only after this has run.
// Everything but the search field is built anew, so no pointer to another filter or row may be
// kept across a call.
void MaterialsScreen::redraw() {
  // the search field keeps its focus and text across redraws: it is taken out and put back
  if (searchBox_) filters_->removeWidget(searchBox_);
  clearColumn(filters_);
  clearColumn(list_);
  QWidget *host = filters_->parentWidget();
  QPointer self(this);

  QStringList labels;
  int selected = 0;
  for (size_t i = 0; i < materialCategories().size(); ++i) {
    labels << materialCategories()[i].label;
    // A category that is not in the list leaves the first segment selected.
    if (materialCategories()[i].key == category_) selected = int(i);
  }
  auto *segments = new PlatformSegments(labels, selected, [self](int i) {
    if (self && i >= 0 && i < int(materialCategories().size())) self->setCategory(materialCategories()[size_t(i)].key);
  }, host);
  segments->setObjectName(u"materialCategory"_s);
  segments->setAccessibleName(u"Category"_s);
  filters_->addWidget(segments);

  // The counts and the size cover all loaded materials, not only those that pass the filters, so
  // the tiles keep their numbers while a filter is on.
  int pdfs = 0, images = 0;
  double total = 0;
  for (const Json &m : materials_) {
    if (materialMatchesType(m, u"PDF"_s)) ++pdfs;
    if (materialMatchesType(m, u"Images"_s)) ++images;
    total += sizeOf(m).value_or(0);
  }
  // Pressing the tile of the active filter switches it off: with "PDF" set, the PDF tile goes back
  // to "All Types".
  const auto toggle = [self](const QString &filter) {
    return [self, filter] {
      if (self) self->setTypeFilter(self->type_ == filter ? u"All Types"_s : filter);
    };
  };
  filters_->addWidget(new teacher::FilterTiles(
      {{u"layers"_s, category_ == u"lesson_plan" ? u"Total lesson plans"_s : u"Total resources"_s,
        type_ == u"All Types", [self] { if (self) self->setTypeFilter(u"All Types"_s); },
        QString::number(materials_.size())},
       {u"file-text"_s, u"PDF files"_s, type_ == u"PDF", toggle(u"PDF"_s), QString::number(pdfs)},
       {u"image"_s, u"Images"_s, type_ == u"Images", toggle(u"Images"_s), QString::number(images)},
       {u"download"_s, sizeSort_ ? u"Total size · largest first"_s : u"Total size"_s, sizeSort_,
        [self] { if (self) self->switchSizeSort(); }, materialSize(total)}},
      host));

  // Built on the first redraw only. Its handler calls setSearch, which redraws while the field is
  // in use, so it must outlive the rebuild.
  if (!searchBox_) {
    auto *search = new PlatformSearch(u"Search by title or file name"_s, [self](QString text) {
      if (self) self->setSearch(text);
    });
    search->setObjectName(u"materialSearch"_s);
    search->setAccessibleName(u"Search by title or file name"_s);
    searchBox_ = search;
  }
  filters_->addWidget(searchBox_);

  auto *rowBox = new QWidget(host);
  auto *row = new QHBoxLayout(rowBox);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // These texts are both the labels and the values that materialMatchesType compares. A change to
  // one here must be made there too, or the filter lets everything pass.
  const std::vector<QString> types{u"All Types"_s, u"PDF"_s, u"Images"_s, u"Documents"_s};
  auto *typeSelect = platformSelect<QString>(
      type_, types, [](const QString &t) { return t; },
      [self](const QString &t) {
        if (self) self->setTypeFilter(t);
      },
      host);
  typeSelect->setObjectName(u"materialType"_s);
  typeSelect->setAccessibleName(u"Type"_s);
  // The empty text stands for any sharing. It matches neither value that materialMatchesSharing
  // tests, so it passes all.
  const std::vector<QString> sharings{QString(), u"unshared"_s, u"shared"_s};
  auto *shareSelect = platformSelect<QString>(
      sharing_, sharings,
      [](const QString &v) {
        return v == u"unshared" ? u"Not shared yet"_s : v == u"shared" ? u"Shared with a class"_s : u"Any sharing"_s;
      },
      [self](const QString &v) {
        if (self) self->setSharingFilter(v);
      },
      host);
  shareSelect->setObjectName(u"materialSharing"_s);
  shareSelect->setAccessibleName(u"Sharing"_s);
  auto *view = new QToolButton(host);
  view->setObjectName(u"materialView"_s);
  view->setAutoRaise(true);
  view->setIcon(kvKeyIcon(grid_ ? u"menu"_s : u"grid"_s, kvColor(Kv::ink)));
  view->setIconSize({22, 22});
  view->setToolTip(grid_ ? u"List view"_s : u"Grid view"_s);
  view->setAccessibleName(view->toolTip());
  connect(view, &QToolButton::clicked, this, [self] {
    if (self) self->switchView();
  });
  row->addWidget(typeSelect, 1);
  row->addWidget(shareSelect, 1);
  row->addWidget(view);
  filters_->addWidget(rowBox);

  const std::vector<Json> passing = filtered();
  QWidget *listHost = list_->parentWidget();
  // Tests the loaded rows before the filtered ones, so that a category without materials asks for
  // an upload and not for another filter.
  if (materials_.empty()) {
    panel_->showEmpty({.text = u"Tap + to upload one"_s, .title = u"No "_s + materialNoun(category_).toLower() + u"s yet"_s,
                       .icon = KvIcon::document});
  } else if (passing.empty()) {
    panel_->showEmpty({.text = u"Change the search or the filter"_s, .title = u"Nothing matches"_s, .icon = KvIcon::search});
  } else {
    panel_->showContent();
    // The minimum keeps the end within the vector: with shown_ at 10 and 4 matches, 4 are copied.
    const std::vector<Json> shown(passing.begin(), passing.begin() + std::min<size_t>(passing.size(), size_t(shown_)));
    list_->addWidget(grid_ ? gridBody(shown, listHost) : listBody(shown, listHost));
  }
  // With 23 matches the button reads "10 of 23", then "20 of 23". At shown_ 30 it is gone.
  if (size_t(shown_) < passing.size()) {
    auto *more = new QPushButton(u"Show more (%1 of %2)"_s.arg(shown_).arg(passing.size()), listHost);
    more->setObjectName(u"showMore"_s);
    connect(more, &QPushButton::clicked, this, [self] {
      if (self) self->showMore();
    });
    list_->addWidget(more, 0, Qt::AlignHCenter);
  }
  list_->addStretch(1);
  // Sent last, so that a listener finds the new widgets in place.
  Q_EMIT redrawn();
}

QWidget *MaterialsScreen::listBody(const std::vector<Json> &shown, QWidget *host) {
  auto *box = new QWidget(host);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  QPointer self(this);
  for (const Json &m : shown) {
    const QString id = materialText(m, "id");
    QWidget *trailing = nullptr;
    // The row whose file is being fetched shows a progress bar in place of its class button. The
    // bar goes with the redraw that follows the reset of busyId_.
    if (busyId_ && *busyId_ == id) {
      auto *ring = new QProgressBar;
      // An empty range makes the bar run without a percentage, as the progress of the fetch is not
      // known.
      ring->setRange(0, 0);
      ring->setTextVisible(false);
      ring->setFixedSize(28, 4);
      ring->setAccessibleName(u"Fetching the file"_s);
      trailing = ring;
    } else {
      const bool shared = !materialText(m, "section_id").isEmpty();
      auto *button = new QToolButton;
      button->setObjectName(u"materialClass"_s);
      button->setAutoRaise(true);
      button->setIcon(kvKeyIcon(u"users"_s, kvColor(shared ? Kv::secondary : Kv::warnText)));
      button->setIconSize({20, 20});
      button->setToolTip(shared ? u"Change the class that sees it"_s : u"Not shared with a class yet: choose one"_s);
      button->setAccessibleName(button->toolTip());
      // The handler keeps its own copy of the material, because `shown` belongs to the running
      // redraw and is gone by the time of a click.
      connect(button, &QToolButton::clicked, this, [self, m] {
        if (self) self->setClass(m);
      });
      trailing = button;
    }
    auto *row = new PlatformRow({.title = titleOf(m),
                                 .subtitle = line(m),
                                 .trailing = trailing,
                                 .onTap = [self, m] { if (self) self->openActions(m); },
                                 .leading = new PlatformIconBox(iconOf(m), 44)},
                                box);
    row->setObjectName(u"materialRow"_s);
    col->addWidget(row);
  }
  return box;
}

// Tiles carry no class button and no progress bar. In the grid, the class is changed through the
// action sheet.
QWidget *MaterialsScreen::gridBody(const std::vector<Json> &shown, QWidget *host) {
  auto *grid = new MaterialGrid(host);
  QPointer self(this);
  for (const Json &m : shown) {
    auto *tile = new MaterialTile(iconOf(m), titleOf(m), line(m), grid);
    connect(tile, &QAbstractButton::clicked, this, [self, m] {
      if (self) self->openActions(m);
    });
    grid->add(tile);
  }
  return grid;
}

QCoro::Task<void> MaterialsScreen::openActions(Json m) {
  QPointer self(this);
  const bool shared = !materialText(m, "section_id").isEmpty();
  // Turns a member coroutine into a handler that holds its own copy of the material and does
  // nothing once the screen is gone. The five actions can share it because they have the same
  // signature.
  const auto run = [self, m](QCoro::Task<void> (MaterialsScreen::*action)(Json)) {
    return [self, m, action] {
      if (self) (self.data()->*action)(m);
    };
  };
  QStringList subtitle{materialText(m, "file_name"), line(m)};
  subtitle.removeAll(QString());
  QList<PlatformAction> actions;
  actions.append({false, KvIcon::eye, u"Preview"_s, run(&MaterialsScreen::preview)});
  actions.append({false, KvIcon::upload, u"Download"_s, run(&MaterialsScreen::download)});
  actions.append({false, KvIcon::document, u"Rename"_s, run(&MaterialsScreen::rename)});
  actions.append({false, KvIcon::users, shared ? u"Change the class that sees it"_s : u"Share with a class"_s,
                  run(&MaterialsScreen::setClass)});
  actions.append({true, KvIcon::trash, u"Delete"_s, run(&MaterialsScreen::remove)});
  const QString title = titleOf(m), sub = subtitle.join(u" · "_s);
  co_await showPlatformActions(this, std::move(actions), title, sub);
}

QCoro::Task<std::optional<MaterialsScreen::Fetched>> MaterialsScreen::fetchFile(Json m) {
  Session *session = sessionOf(this);
  const QString id = materialText(m, "id");
  // Marks the row before the wait and redraws so that the progress bar shows. Each path on which
  // the screen survives clears the mark again, before the reply is looked at.
  busyId_ = id;
  redraw();
  QPointer self(this);
  std::optional<Json> reply;
  if (session) {
    try {
      reply = co_await TeacherApi(session->client).courseMaterialFile(id);
    } catch (...) {
    }
  }
  if (!self) co_return std::nullopt;
  busyId_.reset();
  redraw();
  // A missing session and a failed call both leave `reply` empty and get the same sentence.
  if (!reply) {
    showSnack(this, u"Couldn't open that file — try again."_s);
    co_return std::nullopt;
  }
  // A returned Fetched has either link or bytes set. fetchAnd relies on this when it reads the
  // bytes after ruling out a link.
  Fetched out;
  // The reply's own values go before those of the list row, and the fixed text serves when all are
  // empty. The name is therefore never empty when the file is saved.
  out.name = firstFilled(QStringList{materialText(*reply, "file_name"), materialText(m, "file_name"),
                                     materialText(m, "title")},
                         u"file"_s);
  out.type = firstFilled(QStringList{materialText(*reply, "file_type"), materialText(m, "file_type")},
                         u"application/octet-stream"_s);
  const QString data = materialText(*reply, "file_data");
  if (data.startsWith(u"http"_s) || data.startsWith(u'/')) {
    out.link = data;
  } else {
    // Strict decoding: one character outside Base64 fails the whole file, so a damaged copy is
    // neither shown nor saved.
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
      showSnack(this, u"Couldn't open that file — try again."_s);
      co_return std::nullopt;
    }
    out.bytes = *decoded;
  }
  co_return out;
}

QCoro::Task<void> MaterialsScreen::download(Json m) { co_await fetchAnd(std::move(m), false); }

QCoro::Task<void> MaterialsScreen::preview(Json m) { co_await fetchAnd(std::move(m), true); }

// A link opens with the system whatever the file; bytes are shown when asked for and the app
// can, and otherwise go to the share sheet.
QCoro::Task<void> MaterialsScreen::fetchAnd(Json m, bool show) {
  QPointer self(this);
  const std::optional<Fetched> file = co_await fetchFile(m);
  if (!self || !file) co_return;
  if (file->link) {
    co_await openExternal(this, *file->link);
    co_return;
  }
  // A download is treated as a file without a preview, so it shares the saving path below with
  // types the app cannot show.
  const PreviewKind kind = show ? previewKindOf(file->type, file->name) : PreviewKind::none;
  switch (kind) {
  case PreviewKind::pdf:
    pushPageOrDrop(this, new PdfViewPage(file->name, *file->bytes));
    co_return;
  case PreviewKind::image:
    co_await showImagePreview(this, file->name, *file->bytes);
    co_return;
  case PreviewKind::text:
    co_await showTextPreview(this, file->name, *file->bytes);
    co_return;
  case PreviewKind::none:
    break;
  }
  try {
    const SavedFile saved = co_await saveFile(file->name, *file->bytes, file->type);
    // The file may be saved after the screen has gone; then there is nobody to tell, and the
    // result is dropped.
    if (self) tellSaved(self, saved);
  } catch (const std::exception &e) {
    if (self) showSnack(self, QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> MaterialsScreen::rename(Json m) {
  QPointer self(this);
  const QString current = materialText(m, "title");
  const std::optional<QString> typed = co_await askTitle(this, current);
  // Cancel, an empty title and an unchanged one all end here without a request.
  if (!self || !typed || typed->isEmpty() || *typed == current) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  std::exception_ptr failure;
  try {
    Json body = Json::object();
    body["title"] = ss(*typed);
    // Only the title is in the body, so the request says nothing about the class or the
    // visibility.
    co_await TeacherApi(once(this, session->client)).updateCourseMaterial(materialText(m, "id"), std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, serviceMessageOr(failure, u"Couldn't rename — try again."_s));
    co_return;
  }
  showSnack(this, u"Renamed ✓"_s);
  co_await load();
}

QCoro::Task<void> MaterialsScreen::setClass(Json m) {
  QPointer self(this);
  const QString current = materialText(m, "section_id");
  auto *sheet = new MaterialClassSheet(titleOf(m), current, sections_, this);
  QPointer<MaterialClassSheet> held(sheet);
  co_await openAndWait(sheet);
  std::optional<QString> chosen;
  // No value means the sheet was closed without a choice, while an empty text is a choice: to keep
  // the material private. Merging the two would unshare a material when the sheet is merely
  // closed.
  if (held && held->value()) chosen = held->value()->toString();
  if (held) held->deleteLater();
  if (!self || !chosen || *chosen == current) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  Json body = Json::object();
  // The class and the visibility change in one request, paired as in the upload: an empty choice
  // sends null and false, a class sends its id and true.
  body["section_id"] = chosen->isEmpty() ? Json(nullptr) : Json(ss(*chosen));
  body["visible_to_students"] = !chosen->isEmpty();
  std::exception_ptr failure;
  try {
    co_await TeacherApi(once(this, session->client)).updateCourseMaterial(materialText(m, "id"), body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, serviceMessageOr(failure, u"Couldn't change the class."_s));
    co_return;
  }
  showSnack(this, chosen->isEmpty() ? u"Kept for you only."_s : u"Shared with the class."_s);
  co_await load();
}

QCoro::Task<void> MaterialsScreen::remove(Json m) {
  QPointer self(this);
  // Taken once before the wait, so that the question and the final message use the same word even
  // if the category changes in between.
  const QString noun = materialNoun(category_);
  ConfirmArgs ask;
  ask.title = u"Delete this "_s + noun.toLower() + u"?"_s;
  ask.text = u"“"_s + materialText(m, "title") + u"” stops being visible to students."_s;
  ask.confirm = u"Delete"_s;
  ask.danger = true;
  const bool sure = co_await confirmDialog(this, std::move(ask));
  if (!self || !sure) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  // A flag is enough here, as any failure gets the same sentence. The list is loaded again only
  // after a success.
  bool failed = false;
  try {
    co_await AiStudioApi(once(this, session->client)).deleteNote(materialText(m, "id"));
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    showSnack(this, u"Couldn't delete — try again."_s);
    co_return;
  }
  showSnack(this, noun + u" deleted"_s);
  co_await load();
}

QCoro::Task<void> MaterialsScreen::add() {
  QPointer self(this);
  auto *sheet = new MaterialUploadSheet(category_, sections_, this);
  QPointer<MaterialUploadSheet> held(sheet);
  co_await openAndWait(sheet);
  // True only when the sheet ended through finishWith(true). Closing it without an upload leaves
  // no such value, so neither a message nor a reload follows.
  const bool uploaded = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  if (!self || !uploaded) co_return;
  showSnack(this, materialNoun(category_) + u" uploaded ✓"_s);
  // Goes back to the first page before the reload, so the new list opens with ten materials
  // however far the old one was unfolded.
  shown_ = 10;
  co_await load();
}

} // namespace kavrel::materials
