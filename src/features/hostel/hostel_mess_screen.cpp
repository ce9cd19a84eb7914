/*
 * Runs two independent flows on one screen: a 28-field weekly menu that is loaded, edited and
 * saved as a whole, and a headcount for one chosen day. The menu's baseline is loaded_, the rows
 * last read or saved; menuDirty() compares the fields with it to decide whether saving is
 * possible, and menuEntries() turns the fields into the request. The headcount has its own busy
 * flag, error and generation ticket, so it can fail or be asked for again without disturbing the
 * menu. Both flows join up after a save, which fetches the headcount again.
 */
#include "features/hostel/hostel_mess_screen.h"

#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "features/common/clamp_text.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/common/save_failure.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// The slot key shared by fields_, typed(), menuEntries() and menuDirty(): day 2 and lunch give
// "2:lunch". All of them must build it here, or lookups between the maps stop matching.
QString keyOf(int day, const QString &meal) { return QString::number(day) + u':' + meal; }

// Falls back to 0, which is Monday, when the weekday is not a finite number or is huge. The bound
// also keeps the conversion to int within range.
int dayOfRow(const Json &row) {
  const double n = htNum(htAt(row, "weekday"));
  return std::isfinite(n) && std::abs(n) < 1e6 ? int(n) : 0;
}

// Tells a cleared meal from one that never had a row; menuEntries() sends the first and leaves out
// the second.
bool had(const std::vector<Json> &loaded, int day, const QString &meal) {
  for (const Json &r : loaded)
    if (dayOfRow(r) == day && htTxt(htAt(r, "meal")) == meal) return true;
  return false;
}

QWidget *mealTile(const Json &meal) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(2);
  col->addWidget(plainLine(htTitle(htTxt(htAt(meal, "meal"))), nullptr, Kv::secondary, 12.5, 600));
  const double expected = htNum(htAt(meal, "expected")), away = htNum(htAt(meal, "away"));
  col->addWidget(plainLine(QString::number(qint64(std::clamp(expected, -1e12, 1e12))), nullptr, Kv::ink, 22, 700));
  // Zero or less reads as "everyone in", so a negative count never reaches the tile.
  col->addWidget(plainLine(away > 0 ? QString::number(qint64(std::min(away, 1e12))) + u" away"_s : u"everyone in"_s, nullptr,
                           Kv::muted, 12.5));
  const QString items = htTxt(htAt(meal, "items"));
  if (items.isEmpty()) {
    col->addWidget(plainLine(u"No menu set"_s, nullptr, Kv::muted, 12.5));
  } else {
    auto *text = new ClampText(items, 3);
    text->setFont(kvFont(12.5));
    text->setToolTip(plainToolTip(items));
    col->addWidget(text);
  }
  auto *tile = new KvTile(w, {0, 0, 0, 0});
  tile->setObjectName(u"mealTile"_s);
  return tile;
}

} // namespace

// Days count from Monday = 0. A number outside the week is pulled to the nearest end, so -1 gives
// Monday and 7 gives Sunday, and the list is never indexed out of range.
QString weekdayName(int day) {
  static const QStringList names{u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s,
                                 u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
  return names[std::clamp(day, 0, 6)];
}

// Walks the fixed grid of days and meals rather than the map, so entries come out in week order
// and a key outside the grid is never sent. Text is trimmed first, so a field holding just spaces
// counts as cleared: with a loaded row it goes out with empty items, without one it is skipped.
Json menuEntries(const std::map<QString, QString> &typed, const std::vector<Json> &loaded) {
  Json entries = Json::array();
  for (int day = 0; day < 7; ++day)
    for (const QString &meal : messMeals()) {
      auto it = typed.find(keyOf(day, meal));
      const QString text = it == typed.end() ? QString() : it->second.trimmed();
      if (text.isEmpty() && !had(loaded, day, meal)) continue;
      entries.push_back(Json{{"weekday", day}, {"meal", ss(meal)}, {"items", ss(text)}});
    }
  return entries;
}

// Compares the count of filled fields first, then each loaded row with its field. The count
// catches a meal added where no row was; the row check catches edits and moves. If "Dal" moves
// from Monday lunch to Tuesday lunch the count stays 1, but the Monday row no longer matches its
// now blank field, so the menu is dirty.
bool menuDirty(const std::map<QString, QString> &typed, const std::vector<Json> &loaded) {
  size_t filled = 0;
  for (const auto &[key, text] : typed)
    if (!text.isEmpty()) ++filled;
  if (filled != loaded.size()) return true;
  for (const Json &r : loaded) {
    auto it = typed.find(keyOf(dayOfRow(r), htTxt(htAt(r, "meal"))));
    if (htTxt(htAt(r, "items")) != (it == typed.end() ? QString() : it->second)) return true;
  }
  return false;
}

HostelMessScreen::HostelMessScreen(QWidget *parent)
    : HtPage(u"Mess"_s, u"Could not load the menu."_s, parent), day_(Clock::today()) {
  setObjectName(u"hostelMessScreen"_s);
  QVBoxLayout *col = column();
  col->addWidget(plainLine(u"The weekly menu, and how many to cook for at each meal."_s, nullptr));
  auto *head = new QWidget;
  auto *hc = new QVBoxLayout(head);
  hc->setContentsMargins(0, 0, 0, 0);
  QPointer<HostelMessScreen> self(this);
  dayField_ = htDateField(u"Day"_s, day_, [self](QDate d) {
    if (self) self->setDay(d);
  });
  dayField_->setObjectName(u"messDay"_s);
  hc->addWidget(dayField_);
  dayBox_ = new QVBoxLayout;
  hc->addLayout(dayBox_);
  col->addWidget(new KvCard(head, u"Headcount"_s));
  // the 28 fields live with the screen: a redraw of the headcount never touches what was typed
  auto *menu = new QWidget;
  auto *mc = new QVBoxLayout(menu);
  mc->setContentsMargins(0, 0, 0, 0);
  for (int day = 0; day < 7; ++day) {
    mc->addWidget(plainLine(weekdayName(day), nullptr, Kv::ink, 14, 700));
    for (const QString &meal : messMeals()) {
      mc->addWidget(plainLine(htTitle(meal), nullptr, Kv::secondary, 12, 600));
      auto *f = new QLineEdit;
      f->setObjectName(u"menu_"_s + keyOf(day, meal));
      f->setAccessibleName(weekdayName(day) + u" "_s + htTitle(meal));
      limitLength(f, 500);
      // This also fires when fill() changes the fields from code. drawSave() uses save_, which is
      // created further down, so no field may be given text before that point.
      connect(f, &QLineEdit::textChanged, this, [this] { drawSave(); });
      fields_[keyOf(day, meal)] = f;
      mc->addWidget(f);
    }
    if (day < 6) {
      auto *rule = new QFrame;
      rule->setFrameShape(QFrame::HLine);
      rule->setStyleSheet(u"color: #E5E7EB;"_s);
      mc->addWidget(rule);
    }
  }
  col->addWidget(new KvCard(menu, u"Weekly menu"_s));
  col->addStretch(1);
  save_ = new QPushButton;
  save_->setObjectName(u"saveMenu"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  auto *bar = new QWidget;
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(save_);
  setBottomBar(bar);
  // drawSave() depends on state() as well as on the text, so the button is worked out again once
  // the load reports that it is done.
  connect(this, &LoadingScreen::loaded, this, [this] { drawSave(); });
  drawSave();
  drawDay();
}

// Null for a day or meal outside the grid; fill() relies on that to pass over such rows.
QLineEdit *HostelMessScreen::field(int day, const QString &meal) const {
  auto it = fields_.find(keyOf(day, meal));
  return it == fields_.end() ? nullptr : it->second;
}

std::map<QString, QString> HostelMessScreen::typed() const {
  std::map<QString, QString> out;
  for (const auto &[key, f] : fields_) out[key] = f->text();
  return out;
}

// Clears everything first, so a meal with no row ends up blank instead of keeping its old text. If
// two rows name the same slot, the later one wins.
void HostelMessScreen::fill(const std::vector<Json> &rows) {
  for (auto &[key, f] : fields_) f->clear();
  for (const Json &r : rows)
    if (QLineEdit *f = field(dayOfRow(r), htTxt(htAt(r, "meal")))) f->setText(htTxt(htAt(r, "items")));
}

QCoro::Task<Json> HostelMessScreen::load() {
  ApiClient &c = client();
  // The request is made before loadDay() is called and awaited after it, so neither read waits for
  // the other. loadDay() catches its own failures, which therefore never fail the menu.
  auto menu = c.get(u"/api/erp/hostel/menu"_s);
  loadDay(); // the headcount runs beside the menu and fails on its own
  const Json rows = co_await std::move(menu);
  co_return Json{{"rows", htMaps(rows)}};
}

void HostelMessScreen::present(const Json &data) {
  // The baseline is set before the fields, because each field change calls drawSave(), which
  // compares against loaded_.
  loaded_ = data["rows"].get<std::vector<Json>>();
  fill(loaded_);
  drawSave();
}

void HostelMessScreen::setDay(QDate day) {
  day_ = day;
  dayField_->setValue(day);
  loadDay();
}

// Each call takes a new ticket. If Tuesday is picked and then Wednesday, Tuesday's late reply
// finds its ticket out of date and leaves without touching dayBusy_, since Wednesday's read is
// still running.
QCoro::Task<void> HostelMessScreen::loadDay() {
  QPointer<HostelMessScreen> self(this);
  const auto ticket = dayGen_.next();
  dayBusy_ = true;
  dayError_.reset();
  drawDay();
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &c = client();
    reply = co_await c.get(u"/api/erp/hostel/mess?on="_s + htIsoDay(day_));
    requireObject(reply);
  } catch (...) {
    // Kept rather than handled here, so that a failure also passes the check below before any
    // member is touched.
    failure = std::current_exception();
  }
  // a reply for a day the user has since left is dropped
  if (!self || !self->dayGen_.isCurrent(ticket)) co_return;
  dayBusy_ = false;
  if (failure)
    dayError_ = htErr(failure, u"Could not load the headcount."_s);
  else
    dayReply_ = reply;
  drawDay();
}

// Shows one state at a time, in the order busy, error, reply. An older reply stays in dayReply_
// after a failed read, but the error is tested first and hides it.
void HostelMessScreen::drawDay() {
  clearLayout(dayBox_);
  if (dayBusy_) {
    auto *spin = new QProgressBar;
    // An empty range makes Qt draw a moving bar with no percentage.
    spin->setRange(0, 0);
    spin->setTextVisible(false);
    spin->setMaximumHeight(6);
    spin->setAccessibleName(u"Loading the headcount"_s);
    dayBox_->addWidget(spin);
    return;
  }
  if (dayError_) {
    QLabel *e = plainLine(*dayError_, nullptr, Kv::danger, 13, 600);
    e->setObjectName(u"dayError"_s);
    dayBox_->addWidget(e);
    return;
  }
  if (!dayReply_) return;
  const Json &r = *dayReply_;
  const double wd = htNum(htAt(r, "weekday"));
  // Clamped before the cast so a huge number still fits an int; weekdayName() then settles the
  // rest, so 9 becomes 7 and reads as Sunday.
  QLabel *line = plainLine(weekdayName(std::isfinite(wd) ? int(std::clamp(wd, -1.0, 7.0)) : 0) + u", "_s +
                               htDay(htTxt(htAt(r, "date"))) + u" · "_s + htTxt(htAt(r, "residents")) + u" living in · "_s +
                               htTxt(htAt(r, "on_leave")) + u" on home leave"_s,
                           nullptr, Kv::ink, 13, 600);
  line->setObjectName(u"dayLine"_s);
  dayBox_->addWidget(line);
  QList<QWidget *> tiles;
  for (const Json &m : htMaps(htAt(r, "meals"))) tiles << mealTile(m);
  if (!tiles.isEmpty()) dayBox_->addWidget(new KpiRow(tiles));
}

void HostelMessScreen::drawSave() {
  save_->setText(saving_ ? u"Saving…"_s : u"Save menu"_s);
  save_->setAccessibleName(save_->text());
  save_->setEnabled(!saving_ && state() == State::filled && menuDirty(typed(), loaded_));
}

// Sends the whole menu and takes the rows in the reply as the new baseline. After a failure the
// fields and loaded_ stay as they were, so the menu is still dirty and the button comes back for
// another try.
QCoro::Task<void> HostelMessScreen::save() {
  // never over a menu that was not read: the bar shows only once it has been
  if (saving_ || state() != State::filled || !menuDirty(typed(), loaded_)) co_return;
  QPointer<HostelMessScreen> self(this);
  Json body{{"entries", menuEntries(typed(), loaded_)}};
  saving_ = true;
  drawSave();
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, htApi(this));
    reply = co_await writer.put(u"/api/erp/hostel/menu"_s, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    htSay(this, htErr(failure, u"Could not save the menu"_s));
  } else {
    loaded_ = htMaps(reply);
    fill(loaded_);
    htSay(this, u"Menu saved"_s);
    // The meal tiles show menu items too, so the headcount is read again after the menu changes.
    loadDay();
  }
  // Cleared after fill(), so the field changes it causes leave the button disabled until the final
  // drawSave().
  saving_ = false;
  drawSave();
}

} // namespace kavrel::hostel
