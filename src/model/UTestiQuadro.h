#pragma once
// The kinds of switchboard certificate: the opening sentence, the title and
// the file of the standards text that each kind takes.
#include <QByteArray>
#include <QString>

// Sentence that opens the declaration ("Dichiara che il quadro ...:").
QString DichiarazioneQuadro(int tipoQuadro);
// Title of the certificate.
QString TitoloQuadro(int tipoQuadro);
// Name of the RTF file, in the program folder, with the standards text.
QString FileTestoQuadro(int tipoQuadro);
// The file's own bytes; raises "Cannot open file "<path>". <reason>".
QByteArray LeggiTestoQuadro(const QString& percorso);
