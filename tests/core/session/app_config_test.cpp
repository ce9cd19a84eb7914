/*
 * Checks how AppConfig maps a role to its portal and storage prefix, and how it judges addresses
 * by their origin: scheme, host and port.
 */
#include "core/session/app_config.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

TEST(AppConfig, PortalsAndPrefixesByRole) {
  EXPECT_EQ(AppConfig::storagePrefix(u"hr"_s), u"kavrel.teacher"_s);
  EXPECT_EQ(AppConfig::storagePrefix(u"accountant"_s), u"kavrel.principal"_s);
  EXPECT_EQ(AppConfig::storagePrefix(u"superadmin"_s), u"kavrel.admin"_s);
  EXPECT_TRUE(AppConfig::portalFor(u"accountant"_s).endsWith(u"/app"_s));
  EXPECT_TRUE(AppConfig::portalFor(u"staff"_s).endsWith(u"/staff"_s));
  EXPECT_TRUE(AppConfig::portalFor(u"superadmin"_s).endsWith(u"/super-admin"_s));
  EXPECT_EQ(AppConfig::privacyUrl(), AppConfig::siteBase() + u"/privacy"_s);
  EXPECT_EQ(AppConfig::dataDeletionUrl(), AppConfig::siteBase() + u"/data-deletion"_s);
}

TEST(AppConfig, TrustedPortalOrigins) {
  const QString page = AppConfig::portalFor(u"parent"_s) + u"/fees?child=3"_s;
  EXPECT_TRUE(AppConfig::isTrustedPortalUrl(page));
  const QUrl base(AppConfig::apiBase());
  QUrl otherPort = base;
  // QUrl::port() gives -1 when the address names no port, so the scheme's default is passed in. An
  // https base without a port gives 443 + 1 = 444, which differs from the real origin in the port
  // alone.
  otherPort.setPort(base.port(base.scheme() == u"https" ? 443 : 80) + 1);
  EXPECT_FALSE(AppConfig::isTrustedPortalUrl(otherPort.toString() + u"/app"_s));
  EXPECT_FALSE(AppConfig::isTrustedPortalUrl(u"https://elsewhere.example/app"_s));
  EXPECT_FALSE(AppConfig::isTrustedPortalUrl(u"not a url"_s));
  // The host is lowercased and the scheme's default port dropped, so two spellings of one origin
  // compare equal. A port like 8080 has to stay.
  EXPECT_EQ(AppConfig::originOf(u"https://Host.example:443/x"_s), u"https://host.example"_s);
  EXPECT_EQ(AppConfig::originOf(u"http://host.example:8080/x"_s), u"http://host.example:8080"_s);
}

TEST(AppConfig, PlainHttpOnlyForLoopback) {
  EXPECT_TRUE(AppConfig::isSafeOrigin(u"https://api.example/x"_s));
  EXPECT_TRUE(AppConfig::isSafeOrigin(u"http://127.0.0.1:8765/x"_s));
  EXPECT_TRUE(AppConfig::isSafeOrigin(u"http://localhost:1/x"_s));
  EXPECT_TRUE(AppConfig::isSafeOrigin(u"http://[::1]:80/x"_s));
  // An address in a private network is still not loopback, so plain http is refused there too.
  EXPECT_FALSE(AppConfig::isSafeOrigin(u"http://192.168.1.2/x"_s));
  EXPECT_FALSE(AppConfig::isSafeOrigin(u"http://api.example/x"_s));
}
