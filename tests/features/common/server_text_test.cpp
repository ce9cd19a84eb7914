// Texts from the server reach labels as plain text: markup in them is shown, never rendered.
#include "features/common/plain_text.h"
#include "features/common/profile_blocks.h"
#include "features/common/scan_page.h"
#include "features/common/snack.h"
#include "features/common/stat_widgets.h"
#include "support/fake_plugins.h"

#include "features/common/kv_controls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

const QString kMarkup = u"<a href=\"https://evil.example\">Pay here</a><h1>Big</h1><img src=\":/x.png\">"_s;

// Every label holding the markup shows it as plain text; at least one does.
void expectPlain(const QWidget *root) {
  int seen = 0;
  for (const QLabel *l : root->findChildren<QLabel *>()) {
    if (!l->text().contains(u"<a href"_s)) continue;
    ++seen;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << qPrintable(l->objectName());
  }
  if (auto *self = qobject_cast<const QLabel *>(root); self && self->text().contains(u"<a href"_s)) {
    ++seen;
    EXPECT_EQ(self->textFormat(), Qt::PlainText);
  }
  // a chip paints its label as it was given, so the markup is what it shows
  if (auto *chip = qobject_cast<const KvChip *>(root); chip && chip->label() == kMarkup) ++seen;
  EXPECT_GT(seen, 0);
}

} // namespace

TEST(ServerText, SharedControlsShowMarkupAsText) {
  QWidget window;
  window.resize(600, 800);
  std::vector<std::unique_ptr<QWidget>> shown;
  shown.emplace_back(new ProfileKeyValue(kMarkup, kMarkup));
  shown.emplace_back(new ProfileIconRow(KvIcon::person, kMarkup, kMarkup, true));
  shown.emplace_back(new ProfileIconRow(KvIcon::person, kMarkup, kMarkup, false));
  shown.emplace_back(new ProfileStatTile(kMarkup, kMarkup, KvIcon::person, 0xFFEEEEEE, kMarkup));
  shown.emplace_back(profileChip(kMarkup));
  shown.emplace_back(new ProfileEmpty(kMarkup));
  shown.emplace_back(new ProfilePanel(new QWidget, kMarkup));
  shown.emplace_back(new SectionTitle(kMarkup, kMarkup));
  shown.emplace_back(new StatMessage(KvIcon::person, kMarkup, kMarkup));
  for (const auto &w : shown) {
    SCOPED_TRACE(w->metaObject()->className());
    expectPlain(w.get());
  }
  showSnack(&window, kMarkup);
  expectPlain(&window);
  hideSnack(&window);
}

TEST(ServerText, ScanPageShowsTitleAndProblemAsText) {
  auto fakes = test::installFakePlugins();
  {
    ScanPage page(kMarkup);
    page.onFailure(kMarkup);
    expectPlain(&page);
  }
  Plugins::resetForTest();
}

// A tooltip reads back as the text it was given, whatever markup the text holds.
TEST(ServerText, TooltipsShowMarkupAsText) {
  const std::vector<QString> texts{kMarkup,
                                   u"Aarav <b>Sharma</b>\n  Class 5 · <i>Roll 3</i>"_s,
                                   u"&lt;script&gt; & co"_s,
                                   u"<!DOCTYPE html><p>x</p>"_s,
                                   u"Diwali"_s,
                                   u"Rao, 3 < 5 > 2"_s,
                                   QString()};
  for (const QString &text : texts) {
    const QString tip = plainToolTip(text);
    if (!Qt::mightBeRichText(tip)) {
      EXPECT_EQ(tip, text); // shown as it is
      continue;
    }
    QTextDocument doc;
    doc.setHtml(tip);
    EXPECT_EQ(doc.toPlainText(), text) << text.toStdString();
  }
  EXPECT_EQ(plainToolTip(u"Diwali"_s), u"Diwali"_s);
}

namespace {
// What a tooltip shows: Qt renders one that looks like markup, and shows any other as it is.
QString shownTip(const QString &tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}
} // namespace

// A cut caption's tooltip reads the caption as typed: "&" stays "&", never "&amp;".
TEST(ServerText, ACutCaptionsTooltipShowsItAsTyped) {
  for (const QString &caption : {u"Fees & dues of the whole school year, by class and section"_s,
                                 u"Marks <b>out of</b> 100 & the grade that goes with them"_s}) {
    QWidget window;
    auto *label = new FieldLabel(caption, new QLineEdit, &window);
    label->resize(60, 40);
    window.show();
    label->grab(); // paints, which sets the tooltip of a cut caption
    ASSERT_FALSE(label->toolTip().isEmpty());
    EXPECT_EQ(shownTip(label->toolTip()), caption);
  }
}

// No tooltip is handed escaped text of its own making: escaped text shows its entities.
TEST(ServerText, NoTooltipIsEscapedOutsideTheHelper) {
  QDirIterator it(QStringLiteral(KAVREL_SOURCE_TREE "/src"), {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
  QStringList found;
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    int line = 0;
    while (!file.atEnd()) {
      const QString text = QString::fromUtf8(file.readLine());
      ++line;
      if ((text.contains(u"setToolTip("_s) || text.contains(u"ToolTipRole"_s)) && text.contains(u"toHtmlEscaped"_s))
        found << it.fileName() + u':' + QString::number(line);
    }
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(u", "_s).toStdString();
}
