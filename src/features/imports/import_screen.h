#pragma once
// Runs one import kind: pick a CSV file or paste rows, see what will be imported with each
// row's problems, then send the rows one at a time and see the outcome and recent imports.
#include "features/common/loading_screen.h"
#include "core/values/export_text.h"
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

  // The text in the paste box (a picked file's text goes there too); rows of a workbook give way.
  void setText(const QString &text, const QString &fileName = {});
  QCoro::Task<void> useFile(PickedFile file);
  QCoro::Task<void> run();
  // The rows are being sent.
  bool importing() const { return importing_; }
  std::optional<QString> result() const { return result_; }
  QStringList problems() const { return problems_; }
  // Rows a positional runner refused: file, row, record, reason.
  const ExportRows &rejected() const { return rejected_; }
  // Rows ready to send (none while sending).
  int readyRows() const;
  QString recentKey() const;
  // The secure-storage key of the record of the last file this kind imported.
  QString runKey() const;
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
  // What the input reads as, worked out once per change of the text or the workbook rows.
  struct Parsed {
    CsvRows raw;
    NamedImport named;
    CsvRows positional;
    QStringList checks;
  };
  void reparse();
  void rebuild();
  void showProgress();
  QCoro::Task<void> runByName();
  QCoro::Task<void> runByPosition();
  std::vector<Json> classSections() const;
  std::optional<Json> chosenSection() const;
  QWidget *previewCard();
  QCoro::Task<void> saveRejected();
  QCoro::Task<void> choose();
  QCoro::Task<void> saveSample();
  QCoro::Task<void> remember(QString name, int rows, int skipped);
  ApiClient *client() const;
  QString schoolId() const;
  QWidget *placementCard();
  ImportPlacement effectivePlacement() const;

  ImportSpec spec_;
  QString text_;
  std::optional<CsvRows> sheet_; // rows of a picked workbook
  Parsed parsed_;
  ExportRows rejected_;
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
  QStringList sessions_;
  std::vector<Json> classes_, sections_;

  QVBoxLayout *topBox_ = nullptr;
  QProgressBar *progress_ = nullptr;
  QLabel *progressLine_ = nullptr;
  QVBoxLayout *previewBox_ = nullptr;
  QWidget *pasteCard_ = nullptr;
  QPlainTextEdit *paste_ = nullptr;
};

} // namespace kavrel
