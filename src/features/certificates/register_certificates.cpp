/*
 * Connects the certificate features to the rest of the app in one call. Record actions are handed
 * over under string names, pairs of role and path get a function that builds their screen, and
 * certificatePageFactory() receives one that builds an issue screen from a kind. No screen is
 * built during registration: the lambdas run when their holder calls them.
 */
#include "features/certificates/register_certificates.h"

#include "features/certificates/certificate_issue_screen.h"
#include "features/certificates/certificate_register.h"
#include "features/certificates/certificate_tools.h"
#include "features/certificates/family_certificates_screen.h"
#include "features/certificates/family_documents_screen.h"
#include "features/certificates/pickup_pass_screen.h"
#include "features/records/record_actions.h"
#include "features/shell/engine_screens.h"
#include "features/shell/route_table.h"

namespace kavrel::certificates {

void registerCertificateScreens() {
  records::provideScreenAction(u"viewCertificate"_s, viewCertificate);
  records::provideScreenAction(u"revokeCertificate"_s, revokeCertificate);
  records::provideScreenAction(u"verifyCertificate"_s, verifyCertificate);
  records::provideScreenAction(u"certificateSummary"_s, certificateSummary);
  records::provideScreenAction(u"bulkIssueCertificates"_s, bulkIssueCertificates);
  records::provideScreenAction(u"createCertificateTemplate"_s, createCertificateTemplate);
  records::provideScreenAction(u"uploadCertificateLetterhead"_s, uploadCertificateLetterhead);
  records::provideScreenAction(u"downloadCertificateSample"_s, downloadCertificateSample);
  // Student and parent share this path and differ in the flag: true for the student, false for the
  // parent. The route lambdas ignore the widget they are given and pass no parent on, so the
  // caller has to take ownership of the new screen.
  registerRoute(u"student"_s, u"/certificates"_s, [](QWidget *) -> QWidget * { return new FamilyCertificatesScreen(true); });
  registerRoute(u"parent"_s, u"/certificates"_s, [](QWidget *) -> QWidget * { return new FamilyCertificatesScreen(false); });
  registerRoute(u"parent"_s, u"/documents"_s, [](QWidget *) -> QWidget * { return new FamilyDocumentsScreen; });
  registerRoute(u"principal"_s, u"/students/pickup-id"_s, [](QWidget *) -> QWidget * { return new PickupPassScreen; });
  // every role's certificate pages: the module builder knows each page's type
  certificatePageFactory() = [](const QString &kind) -> QWidget * { return new CertificateIssueScreen(kind); };
}

} // namespace kavrel::certificates
