/*
 * Runs an edit screen from a RosterSpec, which supplies the filters, the fields and the functions
 * that read and save. The filter values go to the spec's rows function, whose result passes
 * through fetched_ into rows_ when the load is presented. Cards show a row's loaded value unless
 * changes_, keyed by row id and then by field, holds another, and their controls write back
 * through set. Edits thus live outside the widgets, and cards can be redrawn without losing them.
 * Saving hands over the changed rows only and then reloads.
 */
#include "features/rosters/roster_edit_screen.h"

#include "core/api/kavrel_api.h"
#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "core/records/options.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "core/values/status_words.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::rosters {

using namespace Qt::StringLiterals;

// A field the row has no value for compares as empty, so leaving it blank is no change.
bool differsFromLoaded(const RosterRow &row, const QString &key, const QString &text) {
  return text != row.values.value(key);
}

// Title and subtitle are searched as one lower-case string, so a query can span both: "ali roll"
// finds the title "Ali" with the subtitle "Roll 12". A blank search gives all rows.
std::vector<RosterRow> visibleRows(const std::vector<RosterRow> &rows, const QString &search) {
  const QString q = search.trimmed().toLower();
  if (q.isEmpty()) return rows;
  std::vector<RosterRow> out;
  for (const RosterRow &r : rows)
    if ((r.title + u' ' + r.subtitle).toLower().contains(q)) out.push_back(r);
  return out;
}

// Adds or removes one option in a comma-joined value: "a,b" with "c" on gives "a,b,c", and with
// "a" off gives "b". The empty value is handled apart because splitting it would yield one empty
// part, and adding "c" would then give ",c".
QString toggledPart(const QString &value, const QString &option, bool on) {
  QStringList parts = value.isEmpty() ? QStringList() : value.split(u',');
  if (on) parts << option;
  else parts.removeAll(option);
  return parts.join(u',');
}

namespace {

// A student's card: its border marks a row with changes.
class RosterCard : public QWidget {
public:
  explicit RosterCard(QWidget *parent = nullptr) : QWidget(parent) {}
  void setChanged(bool on) {
    changed_ = on;
    if (pencil) pencil->setVisible(on);
    update();
  }
  bool changed() const { return changed_; }
  QLabel *pencil = nullptr;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kvColor(changed_ ? Kv::brand : Kv::rim), changed_ ? 1.6 : 1.0));
    p.setBrush(kvColor(Kv::white));
    // Drawn a pixel inside the widget, so that the 1.6 wide stroke of a changed card is not cut
    // off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
  }

private:
  bool changed_ = false;
};

// True for a source that has to be looked up; for "text", "date" and "month" loadOptions requests
// no list.
bool needsList(const RosterFilter &f) {
  return !f.source.isEmpty() && f.source != u"text" && f.source != u"date" && f.source != u"month";
}

} // namespace

RosterEditScreen::RosterEditScreen(RosterSpec spec, QWidget *parent) : LoadingScreen(parent), spec_(std::move(spec)) {
  setObjectName(u"rosterEditScreen"_s);
  setHeader(new KvAppBar({.title = spec_.title}, this));
  setRetry(u"Try again"_s);
  setRefreshable(false);
  bool anyRequired = false;
  for (const RosterFilter &f : spec_.filters) anyRequired = anyRequired || f.required;
  // With no required filter the first load may read the roster at once. One required filter is
  // enough to hold it back until Load roster is pressed, and present shows a prompt meanwhile.
  asked_ = !anyRequired;

  auto *top = new QWidget;
  auto *topBox = new QVBoxLayout(top);
  topBox->setContentsMargins(16, 12, 16, 4);
  topBox->setSpacing(10);
  topBox->addWidget(plainLine(spec_.blurb, top, Kv::muted, 12.5));
  if (!spec_.filters.empty()) {
    auto *filterBox = new QWidget;
    auto *filterColumn = new QVBoxLayout(filterBox);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(8);
    auto *pickerHolder = new QWidget(filterBox);
    pickers_ = new QVBoxLayout(pickerHolder);
    pickers_->setContentsMargins(0, 0, 0, 0);
    pickers_->setSpacing(8);
    filterColumn->addWidget(pickerHolder);
    loadButton_ = new QPushButton(kvKeyIcon(u"users"_s, kvColor(Kv::white)), u"Load roster"_s, filterBox);
    loadButton_->setObjectName(u"loadRoster"_s);
    loadButton_->setProperty("kind", u"filled"_s);
    connect(loadButton_, &QPushButton::clicked, this, [this] { (void)loadRoster(); });
    filterColumn->addWidget(loadButton_);
    topBox->addWidget(new KvCard(filterBox, {}, {14, 12, 14, 12}));
  } else {
    // Without filters the layout and the button are still made, unseen, because drawFilters and
    // fetch use them without a null test.
    pickers_ = new QVBoxLayout;
    loadButton_ = new QPushButton(top);
    loadButton_->hide();
  }
  searchField_ = new PlatformSearch(u"Search the roster"_s, [this](QString t) { setSearch(t); }, top);
  searchField_->setObjectName(u"rosterSearch"_s);
  searchField_->hide();
  topBox->addWidget(searchField_);
  setToolbar(readableBand(top, 880));

  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *page = new QWidget;
  cards_ = new QVBoxLayout(page);
  cards_->setContentsMargins(16, 6, 16, 16);
  cards_->setSpacing(10);
  column->addWidget(readableScroll(page, 880), 1);
  bar_ = new QWidget(content);
  bar_->setObjectName(u"rosterBar"_s);
  bar_->setStyleSheet(u"#rosterBar { background: white; border-top: 1px solid %1; }"_s.arg(kvCss(Kv::rim)));
  auto *barLine = new QHBoxLayout(bar_);
  barLine->setContentsMargins(16, 8, 16, 8);
  count_ = plainLine({}, bar_, Kv::secondary, 13, 600);
  count_->setObjectName(u"rosterCount"_s);
  barLine->addWidget(count_, 1);
  saveButton_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::white)), spec_.saveLabel, bar_);
  saveButton_->setObjectName(u"rosterSave"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  connect(saveButton_, &QPushButton::clicked, this, [this] { (void)save(); });
  barLine->addWidget(saveButton_);
  bar_->hide();
  column->addWidget(bar_);
  setContent(content);
  drawFilters();
}

void RosterEditScreen::showEvent(QShowEvent *e) {
  LoadingScreen::showEvent(e);
  // the session is known once the screen stands in its window
  if (optionsStarted_) return;
  optionsStarted_ = true;
  (void)loadOptions();
}

QString RosterEditScreen::parentOf(const RosterFilter &f) const { return f.parent.isEmpty() ? QString() : filters_.value(f.parent); }

// Looks the lists up one after another and redraws as each arrives, so the screen is usable before
// the last one is in. The screen may be closed during any wait, hence the test of self before
// members are touched again.
QCoro::Task<void> RosterEditScreen::loadOptions() {
  QPointer<RosterEditScreen> self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  KavrelApi api(*client);
  for (const RosterFilter &f : spec_.filters) {
    if (f.optionsFor) {
      // A filter with a parent is left out here: its options depend on the parent's value, so
      // setFilter loads them once that is chosen.
      if (f.parent.isEmpty()) co_await loadDependent(f);
    } else if (needsList(f)) {
      QStringList list = co_await Options::instance().resolve(api, f.source);
      if (!self) co_return;
      filterOptions_[f.key] = list;
      drawFilters();
    }
    if (!self) co_return;
  }
  for (const RosterField &f : spec_.fields) {
    if (f.source.isEmpty()) continue;
    QStringList list = co_await Options::instance().resolve(api, f.source);
    if (!self) co_return;
    fieldOptions_[f.key] = list;
    drawCards();
  }
}

// Takes the filter by value, because setFilter does not wait for this coroutine and the frame
// needs a filter that outlives the screen. A failed lookup ends as an empty list. If the parent
// goes from "7" to "8" while the options for "7" are on their way, that answer no longer matches
// and is dropped.
QCoro::Task<void> RosterEditScreen::loadDependent(RosterFilter filter) {
  QPointer<RosterEditScreen> self(this);
  const QString parent = parentOf(filter);
  // Emptied first, so the options of the previous parent are not offered during the wait.
  filterOptions_[filter.key] = {};
  drawFilters();
  ApiClient *client = sessionClientOf(this);
  QStringList list;
  if (client && filter.optionsFor) {
    KavrelApi api(*client);
    try {
      list = co_await filter.optionsFor(api, parent);
    } catch (...) {
      list.clear();
    }
  }
  // an answer for a parent value that has changed meanwhile is dropped
  if (!self || parentOf(filter) != parent) co_return;
  filterOptions_[filter.key] = list;
  drawFilters();
}

void RosterEditScreen::drawFilters() {
  clearLayout(pickers_);
  QWidget *holder = pickers_->parentWidget();
  for (const RosterFilter &f : spec_.filters) {
    const QStringList options = f.choices.isEmpty() ? filterOptions_.value(f.key) : f.choices;
    std::vector<Choice> choices;
    for (const QString &o : options) choices.push_back({o, o});
    const QString value = filters_.value(f.key);
    const QString key = f.key;
    auto *picker = new KvPicker({.label = f.required ? f.label + u" *"_s : f.label,
                                 .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                 .choices = choices,
                                 .onChanged = [this, key](QString v) {
                                   // the picker is drawn again: not inside its own signal
                                   QTimer::singleShot(0, this, [this, key, v] { setFilter(key, v); });
                                 },
                                 .labelAbove = true},
                                holder);
    // A dependent filter's name carries its parent's value: key "section" under a parent set to
    // "7" is named "filter-section:7".
    picker->setObjectName(u"filter-"_s + f.key + (f.parent.isEmpty() ? QString() : u':' + parentOf(f)));
    pickers_->addWidget(picker);
  }
}

// The new value is stored first, because loadDependent reads it through parentOf. A child's value
// is removed since it was picked from the old parent's options. The roster itself is not read
// again here; that waits for loadRoster.
void RosterEditScreen::setFilter(const QString &key, const QString &value) {
  filters_[key] = value;
  for (const RosterFilter &f : spec_.filters)
    if (f.parent == key) {
      filters_.remove(f.key);
      if (f.optionsFor) (void)loadDependent(f);
    }
  drawFilters();
}

// Goes back to the first page of cards. Edits on rows the search hides stay in changes_, and save
// still includes them.
void RosterEditScreen::setSearch(const QString &text) {
  search_ = text;
  shownCards_ = cardPage;
  drawCards();
}

// Set before the reload, because fetch returns without a request while asked_ is false.
QCoro::Task<void> RosterEditScreen::loadRoster() {
  asked_ = true;
  co_await reload();
}

// The Json given back only says whether a roster was asked for; the rows travel beside it in
// fetched_, where present picks them up.
QCoro::Task<Json> RosterEditScreen::fetch() {
  if (!asked_) co_return Json{{"asked", false}};
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  loadButton_->setEnabled(false);
  loadButton_->setText(u"Loading…"_s);
  QPointer<RosterEditScreen> self(this);
  // Kept in the coroutine's own frame, because the rows are written through it after the wait
  // without asking whether the screen still stands.
  auto out = fetched_;
  KavrelApi api(*client);
  const RosterFilters filters = filters_;
  std::exception_ptr failure;
  std::vector<RosterRow> rows;
  try {
    rows = co_await spec_.rows(api, filters);
  } catch (const FormProblem &p) {
    // Turned into an ApiError, keeping the problem's own message for the failed load.
    failure = std::make_exception_ptr(ApiError(0, p.message));
  } catch (...) {
    failure = std::current_exception();
  }
  // The failure is held back until here, so the button is restored on both outcomes before the
  // exception goes on.
  if (self) {
    loadButton_->setEnabled(true);
    loadButton_->setText(u"Load roster"_s);
  }
  if (failure) std::rethrow_exception(failure);
  *out = std::move(rows);
  co_return Json{{"asked", true}};
}

void RosterEditScreen::present(const Json &data) {
  if (!data.value("asked", false)) {
    showEmpty({.text = u"Choose a class, then Load roster."_s, .icon = KvIcon::users});
    return;
  }
  // New rows are a new baseline, so the edits measured against the old ones are dropped and paging
  // starts over. The search text stays and is applied by drawCards.
  rows_ = *fetched_;
  changes_.clear();
  shownCards_ = cardPage;
  loaded_ = true;
  searchField_->setVisible(!rows_.empty());
  bar_->show();
  drawCards();
}

// Asks whether a change exists, not whether it has text, because clearing a field is a change too:
// loaded "12" and changed to "" gives "".
QString RosterEditScreen::valueOf(const RosterRow &row, const QString &key) const {
  const auto it = changes_.find(row.id);
  if (it != changes_.end() && it->contains(key)) return it->value(key);
  return row.values.value(key);
}

// Keeps changes_ free of entries equal to the loaded value and of rows without entries, so its
// size is the number of changed students. With "5" loaded, typing "57" adds the row; going back to
// "5" removes it, and the border and count follow.
void RosterEditScreen::set(const RosterRow &row, const QString &key, const QString &text) {
  if (!differsFromLoaded(row, key, text)) {
    auto it = changes_.find(row.id);
    if (it != changes_.end()) {
      it->remove(key);
      if (it->isEmpty()) changes_.erase(it);
    }
  } else {
    changes_[row.id][key] = text;
  }
  // The row may have no card now, being filtered out or on a later page; the pointer is then null
  // and only the bar is updated.
  if (auto *c = static_cast<RosterCard *>(cardOf_.value(row.id).data())) c->setChanged(changes_.contains(row.id));
  syncBar();
}

void RosterEditScreen::syncBar() {
  count_->setText(changes_.isEmpty() ? QString::number(rows_.size()) + u" on the roster"_s
                                     : QString::number(changes_.size()) + u" changed"_s);
  saveButton_->setEnabled(!saving_);
  saveButton_->setText(saving_ ? u"Saving…"_s : spec_.saveLabel);
}

// Builds a row's card from valueOf, so a redrawn card shows unsaved edits. The handlers capture
// the row by value, because drawCards passes an element of a local vector that is gone when they
// run.
QWidget *RosterEditScreen::card(const RosterRow &row) {
  auto *c = new RosterCard;
  c->setObjectName(u"rosterCard-"_s + row.id);
  auto *column = new QVBoxLayout(c);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(plainLine(row.title, c, Kv::ink, 14, 700));
  if (!row.subtitle.isEmpty()) names->addWidget(plainLine(row.subtitle, c, Kv::muted, 12));
  head->addLayout(names, 1);
  c->pencil = new QLabel(c);
  c->pencil->setPixmap(kvKeyPixmap(u"edit"_s, kvColor(Kv::brand), 16, devicePixelRatioF()));
  c->pencil->setAccessibleName(u"Changed"_s);
  head->addWidget(c->pencil, 0, Qt::AlignTop);
  column->addLayout(head);
  for (const RosterField &f : spec_.fields) {
    const QString value = valueOf(row, f.key);
    // Looked-up options are empty until loadOptions has them; it then redraws the cards.
    const QStringList options = f.source.isEmpty() ? f.choices : fieldOptions_.value(f.key);
    const QString key = f.key;
    const QString name = row.id + u':' + f.key;
    if (f.type == u"checkbox") {
      auto *box = new QCheckBox(f.label, c);
      box->setObjectName(name);
      // Set before the signal is connected, so that drawing a card does not go through set; the
      // chips below keep the same order.
      box->setChecked(value == u"true");
      connect(box, &QCheckBox::toggled, this, [this, row, key](bool on) { set(row, key, on ? u"true"_s : u"false"_s); });
      column->addWidget(box);
    } else if (f.type == u"multiselect") {
      auto *chips = new QWidget(c);
      chips->setObjectName(name);
      auto *flow = new FlowLayout(chips, 6);
      const QStringList parts = value.isEmpty() ? QStringList() : value.split(u',');
      for (const QString &o : options) {
        auto *chip = new QPushButton(o, chips);
        chip->setProperty("kind", u"chip"_s);
        chip->setCheckable(true);
        chip->setChecked(parts.contains(o));
        chip->setAccessibleName(f.label + u", "_s + o);
        connect(chip, &QPushButton::toggled, this, [this, row, key, o](bool on) {
          // Toggles the value as it stands now, not the parts read when the card was drawn. From
          // "Mon", ticking "Tue" gives "Mon,Tue", and ticking "Wed" next builds on that to give
          // "Mon,Tue,Wed".
          const RosterRow *current = nullptr;
          for (const RosterRow &r : rows_)
            if (r.id == row.id) current = &r;
          if (current) set(*current, key, toggledPart(valueOf(*current, key), o, on));
        });
        flow->addWidget(chip);
      }
      column->addWidget(new FieldLabel(f.label, chips, c));
    } else if (f.type == u"select") {
      // fixed choices are the codes the server keeps ("active"); looked-up ones are names already
      std::vector<Choice> choices;
      if (f.source.isEmpty()) choices = codeChoices(options);
      else
        for (const QString &o : options) choices.push_back({o, o});
      auto *choice = new KvPicker({.label = f.label, .value = value, .choices = std::move(choices),
                                   .onChanged = [this, row, key](QString v) { set(row, key, v); }, .labelAbove = true},
                                  c);
      choice->setObjectName(name);
      column->addWidget(choice);
    } else if (f.type == u"textarea") {
      auto *edit = new QPlainTextEdit(value, c);
      edit->setObjectName(name);
      edit->setPlaceholderText(f.hint);
      edit->setTabChangesFocus(true);
      edit->setFixedHeight(64);
      connect(edit, &QPlainTextEdit::textChanged, this, [this, row, key, edit] { set(row, key, edit->toPlainText()); });
      column->addWidget(new FieldLabel(f.label, edit, c));
    } else {
      auto *edit = new QLineEdit(value, c);
      edit->setObjectName(name);
      edit->setPlaceholderText(f.hint);
      // textEdited is emitted for the user's typing only, not when code sets the text.
      connect(edit, &QLineEdit::textEdited, this, [this, row, key](const QString &t) { set(row, key, t); });
      column->addWidget(new FieldLabel(f.label, edit, c));
    }
  }
  // Has to follow the making of the pencil, which setChanged shows or hides.
  c->setChanged(changes_.contains(row.id));
  cardOf_[row.id] = c;
  return c;
}

void RosterEditScreen::drawCards() {
  // Options and search text can arrive before any roster has been presented, when there is nothing
  // to draw.
  if (!loaded_) return;
  clearLayout(cards_);
  cardOf_.clear();
  const std::vector<RosterRow> shown = visibleRows(rows_, search_);
  if (shown.empty()) cards_->addWidget(new Note(u"Nobody matches that."_s, KvIcon::users));
  // a whole school is hundreds of cards: they come a page at a time
  const std::size_t upTo = std::min(shown.size(), std::size_t(shownCards_));
  for (std::size_t i = 0; i < upTo; ++i) cards_->addWidget(card(shown[i]));
  // The button tells what is left: 130 matches with 50 shown read "Show more (80 left)".
  if (upTo < shown.size()) {
    auto *more = new QPushButton(u"Show more ("_s + QString::number(shown.size() - upTo) + u" left)"_s);
    more->setObjectName(u"rosterMore"_s);
    more->setProperty("kind", u"outlined"_s);
    connect(more, &QPushButton::clicked, this, [this] {
      shownCards_ += cardPage;
      // Put off to the event loop, because drawCards clears the layout holding the button whose
      // click is being handled.
      QTimer::singleShot(0, this, [this] { drawCards(); });
    });
    cards_->addWidget(more);
  }
  cards_->addStretch(1);
  syncBar();
}

// Saves the edits in a fixed order: collect, confirm where the spec has a preview, send, reload.
// saving_ is set only once the confirmation is through, so cancelling leaves the bar as it was.
QCoro::Task<void> RosterEditScreen::save() {
  if (saving_) co_return;
  if (changes_.isEmpty()) {
    showSnack(this, u"Nothing has changed."_s);
    co_return;
  }
  RosterChanges changes;
  // Walking rows_ puts the changes in roster order, each with its changed fields only.
  for (const RosterRow &r : rows_)
    if (changes_.contains(r.id)) changes.push_back({r.id, changes_.value(r.id)});
  const RosterFilters filters = filters_;
  QPointer<RosterEditScreen> self(this);
  if (spec_.preview) {
    const std::optional<QString> text = spec_.preview(filters, changes);
    // A preview without text means there is nothing to send, and the save ends before the dialog.
    if (!text) {
      showSnack(this, u"Nobody is ticked."_s);
      co_return;
    }
    const ConfirmArgs ask{.title = spec_.saveLabel, .text = *text, .confirm = spec_.saveLabel};
    const bool yes = co_await confirmDialog(this, ask);
    if (!self || !yes) co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  saving_ = true;
  syncBar();
  std::optional<QString> failure;
  QString said;
  try {
    KavrelApi api(onceParts(this, *client));
    said = co_await spec_.save(api, filters, changes);
  } catch (...) {
    // Kept as text and shown after the bar is restored. changes_ is untouched by a failure, so the
    // edits remain for another try.
    failure = saveFailureText(std::current_exception());
  }
  if (!self) co_return;
  saving_ = false;
  syncBar();
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  onceDone(this);
  showSnack(this, said);
  // Reads the roster back; present then clears changes_, and the cards show the values just read.
  co_await reload();
}

} // namespace kavrel::rosters
