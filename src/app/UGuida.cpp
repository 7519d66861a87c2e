/*
 * Shows the Markdown guide held in the program's resources in a single window. MostraGuidaUtente
 * raises the dialog that is already open or builds a new one, and GuidaAperta finds the browser
 * inside it. Both rely on s_guida, a guarded pointer that turns null by itself when the dialog is
 * destroyed. The browser fits its images once after loading and again at each resize, starting
 * from their natural size so that they can grow back as well as shrink.
 */
#include "app/UGuida.h"

#include "app/UMessaggi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QPointer<QDialog> s_guida;

// The guide's text, whose pictures (screenshots of the whole window) shrink
// to the width of the window rather than run past its edge.
class TTestoGuida : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    void AdattaImmagini()
    {
        // The margin counts on both sides: a viewport of 800 with a margin of 4 leaves 800 - 8 - 2
        // = 790.
        const qreal spazio = viewport()->width() - 2 * document()->documentMargin() - 2;
        if (spazio <= 0)
            return;
        struct TImmagine
        {
            int inizio, lunghezza;
            QTextImageFormat formato;
        };
        // Images are collected first and changed afterwards, because setCharFormat edits the
        // document the iterators are walking. The saved positions stay valid, since a new format
        // adds or removes no characters.
        QList<TImmagine> immagini;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (const QTextFragment f = it.fragment(); f.charFormat().isImageFormat())
                    immagini.append({f.position(), f.length(), f.charFormat().toImageFormat()});
        for (TImmagine& i : immagini) {
            const QSizeF naturale = Dimensione(i.formato.name());
            if (naturale.isEmpty())
                continue;
            // Never wider than natural: with 790 available, a 1200x600 image becomes 790x395 and a
            // 500 wide one stays at 500.
            const qreal larghezza = std::min(naturale.width(), spazio);
            // An image already at its width is left alone, which spares a new layout. One with no
            // width set reads as 0 and so gets its size on the first pass.
            if (qAbs(i.formato.width() - larghezza) < 0.5)
                continue;
            i.formato.setWidth(larghezza);
            i.formato.setHeight(naturale.height() * larghezza / naturale.width());
            QTextCursor c(document());
            c.setPosition(i.inizio);
            c.setPosition(i.inizio + i.lunghezza, QTextCursor::KeepAnchor);
            c.setCharFormat(i.formato);
        }
    }

protected:
    void resizeEvent(QResizeEvent* evento) override
    {
        QTextBrowser::resizeEvent(evento);
        AdattaImmagini();
    }

private:
    QSizeF Dimensione(const QString& nome)
    {
        // The resource may arrive as an image, a pixmap or raw bytes. Anything else, or bytes that
        // do not decode, gives an empty size, which the caller skips.
        const QVariant r = document()->resource(QTextDocument::ImageResource, QUrl(nome));
        if (r.typeId() == QMetaType::QImage)
            return r.value<QImage>().deviceIndependentSize();
        if (r.typeId() == QMetaType::QPixmap)
            return r.value<QPixmap>().deviceIndependentSize();
        if (r.typeId() == QMetaType::QByteArray)
            return QImage::fromData(r.toByteArray()).deviceIndependentSize();
        return {};
    }
};

} // namespace

QTextBrowser* GuidaAperta()
{
    return s_guida ? s_guida->findChild<QTextBrowser*>() : nullptr;
}

void MostraGuidaUtente(QWidget* padre)
{
    if (s_guida) {
        s_guida->show();
        s_guida->raise();
        s_guida->activateWindow();
        return;
    }
    QFile file(u":/guida/guida.md"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        MostraMessaggio(u"La guida non è disponibile in questa installazione."_s, padre);
        return;
    }
    auto* dialogo = new QDialog(padre, Qt::Window);
    dialogo->setObjectName(u"Guida"_s);
    // Closing destroys the dialog, which clears s_guida, so the next request builds a new one.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(u"Guida di Quarvo Attesta"_s);
    auto* testo = new TTestoGuida(dialogo);
    testo->setOpenExternalLinks(true);
    testo->document()->setUndoRedoEnabled(false);
    // Pictures are named relative to the guide, as in the docs folder.
    testo->setSearchPaths({u":/guida"_s});
    testo->setMarkdown(QString::fromUtf8(file.readAll()));
    testo->AdattaImmagini();
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Close, dialogo);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, dialogo, &QDialog::close);
    auto* l = new QVBoxLayout(dialogo);
    l->addWidget(testo);
    l->addWidget(pulsanti);
    dialogo->resize(900, 700);
    s_guida = dialogo;
    dialogo->show();
}
