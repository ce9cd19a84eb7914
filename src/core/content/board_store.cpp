#include "core/content/board_store.h"

#include "core/files/file_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace kavrel {

namespace {

class QtTimer final : public BoardStore::Timer {
public:
  QtTimer() { timer_.setSingleShot(true); }
  void start(std::chrono::milliseconds after, std::function<void()> run) override {
    timer_.disconnect();
    QObject::connect(&timer_, &QTimer::timeout, std::move(run));
    timer_.start(after);
  }
  void stop() override { timer_.stop(); }

private:
  QTimer timer_;
};

std::optional<QString> supportFolder() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (dir.isEmpty()) return std::nullopt;
  return dir;
}

// Pages carry their pictures as data URLs; a file far beyond that is not a board.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

} // namespace

BoardStore::BoardStore(QString fileName, Folder folder, std::unique_ptr<Timer> timer)
    : fileName_(std::move(fileName)), folder_(folder ? std::move(folder) : Folder(supportFolder)),
      timer_(timer ? std::move(timer) : std::make_unique<QtTimer>()) {
  hookQuit();
}

// A board closed just before quitting is written before the event loop goes away. A store made
// before the application hooks itself on its first write.
void BoardStore::hookQuit() {
  if (quitHooked_) return;
  if (auto *app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushNow(); });
    quitHooked_ = true;
  }
}

BoardStore::~BoardStore() { flushNow(); }

std::optional<QString> BoardStore::path() {
  if (path_) return path_;
  const std::optional<QString> dir = folder_();
  if (!dir || dir->isEmpty()) return std::nullopt; // asked again next time
  path_ = *dir + u'/' + fileName_;
  return path_;
}

QCoro::Task<Json> BoardStore::read() {
  // a value still waiting for its write is newer than the file; a copy, as QCoro moves from
  // the expression of co_return
  if (pending_) co_return Json(*pending_);
  const std::optional<QString> file = path();
  if (!file) co_return Json();
  QFile f(*file);
  if (!f.exists() || f.size() > kMaxFileBytes || !f.open(QIODevice::ReadOnly)) co_return Json();
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) co_return Json();
  co_return tryParseJson(bytes.constData(), bytes.constData() + bytes.size()).value_or(Json());
}

void BoardStore::write(Json value) {
  hookQuit();
  pending_ = std::move(value);
  timer_->stop();
  timer_->start(debounce, [this] { flushNow(); });
}

bool BoardStore::flushNow() {
  std::optional<Json> value = std::exchange(pending_, std::nullopt);
  timer_->stop();
  if (!value) return true;
  const std::optional<QString> file = path();
  if (!file) return false;
  try {
    // a broken character in some text must not cost the whole board
    const std::string text = value->dump(-1, ' ', false, Json::error_handler_t::replace);
    // through a temporary file: a failed or cut-off write leaves the previous board whole
    const QFileInfo info(*file);
    // one person's board: for this account only
    savePrivately(info.absolutePath(), info.fileName(), QByteArray::fromStdString(text));
    return true;
  } catch (const std::exception &) {
    return false; // the value is dropped, as any failed write of the board
  }
}

void BoardStore::clear() {
  pending_.reset();
  timer_->stop();
  if (const std::optional<QString> file = path()) QFile::remove(*file);
}

QCoro::Task<void> BoardStore::flush() {
  flushNow();
  co_return;
}

BoardStore &boardStore() {
  static BoardStore *store = new BoardStore(u"smart-board.json"_s);
  return *store;
}

BoardStore &aiTeacherBoardStore() {
  static BoardStore *store = new BoardStore(u"ai-teacher-board.json"_s);
  return *store;
}

} // namespace kavrel
