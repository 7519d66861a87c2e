/*
 * Finds and loads the program's optional shared libraries. FunzioneModulo keeps one process-wide
 * table of loaded libraries by module name, asks FileModulo for a path when a name has no entry
 * yet, and looks the symbol up anew on each call.
 */
#include "platform/UModuli.h"

#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

using namespace Qt::StringLiterals;

QString FileModulo(const QString& nome)
{
    const QString file = u"libattesta-%1.so"_s.arg(nome);
    const QString forzata = qEnvironmentVariable("ATTESTA_MODULI");
    if (!forzata.isEmpty())
        return QDir(forzata).filePath(file);
    const QString eseguibile = QFile::symLinkTarget(u"/proc/self/exe"_s);
    const QString accanto = QFileInfo(eseguibile).absoluteDir().filePath(file);
    // With an unreadable link, the empty path would resolve to the current directory; the first
    // test keeps a library lying there from being picked.
    if (!eseguibile.isEmpty() && QFileInfo::exists(accanto))
        return accanto;
    return QDir(CartellaProgramma()).filePath(file);
}

void* FunzioneModulo(const QString& nome, const char* funzione)
{
    // Never unloaded: what a module made may live until the end.
    static QHash<QString, QLibrary*> caricati;
    // operator[] inserts a null entry for a new name. The failure path removes it, so the next
    // call tries again; the reference is dead after that.
    QLibrary*& libreria = caricati[nome];
    if (!libreria) {
        auto* nuova = new QLibrary(FileModulo(nome));
        if (!nuova->load()) {
            const QString motivo = nuova->errorString();
            const QString file = nuova->fileName();
            delete nuova;
            caricati.remove(nome);
            throw EErrore(u"Impossibile caricare il modulo \"%1\" del programma: %2"_s.arg(file, motivo));
        }
        libreria = nuova;
    }
    void* indirizzo = reinterpret_cast<void*>(libreria->resolve(funzione));
    if (!indirizzo)
        throw EErrore(u"Il modulo \"%1\" del programma non è valido: %2"_s.arg(libreria->fileName(),
                                                                               libreria->errorString()));
    return indirizzo;
}
