/*
 * Builds the sheet from its arguments, filters the teachers as the user types, and turns an
 * activated row into a TeacherPick. Callers go through pickTeacher, which opens the sheet, waits
 * for it to close and reads the pick before the sheet is deleted. The role chips and role_ matter
 * when withRole is set; without it a chosen teacher is always picked as "primary".
 */
#include "features/academics/teacher_sheet.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::academics {

namespace {
// Qt leaves the roles from UserRole upwards to the application. Teacher rows carry the staff id
// and the "No teacher" row carries the flag, so no row has to be recognised by its text.
constexpr int staffRole = Qt::UserRole + 1;
constexpr int noneRole = Qt::UserRole + 2;
} // namespace

TeacherSheet::TeacherSheet(TeacherSheetArgs args, QWidget *parent)
    : BottomSheet(parent, 0.75, true), args_(std::move(args)) {
  setObjectName(u"teacherSheet"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(20, 8, 20, 16);
  box->setSpacing(10);
  auto *title = new QLabel(args_.title, body());
  title->setObjectName(u"sheetTitle"_s);
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 16);
  applyHead(title, Kv::head(17));
  box->addWidget(title);
  if (args_.withRole) {
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Both chips report through clicked, which setChecked does not emit, so setRole can set them
    // without calling itself again.
    const auto chip = [this](const QString &label, const QString &role, const QString &name) {
      auto *b = new QPushButton(label, body());
      b->setObjectName(name);
      b->setCheckable(true);
      b->setProperty("kind", u"outlined"_s);
      connect(b, &QPushButton::clicked, this, [this, role] { setRole(role); });
      return b;
    };
    co_ = chip(u"Co-teacher"_s, u"co-teacher"_s, u"roleCo"_s);
    lab_ = chip(u"Lab teacher"_s, u"lab"_s, u"roleLab"_s);
    chips->addWidget(co_);
    chips->addWidget(lab_);
    chips->addStretch(1);
    box->addLayout(chips);
  }
  search_ = new QLineEdit(body());
  search_->setObjectName(u"teacherSearch"_s);
  search_->setPlaceholderText(u"Search teachers…"_s);
  search_->setAccessibleName(u"Search teachers"_s);
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
  box->addWidget(search_);
  list_ = new QListWidget(body());
  list_->setObjectName(u"teacherList"_s);
  list_->setAccessibleName(u"Teachers"_s);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
    // On a teacher's row noneRole was never set, so it reads as an invalid value and gives false.
    if (item->data(noneRole).toBool()) choose({u"primary"_s, std::nullopt});
    else choose({args_.withRole ? role_ : u"primary"_s, item->data(staffRole).toString()});
  });
  // Whether a single click activates a row depends on the platform; passing the click on makes one
  // click enough, beside the Enter key.
  connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);
  box->addWidget(list_, 1);
  empty_ = new QLabel(body());
  empty_->setObjectName(u"teacherEmpty"_s);
  empty_->setTextFormat(Qt::PlainText);
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  setTextColor(empty_, Kv::muted);
  box->addWidget(empty_);
  // Comes after the chips exist, so the one for the default role starts out checked.
  setRole(role_);
  fill();
}

// Sets both chips from the role, so one is checked at a time. A click has already flipped a
// checkable button; clicking the chip that was on turns it off, and this turns it back on. Without
// withRole both pointers are null.
void TeacherSheet::setRole(const QString &role) {
  role_ = role;
  if (co_) co_->setChecked(role == u"co-teacher");
  if (lab_) lab_->setChecked(role == u"lab");
}

void TeacherSheet::setSearch(const QString &text) { search_->setText(text); }

QString TeacherSheet::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

// Rebuilds the list from args_.teachers for the present search text. An empty search matches
// everyone, since every string contains the empty one; " RA " is cut to "ra" and finds "Rao".
void TeacherSheet::fill() {
  list_->clear();
  const QString needle = search_->text().trimmed().toLower();
  const QIcon tick = kvKeyIcon(u"check"_s, kvColor(Kv::brand));
  // "No teacher" is an answer and not a search result, so it goes first and disappears once
  // something is typed.
  if (args_.allowNone && needle.isEmpty()) {
    auto *none = new QListWidgetItem(u"No teacher"_s, list_);
    none->setData(noneRole, true);
    if (!args_.current) none->setIcon(tick);
  }
  int listed = 0;
  for (const ActiveTeacher &t : args_.teachers) {
    if (!t.name.toLower().contains(needle)) continue;
    auto *item = new QListWidgetItem(t.name, list_);
    item->setData(staffRole, t.id);
    if (args_.current && *args_.current == t.id) item->setIcon(tick);
    ++listed;
  }
  // listed counts teachers and not the "No teacher" row, so with no staff at all that row and the
  // message can both be on show.
  if (listed == 0) {
    empty_->setText(args_.teachers.empty() ? u"No active staff to choose from."_s : u"No teacher matches that search."_s);
    empty_->show();
  } else {
    empty_->hide();
  }
}

// The pick is stored before accept, so it is in place when the wait in pickTeacher ends.
void TeacherSheet::choose(TeacherPick p) {
  pick_ = std::move(p);
  accept();
}

std::function<std::optional<TeacherPick>(const TeacherSheetArgs &)> &teacherPickHookForTest() {
  static std::function<std::optional<TeacherPick>(const TeacherSheetArgs &)> hook;
  return hook;
}

QCoro::Task<std::optional<TeacherPick>> pickTeacher(QWidget *context, TeacherSheetArgs args) {
  if (auto &hook = teacherPickHookForTest()) co_return hook(args);
  auto *sheet = new TeacherSheet(std::move(args), context);
  QPointer<TeacherSheet> held(sheet);
  const int result = co_await openAndWait(sheet);
  // The sheet is a child of context and may be destroyed with it during the wait; that counts as a
  // dismissal.
  if (!held) co_return std::nullopt;
  // Copied out before the sheet is handed over for deletion.
  const std::optional<TeacherPick> pick = held->pick();
  held->deleteLater();
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return pick;
}

} // namespace kavrel::academics
