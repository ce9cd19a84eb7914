/*
 * Lays out the drafting form and passes its events to the callbacks that the owning screen sets.
 * The topic and the extra text live in their fields and are read on demand, while the pick and the
 * note ids are mirrored in members. setPick() keeps the picker, the notes and those members in
 * step, whether the change comes from the user or the screen. The rest are small building blocks
 * for studio pages: a pair that stacks, a scrolling column and two choice fields.
 */
#include "features/ai_studio/draft_form.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/readable_scroll.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

// args is moved from in the initializer list, so the body must read args_.
DraftForm::DraftForm(DraftFormArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  // An empty holder that keeps a place above the picker for the banner of scopeFailed().
  auto *scopeHost = new QWidget(this);
  scopeBox_ = new QVBoxLayout(scopeHost);
  scopeBox_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(scopeHost);
  picker_ = new ClassSubjectPicker({}, this);
  QPointer self(this);
  // The form takes the pick over before the screen hears of it, so an onPick handler that reads
  // pick() or noteIds() already sees the new pick and no notes.
  picker_->onChanged = [self](StudioPick pick) {
    if (!self) return;
    self->setPick(pick);
    // The callbacks may be left unset; calling an empty std::function would throw, hence the test
    // here and at the buttons.
    if (self->onPick) self->onPick(pick);
  };
  col->addWidget(picker_);
  topic_ = new QLineEdit(this);
  topic_->setObjectName(args_.name + u"Topic"_s);
  topic_->setPlaceholderText(args_.topicHint);
  col->addWidget(new FieldLabel(u"Topic"_s, topic_, this));
  notes_ = new NotesPicker(this);
  notes_->onChanged = [self](QStringList ids) {
    if (self) self->noteIds_ = ids;
  };
  notes_->setPick(pick_);
  col->addWidget(notes_);
  middle_ = new QVBoxLayout;
  middle_->setSpacing(10);
  col->addLayout(middle_);
  extra_ = studioMultiLine(args_.extraHint, 2, 4, this);
  extra_->setObjectName(args_.name + u"Extra"_s);
  col->addWidget(new FieldLabel(u"Anything else? (optional)"_s, extra_, this));
  writing_ = new QProgressBar(this);
  writing_->setObjectName(args_.name + u"Writing"_s);
  // A range of 0 to 0 makes Qt show a busy bar without a percentage.
  writing_->setRange(0, 0);
  writing_->setTextVisible(false);
  writing_->setFixedHeight(3);
  writing_->setAccessibleName(args_.writingText);
  writing_->hide();
  col->addWidget(writing_);
  auto *actions = new QHBoxLayout;
  // Created without a caption: the screen has to call setGenerating(false, ...) once to give it
  // the idle text.
  generate_ = studioButton(QString(), "filled", args_.generateName, this);
  generate_->setIcon(kvIcon(KvIcon::sparkles, Kv::white, 18));
  connect(generate_, &QPushButton::clicked, this, [self] {
    if (self && self->onGenerate) self->onGenerate();
  });
  actions->addWidget(generate_);
  // the AI may take minutes: the teacher can stop waiting and keep the form
  cancel_ = studioButton(u"Cancel"_s, "text", u"cancelGenerate"_s, this);
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, [self] {
    if (self && self->onCancel) self->onCancel();
  });
  actions->addWidget(cancel_);
  actions->addStretch(1);
  col->addLayout(actions);
}

void DraftForm::setScope(ScopePtr scope) { picker_->setScope(std::move(scope)); }

void DraftForm::scopeFailed() { scopeBox_->addWidget(studioBanner(u"Could not load your classes."_s, this)); }

// Note ids belong to one class and subject, so they are dropped even if the same pick is set
// again. With two notes ticked, a change of subject leaves noteIds_ empty, and the old notes
// cannot slip into the next draft.
void DraftForm::setPick(const StudioPick &pick) {
  pick_ = pick;
  picker_->setValue(pick);
  noteIds_.clear();
  notes_->setSelected({});
  notes_->setPick(pick);
}

QString DraftForm::topic() const { return topic_->text(); }
QString DraftForm::extra() const { return extra_->toPlainText(); }

// Disabling the button keeps a second click from starting another draft while one is being
// written. idleText is ignored while on is true.
void DraftForm::setGenerating(bool on, const QString &idleText) {
  generate_->setEnabled(!on);
  generate_->setText(on ? args_.writingText : idleText);
  writing_->setVisible(on);
  cancel_->setVisible(on);
}

PairRow::PairRow(QWidget *first, QWidget *second, QWidget *parent) : QWidget(parent) {
  auto *box = new QBoxLayout(QBoxLayout::LeftToRight, this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(12);
  box->addWidget(first, 1);
  box->addWidget(second, 1);
}

void PairRow::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  auto *box = qobject_cast<QBoxLayout *>(layout());
  // Only the width decides: 479 pixels stack the fields, 480 put them side by side.
  const auto want = width() < 480 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // Turning the pair changes its height and so brings another resize; stopping when the direction
  // already fits keeps that from going round again.
  if (!box || box->direction() == want) return;
  // the stacked pair is taller: the column around it lays out again
  box->setDirection(want);
  box->invalidate();
  updateGeometry();
}

// Returns the scroll area, while column is set to the layout inside it. New content goes into
// column, and its parentWidget() is the parent for that content.
QWidget *studioColumn(QVBoxLayout *&column, int bottom) {
  auto *inner = new QWidget;
  column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 12, 16, bottom);
  column->setSpacing(10);
  return readableScroll(inner, 960);
}

KvChoice *questionCountChoice(qint64 count, const QStringList &options, std::function<void(qint64)> onChanged,
                              QWidget *parent) {
  return new KvChoice({.label = u"Questions"_s,
                       .value = QString::number(count),
                       .options = options,
                       .onChanged = [onChanged = std::move(onChanged)](QString v) { onChanged(v.toLongLong()); },
                       .labelAbove = true},
                      parent);
}

KvPicker *difficultyPicker(const QString &level, std::function<void(QString)> onChanged, QWidget *parent) {
  return new KvPicker({.label = u"Difficulty"_s,
                       .value = level,
                       .choices = {{u"mixed"_s, u"Mixed"_s}, {u"easy"_s, u"Easy"_s}, {u"medium"_s, u"Medium"_s}, {u"hard"_s, u"Hard"_s}},
                       .onChanged = [onChanged = std::move(onChanged)](QString id) {
                         onChanged(id.isEmpty() ? u"mixed"_s : id);
                       },
                       .labelAbove = true},
                      parent);
}

} // namespace kavrel::ai_studio
