#pragma once
// The teacher's shelf of course materials of one category (lesson plans or resources): tiles
// that filter, a search, type and sharing selects, a list or a grid; per material preview,
// download, rename, share with a class and delete; and the upload sheet behind "Add".
#include "core/values/json.h"
#include "features/attendance/teacher_sections.h"
#include "features/common/bottom_sheet.h"

#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PlatformScaffold;
}

namespace kavrel::materials {

using attendance::TeacherSections;

// The category as sent and its segment label, in order.
struct MaterialCategory {
  QString key, label;
};
const std::vector<MaterialCategory> &materialCategories();
// "Lesson plan" or "Resource".
QString materialNoun(const QString &category);

// The drop-down of who sees a material: "only me" first, then the taught sections by label.
class ClassShareField : public QWidget {
  Q_OBJECT
public:
  ClassShareField(const std::optional<TeacherSections> &sections, QString selected,
                  std::function<void(QString)> onChange, QWidget *parent = nullptr);
  QComboBox *box() const { return box_; }
  QString hint() const;

private:
  void refreshHint();
  std::optional<TeacherSections> sections_;
  QString selected_;
  std::function<void(QString)> onChange_;
  QComboBox *box_;
  QLabel *hint_;
};

class MaterialUploadSheet : public BottomSheet {
  Q_OBJECT
public:
  MaterialUploadSheet(QString category, std::optional<TeacherSections> sections, QWidget *parent);
  QLineEdit *titleField() const { return title_; }
  QPushButton *uploadButton() const { return upload_; }
  QPushButton *fileButton() const { return file_; }
  bool canUpload() const;
  // A file as the picker gave it: refused with the sentence, or picked.
  void offer(const QString &name, const QByteArray &bytes);
  QCoro::Task<void> pick();
  QCoro::Task<void> upload();

private:
  void refresh();
  QString category_;
  QString noun_;
  QLineEdit *title_;
  QPushButton *file_;
  QPushButton *upload_;
  struct Picked {
    QByteArray bytes;
    QString name;
  };
  std::optional<Picked> picked_;
  QString section_;
  bool uploading_ = false;
};

class MaterialClassSheet : public BottomSheet {
  Q_OBJECT
public:
  MaterialClassSheet(const QString &title, QString current, const std::optional<TeacherSections> &sections,
                     QWidget *parent);
  ClassShareField *field() const { return field_; }

private:
  QString value_;
  ClassShareField *field_;
};

class MaterialsScreen : public QWidget {
  Q_OBJECT
public:
  explicit MaterialsScreen(QString category, QWidget *parent = nullptr);

  bool busy() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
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
  void redraw();
  QWidget *listBody(const std::vector<Json> &shown, QWidget *host);
  QWidget *gridBody(const std::vector<Json> &shown, QWidget *host);

  QString category_;
  std::vector<Json> materials_;
  bool loading_ = true;
  bool started_ = false;
  std::optional<QString> error_;
  QString search_;
  QString type_ = u"All Types"_s;
  bool sizeSort_ = false;
  bool grid_ = false;
  int shown_ = 10;
  std::optional<QString> busyId_;
  QString sharing_;
  std::optional<TeacherSections> sections_;
  int loadTurn_ = 0;
  bool wide_ = true;

  PlatformScaffold *scaffold_;
  QVBoxLayout *column_;
  QWidget *searchBox_ = nullptr;
};

} // namespace kavrel::materials
