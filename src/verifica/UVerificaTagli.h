#pragma once
// Texts that the print would cut: the checker lays the document out with the
// print engine, headless and on a copy of its values, and lists every field
// whose text does not fit its box even in the smallest size.
#include "verifica/UVerifica.h"

#include <QList>

class TDati;

void VerificaTagli(TDati& dati, QList<TProblema>& problemi);

// The caption under which the user types the field that feeds a printed
// one (`tabella` is the printed table: "PrintAttesta", "TFrontespizio",
// ...); empty when the printed field is not typed by the user.
struct TCampoDigitato
{
    QString Tabella; // document table: "TAttesta"
    QString Campo;   // field the user types: "Settore"
    QString Didascalia;
    TPaginaVerifica Pagina = TPaginaVerifica::Frontespizio;
};
std::optional<TCampoDigitato> CampoDigitato(const QString& pipeline, const QString& campo,
                                            const QString& sezione);
