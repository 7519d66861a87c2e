/*
 * Passes the stored content of each row of the Link table to EsaminaPdf and adds a problem for the
 * two outcomes that need one.
 */
#include "verifica/UVerificaLink.h"

#include "model/UDati.h"
#include "platform/UAiuto.h"
#include "platform/UAnsi.h"

using namespace Qt::StringLiterals;

void VerificaFileCollegati(TDati& dati, QList<TProblema>& problemi)
{
    TTabella& link = dati.Link;
    if (!link.Active())
        return;
    // Without either column there is nothing to examine, so the check ends with no problem added,
    // as for a closed table.
    const int nome = link.FindFieldIndex(u"Link"_s), contenuto = link.FindFieldIndex(u"Contenuto"_s);
    if (nome < 0 || contenuto < 0)
        return;
    // By row: the cursor of the links page stays where it is.
    for (int i = 0; i < link.RecordCount(); ++i) {
        const QString file = TestoDaAnsi(link.ValoreRiga(i, nome).toByteArray());
        const TEsamePdf esame = EsaminaPdf(link.ValoreRiga(i, contenuto).toByteArray(), false);
        // Unreadable is an error, not examined only a warning, since it proves nothing about the
        // file. Name and reason go into one arg call, so a "%2" inside a file name is not
        // replaced.
        if (esame.Esito == TEsitoPdf::NonLeggibile)
            problemi.append({u"Link"_s, u"Contenuto"_s, TPaginaVerifica::Link, TGravita::Errore,
                             u"Il file collegato \"%1\" non è un documento PDF leggibile (%2): la stampa si "
                             u"fermerebbe. Eliminarlo e collegare di nuovo il file giusto."_s.arg(file, esame.Motivo),
                             i});
        else if (esame.Esito == TEsitoPdf::NonEsaminato)
            problemi.append({u"Link"_s, u"Contenuto"_s, TPaginaVerifica::Link, TGravita::Avviso,
                             u"Il file collegato \"%1\" non si è potuto esaminare: %2."_s.arg(file, esame.Motivo),
                             i});
    }
}
