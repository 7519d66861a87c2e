#pragma once
// The copy of an open document that autosave writes: its values are taken
// in an instant on the user-interface thread; the document to write is made
// from them, and written, on another thread, so that neither holds up
// typing.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TDati;
class TDocumento;

// The values of the eight document tables at one moment, nothing else: safe
// to hand to another thread (big values are shared, never copied).
struct TIstantaneaDocumento
{
    struct TTabellaFoto
    {
        QStringList Campi; // stored fields, calculated ones left out
        QList<QVariantList> Righe;
    };
    QString NomeFile;
    QList<TTabellaFoto> Tabelle; // in file order
};

// What `origine` holds at this moment: every row of the eight tables and the
// records being typed (edit or insert state) as they stand, without posting
// them, moving a cursor or running a record rule.
TIstantaneaDocumento FotografaDocumento(TDocumento& origine);
// The same of a data module (the document file name left empty).
TIstantaneaDocumento FotografaDati(TDati& dati);
// A document of its own with those values, made on the calling thread (and
// to be destroyed there). It runs no record rules and never writes the
// installer defaults.
std::unique_ptr<TDocumento> DocumentoDaIstantanea(const TIstantaneaDocumento& foto);
// Both in one go.
std::unique_ptr<TDocumento> CopiaDocumento(TDocumento& origine);

// A digest of the values, to tell whether a document has changed since its
// last copy was written.
QByteArray ImprontaIstantanea(const TIstantaneaDocumento& foto);
QByteArray ImprontaDocumento(TDocumento& documento);
