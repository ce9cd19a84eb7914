/*
 * Sends board pictures to the AI for lookup or notes, saves the notes to a class, and starts an
 * online class whose board can then be replaced. The steps share no state here: the caller carries
 * the notes from boardNotes to saveBoardNotes and supplies the class id that putClassBoard needs.
 */
#include "core/api/board_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

QCoro::Task<Json> BoardApi::boardAiConfig() { co_return asMap(co_await client_.get(u"/api/ai/board/config"_s)); }

QCoro::Task<Json> BoardApi::boardLookup(QString image) {
  Json body = Json{{"image", ss(image)}};
  co_return asMap(co_await client_.post(u"/api/ai/board/lookup"_s, std::move(body)));
}

QCoro::Task<Json> BoardApi::boardNotes(QString image) {
  Json body = Json{{"image", ss(image)}};
  co_return asMap(co_await client_.post(u"/api/ai/board/notes"_s, std::move(body)));
}

QCoro::Task<Json> BoardApi::saveBoardNotes(Json notes, QString classId, bool share, QString subjectId) {
  Json body = {{"class_id", ss(classId)}};
  // An empty subject is left out of the body, not sent as an empty string.
  if (!subjectId.isEmpty()) body["subject_id"] = ss(subjectId);
  body["notes"] = std::move(notes);
  body["share"] = share;
  co_return asMap(co_await client_.post(u"/api/ai/board/notes/save"_s, body));
}

QCoro::Task<Json> BoardApi::goLive(QString sectionId, QString subjectId) {
  Json body = {{"section_id", ss(sectionId)}};
  if (!subjectId.isEmpty()) body["subject_id"] = ss(subjectId);
  // Sent on every call, so going live this way asks for no recording.
  body["record"] = false;
  co_return asMap(co_await client_.post(u"/api/erp/online-classes/go-live"_s, body));
}

QCoro::Task<Json> BoardApi::putClassBoard(QString onlineClassId, BoardDoc board) {
  co_return co_await client_.put(u"/api/erp/online-classes/"_s + idPart(onlineClassId) + u"/board"_s,
                                 board.toJson());
}

} // namespace kavrel
