/*
 * Runs several HTTP or HTTPS downloads side by side, each into a QSaveFile that is committed only
 * on success. add creates a Job indexed by its id, starts the GET request and wires up three
 * handlers: a deadline timer that aborts, readyRead, which streams chunks into the file, and
 * finished, which checks the status and commits. Every outcome ends in finish, which records the
 * result once and emits downloadFinished. DownloadToFile wraps a one-job batch that deletes itself
 * after reporting.
 */
#include "Download.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vela {

// One download's state, held by unique_ptr in m_jobs so that its address stays put while the
// vector grows.
struct DownloadBatch::Job
{
    // QPointer turns null once the reply has been deleted after deleteLater, which the destructor
    // and the deadline handler test.
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QTimer> deadline;
    qint64 bytes = 0;
    // Set by readyRead when the size cap is passed or a write falls short, so that finished fails
    // the job even when the reply itself ends cleanly.
    bool writeFailed = false;
    // Lets finish act only once per job.
    bool done = false;
    bool ok = false;
};

DownloadBatch::DownloadBatch(int timeoutMs, QObject* parent) : QObject(parent), m_timeoutMs(timeoutMs)
{
    // Redirects are followed, except from https to http.
    m_net.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

DownloadBatch::~DownloadBatch()
{
    for (auto& job : m_jobs) {
        if (job->reply) {
            // Disconnecting first keeps the finished signal from the abort away from handlers of a
            // batch being destroyed.
            job->reply->disconnect(this);
            job->reply->abort();
        }
        if (job->file)
            job->file->cancelWriting();
    }
}

int DownloadBatch::add(const QUrl& url, const QString& path)
{
    // Ids are positions in m_jobs: the first add returns 0 and the next returns 1. Jobs are never
    // removed, so an id stays valid for the batch's life.
    const int id = int(m_jobs.size());
    m_jobs.push_back(std::make_unique<Job>());
    Job& job = *m_jobs.back();

    // Only web addresses: a file: or other scheme must not copy local files around.
    const bool web =
        url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty();
    if (!web || path.isEmpty()) {
        // finish emits downloadFinished right here, before the caller has the id.
        finish(id, false);
        return id;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    job.file = std::make_unique<QSaveFile>(path);
    if (!job.file->open(QIODevice::WriteOnly)) {
        finish(id, false);
        return id;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The cache is bypassed for both loading and saving, so every download reaches the server.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* started = m_net.get(request);
    job.reply = started;

    // The transfer timeout only notices silence; a server that trickles bytes is cut off here.
    job.deadline = std::make_unique<QTimer>();
    job.deadline->setSingleShot(true);
    connect(job.deadline.get(), &QTimer::timeout, this, [this, id] {
        if (auto* reply = m_jobs[size_t(id)]->reply.data())
            reply->abort();
    });
    job.deadline->start(m_timeoutMs);

    connect(started, &QNetworkReply::readyRead, this, [this, id] {
        Job& j = *m_jobs[size_t(id)];
        const QByteArray chunk = j.reply->readAll();
        j.bytes += chunk.size();
        // For example, with the 8 MiB cap, a chunk that brings the total to 8388609 bytes aborts
        // the reply. The finished handler then sees an error and cancels the file.
        if (j.bytes > MaxDownloadBytes || j.file->write(chunk) != chunk.size()) {
            j.writeFailed = true;
            j.reply->abort();
        }
    });
    connect(started, &QNetworkReply::finished, this, [this, id] {
        Job& j = *m_jobs[size_t(id)];
        QNetworkReply* reply = j.reply.data();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing status attribute reads as 0, which fails the 2xx check.
        bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && !j.writeFailed;
        if (ok) {
            // Bytes that arrived after the last readyRead are written before commit, which
            // replaces the target file in one step.
            const QByteArray rest = reply->readAll();
            ok = j.file->write(rest) == rest.size() && j.file->commit();
        }
        if (!ok)
            j.file->cancelWriting();
        reply->deleteLater();
        finish(id, ok);
    });
    return id;
}

void DownloadBatch::finish(int id, bool ok)
{
    Job& job = *m_jobs[size_t(id)];
    // A second call for the same id is ignored and emits nothing.
    if (job.done)
        return;
    if (job.deadline)
        job.deadline->stop();
    job.done = true;
    job.ok = ok;
    emit downloadFinished(id, ok);
}

bool DownloadBatch::isFinished(int id) const
{
    // Ids out of range report false rather than indexing past m_jobs.
    return id >= 0 && id < count() && m_jobs[size_t(id)]->done;
}

bool DownloadBatch::succeeded(int id) const
{
    return isFinished(id) && m_jobs[size_t(id)]->ok;
}

void DownloadToFile(const QString& url, const QString& path, QObject* context,
                    std::function<void(bool ok)> done, int timeoutMs)
{
    // The batch lives with the context, so a download whose asker has gone is cut off with it.
    auto* batch = new DownloadBatch(timeoutMs, context);
    QObject::connect(
        batch, &DownloadBatch::downloadFinished, batch,
        [batch, done = std::move(done)](int, bool ok) {
            // deleteLater is used because the batch's own signal is being handled. The queued
            // connection means done runs after add has returned, even when the job failed at once.
            batch->deleteLater();
            if (done)
                done(ok);
        },
        Qt::QueuedConnection);
    batch->add(QUrl(url), path);
}

} // namespace vela
