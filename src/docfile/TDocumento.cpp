#include "docfile/TDocumento.h"
#include "platform/USalvataggio.h"

#include "docfile/IAvanzamento.h"
#include "docfile/TDocumentoXml.h"
#include "docfile/UXML2DataSet.h"
#include "docfile/XMLDataset.h"
#include "platform/EErrore.h"
#include "model/UDefaultInstallatore.h"
#include "platform/TFileInMemoria.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <pugixml.hpp>
#include <unistd.h>

using namespace Qt::StringLiterals;

const QString TDocumento::SenzaNome = u"Senza Nome"_s;
const QString TDocumento::FormatoNonValido = u"Formato documento non valido."_s;

const QList<TElementoDocumento>& TDocumento::Elementi()
{
    static const QList<TElementoDocumento> elementi = {
        {"Frontespizio", &TDati::TFrontespizio, u"Impossibile caricare il frontespizio del documento"},
        {"Attesta", &TDati::TAttesta, u"Impossibile caricare la dichiarazione del documento"},
        {"Rispondenza", &TDati::TRispondenza, u"Impossibile caricare la rispondenza del documento"},
        {"Materiale", &TDati::TMateriale, u"Impossibile caricare la nota materiale del documento"},
        {"ArticoliNota", &TDati::TArticoliNota, u"Impossibile caricare la nota materiale del documento"},
        {"Relazione", &TDati::TRelazione, u"Impossibile caricare le relazioni del documento"},
        {"Quadri", &TDati::TQuadri, u"Impossibile caricare i quadri del documento"},
        {"Link", &TDati::Link, u"Impossibile caricare i link del documento"},
    };
    return elementi;
}

constexpr int kPassi = 9;

// Shows the progress for the life of one save or open, and takes it down
// also when the operation fails.
class TProgresso
{
public:
    TProgresso(IAvanzamento* a, const QString& titolo, const QString& messaggio) : m_a(a)
    {
        if (m_a)
            m_a->Mostra(titolo, messaggio, kPassi);
    }
    ~TProgresso()
    {
        if (m_a)
            m_a->Nascondi();
    }
    void Avanza()
    {
        if (m_a)
            m_a->Avanza();
    }

private:
    IAvanzamento* m_a;
};

namespace {

// Hands every byte to the file and to the SHA-256 of what the file will
// hold, so the document knows its file without reading it back.
class TScritturaConImpronta : public QIODevice
{
public:
    explicit TScritturaConImpronta(QSaveFile& f) : m_f(f) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray Sha256() { return m_sha.Risultato(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dati, qint64 n) override
    {
        if (m_f.write(dati, n) != n) {
            setErrorString(m_f.errorString());
            return -1;
        }
        m_sha.Aggiungi(QByteArrayView(dati, n));
        return n;
    }

private:
    QSaveFile& m_f;
    TSha256 m_sha;
};

void Scrivi(QIODevice& f, const QByteArray& testo)
{
    if (f.write(testo) != testo.size())
        throw EErrore(f.errorString());
}

void Svuota(TTabella& t)
{
    if (!t.Active())
        t.Open();
    if (t.Modificabile())
        t.Cancel();
    t.EmptyTable();
}

// Keeps the file about to be replaced as "<percorso>.bak": a hard link costs
// nothing however big the document, a copy serves where links do not exist.
// A backup that cannot be made does not stop the save.
void TieniCopiaPrecedente(const QString& percorso)
{
    if (!QFileInfo(percorso).isFile())
        return;
    const QString copia = percorso + u".bak"_s;
    const QString provvisoria = copia + u".tmp"_s;
    QFile::remove(provvisoria);
    if (::link(QFile::encodeName(percorso).constData(), QFile::encodeName(provvisoria).constData()) != 0 &&
        !QFile::copy(percorso, provvisoria))
        return;
    if (::rename(QFile::encodeName(provvisoria).constData(), QFile::encodeName(copia).constData()) != 0)
        QFile::remove(provvisoria);
}

} // namespace

TDocumento::TDocumento(TDati::TOpzioni opzioni, QObject* parent)
    : TDocumento(std::make_unique<TDati>(std::move(opzioni)), parent)
{
}

TDocumento::TDocumento(std::unique_ptr<TDati> dati, QObject* parent) : QObject(parent), m_dati(std::move(dati))
{
    Collega();
}

TDocumento::~TDocumento()
{
    if (m_dati && m_dati->FrameAttesta() == this)
        m_dati->SetFrameAttesta(nullptr);
}

void TDocumento::Collega()
{
    m_dati->setParent(nullptr);
    m_dati->SetFrameAttesta(this);
    connect(m_dati.get(), &TDati::ModificatoCambiato, this, &TDocumento::ModificatoCambiato);
}

QList<TTabella*> TDocumento::Tabelle() const
{
    QList<TTabella*> t;
    for (const TElementoDocumento& e : Elementi())
        t.append(&(m_dati.get()->*e.tabella));
    return t;
}

void TDocumento::SetNomeFile(const QString& nome)
{
    const QString n = nome.isEmpty() ? SenzaNome : nome;
    if (n == m_nomeFile)
        return;
    m_nomeFile = n;
    emit NomeFileCambiato(n);
}

bool TDocumento::Modificato() const
{
    return m_dati->Modificato();
}

void TDocumento::SetModificato(bool si)
{
    m_dati->SetModificato(si);
}

bool TDocumento::SalvataggioPerdeDati(const QString& percorso) const
{
    return m_apertoInParte && HaNome() && QFileInfo(percorso) == QFileInfo(m_nomeFile);
}

bool TDocumento::CambiatoSulDisco()
{
    return HaNome() && m_impronta.Cambiato(m_nomeFile);
}

void TDocumento::RicordaFileSulDisco()
{
    m_impronta = HaNome() ? TImprontaFile::DelFile(m_nomeFile) : TImprontaFile();
}

void TDocumento::CaricaLogoPredefinito()
{
    QFile logo(FileProgrammaDaLeggere(CartellaProgramma(), u"Logo_QuarvoAttesta.bmp"_s));
    if (!logo.exists())
        return;
    TTabella& t = m_dati->TFrontespizio;
    const bool modificato = Modificato();
    try {
        if (!t.Modificabile())
            t.Edit();
        t.FieldByName(u"Adatta"_s).SetAsBoolean(DefaultInstallatore::LeggiAdattaLogo(m_dati->PercorsoDefault()));
        if (!logo.open(QIODevice::ReadOnly))
            throw EErrore(logo.errorString());
        t.FieldByName(u"Logo"_s).SetAsBytes(logo.readAll());
    } catch (const std::exception&) {
        if (!t.Modificabile())
            t.Edit();
        t.FieldByName(u"Logo"_s).Clear();
    }
    SetModificato(modificato);
}

void TDocumento::SetPagineRispondenza(bool perito, bool ing)
{
    m_perito = perito;
    m_ing = ing;
}

void TDocumento::PagineDalFrontespizio()
{
    // While a file is read, the rules see the pages that this document will
    // show, never those of the document shown before it.
    SetPagineRispondenza(FlagFrontespizio(u"DichiarazioneDiRispondenzaPerito"_s),
                         FlagFrontespizio(u"DichiarazioneDiRispondenzaIng"_s));
}

bool TDocumento::FlagFrontespizio(const QString& campo) const
{
    TTabella& f = m_dati->TFrontespizio;
    return f.Active() && (!f.IsEmpty() || f.Modificabile()) && f.FieldByName(campo).AsBoolean();
}

void TDocumento::Segnala(const QString& testo)
{
    if (Messaggi)
        Messaggi->Messaggio(testo);
}

void TDocumento::Salva(const QString& percorso, bool aggiornaStato)
{
    TProgresso progresso(Avanzamento, u"Salvataggio..."_s, u"Salvataggio del file "_s + percorso);
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly))
        throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, f.errorString()));
    TScritturaConImpronta uscita(f);
    try {
        Scrivi(uscita, R"(<?xml version="1.0" encoding="UTF-8"?>)" "<Quarvo_Attesta>");
        for (const TElementoDocumento& e : Elementi()) {
            TTabella& t = m_dati.get()->*e.tabella;
            if (t.Modificabile())
                t.Post();
            if (t.Active())
                t.First();
            Scrivi(uscita, QByteArray("<") + e.elemento + ">");
            TXMLDataset w;
            w.DataSet = &t;
            w.WantXMLHeader = false;
            w.Utf8 = true;
            w.SaveToStream(&uscita);
            Scrivi(uscita, QByteArray("</") + e.elemento + ">");
            progresso.Avanza();
        }
        Scrivi(uscita, "</Quarvo_Attesta>");
    } catch (const EErrore&) {
        const bool scrittura = f.error() != QFileDevice::NoError;
        const QString motivo = f.errorString();
        f.cancelWriting();
        if (scrittura)
            throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, motivo));
        throw;
    }
    if (!f.flush()) {
        const QString motivo = f.errorString();
        ConfermaSalvataggio(f); // discards the temporary file
        throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, motivo));
    }
    TieniCopiaPrecedente(percorso);
    if (!ConfermaSalvataggio(f))
        throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, f.errorString()));
    if (aggiornaStato || percorso == m_nomeFile) {
        m_impronta = TImprontaFile::Metadati(percorso);
        m_impronta.SetSha256(uscita.Sha256());
    }
    if (aggiornaStato) {
        m_apertoInParte = false;
        SetNomeFile(percorso);
        SetModificato(false);
    }
}

TDocumento::TEsito TDocumento::Apri(const QString& percorso)
{
    TProgresso progresso(Avanzamento, u"Caricamento..."_s, u"Apertura file "_s + percorso);
    // The times before the read: a write that comes after them changes them.
    TImprontaFile impronta = TImprontaFile::Metadati(percorso);
    TFileInMemoria file;
    if (!file.Leggi(percorso))
        return Carica(nullptr, 0, percorso, progresso, {});
    // Hashed before the parser works on the text in place.
    TSha256 sha;
    sha.Aggiungi(QByteArrayView(file.Dati(), qsizetype(file.Dimensione())));
    impronta.SetSha256(sha.Risultato());
    return Carica(file.Dati(), file.Dimensione(), percorso, progresso, impronta);
}

TDocumento::TEsito TDocumento::ApriDati(QByteArray testo, const QString& percorso)
{
    TProgresso progresso(Avanzamento, u"Caricamento..."_s, u"Apertura file "_s + percorso);
    // Text that did not come from the disk says nothing of the file.
    return Carica(testo.data(), std::size_t(testo.size()), percorso, progresso, {});
}

TDocumento::TEsito TDocumento::Carica(char* testo, std::size_t n, const QString& percorso, TProgresso& progresso,
                                     const TImprontaFile& impronta)
{
    // Parsed in place; the big linked files are decoded apart, not parsed.
    TDocumentoXml doc;
    bool leggibile = n > 0;
    if (leggibile) {
        const std::size_t bom = n >= 3 && std::memcmp(testo, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        leggibile = doc.Carica(testo + bom, n - bom) && doc.Radice();
    }
    TDati& d = *m_dati;
    // The rules' warnings are told once, after the tables, with the open's
    // other messages.
    d.AzzeraAvvisi();
    d.SetRaccogliAvvisi(true);
    // Records read from a file are not the user's own posts: the firm's
    // data of a colleague's document never become this installer's defaults.
    const bool defaultSoloLettura = d.DefaultSoloLettura();
    d.SetDefaultSoloLettura(true);
    struct TFineCaricamento
    {
        TDati& d;
        bool defaultSoloLettura;
        ~TFineCaricamento()
        {
            d.SetRaccogliAvvisi(false);
            d.SetDefaultSoloLettura(defaultSoloLettura);
        }
    } fine{d, defaultSoloLettura};
    if (!leggibile) {
        Segnala(FormatoNonValido);
        for (TTabella* t : Tabelle())
            Svuota(*t);
        m_apertoInParte = false;
        m_impronta = {};
        SetNomeFile(SenzaNome);
        SetModificato(false);
        return TEsito::NonValido;
    }
    const pugi::xml_node radice = doc.Radice();
    bool tutte = true;
    for (const TElementoDocumento& e : Elementi()) {
        TTabella& t = d.*e.tabella;
        try {
            const pugi::xml_node sezione = CercaElemento(radice, e.elemento, false);
            if (sezione)
                XmlToDataSet(sezione, QString::fromLatin1(e.elemento), false, t, &doc.Separati());
            if (e.tabella == &TDati::TFrontespizio) {
                PagineDalFrontespizio();
                if (DopoFrontespizio)
                    DopoFrontespizio();
            }
            if (e.tabella == &TDati::TMateriale && DopoMateriale)
                DopoMateriale();
        } catch (const std::exception&) {
            // The reader's own message is not shown: the table's replaces it.
            tutte = false;
            Segnala(QString::fromUtf16(e.messaggio));
            Svuota(t);
        }
        progresso.Avanza();
    }
    // What the record rules had to say while the tables were read (a
    // switchboard text that could not be read, say), once each.
    for (const QString& avviso : d.Avvisi())
        Segnala(avviso);
    m_apertoInParte = !tutte;
    m_impronta = impronta;
    SetNomeFile(percorso);
    SetModificato(false);
    return tutte ? TEsito::Caricato : TEsito::CaricatoInParte;
}
