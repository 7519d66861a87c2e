#pragma once
// The laid-out report: pages of simple primitives in millimetres (origin at
// the top left corner of the printable area), painted by TPittore and dumped
// as text by the layout tests.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>

class QTextDocument;

enum class TTipoPrimitiva { Testo, Linea, Rettangolo, Immagine, Casella, TestoRicco };
enum class TAllineamento { Sinistra, Centro, Destra };
enum class TStileCasella { SpuntaEQuadrato, XEQuadrato, SoloSpunta, SoloX };

struct TCarattere
{
    QString Famiglia = QStringLiteral("Verdana"); // the template's name; UMisura maps it
    double Punti = 8;
    bool Grassetto = false;
    bool Corsivo = false;
    bool Sottolineato = false;
};

// A text that did not fit its box even in the smallest size: what did not
// print, and where.
struct TTaglio
{
    QString Sezione;  // innermost section that printed it
    int Pagina = 0;   // page within the copy
    QString Sorgente; // pipeline of the field; empty for a fixed text
    QString Campo;    // field; empty for a fixed text
    QString Elemento; // element name in the template, when it has one
    int Record = -1;  // row of the source, -1 without one
    QString Testo;    // the part that did not print
    double Punti = 0; // the size the rest was set in
};

struct TPrimitiva
{
    TTipoPrimitiva Tipo = TTipoPrimitiva::Testo;
    QString Nome;         // element name in the template, when it has one
    QRectF Box;           // mm; a line goes from top left to bottom right
    // text: one line, aligned and cut in Box
    QString Testo;
    TCarattere Carattere;
    TAllineamento Allinea = TAllineamento::Sinistra;
    QColor Colore = Qt::black;  // text, line, border (invalid: no border)
    QColor Riempimento;         // invalid: transparent
    double Spessore = 0.75;     // points, lines and borders
    // image
    QImage Immagine;
    bool Adatta = true;         // stretched to the box; else own size, cut
    // check box
    bool Spuntata = false;
    TStileCasella Stile = TStileCasella::SpuntaEQuadrato;
    // rich text: the slice [Da, A) of the laid-out document, in mm
    std::shared_ptr<QTextDocument> Documento;
    double Da = 0, A = 0;
    // -1: on every copy; else only on that copy of a layout shared by several
    int Copia = -1;
    // set on the text that was cut; recorded when the text lands on a page
    std::shared_ptr<const TTaglio> Taglio;
};

struct TPagina
{
    int Numero = 0;  // 1-based within the copy
    QString Sezione; // innermost section that made the page
    int Record = -1; // row of the section's source when the page began, -1 without one
    QVector<TPrimitiva> Primitive;
};

// Outline for the preview: sections, groups and pages, captions already
// rewritten by TReport::OnOutlineNodeCreate.
struct TNodoOutline
{
    QString Didascalia;
    int Pagina = 0; // first page of the node
    QVector<TNodoOutline> Figli;
};

struct TImpaginato
{
    QVector<TPagina> Pagine;
    TNodoOutline Outline;
    QVector<TTaglio> Tagli; // every cut text, in the order of the pages
};
