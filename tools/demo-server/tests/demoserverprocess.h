#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// Runs the built vela-demo-server on a free port for a test and reads its
// address from the one line it prints.
class DemoServerProcess final
{
public:
    ~DemoServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // Returns an error text, or empty text once the server listens.
    QString start()
    {
        m_process.setProgram(QStringLiteral(VELA_DEMO_SERVER_EXE));
        m_process.setArguments(
            {QStringLiteral("--site"), QStringLiteral(VELA_DEMO_DIR "/site"), QStringLiteral("--catalogue"),
             QStringLiteral(VELA_DEMO_DIR "/catalogue.json"), QStringLiteral("--generated"),
             QStringLiteral(VELA_DEMO_GENERATED), QStringLiteral("--port"), QStringLiteral("0")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return m_process.errorString();
        const QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+))$")).match(line);
        if (!match.hasMatch() || match.captured(2).toInt() <= 0)
            return QStringLiteral("unexpected first line: ") + line;
        m_site = match.captured(1);
        return {};
    }

    QString site() const { return m_site; }

private:
    QProcess m_process;
    QString m_site;
};
