#pragma once
// The AI teacher: a whiteboard on which a lesson is written step by step while it is narrated.
// The learner types or says a question, or marks a region of an opened page and asks about it;
// the lesson streams in, is laid out in a column on the current page and played, the view
// following the writing. The board is kept in its own file on this device.
#include "core/content/board_doc.h"
#include "core/content/lesson_layout.h"
#include "core/content/lesson_script.h"
#include "features/board/board_painter.h"
#include "features/smart_board/board_sheets.h"
#include "features/smart_board/lesson_player.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QFrame;

namespace kavrel {
class BoardStore;
class KvChip;
class Session;
}

namespace kavrel::smart_board {

class BoardCanvas;

enum class TeacherHand { move, ask, pen };

struct AiTeacherOptions {
  BoardStore *store = nullptr;     // the AI teacher's file when none
  LessonPlayer::Sleep sleep = {}; // a real timer when none
};

class AiTeacherScreen : public QWidget {
  Q_OBJECT
public:
  explicit AiTeacherScreen(std::optional<QString> topic = std::nullopt, AiTeacherOptions options = {},
                           QWidget *parent = nullptr);
  ~AiTeacherScreen() override;

  // Asks the question (the field's text when none).
  QCoro::Task<void> ask(std::optional<QString> text = std::nullopt);
  void newBoardNow();
  QCoro::Task<void> savePdf();
  void setHand(TeacherHand hand);
  void showPage(int step);
  void fitPage();

  const BoardDoc &doc() const { return doc_; }
  BoardDoc &doc() { return doc_; }
  const BoardView &view() const { return view_; }
  const std::optional<QRectF> &region() const { return region_; }
  void setRegion(std::optional<QRectF> r);
  bool isBusy() const { return busy_; }
  bool isPlaying() const { return player_ != nullptr; }
  bool configLoaded() const { return configLoaded_; }
  bool available() const { return available_; }
  const std::optional<QString> &error() const { return error_; }
  LessonLayout *layout() const { return layout_.get(); }
  LessonPlayer *player() const { return player_; }
  int step() const { return step_; }
  // When the user last moved the board; following waits 4 s after it.
  void touchedAt(qint64 msecs) { lastTouch_ = msecs; }

protected:
  void closeEvent(QCloseEvent *) override;
  void showEvent(QShowEvent *) override;

private:
  QCoro::Task<void> restore();
  QCoro::Task<void> loadConfig();
  void placeLayout(std::optional<QRectF> region);
  QCoro::Task<void> play(std::shared_ptr<LessonScript> script);
  QCoro::Task<void> draw(LessonDrawn item, std::function<bool()> stopped);
  QCoro::Task<void> fillPicture(QString pageId, Json placeholder, QString prompt);
  void follow(const Box &box);
  void keep();
  QCoro::Task<void> newBoard();
  QCoro::Task<void> openPage();
  QCoro::Task<void> openMine();
  QCoro::Task<void> openSchool();
  struct OpenedFile {
    QByteArray bytes;
    QString name;
    QString type;
  };
  QCoro::Task<void> openChosen(FileListArgs args, std::function<QCoro::Task<std::optional<OpenedFile>>(Json row)> read,
                               QString failure);
  QCoro::Task<void> openPhoto();
  QCoro::Task<void> openBytes(QByteArray bytes, QString name, QString type, QString fileName, bool offerUpload);
  QCoro::Task<void> upload(QByteArray bytes, QString name);
  QCoro::Task<void> listen();
  void onStart(QPointF focal, int pointers);
  void onMove(QPointF focal, QPointF delta, double scale, int pointers);
  void onEnd();
  void stopPlayer();
  void refresh();
  QWidget *buildBoardArea();
  QWidget *buildTools();
  QWidget *buildQuestionBar();
  QString languageLabel() const;
  Session *session() const;

  std::optional<QString> topic_;
  BoardStore *store_;
  LessonPlayer::Sleep sleep_;
  BoardDoc doc_ = BoardDoc::empty();
  board::BoardImages images_;
  BoardView view_;
  QSizeF boardSize_;
  qint64 lastTouch_ = 0;
  TeacherHand hand_ = TeacherHand::move;
  std::vector<Pt> stroke_;
  std::optional<Pt> askStart_;
  std::optional<QRectF> region_;
  std::optional<Json> liveElement_;
  double lastScale_ = 1;
  bool configLoaded_ = false, available_ = false, voice_ = false;
  std::vector<Json> languages_;
  QString language_ = u"en"_s;
  std::optional<QString> conversationId_;
  std::shared_ptr<LessonLayout> layout_;
  std::optional<QString> layoutPage_;
  LessonPlayer *player_ = nullptr;
  std::shared_ptr<LessonScript> lesson_;
  int step_ = -1;
  bool busy_ = false;
  QString busyText_ = u"Preparing your lesson…"_s;
  bool waiting_ = false;
  std::optional<QString> error_;
  bool listening_ = false;
  bool flushed_ = false;
  bool started_ = false;

  BoardCanvas *canvas_ = nullptr;
  QLabel *blank_ = nullptr;
  KvChip *busyPill_ = nullptr;
  QFrame *caption_ = nullptr;
  QLabel *captionHeading_ = nullptr;
  QLabel *captionText_ = nullptr;
  QToolButton *sayAgain_ = nullptr;
  QToolButton *pause_ = nullptr;
  QToolButton *stop_ = nullptr;
  QToolButton *closeCaption_ = nullptr;
  QWidget *pageNav_ = nullptr;
  QToolButton *prevPage_ = nullptr;
  QToolButton *nextPage_ = nullptr;
  QLabel *pageLabel_ = nullptr;
  QPushButton *openPage_ = nullptr;
  std::vector<QPushButton *> hands_;
  QWidget *regionChip_ = nullptr;
  QPlainTextEdit *field_ = nullptr;
  QToolButton *mic_ = nullptr;
  QPushButton *send_ = nullptr;
  QToolButton *languageButton_ = nullptr;
};

} // namespace kavrel::smart_board
