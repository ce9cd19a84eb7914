#pragma once
// The teacher's landing page: greeting, the day's figures as tiles, the next class, the
// classes taught with their weekly periods, and the latest notices with their unread state.
// It paints the last snapshot of this session at once and then reads everything again; the
// independent reads go out together.
#include "features/common/loading_screen.h"

#include <QPointer>

class QVBoxLayout;

namespace kavrel::teacher {

class TeacherHomeScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherHomeScreen(QWidget *parent = nullptr);

  // The figures and lists on screen (counts are null while unknown).
  const Json &snapshot() const { return snapshot_; }
  // Marks the notice's notification read (when unread) and opens the announcements.
  QCoro::Task<void> openNotice(QString announcementId);

  static const QString cacheKey;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();

  Json snapshot_ = Json::object();
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
