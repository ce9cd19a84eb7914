#pragma once
// The small pieces of the sign-in screen: the wordmark, the two top tabs, divider labels,
// the text fields with their messages, the sign-in button and the error box.
#include "auth_icons.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QWidget>

class QVariantAnimation;

namespace kavrel::auth {

class Wordmark : public QWidget {
public:
  explicit Wordmark(int width, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {width_, width_ / 5}; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  int width_;
};

// A link in the brand colour whose text wraps onto more lines rather than being cut when the
// window is narrow.
class WrapLink : public QPushButton {
  Q_OBJECT
public:
  WrapLink(const QString &text, Qt::Alignment align, QMargins padding, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QString shown() const; // the text without its mnemonic marks
  // Layouts ask for the sizes many times while a screen is built; each answer shapes the text,
  // so they are kept until the text or the font changes.
  struct Measured {
    QString text;
    QFont font;
    QSize hint, minimum;
    QList<QPair<int, int>> heights; // width, height
  };
  const Measured &measured() const;
  Qt::Alignment align_;
  QMargins padding_;
  mutable Measured measured_;
};

// Two widgets on one line, the second at the right end; stacked, the second below at the right,
// when the line is too narrow for both.
class SplitRowLayout : public QLayout {
public:
  SplitRowLayout(QWidget *left, QWidget *right, int gap = 8);
  ~SplitRowLayout() override;
  void addItem(QLayoutItem *item) override;
  int count() const override;
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect &rect) override;

private:
  int place(const QRect &rect, bool apply) const;
  QLayoutItem *left_ = nullptr;
  QLayoutItem *right_ = nullptr;
  int gap_;
};

// One pill of the tab switch: filled in its colour while selected, the fill animated.
class TopTab : public QPushButton {
  Q_OBJECT
public:
  TopTab(const QString &label, AuthIcon icon, QColor color, QWidget *parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  QSize sizeHint() const override { return {160, 46}; }
  QSize minimumSizeHint() const override { return {112, 46}; } // the icon and label still fit

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QString label_;
  AuthIcon icon_;
  QColor color_;
  bool selected_ = false;
  double level_ = 0;
  QVariantAnimation *anim_;
};

class TopTabs : public QWidget {
  Q_OBJECT
public:
  explicit TopTabs(QWidget *parent = nullptr);
  TopTab *login() const { return login_; }
  TopTab *demo() const { return demo_; }
  void setDemo(bool demo);

Q_SIGNALS:
  void chosen(bool demo);

private:
  TopTab *login_;
  TopTab *demo_;
};

// A centred bold label between two hairlines.
QWidget *groupLabel(const QString &text, QWidget *parent = nullptr);

// A text field with a leading icon and its message underneath.
class LoginField : public QWidget {
public:
  LoginField(const QString &name, const QString &hint, AuthIcon icon, QWidget *parent = nullptr);
  QLineEdit *edit() const { return edit_; }
  QLabel *message() const { return message_; }
  void setMessage(const std::optional<QString> &text);

private:
  QLineEdit *edit_;
  QLabel *message_;
};

// The full-width orange pill; a spinner in place of the text while busy.
class SignInButton : public QPushButton {
  Q_OBJECT
public:
  SignInButton(const QString &label, int height, QWidget *parent = nullptr);
  void setBusy(bool busy, const QString &busyLabel = {});
  bool busy() const { return busy_; }

protected:
  void paintEvent(QPaintEvent *) override;
  void timerEvent(QTimerEvent *) override;

private:
  bool busy_ = false;
  bool arrow_ = true;
  QString busyLabel_;
  int spin_ = 0;
  int timer_ = 0;
};

// The red-tinted box with an error icon and the sentence.
class ErrorBox : public QWidget {
public:
  explicit ErrorBox(QWidget *parent = nullptr);
  void setText(const std::optional<QString> &text);
  QString text() const { return label_->text(); }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QLabel *label_;
};

} // namespace kavrel::auth
