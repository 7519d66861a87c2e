#pragma once
// "Scadenziario": every due check of the archive's installations, filtered
// by month, town and kind of check; a check done is recorded from here
// ("Verifica eseguita il ..."), the interval of a maintenance chosen, and
// the list shown exported as a customer list (CSV) or a calendar (.ics).
#include "scadenze/TScadenzario.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TFScadenziario : public QDialog
{
    Q_OBJECT
public:
    explicit TFScadenziario(QWidget* parent = nullptr);

    // Reads the archive again and shows what the filters let through.
    void Aggiorna();
    // The checks the filters let through, in the order shown.
    QList<TScadenza> Filtrate() const;
    void EsportaClienti();
    void EsportaCalendario();

    // Asks where and writes the calendar of `scadenze` (also the main
    // window's "Esporta calendario...").
    static void ScriviCalendario(const QList<TScadenza>& scadenze, QWidget* padre);

signals:
    void ApriRichiesto(const QString& percorso);

private:
    void Riempi();
    void Filtra();
    const TScadenza* Scelta() const;
    void RegistraEseguita();
    void ScegliIntervallo();

    QList<TScadenza> m_tutte;
    QComboBox *m_mese, *m_comune, *m_tipo;
    QTreeWidget* m_elenco;
    QLabel* m_stato;
    QPushButton *m_eseguita, *m_intervallo;
};
