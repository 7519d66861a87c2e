// Autosave: the rounds, the copies of this run and when they go.
#include "app/TAutosalvataggio.h"

#include "app/UCartellaRipristino.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "docfile/TDocumento.h"
#include "docfile/UCopiaDocumento.h"
#include "platform/EErrore.h"
#include "platform/TFileIni.h"
#include "platform/UCartelle.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace CartellaRipristino;

TAutosalvataggio::TAutosalvataggio(TFMainAttesta& principale)
    : TAutosalvataggio([w = &principale] { return w->findChildren<TFrameDocumento*>(); }, CartellaPredefinita(),
                       &principale)
{
    m_principale = &principale;
    ApriCopia = [this](const TVoceRipristino& voce) { return ApriNelleSchede(voce); };
    connect(&principale, &TFMainAttesta::DocumentoChiuso, this, &TAutosalvataggio::DocumentoChiuso);
    m_timer.setInterval(IntervalloMs);
    connect(&m_timer, &QTimer::timeout, this, &TAutosalvataggio::SalvaOra);
    m_timer.start();
}

TAutosalvataggio::TAutosalvataggio(std::function<QList<TFrameDocumento*>()> documenti, const QString& cartella,
                                   QObject* parent)
    : QObject(parent), m_documenti(std::move(documenti)), m_cartella(cartella)
{
    // One write at a time, in the background.
    m_scrittura.setMaxThreadCount(1);
}

TAutosalvataggio::~TAutosalvataggio()
{
    m_scrittura.waitForDone();
    Rilascia();
    if (m_fdSessione < 0)
        return;
    // Copies still here belong to documents nobody closed: they stay, and
    // the next start offers them once the lock below is gone.
    QDir sessione(m_sessione);
    if (sessione.entryList({u"*.DTP"_s}, QDir::Files).isEmpty())
        sessione.removeRecursively();
    ::close(m_fdSessione);
}

QString TAutosalvataggio::CartellaPredefinita()
{
    return QDir(CartellaUtente()).filePath(u"Ripristino"_s);
}

QString TAutosalvataggio::CartellaMessiDaParte() const
{
    return QDir(m_cartella).filePath(u"Messi da parte"_s);
}

QString TAutosalvataggio::File(int numero, const char* estensione) const
{
    if (m_sessione.isEmpty())
        return {};
    return QDir(m_sessione).filePath(QString::number(numero) + QLatin1StringView(estensione));
}

bool TAutosalvataggio::PreparaSessione()
{
    if (m_fdSessione >= 0)
        return true;
    // The copies hold the user's data: the folder is the user's alone.
    if (!QDir().mkpath(m_cartella))
        return false;
    QFile::setPermissions(m_cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (int tentativo = 0; tentativo < 16; ++tentativo) {
        const QString nome = u"%1-%2"_s.arg(::getpid()).arg(qulonglong(QRandomGenerator::global()->generate()), 8, 16, QChar(u'0'));
        const QString cartella = QDir(m_cartella).filePath(nome);
        if (QFileInfo::exists(cartella) || !QDir().mkdir(cartella))
            continue;
        m_fdSessione = Prendi(QDir(cartella).filePath(FileSessione));
        if (m_fdSessione < 0) {
            QDir(cartella).removeRecursively();
            return false;
        }
        m_sessione = cartella;
        return true;
    }
    return false;
}

TAutosalvataggio::TVoce& TAutosalvataggio::Voce(TFrameDocumento* frame)
{
    auto it = m_voci.find(frame);
    if (it != m_voci.end())
        return it.value();
    TVoce& v = m_voci[frame];
    v.Numero = ++m_contatore;
    // A frame destroyed without its tab being closed (the program ending
    // some other way) keeps its copy for the next start.
    connect(frame, &QObject::destroyed, this, [this, frame] { m_voci.remove(frame); });
    // Saved, or another file opened into the tab: the copy is out of date.
    connect(frame, &TFrameDocumento::FileUsato, this, [this, frame] { Scarta(frame); });
    return v;
}

int TAutosalvataggio::SalvaOra()
{
    int copiati = 0;
    for (TFrameDocumento* frame : m_documenti()) {
        TDocumento* documento = frame->Documento();
        if (!documento)
            continue;
        if (!frame->Modificato()) {
            if (m_voci.contains(frame) && m_voci[frame].Scritta)
                Scarta(frame);
            continue;
        }
        TVoce& v = Voce(frame);
        if (v.InCorso)
            continue;
        if (!PreparaSessione()) {
            Segnala(documento->NomeFile(), u"la cartella \"%1\" non si può creare"_s.arg(m_cartella));
            return copiati;
        }
        // Taken here in an instant; made into a document and written on the
        // writing thread, where that document is also destroyed.
        std::shared_ptr<const TIstantaneaDocumento> foto;
        try {
            foto = std::make_shared<const TIstantaneaDocumento>(FotografaDocumento(*documento));
        } catch (const std::exception& e) {
            Segnala(documento->NomeFile(), QString::fromLocal8Bit(e.what()));
            continue;
        }
        const QString copiaFile = File(v.Numero, ".DTP");
        if (v.NomeScritto != documento->NomeFile()) {
            TFileIni ini(Ini(copiaFile));
            ini.ScriviStringa(SezioneRipristino, ChiaveDocumento, documento->NomeFile());
            v.NomeScritto = documento->NomeFile();
        }
        v.InCorso = true;
        ++copiati;
        const quint64 generazione = v.Generazione;
        const int numero = v.Numero;
        const QByteArray precedente = v.Impronta;
        // The destructor waits for the writes, so `this` outlives them.
        m_scrittura.start([this, frame, numero, foto, copiaFile, precedente, generazione] {
            // On a busy machine the user's typing goes first.
            ::setpriority(PRIO_PROCESS, ::gettid(), 10);
            const QByteArray impronta = ImprontaIstantanea(*foto);
            const bool scrivere = impronta != precedente || !QFileInfo::exists(copiaFile);
            QString errore;
            if (scrivere) {
                try {
                    DocumentoDaIstantanea(*foto)->Salva(copiaFile, false);
                    QFile::remove(copiaFile + u".bak"_s);
                } catch (const EErrore& e) {
                    errore = e.Messaggio();
                } catch (const std::exception& e) {
                    errore = QString::fromLocal8Bit(e.what());
                }
            }
            QMetaObject::invokeMethod(
                this,
                [this, frame, numero, generazione, impronta, scrivere, errore] {
                    Finito(frame, numero, generazione, impronta, scrivere && errore.isEmpty(), errore);
                },
                Qt::QueuedConnection);
        });
    }
    return copiati;
}

void TAutosalvataggio::Finito(TFrameDocumento* frame, int numero, quint64 generazione, const QByteArray& impronta,
                              bool scritta, const QString& errore)
{
    // The frame went without its tab being closed (another one may have
    // come at its address since): the copy stays.
    auto it = m_voci.find(frame);
    if (it == m_voci.end() || it->Numero != numero)
        return;
    TVoce& v = it.value();
    v.InCorso = false;
    const QString copia = File(v.Numero, ".DTP");
    if (v.Chiuso) {
        Togli(copia);
        m_voci.erase(it);
        return;
    }
    if (generazione != v.Generazione) {
        // Saved while the copy was being written: it is already stale.
        Togli(copia);
        v.NomeScritto.clear();
    } else if (scritta) {
        v.Impronta = impronta;
        v.Scritta = true;
    } else if (!errore.isEmpty()) {
        Segnala(frame->NomeFile(), errore);
    }
    emit CopiaFinita(frame, scritta && generazione == v.Generazione);
}

void TAutosalvataggio::AttendiScritture()
{
    m_scrittura.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QString TAutosalvataggio::CopiaDi(TFrameDocumento* frame) const
{
    auto it = m_voci.constFind(frame);
    if (it == m_voci.constEnd() || !it->Scritta)
        return {};
    return File(it->Numero, ".DTP");
}

void TAutosalvataggio::Scarta(TFrameDocumento* frame)
{
    auto it = m_voci.find(frame);
    if (it == m_voci.end())
        return;
    TVoce& v = it.value();
    ++v.Generazione;
    v.Impronta.clear();
    v.NomeScritto.clear();
    v.Scritta = false;
    if (!v.InCorso && m_fdSessione >= 0)
        Togli(File(v.Numero, ".DTP"));
}

void TAutosalvataggio::DocumentoChiuso(TFrameDocumento* frame)
{
    auto it = m_voci.find(frame);
    if (it == m_voci.end())
        return;
    if (it->InCorso) {
        it->Chiuso = true;
        return;
    }
    Togli(File(it->Numero, ".DTP"));
    m_voci.erase(it);
}

void TAutosalvataggio::Segnala(const QString& documento, const QString& errore)
{
    // Said once per run: a box every two minutes would stop the user's work.
    if (m_segnalato)
        return;
    m_segnalato = true;
    MostraMessaggio(u"Il salvataggio automatico non riesce a scrivere la copia di ripristino di \"%1\": %2.\n"
                    u"Finché il problema resta, salvare spesso il documento."_s.arg(documento, errore),
                    m_principale);
}

