#pragma once
// The AI teacher's lesson: a script of narrated steps, each with drawing ops. A streamed
// script grows while the player already plays it; `stepReady` lets the player wait for more.
// Reading is lenient: a value of the wrong kind takes its field's default.
#include "core/values/json.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

// A finite JSON number, else the fallback (text, NaN and absent values included).
double lessonNum(const Json &value, double fallback = 0);
// "#rrggbb" of a lesson colour name; unknown names (hex colours too) are ink.
QString lessonColour(const QString &name);

struct LessonPoint {
  double x = 0;
  double y = 0;
  QString label;
  static LessonPoint fromJson(const Json &j);
};

struct FigureItem {
  QString type;
  std::vector<LessonPoint> points;
  QString fn;
  double radius = 0;
  QString label;
  QString color = u"ink"_s;
  static FigureItem fromJson(const Json &j);
};

struct LessonFigure {
  double xmin = -10, xmax = 10, ymin = -10, ymax = 10;
  bool axes = false;
  bool grid = false;
  std::vector<FigureItem> items;
  static LessonFigure fromJson(const Json &j);
};

struct LessonOp {
  QString kind;
  QString text;
  QString latex;
  QString color = u"ink"_s;
  std::optional<LessonFigure> figure;
  QString picturePrompt;
  QString target = u"none"_s;
  QString style = u"underline"_s;
  static LessonOp fromJson(const Json &j);
};

struct LessonStep {
  QString say;
  std::vector<LessonOp> ops;
  static LessonStep fromJson(const Json &j);
};

struct LessonFinish {
  std::optional<QString> title;
  std::optional<QString> checkQuestion;
  std::optional<QString> conversationId;
  std::optional<QString> error;
};

class LessonScript : public QObject {
  Q_OBJECT
public:
  static std::shared_ptr<LessonScript> fromJson(const Json &j, bool complete = true);

  const QString &title() const { return title_; }
  void setTitle(QString title);
  const std::vector<LessonStep> &steps() const { return steps_; }
  const QString &checkQuestion() const { return checkQuestion_; }
  const std::optional<QString> &conversationId() const { return conversationId_; }
  const QString &language() const { return language_; }
  bool complete() const { return complete_; }
  const std::optional<QString> &error() const { return error_; }

  void addStep(LessonStep step);
  void finish(LessonFinish f = {});
  // True once step `index` exists; false once the script is complete without it.
  QCoro::Task<bool> stepReady(int index);

Q_SIGNALS:
  void changed();

private:
  LessonScript() = default;
  QString title_ = u"Lesson"_s;
  std::vector<LessonStep> steps_;
  QString checkQuestion_;
  std::optional<QString> conversationId_;
  QString language_ = u"en"_s;
  bool complete_ = true;
  std::optional<QString> error_;
};

// "The lesson was cut off. Ask again to carry on."
QString lessonCutOffReason();

// A streamed lesson: one JSON event at a time ("lesson", "title", "step", "done", "error") read
// into a growing script. Events before the first "lesson" are ignored, except "error".
class LessonStream {
public:
  // False once the lesson is over: finished, or ended by an "error" event (then `failure` is set).
  bool take(const Json &event);
  const std::shared_ptr<LessonScript> &script() const { return script_; }
  // The player can start: the script has a step or is finished.
  bool playable() const;
  const std::optional<QString> &failure() const { return failure_; }
  // Ends a lesson that has steps with the reason (kept when it is already finished); false when
  // there is no step to keep, and the whole call has failed.
  bool cutOff(const QString &reason);

private:
  std::shared_ptr<LessonScript> script_;
  std::optional<QString> failure_;
};

} // namespace kavrel
