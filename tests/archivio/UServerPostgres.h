#pragma once
// A real PostgreSQL server for one test program: initdb and pg_ctl of
// Debian's postgresql package in a temporary folder, reached only through a
// Unix socket in that folder (no TCP). As root the server runs as "nobody".
// It is stopped when the object goes, and a watchdog process stops it too if
// the test program dies first.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TServerPostgres
{
public:
    static QString Bin(const QString& nome) { return u"/usr/lib/postgresql/15/bin/"_s + nome; }
    static bool Disponibile() { return QFile::exists(Bin(u"initdb"_s)) && QFile::exists(Bin(u"pg_ctl"_s)); }

    TServerPostgres()
    {
        // Under root the folder must be reachable by "nobody": /tmp, not the
        // test's private temporary folder.
        const QByteArray modello = (geteuid() == 0 ? QByteArray("/tmp") : QDir::tempPath().toLocal8Bit()) +
                                   "/attesta-pg-XXXXXX";
        QByteArray c = modello;
        if (!mkdtemp(c.data()))
            qFatal("mkdtemp failed");
        m_cartella = QString::fromLocal8Bit(c);
        if (geteuid() == 0 && !Esegui({u"chown"_s, u"nobody:nogroup"_s, m_cartella}, false))
            qFatal("chown failed");
        m_avviato = Esegui({Bin(u"initdb"_s), u"-D"_s, Dati(), u"-U"_s, u"postgres"_s, u"-A"_s, u"trust"_s,
                            u"-E"_s, u"UTF8"_s, u"--locale=C.UTF-8"_s, u"--no-sync"_s}) &&
                    Esegui({Bin(u"pg_ctl"_s), u"-D"_s, Dati(), u"-l"_s, m_cartella + u"/server.log"_s, u"-w"_s,
                            u"-o"_s,
                            u"-k %1 -c listen_addresses='' -c fsync=off -c full_page_writes=off"_s.arg(m_cartella),
                            u"start"_s});
        if (m_avviato)
            Sorveglia();
    }

    ~TServerPostgres()
    {
        Ferma();
        QDir(m_cartella).removeRecursively();
    }

    bool Avviato() const { return m_avviato; }
    // As a server that goes away under its clients: no shutdown for them.
    void Ferma()
    {
        if (m_avviato)
            Esegui({Bin(u"pg_ctl"_s), u"-D"_s, Dati(), u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s});
        m_avviato = false;
    }
    QString Cartella() const { return m_cartella; }
    QString Log() const
    {
        QFile f(m_cartella + u"/server.log"_s);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The libpq URI of a database of this server, over the socket.
    QString Uri(const QString& database) const
    {
        return u"postgresql://postgres@/%1?host=%2"_s.arg(database, m_cartella);
    }
    // A new empty database; its URI.
    QString NuovoDatabase()
    {
        const QString nome = u"prova%1"_s.arg(++m_database);
        if (!Esegui({Bin(u"createdb"_s), u"-h"_s, m_cartella, u"-U"_s, u"postgres"_s, nome}, false))
            qFatal("createdb failed");
        return Uri(nome);
    }

private:
    QString Dati() const { return m_cartella + u"/dati"_s; }

    // As "nobody" when running as root; initdb and the server refuse root.
    bool Esegui(QStringList comando, bool comeServer = true) const
    {
        if (comeServer && geteuid() == 0)
            comando = QStringList{u"setpriv"_s, u"--reuid=nobody"_s, u"--regid=nogroup"_s,
                                  u"--clear-groups"_s, u"--"_s} + comando;
        QProcess p;
        p.setWorkingDirectory(m_cartella);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(comando.takeFirst(), comando);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("%s", p.readAll().constData());
            return false;
        }
        return true;
    }

    // Stops the server once this process is gone, however it ended.
    void Sorveglia() const
    {
        const QString pgCtl = Bin(u"pg_ctl"_s);
        const QString script =
            u"while kill -0 %1 2>/dev/null; do sleep 1; done; "
            u"%2 %3 -D '%4' -m immediate stop >/dev/null 2>&1; rm -rf '%5'"_s.arg(QString::number(getpid()),
                geteuid() == 0 ? u"setpriv --reuid=nobody --regid=nogroup --clear-groups --"_s : QString(), pgCtl,
                Dati(), m_cartella);
        QProcess::startDetached(u"setsid"_s, {u"sh"_s, u"-c"_s, script});
    }

    QString m_cartella;
    bool m_avviato = false;
    int m_database = 0;
};
