/*
 * Draws flagged students as cards and narrows them by level and text. The constructor builds the
 * frame once: head, filter chips, search field and list. fetch() writes a scan to fetched_,
 * present() copies it to scan_, and redraw() refills the head and then the list through
 * redrawList(). setFilter() and setQuery() go straight to redrawList(), so they work on the loaded
 * scan without a new request. scanAll() sets limit_ to the size of the roll and reloads.
 */
#include "features/home/early_warning_screen.h"

#include "core/values/bounded_number.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/json.h"
#include "core/values/stat.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/stat_widgets.h"
#include "features/home/home_bits.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::home {

namespace {

// The lowest rank sorts first; a level other than these two goes last.
int levelRank(const QString &risk) { return risk == u"high" ? 0 : risk == u"watch" ? 1 : 2; }

// Text colour first, then fill; riskCard() uses the pair for both the level pill and the flag
// pills.
std::pair<Argb, Argb> levelColours(const QString &risk) {
  if (risk == u"high") return {Kv::danger, Kv::dangerFill};
  if (risk == u"watch") return {Kv::warnText, Kv::warnFill};
  return {Kv::secondary, Kv::page};
}

// A missing value reads "No data" in a lighter style, so it cannot be taken for a zero. The
// accessible name joins label and shown text, as in "Attendance: 75%".
QWidget *signal(const QString &label, const std::optional<QString> &value, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(1);
  QLabel *v = value ? homeText(*value, 13.5, 700, Kv::ink, w, false) : homeText(u"No data"_s, 13, 500, Kv::muted, w, false);
  v->setObjectName(u"signalValue"_s);
  col->addWidget(v);
  col->addWidget(homeText(label, 11, 400, Kv::muted, w, false));
  w->setAccessibleName(label + u": "_s + v->text());
  return w;
}

// Rounds to a whole percent, so 74.6 gives "75%". A missing reading stays missing, and signal()
// then says "No data".
std::optional<QString> percentText(const std::optional<double> &v) {
  if (!v) return std::nullopt;
  return QString::number(wholeNumber(std::round(*v)).value_or(0)) + u'%';
}

QWidget *riskCard(const AtRiskStudent &s, QWidget *parent) {
  const auto [ink, fill] = levelColours(s.risk);
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto *top = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->setSpacing(1);
  QLabel *name = homeText(s.name, 14, 700, Kv::ink, content);
  name->setObjectName(u"riskName"_s);
  names->addWidget(name);
  if (s.admissionNo) names->addWidget(homeText(*s.admissionNo, 11.5, 400, Kv::muted, content));
  top->addLayout(names, 1);
  top->addWidget(homePill(s.risk == u"high" ? u"High risk"_s : u"Watch"_s, ink, fill, content), 0, Qt::AlignTop);
  col->addLayout(top);
  // Qt's keyword macros define `signals` as an access specifier, so this variable name compiles
  // only where they are switched off, as with QT_NO_KEYWORDS.
  auto *signals = new QHBoxLayout;
  signals->setSpacing(12);
  // Built in either case but shown only when an amount is present, so a student without one gets
  // "No data" and not a zero sum.
  Stat money{.label = {}, .value = readNumber(s.outstanding.value_or(QString())).value_or(0), .money = true};
  signals->addWidget(signal(u"Attendance"_s, percentText(s.attendancePct), content), 1);
  signals->addWidget(signal(u"Avg score"_s, percentText(s.avgScore), content), 1);
  signals->addWidget(signal(u"Outstanding"_s,
                            s.outstanding ? std::optional<QString>(money.display()) : std::nullopt, content),
                     1);
  col->addLayout(signals);
  if (!s.flags.isEmpty()) {
    auto *tags = new QWidget(content);
    auto *flow = new FlowLayout(tags, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &f : s.flags) flow->addWidget(homePill(f, ink, fill, tags, 11));
    col->addWidget(tags);
  }
  auto *card = new HomePanel(content, {}, parent);
  card->setObjectName(u"riskCard"_s);
  card->setAccessibleName(s.name + u", "_s + (s.risk == u"high" ? u"High risk"_s : u"Watch"_s));
  return card;
}

} // namespace

// The level must match exactly, while the query ignores case and outer spaces, and a blank query
// lets everyone through. The result is a copy, so the loaded scan keeps its order.
std::vector<AtRiskStudent> visibleAtRisk(const std::vector<AtRiskStudent> &students, const QString &filter,
                                         const QString &query) {
  const QString q = query.trimmed().toLower();
  std::vector<AtRiskStudent> out;
  for (const AtRiskStudent &s : students) {
    if (filter != u"all" && s.risk != filter) continue;
    // The flags are joined with spaces before the search, so a query may run across two
    // neighbouring flags.
    if (!q.isEmpty() && !s.name.toLower().contains(q) && !s.admissionNo.value_or(QString()).toLower().contains(q) &&
        !s.flags.join(u' ').toLower().contains(q))
      continue;
    out.push_back(s);
  }
  // The sort has to be stable to keep the scan's order within a level: watch A, high B, high C
  // becomes B, C, A.
  std::stable_sort(out.begin(), out.end(),
                   [](const AtRiskStudent &a, const AtRiskStudent &b) { return levelRank(a.risk) < levelRank(b.risk); });
  return out;
}

// Loaded students come first in the choice: if there are some, the filter or query hid them.
// Otherwise a capped scan of 30 may speak only for the first 30, and just an uncapped one for the
// whole roll.
QString noRiskSentence(const EarlyWarning &scan, bool anyLoaded) {
  if (anyLoaded) return u"No student matches."_s;
  if (scan.capped)
    return u"None of the first "_s + QString::number(scan.scanned) + u" students is flagged. Scan all to check the rest."_s;
  return u"No student is flagged. That is the good outcome."_s;
}

EarlyWarningScreen::EarlyWarningScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"earlyWarningScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"At-Risk Students"_s, .actions = {refreshButton()}}, this));
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  page_ = new QWidget;
  auto *col = new QVBoxLayout(page_);
  col->setContentsMargins(16, 16, 16, 24);
  col->setSpacing(10);
  head_ = new QVBoxLayout;
  col->addLayout(head_);
  auto *chipRow = new QHBoxLayout;
  chipRow->setSpacing(8);
  // The order must match `values` in setFilter(), which finds each chip by its index.
  const std::pair<QString, QString> filters[] = {{u"All"_s, u"all"_s}, {u"High"_s, u"high"_s}, {u"Watch"_s, u"watch"_s}};
  for (const auto &[label, value] : filters) {
    QPushButton *chip = choiceChip(label, value == filter_, page_);
    chip->setObjectName(u"filter-"_s + value);
    // The value is captured by copy because the array is gone once the constructor returns.
    connect(chip, &QPushButton::clicked, this, [this, value] { setFilter(value); });
    chips_ << chip;
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  col->addLayout(chipRow);
  search_ = new PlatformSearch(u"Search 0 flagged…"_s, [this](const QString &text) { setQuery(text); }, page_);
  search_->setObjectName(u"riskSearch"_s);
  search_->setAccessibleName(u"Search flagged students"_s);
  col->addWidget(search_);
  list_ = new QVBoxLayout;
  list_->setSpacing(8);
  col->addLayout(list_);
  col->addStretch(1);
  scroll->setWidget(page_);
  setContent(scroll);
}

QString EarlyWarningScreen::failureText(const QString &message) const {
  return u"Could not run the scan\n"_s + message;
}

QCoro::Task<Json> EarlyWarningScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  Session *session = scope->session;
  AnalyticsApi api(readOnce_ ? session->client.fresh() : session->client);
  // Set before the wait, so each read after the first uses the fresh client, even if the first one
  // failed.
  readOnce_ = true;
  // The coroutine holds its own share of the result, so a reply that comes after the screen is
  // gone still has somewhere to be written, and no member is touched after the wait.
  auto out = fetched_;
  *out = co_await api.earlyWarning(limit_);
  co_return Json::object();
}

void EarlyWarningScreen::present(const Json &) {
  // Copied only when the scan is presented, so filter and search keep working on the previous scan
  // while a new one runs.
  scan_ = *fetched_;
  redraw();
}

void EarlyWarningScreen::setFilter(const QString &filter) {
  filter_ = filter;
  const QString values[] = {u"all"_s, u"high"_s, u"watch"_s};
  for (int i = 0; i < chips_.size(); ++i) setChipSelected(chips_[i], values[i] == filter_);
  redrawList();
}

void EarlyWarningScreen::setQuery(const QString &query) {
  query_ = query;
  redrawList();
}

void EarlyWarningScreen::scanAll() {
  if (busy()) return;
  // a roll past what a count holds scans the most a count holds, never a wrapped figure
  limit_ = int(std::clamp<qint64>(scan_.rosterTotal, 0, kMaxCount));
  // Looked up by name because redraw() makes a new button each time, and makes one only for a
  // capped scan. Changing it here shows the wait before the next redraw.
  if (auto *all = findChild<QPushButton *>(u"scanAll"_s)) {
    all->setText(u"Scanning…"_s);
    all->setEnabled(false);
  }
  reload();
}

void EarlyWarningScreen::redraw() {
  // takeAt() hands over the item, which must be deleted here. Widgets in the nested row belong to
  // the page, not to the row, so deleting the row alone would leave them on screen. One level of
  // nesting is cleared; a deeper layout in the head would need more.
  while (QLayoutItem *item = head_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    if (item->layout()) {
      while (QLayoutItem *inner = item->layout()->takeAt(0)) {
        if (inner->widget()) inner->widget()->deleteLater();
        delete inner;
      }
    }
    delete item;
  }
  head_->addWidget(new StatGrid({Stat{.label = u"High risk"_s, .value = scan_.high, .icon = u"triangle-alert"_s, .tone = StatTone::rose},
                                 Stat{.label = u"Watch"_s, .value = scan_.watch, .icon = u"eye"_s, .tone = StatTone::amber}},
                                page_));
  // An empty roll gets no coverage line. A capped scan of 30 from a roll of 400 reads "Scanned 30
  // of 400 students." beside the button.
  if (scan_.rosterTotal > 0) {
    auto *line = new QHBoxLayout;
    if (scan_.capped) {
      QLabel *text = homeText(u"Scanned "_s + QString::number(scan_.scanned) + u" of "_s +
                                  QString::number(scan_.rosterTotal) + u" students."_s,
                              12, 400, Kv::muted, page_);
      text->setObjectName(u"scanLine"_s);
      line->addWidget(text, 1);
      auto *all = new QPushButton(busy() ? u"Scanning…"_s : u"Scan all"_s, page_);
      all->setObjectName(u"scanAll"_s);
      all->setProperty("kind", u"text"_s);
      all->setEnabled(!busy());
      connect(all, &QPushButton::clicked, this, &EarlyWarningScreen::scanAll);
      line->addWidget(all);
    } else {
      QLabel *text = homeText(u"Scanned all "_s + QString::number(scan_.scanned) + u" students."_s, 12, 400, Kv::muted, page_);
      text->setObjectName(u"scanLine"_s);
      line->addWidget(text, 1);
    }
    head_->addLayout(line);
  }
  // The cast is unchecked, so search_ has to stay a QLineEdit. The number counts the whole loaded
  // scan, not what the filter leaves.
  static_cast<QLineEdit *>(search_)->setPlaceholderText(u"Search "_s + QString::number(scan_.students.size()) +
                                                        u" flagged…"_s);
  redrawList();
}

// Touches only the cards, so the search field keeps its focus and text while the user types.
void EarlyWarningScreen::redrawList() {
  clearLayout(list_);
  const std::vector<AtRiskStudent> shown = visibleAtRisk(scan_.students, filter_, query_);
  if (shown.empty()) {
    // Passes whether the unfiltered scan holds students, which separates "nothing matches" from
    // "nobody is flagged".
    QLabel *none = homeText(noRiskSentence(scan_, !scan_.students.empty()), 13, 400, Kv::muted, page_);
    none->setObjectName(u"noRisk"_s);
    none->setAlignment(Qt::AlignCenter);
    list_->addSpacing(16);
    list_->addWidget(none);
    return;
  }
  for (const AtRiskStudent &s : shown) list_->addWidget(riskCard(s, page_));
}

} // namespace kavrel::home
