#pragma once
// Lays the sections of a loaded report out into pages of primitives: one
// pass, with the page count of an earlier pass (0 on the first).
#include "print/TModelloReport.h"
#include "print/TPrimitiva.h"

#include <QHash>
#include <QVariant>
#include <functional>
#include <optional>

class TReport;
class TTabella;

class TImpaginatore
{
public:
    TImpaginatore(TReport& report, int totalePagine);
    TImpaginato Esegui();

    // A first pass that only counts the pages: only growing elements decide
    // where a page breaks, so nothing else is laid out, and no page is kept.
    void SoloConteggio() { m_soloConteggio = true; }
    // Hands every page over as soon as it is complete, then drops its
    // primitives, so that memory does not grow with the pages.
    void PerOgniPagina(std::function<void(const TPagina&)> pronta) { m_pronta = std::move(pronta); }
    // One layout for several copies: per copy, the values of the fields that
    // differ between them ("Pipeline.Campo" -> text). An element reading such
    // a field is laid out once per copy, its primitives tagged with the copy.
    void ImpostaCopie(const QVector<QHash<QString, QString>>* copie) { m_copie = copie; }

    static constexpr double AltezzaUtile = 297.0 - 2 * 6.35;

private:
    // A growing element of a band: its content can be cut after any line.
    struct TCrescente
    {
        const TElemento* Elemento = nullptr;
        std::vector<double> Tagli; // bottoms of the lines, ascending, mm from the content top
        double Altezza = 0;
        std::function<void(double da, double a, double y, QVector<TPrimitiva>& out)> Emetti;
    };

    void Sezione(const TSezione& s, const TBanda* testataPagina, const TBanda* piedePagina);
    void Dettagli(const TSezione& s);
    void ChiudiPagina();
    void ApriPagina();
    void NuovaPagina();
    void Banda(const TBanda& b);
    void Prepara(const TBanda& b, QVector<TPrimitiva>& fisse, std::optional<TCrescente>& cresce);
    void Elemento(const TElemento& e, QVector<TPrimitiva>& out, std::optional<TCrescente>& cresce);
    void Testo(const TElemento& e, const QString& testo, QVector<TPrimitiva>& out,
               std::optional<TCrescente>& cresce);
    void Ricco(const TElemento& e, QVector<TPrimitiva>& out, std::optional<TCrescente>& cresce);
    // Fitting before cutting (TImpaginatoreAdatta.cpp): a smaller size, then
    // the cut, recorded on the primitive.
    void Adatta(const TElemento& e, TPrimitiva& p) const;
    void AdattaRighe(const TElemento& e, const QString& testo, const TPrimitiva& base,
                     QVector<TPrimitiva>& out) const;
    std::shared_ptr<const TTaglio> Taglio(const TElemento& e, const QString& testo, double punti) const;
    void Emetti(const QVector<TPrimitiva>& relative, double y, double taglio = 1e9);
    double TaglioMassimo(const TCrescente& c, double da, double spazio) const;

    TTabella* Tabella(const QString& sorgente) const;
    QVariant Valore(const TElemento& e, bool* presente = nullptr) const;
    QString TestoDi(const TElemento& e) const;
    QString ChiaveCampo(const TElemento& e) const;
    bool PerCopia(const TElemento& e) const;

    void ApriNodo(const QString& didascalia);
    void ChiudiNodo();
    QString Didascalia(QString testo) const;

    TReport& m_report;
    int m_totale;
    TImpaginato m_out;
    bool m_paginaAperta = false;
    double m_y = 0, m_limite = AltezzaUtile;
    bool m_paginaVuota = true;
    const TBanda* m_testataPagina = nullptr;
    const TBanda* m_piedePagina = nullptr;
    const TBanda* m_testataGruppo = nullptr;
    QString m_sezione, m_pipeline, m_pipelinePagina;
    std::vector<TNodoOutline*> m_nodi;
    bool m_soloConteggio = false;
    std::function<void(const TPagina&)> m_pronta;
    const QVector<QHash<QString, QString>>* m_copie = nullptr;
    int m_copia = -1; // the copy whose values are being read, -1 outside
};
