#pragma once
// The school's own layouts of the documents it issues: for each document type its templates,
// the newest version of one edited as texts and paper settings, a preview rendered by the
// server with sample data and the problems it found, and saving as a new version.
#include "core/values/json.h"
#include "features/common/failure_as_said.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTimer;
class QVBoxLayout;

namespace kavrel {
class HtmlPreview;
class PlatformSegments;
} // namespace kavrel

namespace kavrel::admissions_records {

// The server's complaints about a preview, as sentences.
QStringList templateProblems(const Json &preview);
// "3 document(s) were issued from version 3. Saving makes version 4 — …"; empty when none were.
QString issuedNotice(const Json &version);
QString savedVersionMessage(const Json &reply);

// What the editor holds, and the layout object it makes.
struct TemplateDraft {
  QString pageSize = u"A4"_s, orientation = u"portrait"_s;
  QString margins[4]; // top, right, bottom, left as typed
  QString header, body, footer, watermark, styles;
  static TemplateDraft of(const Json &version);
  Json layout() const; // with "notes": null
};

class DocumentTemplatesScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  enum class Tab { body, header, footer, paper };
  explicit DocumentTemplatesScreen(QWidget *parent = nullptr);
  ~DocumentTemplatesScreen() override;
  const QString &chosenType() const { return type_; }
  const std::vector<Json> &templates() const { return templates_; }
  const std::optional<QString> &selectedId() const { return selected_; }
  bool layoutLoaded() const { return loaded_; }
  const std::optional<Json> &preview() const { return preview_; }
  const QString &savedMessage() const { return saved_; }
  const QString &failedMessage() const { return failed_; }
  TemplateDraft draft() const;
  QPlainTextEdit *editor(Tab tab) const;
  QLineEdit *margin(int side) const { return margins_[side]; }
  void setTab(Tab tab);
  Tab tab() const { return tab_; }
  void chooseType(const QString &key);
  void selectTemplate(const QString &id);
  void insertVariable(const QString &path);
  QTimer *previewTimer() const { return timer_; }
  QCoro::Task<void> loadType(std::optional<QString> select = std::nullopt, bool fresh = false);
  QCoro::Task<void> loadVersions();
  QCoro::Task<void> renderPreview();
  QCoro::Task<void> saveVersion();
  QCoro::Task<void> makeDefault(Json tmpl);
  QCoro::Task<void> remove(Json tmpl);
  QCoro::Task<void> create();
  QCoro::Task<void> pickVariable();
  // A new template of the chosen type, then loaded and selected.
  QCoro::Task<void> createNamed(QString name, bool fromBuiltIn);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void say(const QString &saved = {}, const QString &failed = {});
  void schedulePreview(bool now = false);
  void fill(const Json &version);
  void redraw();
  void redrawBanners();
  QString typeLabel() const;
  std::optional<Json> selected() const;
  QCoro::Task<void> refreshTemplates();

  std::vector<Json> types_, templates_, variables_;
  QString type_ = u"bonafide"_s;
  std::optional<QString> selected_;
  std::optional<Json> version_;
  bool loadingTemplates_ = false, loaded_ = false, saving_ = false;
  bool previewBusy_ = false, previewFailed_ = false;
  std::optional<Json> preview_;
  QString saved_, failed_;
  QString pageSize_ = u"A4"_s, orientation_ = u"portrait"_s;
  Tab tab_ = Tab::body;
  QPlainTextEdit *body_, *header_, *footer_, *styles_;
  QLineEdit *watermark_;
  QLineEdit *margins_[4];
  QTimer *timer_;
  QVBoxLayout *banners_ = nullptr;
  QVBoxLayout *templatesBox_ = nullptr;
  QWidget *pickCard_ = nullptr, *editorCard_ = nullptr, *previewCard_ = nullptr;
  QLabel *notice_ = nullptr, *previewState_ = nullptr, *previewSpin_ = nullptr;
  QStackedWidget *stack_ = nullptr;
  QVBoxLayout *problems_ = nullptr;
  QVBoxLayout *paperChoices_ = nullptr;
  QPushButton *variable_ = nullptr, *save_ = nullptr;
  PlatformSegments *tabs_ = nullptr;
  HtmlPreview *html_ = nullptr;
  QToolButton *newTemplate_ = nullptr;
};

} // namespace kavrel::admissions_records
