#pragma once
// Texts that give way on a narrow window without being cut unseen.

// A plain-text label that wraps onto at most `lines` lines and ends the last in "…" when the
// text needs more; the whole text stays its accessible name.
#include <QLabel>

class QPushButton;

namespace kavrel {

class ClampText : public QLabel {
  Q_OBJECT // so a search for ClampText children finds these and no other label
public:
  ClampText(const QString &text, int lines, QWidget *parent = nullptr);
  QString fullText() const { return full_; }
  void setFullText(const QString &text);
  int heightForWidth(int width) const override;

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  QString elide(int width) const;
  QString full_;
  int lines_;
};

// A button that may be narrower than its label: the label breaks onto two lines at a space
// (so "Raise 504 invoice(s) for ₹18,10,850" keeps its count and amount in sight), and ends in
// "…" only past that; the whole label stays its tooltip and accessible name.
void twoLineButton(QPushButton *button);

} // namespace kavrel
