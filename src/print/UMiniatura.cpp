/*
 * Turns the result of EsaminaPdf into a TMiniatura: a readable PDF without a JPEG becomes
 * SenzaFigura, and one that was not examined becomes Fallita, with its reason.
 */
#include "print/UMiniatura.h"

#include "platform/UAiuto.h"

TMiniatura MiniaturaPdf(const QByteArray& pdf)
{
    const TEsamePdf esame = EsaminaPdf(pdf, true);
    switch (esame.Esito) {
    case TEsitoPdf::Leggibile:
        return {esame.Jpeg.isEmpty() ? TEsitoMiniatura::SenzaFigura : TEsitoMiniatura::Disegnata, esame.Jpeg, {}};
    case TEsitoPdf::NonLeggibile:
        return {TEsitoMiniatura::NonLeggibile, {}, esame.Motivo};
    case TEsitoPdf::NonEsaminato:
        break;
    }
    return {TEsitoMiniatura::Fallita, {}, esame.Motivo};
}
