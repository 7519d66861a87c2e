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
#include <QMetaObject>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

const QString TDocumento::SenzaNome = u"Senza Nome"_s;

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

// Holds the messages of one open until it ends, so that none is shown while
// the progress window still covers the screen; declared before the
// progress, it delivers them after the progress is gone.
class TMessaggiRinviati
{
public:
    explicit TMessaggiRinviati(TDocumento& d) : m_d(d)
    {
        m_d.m_rinviati.clear();
        m_d.m_rinvia = true;
    }
    ~TMessaggiRinviati()
    {
        m_d.m_rinvia = false;
        const auto rinviati = std::exchange(m_d.m_rinviati, {});
        try {
            for (const auto& [testo, errore] : rinviati)
                m_d.Segnala(testo, errore);
        } catch (...) {
            // A listener that fails must not end the program during an unwind.
        }
    }

private:
    TDocumento& m_d;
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
    if (!m_dati)
        return;
    // The tables go with the data module, after this object's own members:
    // nothing of theirs may reach it any more.
    m_dati->disconnect(this);
    for (TTabella* t : Tabelle())
        t->disconnect(this);
    if (m_dati->FrameAttesta() == this)
        m_dati->SetFrameAttesta(nullptr);
}

void TDocumento::Collega()
{
    m_dati->setParent(nullptr);
    m_dati->SetFrameAttesta(this);
    // One place decides whether the document has changed, whatever changed
    // it: the flag of the record rules (posts and deletions) and the values
    // written into records not yet posted, through a table or a view.
    connect(m_dati.get(), &TDati::ModificatoCambiato, this, [this] { AggiornaModificato(); });
    for (TTabella* t : Tabelle()) {
        connect(t, &TTabella::Cambiato, this, [this, t](TCambio tipo, int) { NotaCambio(t, tipo); });
        connect(t, &TTabella::VistaCambiata, this, &TDocumento::NotaCambio);
    }
    RicordaRighe();
    m_modificatoDetto = Modificato();
}

void TDocumento::RicordaRighe()
{
    for (TTabella* t : Tabelle())
        m_righe[t] = t->Active() ? t->RecordCount() : 0;
}

void TDocumento::NotaCambio(TTabella* istanza, TCambio tipo)
{
    if (m_caricando)
        return;
    const bool modificabile = istanza->Modificabile();
    if (!modificabile && tipo == TCambio::Dati && !istanza->Master()) {
        const int righe = istanza->Active() ? istanza->RecordCount() : 0;
        if (std::exchange(m_righe[istanza], righe) != righe)
            m_dati->SetModificato(true);
    }
    if (modificabile) {
        // Dati: values written while the controls were held (an import).
        if ((tipo == TCambio::Record || tipo == TCambio::Dati) && !m_inCorso.contains(istanza)) {
            m_inCorso.insert(istanza);
            connect(istanza, &QObject::destroyed, this, &TDocumento::IstanzaDistrutta, Qt::UniqueConnection);
            AggiornaModificato();
        }
        return;
    }
    // Posted or cancelled. A post marks the document right after this (its
    // after-post rule): told later, the state never flickers to unchanged.
    if (m_inCorso.remove(istanza))
        QMetaObject::invokeMethod(
            this, [this] { AggiornaModificato(); }, Qt::QueuedConnection);
}

void TDocumento::IstanzaDistrutta(QObject* istanza)
{
    if (m_inCorso.remove(istanza))
        AggiornaModificato();
}

void TDocumento::AggiornaModificato()
{
    if (m_caricando)
        return;
    const bool ora = Modificato();
    if (ora == m_modificatoDetto)
        return;
    m_modificatoDetto = ora;
    emit ModificatoCambiato(ora);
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
    return m_dati->Modificato() || !m_inCorso.isEmpty();
}

void TDocumento::SetModificato(bool si)
{
    if (!si) {
        m_inCorso.clear();
        RicordaRighe();
    }
    m_dati->SetModificato(si);
    AggiornaModificato();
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

void TDocumento::Segnala(const QString& testo, bool errore)
{
    if (m_rinvia) {
        m_rinviati.append({testo, errore});
        return;
    }
    if (!Messaggi)
        return;
    if (errore)
        Messaggi->Errore(testo);
    else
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
    TMessaggiRinviati rinviati(*this);
    // Missing, a folder, out of reach: said without a progress window.
    if (const auto errore = ControllaPrimaDiLeggere(percorso))
        return NonValido(*errore);
    TProgresso progresso(Avanzamento, u"Caricamento..."_s, u"Apertura file "_s + percorso);
    // The times before the read: a write that comes after them changes them.
    TImprontaFile impronta = TImprontaFile::Metadati(percorso);
    TFileInMemoria file;
    if (!file.Leggi(percorso))
        return NonValido(ErroreDiLettura(percorso, file.CodiceErrore()));
    // Hashed before the parser works on the text in place.
    TSha256 sha;
    sha.Aggiungi(QByteArrayView(file.Dati(), qsizetype(file.Dimensione())));
    impronta.SetSha256(sha.Risultato());
    // Only a broken file is read again, to say where it breaks.
    const auto inizio = [&percorso](std::size_t k) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.read(qint64(k)) : QByteArray();
    };
    return Carica(file.Dati(), file.Dimensione(), percorso, progresso, impronta, inizio);
}

TDocumento::TEsito TDocumento::ApriDati(QByteArray testo, const QString& percorso)
{
    TMessaggiRinviati rinviati(*this);
    TProgresso progresso(Avanzamento, u"Caricamento..."_s, u"Apertura file "_s + percorso);
    const QByteArray originale = testo; // the parse changes its own copy only
    const auto inizio = [&originale](std::size_t k) { return originale.left(qsizetype(k)); };
    // Text that did not come from the disk says nothing of the file.
    return Carica(testo.data(), std::size_t(testo.size()), percorso, progresso, {}, inizio);
}

TDocumento::TEsito TDocumento::NonValido(const TErroreApertura& errore)
{
    Segnala(errore.Testo, true);
    m_errore = errore;
    const bool caricando = std::exchange(m_caricando, true);
    for (TTabella* t : Tabelle())
        Svuota(*t);
    m_caricando = caricando;
    m_apertoInParte = false;
    m_impronta = {};
    SetNomeFile(SenzaNome);
    SetModificato(false);
    return TEsito::NonValido;
}

TDocumento::TEsito TDocumento::Carica(char* testo, std::size_t n, const QString& percorso,
                                      TProgresso& progresso, const TImprontaFile& impronta,
                                      const std::function<QByteArray(std::size_t)>& testoIntatto)
{
    const std::size_t bom = n >= 3 && std::memcmp(testo, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    if (n == bom)
        return NonValido(ErroreApertura(TCausaApertura::Vuoto, percorso));
    // Parsed in place; the big linked files are decoded apart, not parsed.
    TDocumentoXml doc;
    if (!doc.Carica(testo + bom, n - bom) || !doc.Radice())
        return NonValido(ErroreXml(percorso, doc.Risultato(), doc.Albero(), testoIntatto(n).mid(bom)));
    const pugi::xml_node radice = doc.Radice();
    // The root's name is not checked, so long as the file holds a table of
    // a document: any other program's XML is not taken for an empty one,
    // which a save would then write over.
    const bool unaTabella =
        std::any_of(Elementi().cbegin(), Elementi().cend(), [&](const TElementoDocumento& e) {
            return bool(CercaElemento(radice, e.elemento, false));
        });
    if (!unaTabella && std::strcmp(radice.name(), "Quarvo_Attesta") != 0)
        return NonValido(ErroreNonDocumento(percorso));
    m_errore.reset();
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
        bool& caricando;
        ~TFineCaricamento()
        {
            d.SetRaccogliAvvisi(false);
            d.SetDefaultSoloLettura(defaultSoloLettura);
            caricando = false;
        }
    } fine{d, defaultSoloLettura, m_caricando};
    // The records read are the document as saved, not changes to it.
    m_caricando = true;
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
    m_caricando = false;
    m_apertoInParte = !tutte;
    m_impronta = impronta;
    SetNomeFile(percorso);
    SetModificato(false);
    return tutte ? TEsito::Caricato : TEsito::CaricatoInParte;
}
