#pragma once
// The teacher's smart board: one multi-page board kept on this device, drawn on a pannable,
// zoomable surface with pens, shapes, text and pictures; the AI explains a marked region or
// turns a page into notes, the board is saved as a PDF note, notes open as pages, and the
// board goes live to a class.
#include "features/attendance/teacher_sections.h"
#include "features/smart_board/board_editor.h"

#include <QPointer>
#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kavrel {
class BoardStore;
class Session;
}

namespace kavrel::smart_board {

class BoardCanvas;

struct BoardPick {
  QString sectionId;
  QString subjectId;
};

class SmartBoardScreen : public QWidget {
  Q_OBJECT
public:
  // Without a store, the application's smart board file.
  explicit SmartBoardScreen(BoardStore *store = nullptr, QWidget *parent = nullptr);
  ~SmartBoardScreen() override;

  BoardEditor &editor() { return editor_; }
  const BoardPick &pick() const { return pick_; }
  bool aiAvailable() const { return aiAvailable_; }
  bool isBusy() const { return busy_; }
  // Done once the stored board was read and the class list and AI gate have settled.
  bool isSettled() const { return restored_ && scopeDone_ && gateDone_; }

  // The actions of the second toolbar row.
  QCoro::Task<void> explain();
  QCoro::Task<void> makeNotes();
  QCoro::Task<void> saveToNotes();
  QCoro::Task<void> openNote();
  QCoro::Task<void> goLive();

  // The PNG data URL of the current page, or of the clip; throws the sentence to show.
  QString aiImage(std::optional<QRectF> clip);

protected:
  void closeEvent(QCloseEvent *) override;
  void showEvent(QShowEvent *) override;

private:
  QCoro::Task<void> runBusy(std::function<QCoro::Task<void>()> body);
  QCoro::Task<void> restoreBoard();
  QCoro::Task<void> loadScope();
  QCoro::Task<void> loadGate();
  QCoro::Task<void> writeText(Pt at);
  QCoro::Task<void> insertPicture(Pt at);
  QCoro::Task<void> saveNotes(QPointer<QWidget> sheet, Json notes, bool share);
  void wireCanvas();
  QWidget *buildPageBar();
  QWidget *buildToolbar();
  void redrawPages();
  void syncControls();
  void setBusy(bool on);
  void flush();
  Session *session() const;

  BoardEditor editor_;
  BoardStore *store_;
  BoardPick pick_;
  std::optional<attendance::TeacherSections> scope_;
  bool aiAvailable_ = false;
  bool busy_ = false;
  bool restored_ = false, scopeDone_ = false, gateDone_ = false;
  bool flushed_ = false;
  bool fitted_ = false;
  bool started_ = false;

  BoardCanvas *canvas_ = nullptr;
  QComboBox *classBox_ = nullptr;
  QLabel *classLoading_ = nullptr;
  QToolButton *prev_ = nullptr;
  QToolButton *next_ = nullptr;
  QHBoxLayout *chips_ = nullptr;
  QProgressBar *busyLine_ = nullptr;
  std::vector<QToolButton *> toolButtons_;
  std::vector<QToolButton *> swatches_;
  std::vector<QToolButton *> widthButtons_;
  QToolButton *fill_ = nullptr;
  QToolButton *delete_ = nullptr;
  QToolButton *undo_ = nullptr;
  QToolButton *redo_ = nullptr;
  std::vector<QPushButton *> actions_;
  QPushButton *explain_ = nullptr;
  QPushButton *notes_ = nullptr;
  int shownPages_ = -1;
  QString shownCurrent_;
};

} // namespace kavrel::smart_board
