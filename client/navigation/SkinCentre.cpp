/*
 * Runs the skin centre window: it pages through groups of skin thumbnails read from the store,
 * previews one skin and applies it. Store lookups go through m_action, whose answers come back as
 * callbacks on the window; downloads go through runDownloads, which keeps the busy sign up until
 * every fetch of a batch has ended. Applying is a chain: ApplySkin reads the row, fetchSkin
 * downloads the seven pictures into a temporary folder, finishApply checks on a pool thread that
 * each decodes whole, and placeSkin swaps them in with PutInPlace and hands the colours to the
 * client. While busy() holds, NextGroup, Preview, BackToBrowsing, ApplyPreviewed and ApplySkin
 * return at once.
 */
#include "SkinCentre.h"

#include "core/Client.h"
#include "core/PendingAction.h"
#include "kit/DragWindow.h"
#include "kit/SkinButton.h"
#include "net/Download.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/Picture.h"
#include "ui/PictureButton.h"
#include "ui/TwipsLayout.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowShape.h"
#include "values/Numbers.h"
#include "values/SkinPictures.h"
#include "values/Twips.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <array>
#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;

namespace vela {

// Messages below info level are off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcSkins, "vela.skins", QtInfoMsg)

namespace {

// The row fields an application reads, in one round trip: the seven pictures, then the colours.
const QStringList& ApplyFields()
{
    // Built once; placeSkin reads the row by position, so the pictures must stay first (indices 0
    // … 6) and the colours follow in this order (7 … 12).
    static const QStringList fields = [] {
        QStringList list;
        for (const char16_t* f : skin::ScreenPictures)
            list << QString::fromUtf16(f);
        list << u"ziti1"_s << u"ziti2"_s << u"ziti3"_s << u"ziti4"_s << u"ziti5"_s << u"daohangziti"_s;
        return list;
    }();
    return fields;
}
// The number of picture fields in a row; also the number of files fetched and swapped per skin.
constexpr int PictureCount = int(skin::ScreenPictures.size());

QPixmap drawnBackground()
{
    // A plain framed panel the size of the window, painted by buildFrame's painter callback.
    return DrawnPicture(QSize(SkinCentre::Width, SkinCentre::Height), [](QPainter& p, QRectF r) {
        p.setPen(QColor(190, 200, 214));
        p.setBrush(QColor(246, 248, 251));
        p.drawRect(r);
    });
}

// The window's controls; the thumbnails are placed by group. The preview and its two buttons lie
// over the thumbnails' area, shown instead of the thumbnails.
constexpr std::array<TwipsPlace, 9> Layout{{
    {u"bgimg", {0, 0, SkinCentre::Width, SkinCentre::Height}},
    {u"titleLabel", {0, 45, SkinCentre::Width, 375}},
    {u"closeButton", {10200, 0, 645, 420}},
    {u"thumbnailArea", {360, 600, 10215, 5655}},
    {u"previewPicture", {2520, 1560, 5850, 3615}},
    {u"applyPreviewButton", {3960, 4800, 1455, 375}},
    {u"backToBrowsingButton", {5400, 4800, 1575, 375}},
    {u"nextGroupLink", {5160, 6240, 855, 375}},
    {u"busySign", {600, 6270, 4200, 300}},
}};

} // namespace

// Built as a top-level frameless window that deletes itself on close, so each opening gets a fresh
// instance and any callback that outlives it must guard its pointer.
SkinCentre::SkinCentre(Client& client)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_client(client)
{
    setObjectName(u"huanfuform"_s);
    m_action = PendingAction::of(this);
    setWindowTitle(u"皮肤中心"_s);
    setAccessibleName(u"皮肤中心"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    buildFrame();
    buildPages();
    buildFooter();
    // Runs after the build steps, which create and name every control that Layout lists.
    PlaceControls(this, Layout);

    // Centres the window on the screen in twips: on a screen at 0,0 that is 28800 wide, x = 14400
    // − 5407 = 8993.
    const QRect screen = client.platform().screen->screenTwips();
    SetTwipsGeometry(this, QRect(screen.x() + screen.width() / 2 - Width / 2,
                                 screen.y() + screen.height() / 2 - Height / 2, Width, Height));
    // Fixed from here on, so the window cannot be resized to anything but the designed size.
    setFixedSize(size());
    KeepRoundedCorners(this, 15, 15);
}

void SkinCentre::buildFrame()
{
    const QString root = m_client.installRoot();
    m_bgimg = new QLabel(this);
    m_bgimg->setObjectName(u"bgimg"_s);
    m_bgimg->setScaledContents(true);
    m_bgimg->setPixmap(
        InstalledPictureOr(root, u"huanfubg.png"_s, QSize(Width, Height),
                           [](QPainter& p, QRectF r) { p.drawPixmap(r.toRect(), drawnBackground()); }));
    // Mouse tracking lets eventFilter see moves over the background without a button held, which
    // resets the close button's look.
    m_bgimg->setMouseTracking(true);
    // The filter turns a left press here into a window drag.
    m_bgimg->installEventFilter(this);

    m_titleLabel = new QLabel(u"皮肤中心"_s, this);
    m_titleLabel->setObjectName(u"titleLabel"_s);
    m_titleLabel->setFont(DesignFont(12));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(u"background: transparent;"_s);
    m_titleLabel->installEventFilter(this);

    m_closeButton = new PictureButton(root, u"close"_s, this);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_closeButton->setAccessibleName(u"关闭"_s);
    m_closeButton->setScaledContents(true);
    // Closing deletes the window (WA_DeleteOnClose), so this button ends the skin centre.
    connect(m_closeButton, &PictureButton::clicked, this, &QWidget::close);
}

void SkinCentre::buildPages()
{
    // The box lets the window's background show through, so it needs no copy of it.
    m_thumbnailArea = new QWidget(this);
    m_thumbnailArea->setObjectName(u"thumbnailArea"_s);
    m_thumbnailArea->setMouseTracking(true);
    m_thumbnailArea->installEventFilter(this);

    m_previewPicture = new QLabel(this);
    m_previewPicture->setObjectName(u"previewPicture"_s);
    m_previewPicture->setAccessibleName(u"皮肤预览"_s);
    m_previewPicture->setScaledContents(true);
    m_previewPicture->installEventFilter(this);
    // Hidden until a thumbnail is clicked; setPreviewMode swaps it with the thumbnail area.
    m_previewPicture->hide();

    m_applyPreviewButton = new QPushButton(u"换上试试"_s, this);
    m_applyPreviewButton->setObjectName(u"applyPreviewButton"_s);
    m_backToBrowsingButton = new QPushButton(u"不，看看别的"_s, this);
    m_backToBrowsingButton->setObjectName(u"backToBrowsingButton"_s);
    for (QPushButton* b : {m_applyPreviewButton, m_backToBrowsingButton}) {
        b->setFont(DesignFont(9));
        b->hide();
        // Both buttons start hidden and only appear once a preview picture is ready to be shown.
        SkinButton(b);
    }
    connect(m_applyPreviewButton, &QPushButton::clicked, this, &SkinCentre::ApplyPreviewed);
    connect(m_backToBrowsingButton, &QPushButton::clicked, this, &SkinCentre::BackToBrowsing);
}

void SkinCentre::buildFooter()
{
    m_nextGroupLink = new QLabel(u"换一组"_s, this);
    m_nextGroupLink->setObjectName(u"nextGroupLink"_s);
    m_nextGroupLink->setAccessibleName(u"换一组"_s);
    m_nextGroupLink->setFont(DesignFont(12, true));
    m_nextGroupLink->setStyleSheet(u"color: black; background: transparent;"_s);
    m_nextGroupLink->setCursor(Qt::PointingHandCursor);
    m_nextGroupLink->installEventFilter(this);

    m_busySign = new QLabel(u"正在下载皮肤图片，请稍候…"_s, this);
    m_busySign->setObjectName(u"busySign"_s);
    m_busySign->setFont(DesignFont(9));
    m_busySign->setStyleSheet(u"color: #555555; background: transparent;"_s);
    // Shown only by setBusy(true), that is while downloads run or a skin's pictures are being
    // checked.
    m_busySign->hide();
}

// A group as the store holds it: the skins it shows and their thumbnails' addresses.
struct SkinCentre::GroupFound
{
    // Stays 1 when the lookup of the group count failed, so paging never leaves group 1.
    int groups = 1; // the number of groups, when asked for
    std::optional<DataStoreError> groupsError;
    // Thumbnails 0 … last are shown; last = 0 still means one thumbnail.
    int last = 0; // the last thumbnail's index
    QHash<QString, QString> addresses;
};

namespace {

// Queues the lookups of group g: its size and the thumbnails of as many skins as a group can
// hold, which the size then cuts down, so one round trip does.
struct GroupLookup
{
    DataStore::Batch::Value<QString> size;
    DataStore::Batch::Value<QHash<QString, QString>> addresses;
};

GroupLookup QueueGroup(DataStore::Batch& batch, int g)
{
    QStringList pids;
    for (int i = 0; i < SkinCentre::GroupSize; ++i)
        pids << QString::number(SkinCentre::SkinNumber(g, i));
    // Both lookups join the caller's batch; their values can be read only after the batch is sent.
    return {batch.LookupField(u"skin", u"zushu", QString::number(g), u"picshu"),
            batch.LookupMany(u"skin", u"pid", pids, u"minipic")};
}

SkinCentre::GroupFound GroupOf(int g, const GroupLookup& lookup)
{
    SkinCentre::GroupFound found;
    // The group shows picshu + 1 skins; the box has room for GroupSize of them.
    found.last = std::min<int>(SkinCentre::GroupSize - 1, ToInt16Clamped(NumericValue(*lookup.size)));
    for (int i = 0; i <= found.last; ++i) {
        const QString pid = QString::number(SkinCentre::SkinNumber(g, i));
        // Every thumbnail the size promises must have a row; one missing fails the whole group
        // rather than leaving a gap.
        if (!lookup.addresses->contains(pid))
            throw DataStoreError(DataStoreError::NoCurrentRow, u"没有皮肤 "_s + pid);
        found.addresses.insert(pid, lookup.addresses->value(pid));
    }
    return found;
}

// Used off the window's thread by ShowGroup; the thrown error becomes the answer's error.
SkinCentre::GroupFound FindGroup(DataStore& store, int g)
{
    DataStore::Batch batch(store);
    const GroupLookup lookup = QueueGroup(batch, g);
    batch.send();
    return GroupOf(g, lookup);
}

} // namespace

void SkinCentre::Load()
{
    // The number of groups and group 1, in one piece of work on the store's worker.
    m_action->ask(
        m_client.store(),
        [](DataStore& store) {
            // The number of groups and group 1 in one round trip.
            DataStore::Batch batch(store);
            // Group 1's lookups are queued first and the group count second, in the same batch.
            const GroupLookup lookup = QueueGroup(batch, 1);
            const auto groups = batch.LookupField(u"nubo", u"id", u"00000"_s, u"zongzushu");
            std::optional<DataStoreError> groupsError;
            try {
                batch.send();
            } catch (const DataStoreError& e) {
                // Without the number of groups, group 1 still shows.
                if (!lookup.addresses.isSet())
                    throw;
                groupsError = e;
            }
            // Can still throw when a promised skin row is missing, which fails the whole load.
            GroupFound found = GroupOf(1, lookup);
            if (groupsError)
                found.groupsError = groupsError;
            else
                found.groups = ToInt16Clamped(NumericValue(*groups));
            return found;
        },
        [this](const DataStore::Answer<GroupFound>& answer) {
            if (!answer.ok()) {
                // A failed load leaves the window empty: no thumbnails are built.
                m_client.ShowToast(answer.error->toText());
                return;
            }
            if (answer.value->groupsError)
                m_client.ShowToast(answer.value->groupsError->toText());
            else
                // Paging wraps after the last group; a count below one would never wrap.
                m_groupCount = std::max(1, answer.value->groups);
            // Group 1 is shown even when the count could not be read; m_groupCount then stays at
            // its previous value.
            showGroup(1, *answer.value);
        });
}

qint32 SkinCentre::ColourNumber(const QString& text)
{
    // A value outside 0 … 0xFFFFFF after rounding, such as 16777216 or −1, reads as 0, which is
    // black.
    const double value = RoundHalfEven(NumericValue(text));
    return value >= 0 && value <= 0xFFFFFF ? qint32(value) : 0;
}

QString SkinCentre::ApplyFailedText()
{
    return u"换肤失败，请稍后再试。"_s;
}

QString SkinCentre::installPath(const QString& relative) const
{
    return InstallFile(m_client.installRoot(), relative);
}

bool SkinCentre::ShowGroup(int g)
{
    // Group numbers start at 1; SkinNumber(0, 0) would give −15.
    if (g < 1)
        return false;
    return m_action->ask(
        m_client.store(), [g](DataStore& store) { return FindGroup(store, g); },
        [this, g](const DataStore::Answer<GroupFound>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                return;
            }
            showGroup(g, *answer.value);
        });
}

void SkinCentre::showGroup(int g, const GroupFound& found)
{
    const int last = found.last;
    const QHash<QString, QString>& addresses = found.addresses;
    // The old thumbnails go before the new ones are built, so their pointers in m_thumbnails never
    // outlive them.
    qDeleteAll(m_thumbnails);
    m_thumbnails.clear();
    m_group = g;
    std::vector<Fetch> fetches;
    for (int i = 0; i <= last; ++i) {
        // Group 2, thumbnail 3 is skin 16 × 1 + 3 + 1 = 20.
        const int pid = SkinNumber(g, i);
        auto* pic = new QLabel(m_thumbnailArea);
        pic->setObjectName(u"pic"_s);
        pic->setAccessibleName(u"预览皮肤 "_s + QString::number(pid));
        pic->setScaledContents(true);
        pic->setCursor(Qt::PointingHandCursor);
        pic->installEventFilter(this);
        // Four columns, rows RowPitch apart.
        SetTwipsGeometry(pic, QRect((i % Columns) * ColumnPitch, (i / Columns) * RowPitch, ThumbnailWidth,
                                    ThumbnailHeight));
        pic->show();
        m_thumbnails << pic;
        // Thumbnails are fetched anew at every showing; the kept file is shown whatever came of it.
        const QString file = installPath(skin::ThumbnailFile(pid));
        // The label may be deleted by a later showGroup before its download ends; the guard turns
        // that case into a no-op.
        QPointer<QLabel> target(pic);
        // A missing address gives an empty URL; the callback still loads whatever file is kept
        // from before.
        fetches.push_back({QUrl(addresses.value(QString::number(pid))), file, [target, file](bool) {
                               const QPixmap picture = PictureFromFile(file);
                               if (target && !picture.isNull())
                                   target->setPixmap(picture);
                           }});
    }
    qCInfo(lcSkins) << "group" << g << "shows" << m_thumbnails.size() << "skins";
    // No whenAll: the group is shown at once and each picture fills in as its download ends.
    runDownloads(std::move(fetches), {});
}

void SkinCentre::NextGroup()
{
    if (busy())
        return;
    // With three groups, group 3 goes back to group 1; any group past the count also restarts at
    // 1.
    ShowGroup(m_group >= m_groupCount ? 1 : m_group + 1);
}

void SkinCentre::Preview(int i)
{
    // Guards against clicks while busy and against an index past the thumbnails built for this
    // group.
    if (busy() || i < 0 || i >= m_thumbnails.size())
        return;
    const int pid = SkinNumber(m_group, i);
    const QString file = installPath(skin::PreviewFile(pid));
    // A preview kept from an earlier visit is shown without asking the store.
    if (QFileInfo::exists(file)) {
        showPreview(i, file, QString());
        return;
    }
    m_action->ask(
        m_client.store(),
        [pid](DataStore& store) {
            return store.LookupField(u"skin", u"pid", QString::number(pid), u"yulanpic");
        },
        [this, i, file](const DataStore::Answer<QString>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                return;
            }
            // An empty address falls through to showing the kept file, which may not exist,
            // leaving the preview blank.
            showPreview(i, file, *answer.value);
        });
}

void SkinCentre::showPreview(int i, const QString& file, const QString& address)
{
    // Stored 1-based so that 0 means nothing chosen, which ApplyPreviewed refuses.
    m_selected = i + 1;
    // Cleared first so a previous skin's picture never shows while this one downloads.
    m_previewPicture->clear();
    setPreviewMode(true);
    auto show = [this, file] {
        const QPixmap picture = PictureFromFile(file);
        if (!picture.isNull())
            m_previewPicture->setPixmap(picture);
        showPreviewButtons(true);
    };
    if (address.isEmpty()) {
        show();
        return;
    }
    // The buttons stay hidden until the download ends, so the skin cannot be applied before its
    // preview arrives.
    showPreviewButtons(false);
    runDownloads({{QUrl(address), file, {}}}, [this, show](bool) {
        // Skipped when the user has gone back to the thumbnails in the meantime.
        if (previewing())
            show();
    });
}

void SkinCentre::setPreviewMode(bool on)
{
    // The thumbnails and the next-group link hide while the preview shows, and come back when it
    // closes.
    m_thumbnailArea->setVisible(!on);
    m_nextGroupLink->setVisible(!on);
    m_previewPicture->setVisible(on);
    // Raised because the preview lies over the thumbnail area in the layout.
    if (on)
        m_previewPicture->raise();
    else
        showPreviewButtons(false);
}

void SkinCentre::showPreviewButtons(bool on)
{
    for (QPushButton* b : {m_applyPreviewButton, m_backToBrowsingButton}) {
        b->setVisible(on);
        if (on)
            b->raise();
    }
}

void SkinCentre::BackToBrowsing()
{
    if (busy())
        return;
    setPreviewMode(false);
}

void SkinCentre::ApplyPreviewed()
{
    if (busy() || m_selected < 1)
        return;
    // m_selected is read after the mode change; it keeps its value, and only a new preview changes
    // it.
    setPreviewMode(false);
    // Thumbnail m_selected − 1 of the current group; with m_selected 4 in group 2 that is skin 20.
    ApplySkin(SkinNumber(m_group, m_selected - 1));
}

void SkinCentre::ApplySkin(int pid)
{
    // Skin numbers start at 1; SkinNumber never gives less for group 1 or above.
    if (busy() || pid < 1)
        return;
    // The sign goes up at once: finding the skin's pictures is part of fetching them.
    setBusy(true);
    m_action->ask(
        m_client.store(),
        [pid](DataStore& store) {
            return store.LookupFields(u"skin", u"pid", QString::number(pid), ApplyFields());
        },
        [this, pid](const DataStore::Answer<QStringList>& answer) {
            // Dropped before fetchSkin, which raises it again through runDownloads.
            setBusy(false);
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                return;
            }
            fetchSkin(pid, *answer.value);
        });
}

void SkinCentre::fetchSkin(int pid, const QStringList& row)
{
    // The pictures wait beside the installed ones until all seven came.
    QDir().mkpath(QFileInfo(installPath(skin::InstalledPictureFile(0))).absolutePath());
    // Shared so the temporary folder lives until the last callback holding it ends, and is then
    // removed with whatever it still holds.
    auto incoming = std::make_shared<QTemporaryDir>(installPath(skin::IncomingFolderPattern()));
    if (!incoming->isValid()) {
        qCWarning(lcSkins) << "no room for the incoming pictures:" << incoming->errorString();
        m_client.ShowToast(ApplyFailedText());
        return;
    }
    std::vector<Fetch> fetches;
    for (int i = 0; i < PictureCount; ++i)
        fetches.push_back({QUrl(row.at(i)), incoming->filePath(QString::number(i)), {}});
    qCInfo(lcSkins) << "applying skin" << pid;
    runDownloads(std::move(fetches),
                 [this, pid, row, incoming](bool allOk) { finishApply(pid, row, incoming, allOk); });
}

namespace {

// Whether the file is a picture that decodes whole. A JPEG cut short decodes without a word, its
// missing part grey, so it must also end with its end-of-image marker.
bool IsWholePicture(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened counts as not whole.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.read().isNull())
        return false;
    // Only JPEG gets the trailing-marker check; other formats are judged by decoding alone.
    if (reader.format() != "jpeg")
        return true;
    // Trailing NUL, LF and CR bytes are dropped before the marker is looked for, so a file padded
    // with them still passes.
    while (!bytes.isEmpty() && (bytes.back() == '\0' || bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.chop(1);
    return bytes.endsWith("\xFF\xD9");
}

// Puts the seven pictures in place as one step: the installed ones step aside first, and come
// back when any new one cannot take its place, so a skin is never half applied.
bool PutInPlace(const QDir& from, const std::function<QString(int)>& installed, int count)
{
    auto move = [](const QString& a, const QString& b) {
        std::error_code error;
        std::filesystem::rename(a.toStdString(), b.toStdString(), error);
        if (error)
            qCWarning(lcSkins) << "could not move" << a << "to" << b << ":" << error.message().c_str();
        return !error;
    };
    // The old files wait in the same folder as the new ones, named old-0 … old-6, and are removed
    // with it once the swap succeeded.
    auto aside = [&from](int i) { return from.filePath(u"old-"_s + QString::number(i)); };
    QList<int> setAside;
    for (int i = 0; i < count; ++i) {
        // A picture not installed yet has nothing to set aside and nothing to restore.
        if (!QFileInfo::exists(installed(i)))
            continue;
        if (!move(installed(i), aside(i))) {
            // Restores only the files moved so far, so a failure at picture 3 puts back pictures 0
            // … 2.
            for (int j : std::as_const(setAside))
                move(aside(j), installed(j));
            return false;
        }
        setAside << i;
    }
    for (int i = 0; i < count; ++i) {
        if (move(from.filePath(QString::number(i)), installed(i)))
            continue;
        // The new pictures already moved in are removed before the old ones come back, so no mix
        // of two skins stays behind.
        for (int j = 0; j < i; ++j)
            QFile::remove(installed(j));
        for (int j : std::as_const(setAside))
            move(aside(j), installed(j));
        return false;
    }
    return true;
}

} // namespace

void SkinCentre::finishApply(int pid, const QStringList& row, const std::shared_ptr<QTemporaryDir>& incoming,
                             bool allOk)
{
    if (!allOk) {
        // A failed download fails the apply before anything installed is touched.
        applyFailed(pid);
        return;
    }
    // Every picture is decoded whole before any replaces an installed one (away from the
    // window's thread: seven full-screen pictures take a while).
    setBusy(true);
    // The window can be closed while the check runs; the guard keeps the result from reaching a
    // deleted window.
    QPointer<SkinCentre> self(this);
    const QString folder = incoming->path();
    // The lambda holds its own copy of incoming, so the folder survives until the check's result
    // has been handled.
    QThreadPool::globalInstance()->start([self, pid, row, incoming, folder] {
        bool whole = true;
        // Stops at the first picture that is not whole.
        for (int i = 0; whole && i < PictureCount; ++i)
            whole = IsWholePicture(QDir(folder).filePath(QString::number(i)));
        // Queued on qApp so placeSkin runs on the window's thread, not the pool's.
        QMetaObject::invokeMethod(
            qApp,
            [self, pid, row, incoming, whole] {
                if (self)
                    self->placeSkin(pid, row, incoming, whole);
            },
            Qt::QueuedConnection);
    });
}

void SkinCentre::placeSkin(int pid, const QStringList& row, const std::shared_ptr<QTemporaryDir>& incoming,
                           bool whole)
{
    setBusy(false);
    if (!whole) {
        qCInfo(lcSkins) << "skin" << pid << "not applied: a picture is not whole";
        applyFailed(pid);
        return;
    }
    // Any failure here leaves the installed skin as it was and no colour is changed.
    if (!PutInPlace(
            QDir(incoming->path()), [this](int i) { return installPath(skin::InstalledPictureFile(i)); },
            PictureCount)) {
        applyFailed(pid);
        return;
    }
    const qsizetype colours = PictureCount;
    Client::SkinColourNumbers numbers{};
    // numbers[1] … numbers[5] take row fields 7 … 11: n = 1 reads ziti1 at index 7, n = 5 reads
    // ziti5 at index 11; numbers[0] stays 0.
    for (int n = 1; n <= 5; ++n)
        numbers[size_t(n)] = ColourNumber(row.at(colours + n - 1));
    // daohangziti, the last field at index 12, goes to the navigation slot.
    numbers[size_t(Client::SkinNavigationColour)] = ColourNumber(row.at(colours + 5));
    // The app windows take the first colour even when it is 0 (black).
    m_client.setSkinTextColour(Client::ColourFromNumber(numbers[1]));
    // Colours are handed over only after the files are in place, and skinApplied follows both.
    m_client.setSkinColours(numbers);
    qCInfo(lcSkins) << "skin" << pid << "applied";
    emit skinApplied();
    m_client.ShowToast(u"换肤成功！"_s);
}

void SkinCentre::applyFailed(int pid)
{
    qCInfo(lcSkins) << "skin" << pid << "not applied: its pictures did not all arrive whole";
    m_client.ShowToast(ApplyFailedText());
}

void SkinCentre::runDownloads(std::vector<Fetch> fetches, std::function<void(bool)> whenAll)
{
    // With nothing to fetch, whenAll runs at once with success, the busy sign is not touched and
    // downloadsEnded is not emitted.
    if (fetches.empty()) {
        if (whenAll)
            whenAll(true);
        return;
    }
    struct Run
    {
        std::vector<Fetch> fetches;
        std::function<void(bool)> whenAll;
        size_t remaining = 0;
        bool allOk = true;
    };
    // Shared by every finished signal, so the count and the fetches outlive this call.
    auto run = std::make_shared<Run>(Run{std::move(fetches), std::move(whenAll), 0, true});
    run->remaining = run->fetches.size();
    setBusy(true);
    auto* batch = new DownloadBatch(DefaultDownloadTimeoutMs, this);
    connect(batch, &DownloadBatch::downloadFinished, this, [this, batch, run](int id, bool ok) {
        // The id indexes the fetches in the order they were added below.
        const Fetch& fetch = run->fetches.at(size_t(id));
        if (fetch.done)
            fetch.done(ok);
        // One failure makes the whole batch fail, while each fetch's own callback still ran.
        run->allOk = run->allOk && ok;
        // Only the last download to end closes the batch.
        if (--run->remaining > 0)
            return;
        // Deleted later, since this slot runs inside a signal the batch is emitting.
        batch->deleteLater();
        setBusy(false);
        // whenAll runs before downloadsEnded, so a listener sees the apply's outcome already
        // handled.
        if (run->whenAll)
            run->whenAll(run->allOk);
        emit downloadsEnded();
    });
    // A download that cannot start ends inside add(), so every id is known before it can end.
    for (const Fetch& fetch : run->fetches)
        batch->add(fetch.url, fetch.path);
}

bool SkinCentre::busy() const
{
    // A pending store lookup also counts, so clicks are refused from the moment a lookup is asked.
    return m_busy || m_action->isPending();
}

void SkinCentre::setBusy(bool on)
{
    m_busy = on;
    m_busySign->setVisible(on);
    if (on) {
        // Raised so the sign stays above thumbnails built after it.
        m_busySign->raise();
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

bool SkinCentre::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    const bool left = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
                      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // A left press on the background, title or empty thumbnail area drags the window and is
    // consumed; thumbnails and the link do not drag.
    if (type == QEvent::MouseButtonPress && left &&
        (watched == m_bgimg || watched == m_titleLabel || watched == m_thumbnailArea)) {
        DragWindow(this);
        return true;
    }
    // Moving over the background or thumbnail area resets the close button to its normal look.
    if ((type == QEvent::MouseMove || type == QEvent::Enter) &&
        (watched == m_bgimg || watched == m_thumbnailArea))
        m_closeButton->showLook(PictureButton::Look::Normal);
    if (type == QEvent::MouseButtonRelease && left) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        auto* widget = static_cast<QWidget*>(watched);
        // A release that ends outside the widget cancels the click, so dragging off a thumbnail
        // previews nothing.
        if (widget->rect().contains(at)) {
            if (watched == m_nextGroupLink) {
                NextGroup();
                return true;
            }
            // Thumbnails are found by identity in the list; a widget that is not a label gives
            // null and −1.
            const qsizetype i = m_thumbnails.indexOf(qobject_cast<QLabel*>(widget));
            if (i >= 0) {
                Preview(int(i));
                return true;
            }
        }
    }
    // Everything not handled above goes on to the watched widget.
    return QWidget::eventFilter(watched, event);
}

} // namespace vela
