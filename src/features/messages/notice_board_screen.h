#pragma once
// The families' page of school announcements: three counts, the pinned ones first and the rest
// under "Latest announcements". It only reads.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QDateTime>
#include <vector>

class QVBoxLayout;

namespace kavrel::messages {

// "Today", "Yesterday", "3d ago", or the day and month a week on; empty for an unreadable time.
QString noticeAge(const QString &createdAt, const QDateTime &now);
// Whole days from `createdAt` to `now`, cut towards zero; an unreadable time counts from 2000.
qint64 noticeAgeDays(const QString &createdAt, const QDateTime &now);

class NoticeBoardScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit NoticeBoardScreen(bool forParents, QWidget *parent = nullptr);
  const std::vector<Announcement> &notices() const { return notices_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *card(const Announcement &a, bool pinned, QWidget *host) const;

  bool forParents_;
  std::vector<Announcement> notices_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::messages
