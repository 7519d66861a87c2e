/*
 * A document frame for tests: its methods log their calls and follow flags the test sets, instead
 * of doing the real work. The log is shared by all frames, so entries carry the frame's number and
 * show the order of calls across tabs. ApriRipristino is the exception that does read a document.
 */
#include "TFrameProva.h"

#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"

#include <QAction>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Incremented before use, so the first frame is 1. It is not reset here: numbers keep growing
// within one test process.
int TFrameProva::s_contatore = 0;

TFrameProva::TFrameProva(QWidget* parent) : TFrameDocumento(parent), numero(++s_contatore)
{
    // The commands the main window's menu runs on the active tab.
    for (const QString& nome : {u"FileSalva"_s, u"FileSalvaCome"_s, u"FileStampa"_s, u"FileSalvaPdf"_s,
                                u"AnnullaEliminazione"_s, u"FileControlla"_s, u"FileRecupera"_s, u"FileEsporta"_s,
                                u"FileFirmaPdf"_s}) {
        auto* a = new QAction(nome, this);
        // The object name lets the action be found by its command name.
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, nome] { Registro() << u"%1 %2"_s.arg(nome).arg(numero); });
    }
}

void TFrameProva::Modifica(bool si)
{
    // The signal goes out even when the value is unchanged; the other methods here set the flag
    // without it.
    modificato = si;
    emit ModificatoCambiato(si);
}

TFrameProva::~TFrameProva()
{
    // Separates the deletion of the frame from MyDestroy, which only releases the document.
    Registro() << u"distrutto %1"_s.arg(numero);
}

QStringList& TFrameProva::Registro()
{
    static QStringList r;
    return r;
}

namespace {

std::unique_ptr<TDocumento> DocumentoSenzaCataloghi()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto dati = std::make_unique<TDati>(std::move(opzioni));
    dati->SetDefaultSoloLettura(true);
    return std::make_unique<TDocumento>(std::move(dati));
}

} // namespace

void TFrameProva::MyCreate(QWidget* pagina)
{
    Registro() << u"MyCreate %1 %2"_s.arg(numero).arg(pagina == parentWidget() ? u"pagina"_s : u"altro"_s);
    m_documento = DocumentoSenzaCataloghi();
}

void TFrameProva::MyDestroy()
{
    Registro() << u"MyDestroy %1"_s.arg(numero);
    m_documento.reset();
}

bool TFrameProva::ApriRipristino(const QString& copia, const QString& nome)
{
    Registro() << u"Ripristina %1 %2"_s.arg(numero).arg(nome);
    // Opened apart first, so that a failure leaves the current document, name and flag untouched.
    auto nuovo = DocumentoSenzaCataloghi();
    if (nuovo->Apri(copia) == TDocumento::TEsito::NonValido)
        return false;
    m_documento = std::move(nuovo);
    m_documento->SetNomeFile(nome);
    this->nome = nome;
    modificato = true;
    emit NomeFileCambiato(nome);
    return true;
}

bool TFrameProva::FileSalvaExecute()
{
    Registro() << u"Salva %1"_s.arg(numero);
    // The error takes precedence over the cancel, and both leave `modificato` as it was.
    if (!erroreSalvataggio.isEmpty())
        throw EErrore(erroreSalvataggio);
    if (salvataggioAnnullato)
        return false;
    modificato = false;
    if (!nomeDopoSalvataggio.isEmpty())
        emit NomeFileCambiato(nomeDopoSalvataggio);
    return true;
}

void TFrameProva::PostaModifichePendenti()
{
    Registro() << u"Posta %1"_s.arg(numero);
    // The pending edit is turned into a modification once; a second call only adds to the log.
    if (modificaInSospeso) {
        modificaInSospeso = false;
        modificato = true;
    }
}

bool TFrameProva::ApriFile(const QString& percorso)
{
    Registro() << u"Apri %1 %2"_s.arg(numero).arg(QFileInfo(percorso).fileName());
    // Only the existence of the file is checked, its content is not read. On failure no signal is
    // emitted and the name stays.
    if (!QFileInfo(percorso).isFile())
        return false;
    nome = percorso;
    emit NomeFileCambiato(nome);
    emit FileUsato(nome);
    return true;
}
