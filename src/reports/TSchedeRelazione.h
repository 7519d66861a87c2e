#pragma once
// Card view of the lines of one report group: one card per line, as wide as
// the view, with its number, its kind as three radio buttons and its text in
// a box that grows with it; a navigator above. A change of kind is posted at
// once, the text on every keystroke, the number when the user leaves it (the
// card would move away while the number is being typed). Accepts catalog
// texts dragged from the tree.
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class TDataSource;
class TMemoRiga;
class TNavigatore;
class TTabella;
enum class TCambio;

class TSchedeRelazione : public QWidget
{
    Q_OBJECT
public:
    // The MIME type of a catalog text being dragged: its catalog Id as text.
    static const QString kMimeTesto;

    explicit TSchedeRelazione(QWidget* parent = nullptr);
    void Collega(TDataSource* sorgente);
    TNavigatore* Navigatore() const { return m_navigatore; }
    QHBoxLayout* Barra() const { return m_barra; }

    int NumeroSchede() const { return int(m_schede.size()); }
    QLineEdit* Numero(int scheda) const;
    QRadioButton* Tipo(int scheda, int tipo) const;
    TMemoRiga* Testo(int scheda) const;
    QFrame* Cornice(int scheda) const;

    // Called with the catalog Id of a text dropped on the cards.
    std::function<void(int id)> TestoRilasciato;

signals:
    // A line was changed in its edit buffer and is not posted yet.
    void ModificaInSospeso();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    struct TScheda
    {
        QFrame* cornice = nullptr;
        QLineEdit* numero = nullptr;
        QButtonGroup* tipo = nullptr;
        QRadioButton* radio[3] = {};
        TMemoRiga* testo = nullptr;
        int id = -1; // Id of the line shown
    };
    TTabella* Tabella() const;
    void Notifica(TCambio tipo, int campo);
    void Aggiorna();
    void AggiornaScheda(int riga);
    void Evidenzia();
    TScheda CreaScheda();
    int RigaDi(QObject* o) const;
    bool VaiA(int riga);
    void ScriviNumero(int riga, const QString& testo);
    void ConfermaNumero(int riga);
    void ScriviTipo(int riga, int tipo);
    void ScriviTesto(int riga);

    QPointer<TDataSource> m_sorgente;
    TNavigatore* m_navigatore = nullptr;
    QHBoxLayout* m_barra = nullptr;
    QScrollArea* m_scorrimento = nullptr;
    QWidget* m_contenuto = nullptr;
    QVBoxLayout* m_lista = nullptr;
    QLabel* m_vuoto = nullptr;
    QVector<TScheda> m_schede;
    bool m_aggiornando = false;
    int m_idEvidenziato = -1; // the line last made current
};
