#pragma once
// The material teachers and the school have shared with a class: lesson plans, teachers' notes
// and resources, each saved to the computer. A student sees their own class's; a parent the
// active child's, with the family's child switcher.
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::courses {

// "500 B", "2 KB", "1.0 MB"; empty for 0, a negative size or no number.
QString fileSize(const Json &size);
// The category's words in a row: "Lesson plan", "Teacher's notes" or "Resource".
QString materialCategoryText(const Json &material);
// The row's second line: category, subject, shared date, file name and size, those present.
QString materialSubtitle(const Json &material);
// Whether the material's title or file name holds the search text (trimmed, any case).
bool materialMatches(const Json &material, const QString &search);
// Fetches the material's file and hands it to the share sheet; failures are told in a snack bar.
QCoro::Task<void> downloadMaterial(QWidget *context, Json material);

class StudyMaterialScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudyMaterialScreen(bool family, QWidget *parent = nullptr);

  portals::ChildScope *scope() const { return scope_; }
  int category() const { return category_; }
  void chooseCategory(int index);
  void setSearch(const QString &text);
  const std::vector<Json> &materials() const { return materials_; }
  std::vector<Json> shown() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Read {
    std::optional<QString> child;
    int category;
    std::vector<Json> rows;
  };
  void redrawTop();
  void redrawList();
  bool noChild() const;

  bool family_;
  portals::ChildScope *scope_ = nullptr;
  bool kidsTried_ = false;
  int category_ = 0;
  QString search_;
  std::vector<Json> materials_;
  std::optional<Read> read_;
  bool readOnce_ = false;
  QList<QPushButton *> chips_;
  QVBoxLayout *top_ = nullptr, *column_ = nullptr;
};

} // namespace kavrel::courses
