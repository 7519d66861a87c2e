#include "app/UGuida.h"

#include "app/UMessaggi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPointer<QDialog> s_guida;
}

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
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(u"Guida di Quarvo Attesta"_s);
    auto* testo = new QTextBrowser(dialogo);
    testo->setOpenExternalLinks(true);
    // Pictures are named relative to the guide, as in the docs folder.
    testo->setSearchPaths({u":/guida"_s});
    testo->setMarkdown(QString::fromUtf8(file.readAll()));
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Close, dialogo);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, dialogo, &QDialog::close);
    auto* l = new QVBoxLayout(dialogo);
    l->addWidget(testo);
    l->addWidget(pulsanti);
    dialogo->resize(900, 700);
    s_guida = dialogo;
    dialogo->show();
}
