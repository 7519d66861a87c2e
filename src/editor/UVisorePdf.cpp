#include "editor/UVisorePdf.h"

#include "editor/UAnteprimaPdf.h"
#include "platform/EErrore.h"
#include "platform/UProcessi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

void Rimuovi(const QStringList& file)
{
    for (const QString& f : file)
        QFile::remove(f);
}

// True while the process runs. The viewer is started detached (it is not our
// child and outlives the program), so a finished one may linger as a zombie
// until its new parent reaps it: that counts as ended.
bool ProcessoVivo(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stato(u"/proc/%1/stat"_s.arg(pid));
    if (!stato.open(QIODevice::ReadOnly))
        return true;
    const QByteArray riga = stato.readAll();
    const qsizetype fine = riga.lastIndexOf(')');
    return fine < 0 || riga.mid(fine + 2, 1) != "Z";
}

// Watches one started viewer and removes its files when it ends. Owned by the
// application, so closing the tab does not stop it; at the program's end the
// files go and the viewer keeps running.
class TVisoreEsterno : public QObject
{
public:
    TVisoreEsterno(qint64 pid, QStringList daRimuovere)
        : QObject(QCoreApplication::instance()), m_pid(pid), m_daRimuovere(std::move(daRimuovere))
    {
        ++s_attivi;
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!ProcessoVivo(m_pid))
                deleteLater();
        });
        m_timer.start(250);
    }
    ~TVisoreEsterno() override
    {
        --s_attivi;
        Rimuovi(m_daRimuovere);
    }
    static inline int s_attivi = 0;

private:
    qint64 m_pid;
    QStringList m_daRimuovere;
    QTimer m_timer;
};

} // namespace

int VisoriAttivi()
{
    return TVisoreEsterno::s_attivi;
}

TFAnteprimaPdf* MostraPdf(const TMostraPdf& r, QWidget* padre)
{
    const QString visore = ProgrammaAssociato(r.Percorso);
    if (!visore.isEmpty()) {
        qint64 pid = 0;
        const QString cartella = visore.contains(u'/') ? QFileInfo(visore).absolutePath() : QString();
        if (QProcess::startDetached(visore, {r.Percorso}, cartella, &pid)) {
            new TVisoreEsterno(pid, r.DaRimuovere);
            return nullptr;
        }
        // A viewer that cannot be started: the preview shows the file instead.
    }
    QFile file(r.Percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        Rimuovi(r.DaRimuovere);
        throw EErrore(u"Impossibile leggere il file \"%1\": %2"_s.arg(r.Percorso, file.errorString()));
    }
    TFAnteprimaPdf* anteprima = nullptr;
    try {
        anteprima = new TFAnteprimaPdf(file.readAll(), r.Titolo, r.NomeProposto, padre);
    } catch (...) {
        Rimuovi(r.DaRimuovere);
        throw;
    }
    file.close();
    const QStringList daRimuovere = r.DaRimuovere;
    QObject::connect(anteprima, &QObject::destroyed, [daRimuovere] { Rimuovi(daRimuovere); });
    if (anteprima->NumeroPagine() < 1) {
        delete anteprima;
        throw EErrore(u"Il file \"%1\" non è un documento PDF leggibile."_s.arg(r.Titolo));
    }
    if (r.Scelta)
        anteprima->SetSceltaFile(r.Scelta);
    anteprima->show();
    return anteprima;
}
