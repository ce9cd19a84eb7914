#pragma once
// A holder on a fake school service for the form callbacks: replies by method and path (the
// query ignored), every request kept as "METHOD path?query" with its body.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include "core/session/app_config.h"
#include "support/qstring_print.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>


namespace kavrel::test {

class OpsFormsTest : public ::testing::Test {
protected:
  OpsFormsTest() {
    ErpApi::clearCache();
    fake->handler = [this](const HttpRequest &r) {
      const QString key = QString::fromLatin1(r.method) + u' ' + r.url.path();
      auto it = replies.find(key);
      if (it == replies.end()) return Scripted{r.method == "GET" ? 404 : 200, r.method == "GET" ? R"({"detail":"Not here"})" : "{}"};
      return Scripted{it->second.first, QByteArray::fromStdString(it->second.second.dump())};
    };
  }
  ~OpsFormsTest() override { ErpApi::clearCache(); }

  void answer(const char *method, const char *path, const Json &body, int status = 200) {
    replies[QString::fromLatin1(method) + u' ' + QString::fromUtf8(path)] = {status, body};
  }

  // The requests sent, as "METHOD path?query", leaving out those whose method is `skip`.
  QStringList sent(const QByteArray &skip = {}) const {
    QStringList out;
    for (const HttpRequest &r : fake->requests)
      if (r.method != skip) out << QString::fromLatin1(r.method) + u' ' + wire(r);
    return out;
  }
  // The bodies of the requests with this method, in order.
  std::vector<Json> bodies(const QByteArray &method) const {
    std::vector<Json> out;
    for (const HttpRequest &r : fake->requests)
      if (r.method == method) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
  static QString wire(const HttpRequest &r) {
    const QString url = QString::fromLatin1(r.url.toEncoded());
    const QString base = AppConfig::apiBase();
    return url.startsWith(base) ? url.mid(base.size()) : url;
  }

  // The sentence a callback raised, or the ApiError's message prefixed "api:", or "" for success.
  template <typename T> QString outcome(QCoro::Task<T> task) { return run(caught(std::move(task))); }
  template <typename T> static QCoro::Task<QString> caught(QCoro::Task<T> task) {
    try {
      co_await std::move(task);
    } catch (const FormProblem &p) {
      co_return p.message;
    } catch (const ApiError &e) {
      co_return u"api:"_s + e.message;
    }
    co_return QString();
  }

  std::map<QString, std::pair<int, Json>> replies;
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
};

inline Json j(const char *text) { return Json::parse(text); }

} // namespace kavrel::test
