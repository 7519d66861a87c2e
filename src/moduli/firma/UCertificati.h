#pragma once
// Helpers over OpenSSL certificates shared by the key sources.
#include "firma/IModuloFirma.h"

#include <openssl/x509.h>

TInfoCertificato DescriviCertificato(X509* cert);
// Usable to sign: no key usage extension, or digitalSignature / nonRepudiation.
bool AdattoAllaFirma(X509* cert);
// Raises EErrore when the certificate is expired or not yet valid.
void ControllaValidita(X509* cert);
// The text of OpenSSL's pending errors (and clears them).
QString ErroriOpenSsl();
