#include "editor/UAnteprimaMateriali.h"

#include "model/TTabella.h"
#include "ui_UAnteprimaMateriali.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

TFAnteprimaMateriali::TFAnteprimaMateriali(const QString& file, const TListaMateriali& lista,
                                           TTabella& articoli, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFAnteprimaMateriali>())
{
    ui->setupUi(this);
    ui->pulsanti->button(QDialogButtonBox::Ok)->setText(u"&Importa"_s);
    ui->pulsanti->button(QDialogButtonBox::Cancel)->setText(u"&Annulla"_s);
    connect(ui->pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->lbFile->setText(
        u"Materiali letti da \"%1\". Confermando, la lista sostituisce quella della pagina e ogni "
        u"articolo viene completato dal catalogo dei generi."_s.arg(QDir::toNativeSeparators(file)));

    auto* modello = new QStandardItemModel(this);
    QStringList titoli;
    for (const auto& c : lista.colonne)
        titoli << (c.intestazione.compare(c.campo, Qt::CaseInsensitive) == 0
                       ? c.campo
                       : u"%1 (%2)"_s.arg(c.campo, c.intestazione));
    modello->setHorizontalHeaderLabels(titoli);
    for (articoli.First(); !articoli.Eof(); articoli.Next()) {
        QList<QStandardItem*> riga;
        for (const auto& c : lista.colonne)
            riga << new QStandardItem(articoli.FieldByName(c.campo).AsString());
        modello->appendRow(riga);
    }
    articoli.First();
    ui->grigliaArticoli->setModel(modello);
    ui->grigliaArticoli->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    ui->grigliaArticoli->resizeColumnsToContents();

    QString riepilogo = lista.righe == 1 ? u"1 articolo letto."_s : u"%1 articoli letti."_s.arg(lista.righe);
    if (lista.righeSenzaMarca > 0)
        riepilogo +=
            u" %1 senza Marca: il completamento li scarta, come fa con quelli ricevuti da Quarvo."_s.arg(
                lista.righeSenzaMarca);
    ui->lbRiepilogo->setText(riepilogo);
    ui->lbSconosciute->setText(
        lista.colonneSconosciute.isEmpty()
            ? u"Tutte le colonne sono state riconosciute."_s
            : u"Colonne non riconosciute, non importate: %1."_s.arg(lista.colonneSconosciute.join(u", "_s)));
    ui->lbSconosciute->setVisible(true);
    ui->pulsanti->button(QDialogButtonBox::Ok)->setEnabled(lista.righe > 0);
}

TFAnteprimaMateriali::~TFAnteprimaMateriali() = default;
