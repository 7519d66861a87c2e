#pragma once
// The small picture of a linked PDF file's first page. Poppler draws it in
// the helper process (platform/UAiuto.h), never in the program: a drawing
// that crashes or hangs the reader costs only its picture.
#include <QByteArray>
#include <QSize>
#include <QString>

// The box the picture is fitted into, keeping the page's aspect.
inline constexpr QSize kDimensioneMiniatura(150, 212);

enum class TEsitoMiniatura {
    Disegnata,    // Jpeg holds the picture
    SenzaFigura,  // a readable PDF whose page could not be drawn
    NonLeggibile, // not a PDF Poppler opens (damaged, encrypted, no pages)
    Fallita       // the helper crashed, hung or could not start: Motivo says so
};

struct TMiniatura
{
    TEsitoMiniatura Esito = TEsitoMiniatura::Fallita;
    QByteArray Jpeg;
    QString Motivo;
};

TMiniatura MiniaturaPdf(const QByteArray& pdf);
