#pragma once
// Runs one import kind: pick a CSV file or paste rows, see what will be imported with each
// row's problems, then send the rows one at a time and see the outcome and recent imports.
#include "features/common/loading_screen.h"
#include "features/imports/import_specs.h"
#include "platform/plugins.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kavrel {

class ImportScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ImportScreen(ImportSpec spec, QWidget *parent = nullptr);

  // The text in the paste box (a picked file's text goes there too).
  void setText(const QString &text, const QString &fileName = {});
  QCoro::Task<void> useFile(PickedFile file);
  QCoro::Task<void> run();
  // The rows are being sent.
  bool importing() const { return importing_; }
  std::optional<QString> result() const { return result_; }
  QStringList problems() const { return problems_; }
  QString recentKey() const;
  // Where the rows are placed (kinds that place their rows).
  const ImportPlacement &placement() const { return placement_; }
  void place(const QString &key, const QString &value);

protected:
  // The recent imports and, for kinds that place their rows, the placement lists; what cannot be
  // read stays empty, without a message.
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Read {
    std::optional<Json> recent, years;
    std::optional<std::vector<Json>> classes, sections;
  };
  NamedImport named() const;
  void rebuild();
  QWidget *previewCard(const NamedImport &n);
  QCoro::Task<void> choose();
  QCoro::Task<void> saveSample();
  QCoro::Task<void> remember(QString name, int rows, int skipped);
  ApiClient *client() const;
  QWidget *placementCard();
  ImportPlacement effectivePlacement() const;

  ImportSpec spec_;
  QString text_;
  std::optional<QString> fileName_;
  bool pasteShown_ = false;
  bool importing_ = false;
  std::optional<Read> read_; // fetch() to present()
  int done_ = 0, total_ = 0;
  std::optional<QString> result_;
  QStringList problems_;
  Json recent_ = Json::array();
  bool allRecent_ = false;
  ImportPlacement placement_;
  std::vector<Json> years_, classes_, sections_;

  QVBoxLayout *topBox_ = nullptr;
  QVBoxLayout *previewBox_ = nullptr;
  QWidget *pasteCard_ = nullptr;
  QPlainTextEdit *paste_ = nullptr;
};

} // namespace kavrel
