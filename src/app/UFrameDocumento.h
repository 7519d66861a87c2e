#pragma once
// What the main window needs of the frame that shows one document in a tab.
// The document frame (editor/UFrameAttesta) is the one real implementation;
// the main window creates it through a factory so that the shell does not
// depend on the editor.
#include <QWidget>
#include <functional>

class TDocumento;

class TFrameDocumento : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~TFrameDocumento() override = default;

    // Creates the document's data module, owned by `pagina` (the tab page).
    virtual void MyCreate(QWidget* pagina) = 0;
    // Destroys the data module; the frame is destroyed right after.
    virtual void MyDestroy() = 0;
    virtual bool Modificato() const = 0;
    // The document's path, or "Senza Nome": the tab shows it.
    virtual QString NomeFile() const = 0;
    // Saves the document (asking for a name when it has none). Returns false
    // when the user cancelled the save dialog; raises EErrore on failure.
    virtual bool FileSalvaExecute() = 0;
    // Posts every table in edit or insert state, in the exit order.
    virtual void PostaModifichePendenti() = 0;
    // Reads `percorso` into this tab, replacing its document without a
    // question. False, after the open's own message, when it could not.
    virtual bool ApriFile(const QString& percorso) = 0;
    // A new document that nothing has changed since it was made: closing it
    // needs no question and exiting posts nothing of it.
    virtual bool Intatto() const { return false; }
    // Opened while another user holds the file: "Salva" is refused.
    virtual bool SolaLettura() const { return false; }
    // The document shown (autosave copies it); null before MyCreate and
    // after MyDestroy.
    virtual TDocumento* Documento() const = 0;
    // Reads the recovery copy `copia` into this tab: the document takes the
    // name `nome` (its file before the crash, or "Senza Nome") and counts as
    // modified, so that "Salva" writes where the user expects. False, after
    // the open's own message, when the copy could not be read.
    virtual bool ApriRipristino(const QString& copia, const QString& nome) = 0;

    // Set by the window that holds the tab: whether another tab of the
    // program (docked or floating) shows the file `percorso`, the same file
    // whatever path names it; with `mostra`, that tab comes to the front.
    // The frame's own open and "Salva come" ask it: one tab per file.
    std::function<bool(const QString& percorso, bool mostra)> ApertoAltrove;

signals:
    // The document's file name changed: the tab caption follows it.
    void NomeFileCambiato(const QString& nome);
    // The document gained or lost its unsaved changes.
    void ModificatoCambiato(bool modificato);
    // A file was opened into this tab or the document was saved to it.
    void FileUsato(const QString& percorso);
};

using TCreaFrame = std::function<TFrameDocumento*(QWidget* pagina)>;
