/*
 * Checks which addresses may be offered as links and which may supply pictures. The same table of
 * links is put through the plain rule and then through the meeting rule for a row, so the two
 * cannot drift apart unnoticed. Pictures follow a narrower rule, tested against the configured
 * service address.
 */
#include "core/net/web_link.h"
#include "core/forms/health_form_rules.h"
#include "core/session/app_config.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

// One rule decides whether a link from the service is offered at all.
TEST(WebLink, OnlyWebAddressesAreLinks) {
  // Each pair holds a link and whether it counts as one. Case and outer spaces make no difference,
  // but a web scheme without a host is refused.
  const std::vector<std::pair<QString, bool>> links{
      {u"https://meet.example/x"_s, true},
      {u"HTTP://meet.example"_s, true},
      {u"  https://meet.example/room?id=1  "_s, true},
      {u"meet.example/room"_s, true}, // a bare host is read as https
      {u"/rooms/7"_s, true},          // on the service
      {u"javascript:alert(1)"_s, false},
      {u"JavaScript:alert(document.cookie)"_s, false},
      {u"file:///etc/passwd"_s, false},
      {u"file://server/share/a.exe"_s, false},
      {u"mailto:head@school.example"_s, false},
      {u"tel:+919876543210"_s, false},
      {u"data:text/html,<script>x</script>"_s, false},
      {u"smb://host/share"_s, false},
      {u"vbscript:msgbox"_s, false},
      {u"https://"_s, false},
      {u"http:///path"_s, false},
      {u""_s, false},
  };
  for (const auto &[link, web] : links) EXPECT_EQ(isWebLink(link), web) << link.toStdString();

  for (const auto &[link, web] : links) {
    // The status stays the same for the whole table, so the link alone decides; the cancelled row
    // below shows the status overruling a good link.
    const Json row{{"meeting_url", link.toStdString()}, {"status", "scheduled"}};
    EXPECT_EQ(forms::hasMeetingLink(row), web) << link.toStdString();
  }
  EXPECT_FALSE(forms::hasMeetingLink(Json{{"meeting_url", "https://meet.example"}, {"status", "cancelled"}}));
}

TEST(WebLink, PicturesComeFromTheServiceOrHttps) {
  const QUrl service(AppConfig::apiBase());
  EXPECT_TRUE(isServiceOrHttps(QUrl(AppConfig::apiBase() + u"/media/a.png"_s)));
  EXPECT_TRUE(isServiceOrHttps(QUrl(u"https://cdn.example/a.png"_s)));
  QUrl otherPort = service;
  otherPort.setScheme(u"http"_s);
  // Keeps the service's host but always changes its port: a service on 9 gets 10, any other gets
  // 9. Sharing the host is therefore not enough over plain http.
  otherPort.setPort(service.port(80) == 9 ? 10 : 9);
  for (const QUrl &url : {otherPort, QUrl(u"http://cdn.example/a.png"_s), QUrl(u"file:///etc/passwd"_s),
                          QUrl(u"ftp://cdn.example/a.png"_s), QUrl(u"javascript:alert(1)"_s), QUrl()})
    EXPECT_FALSE(isServiceOrHttps(url)) << url.toString().toStdString();
}
