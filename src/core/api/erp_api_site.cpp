// The school website, review of teacher feedback and the student data migration batches.
#include "core/api/erp_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;
using namespace std::chrono_literals;

namespace {
// Gives the path of one batch without a trailing slash, so callers add "/file", "/rows" or '/' and
// a step themselves. The id goes through idPart here, so callers pass it raw.
QString batchPath(const QString &batchId) { return u"/api/erp/migration/batches/"_s + idPart(batchId); }
} // namespace

QCoro::Task<Json> ErpApi::siteSettings() { return map(u"/api/erp/site/settings"_s); }
QCoro::Task<Json> ErpApi::updateSiteSettings(Json body) {
  return client_.put(u"/api/erp/site/settings"_s, body);
}
QCoro::Task<ErpApi::List> ErpApi::sitePages() { return list(u"/api/erp/site/pages"_s); }

QCoro::Task<Json> ErpApi::createSitePage(Json body) {
  return mapOf(client_.post(u"/api/erp/site/pages"_s, body));
}

// The id and body are taken by value and stay in the coroutine's frame until the PATCH has
// finished, so the caller's own copies may go away meanwhile.
QCoro::Task<Json> ErpApi::updateSitePage(QString pageId, Json body) {
  co_return co_await client_.patch(u"/api/erp/site/pages/"_s + idPart(pageId), body);
}

QCoro::Task<Json> ErpApi::deleteSitePage(QString pageId) {
  co_return co_await client_.del(u"/api/erp/site/pages/"_s + idPart(pageId));
}
QCoro::Task<ErpApi::List> ErpApi::siteTemplates() { return list(u"/api/erp/site/templates"_s); }
QCoro::Task<Json> ErpApi::publishSite() { return client_.post(u"/api/erp/site/publish"_s); }

QCoro::Task<Json> ErpApi::sitePreviewToken() { return mapOf(client_.post(u"/api/erp/site/preview-token"_s)); }

// Sends only the new status. The path is under /api/comm, unlike the /api/erp paths around it.
QCoro::Task<Json> ErpApi::reviewTeacherFeedback(QString feedbackId, QString status) {
  const Json body{{"status", ss(status)}};
  co_return co_await client_.patch(u"/api/comm/teacher-feedback/"_s + idPart(feedbackId), body);
}

// ---- student data migration -----------------------------------------------------------

QCoro::Task<Json> ErpApi::migrationSummary() { return map(u"/api/erp/migration/summary"_s); }
QCoro::Task<ErpApi::List> ErpApi::migrationBatches() { return allPages(u"/api/erp/migration/batches"_s); }

QCoro::Task<Json> ErpApi::createMigrationBatch(QString sourceSystem, QString fileName) {
  return mapOf(client_.post(u"/api/erp/migration/batches"_s,
                            Json{{"source_system", ss(sourceSystem)}, {"file_name", ss(fileName)}}));
}

// The data must already be base64 text, since nothing here encodes it. The content type is sent as
// an explicit JSON null, so the request names no type for the file.
QCoro::Task<Json> ErpApi::keepMigrationFile(QString batchId, QString base64Data, QString fileName) {
  const Json body{{"file_name", ss(fileName)}, {"content_type", nullptr}, {"data", ss(base64Data)}};
  co_return co_await mapOf(client_.put(batchPath(batchId) + u"/file"_s, body));
}

// The rows travel under a "rows" key, not as the bare body, so callers pass the plain rows without
// wrapping them.
QCoro::Task<Json> ErpApi::uploadMigrationRows(QString batchId, Json rows) {
  const Json body{{"rows", rows}};
  co_return co_await mapOf(client_.post(batchPath(batchId) + u"/rows"_s, body));
}

QCoro::Task<ErpApi::List> ErpApi::migrationRows(QString batchId) {
  co_return co_await allPages(batchPath(batchId) + u"/rows"_s);
}

QCoro::Task<Json> ErpApi::fixMigrationRow(QString batchId, QString rowId, Json raw) {
  const Json body{{"raw", raw}};
  co_return co_await mapOf(client_.patch(batchPath(batchId) + u"/rows/"_s + idPart(rowId), body));
}

// The step becomes the last part of the path: a step of "check" posts to the batch path plus
// "/check". The body is an empty object because the path says everything.
QCoro::Task<Json> ErpApi::migrationStep(QString batchId, QString step) {
  co_return co_await mapOf(client_.post(batchPath(batchId) + u'/' + idPart(step), Json::object()));
}

QCoro::Task<ErpApi::List> ErpApi::migrationActivity(QString batchId) {
  co_return co_await list(batchPath(batchId) + u"/activity"_s);
}

QCoro::Task<Json> ErpApi::migrationBatchImpact(QString batchId) {
  co_return co_await map(batchPath(batchId) + u"/impact"_s);
}

// Only the source system is sent; the file name given at creation is not part of this request.
QCoro::Task<Json> ErpApi::renameMigrationBatch(QString batchId, QString sourceSystem) {
  const Json body{{"source_system", ss(sourceSystem)}};
  co_return co_await mapOf(client_.patch(batchPath(batchId), body));
}

QCoro::Task<Json> ErpApi::deleteMigrationBatch(QString batchId) { co_return co_await client_.del(batchPath(batchId)); }

// Reads back as raw bytes from the same path to which keepMigrationFile puts base64 inside JSON.
// It is the one request here that passes a duration, 60 seconds.
QCoro::Task<QByteArray> ErpApi::migrationFile(QString batchId) {
  co_return co_await client_.getBytes(batchPath(batchId) + u"/file"_s, 60s);
}

} // namespace kavrel
