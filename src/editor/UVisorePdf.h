#pragma once
// Showing a PDF file to the user: in the desktop's program for PDF files
// when there is one (ProgrammaAssociato; $ATTESTA_PDF_VIEWER overrides),
// started without blocking the windows, else in the program's preview
// window. The files that only the showing needs are removed once the viewer
// has ended or the preview has closed.
#include "editor/USceltaFile.h"

#include <QString>
#include <QStringList>

class QWidget;
class TFAnteprimaPdf;

struct TMostraPdf
{
    QString Percorso;        // the file to show
    QStringList DaRimuovere; // removed when the viewer no longer needs them
    QString Titolo;          // caption of the preview window
    QString NomeProposto;    // proposed by the preview's "Salva PDF..."
    TSceltaFile Scelta;      // the preview's file dialog (empty: the real one)
};

// Returns the preview window when it was used (owned by `padre`, freed when
// closed), else nullptr. Raises EErrore when the preview cannot read the file.
TFAnteprimaPdf* MostraPdf(const TMostraPdf& richiesta, QWidget* padre);

// Viewers started by MostraPdf that are still running.
int VisoriAttivi();
