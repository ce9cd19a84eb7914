#pragma once
// The signed-in teacher's own periods, one weekday at a time (Monday to Saturday), for all
// their classes or one section. It only reads.
#include "features/common/loading_screen.h"
#include "features/teacher/teacher_data.h"

#include <memory>

class QVBoxLayout;

namespace kavrel::teacher {

class TeacherTimetableScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherTimetableScreen(QWidget *parent = nullptr);

  int day() const { return day_; }
  QString section() const { return section_; }
  void chooseDay(int day);
  void chooseSection(const QString &sectionId);
  // The titles of the rows shown for the chosen day.
  QStringList rowTitles() const;

  static const QStringList dayNames;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your timetable."_s; }

private:
  void redraw();

  struct Loaded {
    std::optional<TeacherSections> sections;
    QHash<QString, QString> subjects;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  std::optional<TeacherSections> sections_;
  QHash<QString, QString> subjects_;
  int day_ = 0;
  QString section_;
  QStringList shown_;
  bool readOnce_ = false;
  bool loaded_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
