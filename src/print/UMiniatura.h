#pragma once
// The small picture of a linked PDF file's first page, drawn in process.
#include <QByteArray>
#include <QSize>

// The box the picture is fitted into, keeping the page's aspect.
inline constexpr QSize kDimensioneMiniatura(150, 212);

// A JPEG picture of the first page of `pdf`, fitted into
// kDimensioneMiniatura; empty when the bytes cannot be drawn (not a PDF,
// damaged, encrypted, no pages).
QByteArray MiniaturaPdf(const QByteArray& pdf);
