#pragma once
// Two setting inputs whose value is a list: an ordered workflow of stages, and free-text tags.
// Each reports a new list and never changes the one it was given.
#include "core/values/json.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace kavrel::settings {

// The list with the stage at `index` given the patch's members (a member kept in its place,
// a new one last).
Json stagesSet(const Json &stages, int index, const Json &patch);
// The list with the stage at `index` swapped with its neighbour `step` away; unchanged past an end.
Json stagesMoved(const Json &stages, int index, int step);
Json stagesDeleted(const Json &stages, int index);
// The list with "New stage" appended, every stage numbered.
Json stagesAdded(const Json &stages);
// The tags with the trimmed text appended, or nothing for a blank text or one already there
// in any case.
std::optional<Json> tagsAdded(const Json &tags, const QString &typed);
// The tags without every one equal to `tag`.
Json tagsRemoved(const Json &tags, const QString &tag);

class StagesField : public QWidget {
  Q_OBJECT
public:
  StagesField(const QString &caption, QStringList icons, Json stages, std::function<void(Json)> onChanged,
              QWidget *parent = nullptr);
  const Json &stages() const { return stages_; }

private:
  void rebuild();
  // Structural changes redraw the lines; a typed label keeps its field.
  void report(Json next, bool redraw);
  QStringList icons_;
  Json stages_;
  std::function<void(Json)> onChanged_;
  QVBoxLayout *lines_ = nullptr;
};

class TagsField : public QWidget {
  Q_OBJECT
public:
  TagsField(const QString &caption, const QString &hint, Json tags, std::function<void(Json)> onChanged,
            QWidget *parent = nullptr);
  const Json &tags() const { return tags_; }
  QLineEdit *input() const { return input_; }
  void add();

private:
  void rebuild();
  void report(Json next);
  Json tags_;
  std::function<void(Json)> onChanged_;
  QWidget *chips_ = nullptr;
  QLineEdit *input_ = nullptr;
};

} // namespace kavrel::settings
