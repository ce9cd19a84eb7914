/*
 * Gives console screens their shared loading behaviour and some small widgets. A derived screen
 * must have panel_ set, by makePanel or by itself, before sayFailure, setRowsPage or a load uses
 * it. The first showing starts a load and F5 a fresh one; both run the derived fetch and present
 * through the LoadingPanel. fresh_ carries the request for a fresh read from load to fetch.
 */
#include "features/superadmin/platform_kit.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

QString breakableAddress(const QString &text) {
  QStringList words = text.split(u' ');
  for (QString &w : words)
    if (w.contains(u'@')) w.replace(u'@', u"@\u200B"_s).replace(u'.', u".\u200B"_s);
    // A long code such as a record id breaks nowhere by itself: a dash before a digit is kept
    // with it, as in a negative number.
    else if (w.size() > 20 && w.contains(u'-')) w.replace(u'-', u"-\u200B"_s);
  return words.join(u' ');
}

namespace {

// Label and value side by side while the value fits beside the 130-point column; stacked in a
// narrower card (an e-mail address does not break).
class FactLine : public QWidget {
public:
  FactLine(const QString &label, const QString &value) {
    setObjectName(u"factLine"_s);
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 8);
    // Keeps the layout from forcing its own minimum size on the widget, which must be able to get
    // narrower than the side-by-side row before it stacks.
    box_->setSizeConstraint(QLayout::SetNoConstraint);
    label_ = plainLine(label, this, Kv::muted, 12.5);
    const QString shown = breakableAddress(value);
    value_ = value.isEmpty() ? plainLine(u"—"_s, this, Kv::muted, 13.5, 700) : plainLine(shown, this, Kv::ink, 13.5, 700);
    // Uses the value as given, without the added break characters.
    value_->setAccessibleName(value.isEmpty() ? u"—"_s : value);
    box_->addWidget(label_, 0, Qt::AlignTop);
    box_->addWidget(value_, 1);
    // The real width is not known yet, so a large one is assumed; resizeEvent arranges again with
    // the true width.
    arrange(1000);
  }
  // The wider of the two is enough, not their sum, because the line can stack: minimums of 60 and
  // 90 give 90.
  QSize minimumSizeHint() const override {
    return {std::max(label_->minimumSizeHint().width(), value_->minimumSizeHint().width()), QWidget::minimumSizeHint().height()};
  }
  bool hasHeightForWidth() const override { return true; }
  // Must keep the same test and gaps as arrange, or the height would not fit what is drawn. 138 is
  // the 130 label column plus the gap of 8, and the last 8 is the bottom margin. With a value at
  // least 100 wide, 238 is side by side and 237 is stacked.
  int heightForWidth(int w) const override {
    const bool wide = w >= 138 + value_->minimumSizeHint().width();
    if (wide) return std::max(label_->heightForWidth(130), value_->heightForWidth(w - 138)) + 8;
    return label_->heightForWidth(w) + value_->heightForWidth(w) + 2 + 8;
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    arrange(width());
    QWidget::resizeEvent(e);
  }

private:
  void arrange(int w) {
    const bool wide = w >= 138 + value_->minimumSizeHint().width();
    box_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    box_->setSpacing(wide ? 8 : 2);
    // setFixedWidth sets minimum and maximum alike, so stacking has to release both.
    if (wide) label_->setFixedWidth(130);
    else label_->setMaximumWidth(QWIDGETSIZE_MAX), label_->setMinimumWidth(0);
  }
  QBoxLayout *box_;
  QLabel *label_;
  QLabel *value_;
};

} // namespace

QWidget *factLine(const QString &label, const QString &value) { return new FactLine(label, value); }

QWidget *consoleIntro(const QString &text) {
  auto *intro = new QWidget;
  auto *il = new QVBoxLayout(intro);
  il->setContentsMargins(16, 10, 16, 0);
  il->addWidget(plainLine(text, nullptr, Kv::muted, 12.5));
  return readableBand(intro, 880);
}


// Hands the inner layout back through rows; the stretch after it keeps the rows at the top.
QWidget *consoleRowsPage(QVBoxLayout *&rows, QMargins margins, int spacing) {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(margins);
  rows = new QVBoxLayout;
  rows->setSpacing(spacing);
  col->addLayout(rows);
  col->addStretch(1);
  return page;
}

QCoro::Task<void> ConsoleScreen::load(bool fresh) {
  // Stored before the reload, because fetch picks it up from there.
  fresh_ = fresh;
  co_await panel_->reload();
}

bool ConsoleScreen::busy() const { return panel_->busy(); }

void ConsoleScreen::makePanel(const QString &loading) {
  panel_ = new LoadingPanel([this] { return fetch(); }, [this](LoadingPanel &, const Json &data) { present(data); });
  panel_->setRetry(u"Retry"_s);
  panel_->setLoadingText(loading);
}

void ConsoleScreen::sayFailure(const QString &sentence) {
  panel_->setFailureText([sentence](const QString &m) -> QString { return m.isEmpty() ? sentence : m; });
}

void ConsoleScreen::setRowsPage(const QString &intro, QVBoxLayout *&rows, QMargins margins) {
  panel_->setToolbar(consoleIntro(intro));
  panel_->setContent(readableScroll(consoleRowsPage(rows, margins), 880));
}

QCoro::Task<void> reloadWithFigures(QWidget *screen, LoadingPanel *panel, bool &reading,
                                    std::function<void()> drawFigures) {
  // reading and drawFigures may belong to the screen, so neither is touched after the wait if it
  // is gone.
  QPointer<QWidget> self(screen);
  reading = true;
  drawFigures();
  co_await panel->reload();
  if (!self) co_return;
  reading = false;
  drawFigures();
}

void placeScaffold(QWidget *screen, QWidget *scaffold) {
  auto *outer = new QVBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold);
}

void ConsoleScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends this event at each showing, but only the first one loads.
  if (started_) return;
  started_ = true;
  load();
}

void ConsoleScreen::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F5) {
    load(true);
    return;
  }
  QWidget::keyPressEvent(e);
}

} // namespace kavrel::superadmin
