/*
 * Builds the small widgets the planning screens are put together from, and the helpers that shape
 * their text. The tile passes its sub-line through the sign joiner before wrapping it. The tile
 * and the clamped label both store their full text and fit it again on a resize, so text cut for
 * one width is not the source for the next. The save helper hands rows to the export and reports a
 * failure on the screen it was given.
 */
#include "features/finance_ledger/plan_widgets.h"

#include "core/files/file_save.h"
#include "features/common/kpi.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/table_export.h"
#include "features/finance_ledger/ledger_common.h"
#include "features/finance_ledger/budget_rules.h"

#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::finance_ledger {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb track = 0xFFEDF1FA;

} // namespace

// The share is clamped before use, so painting and the accessible name can rely on 0 to 1: 1.3 is
// held as 1 and named "100%".
ShareBar::ShareBar(double share, Argb colour, int height, QWidget *parent)
    : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)), colour_(colour) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(QString::number(qRound(share_ * 100)) + u"%"_s);
}

void ShareBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(rect());
  const double r = all.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(track));
  p.drawRoundedRect(all, r, r);
  // An empty share has to stop here, because the minimum width below would still draw a dot for
  // it.
  if (share_ <= 0) return;
  QPainterPath clip;
  clip.addRoundedRect(all, r, r);
  p.setClipPath(clip);
  p.setBrush(kvColor(colour_));
  // The fill is at least as wide as the bar is high, which keeps its ends round: on a 200 by 10
  // bar a share of 0.02 comes to 4 and is drawn 10 wide.
  p.drawRoundedRect(QRectF(all.left(), all.top(), std::max(all.height(), all.width() * share_), all.height()), r, r);
}

PlanKpi::PlanKpi(const QString &label, const QString &value, const QString &sub, Argb valueColour, Argb subColour,
                 std::function<void()> onTap, QWidget *parent)
    : TapFrame(onTap, parent), fullValue_(value) {
  setObjectName(u"planKpi"_s);
  setTileLook({}, 18);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(2);
  auto *caption = wrapLabel(label, budget_tone::grey, 600, 11.5);
  col->addWidget(caption);
  value_ = new QLabel;
  value_->setTextFormat(Qt::PlainText);
  applyHead(value_, Kv::head(17));
  setTextColor(value_, valueColour);
  value_->setToolTip(plainToolTip(value));
  value_->setMinimumWidth(0);
  // The ignored width keeps a long amount from forcing the tile wider; resizeEvent() fits the
  // figure to the width the tile gets.
  value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  col->addWidget(value_);
  // the line under the value wraps whole: the row of tiles grows to the tallest
  sub_ = wrapLabel(keepSignsOn(sub), subColour, 400, 11);
  sub_->setToolTip(plainToolTip(sub));
  col->addWidget(sub_);
  col->addStretch(1);
  setAccessibleName(label + u": "_s + value + u", "_s + sub);
  if (!onTap) {
    // a figure without an action is not a stop for the keyboard
    setFocusPolicy(Qt::NoFocus);
    unsetCursor();
  }
}

void PlanKpi::resizeEvent(QResizeEvent *) {
  // The 24 is the column's left and right margins of 12 each, so the two must change together.
  const int room = std::max(0, width() - 24);
  fitFigure(value_, kvHeadFont(Kv::head(17)), fullValue_, room);
}

// Covers the hyphen, the true minus and the plus. A sign that already has its joiner no longer
// matches, so a second pass changes nothing.
QString keepSignsOn(const QString &text) {
  QString out = text;
  out.replace(u"-₹"_s, u"-\u2060₹"_s);
  out.replace(u"−₹"_s, u"−\u2060₹"_s);
  out.replace(u"+₹"_s, u"+\u2060₹"_s);
  return out;
}

// Lays the text out to learn where the lines start, keeps what comes before the last permitted
// line, and shortens the remainder to fit on that one. With 3 lines permitted and 5 laid out, the
// cut is made in the text from the third start onwards.
QString elideLines(const QString &text, const QFont &font, int width, int lines) {
  if (width <= 0 || lines <= 0) return text;
  QTextLayout layout(text, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(wrap);
  layout.beginLayout();
  QList<int> starts;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    starts << line.textStart();
  }
  layout.endLayout();
  if (starts.size() <= lines) return text;
  // the last line kept takes the rest of the text, cut with an ellipsis after a whole word:
  // an amount is shown whole or not at all ("year ₹48,26,000…", never "₹48,26,0…")
  const int last = starts[lines - 1];
  const QFontMetrics fm(font);
  const QString rest = text.mid(last);
  // Tries the whole remainder first, then steps back one space at a time; the search gives -1 when
  // no space is left, which ends the loop.
  for (qsizetype end = rest.size(); end > 0; end = rest.lastIndexOf(u' ', end - 1)) {
    const QString kept = rest.left(end).trimmed();
    const QString shown = kept.endsWith(u'·') ? kept.chopped(1).trimmed() : kept;
    if (!shown.isEmpty() && fm.horizontalAdvance(shown + u"…"_s) <= width) return text.left(last) + shown + u"…"_s;
  }
  // Reached when not even the first word fits with its ellipsis, so here the cut may fall inside a
  // word.
  return text.left(last) + fm.elidedText(rest, Qt::ElideRight, width);
}

ClampLabel::ClampLabel(const QString &text, int lines, QWidget *parent) : QLabel(parent), full_(text), lines_(lines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setText(text);
  setToolTip(plainToolTip(text));
}

// Cuts from full_, so words come back when the label widens. A plain setText() from outside would
// be replaced here at the next resize.
void ClampLabel::resizeEvent(QResizeEvent *e) {
  QLabel::resizeEvent(e);
  const QString shown = elideLines(full_, font(), contentsRect().width(), lines_);
  if (shown != text()) setText(shown);
}

QLabel *wrapLabel(const QString &text, Argb colour, int weight, double size) {
  auto *l = new QLabel;
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  setTextColor(l, colour);
  return l;
}

QPushButton *chipButton(const QString &label, const QString &objectName, bool checked) {
  auto *b = new QPushButton(label);
  b->setObjectName(objectName);
  b->setProperty("kind", u"chip"_s);
  // Must come before setChecked(), which Qt ignores on a button that is not checkable.
  b->setCheckable(true);
  b->setChecked(checked);
  b->setAccessibleName(label);
  return b;
}

QPushButton *planButton(const QString &label, const QString &kind, const QString &objectName) {
  auto *b = new QPushButton(label);
  b->setObjectName(objectName);
  b->setProperty("kind", kind);
  b->setAccessibleName(label);
  return b;
}

QCoro::Task<void> saveSheet(QWidget *screen, QString fileName, QStringList header, ExportRows rows) {
  // The screen may be closed while the save is awaited; the guarded pointer is then null and the
  // message is dropped.
  QPointer<QWidget> self(screen);
  try {
    auto saving = exportXls(screen, std::move(fileName), std::move(header), std::move(rows));
    co_await std::move(saving);
  } catch (const SaveError &e) {
    if (self) say(self, e.message);
  } catch (const std::exception &) {
    if (self) say(self, u"Could not save the spreadsheet."_s);
  }
}

} // namespace kavrel::finance_ledger
