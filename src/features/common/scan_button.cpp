/*
 * Opens the camera page on a click, waits for its result and passes the trimmed text to the
 * callback, if one was given.
 */
#include "features/common/scan_button.h"

#include "features/common/kv_icons.h"
#include "features/common/scan_page.h"

#include <QPointer>

namespace kavrel {

using namespace Qt::StringLiterals;

ScanButton::ScanButton(std::function<void(QString)> onScan, QString title, QWidget *parent)
    : QToolButton(parent), onScan_(std::move(onScan)), title_(std::move(title)) {
  setObjectName(u"scanButton"_s);
  setIcon(kvIcon(KvIcon::camera, Kv::brand, 22));
  setIconSize({22, 22});
  setToolTip(u"Scan with camera"_s);
  setAccessibleName(u"Scan with camera"_s);
  setAutoRaise(true);
  connect(this, &QToolButton::clicked, this, [this] { scan(); });
}

void ScanButton::deliver(const std::optional<QString> &scanned) {
  if (!scanned) return;
  const QString text = scanned->trimmed();
  if (!text.isEmpty() && onScan_) onScan_(text);
}

QCoro::Task<void> ScanButton::scan() {
  // The button can be destroyed while the camera page is open, for instance with its form; the
  // result is then dropped and the callback is not run.
  QPointer<ScanButton> self(this);
  const auto scanned = co_await scanBarcode(this, title_);
  if (!self) co_return;
  deliver(scanned);
}

} // namespace kavrel
