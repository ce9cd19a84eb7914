/*
 * Turns Markdown into the rich text a label shows. answerHtml() parses the reply into a document
 * that loads nothing, takes out pictures, styles headings and tables, then colours the bold runs
 * and exports HTML. Pictures go first because replacing them shifts text positions, and the bold
 * runs are collected after that, so their positions still hold while they are coloured. AnswerView
 * shows the HTML and keeps the Markdown.
 */
#include "features/ai_assist/answer_view.h"

#include "features/ai_assist/ai_chat_rules.h"
#include "features/common/kv_theme.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace kavrel::ai_assist {

namespace {

constexpr Argb accentAnswer = opaque(0x0A55EB);

// Nothing the answer names is fetched: no picture, no local file.
class SealedDocument : public QTextDocument {
public:
  using QTextDocument::QTextDocument;

protected:
  QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Positions in the document, with end one past the last character.
struct Run {
  int start;
  int end;
  QString text;
};

// Bold stretches in document order; a run split by an inner style is one run.
std::vector<Run> boldRuns(QTextDocument &doc) {
  std::vector<Run> runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    bool open = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const bool strong = f.charFormat().fontWeight() >= QFont::Bold && b.blockFormat().headingLevel() == 0;
      // Touching fragments join: one covering 10 to 14 followed by one starting at 14 becomes a
      // single run, so colourFor() sees the whole phrase. Headings are skipped, as styleHeadings()
      // gives them their own colour.
      if (strong && open && runs.back().end == f.position()) {
        runs.back().end = f.position() + f.length();
        runs.back().text += f.text();
      } else if (strong) {
        runs.push_back({f.position(), f.position() + f.length(), f.text()});
        open = true;
      } else {
        open = false;
      }
    }
  }
  return runs;
}

void styleHeadings(QTextDocument &doc) {
  static const double sizes[] = {17, 15.5, 14.5, 14};
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level <= 0) continue;
    QTextCharFormat f;
    // Levels 5 and 6 share the fourth size: level 6 gives min(6, 4) - 1 = 3, hence 14 times the
    // text factor.
    f.setFontPointSize(sizes[std::min(level, 4) - 1] * kvTextFactor());
    f.setFontWeight(QFont::Bold);
    f.setForeground(kvColor(level >= 3 ? accentAnswer : Kv::ink));
    QTextCursor c(b);
    c.select(QTextCursor::BlockUnderCursor);
    c.mergeCharFormat(f);
  }
}

void styleTables(QTextFrame *frame) {
  for (QTextFrame *child : frame->childFrames()) {
    if (auto *table = qobject_cast<QTextTable *>(child)) {
      QTextTableFormat f = table->format();
      f.setBorder(1);
      f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      f.setBorderBrush(kvColor(Kv::rim));
      f.setCellSpacing(0);
      f.setCellPadding(6);
      table->setFormat(f);
      for (int col = 0; col < table->columns(); ++col) {
        QTextTableCell head = table->cellAt(0, col);
        QTextCharFormat cf = head.format();
        cf.setBackground(kvColor(Kv::brandTint));
        head.setFormat(cf);
      }
    }
    // Tables can sit inside other frames, so the walk goes down into each child, table or not.
    styleTables(child);
  }
}

// A picture becomes its address as plain text.
void dropImages(QTextDocument &doc) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      const QString name = f.charFormat().toImageFormat().name();
      QTextCursor c(&doc);
      c.setPosition(f.position());
      c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
      // The blank format makes this ordinary text, so the repeated walk finds one picture fewer
      // and comes to an end.
      c.insertText(name, QTextCharFormat());
      dropImages(doc); // the fragments moved: start again
      return;
    }
}

} // namespace

QString answerHtml(const QString &markdown) {
  SealedDocument doc;
  doc.setDefaultFont(kvFont(14));
  doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
  dropImages(doc);
  styleHeadings(doc);
  styleTables(doc.rootFrame());
  FigureBuilder figures = FigureBuilder::forAnswer(markdown);
  for (const Run &run : boldRuns(doc)) {
    const std::optional<Argb> colour = figures.colourFor(run.text);
    QTextCharFormat f;
    f.setFontWeight(QFont::ExtraBold);
    // A bold run for which colourFor() finds no colour takes the accent.
    f.setForeground(kvColor(colour.value_or(accentAnswer)));
    QTextCursor c(&doc);
    c.setPosition(run.start);
    c.setPosition(run.end, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
  }
  return doc.toHtml();
}

AnswerView::AnswerView(const QString &markdown, QWidget *parent) : QLabel(parent), markdown_(markdown) {
  setObjectName(u"answerText"_s);
  setTextFormat(Qt::RichText);
  setOpenExternalLinks(false);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setText(answerHtml(markdown));
  // Assistive tools get the Markdown source, not the generated HTML.
  setAccessibleName(markdown);
}

} // namespace kavrel::ai_assist
