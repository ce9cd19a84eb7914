/*
 * Builds the drop-down fields: a combo box that cuts long text to its width, and two widgets that
 * put a label on it and report choices through a callback. Both constructors fill the combo, set
 * its selection, connect it, then hand it to wrap, which places the label above or inside, and to
 * fill, which makes the result the widget's whole content. The selection lives in the combo and is
 * read back from there. Painting, tooltips and size hints share one measure of the room for text.
 */
#include "features/common/kv_picker.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>

namespace kavrel {

namespace {

// The label inside the field (the floating label): a small caption over the borderless combo.
class InnerLabelFrame : public QWidget {
public:
  InnerLabelFrame(const QString &label, QComboBox *combo, QWidget *parent) : QWidget(parent), combo_(combo) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(12, 6, 4, 2);
    box->setSpacing(0);
    QLabel *caption = starredCaption(label, this);
    caption->setObjectName(u"pickerLabel"_s);
    caption->setFont(kvFont(11.5, 500));
    setTextColor(caption, Kv::muted);
    box->addWidget(caption);
    // The frame paints the border for caption and combo together, so the combo's own must go. A
    // widget's own style sheet wins over the application's, including its focus border.
    combo->setStyleSheet(
        u"QComboBox { border: none; padding: 0 0 4px 0; min-height: 22px; background: transparent; }"_s);
    box->addWidget(combo);
    combo->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *e) override {
    // The border colour depends on the combo's focus, and a focus change does not repaint this
    // parent by itself. Returning false lets the combo handle the event as usual.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
    return false;
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const bool focused = combo_->hasFocus();
    paintRoundedBox(p, rect(), Kv::fieldRadius, Kv::white, focused ? Kv::brand : Kv::rim,
                    focused ? Kv::fieldFocusWidth : 1);
  }

private:
  QComboBox *combo_;
};

QWidget *wrap(const QString &label, bool labelAbove, KvComboBox *combo, QWidget *parent) {
  const Starred s = parseStarred(label);
  combo->setAccessibleName(s.spoken());
  if (labelAbove) return new FieldLabel(label, combo, parent);
  return new InnerLabelFrame(label, combo, parent);
}

// Called once per widget, since a widget can hold only one layout.
void fill(QWidget *self, QWidget *field) {
  auto *box = new QVBoxLayout(self);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(field);
  self->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

// Needs an option already filled by the base class, for its geometry and font. An edit field 128
// wide leaves 100 for text; with no room left the text comes back uncut.
QString KvComboBox::elidedToRoom(const QString &text, const QStyleOptionComboBox &option) const {
  // room for the drop-down mark painted at the right
  const int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 28;
  return room > 0 ? option.fontMetrics.elidedText(text, Qt::ElideRight, room) : text;
}

void KvComboBox::initStyleOption(QStyleOptionComboBox *option) const {
  QComboBox::initStyleOption(option);
  option->currentText = elidedToRoom(option->currentText, *option);
}

QString KvComboBox::shownWhole() const { return currentIndex() >= 0 ? currentText() : placeholderText(); }

// With a hint, the width is the smaller of the base's and what the minimum contents need, the
// latter raised to any minimum width set on the widget. If the base asks for 300 and the contents
// need 110, the result is 110; a base of 90 stays 90. The height is the base's.
QSize KvComboBox::minimumSizeHint() const {
  // the base counts the hint's whole width in; a choice counts only the minimum contents length
  QSize size = QComboBox::minimumSizeHint();
  if (placeholderText().isEmpty()) return size;
  QStyleOptionComboBox option;
  QComboBox::initStyleOption(&option);
  const int text = minimumContentsLength() * fontMetrics().horizontalAdvance(u'X') + iconSize().width() + 4;
  const QSize least = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, size.height()), this);
  size.setWidth(std::min(size.width(), std::max(least.width(), minimumWidth())));
  return size;
}

bool KvComboBox::event(QEvent *e) {
  // A tooltip set on the widget goes to the base class instead. Otherwise the full text is shown
  // only if cutting changes it, and a tip still open is hidden when it fits.
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    const QString whole = shownWhole();
    if (!whole.isEmpty() && elidedToRoom(whole, option) != whole)
      QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), plainToolTip(whole), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QComboBox::event(e);
}

void KvComboBox::paintEvent(QPaintEvent *) {
  // as the base draws it, with the hint cut to the room like a choice
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    // The label is drawn with the ButtonText brush, so the hint gets its paler colour by replacing
    // that brush.
    option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = elidedToRoom(placeholderText(), option);
  }
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  QPainter p(this);
  // The mark and its margin take 20 + 8 = 28, the same 28 that elidedToRoom subtracts; change them
  // together.
  const int size = 20;
  p.drawPixmap(width() - size - 8, (height() - size) / 2,
               kvPixmap(KvIcon::dropDown, isEnabled() ? Kv::secondary : Kv::rim, size, devicePixelRatioF()));
}

KvPicker::KvPicker(KvPickerArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"picker"_s);
  combo_ = new KvComboBox(this);
  combo_->setObjectName(u"pickerField"_s);
  combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // An explicit setting wins; without one, the picker is enabled when it has choices.
  enabled_ = args_.enabled.value_or(!args_.choices.empty());
  int selected = -1;
  for (const Choice &c : args_.choices) {
    // The count before adding is the index this choice will get. The first of duplicate ids wins,
    // and an unknown id leaves -1, which shows the hint.
    if (args_.value && c.id == *args_.value && selected < 0) selected = combo_->count();
    combo_->addItem(c.label, c.id);
  }
  QString hint = args_.hint;
  if (!enabled_) {
    if (args_.emptyHint)
      hint = *args_.emptyHint;
    else if (args_.choices.empty())
      hint = u"Nothing to choose from yet"_s;
  }
  combo_->setPlaceholderText(hint);
  // Must follow the adding of items, because a combo without a placeholder selects its first item
  // by itself.
  combo_->setCurrentIndex(selected);
  combo_->setEnabled(enabled_);
  // Without a callback the field may look enabled, but its list does not open.
  combo_->openable = enabled_ && static_cast<bool>(args_.onChanged);
  // activated comes from the user's picks, not from setCurrentIndex, and also when the same item
  // is picked again, so onChanged can repeat an id.
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (enabled_ && args_.onChanged && index >= 0) args_.onChanged(combo_->itemData(index).toString());
  });
  fill(this, wrap(args_.label, args_.labelAbove, combo_, this));
}

QString KvPicker::shownText() const {
  return combo_->currentIndex() >= 0 ? combo_->currentText() : combo_->placeholderText();
}

std::optional<QString> KvPicker::selectedId() const {
  if (combo_->currentIndex() < 0) return std::nullopt;
  return combo_->currentData().toString();
}

KvChoice::KvChoice(KvChoiceArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"choice"_s);
  combo_ = new KvComboBox(this);
  combo_->setObjectName(u"choiceField"_s);
  combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  combo_->addItems(args_.options);
  // A value not among the options gives -1, so nothing is selected.
  combo_->setCurrentIndex(static_cast<int>(args_.options.indexOf(args_.value)));
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (!args_.onChanged) return;
    args_.onChanged(index >= 0 ? combo_->itemText(index) : args_.value);
  });
  fill(this, wrap(args_.label, args_.labelAbove, combo_, this));
}

} // namespace kavrel
