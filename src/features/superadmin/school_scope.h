#pragma once
// A school-level screen used by the platform administrator, who belongs to no school: a strip
// naming the school being acted in (tap it to change), and the screen only once one is entered,
// built anew for each. Every other role gets the screen alone.
#include "core/values/json.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kavrel {
class BottomSheet;
class Session;
}

namespace kavrel::superadmin {

// A picked school (id, name); two empty texts stand for the platform itself.
using PickedSchool = std::pair<QString, QString>;

// The picker's rows: archived schools left out; a search (trimmed, any case) matches the name
// and slug joined by a space.
std::vector<Json> pickableSchools(const std::vector<Json> &schools, const QString &search);

// Opens the picker and enters or leaves the chosen school; a refused switch is told in a snack bar.
QCoro::Task<void> pickPlatformSchool(QWidget *context);

class SchoolScopedPage : public QWidget {
  Q_OBJECT
public:
  using Builder = std::function<QWidget *(QWidget *)>;
  SchoolScopedPage(Builder builder, QString actionText, QString title, QWidget *parent = nullptr);

  // The wrapped screen while one is shown, else nothing.
  QWidget *screen() const { return screen_; }
  // Builds the wrapped screen (or the placeholder) anew for the school entered now.
  void restart();

protected:
  void showEvent(QShowEvent *e) override;

private:
  void rebuild();
  QWidget *placeholder();

  Builder builder_;
  QString action_, title_;
  Session *session_ = nullptr;
  // the school the wrapped screen was built for, so a change of school builds it anew
  std::optional<QString> builtFor_;
  bool builtOnce_ = false;
  QVBoxLayout *column_;
  QWidget *strip_ = nullptr;
  QWidget *body_ = nullptr;
  QWidget *screen_ = nullptr;
};

// The picker sheet: "Platform (no school)" first, then the schools that pass the search.
class SchoolPicker : public QWidget {
  Q_OBJECT
public:
  SchoolPicker(std::optional<QString> enteredId, BottomSheet *sheet);
  QCoro::Task<void> load(Session *session);
  bool loading() const { return loading_; }
  const std::vector<Json> &schools() const { return schools_; }

private:
  void drawRows();

  std::optional<QString> entered_;
  BottomSheet *sheet_;
  std::vector<Json> schools_;
  QString search_;
  bool loading_ = true;
  QWidget *progress_;
  QVBoxLayout *rows_;
};

} // namespace kavrel::superadmin
