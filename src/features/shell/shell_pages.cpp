/*
 * Builds the shell's plain pages out of stock widgets. tabNotBuilt and notInAppYet hand a
 * construction tile and a few lines of text to centred(), and notInAppYet also puts the app bar on
 * top through titledPage. The text lines are SpaceWrappedLabel, which breaks its own lines and
 * reports the resulting height to the layouts. The page functions return a new widget without a
 * parent, so the caller has to place or own it.
 */
#include "features/shell/shell_pages.h"

#include "core/values/kv.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

namespace {
// Wraps only at spaces, so an address such as "/dashboard." is never broken inside.
class SpaceWrappedLabel : public QLabel {
public:
  // full_ stays the source of the text, since the shown text gets line breaks put into it later.
  // The accessible name is set from full_ for the same reason, and plain text keeps markup in a
  // title from being interpreted.
  explicit SpaceWrappedLabel(QString full) : full_(std::move(full)) {
    setTextFormat(Qt::PlainText);
    setAccessibleName(full_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(full_);
  }
  QString full() const { return full_; }
  bool hasHeightForWidth() const override { return true; }
  // Counts with the same lines() that resizeEvent shows, so the height asked for fits the text
  // drawn: three lines at a spacing of 20 without margins give 60.
  int heightForWidth(int w) const override {
    return int(lines(w).size()) * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
  }
  // A width of 1 lets a layout make the label narrower than its present text; the breaks then
  // follow the new width.
  QSize minimumSizeHint() const override { return {1, fontMetrics().lineSpacing()}; }

protected:
  void resizeEvent(QResizeEvent *e) override {
    QLabel::resizeEvent(e);
    // Breaks full_ again instead of the shown text, so lines joined by a wider label lose their
    // old breaks.
    setText(lines(width()).join(u'\n'));
    updateGeometry();
  }
  void changeEvent(QEvent *e) override {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) updateGeometry();
  }

private:
  // Greedy filling: with room for ten equally wide characters, "Not built in the app" becomes "Not
  // built" and "in the app". A word wider than the label gets a line of its own and runs over.
  // Repeated spaces collapse, and an empty text gives no lines.
  QStringList lines(int width) const {
    const QFontMetrics fm = fontMetrics();
    QStringList out;
    QString line;
    for (const QString &word : full_.split(u' ', Qt::SkipEmptyParts)) {
      const QString tried = line.isEmpty() ? word : line + u' ' + word;
      if (!line.isEmpty() && fm.horizontalAdvance(tried) > width) {
        out << line;
        line = word;
      } else {
        line = tried;
      }
    }
    if (!line.isEmpty()) out << line;
    return out;
  }
  QString full_;
};

QLabel *text(const QString &s, const char *name, const QString &style) {
  auto *l = new SpaceWrappedLabel(s);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet(style);
  return l;
}

QWidget *constructionTile(int size) {
  auto *tile = new QLabel;
  tile->setObjectName(u"constructionTile"_s);
  tile->setFixedSize(size, size);
  tile->setAlignment(Qt::AlignCenter);
  // The icon takes half the tile: 28 pixels in a tile of 56.
  tile->setPixmap(kvPixmap(KvIcon::construction, Kv::brand, size / 2, 2.0));
  tile->setStyleSheet(u"background: %1; border-radius: 16px;"_s.arg(kvColor(Kv::brandTint).name()));
  return tile;
}

// The equal stretches above and below hold the block in the middle, and maxWidth keeps lines short
// on a wide window. The layouts make the tile and labels children of the page, which then owns
// them.
QWidget *centred(QWidget *tile, const QList<QLabel *> &lines, int maxWidth) {
  auto *page = new QWidget;
  auto *outer = new QVBoxLayout(page);
  auto *inner = new QWidget;
  inner->setMaximumWidth(maxWidth);
  auto *column = new QVBoxLayout(inner);
  column->addWidget(tile, 0, Qt::AlignHCenter);
  for (QLabel *l : lines) column->addWidget(l);
  outer->addStretch();
  outer->addWidget(inner, 0, Qt::AlignHCenter);
  outer->addStretch();
  return page;
}
} // namespace

QWidget *titledPage(const QString &title, QWidget *body) {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = title}, page));
  column->addWidget(body, 1);
  return page;
}

QWidget *scrolled(QWidget *body) {
  auto *scroll = new QScrollArea;
  // Lets the body take the viewport's width; otherwise it would keep its own size and the labels
  // would not wrap to the window.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  return scroll;
}

QWidget *tabNotBuilt(const QString &label, const QString &href) {
  const QString grey = u"color: %1;"_s.arg(kvColor(Kv::muted).name());
  QWidget *page = centred(constructionTile(56),
                          {text(label, "notBuiltTitle", u"font-size: 20px; font-weight: 700;"_s),
                           text(u"Not built in the app yet."_s, "notBuiltLine", QString()),
                           text(u"The web portal has it at "_s + href + u"."_s, "notBuiltHref", grey)},
                          420);
  page->setObjectName(u"tabNotBuilt"_s);
  return page;
}

QWidget *notInAppYet(const ModuleEntry &entry) {
  const QString grey = u"color: %1; font-size: 12px;"_s.arg(kvColor(Kv::muted).name());
  QWidget *body = centred(
      constructionTile(56),
      {text(entry.title, "notInAppTitle", u"font-size: 22px; font-weight: 700;"_s),
       text(u"This module is not built in the app yet."_s, "notInAppLine", QString()),
       text(u"It works in the web portal at "_s + entry.href + u" — the app screen is still to come."_s,
            "notInAppHref", grey)},
      420);
  QWidget *page = titledPage(entry.title, body);
  page->setObjectName(u"notInAppYet"_s);
  return page;
}

} // namespace kavrel
