#pragma once
// The lock file that says a document is open, as office suites keep it on
// shared folders: ".~lock.NAME#" beside the document, one line with the
// user's full name, user name, host, process and the time it was taken.
// Another user or machine that opens the document sees who holds it and
// since when. A lock left by a process of this host that no longer runs is
// stale and taken over. No widgets: the caller asks the user.
#include <QDateTime>
#include <QString>
#include <optional>

struct TTitolareBlocco
{
    QString Nome;   // full name, may be empty
    QString Utente; // login name
    QString Host;
    qint64 Pid = 0;
    QDateTime Da; // when the lock was taken
    bool Leggibile = true; // false: the file is there but says nothing usable
    QString File;          // the lock file, when it cannot be read

    // "Mario Rossi (mrossi) sul computer ufficio-2", or what is known of it.
    QString Descrizione() const;
    // The lock line for this holder.
    QByteArray Riga() const;
    static std::optional<TTitolareBlocco> DaRiga(const QByteArray& riga);
    // This process.
    static TTitolareBlocco Questo();
};

class TBloccoDocumento
{
public:
    TBloccoDocumento() = default;
    ~TBloccoDocumento();
    TBloccoDocumento(TBloccoDocumento&& altro) noexcept;
    TBloccoDocumento& operator=(TBloccoDocumento&& altro) noexcept;
    TBloccoDocumento(const TBloccoDocumento&) = delete;
    TBloccoDocumento& operator=(const TBloccoDocumento&) = delete;

    // ".~lock.NAME#" in the document's folder.
    static QString FileBlocco(const QString& documento);

    // Who else holds `documento`: empty when nobody does, when this process
    // holds it (another tab), or when the lock was stale (then it is
    // removed). Anything at the lock's name that is not a short regular file
    // holding a lock line (a pipe, a device, a folder, a symbolic link, a
    // file this user cannot read, a large or garbled one), or that cannot be
    // read within a short time, counts as held by someone unknown since the
    // file's time. Never waits longer than that time, whatever is there.
    static std::optional<TTitolareBlocco> Titolare(const QString& documento);

    // Takes the lock for this object; a lock of another holder is replaced
    // only with `forza`. False when the lock could not be written (a folder
    // without write permission): the caller goes on without one. Releases a
    // lock held before on another document.
    bool Prendi(const QString& documento, bool forza = false);
    // Removes the lock file when it is still this process's.
    void Rilascia();

    bool Preso() const { return !m_documento.isEmpty(); }
    // Someone else who took this lock since (an "Apri comunque" of theirs):
    // empty while the lock file still names this process, or when none is held.
    std::optional<TTitolareBlocco> PresoDaAltri() const;
    // The document locked (absolute path), or empty.
    QString Documento() const { return m_documento; }

private:
    QString m_documento;
};
