/*
 * Text is decomposed, filtered character by character and only then split, so ParoleRicerca can
 * cut on plain spaces alone: "Niccolò, 12" gives niccolo and 12, and text of nothing but
 * punctuation gives no words.
 */
#include "archivio/UTestoRicerca.h"

QString TestoDiRicerca(const QString& testo)
{
    const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(scomposto.size());
    bool spazio = true; // no leading space
    for (const QChar c : scomposto) {
        // The decomposition turns ò into o plus a combining mark; skipping the mark without
        // touching spazio keeps the word in one piece.
        if (c.isMark())
            continue;
        if (c.isLetterOrNumber()) {
            r += c.toLower();
            spazio = false;
        } else if (!spazio) {
            r += u' ';
            spazio = true;
        }
    }
    if (r.endsWith(u' '))
        r.chop(1);
    return r;
}

QStringList ParoleRicerca(const QString& testo)
{
    return TestoDiRicerca(testo).split(u' ', Qt::SkipEmptyParts);
}
