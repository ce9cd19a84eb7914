#pragma once
// The base of every form sheet. It owns its fields (in the order added), the first-problem
// sentence (checked before anything is sent; an empty one stops the send and shows nothing,
// for forms that mark their fields themselves) and submit: a failure keeps the form open and
// shows "Could not save: " and the error in a snack bar. Its writes go through `sheetWrites`, so
// a submit retried after a lost reply is stored once; a submit that succeeded starts anew.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kavrel {

class ApiClient;

class FormSheet : public BottomSheet {
  Q_OBJECT
public:
  FormSheet(const QString &title, const QString &submitLabel, QWidget *parent);

  // A labelled text field; its value is the trimmed text.
  QLineEdit *addTextField(const QString &key, const QString &caption, const QString &initial = {});
  // Any control; `read` gives its value.
  void addField(const QString &key, QWidget *field, std::function<Json()> read);
  // A control that holds no value (a hint, a heading).
  void addWidget(QWidget *w);

  Json values() const;
  bool busy() const { return busy_; }
  const std::optional<QString> &problem() const { return problem_; }
  QPushButton *submitButton() const { return submit_; }
  QLabel *problemLabel() const { return problemLabel_; }
  // A failed send is shown in the sheet, above the buttons, rather than in a snack bar.
  void setFailureInSheet(bool on) { failureInSheet_ = on; }

  // What the submit button runs: check, then send.
  QCoro::Task<void> submitForm();

  // `client` through this form's write keys (one set for all that a submit writes).
  ApiClient &sheetWrites(ApiClient &client);

Q_SIGNALS:
  void submitted();

protected:
  virtual std::optional<QString> firstProblem(const Json &values) const;
  // Sends the values; throws on failure.
  virtual QCoro::Task<void> submit(Json values) = 0;
  virtual QString failureText(const QString &message) const;

private:
  void setProblem(std::optional<QString> problem);

  struct Field {
    QString key;
    std::function<Json()> read;
  };
  QList<Field> fields_;
  QVBoxLayout *fieldBox_;
  QScrollArea *fieldScroll_;
  QPointer<QWidget> lastField_; // the field last given the focus
  QLabel *problemLabel_;
  QPushButton *submit_;
  std::optional<QString> problem_;
  bool busy_ = false;
  bool failureInSheet_ = false;
};

} // namespace kavrel
