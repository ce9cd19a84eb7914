#pragma once
// The band over the shell's page while writes wait in the outbox: tapping it replays them; when
// some are stuck it also lists those, each of which may be discarded.
#include "features/common/bottom_sheet.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kavrel {

using namespace Qt::StringLiterals;

class Outbox;

// "1 change waiting for the network — tap to retry" or, with stuck writes,
// "1 of 3 saved changes could not be sent — tap to see"; nothing with an empty queue.
QString outboxBannerText(qsizetype pending, qsizetype stuck);

class OutboxBanner : public QWidget {
  Q_OBJECT
public:
  explicit OutboxBanner(Outbox &outbox, QWidget *parent = nullptr);

  QString text() const;
  bool stuckForm() const { return stuckForm_; }
  // Replays the queue; in the stuck form also opens the list of stuck writes. While the
  // outbox reports an unreadable file, the band shows that instead and a tap dismisses it.
  void tap();
  BottomSheet *stuckSheet() const { return sheet_; }

protected:
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void paintEvent(QPaintEvent *) override;

private:
  void sync();
  void openStuckList();
  void fillStuckList();

  QPointer<Outbox> outbox_;
  QLabel *icon_;
  QLabel *label_;
  bool stuckForm_ = false;
  QPointer<BottomSheet> sheet_;
};

} // namespace kavrel
