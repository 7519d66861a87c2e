/*
 * Carries document paths from a second start to the running instance. Arguments become absolute
 * paths, are packed as UTF-8 with a zero byte after each, and go as one message to the window
 * recorded in the instance file. The receiver unpacks and checks them, replies with how many it
 * took, and opens them later from its event loop. The sender counts only a reply equal to its own
 * number of paths as success.
 */
#include "app/UConsegnaDocumenti.h"

#include "app/UIstanza.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "platform/TFileIni.h"
#include "platform/TFinestraMessaggi.h"
#include "platform/UFinestre.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A first instance that has taken the mutex but not yet recorded its window
// is given this long.
constexpr int AttesaFinestraMs = 15000;
// The running instance answers at once and opens the documents afterwards.
constexpr int AttesaRispostaMs = 15000;

} // namespace

QStringList DocumentiDaArgomenti(const QStringList& argomenti, const QString& cartella)
{
    QStringList percorsi;
    bool opzioni = true;
    for (const QString& a : argomenti) {
        // Options are not documents; after "--" everything is one.
        if (opzioni && a == u"--"_s) {
            opzioni = false;
            continue;
        }
        // A lone "-" is also dropped as an option, and empty arguments are dropped even after
        // "--".
        if (a.isEmpty() || (opzioni && a.startsWith(u'-')))
            continue;
        QString percorso = a;
        if (a.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
            const QUrl url(a);
            // A file of another machine cannot be opened from here.
            if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost"_s))
                continue;
            percorso = url.toLocalFile();
        }
        // An absolute path ignores the folder; "../b.DTP" against "/home/x" becomes "/home/b.DTP".
        percorsi << QDir::cleanPath(QDir(cartella).absoluteFilePath(percorso));
    }
    return percorsi;
}

QByteArray CodificaDocumenti(const QStringList& percorsi)
{
    QByteArray dati;
    for (const QString& p : percorsi)
        dati += p.toUtf8() + '\0';
    return dati;
}

std::optional<QStringList> DecodificaDocumenti(const QByteArray& dati)
{
    if (dati.isEmpty() || dati.size() > DatiConsegnaMassimi || !dati.endsWith('\0'))
        return std::nullopt;
    QStringList percorsi;
    // The last zero byte is cut off first, or the split would end in an empty part and the whole
    // list would be refused: "/a\0/b\0" gives "/a" and "/b".
    for (const QByteArray& parte : dati.chopped(1).split('\0')) {
        // A new stateless decoder for each part keeps errors from carrying over and counts a
        // sequence cut short as one.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString p = utf8(parte);
        if (utf8.hasError() || p.isEmpty() || !QDir::isAbsolutePath(p) ||
            percorsi.size() >= DocumentiConsegnabiliMassimi)
            return std::nullopt;
        percorsi << p;
    }
    return percorsi;
}

bool ConsegnaDocumenti(const QStringList& percorsi)
{
    // The receiver applies the same limits and would refuse the list, so it is stopped before
    // anything is sent.
    if (percorsi.size() > DocumentiConsegnabiliMassimi ||
        CodificaDocumenti(percorsi).size() > DatiConsegnaMassimi) {
        MostraErrore(u"Troppi documenti in una volta: se ne possono aprire al massimo %1."_s.arg(
            DocumentiConsegnabiliMassimi));
        return false;
    }
    const QByteArray dati = CodificaDocumenti(percorsi);
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        // Read afresh on each round: the first instance may write its handle only after this start
        // found the mutex taken.
        const qint64 finestra = TFileIni(FileIstanza()).LeggiIntero(SezioneIstanza, ChiaveHandle, 0);
        if (finestra > 0 && EsisteFinestra(finestra)) {
            if (!FinestraVisibile(finestra))
                PostaMessaggio(finestra, WM_USER, 0, 0);
            const std::optional<qint64> presi =
                InviaMessaggio(finestra, WM_ATTESTA_APRI, 0, 0, dati, AttesaRispostaMs);
            // A reply of 0 means the list was refused; no reply at all leads to another round
            // while time remains.
            if (presi && *presi == percorsi.size())
                return true;
            if (presi)
                break; // refused: trying again would not change that
        }
        if (attesa.elapsed() > AttesaFinestraMs)
            break;
        QThread::msleep(100);
    }
    MostraErrore(u"Quarvo Attesta è già aperto ma non risponde: i documenti non sono stati aperti."_s);
    return false;
}

void RiceviDocumenti(TFMainAttesta& principale)
{
    TFinestraMessaggi* finestra = principale.Finestra();
    if (!finestra)
        return;
    // The handler already there keeps the other messages; without this chain they would all be
    // answered 0.
    auto altri = finestra->Gestore;
    TFMainAttesta* w = &principale;
    finestra->Gestore = [w, altri](const TMessaggioFinestra& m) -> qint64 {
        if (m.Messaggio != WM_ATTESTA_APRI)
            return altri ? altri(m) : 0;
        const std::optional<QStringList> percorsi = DecodificaDocumenti(m.Dati);
        if (!percorsi)
            return 0;
        // The answer goes back at once; opening may ask the user things.
        QTimer::singleShot(0, w, [w, p = *percorsi] { w->ApriDocumenti(p); });
        return percorsi->size();
    };
}
