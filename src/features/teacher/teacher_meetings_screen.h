#pragma once
// The teacher's parent-teacher meetings: four filter tiles, one card per meeting with its
// link, and the teacher's side of a meeting's life (confirm or decline a family's request,
// edit, mark done, cancel). New meetings and edits go through the schedule sheet.
#include "core/api/erp_api.h"
#include "features/common/loading_screen.h"
#include "features/teacher/ptm_rules.h"
#include "features/teacher/teacher_data.h"

#include <QFuture>
#include <memory>

class QVBoxLayout;

namespace kavrel::teacher {

class TeacherMeetingsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherMeetingsScreen(QWidget *parent = nullptr);

  const std::vector<Json> &meetings() const { return meetings_; }
  PtmTile tile() const { return tile_; }
  void selectTile(PtmTile tile);
  // Whether the member has no pupil to book a meeting about (then the page says so, without "+").
  bool noPupils() const { return noPupils_; }
  // The shown meetings' ids, in order.
  QStringList shownIds() const;

  QCoro::Task<void> actions(Json meeting);
  QCoro::Task<void> confirm(Json meeting);
  QCoro::Task<void> decline(Json meeting, QString reason);
  QCoro::Task<void> complete(Json meeting);
  QCoro::Task<void> cancel(Json meeting);
  QCoro::Task<void> schedule(std::optional<Json> meeting);
  // Opens the link only when it is an http or https address.
  QCoro::Task<void> join(QString link);
  void copy(const QString &link);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load meetings."_s; }

private:
  void redraw();
  QCoro::Task<void> change(Json meeting, Json body, QString done, bool apiMessage);
  QFuture<std::vector<StudentRecord>> myStudents();

  std::vector<Json> meetings_;
  PtmTile tile_ = PtmTile::all;
  bool readOnce_ = false;
  bool loaded_ = false;
  std::optional<TeacherSections> sections_;
  std::optional<std::vector<StudentRecord>> students_;
  // what a load read beside the meetings (the member's classes and pupils, the school's
  // hours), handed to present
  struct Pupils {
    std::optional<TeacherSections> sections;
    std::optional<std::vector<StudentRecord>> students;
    std::optional<SchoolHours> hours;
  };
  std::shared_ptr<Pupils> read_ = std::make_shared<Pupils>();
  bool noPupils_ = false;
  SchoolHours hours_ = ErpApi::keptSchoolHours().value_or(ErpApi::defaultSchoolHours());
  QWidget *add_ = nullptr;
  QStringList shown_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
