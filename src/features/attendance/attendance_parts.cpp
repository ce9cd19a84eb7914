/*
 * The helpers fall into two groups: those that climb from a widget to its AppScope for the
 * session, role, reads or outbox, and those that build or paint pieces with a common look. The
 * scope is looked up afresh on each call, so a widget must already sit inside its window's scope
 * when it asks. Reads fail by exception when there is no session, while saves get a null outbox
 * and a message on screen. MessageBlock is the one piece with state: it keeps its labels and
 * button and swaps their contents through setMessage.
 */
#include "features/attendance/attendance_parts.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/attendance/attendance_marks.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/page_wait.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::attendance {

Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

Session &signedIn(const QWidget *w) {
  Session *s = sessionOf(w);
  if (!s) throw std::runtime_error("This screen is not signed in.");
  return *s;
}

ErpApi screenErp(const QWidget *screen, bool fresh) {
  Session &s = signedIn(screen);
  return ErpApi(fresh ? s.client.fresh() : s.client);
}

// The user has already been told when null comes back, so a caller only needs to stop.
Outbox *outboxToSave(QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (scope && scope->outbox) return scope->outbox;
  showSnack(w, u"Could not save: the app is not ready."_s);
  return nullptr;
}

// A missing scope, session or role all give the same empty text, which isOffice answers with
// false.
QString roleOf(const QWidget *w) {
  Session *s = sessionOf(w);
  return s && s->role() ? *s->role() : QString();
}

bool isOffice(const QString &role) { return role == u"principal" || role == u"superadmin"; }


QToolButton *exportAction(const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(u"exportCsv"_s);
  b->setIcon(kvKeyIcon(u"upload-file"_s, kvColor(Kv::ink)));
  b->setIconSize({22, 22});
  b->setAutoRaise(true);
  // Qt tooltips may read their text as rich text, so the tip goes through plainToolTip, while the
  // accessible name takes it as it is.
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  return b;
}

QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setProperty("kind", u"filled"_s);
  b->setMinimumHeight(Kv::filledButtonHeight);
  return b;
}

QListView *rowList(const QString &name, const QString &spoken, QWidget *parent) {
  auto *list = new QListView(parent);
  list->setObjectName(name);
  list->setAccessibleName(spoken);
  // Lets the view measure one row and use that size for the rest; a delegate with rows of
  // differing heights would be laid out wrongly.
  list->setUniformItemSizes(true);
  list->setFrameShape(QFrame::NoFrame);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  // Tab steps through the rows before it leaves the list for the buttons under it
  list->setTabKeyNavigation(true);
  list->setStyleSheet(u"QListView { background: transparent; }"_s);
  return list;
}

QLabel *plainLabel(const QString &text, double size, int weight, Argb color, QWidget *parent) {
  return plainLine(text, parent, color, size, weight);
}

// The column belongs to the header widget, so a caller adds to it but must not delete it. Its
// margins are zero to let the app bar reach the edges.
BarHeader barHeader(QWidget *screen, KvAppBarArgs bar) {
  auto *header = new QWidget(screen);
  auto *column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new KvAppBar(std::move(bar), header));
  return {header, column};
}

MessageBlock::MessageBlock(QWidget *parent) : QWidget(parent) {
  setObjectName(u"message"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(16, 28, 16, 28);
  column->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  title_ = plainLabel({}, 15, 700, Kv::ink, this);
  title_->setObjectName(u"messageTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  line_ = plainLabel({}, 13, 400, Kv::muted, this);
  line_->setObjectName(u"messageLine"_s);
  line_->setAlignment(Qt::AlignCenter);
  column->addWidget(line_);
  button_ = new QPushButton(this);
  button_->setObjectName(u"messageButton"_s);
  button_->setProperty("kind", u"outlined"_s);
  button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  column->addWidget(button_, 0, Qt::AlignHCenter);
  // Connected once for the block's life. The handler is looked up at the click, so setMessage can
  // change the action without reconnecting.
  connect(button_, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, and a message may have a button without an action.
    if (onButton_) onButton_();
  });
  // Starts with the line, icon and button hidden.
  setMessage(QString());
}

// Each call replaces the whole message: an argument left out clears what the last call set,
// including the button and its action.
void MessageBlock::setMessage(const QString &title, const QString &line, std::optional<KvIcon> icon, const QString &button,
                        std::function<void()> onButton) {
  title_->setText(title);
  line_->setText(line);
  line_->setVisible(!line.isEmpty());
  if (icon) icon_->setPixmap(kvPixmap(*icon, Kv::muted, 30, devicePixelRatioF()));
  icon_->setVisible(icon.has_value());
  button_->setText(button);
  button_->setVisible(!button.isEmpty());
  onButton_ = std::move(onButton);
  // Read out as one sentence pair, such as "No records. Try another day"; without a line the title
  // stands alone.
  setAccessibleName(line.isEmpty() ? title : title + u". "_s + line);
}

QString MessageBlock::title() const { return title_->text(); }
QString MessageBlock::line() const { return line_->text(); }

// Must measure with the same font that paintStatusPill draws with. A text 40 wide gives a pill of
// 64, 12 to each side.
int statusPillWidth(const QString &text) { return QFontMetrics(kvFont(12, 600)).horizontalAdvance(text) + 24; }

// Leaves its own pen, brush and font on the painter, so a caller that draws afterwards must set or
// restore them. The corner radius is half the height: 13 for a box 26 high.
void paintStatusPill(QPainter &p, const QRectF &box, const QString &text, Argb ink, Argb tint) {
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(tint));
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  p.setFont(kvFont(12, 600));
  p.setPen(kvColor(ink));
  p.drawText(box, Qt::AlignCenter, text);
}

PillColours markPillColours(const QString &status) {
  // An empty or unknown status has no mark and takes the grey pair below.
  if (const auto m = markNamed(status)) return {inkOf(*m), tintOf(*m)};
  return {0xFF6B7690, 0xFFE3EAF8};
}

} // namespace kavrel::attendance
