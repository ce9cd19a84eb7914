#pragma once
// The principal's courses console, one class section at a time: the section's homework figures
// and tasks (created and edited on the homework form, inspected, deleted, exported), and the
// course materials shared with it, uploaded and removed here.
#include "features/common/confirm_dialog.h"
#include "features/common/form_sheet.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel::courses {

// "Active", "Due Soon", "Overdue", "Completed"; empty for any other status.
QString taskStatusLabel(const QString &status);
// The line under a task's title: type, subject, due day, hand-ins and status, those present.
QString taskLine(const Json &task, const QString &subjectName);
// The file type an upload is sent with, by its extension (any case).
QString uploadFileType(const QString &fileName);
// The extensions the upload picker offers.
QStringList uploadExtensions();

class MaterialUploadForm : public FormSheet {
  Q_OBJECT
public:
  MaterialUploadForm(QString sectionId, const Json &subjects, QWidget *parent);
  QCoro::Task<void> pick();
  void offer(const QString &name, const QByteArray &bytes);
  void setSubject(const QString &id);
  QLineEdit *titleField() const { return title_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override { return u"Could not upload: "_s + message; }

private:
  QString sectionId_;
  std::optional<QString> subjectId_;
  std::optional<std::pair<QString, QByteArray>> file_;
  QLineEdit *title_ = nullptr;
  QPushButton *choose_ = nullptr;
};

class PrincipalCoursesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PrincipalCoursesScreen(QWidget *parent = nullptr);

  int tab() const { return tab_; }
  void showTab(int tab);
  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  const std::optional<QString> &sectionId() const { return sectionId_; }
  const std::vector<Json> &tasks() const { return tasks_; }
  const std::vector<Json> &materials() const { return materials_; }
  const QHash<QString, QString> &staffNames() const { return staff_; }
  QToolButton *exportButton() const { return export_; }
  QCoro::Task<void> exportTasks();
  QCoro::Task<void> deleteTask(Json task);
  QWidget *details(const Json &task);
  QCoro::Task<void> download(Json material);
  QCoro::Task<void> removeMaterial(Json material);
  QCoro::Task<void> upload();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override;

private:
  // Asks, then sends the removal of `id` once and reloads; a snack says how it went.
  using Removal = QCoro::Task<void> (*)(ApiClient &, QString);
  QCoro::Task<void> removeAsked(ConfirmArgs ask, QString id, Removal send, QString failed, QString done);
  struct Read {
    bool booted = false;
    Json classes, sections, subjects;
    std::optional<QString> classId;
    std::optional<QString> section;
    std::vector<Json> tasks, materials;
    std::optional<Json> summary;
  };
  QCoro::Task<void> loadStaff();
  void openForm(std::optional<Json> task, std::optional<QString> type);
  void redraw();
  void tasksTab(QWidget *host);
  void materialsTab(QWidget *host);
  std::vector<Json> classSections() const;
  QString subjectName(const Json &id) const;
  QHash<QString, QString> subjectNames() const;

  bool booted_ = false;
  Json classes_ = Json::array(), sections_ = Json::array(), subjects_ = Json::array();
  std::optional<QString> classId_, sectionId_;
  std::vector<Json> tasks_, materials_;
  std::optional<Json> summary_;
  QHash<QString, QString> staff_;
  std::shared_ptr<Read> read_;
  int tab_ = 0;
  QVBoxLayout *column_ = nullptr;
  QToolButton *export_ = nullptr;
};

} // namespace kavrel::courses
