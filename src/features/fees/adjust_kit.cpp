/*
 * Colours status chips, formats day texts and runs a student field that shows either a search box
 * or the chosen student. Typing restarts a pause timer, its timeout calls search(), and the answer
 * lands in results_, from which redraw() fills the list. Picking a row only reports it through
 * changed; the display switches when the owner answers with setSelected(). query_ marks the search
 * whose answer is still wanted, so ending a search means changing it.
 */
#include "features/fees/adjust_kit.h"

#include "core/api/erp_api.h"
#include "core/values/month_names.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/fees/fee_widgets.h"

#include <QDate>
#include <QRegularExpression>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

AdjustColors adjustColors(AdjustTone tone) {
  switch (tone) {
  case AdjustTone::warn: return {opaque(0xB45309), opaque(0xFFFBEB)};
  case AdjustTone::info: return {opaque(0x0369A1), opaque(0xF0F9FF)};
  case AdjustTone::ok: return {opaque(0x047857), opaque(0xECFDF5)};
  case AdjustTone::danger: return {opaque(0xBE123C), opaque(0xFFF1F2)};
  // Neutral leaves the switch and takes the final return, which also covers a value outside the
  // enum.
  case AdjustTone::neutral: break;
  }
  return {opaque(0x475569), opaque(0xF1F5F9)};
}

KvChip *adjustChip(const QString &text, AdjustTone tone, QWidget *parent) {
  const AdjustColors c = adjustColors(tone);
  // The background goes first here, the reverse of the order in AdjustColors.
  auto *chip = new KvChip(text, KvToneColors{c.background, c.foreground}, parent);
  chip->setObjectName(u"adjustChip"_s);
  chip->setType(11);
  return chip;
}

// Only the first ten characters are parsed, so "2024-04-05T10:30" gives the day 5 April 2024.
// "2024-02-30" passes the pattern but is no real date, so the whole text comes back as it was.
QString adjustDay(const Json &value) {
  const QString t = value.is_null() ? QString() : textOf(value);
  if (t.isEmpty() || t == u"null" || t.size() < 10) return {};
  const QString head = t.left(10);
  static const QRegularExpression iso(uR"(^\d{4}-\d{2}-\d{2}$)"_s);
  const QDate d = iso.match(head).hasMatch() ? QDate::fromString(head, Qt::ISODate) : QDate();
  if (!d.isValid()) return t;
  return dayMonthYear(d, true);
}

StudentSearchField::StudentSearchField(QWidget *parent) : QWidget(parent) {
  setObjectName(u"studentSearchField"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  searchBox_ = new QWidget(this);
  auto *sb = new QVBoxLayout(searchBox_);
  sb->setContentsMargins(0, 0, 0, 0);
  sb->setSpacing(4);
  auto *caption = new QLabel(u"Student"_s, searchBox_);
  caption->setStyleSheet(u"color: #4B5A75; font-size: 11.5pt;"_s);
  sb->addWidget(caption);
  edit_ = new QLineEdit(searchBox_);
  edit_->setObjectName(u"studentSearch"_s);
  edit_->setPlaceholderText(u"Name or admission no."_s);
  edit_->setAccessibleName(u"Student"_s);
  edit_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  caption->setBuddy(edit_);
  sb->addWidget(edit_);
  panelNote_ = new QLabel(searchBox_);
  panelNote_->setObjectName(u"studentSearchNote"_s);
  panelNote_->setTextFormat(Qt::PlainText);
  panelNote_->setStyleSheet(u"color: #64748B; padding: 6px 4px;"_s);
  sb->addWidget(panelNote_);
  panel_ = new QListWidget(searchBox_);
  panel_->setObjectName(u"studentSearchResults"_s);
  panel_->setAccessibleName(u"Matching students"_s);
  panel_->setMaximumHeight(220);
  sb->addWidget(panel_);
  col->addWidget(searchBox_);

  chosenBox_ = new QFrame(this);
  chosenBox_->setObjectName(u"studentChosen"_s);
  chosenBox_->setStyleSheet(u"QFrame#studentChosen { background: #EAF1FE; border-radius: 10px; }"_s);
  auto *cb = new QHBoxLayout(chosenBox_);
  cb->setContentsMargins(12, 6, 6, 6);
  chosenName_ = new QLabel(chosenBox_);
  chosenName_->setTextFormat(Qt::RichText); // built from escaped text only
  chosenName_->setWordWrap(true);
  cb->addWidget(chosenName_, 1);
  auto *change = new QToolButton(chosenBox_);
  change->setObjectName(u"changeStudent"_s);
  change->setIcon(kvIcon(KvIcon::close, Kv::ink));
  change->setToolTip(u"Change student"_s);
  change->setAccessibleName(u"Change student"_s);
  cb->addWidget(change);
  col->addWidget(chosenBox_);

  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  pause_->setInterval(300);
  connect(pause_, &QTimer::timeout, this, [this] { search(edit_->text().trimmed()); });
  // start() on a running timer restarts it, so a burst of typing leads to one search after the
  // last key. textEdited fires for the user's edits only, so the clear() in pick() does not start
  // another search.
  connect(edit_, &QLineEdit::textEdited, this, [this] { pause_->start(); });
  connect(panel_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
    const int i = item->data(Qt::UserRole).toInt();
    if (!results_ || i < 0 || i >= int(results_->size())) return;
    // after the list has finished with the row: picking empties it
    const StudentRecord chosen = (*results_)[size_t(i)];
    // The lambda owns a copy of the record, since results_ may be replaced before the queued
    // pick() runs.
    QMetaObject::invokeMethod(this, [this, chosen] { pick(chosen); }, Qt::QueuedConnection);
  });
  // Forwards a plain click as an activation, so one click picks a row even where activation takes
  // a double click or Enter.
  connect(panel_, &QListWidget::itemClicked, panel_, &QListWidget::itemActivated);
  // Leaves selected_ alone: the search box returns only when the owner calls setSelected() with no
  // student.
  connect(change, &QToolButton::clicked, this, [this] { Q_EMIT changed(std::nullopt); });
  redraw();
}

// Emits nothing, so the owner can call it from its handler for changed without starting a loop.
void StudentSearchField::setSelected(const std::optional<StudentRecord> &student) {
  selected_ = student;
  redraw();
}

void StudentSearchField::flushPending() {
  if (!pause_->isActive()) return;
  // Stopped first, so the timeout does not search the same text a second time.
  pause_->stop();
  search(edit_->text().trimmed());
}

QCoro::Task<void> StudentSearchField::search(QString q) {
  // A hidden field does not search and keeps its former query and results.
  if (!isVisible()) co_return;
  query_ = q;
  results_.reset();
  failed_ = false;
  searching_ = q.size() >= 2;
  redraw();
  // A text under two characters still passes through the reset above, which closes the panel left
  // by a longer query.
  if (q.size() < 2) co_return;
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  QPointer<StudentSearchField> self(this);
  std::optional<std::vector<StudentRecord>> answer;
  try {
    answer = co_await ErpApi(*client).searchStudents(q, 20);
  } catch (...) {
    answer.reset();
  }
  // With "an" sent and then "ani", query_ is "ani" when the answer for "an" arrives, so that
  // answer is dropped. The same test drops an answer arriving after pick() has emptied query_.
  if (!self || q != query_) co_return; // an older query's answer
  searching_ = false;
  failed_ = !answer;
  // A failed call stores an empty list too; failed_ lets panelText() tell it from a search without
  // matches.
  results_ = answer.value_or(std::vector<StudentRecord>{});
  redraw();
}

// Takes the record by value, because results_.reset() would destroy a row passed by reference. The
// signal goes out last, when the field is already reset, as the owner's handler may call
// setSelected() and redraw it.
void StudentSearchField::pick(StudentRecord student) {
  pause_->stop();
  edit_->clear();
  query_.clear();
  results_.reset();
  searching_ = false;
  redraw();
  Q_EMIT changed(student);
}

QString StudentSearchField::panelText() const {
  if (query_.size() < 2) return {};
  // This test comes before the next one because results_ may hold nothing while an answer is
  // pending, and must not be dereferenced then.
  if (searching_ || !results_) return u"Searching…"_s;
  if (results_->empty()) return failed_ ? u"Could not search the students."_s : u"No student matches."_s;
  return {};
}

void StudentSearchField::redraw() {
  searchBox_->setVisible(!selected_);
  chosenBox_->setVisible(selected_.has_value());
  if (selected_) {
    QString html = u"<b>"_s + selected_->name().toHtmlEscaped() + u"</b>"_s;
    if (!selected_->admissionNo.isEmpty())
      html += u"&nbsp;&nbsp;<span style=\"color:#64748B\">"_s + selected_->admissionNo.toHtmlEscaped() + u"</span>"_s;
    chosenName_->setText(html);
  }
  const QString note = panelText();
  panelNote_->setText(note);
  panelNote_->setVisible(!note.isEmpty());
  panel_->clear();
  const bool rows = query_.size() >= 2 && note.isEmpty() && results_;
  if (rows)
    for (size_t i = 0; i < results_->size(); ++i) {
      const StudentRecord &s = (*results_)[i];
      QString text = s.name();
      if (!s.admissionNo.isEmpty()) text += u"  "_s + s.admissionNo;
      auto *item = new QListWidgetItem(text, panel_);
      // The position in results_ is what the activation handler reads back, so the list has to be
      // refilled whenever results_ changes.
      item->setData(Qt::UserRole, int(i));
    }
  panel_->setVisible(rows);
  // Three rows give 96 pixels and seven give 216; from eight rows on the height stays at 220.
  if (rows) panel_->setFixedHeight(std::min(220, int(results_->size()) * 30 + 6));
}

} // namespace kavrel::fees
