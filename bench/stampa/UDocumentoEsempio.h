#pragma once
// A realistic document for the example file and the print benchmark: a
// residential installation with every section filled in.
#include <QByteArray>
#include <QString>

class TDati;

struct TDimensioniEsempio
{
    int articoli = 14;      // articles of the detailed note (cycled from a list)
    int righeRelazione = 0; // extra paragraphs spread over the report groups
    int quadri = 3;
    int fileCollegati = 1;
};

// Fills a fresh data module. The switchboard texts come from the module's
// folder of texts, as when the user posts a certificate.
void RiempiDocumentoEsempio(TDati& dati, const TDimensioniEsempio& dimensioni = {});

// A one-page PDF of our own: a single-line diagram of the main switchboard.
QByteArray PdfSchemaUnifilare(const QString& titolo);
// The company logo (372 x 90 pixels, PNG).
QByteArray LogoEsempio();
