#pragma once
// One run of a start-up test program (attesta_avvio_editor) as a real
// process: its output lines, its commands on standard input, its end.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QStringList>

class TProcessoProva
{
public:
    TProcessoProva(const QString& programma, const QStringList& argomenti = {},
                   const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment())
    {
        m_p.setProcessEnvironment(ambiente);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(programma, argomenti);
    }
    ~TProcessoProva()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    TProcessoProva(const TProcessoProva&) = delete;
    TProcessoProva& operator=(const TProcessoProva&) = delete;

    // The first new line of output that starts with `inizio` (waiting for it);
    // empty when the process ends or the wait is over first.
    QString Attendi(const QString& inizio, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (m_p.canReadLine()) {
                const QString riga = QString::fromUtf8(m_p.readLine()).trimmed();
                m_righe << riga;
                if (riga.startsWith(inizio))
                    return riga;
            }
            if (t.elapsed() > ms || (m_p.state() == QProcess::NotRunning && !m_p.canReadLine()))
                return {};
            m_p.waitForReadyRead(100);
        }
    }
    // Sends a command and waits for the answer that starts with `risposta`.
    QString Chiedi(const QByteArray& comando, const QString& risposta)
    {
        Comando(comando);
        return Attendi(risposta);
    }
    // "stato" and the tab lines after it.
    QStringList Stato()
    {
        const QString testa = Chiedi("stato", QStringLiteral("stato "));
        QStringList righe{testa};
        const int schede = testa.section(QStringLiteral("schede="), 1).section(u' ', 0, 0).toInt();
        for (int i = 0; i < schede; ++i)
            righe << Attendi(QStringLiteral("scheda "));
        return righe;
    }
    void Comando(const QByteArray& c) { m_p.write(c + '\n'); }
    void Uccidi()
    {
        m_p.kill(); // SIGKILL: nothing of the program runs any more
        m_p.waitForFinished(10000);
    }
    // Waits for the end; the exit code, or -1.
    int Fine(int ms = 30000)
    {
        if (!m_p.waitForFinished(ms))
            return -1;
        Attendi(QStringLiteral("\x01"), 0); // collect what is left
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }
    const QStringList& Righe() const { return m_righe; }
    qint64 Pid() const { return m_p.processId(); }

private:
    QProcess m_p;
    QStringList m_righe;
};

// A copy of the sample document in `dir`, under `nome`.
inline QString CopiaEsempio(const QTemporaryDir& dir, const QString& nome)
{
    const QString p = dir.filePath(nome);
    QFile::remove(p);
    QFile::copy(qEnvironmentVariable("ATTESTA_PROGRAM_DIR") + QStringLiteral("/esempi/Esempio.DTP"), p);
    return p;
}
