#pragma once

#include <QString>
#include <array>

namespace vela::skin {

// The seven full-screen pictures of a skin, in the order of the screens that show them: the
// [skin] fields that give their addresses, and the names of the installed files
// ("res/pic/skin/main/<name>.jpg"). Header only, so the asset tools share it without the core.
inline constexpr std::array<const char16_t*, 7> ScreenPictures{u"mainpic", u"pic2",       u"pic3",   u"pic4",
                                                               u"pic5",    u"daohangpic", u"findpic"};
inline constexpr int NavigationPicture = 5;
inline constexpr int DiscoveryPicture = 6;
// The skin centre's thumbnail and preview pictures, which no screen shows.
inline constexpr std::array<const char16_t*, 2> SmallPictures{u"minipic", u"yulanpic"};

// The installed file of screen picture i (an index into ScreenPictures), relative to the install root.
inline QString InstalledPictureFile(int i)
{
    return QStringLiteral("res/pic/skin/main/") + QString::fromUtf16(ScreenPictures[size_t(i)]) +
           QStringLiteral(".jpg");
}
// The background of desktop screen n (1–5).
inline QString ScreenBackgroundFile(int n)
{
    return InstalledPictureFile(n - 1);
}
// The skin centre's copies of skin pid's thumbnail (minipic) and preview (yulanpic). The folder
// is the skin's number, which the skin centre works out itself, never text from outside.
inline QString ThumbnailFile(int pid)
{
    return QStringLiteral("res/pic/skin/") + QString::number(pid) + QStringLiteral("/1.png");
}
inline QString PreviewFile(int pid)
{
    return QStringLiteral("res/pic/skin/") + QString::number(pid) + QStringLiteral("/2.png");
}
// Where the pictures of a skin being applied wait until all of them arrived: beside the installed
// ones, on the same file system, so moving them in replaces each file whole.
inline QString IncomingFolderPattern()
{
    return QStringLiteral("res/pic/skin/incoming-XXXXXX");
}

} // namespace vela::skin
