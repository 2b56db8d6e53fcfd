#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace vela {

class Client;
class PendingAction;
class PictureButton;

// The skin centre ("huanfuform"): the skins of the [skin] table in groups of up to 16 thumbnails,
// a large preview of one, and applying it: its seven pictures replace the installed skin files
// and its text colours become the session's. Every opening makes a new one; its close button
// destroys it. Downloads run while the window stays responsive; while they run a busy sign shows
// and the window ignores clicks that would start other work. Geometry in twips.
class SkinCentre final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 10815;
    static constexpr int Height = 6615;
    static constexpr int GroupSize = 16; // thumbnails a group can hold
    static constexpr int Columns = 4;
    static constexpr int ThumbnailWidth = 2280;
    static constexpr int ThumbnailHeight = 1200;
    static constexpr int ColumnPitch = 2520;
    static constexpr int RowPitch = 1440;

    explicit SkinCentre(Client& client);
    struct GroupFound;

    // Creation: reads the number of groups and shows group 1.
    void Load();

    // The skin number of thumbnail i (0-based) of group g.
    static int SkinNumber(int group, int i) { return GroupSize * (group - 1) + i + 1; }
    // A text colour of a [skin] row as a colour number; anything that is not one reads as 0.
    static qint32 ColourNumber(const QString& text);
    // The toast when a skin's pictures could not all be fetched.
    static QString ApplyFailedText();

    // Shows group g once the store has answered: its thumbnails replace the ones shown, each
    // downloaded anew. A failed lookup is told with a toast and leaves the window as it was. False
    // when nothing started (the window is busy).
    bool ShowGroup(int g);
    // "换一组": the next group, after the last the first.
    void NextGroup();
    // A click on thumbnail i: the preview of its skin (downloaded only when not kept yet).
    void Preview(int i);
    // "不，看看别的": back to the thumbnails.
    void BackToBrowsing();
    // "换上试试": back to the thumbnails, then the previewed skin is applied.
    void ApplyPreviewed();
    // Applies skin pid: the seven pictures are fetched beside the installed ones and replace them
    // only when all of them arrived; then the colours are taken and skinApplied is emitted.
    void ApplySkin(int pid);

    int group() const { return m_group; }
    int groupCount() const { return m_groupCount; }
    int selected() const { return m_selected; }
    bool previewing() const { return m_previewPicture->isVisible(); }
    // Downloads run or the store is asked: clicks that would start other work do nothing.
    bool busy() const;
    int thumbnailCount() const { return int(m_thumbnails.size()); }
    QLabel* thumbnail(int i) const { return m_thumbnails.value(i); }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* nextGroupLink() const { return m_nextGroupLink; }
    QWidget* thumbnailArea() const { return m_thumbnailArea; }
    QLabel* previewPicture() const { return m_previewPicture; }
    QPushButton* applyPreviewButton() const { return m_applyPreviewButton; }
    QPushButton* backToBrowsingButton() const { return m_backToBrowsingButton; }
    PictureButton* closeButton() const { return m_closeButton; }
    QLabel* busySign() const { return m_busySign; }

signals:
    // A skin was applied: its files are in place and the client holds its colours; what is on
    // screen must be repainted.
    void skinApplied();
    // Every download that was started has ended.
    void downloadsEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Fetch
    {
        QUrl url;
        QString path;
        std::function<void(bool ok)> done;
    };
    // Runs the downloads side by side with the busy sign up; whenAll gets whether all succeeded.
    void runDownloads(std::vector<Fetch> fetches, std::function<void(bool allOk)> whenAll);
    // The steps of building the window: its background, title and close button; the thumbnails'
    // area with the preview over it; the link to the next group and the busy sign.
    void buildFrame();
    void buildPages();
    void buildFooter();
    void setBusy(bool on);
    void setPreviewMode(bool on);
    void showPreviewButtons(bool on);
    QString installPath(const QString& relative) const;
    void showGroup(int g, const GroupFound& found);
    void showPreview(int i, const QString& file, const QString& address);
    void fetchSkin(int pid, const QStringList& row);
    void finishApply(int pid, const QStringList& row, const std::shared_ptr<QTemporaryDir>& incoming,
                     bool allOk);
    void placeSkin(int pid, const QStringList& row, const std::shared_ptr<QTemporaryDir>& incoming,
                   bool whole);
    void applyFailed(int pid);

    Client& m_client;
    int m_group = 1;
    int m_groupCount = 1;
    int m_selected = 0;
    bool m_busy = false;
    PendingAction* m_action = nullptr;
    QList<QLabel*> m_thumbnails;
    QLabel* m_bgimg;
    QLabel* m_titleLabel;
    PictureButton* m_closeButton;
    QWidget* m_thumbnailArea;
    QLabel* m_previewPicture;
    QPushButton* m_applyPreviewButton;
    QPushButton* m_backToBrowsingButton;
    QLabel* m_nextGroupLink;
    QLabel* m_busySign;
};

} // namespace vela
