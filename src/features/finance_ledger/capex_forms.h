#pragma once
// The three sheets that change capital expenditure proposals: propose or edit one, decide on
// it, and record that it was ordered or completed. Each sends one request; on success it
// closes its sheet with a one-line message, on failure it stays open and shows the error.
#include "core/values/json.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::finance_ledger {

class ErrorLine;

class CapexFormSheet : public QWidget {
  Q_OBJECT
public:
  // `proposal` empty to propose a new item for `year`.
  CapexFormSheet(const QString &year, Json proposal, QWidget *parent = nullptr);
  bool editing() const;
  QStringList monthKeys() const;
  QCoro::Task<void> save();

private:
  void redraw();
  QWidget *picker(const QString &label, const QList<QPair<QString, QString>> &choices, QString *field, const QString &name,
                  bool emptyClears = false);

  Json x_;
  QString yr_, cat_, pri_, fund_, month_;
  bool busy_ = false;
  QLineEdit *title_, *dept_, *cost_;
  QPlainTextEdit *why_;
  ErrorLine *error_;
  QPushButton *go_;
};

class CapexDecideSheet : public QWidget {
  Q_OBJECT
public:
  explicit CapexDecideSheet(Json proposal, QWidget *parent = nullptr);
  QCoro::Task<void> go(QString decision);

private:
  void redraw();
  Json p_;
  bool busy_ = false;
  QLineEdit *note_;
  ErrorLine *error_;
  QPushButton *approve_, *reject_, *defer_;
};

class CapexProgressSheet : public QWidget {
  Q_OBJECT
public:
  CapexProgressSheet(Json proposal, QString status, QWidget *parent = nullptr);
  QCoro::Task<void> save();
  QString completedOn() const { return on_; }

private:
  void redraw();
  Json p_;
  QString status_;
  bool done_;
  QString on_;
  bool busy_ = false;
  QLineEdit *vendor_;
  QLineEdit *cost_ = nullptr;
  ErrorLine *error_;
  QPushButton *go_;
};

} // namespace kavrel::finance_ledger
