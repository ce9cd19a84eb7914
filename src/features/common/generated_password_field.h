#pragma once
// A password the user types or has generated: hidden behind "•" until shown, with a show
// button and "Generate", which fills in a new password and shows it so it can be read out.
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;
class QPushButton;

namespace kavrel {

class GeneratedPasswordField : public QWidget {
  Q_OBJECT
public:
  GeneratedPasswordField(const QString &caption, const QString &value, const QString &hint,
                         std::function<void(QString)> onChanged, QWidget *parent = nullptr);
  QLineEdit *edit() const { return edit_; }
  QString text() const;
  bool shown() const { return shown_; }
  void setShown(bool on);
  void generate();
  // A value given from outside replaces the text when it differs.
  void setValue(const QString &value);

private:
  QLineEdit *edit_;
  QToolButton *eye_;
  QPushButton *generate_;
  std::function<void(QString)> onChanged_;
  bool shown_ = false;
};

} // namespace kavrel
