/*
 * Shows the houses as cards with totals and turns the buttons and menu entries into requests to
 * the server. present() refills houses_ from the rows fetch() returned and calls redraw(), which
 * rebuilds the whole column from houses_, the filters, the page and busy_. Changes to a single
 * house go through write(), which raises busy_, sends, reloads and lowers it again; the CSV import
 * runs its own loop under the same flag. Dialogs and requests are awaited, so methods that use the
 * screen after such a wait first check a QPointer to it.
 */
#include "features/setup/houses_setup_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/share_track.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "features/setup/house_dialogs.h"
#include "features/setup/setup_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::setup {

namespace {

// The chosen label itself is passed on to assignStudentsBody() as the level, so a change of
// wording here reaches that function too.
const QStringList kLevels{u"Senior (VI – XII)"_s, u"Middle (III – V)"_s, u"Junior (I – II)"_s};

// The house a pick dialog's answer names; the first one where none has that name.
House houseNamed(const std::vector<House> &houses, const QString &name) {
  // The match is exact, and where two houses share a name the earlier one in the list wins.
  for (const House &h : houses)
    if (h.name == name) return h;
  // Needs a non-empty list, because front() on an empty vector is undefined.
  return houses.front();
}

} // namespace

// The order matters: redraw() uses both search_ and list_, so the field is created and the column
// is set up before the first drawing.
HousesSetupScreen::HousesSetupScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"housesSetupScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Houses"_s, .actions = {refreshButton()}}, this));
  search_ = new QLineEdit;
  search_->setObjectName(u"houseSearch"_s);
  search_->setPlaceholderText(u"Search house…"_s);
  search_->setAccessibleName(u"Search house"_s);
  search_->setClearButtonEnabled(true);
  // textEdited fires for typing but not for setText(), so setSummary() can fill the field without
  // coming back here and having its page set to 1.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString &q) {
    query_ = q;
    // A new query changes which rows match, so the page number of the old result no longer means
    // anything.
    page_ = 1;
    redraw();
  });
  setContent(listColumn(&list_));
  // houses_ is still empty at this point, so this drawing has zero figures and the card for no
  // houses.
  redraw();
}

// the screen's own title over the failure's text
QString HousesSetupScreen::failureText(const QString &message) const {
  return u"Couldn’t load houses\n"_s + message;
}

QCoro::Task<Json> HousesSetupScreen::fetch() {
  ApiClient *base = sessionClient(this);
  // Status 0 stands for a failure without any HTTP reply, since no request was made.
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the client as it is and later ones go through fresh(). The flag is set
  // before the request is sent, so the load after a failed first one uses fresh() as well.
  ApiClient &client = loadedOnce_ ? base->fresh() : *base;
  loadedOnce_ = true;
  // Asks for at most 100 houses and no further page, so the totals, ranks and exports cover just
  // the houses in this reply.
  const Json reply = co_await client.get(u"/api/erp/houses?limit=100"_s);
  const std::vector<Json> rows = ApiClient::items(reply);
  for (const Json &row : rows) House::fromJson(row); // a house that cannot be read fails the load here
  co_return Json(rows);
}

// Parses the rows a second time; fetch() has already tried each of them, so an unreadable house
// has failed the load before the old list is cleared here.
void HousesSetupScreen::present(const Json &data) {
  houses_.clear();
  for (const Json &row : data) houses_.push_back(House::fromJson(row));
  // The filter holds a house's name, not its id. If the house filtered on was renamed or removed,
  // say from "Red" to "Ruby", nothing would match any more, so the filter falls back to "all".
  if (houseFilter_ != u"all"_s &&
      std::none_of(houses_.begin(), houses_.end(), [&](const House &h) { return h.name == houseFilter_; }))
    houseFilter_ = u"all"_s;
  redraw();
}

// Takes the whole state of the summary at once, so that a change of several parts costs one
// redraw.
void HousesSetupScreen::setSummary(const QString &house, const QString &level, const QString &query, int page) {
  houseFilter_ = house;
  levelFilter_ = level;
  query_ = query;
  // setText() moves the cursor to the end and drops the undo history even for equal text, so it is
  // skipped when the field already shows the query.
  if (search_->text() != query) search_->setText(query);
  page_ = page;
  redraw();
}

void HousesSetupScreen::redraw() {
  // This has to come before clearBox(), so that the field is not in the column while that is
  // emptied.
  search_->setParent(nullptr); // kept across redraws, so typing keeps its focus
  clearBox(list_);
  auto *box = static_cast<QVBoxLayout *>(list_->layout());
  box->addWidget(textLine(u"Manage the house system, members and track performance."_s, list_));
  box->addWidget(actionRow());
  if (busy_) {
    auto *bar = new QProgressBar(list_);
    bar->setObjectName(u"writing"_s);
    // A range of 0 to 0 makes Qt show a moving bar without a percentage, as the length of a write
    // is not known.
    bar->setRange(0, 0);
    bar->setFixedHeight(3);
    bar->setTextVisible(false);
    box->addWidget(bar);
  }
  // The leader is optional: without one its tile shows "—" and 0 points.
  const HouseKpis k = houseKpis(houses_);
  auto *kpis = new KpiRow({new KpiTile(u"Total Houses · Active Houses"_s, QString::number(k.houses)),
                           new KpiTile(u"Total Students · All students assigned"_s, QString::number(k.students)),
                           new KpiTile(u"Leading House · "_s + QString::number(k.leader ? k.leader->points : 0) + u" points"_s,
                                       k.leader ? k.leader->name : u"—"_s),
                           new KpiTile(u"Total Points · Overall points"_s, QString::number(k.points)),
                           new KpiTile(u"Avg. Points / Student"_s, fixedText(k.average, 2))});
  kpis->setObjectName(u"houseKpis"_s);
  box->addWidget(kpis);
  if (houses_.empty()) {
    auto *none = new KvCard(new Note(u"No houses yet. Create your first house to start tracking members, points and "
                                     "competitions."_s,
                                     KvIcon::award));
    none->setObjectName(u"noHouses"_s);
    box->addWidget(none);
  } else {
    // The highest score gives the full length of the bars. With 120 and 60 points top is 120, and
    // the bars fill to 1.0 and 0.5. Starting at 1 keeps it above zero when no house has points.
    qint64 top = 1;
    for (const House &h : houses_) top = std::max(top, h.points);
    for (const House &h : houses_) box->addWidget(houseCard(h, top));
    box->addWidget(leaderboard());
    box->addWidget(distribution());
  }
  box->addWidget(membersSummary());
}

QWidget *HousesSetupScreen::actionRow() {
  auto *row = new QWidget(list_);
  auto *flow = new FlowLayout(row);
  // The first two pass no house, so their dialogs start on the first one in the list. The returned
  // tasks are dropped on purpose: a QCoro task starts at once and runs on without its handle.
  const std::tuple<const char *, const char *, const char *, std::function<void()>> buttons[] = {
      {"awardPoints", "Award Points", "award", [this] { award(std::nullopt); }},
      {"assignStudents", "Assign Students", "users", [this] { assign(std::nullopt); }},
      {"importMembers", "Import Members", "upload-file", [this] { importHouses(); }},
      {"exportHouses", "Export", "upload", [this] { exportSummary(); }},
      {"houseReport", "House Report", "reports", [this] { report(); }}};
  for (const auto &[name, label, icon, run] : buttons) {
    auto *b = kitButton(QString::fromLatin1(name), QString::fromLatin1(label), u"outlined"_s, QString::fromLatin1(icon), row);
    // busy_ is read when the row is built, so a change of the flag shows only after a redraw;
    // write() and importHouses() therefore redraw each time they set it.
    b->setEnabled(!busy_);
    connect(b, &QPushButton::clicked, this, run);
    flow->addWidget(b);
  }
  auto *add = kitButton(u"addHouse"_s, u"Add House"_s, u"filled"_s, u"plus"_s, row);
  add->setEnabled(!busy_);
  connect(add, &QPushButton::clicked, this, [this] { houseForm(std::nullopt); });
  flow->addWidget(add);
  return row;
}

QWidget *HousesSetupScreen::houseCard(const House &h, qint64 topPoints) {
  const Argb colour = houseColour(h.color);
  auto *inner = new QWidget;
  inner->setObjectName(u"houseCard"_s);
  inner->setAccessibleName(h.name);
  auto *outer = new QHBoxLayout(inner);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *stripe = new QWidget(inner);
  stripe->setFixedWidth(4);
  stripe->setAttribute(Qt::WA_StyledBackground);
  stripe->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(kvColor(colour).name()));
  outer->addWidget(stripe);
  auto *col = new QVBoxLayout;
  auto *head = new QHBoxLayout;
  auto *badge = new QLabel(inner);
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  badge->setPixmap(kvKeyPixmap(u"award"_s, QColor(Qt::white), 20));
  badge->setStyleSheet(u"background: %1; border-radius: 9px;"_s.arg(kvColor(colour).name()));
  head->addWidget(badge);
  auto *texts = new QVBoxLayout;
  auto *name = textLine(h.name, inner, Kv::ink, 15, 700);
  name->setObjectName(u"houseName"_s);
  texts->addWidget(name);
  auto *master = textLine(u"House Master · "_s + h.master.value_or(u"—"_s), inner, Kv::muted, 12);
  master->setObjectName(u"houseMaster"_s);
  texts->addWidget(master);
  head->addLayout(texts, 1);
  auto *options = new QToolButton(inner);
  options->setObjectName(u"houseOptions"_s);
  options->setText(u"⋮"_s);
  options->setToolTip(u"Options"_s);
  options->setAccessibleName(u"Options for "_s + h.name);
  options->setPopupMode(QToolButton::InstantPopup);
  options->setAutoRaise(true);
  options->setEnabled(!busy_);
  auto *menu = new QMenu(options);
  QAction *edit = menu->addAction(u"Edit House"_s);
  edit->setObjectName(u"editHouse"_s);
  QAction *fifty = menu->addAction(u"Award +50 pts"_s);
  fifty->setObjectName(u"awardFifty"_s);
  QAction *del = menu->addAction(u"Remove"_s);
  del->setObjectName(u"removeHouse"_s);
  del->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::danger)));
  // The house is captured by value. The reference h points into houses_, which present() clears on
  // a reload, while a dialog opened from here may still be waiting.
  connect(edit, &QAction::triggered, this, [this, h] { houseForm(h); });
  connect(fifty, &QAction::triggered, this, [this, h] { awardFifty(h); });
  connect(del, &QAction::triggered, this, [this, h] { remove(h); });
  options->setMenu(menu);
  head->addWidget(options, 0, Qt::AlignTop);
  col->addLayout(head);
  auto *figures = new QHBoxLayout;
  const std::tuple<QString, QString, Argb> cells[] = {{u"Members"_s, QString::number(h.members), Kv::ink},
                                                     {u"Points"_s, QString::number(h.points), colour},
                                                     {u"Avg. Points"_s, houseAverage(h.points, h.members), colour}};
  for (const auto &[label, value, tint] : cells) {
    auto *cell = new QVBoxLayout;
    cell->addWidget(textLine(label, inner, Kv::muted, 11));
    cell->addWidget(textLine(value, inner, tint, 15, 700));
    figures->addLayout(cell, 1);
  }
  col->addLayout(figures);
  // The inner max keeps the divisor at 1 or more, whatever the caller passes. A house with 30
  // points under a top of 120 fills a quarter of the bar.
  col->addWidget(fillBar(double(h.points) / double(std::max<qint64>(1, topPoints)), colour, 6, opaque(0xF1F5F9), inner));
  outer->addLayout(col, 1);
  return new KvCard(inner);
}

// Runs one request and shows its outcome. The action is taken by value, so what it captured lives
// in this coroutine's frame until the request has ended.
QCoro::Task<void> HousesSetupScreen::write(Write action, QString message) {
  ApiClient *client = sessionClient(this);
  // A second change during a running one is dropped without a message. The buttons are disabled
  // then, but a dialog opened earlier can still end up here.
  if (busy_ || !client) co_return;
  busy_ = true;
  redraw();
  QPointer self(this);
  std::optional<QString> failure;
  try {
    co_await action(once(this, *client));
  } catch (const std::exception &e) {
    // The text is kept for later because the screen may have been closed during the request, which
    // is checked first. The setup:: is needed: the member of the same name, which adds the load
    // title, would be found otherwise.
    failure = setup::failureText(e);
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, *failure);
  } else {
    showSnack(this, message);
    // busy_ stays up during the reload, so the redraw in present() still shows the bar and
    // disabled buttons. After a failed request the list is left as it was.
    co_await reload();
    if (!self) co_return;
  }
  busy_ = false;
  redraw();
}

QCoro::Task<void> HousesSetupScreen::patch(House house, Json body, QString message) {
  // The id is encoded so that a character such as a slash cannot split it into further path
  // segments.
  const QString path = u"/api/erp/houses/"_s + encodeComponent(house.id);
  Write call = [path, body](ApiClient &c) { return c.patch(path, body); };
  co_await write(std::move(call), message);
}

// Without a house the form creates one by POST; with one it patches that house. A cancelled dialog
// gives no body, and nothing is sent.
QCoro::Task<void> HousesSetupScreen::houseForm(std::optional<House> house) {
  QPointer self(this);
  const auto body = co_await houseFormDialog(this, house);
  if (!self || !body) co_return;
  if (!house) {
    const Json sent = *body;
    Write call = [sent](ApiClient &c) { return c.post(u"/api/erp/houses"_s, sent); };
    const QString note = u"House added"_s;
    co_await write(std::move(call), note);
  } else {
    const QString note = u"House updated"_s;
    co_await patch(*house, *body, note);
  }
}

QCoro::Task<void> HousesSetupScreen::awardFifty(House house) {
  // The body carries the new total and not the increase: a house shown with 120 points sends 170.
  const Json body{{"points", house.points + 50}};
  const QString note = u"House updated"_s;
  co_await patch(house, body, note);
}

// The copy of the house keeps the id and name the user was asked about, even if the list is
// reloaded while the question is open.
QCoro::Task<void> HousesSetupScreen::remove(House house) {
  QPointer self(this);
  const ConfirmArgs ask{u"Remove house?"_s,
                        u"“"_s + house.name + u"” and its points will be permanently removed."_s, u"Remove"_s,
                        true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  const QString path = u"/api/erp/houses/"_s + encodeComponent(house.id);
  Write call = [path](ApiClient &c) { return c.del(path); };
  const QString note = u"House removed"_s;
  co_await write(std::move(call), note);
}

// The dialog just reports a choice, and the follow-up dialog opens here after it has returned. Any
// other choice ends without action.
QCoro::Task<void> HousesSetupScreen::view(House house) {
  QPointer self(this);
  const HouseDetailChoice choice = co_await houseDetailDialog(this, house);
  if (!self) co_return;
  if (choice == HouseDetailChoice::assign) co_await assign(house);
  else if (choice == HouseDetailChoice::award) co_await award(house);
  else if (choice == HouseDetailChoice::edit) co_await houseForm(house);
}

QCoro::Task<void> HousesSetupScreen::assign(std::optional<House> house) {
  // Checked before the dialog is built, because its preselected name may come from
  // houses_.front().
  if (houses_.empty()) {
    showSnack(this, u"Add a house first"_s);
    co_return;
  }
  QPointer self(this);
  PickHouseArgs args{u"Assign Students"_s, u"Add students to a house and update its roster."_s, u"Assign Students"_s,
                     houses_, (house ? *house : houses_.front()).name,
                     {{u"count"_s, u"Number of Students"_s, u"e.g. 20"_s, true}},
                     {{u"level"_s, u"Level"_s, kLevels}, {u"gender"_s, u"Gender"_s, {u"Male"_s, u"Female"_s}}}};
  const auto answer = co_await pickHouseDialog(this, std::move(args));
  if (!self || !answer) co_return;
  // The given house is only the preselection, so the target comes from the answer. It is looked up
  // in the current houses_, which may be newer than the list the dialog was given.
  const House target = houseNamed(houses_, answer->value(u"house"_s));
  const auto body = assignStudentsBody(target, answer->value(u"count"_s), answer->value(u"level"_s), answer->value(u"gender"_s));
  if (!body) {
    showSnack(this, u"Enter a valid house and count"_s);
    co_return;
  }
  // The body holds the new member total, so the number assigned is the difference: 40 members and
  // a body of 60 read "Assigned 20 students".
  const QString note = u"Assigned "_s + QString::number((*body)["members"].get<qint64>() - target.members) +
                       u" students to "_s + target.name;
  co_await patch(target, *body, note);
}

QCoro::Task<void> HousesSetupScreen::award(std::optional<House> house) {
  if (houses_.empty()) {
    showSnack(this, u"Add a house first"_s);
    co_return;
  }
  QPointer self(this);
  PickHouseArgs args{u"Award Points"_s, u"Add points to a house for an activity or achievement."_s, u"Award Points"_s,
                     houses_, (house ? *house : houses_.front()).name,
                     {{u"points"_s, u"Points"_s, u"e.g. 50"_s, true}, {u"reason"_s, u"Reason"_s, u"e.g. Inter-House Quiz"_s, false}},
                     {}};
  const auto answer = co_await pickHouseDialog(this, std::move(args));
  if (!self || !answer) co_return;
  const House target = houseNamed(houses_, answer->value(u"house"_s));
  const auto body = awardPointsBody(target, answer->value(u"points"_s));
  if (!body) {
    showSnack(this, u"Enter a valid house and points"_s);
    co_return;
  }
  // The reason goes into the message alone and is not part of the request. One made of blanks is
  // trimmed to nothing and left out.
  const QString reason = answer->value(u"reason"_s).trimmed();
  const QString note = u"Awarded "_s + QString::number((*body)["points"].get<qint64>() - target.points) + u" pts to "_s +
                       target.name + (reason.isEmpty() ? QString() : u" · "_s + reason);
  co_await patch(target, *body, note);
}

QCoro::Task<void> HousesSetupScreen::importHouses() {
  QPointer self(this);
  const auto text = co_await importHousesDialog(this);
  if (!self || !text) co_return;
  const auto rows = parseHouseCsv(*text);
  if (rows.empty()) {
    showSnack(this, u"No rows found in file"_s);
    co_return;
  }
  // The whole file is checked before the first request, so a bad cell in the last row also stops
  // the rows above it.
  const HouseImportPlan plan = houseImportPlan(rows, houses_);
  // Tested before the empty plan, so that the user reads about the bad cell rather than that no
  // rows were valid.
  if (plan.problem) {
    showSnack(this, *plan.problem);
    co_return;
  }
  if (plan.entries.empty()) {
    showSnack(this, u"No valid rows found"_s);
    co_return;
  }
  ApiClient *client = sessionClient(this);
  // Looked at after the dialog, since the session may have ended or another write may have begun
  // while it was open.
  if (!client || busy_) co_return;
  busy_ = true;
  redraw();
  int created = 0, updated = 0;
  std::optional<QString> failure;
  // The entries are sent one after another and the first failure ends the loop. If the third of
  // five fails, two are stored and the last two are not sent.
  for (const HouseImportEntry &entry : plan.entries) {
    try {
      // An entry with an id updates that house, and one without creates a new house.
      if (entry.id) {
        const QString path = u"/api/erp/houses/"_s + encodeComponent(*entry.id);
        co_await onceParts(this, *client).patch(path, entry.body);
        ++updated;
      } else {
        const QString path = u"/api/erp/houses"_s;
        co_await onceParts(this, *client).post(path, entry.body);
        ++created;
      }
    } catch (const std::exception &e) {
      failure = setup::failureText(e);
    }
    if (!self) co_return; // closed: the rest is not sent
    if (failure) break;
  }
  // a retry of an import that stopped part-way replays the houses already made
  if (!failure) onceDone(this);
  showSnack(this, failure ? *failure
                          : u"Imported "_s + QString::number(created) + u" new · updated "_s + QString::number(updated));
  // Unlike write(), this reloads after a failure too, because the entries before it may already
  // have changed houses on the server.
  co_await reload();
  if (!self) co_return;
  busy_ = false;
  redraw();
}

QCoro::Task<void> HousesSetupScreen::report() {
  if (houses_.empty()) {
    showSnack(this, u"Nothing to report"_s);
    co_return;
  }
  co_await exportCsv(this, u"house-report.csv"_s, kHouseReportHeader, houseReportCsvRows(houses_));
}

// Exports the full houses_ list; the filters, the query and the page of the summary on screen do
// not narrow the file.
QCoro::Task<void> HousesSetupScreen::exportSummary() {
  if (houses_.empty()) {
    showSnack(this, u"Nothing to export"_s);
    co_return;
  }
  co_await exportCsv(this, u"house-members-summary.csv"_s, kHouseSummaryHeader, houseSummaryCsvRows(houses_));
}

} // namespace kavrel::setup
