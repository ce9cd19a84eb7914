#pragma once

namespace kavrel::certificates {

// The office's certificate pages, one per kind.
void registerCertificateScreens();

} // namespace kavrel::certificates
