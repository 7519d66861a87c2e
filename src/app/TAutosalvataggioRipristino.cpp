// Recovery: what runs that ended badly left in the recovery folder, read,
// set aside when it cannot be read, and offered in the dialog.
#include "app/TAutosalvataggio.h"

#include "app/TDichiarazioni.h"
#include "app/UCartellaRipristino.h"
#include "app/UDialogoRipristino.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/TFileIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace CartellaRipristino;

namespace {

// A plain file name for a set-aside copy, unique in `cartella`.
QString NomeMessoDaParte(const QString& cartella, const QString& nome, const QDateTime& ora)
{
    QString base = nome == TDocumento::SenzaNome ? nome : QFileInfo(nome).completeBaseName();
    base.replace(u'/', u'_');
    // A name such as ".DTP" has nothing before its last dot, so its base is empty and the default
    // name takes its place.
    if (base.isEmpty())
        base = TDocumento::SenzaNome;
    base += u" "_s + ora.toString(u"yyyy-MM-dd HH.mm.ss"_s);
    QString candidato = QDir(cartella).filePath(base + u".DTP"_s);
    // The plain name is tried first, then numbered ones: if "Casa 2024-05-01 10.30.00.DTP" exists,
    // the next candidate ends in "10.30.00 (2).DTP".
    for (int i = 2; QFileInfo::exists(candidato); ++i)
        candidato = QDir(cartella).filePath(u"%1 (%2).DTP"_s.arg(base).arg(i));
    return candidato;
}

// Opens the copy in a throwaway document, without catalogues. Every outcome but NonValido counts
// as readable, so true does not mean that it opened without remarks.
bool Leggibile(const QString& copia)
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto dati = std::make_unique<TDati>(std::move(opzioni));
    dati->SetDefaultSoloLettura(true);
    TDocumento prova(std::move(dati));
    return prova.Apri(copia) != TDocumento::TEsito::NonValido;
}

} // namespace

// Leaves the lock descriptors open in m_prese when it returns: Ripristina and Elimina work on
// copies in folders still held, and Rilascia has to come after them.
QList<TVoceRipristino> TAutosalvataggio::Raccogli(QStringList* messiDaParte)
{
    QList<TVoceRipristino> voci;
    const QDir radice(m_cartella);
    const QString messi = CartellaMessiDaParte();
    for (const QFileInfo& info : radice.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString cartella = info.absoluteFilePath();
        if (cartella == QFileInfo(messi).absoluteFilePath() ||
            (!m_sessione.isEmpty() && cartella == QFileInfo(m_sessione).absoluteFilePath()))
            continue;
        // A live run holds its folder's lock.
        const int fd = Prendi(QDir(cartella).filePath(FileSessione));
        if (fd < 0)
            continue;
        // Recorded before the copies are looked at, so that Rilascia closes the descriptor and can
        // remove the folder even when nothing in it is readable.
        m_prese.append({cartella, fd});
        const QDir dir(cartella);
        // An .ini only describes the copy beside it: for "3.ini", chopped(4) drops the extension
        // and the file goes if "3.DTP" is not there.
        for (const QFileInfo& ini : dir.entryInfoList({u"*.ini"_s}, QDir::Files))
            if (!QFileInfo::exists(ini.absoluteFilePath().chopped(4) + u".DTP"_s))
                QFile::remove(ini.absoluteFilePath());
        // QDir::Time lists the newest first; Reversed turns that into oldest first within each
        // folder.
        for (const QFileInfo& f : dir.entryInfoList({u"*.DTP"_s}, QDir::Files, QDir::Time | QDir::Reversed)) {
            TVoceRipristino v;
            v.Copia = f.absoluteFilePath();
            v.Nome = TFileIni(Ini(v.Copia)).LeggiStringa(SezioneRipristino, ChiaveDocumento, TDocumento::SenzaNome);
            if (v.Nome.isEmpty())
                v.Nome = TDocumento::SenzaNome;
            v.Ora = f.lastModified();
            if (Leggibile(v.Copia)) {
                voci << v;
                continue;
            }
            // Never deleted: kept where the user can look at it.
            QDir().mkpath(messi);
            const QString destinazione = NomeMessoDaParte(messi, v.Nome, v.Ora);
            // The .ini goes only once the move has succeeded. After a failed move the copy stays
            // where it was, the message names that path, and Rilascia keeps the folder because it
            // still holds a .DTP.
            if (QFile::rename(v.Copia, destinazione)) {
                QFile::remove(Ini(v.Copia));
                if (messiDaParte)
                    *messiDaParte << u"%1: %2"_s.arg(v.Nome, destinazione);
            } else if (messiDaParte) {
                *messiDaParte << u"%1: %2"_s.arg(v.Nome, v.Copia);
            }
        }
    }
    return voci;
}

// True means that the tab opened, even if the copy could not be moved into this run's folder; the
// copy then stays in its old one.
bool TAutosalvataggio::Ripristina(const TVoceRipristino& voce)
{
    TFrameDocumento* frame = ApriCopia ? ApriCopia(voce) : nullptr;
    if (!frame)
        return false;
    // The copy becomes the tab's own: until its next autosave it is the
    // only place that holds the recovered changes.
    TVoce& v = Voce(frame);
    if (!v.InCorso && PreparaSessione()) {
        const QString destinazione = File(v.Numero, ".DTP");
        // QFile::rename does not replace an existing file, so the destination has to be free
        // first.
        Togli(destinazione);
        if (QFile::rename(voce.Copia, destinazione)) {
            QFile::remove(Ini(voce.Copia));
            // The document's name goes with the moved copy: Raccogli would read it from here if
            // this run ended badly too.
            TFileIni(Ini(destinazione)).ScriviStringa(SezioneRipristino, ChiaveDocumento, voce.Nome);
            v.NomeScritto = voce.Nome;
            v.Scritta = true;
            v.Impronta.clear(); // written again at the next round
        }
    }
    return true;
}

void TAutosalvataggio::Elimina(const TVoceRipristino& voce)
{
    Togli(voce.Copia);
}

// Each folder is checked and removed while its lock is still held, and the descriptor is closed
// last, so another start cannot take it halfway. A folder with a .DTP left is kept for a later
// start. Clearing the list makes a second call do nothing.
void TAutosalvataggio::Rilascia()
{
    for (const auto& [cartella, fd] : std::as_const(m_prese)) {
        QDir dir(cartella);
        if (dir.entryList({u"*.DTP"_s}, QDir::Files).isEmpty())
            dir.removeRecursively();
        ::close(fd);
    }
    m_prese.clear();
}

TFrameDocumento* TAutosalvataggio::ApriNelleSchede(const TVoceRipristino& voce)
{
    // The main window keeps one tab per file.
    return m_principale ? m_principale->ApriRipristino(voce.Copia, voce.Nome) : nullptr;
}

void TAutosalvataggio::OffriRipristino()
{
    QStringList messiDaParte;
    const QList<TVoceRipristino> voci = Raccogli(&messiDaParte);
    // Folders can have been taken even with nothing to show, for example one that held only a
    // stray .ini, so they are released here too.
    if (voci.isEmpty() && messiDaParte.isEmpty()) {
        Rilascia();
        return;
    }
    TFDialogoRipristino dialogo(voci, messiDaParte, m_principale);
    dialogo.OnRipristina = [this](const TVoceRipristino& v) { return Ripristina(v); };
    dialogo.OnElimina = [this](const TVoceRipristino& v) { Elimina(v); };
    dialogo.exec();
    Rilascia();
}
