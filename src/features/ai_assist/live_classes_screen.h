#pragma once
// The student's online classes, each joined with one button, and the principal's virtual
// classroom: every section's built-in video room and its one Zoom link.
#include "features/common/loading_screen.h"

#include <QMap>
#include <vector>

class QVBoxLayout;

namespace kavrel::ai_assist {

class ClassTicker;

// A class held in the built-in classroom opens the portal's classroom page in the app; any
// other opens its join address outside it.
QCoro::Task<void> joinClass(QWidget *context, Json row);

class LiveClassesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit LiveClassesScreen(QWidget *parent = nullptr);
  const std::vector<Json> &classes() const { return rows_; }
  ClassTicker *ticker() const { return ticker_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  std::vector<Json> rows_;
  QVBoxLayout *column_;
  ClassTicker *ticker_;
};

struct RoomSection {
  QString capacity;
  QString label;
  QString id;
};

class VirtualClassroomScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit VirtualClassroomScreen(QWidget *parent = nullptr);
  const std::vector<RoomSection> &sections() const { return sections_; }
  const QMap<QString, QString> &links() const { return links_; }
  // Sets (or, with blank text, removes) a section's link and writes the whole map.
  QCoro::Task<void> saveLink(RoomSection section, QString link);
  QCoro::Task<void> editLink(RoomSection section);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QWidget *sectionCard(const RoomSection &s, QWidget *host);
  std::vector<RoomSection> sections_;
  QMap<QString, QString> links_;
  QVBoxLayout *column_;
};

} // namespace kavrel::ai_assist
