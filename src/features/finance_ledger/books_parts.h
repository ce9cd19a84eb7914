#pragma once
// Small pieces the books' screens share: a column of widgets, a slot whose control is made
// again (the old one goes once its own signal has returned), the app bar's Export action and
// saving a planned CSV.
#include "core/values/export_text.h"
#include "core/values/json.h"
#include "features/common/kv_controls.h"

#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>
#include <string_view>

class QToolButton;
class QVBoxLayout;

namespace kavrel::finance_ledger {

// A member of an object, or null (never inserts, never throws).
// By a view of the key: the object's keys are compared by length first, as a C string is not.
const Json &member(const Json &o, std::string_view key);

QWidget *booksColumn(const QList<QWidget *> &items, int spacing = 6);
// A page element that asks for the page's whole reading width (it still narrows with the window).
QWidget *wide(QWidget *element);

class RedrawnSlot : public QWidget {
  Q_OBJECT
public:
  explicit RedrawnSlot(std::function<QWidget *()> make, QWidget *parent = nullptr);
  void redraw();
  QWidget *current() const { return current_; }

private:
  std::function<QWidget *()> make_;
  QVBoxLayout *box_;
  QWidget *current_ = nullptr;
};

// Hidden until the screen has something to export.
QToolButton *booksExportAction(QWidget *parent = nullptr);

// Saves through the share sheet; a failure is told in a sentence.
QCoro::Task<void> saveCsv(QWidget *context, QString name, QStringList header, ExportRows rows);

} // namespace kavrel::finance_ledger
