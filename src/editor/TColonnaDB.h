#pragma once
// One column of a grid or one row of a card: the field, its caption and how
// it is edited.
#include <QString>
#include <QStringList>
#include <QVector>

struct TColonnaDB
{
    enum Tipo { Testo, Scelta, Elenco, Casella, Data, Immagine };
    TColonnaDB(QString campo, QString titolo, Tipo modo = Testo, QStringList voci = {}, bool soloLettura = false)
        : Campo(std::move(campo)), Titolo(std::move(titolo)), Modo(modo), Voci(std::move(voci)),
          SoloLettura(soloLettura)
    {
    }
    QString Campo;
    QString Titolo;
    Tipo Modo = Testo;
    QStringList Voci;       // Scelta: values offered (free text); Elenco: captions of 0, 1, 2...
    bool SoloLettura = false;
};
using TColonneDB = QVector<TColonnaDB>;
