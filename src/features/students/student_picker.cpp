/*
 * Lets the user find and choose one student in a list. Each change of the typed text redraws the
 * list from the students at hand; when a finder is set, a short timer then leads to find(), whose
 * answer takes the place of the local matches while its text is still typed. Both end in show(),
 * which rebuilds the rows from shown() and picked_. The two free functions supply a finder and the
 * titled column of a sheet.
 */
#include "features/students/student_picker.h"

#include "core/api/erp_api.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/sheet_page.h"
#include "features/students/family_rules.h"
#include "features/students/ui_bits.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

StudentPicker::StudentPicker(std::vector<StudentRecord> students, const QString &label, const QString &hint, bool toggles,
                             QWidget *parent)
    : QWidget(parent), students_(std::move(students)), toggles_(toggles) {
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  search_ = new QLineEdit;
  search_->setObjectName(u"studentSearch"_s);
  search_->setPlaceholderText(hint);
  search_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  pause_->setInterval(250);
  connect(pause_, &QTimer::timeout, this, [this] { find(); });
  // start() on a running timer restarts it, so keys at 0, 100 and 200 ms lead to one look-up at
  // 450 ms. A timer still running when the field is emptied ends in find(), which returns on empty
  // text.
  connect(search_, &QLineEdit::textChanged, this, [this] {
    show();
    if (finder_ && !search_->text().trimmed().isEmpty()) pause_->start();
  });
  box->addWidget(new FieldLabel(label, search_));
  list_ = new QListWidget;
  list_->setObjectName(u"studentMatches"_s);
  list_->setAccessibleName(u"Students"_s);
  list_->setMaximumHeight(150);
  // The id is read out of the item before pick() runs, because pick() redraws the list and that
  // deletes the item.
  const auto chosen = [this](QListWidgetItem *item) { pick(item->data(Qt::UserRole).toString()); };
  connect(list_, &QListWidget::itemClicked, this, chosen);
  connect(list_, &QListWidget::itemActivated, this, chosen);
  box->addWidget(list_);
  show();
}

void StudentPicker::pick(const QString &studentId) {
  if (toggles_ && picked_ && *picked_ == studentId)
    picked_.reset();
  else
    picked_ = studentId;
  show();
  Q_EMIT changed();
}

std::vector<StudentRecord> StudentPicker::shown() const {
  const QString typed = search_->text().trimmed();
  // foundFor_ also starts empty, so the test for empty text is what makes an untouched field show
  // the local students.
  if (typed.isEmpty() || typed != foundFor_) return studentMatches(students_, typed);
  std::vector<StudentRecord> out(found_.begin(), found_.begin() + qsizetype(std::min<size_t>(found_.size(), 8)));
  return out;
}

QCoro::Task<void> StudentPicker::find() {
  pause_->stop();
  const QString typed = search_->text().trimmed();
  if (!finder_ || typed.isEmpty() || typed == foundFor_) co_return;
  // The widget may be destroyed while the look-up runs; self tells that before a member is
  // touched.
  QPointer self(this);
  std::vector<StudentRecord> answer;
  try {
    answer = co_await finder_(typed);
  } catch (...) {
    co_return; // the first page's matches stay shown
  }
  // an answer to what is no longer typed changes nothing
  if (!self || search_->text().trimmed() != typed) co_return;
  foundFor_ = typed;
  found_ = std::move(answer);
  show();
}

void StudentPicker::show() {
  list_->clear();
  for (const StudentRecord &s : shown()) {
    const bool chosen = picked_ && *picked_ == s.id;
    auto *item = new QListWidgetItem(kvKeyIcon(chosen ? u"check-circle"_s : u"circle"_s, kvColor(chosen ? Kv::accent : Kv::muted)),
                                     s.name(), list_);
    item->setData(Qt::UserRole, s.id);
    item->setData(Qt::AccessibleTextRole, QString(s.name() + (chosen ? u", chosen"_s : QString())));
  }
}

StudentPicker::Finder rollFinder(ApiClient &client) {
  // The finder keeps a reference, so the client must outlive every picker that holds it.
  return [&client](QString typed) { return ErpApi(client).searchStudents(std::move(typed), 8); };
}

QVBoxLayout *sheetColumn(BottomSheet *sheet, const QString &title) {
  auto *box = scrollingSheetPage(sheet->body(), {20, 14, 20, 16}, 10);
  auto *head = new QHBoxLayout;
  auto *t = textLabel(title, 18, 700);
  t->setObjectName(u"sheetTitle"_s);
  t->setToolTip(plainToolTip(title));
  t->setMinimumWidth(0);
  // Ignored lets a long title be cut rather than widen the sheet.
  t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  head->addWidget(t, 1);
  auto *close = iconButton(u"close"_s, u"Close"_s, u"close"_s);
  QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->finishWith(false); });
  head->addWidget(close);
  box->addLayout(head);
  sheet->setAccessibleName(title);
  return box;
}

} // namespace kavrel::students
