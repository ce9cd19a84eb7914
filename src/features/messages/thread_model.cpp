/*
 * Holds a conversation's messages, oldest first, and draws them as bubbles in a list that stays
 * anchored to its newest end. The model turns each fresh list into small row changes where it can,
 * so the view need not start over, and marks the rows that open a new day. The delegate derives
 * measuring, painting and hit testing from one layoutOf, which keeps the three in agreement. The
 * view turns presses, holds and keys into signals carrying a row, and remembers its distance from
 * the bottom so that rows added above do not move what is being read.
 */
#include "features/messages/thread_model.h"

#include "core/academic/json_read.h"
#include "core/messaging/messaging.h"
#include "core/values/clock.h"
#include "features/common/kv_theme.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

QString idOf(const Json &m) { return textOf(academic::member(m, "id")); }
bool deleted(const Json &m) { return !academic::member(m, "deleted_at").is_null(); }

// The result refers either into `m` or to one shared empty array. Two calls on the same message
// give the same array, which layoutOf needs when it takes begin and end from separate calls.
const Json &filesOf(const Json &m) {
  static const Json none = Json::array();
  const Json &a = academic::member(m, "attachments");
  return a.is_array() ? a : none;
}

QString fileName(const Json &a) {
  const QString n = textAt(a, "name");
  return n.isEmpty() ? u"file"_s : n;
}

constexpr int pad = 12, gap = 6, headingH = 26, lineH = 20, footerH = 16;

} // namespace

// Changes rows one by one if each held message is still there in the old order, and resets
// otherwise. With A, B, C held, the list A, X, B, C inserts X; B, A, C is out of order, and A, B,
// X, Y lacks C, so i ends at 2 and not 3, and both reset.
void ThreadModel::update(const std::vector<Json> &next) {
  QSet<QString> held;
  for (const Json &m : rows_) held.insert(idOf(m));
  // the held messages must come back in the same order for a step-by-step update
  size_t i = 0;
  bool inStep = next.size() >= rows_.size();
  for (const Json &m : next) {
    if (!inStep) break;
    if (!held.contains(idOf(m))) continue;
    inStep = i < rows_.size() && idOf(rows_[i]) == idOf(m);
    ++i;
  }
  if (!inStep || i != rows_.size()) {
    beginResetModel();
    rows_ = next;
    headings_.clear();
    placeHeadings();
    endResetModel();
    return;
  }
  for (size_t j = 0; j < next.size();) {
    if (j < rows_.size() && idOf(rows_[j]) == idOf(next[j])) {
      if (rows_[j] != next[j]) {
        rows_[j] = next[j];
        // The version is part of sizeHint's cache key, so it goes up before dataChanged makes the
        // view ask again.
        ++versions_[idOf(next[j])];
        const QModelIndex at = index(int(j));
        Q_EMIT dataChanged(at, at);
      }
      ++j;
      continue;
    }
    // Rows before j already equal `next`, and held messages come in order, so next[j] is new here
    // and the run has at least one row. With A, D held and A, B, C, D given, rows 1 to 2 go in at
    // once.
    size_t k = j;
    while (k < next.size() && !held.contains(idOf(next[k]))) ++k;
    beginInsertRows({}, int(j), int(k) - 1);
    rows_.insert(rows_.begin() + qsizetype(j), next.begin() + qsizetype(j), next.begin() + qsizetype(k));
    // An empty heading for each new row keeps headings_ as long as rows_, since data reads both by
    // row as soon as the view learns of the insert.
    headings_.insert(headings_.begin() + qsizetype(j), k - j, QString());
    endInsertRows();
    j = k;
  }
  placeHeadings();
}

// Goes over all rows, because older messages put above can take the heading from the row that was
// first, and the labels depend on the current time. Days Mon, Mon, Tue give the headings Mon,
// none, Tue. Only rows whose heading changed are signalled.
void ThreadModel::placeHeadings() {
  const QDateTime now = Clock::now();
  std::vector<QString> days(rows_.size());
  for (size_t r = 0; r < rows_.size(); ++r) days[r] = messageDayLabel(textAt(rows_[r], "created_at"), now);
  headings_.resize(rows_.size());
  for (size_t r = 0; r < rows_.size(); ++r) {
    // a heading above the oldest message and wherever the day changes
    const QString h = days[r].isEmpty() || (r > 0 && days[r - 1] == days[r]) ? QString() : days[r];
    if (h == headings_[r]) continue;
    headings_[r] = h;
    const QModelIndex at = index(int(r));
    Q_EMIT dataChanged(at, at);
  }
}

// While the own id is empty no message counts as mine, not even one without a sender_id.
bool ThreadModel::mine(int row) const { return !me_.isEmpty() && textAt(rows_[size_t(row)], "sender_id") == me_; }

QVariant ThreadModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Json &m = rows_[size_t(index.row())];
  switch (role) {
  case mineRole: return mine(index.row());
  case versionRole: return versions_.value(idOf(m));
  case dayHeadingRole: return headings_[size_t(index.row())];
  case Qt::DisplayRole:
  case Qt::AccessibleTextRole: {
    QStringList said;
    said << (mine(index.row()) ? u"You"_s : textAt(m, "sender_name", u"Them"_s));
    // A deletion hides the body, the files and the edited mark, here as in paint.
    if (deleted(m)) said << u"Message deleted"_s;
    else {
      if (!textAt(m, "body").isEmpty()) said << textAt(m, "body");
      for (const Json &a : filesOf(m))
        if (a.is_object()) said << u"File "_s + fileName(a);
      if (!academic::member(m, "edited_at").is_null()) said << u"edited"_s;
    }
    said << clockTime(textAt(m, "created_at"));
    if (mine(index.row()) && !deleted(m)) said << (academic::member(m, "read_at").is_null() ? u"sent"_s : u"read"_s);
    return said.join(u", "_s);
  }
  default: return {};
  }
}

// Places the parts of one row inside `rect`. At a width of 400 a bubble may take 296, which leaves
// 272 for text after the padding. A body 20 high without files gives a height of 6 + 20 + 16 + 6 =
// 48 and a bubble of 52. Own bubbles sit at the right edge, others at the left.
BubbleDelegate::Layout BubbleDelegate::layoutOf(const QRect &rect, const QModelIndex &index, const QFont &font) const {
  const auto *model = static_cast<const ThreadModel *>(index.model());
  const Json &m = model->at(index.row());
  const bool mine = model->mine(index.row());
  Layout out;
  int y = rect.top() + 4;
  if (!index.data(dayHeadingRole).toString().isEmpty()) {
    out.heading = QRect(rect.left(), y, rect.width(), headingH);
    y += headingH + 4;
  }
  const int maxW = std::max(80, int(rect.width() * 0.74));
  const int inner = maxW - 2 * pad;
  QFont bodyFont = font;
  if (deleted(m)) bodyFont.setItalic(true);
  const QFontMetrics fm(bodyFont);
  const QString body = deleted(m) ? u"Message deleted"_s : textAt(m, "body");
  QRect bodyRect;
  if (!body.isEmpty()) bodyRect = fm.boundingRect(QRect(0, 0, inner, 100000), Qt::TextWordWrap, body);
  int width = std::max(bodyRect.width(), 90);
  // Entries that are not objects get no line; paint skips them by the same test, so each name
  // lands on its own line.
  const int files = deleted(m) ? 0 : int(std::count_if(filesOf(m).begin(), filesOf(m).end(), [](const Json &a) { return a.is_object(); }));
  if (files > 0) width = inner;
  width = std::min(width, inner);
  const int height = pad / 2 + bodyRect.height() + files * lineH + footerH + pad / 2 + (bodyRect.height() > 0 && files > 0 ? 4 : 0);
  const int left = mine ? rect.right() - (width + 2 * pad) : rect.left();
  out.bubble = QRect(left, y, width + 2 * pad, height + 4);
  int cy = y + pad / 2;
  if (bodyRect.height() > 0) {
    out.body = QRect(left + pad, cy, width, bodyRect.height());
    cy += bodyRect.height() + (files > 0 ? 4 : 0);
  }
  for (int f = 0; f < files; ++f, cy += lineH) out.files.emplace_back(left + pad, cy, width, lineH);
  out.footer = QRect(left + pad, cy, width, footerH);
  return out;
}

// Heights are cached by message, width, heading and version, as a change in any of these can alter
// the result. The layout starts at 0, so the bubble's bottom plus the gap is the row's height.
// Before the view has a width, 360 stands in.
QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const auto *model = static_cast<const ThreadModel *>(index.model());
  const Json &m = model->at(index.row());
  const int width = option.rect.width() > 0 ? option.rect.width() : 360;
  const bool heading = !index.data(dayHeadingRole).toString().isEmpty();
  const QString key = idOf(m) + u'|' + QString::number(width) + u'|' + QString::number(heading) + u'|' +
                      QString::number(index.data(versionRole).toInt());
  auto it = heights_.constFind(key);
  if (it != heights_.constEnd()) return {width, *it};
  const Layout l = layoutOf(QRect(0, 0, width, 0), index, option.font);
  const int h = l.bubble.bottom() + gap;
  heights_.insert(key, h);
  return {width, h};
}

void BubbleDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const auto *model = static_cast<const ThreadModel *>(index.model());
  const Json &m = model->at(index.row());
  const bool mine = model->mine(index.row());
  const Layout l = layoutOf(option.rect, index, option.font);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (!l.heading.isNull()) {
    QFont f = option.font;
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    p->setFont(f);
    p->setPen(kvColor(Kv::muted));
    p->drawText(l.heading, Qt::AlignCenter, index.data(dayHeadingRole).toString());
  }
  QPainterPath path;
  // The inset of half a pixel centres the one-pixel outline on whole pixels and keeps it inside
  // the bubble.
  path.addRoundedRect(QRectF(l.bubble).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  if (!mine) p->fillPath(path.translated(0, 1), QColor(0, 0, 0, 18)); // a soft shadow
  p->fillPath(path, kvColor(mine ? Kv::brand : Kv::white));
  if (!mine) {
    p->setPen(QPen(QColor(0xDD, 0xE2, 0xEC), 1));
    p->drawPath(path);
  }
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(kvColor(mine ? Kv::ink : Kv::brand), 2));
    p->drawPath(path);
  }
  const QColor text = mine ? QColor(Qt::white) : kvColor(Kv::ink);
  const QColor faint = mine ? QColor(255, 255, 255, 200) : kvColor(Kv::muted);
  QFont bodyFont = option.font;
  if (deleted(m)) bodyFont.setItalic(true);
  p->setFont(bodyFont);
  p->setPen(text);
  if (!l.body.isNull()) p->drawText(l.body, Qt::TextWordWrap, deleted(m) ? u"Message deleted"_s : textAt(m, "body"));
  if (!l.files.empty()) {
    QFont link = option.font;
    link.setUnderline(true);
    p->setFont(link);
    const QFontMetrics fm(link);
    size_t f = 0;
    for (const Json &a : filesOf(m)) {
      if (!a.is_object() || f >= l.files.size()) continue;
      const QRect r = l.files[f++];
      const QString glyph = textAt(a, "type").startsWith(u"image/"_s) ? u"\U0001F5BC"_s : u"\U0001F4C4"_s;
      // The glyph gets the first 22 pixels of the line; the name starts at 24 and is cut with an
      // ellipsis to fit the rest.
      p->drawText(r.adjusted(0, 0, -(r.width() - 22), 0), Qt::AlignVCenter, glyph);
      p->drawText(r.adjusted(24, 0, 0, 0), Qt::AlignVCenter, fm.elidedText(fileName(a), Qt::ElideRight, r.width() - 24));
    }
  }
  QFont small = option.font;
  small.setPointSizeF(small.pointSizeF() * 0.8);
  p->setFont(small);
  p->setPen(faint);
  QString foot;
  if (!academic::member(m, "edited_at").is_null() && !deleted(m)) foot = u"edited · "_s;
  foot += clockTime(textAt(m, "created_at"));
  // One tick means sent, two mean read; the other side's messages show neither.
  if (mine && !deleted(m)) foot += academic::member(m, "read_at").is_null() ? u"  ✓"_s : u"  ✓✓"_s;
  p->drawText(l.footer, Qt::AlignRight | Qt::AlignVCenter, foot);
  p->restore();
}

// The number counts the file lines as laid out, so attachments that are not objects are left out
// of it; -1 means no file was hit. `rect` and `font` must be those used for painting.
int BubbleDelegate::attachmentAt(const QRect &rect, const QModelIndex &index, const QPoint &pos, const QFont &font) const {
  const Layout l = layoutOf(rect, index, font);
  for (size_t i = 0; i < l.files.size(); ++i)
    if (l.files[i].contains(pos)) return int(i);
  return -1;
}

ThreadView::ThreadView(QWidget *parent) : QListView(parent), delegate_(new BubbleDelegate(this)) {
  setObjectName(u"threadMessages"_s);
  setAccessibleName(u"Messages"_s);
  setItemDelegate(delegate_);
  setVerticalScrollMode(ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(NoSelection);
  setResizeMode(Adjust);
  setUniformItemSizes(false);
  setFrameShape(QFrame::NoFrame);
  setSpacing(0);
  setViewportMargins(16, 4, 16, 8); // bubbles keep clear of the window's edges
  setStyleSheet(u"QListView { background: transparent; }"_s);
  viewport()->setAutoFillBackground(false);
  hold_ = new QTimer(this);
  hold_->setSingleShot(true);
  hold_->setInterval(500);
  connect(hold_, &QTimer::timeout, this, [this] {
    if (!pressed_.isValid()) return;
    // Tells the release that this press was a hold, so letting go over a file does not open it as
    // well.
    heldFired_ = true;
    Q_EMIT held(pressed_.row());
  });
  QScrollBar *bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) {
    // Only movement from outside the handler below updates the distance. nearOldest can come many
    // times while scrolling within half a view of the top.
    if (!following_) fromBottom_ = bar->maximum() - v;
    if (v <= viewport()->height() / 2 && bar->maximum() > 0) Q_EMIT nearOldest();
  });
  // rows added or measured again above keep what the user looks at where it was
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    // With a maximum of 1000 and a value of 400 the distance is 600; older rows raising the
    // maximum to 1500 move the value to 900. following_ keeps a value clamped at 0 from
    // overwriting the remembered distance.
    following_ = true;
    bar->setValue(max - fromBottom_);
    following_ = false;
  });
}

// Four pixels of slack count as the end, and so does a thread too short to scroll.
bool ThreadView::atNewest() const {
  const QScrollBar *bar = verticalScrollBar();
  return bar->maximum() - bar->value() <= 4;
}

// Pushes a short thread down by widening the top margin: a height of 500 without a frame leaves
// room for 488, so contents of 200 give a top of 292. Once the contents fill the room it is 4.
void ThreadView::updateGeometries() {
  QListView::updateGeometries();
  const int room = height() - 2 * frameWidth() - 4 - 8;
  const int top = 4 + std::max(0, room - contentsSize().height());
  // Setting the margins resizes the viewport, which leads back here. The result depends on the
  // outer height, so the second pass finds the same value and stops; top_ must be stored first.
  if (top == top_) return;
  top_ = top;
  setViewportMargins(16, top_, 16, 8);
}

void ThreadView::resizeEvent(QResizeEvent *e) {
  delegate_->forget();
  QListView::resizeEvent(e);
}

void ThreadView::mousePressEvent(QMouseEvent *e) {
  pressed_ = indexAt(e->position().toPoint());
  heldFired_ = false;
  if (e->button() == Qt::LeftButton && pressed_.isValid()) hold_->start();
  QListView::mousePressEvent(e);
}

void ThreadView::mouseReleaseEvent(QMouseEvent *e) {
  hold_->stop();
  const QModelIndex at = indexAt(e->position().toPoint());
  // A click counts if it ends on the row where it began and the hold has not fired.
  if (e->button() == Qt::LeftButton && !heldFired_ && at.isValid() && at == pressed_) {
    const int file = delegate_->attachmentAt(visualRect(at), at, e->position().toPoint(), font());
    if (file >= 0) Q_EMIT attachmentClicked(at.row(), file);
  }
  pressed_ = {};
  QListView::mouseReleaseEvent(e);
}

void ThreadView::contextMenuEvent(QContextMenuEvent *e) {
  // From the keyboard there is no pointer to go by, so the current row is used.
  const QModelIndex at = e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
  if (at.isValid()) Q_EMIT held(at.row());
}

void ThreadView::keyPressEvent(QKeyEvent *e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    // Enter on a message with files opens its first one
    const Json m = static_cast<ThreadModel *>(model())->at(currentIndex().row());
    if (!filesOf(m).empty() && !deleted(m)) {
      Q_EMIT attachmentClicked(currentIndex().row(), 0);
      return;
    }
  }
  QListView::keyPressEvent(e);
}

} // namespace kavrel::messages
