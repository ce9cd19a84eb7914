/*
 * Shows the stored grading schemes as cards and lets the user add, edit or delete one. The list
 * screen fetches the schemes, keeps them as JSON and rebuilds its cards from that copy; a saved
 * edit or a confirmed delete leads to a reload rather than a local change. The editor holds each
 * band as shared text entries that its line edits write into, so rows can be thrown away and
 * redrawn without losing typing. On save the entries are checked by gradingSchemeError first and
 * turned into a request by gradingSchemeBody after that.
 */
#include "features/exams/grading_setup_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exams_kit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

namespace {

// A number read from a band's text, and the text it shows in a sentence.
struct Read {
  double value;
  QString text;
};

// Empty when the text is not a number. The text kept beside the value is made from the parsed
// number, so messages quote what was read and not the raw typing.
std::optional<Read> readBandNumber(const QString &text) {
  const auto n = typedNumber(text);
  if (!n) return std::nullopt;
  return Read{n->get<double>(), textOf(*n)};
}

// Any JSON value as its text; absent or null as "".
QString bandText(const Json &band, const char *key) {
  const Json &v = member(band, key);
  return v.is_null() ? QString() : textOf(v);
}

} // namespace

// Returns the first problem as a sentence for the user, or nullopt when the scheme can be sent.
// Each band is checked alone, in list order, before bands are compared with each other, because
// the overlap test relies on every band having From no greater than To.
std::optional<QString> gradingSchemeError(const QString &name, const std::vector<BandEntry> &bands) {
  if (name.trimmed().isEmpty()) return u"Give the scheme a name."_s;
  struct Triple {
    QString grade;
    Read from, to;
  };
  std::vector<Triple> triples;
  bool any = false;
  for (const BandEntry &b : bands) {
    const QString g = b.grade.trimmed();
    // A row without a grade is treated as not filled in, even if it has numbers. gradingSchemeBody
    // leaves out the same rows, so the two must keep the same rule.
    if (g.isEmpty()) continue;
    any = true;
    const auto from = readBandNumber(b.minPct.trimmed());
    const auto to = readBandNumber(b.maxPct.trimmed());
    if (!from || !to) return u"Grade "_s + g + u" needs a From % and a To %."_s;
    // One end of each side is enough here: with the backwards check below, a band that passes both
    // satisfies 0 <= From <= To <= 100. From 150 to 90 gets past this line and is caught by the
    // next check.
    if (from->value < 0 || to->value > 100)
      return u"Grade "_s + g + u" is outside 0-100 — it reads "_s + from->text + u" to "_s + to->text + u"."_s;
    if (from->value > to->value)
      return u"Grade "_s + g + u" runs backwards — from "_s + from->text + u" down to "_s + to->text + u"."_s;
    triples.push_back({g, *from, *to});
  }
  // Rows with a blank grade do not count, so a list of empty rows ends here too.
  if (!any) return u"Add at least one band — without one every mark would be ungraded."_s;
  // Sorting by From lets the loop compare neighbours alone: if each band ends before the next one
  // starts, no two bands can overlap. Being stable, it names bands with an equal From in the order
  // they were entered.
  std::stable_sort(triples.begin(), triples.end(), [](const Triple &a, const Triple &b) { return a.from.value < b.from.value; });
  for (size_t i = 1; i < triples.size(); ++i) {
    const Triple &p = triples[i - 1], &t = triples[i];
    // Both ends belong to the band, so touching counts as overlap: 80 to 90 followed by 90 to 100
    // is refused, while 80 to 89 followed by 90 to 100 passes. Gaps between bands are not
    // reported.
    if (t.from.value <= p.to.value)
      return u"Grades "_s + p.grade + u" and "_s + t.grade + u" overlap — "_s + p.grade + u" ends at "_s + p.to.text +
             u" and "_s + t.grade + u" starts at "_s + t.from.text + u"."_s;
  }
  return std::nullopt;
}

// The bands a new scheme starts with, as text because they go straight into the line edits. Values
// follow the field order grade, From, To, points, remark. Sorted by From they run 0-39, 40-59,
// 60-69, 70-79, 80-89 and 90-100, which passes the overlap check.
std::vector<BandEntry> defaultBands() {
  return {{u"A+"_s, u"90"_s, u"100"_s, u"10"_s, u"Outstanding"_s}, {u"A"_s, u"80"_s, u"89"_s, u"9"_s, u"Excellent"_s},
          {u"B"_s, u"70"_s, u"79"_s, u"8"_s, u"Very good"_s},      {u"C"_s, u"60"_s, u"69"_s, u"7"_s, u"Good"_s},
          {u"D"_s, u"40"_s, u"59"_s, u"6"_s, u"Pass"_s},           {u"F"_s, u"0"_s, u"39"_s, u"0"_s, u"Needs improvement"_s}};
}

// Reads a stored band under either pair of names, min_pct and max_pct or from and to, choosing for
// each end separately. The choice goes by whether the key is present, not by its value: a null
// min_pct gives an empty From even if the band also has "from". The card table and the editor both
// read bands through here, so they show the same numbers.
BandEntry bandFrom(const Json &band) {
  const bool hasMin = band.is_object() && band.contains("min_pct");
  const bool hasMax = band.is_object() && band.contains("max_pct");
  return {bandText(band, "grade"), bandText(band, hasMin ? "min_pct" : "from"), bandText(band, hasMax ? "max_pct" : "to"),
          bandText(band, "points"), bandText(band, "remark")};
}

// Builds the same body for creating and updating. It does not report bad input; a From or To that
// cannot be read becomes null, so gradingSchemeError has to run first.
Json gradingSchemeBody(const QString &name, const QString &description, bool isDefault, bool isEnabled,
                       const std::vector<BandEntry> &bands) {
  Json list = Json::array();
  for (const BandEntry &b : bands) {
    if (b.grade.trimmed().isEmpty()) continue;
    Json band = Json::object();
    band["grade"] = ss(b.grade.trimmed());
    band["min_pct"] = typedNumber(b.minPct).value_or(Json());
    band["max_pct"] = typedNumber(b.maxPct).value_or(Json());
    // Points are optional: empty text leaves the key out of the band altogether instead of sending
    // null or 0.
    if (!b.points.isEmpty()) band["points"] = typedNumber(b.points).value_or(Json());
    band["remark"] = ss(b.remark);
    list.push_back(std::move(band));
  }
  Json body = Json::object();
  body["name"] = ss(name.trimmed());
  body["description"] = ss(description.trimmed());
  body["is_default"] = isDefault;
  body["is_enabled"] = isEnabled;
  body["bands"] = std::move(list);
  return body;
}

// ---- the list -------------------------------------------------------------------------------

GradingSetupScreen::GradingSetupScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"gradingSetupScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Grading System"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 12, 16, 88);
  list_->setSpacing(10);
  setContent(readableScroll(page, 960));
  auto *add = addFloatingButton(this, u"plus"_s, u"Add scheme"_s, u"addScheme"_s);
  // Called without a scheme, edit() opens the editor for a new one.
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
}

QCoro::Task<Json> GradingSetupScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  // Throwing keeps a missing session apart from an empty result, which redraw() would show as "No
  // grading scheme yet".
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  KavrelApi api(freshRead() ? scope->session->client.fresh() : scope->session->client);
  const ErpApi::List schemes = co_await api.erp.gradingSchemes();
  co_return Json(schemes);
}

void GradingSetupScreen::present(const Json &data) {
  // Anything but an array is replaced by an empty one, so redraw() can loop over schemes_ without
  // checking its type.
  schemes_ = data.is_array() ? data : Json::array();
  redraw();
}

// Opens the editor on a copy of the scheme, or on a new one when none is given. The list is
// reloaded only if the editor reported a save, so backing out costs no request.
void GradingSetupScreen::edit(std::optional<Json> scheme) {
  auto *editor = new SchemeEditor(std::move(scheme));
  QPointer self(this);
  // Shared by the two lambdas, so the result does not depend on the editor or this function's
  // locals still being there when the callback reads it.
  auto savedFlag = std::make_shared<bool>(false);
  connect(editor, &SchemeEditor::saved, this, [savedFlag] { *savedFlag = true; });
  openExamPage(this, editor, [self, savedFlag] {
    if (self && *savedFlag) self->reload();
  });
}

// The scheme is taken by value because the coroutine goes on after its caller has returned; a
// reference into a card or schemes_ might not last through the wait.
QCoro::Task<void> GradingSetupScreen::remove(Json scheme) {
  ConfirmArgs ask{.title = u"Delete "_s + textAt(scheme, "name") + u"?"_s,
                  .text = u"Exams already graded with it keep their letters; new marks will need another scheme."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const QString id = textAt(scheme, "id");
  // the write is held by name: a lambda made inside the co_await is freed by this frame
  // before the awaited one lets go of it
  std::function<QCoro::Task<Json>(ErpApi &)> write = [id](ErpApi &erp) { return erp.deleteGradingScheme(id); };
  const bool deleted = co_await confirmedDelete(this, std::move(ask), std::move(write));
  if (deleted) reload();
}

QWidget *GradingSetupScreen::schemeCard(const Json &scheme) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *top = new QHBoxLayout;
  const QString name = textAt(scheme, "name");
  top->addWidget(examText(name, inner, u"font-weight: 700; font-size: 14pt;"_s), 1);
  if (isTrueAt(scheme, "is_default")) {
    auto *pill = new KvChip(u"Default"_s, KvTone::brand, inner);
    pill->setObjectName(u"defaultPill"_s);
    top->addWidget(pill, 0, Qt::AlignVCenter);
  }
  QPointer self(this);
  auto *editButton = kvBarButton(KvIcon::document, u"editScheme"_s, u"Edit"_s, inner);
  editButton->setIcon(kvKeyIcon(u"edit"_s, kvColor(Kv::ink)));
  // Every card has the same two buttons, so the scheme's name is added to tell them apart for a
  // screen reader.
  editButton->setAccessibleName(u"Edit "_s + name);
  // The lambda keeps its own copy of the scheme, as schemes_ is replaced whenever present() runs.
  connect(editButton, &QToolButton::clicked, this, [self, scheme] {
    if (self) self->edit(scheme);
  });
  top->addWidget(editButton);
  auto *deleteButton = kvBarButton(KvIcon::trash, u"deleteScheme"_s, u"Delete"_s, inner);
  deleteButton->setAccessibleName(u"Delete "_s + name);
  connect(deleteButton, &QToolButton::clicked, this, [self, scheme] {
    if (self) self->remove(scheme);
  });
  top->addWidget(deleteButton);
  col->addLayout(top);
  const QString description = textAt(scheme, "description");
  if (!description.isEmpty()) col->addWidget(examText(description, inner, u"color: #6B7690;"_s));
  QList<QStringList> rows;
  for (const Json &b : listOr(member(scheme, "bands"))) {
    const BandEntry e = bandFrom(b);
    rows.push_back({e.grade, e.minPct, e.maxPct, e.points, e.remark});
  }
  col->addWidget(new KvTable({u"Grade"_s, u"From %"_s, u"To %"_s, u"Points"_s, u"Remark"_s}, rows,
                             u"No bands — every mark would be ungraded."_s));
  auto *card = new KvCard(inner);
  card->setObjectName(u"schemeCard"_s);
  card->setAccessibleName(name);
  return card;
}

// Rebuilds the whole list from schemes_ and keeps no state in the cards. Array items that are not
// objects are skipped.
void GradingSetupScreen::redraw() {
  clearBox(list_);
  list_->addWidget(examText(u"Percentage bands become grade letters. Marks entered anywhere in the school are graded with these."_s,
                         nullptr, u"color: #4B5A75;"_s));
  if (schemes_.empty()) list_->addWidget(new Note(u"No grading scheme yet. Add one to grade marks."_s, KvIcon::graduationCap));
  for (const Json &s : schemes_)
    if (s.is_object()) list_->addWidget(schemeCard(s));
  list_->addStretch(1);
}

// ---- the editor -----------------------------------------------------------------------------

SchemeEditor::SchemeEditor(std::optional<Json> scheme, QWidget *parent) : QWidget(parent), scheme_(std::move(scheme)) {
  setObjectName(u"schemeEditor"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = scheme_ ? u"Edit grading scheme"_s : u"Add grading scheme"_s}, this));
  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 16);
  pc->setSpacing(10);

  auto *head = new QWidget(page);
  auto *hl = new QVBoxLayout(head);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(8);
  name_ = new QLineEdit(scheme_ ? textAt(*scheme_, "name") : QString(), head);
  name_->setObjectName(u"schemeName"_s);
  name_->setAccessibleName(u"Name"_s);
  name_->setPlaceholderText(u"e.g. Classes 9–12"_s);
  hl->addWidget(examField(u"Name"_s, name_, head));
  description_ = new QLineEdit(scheme_ ? textAt(*scheme_, "description") : QString(), head);
  description_->setObjectName(u"schemeDescription"_s);
  description_->setAccessibleName(u"Description"_s);
  hl->addWidget(examField(u"Description"_s, description_, head));
  isDefault_ = new QCheckBox(u"Use this scheme by default"_s, head);
  isDefault_->setObjectName(u"schemeDefault"_s);
  isDefault_->setChecked(scheme_ && isTrueAt(*scheme_, "is_default"));
  hl->addWidget(isDefault_);
  isEnabled_ = new QCheckBox(u"Enabled"_s, head);
  isEnabled_->setObjectName(u"schemeEnabled"_s);
  // a scheme stored without the flag is in use: only an explicit false opens it unticked
  isEnabled_->setChecked(!scheme_ || member(*scheme_, "is_enabled") != Json(false));
  hl->addWidget(isEnabled_);
  pc->addWidget(new KvCard(head, u"Scheme"_s));

  // An existing scheme shows just its own bands, so one stored without bands opens with an empty
  // list. The defaults are for a new scheme.
  if (scheme_) {
    for (const Json &b : listOr(member(*scheme_, "bands")))
      bands_.push_back(std::make_shared<BandEntry>(bandFrom(b)));
  } else {
    for (const BandEntry &b : defaultBands()) bands_.push_back(std::make_shared<BandEntry>(b));
  }
  auto *bandsBox = new QWidget(page);
  auto *bl = new QVBoxLayout(bandsBox);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->setSpacing(8);
  auto *rows = new QWidget(bandsBox);
  bandList_ = new QVBoxLayout(rows);
  bandList_->setContentsMargins(0, 0, 0, 0);
  bandList_->setSpacing(12);
  bl->addWidget(rows);
  auto *add = new QPushButton(u"Add band"_s, bandsBox);
  add->setObjectName(u"addBand"_s);
  add->setProperty("kind", u"outlined"_s);
  add->setIcon(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)));
  connect(add, &QPushButton::clicked, this, [this] { addBand(); });
  bl->addWidget(add, 0, Qt::AlignLeft);
  pc->addWidget(new KvCard(bandsBox, u"Bands"_s));
  pc->addStretch(1);
  col->addWidget(readableScroll(page, 860), 1);

  auto *bar = new QWidget(this);
  save_ = barButton(bar, u"Save scheme"_s, u"saveScheme"_s);
  save_->setIcon(kvKeyIcon(u"check"_s, QColor(Qt::white)));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(bar);
  // Comes last because it needs both bands_ filled and bandList_ created.
  redrawBands();
}

// Returns copies, so the result is a snapshot that later typing does not change.
std::vector<BandEntry> SchemeEditor::bands() const {
  std::vector<BandEntry> out;
  for (const auto &b : bands_) out.push_back(*b);
  return out;
}

void SchemeEditor::addBand() {
  bands_.push_back(std::make_shared<BandEntry>());
  redrawBands();
}

// Finds the entry by address and not by content, since two freshly added bands hold the same empty
// text. The pointer is compared and never followed.
void SchemeEditor::removeBand(const BandEntry *band) {
  std::erase_if(bands_, [band](const auto &b) { return b.get() == band; });
  redrawBands();
}

// Builds the widgets for one band. Each edit is written to the shared entry as it is typed, which
// is what lets redrawBands() discard the rows at will.
QWidget *SchemeEditor::bandRow(const std::shared_ptr<BandEntry> &band) {
  auto *w = new QWidget;
  w->setObjectName(u"bandRow"_s);
  auto *grid = new QGridLayout(w);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  // bands_ stays the owner. With a weak pointer, a signal from a row whose band has been removed
  // finds nothing to write to and does nothing.
  std::weak_ptr<BandEntry> weak = band;
  auto field = [&](const QString &label, QString BandEntry::*member, int column) {
    auto *f = new QLineEdit((*band).*member, w);
    f->setAccessibleName(label);
    // Strips blanks and the percent sign from a copy of the label, so "From %" gives the object
    // name "bandFrom".
    f->setObjectName(u"band"_s + QString(label).remove(u' ').remove(u'%'));
    connect(f, &QLineEdit::textEdited, this, [weak, member](const QString &t) {
      if (auto b = weak.lock()) (*b).*member = t;
    });
    grid->addWidget(examField(label, f, w), 0, column);
    return f;
  };
  field(u"Grade"_s, &BandEntry::grade, 0);
  field(u"From %"_s, &BandEntry::minPct, 1);
  field(u"To %"_s, &BandEntry::maxPct, 2);
  field(u"Points"_s, &BandEntry::points, 3);
  QPointer self(this);
  auto *remove = kvBarButton(KvIcon::close, u"removeBand"_s, u"Remove band"_s, w);
  remove->setAccessibleName(u"Remove band "_s + band->grade);
  connect(remove, &QToolButton::clicked, this, [self, weak] {
    auto b = weak.lock();
    // Queued because removeBand() clears the rows, including the button whose click is still being
    // handled. Deleting it from inside its own signal would leave Qt working on a destroyed
    // object. self is checked again since the editor may be gone by the time the call runs.
    if (self && b) QMetaObject::invokeMethod(self, [self, p = b.get()] { if (self) self->removeBand(p); }, Qt::QueuedConnection);
  });
  grid->addWidget(remove, 0, 4, Qt::AlignBottom);
  auto *remark = new QLineEdit(band->remark, w);
  remark->setObjectName(u"bandRemark"_s);
  remark->setAccessibleName(u"Remark"_s);
  connect(remark, &QLineEdit::textEdited, this, [weak](const QString &t) {
    if (auto b = weak.lock()) b->remark = t;
  });
  grid->addWidget(examField(u"Remark"_s, remark, w), 1, 0, 1, 5);
  // The four short fields share the width equally, while the column with the remove button gets no
  // stretch.
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  return w;
}

// Recreates every row from bands_, so any change to the number of bands must be followed by this
// call.
void SchemeEditor::redrawBands() {
  clearBox(bandList_);
  for (const auto &b : bands_) bandList_->addWidget(bandRow(b));
}

// Gives true once the write has succeeded, even if the editor was closed meanwhile, and false when
// nothing was sent or the write failed.
QCoro::Task<bool> SchemeEditor::save() {
  // Stops a second click from sending the scheme twice while the first write is pending. The flag
  // is set before the first co_await, so no other click can slip in between.
  if (saving_) co_return false;
  // The check and the request body use this one snapshot, so the bands that are sent are the bands
  // that were checked.
  const std::vector<BandEntry> entries = bands();
  if (auto problem = gradingSchemeError(name_->text(), entries)) {
    showSnack(this, *problem);
    co_return false;
  }
  KavrelApi *api = examsApi(this);
  if (!api) co_return false;
  // The widget can be destroyed while the write is awaited, so members may be touched after the
  // co_await only once self has been tested.
  QPointer self(this);
  saving_ = true;
  save_->setText(u"Saving…"_s);
  // The fields are read before the coroutine suspends; typing during the write does not alter the
  // request.
  const Json body =
      gradingSchemeBody(name_->text(), description_->text(), isDefault_->isChecked(), isEnabled_->isChecked(), entries);
  try {
    if (scheme_) {
      ErpApi onceApi(once(this, api->client));
      // The id comes from the scheme the editor was opened with. The task is held in a named local
      // so it outlives the await, as does onceApi.
      auto write = onceApi.updateGradingScheme(textAt(*scheme_, "id"), body);
      co_await std::move(write);
    } else {
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.createGradingScheme(body);
      co_await std::move(write);
    }
    if (!self) co_return true;
    saving_ = false;
    // Emitted before the page is closed, so the flag set up in GradingSetupScreen::edit is already
    // true when its callback looks at it.
    Q_EMIT saved();
    closeExamPage(this);
    co_return true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    showSnack(this, u"Could not save: "_s + failureText(e));
  }
  // Reached after a failure with the editor still open: the flag and the button text are restored
  // so the user can try again with the typing intact.
  saving_ = false;
  save_->setText(u"Save scheme"_s);
  co_return false;
}

} // namespace kavrel::exams
