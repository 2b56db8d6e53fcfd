#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace vela {

// How long one download may take from request to last byte.
inline constexpr int DefaultDownloadTimeoutMs = 15000;
// Larger answers are not pictures we want; they are cut off and count as failed.
inline constexpr qint64 MaxDownloadBytes = 8 * 1024 * 1024;

// Downloads that run side by side. Each goes to a file that is replaced only when the download
// succeeds (an http or https address, a 2xx answer, within the timeout), so a failed or cut-off
// download never leaves half a file behind. Nothing is cached: every download asks the server.
// Nothing waits: each download's end is told by downloadFinished.
class DownloadBatch final : public QObject
{
    Q_OBJECT
public:
    explicit DownloadBatch(int timeoutMs = DefaultDownloadTimeoutMs, QObject* parent = nullptr);
    ~DownloadBatch() override;

    // Starts downloading url into path at once; returns the download's number. A download that
    // cannot start has ended (failed) before add returns.
    int add(const QUrl& url, const QString& path);
    bool isFinished(int id) const;
    // Whether that download has ended with its file written.
    bool succeeded(int id) const;
    int count() const { return int(m_jobs.size()); }

signals:
    void downloadFinished(int id, bool ok);

private:
    struct Job;
    void finish(int id, bool ok);

    int m_timeoutMs;
    QNetworkAccessManager m_net;
    std::vector<std::unique_ptr<Job>> m_jobs;
};

// Fetches url into the file at path, replacing it, and tells done whether it succeeded (on failure
// the file is left as it was), unless context is gone by then. Never waits.
void DownloadToFile(const QString& url, const QString& path, QObject* context,
                    std::function<void(bool ok)> done, int timeoutMs = DefaultDownloadTimeoutMs);

} // namespace vela
