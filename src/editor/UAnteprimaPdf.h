#pragma once
// The program's own PDF preview, used when the desktop has no program for
// PDF files: page view, page navigation, zoom, fit width, "Salva PDF..." and
// "Firma PDF...".
// It holds its own copy of the bytes, so the file it came from may go.
#include "editor/USceltaFile.h"

#include <QByteArray>
#include <QWidget>

class IVistaPdf;
class QAction;
class QLabel;
class QSpinBox;
class QToolBar;

class TFAnteprimaPdf : public QWidget
{
    Q_OBJECT
public:
    // `nomeProposto`: full path proposed by "Salva PDF...". Raises EErrore
    // when the module of the page view cannot be loaded.
    TFAnteprimaPdf(const QByteArray& pdf, const QString& titolo, const QString& nomeProposto,
                   QWidget* parent = nullptr);
    ~TFAnteprimaPdf() override;

    int NumeroPagine() const;
    int PaginaCorrente() const; // 0-based
    void VaiAPagina(int pagina);
    QAction* AzioneSalva() const { return m_salva; }
    void SetSceltaFile(TSceltaFile scelta) { m_scelta = std::move(scelta); }
    void SalvaPdfExecute();
    void FirmaPdfExecute();

private:
    void Zoom(double fattore);
    void AggiornaPagina(int pagina);

    QByteArray m_pdf;
    QString m_nomeProposto;
    TSceltaFile m_scelta;
    IVistaPdf* m_vista = nullptr;
    QToolBar* m_barra = nullptr;
    QSpinBox* m_pagina = nullptr;
    QLabel* m_totale = nullptr;
    QAction* m_salva = nullptr;
};
