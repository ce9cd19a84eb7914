/*
 * Turns the dashboard setting into on/off answers and builds the panels at the dashboard's foot.
 * dashboardConfigRows() unpacks the reply and dashboardShows() searches the result for one item;
 * both lean towards showing, so a missing or malformed setting hides nothing. The panels are
 * filled in their constructors from the values passed in and have no way to update, so new data
 * calls for a new panel. Tiles share ToneIcon for the picture and HomePanel for the frame.
 */
#include "features/home/dashboard_config.h"

#include "core/values/json.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/home/home_bits.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::home {

// Each level is checked for presence and type before going deeper, and a failure at any of them
// gives an empty list. A "rows" array holding one object and the number 3 yields just the object.
std::vector<Json> dashboardConfigRows(const std::optional<Json> &reply) {
  std::vector<Json> out;
  if (!reply || !reply->is_object()) return out;
  const auto value = reply->find("value");
  if (value == reply->end() || !value->is_object()) return out;
  const auto rows = value->find("rows");
  if (rows == value->end() || !rows->is_array()) return out;
  for (const Json &row : *rows)
    if (row.is_object()) out.push_back(row);
  return out;
}

// One disabling row is enough, even when another row for the same item says true. The text "false"
// or the number 0 does not switch an item off.
bool dashboardShows(const std::vector<Json> &rows, const QString &item) {
  const std::string name = item.toStdString();
  for (const Json &row : rows) {
    const auto it = row.find("item");
    const auto on = row.find("enabled");
    // The order of the tests matters: presence and type come before get(), which throws on a value
    // of another type.
    if (it != row.end() && it->is_string() && it->get<std::string>() == name && on != row.end() &&
        on->is_boolean() && !on->get<bool>())
      return false;
  }
  return true;
}

// The list is built at the first call and lives until the program ends, so callers may hold on to
// the reference. Its order is the order of the tiles.
const std::vector<QuickAction> &quickActions() {
  static const std::vector<QuickAction> actions{
      {u"/attendance"_s, u"attendance"_s, u"Mark Attendance"_s, opaque(0x059669)},
      {u"/communication/notice-board"_s, u"communication"_s, u"Add Notice"_s, opaque(0x2563EB)},
      {u"/events"_s, u"holiday"_s, u"Create Event"_s, opaque(0xDB2777)},
      {u"/students"_s, u"admission"_s, u"Add Student"_s, opaque(0xEA580C)},
      {u"/billing"_s, u"wallet"_s, u"Collect Fee"_s, opaque(0x0D9488)},
      {u"/analytics/overview"_s, u"file-text"_s, u"Generate Report"_s, opaque(0x4B5A75)},
      {u"/communication/student"_s, u"mail"_s, u"Send Message"_s, opaque(0xDB2777)},
      {u"/homework/create"_s, u"homework"_s, u"Add Homework"_s, opaque(0xDC2626)},
  };
  return actions;
}

namespace {

// A 34-point box: the tone at 10 % behind the icon in the tone.
class ToneIcon : public QWidget {
public:
  ToneIcon(QString icon, Argb tone, QWidget *parent) : QWidget(parent), icon_(std::move(icon)), tone_(tone) {
    setFixedSize(34, 34);
  }

protected:
  // The icon's offset fits the 34-point size set in the constructor: 7 + 20 + 7 = 34. Only the
  // background gets the reduced alpha; the icon takes a new, full-strength colour from the tone.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = kvColor(tone_);
    back.setAlphaF(0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    kvPaintIcon(p, icon_, QRectF(7, 7, 20, 20), kvColor(tone_));
  }

private:
  QString icon_;
  Argb tone_;
};

// The content column is built without a parent and handed to the HomePanel, which carries the tap
// handler and the accessible name for the whole tile.
QWidget *actionTile(const QuickAction &a, QWidget *parent) {
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  col->addWidget(new ToneIcon(a.icon, a.tone, content));
  QLabel *label = homeText(a.label, 12.5, 600, Kv::ink, content);
  // Room for two lines of text plus 2 pixels of slack: a line spacing of 16 gives 34. A longer
  // label is cut off there, so it cannot stretch its tile.
  label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
  col->addWidget(label);
  col->addStretch(1);
  auto *tile = new HomePanel(content, {}, parent);
  tile->setObjectName(u"quickAction"_s);
  tile->setAccessibleName(a.label);
  const QString href = a.href;
  tile->setOnTap([tile, href] { openHref(tile, href); });
  return tile;
}

// Unlike actionTile(), this tile gets no tap handler. Figure and caption are joined in the
// accessible name, as in "Staff Accounts: 12", so a screen reader gets them together.
QWidget *summaryTile(const QString &icon, qint64 value, const QString &label, QWidget *parent) {
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(new ToneIcon(icon, Kv::brand, content));
  QLabel *figure = homeText(QString::number(value), 18, 800, Kv::ink, content, false);
  figure->setObjectName(u"summaryValue"_s);
  col->addWidget(figure);
  col->addWidget(homeText(label, 11.5, 500, Kv::muted, content));
  auto *tile = new HomePanel(content, {}, parent);
  tile->setAccessibleName(label + u": "_s + QString::number(value));
  return tile;
}

} // namespace

DashboardQuickActions::DashboardQuickActions(QWidget *parent) : QWidget(parent) {
  setObjectName(u"quickActions"_s);
  QList<QWidget *> tiles;
  // The tiles start without a parent and go to the TileFlow as one list.
  for (const QuickAction &a : quickActions()) tiles << actionTile(a, nullptr);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new TileFlow(tiles, this));
}

// Tells three states apart: no value means still loading, an empty list means nothing is
// published, and otherwise the first three notices are shown in the order given, with no sorting
// here. The button to the notice board is added in all three.
RecentNoticesPanel::RecentNoticesPanel(const std::optional<std::vector<Announcement>> &notices, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"recentNotices"_s);
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  if (!notices) {
    col->addWidget(homeText(u"Loading notices…"_s, 13, 400, Kv::muted, content));
  } else if (notices->empty()) {
    col->addWidget(homeText(u"No notices published yet."_s, 13, 400, Kv::muted, content));
  } else {
    // The template argument is spelled out because 3 and size() have different types, which
    // std::min would not accept.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, notices->size()); ++i) {
      const Announcement &n = (*notices)[i];
      auto *row = new QHBoxLayout;
      row->setSpacing(10);
      auto *iconBox = new ToneIcon(u"communication"_s, Kv::brand, content);
      // Overrides the 34-point size that ToneIcon sets for itself.
      iconBox->setFixedSize(32, 32);
      row->addWidget(iconBox, 0, Qt::AlignTop);
      auto *text = new QVBoxLayout;
      text->setSpacing(2);
      QLabel *title = homeText(n.title, 13.5, 700, Kv::ink, content, false);
      title->setObjectName(u"noticeTitle"_s);
      title->setToolTip(plainToolTip(n.title));
      title->setMinimumWidth(40);
      // With the Ignored policy a long title does not widen the panel; it takes the width that is
      // left, down to the 40-pixel minimum, and the tooltip holds the full text.
      title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      text->addWidget(title);
      if (!n.body.isEmpty()) {
        QLabel *body = homeText(n.body, 12.5, 400, Kv::secondary, content);
        body->setObjectName(u"noticeBody"_s);
        // The same two-line limit as on the action tiles, so a long notice shows only its
        // beginning.
        body->setMaximumHeight(body->fontMetrics().lineSpacing() * 2 + 2);
        body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->addWidget(body);
      }
      // A creation date that cannot be formatted leaves this label empty; the notice itself still
      // appears.
      QLabel *date = homeText(dayMonthYear(n.createdAt).value_or(QString()), 11.5, 400, Kv::muted, content);
      date->setObjectName(u"noticeDate"_s);
      text->addWidget(date);
      row->addLayout(text, 1);
      col->addLayout(row);
    }
  }
  auto *all = new QPushButton(u"View all notices"_s, content);
  all->setObjectName(u"viewAllNotices"_s);
  all->setProperty("kind", u"text"_s);
  connect(all, &QPushButton::clicked, this, [this] { openHref(this, u"/communication/notice-board"_s); });
  col->addWidget(all, 0, Qt::AlignLeft);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new HomePanel(content, {}, this));
}

qint64 wholePartOf(const Json &overview, const char *key) {
  if (!overview.is_object()) return 0;
  const auto it = overview.find(key);
  if (it == overview.end()) return 0;
  // counts come as numbers or as their text ("340")
  const std::optional<double> n = readNumber(*it);
  // Two cases end in 0 here: the value does not read as a number, or wholeNumber() gives no result
  // for it.
  return n ? wholeNumber(*n).value_or(0) : 0;
}

// Three figures are read from the overview, while the number of assessments is supplied by the
// caller. A member missing from the overview shows as 0, the same as a true zero.
CommunicationSummaryPanel::CommunicationSummaryPanel(const Json &overview, qint64 assessments, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"communicationSummary"_s);
  QList<QWidget *> tiles{
      summaryTile(u"bell"_s, wholePartOf(overview, "announcements"), u"Notices Published"_s, nullptr),
      summaryTile(u"users-round"_s, wholePartOf(overview, "students"), u"Students Reached"_s, nullptr),
      summaryTile(u"file-text"_s, assessments, u"Assessments"_s, nullptr),
      summaryTile(u"badge"_s, wholePartOf(overview, "staff"), u"Staff Accounts"_s, nullptr),
  };
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new TileFlow(tiles, this));
}

} // namespace kavrel::home
