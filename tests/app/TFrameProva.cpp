#include "TFrameProva.h"

#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"

using namespace Qt::StringLiterals;

int TFrameProva::s_contatore = 0;

TFrameProva::TFrameProva(QWidget* parent) : TFrameDocumento(parent), numero(++s_contatore) {}

TFrameProva::~TFrameProva()
{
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

QString TFrameProva::NomeFile() const
{
    return m_documento ? m_documento->NomeFile() : TDocumento::SenzaNome;
}

bool TFrameProva::ApriFile(const QString& percorso)
{
    Registro() << u"Apri %1 %2"_s.arg(numero).arg(percorso);
    auto nuovo = DocumentoSenzaCataloghi();
    if (nuovo->Apri(percorso) == TDocumento::TEsito::NonValido)
        return false;
    m_documento = std::move(nuovo);
    modificato = false;
    emit NomeFileCambiato(m_documento->NomeFile());
    emit FileUsato(m_documento->NomeFile());
    return true;
}

bool TFrameProva::ApriRipristino(const QString& copia, const QString& nome)
{
    Registro() << u"Ripristina %1 %2"_s.arg(numero).arg(nome);
    auto nuovo = DocumentoSenzaCataloghi();
    if (nuovo->Apri(copia) == TDocumento::TEsito::NonValido)
        return false;
    m_documento = std::move(nuovo);
    m_documento->SetNomeFile(nome);
    modificato = true;
    emit NomeFileCambiato(nome);
    return true;
}

bool TFrameProva::FileSalvaExecute()
{
    Registro() << u"Salva %1"_s.arg(numero);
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
    if (modificaInSospeso) {
        modificaInSospeso = false;
        modificato = true;
    }
}
