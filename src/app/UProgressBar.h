#pragma once
// The progress window shown while a document is saved or opened: a top-level
// window of its own (its own taskbar entry), always on top, without border
// buttons. The caller creates it with its owner, calls Mostra, Incrementa
// after each step and Nascondi.
#include <QWidget>

class QLabel;
class QProgressBar;

class TFProgress : public QWidget
{
    Q_OBJECT
public:
    // Destroyed with `proprietario` (the document frame) when not before.
    explicit TFProgress(QObject* proprietario = nullptr);
    ~TFProgress() override;

    void Mostra(const QString& Titolo, const QString& Messaggio, int Totale);
    void Incrementa(int passi);
    void Nascondi();

    int Posizione() const { return m_posizione; }
    int Totale() const { return m_totale; }
    QLabel* Label1() const { return m_label; }
    QProgressBar* AdvProgressBar1() const { return m_barra; }

private:
    QLabel* m_label;
    QProgressBar* m_barra;
    int m_posizione = 0;
    int m_totale = 0;
    bool m_cursore = false;
};
