#pragma once
// Linked files of a document (table Link): the rule for which dropped files
// are taken and the adding of one file, shared by the links page and
// attesta-cli.
#include <QString>
#include <QStringList>

class TTabella;

// True for exactly one file whose extension, in any case, is ".pdf".
bool FileCollegabile(const QStringList& percorsi);

// The name a linked file is listed under: no folder, upper case (the field
// cuts it to its 100 characters).
QString NomeFileCollegato(const QString& percorso);

struct TFileCollegato
{
    QString Link;        // the name it is listed under
    qint64 NumeroRiga = 0;
    bool Miniatura = false;
    QString Avviso;      // why the card has no picture, when the helper failed
};

// Adds the file to `link` as a posted record: its name, its whole content
// and the picture of its first page (none when it cannot be drawn). A file
// that cannot be read, or that is not a PDF that Poppler opens (damaged,
// encrypted), raises EErrore and leaves the table as it was.
TFileCollegato AggiungiFileCollegato(TTabella& link, const QString& percorso);
