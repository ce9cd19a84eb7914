#pragma once
// Full-width drop-downs: KvPicker over (id, label) choices, KvChoice over plain texts.
#include "core/values/kv_rules.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace kavrel {

// A combo box that can be made not to open.
class KvComboBox : public QComboBox {
  Q_OBJECT
public:
  // A long choice ("Half Yearly Examination · Class 10 A") is cut with "…" in the field, so a
  // row of pickers keeps to a narrow window; the list shows it whole.
  explicit KvComboBox(QWidget *parent = nullptr) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    setProperty("elides", true);
  }
  bool openable = true;
  void showPopup() override {
    if (openable) QComboBox::showPopup();
  }
  // A long hint ("No sessions — add one under Academic Sessions") is cut with "…" like a long
  // choice, so it asks for its whole width only where there is room.
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *e) override;
  // a shown text cut with "…" is told whole when the pointer rests on it
  bool event(QEvent *e) override;
  // the shown choice ends in "…" where the field is narrower than it
  void initStyleOption(QStyleOptionComboBox *option) const override;

private:
  // what the field shows (the choice, or the hint when none), whole
  QString shownWhole() const;
  QString elidedToRoom(const QString &text, const QStyleOptionComboBox &option) const;
};

struct KvPickerArgs {
  QString label;
  std::optional<QString> value;
  std::vector<Choice> choices;
  std::function<void(QString)> onChanged;
  QString hint = u"Select…"_s;
  std::optional<QString> emptyHint;
  std::optional<bool> enabled;
  bool labelAbove = false;
};

class KvPicker : public QWidget {
  Q_OBJECT
public:
  explicit KvPicker(KvPickerArgs args, QWidget *parent = nullptr);

  KvComboBox *combo() const { return combo_; }
  bool isPickable() const { return enabled_; }
  // The shown selection's label, or the hint when nothing is selected.
  QString shownText() const;
  QString hintText() const { return combo_->placeholderText(); }
  std::optional<QString> selectedId() const;

private:
  KvPickerArgs args_;
  KvComboBox *combo_;
  bool enabled_;
};

struct KvChoiceArgs {
  QString label;
  QString value;
  QStringList options;
  std::function<void(QString)> onChanged;
  bool labelAbove = false;
};

class KvChoice : public QWidget {
  Q_OBJECT
public:
  explicit KvChoice(KvChoiceArgs args, QWidget *parent = nullptr);
  KvComboBox *combo() const { return combo_; }
  QString shownText() const { return combo_->currentIndex() >= 0 ? combo_->currentText() : QString(); }

private:
  KvChoiceArgs args_;
  KvComboBox *combo_;
};

} // namespace kavrel
