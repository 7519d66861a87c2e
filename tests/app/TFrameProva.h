#pragma once
// A document frame for the shell's tests: its state is set by the test and
// every call it receives is logged.
#include "app/UFrameDocumento.h"

#include <QStringList>
#include <memory>

class TFrameProva : public TFrameDocumento
{
    Q_OBJECT
public:
    explicit TFrameProva(QWidget* parent = nullptr);
    ~TFrameProva() override;

    // Calls of every test frame, in order: "MyCreate 1", "Salva 2", ...
    static QStringList& Registro();

    bool modificato = false;
    bool modificaInSospeso = false; // a pending edit that marks it modified when posted
    bool salvataggioAnnullato = false;
    QString erroreSalvataggio; // raised by FileSalvaExecute when not empty
    QString nomeDopoSalvataggio;
    QString nome = QStringLiteral("Senza Nome");
    bool intatto = false;
    bool solaLettura = false;
    int numero;

    void MyCreate(QWidget* pagina) override;
    void MyDestroy() override;
    bool Modificato() const override { return modificato; }
    QString NomeFile() const override { return nome; }
    bool FileSalvaExecute() override;
    void PostaModifichePendenti() override;
    // Opens any file that exists, taking its path as name.
    bool ApriFile(const QString& percorso) override;
    bool Intatto() const override { return intatto; }
    bool SolaLettura() const override { return solaLettura; }
    // A real document without catalogs, for autosave.
    TDocumento* Documento() const override { return m_documento.get(); }
    // Reads the copy into its document, named `nome`, modified.
    bool ApriRipristino(const QString& copia, const QString& nome) override;
    // Changes the state as typing would, and tells the tab.
    void Modifica(bool si);

private:
    static int s_contatore;
    std::unique_ptr<TDocumento> m_documento;
};
