#pragma once
// "Controlla" in the document frame: the tool-bar action that lists the
// problems of the document, the way from a problem to its field, and the
// quiet red frame on the fields whose certain errors show while typing
// (partita IVA, CAP, province). The frame creates one and owns it.
#include "verifica/UVerifica.h"

#include <QObject>

class QAction;
class QLineEdit;
class TFrameAttesta;

class TControlloDocumento : public QObject
{
    Q_OBJECT
public:
    explicit TControlloDocumento(TFrameAttesta* frame);

    QAction* Azione() const { return m_azione; }
    const TVerificaDocumento& Verificatore() const { return m_verifica; }
    // Shows the list of problems; a double click takes the user to the field.
    void Controlla();

private:
    void Segna(QLineEdit* edit, const QString& tabella, const QString& campo, const QLineEdit* comune);

    TFrameAttesta* m_frame;
    TVerificaDocumento m_verifica;
    QAction* m_azione;
};

// Shows the page of the problem and puts the focus in its field (for the
// tables of many records, on its record).
void VaiAlCampo(TFrameAttesta& frame, const TProblema& problema);
