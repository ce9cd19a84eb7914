/*
 * Shows one day's student attendance as a filtered, searchable list and saves the listed rows as
 * CSV. Data enters through fetch, which reads the marks of the chosen day and the names of the
 * roll and parks them in fetched_; present takes them out into records_ and names_. Date changes
 * go through reload, while filter and search changes only rerun sync over the records already
 * held. sync is the one place that redraws tiles, placeholder, list and message, so a change to
 * records_, names_, filter_ or search_ has to be followed by it. The export reads the model, not
 * records_.
 */
#include "features/attendance/attendance_register_screen.h"
#include "features/common/table_export.h"

#include "core/values/export_text.h"
#include "core/api/erp_api.h"
#include "core/net/shared_task.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/date_control.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::attendance {

namespace {
struct StatusColours {
  Argb ink, tint;
};
// A status that names a mark takes that mark's colours. "all" is a filter key and not a mark, so
// it has its own dark ink, and any other text, the empty one included, falls through to the grey
// pair.
StatusColours coloursOf(const QString &status) {
  if (const auto m = markNamed(status)) return {inkOf(*m), tintOf(*m)};
  if (status == u"all") return {0xFF0B1220, 0xFFF5F8FF};
  return {0xFF4B5A75, 0xFFF5F8FF};
}

// Only the first letter is raised: "late" gives "Late". An empty status gives a dash, so the pill
// never has an empty label.
QString pillText(const QString &status) { return status.isEmpty() ? u"—"_s : status.left(1).toUpper() + status.mid(1); }

class RecordRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The 3 pixels off the top and bottom turn a 56 pixel row into a 50 pixel card, with a gap of
    // 6 between neighbouring cards.
    const QRectF card = QRectF(option.rect).adjusted(0, 3, 0, -3);
    const bool focused = option.state & QStyle::State_HasFocus;
    paintRoundedBox(*p, card, 14, Kv::white, focused ? Kv::brand : Kv::rim, focused ? 1.6 : 1);
    const QString status = index.data(Qt::UserRole).toString();
    const StatusColours c = coloursOf(status);
    const QString pill = pillText(status);
    // The pill is measured before the name is laid out, because the name gets only the width the
    // pill leaves.
    const int w = statusPillWidth(pill);
    const QRectF box(card.right() - 14 - w, card.center().y() - 13, w, 26);
    paintStatusPill(*p, box, pill, c.ink, c.tint);
    const QFont nameFont = kvFont(14.5, 600);
    p->setFont(nameFont);
    p->setPen(kvColor(Kv::ink));
    // The name starts 16 pixels inside the card, and the 26 taken off the width are those 16 plus
    // a gap of about 10 before the pill. A longer name is cut with an ellipsis to this same width.
    const QRect text(int(card.left()) + 16, int(card.top()), int(box.left() - card.left()) - 26, int(card.height()));
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {300, 56}; }
};

// One of the four status tiles: its count over its label.
class StatusTile : public QWidget {
public:
  // Key, count and chosen state are fixed here and have no setters; buildStatusBar makes new tiles
  // whenever one of them changes.
  StatusTile(const QString &key, const QString &label, qsizetype count, bool chosen, std::function<void()> onTap,
             QWidget *parent)
      : QWidget(parent), key_(key), label_(label), count_(count), chosen_(chosen), onTap_(std::move(onTap)) {
    setObjectName(u"status-"_s + key);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label + u": "_s + QString::number(count) + (chosen ? u", chosen"_s : QString()));
    setMinimumHeight(58);
  }
  QSize sizeHint() const override { return {80, 58}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StatusColours c = coloursOf(key_);
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, chosen_ ? c.tint : Kv::white,
                    chosen_ || hasFocus() ? c.ink : Kv::rim, chosen_ ? 1.6 : 1);
    p.setPen(kvColor(c.ink));
    p.setFont(kvFont(17, 700));
    p.drawText(QRect(0, 6, width(), height() / 2), Qt::AlignHCenter | Qt::AlignBottom, QString::number(count_));
    p.setFont(kvFont(12, 500));
    p.drawText(QRect(0, height() / 2 + 4, width(), height() / 2 - 8), Qt::AlignHCenter | Qt::AlignTop, label_);
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    // onTap_ leads through setFilter and sync to buildStatusBar, which schedules this very tile
    // for deletion. Nothing here may rely on the tile staying in the bar after the call.
    if (e->button() == Qt::LeftButton && onTap_) onTap_();
  }
  void keyPressEvent(QKeyEvent *e) override {
    // Keys other than Space and Return go to QWidget, so that they can still travel on to the
    // parent.
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && onTap_) onTap_();
    else QWidget::keyPressEvent(e);
  }

private:
  QString key_, label_;
  qsizetype count_;
  bool chosen_;
  std::function<void()> onTap_;
};

// A failed roster read ends as an empty map and not as an exception, so fetch can await the shared
// result and still show the day's marks.
QCoro::Task<QHash<QString, QString>> loadRoster(Session *session) {
  QHash<QString, QString> names;
  try {
    for (const StudentRecord &s : co_await session->api.erp.allStudents()) names.insert(s.id, s.name());
  } catch (...) {
    names.clear(); // no roster: every record reads "Not on the current roll"
  }
  co_return names;
}
} // namespace

// ---- model ----------------------------------------------------------------------------

QVariant DayRecordsModel::data(const QModelIndex &index, int role) const {
  // An index without a row gives an empty variant for every role. The delegate reads the name
  // through the display role and the raw status through Qt::UserRole, so both must stay in step
  // with paint.
  const Row *row = rowAt(index);
  if (!row) return {};
  const Row &r = *row;
  switch (role) {
  case Qt::DisplayRole: return r.name;
  case Qt::UserRole: return r.status;
  case Qt::AccessibleTextRole: return QString(r.name + u", "_s + pillText(r.status));
  case Qt::ToolTipRole: return plainToolTip(r.name);
  default: return {};
  }
}

// ---- screen ---------------------------------------------------------------------------

AttendanceRegisterScreen::AttendanceRegisterScreen(QString title, QWidget *parent)
    : LoadingScreen(parent), title_(std::move(title)), from_(today()), to_(today()) {
  setObjectName(u"attendanceRegisterScreen"_s);
  model_ = new DayRecordsModel(this);
  export_ = exportAction(u"Export CSV"_s, this);
  // The returned task is dropped, so nobody could receive an exception from it; exportVisible
  // therefore catches its own failures and shows them.
  connect(export_, &QToolButton::clicked, this, [this] { exportVisible(); });
  refreshButton()->show();

  const auto [header, headerColumn] = barHeader(this, {.title = title_, .actions = {export_, refreshButton()}});
  auto *filters = new QWidget(header);
  auto *column = new QVBoxLayout(filters);
  column->setContentsMargins(16, 12, 16, 4);
  column->setSpacing(10);
  column->addWidget(plainLabel(u"Date"_s, 12, 600, Kv::muted, filters));
  // The range ends at tomorrow, reckoned once when the screen is built. A pick comes back through
  // setDate, which writes the button's value itself.
  dateButton_ = new DateControl({.value = to_,
                                 .caption = DateCaption::inText,
                                 .first = QDate(2015, 1, 1),
                                 .last = today().addDays(1),
                                 .holdsPick = false,
                                 .onChanged = [this](QDate d) { setDate(d); },
                                 .faceName = u"dateButtonFace"_s},
                                filters);
  dateButton_->setObjectName(u"dateButton"_s);
  column->addWidget(dateButton_);
  statusSlot_ = new QVBoxLayout;
  column->addLayout(statusSlot_);
  searchField_ = new PlatformSearch(u"Search 0 records…"_s, [this](QString t) { setSearch(t); }, filters);
  column->addWidget(searchField_);
  headerColumn->addWidget(filters);
  setHeader(header);

  auto *content = new QWidget;
  auto *body = new QVBoxLayout(content);
  body->setContentsMargins(16, 4, 16, 12);
  list_ = rowList(u"dayRecords"_s, u"Records"_s, content);
  list_->setModel(model_);
  list_->setItemDelegate(new RecordRowDelegate(list_));
  body->addWidget(list_, 1);
  message_ = new MessageBlock(content);
  body->addWidget(message_, 1);
  setContent(content);
  // The first sync runs before any record is here: it builds the status tiles, which the
  // constructor leaves out, and puts the message in place of the empty list.
  sync();
}

// There are two fallbacks: a record with a missing, null or empty person_id reads "Unknown", and
// an id that is not in names_ reads "Not on the current roll".
QString AttendanceRegisterScreen::nameOf(const Json &record) const {
  const QString id = record.contains("person_id") && !record["person_id"].is_null() ? fieldText(record, "person_id") : QString();
  if (names_.contains(id)) return names_.value(id);
  return id.isEmpty() ? u"Unknown"_s : u"Not on the current roll"_s;
}

// The three keys are put in first and double as the list of accepted statuses. A record with
// another status adds to none of them, so the "All" tile can show more than the other three
// together.
QHash<QString, qsizetype> AttendanceRegisterScreen::counts() const {
  QHash<QString, qsizetype> out{{u"present"_s, 0}, {u"absent"_s, 0}, {u"late"_s, 0}};
  for (const Json &r : records_)
    if (const QString s = fieldText(r, "status"); out.contains(s)) ++out[s];
  return out;
}

// Filter and search must both let a record through, and the search may match either the name or
// the person id. The query is trimmed and lowered first, so " ANN " finds "Joanna", and a query of
// spaces only hides nothing.
std::vector<DayRecordsModel::Row> AttendanceRegisterScreen::visible() const {
  const QString query = search_.trimmed().toLower();
  std::vector<DayRecordsModel::Row> out;
  for (const Json &r : records_) {
    const QString status = fieldText(r, "status");
    if (filter_ != u"all" && filter_ != status) continue;
    const QString name = nameOf(r);
    const QString id = r.contains("person_id") && !r["person_id"].is_null() ? fieldText(r, "person_id") : QString();
    if (!query.isEmpty() && !name.toLower().contains(query) && !id.toLower().contains(query)) continue;
    out.push_back({name, fieldText(r, "date"), status});
  }
  // Names compare by character code, so "Zoe" comes before "adam". The stable sort keeps records
  // with equal names in the order of records_.
  std::stable_sort(out.begin(), out.end(), [](const DayRecordsModel::Row &a, const DayRecordsModel::Row &b) {
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });
  return out;
}

// Both ends of the range move together, since fetch reads by to_ while the export name uses both.
void AttendanceRegisterScreen::setDate(const QDate &day) {
  from_ = to_ = day;
  dateButton_->setValue(to_);
  reload();
}

void AttendanceRegisterScreen::setFilter(const QString &status) {
  filter_ = status;
  sync();
}

void AttendanceRegisterScreen::setSearch(const QString &text) {
  search_ = text;
  sync();
}

QString AttendanceRegisterScreen::failureText(const QString &message) const {
  return u"Could not load attendance\n"_s + message;
}

QCoro::Task<Json> AttendanceRegisterScreen::fetch() {
  QPointer self(this);
  Session *session = &signedIn(this);
  ErpApi erp(freshRead() ? session->client.fresh() : session->client); // a refresh reads past the GET cache
  if (!booted_) {
    // Set before the first co_await, so a second fetch that starts while this one waits does not
    // look up the latest day again. roster_ is filled before that wait too, which is why it can be
    // dereferenced further down without a check.
    booted_ = true;
    // The roster is asked for once and its shared result serves every later fetch; a new day or a
    // refresh reads only the marks again.
    roster_ = share(loadRoster(session));
    std::optional<QString> latest;
    try {
      latest = co_await erp.attendanceLatestDate(u"student"_s);
    } catch (...) {
      latest.reset(); // the screen stays on today
    }
    // The screen may be closed during a wait. Members may be touched only after this check, which
    // is repeated after each co_await.
    if (!self) co_return Json();
    if (latest)
      if (const auto d = parseIsoDate(latest->left(10))) {
        from_ = to_ = *d;
        dateButton_->setValue(to_);
      }
  }
  // The day is copied before the read starts, because to_ can change while it runs; present
  // compares this copy with to_.
  Loaded loaded{ymd(to_), {}, {}};
  loaded.records = co_await erp.attendanceOn(loaded.date, u"student"_s);
  if (!self) co_return Json();
  loaded.names = co_await awaitShared(*roster_);
  if (!self) co_return Json();
  co_return fetched_.put(std::move(loaded));
}

void AttendanceRegisterScreen::present(const Json &data) {
  // Say the 4th is being read when the user picks the 5th: the answer for the 4th no longer equals
  // to_ and is dropped, so records_ never holds another day than the button shows.
  auto loaded = fetched_.take(data);
  if (!loaded || loaded->date != ymd(to_)) return; // the date button shows another day now
  records_ = std::move(loaded->records);
  names_ = std::move(loaded->names);
  sync();
}

void AttendanceRegisterScreen::buildStatusBar() {
  // deleteLater and not delete, because a tap on a tile arrives here while that tile is still in
  // its mouse or key handler.
  if (statusBar_) statusBar_->deleteLater();
  statusBar_ = new QWidget(this);
  auto *line = new QHBoxLayout(statusBar_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  // Counted over records_ and not over the visible rows, so the numbers on the tiles stay the same
  // under a filter or search.
  const QHash<QString, qsizetype> n = counts();
  const std::pair<QString, QString> tiles[] = {
      {u"all"_s, u"All"_s}, {u"present"_s, u"Present"_s}, {u"absent"_s, u"Absent"_s}, {u"late"_s, u"Late"_s}};
  QPointer self(this);
  for (const auto &[key, label] : tiles) {
    const qsizetype count = key == u"all" ? qsizetype(records_.size()) : n.value(key);
    line->addWidget(new StatusTile(key, label, count, filter_ == key,
                                   [self, key] {
                                     if (self) self->setFilter(key);
                                   },
                                   statusBar_),
                    1);
  }
  statusSlot_->addWidget(statusBar_);
}

void AttendanceRegisterScreen::sync() {
  buildStatusBar();
  searchField_->setPlaceholderText(u"Search "_s + QString::number(records_.size()) + u" records…"_s);
  searchField_->setAccessibleName(searchField_->placeholderText());
  export_->setEnabled(!records_.empty());
  std::vector<DayRecordsModel::Row> rows = visible();
  // Has to be taken before the rows are moved into the model, as the vector can't be relied on
  // afterwards.
  const bool any = !rows.empty();
  model_->setRows(std::move(rows));
  if (!any) {
    // busy() is asked first, so an empty list during a read says "Loading…" and does not claim
    // that nothing was marked. After that, no records at all and no matching records get different
    // sentences.
    if (busy()) message_->setMessage(u"Loading…"_s, {}, KvIcon::construction);
    else if (records_.empty())
      message_->setMessage(u"Nothing marked for this day."_s,
                           u"Pick another date, or mark attendance from the Attendance module."_s, KvIcon::construction);
    else message_->setMessage(u"No records match."_s, {}, KvIcon::construction);
  }
  list_->setVisible(any);
  message_->setVisible(!any);
}

QString AttendanceRegisterScreen::exportName() const {
  return u"attendance-student-"_s + ymd(from_) + u"-to-"_s + ymd(to_) + u".csv"_s;
}

// Built from the model's rows, so the file has the filter, search and order of the list on screen.
QString AttendanceRegisterScreen::exportText() const {
  QString text = u"Name,Date,Status\n"_s;
  for (const DayRecordsModel::Row &r : model_->rows())
    text += quotedCell(r.name) + u',' + csvCell(r.date) + u',' + csvCell(r.status) + u'\n';
  return text;
}

QCoro::Task<void> AttendanceRegisterScreen::exportVisible() {
  // The count is kept from before the save, because the list can change while the save waits and
  // the notice must tell the number of rows written.
  const qsizetype rows = qsizetype(model_->rows().size());
  // The button follows records_, not the visible rows, so a search without a match can still get
  // here; no file is written then.
  if (rows == 0) co_return;
  QPointer self(this);
  try {
    const SavedFile saved = co_await saveCsv(exportName(), exportText());
    if (!self) co_return;
    if (saved.how == SavedAs::downloaded) tellSaved(this, saved, u"Downloaded "_s + QString::number(rows) + u" rows."_s);
    else showSnack(this, u"Shared "_s + QString::number(rows) + u" rows."_s);
  } catch (...) {
    if (self) showSnack(this, u"Could not export: "_s + failureMessage(std::current_exception()));
  }
}

} // namespace kavrel::attendance
