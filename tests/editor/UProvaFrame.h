#pragma once
// A document frame in a tab page of its own, as the main window makes it,
// with the message boxes answered by the test.
#include "app/UMessaggi.h"
#include "editor/TPager.h"
#include "editor/UFrameAttesta.h"
#include "model/UDati.h"
#include "platform/UCartelle.h"

#include <QFile>
#include <QTest>
#include <QStringList>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

struct TProvaFrame
{
    std::unique_ptr<QWidget> pagina = std::make_unique<QWidget>();
    TFrameAttesta* f = nullptr;

    TProvaFrame()
    {
        f = new TFrameAttesta(pagina.get());
        f->MyCreate(pagina.get());
        // A shown window loads them after its first paint; tests read them at once.
        f->Dati()->AssicuraCataloghi();
        f->resize(1045, 540);
    }
    ~TProvaFrame()
    {
        f->MyDestroy();
        delete f;
    }
    TDati& d() const { return *f->Dati(); }
};

// Builds every page of the frame that is not built yet (pages are built
// when first shown), for tests that look at all their controls.
inline void CostruisciPagine(TFrameAttesta* f)
{
    for (int i = 0; i < f->AdvOfficePager1->count(); ++i)
        if (auto* posto = qobject_cast<TPostoPagina*>(f->AdvOfficePager1->widget(i)))
            posto->Pagina();
}

// Records every message and error box instead of showing it.
struct TRegistroMessaggi
{
    QStringList messaggi, errori;
    TRegistroMessaggi()
    {
        TRisponditore r;
        r.messaggio = [this](const QString& s) { messaggi << s; };
        r.errore = [this](const QString& s) { errori << s; };
        r.domanda = [](const QString&, TRisposta p) { return p; };
        ImpostaRisponditore(r);
    }
    ~TRegistroMessaggi() { ImpostaRisponditore({}); }
};

inline QString NelProgramma(const QString& nome)
{
    return CartellaProgramma() + u'/' + nome;
}

inline void ScriviFile(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dati);
}
