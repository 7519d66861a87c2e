/*
 * Runs a separate helper program under limits of time, memory and output, and turns what it prints
 * into PDF verdicts, thumbnails and sheet rows. EseguiAiuto does the process work for both uses:
 * EsaminaPdf sends the document through standard input and remembers the verdict, while
 * LeggiFoglioXls passes a path and decodes the rows that come back. CodificaRighe and
 * DecodificaRighe are the two ends of one byte format and must change together.
 */
#include "platform/UAiuto.h"

#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// A sanitizer build reserves terabytes of address space for its shadow
// memory: an address-space limit would stop every helper at its start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimiteIndirizzi = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimiteIndirizzi = false;
#else
constexpr bool kLimiteIndirizzi = true;
#endif
#else
constexpr bool kLimiteIndirizzi = true;
#endif

// Sets the soft and the hard limit alike, so an unprivileged helper cannot raise it again.
void Limita(int risorsa, rlim_t valore)
{
    const rlimit r{valore, valore};
    ::setrlimit(risorsa, &r);
}

QString NomeProgramma(const QString& programma)
{
    return QFileInfo(programma).fileName();
}

} // namespace

// The environment variable comes first, then an executable beside the running binary, then the
// program folder. That last path is returned without a check, so a missing helper shows up as a
// failed start in EseguiAiuto.
QString ProgrammaAiuto()
{
    const QString forzato = qEnvironmentVariable("ATTESTA_AIUTO");
    if (!forzato.isEmpty())
        return forzato;
    const QString eseguibile = QFile::symLinkTarget(u"/proc/self/exe"_s);
    const QString accanto = QFileInfo(eseguibile).absolutePath() + u"/attesta-aiuto"_s;
    if (!eseguibile.isEmpty() && QFileInfo(accanto).isExecutable())
        return accanto;
    return QDir(CartellaProgramma()).filePath(u"attesta-aiuto"_s);
}

TRispostaAiuto EseguiAiuto(const QStringList& argomenti, const QByteArray& ingresso, const TLimitiAiuto& limiti,
                           const QString& programma)
{
    const QString eseguibile = programma.isEmpty() ? ProgrammaAiuto() : programma;
    // Esito is set only for exit code 0 and kAiutoRifiuta; the other ways out keep its initial
    // value and fill in Motivo.
    TRispostaAiuto r;
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    const qint64 memoria = limiti.Memoria;
    // The CPU limit counts whole seconds, so the time is rounded up: 1500 ms gives 2, and the
    // limit set below is 3. With that extra second the wall-clock deadline normally comes first.
    const int secondi = std::max(1, (limiti.Millisecondi + 999) / 1000);
    p.setChildProcessModifier([memoria, secondi] {
        // Only async-signal-safe calls between fork and exec.
        if (kLimiteIndirizzi && memoria > 0)
            Limita(RLIMIT_AS, rlim_t(memoria));
        Limita(RLIMIT_CPU, rlim_t(secondi + 1));
        Limita(RLIMIT_CORE, 0);
        Limita(RLIMIT_FSIZE, 0); // it writes no file
    });
    p.start(eseguibile, argomenti);
    if (!p.waitForStarted(limiti.Millisecondi)) {
        r.Motivo = u"il programma di aiuto \"%1\" non si avvia (%2)"_s.arg(eseguibile, p.errorString());
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    if (!ingresso.isEmpty())
        p.write(ingresso);
    // The channel closes once the pending input is written, and the helper then sees the end of
    // its input.
    p.closeWriteChannel();

    // Starts counting only now, so the wait for the start is not included.
    const QDeadlineTimer scadenza(limiti.Millisecondi);
    QByteArray uscita;
    bool scaduto = false, troppo = false;
    while (p.state() != QProcess::NotRunning) {
        if (scadenza.hasExpired()) {
            scaduto = true;
            break;
        }
        // Waits at most 100 ms a round, so the deadline, the process state and the output size are
        // checked again even when the helper is silent.
        p.waitForReadyRead(int(std::min<qint64>(scadenza.remainingTime(), 100)));
        uscita += p.readAllStandardOutput();
        if (uscita.size() > limiti.UscitaMassima) {
            troppo = true;
            break;
        }
    }
    if (scaduto || troppo) {
        p.kill();
        p.waitForFinished(2000);
        r.Motivo = scaduto ? u"%1 non ha finito entro %2 secondi ed è stato fermato"_s.arg(
                                 NomeProgramma(eseguibile)).arg(limiti.Millisecondi / 1000.0)
                           : u"%1 ha prodotto troppi dati ed è stato fermato"_s.arg(NomeProgramma(eseguibile));
        return r;
    }
    // Collects what arrived as the helper ended, after the last read in the loop.
    uscita += p.readAllStandardOutput();
    // Being killed by a signal counts as an abnormal exit, which includes running into the CPU
    // limit.
    if (p.exitStatus() != QProcess::NormalExit) {
        r.Motivo = u"%1 si è interrotto in modo anomalo (un errore di lettura o il limite di memoria)"_s.arg(
            NomeProgramma(eseguibile));
        return r;
    }
    if (p.exitCode() == 0) {
        r.Esito = TEsitoAiuto::Riuscito;
        r.Uscita = uscita;
    } else if (p.exitCode() == kAiutoRifiuta) {
        r.Esito = TEsitoAiuto::Rifiutato;
        // On a refusal the standard output carries the reason, of which at most 4096 bytes are
        // kept.
        r.Motivo = QString::fromUtf8(uscita.left(4096)).trimmed();
    } else {
        r.Motivo = u"%1 è terminato con il codice %2"_s.arg(NomeProgramma(eseguibile)).arg(p.exitCode());
    }
    return r;
}

// --- PDF files ---

TEsamePdf EsaminaPdf(const QByteArray& pdf, bool miniatura)
{
    // Shared by all callers and guarded by the mutex. The key is the hash of the content, so the
    // same PDF under another name is recognised.
    static QMutex guardia;
    static QHash<QByteArray, TEsitoPdf> ricordati;
    const QByteArray impronta = QCryptographicHash::hash(pdf, QCryptographicHash::Sha256);
    // Only the verdict is remembered, not the image, so a thumbnail request runs the helper every
    // time. Its verdict is still stored below and serves later plain checks.
    if (!miniatura) {
        const QMutexLocker l(&guardia);
        const auto it = ricordati.constFind(impronta);
        if (it != ricordati.cend())
            return {*it, {}, {}};
    }
    TEsamePdf esame;
    const TRispostaAiuto r = EseguiAiuto({miniatura ? u"--miniatura"_s : u"--esamina-pdf"_s}, pdf);
    switch (r.Esito) {
    case TEsitoAiuto::Riuscito:
        esame.Esito = TEsitoPdf::Leggibile;
        esame.Jpeg = r.Uscita;
        break;
    case TEsitoAiuto::Rifiutato:
        esame.Esito = TEsitoPdf::NonLeggibile;
        esame.Motivo = r.Motivo;
        break;
    case TEsitoAiuto::Fallito:
        esame.Motivo = r.Motivo;
        return esame; // a failure may pass on a second try: not remembered
    }
    // The lock is not held while the helper runs, so other threads are not kept waiting; two may
    // examine the same PDF at once, and the later verdict replaces the earlier.
    const QMutexLocker l(&guardia);
    // Emptying the whole table bounds its size and costs only new runs of the helper.
    if (ricordati.size() > 1000)
        ricordati.clear();
    ricordati.insert(impronta, esame.Esito);
    return esame;
}

// --- .xls sheets ---

namespace {

void AggiungiU32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Moves pos forward only when four bytes were there to read.
bool LeggiU32(const QByteArray& b, qsizetype& pos, quint32& v)
{
    if (b.size() - pos < 4)
        return false;
    v = qFromLittleEndian<quint32>(b.constData() + pos);
    pos += 4;
    return true;
}

} // namespace

// Writes the row count, then for each row its cell count, then for each cell its byte length and
// UTF-8 text. One row holding just "A" takes 4 + 4 + 4 + 1 = 13 bytes.
QByteArray CodificaRighe(const QVector<QStringList>& righe)
{
    QByteArray b;
    AggiungiU32(b, quint32(righe.size()));
    for (const QStringList& riga : righe) {
        AggiungiU32(b, quint32(riga.size()));
        for (const QString& cella : riga) {
            const QByteArray u = cella.toUtf8();
            AggiungiU32(b, quint32(u.size()));
            b += u;
        }
    }
    return b;
}

// On false, righe may already hold the rows decoded so far, so the caller must not use it.
bool DecodificaRighe(const QByteArray& dati, QVector<QStringList>& righe)
{
    righe.clear();
    qsizetype pos = 0;
    quint32 n = 0;
    if (!LeggiU32(dati, pos, n))
        return false;
    for (quint32 i = 0; i < n; ++i) {
        quint32 celle = 0;
        // Each cell takes at least its 4-byte length, so 40 remaining bytes allow 10 cells at
        // most. Checking this before the reserve keeps a damaged count from asking for huge
        // memory.
        if (!LeggiU32(dati, pos, celle) || celle > quint32(dati.size() - pos) / 4)
            return false;
        QStringList riga;
        riga.reserve(celle);
        for (quint32 c = 0; c < celle; ++c) {
            quint32 lunghezza = 0;
            if (!LeggiU32(dati, pos, lunghezza) || lunghezza > quint32(dati.size() - pos))
                return false;
            riga << QString::fromUtf8(dati.constData() + pos, lunghezza);
            pos += lunghezza;
        }
        righe << riga;
    }
    // Bytes left over after the last row make the answer invalid too.
    return pos == dati.size();
}

QVector<QStringList> LeggiFoglioXls(const QString& percorso)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    const TRispostaAiuto r = EseguiAiuto({u"--xls"_s, QFileInfo(percorso).absoluteFilePath()});
    // A refusal shows the helper's own words when it gave some; a failure is wrapped in a message
    // that names the file.
    if (r.Esito == TEsitoAiuto::Rifiutato)
        throw EErrore(r.Motivo.isEmpty() ? u"Impossibile leggere il file \"%1\"."_s.arg(nome) : r.Motivo);
    if (r.Esito == TEsitoAiuto::Fallito)
        throw EErrore(u"Impossibile leggere il file \"%1\": %2. Il file potrebbe essere danneggiato o non "
                      u"essere un foglio di Excel 97-2003."_s.arg(nome, r.Motivo));
    QVector<QStringList> righe;
    if (!DecodificaRighe(r.Uscita, righe))
        throw EErrore(u"Impossibile leggere il file \"%1\": la risposta del programma di aiuto è incompleta."_s
                          .arg(nome));
    return righe;
}
