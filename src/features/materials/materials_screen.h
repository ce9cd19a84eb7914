#pragma once
// The teacher's shelf of course materials of one category (lesson plans or resources): tiles
// that filter, a search, type and sharing selects, a list or a grid; per material preview,
// download, rename, share with a class and delete; "Add" opens the upload sheet.
#include "core/values/json.h"
#include "features/attendance/teacher_sections.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PlatformScaffold;
}

namespace kavrel::materials {

using attendance::TeacherSections;

class MaterialsScreen : public QWidget {
  Q_OBJECT
public:
  explicit MaterialsScreen(QString category, QWidget *parent = nullptr);

  bool busy() const;
  const std::optional<QString> &error() const;
  QString category() const { return category_; }
  // What passes the filters, sorted; the first shown-count of it are on screen.
  std::vector<Json> filtered() const;
  int shownCount() const { return shown_; }
  bool sectionsLoaded() const { return sections_.has_value(); }
  QString line(const Json &m) const;
  QString classOf(const Json &m) const;
  void setCategory(const QString &category);
  void setSearch(const QString &text);
  void setTypeFilter(const QString &filter);
  void setSharingFilter(const QString &filter);
  void switchSizeSort();
  void switchView();
  void showMore();
  QCoro::Task<void> load();
  QCoro::Task<void> openActions(Json material);
  QCoro::Task<void> preview(Json material);
  QCoro::Task<void> download(Json material);
  QCoro::Task<void> rename(Json material);
  QCoro::Task<void> setClass(Json material);
  QCoro::Task<void> remove(Json material);
  QCoro::Task<void> add();

Q_SIGNALS:
  void redrawn();

protected:
  void showEvent(QShowEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  struct Fetched {
    std::optional<QByteArray> bytes;
    QString name, type;
    std::optional<QString> link;
  };
  QCoro::Task<std::optional<Fetched>> fetchFile(Json material);
  QCoro::Task<void> fetchAnd(Json material, bool show);
  QCoro::Task<void> loadSections();
  // The category's materials, read for the list under the filters.
  QCoro::Task<Json> fetchMaterials(QString category);
  void redraw();
  QWidget *listBody(const std::vector<Json> &shown, QWidget *host);
  QWidget *gridBody(const std::vector<Json> &shown, QWidget *host);

  QString category_;
  std::vector<Json> materials_;
  std::optional<std::vector<Json>> read_; // fetch() to present()
  bool started_ = false;
  QString search_;
  QString type_ = u"All Types"_s;
  bool sizeSort_ = false;
  bool grid_ = false;
  int shown_ = 10;
  std::optional<QString> busyId_;
  QString sharing_;
  std::optional<TeacherSections> sections_;
  bool wide_ = true;

  PlatformScaffold *scaffold_;
  QVBoxLayout *column_;
  QVBoxLayout *filters_;
  LoadingPanel *panel_;
  QVBoxLayout *list_;
  QWidget *searchBox_ = nullptr;
};

} // namespace kavrel::materials
