#pragma once
// The small building blocks of every screen: cards, tiles, chips, the readable column,
// copyable text, empty-state notes, starred captions and field labels.
#include "core/values/kv.h"
#include "features/common/kv_icons.h"

#include <QLabel>
#include <QMargins>
#include <QWidget>
#include <optional>

namespace kavrel {

// The theme's card box around a child, 12 points of gap below it; an optional bold title.
class KvCard : public QWidget {
  Q_OBJECT
public:
  explicit KvCard(QWidget *child, const QString &title = {}, QMargins padding = {14, 14, 14, 14},
                  QWidget *parent = nullptr);
  QLabel *titleLabel() const { return title_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QLabel *title_ = nullptr;
};

// A white tile with a hairline border, radius 18.
class KvTile : public QWidget {
  Q_OBJECT
public:
  explicit KvTile(QWidget *child, QMargins margin = {0, 0, 0, 8}, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QMargins margin_;
};

// A status pill in a tone's colours, or in colours of its own where a screen names them.
class KvChip : public QWidget {
  Q_OBJECT
public:
  KvChip(const QString &label, KvTone tone, QWidget *parent = nullptr);
  KvChip(const QString &label, KvToneColors colors, QWidget *parent = nullptr);
  QString label() const { return label_; }
  KvTone tone() const { return tone_; }
  KvToneColors colors() const { return colors_; }
  // For a chip whose figure changes in place (an allowance that counts down).
  void setLabel(const QString &label);
  void setColors(KvToneColors colors);
  // Type other than 11.5 points bold.
  void setType(double pointSize, int weight = 700);
  // Corners of this radius in place of round ends.
  void setCornerRadius(double radius);
  // A hairline border in this colour.
  void setRim(Argb rim);
  // A small dot of this colour before the label.
  void setDot(Argb dot);
  // The chip may be narrower than its label, which then ends in "…".
  void setElided(bool elided);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QFont type() const;

  QString label_;
  KvTone tone_;
  KvToneColors colors_;
  double pointSize_ = 11.5;
  int weight_ = 700;
  std::optional<double> radius_;
  std::optional<Argb> rim_, dot_;
  bool elided_ = false;
};

// The child at the top centre, no wider than maxWidth.
class KvReadable : public QWidget {
  Q_OBJECT
public:
  explicit KvReadable(QWidget *child, int maxWidth = 960, QWidget *parent = nullptr);
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  QWidget *child_;
  int maxWidth_;
};

// Selectable text; screen readers hear `semanticsLabel` (the text when empty).
class KvCopyText : public QLabel {
  Q_OBJECT
public:
  explicit KvCopyText(const QString &text, const QString &semanticsLabel = {}, QWidget *parent = nullptr);
};

// A centred message for empty or failed states.
class Note : public QWidget {
  Q_OBJECT
public:
  explicit Note(const QString &text, std::optional<KvIcon> icon = std::nullopt, QWidget *parent = nullptr);
  QString text() const;

private:
  QLabel *text_;
};

// The text and, when required, a red " *"; screen readers hear ", required" after the text.
QLabel *starredLabel(const QString &text, bool required, QWidget *parent = nullptr);
// starredLabel for a caption ending in " *", else the caption as plain text.
QLabel *starredCaption(const QString &caption, QWidget *parent = nullptr);

// A caption above a form control; the control is heard with the caption as its name.
class FieldLabel : public QWidget {
  Q_OBJECT
public:
  FieldLabel(const QString &label, QWidget *child, QWidget *parent = nullptr);
  QString caption() const { return caption_; }
  bool required() const { return required_; }
  QWidget *child() const { return child_; }
  // wide enough for the whole caption where there is room; it is only elided where there is not
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QString caption_;
  bool required_;
  QWidget *child_;
};

// Width caps by the window's width; nothing means no limit.
std::optional<int> formMaxWidth(const QWidget *context);
std::optional<int> contentMaxWidth(const QWidget *context);

} // namespace kavrel
