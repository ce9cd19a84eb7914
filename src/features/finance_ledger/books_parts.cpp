/*
 * Builds the small widgets the book screens share and runs their CSV save. The plain makers return
 * widgets for the caller to place, while RedrawnSlot keeps its maker function and swaps the child
 * it produced on each redraw. The save is a coroutine that can outlast the widget that began it,
 * so it holds that widget through a guarded pointer.
 */
#include "features/finance_ledger/books_parts.h"

#include "core/files/file_save.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/finance_ledger/ledger_common.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

// The null is static so its reference stays valid after the call. A found member lives inside the
// object passed in, so keep the result no longer than that object.
const Json &member(const Json &o, std::string_view key) {
  static const Json none;
  if (!o.is_object()) return none;
  const auto it = o.find(key);
  return it == o.end() ? none : *it;
}

QWidget *booksColumn(const QList<QWidget *> &items, int spacing) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  for (QWidget *i : items) col->addWidget(i);
  return w;
}

namespace {

class WideBox : public QWidget {
public:
  explicit WideBox(QWidget *child) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child);
  }
  QSize sizeHint() const override { return {960, QWidget::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
};

} // namespace

QWidget *wide(QWidget *element) { return new WideBox(element); }

RedrawnSlot::RedrawnSlot(std::function<QWidget *()> make, QWidget *parent)
    : QWidget(parent), make_(std::move(make)), box_(new QVBoxLayout(this)) {
  box_->setContentsMargins(0, 0, 0, 0);
  redraw();
}

void RedrawnSlot::redraw() {
  // deleteLater leaves the old control alive until the event loop runs, so it is hidden and taken
  // out of the layout first; otherwise it would show beside its replacement.
  if (current_) {
    current_->hide();
    box_->removeWidget(current_);
    current_->deleteLater();
  }
  current_ = make_();
  box_->addWidget(current_);
}

QToolButton *booksExportAction(QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(u"exportAction"_s);
  b->setIcon(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::ink)));
  b->setToolTip(u"Export"_s);
  b->setAccessibleName(u"Export"_s);
  b->setAutoRaise(true);
  b->hide();
  return b;
}

QCoro::Task<void> saveCsv(QWidget *context, QString name, QStringList header, ExportRows rows) {
  QPointer<QWidget> self(context);
  QString problem;
  try {
    auto saving = exportCsv(context, cleanFileName(name), std::move(header), std::move(rows));
    co_await std::move(saving);
  } catch (const SaveError &e) {
    problem = e.message;
  } catch (const std::exception &) {
    problem = u"Could not save the file."_s;
  }
  // The context may have been destroyed during the wait; the message is then dropped.
  if (self && !problem.isEmpty()) say(self, problem);
}

} // namespace kavrel::finance_ledger
