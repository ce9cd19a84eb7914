#pragma once
// The smart board's AI help under /api/ai/board and taking a board live as an online class.
#include "core/net/api_client.h"
#include "core/content/board_doc.h"

namespace kavrel {

class BoardApi {
public:
  explicit BoardApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> boardAiConfig();
  // `image`: a PNG as a data URL ("data:image/png;base64," and the base64 text).
  QCoro::Task<Json> boardLookup(QString image);
  QCoro::Task<Json> boardNotes(QString image);
  QCoro::Task<Json> saveBoardNotes(Json notes, QString classId, bool share, QString subjectId);
  QCoro::Task<Json> goLive(QString sectionId, QString subjectId);
  QCoro::Task<Json> putClassBoard(QString onlineClassId, BoardDoc board);

private:
  ApiClient &client_;
};

} // namespace kavrel
