#pragma once
// One labelled text field of the college forms: a single line, or a box of `lines` lines that
// grows by three; a maximum length stops typing (and pasting) at that many characters.
#include <QWidget>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace kavrel::college_extras {

struct FormTextArgs {
  QString label;
  QString text;
  QString hint = {};
  int lines = 1;
  std::optional<int> maxLength = std::nullopt;
  bool number = false;
};

class FormText : public QWidget {
  Q_OBJECT
public:
  explicit FormText(FormTextArgs args, QWidget *parent = nullptr);
  // As typed, blanks kept.
  QString text() const;
  void setText(const QString &text);
  QLineEdit *line() const { return line_; }
  QPlainTextEdit *box() const { return box_; }
  // The control that takes the keyboard.
  QWidget *field() const;

Q_SIGNALS:
  void changed();

private:
  QLineEdit *line_ = nullptr;
  QPlainTextEdit *box_ = nullptr;
  std::optional<int> max_;
};

} // namespace kavrel::college_extras
