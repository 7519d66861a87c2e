#pragma once
// "Archivio pratiche": one search field over every indexed document, with
// filters, a sortable list that fills as the user types and a preview of
// the chosen document's cover. Enter or a double click opens the document;
// "Nuova da questa" starts a new one from it. The search runs on the firm's
// shared archive when one is set and reachable, else on the local index
// (and says so).
#include "archivio/TSchedaDocumento.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class TFArchivioPratiche;
}
class QTimer;
class QTreeWidgetItem;
class TArchivio;
class TCollegaCondiviso;
class TDatabaseArchivio;
class TIndicizzatore;

class TFArchivioPratiche : public QDialog
{
    Q_OBJECT
public:
    // `indicizzatore`: the program's indexer of the local index (new folders go there).
    TFArchivioPratiche(TIndicizzatore* indicizzatore, QWidget* parent = nullptr);
    ~TFArchivioPratiche() override;

    // Puts the cursor in the search field: all its text selected, or after
    // `testo` typed elsewhere.
    void Cerca(const QString& testo = {});
    // The results now in the list (tests).
    QList<TSchedaDocumento> Risultati() const { return m_risultati; }

signals:
    void ApriRichiesto(const QString& file);
    void NuovaDaQuestaRichiesta(const QString& file);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Connetti();
    void ApriLocale();
    void ApriCondiviso(const QString& indirizzo, const QString& radice);
    void Aggiorna();
    void MostraAnteprima();
    QString FileScelto() const;
    void AggiungiCartella();
    void TogliNonTrovati();
    void Esegui(const QString& file, bool nuova);

    std::unique_ptr<Ui::TFArchivioPratiche> ui;
    TIndicizzatore* m_indicizzatore;
    std::unique_ptr<TDatabaseArchivio> m_db;
    std::unique_ptr<TArchivio> m_archivio;
    std::unique_ptr<TCollegaCondiviso> m_collega; // reaching the shared archive
    QString m_avviso; // why the local index is used
    QList<TSchedaDocumento> m_risultati;
    QTimer* m_ritardo;
};
