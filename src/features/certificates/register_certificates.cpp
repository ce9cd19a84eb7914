#include "features/certificates/register_certificates.h"

#include "features/certificates/certificate_issue_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::certificates {

void registerCertificateScreens() {
  static const std::pair<const char *, const char *> pages[] = {
      {"/certificate/school-leaving", "transfer"}, {"/certificate/bonafide", "bonafide"},
      {"/certificate/character", "character"},     {"/certificate/study", "study"},
      {"/certificate/conduct", "conduct"},         {"/certificate/migration", "migration"},
      {"/certificate/provisional", "provisional"}, {"/certificate/no-dues", "fee"},
      {"/certificate/attendance", "attendance"},   {"/certificate/experience", "experience"},
      {"/certificate/salary", "salary"},           {"/certificate/insurance", "insurance"}};
  for (const auto &[href, kind] : pages) {
    const QString k = QString::fromLatin1(kind);
    registerRoute(u"principal"_s, QString::fromLatin1(href),
                  [k](QWidget *) -> QWidget * { return new CertificateIssueScreen(k); });
  }
}

} // namespace kavrel::certificates
