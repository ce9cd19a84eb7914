/*
 * Builds a bottom sheet that collects a star rating, a category and an optional comment for one
 * teacher, then submits them through CommApi. Star clicks go through setRating, which stores the
 * number and has restyle redraw the stars and the word beside them. The send button starts the
 * send coroutine, which checks the input, locks the button while the request runs and either
 * finishes the sheet with the rating or shows an error and leaves the entries in place for another
 * try. All of this state lives in the sheet, so send must confirm that the sheet still exists once
 * the request returns.
 */
#include "features/portals/teacher_rating_sheet.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/length_limit.h"
#include "features/common/app_scope.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// Each pair holds the key that is submitted, then the label shown in the picker.
const QList<std::pair<QString, QString>> categories{{u"general"_s, u"General"_s},
                                                    {u"teaching"_s, u"Teaching"_s},
                                                    {u"communication"_s, u"Communication"_s},
                                                    {u"fairness"_s, u"Fairness"_s},
                                                    {u"support"_s, u"Support"_s}};
// Indexed directly by the rating, so there must be one entry for 0 (nothing chosen) and one for
// each star up to 5.
const QStringList words{u"Not rated"_s, u"Poor"_s, u"Fair"_s, u"Good"_s, u"Very good"_s, u"Excellent"_s};
} // namespace

TeacherRatingSheet::TeacherRatingSheet(MyTeacher teacher, QWidget *parent) : BottomSheet(parent, 0.9), teacher_(std::move(teacher)) {
  setObjectName(u"rateSheet"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(20, 12, 20, 16);
  box->setSpacing(10);
  box->addWidget(plainLabel(u"Rate "_s + teacher_.name, 17, 700, Kv::ink));
  box->addWidget(plainLabel(u"The school sees your rating; the teacher does not."_s, 12.5, 400, Kv::muted));
  auto *starRow = new QHBoxLayout;
  starRow->setSpacing(4);
  for (int n = 1; n <= 5; ++n) {
    auto *star = new QToolButton;
    star->setObjectName(u"star%1"_s.arg(n));
    star->setToolTip(QString::number(n) + u" out of 5"_s);
    star->setAccessibleName(QString::number(n) + u" out of 5"_s);
    star->setIconSize({30, 30});
    star->setAutoRaise(true);
    connect(star, &QToolButton::clicked, this, [this, n] { setRating(n); });
    stars_ << star;
    starRow->addWidget(star);
  }
  word_ = plainLabel({}, 13, 600, Kv::secondary);
  word_->setObjectName(u"ratingWord"_s);
  starRow->addSpacing(8);
  starRow->addWidget(word_);
  starRow->addStretch(1);
  box->addLayout(starRow);
  QStringList labels;
  for (const auto &c : categories) labels << c.second;
  auto *choice = new KvChoice({.label = u"What is this about?"_s,
                               .value = u"General"_s,
                               .options = labels,
                               .onChanged =
                                   [this](const QString &label) {
                                     // The picker reports the label, so it is mapped back to the
                                     // key here; choosing "Teaching" stores "teaching". Labels
                                     // must therefore stay unique.
                                     for (const auto &c : categories)
                                       if (c.second == label) category_ = c.first;
                                   },
                               .labelAbove = true});
  choice->setObjectName(u"ratingCategory"_s);
  box->addWidget(choice);
  comment_ = new QPlainTextEdit;
  comment_->setObjectName(u"ratingComment"_s);
  comment_->setAccessibleName(u"Comment (optional)"_s);
  comment_->setPlaceholderText(u"Comment (optional)"_s);
  comment_->setTabChangesFocus(true);
  comment_->setFixedHeight(84);
  limitLength(comment_, maxComment, u"Comment"_s);
  box->addWidget(comment_);
  counter_ = plainLabel(u"0/2000"_s, 11, 400, Kv::muted);
  counter_->setAlignment(Qt::AlignRight);
  box->addWidget(counter_);
  // The counter shows the raw length, including leading and trailing blanks that send trims off.
  connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
    counter_->setText(QString::number(comment_->toPlainText().size()) + u"/2000"_s);
  });
  error_ = plainLabel({}, 12.5, 500, Kv::danger);
  error_->setObjectName(u"ratingError"_s);
  error_->hide();
  box->addWidget(error_);
  send_ = new QPushButton(u"Send rating"_s);
  send_->setObjectName(u"sendRating"_s);
  send_->setProperty("kind", u"filled"_s);
  connect(send_, &QPushButton::clicked, this, [this] { (void)send(); });
  box->addWidget(send_);
  // Gives the stars their first icons and the word its "Not rated" text; it has to come after both
  // stars_ and word_ are filled.
  restyle();
}

void TeacherRatingSheet::setRating(int stars) {
  // The clamp keeps rating_ a valid index into words: 7 becomes 5 and -1 becomes 0, which means
  // unrated.
  rating_ = std::clamp(stars, 0, 5);
  restyle();
}

// Takes the key, not the label; an unknown key leaves the current category as it was.
void TeacherRatingSheet::setCategory(const QString &value) {
  for (const auto &c : categories)
    if (c.first == value) category_ = value;
}

void TeacherRatingSheet::restyle() {
  for (int i = 0; i < stars_.size(); ++i) {
    // Stars are indexed from 0 but rated from 1: with a rating of 3, indexes 0, 1 and 2 are
    // filled.
    const bool on = i + 1 <= rating_;
    stars_[i]->setIcon(QIcon(kvKeyPixmap(on ? u"star-filled"_s : u"star"_s, kvColor(on ? Kv::warnText : Kv::rim), 30, 2.0)));
  }
  word_->setText(words[rating_]);
}

QCoro::Task<void> TeacherRatingSheet::send() {
  // A second call while a request is waiting ends here, including direct calls that do not pass
  // through the disabled button.
  if (sending_) co_return;
  if (rating_ < 1) {
    error_->setText(u"Choose a rating from 1 to 5 stars."_s);
    error_->show();
    co_return;
  }
  if (const std::optional<QString> tooLong = lengthProblem(comment_)) {
    error_->setText(*tooLong);
    error_->show();
    co_return;
  }
  // The sheet can be destroyed while the coroutine is suspended; this pointer then becomes null,
  // whereas `this` would dangle.
  QPointer<TeacherRatingSheet> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  sending_ = true;
  error_->hide();
  send_->setEnabled(false);
  send_->setText(u"Sending…"_s);
  const QString trimmed = comment_->toPlainText().trimmed();
  // A comment of nothing but whitespace is sent as no comment at all.
  const std::optional<QString> comment = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  // Any role other than "parent", including an absent one, is submitted as "student".
  const QString role = app->session->role() == std::optional<QString>(u"parent"_s) ? u"parent"_s : u"student"_s;
  bool ok = false;
  try {
    co_await CommApi(once(this, app->session->api.client)).submitTeacherFeedback(category_, comment, rating_, role, teacher_.staffId);
    ok = true;
  } catch (...) {
  }
  // No member may be touched before this check.
  if (!self) co_return;
  sending_ = false;
  send_->setEnabled(true);
  send_->setText(u"Send rating"_s);
  if (ok) {
    finishWith(rating_);
    co_return;
  }
  error_->setText(u"Couldn't send your feedback. Please try again."_s);
  error_->show();
}

} // namespace kavrel::portals
