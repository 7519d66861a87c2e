#include "model/UListaMateriali.h"

#include "model/TTabella.h"
#include "model/UImportExcel.h"
#include "model/USchemi.h"
#include "platform/EErrore.h"
#include "platform/UAiuto.h"
#include "platform/UAnsi.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// A list larger than this is not a material list.
constexpr qint64 DimensioneMassima = 32 * 1024 * 1024;

QString Nome(const QString& f)
{
    return QDir::toNativeSeparators(f);
}

QString Decodifica(QByteArray testo)
{
    if (testo.startsWith("\xEF\xBB\xBF"))
        testo.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8.decode(testo);
    if (!utf8.hasError())
        return s;
    // Spreadsheets on Windows save CSV in the ANSI code page.
    return TestoDaAnsi(testo);
}

// The separator of the header line: the one of comma and semicolon that
// occurs more often outside quotes (Italian spreadsheets write semicolons).
QChar Separatore(const QString& testo)
{
    int virgole = 0, puntiEVirgola = 0;
    bool virgolette = false;
    for (const QChar c : testo) {
        if (c == u'"')
            virgolette = !virgolette;
        else if (!virgolette && (c == u'\n' || c == u'\r')) {
            if (virgole + puntiEVirgola > 0)
                break;
        } else if (!virgolette && c == u',')
            ++virgole;
        else if (!virgolette && c == u';')
            ++puntiEVirgola;
    }
    return puntiEVirgola > virgole ? u';' : u',';
}

// Records of RFC 4180 text: quoted values may hold separators, doubled
// quotes and line breaks.
QVector<QStringList> RigheCsv(const QString& testo, const QString& nome)
{
    const QChar sep = Separatore(testo);
    QVector<QStringList> righe;
    QStringList riga;
    QString valore;
    bool virgolette = false;
    int linea = 1, inizioVirgolette = 0;
    const qsizetype n = testo.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = testo[i];
        if (virgolette) {
            if (c == u'"') {
                if (i + 1 < n && testo[i + 1] == u'"') {
                    valore += u'"';
                    ++i;
                } else {
                    virgolette = false;
                }
            } else {
                if (c == u'\n')
                    ++linea;
                valore += c;
            }
        } else if (c == u'"') {
            virgolette = true;
            inizioVirgolette = linea;
        } else if (c == sep) {
            riga << valore;
            valore.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && testo[i + 1] == u'\n')
                ++i;
            ++linea;
            riga << valore;
            righe << riga;
            riga.clear();
            valore.clear();
        } else {
            valore += c;
        }
    }
    if (virgolette)
        throw EErrore(
            u"Il file \"%1\" non è un CSV valido: le virgolette aperte alla riga %2 non si chiudono."_s
                .arg(Nome(nome))
                .arg(inizioVirgolette));
    if (!valore.isEmpty() || !riga.isEmpty()) {
        riga << valore;
        righe << riga;
    }
    return righe;
}

QVector<QStringList> RigheXls(const QString& percorso)
{
    // A list from outside may be hostile: FreeXL reads it in the helper
    // process, within its time and memory limits.
    return LeggiFoglioXls(percorso);
}

bool Vuota(const QStringList& riga)
{
    for (const QString& v : riga)
        if (!v.trimmed().isEmpty())
            return false;
    return true;
}

TListaMateriali Leggi(const QVector<QStringList>& righe, const QString& nome, TTabella& articoli)
{
    articoli.Close();
    DefinisciArticoliNota(articoli);
    articoli.Open();

    qsizetype primaRiga = 0;
    while (primaRiga < righe.size() && Vuota(righe[primaRiga]))
        ++primaRiga;
    if (primaRiga == righe.size())
        throw EErrore(u"Il file \"%1\" è vuoto: nessuna riga di intestazione con i nomi delle colonne."_s.arg(
            Nome(nome)));
    const QStringList& intestazione = righe[primaRiga];

    TListaMateriali lista;
    QVector<int> campoDi(intestazione.size(), -1);
    for (int c = 0; c < intestazione.size(); ++c) {
        const QString testo = intestazione[c].simplified();
        const QString campo = CampoPerIntestazione(testo);
        bool giaUsato = false;
        for (const auto& col : lista.colonne)
            giaUsato = giaUsato || col.campo == campo;
        if (!campo.isEmpty() && !giaUsato) {
            lista.colonne.append({testo, campo});
            campoDi[c] = articoli.FindFieldIndex(campo);
        } else if (!testo.isEmpty()) {
            lista.colonneSconosciute << (giaUsato ? u"%1 (doppia)"_s.arg(testo) : testo);
        } else {
            bool dati = false;
            for (qsizetype r = primaRiga + 1; r < righe.size() && !dati; ++r)
                dati = !righe[r].value(c).trimmed().isEmpty();
            if (dati)
                lista.colonneSconosciute << u"colonna %1 senza intestazione"_s.arg(c + 1);
        }
    }
    if (lista.colonne.isEmpty())
        throw EErrore(
            u"Nessuna colonna del file \"%1\" è riconosciuta. La prima riga deve nominare le colonne, "
            u"per esempio Descrizione, Genere, Marca, Modello."_s.arg(Nome(nome)));

    const int marca = articoli.FindFieldIndex(u"Marca"_s);
    for (qsizetype r = primaRiga + 1; r < righe.size(); ++r) {
        if (Vuota(righe[r]))
            continue;
        articoli.Append();
        for (int c = 0; c < campoDi.size(); ++c) {
            const QString v = righe[r].value(c).trimmed();
            if (campoDi[c] >= 0 && !v.isEmpty())
                articoli.Field(campoDi[c]).SetAsString(v);
        }
        if (articoli.Field(marca).IsNull())
            ++lista.righeSenzaMarca;
        articoli.Post();
        ++lista.righe;
    }
    articoli.First();
    return lista;
}

} // namespace

QString CampoPerIntestazione(const QString& intestazione)
{
    static const QStringList campi = {
        u"Descrizione"_s,     u"Genere"_s,          u"Marca"_s,  u"Modello"_s, u"Caratteristica"_s,
        u"Caratteristica2"_s, u"Caratteristica3"_s, u"Varie1"_s, u"Varie2"_s,  u"Varie3"_s,
        u"Marchio1"_s,        u"Marchio2"_s,        u"Norme"_s,  u"Altri"_s};
    static const QList<std::pair<QString, QString>> sinonimi = {
        {u"Tipologia"_s, u"Genere"_s}, {u"Costruttore"_s, u"Marca"_s}, {u"Codice"_s, u"Modello"_s}};
    const QString h = intestazione.trimmed();
    for (const QString& c : campi)
        if (h.compare(c, Qt::CaseInsensitive) == 0)
            return c;
    for (const auto& [sinonimo, campo] : sinonimi)
        if (h.compare(sinonimo, Qt::CaseInsensitive) == 0)
            return campo;
    return {};
}

TListaMateriali LeggiListaMaterialiCsv(const QByteArray& testo, const QString& nome, TTabella& articoli)
{
    return Leggi(RigheCsv(Decodifica(testo), nome), nome, articoli);
}

TListaMateriali LeggiListaMateriali(const QString& percorso, TTabella& articoli)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile aprire il file \"%1\": %2."_s.arg(Nome(percorso), f.errorString()));
    if (f.size() > DimensioneMassima)
        throw EErrore(u"Il file \"%1\" è troppo grande per una lista di materiali."_s.arg(Nome(percorso)));
    const QByteArray inizio = f.peek(8);
    // An .xls workbook is a compound file, whatever its name says.
    if (inizio.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        f.close();
        return Leggi(RigheXls(percorso), percorso, articoli);
    }
    const QByteArray testo = f.readAll();
    if (testo.contains('\0'))
        throw EErrore(u"Il file \"%1\" non è un CSV né una cartella di lavoro di Excel 97-2003 (.xls)."_s.arg(
            Nome(percorso)));
    return LeggiListaMaterialiCsv(testo, percorso, articoli);
}
