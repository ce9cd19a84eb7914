#include "features/certificates/register_certificates.h"

#include "features/certificates/certificate_issue_screen.h"
#include "features/certificates/certificate_register.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::certificates {

void registerCertificateScreens() {
  records::provideScreenAction(u"viewCertificate"_s, viewCertificate);
  records::provideScreenAction(u"revokeCertificate"_s, revokeCertificate);
  records::provideScreenAction(u"verifyCertificate"_s, verifyCertificate);
  records::provideScreenAction(u"certificateSummary"_s, certificateSummary);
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
