#pragma once
// An answer's Markdown drawn as selectable text: headings, lists, tables and code in the chat's
// style, bold figures in the colour their status words give them, links drawn but inert, and
// neither pictures nor markup of the server's own ever loaded.
#include <QLabel>

namespace kavrel::ai_assist {

// The rich text Qt draws for `markdown` (built from the parsed document, never from the reply).
QString answerHtml(const QString &markdown);

class AnswerView : public QLabel {
  Q_OBJECT
public:
  explicit AnswerView(const QString &markdown, QWidget *parent = nullptr);
  const QString &markdown() const { return markdown_; }

private:
  QString markdown_;
};

} // namespace kavrel::ai_assist
