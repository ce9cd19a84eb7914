/*
 * Runs form submits against a fake transport and reads back what they sent. A test scripts replies
 * by method and path, submits values through the form registered for an href, and then inspects
 * the recorded requests as a trail or as bodies. The lookup caches are shared across the process,
 * so they are emptied around each test.
 */
#pragma once
// A facade holder on a scripted transport, with short helpers for the requests sent.
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/forms/entity_form.h"
#include "core/records/options.h"
#include "support/fake_transport.h"
#include "support/run_task.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>


namespace kavrel::forms_test {

using namespace kavrel::test;

struct Sent {
  QByteArray method;
  QString path;
  Json body;
};

struct FormsFixture : ::testing::Test {
  // The order of these three members matters: members are built in the order declared, and the
  // client needs the transport as the api needs the client.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};

  void SetUp() override {
    // Cleared before the test and again after it, so names and ids from one scripted school can't
    // answer a lookup in another test, whichever fixture that uses.
    Options::instance().clear();
    ErpApi::clearCache();
  }
  void TearDown() override {
    Options::instance().clear();
    ErpApi::clearCache();
  }

  void get(const QString &path, const Json &reply) { fake->reply("GET", path, 200, reply); }
  void on(const QByteArray &method, const QString &path, const Json &reply, int status = 200) {
    fake->reply(method, path, status, reply);
  }
  std::vector<Sent> sent() const {
    std::vector<Sent> out;
    for (const auto &r : fake->requests)
      out.push_back({r.method, FakeTransport::pathOf(r), FakeTransport::bodyOf(r)});
    return out;
  }
  // "METHOD path" of every request, in order.
  QStringList trail() const {
    QStringList out;
    for (const auto &s : sent())
      out << QString::fromLatin1(s.method) + u' ' + s.path;
    return out;
  }
  std::vector<Json> bodies(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    // Both method and path must match, and the order of sending is kept, so back() gives the
    // latest body.
    for (const auto &s : sent())
      if (s.method == method && s.path == path) out.push_back(s.body);
    return out;
  }

  QString submit(const QString &href, const Json &values) {
    const EntityForm *form = entityFormFor(href);
    EXPECT_NE(form, nullptr) << href.toStdString();
    return run(form->submit(api, values));
  }
  // The sentence a submit raises, or "" when it succeeds.
  QString problemOf(const QString &href, const Json &values) {
    // Just FormProblem is turned into text; an ApiError passes through and fails the test instead
    // of looking like a form's own sentence.
    try {
      submit(href, values);
    } catch (const FormProblem &p) {
      return p.message;
    }
    return QString();
  }
};

// Class 5 (sections A, B) and class 6 (section A).
inline void scriptSchool(FormsFixture &f) {
  // Both classes have a section A, so a section must be found within its class: Class 5 with B is
  // s5b, while A alone could be s5a or s6a.
  f.get(u"/api/erp/classes?limit=100"_s,
        Json{{"items", Json::array({Json{{"id", 5}, {"name", "Class 5"}, {"level", 5}},
                                    Json{{"id", 6}, {"name", "Class 6"}, {"level", 6}}})}});
  f.get(u"/api/erp/sections?limit=100&offset=0"_s,
        Json{{"items", Json::array({Json{{"id", "s5a"}, {"name", "A"}, {"class_id", 5}},
                                    Json{{"id", "s5b"}, {"name", "B"}, {"class_id", 5}},
                                    Json{{"id", "s6a"}, {"name", "A"}, {"class_id", 6}}})}});
}

} // namespace kavrel::forms_test
