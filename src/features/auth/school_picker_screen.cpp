/*
 * Turns the session's membership list into a page of tappable cards and hands the tapped one back
 * to the session. The constructor builds the fixed frame once and then calls sync(), which refills
 * title, intro and rows and runs again whenever the session signals a change. A tap goes through
 * the row's callback to pick(), which awaits the switch and reports a failure in a snack. The
 * switch can destroy the screen midway, so pick() works from guarded pointers and its own copy of
 * the membership.
 */
#include "school_picker_screen.h"

#include "auth_icons.h"
#include "core/values/platform_format.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

namespace {

// Numbers outside one to five come out as digits, so 0 gives "0" and 6 gives "6".
QString countWord(size_t n) {
  static const char *words[] = {"one", "two", "three", "four", "five"};
  return n >= 1 && n <= 5 ? QString::fromLatin1(words[n - 1]) : QString::number(n);
}

void tellNear(QWidget *near, const QString &why) {
  if (near) showSnack(near, why);
}

// Counts distinct school ids, so two roles at one school count once.
size_t schoolCount(const std::vector<Membership> &ms) {
  QSet<QString> ids;
  for (const auto &m : ms) ids.insert(m.schoolId);
  return size_t(ids.size());
}

class SchoolRow : public QWidget {
public:
  SchoolRow(const Membership &m, bool current, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setObjectName(u"schoolRow"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    // The lower margin holds 12 extra pixels that paintEvent leaves outside the card, which makes
    // the gap between cards; change both together.
    row->setContentsMargins(14, 12, 14, 12 + 12);
    row->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(46, 46);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(authPixmap(AuthIcon::building, kvColor(Kv::brand), 22, devicePixelRatioF()));
    tile->setStyleSheet(u"background: %1; border-radius: 14px;"_s.arg(kvCss(Kv::brandTint)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel;
    name->setObjectName(u"schoolName"_s);
    name->setTextFormat(Qt::PlainText); // the school's name comes from the service
    applyHead(name, Kv::head(16, {.weight = 600}));
    name->setText(m.schoolName);
    // The Ignored policy with a small minimum keeps a long name from widening the row; resizeEvent
    // then shortens it to the width it was given.
    name->setMinimumWidth(40);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_ = name;
    QString roleText = SchoolPickerScreen::roleLabel(m.role);
    if (!m.status.isEmpty() && m.status != u"active") roleText += u" · "_s + platformTitleCase(m.status);
    auto *role = new QLabel(roleText);
    role->setObjectName(u"schoolRole"_s);
    role->setTextFormat(Qt::PlainText);
    role->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::secondary)));
    texts->addWidget(name);
    texts->addWidget(role);
    auto *end = new QLabel;
    end->setObjectName(current ? u"currentMark"_s : u"chevron"_s);
    end->setPixmap(current ? authPixmap(AuthIcon::checkCircle, QColor(0x16, 0xA3, 0x4A), 22, devicePixelRatioF())
                           : authPixmap(AuthIcon::chevron, kvColor(Kv::muted), 20, devicePixelRatioF()));
    row->addWidget(tile);
    row->addLayout(texts, 1);
    row->addWidget(end);
    setAccessibleName(m.schoolName + u", "_s + roleText);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBox(p, QRectF(rect()).adjusted(0, 0, 0, -12), Kv::cardBox({.radius = 18}), 12);
  }
  void resizeEvent(QResizeEvent *e) override {
    QWidget::resizeEvent(e);
    // The first resize keeps the full name and later ones elide from that copy. Eliding the
    // label's own text again would lose letters for good once the row had been narrow.
    name_->setText(name_->fontMetrics().elidedText(fullName_.isEmpty() ? (fullName_ = name_->text()) : fullName_,
                                                   Qt::ElideRight, name_->width()));
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
  }
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) onTap_();
    else QWidget::keyPressEvent(e);
  }

private:
  std::function<void()> onTap_;
  QLabel *name_;
  QString fullName_;
};

} // namespace

QString SchoolPickerScreen::pickerTitle(const std::vector<Membership> &ms) {
  // Teacher and parent at one school give "Choose a role"; a single membership, or a second
  // school, gives "Choose a school".
  return ms.size() >= 2 && schoolCount(ms) == 1 ? u"Choose a role"_s : u"Choose a school"_s;
}

QString SchoolPickerScreen::pickerIntro(const std::vector<Membership> &ms) {
  const size_t n = ms.size();
  const size_t s = schoolCount(ms);
  const QString tail = u". Pick the one you want to open."_s;
  // Equal counts mean one role per school. An empty list also ends here, with "0 schools", so
  // front() below is reached only with two or more memberships.
  if (s == n) return u"You are a member of "_s + countWord(n) + u" school"_s + (n == 1 ? QString() : u"s"_s) + tail;
  if (s == 1) return u"You have "_s + countWord(n) + u" roles at "_s + ms.front().schoolName + tail;
  return u"You have "_s + countWord(n) + u" roles across "_s + countWord(s) + u" schools"_s + tail;
}

QString SchoolPickerScreen::roleLabel(const QString &role) {
  static const std::pair<const char16_t *, const char16_t *> labels[] = {
      {u"principal", u"Principal"}, {u"teacher", u"Teacher"}, {u"student", u"Student"},
      {u"parent", u"Parent"},       {u"accountant", u"Accounts"}, {u"hr", u"HR"},
      {u"staff", u"Staff"},         {u"superadmin", u"Platform admin"}, {u"tutor", u"Tutor"}};
  for (const auto &[key, label] : labels)
    if (role == QStringView(key)) return QString::fromUtf16(label);
  return role;
}

SchoolPickerScreen::SchoolPickerScreen(Session &session, bool openedOnTop, QWidget *parent)
    : QWidget(parent), session_(&session), onTop_(openedOnTop), layout_(new QVBoxLayout(this)) {
  setObjectName(u"schoolPicker"_s);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  bar_ = new KvAppBar({.title = pickerTitle(session.memberships()), .automaticallyImplyLeading = openedOnTop, .showAi = true});
  layout_->addWidget(bar_);
  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  auto *page = new QWidget;
  page->setObjectName(u"pickerPage"_s);
  page->setStyleSheet(u"#pickerPage { background: #F5F8FF; }"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(18, 18, 18, 18);
  col->setSpacing(0);
  auto *mark = new QLabel;
  mark->setPixmap(lockupPixmap(230, devicePixelRatioF()));
  mark->setAlignment(Qt::AlignCenter);
  col->addWidget(mark);
  col->addSpacing(12);
  intro_ = new QLabel;
  intro_->setObjectName(u"pickerIntro"_s);
  intro_->setTextFormat(Qt::PlainText);
  intro_->setWordWrap(true);
  intro_->setFont(kvFont(14));
  intro_->setStyleSheet(u"color: %1; line-height: 145%;"_s.arg(kvCss(Kv::secondary)));
  col->addWidget(intro_);
  col->addSpacing(14);
  rows_ = new QWidget;
  new QVBoxLayout(rows_);
  rows_->layout()->setContentsMargins(0, 0, 0, 0);
  rows_->layout()->setSpacing(0);
  col->addWidget(rows_);
  col->addStretch(1);
  scroll->setWidget(page);
  layout_->addWidget(scroll, 1);
  // sync() uses bar_, intro_ and rows_, so it may first run only here, when all three exist.
  connect(&session, &Session::changed, this, &SchoolPickerScreen::sync);
  sync();
}

void SchoolPickerScreen::sync() {
  if (!session_) return;
  const auto &ms = session_->memberships();
  if (bar_->titleLabel()) bar_->titleLabel()->setText(pickerTitle(ms));
  bar_->sync();
  intro_->setText(pickerIntro(ms));
  // takeAt hands over the layout item but not its widget. The rows go through deleteLater because
  // one of them may still be running the tap handler that led here.
  while (QLayoutItem *item = rows_->layout()->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const auto &chosen = session_->membership();
  for (const Membership &m : ms) {
    // Both fields must match, since one school can appear once for each role.
    const bool current = chosen && chosen->schoolId == m.schoolId && chosen->role == m.role;
    rows_->layout()->addWidget(new SchoolRow(m, current, [this, m] { pick(m); }));
  }
}

// Taken by value so that the coroutine frame owns the membership: the row and the lambda that
// started it may be gone when the switch finishes.
QCoro::Task<void> SchoolPickerScreen::pick(Membership m) {
  QPointer<SchoolPickerScreen> self(this);
  QPointer<Session> session = session_;
  // the switch shows the splash in place of the root's picker, which is gone when it fails: the
  // window, which outlives the stages, says why
  QPointer<QWidget> window = this->window();
  if (!session) co_return;
  try {
    co_await session->switchTo(m);
  } catch (const ApiError &e) {
    // The screen may be dead after a failure, so self is tested before use. The window stands in
    // for it, and tellNear stays silent when that is gone too.
    tellNear(self ? static_cast<QWidget *>(self) : window.data(), e.message);
    co_return;
  } catch (...) {
    tellNear(self ? static_cast<QWidget *>(self) : window.data(), u"Could not open that school. Try again."_s);
    co_return;
  }
  // self is tested first because onTop_ must not be read from a deleted screen. A root picker
  // stops here; one opened on top goes on to close itself.
  if (!self || !onTop_) co_return;
  Q_EMIT closeRequested();
  if (AppScope *scope = AppScope::of(this); scope && scope->navigator && scope->navigator->canPop(this))
    scope->navigator->pop(this);
}

void SchoolPickerScreen::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF5, 0xF8, 0xFF));
}

} // namespace kavrel::auth
