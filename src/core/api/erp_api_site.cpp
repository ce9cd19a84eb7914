// The school website, review of teacher feedback and the student data migration batches.
#include "core/api/erp_api.h"

#include "core/api/erp_shapes.h"

namespace kavrel {

using namespace erp;
using namespace std::chrono_literals;

namespace {
QString batchPath(const QString &batchId) { return u"/api/erp/migration/batches/"_s + enc(batchId); }
} // namespace

QCoro::Task<Json> ErpApi::siteSettings() { return map(u"/api/erp/site/settings"_s); }
QCoro::Task<Json> ErpApi::updateSiteSettings(Json body) {
  return client_.put(u"/api/erp/site/settings"_s, body);
}
QCoro::Task<ErpApi::List> ErpApi::sitePages() { return list(u"/api/erp/site/pages"_s); }

QCoro::Task<Json> ErpApi::createSitePage(Json body) {
  return mapOf(client_.post(u"/api/erp/site/pages"_s, body));
}

QCoro::Task<Json> ErpApi::updateSitePage(QString pageId, Json body) {
  return client_.patch(u"/api/erp/site/pages/"_s + enc(pageId), body);
}

QCoro::Task<Json> ErpApi::deleteSitePage(QString pageId) {
  return client_.del(u"/api/erp/site/pages/"_s + enc(pageId));
}
QCoro::Task<ErpApi::List> ErpApi::siteTemplates() { return list(u"/api/erp/site/templates"_s); }
QCoro::Task<Json> ErpApi::publishSite() { return client_.post(u"/api/erp/site/publish"_s); }

QCoro::Task<Json> ErpApi::sitePreviewToken() { return mapOf(client_.post(u"/api/erp/site/preview-token"_s)); }

QCoro::Task<Json> ErpApi::reviewTeacherFeedback(QString feedbackId, QString status) {
  return client_.patch(u"/api/comm/teacher-feedback/"_s + enc(feedbackId), Json{{"status", ss(status)}});
}

// ---- student data migration -----------------------------------------------------------

QCoro::Task<Json> ErpApi::migrationSummary() { return map(u"/api/erp/migration/summary"_s); }
QCoro::Task<ErpApi::List> ErpApi::migrationBatches() { return allPages(u"/api/erp/migration/batches"_s); }

QCoro::Task<Json> ErpApi::createMigrationBatch(QString sourceSystem, QString fileName) {
  return mapOf(client_.post(u"/api/erp/migration/batches"_s,
                            Json{{"source_system", ss(sourceSystem)}, {"file_name", ss(fileName)}}));
}

QCoro::Task<Json> ErpApi::keepMigrationFile(QString batchId, QString base64Data, QString fileName) {
  const Json body{{"file_name", ss(fileName)}, {"content_type", nullptr}, {"data", ss(base64Data)}};
  return mapOf(client_.put(batchPath(batchId) + u"/file"_s, body));
}

QCoro::Task<Json> ErpApi::uploadMigrationRows(QString batchId, Json rows) {
  return mapOf(client_.post(batchPath(batchId) + u"/rows"_s, Json{{"rows", rows}}));
}

QCoro::Task<ErpApi::List> ErpApi::migrationRows(QString batchId) {
  return allPages(batchPath(batchId) + u"/rows"_s);
}

QCoro::Task<Json> ErpApi::fixMigrationRow(QString batchId, QString rowId, Json raw) {
  return mapOf(client_.patch(batchPath(batchId) + u"/rows/"_s + enc(rowId), Json{{"raw", raw}}));
}

QCoro::Task<Json> ErpApi::migrationStep(QString batchId, QString step) {
  return mapOf(client_.post(batchPath(batchId) + u'/' + enc(step), Json::object()));
}

QCoro::Task<ErpApi::List> ErpApi::migrationActivity(QString batchId) {
  return list(batchPath(batchId) + u"/activity"_s);
}

QCoro::Task<Json> ErpApi::migrationBatchImpact(QString batchId) {
  return map(batchPath(batchId) + u"/impact"_s);
}

QCoro::Task<Json> ErpApi::renameMigrationBatch(QString batchId, QString sourceSystem) {
  return mapOf(client_.patch(batchPath(batchId), Json{{"source_system", ss(sourceSystem)}}));
}

QCoro::Task<Json> ErpApi::deleteMigrationBatch(QString batchId) { return client_.del(batchPath(batchId)); }

QCoro::Task<QByteArray> ErpApi::migrationFile(QString batchId) {
  return client_.getBytes(batchPath(batchId) + u"/file"_s, 60s);
}

} // namespace kavrel
