#pragma once
// Files that an open cannot take as a document, one or two of each cause,
// with the message each must give; shared by the tests of the document, of
// the frame and of attesta-cli.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

struct TCasoApertura
{
    const char* nome;
    QString percorso;
    QString messaggio;
};

namespace apertura {

inline void Scrivi(const QString& percorso, const QByteArray& testo)
{
    QFile::remove(percorso); // made again for every test function
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(testo) != testo.size())
        qFatal("cannot write %s", qPrintable(percorso));
}

inline QString Formato(const QString& causa)
{
    return QStringLiteral("Formato documento non valido.\n") + causa;
}

} // namespace apertura

// The cases, made in `cartella`.
inline QList<TCasoApertura> CasiAperturaFallita(const QString& cartella)
{
    using apertura::Formato;
    using apertura::Scrivi;
    const QDir d(cartella);
    QList<TCasoApertura> casi;

    const QString manca = d.filePath(QStringLiteral("manca.DTP"));
    casi.append({"mancante", manca, QStringLiteral("Il file %1 non esiste.").arg(manca)});

    const QString pratiche = d.filePath(QStringLiteral("pratiche.DTP"));
    d.mkpath(pratiche);
    casi.append({"cartella", pratiche, QStringLiteral("%1 è una cartella, non un documento.").arg(pratiche)});

    // A document of another user, readable by nobody but its owner.
    const QString altrui = d.filePath(QStringLiteral("altrui.DTP"));
    Scrivi(altrui, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quarvo_Attesta></Quarvo_Attesta>");
    QFile::setPermissions(altrui, {});
    casi.append({"senza permesso", altrui, QStringLiteral("Non hai il permesso di leggere %1.").arg(altrui)});

    const QString vuoto = d.filePath(QStringLiteral("vuoto.DTP"));
    Scrivi(vuoto, {});
    casi.append({"vuoto", vuoto, QStringLiteral("Il file %1 è vuoto.").arg(vuoto)});

    const QString pdf = d.filePath(QStringLiteral("scansione.DTP"));
    Scrivi(pdf, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    casi.append(
        {"un PDF", pdf, Formato(QStringLiteral("%1 non è un documento di Quarvo Attesta.").arg(pdf))});

    // XML of some other program: saving over it would destroy it.
    const QString xml = d.filePath(QStringLiteral("modulo.DTP"));
    Scrivi(xml, "<?xml version=\"1.0\"?>\n<ui version=\"4.0\"><widget class=\"QDialog\"/></ui>\n");
    casi.append(
        {"altro XML", xml, Formato(QStringLiteral("%1 non è un documento di Quarvo Attesta.").arg(xml))});

    // Cut short while it was copied: the file ends inside the "Link" block.
    const QString troncato = d.filePath(QStringLiteral("troncato.DTP"));
    Scrivi(troncato, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Quarvo_Attesta>\r\n<Link>\r\n"
                     "<datapacket Version=\"2.0\">");
    casi.append(
        {"troncato", troncato,
         Formato(QStringLiteral("Il documento %1 è danneggiato: il file si interrompe prima della fine, "
                                "nella sezione \"Link\" (riga 4, colonna 26).")
                     .arg(troncato))});

    const QString rotto = d.filePath(QStringLiteral("rotto.DTP"));
    Scrivi(rotto, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Quarvo_Attesta>\r\n<Quadri>\r\n"
                  "<datapacket>\r\n</Quadri>\r\n</Quarvo_Attesta>\r\n");
    casi.append(
        {"chiusura sbagliata", rotto,
         Formato(QStringLiteral("Il documento %1 è danneggiato: un elemento si chiude con un nome diverso "
                                "da quello con cui si apre, nella sezione \"Quadri\" (riga 5, colonna 3).")
                     .arg(rotto))});
    return casi;
}

// Root reads every file whatever its mode. For the life of this object the
// calling thread gives up the two capabilities that let it, so that a file
// without read permission is refused to root too, as it is to a user.
class TSenzaLetturaDiRoot
{
public:
    TSenzaLetturaDiRoot()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &m_testa, m_prima) != 0)
            return;
        __user_cap_data_struct senza[2] = {m_prima[0], m_prima[1]};
        senza[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_attivo = syscall(SYS_capset, &m_testa, senza) == 0;
    }
    ~TSenzaLetturaDiRoot()
    {
        if (m_attivo)
            syscall(SYS_capset, &m_testa, m_prima);
    }
    TSenzaLetturaDiRoot(const TSenzaLetturaDiRoot&) = delete;
    TSenzaLetturaDiRoot& operator=(const TSenzaLetturaDiRoot&) = delete;

    // The same for a program about to be started, run in its child between
    // fork and exec: the capabilities leave the bounding and inheritable
    // sets, so the program never gets them back.
    static void NelFiglio()
    {
        if (geteuid() != 0)
            return;
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct dati[2]{};
        if (syscall(SYS_capget, &testa, dati) == 0) {
            for (auto& d : dati)
                d.inheritable = 0;
            syscall(SYS_capset, &testa, dati);
        }
    }

private:
    __user_cap_header_struct m_testa{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_prima[2]{};
    bool m_attivo = false;
};
