/*
 * Draws a small pill with the student's initials and name, and opens a sheet with the linked
 * student record when it is activated. The first showEvent() starts load(), which fills student_
 * if the reply holds a record, sets loaded_ and calls redraw(). Until loaded_ is set, open() does
 * nothing. Mouse and keyboard both end in open(), which builds a fresh sheet from student_ on each
 * call.
 */
#include "features/portals/student_profile_chip.h"

#include "core/academic/json_read.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// The radius is half the size, which makes the square label a circle: 26 gives 13 and 34 gives 17.
// The font scales with it, 26 giving 9.88. Plain text format keeps a name that contains markup
// from being rendered as rich text.
QLabel *initialsBadge(const QString &initials, int size) {
  auto *l = new QLabel(initials);
  l->setTextFormat(Qt::PlainText);
  l->setObjectName(u"studentInitials"_s);
  l->setFixedSize(size, size);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(kvFont(size * 0.38, 800));
  l->setStyleSheet(u"background: %1; color: %2; border-radius: %3px;"_s.arg(kvCss(Kv::brandTint), kvCss(Kv::brand)).arg(size / 2));
  return l;
}
} // namespace

// Trimming removes the joining blank when one of the names is missing. A record with neither name
// gives an empty text; "Student" is kept for having no record at all.
QString studentFullName(const std::optional<Json> &student) {
  if (!student) return u"Student"_s;
  return QString(academic::textAt(*student, "first_name") + u' ' + academic::textAt(*student, "last_name")).trimmed();
}

// "asha devi rao" gives "AD", a single word gives one letter and an empty name gives none.
// Skipping empty parts keeps double blanks from counting as words.
QString studentInitials(const QString &name) {
  const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
  QString out;
  for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) out += words[i].left(1);
  return out.toUpper();
}

StudentProfileChip::StudentProfileChip(QWidget *parent) : QWidget(parent) {
  setObjectName(u"student-profile-chip"_s);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Maximum keeps a layout from stretching the pill beyond its size hint, so its width follows the
  // name.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(6, 5, 12, 5);
  row->setSpacing(8);
  initials_ = initialsBadge(QString(), 26);
  row->addWidget(initials_);
  auto *words = new QVBoxLayout;
  words->setSpacing(0);
  QLabel *caption = plainLabel(u"VIEWING"_s, 9, 700, Kv::muted);
  caption->setWordWrap(false);
  words->addWidget(caption);
  name_ = plainLabel(QString(), 12.5, 700, Kv::ink);
  name_->setWordWrap(false);
  name_->setMaximumWidth(240);
  words->addWidget(name_);
  row->addLayout(words);
  auto *arrow = new QLabel;
  arrow->setPixmap(kvPixmap(KvIcon::dropDown, Kv::muted, 18, 2.0));
  row->addWidget(arrow);
  // Must come after both labels are created, because redraw() writes to them. At this point it
  // shows "Student" and describes the chip as loading.
  redraw();
}

QSize StudentProfileChip::sizeHint() const { return QWidget::sizeHint(); }

// The load waits for the first showing, when the chip has its place in the widget tree from which
// the scope is looked up. A chip that is moved between pages is shown many times, so started_
// holds it to one load.
void StudentProfileChip::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  (void)load();
}

// A missing session, an error and a reply without a student object all end the same way: student_
// stays empty and loaded_ is still set. So loaded_ says that the read has ended, not that a record
// was found.
QCoro::Task<void> StudentProfileChip::load() {
  QPointer<StudentProfileChip> self(this);
  AppScope *app = AppScope::of(this);
  if (app && app->session) {
    try {
      Json reply = co_await app->session->api.erp.myStudentProfile();
      if (!self) co_return;
      if (reply.is_object() && reply.contains("student") && reply["student"].is_object()) student_ = reply["student"];
    } catch (...) {
    }
  }
  // Needed in addition to the check inside the try, because a failed request arrives here through
  // the catch, and the chip may have been destroyed during the wait.
  if (!self) co_return;
  loaded_ = true;
  redraw();
}

// Brings the labels and the accessible texts in line with student_ and loaded_. The visible name
// is cut at 240 pixels, but the tooltip and the accessible name carry it in full.
void StudentProfileChip::redraw() {
  const QString name = studentFullName(student_);
  initials_->setText(studentInitials(name));
  const QFontMetrics metrics(name_->font());
  const QString shown = metrics.elidedText(name, Qt::ElideRight, 240);
  name_->setText(shown);
  // the pill grows with the name once it is known (up to the cut)
  name_->setFixedWidth(metrics.horizontalAdvance(shown) + 2);
  // Follows the change of the label's width, so that the pill itself takes on its new size.
  adjustSize();
  name_->setToolTip(plainToolTip(name));
  setAccessibleName(u"Viewing "_s + name);
  setAccessibleDescription(loaded_ ? u"Shows which student record you are signed in as"_s : u"Loading"_s);
}

void StudentProfileChip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn crisp and not
  // clipped at the edge. A radius of half the height makes the ends round. Focus shows only in the
  // colour of this outline.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
  p.fillPath(path, Qt::white);
  p.setPen(QPen(hasFocus() ? kvColor(Kv::brand) : kvColor(Kv::rim), 1));
  p.drawPath(path);
}

void StudentProfileChip::mouseReleaseEvent(QMouseEvent *e) {
  QWidget::mouseReleaseEvent(e);
  // Releasing outside the pill does nothing, so a press can be called off by dragging away.
  if (rect().contains(e->position().toPoint())) open();
}

void StudentProfileChip::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
    // A handled key returns here and isn't passed to the base class; other keys are, so normal
    // keyboard handling goes on.
    open();
    return;
  }
  QWidget::keyPressEvent(e);
}

void StudentProfileChip::open() {
  if (!loaded_) return; // tappable once the profile read has ended
  auto *sheet = new BottomSheet(window());
  sheet->setObjectName(u"studentProfileSheet"_s);
  // open() keeps no pointer to the sheet, so the sheet has to delete itself when it closes.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setAccessibleName(u"Signed in as"_s);
  // A widget can hold only one layout, so one that the sheet's body already has is reused; a
  // second would be refused by Qt.
  auto *col = qobject_cast<QVBoxLayout *>(sheet->body()->layout());
  if (!col) col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 16, 20, 20);
  col->setSpacing(12);
  col->addWidget(plainLabel(u"SIGNED IN AS"_s, 11, 700, Kv::muted));
  if (student_) {
    auto *row = new QPushButton(sheet->body());
    row->setObjectName(u"signedInStudent"_s);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    const QString name = studentFullName(student_);
    QString admission = academic::textAt(*student_, "admission_no");
    if (admission.isEmpty()) admission = u"\u2014"_s;
    // The button has no text of its own, just labels laid out inside it, so a screen reader needs
    // the name and the admission number spelled out here.
    row->setAccessibleName(name + u", admission number "_s + admission);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 6, 4, 6);
    line->setSpacing(12);
    line->addWidget(initialsBadge(studentInitials(name), 34));
    auto *words = new QVBoxLayout;
    words->setSpacing(1);
    words->addWidget(plainLabel(name, 14, 700, Kv::ink));
    words->addWidget(plainLabel(admission, 12, 400, Kv::muted));
    line->addLayout(words, 1);
    auto *check = new QLabel;
    check->setPixmap(kvPixmap(KvIcon::checkCircle, Kv::brand, 20, 2.0));
    line->addWidget(check);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the row could be squeezed to less than its labels need.
    row->setMinimumHeight(56);
    connect(row, &QPushButton::clicked, sheet, &QDialog::accept);
    col->addWidget(row);
  } else {
    col->addWidget(plainLabel(u"Your login isn't linked to a student record yet. Please ask the school office."_s, 13, 400, Kv::secondary));
  }
  // Returns at once and leaves the sheet to run, so no code after this may rely on the student
  // having closed it.
  sheet->open();
}

} // namespace kavrel::portals
