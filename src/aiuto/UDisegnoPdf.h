#pragma once
// What the helper does with a PDF, in its own process: Poppler opens the
// bytes and draws the first page. Never called by the program itself.
#include <QByteArray>
#include <QSize>
#include <QString>

// The box the picture is fitted into, keeping the page's aspect.
inline constexpr QSize kDimensioneMiniatura(150, 212);

struct TDisegnoPdf
{
    bool Leggibile = false;
    QString Motivo;  // why it is not readable, in Italian
    QByteArray Jpeg; // the first page, when asked for and drawable
};

// Opens the PDF and, when `disegna`, draws its first page as a JPEG fitted
// into kDimensioneMiniatura.
TDisegnoPdf DisegnaPdf(const QByteArray& pdf, bool disegna);
