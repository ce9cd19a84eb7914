// The second toolbar row of the smart board: AI help on a region or a page, saving the board
// as a PDF note, opening a note as pages and going live with the board.
#include "features/smart_board/smart_board_screen.h"

#include "core/api/ai_studio_ops.h"
#include "core/api/board_api.h"
#include "core/api/teacher_ops.h"
#include "core/session/session.h"
#include "features/board/board_pages.h"
#include "features/board/board_pdf.h"
#include "features/common/once_writes.h"
#include "features/common/snack.h"
#include "features/ai_studio/studio_kit.h"
#include "features/smart_board/board_sheets.h"
#include "platform/dialog_wait.h"
#include "platform/plugins.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

namespace kavrel::smart_board {

namespace {

// A sentence the board says instead of sending anything.
struct Refusal {
  QString text;
};

// Limit in bytes for the PNG itself, checked before base64 makes it a third longer.
constexpr qsizetype maxAiPng = 6291456;
// Limit for the length of the board's JSON text, pictures included.
constexpr qsizetype maxLiveBoard = 8388608;

// Missing and null values give empty text. A numeric id such as 42 becomes "42", so it can be
// passed on as text.
QString fieldText(const Json &row, const char *key) {
  if (!row.is_object() || !row.contains(key) || row[key].is_null()) return {};
  return row[key].is_string() ? QString::fromStdString(row[key].get<std::string>()) : QString::fromStdString(row[key].dump());
}

} // namespace

// An action of the second row: busy meanwhile (also after a failure), its refusal or failure
// said in a snack bar while the screen is open.
QCoro::Task<void> SmartBoardScreen::runBusy(std::function<QCoro::Task<void>()> body) {
  QPointer self(this);
  // Callers check busy_ before coming here; this function does not refuse a second action itself.
  setBusy(true);
  try {
    // The body is a parameter of this coroutine and so lives until it ends. That matters because a
    // coroutine lambda reads its captures from the lambda object, which must still exist after
    // each wait.
    auto running = body();
    co_await std::move(running);
  } catch (const Refusal &r) {
    if (self) showSnack(this, r.text);
  } catch (...) {
    if (self) showSnack(this, ai_studio::studioError(std::current_exception()));
  }
  if (self) setBusy(false);
}

// Gives the current page, or just the clip, as a data URL. It reports problems by throwing a
// Refusal, so it has to be called inside runBusy(), which turns that into a message.
QString SmartBoardScreen::aiImage(std::optional<QRectF> clip) {
  const auto png = board::rasterisePage(editor_.page(), &editor_.images, clip);
  if (!png) throw Refusal{u"This page is empty."_s};
  if (png->size() > maxAiPng)
    throw Refusal{u"That is too much board for the AI to read at once — try a smaller selection."_s};
  return u"data:image/png;base64,"_s + QString::fromLatin1(png->toBase64());
}

QCoro::Task<void> SmartBoardScreen::explain() {
  // A missing selection is answered before the session or busy state is looked at, so the hint
  // appears even while another action runs.
  const auto region = editor_.selectionRegion();
  if (!region) {
    showSnack(this, u"Select what to explain first: drag a box around it with the select tool."_s);
    co_return;
  }
  Session *s = session();
  if (!s || busy_) co_return;
  auto running = runBusy([=, this]() -> QCoro::Task<void> {
    QPointer self(this);
    const QString image = aiImage(region);
    BoardApi board(s->client);
    auto boardLookupCall = board.boardLookup(image);
    const Json reply = co_await std::move(boardLookupCall);
    if (!self) co_return;
    // The action waits for the sheet to close, so the toolbar stays busy for as long as the
    // explanation is open. The sheet deletes itself on closing and is not touched afterwards.
    auto *sheet = new ExplainSheet(this, reply);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto openAndWaitCall = openAndWait(sheet);
    co_await std::move(openAndWaitCall);
  });
  co_await std::move(running);
}

QCoro::Task<void> SmartBoardScreen::makeNotes() {
  if (editor_.page().isEmpty()) {
    showSnack(this, u"This page is empty."_s);
    co_return;
  }
  Session *s = session();
  if (!s || busy_) co_return;
  auto running = runBusy([=, this]() -> QCoro::Task<void> {
    QPointer self(this);
    // No clip means the whole current page is sent.
    const QString image = aiImage(std::nullopt);
    BoardApi board(s->client);
    auto boardNotesCall = board.boardNotes(image);
    const Json reply = co_await std::move(boardNotesCall);
    if (!self) co_return;
    // The class and subject are copied before the sheet opens, so the notes go to the class that
    // was picked when they were made, even if the pick changes later.
    const BoardPick pick = pick_;
    ApiClient *client = &s->client;
    QPointer<QWidget> owner(this);
    auto *sheet = new NotesSheet(this, reply, [owner, client, reply, pick](bool share) -> QCoro::Task<QString> {
      // The board may be gone by the time Save is pressed. Throwing lets the notes sheet handle it
      // like any other failed save: it stays open and shows an error.
      if (!owner) throw std::runtime_error("closed");
      // without a class there is nobody to share with: the notes stay the teacher's own
      const bool shared = share && !pick.sectionId.isEmpty();
      BoardApi writes(once(owner, *client));
      auto saveBoardNotesCall = writes.saveBoardNotes(reply, pick.sectionId, shared, pick.subjectId);
      co_await std::move(saveBoardNotesCall);
      // Sharing was ticked with no class picked: the notes are saved all the same, and the
      // sentence says why they were not shared.
      if (share && !shared) co_return u"Saved to My Notes. Choose a class to share notes with it."_s;
      co_return shared ? u"Saved to My Notes and shared with the class."_s : u"Saved to My Notes."_s;
    });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto openAndWaitCall = openAndWait(sheet);
    co_await std::move(openAndWaitCall);
  });
  co_await std::move(running);
}

QCoro::Task<void> SmartBoardScreen::saveToNotes() {
  // A class is required because the note's section_id is always sent; the subject is optional.
  if (pick_.sectionId.isEmpty()) {
    showSnack(this, u"Choose the class to keep it for."_s);
    co_return;
  }
  Session *s = session();
  if (!s || busy_) co_return;
  auto running = runBusy([=, this]() -> QCoro::Task<void> {
    QPointer self(this);
    std::vector<QByteArray> pngs;
    // Goes through the whole document, not just the page on screen. A page that yields no picture
    // is skipped, so a board of three pages with one blank puts two pictures in the PDF.
    for (const BoardPage &page : editor_.doc.pages) {
      editor_.images.prime(page);
      if (auto png = board::rasterisePage(page, &editor_.images)) pngs.push_back(std::move(*png));
    }
    // Reached when every page was blank; nothing has been sent at that point.
    if (pngs.empty()) throw Refusal{u"There is nothing on the board to save yet."_s};
    const QByteArray pdf = board::picturesPdf(pngs);
    const QString title = boardNoteTitle(QDate::currentDate());
    Json body = Json{{"section_id", pick_.sectionId.toStdString()}};
    // Without a subject the key is left out of the request instead of being sent empty.
    if (!pick_.subjectId.isEmpty()) body["subject_id"] = pick_.subjectId.toStdString();
    body["title"] = title.toStdString();
    body["category"] = "note";
    // The note starts hidden from students, which is what the closing message tells the teacher.
    body["visible_to_students"] = false;
    body["file_name"] = QString(title + u".pdf"_s).toStdString();
    body["file_type"] = "application/pdf";
    // The size of the PDF itself, not of the longer base64 text below.
    body["file_size"] = pdf.size();
    body["file_data"] = QString::fromLatin1(pdf.toBase64()).toStdString();
    AiStudioApi studio(once(this, s->client));
    auto createNoteCall = studio.createNote(std::move(body));
    co_await std::move(createNoteCall);
    if (self) showSnack(this, u"Saved to My Notes (not shared with the class yet)."_s);
  });
  co_await std::move(running);
}

// Works in two stages: the picker closes with a chosen row, and only then is that note's file
// fetched and turned into pages, as a busy action.
QCoro::Task<void> SmartBoardScreen::openNote() {
  Session *s = session();
  if (!s || busy_) co_return;
  QPointer self(this);
  ApiClient *client = &s->client;
  auto *picker = new FileListSheet(
      this, {.title = u"Open a note"_s,
             .emptyText = u"No notes yet that the board can open. Upload a PDF or a picture under My Notes."_s,
             .load = [client]() -> QCoro::Task<std::vector<Json>> {
               AiStudioApi studio(*client);
               auto reading = studio.myNotes();
               std::vector<Json> rows = co_await std::move(reading);
               std::vector<Json> kept;
               // Notes the board cannot open are dropped here, so a teacher who has only such
               // notes sees the empty sentence and not an error.
               for (Json &r : rows)
                 if (boardOpenable(r)) kept.push_back(std::move(r));
               co_return kept;
             },
             .failureFallback = u"Your notes could not be loaded."_s,
             .retry = true,
             .untitled = u"Note"_s});
  picker->setAttribute(Qt::WA_DeleteOnClose);
  // The picker deletes itself on closing, so its choice is copied out while the accepted signal is
  // handled. The shared pointer keeps the copy available to both the handler and this coroutine.
  auto chosen = std::make_shared<Json>();
  connect(picker, &QDialog::accepted, this, [chosen, picker] { *chosen = picker->chosen(); });
  auto openAndWaitCall = openAndWait(picker);
  co_await std::move(openAndWaitCall);
  const Json row = *chosen;
  // Closing the picker without a choice leaves the value null, which is not an object, so nothing
  // more happens.
  if (!self || !row.is_object()) co_return;
  auto running = runBusy([=, this]() -> QCoro::Task<void> {
    QPointer self(this);
    TeacherApi teacher(*client);
    auto courseMaterialFileCall = teacher.courseMaterialFile(fieldText(row, "id"));
    const Json file = co_await std::move(courseMaterialFileCall);
    if (!self) co_return;
    const QString data = fieldText(file, "file_data");
    // The field can hold a web address instead of the file's content; decoding that as base64
    // would give meaningless bytes.
    if (data.startsWith(u"http")) throw Refusal{u"This note is stored as a link, which the board cannot open yet."_s};
    const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
    // The name for the pages is the file name without its extension, then the row's title, then
    // "Note", whichever is first not empty.
    QString stem = stripExtension(fieldText(file, "file_name"));
    if (stem.isEmpty()) stem = fieldText(row, "title");
    if (stem.isEmpty()) stem = u"Note"_s;
    const QString type = fieldText(file, "file_type");
    // a picture type gives one page; anything else is read as a PDF
    std::vector<BoardPage> pages = board::filePages(bytes, type.startsWith(u"image/") ? type : u"application/pdf"_s, stem);
    if (pages.empty()) throw Refusal{u"Nothing in that note could be opened on the board."_s};
    // Counted before the move below, after which the vector can no longer be relied on for its
    // size.
    const size_t n = pages.size();
    editor_.appendPages(std::move(pages));
    showSnack(this, n == 1 ? u"Opened on a new page."_s : u"Opened %1 pages."_s.arg(n));
  });
  co_await std::move(running);
}

QCoro::Task<void> SmartBoardScreen::goLive() {
  if (pick_.sectionId.isEmpty()) {
    showSnack(this, u"Choose the class to teach."_s);
    co_return;
  }
  // A copy, so the board that is handed over is the one whose size was checked, even if the
  // teacher goes on drawing during the requests.
  const BoardDoc doc = editor_.doc;
  // Checked before anything is sent, so a board that is too large does not leave a class live
  // without it.
  if (qsizetype(doc.toJson().dump().size()) > maxLiveBoard) {
    showSnack(this, u"This board is too large to take live — remove some pictures."_s);
    co_return;
  }
  Session *s = session();
  if (!s || busy_) co_return;
  auto running = runBusy([=, this]() -> QCoro::Task<void> {
    QPointer self(this);
    BoardApi writes(once(this, s->client));
    // The class has to go live first, because handing over the board needs the id in this reply.
    // If this call fails, runBusy() shows the error and no board is sent.
    auto goLiveCall = writes.goLive(pick_.sectionId, pick_.subjectId);
    const Json live = co_await std::move(goLiveCall);
    const QString id = fieldText(live, "id");
    bool handed = true;
    // By now the class is live, so a failure here must not look like a failure to go live. It is
    // caught on the spot and only changes the closing message.
    try {
      BoardApi put(s->client);
      auto putClassBoardCall = put.putClassBoard(id, doc);
      co_await std::move(putClassBoardCall);
    } catch (...) {
      handed = false;
    }
    if (self)
      showSnack(this, handed ? u"The class is live. Join it from Online Class on this device or the portal."_s
                             : u"The class is live, but the board could not be handed to it. Join it from Online Class."_s);
  });
  co_await std::move(running);
}

} // namespace kavrel::smart_board
