#include "app/TDocumentiRecenti.h"

#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Paths are compared as the file system does: two spellings of one file
// ("a/../b.DTP", a relative path) are one entry.
QString Normale(const QString& percorso)
{
    return QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
}

} // namespace

TDocumentiRecenti::TDocumentiRecenti(QString file) : m_file(std::move(file)) {}

QString TDocumentiRecenti::FilePredefinito()
{
    return QDir(CartellaUtente()).filePath(u"DocumentiRecenti.txt"_s);
}

QStringList TDocumentiRecenti::Elenco() const
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList elenco;
    // A damaged or foreign file gives what can be read of it, never more
    // than the limit.
    while (!f.atEnd() && elenco.size() < Massimo) {
        const QString riga = QString::fromUtf8(f.readLine(4096)).trimmed();
        if (!riga.isEmpty() && QFileInfo(riga).isAbsolute() && !elenco.contains(riga))
            elenco << riga;
    }
    return elenco;
}

void TDocumentiRecenti::Aggiungi(const QString& percorso)
{
    const QString p = Normale(percorso);
    QStringList elenco = Elenco();
    elenco.removeAll(p);
    elenco.prepend(p);
    Scrivi(elenco.mid(0, Massimo));
}

void TDocumentiRecenti::Rimuovi(const QString& percorso)
{
    QStringList elenco = Elenco();
    if (elenco.removeAll(Normale(percorso)) > 0)
        Scrivi(elenco);
}

void TDocumentiRecenti::Scrivi(const QStringList& elenco)
{
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const QString& p : elenco)
        f.write(p.toUtf8() + '\n');
    f.commit();
}
