#pragma once
// Small pieces of the budget and capital expenditure screens: a rounded share bar, the
// budget's KPI tile, a chip button and wrapping texts.
#include "core/values/export_text.h"
#include "core/values/kv.h"
#include "features/common/tap_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::finance_ledger {

// A bar with rounded ends, filled to `share` (0 to 1) on a light track.
class ShareBar : public QWidget {
  Q_OBJECT
public:
  ShareBar(double share, Argb colour, int height, QWidget *parent = nullptr);
  double share() const { return share_; }
  Argb colour() const { return colour_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  double share_;
  Argb colour_;
};

// The budget's figure tile: a grey label, a one-line value, a sub-line of up to three lines,
// and an optional tap action (a click, Enter or Space).
class PlanKpi : public TapFrame {
  Q_OBJECT
public:
  PlanKpi(const QString &label, const QString &value, const QString &sub, Argb valueColour, Argb subColour,
          std::function<void()> onTap = {}, QWidget *parent = nullptr);
  QLabel *valueLabel() const { return value_; }
  QLabel *subLabel() const { return sub_; }

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  QString fullValue_;
  QLabel *value_;
  QLabel *sub_;
};

// The text with a word joiner after a sign before "₹", so a wrapped line never leaves the
// sign behind.
QString keepSignsOn(const QString &text);
// The text cut after `lines` lines of `width` in `font`, ending in "…" when cut.
QString elideLines(const QString &text, const QFont &font, int width, int lines);
// A wrapping label of at most `lines` lines, the rest cut with "…" (the whole text is its tooltip).
class ClampLabel : public QLabel {
  Q_OBJECT
public:
  ClampLabel(const QString &text, int lines, QWidget *parent = nullptr);
  QString fullText() const { return full_; }

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  QString full_;
  int lines_;
};

// A plain-text label that wraps, in the kit's type.
QLabel *wrapLabel(const QString &text, Argb colour = Kv::ink, int weight = 400, double size = 14);
// A checkable chip; `checked` is drawn selected.
QPushButton *chipButton(const QString &label, const QString &objectName, bool checked);
// An outlined, filled or text button.
QPushButton *planButton(const QString &label, const QString &kind, const QString &objectName);

// The screen's rows saved as a spreadsheet; a failure is told in a snack on `screen`.
QCoro::Task<void> saveSheet(QWidget *screen, QString fileName, QStringList header, ExportRows rows);

} // namespace kavrel::finance_ledger
