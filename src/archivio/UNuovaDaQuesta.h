#pragma once
// "Nuova da questa": a new job started from an old one. The new document
// keeps the firm, the client, the installation address and use, the
// materials, the switchboards and the report lines; its dates are today's;
// the reference, the names that sign the declarations and the linked files
// are cleared. The source is never touched.
#include <QDate>
#include <memory>

class TDocumento;
struct TIstantaneaDocumento;

// The values of the new document, from the values of the old one.
TIstantaneaDocumento IstantaneaNuovaDaQuesta(const TIstantaneaDocumento& origine, const QDate& oggi);
// A "Senza Nome" document with those values, marked modified.
std::unique_ptr<TDocumento> NuovaDaQuesta(TDocumento& origine, const QDate& oggi = QDate::currentDate());
